// Display forms of PDF font names and the East Asian face test.
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCString.h"
#include "engine/rtf/measure/FontNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each byte goes through unsigned char before it is widened, so the byte 0xE5 becomes the unit
// 0x00E5. Where char is signed, a direct cast would sign-extend it to 0xFFE5. The length is passed
// along, so the string does not end at a zero byte.
CEDOCString FromBytes(const std::string& bytes)
{
    std::u16string units;
    for (char c : bytes)
        units += static_cast<char16_t>(static_cast<unsigned char>(c));
    return CEDOCString(units.c_str(), static_cast<int>(units.size()));
}

TEST(FontNames, NormalizeFontName)
{
    struct Case {
        std::string name;
        int kind;
        std::string expected;
    };
    // The rows pin where a name is cut and spaced: "Arial,Bold-Italic" ends at its first
    // separator, and "-Dash" has nothing in front of one, so it comes out empty. "ZapfDingbats"
    // keeps its spelling only as a whole name; with "-Bold" behind it, it is cut and spaced like
    // other names.
    const Case cases[] = {
        {"TimesNewRoman", CEDOCFont::kTrueType, "Times New Roman"},
        {"TimesNewRoman,Bold", CEDOCFont::kTrueType, "Times New Roman"},
        {"Helvetica-BoldOblique", CEDOCFont::kType1, "Helvetica"},
        {"Arial,Bold-Italic", CEDOCFont::kTrueType, "Arial"},
        {"-Dash", CEDOCFont::kType1, ""},
        {"Gill_Sans", CEDOCFont::kType1, "Gill Sans"},
        {"Frutiger55Roman", CEDOCFont::kType1, "Frutiger 55Roman"},
        {"Code128", CEDOCFont::kType1, "Code 128"},
        {"ABCDef", CEDOCFont::kType1, "ABCDef"},
        {"ZapfDingbats", CEDOCFont::kType1, "ZapfDingbats"},
        {"ZapfDingbats-Bold", CEDOCFont::kType1, "Zapf Dingbats"},
        {"\xcb\xce\xcc\xe5", CEDOCFont::kType0, "\\'cb\\'ce\\'cc\\'e5"},
        {"Simple,Bold", CEDOCFont::kType0, "Simple"},
        // Only a Type0 font's name is escaped; any other is split and spaced like a plain one.
        {"Ab\xe5x-Bold", CEDOCFont::kTrueType, "Ab\xe5x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NormalizeFontName(FromBytes(c.name), c.kind), c.expected);
    }
}

// An escape takes four characters, so 63 of them fill 252 and a 64th would need 256, more than the
// 255 that plain letters reach.
TEST(FontNames, LongNamesStopAtTheBuffer)
{
    EXPECT_EQ(NormalizeFontName(FromBytes(std::string(300, 'a')), CEDOCFont::kType1).size(), 255u);
    // Whole escapes only.
    EXPECT_EQ(NormalizeFontName(FromBytes(std::string(100, '\xe5')), CEDOCFont::kType0).size(), 252u);
    // No blank goes between capitals, only one before the digit: 201 characters in, 202 out.
    EXPECT_EQ(NormalizeFontName(FromBytes(std::string(200, 'A') + "1"), CEDOCFont::kType1).size(), 201u + 1u);
}

TEST(FontNames, FontFaceNameUsesTheFontsKind)
{
    CEDOCFont font(1, FromBytes("\xb7\xc2"), CEDOCFont::kType0, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(FontFaceName(font), "\\'b7\\'c2");
    // The same object is changed in place, so the second check shows that the kind is read at the
    // call.
    font.kind = CEDOCFont::kTrueType;
    font.faceName = "MSMincho";
    EXPECT_EQ(FontFaceName(font), "MSMincho");
}

TEST(FontNames, IsCJKFontName)
{
    struct Case {
        std::u16string face;
        bool expected;
    };
    // The comparison is exact: another case, a trailing blank or a hyphen for the blank makes a
    // name fail, while the full-width Japanese spelling is a name of its own.
    const Case cases[] = {
        {u"SimSun", true},
        {u"NSimSun", true},
        {u"Arial Unicode MS", true},
        {u"MingLiU", true},
        {u"PMingLiU", true},
        {u"SimHei", true},
        {u"MS PGothic", true},
        {u"MS Gothic", true},
        {u"MS Mincho", true},
        {u"\uFF2D\uFF33\u0020\u660E\u671D", true},
        {u"simsun", false},
        {u"SimSun ", false},
        {u"MS-Mincho", false},
        {u"Arial", false},
        {u"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(CEDOCString(c.face.c_str()).GetNarrow()));
        EXPECT_EQ(IsCJKFontName(CEDOCString(c.face.c_str(), static_cast<int>(c.face.size()))), c.expected);
    }
}

} // namespace
