// The runs of a whole page built from a small document.
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/loader/PdfConverter.h"
#include "engine/rtf/prologue/DocumentTables.h"
#include "engine/rtf/runs/PageRuns.h"
#include "engine/rtf/runs/RunText.h"
#include "platform/text/TextCodec.h"
#include "testsupport/MemoryPdf.h"
#include "testsupport/PdfBuilder.h"
#include "testsupport/RightToLeftPdf.h"

#include <gtest/gtest.h>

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
    CosDocRef doc = testsupport::OpenPdfBytes(bytes);
    ConversionSettings settings;
    PdfConverter converter;
    const auto document = converter.LoadPage(doc, 0, settings, "", nullptr, u"", nullptr);
    ASSERT_TRUE(document);
    CEDOCObList fonts(10), colours(10);
    fonts.AddTail(new CEDOCFont());
    SeedColourTable(colours);
    std::string text;
    BuildPageRuns(*static_cast<CEDOCPage*>(document->pages.GetHead()), settings, PageRunTables{&fonts, &colours, nullptr},
                  [&](const ParagraphText& paragraph, const CEDOCRect&, AdjustPhrase::MeasureContext&) {
                      for (const RtfRun& run : paragraph.runs)
                          text += platform::Utf16ToUtf8(run.Text());
                  });
    const size_t field = text.find("HYPERLINK \"http://example.com/\"");
    const size_t rain = text.find("\u0645\u0637\u0631");
    const size_t sea = text.find("\u0628\u062D\u0631");
    ASSERT_NE(field, std::string::npos) << text;
    EXPECT_LT(rain, field) << text;
    EXPECT_LT(field, sea) << text;
    for (CEDOCObList* list : {&fonts, &colours})
        while (!list->IsEmpty())
            delete list->RemoveHead();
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
                      "/Resources << /Font << /F1 5 0 R >> >> >>");
    builder.Stream(4, "", "BT /F1 12 Tf 72 700 Td (abcd dcba) Tj ET");
    builder.Object(5, "<< /Type /Font /Subtype /TrueType /BaseFont /Arial /FirstChar 97 /LastChar 100 "
                      "/Widths [500 500 500 500] /ToUnicode 6 0 R >>");
    builder.Stream(6, "", cmap);
    const std::string bytes = builder.Build();
    CosDocRef doc = testsupport::OpenPdfBytes(bytes);
    ConversionSettings settings;
    PdfConverter converter;
    const auto document = converter.LoadPage(doc, 0, settings, "", nullptr, u"", nullptr);
    ASSERT_TRUE(document);
    CEDOCObList fonts(10), colours(10);
    fonts.AddTail(new CEDOCFont());
    SeedColourTable(colours);
    std::string text, rtf;
    BuildPageRuns(*static_cast<CEDOCPage*>(document->pages.GetHead()), settings, PageRunTables{&fonts, &colours, nullptr},
                  [&](const ParagraphText& paragraph, const CEDOCRect&, AdjustPhrase::MeasureContext& context) {
                      for (const RtfRun& run : paragraph.runs) {
                          text += platform::Utf16ToUtf8(run.Text());
                          WriteRunFormatting(rtf, run, fonts, colours, context, true);
                      }
                  });
    EXPECT_NE(text.find("\U00010410\U0001042F\U0001044A\U0001042C \U0001042C\U0001044A\U0001042F\U00010410"),
              std::string::npos)
        << text;
    // Each unit as a signed 16-bit number with its fallback.
    EXPECT_NE(rtf.find("\\u-10239 ?\\u-9200 ?\\u-10239 ?\\u-9169 ?"), std::string::npos) << rtf;
    for (CEDOCObList* list : {&fonts, &colours})
        while (!list->IsEmpty())
            delete list->RemoveHead();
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
                      "/Resources << /Font << /F1 5 0 R >> >> >>");
    builder.Stream(4, "", content);
    builder.Object(5, "<< /Type /Font /Subtype /TrueType /BaseFont /Arial /FirstChar 32 /LastChar 126 "
                      "/Encoding /WinAnsiEncoding /Widths [" + widths + "] >>");
    const std::string bytes = builder.Build();
    CosDocRef doc = testsupport::OpenPdfBytes(bytes);
    ConversionSettings settings;
    PdfConverter converter;
    const auto document = converter.LoadPage(doc, 0, settings, "", nullptr, u"", nullptr);
    std::vector<std::string> paragraphs;
    if (!document)
        return paragraphs;
    CEDOCObList fonts(10), colours(10);
    fonts.AddTail(new CEDOCFont());
    SeedColourTable(colours);
    BuildPageRuns(*static_cast<CEDOCPage*>(document->pages.GetHead()), settings, PageRunTables{&fonts, &colours, nullptr},
                  [&](const ParagraphText& paragraph, const CEDOCRect&, AdjustPhrase::MeasureContext&) {
                      std::string text;
                      for (const RtfRun& run : paragraph.runs)
                          text += run.IsTab() ? "<tab>" : platform::Utf16ToUtf8(run.Text());
                      paragraphs.push_back(text);
                  });
    for (CEDOCObList* list : {&fonts, &colours})
        while (!list->IsEmpty())
            delete list->RemoveHead();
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
    };
    for (const Case& c : cases) {
        const std::vector<std::string> paragraphs = PageParagraphs(c.content, c.blank);
        ASSERT_EQ(paragraphs.size(), 1u) << c.name << " " << Joined(paragraphs);
        EXPECT_EQ(paragraphs.front(), c.text) << c.name;
    }
}

} // namespace
