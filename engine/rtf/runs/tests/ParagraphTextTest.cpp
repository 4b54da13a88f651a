#include "engine/layout/lines/BHybridLine.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCHyperlink.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/measure/MeasureContext.h"
#include "engine/rtf/prologue/DocumentTables.h"
#include "engine/rtf/runs/ParagraphText.h"
#include "engine/rtf/runs/RunText.h"
#include "engine/rtf/runs/TextRunBuilder.h"

#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// A group of phrases on lines, with the document tables the runs register into.
struct Group {
    ConversionSettings settings;
    CEDOCObList fonts{10};
    CEDOCObList colours{10};
    CEDOCObList pageFonts{10};
    std::vector<std::unique_ptr<CEDOCPhrase>> phrases;
    std::vector<std::unique_ptr<BHybridLine>> lines;
    CEDOCFont font;
    ParagraphRequest request;

    Group()
    {
        fonts.AddTail(new CEDOCFont());
        SeedColourTable(colours);
        font.faceName = CEDOCString(u"Arial");
        font.kind = CEDOCFont::kTrueType;
        request.settings = &settings;
        request.fonts = &fonts;
        request.colours = &colours;
        request.pageFonts = &pageFonts;
        request.coverage = [](CEDOCPhrase&) {};
        // Room enough that nothing shrinks.
        request.groupBox = CEDOCRect(0, 400, 600, 0);
    }
    ~Group()
    {
        for (CEDOCObList* list : {&fonts, &colours, &pageFonts})
            while (!list->IsEmpty())
                delete list->RemoveHead();
    }
    // A phrase of `text` from x = `left`, `width` wide; a new bottom starts a new line.
    CEDOCPhrase* Add(const char16_t* text, float left, float width, float size = 10, int flags = 0, float bottom = 100)
    {
        auto phrase = std::make_unique<CEDOCPhrase>(72, 0, 0, 0xFFFFFF, text, CEDOCPhrase::TYPE_TEXT, flags, &font,
                                                    size, CEDOCRect(left, bottom + size, left + width, bottom), 1);
        for (const char16_t* c = text; *c; ++c)
            phrase->letters.AddTail(new CEDOCLetter(72, 0, 0, 0xFFFFFF, *c, &font, size, *phrase, 1));
        if (lines.empty() || bottom != lines.back()->GetBottom())
            NewLine(phrase.get());
        else
            lines.back()->AddObject(phrase.get());
        phrases.push_back(std::move(phrase));
        return phrases.back().get();
    }
    void NewLine(CEDOCPhrase* first) { lines.push_back(std::make_unique<BHybridLine>(first)); }
    ParagraphText Build()
    {
        for (const auto& line : lines)
            request.lines.push_back(line.get());
        ParagraphText result;
        BuildParagraphText(request, result);
        return result;
    }
};

std::string Narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

std::vector<std::string> Texts(const RunLine& runs)
{
    std::vector<std::string> texts;
    for (const RtfRun& run : runs)
        texts.push_back(run.IsTab() ? "<tab>" : Narrow(run.Text()));
    return texts;
}

TEST(ParagraphText, GapsAndCurrencyGiveSpaces)
{
    struct Case {
        const char16_t* first;
        const char16_t* second;
        float gap;
        uint32_t flags;
        std::string text;
    };
    const Case cases[] = {
        {u"a", u"b", 2, 0, "ab"},
        {u"a", u"b", 4, 0, "a b"},
        {u"a", u"b", 25, 0, "a   b"},
        {u"$", u"100", 4, 0, "$ 100"},
        {u"$", u"100", 4, kConvPhraseAppender, "$100"},
        {u"a", u"b", 1e30f, 0, "a<tab>b"},
    };
    for (const Case& c : cases) {
        Group group;
        group.settings.flags = kDefaultConversionFlags | c.flags;
        group.Add(c.first, 0, 10);
        group.Add(c.second, 10 + c.gap, 10);
        const ParagraphText result = group.Build();
        std::string joined;
        for (const std::string& text : Texts(result.runs))
            joined += text;
        EXPECT_EQ(joined, c.text) << c.gap;
    }
}

// Arabic faces set narrow letters for their size: a word gap of 0.16 em is a space there,
// judged against the face's average letter, while the same gap between Latin words is not.
TEST(ParagraphText, RightToLeftWordGapsFollowTheFacesLetters)
{
    struct Case {
        bool rightToLeft;
        float gap;
        const char* text;
    };
    const Case cases[] = {
        {true, 1.6f, "?? ??"},
        {true, 0.5f, "????"},
        {false, 1.6f, "????"},
    };
    for (const Case& c : cases) {
        Group group;
        group.font.avgCharWidth = 0.3f;
        group.request.rightToLeft = c.rightToLeft;
        group.Add(u"\u0645\u0646", 0, 10);
        group.Add(u"\u0628\u0627", 10 + c.gap, 10);
        std::string joined;
        for (const std::string& text : Texts(group.Build().runs))
            joined += text;
        EXPECT_EQ(joined, c.text) << c.rightToLeft << " " << c.gap;
    }
}

// A tight justified line sets its words apart by alike gaps under a fifth of the size: three
// or more of them, between words of several letters, are word spaces; one such gap alone, gaps
// of differing widths and letters spaced apart are not.
TEST(ParagraphText, AlikeGapsOfATightLineAreWordSpaces)
{
    struct Case {
        const char* name;
        std::vector<const char16_t*> words;
        std::vector<float> gaps;
        std::string text;
    };
    const Case cases[] = {
        {"alike gaps", {u"ab", u"cd", u"ef", u"gh"}, {1.9f, 1.9f, 1.85f}, "ab cd ef gh"},
        {"one gap", {u"ab", u"cd"}, {1.9f}, "abcd"},
        {"differing gaps", {u"ab", u"cd", u"ef", u"gh"}, {1.9f, 1.4f, 1.9f}, "abcdefgh"},
        {"letters spaced apart", {u"a", u"b", u"c", u"d"}, {1.9f, 1.9f, 1.9f}, "abcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Group group;
        group.font.avgCharWidth = 0.5f;
        float left = 0;
        for (std::size_t i = 0; i < c.words.size(); ++i) {
            const float width = 5.0f * static_cast<float>(std::char_traits<char16_t>::length(c.words[i]));
            group.Add(c.words[i], left, width);
            left += width + (i < c.gaps.size() ? c.gaps[i] : 0);
        }
        std::string joined;
        for (const std::string& text : Texts(group.Build().runs))
            joined += text;
        EXPECT_EQ(joined, c.text);
    }
}

TEST(ParagraphText, ScriptsKeepTheirSizeAndShift)
{
    // Each phrase: text, left, width, size, flags, offset of its baseline, and the bottom of
    // its line.
    struct Piece {
        const char16_t* text;
        float left;
        float width;
        float size;
        int flags;
        float offset;
        float bottom = 100;
    };
    struct Case {
        const char* name;
        std::vector<Piece> pieces;
        std::vector<std::string> texts;
    };
    const int up = CEDOCPhrase::kRaisedScript;
    const int down = CEDOCPhrase::kLoweredScript;
    const Case cases[] = {
        {"footnote mark beside a word", {{u"margin", 0, 30, 10, 0, 0}, {u"1", 30, 3, 6, up, 4}},
         {"margin{\\fs12 \\up8 1}"}},
        {"lowered full-size letter", {{u"T", 0, 6, 10, 0, 0}, {u"E", 5.5f, 6, 10, down, -2.2f}, {u"X", 11, 6, 10, 0, 0}},
         {"T{\\dn4 E}X"}},
        {"subscript digit", {{u"H", 0, 7, 10, 0, 0}, {u"2", 7, 3, 6, down, -2}, {u"O", 10, 7, 10, 0, 0}},
         {"H{\\fs12 \\dn4 2}O"}},
        {"raised script without a measured offset", {{u"x", 0, 6, 10, 0, 0}, {u"2", 6, 4, 7.5f, up, 0}},
         {"x{\\fs15 \\up5 2}"}},
        {"script starting a run", {{u"a", 0, 5, 10, 0, 0}, {u"1", 300, 3, 6, up, 4}, {u"b", 303, 5, 10, 0, 0}},
         {"a", "<tab>", "{\\up8 1}{\\fs20 b}"}},
        {"line of a script after a plain one", {{u"word", 0, 20, 10, 0, 0}, {u"2", 0, 4, 6, up, 4, 85}},
         {"word {\\fs12 \\up8 2}"}},
        {"plain line after a line ending in a script run",
         {{u"x", 0, 5, 10, 0, 0}, {u"2", 300, 4, 6, up, 4}, {u"next", 0, 20, 10, 0, 0, 85}},
         {"x", "<tab>", "2 {\\fs20 \\up0 next}"}},
        // The word a script sticks to starts a stretch of its own, so that it is set where the
        // word processor measured it.
        {"subscript after words",
         {{u"river H", 0, 35, 10, 0, 0}, {u"2", 35, 3, 6, down, -2}, {u"O", 38, 7, 10, 0, 0}},
         {"river {\\expndtw0 H}{\\fs12 \\dn4 2}O"}},
        {"footnote mark after words", {{u"the margin", 0, 50, 10, 0, 0}, {u"1", 50, 3, 6, up, 4}},
         {"the {\\expndtw0 margin}{\\fs12 \\up8 1}"}},
        {"lowered letter after words",
         {{u"the L", 0, 25, 10, 0, 0}, {u"A", 24, 6, 7, up, 2}, {u"T", 29, 6, 10, 0, 0}, {u"E", 34.5f, 6, 10, down, -2.2f},
          {u"X", 40, 6, 10, 0, 0}},
         {"the {\\expndtw0 L}{\\fs14 \\up4 A}T{\\dn4 E}X"}},
        {"script after a gap", {{u"a word", 0, 30, 10, 0, 0}, {u"2", 34, 3, 6, up, 4}},
         {"a word {\\fs12 \\up8 2}"}},
        {"script after an escaped brace", {{u"a {", 0, 15, 10, 0, 0}, {u"2", 15, 3, 6, up, 4}},
         {"a \\{{\\fs12 \\up8 2}"}},
        // An accent drawn over a word is read apart from it, not as its last letter.
        {"accent over a word", {{u"Du", 0, 14, 10, 0, 0}, {u"e", 2, 6, 10, up, 4}, {u"(t)", 16, 12, 10, 0, 0}},
         {"Du {\\up8 e}(t)"}},
        {"accent over a raised word", {{u"Dv", 0, 14, 10, up, 2}, {u"e", 2, 6, 10, up, 6}},
         {"Dv e"}},
        {"word lowered under its accent", {{u"Du", 0, 14, 10, down, -2}, {u"e", 2, 6, 10, 0, 0}},
         {"{\\dn4 Du} e"}},
        {"raised letter kerned into the one before",
         {{u"L", 0, 6, 10, 0, 0}, {u"A", 3, 5, 7, up, 2}, {u"T", 8, 6, 10, 0, 0}},
         {"L{\\fs14 \\up4 A}T"}},
        {"small raised letter kerned into a wide one",
         {{u"L", 0, 7, 10, 0, 0}, {u"a", 3, 3.5f, 6.25f, up, 3}, {u"T", 6, 6, 10, 0, 0}},
         {"L{\\fs12 \\up6 a}T"}},
        {"superscript stacked over a subscript",
         {{u"x", 0, 6, 10, 0, 0}, {u"i", 6, 3, 6, down, -2}, {u"2", 6, 4, 6, up, 4}},
         {"x{\\fs12 \\dn4 {\\expndtw0 i}}{\\fs12 \\up8 2}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Group group;
        for (const Piece& piece : c.pieces)
            group.Add(piece.text, piece.left, piece.width, piece.size, piece.flags, piece.bottom)->scriptOffset =
                piece.offset;
        const ParagraphText result = group.Build();
        EXPECT_EQ(Texts(result.runs), c.texts);
        for (const RtfRun& run : result.runs) {
            if (run.IsTextWithFont()) {
                EXPECT_LE(run.phrase->size, 10) << "no run is set larger than its text";
            }
        }
    }
}

// A word in a face of the page that is written as the same face stands in a group without a
// control word, which a word processor sets as one stretch with the words before it: the
// spacing word goes into that group, so that the script is set against the word. A stretch of
// one word, or a group before the blank, leaves nothing to drift over.
TEST(ParagraphText, ScriptAfterAWordInAnotherFaceOfTheSameName)
{
    enum Face { kPlain, kOther, kSymbols };
    struct Piece {
        const char16_t* text;
        float left;
        float width;
        Face face;
    };
    struct Case {
        const char* name;
        std::vector<Piece> words;
        const char* text;
    };
    const Case cases[] = {
        {"words before", {{u"its character, and", 0, 80, kPlain}, {u"a", 83, 5, kOther}},
         "its character, and {\\expndtw0 a}{\\fs12 \\dn4 1}"},
        {"one word before", {{u"1", 0, 5, kPlain}, {u"a", 8, 5, kOther}}, "1 {a}{\\fs12 \\dn4 1}"},
        {"group before",
         {{u"1", 0, 5, kPlain}, {u"-", 8, 5, kSymbols}, {u"a", 16, 5, kOther}},
         "1 {\\f1 -} {a}{\\fs12 \\dn4 1}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Group group;
        CEDOCFont other = group.font;
        other.avgCharWidth = group.font.avgCharWidth + 1;
        CEDOCFont symbols = group.font;
        symbols.faceName = CEDOCString(u"Courier New");
        float right = 0;
        for (const Piece& piece : c.words) {
            CEDOCPhrase* phrase = group.Add(piece.text, piece.left, piece.width);
            if (piece.face != kPlain)
                phrase->font = piece.face == kOther ? &other : &symbols;
            right = piece.left + piece.width;
        }
        group.Add(u"1", right, 3, 6, CEDOCPhrase::kLoweredScript)->scriptOffset = -2;
        EXPECT_EQ(Texts(group.Build().runs), (std::vector<std::string>{c.text}));
    }
}

TEST(ParagraphText, ScriptRunWritesItsShift)
{
    Group group;
    group.Add(u"2", 0, 4, 6, CEDOCPhrase::kRaisedScript)->scriptOffset = 4;
    const ParagraphText result = group.Build();
    ASSERT_EQ(result.runs.size(), 1u);
    AdjustPhrase::MeasureContext context;
    context.Open(&group.fonts, nullptr);
    std::string written;
    WriteRunFormatting(written, result.runs[0], group.fonts, group.colours, context, false);
    context.Close();
    EXPECT_NE(written.find("\\fs12 \\up8 2"), std::string::npos) << written;
    EXPECT_EQ(written.find("\\super"), std::string::npos) << written;
}

TEST(ParagraphText, ContentsLineLosesItsDotRun)
{
    Group group;
    group.request.tableOfContents = true;
    group.Add(u"Intro", 0, 30);
    group.Add(u"..........", 35, 200);
    group.Add(u"5", 240, 6);
    const ParagraphText result = group.Build();
    EXPECT_EQ(Texts(result.runs), (std::vector<std::string>{"Intro", "<tab>", "5"}));
    EXPECT_EQ(result.runs[2].leaderKind, kLeaderDots);
}

TEST(ParagraphText, BookmarksWrapTheirRun)
{
    Group group;
    CEDOCPhrase* word = group.Add(u"Hello", 0, 30);
    group.Add(u" ", 40, 4);
    CEDOCPhrase* blank = group.phrases.back().get();
    group.request.bookmarks = {{word, u"My Title"}, {blank, u"Gone_Here"}};
    const ParagraphText result = group.Build();
    ASSERT_EQ(result.runs.size(), 1u);
    // The run's own bookmark spans it; the one moved onto it stands empty just before, not
    // nested around it from the same start.
    EXPECT_EQ(Narrow(result.runs[0].Text()), "{\\*\\bkmkstart Gone_Here}{\\*\\bkmkend Gone_Here}{\\*\\bkmkstart "
                                             "My_Title}Hello{\\*\\bkmkend My_Title}");
}

TEST(ParagraphText, LinksBecomeFieldsWithSafeTargets)
{
    Group group;
    CEDOCHyperlink url(CEDOCHyperlink::HL_URL, u"http://x/a\"b", -1, CEDOCRect(0, 110, 30, 100), 1);
    CEDOCHyperlink page(CEDOCHyperlink::HL_PDF, u"", 2, CEDOCRect(0, 110, 30, 100), 2);
    CEDOCPhrase* a = group.Add(u"go", 0, 10);
    CEDOCPhrase* b = group.Add(u"there", 14, 20);
    group.Add(u"now", 38, 15);
    a->state = b->state = 10;
    a->linkedObject = &url;
    b->linkedObject = &page;
    const ParagraphText result = group.Build();
    ASSERT_EQ(result.runs.size(), 1u);
    EXPECT_EQ(Narrow(result.runs[0].Text()),
              "\n{\\field {\\*\\fldinst {\\cs15 HYPERLINK \"http://x/a%22b\" }} {\\fldrslt {\\cs15 go}}} "
              "\n{\\field {\\*\\fldinst {\\cs15 HYPERLINK  \\\\l \"page3\" }} {\\fldrslt {\\cs15 there}}} now");
}

TEST(ParagraphText, UncoveredTextTakesTheCoveringFaceOrKeepsItsOwn)
{
    for (const std::string face : {"Script Face", ""}) {
        SCOPED_TRACE(face);
        Group group;
        group.request.coveringFace = [face](const CEDOCPhrase&) { return face; };
        group.Add(u"\u1200\u1208", 0, 20);
        const ParagraphText result = group.Build();
        // No text is dropped for want of a face.
        ASSERT_EQ(result.runs.size(), 1u);
        EXPECT_EQ(result.runs[0].Text(), u"\u1200\u1208");
        if (face.empty()) {
            EXPECT_EQ(result.runs[0].phrase->font->faceName, u"Arial");
            EXPECT_EQ(group.pageFonts.GetCount(), 0);
        } else {
            EXPECT_EQ(result.runs[0].phrase->font->faceName, u"Script Face");
            EXPECT_EQ(group.fonts.GetCount(), 2);
            EXPECT_EQ(group.pageFonts.GetCount(), 1);
        }
    }
}

// The measuring context's own coverage, with the installed faces: a script the face lacks is
// kept, in whatever face the font layer finds for it.
TEST(ParagraphText, AScriptNoFaceOfTheRunHoldsIsKept)
{
    Group group;
    group.request.coverage = nullptr;
    AdjustPhrase::MeasureContext context;
    context.Open(&group.fonts, &group.settings);
    group.request.context = &context;
    group.Add(u"\u1200\u1208\u1210 \u0915\u093F", 0, 40);
    const ParagraphText result = group.Build();
    ASSERT_EQ(result.runs.size(), 1u);
    EXPECT_EQ(result.runs[0].Text(), u"\u1200\u1208\u1210 \u0915\u093F");
}

TEST(ParagraphText, TurnedTextIsJoinedUprightAndTurnedBack)
{
    Group group;
    CEDOCPhrase* a = group.Add(u"up", 0, 10);
    CEDOCPhrase* b = group.Add(u"word", 20, 10);
    *static_cast<CEDOCRect*>(a) = CEDOCRect(100, 130, 110, 100);
    *static_cast<CEDOCRect*>(b) = CEDOCRect(100, 160, 110, 134);
    a->angle = b->angle = 90;
    const ParagraphText result = group.Build();
    ASSERT_EQ(result.runs.size(), 1u);
    const RtfRun& run = result.runs[0];
    EXPECT_EQ(Narrow(run.Text()), "up word");
    EXPECT_EQ(run.phrase->angle, 90);
    EXPECT_FLOAT_EQ(run.Box().left, 100);
    EXPECT_FLOAT_EQ(run.Box().right, 110);
    EXPECT_FLOAT_EQ(run.Box().bottom, 100);
    EXPECT_FLOAT_EQ(run.Box().top, 160);
}

// Text turned by 45 degrees: the words' rectangles are the upright boxes around them and
// overlap, so the spaces come from the gaps along the baseline.
TEST(ParagraphText, TurnedTextGapsAreMeasuredAlongTheBaseline)
{
    const float c = std::sqrt(0.5f);
    // A word of 5-point letters starting `from` points along the baseline from (100, 100).
    auto place = [c](Group& group, const char16_t* text, float from) {
        const float size = 10;
        const size_t n = std::char_traits<char16_t>::length(text);
        const float x0 = 100 + from * c, y0 = 100 + from * c, length = 5.0f * static_cast<float>(n);
        const CEDOCRect box(x0 - size * c, y0 + (length + size) * c, x0 + length * c, y0);
        CEDOCPhrase* phrase = group.Add(text, 0, 1);
        *static_cast<CEDOCRect*>(phrase) = box;
        phrase->angle = 315;
        float at = from;
        for (ListPosition p = phrase->letters.GetHeadPosition(); p; at += 5) {
            auto* letter = static_cast<CEDOCLetter*>(phrase->letters.GetNextValue(p));
            letter->angle = 315;
            letter->baselineStart = {100 + at * c, 100 + at * c};
            letter->baselineEnd = {100 + (at + 5) * c, 100 + (at + 5) * c};
        }
    };
    const struct {
        float gap;
        const char* text;
    } cases[] = {{2, "ab"}, {4, "a b"}, {25, "a   b"}};
    for (const auto& k : cases) {
        Group group;
        place(group, u"a", 0);
        place(group, u"b", 5 + k.gap);
        const ParagraphText result = group.Build();
        std::string joined;
        for (const std::string& text : Texts(result.runs))
            joined += text;
        EXPECT_EQ(joined, k.text) << k.gap;
    }
}

TEST(ParagraphText, LineEndHyphensGoWhereTheWordListKnowsTheWord)
{
    for (const bool known : {true, false}) {
        Group group;
        group.Add(u"exam-", 0, 30, 10, 0, 100);
        group.Add(u"ple", 0, 20, 10, 0, 88);
        TextRunBuilder builder(kDefaultConversionFlags, RunTables{&group.fonts, &group.colours, nullptr},
                               DehyphenationLookup{known ? +[](const void*, std::string_view word) {
                                   return word == "example" ? 1 : 0;
                               } : nullptr, nullptr});
        std::vector<RunLine> lines;
        for (const auto& line : group.lines) {
            RunLine runs;
            for (ListPosition p = line->objects.GetHeadPosition(); p;)
                runs.push_back(RtfRun::From(*static_cast<CEDOCConstruct*>(line->objects.GetNextValue(p))));
            RunLine out;
            builder.JoinPhrasesOfLine(runs, out, false, false, false, 0);
            lines.push_back(std::move(out));
        }
        RunLine out;
        builder.JoinLines(lines, out);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(Narrow(out[0].Text()), known ? "example" : "exam-ple");
        EXPECT_EQ(out[0].phrase->letters.GetCount(), known ? 7 : 8);
    }
}

// The group's phrases as one line, split by character class and put in reading order.
RunLine BidiOrderedLine(const Group& group)
{
    RunLine line;
    for (const auto& phrase : group.phrases)
        line.push_back(RtfRun::From(*phrase));
    SplitRunsByClass(line);
    OrderBidiRuns(line);
    return line;
}

TEST(ParagraphText, RightToLeftLineOrder)
{
    // A mirrored page: the Arabic word reads left to right as stored, the digits and the Latin
    // word come reversed and are turned back.
    Group group;
    group.Add(u"\u0645\u0631\u062D\u0628\u0627", 0, 30);
    group.Add(u"\u0662\u0661", 34, 10);
    group.Add(u"cba", 48, 15);
    RunLine line = BidiOrderedLine(group);
    ASSERT_EQ(line.size(), 3u);
    EXPECT_EQ(line[0].Text(), u"\u0645\u0631\u062D\u0628\u0627");
    EXPECT_EQ(line[0].direction, kDirectionRightToLeft);
    EXPECT_EQ(line[1].Text(), u"\u0661\u0662");
    EXPECT_EQ(line[1].direction, kDirectionRightToLeft);
    EXPECT_EQ(line[2].Text(), u"abc");
    EXPECT_EQ(line[2].direction, kDirectionLeftToRight);
    EXPECT_FLOAT_EQ(line[2].Box().left, 48);
}

TEST(ParagraphText, RightToLeftLineKeepsTheOrderOfRunsDrawnInOnePlace)
{
    // Two Latin letters drawn in one place (a plot mark's fill and its outline) and a word
    // beside them: the Latin group is turned back to read forwards, but the two drawn over
    // each other stay in the order drawn.
    Group group;
    group.Add(u"\u0645\u0631\u062D\u0628\u0627", 0, 30);
    group.Add(u"b", 40, 5);
    group.Add(u"c", 40, 5);
    group.Add(u"xy", 50, 10);
    RunLine line = BidiOrderedLine(group);
    ASSERT_EQ(line.size(), 4u);
    EXPECT_EQ(line[1].Text(), u"yx");
    EXPECT_EQ(line[2].Text(), u"b");
    EXPECT_EQ(line[3].Text(), u"c");
}

TEST(ParagraphText, RightToLeftLineKeepsAMarkOnItsBase)
{
    // A mark set on a dotted circle is not parted from it, so it does not come to be read
    // before the circle.
    Group group;
    group.Add(u"\u0645\u0631\u062D\u0628\u0627", 0, 30);
    group.Add(u"\u25CC\u06E1", 34, 10);
    RunLine line = BidiOrderedLine(group);
    ASSERT_EQ(line.size(), 2u);
    EXPECT_EQ(line[1].Text(), u"\u25CC\u06E1");
}

} // namespace

namespace {

TEST(ParagraphText, GroupsAreFittedPieceByPiece)
{
    // The last piece takes the room from its own left to the group's right; a piece before a
    // tab the room up to the tab stop, a point left of the next piece, where the reader puts
    // that piece (wider, it would send the next piece to a line of its own).
    struct Case {
        float boxRight;
        float nextLeft;
        bool firstShrinks;
        bool lastShrinks;
    };
    for (const Case& c : {Case{500, 400, false, false}, Case{420, 400, false, true}, Case{500, 65, true, false}}) {
        Group group;
        group.request.groupBox = CEDOCRect(0, 120, c.boxRight, 90);
        group.Add(u"Harbourmasters", 0, 5, 12);
        group.Add(u"ledger", c.nextLeft, 36, 12);
        const ParagraphText result = group.Build();
        ASSERT_EQ(Texts(result.runs), (std::vector<std::string>{"Harbourmasters", "<tab>", "ledger"}));
        EXPECT_EQ(result.runs[0].phrase->size < 12, c.firstShrinks) << c.boxRight << " " << c.nextLeft;
        EXPECT_EQ(result.runs[2].phrase->size < 12, c.lastShrinks) << c.boxRight;
        EXPECT_FLOAT_EQ(result.groupBox.left, 0);
    }
}

// A short label before a tab leaves the text after it all the group's lines: fitted as one
// line, that text would shrink to a third of its size.
TEST(ParagraphText, EveryPieceMayTakeTheGroupsLines)
{
    Group group;
    group.request.wantLineSpacing = true;
    group.request.groupBox = CEDOCRect(0, 136, 330, 100);
    group.Add(u"term", 0, 20, 10, 0, 124);
    group.Add(u"The construct allows bindings here", 120, 200, 10, 0, 124);
    group.Add(u"made on the editing mode, the terminal", 120, 200, 10, 0, 112);
    group.Add(u"or the application that uses the line", 120, 200, 10, 0, 100);
    const ParagraphText result = group.Build();
    ASSERT_EQ(result.runs.size(), 3u) << Texts(result.runs).size();
    ASSERT_TRUE(result.runs[1].IsTab());
    EXPECT_GE(result.runs[2].phrase->size, 9.5f);
    EXPECT_EQ(result.lineCount, 3);
}

TEST(ParagraphText, LineSpacingIsExactAndFillsTheBox)
{
    // A reader's own line height for the face may differ from ours: the spacing is written as
    // exact twips per line, which together give the box's height.
    struct Case {
        float boxHeight;
        int lines;
    };
    for (const Case& c : {Case{30, 2}, Case{40, 2}, Case{13, 1}}) {
        Group group;
        group.request.wantLineSpacing = true;
        group.request.groupBox = CEDOCRect(0, 100 + c.boxHeight, 120, 100);
        group.Add(u"Harbour ledger", 0, 70, 10, 0, 100 + c.boxHeight - 12);
        if (c.lines > 1)
            group.Add(u"closing entries", 0, 75, 10, 0, 100);
        const ParagraphText result = group.Build();
        SCOPED_TRACE(c.boxHeight);
        ASSERT_EQ(result.lineCount, c.lines);
        ASSERT_LT(result.lineSpacing, 0);
        const float height = result.groupBox.top - result.groupBox.bottom;
        EXPECT_NEAR(-result.lineSpacing * result.lineCount / 20.0f, height, 0.05f * result.lineCount);
    }
}

// A face may declare no ascent, descent or box (a colour emoji face does), so its text stands on
// the page without height. Spread over no height its line would get a spacing of 0, which a
// reader takes for its own line height in whatever face it shows the text in.
TEST(ParagraphText, TextWithoutHeightKeepsItsMeasuredLineHeight)
{
    Group group;
    group.request.wantLineSpacing = true;
    group.request.groupBox = CEDOCRect(0, 100.004f, 120, 100);
    CEDOCPhrase* sign = group.Add(u"Harbour", 0, 40, 10, 0, 100);
    sign->top = sign->bottom + 0.004f;
    const ParagraphText result = group.Build();
    ASSERT_EQ(result.lineCount, 1);
    // About the face's line height at 10 points, not the box's nothing.
    EXPECT_LE(result.lineSpacing, -180);
    EXPECT_GE(result.lineSpacing, -260);
}

} // namespace
