// Text records replayed: glyph boxes of upright text with their positions and advances, text
// that counts as rotated and makes none, glyphs drawn into the raster, the skip-text pass and
// Type 3 glyph procedures.
#include "htmlengine/reader/objects/PdfErrors.h"
#include "htmlengine/reader/render/tests/DrawnDocument.h"
#include "htmlengine/reader/text/TextPage.h"
#include "platform/text/TextCodec.h"

#include "testsupport/CorpusFiles.h"
#include "testsupport/TrueTypeProgram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace glean;
using glean::test::DrawnDocument;

namespace {

// Helvetica with every advance 500; /F2 maps code A to the two units "fi"; /Lost names an
// object the file does not hold; /F9 is defined only by the Type 3 font's resources; /M
// advances nothing for B, C and D, which read as a combining acute, a Bhaiksuki vowel sign
// (outside the BMP) and a letter.
const char* const kFonts = "/Font << /F1 10 0 R /F2 11 0 R /T3 13 0 R /Lost 99 0 R /M 30 0 R >>";

std::string Widths()
{
    std::string widths = "[";
    for (int i = 32; i <= 126; ++i)
        widths += "500 ";
    return widths + "]";
}

std::vector<std::pair<int, std::string>> FontObjects()
{
    const std::string simple = "/Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 /LastChar 126 /Widths " +
                               Widths();
    return {
        {10, "<< " + simple + " >>"},
        {11, "<< " + simple + " /ToUnicode 12 0 R >>"},
        {30, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 65 /LastChar 68 /Widths [500 0 0 0] "
             "/ToUnicode 31 0 R >>"},
        // A Type 3 font whose glyph a is a filled square and whose glyph b shows b in itself.
        {13, "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
             "/CharProcs << /a 14 0 R /b 15 0 R >> /Encoding << /Differences [97 /a /b] >> /FirstChar 97 "
             "/LastChar 98 /Widths [1000 1000] /Resources << /Font << /T3 13 0 R /F9 10 0 R >> >> >>"},
    };
}

std::vector<std::pair<int, std::pair<std::string, std::string>>> FontStreams()
{
    return {
        {12, {"", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange <00> <FF> "
                  "endcodespacerange 1 beginbfchar <41> <00660069> endbfchar endcmap end end"}},
        {31, {"", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange <00> <FF> "
                  "endcodespacerange 4 beginbfchar <41> <0041> <42> <0301> <43> <D807DC30> <44> <0044> endbfchar "
                  "endcmap end end"}},
        {14, {"", "1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f"}},
        {15, {"", "1000 0 0 0 1000 1000 d1 BT /T3 1 Tf (b) Tj ET"}},
    };
}

std::unique_ptr<DrawnDocument> Drawn(const std::string& content)
{
    return std::make_unique<DrawnDocument>(200, 100, kFonts, content, FontObjects(), FontStreams());
}

// Text at `degrees` counterclockwise, starting at (20, 50).
std::string Turned(double degrees, const std::string& show = "(A) Tj")
{
    const double r = degrees / 57.29577951307855, c = std::cos(r), s = std::sin(r);
    char m[160];
    std::snprintf(m, sizeof m, "BT /F1 10 Tf %.6f %.6f %.6f %.6f 20 50 Tm ", c, s, -s, c);
    return m + show + " ET";
}

} // namespace

TEST(TextDrawing, GlyphBoxes)
{
    struct Case {
        const char* name;
        std::string content;
        std::u16string text; // the boxes' characters in order
        double lastX;         // x of the last box; NaN: not checked
        double lastWidth;     // its width; NaN: not checked
    };
    const double any = NAN;
    const std::string begin = "BT /F1 10 Tf 20 50 Td ";
    const Case cases[] = {
        {"advance plus the number after the string", begin + "[(A) -500 (B)] TJ ET", u"AB", 30, 5},
        {"leading number moves the text", begin + "[-500 (A)] TJ ET", u"A", 25, 5},
        {"number after an empty string moves the text", begin + "[() -500 (A)] TJ ET", u"A", 25, any},
        {"character spacing moves, the box stays the advance", begin + "2 Tc (AB) Tj ET", u"AB", 27, 5},
        {"word spacing after a space", begin + "3 Tw (A B) Tj ET", u"A B", 33, any},
        {"horizontal scaling counts once", begin + "50 Tz (AB) Tj ET", u"AB", 22.5, 2.5},
        {"wide horizontal scaling", begin + "120 Tz (AB) Tj ET", u"AB", 26, 6},
        // A scan's text layer: not drawn, but the page's text.
        {"invisible text makes boxes", begin + "3 Tr (A) Tj 0 Tr (B) Tj ET", u"AB", 25, any},
        {"two units share the glyph's advance", "BT /F2 10 Tf 20 50 Td (A) Tj ET", u"fi", 22.5, 2.5},
        {"an inner BT keeps the outer text matrices", begin + "BT ET (A) Tj ET", u"A", 20, any},
        {"Type 3 text", "BT /T3 10 Tf 20 50 Td (a) Tj ET", u"a", 20, 10},
        {"a font that cannot be read shows nothing", "BT /Lost 10 Tf 20 50 Td (A) Tj ET", u"", any, any},
        {"a font found in a Type 3 font's resources", "BT /F9 10 Tf 20 50 Td (A) Tj ET", u"A", 20, 5},
        {"centre outside the clip", "0 0 10 10 re W n " + begin + "(A) Tj ET", u"", any, any},
        {"2.4 degrees counts as upright", Turned(2.4), u"A", 20, any},
        {"-1.9 degrees counts as upright", Turned(-1.9), u"A", 20, any},
        {"2.6 degrees is rotated", Turned(2.6), u"", any, any},
        {"45 degrees is rotated", Turned(45), u"", any, any},
        {"a 12 degree slant stays upright", "BT /F1 10 Tf 1 0 0.2126 1 20 50 Tm (A) Tj ET", u"A", 20, any},
        {"mirrored text is rotated", "BT /F1 10 Tf -1 0 0 1 20 50 Tm (A) Tj ET", u"", any, any},
        // A glyph that advances nothing is text all the same: it takes no room, as a lacked glyph.
        {"a combining mark after its letter", "BT /M 10 Tf 20 50 Td (AB) Tj ET", u"A\u0301", 25,
         CTextPage::kNoRoomShare * 10},
        {"a mark outside the BMP", "BT /M 10 Tf 20 50 Td (AC) Tj ET", u"A\U00011C30", 25 + CTextPage::kNoRoomShare * 5,
         CTextPage::kNoRoomShare * 5},
        {"a letter that advances nothing", "BT /M 10 Tf 20 50 Td (AD) Tj ET", u"AD", 25,
         CTextPage::kNoRoomShare * 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto drawn = Drawn(c.content);
        ASSERT_TRUE(drawn->document);
        drawn->Draw();
        const auto& boxes = drawn->renderer->boxes;
        std::u16string text;
        for (const GlyphBox& box : boxes)
            text += box.ch;
        EXPECT_TRUE(text == c.text) << boxes.size() << " boxes";
        if (boxes.empty())
            continue;
        EXPECT_NEAR(boxes.back().y, 50.0, 0.01);
        if (!std::isnan(c.lastX)) {
            EXPECT_NEAR(boxes.back().x, c.lastX, 0.01);
        }
        if (!std::isnan(c.lastWidth)) {
            EXPECT_NEAR(boxes.back().width, c.lastWidth, 0.01);
        }
    }
}

void KeepNotice(void* user, const char* message)
{
    static_cast<std::vector<std::string>*>(user)->push_back(message);
}

// A font name that no resource defines shows nothing for its run, also inside a Type 3 glyph
// procedure; the rest of the page is drawn and the loss is noticed.
TEST(TextDrawing, UndefinedFontShowsNothingForItsRun)
{
    struct Case {
        const char* content;
        std::u16string text;
    };
    const Case cases[] = {
        {"BT /Nope 10 Tf 20 50 Td (A) Tj /F1 10 Tf (B) Tj ET", u"B"},
        {"BT /Nope 10 Tf ET BT /F1 10 Tf 20 50 Td (C) Tj ET", u"C"},
        {"BT /T3 10 Tf 20 50 Td (c) Tj ET BT /F1 10 Tf 20 50 Td (D) Tj ET", u"cD"}, // the glyph's own box
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        std::vector<std::pair<int, std::pair<std::string, std::string>>> streams = FontStreams();
        streams.push_back({16, {"", "1000 0 0 0 1000 1000 d1 BT /Nope 1 Tf (A) Tj ET"}});
        std::vector<std::pair<int, std::string>> objects = FontObjects();
        std::string& type3 = objects.back().second;
        type3.replace(type3.find("/b 15 0 R"), 9, "/b 15 0 R /c 16 0 R");
        type3.replace(type3.find("[97 /a /b]"), 10, "[97 /a /b /c]");
        type3.replace(type3.find("/LastChar 98 /Widths [1000 1000]"), 32, "/LastChar 99 /Widths [1000 1000 1000]");
        DrawnDocument drawn(200, 100, kFonts, c.content, objects, streams);
        ASSERT_TRUE(drawn.document);
        std::vector<std::string> notices;
        drawn.conversion.notice = KeepNotice;
        drawn.conversion.noticeUser = &notices;
        ASSERT_NO_THROW(drawn.Draw());
        std::u16string text;
        for (const GlyphBox& box : drawn.renderer->boxes)
            text += box.ch;
        EXPECT_TRUE(text == c.text);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find("/Nope is defined nowhere"), std::string::npos) << notices[0];
    }
}

// Text the page loses is told once the page's text is built, with the page and the count.
TEST(TextDrawing, LostTextIsNoticed)
{
    struct Case {
        const char* name;
        std::string content;
        std::string notice; // empty: none
    };
    const Case cases[] = {
        {"upright text loses nothing", "BT /F1 10 Tf 20 50 Td (AB) Tj ET", ""},
        {"text at an angle", Turned(45, "(AB) Tj"), "page 1: 2 characters of text set at an angle"},
        {"text under a later opaque fill", "BT /F1 10 Tf 20 50 Td (AB) Tj ET 0 g 0 0 200 100 re f",
         "page 1: 2 characters covered by later paint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto drawn = Drawn(c.content);
        ASSERT_TRUE(drawn->document);
        std::vector<std::string> notices;
        drawn->conversion.notice = KeepNotice;
        drawn->conversion.noticeUser = &notices;
        drawn->source->LoadPage(1)->orientationChecked = 1;
        drawn->Draw();
        if (c.notice.empty()) {
            EXPECT_TRUE(notices.empty()) << notices.front();
        } else {
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_EQ(notices[0].rfind(c.notice, 0), 0u) << notices[0];
        }
    }
}

// Text set at an angle has no item but stays with the text page, for plain-text readers;
// upright text is not kept twice, nor is a sideways page's text once the page is turned upright.
TEST(TextDrawing, AngledTextIsKeptBesideTheItems)
{
    const struct {
        const char* name;
        std::string content;
        std::vector<std::u16string> lines;
        bool turnUpright;
    } cases[] = {
        {"upright", "BT /F1 10 Tf 20 50 Td (AB C) Tj ET", {}, false},
        {"45 degrees", Turned(45, "(AB C) Tj"), {u"AB C"}, false},
        {"sideways", Turned(90, "(AB) Tj 14 0 Td (C) Tj"), {u"AB C"}, false},
        {"a sideways page turned upright", Turned(90, "(AB) Tj 14 0 Td (C) Tj"), {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto drawn = Drawn(c.content);
        ASSERT_TRUE(drawn->document);
        drawn->source->LoadPage(1)->orientationChecked = c.turnUpright ? 0 : 1;
        drawn->Draw();
        if (c.turnUpright) {
            std::u16string items;
            drawn->Text()->ForEachLiveItem([&](const CTextItem& item) { items += item.Text(); });
            EXPECT_EQ(items, u"AB C");
        }
        EXPECT_EQ(AngledTextLines(drawn->Text()->angledGlyphs), c.lines);
    }
}

// Names a form's own resources leave out are looked up in the page's: fonts and forms.
TEST(TextDrawing, FormsFallBackOnThePageResources)
{
    const std::string resources = std::string(kFonts) + " /XObject << /Fx 20 0 R /Inner 21 0 R >>";
    std::vector<std::pair<int, std::pair<std::string, std::string>>> streams = FontStreams();
    streams.push_back({20, {"/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Resources << /ProcSet [/PDF] >>",
                            "BT /F1 10 Tf 20 50 Td (F) Tj ET /Inner Do"}});
    streams.push_back({21, {"/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Resources << >>",
                            "BT /F1 10 Tf 40 50 Td (G) Tj ET"}});
    DrawnDocument drawn(200, 100, resources, "BT /F1 10 Tf 0 50 Td (P) Tj ET /Fx Do", FontObjects(), streams);
    ASSERT_TRUE(drawn.document);
    std::vector<std::string> notices;
    drawn.conversion.notice = KeepNotice;
    drawn.conversion.noticeUser = &notices;
    drawn.Draw();
    std::u16string text;
    for (const GlyphBox& box : drawn.renderer->boxes)
        text += box.ch;
    EXPECT_TRUE(text == u"PFG");
    EXPECT_TRUE(notices.empty());
}

TEST(TextDrawing, DirectionCounters)
{
    struct Case {
        double degrees;
        int32_t upright, at90, at180, turned;
    };
    const Case cases[] = {{0, 2, 0, 0, 0}, {88, 0, 2, 0, 2}, {180, 0, 0, 2, 2}, {30, 0, 0, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        auto drawn = Drawn(Turned(c.degrees, "(AB) Tj"));
        ASSERT_TRUE(drawn->document);
        // Checked already: the page is not turned and drawn again.
        drawn->source->LoadPage(1)->orientationChecked = 1;
        drawn->Draw();
        const CRenderPage& page = *drawn->source->LoadPage(1);
        EXPECT_EQ(page.glyphsUpright, c.upright);
        EXPECT_EQ(page.glyphs90, c.at90);
        EXPECT_EQ(page.glyphs180, c.at180);
        EXPECT_EQ(page.glyphsTurned, c.turned);
    }
}

TEST(TextDrawing, GlyphsInTheRaster)
{
    struct Case {
        const char* name;
        std::string content;
        DrawOptions options;
        bool inked;
        bool background;
    };
    const std::string upright = "1 0 0 rg BT /F1 60 Tf 20 30 Td (H) Tj ET";
    const std::string turned = "1 0 0 rg q 0.7071 0.7071 -0.7071 0.7071 60 10 cm BT /F1 60 Tf (H) Tj ET Q";
    const Case cases[] = {
        {"upright text", upright, {}, true, false},
        {"skip-text pass leaves upright text out", upright, {true, false, false}, false, false},
        {"skip-text pass draws rotated text", turned, {true, false, false}, true, true},
        {"invisible text", "3 Tr " + upright, {}, false, false},
        {"Type 3 glyph procedure", "1 0 0 rg BT /T3 40 Tf 20 30 Td (a) Tj ET", {}, true, false},
        // A procedure that shows its own glyph stops after a few levels.
        {"Type 3 glyph that shows itself", "1 0 0 rg BT /T3 40 Tf 20 30 Td (b) Tj ET", {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto drawn = Drawn(c.content);
        ASSERT_TRUE(drawn->document);
        gp::RasterTarget raster(200, 100);
        CPageRenderer::backgroundHasContent = false;
        drawn->Draw(&raster, c.options);
        int red = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                red += raster.GetPixel(x, y) == 0xFF0000;
        EXPECT_EQ(red > 20, c.inked) << red << " red pixels";
        EXPECT_EQ(CPageRenderer::backgroundHasContent, c.background);
    }
}

TEST(TextDrawing, ReplayedListKeepsPositions)
{
    auto drawn = Drawn("BT /F1 10 Tf 14 TL 20 80 Td 2 1 (AB) \" ET");
    ASSERT_TRUE(drawn->document);
    drawn->Draw();
    const TextMatrix first = drawn->renderer->TextMatrixNow();
    const auto boxes = drawn->renderer->boxes;
    drawn->Draw();
    EXPECT_DOUBLE_EQ(drawn->renderer->TextMatrixNow().e, first.e);
    EXPECT_DOUBLE_EQ(drawn->renderer->TextMatrixNow().f, first.f);
    ASSERT_EQ(boxes.size(), 2u);
    // The next line, then A's advance of 5 plus the character spacing of 1.
    EXPECT_NEAR(boxes[0].y, 100 - 66, 0.01);
    EXPECT_NEAR(boxes[1].x, 26, 0.01);
}

TEST(TextDrawing, RotatedTextStaysOutOfTheItems)
{
    const std::string path = testsupport::CorpusPdf("rotated.pdf");
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no corpus";
    CConversionContext conversion;
    auto document = CConvDocument::Open(path, conversion, test::PinnedInstalledFonts());
    ASSERT_TRUE(document);
    CDocumentRenderSource source(*document);
    CPageRenderer renderer(source);
    const CRenderPage* page = source.LoadPage(3);
    ASSERT_TRUE(page);
    renderer.DrawPage(3, 1, nullptr, 64.0, 22.5, page->height * 20 / 22.5, page->width * 20 / 22.5, 1.0, {});
    std::u16string text;
    source.TextPage(3)->ForEachLiveItem([&](const CTextItem& item) {
        text += item.Text() + u"|";
    });
    EXPECT_NE(text.find(u"Page three has rotated text"), std::u16string::npos);
    EXPECT_EQ(text.find(u"forty"), std::u16string::npos);
    EXPECT_EQ(page->turnAngle, 0);
}

// A marked-content span with replacement text reads as that text alone, shown by its first
// glyph (one without text of its own too) over the room of all its glyphs; a mark its font sets
// with no advance stays in the page's text beside its letter.
TEST(TextDrawing, SpanTextAndMarksWithoutAdvance)
{
    const std::string simple = "/Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 /LastChar 126 /Widths " +
                               Widths();
    // /F3: the codes A and B read as U+1010 and the vowel sign U+102D, which takes no advance.
    std::string zeroB = "[";
    for (int i = 32; i <= 126; ++i)
        zeroB += i == 'B' ? "0 " : "500 ";
    zeroB += "]";
    const std::vector<std::pair<int, std::string>> fonts = {
        {10, "<< " + simple + " >>"},
        {16, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 /LastChar 126 /Widths " + zeroB +
                 " /ToUnicode 17 0 R >>"},
    };
    const std::vector<std::pair<int, std::pair<std::string, std::string>>> streams = {
        {17, {"", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange <00> <FF> "
                  "endcodespacerange 2 beginbfchar <41> <1010> <42> <102D> endbfchar endcmap end end"}},
    };
    struct Case {
        const char* name;
        std::string content;
        std::u16string text;
    };
    const Case cases[] = {
        {"the text goes on over the span's strings",
         "BT /F1 10 Tf 20 50 Td /Span <</ActualText <FEFF00C90078>>> BDC (A) Tj (B) Tj EMC (C) Tj ET", u"\u00C9xC"},
        // B reads as nothing; its room is the span text's, so no gap opens before C.
        {"glyphs past the text read as nothing",
         "BT /F1 10 Tf 20 50 Td /Span <</ActualText (Q)>> BDC (AB) Tj EMC (C) Tj ET", u"QC"},
        {"a ligature glyph under a longer text", "BT /F1 10 Tf 20 50 Td /Span <</ActualText (fi)>> BDC (A) Tj EMC ET",
         u"fi"},
        {"a mark without advance", "BT /F3 10 Tf 20 50 Td (ABA) Tj ET", u"\u1010\u102D\u1010"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawnDocument drawn(200, 100, "/Font << /F1 10 0 R /F3 16 0 R >>", c.content, fonts, streams);
        ASSERT_TRUE(drawn.document);
        drawn.Draw();
        std::u16string text;
        drawn.Text()->ForEachLiveItem([&](const CTextItem& item) {
            if (!item.isPicture)
                text += item.Text();
        });
        EXPECT_TRUE(text == c.text) << platform::Utf16ToUtf8(text);
    }
}

// A symbolic TrueType subset whose ToUnicode map covers only some codes: the others read as its
// own program says, never as Latin letters of a standard encoding.
TEST(TextDrawing, SymbolicTrueTypeCodesReadThroughTheirProgram)
{
    testsupport::TrueTypeProgramSpec spec;
    spec.symbolMap = {{0xF041, 1}, {0xF042, 2}, {0xF043, 3}};
    spec.unicodeMap = {{0x1000, 1}, {0x102C, 3}};
    spec.glyphNames = {".notdef", "ka", "uni1031", "aa"};
    const std::vector<std::pair<int, std::string>> objects = {
        {10, "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Padauk /FirstChar 65 /LastChar 67 /Widths [600 300 "
             "400] /FontDescriptor 11 0 R /ToUnicode 12 0 R >>"},
        {11, "<< /Type /FontDescriptor /FontName /ABCDEF+Padauk /Flags 4 /FontBBox [0 -300 1000 900] /ItalicAngle 0 "
             "/Ascent 900 /Descent -300 /CapHeight 700 /StemV 80 /FontFile2 13 0 R >>"},
    };
    const std::vector<std::pair<int, std::pair<std::string, std::string>>> streams = {
        {12, {"", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange <00> <FF> "
                  "endcodespacerange 1 beginbfchar <41> <1000> endbfchar endcmap end end"}},
        {13, {"", testsupport::TrueTypeProgram(spec)}},
    };
    DrawnDocument drawn(200, 100, "/Font << /F1 10 0 R >>", "BT /F1 10 Tf 20 50 Td (BAC) Tj ET", objects, streams);
    ASSERT_TRUE(drawn.document);
    drawn.Draw();
    std::u16string text;
    for (const GlyphBox& box : drawn.renderer->boxes)
        text += box.ch;
    EXPECT_TRUE(text == u"\u1031\u1000\u102C") << platform::Utf16ToUtf8(text);
}
