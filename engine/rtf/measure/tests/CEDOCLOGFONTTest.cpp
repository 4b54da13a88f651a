// Font requests from a page font and from a phrase.
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/rtf/measure/CEDOCLOGFONT.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using AdjustPhrase::CEDOCLOGFONT;

// The charset row alone decides charSet and codePage in these cases. pitchAndFamily follows the
// Windows LOGFONT layout, with the pitch in the low bits (1 fixed, 2 variable) and the family in
// the high nibble: 0x31 is fixed pitch and modern, 0x12 variable pitch and roman.
TEST(CEDOCLOGFONT, SetFromFont)
{
    constexpr int kNonSymbolic = CEDOCFont::kNonSymbolic;
    struct Case {
        const char* name;
        const char* face;
        int kind;
        int flags;
        int row;
        int charSet;
        int codePage;
        int pitchAndFamily;
    };
    // Rows 0 and 21 lie outside the table and both end at charset 0 and code page 1252. Fixed
    // pitch outranks the serif flag, so both Courier New cases expect 0x31. The two Type0 fonts
    // with a row differ: row 14 yields a family (0x32), row 15 none (0x02).
    const Case cases[] = {
        {"row 1, swiss", "Arial", CEDOCFont::kTrueType, 0, 1, 0, 1252, 0x22},
        {"symbol row keeps 1252", "Symbol", CEDOCFont::kType1, CEDOCFont::kSymbolic, 2, 2, 1252, 0x52},
        {"central european row", "Arial", CEDOCFont::kTrueType, 0, 4, 238, 1250, 0x22},
        {"cyrillic row", "Times New Roman", CEDOCFont::kTrueType, CEDOCFont::kSerif, 5, 204, 1251, 0x12},
        {"second cyrillic row", "Arial", CEDOCFont::kTrueType, 0, 13, 204, 1251, 0x22},
        {"fixed serif", "Courier New", CEDOCFont::kType1, CEDOCFont::kFixedPitch | CEDOCFont::kSerif, 1, 0, 1252, 0x31},
        {"fixed sans", "Courier New", CEDOCFont::kType1, CEDOCFont::kFixedPitch, 1, 0, 1252, 0x31},
        {"japanese row", "MS Mincho", CEDOCFont::kType0, kNonSymbolic, 14, 128, 932, 0x32},
        {"chinese Type0 has no family", "SimSun", CEDOCFont::kType0, kNonSymbolic, 15, 134, 936, 0x02},
        {"no row: a Type0 font gets no family", "MS Gothic", CEDOCFont::kType0, kNonSymbolic | CEDOCFont::kFixedPitch, 0,
         0, 1252, 0x01},
        {"no row, own page 1252", "Arial", CEDOCFont::kTrueType, kNonSymbolic, 0, 0, 1252, 0x22},
        {"no row without the page flag", "Arial", CEDOCFont::kTrueType, 0, 0, 0, 1252, 0x22},
        {"row past the table", "Symbol", CEDOCFont::kType1, kNonSymbolic, 21, 0, 1252, 0x22},
        {"Wingdings has no pitch or family", "Wingdings", CEDOCFont::kTrueType, CEDOCFont::kSymbolic, 2, 2, 1252, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEDOCFont font(1, c.face, c.kind, c.flags, 0, 0, 0, 0, c.row);
        CEDOCLOGFONT entry;
        entry.SetFromFont(font);
        EXPECT_EQ(entry.charSet, c.charSet);
        EXPECT_EQ(entry.codePage, c.codePage);
        EXPECT_EQ(entry.pitchAndFamily, c.pitchAndFamily);
        EXPECT_EQ(entry.faceName, c.face);
    }
}

// A LOGFONT face name holds 31 characters beside its terminator, so 40 x's are cut to 31, in the
// entry and in its request alike. The wider tolerance of 0.055 belongs to the exact name Verdana;
// Verdana Bold gets the same 0.025 as the other faces.
TEST(CEDOCLOGFONT, FaceNameAndTolerance)
{
    struct Case {
        std::string face;
        std::string kept;
        float tolerance;
    };
    const Case cases[] = {
        {"Verdana", "Verdana", 0.055f},
        {"Verdana Bold", "Verdana Bold", 0.025f},
        {"Arial", "Arial", 0.025f},
        {std::string(40, 'x'), std::string(31, 'x'), 0.025f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        CEDOCFont font(1, c.face.c_str(), CEDOCFont::kTrueType, 0, 0, 0, 0, 0, 1);
        CEDOCLOGFONT entry;
        entry.SetFromFont(font);
        EXPECT_EQ(entry.faceName, c.kept);
        EXPECT_FLOAT_EQ(entry.tolerance, c.tolerance);
        EXPECT_EQ(entry.Request().face, c.kept);
    }
}

// Sizes are kept in whole half-points, rounded to the nearest: 10.2 points give 20.4 and so 20,
// 10.25 give 20.5 and so 21. The shift uses the same unit, which turns an offset of 3 points into
// 6.
TEST(CEDOCLOGFONT, FromPhrase)
{
    struct Case {
        const char* name;
        int fontFlags;
        int phraseFlags;
        float size;
        int weight;
        bool italic;
        bool underline;
        bool strikeOut;
        int halfPoints;
        int shift;
    };
    // Scripts are measured at their own size, shifted by their offset (3 points here).
    const Case cases[] = {
        {"plain", 0, 0, 12, 400, false, false, false, 24, 0},
        {"bold italic", CEDOCFont::kBold | CEDOCFont::kItalic, 0, 10.2f, 700, true, false, false, 20, 0},
        {"underlined, struck", CEDOCFont::kUnderline | CEDOCFont::kStrikeThrough, 0, 10.25f, 400, false, true, true,
         21, 0},
        {"raised", 0, CEDOCPhrase::kRaisedScript, 8, 400, false, false, false, 16, 6},
        {"lowered", 0, CEDOCPhrase::kLoweredScript, 8, 400, false, false, false, 16, -6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Row 5 and the serif flag are the same in every case, so charset, code page and
        // pitchAndFamily are checked against constants below.
        CEDOCFont font(1, "Times New Roman", CEDOCFont::kTrueType, c.fontFlags | CEDOCFont::kSerif, 0, 0, 0, 0, 5);
        CEDOCPhrase phrase;
        phrase.font = &font;
        phrase.size = c.size;
        phrase.flags = c.phraseFlags;
        // Cases without a script flag get an offset of 3 as well but expect shift 0: the offset
        // counts only together with a flag.
        phrase.scriptOffset = c.phraseFlags & CEDOCPhrase::kLoweredScript ? -3 : 3;
        const CEDOCLOGFONT entry(phrase);
        EXPECT_EQ(entry.weight, c.weight);
        EXPECT_EQ(entry.italic, c.italic);
        EXPECT_EQ(entry.underline, c.underline);
        EXPECT_EQ(entry.strikeOut, c.strikeOut);
        EXPECT_EQ(entry.halfPoints, c.halfPoints);
        EXPECT_FALSE(entry.reduced);
        EXPECT_EQ(entry.shift, c.shift);
        EXPECT_EQ(entry.outPrecision, 4);
        EXPECT_EQ(entry.charSet, 204);
        EXPECT_EQ(entry.codePage, 1251);
        EXPECT_EQ(entry.pitchAndFamily, 0x12);
        EXPECT_EQ(entry.height, 0);
    }
}

// The offset is doubled and rounded, 3.6 giving 7 and -2.2 giving -4. A zero, NaN or wrong-sided
// offset is replaced by a third of the size: 9 points give 3, hence 6 half-points. The distance
// stays between 1 half-point and the size itself, so 40 at size 6 stops at 12 and 0.1 still gives
// 1.
TEST(CEDOCLOGFONT, ScriptShift)
{
    // Converting NaN or infinity to int is undefined in C++, so both have to be caught before the
    // result is formed. A NaN size ends at the smallest shift, 1, and an infinite one at 3276.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        int flags;
        float size;
        float offset;
        int halfPoints;
    };
    const int up = CEDOCPhrase::kRaisedScript;
    const int down = CEDOCPhrase::kLoweredScript;
    const Case cases[] = {
        {"not a script", 0, 10, 4, 0},
        {"raised as measured", up, 7, 3.6f, 7},
        {"lowered as measured", down, 10, -2.2f, -4},
        {"no offset: a third of the size", up, 9, 0, 6},
        {"offset on the wrong side", down, 9, 2, -6},
        {"never further off than its size", up, 6, 40, 12},
        {"tiny offset still shifts", up, 6, 0.1f, 1},
        {"offset not a number", up, 9, nan, 6},
        {"endless offset", down, 9, -inf, -18},
        {"size not a number", up, nan, nan, 1},
        {"endless size", up, inf, inf, 3276},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEDOCPhrase phrase;
        phrase.flags = c.flags;
        phrase.size = c.size;
        phrase.scriptOffset = c.offset;
        EXPECT_EQ(AdjustPhrase::ScriptShiftHalfPoints(phrase), c.halfPoints);
    }
}

} // namespace
