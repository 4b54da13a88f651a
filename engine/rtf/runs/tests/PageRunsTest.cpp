// The runs of a whole page built from a small document.
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/loader/PdfConverter.h"
#include "engine/rtf/prologue/DocumentTables.h"
#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/segments/PageAnalysisRecord.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/rtf/runs/PageRuns.h"
#include "engine/rtf/runs/RunText.h"
#include "engine/rtf/runs/tests/FirstPageRuns.h"
#include "platform/text/TextCodec.h"
#include "testsupport/MemoryPdf.h"
#include "testsupport/PdfBuilder.h"
#include "testsupport/RightToLeftPdf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A link covers the words it covers on the page also once a right-to-left page is mirrored.
TEST(PageRuns, LinkOnRightToLeftPageStaysOnItsWord)
{
    // As drawn, left to right: "sea" under the link, then "rain", which reads first.
    const std::string bytes = testsupport::RightToLeftPdf(
        {{"cba", 100, 700}, {"ced", 120, 700}}, "/Annots [6 0 R]",
        {{6, "<< /Type /Annot /Subtype /Link /Rect [99 697 116 709] /A << /S /URI /URI (http://example.com/) >> >>"}});
    FirstPageTables tables;
    std::string text;
    ASSERT_TRUE(BuildFirstPageRuns(bytes, tables, [&](const ParagraphText& paragraph, AdjustPhrase::MeasureContext&) {
        for (const RtfRun& run : paragraph.runs)
            text += platform::Utf16ToUtf8(run.Text());
    }));
    const size_t field = text.find("HYPERLINK \"http://example.com/\"");
    const size_t rain = text.find("\u0645\u0637\u0631");
    const size_t sea = text.find("\u0628\u062D\u0631");
    ASSERT_NE(field, std::string::npos) << text;
    EXPECT_LT(rain, field) << text;
    EXPECT_LT(field, sea) << text;
}

// Letters past U+FFFF that no installed face holds keep their words: a reader finds a face
// for them, and they are written as the two units of their pair.
TEST(PageRuns, CharactersPastTheBasicPlaneKeepTheirWords)
{
    // Codes a to d draw the Deseret letters U+10410, U+1042F, U+1044A and U+1042C.
    const std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                             "1 begincodespacerange <00> <FF> endcodespacerange\n"
                             "5 beginbfchar <20> <0020> <61> <D801DC10> <62> <D801DC2F> <63> <D801DC4A> "
                             "<64> <D801DC2C> endbfchar\n"
                             "endcmap end end";
    testsupport::PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    builder.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                      "/Resources << /Font << /F1 5 0 R /F2 6 0 R >> >> >>");
    builder.Stream(4, "", "BT /F1 12 Tf 72 700 Td (abcd dcba) Tj ET");
    builder.Object(5, "<< /Type /Font /Subtype /TrueType /BaseFont /Arial /FirstChar 97 /LastChar 100 "
                      "/Widths [500 500 500 500] /ToUnicode 6 0 R >>");
    builder.Stream(6, "", cmap);
    const std::string bytes = builder.Build();
    FirstPageTables tables;
    std::string text, rtf;
    ASSERT_TRUE(BuildFirstPageRuns(bytes, tables, [&](const ParagraphText& paragraph, AdjustPhrase::MeasureContext& context) {
        for (const RtfRun& run : paragraph.runs) {
            text += platform::Utf16ToUtf8(run.Text());
            WriteRunFormatting(rtf, run, tables.fonts, tables.colours, context, true);
        }
    }));
    EXPECT_NE(text.find("\U00010410\U0001042F\U0001044A\U0001042C \U0001042C\U0001044A\U0001042F\U00010410"),
              std::string::npos)
        << text;
    // Each unit as a signed 16-bit number with its fallback.
    EXPECT_NE(rtf.find("\\u-10239 ?\\u-9200 ?\\u-10239 ?\\u-9169 ?"), std::string::npos) << rtf;
}

// The paragraphs BuildPageRuns makes of a one-page document drawn by `content` with font F1:
// every character 500 units wide, the blank `blank` units; a tab separator as "<tab>".
std::vector<std::string> PageParagraphs(const std::string& content, int blank)
{
    std::string widths = std::to_string(blank);
    for (int code = 33; code <= 126; ++code)
        widths += " 500";
    testsupport::PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    builder.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                      "/Resources << /Font << /F1 5 0 R /F2 6 0 R >> >> >>");
    builder.Stream(4, "", content);
    builder.Object(5, "<< /Type /Font /Subtype /TrueType /BaseFont /Arial /FirstChar 32 /LastChar 126 "
                      "/Encoding /WinAnsiEncoding /Widths [" + widths + "] >>");
    builder.Object(6, "<< /Type /Font /Subtype /TrueType /BaseFont /CourierNew /FirstChar 32 /LastChar 126 "
                      "/Encoding /WinAnsiEncoding /Widths [" + widths + "] >>");
    const std::string bytes = builder.Build();
    std::vector<std::string> paragraphs;
    FirstPageTables tables;
    BuildFirstPageRuns(bytes, tables, [&](const ParagraphText& paragraph, AdjustPhrase::MeasureContext&) {
        std::string text;
        for (const RtfRun& run : paragraph.runs)
            text += run.IsTab() ? "<tab>" : platform::Utf16ToUtf8(run.Text());
        paragraphs.push_back(text);
    });
    return paragraphs;
}

std::string Joined(const std::vector<std::string>& paragraphs)
{
    std::string all;
    for (const std::string& paragraph : paragraphs)
        all += "[" + paragraph + "]";
    return all;
}

// The blanks a page draws between words mark its word breaks: narrower than a space step they
// still part the words, and on a line of letters set apart by character spacing the letters
// between two blanks stay one word.
TEST(PageRuns, DrawnBlanksMarkTheWordBreaks)
{
    struct Case {
        const char* name;
        std::string content;
        int blank;
        std::string text;
    };
    const Case cases[] = {
        {"narrow blanks", "BT /F1 10 Tf 72 700 Td (Each thread could) Tj ET", 190, "Each thread could"},
        {"character spacing", "BT /F1 10 Tf 3 Tc 72 700 Td (and she will) Tj ET", 278, "and she will"},
        {"a break set by position beside drawn ones", "BT /F1 10 Tf 72 700 Td [(one) -400 (two three)] TJ ET", 278,
         "one two three"},
        {"kerned letters", "BT /F1 10 Tf 72 700 Td [(W) 60 (orld) -100 (s)] TJ ( end) Tj ET", 278, "Worlds end"},
        {"a word set by position as far as the drawn blanks",
         "BT /F1 10 Tf 72 700 Td [(Each thread) -180 (could be)] TJ ET", 190, "Each thread could be"},
        // A contents entry: its number stands far off its title, a blank and more away; the
        // word of another face a third of a step after the title is a word of its own.
        {"a wide blank before the title, a word of another face after it",
         "BT /F1 10 Tf 72 700 Td [(Part ) -1000 (Using)] TJ ET BT /F2 10 Tf 133.4 700 Td (download.file) Tj ET", 278,
         "Part  Using {\\f1 download.file}"},
        // A glyph the page gives no text for reads as a blank twice as wide as a word space:
        // the words beside it, set apart by position, stay apart.
        {"a wide blank for a glyph without text, words set apart by position",
         "BT /F1 10 Tf 72 700 Td [(in) -250 (the) -250 (sense) -250 ( ) (om) -250 (parsing)] TJ ET", 700,
         "in the sense om parsing"},
        // A listing's line number in a smaller face, a quarter of its size off the code, whose
        // drawn blanks are wide.
        {"a line number before code of another face",
         "BT /F1 7 Tf 72 700 Td (461) Tj ET BT /F2 9 Tf 84.5 700 Td (local infile) Tj ET", 600,
         "461 {\\fs15 \\f1 local infile}"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> paragraphs = PageParagraphs(c.content, c.blank);
        ASSERT_EQ(paragraphs.size(), 1u) << c.name << " " << Joined(paragraphs);
        EXPECT_EQ(paragraphs.front(), c.text) << c.name;
    }
}

// Lines of an index in one text segment, each an entry led by dots to its page number, are
// one group a line: joined into one paragraph, a number and the next line's entry would run on
// as one piece of text and lose the tab before the number. Each line's box reaches down to the
// next line, so the paragraphs keep the page's line pitch.
TEST(PageRuns, IndexLinesWithLeadersAreOneGroupEach)
{
    CEDOCFont font;
    font.faceName = CEDOCString(u"Arial");
    std::vector<std::unique_ptr<CEDOCPhrase>> phrases;
    auto phrase = [&](const char16_t* text, float left, float right, float bottom) {
        phrases.push_back(std::make_unique<CEDOCPhrase>(72, 0, 0, 0xFFFFFF, text, CEDOCPhrase::TYPE_TEXT, 0, &font, 9,
                                                        CEDOCRect(left, bottom + 6, right, bottom), 1));
        return phrases.back().get();
    };
    PageAnalysisRecord record;
    struct Case {
        const char* name;
        std::vector<std::vector<const char16_t*>> lines;  // name, dots, number; or plain words
        size_t groups;
    };
    const Case cases[] = {
        {"index entries", {{u"possible-completions", u"......", u"139"}, {u"prefix-meta", u"......", u"141"},
                           {u"yank-nth-arg", u"......", u"135"}}, 3},
        {"an entry over two lines",
         {{u"possible-filename-completions", u"words"}, {u"(C-x /)", u"......", u"140"}, {u"undo", u"......", u"141"}},
         3},
        {"one line with dots in running text", {{u"and so", u"......", u"on"}, {u"the text", u"goes", u"on"}}, 1},
    };
    for (const Case& c : cases) {
        BTextSegment segment(record);
        float bottom = 700;
        for (const auto& words : c.lines) {
            auto* line = new BHybridLine(phrase(words[0], 90, 180, bottom));
            for (size_t i = 1; i < words.size(); ++i)
                line->AddObject(phrase(words[i], 180 + 40 * static_cast<float>(i), 210 + 40 * static_cast<float>(i),
                                       bottom));
            segment.lines.AddTail(line);
            bottom -= 10.5f;
        }
        std::vector<LineGroup> groups;
        CollectLineGroups(segment, groups);
        ASSERT_EQ(groups.size(), c.groups) << c.name;
        if (c.groups == 1)
            continue;
        for (size_t i = 0; i < groups.size(); ++i) {
            EXPECT_EQ(groups[i].lines.size(), 1u) << c.name;
            EXPECT_TRUE(groups[i].contents) << c.name;
            const float below = i + 1 < groups.size() ? groups[i + 1].box.top : groups[i].box.top - 6;
            EXPECT_FLOAT_EQ(groups[i].box.bottom, below) << c.name << " " << i;
        }
    }
}

} // namespace

namespace {

// The text of each line LinesOfObjects makes of loose phrases, "|" between lines.
struct LoosePhrase {
    const char16_t* text;
    float left, top, right, bottom;
    float size = 10;
};

std::string LinesOfLoosePhrases(const std::vector<LoosePhrase>& loose)
{
    CEDOCObList objects(10);
    for (const LoosePhrase& p : loose)
        objects.AddTail(new CEDOCPhrase(1, 0, 0, 0xFFFFFF, p.text, CEDOCPhrase::TYPE_TEXT, 0, nullptr, p.size,
                                        CEDOCRect(p.left, p.top, p.right, p.bottom), 1));
    LineGroup group;
    LinesOfObjects(objects, group);
    std::string out;
    for (const BHybridLine* line : group.lines) {
        if (!out.empty())
            out += "|";
        for (ListPosition p = line->objects.GetHeadPosition(); p;) {
            const auto* phrase = static_cast<const CEDOCPhrase*>(line->objects.GetNextValue(p));
            out += platform::Utf16ToUtf8(std::u16string(phrase->text.GetBuffer(), phrase->text.GetLength()));
        }
    }
    while (!objects.IsEmpty())
        delete objects.RemoveHead();
    return out;
}

} // namespace

// A cell's loose phrases are cut into lines by height: a lowered script stays in its line also
// where a sliver drawn from a font (a bar's piece, a stroke high) stands highest, and lines
// apart stay apart.
TEST(PageRuns, LooseObjectsKeepLoweredScriptsInTheirLine)
{
    struct Case {
        const char* name;
        std::vector<LoosePhrase> phrases;
        const char* lines;
    } cases[] = {
        {"script after a sliver",
         {{u"\uE048", 429.2f, 691.8f, 432.5f, 691.4f},
          {u"(", 434.2f, 692.8f, 438.0f, 685.9f},
          {u"S", 438.0f, 692.8f, 444.2f, 685.9f},
          {u"u", 444.2f, 689.3f, 448.9f, 684.4f},
          {u"\\", 449.4f, 693.4f, 454.4f, 685.9f},
          {u"S", 454.4f, 692.8f, 460.5f, 685.9f},
          {u"v", 460.5f, 689.3f, 464.4f, 684.4f},
          {u")", 465.2f, 692.8f, 469.1f, 685.9f}},
         "\uE048(Su\\Sv)"},
        {"script without a sliver",
         {{u"S", 438.0f, 692.8f, 444.2f, 685.9f}, {u"u", 444.2f, 689.3f, 448.9f, 684.4f}},
         "Su"},
        {"two lines beside a sliver",
         {{u"\uE048", 121.0f, 704.4f, 125.0f, 704.0f},
          {u"one", 100.0f, 710.0f, 120.0f, 700.0f},
          {u"two", 100.0f, 698.0f, 120.0f, 688.0f}},
         "one\uE048|two"},
        {"superscript stacked over a subscript",
         {{u"I", 179.8f, 209.7f, 183.1f, 203.5f, 9},
          {u"2", 183.1f, 211.4f, 186.7f, 207.3f, 6},
          {u"2", 183.1f, 206.1f, 186.7f, 201.9f, 6},
          {u"A", 198.4f, 208.4f, 203.4f, 203.5f, 10}},
         "I22A"},
        {"footnote mark before a larger word of the line",
         {{u"1", 100.0f, 712.0f, 103.0f, 706.0f, 6}, {u"Note", 104.0f, 709.0f, 130.0f, 700.0f, 9},
          {u"next", 100.0f, 697.0f, 120.0f, 688.0f, 9}},
         "1Note|next"},
        {"display sign beside two lines",
         {{u"one", 100.0f, 720.0f, 120.0f, 710.0f, 10}, {u"\u2211", 122.0f, 725.0f, 140.0f, 705.0f, 20},
          {u"two", 100.0f, 707.0f, 120.0f, 697.0f, 10}},
         "one\u2211|two"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinesOfLoosePhrases(c.phrases), c.lines) << c.name;
}
