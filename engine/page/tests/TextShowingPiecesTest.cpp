// Pieces of text showing that stand alone: the effective font size through the matrices
// (turned and Type 3 fonts included), the glyph classes with their row order, and the charset
// row of a glyph by font kind, the text colour by render mode, the
// direction of a run, the colours of a phrase over filled areas, glyph boxes taken to the
// page step by step, whether a glyph lies mostly on the page, and which units may be accents.
#include "engine/page/cmap/CMapCache.h"
#include "engine/page/content/TextState.h"
#include "engine/page/font/FontTextInfo.h"
#include "engine/page/font/OrelFont.h"
#include "engine/page/tests/FontTestDoc.h"
#include "engine/page/text/AccentComposition.h"
#include "engine/page/text/EffectiveFontSize.h"
#include "engine/page/text/GlyphClasses.h"
#include "engine/page/text/PhraseColors.h"
#include "engine/page/text/RunDirection.h"
#include "engine/page/text/RunTextColor.h"
#include "engine/page/text/TextRun.h"
#include "engine/page/text/TextSpaceMapping.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace {

using namespace font_test;

// The shortcut for steps that neither turn nor skew gives the three-corner rule's box bit for
// bit: signed zeros, infinities and overflow included.
TEST(TextSpaceMapping, BoxesMatchTheThreeCornerRuleStepByStep)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        OrelMatrix tm, ctm;
        OrelRect box;
        bool axesApart;  // x and y extents map one without the other
    };
    // Zeros, infinities and overflow matter because a zero skew is harmless only while its factor
    // is finite. In the overflow case the size step turns 1 into 12 and the text matrix makes that
    // 1.2e309, which is infinity; zero times infinity is then not a number, so x can no longer be
    // mapped without y.
    const Case cases[] = {
        {"plain", {1, 0, 0, 1, 72, 700}, {1, 0, 0, 1, 0, 0}, {0, 0.7, 0.5, -0.2}, true},
        {"identity steps after a negative zero", {1, 0, 0, 1, 0, 0}, {1, 0, 0, 1, 0, 0}, {-0.0, 0.7, -0.0, -0.2}, true},
        {"flipped", {1, 0, 0, -1, 10, 20}, {2, 0, 0, -2, 0, 792}, {0.25, 0.7, 0.75, 0}, true},
        {"negative zero offsets", {1, 0, 0, 1, -0.0, -0.0}, {-1, 0, 0, -1, -0.0, 0}, {-0.0, 0, 0, -0.0}, false},
        {"zero scale", {0, 0, 0, 0, 0, 0}, {1, 0, 0, 1, 5, 5}, {-0.0, 1, 2, -3}, true},
        {"negative zero skew", {1, -0.0, -0.0, 1, 3, 4}, {1, 0, 0, 1, 0, 0}, {0, 1, 1, 0}, true},
        {"turned", {0, 1, -1, 0, 100, 100}, {1, 0, 0, 1, 0, 0}, {0, 0.7, 0.5, -0.2}, false},
        {"infinite corner", {1, 0, 0, 1, 0, 0}, {1, 0, 0, 1, 0, 0}, {0, inf, 1, 0}, false},
        {"not a number", {1, 0, 0, 1, 0, 0}, {1, 0, 0, 1, 0, 0}, {nan, 1, 1, 0}, false},
        {"overflow", {1e308, 0, 0, 1e308, 0, 0}, {1e10, 0, 0, 1e10, 1, 1}, {1, 1, 2, -1}, false},
    };
    // The quarter turn takes (x, y) to (y, 612 - x), so (72, 700) lands on (700, 540) and the axes
    // change places. The half turn takes it to (612 - x, 792 - y), here (540, 92), and keeps each
    // axis to itself.
    const OrelMatrix quarterTurn(0, -1, 1, 0, 0, 612), halfTurn(-1, 0, 0, -1, 612, 792);
    for (const Case& c : cases) {
        // The cast gives the three list entries one type; a bare nullptr beside two matrix
        // pointers would leave the list's type impossible to deduce.
        for (const OrelMatrix* turn : {static_cast<const OrelMatrix*>(nullptr), &quarterTurn, &halfTurn}) {
            SCOPED_TRACE(std::string(c.name) + (turn == &quarterTurn ? ", quarter turn" : turn ? ", half turn" : ""));
            const double size = 12;
            const TextSpaceMapping mapping(size, c.tm, c.ctm, nullptr, turn);
            // The expected box goes through the matrices one at a time. Multiplying them together
            // first could round differently, and the comparison below allows no difference in the
            // last bit.
            OrelRect expected = MapBoxThreeCorners(c.box, OrelMatrix(size, 0, 0, size, 0, 0));
            expected = MapBoxThreeCorners(expected, c.tm);
            expected = MapBoxThreeCorners(expected, c.ctm);
            if (turn)
                expected = MapBoxThreeCorners(expected, *turn);
            const OrelRect got = mapping.MapBox(c.box);
            // The sides are compared as bit patterns because comparing doubles would take -0.0 for
            // 0.0 and would never find a NaN equal to itself.
            const double want[4] = {expected.left, expected.top, expected.right, expected.bottom};
            const double have[4] = {got.left, got.top, got.right, got.bottom};
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(std::bit_cast<uint64_t>(have[i]), std::bit_cast<uint64_t>(want[i])) << i << ": " << have[i];
            double left = c.box.left, right = c.box.right, top = c.box.top, bottom = c.box.bottom;
            // The extent calls write their results back into these copies. When x cannot be mapped
            // alone, y is not tried, and the half-done values are dropped by the continue below.
            const bool apart = mapping.MapXExtent(left, right) && mapping.MapYExtent(top, bottom);
            // A quarter turn makes x depend on y whatever the case says, so the extents must be
            // refused there; no turn and the half turn leave the case's own answer standing.
            ASSERT_EQ(apart, c.axesApart && turn != &quarterTurn);
            if (!apart)
                continue;
            const double axes[4] = {left, top, right, bottom};
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(std::bit_cast<uint64_t>(axes[i]), std::bit_cast<uint64_t>(want[i])) << i << ": " << axes[i];
        }
    }
}

// Checks that a box counts as on the page only when more than half of its area lies there, with
// the centre deciding for boxes that have no area.
TEST(MostlyOnPage, ByTheShareOfTheBoxOnThePage)
{
    // The sides are left, top, right, bottom with y growing upwards, so top is the larger number.
    const CEDOCRect page(0, 792, 612, 0);
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        OrelRect box;
        bool expected;
    };
    // From -1 to 5 five sixths of the width is on the page, which is enough; from -5 to 5 it is
    // exactly half, which is not. The box from 790 to 800 has only 2 of its 10 points below the
    // page top at 792.
    const Case cases[] = {
        {"inside", {10, 20, 15, 10}, true},
        {"touching every edge", {0, 792, 612, 0}, true},
        {"on the left edge, mostly in", {-1, 20, 5, 10}, true},
        {"half out: not more than half", {-5, 20, 5, 10}, false},
        {"mostly above", {10, 800, 15, 790}, false},
        {"wholly outside", {700, 20, 710, 10}, false},
        {"sides reversed: nothing shares the page", {15, 10, 10, 20}, false},
        {"no width, centre inside", {10, 20, 10, 10}, true},
        {"no height, centre outside", {-20, 10, -10, 10}, false},
        {"beyond single precision", {-1e300, 1e300, 1e300, -1e300}, false},
        {"endless", {-inf, inf, inf, -inf}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MostlyOnPage(page, c.box), c.expected);
    }
}

// Checks that the effective size is the font size scaled by how tall the em stands across the
// baseline once the text matrix, the CTM and an optional extra matrix have acted.
TEST(EffectiveFontSize, ThroughTheMatrices)
{
    struct Case {
        const char* name;
        double size;
        OrelMatrix tm;
        OrelMatrix ctm;
        const OrelMatrix* extra;
        double expected;
    };
    const OrelMatrix half(0.5, 0, 0, 0.5, 0, 0);
    const double r = std::sqrt(0.5);
    // An empty matrix stands for the identity here. With scales 2 and 3 the vertical one counts,
    // 10 * 3 = 30. A slant of 0.3 makes the em's side about 1.044 long, yet its height across the
    // baseline stays 1, so the size stays 10 even when the CTM turns the line by 45 degrees. In
    // the 55-degree case (0.96 radians) the second column is doubled, giving 20.
    const Case cases[] = {
        {"size only", 12, {}, {}, nullptr, 12},
        {"text matrix scales", 10, {2, 0, 0, 3, 50, 60}, {}, nullptr, 30},
        {"CTM scales", 10, {}, {1, 0, 0, -2, 0, 800}, nullptr, 20},
        {"extra matrix", 10, {}, {}, &half, 5},
        {"quarter turn: the em's width", 10, {0, 1, -1, 0, 0, 0}, {}, nullptr, 10},
        {"45 degrees: across the baseline", 10, {r, r, -r, r, 0, 0}, {}, nullptr, 10},
        {"55 degrees, twice as tall", 10, {std::cos(0.96), std::sin(0.96), -2 * std::sin(0.96), 2 * std::cos(0.96), 0, 0},
         {}, nullptr, 20},
        {"turned by the CTM, slanted by the text matrix", 10, {1, 0, 0.3, 1, 0, 0}, {r, -r, r, r, 0, 0}, nullptr, 10},
        {"slanted upright text: the page's vertical", 10, {1, 0, 0.3, 1, 0, 0}, {}, nullptr, 10},
        {"zero size", 0, {}, {}, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextState text;
        text.fontSize = c.size;
        text.tm = c.tm;
        EXPECT_NEAR(EffectiveFontSize(text, c.ctm, c.extra), c.expected, 1e-9);
    }
}

// For a Type 3 font the box height goes through the font matrix: from -100 to 900 is 1000 units,
// times 0.002 is 2 ems, times size 10 is 20. The same text state with Helvetica gives plain 10.
// The state only points at its font, so each font must live until its check is done.
TEST(EffectiveFontSize, Type3FontsUseTheirBoxAndMatrix)
{
    TestDoc doc = FontDoc("<< /Subtype /Type3 /FontBBox [0 -100 500 900] /FontMatrix [0.002 0 0 0.002 0 0] "
                          "/FirstChar 0 /LastChar 0 /Widths [0] /CharProcs << >> >>");
    OrelFont font("F1", doc.Object(10));
    TextState text;
    text.font = &font;
    text.fontSize = 10;
    EXPECT_NEAR(EffectiveFontSize(text, OrelMatrix(), nullptr), 20, 1e-9);

    TestDoc plain = FontDoc("<< /Subtype /Type1 /BaseFont /Helvetica >>");
    OrelFont helvetica("F1", plain.Object(10));
    text.font = &helvetica;
    EXPECT_NEAR(EffectiveFontSize(text, OrelMatrix(), nullptr), 10, 1e-9);
}

// Checks that the first matching row wins. The ideographic space U+3000 is a space and U+FE33 an
// underscore even in an East Asian font, because those rows come before the East Asian one.
TEST(GlyphClasses, RowsAreTestedFromTheTop)
{
    struct Case {
        char16_t unit;
        bool eastAsianFont;
        bool horizontal;
        int expected;
    };
    // Some answers hang on more than the unit: U+FFFD is a dot only in horizontal text, and U+4E00
    // is East Asian only in an East Asian font. Neighbours differ too, with U+2001 being text and
    // U+200A a space.
    const Case cases[] = {
        {u' ', false, true, kGlyphClassSpace},        {0x00A0, false, true, kGlyphClassSpace},
        {0x2001, false, true, kGlyphClassText},       {0x200A, false, true, kGlyphClassSpace},
        {0x3000, true, true, kGlyphClassSpace},       {u'-', false, true, kGlyphClassDash},
        {0x2212, false, true, kGlyphClassDash},       {0xFE58, true, true, kGlyphClassDash},
        {u'.', false, true, kGlyphClassDot},          {0x2026, false, true, kGlyphClassDot},
        {0xFFFD, false, true, kGlyphClassDot},        {0xFFFD, false, false, kGlyphClassText},
        {u'_', false, true, kGlyphClassUnderscore},   {0xFE33, true, true, kGlyphClassUnderscore},
        {0xFE4F, true, true, kGlyphClassUnderscore},  {0x4E00, true, true, kGlyphClassEastAsian},
        {0x4E00, false, true, kGlyphClassText},       {0xFF60, true, false, kGlyphClassEastAsian},
        {u'a', true, true, kGlyphClassText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.unit));
        EXPECT_EQ(GlyphClassOf(c.unit, c.eastAsianFont, c.horizontal), c.expected);
    }
}

// The quick test that spares most one-unit runs the accent look-up passes every accent.
TEST(AccentComposition, NoUnitPassedOverIsAnAccent)
{
    // One run with a single glyph and a single unit is reused; only its unit changes, so the unit
    // alone decides whether it is a lone accent.
    PendingRun run;
    run.glyphs.emplace_back();
    run.text.push_back(0);
    int accents = 0;
    // The counter is wider than the unit on purpose: a char16_t would wrap from 0xFFFF to 0 and
    // the loop would never end.
    for (uint32_t u = 0; u <= 0xFFFF; ++u) {
        run.text[0] = static_cast<char16_t>(u);
        // Only one direction is checked. The quick test may let through units that are no accents,
        // at the cost of a look-up, but one it wrongly refused would never be composed.
        if (!IsLoneAccent(run))
            continue;
        ++accents;
        EXPECT_TRUE(MayBeAccentMark(static_cast<char16_t>(u))) << u;
    }
    // Without this floor the test would pass with nothing checked if IsLoneAccent refused every
    // unit.
    EXPECT_GT(accents, 20);
}

// Checks which charset row a glyph gets from its font's kind, flags, maps and CMap number, with
// the unit itself deciding in some of them.
TEST(GlyphClasses, CharsetRows)
{
    struct Case {
        const char* name;
        std::string subtype;
        const char* base;
        int flags;
        bool symbol, dingbats, toUnicode, differences;
        int cmapId;
        char16_t unit;
        int expected;
    };
    // Flags 4 marks a symbolic font and 32 a nonsymbolic one. The symbolic flag alone gives row 0,
    // but a Differences array, a ToUnicode map or the Euro font name overrides it. The CMap
    // numbers probe range edges: 25 gives 14 and 26 gives 16, 53 gives 17 and 54 gives 0. With
    // CMap 0, Identity, the unit decides, so U+0416 gives 5 and a Latin letter 1.
    const Case cases[] = {
        {"Symbol", "Type1", "Symbol", 4, true, false, false, false, -2, u'a', 2},
        {"ZapfDingbats", "Type1", "ZapfDingbats", 4, false, true, false, false, -2, u'a', 3},
        {"Euro", "TrueType", "EuroSerif-Bold", 4, false, false, false, false, -2, u'a', 1},
        {"ToUnicode, East Asian", "TrueType", "X", 4, false, false, true, false, -2, 0x4E00, 14},
        {"ToUnicode, Latin", "TrueType", "X", 4, false, false, true, false, -2, u'a', 1},
        {"symbolic with Differences", "Type1", "X", 4, false, false, false, true, -2, u'a', 1},
        {"symbolic", "Type1", "X", 4, false, false, false, false, -2, u'a', 0},
        {"nonsymbolic", "Type1", "X", 32, false, false, false, false, -2, u'a', 1},
        {"Type 0, CMap 25", "Type0", "X", 4, false, false, false, false, 25, u'a', 14},
        {"Type 0, CMap 26", "Type0", "X", 4, false, false, false, false, 26, u'a', 16},
        {"Type 0, CMap 43", "Type0", "X", 4, false, false, false, false, 43, u'a', 15},
        {"Type 0, CMap 53", "Type0", "X", 4, false, false, false, false, 53, u'a', 17},
        {"Type 0, CMap 54", "Type0", "X", 4, false, false, false, false, 54, u'a', 0},
        {"Type 0, no CMap", "Type0", "X", 4, false, false, false, false, -2, u'a', 0},
        {"Identity, letterlike", "Type0", "X", 4, false, false, false, false, 0, 0x2122, 14},
        {"Identity, Cyrillic", "Type0", "X", 4, false, false, false, false, 0, 0x0416, 5},
        {"Identity, Latin", "Type0", "X", 4, false, false, false, false, 0, u'a', 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FontTextInfo info;
        info.subtype = c.subtype;
        // The name is a fixed array, so the copy is bounded by its size and always terminated.
        std::snprintf(info.name, sizeof info.name, "%s", c.base);
        info.flags = c.flags;
        info.isSymbol = c.symbol;
        info.isZapfDingbats = c.dingbats;
        info.hasToUnicode = c.toUnicode;
        info.hasDifferences = c.differences;
        info.cmapId = c.cmapId;
        EXPECT_EQ(GlyphCharsetRow(c.unit, info), c.expected);
    }
}

// Checks which of the fill and stroke colours a run takes: fill for modes 0 and 4, stroke for 1
// and 5, the darker for 2, 3 and 6, and white for 7, which only clips.
TEST(RunTextColor, ByRenderMode)
{
    const double red[3] = {1, 0, 0};
    const double blue[3] = {0, 0, 1};
    const double white[3] = {1, 1, 1};
    struct Case {
        const char* name;
        int mode;
        const double* fill;
        bool fillSet;
        const double* stroke;
        bool strokeSet;
        uint32_t expected;
    };
    // Colours are packed with red in the lowest byte, so pure red is 0x0000FF and pure blue
    // 0xFF0000. Blue counts as darker than red by its grey value. When the colour a mode needs was
    // never set, the result is kNoTextColor, even if a colour array was passed.
    const Case cases[] = {
        {"fill", 0, red, true, blue, true, 0x0000FF},
        {"fill and clip", 4, red, true, blue, false, 0x0000FF},
        {"stroke", 1, red, true, blue, true, 0xFF0000},
        {"stroke and clip", 5, red, false, blue, true, 0xFF0000},
        {"fill and stroke: the darker", 2, red, true, blue, true, 0xFF0000},
        {"invisible: the darker", 3, white, true, red, true, 0x0000FF},
        {"equal grey: the fill", 6, red, true, red, true, 0x0000FF},
        {"clip only: white", 7, red, true, blue, true, 0xFFFFFF},
        {"nothing set", 0, red, false, blue, false, kNoTextColor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunTextColor(c.mode, c.fill, c.fillSet, c.stroke, c.strokeSet), c.expected);
    }
    // Three different components show both rounding and byte order: 0.5 gives 128 (0x80), 0.25
    // gives 64.25 cut to 64 (0x40), and 0.75 gives 191.75 cut to 191 (0xBF), packed as blue,
    // green, red.
    const double grey[3] = {0.5, 0.25, 0.75};
    EXPECT_EQ(RunTextColor(0, grey, true, grey, false), 0xBF4080u);  // trunc(x * 255 + 0.5)
}

// Checks the angle, slant and orientation marker read from a run's matrix. Angles grow clockwise
// on the page: a baseline running along (0, -1), down the page, is 90, and one running up is 270.
TEST(RunDirection, AngleSlantAndMarker)
{
    struct Case {
        const char* name;
        OrelMatrix m;
        double angle;
        bool slanted;
        int marker;
    };
    // A run mirrored left for right is read as upright, not as turned by 180. With the first
    // column (-1, -1) the baseline points to 135 degrees, and the mirroring turns that into 315.
    // The marker does not mean mirrored alone: the plain 45-degree run carries it as well. Slanted
    // runs are those whose columns are not at right angles, besides the one with no first column.
    const Case cases[] = {
        {"upright", {1, 0, 0, 1, 0, 0}, 0, false, 0},
        {"upside down", {-1, 0, 0, -1, 0, 0}, 180, false, 0},
        {"turned down the page", {0, -1, 1, 0, 0, 0}, 90, false, 0},
        {"turned up the page", {0, 1, -1, 0, 0, 0}, 270, false, 0},
        {"mirrored", {1, 0, 0, -1, 0, 0}, 0, false, 1},
        {"mirrored left for right: upright", {-1, 0, 0, 1, 0, 0}, 0, false, 1},
        {"mirrored left for right and sheared", {-1, 0, -0.3, 1, 0, 0}, 0, true, 1},
        {"mirrored left for right, turned", {-1, -1, -1, 1, 0, 0}, 315, false, 1},
        {"sheared: slanted", {1, 0, 0.3, 1, 0, 0}, 0, true, 0},
        {"turned and sheared", {0, -1, 1, 0.2, 0, 0}, 90, true, 0},
        {"45 degrees", {1, -1, 1, 1, 0, 0}, 45, false, 1},
        {"no first column", {0, 0, 1, 1, 0, 0}, 90, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunDirection d = DirectionOfRun(c.m);
        EXPECT_NEAR(d.angle, c.angle, 1e-9);
        EXPECT_EQ(d.slanted, c.slanted);
        EXPECT_EQ(d.orientationMarker, c.marker);
    }
}

// Checks how a phrase's text and background colours are settled from its own colour, the filled
// area found under it and the option to keep text that matches its background.
TEST(PhraseColors, OverFilledAreas)
{
    const uint32_t none = kNoTextColor;
    struct Case {
        const char* name;
        uint32_t text;
        bool areaFound;
        uint32_t area;
        bool keep;
        PhraseColors expected;
    };
    // With no area the background is white and the area value is not used. An area without a
    // colour gets whichever of black and white contrasts with the text. Text without a colour
    // turns white on 0x101010 but black on 0x808080. Same colour allows for a small difference:
    // 0x204060 on 0x204065 is dropped, or, when kept, has its background replaced by white; kept
    // white text gets black.
    const Case cases[] = {
        {"no area: white background", 0x0000FF, false, 0, false, {0x0000FF, 0xFFFFFF, false}},
        {"no area, no colour: stays none", none, false, 0, false, {none, 0xFFFFFF, false}},
        {"area colour", 0x000000, true, 0x00FFFF, false, {0x000000, 0x00FFFF, false}},
        {"area without colour, text none: black on white", none, true, none, false, {0, 0xFFFFFF, false}},
        {"area without colour, light text: on black", 0xF0F0F0, true, none, false, {0xF0F0F0, 0, false}},
        {"text none on dark area: white", none, true, 0x101010, false, {0xFFFFFF, 0x101010, false}},
        {"text none on light area: black", none, true, 0x808080, false, {0, 0x808080, false}},
        {"same colour: dropped", 0x204060, true, 0x204065, false, {0x204060, 0x204065, true}},
        {"white on white: dropped", 0xFFFFFF, false, 0, false, {0xFFFFFF, 0xFFFFFF, true}},
        {"same colour kept: on white", 0x204060, true, 0x204065, true, {0x204060, 0xFFFFFF, false}},
        {"white kept: on black", 0xFFFFFF, false, 0, true, {0xFFFFFF, 0, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PhraseColors got = ResolvePhraseColors(c.text, c.areaFound, c.area, c.keep);
        EXPECT_EQ(got.text, c.expected.text);
        EXPECT_EQ(got.background, c.expected.background);
        EXPECT_EQ(got.dropped, c.expected.dropped);
    }
}

}  // namespace
