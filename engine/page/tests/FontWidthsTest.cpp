// Widths and encodings of simple fonts: Widths with FirstChar, LastChar and MissingWidth, the
// built-in widths of the standard fonts, the encoding choice, Differences with numbered glyph
// names, and the producer platform.
#include "engine/page/font/EncodingDifferences.h"
#include "engine/page/font/EncodingGlyphNames.h"
#include "engine/page/font/FontTextInfo.h"
#include "engine/page/font/OrelFont.h"
#include "engine/page/font/StandardFonts.h"
#include "engine/page/tests/FontTestDoc.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace font_test;

// Checks how simple fonts find the width and the glyph name of a character code. Widths() places a
// font dictionary in a small document as object 10, lets OrelFont read it and returns all 256
// widths, of which the width tests compare single codes. The later tests cover the choice of
// encoding, the name tables, numbered glyph names, Differences and the producer platform. Object
// 11 is this descriptor: its MissingWidth of 100 differs from the standard widths expected below,
// so a result shows which source it came from.
const char* kWidthsDescriptor = "<< /Flags 32 /FontBBox [0 0 1000 1000] /MissingWidth 100 >>";

// The array starts at -1 so that a code ReadWidths leaves unwritten shows up as a wrong width. The
// document is declared before the font and so outlives it, and only plain numbers leave the
// function.
std::vector<int> Widths(const std::string& dict, std::vector<std::pair<int, std::string>> more = {})
{
    TestDoc doc = FontDoc(dict, more);
    OrelFont font("F1", doc.Object(10));
    std::vector<int> widths(256, -1);
    font.ReadWidths(widths.data());
    return widths;
}

TEST(FontWidths, FromWidthsArray)
{
    const std::string truetype = "<< /Subtype /TrueType /BaseFont /G /FontDescriptor 11 0 R ";
    // LastChar promises three widths but the array holds two, so code 34 lies in the range and
    // still has no element.
    std::vector<int> w = Widths(truetype + "/FirstChar 32 /LastChar 34 /Widths [250 333] >>", {{11, kWidthsDescriptor}});
    EXPECT_EQ(w[32], 250);
    EXPECT_EQ(w[33], 333);
    EXPECT_EQ(w[34], 100);  // beyond the array: MissingWidth
    EXPECT_EQ(w[0], 100);
    EXPECT_EQ(w[255], 100);

    // Real widths are rounded to the nearest integer, with a half going up: 277.5 becomes 278 and
    // 277.4 becomes 277.
    w = Widths(truetype + "/FirstChar 65 /LastChar 66 /Widths [277.5 277.4] >>", {{11, kWidthsDescriptor}});
    EXPECT_EQ(w[65], 278);
    EXPECT_EQ(w[66], 277);

    // A Type 3 width is multiplied by the font matrix before it is rounded: 500 times 0.001 is
    // 0.5, which gives 1.
    w = Widths("<< /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FirstChar 10 /LastChar 10 /Widths [500] >>");
    EXPECT_EQ(w[10], 1);

    // A FirstChar before 0 shifts the array: code 0 takes its third element.
    w = Widths(truetype + "/FirstChar -2 /LastChar 3 /Widths [1 2 3 4] >>", {{11, kWidthsDescriptor}});
    // The element index is the code minus FirstChar: code 0 reads index 2, code 1 reads index 3,
    // and code 2 would read index 4, past the end, so it takes MissingWidth.
    EXPECT_EQ(w[0], 3);
    EXPECT_EQ(w[1], 4);
    EXPECT_EQ(w[2], 100);
}

TEST(FontWidths, MalformedWidthsGiveTheStandardWidths)
{
    struct Case {
        const char* name;
        std::string dict;
    };
    const std::string truetype = "<< /Subtype /TrueType /BaseFont /G /FontDescriptor 11 0 R ";
    // Each row breaks one thing that reading needs: integer bounds, an array, numbers for the
    // codes in use, or a numeric matrix for Type 3. 32.0 is refused although its value is whole.
    const Case cases[] = {
        {"real FirstChar", truetype + "/FirstChar 32.0 /LastChar 33 /Widths [1 2] >>"},
        {"no LastChar", truetype + "/FirstChar 32 /Widths [1 2] >>"},
        {"Widths not an array", truetype + "/FirstChar 32 /LastChar 33 /Widths 5 >>"},
        {"name in the used range", truetype + "/FirstChar 32 /LastChar 33 /Widths [1 /w] >>"},
        {"Type 3 without FontMatrix", "<< /Subtype /Type3 /FirstChar 0 /LastChar 0 /Widths [1] >>"},
        {"Type 3 matrix of names", "<< /Subtype /Type3 /FontMatrix [/a 0 0 1 0 0] /FirstChar 0 /LastChar 0 "
                                   "/Widths [1] >>"},
        {"no Widths, not a standard font", truetype + ">>"},
    };
    // Widths that cannot be read spoil only themselves: the standard widths of the font's name
    // (of Helvetica for a name outside the standard fonts) stand in.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> w;
        // A bad entry must lead to the fallback and not to an exception, so that one broken font
        // cannot stop the caller.
        ASSERT_NO_THROW(w = Widths(c.dict, {{11, kWidthsDescriptor}}));
        // Code 65 lies outside the arrays above, and yet it gives Helvetica's 667 and not the
        // MissingWidth of 100: the fallback replaces the whole table, not just the unreadable
        // element.
        EXPECT_EQ(w[65], 667);
        EXPECT_EQ(w[32], 278);
    }
    // This font has a standard name, so the fallback takes its own table: 722 is the width of A in
    // Times-Roman, where Helvetica has 667.
    std::vector<int> w = Widths("<< /Subtype /Type1 /BaseFont /Times-Roman /FirstChar 32 /LastChar 33 "
                                "/Widths [1 /w] >>");
    EXPECT_EQ(w[65], 722);
    // A name beyond LastChar is never read.
    w = Widths(truetype + "/FirstChar 32 /LastChar 32 /Widths [1 /w] >>", {{11, kWidthsDescriptor}});
    // The name belongs to code 33, one past LastChar, so the array still counts as readable and
    // code 32 keeps its 1.
    EXPECT_EQ(w[32], 1);
}

TEST(FontWidths, StandardFontTable)
{
    struct Case {
        const char* baseFont;
        int code;
        int width;
    };
    // The layout differs even within one family: code 39 is 191 in Helvetica but 222 in
    // Helvetica-Oblique. Codes without a glyph have no common width either: in Helvetica 173 takes
    // 278, the width of the space, while 127 takes 0.
    const Case cases[] = {
        {"Helvetica", 39, 191},   // MacRoman layout: quotesingle
        {"Helvetica", 65, 667},
        {"Helvetica", 174, 1000}, // AE
        {"Helvetica", 225, 278},  // periodcentered
        {"Helvetica", 127, 0},
        {"Helvetica", 173, 278},  // no glyph in MacRomanEncoding
        {"Helvetica-Bold", 164, 167},  // StandardEncoding layout: fraction
        {"Helvetica-Bold", 225, 1000}, // AE
        {"Helvetica-Oblique", 39, 222},
        {"Times-Roman", 65, 722},
        {"Times-Roman", 0, 250},
        {"Times-Bold", 176, 400},
        {"Courier-Oblique", 7, 600},
        {"Symbol", 160, 750},
        {"Symbol", 5, 250},
        {"Symbol", 127, 0},
        {"ZapfDingbats", 128, 390},
        {"ZapfDingbats", 141, 334},
        {"ZapfDingbats", 255, 0},
        // Families map onto the table as in the constructor.
        {"Arial,Bold", 65, 722},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.baseFont) + " " + std::to_string(c.code));
        // The dictionary has neither Widths nor a descriptor, so the built-in table is the only
        // source for the number.
        EXPECT_EQ(Widths("<< /Subtype /Type1 /BaseFont /" + std::string(c.baseFont) + " >>")[c.code], c.width);
    }
}

TEST(FontWidths, SelectEncoding)
{
    struct Case {
        const char* name;
        std::string dict;
        int encoding;
    };
    const std::string desc = " /FontDescriptor 11 0 R";
    // An Encoding name that is known wins over the font's own nature, as Symbol with
    // WinAnsiEncoding shows. An unknown name, or an unknown BaseEncoding, counts as if it were
    // absent: the TrueType font falls back to MacRoman and Symbol to its built-in encoding. A
    // dictionary without a base has a result of its own, kEncodingDictionary. Wingdings is matched
    // by its exact name, so Wingdings-Regular is treated like other TrueType fonts.
    const Case cases[] = {
        {"TrueType Arial", "<< /Subtype /TrueType /BaseFont /Arial" + desc + " >>", kEncodingMacRoman},
        {"TrueType Helvetica", "<< /Subtype /TrueType /BaseFont /Helvetica >>", kEncodingStandard},
        {"Type1 without Encoding", "<< /Subtype /Type1 /BaseFont /G" + desc + " >>", kEncodingStandard},
        {"Symbol", "<< /Subtype /Type1 /BaseFont /Symbol >>", kEncodingBuiltIn},
        {"ZapfDingbats", "<< /Subtype /Type1 /BaseFont /ZapfDingbats >>", kEncodingBuiltIn},
        {"Wingdings", "<< /Subtype /TrueType /BaseFont /Wingdings" + desc + " >>", kEncodingBuiltIn},
        {"Wingdings-Regular", "<< /Subtype /TrueType /BaseFont /Wingdings-Regular" + desc + " >>", kEncodingMacRoman},
        {"named", "<< /Subtype /Type1 /BaseFont /Symbol /Encoding /WinAnsiEncoding >>", kEncodingWinAnsi},
        {"MacExpert", "<< /Subtype /Type1 /BaseFont /G /Encoding /MacExpertEncoding" + desc + " >>",
         kEncodingMacExpert},
        {"unknown name", "<< /Subtype /TrueType /BaseFont /G /Encoding /Custom" + desc + " >>", kEncodingMacRoman},
        {"dictionary without base", "<< /Subtype /Type1 /BaseFont /G /Encoding << /Differences [65 /B] >>" + desc +
                                        " >>",
         kEncodingDictionary},
        {"dictionary with base", "<< /Subtype /Type1 /BaseFont /G /Encoding << /BaseEncoding /MacRomanEncoding >>" +
                                     desc + " >>",
         kEncodingMacRoman},
        {"dictionary with unknown base", "<< /Subtype /Type1 /BaseFont /Symbol /Encoding << /BaseEncoding /X >> >>",
         kEncodingBuiltIn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Object 11 is in every document, but it matters only to the rows whose dictionary refers
        // to it.
        TestDoc doc = FontDoc(c.dict, {{11, kWidthsDescriptor}});
        OrelFont font("F1", doc.Object(10));
        EXPECT_EQ(font.SelectEncoding(), c.encoding);
    }
}

TEST(FontWidths, EncodingTables)
{
    EXPECT_STREQ(kWinAnsiEncodingNames[128], "euro");
    // Codes that WinAnsiEncoding leaves unused show a bullet, so a lookup there yields a real
    // glyph name and not .notdef.
    for (int code : {127, 129, 141, 143, 144, 157})
        EXPECT_STREQ(kWinAnsiEncodingNames[code], "bullet") << code;
    EXPECT_STREQ(kWinAnsiEncodingNames[160], "space");
    EXPECT_STREQ(kWinAnsiEncodingNames[173], "hyphen");
    for (int code : {173, 176, 178, 179, 182, 183, 184, 185, 186, 189, 195, 197, 198, 215, 240})
        EXPECT_STREQ(kMacRomanEncodingNames[code], ".notdef") << code;
    EXPECT_STREQ(kMacRomanEncodingNames[39], "quotesingle");
    EXPECT_STREQ(kStandardEncodingNames[39], "quoteright");
    // The name tables and the width tables do not agree at each code: Symbol 160 and ZapfDingbats
    // 128 have no name here, yet StandardFontTable expects widths of 750 and 390 for them.
    EXPECT_STREQ(kSymbolEncodingNames[160], ".notdef");
    EXPECT_STREQ(kZapfDingbatsEncodingNames[128], ".notdef");
    EXPECT_STREQ(kZapfDingbatsEncodingNames[33], "a1");

    // The name quoteright also belongs to WinAnsiEncoding and MacRomanEncoding, so this result
    // pins the order of the search: the standard table comes before those two.
    EXPECT_EQ(FindGlyphTable("quoteright"), kGlyphTableStandard);
    // The table spells the name in lower case. Differences below relies on this, where /Euro
    // counts as unknown.
    EXPECT_EQ(FindGlyphTable("euro"), kGlyphTableWinAnsi);
    EXPECT_EQ(FindGlyphTable("alpha"), kGlyphTableSymbol);
    EXPECT_EQ(FindGlyphTable("a191"), kGlyphTableZapfDingbats);
    EXPECT_EQ(FindGlyphTable("G20"), -1);
    // The index in a table is the character code itself, and -1 says that this table lacks the
    // name, even if another one has it.
    EXPECT_EQ(IndexOfGlyphName(kGlyphTableMacRoman, "space"), 32);
    EXPECT_EQ(IndexOfGlyphName(kGlyphTableStandard, "eacute"), -1);
}

TEST(FontWidths, GlyphNumbers)
{
    struct Classify {
        const char* digits;
        int radix;
    };
    // The result is the radix the digits prove. A letter from A to F proves 16, three digits up to
    // 255 prove 10, and two plain digits could be either, so they give 0, as does an empty string.
    // Anything that cannot be a code, such as 256 or 12x, gives -1.
    const Classify classes[] = {
        {"20", 0}, {"4A", 16}, {"4a", 16}, {"123", 10}, {"255", 10}, {"256", -1}, {"12x", -1}, {"", 0},
    };
    for (const Classify& c : classes)
        EXPECT_EQ(ClassifyGlyphNumber(c.digits), c.radix) << c.digits;

    struct Parse {
        const char* name;
        std::size_t start;
        int radix;
        int value;
    };
    // Reading begins at the given index and stops at the first character that is no digit, so G1z
    // gives 1 and C65 read from index 2 gives 5. No digit at the start gives -1, as does radix 0.
    // A name that ends exactly at the start index gives 0, but an empty name gives -1.
    const Parse parses[] = {
        {"G41", 1, 16, 0x41}, {"G4a", 1, 16, 0x4A}, {"C65", 2, 10, 5}, {"MT123", 2, 10, 123},
        {"G41", 1, 0, -1},    {"Gx1", 1, 16, -1},   {"G", 1, 16, 0},    {"", 0, 10, -1},
        {"G1z", 1, 10, 1},
    };
    for (const Parse& p : parses)
        EXPECT_EQ(ParseGlyphNumber(p.name, p.start, p.radix), p.value) << p.name << " " << p.radix;
}

// Plays the decoder's name lookup: any result other than -1 marks the name as known, and foo is in
// none of the tables used here.
int KnowsOnlyFoo(const char* name)
{
    return std::strcmp(name, "foo") == 0 ? 0x66 : -1;
}

TEST(FontWidths, Differences)
{
    struct Case {
        const char* name;
        std::string differences;
        GlyphNameToUnicodeFunction lookup;
        std::vector<std::pair<int, std::string>> names;
    };
    // The expected names include codes that must keep the base name. /Euro is unknown, so 66 stays
    // B. Only a name moves the code on: the string and the 0.5 are skipped and /C lands on 66. A
    // name outside 0 to 255 is dropped but still counts, so after -1 /A the /B lands on 0. The A
    // to F digit in G4A makes the radix 16 for G41 too, which becomes 0x41, A. /Gamma begins with
    // G as well but is a known name and stays.
    const Case cases[] = {
        {"hex numbers name base glyphs", "[65 /G41 /G4A]", nullptr, {{65, "A"}, {66, "J"}, {67, "C"}}},
        {"two digits are ambiguous", "[32 /G20]", nullptr, {{32, "space"}}},
        {"known names", "[65 /eacute /Euro /alpha]", nullptr, {{65, "eacute"}, {66, "B"}, {67, "alpha"}}},
        {"the decoder's names count", "[65 /foo /zork]", KnowsOnlyFoo, {{65, "foo"}, {66, "B"}}},
        {"skip non-names", "[65 (x) /B 0.5 /C]", nullptr, {{65, "B"}, {66, "C"}}},
        {"codes out of range", "[-1 /A /B 255 /C /D]", nullptr, {{0, "B"}, {255, "C"}}},
        {"decimal numbers", "[10 /MT065 /MT066]", nullptr, {{10, "A"}, {11, "B"}}},
        {"one digit is no radix", "[10 /C65]", nullptr, {{10, ".notdef"}}},
        // A font naming most glyphs by meaning has no numbered names, only names nobody knows.
        {"a numbered name among named glyphs", "[65 /Eacute /foo /C0065]", KnowsOnlyFoo,
         {{65, "Eacute"}, {66, "foo"}, {67, "C"}}},
        {"names that mean something are no numbers", "[97 /G41 /G4A /Gamma]", nullptr,
         {{97, "A"}, {98, "J"}, {99, "Gamma"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDoc doc = FontDoc("<< /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences " + c.differences +
                              " >> >>");
        // A fresh info for each row, since ApplyEncodingDifferences writes its names into it and
        // leftovers would hide a missing one.
        FontTextInfo info;
        ApplyEncodingDifferences(info, doc.Object(10), c.lookup);
        for (const auto& [code, name] : c.names)
            EXPECT_EQ(info.glyphNames[code], name) << code;
    }
}

TEST(FontWidths, DifferencesBaseTable)
{
    // An empty Differences array changes no code, so what is read back is the base table alone.
    // One document serves every row, because the choice depends only on the fields of info.
    TestDoc doc = FontDoc("<< /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences [] >> >>");
    struct Case {
        const char* name;
        bool symbol;
        bool zapf;
        int platform;
        int encoding;
        int code;
        const char* glyph;
    };
    // Platform 2 switches the base to the Macintosh names only together with encoding code 3. With
    // code 2 the WinAnsi names stay, so code 128 is euro and not Adieresis.
    const Case cases[] = {
        {"WinAnsi by default", false, false, 0, 3, 128, "euro"},
        {"Symbol", true, false, 0, 3, 97, "alpha"},
        {"ZapfDingbats", false, true, 0, 3, 33, "a1"},
        {"Macintosh producer", false, false, 2, 3, 128, "Adieresis"},
        {"Macintosh producer, WinAnsi font", false, false, 2, 2, 128, "euro"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FontTextInfo info;
        info.isSymbol = c.symbol;
        info.isZapfDingbats = c.zapf;
        info.producerPlatform = c.platform;
        info.encodingCode = c.encoding;
        ApplyEncodingDifferences(info, doc.Object(10), nullptr);
        EXPECT_STREQ(info.glyphNames[c.code], c.glyph);
    }
}

TEST(FontWidths, ProducerPlatform)
{
    struct Case {
        const char* info;
        int platform;
    };
    // Only a Producer that is a string counts, and the order of the checks shows where two words
    // meet: PowerPC and Solaris both win over Windows. "Mac OS X" alone does not give the
    // Macintosh platform.
    const Case cases[] = {
        {"<< /Producer (Acme Writer \\(Windows\\)) >>", 1},
        {"<< /Producer (Quartz PDFContext, Mac OS X 10.4) >>", 0},
        {"<< /Producer (Made on a Macintosh) >>", 2},
        {"<< /Producer (PowerPC Windows) >>", 2},
        {"<< /Producer (Solaris Windows) >>", 3},
        {"<< /Producer () >>", 0},
        {"<< /Producer /Windows >>", 0},
        {"<< /Creator (Windows) >>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info);
        // The builder must be told which object is the Info dictionary before the document is made
        // from it.
        testsupport::PdfBuilder builder = Objects({{9, c.info}});
        builder.Info(9);
        TestDoc doc(builder);
        EXPECT_EQ(GetProducerPlatform(doc.Doc()), c.platform);
    }
    // Without an Info dictionary the platform is 0, the same as for an unknown producer.
    TestDoc none(Objects({}));
    EXPECT_EQ(GetProducerPlatform(none.Doc()), 0);
}

} // namespace
