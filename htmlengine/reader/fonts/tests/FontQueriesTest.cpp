// Font queries: widths and text of codes, control-code filtering and the document font list.
#include "htmlengine/reader/fonts/FontList.h"
#include "htmlengine/reader/fonts/GlyphNameTable.h"
#include "htmlengine/reader/fonts/PdfFont.h"

#include <gtest/gtest.h>

#include <string>

using namespace glean;

namespace {

// The units of code `code` as hex with the status, e.g. "0041/1".
std::string Text(const CPdfFont& font, const std::string& code)
{
    char16_t units[kCMapUnitBufferSize];
    int32_t consumed = 0, count = 0;
    int status = font.CodeToUnicode(reinterpret_cast<const uint8_t*>(code.data()), static_cast<int32_t>(code.size()),
                                    &consumed, units, &count);
    std::string out;
    // A UTF-16 unit needs at most four hex digits, so eight bytes hold it with the closing zero.
    char hex[8];
    // A character beyond U+FFFF shows as two units in a row, and a count of 0 leaves nothing
    // before the slash. So "/1" is a handled code without text, while "/0" reports the other
    // status.
    for (int32_t i = 0; i < count; ++i) {
        std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(units[i]));
        out += hex;
    }
    return out + "/" + std::to_string(status);
}

// Makes a font without a document or a cache, so it has no face and no encoding table; a test must
// set by hand whatever the query under test reads.
CPdfFont Simple(FontKind kind, const char* faceName)
{
    CPdfFont font;
    font.kind = kind;
    font.faceName = faceName;
    return font;
}

TEST(FontQueries, CodeToUnicode)
{
    CPdfFont trueType = Simple(kFontTrueType, "Arial");
    trueType.toUnicode = std::make_unique<CCMap>();
    // The map sends 41 to a tab and 42 to "x". The tab is not accepted as text, so code A needs
    // the base name set below to give a result.
    const std::string cmap = "1 begincodespacerange <00> <FF> endcodespacerange 2 beginbfchar <41> <0009> <42> <0078>"
                             " endbfchar";
    ParseCMapText(*trueType.toUnicode, reinterpret_cast<const uint8_t*>(cmap.data()), cmap.size(), true);
    trueType.baseNames['A'] = "A";
    trueType.differenceNames['C'] = "C0065";
    trueType.differenceNames['D'] = ".notdef";
    trueType.differenceNames['E'] = "a1";
    trueType.differenceNames['F'] = "C0000";
    trueType.differenceNames['G'] = "uni0411";
    trueType.differenceNames['H'] = "u1D44E.st";
    trueType.differenceNames['I'] = "summation.v1";
    trueType.differenceNames['J'] = "uni00410042";
    // Loading derives this flag from the Differences; a font built by hand has to set it. Without
    // it, C0065 is not read as a number, as `named` shows.
    trueType.namesByNumber = true;
    // The same names where the Differences name their glyphs by meaning.
    CPdfFont named = Simple(kFontTrueType, "Arial");
    named.differenceNames['C'] = "C0065";
    CPdfFont dingbats = Simple(kFontType1, "Arial");
    dingbats.baseFontName = "ZapfDingbats";
    dingbats.differenceNames['E'] = "a1";
    CPdfFont wingdings = Simple(kFontTrueType, "Wingdings 3");
    CPdfFont symbol = Simple(kFontType1, "Symbol");
    symbol.differenceNames['a'] = "alpha";
    CPdfFont type0 = Simple(kFontType0, "Arial");
    CPdfFont notLoaded = Simple(kFontNotLoaded, "Arial");
    CPdfFont type0Identity = Simple(kFontType0, "Arial");
    type0Identity.encodingCMap = std::make_unique<CCMap>();
    // Identity-H makes the CID equal to the two-byte code. With no ToUnicode map and no known
    // collection, the CID itself becomes the text, so 01 02 reads as 0102.
    LoadCidCMap(*type0Identity.encodingCMap, "Identity-H");

    struct Case {
        const char* name;
        // A reference, because a font holds unique_ptr members and cannot be copied into the
        // table. The fonts must outlive the cases.
        const CPdfFont& font;
        std::string code;
        const char* text;
    };
    // The digits after C are decimal: C0065 is 65, the letter A at 0041, and C0000 falls back to
    // the code. A name is cut at its dot before it is read, so u1D44E.st is U+1D44E, written as
    // the surrogates D835 and DC4E. ".notdef" gives no text but status 1, whereas a filtered
    // control code gives status 0.
    const Case cases[] = {
        {"a tab from ToUnicode falls back to the glyph name", trueType, "A", "0041/1"},
        {"ToUnicode", trueType, "B", "0078/1"},
        {"C and four digits", trueType, "C", "0041/1"},
        {"C0000 is the code itself", trueType, "F", "0046/1"},
        {"C and four digits in a font not named by number: the code", named, "C", "0043/1"},
        {".notdef", trueType, "D", "/1"},
        {"dingbat name in a text font: the code", trueType, "E", "0045/1"},
        {"dingbat name in a dingbats font", dingbats, "E", "2701/1"},
        {"no name: the code", trueType, "Z", "005A/1"},
        {"uni name", trueType, "G", "0411/1"},
        {"u name past its suffix", trueType, "H", "D835DC4E/1"},
        {"list name past its suffix", trueType, "I", "2211/1"},
        {"uni name of two code points", trueType, "J", "00410042/1"},
        {"control code filtered", trueType, "\x07", "/0"},
        {"Wingdings keeps control codes", wingdings, "\x07", "0007/1"},
        {"a Symbol face reads its names as characters, not Symbol-list codes", symbol, "a", "03B1/1"},
        {"Type 0 without CMap: two bytes", type0, "\x4E\x2D", "4E2D/1"},
        {"Type 0 through its CMap: the CID", type0Identity, "\x01\x02", "0102/1"},
        {"not loaded", notLoaded, "A", "/0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text(c.font, c.code), c.text);
    }
    int32_t consumed = 0, count = 0;
    // A null output buffer is answered with its own status, 2, and is not written through.
    EXPECT_EQ(trueType.CodeToUnicode(reinterpret_cast<const uint8_t*>("Z"), 1, &consumed, nullptr, &count), 2);
}

TEST(FontQueries, CodeWidths)
{
    CPdfFont type1 = Simple(kFontType1, "Arial");
    type1.widths[65] = 600;
    CPdfFont type3 = Simple(kFontType3, "Arial");
    type3.widths[1] = 500;
    CPdfFont type0 = Simple(kFontType0, "Arial");
    CPdfFont type0Widths = Simple(kFontType0, "Arial");
    // Setting one width changes how the other codes read: code 8 is now unknown and gives -1,
    // whereas a Type 0 font without widths gives 1000 for its codes.
    type0Widths.SetCodeWidth(7, 300);
    CPdfFont other = Simple(kFontOther, "Arial");
    struct Case {
        const char* name;
        const CPdfFont& font;
        uint32_t code;
        double unscaled, scaled;
    };
    // Scaling divides by 1000, so 600 becomes 0.6. An unknown width is not scaled that way: its -1
    // becomes 1.0 and not -0.001. A caller who needs to tell "unknown" from a real full width must
    // ask for the unscaled value.
    const Case cases[] = {
        {"Type 1", type1, 65, 600, 0.6},
        {"Type 1 unknown", type1, 66, -1, 1.0},
        {"Type 3", type3, 1, 500, 0.5},
        {"Type 3 unknown", type3, 2, -1, 1.0},
        {"Type 0 without widths", type0, 7, 1000, 1.0},
        {"Type 0 measured", type0Widths, 7, 300, 0.3},
        {"Type 0 unknown", type0Widths, 8, -1, 1.0},
        {"other", other, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.font.GetCodeWidth(c.code, false), c.unscaled);
        EXPECT_DOUBLE_EQ(c.font.GetCodeWidth(c.code, true), c.scaled);
    }
    int32_t consumed = 0;
    // This font has no encoding CMap to split the bytes into a code, so the width is 0, although
    // GetCodeWidth gives 1.0 for code 7 of the same font.
    EXPECT_EQ(type0.GetGlyphWidth(reinterpret_cast<const uint8_t*>("\x00\x07"), 2, &consumed, true), 0.0);
}

TEST(FontList, FindOrAdd)
{
    CPdfFont arial = Simple(kFontTrueType, "Arial");
    arial.faceMatched = true;
    CPdfFont otherArial = Simple(kFontTrueType, "Arial");
    otherArial.faceMatched = true;
    CPdfFont unicode = Simple(kFontTrueType, "Arial Unicode MS");
    unicode.faceMatched = true;
    // The face is not marked as matched, so the list does not trust its name and files the font
    // under a fallback face built from its flags, here Times New Roman Italic.
    CPdfFont unmatchedItalic = Simple(kFontTrueType, "Whatever");
    unmatchedItalic.italic = true;
    CPdfFont type3 = Simple(kFontType3, "Arial");
    type3.faceMatched = true;

    // The calls below depend on their order, because the list keeps its entries and the last size
    // between them. The first id handed out is 2. An entry is told apart by face, colour and size,
    // not by the font object, so a second Arial object gets id 3 again.
    CFontList list;
    EXPECT_EQ(list.FindOrAdd(arial, 0, 0.5, u'a'), 2); // a fresh list files sizes below 1 under 12
    EXPECT_EQ(list.FindById(2)->size, 12.0);
    EXPECT_EQ(list.FindOrAdd(arial, 0, 10, u'a'), 3);
    EXPECT_EQ(list.FindOrAdd(arial, 0xFF0000, 10, u'a'), 4); // another colour
    EXPECT_EQ(list.FindOrAdd(otherArial, 0, 10, u'b'), 3);   // another font object, same combination
    // The same arguments gave id 2 on the fresh list; now the size below 1 takes over the 10 of
    // the run before and finds entry 3.
    EXPECT_EQ(list.FindOrAdd(arial, 0, 0.5, u'a'), 3);       // the previous run's size
    EXPECT_EQ(list.FindOrAdd(unicode, 0, 10, u'\u2019'), 3); // single curly quotes go under Arial
    EXPECT_EQ(list.FindOrAdd(unicode, 0, 10, u'x'), 5);
    EXPECT_EQ(list.FindOrAdd(unmatchedItalic, 0, 10, u'x'), 6);
    EXPECT_EQ(list.FindById(6)->faceName, "Times New Roman Italic");
    EXPECT_EQ(list.FindOrAdd(type3, 0, 30, u'x'), 7);
    // The size 30 passed for a Type 3 font is not kept; the entry is filed with 8.
    EXPECT_EQ(list.FindById(7)->size, 8.0);
    EXPECT_EQ(list.FindById(99), nullptr);
}

} // namespace
