/*
 * Checks the text operations of the RTF writer: escaping, run formats, links, character scaling,
 * tab stops, line breaks and list markers. Most tests build a Bench, whose writer has no pages and
 * an emptied body, call one operation on it and compare the whole body with the expected RTF. The
 * scaling and unit tests call plain functions without a writer, and the flow line test runs the
 * complete writer over a small page.
 */
#include "htmlengine/writers/rtf/RtfText.h"
#include "htmlengine/writers/rtf/tests/RtfWriterFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

using namespace glean;
using glean::testing::FakePageSource;
using glean::testing::Fonts;
using glean::testing::TextRun;
using glean::testing::WriteBody;

namespace {

// A writer over no pages with an empty body, for the text operations alone.
struct Bench {
    // The writer is handed the source and a raw pointer to the fonts. Members are destroyed in
    // reverse order, so it has to be declared after both.
    FakePageSource source;
    // The ids count from 2: Arial at 10 points is 2, Wingdings is 3 and Arial at 8 points is 4.
    // The tests below use these numbers directly.
    std::unique_ptr<CFontList> fonts = Fonts({{"Arial", 10.0}, {"Wingdings", 10.0}, {"Arial", 8.0}});
    std::unique_ptr<CRtfDxfWriter> writer;
    std::vector<std::unique_ptr<CTextPage>> pages;

    explicit Bench(RtfDxfParameters parameters = {})
    {
        writer = std::make_unique<CRtfDxfWriter>(source, fonts.get(), "", parameters);
        // Emptying the body lets the tests compare it as a whole, without what the constructor may
        // have put there.
        writer->document.MutableBody().clear();
    }
    CTextItem& Item(const std::u16string& text, int32_t font = 2)
    {
        // The page is kept in the bench because the returned reference points into it. Each unit
        // is given 6 points of width, so seven units reach from 72 to 114.
        pages.push_back(glean::testing::MakeTextPage({TextRun{text, 72, 72 + 6.0f * static_cast<float>(text.size()), 100, 10, false, font}}));
        return *pages.back()->firstItem;
    }
    const std::string& Body() const { return writer->document.Body(); }
};

TEST(RtfTextTest, RunText)
{
    struct Case {
        const char* name;
        std::u16string text;
        bool grouped;
        bool keepHyphen;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"braces and backslash escaped", u"a{b}c\\", false, true, "\\ul0\\nosupersub\\cf1\\f2\\fs20 a\\{b\\}c\\\\"},
        {"Latin-1 as its byte", u"caf\u00e9", false, true, "\\ul0\\nosupersub\\cf1\\f2\\fs20 caf\xe9"},
        {"euro sign as a signed unit", u"\u20ac", false, true, "\\ul0\\nosupersub\\cf1\\f2\\fs20 \\u8364?"},
        {"private use read as signed", u"\uf020", false, true, "\\ul0\\nosupersub\\cf1\\f2\\fs20 \\u-4064?"},
        {"C1 range not written raw", u"\u0085", false, true, "\\ul0\\nosupersub\\cf1\\f2\\fs20 \\u133?"},
        {"flow text keeps a final hyphen", u"end-", false, true, "\\ul0\\nosupersub\\cf1\\f2\\fs20 end-"},
        {"grouped text drops it", u"end-", true, false, "{\\ul0\\nosupersub\\cf1\\f2\\fs20 end}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bench for each case has no current font, so every expected text begins with the
        // full format.
        Bench bench;
        WriteRunText(*bench.writer, bench.Item(c.text), c.grouped, c.keepHyphen, true);
        EXPECT_EQ(bench.Body(), c.expected);
    }
}

TEST(RtfTextTest, RunFormat)
{
    Bench bench;
    WriteRunFormat(*bench.writer, 2, 0);
    WriteRunFormat(*bench.writer, 2, 0); // unchanged font: nothing
    WriteRunFormat(*bench.writer, 4, 1);
    WriteRunFormat(*bench.writer, 2, -1);
    // The colour is the font id less one. Sizes are in half points and grow by half for raised or
    // lowered text: font 4 at 8 points gives 8 * 2 * 1.5 = 24, and font 2 at 10 points gives 30.
    EXPECT_EQ(bench.Body(), "\\ul0\\nosupersub\\cf1\\f2\\fs20 \\ul0\\super\\cf3\\f4\\fs24 \\ul0\\sub\\cf1\\f2\\fs30 ");
}

TEST(RtfTextTest, LinksFoundInText)
{
    struct Case {
        const char* name;
        std::u16string text;
        std::vector<std::string> fields; // the fields' visible texts and targets, in order
    };
    // In a target, braces, backslashes and quotes become percent codes, since raw ones would end
    // the quoted string or upset the group. The visible text uses the ordinary RTF escapes and
    // keeps its quote.
    const std::vector<Case> cases = {
        {"host up to the comma", u"see www.example.org, then",
         {"HYPERLINK \"http://www.example.org\" }}{\\fldrslt {\\ul0\\nosupersub\\cf1\\f2\\fs20 www.example.org}}}"}},
        {"target quoted and encoded", u"see www.example.org/a}b{c\\d\"e, then",
         {"HYPERLINK \"http://www.example.org/a%7Db%7Bc%5Cd%22e\" }}{\\fldrslt {\\ul0\\nosupersub\\cf1\\f2\\fs20 "
          "www.example.org/a\\}b\\{c\\\\d\"e}}}"}},
        {"scheme kept, one link for http and www", u"(http://www.x.org/p)", {"HYPERLINK \"http://www.x.org/p\" "}},
        {"angled link ends at its bracket", u"<https://a.org/b c>", {"HYPERLINK \"https://a.org/b%20c\" "}},
        {"html) loses the bracket", u"<http://a.org/x.html)>", {"HYPERLINK \"http://a.org/x.html\" "}},
        {"two links at most", u"www.a.org www.b.org www.c.org",
         {"HYPERLINK \"http://www.a.org\" ", "HYPERLINK \"http://www.b.org\" "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench;
        WriteRunText(*bench.writer, bench.Item(c.text), false, true, true);
        const std::string& body = bench.Body();
        size_t from = 0;
        for (const std::string& field : c.fields) {
            const size_t at = body.find(field, from);
            EXPECT_NE(at, std::string::npos) << body;
            // Moving past each match makes the order of the fields count. After a miss the
            // position stays, so the remaining fields are still looked for.
            from = at == std::string::npos ? from : at + field.size();
        }
        size_t count = 0;
        // Counting every field opening also catches a link too many, such as a third one in the
        // last case.
        for (size_t at = body.find("{\\field"); at != std::string::npos; at = body.find("{\\field", at + 1)) ++count;
        EXPECT_EQ(count, c.fields.size()) << body;
        // The fields close: as many braces open as close.
        int depth = 0;
        for (size_t i = 0; i < body.size(); ++i) {
            // The unit after a backslash is skipped, so an escaped brace does not change the
            // depth.
            if (body[i] == '\\') {
                ++i;
                continue;
            }
            depth += body[i] == '{' ? 1 : body[i] == '}' ? -1 : 0;
        }
        EXPECT_EQ(depth, 0) << body;
    }
}

TEST(RtfTextTest, ScaleAndExpansion)
{
    struct Case {
        const char* name;
        int32_t a;
        int32_t n;
        double s;
        bool number;
        int32_t scale;
        int32_t expand;
    };
    // The casts cut toward zero. The first expansion is -8.5 * 20 / 24 = -7.08, so -7. In the
    // narrowed case the scale is 80 * 40 / 37 - 2.5 = 83.99, so 83, and the expansion is -11 * 20
    // / 24 = -9.17, so -9. The long item uses 102.5 in place of 103.5 and comes to -6.
    const std::vector<Case> cases = {
        {"95 percent at 10 points", 20, 10, 95.0, false, 100, static_cast<int32_t>((95.0 - 103.5) * 20 / 24)},
        {"single glyph at 150 percent held at 120", 20, 1, 150.0, false, 120, 0},
        {"single digit at 150 percent", 20, 1, 150.0, true, 147, 0},
        {"narrowed text widened to 92.5 by expansion", 20, 10, 80.0, false, static_cast<int32_t>(80.0 * 40 / 37 - 2.5),
         static_cast<int32_t>((92.5 - 103.5) * 20 / 24)},
        {"long item", 20, 80, 95.0, false, 100, static_cast<int32_t>((95.0 - 102.5) * 20 / 24)},
        {"large type scales alone", 40, 10, 95.0, false, 92, 0},
        {"scale never below 50", 20, 10, 20.0, false, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CharScalePercent(c.a, c.n, c.s, c.number), c.scale);
        EXPECT_EQ(CharExpandTwips(c.a, c.n, c.s), c.expand);
    }
}

TEST(RtfTextTest, TabStopsAndLineBreaks)
{
    Bench bench;
    CRtfDxfWriter& w = *bench.writer;
    w.document.Append("\\li0\\sb0\\sl-240\\slmult0\\fi0 one");
    InsertTabStop(w, 300, false); // no paragraph start yet: nothing
    EXPECT_EQ(bench.Body(), "\\li0\\sb0\\sl-240\\slmult0\\fi0 one");
    // The first blank stands right behind "\fi0", which is where the definitions of tab stops have
    // to go.
    w.paragraphStart = static_cast<long>(bench.Body().find(' '));
    InsertTabStop(w, 3000, false);
    // Each call puts a stop's definition at the paragraph start and a \tab at the body's end; the
    // flag adds the dotted leader \tldot.
    InsertTabStop(w, 5000, true);
    EXPECT_EQ(bench.Body(), "\\li0\\sb0\\sl-240\\slmult0\\fi0\\tx3000\\tldot\\tx5000 one\\tab \\tab ");
    // The remembered start has moved behind the inserted definitions. If it stayed, the second
    // stop would be written ahead of the first.
    EXPECT_EQ(bench.Body()[static_cast<size_t>(w.paragraphStart)], ' ');

    struct Case {
        const char* name;
        std::string body;
        long position;
        std::string expected;
    };
    // The control word needs a blank behind it, or "\line" and "cd" would be read as one word. An
    // existing blank serves for this, and inside a word one is added. In the fourth case position
    // 8 is the "c" right after the break.
    const std::vector<Case> cases = {
        {"before a blank", "ab cd", 2, "ab\\line cd"},
        {"inside a word", "abcd", 2, "ab\\line cd"},
        {"a break already there", "ab\\line cd", 2, "ab\\line cd"},
        {"just after a break", "ab\\line cd", 8, "ab\\line cd"},
        {"position 0 never", "abcd", 0, "abcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        b.writer->document.Append(c.body);
        InsertLineBreak(*b.writer, c.position);
        EXPECT_EQ(b.Body(), c.expected);
    }
}

TEST(RtfTextTest, ListMarkers)
{
    struct Case {
        std::u16string text;
        int32_t font;
        bool marker;
    };
    // The font decides some cases: a lone "n" is a marker in font 3, Wingdings, but an ordinary
    // letter in font 2, and U+2794 is the other way round. A letter with a dot may stand alone,
    // while "1." needs text behind it.
    const std::vector<Case> cases = {
        {u"a. item", 2, true},      {u"a.", 2, true},         {u"1. item", 2, true},  {u"12. item", 2, true},
        {u"b) item", 2, true},      {u"(i) item", 2, true},   {u"(a1) item", 2, true}, {u"! a b c", 2, true},
        {u"n item", 3, true},       {u"n item", 2, false},    {u"1.", 2, false},      {u"word", 2, false},
        {u"\u2794 item", 2, true},  {u"\u2794 item", 3, false}, {u"12 items", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        Bench bench;
        EXPECT_EQ(StartsWithListMarker(bench.Item(c.text, c.font), *bench.writer), c.marker);
    }
}

// Lines of flow text: items reached through tab stops keep their places.
TEST(RtfTextTest, FlowLineWithGap)
{
    FakePageSource source;
    auto fonts = Fonts({{"Arial", 10.0}});
    // Two columns of short runs (column rows, not full rows).
    std::vector<TextRun> runs;
    for (int r = 0; r < 6; ++r) {
        const float bottom = 100.0f + 14.0f * static_cast<float>(r);
        runs.push_back({u"Name", 72, 100, bottom});
        runs.push_back({u"12.50", 300, 325, bottom, 10, true});
    }
    source.Add(runs);
    // If the writer fails, the returned text starts with "failed: " and does not match the
    // pattern, so the reason shows up in the test's output.
    const std::string body = WriteBody(source, fonts.get());
    // The second run of a line is reached through a tab stop inserted after "\fi".
    EXPECT_TRUE(std::regex_search(body, std::regex(R"(\\fi0\\tx\d+ \\up0 \\expndtw-?\d+\\charscalex\d+ \\ul0\\nosupersub\\cf1\\f2\\fs20 Name\\tab )")))
        << body;
}

TEST(RtfTextTest, Units)
{
    struct Case {
        char16_t unit;
        const char* rtf;
    };
    // Raw bytes stop at 0xFE, and 0xFF is already written as a number. From 0x8000 on the number
    // is negative: 0xFFFD is 65533 - 65536 = -3.
    const Case cases[] = {
        {u'a', "a"},         {u'{', "\\{"},         {u'}', "\\}"},        {u'\\', "\\\\"},
        {u'\t', "\\u9?"},    {0x00E9, "\xE9"},      {0x00FE, "\xFE"},     {0x00FF, "\\u255?"},
        {0x0093, "\\u147?"}, {0x20AC, "\\u8364?"},  {0xFFFD, "\\u-3?"},   {0x8000, "\\u-32768?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.unit));
        std::string out;
        AppendRtfUnit(out, c.unit);
        EXPECT_EQ(out, c.rtf);
    }
}

} // namespace
