/*
 * Checks which installed face a font request ends up with and what the resulting font measures.
 * The fixture points fontconfig at the pinned fonts before each test, then CreateLogicalFont or
 * MatchFaceByName supplies a font that is compared with tables of expected names, with values read
 * from the same font file through FreeType, or with fixed widths. The configuration travels
 * through the FONTCONFIG_FILE environment variable, which the whole process shares, so the one
 * helper that changes it also puts it back. Most of the expected numbers hold just for the pinned
 * fonts.
 */
#include "platform/fonts/InstalledFaces.h"
#include "platform/fonts/LogicalFont.h"
#include "platform/fonts/SansLineMetrics.h"
#include "platform/tests/PinnedFonts.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstdlib>
#include <thread>

namespace {

using platform::CreateLogicalFont;
using platform::LogicalFontRequest;

// A negative height gives the em size in pixels and a positive one the height of the whole cell,
// so the default asks for an em of 20. Fields without a parameter keep the defaults of
// LogicalFontRequest.
LogicalFontRequest Request(const char* face, int height = -20, int charset = 1, int pitchAndFamily = 0)
{
    LogicalFontRequest request;
    request.face = face;
    request.height = height;
    request.charset = charset;
    request.pitchAndFamily = pitchAndFamily;
    return request;
}

class LogicalFont : public testing::Test {
protected:
    void SetUp() override
    {
        // Pinning comes before the check and is repeated for each test, so a test does not depend
        // on the configuration an earlier one left behind.
        testfonts::PinTestFonts();
        if (!testfonts::PinnedFontsInstalled())
            GTEST_SKIP() << "the pinned font packages are not installed";
    }
};

// Runs `body` with the CJK face among the pinned fonts.
template <typename Body>
void WithCjkFonts(Body body)
{
    // A skip here returns from this helper, not from the calling test, so anything a test does
    // after the call would still run without the CJK face.
    const std::string conf = testfonts::CjkTestFontsConf();
    if (conf.empty())
        GTEST_SKIP() << "the CJK face is not installed";
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    body();
    // This is reached even when an ASSERT fails in `body`, because a failed ASSERT returns from
    // the lambda alone. Without it, later code in the process would resolve against the CJK
    // configuration.
    setenv("FONTCONFIG_FILE", testfonts::PinTestFonts().c_str(), 1);
}

// One request and the face it must resolve to. `expected` is the name the font reports, which for
// an alias is the Windows name and not the family behind it: Helvetica gives "Arial", not
// "Liberation Sans".
struct ResolveCase {
    const char* face;
    int charset;
    int pitchAndFamily;
    int weight;
    const char* expected;
    bool symbol;
};

void ExpectResolved(const ResolveCase& c)
{
    SCOPED_TRACE(std::string(c.face) + " charset " + std::to_string(c.charset) + " family " + std::to_string(c.pitchAndFamily));
    LogicalFontRequest request = Request(c.face, -20, c.charset, c.pitchAndFamily);
    request.weight = c.weight;
    auto font = CreateLogicalFont(request);
    // A failed ASSERT leaves this function only, so the loops over the tables go on to their next
    // case.
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->FaceName(), c.expected);
    EXPECT_EQ(font->IsSymbol(), c.symbol);
    int width = 0;
    // Measuring a letter shows that the resolved name leads to a usable face. The width starts at
    // 0, so a call that writes nothing fails the check below.
    EXPECT_TRUE(font->TextExtent(u"A", width));
    EXPECT_GT(width, 0);
}

// The table pins an order of preference: a usable face name first, then pitch and family among the
// faces that offer the charset. For example, "LiberationSerif-Unknown" with 0x22 still gives
// Liberation Serif, although 0x22 alone leads to Arial. With charset 186, 0x51 gives Courier New
// and 0x52 gives Arial, so the low bits decide there.
TEST_F(LogicalFont, ResolvesNamesSubstitutesAndFallbacks)
{
    const ResolveCase cases[] = {
        {"Helvetica", 0, 0x22, 400, "Arial", false},
        {"Helvetica", 0, 0x22, 700, "Arial", false},
        {"Times", 0, 0x12, 400, "Times New Roman", false},
        {"Times New Roman", 0, 0x12, 400, "Times New Roman", false},
        {"Courier", 0, 0x31, 400, "Courier New", false},
        {"courier new", 1, 0, 400, "Courier New", false},
        {"Verdana", 0, 0x22, 400, "Verdana", false},
        {"Arial Unicode MS", 1, 0x22, 400, "Arial Unicode MS", false},
        {"Liberation Serif", 0, 0x12, 400, "Liberation Serif", false},
        // A PDF names an embedded face by its PostScript name, often flagged symbolic: the
        // installed face of that name wins over the family fallback.
        {"LiberationSerif", 0, 0x52, 400, "Liberation Serif", false},
        {"LiberationSerif-Bold", 0, 0x52, 700, "Liberation Serif", false},
        {"LiberationSans-BoldItalic", 0, 0x12, 700, "Liberation Sans", false},
        {"LiberationSerif-Unknown", 0, 0x22, 400, "Liberation Serif", false},
        {"TimesNewRomanPSMT", 0, 0x12, 400, "Times New Roman", false},
        {"ArialMT", 0, 0x12, 400, "Times New Roman", false},
        {"Unknown Face", 0, 0x12, 400, "Times New Roman", false},
        {"Unknown Face", 0, 0x22, 400, "Arial", false},
        {"Unknown Face", 0, 0x01, 400, "Courier New", false},
        {"Unknown Face", 0, 0x32, 400, "Courier New", false},
        {"Unknown Face", 1, 0, 400, "Arial", false},
        {"", 0, 0x52, 400, "Arial", false},
        {"Wingdings", 2, 0, 400, "Wingdings", true},
        {"Unknown Face", 2, 0x52, 400, "Symbol", true},
        {"Symbol", 2, 0x12, 400, "Symbol", true},
        // Among the faces offering the charset, pitch and family still choose.
        {"Unknown Face", 186, 0x51, 400, "Courier New", false},
        {"Unknown Face", 204, 0x01, 400, "Courier New", false},
        {"Unknown Face", 238, 0x12, 400, "Times New Roman", false},
        {"Unknown Face", 186, 0x52, 400, "Arial", false},
        // No family face offers Arabic: an installed face that has it, never an alias name
        // ("Verdana") that a reader's own font system may give a face without the script.
        {"Unknown Face", 178, 0x22, 400, "DejaVu Sans", false},
        {"Unknown Face", 178, 0x12, 400, "DejaVu Sans", false},
    };
    for (const auto& c : cases)
        ExpectResolved(c);
    // Weight and slant choose the style: the bold cut is wider.
    LogicalFontRequest bold = Request("Arial", -100);
    bold.weight = 700;
    // In design units the regular and the bold "a" are equally wide (1139, see
    // MatchedFacesGiveDesignUnitAdvances), so the difference has to come from "b" and "c". The em
    // of 100 keeps it from being lost in pixel rounding.
    int regularWidth = 0, boldWidth = 0;
    CreateLogicalFont(Request("Arial", -100))->TextExtent(u"abc", regularWidth);
    CreateLogicalFont(bold)->TextExtent(u"abc", boldWidth);
    EXPECT_GT(boldWidth, regularWidth);
}

// Fonts are kept by their request: the same request gives the same font, and a request that
// differs in any field gets its own.
TEST_F(LogicalFont, EachRequestKeepsItsOwnFont)
{
    // Charset and family are given explicitly because two of the changes below set them to 1 and
    // 0x12; a change equal to the base value would ask for the same font and fail.
    const LogicalFontRequest base = Request("Arial", -20, 0, 0x22);
    struct Change {
        const char* name;
        void (*apply)(LogicalFontRequest&);
    };
    // Each entry alters one field. The change of case matters because names resolve without regard
    // to case, yet "arial" and "Arial" must remain two fonts, each reporting the name it was asked
    // for.
    const Change changes[] = {
        {"face case", [](LogicalFontRequest& r) { r.face = "arial"; }},
        {"height", [](LogicalFontRequest& r) { r.height = -21; }},
        {"width", [](LogicalFontRequest& r) { r.width = 9; }},
        {"escapement", [](LogicalFontRequest& r) { r.escapement = 900; }},
        {"weight below bold", [](LogicalFontRequest& r) { r.weight = 500; }},
        {"italic", [](LogicalFontRequest& r) { r.italic = true; }},
        {"underline", [](LogicalFontRequest& r) { r.underline = true; }},
        {"strike-out", [](LogicalFontRequest& r) { r.strikeOut = true; }},
        {"charset", [](LogicalFontRequest& r) { r.charset = 1; }},
        {"pitch and family", [](LogicalFontRequest& r) { r.pitchAndFamily = 0x12; }},
    };
    const auto kept = CreateLogicalFont(base);
    ASSERT_TRUE(kept);
    EXPECT_EQ(CreateLogicalFont(base), kept);
    for (const Change& c : changes) {
        LogicalFontRequest other = base;
        c.apply(other);
        const auto font = CreateLogicalFont(other);
        ASSERT_TRUE(font) << c.name;
        EXPECT_NE(font, kept) << c.name;
        // Request() must return what the caller passed, not what it resolved to; a font shared too
        // widely would show here as another request's values.
        EXPECT_EQ(font->Request().face, other.face) << c.name;
        EXPECT_EQ(font->Request().weight, other.weight) << c.name;
        EXPECT_EQ(font->Request().underline, other.underline) << c.name;
    }
}

// A face that lacks the charset loses to one that offers it, even when it was asked for by name.
// Among the Japanese faces the pitch then chooses: 0x22 takes MS PGothic and 0x31 takes MS Gothic.
TEST_F(LogicalFont, EastAsianCharsetsTakeTheCjkFaces)
{
    WithCjkFonts([] {
        const ResolveCase cases[] = {
            {"Unknown Face", 128, 0x22, 400, "MS PGothic", false},
            {"Unknown Face", 128, 0x31, 400, "MS Gothic", false},
            {"Unknown Face", 134, 0x22, 400, "SimSun", false},
            {"Unknown Face", 136, 0x22, 400, "PMingLiU", false},
            {"Arial", 128, 0x22, 400, "MS PGothic", false}, // Arial has no Japanese
            {"MS Mincho", 128, 0x31, 400, "MS Mincho", false},
        };
        for (const auto& c : cases)
            ExpectResolved(c);
        auto cjk = CreateLogicalFont(Request("SimSun", -20, 134));
        ASSERT_NE(cjk, nullptr);
        EXPECT_TRUE(cjk->Covers(U'\u4E2D'));
        int width = 0;
        EXPECT_TRUE(cjk->TextExtent(u"\u4E2D", width));
        // An ideograph fills about the whole em, here 20 pixels, so a width of 15 or less would
        // point to some other glyph.
        EXPECT_GT(width, 15);
    });
}

// The design units the metrics scale, read from the file behind the face.
struct Units {
    double upem, winAscent, winDescent, lineGap, hheaHeight, avgWidth;
};

// Returns zeros throughout when the face is not listed or its file does not open, so callers
// should check `upem` before dividing by it.
Units ReadUnits(const std::string& faceName)
{
    Units units{};
    for (const auto& face : platform::EnumerateInstalledFaces()) {
        if (face.faceName != faceName)
            continue;
        FT_Library library = nullptr;
        FT_Init_FreeType(&library);
        FT_Face ft = nullptr;
        const auto* style = face.MatchStyle(false, false);
        // An alias such as "Arial" carries the file of the compatible family, so these are the
        // units of the very file the logical font should be using. The index picks the face inside
        // a file that holds several.
        if (style && FT_New_Face(library, style->file.c_str(), style->index, &ft) == 0) {
            const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
            const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA));
            // The values are copied out before FT_Done_Face because the table pointers belong to
            // the face. The hhea descender is normally negative, so subtracting it gives the full
            // height.
            units = {double(ft->units_per_EM), double(os2->usWinAscent), double(os2->usWinDescent),
                     double(hhea->Line_Gap), double(hhea->Ascender - hhea->Descender), double(os2->xAvgCharWidth)};
            FT_Done_Face(ft);
        }
        FT_Done_FreeType(library);
    }
    return units;
}

TEST_F(LogicalFont, MetricsScaleTheWindowsValues)
{
    for (const char* faceName : {"Arial", "Times New Roman", "Courier New"}) {
        const Units u = ReadUnits(faceName);
        ASSERT_GT(u.upem, 0) << faceName;
        // The small sizes make a wrong rounding visible, and the very large one shows that the
        // metrics keep following the design units.
        for (int em : {7, 13, 20, 100, 17328}) {
            SCOPED_TRACE(std::string(faceName) + " " + std::to_string(em));
            auto font = CreateLogicalFont(Request(faceName, -em));
            ASSERT_NE(font, nullptr);
            const auto& m = font->Metrics();
            // Pixels per design unit: with 2048 units to the em and an em of 20, a value of 1024
            // units becomes 10 pixels.
            const double scale = em / u.upem;
            EXPECT_EQ(m.ascent, std::lround(u.winAscent * scale));
            EXPECT_EQ(m.descent, std::lround(u.winDescent * scale));
            // The height is the sum of two rounded values, which can differ by a pixel from
            // rounding the sum, so line heights must be built in the same order.
            EXPECT_EQ(m.height, m.ascent + m.descent);
            EXPECT_EQ(m.internalLeading, m.height - em);
            // The line gap counts only as far as the Windows height has not already used it up.
            // With a gap of 100, a Windows height of 2300 and an hhea height of 2250, 50 units
            // remain; a negative rest becomes 0 before scaling.
            EXPECT_EQ(m.externalLeading,
                      std::lround(std::max(0.0, u.lineGap - (u.winAscent + u.winDescent - u.hheaHeight)) * scale));
            EXPECT_EQ(m.aveCharWidth, std::lround(u.avgWidth * scale));
            EXPECT_GE(m.maxCharWidth, m.aveCharWidth);
        }
    }
    // A positive height asks for the cell; a width narrows the characters.
    auto cell = CreateLogicalFont(Request("Arial", 100));
    EXPECT_NEAR(cell->Metrics().height, 100, 1);
    LogicalFontRequest narrow = Request("Arial", -40);
    // The requested width is the average character width in pixels. It has to show both in the
    // metrics and in the measured text, hence the two checks.
    narrow.width = 8;
    auto narrowFont = CreateLogicalFont(narrow);
    EXPECT_EQ(narrowFont->Metrics().aveCharWidth, 8);
    int wide = 0, slim = 0;
    EXPECT_TRUE(CreateLogicalFont(Request("Arial", -40))->TextExtent(u"mmmm", wide));
    EXPECT_TRUE(narrowFont->TextExtent(u"mmmm", slim));
    EXPECT_LT(slim, wide);
    // The sans line metrics are the layer's.
    platform::SansLineMetrics sans;
    ASSERT_TRUE(platform::MeasureSansLine(20, sans));
    EXPECT_EQ(sans.height, CreateLogicalFont(Request("Arial", -20))->Metrics().height);
    // A size of zero has no line to measure and must be reported as a failure.
    EXPECT_FALSE(platform::MeasureSansLine(0, sans));
}

// Rebuilds the expected width with FreeType directly: each glyph is loaded with hinting, its
// advance rounded to whole pixels, and only then added. Rounding the total instead would give
// other widths.
TEST_F(LogicalFont, ExtentIsTheSumOfHintedAdvances)
{
    std::string file;
    for (const auto& face : platform::EnumerateInstalledFaces())
        if (face.faceName == "Arial")
            file = face.MatchStyle(false, false)->file;
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face ft = nullptr;
    ASSERT_EQ(FT_New_Face(library, file.c_str(), 0, &ft), 0);
    int previous = 0;
    for (int em : {9, 12, 33, 200}) {
        SCOPED_TRACE(em);
        FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(em));
        long sum = 0;
        for (char c : {'a', 'b', 'c'}) {
            ASSERT_EQ(FT_Load_Char(ft, static_cast<FT_ULong>(c), FT_LOAD_DEFAULT), 0);
            // Advances come in 64ths of a pixel, and adding 32 before the shift rounds to the
            // nearest pixel: 480 (7.5 pixels) gives 8, while 479 gives 7.
            sum += (ft->glyph->advance.x + 32) >> 6;
        }
        int width = 0;
        ASSERT_TRUE(CreateLogicalFont(Request("Arial", -em))->TextExtent(u"abc", width));
        EXPECT_EQ(width, sum);
        // The sizes ascend, so each width must exceed the one before; this catches a font kept for
        // one size being handed out for another.
        EXPECT_GT(width, previous);
        previous = width;
    }
    FT_Done_Face(ft);
    FT_Done_FreeType(library);
    // Beyond the largest size FreeType takes, extents scale with the em.
    int big = 0, twice = 0;
    ASSERT_TRUE(CreateLogicalFont(Request("Arial", -60000))->TextExtent(u"abc", big));
    ASSERT_TRUE(CreateLogicalFont(Request("Arial", -120000))->TextExtent(u"abc", twice));
    // Both widths are rounded on their own and doubling also doubles the error in `big`, so a few
    // pixels of difference are allowed.
    EXPECT_NEAR(twice, 2 * big, 4);
    EXPECT_EQ(CreateLogicalFont(Request("Arial", -120000))->Metrics().ascent,
              std::lround(ReadUnits("Arial").winAscent * 120000 / ReadUnits("Arial").upem));
    // Starts at 1 so that the 0 expected for empty text must have been written by the call.
    int empty = 1;
    EXPECT_TRUE(CreateLogicalFont(Request("Arial"))->TextExtent(u"", empty));
    EXPECT_EQ(empty, 0);
}

TEST_F(LogicalFont, CoverageIsTheCharacterMap)
{
    struct Case {
        const char* face;
        int charset;
        char32_t c;
        bool covered;
    };
    // The private-use codes separate the two kinds of font: U+F041 is covered by Wingdings but not
    // by Arial, and coverage of Wingdings stops at U+F0FF.
    const Case cases[] = {
        {"Arial", 0, U'A', true},         {"Arial", 0, U'\u0416', true}, {"Arial", 0, U'\u4E2D', false},
        {"Arial", 0, U'\uF041', false},   {"Wingdings", 2, U'\uF041', true}, {"Wingdings", 2, U'\uF020', true},
        {"Wingdings", 2, U'\uF0FF', true}, {"Wingdings", 2, U'\uF100', false}, {"Symbol", 2, U'\uF061', true},
        // A symbol font's text carries the byte codes of its own map.
        {"Symbol", 2, U'a', true},         {"Symbol", 2, U'\u00AE', true},   {"Symbol", 2, U'\u4E2D', false},
        {"Wingdings", 2, U'l', true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(static_cast<unsigned>(c.c)));
        auto font = CreateLogicalFont(Request(c.face, -20, c.charset));
        EXPECT_EQ(font->Covers(c.c), c.covered);
        const auto& ranges = font->CoveredRanges();
        // The ranges must ascend without overlapping or even touching. After a range ending at
        // 0x7E the next may start at 0x80 at the earliest, since one starting at 0x7F belongs in
        // the same range.
        for (size_t i = 1; i < ranges.size(); ++i)
            EXPECT_GT(ranges[i].first, ranges[i - 1].last + 1);
    }
    // A symbol face measures its private-use codes with its own glyphs.
    int symbolWidth = 0, notdefWidth = 0;
    auto symbol = CreateLogicalFont(Request("Symbol", -40, 2));
    EXPECT_TRUE(symbol->TextExtent(u"\uF061", symbolWidth));
    EXPECT_TRUE(symbol->TextExtent(u"\uF000", notdefWidth));
    // Had U+F061 not been found in the symbol map, both codes would measure as the same missing
    // glyph and the widths would be equal.
    EXPECT_NE(symbolWidth, notdefWidth);
}

TEST_F(LogicalFont, ThreadsShareFontsAndMeasureAlike)
{
    const std::u16string text = u"Measured from several threads at once";
    // Sized before the threads start and never resized, so each thread can write its own element
    // without a lock. The -1 marks a thread that measured nothing.
    std::vector<int> widths(4, -1);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < widths.size(); ++i)
        threads.emplace_back([&, i] {
            // Every pass overwrites the width, so what remains is the last one: em 29, which is
            // odd and therefore "Arial". That is the request measured again below.
            for (int em = 10; em < 30; ++em)
                CreateLogicalFont(Request(em % 2 ? "Arial" : "Times", -em))->TextExtent(text, widths[i]);
        });
    for (auto& t : threads)
        t.join();
    int expected = 0;
    CreateLogicalFont(Request("Arial", -29))->TextExtent(text, expected);
    for (int w : widths)
        EXPECT_EQ(w, expected);
}

// Faces matched by their own names measure in design units.
TEST_F(LogicalFont, MatchedFacesGiveDesignUnitAdvances)
{
    auto arial = platform::MatchFaceByName("Arial");
    ASSERT_NE(arial, nullptr);
    // Unlike the FaceName of a logical font, which stays "Arial", Family names the installed
    // family behind the alias.
    EXPECT_EQ(arial->Family(), "Liberation Sans");
    EXPECT_EQ(arial->UnitsPerEm(), 2048);
    int advance = 0;
    EXPECT_TRUE(arial->UnscaledAdvance(U'a', advance));
    EXPECT_EQ(advance, 1139); // the metric-compatible width
    EXPECT_EQ(platform::MatchFaceByName("Arial"), arial);
    auto bold = platform::MatchFaceByName("Arial,Bold");
    ASSERT_NE(bold, nullptr);
    EXPECT_TRUE(bold->UnscaledAdvance(U'a', advance));
    EXPECT_EQ(advance, 1139);
    // The "a" is as wide in bold as in regular and cannot tell the two cuts apart, so the "m" is
    // measured as well.
    EXPECT_TRUE(bold->UnscaledAdvance(U'm', advance));
    EXPECT_EQ(advance, 1821);
    EXPECT_NE(platform::MatchFaceByName("NoSuchFace"), nullptr) << "a request by name always gets a face";
}

TEST_F(LogicalFont, EqualRequestsShareOneFont)
{
    LogicalFontRequest request = Request("Helvetica", -31);
    request.escapement = 900;
    auto first = CreateLogicalFont(request);
    EXPECT_EQ(CreateLogicalFont(request), first);
    EXPECT_EQ(first->Request().escapement, 900);
    EXPECT_NE(CreateLogicalFont(Request("Helvetica", -32)), first);
    // The name is 49 characters long and its copy is cut to 31. Both must lead to the same font,
    // so the cut has to happen before a request is compared with those already kept.
    request.face = std::string("Helvetica") + std::string(40, 'x');
    LogicalFontRequest cut = request;
    cut.face.resize(31);
    EXPECT_EQ(CreateLogicalFont(request), CreateLogicalFont(cut)) << "only 31 characters count";
}

} // namespace

TEST_F(LogicalFont, LayoutExtentIsTheBrowsersWidth)
{
    // A browser places glyphs at their scaled advances; hinting rounds each to a pixel, 11 px
    // too wide for the first line at 13 px. A browser also kerns: the face's pairs ("Cl", "f ",
    // "AV", "To", "Ya", ...) narrow the last three, the second to the very line width (309 px)
    // that decides whether "meadow" still fits. The expected widths are a browser's, in 64ths of
    // a pixel.
    struct Case {
        const char* face;
        int pixels;
        const char16_t* text;
        // In 64ths of a pixel: 19747 is about 308.6 pixels, the line that rounds up to 309.
        long long width64;
    };
    const char16_t* plain = u"merchant. Quay village survey beacon steady folio record";
    // Unhinted advances grow in proportion to the size, which the first two rows show: 19221 at 13
    // pixels times 12/13 is about 17743 at 12 pixels.
    const Case cases[] = {
        {"Times New Roman", 13, plain, 19221},
        {"Times New Roman", 12, plain, 17743},
        {"Arial", 13, plain, 21181},
        {"Times New Roman", 13, u"margin column season. Clerk winter harbour tariff meadow", 19747},
        {"Arial", 16, u"AVATAR. Tower, Yard, Ferry 'Quay'", 15737},
        {"Times New Roman", 15, u"journal morning market cargo village signal merchant. Valley", 23585},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.pixels));
        long long width64 = 0, again = 0;
        const auto font = CreateLogicalFont(Request(c.face, -c.pixels));
        EXPECT_TRUE(font->LayoutExtent(c.text, width64));
        // One 64th of a pixel is allowed for rounding; hinted widths would miss by whole pixels.
        EXPECT_NEAR(width64, c.width64, 1);
        // Measured again from the advances kept the first time.
        EXPECT_TRUE(font->LayoutExtent(c.text, again));
        // The repeat must match exactly, with no tolerance, or the same text could break
        // differently from one layout to the next.
        EXPECT_EQ(again, width64);
    }
}
