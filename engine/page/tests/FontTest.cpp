// OrelFont construction: which dictionaries build, which throw and with what message; names
// mapped onto the standard fonts; descriptor values; W with its CID caps; ToUnicode reading and
// the Unicode mapping that text showing asks for.
#include "engine/page/font/OrelFont.h"
#include "engine/page/tests/FontTestDoc.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace font_test;

// A usable descriptor for the tests that are about something else. Some cases store it as an
// object and others paste it into a font dictionary, so it must stay a bare dictionary. It has no
// StemV and no AvgWidth.
const char* kDescriptor = "<< /Type /FontDescriptor /Flags 32 /FontBBox [0 -200 1000 800] /Ascent 700 >>";

// The message of what building object 10 throws, or "<built>".
std::string BuildError(const TestDoc& doc)
{
    // Only an OrelException becomes text here. An exception of another type leaves this function
    // and fails the calling test, so a row cannot mistake it for an outcome.
    try {
        OrelFont font("F1", doc.Object(10));
        return "<built>";
    } catch (const OrelException& e) {
        return e.What();
    }
}

TEST(OrelFont, ConstructionOutcomes)
{
    struct Case {
        const char* name;
        std::string dict;
        std::vector<std::pair<int, std::string>> more;
        std::string outcome;
    };
    // Left open on purpose: each row appends its own DescendantFonts and the closing brackets.
    const std::string type0 = "<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /Identity-H ";
    // The rows fall into two groups. A bad descriptor, box or W entry still lets the font build.
    // "Invalid Font" is kept for a font that is no dictionary and for a Type 0 font without
    // exactly one usable descendant: two are refused though object 11 would build alone, and so is
    // a descendant that is itself a Type 0 font lacking descendants. A font naming itself as its
    // descendant must be refused too, since building it would otherwise recurse without end.
    const Case cases[] = {
        {"standard name", "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", {}, "<built>"},
        {"mapped family", "<< /Type /Font /Subtype /TrueType /BaseFont /Arial,BoldItalic >>", {}, "<built>"},
        // A part that cannot be read spoils only itself: standard or default metrics stand in.
        {"subset tag hides the family", "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Arial,BoldItalic >>", {},
         "<built>"},
        {"unknown without descriptor", "<< /Type /Font /Subtype /Type1 /BaseFont /Garamond >>", {}, "<built>"},
        {"unknown with descriptor", "<< /Type /Font /Subtype /Type1 /BaseFont /Garamond /FontDescriptor 11 0 R >>",
         {{11, kDescriptor}}, "<built>"},
        {"descriptor not a dictionary", "<< /Subtype /Type1 /BaseFont /Helvetica /FontDescriptor 5 >>", {},
         "<built>"},
        {"descriptor that does not parse", "<< /Subtype /Type1 /BaseFont /G /FontDescriptor 11 0 R >>",
         {{11, "<< /FontBBox [0 0 1 1] /Flags +x >>"}}, "<built>"},
        {"no FontBBox", "<< /Subtype /Type1 /BaseFont /G /FontDescriptor << /Flags 32 >> >>", {}, "<built>"},
        {"short FontBBox", "<< /Subtype /Type1 /BaseFont /G /FontDescriptor << /FontBBox [0 0 1] >> >>", {},
         "<built>"},
        {"FontBBox with a name", "<< /Subtype /Type1 /BaseFont /G /FontDescriptor << /FontBBox [0 0 1 /a] >> >>", {},
         "<built>"},
        {"not a dictionary", "5", {}, "Invalid Font"},
        {"Type 3 without descriptor", "<< /Subtype /Type3 /Name /T3 >>", {}, "<built>"},
        {"two descendants", type0 + "/DescendantFonts [11 0 R 11 0 R] >>",
         {{11, "<< /Subtype /CIDFontType2 /BaseFont /X /FontDescriptor " + std::string(kDescriptor) + " >>"}},
         "Invalid Font"},
        {"descendants not an array", type0 + "/DescendantFonts 11 0 R >>",
         {{11, "<< /Subtype /CIDFontType2 /BaseFont /X /FontDescriptor " + std::string(kDescriptor) + " >>"}},
         "Invalid Font"},
        {"descendant not a dictionary", type0 + "/DescendantFonts [5] >>", {}, "Invalid Font"},
        {"descendant with a bad descriptor", type0 + "/DescendantFonts [11 0 R] >>",
         {{11, "<< /Subtype /CIDFontType2 /BaseFont /X /FontDescriptor 7 >>"}}, "<built>"},
        {"descendant that fails", type0 + "/DescendantFonts [11 0 R] >>", {{11, "<< /Subtype /Type0 /X 1 >>"}},
         "Invalid Font"},
        {"descendant naming its parent", type0 + "/DescendantFonts [10 0 R] >>", {}, "Invalid Font"},
        {"bad W entry", "<< /Subtype /CIDFontType2 /BaseFont /X /FontDescriptor 11 0 R /W [1 /a 3] >>",
         {{11, kDescriptor}}, "<built>"},
        {"real in W range", "<< /Subtype /CIDFontType2 /BaseFont /X /FontDescriptor 11 0 R /W [1 2.0 3] >>",
         {{11, kDescriptor}}, "<built>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Object 10 is the font under test and the pairs in `more` become objects under their own
        // numbers. The temporary document lives until the whole expression is done, so the font
        // can read from it while it is built.
        EXPECT_EQ(BuildError(FontDoc(c.dict, c.more)), c.outcome);
    }
}

TEST(OrelFont, FamilyNamesMapOntoStandardFonts)
{
    struct Case {
        const char* baseFont;
        const char* mapped;
        double italicAngle;
    };
    // The style may follow the family after a comma, after a hyphen or directly, and a tail such
    // as MT does not disturb the match. The slant comes from the standard font that was chosen:
    // -12 for Helvetica, -15 for Times and -11 for Courier, with 0 for the upright ones. Symbol
    // keeps its name.
    const Case cases[] = {
        {"Arial", "Helvetica", 0},
        {"Arial,Bold", "Helvetica-Bold", 0},
        {"Arial,BoldItalic", "Helvetica-BoldOblique", -12},
        {"Arial-ItalicMT", "Helvetica-Oblique", -12},
        {"TimesNewRoman", "Times-Roman", 0},
        {"TimesNewRomanBoldItalic", "Times-BoldItalic", -15},
        // "Italic" is tested before "Bold" in this family.
        {"TimesNewRomanItalicBold", "Times-Italic", -15},
        {"TimesNewRoman,Bold", "Times-Bold", 0},
        {"CourierNew,Italic", "Courier-Oblique", -11},
        {"CourierNewBold", "Courier-Bold", 0},
        {"Symbol", "Symbol", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baseFont);
        TestDoc doc = FontDoc("<< /Subtype /TrueType /BaseFont /" + std::string(c.baseFont) + " >>");
        OrelFont font("F1", doc.Object(10));
        // The font replaces its baseFont with the mapped name, so code that reads this field later
        // sees Helvetica and not Arial.
        EXPECT_EQ(font.baseFont, c.mapped);
        EXPECT_EQ(font.metrics.italicAngle, c.italicAngle);
    }
}

TEST(OrelFont, StandardMetricsAndType3Defaults)
{
    // One document holds two fonts: object 10 has a standard name and no descriptor, object 11 has
    // neither a name nor a descriptor.
    TestDoc doc = FontDoc("<< /Subtype /Type1 /BaseFont /Courier-BoldOblique >>", {{11, "<< /Subtype /Type3 >>"}});
    OrelFont courier("F1", doc.Object(10));
    EXPECT_EQ(courier.metrics.flags, 115);
    EXPECT_EQ(courier.metrics.boxLeft, -49);
    EXPECT_EQ(courier.metrics.boxTop, 811);
    EXPECT_EQ(courier.metrics.verticalStem, 106);
    // The metrics are filled from the standard font's own values, yet this stays false. Filled
    // metrics are therefore no sign that the file supplied a descriptor.
    EXPECT_FALSE(courier.HasFontDescriptor());

    // With no BaseFont and no descriptor to go by, these values can come only from defaults for
    // such a font, and the name stays empty.
    OrelFont type3("F2", doc.Object(11));
    EXPECT_EQ(type3.metrics.ascent, 718);
    EXPECT_EQ(type3.metrics.flags, 48);
    EXPECT_EQ(type3.metrics.boxBottom, -225);
    EXPECT_EQ(type3.baseFont, "");
}

TEST(OrelFont, DescriptorValues)
{
    struct Case {
        const char* name;
        std::string entries;
        OrelFontMetrics expected;
    };
    // The box arguments run left, top, right, bottom, whereas a PDF box lists left, bottom, right,
    // top. [0 -200 1000 800] is therefore passed as 0, 800, 1000, -200.
    auto metrics = [](double ascent, double stem, double avg, double l, double t, double r, double b) {
        OrelFontMetrics m;
        m.ascent = ascent;
        m.verticalStem = stem;
        m.averageWidth = avg;
        m.boxLeft = l;
        m.boxTop = t;
        m.boxRight = r;
        m.boxBottom = b;
        return m;
    };
    // Box values and Ascent are cut toward zero: -200.7 becomes -200, where rounding down would
    // give -201, and 718.9 becomes 718. StemV keeps its 80.5. AvgWidth counts only as an integer,
    // so 500.0 leaves it at 0. Reversed corners are sorted, and an Ascent of the wrong type reads
    // as 0 without spoiling the box.
    const Case cases[] = {
        {"box in order", "/FontBBox [0 -200 1000 800]", metrics(0, 0, 0, 0, 800, 1000, -200)},
        {"box reversed", "/FontBBox [1000 800 0 -200]", metrics(0, 0, 0, 0, 800, 1000, -200)},
        {"real box cut", "/FontBBox [0.9 -200.7 1000 800]", metrics(0, 0, 0, 0, 800, 1000, -200)},
        {"real AvgWidth is ignored", "/FontBBox [0 0 1 1] /AvgWidth 500.0", metrics(0, 0, 0, 0, 1, 1, 0)},
        {"integer AvgWidth", "/FontBBox [0 0 1 1] /AvgWidth 500", metrics(0, 0, 500, 0, 1, 1, 0)},
        {"StemV keeps its fraction", "/FontBBox [0 0 1 1] /StemV 80.5", metrics(0, 80.5, 0, 0, 1, 1, 0)},
        {"Ascent is cut", "/FontBBox [0 0 1 1] /Ascent 718.9", metrics(718, 0, 0, 0, 1, 1, 0)},
        {"Ascent as a name", "/FontBBox [0 0 1 1] /Ascent /High", metrics(0, 0, 0, 0, 1, 1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // /G is not the name of a standard font, so no standard metrics can stand in for a value
        // that the descriptor fails to deliver.
        TestDoc doc = FontDoc("<< /Subtype /Type1 /BaseFont /G /FontDescriptor << " + c.entries + " >> >>");
        OrelFont font("F1", doc.Object(10));
        // The fields are compared one by one so that a failure names the one that differs; flags
        // and italicAngle are not part of this test.
        const OrelFontMetrics& m = font.metrics;
        EXPECT_EQ(m.ascent, c.expected.ascent);
        EXPECT_EQ(m.verticalStem, c.expected.verticalStem);
        EXPECT_EQ(m.averageWidth, c.expected.averageWidth);
        EXPECT_EQ(m.boxLeft, c.expected.boxLeft);
        EXPECT_EQ(m.boxTop, c.expected.boxTop);
        EXPECT_EQ(m.boxRight, c.expected.boxRight);
        EXPECT_EQ(m.boxBottom, c.expected.boxBottom);
    }
}

TEST(OrelFont, CompositeFontFields)
{
    // The W array mixes both of its forms. "1 [100 200]" lists widths for consecutive CIDs from 1,
    // so 1 gets 100 and 2 gets 200; "5 7 300" gives one width to the whole range 5 to 7. CIDs 3
    // and 4 stay out of the map, leaving them to DW.
    TestDoc doc = FontDoc(
        "<< /Subtype /Type0 /BaseFont /X-Identity-H /Encoding /Identity-H /DescendantFonts [11 0 R] >>",
        {{11, "<< /Subtype /CIDFontType2 /BaseFont /X /DW 500 /FontDescriptor 12 0 R "
              "/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 6 >> /W [1 [100 200] 5 7 300] >>"},
         {12, kDescriptor}});
    OrelFont font("F1", doc.Object(10));
    ASSERT_TRUE(font.descendant);
    EXPECT_EQ(font.encodingName, "Identity-H");
    EXPECT_EQ(font.defaultWidth, 500);  // the descendant's DW, the Type 0 font having none
    // The widths stay with the descendant, so code that looks up a CID in the outer font's map
    // finds nothing there.
    EXPECT_TRUE(font.cidInfoMap.empty());
    const OrelFont& cid = *font.descendant;
    EXPECT_TRUE(cid.IsCIDFont());
    EXPECT_EQ(cid.registry, "Adobe");
    EXPECT_EQ(cid.ordering, "Japan1");
    EXPECT_EQ(cid.supplement, 6);
    const std::map<int, int> expected = {{1, 100}, {2, 200}, {5, 300}, {6, 300}, {7, 300}};
    std::map<int, int> widths;
    for (const auto& [code, info] : cid.cidInfoMap) {
        widths[code] = info.width;
        // 0xFFFF marks an entry that W created: its width is known but no Unicode value is.
        // Readers of the map must tell this mark from a real mapping.
        EXPECT_EQ(info.unicode, 0xFFFF);
    }
    EXPECT_EQ(widths, expected);
    EXPECT_EQ(std::string(font.GetCMapName()), "Identity-H");
}

TEST(OrelFont, WidthArraysIgnoreCIDsAboveTheLimit)
{
    struct Case {
        const char* name;
        const char* w;
        std::size_t entries;
        int highest;
    };
    // CIDs end at 65535, and what lies outside 0 to 65535 is dropped without losing the rest.
    // 65530 to 65535 makes 6 entries; the list starting at 65534 keeps 2 of its 4 widths; -5 to 2
    // keeps 0, 1 and 2. The ranges ending at 2147483647 also need their end cut before counting,
    // as an int counter would overflow in trying to pass it.
    const Case cases[] = {
        {"range past the limit", "[65530 2147483647 7]", 6, 65535},
        {"whole range past it", "[70000 80000 7]", 0, -1},
        {"array past it", "[65534 [1 2 3 4]]", 2, 65535},
        {"negative start", "[-5 2 9]", 3, 2},
        {"huge range from zero", "[0 2147483647 1]", 65536, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDoc doc = FontDoc("<< /Subtype /CIDFontType0 /BaseFont /X /FontDescriptor 11 0 R /W " + std::string(c.w) +
                                  " >>",
                              {{11, kDescriptor}});
        OrelFont font("F1", doc.Object(10));
        EXPECT_EQ(font.cidInfoMap.size(), c.entries);
        // The map is ordered by code, so its last entry is the highest CID. An empty map has no
        // last entry to read, hence the -1.
        EXPECT_EQ(font.cidInfoMap.empty() ? -1 : font.cidInfoMap.rbegin()->first, c.highest);
    }
}

// Copies of a font's two Unicode maps, taken so that they outlive the font. A code with exactly
// one UTF-16 unit belongs in `units`; one with several units or with none belongs in `strings`.
struct Mapped {
    std::map<int, uint16_t> units;
    std::map<int, std::vector<uint16_t>> strings;
};

// Builds font 10 from the given entries with `cmap` as its ToUnicode stream. The entries come
// without the surrounding brackets, as ToUnicode is added behind them. Object 13 is a descendant
// that matters only to entries naming it.
Mapped ReadToUnicodeOf(const std::string& fontEntries, const std::string& cmap)
{
    testsupport::PdfBuilder builder = Objects({{10, "<< " + fontEntries + " /ToUnicode 11 0 R >>"},
                                               {12, kDescriptor},
                                               {13, "<< /Subtype /CIDFontType2 /BaseFont /X /FontDescriptor 12 0 R >>"}});
    builder.Stream(11, "", cmap);
    TestDoc doc(builder);
    OrelFont font("F1", doc.Object(10));
    Mapped mapped;
    for (const auto& [code, info] : font.cidInfoMap)
        mapped.units[code] = info.unicode;
    for (const auto& [code, text] : font.cidStringMap)
        mapped.strings[code] = text.units;
    return mapped;
}

TEST(OrelFont, ToUnicodeSections)
{
    const std::string simple = "/Subtype /Type1 /BaseFont /Helvetica";
    // The Identity-H font shares the ToUnicode reader with the simple one, but sections with CID
    // values are taken for it alone.
    const std::string identity = "/Subtype /Type0 /BaseFont /X /Encoding /Identity-H /DescendantFonts [13 0 R]";
    struct Case {
        const char* name;
        std::string font;
        std::string cmap;
        std::map<int, uint16_t> units;
        std::map<int, std::vector<uint16_t>> strings;
    };
    // An empty destination is stored as an empty string, which differs from a code that is not
    // mapped at all. The range <05> to <07> has an array of two, so code 7 gets nothing. After the
    // stray x the pair for <02> is skipped, while the next section is read as usual. In the
    // Identity-H rows the decimal value lands in the Unicode field and counts up with the code:
    // 0x10 gives 100 and 0x11 gives 101.
    const Case cases[] = {
        {"bfchar", simple, "1 beginbfchar <01> <0041> endbfchar", {{1, 0x41}}, {}},
        {"two units", simple, "1 beginbfchar <02> <00660066> endbfchar", {}, {{2, {0x66, 0x66}}}},
        {"empty destination", simple, "1 beginbfchar <03> <> endbfchar", {}, {{3, {}}}},
        {"bfrange counts up", simple, "1 beginbfrange <20> <22> <0041> endbfrange",
         {{0x20, 0x41}, {0x21, 0x42}, {0x22, 0x43}}, {}},
        // Several units stay whole, the last counting up: a pair past U+FFFF never splits.
        {"bfrange of several units", simple, "1 beginbfrange <20> <21> <00410042> endbfrange", {},
         {{0x20, {0x41, 0x42}}, {0x21, {0x41, 0x43}}}},
        {"bfrange of a surrogate pair", simple, "1 beginbfrange <16> <17> <D835DC34> endbfrange", {},
         {{0x16, {0xD835, 0xDC34}}, {0x17, {0xD835, 0xDC35}}}},
        {"bfrange array", simple, "1 beginbfrange <05> <07> [<0061> <00660069>] endbfrange",
         {{5, 0x61}}, {{6, {0x66, 0x69}}}},
        {"later sections go on", simple,
         "1 beginbfchar <01> <0041> endbfchar 1 beginbfrange <02> <03> <0061> endbfrange",
         {{1, 0x41}, {2, 0x61}, {3, 0x62}}, {}},
        {"a later mapping updates", simple, "2 beginbfchar <01> <0041> <01> <0042> endbfchar", {{1, 0x42}}, {}},
        {"syntax error ends the section only", simple,
         "2 beginbfchar <01> <0041> x <02> <0042> endbfchar 1 beginbfchar <03> <0043> endbfchar",
         {{1, 0x41}, {3, 0x43}}, {}},
        {"cut-off data keeps what was read", simple, "2 beginbfchar <01> <0041> <02> <00", {{1, 0x41}}, {}},
        {"cidrange ignored for simple fonts", simple, "1 begincidrange <10> <11> 100 endcidrange", {}, {}},
        {"cidrange read for Identity-H", identity, "1 begincidrange <10> <11> 100 endcidrange",
         {{0x10, 100}, {0x11, 101}}, {}},
        {"cidrange form with decimal value in bfrange", identity, "1 beginbfrange <10> <10> 7 endbfrange",
         {{0x10, 7}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mapped mapped = ReadToUnicodeOf(c.font, c.cmap);
        // Both maps are compared in full, so a code that lands in the wrong map fails the row even
        // when its value is right.
        EXPECT_EQ(mapped.units, c.units);
        EXPECT_EQ(mapped.strings, c.strings);
    }
}

TEST(OrelFont, ToUnicodeRangesAreCapped)
{
    // The range spans all 32-bit codes, but a single range may add no more than 65536 entries.
    // Without that cap a line of a few bytes would ask for four billion.
    Mapped one = ReadToUnicodeOf("/Subtype /Type1 /BaseFont /Helvetica",
                                 "1 beginbfrange <00000000> <FFFFFFFF> <0041> endbfrange");
    EXPECT_EQ(one.units.size(), 65536u);
    // The counter is written in decimal and read as hex, giving ranges from <10000000> to
    // <49FFFFFF>. They do not overlap and their codes still fit the int keys of the map.
    std::string many = "40 beginbfrange";
    for (int i = 0; i < 40; ++i)
        many += " <" + std::to_string(10 + i) + "000000> <" + std::to_string(10 + i) + "FFFFFF> <0041>";
    Mapped total = ReadToUnicodeOf("/Subtype /Type1 /BaseFont /Helvetica", many + " endbfrange");
    // With just the cap per range, 40 ranges would add 40 * 65536 = 2621440 entries. The total
    // stops at 1048576, which is what 16 full ranges make.
    EXPECT_EQ(total.units.size(), std::size_t{1} << 20);
}

TEST(OrelFont, MapCodesToUnicode)
{
    // The ToUnicode stream hangs on the descendant, not on the Type 0 font. The W entry for CID 9
    // adds a code that has a width but no Unicode value.
    testsupport::PdfBuilder builder = Objects({{10, "<< /Subtype /Type0 /BaseFont /X /Encoding /Identity-H "
                                                     "/DescendantFonts [11 0 R] >>"},
                                               {11, "<< /Subtype /CIDFontType2 /BaseFont /X /FontDescriptor 12 0 R "
                                                     "/W [9 [500]] /ToUnicode 13 0 R >>"},
                                               {12, kDescriptor}});
    builder.Stream(13, "", "2 beginbfchar <41> <0066> <42> <00660069> endbfchar");
    TestDoc doc(builder);
    // The Type 0 font has no maps of its own: its descendant answers.
    OrelFont font("F1", doc.Object(10));

    struct Case {
        const char* name;
        std::vector<uint8_t> codes;
        uint32_t capacity;
        bool twoBytes;
        std::vector<uint8_t> out;
        uint32_t result;
    };
    // Results are in bytes, two for each UTF-16 unit, high byte first. Codes 41, 42 and 43 give 1
    // + 2 + 1 units, so 8 bytes; the unmapped 43 becomes a zero unit. Capacity 0 counts without
    // writing. Capacity 5 has room for two whole units, which cuts the string of 42 after its
    // first unit. Code 9 hands out its 0xFFFF mark. In two-byte reading an odd last byte is taken
    // as a code by itself, so the lone 42 still gives its two units.
    const Case cases[] = {
        {"counting", {0x41, 0x42, 0x43}, 0, false, {}, 8},
        {"one unit, two units, none", {0x41, 0x42, 0x43}, 64, false, {0, 0x66, 0, 0x66, 0, 0x69, 0, 0}, 8},
        {"capacity 5 writes two units", {0x41, 0x42}, 5, false, {0, 0x66, 0, 0x66}, 4},
        {"code from W only", {9}, 64, false, {0xFF, 0xFF}, 2},
        {"two-byte codes", {0, 0x41, 0x42}, 64, true, {0, 0x66, 0, 0x66, 0, 0x69}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The filler differs from the bytes the cases expect, so a position that is counted but
        // not written shows up in the comparison.
        std::vector<uint8_t> out(64, 0xEE);
        const uint32_t n = font.MapCodesToUnicode(c.codes.data(), static_cast<uint32_t>(c.codes.size()), out.data(),
                                                  c.capacity, c.twoBytes);
        EXPECT_EQ(n, c.result);
        if (c.capacity > 0) {
            EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + n), c.out);
        }
    }
    // These lengths are in UTF-16 units, not bytes. A code without a mapping counts as 1, in step
    // with the single zero unit that the conversion writes for it.
    EXPECT_EQ(font.UnicodeLengthOfCode(0x42), 2u);
    EXPECT_EQ(font.UnicodeLengthOfCode(0x41), 1u);
    EXPECT_EQ(font.UnicodeLengthOfCode(0x7F), 1u);
}

TEST(OrelFont, MapCMapCodesToUnicodeWithoutACMap)
{
    // The encoding names a predefined CMap, but the calls below pass null for both pointers that
    // follow the output, so the font has to manage with its own maps.
    testsupport::PdfBuilder builder = Objects({{10, "<< /Subtype /Type0 /BaseFont /X /Encoding /UniJIS-UCS2-H "
                                                     "/DescendantFonts [11 0 R] >>"},
                                               {11, "<< /Subtype /CIDFontType0 /BaseFont /X /FontDescriptor 12 0 R "
                                                     "/ToUnicode 13 0 R >>"},
                                               {12, kDescriptor}});
    builder.Stream(13, "", "2 beginbfchar <0041> <0058> <0042> <00660069> endbfchar");
    TestDoc doc(builder);
    OrelFont font("F1", doc.Object(10));
    // Without a loaded CMap every code keeps its own two bytes, which the maps then look up;
    // a code in neither map is a space.
    const uint8_t codes[] = {0x00, 0x41, 0x00, 0x42, 0x00, 0x43, 0x7F};
    // Both ids must lead to the same result for these codes.
    for (int id : {22, 23}) {
        SCOPED_TRACE(id);
        // A null output pointer asks for the size alone. The argument after it is 0 here and in
        // the writing call too, so it is the pointer that chooses between counting and writing,
        // unlike the capacity in MapCodesToUnicode.
        EXPECT_EQ(font.MapCMapCodesToUnicode(codes, sizeof codes, nullptr, 0, nullptr, id), 10u);
        // The buffer has exactly the size that the counting call returned; the writing call is
        // given no other limit, so the caller has to provide that much.
        std::vector<uint8_t> out(10, 0xEE);
        EXPECT_EQ(font.MapCMapCodesToUnicode(codes, sizeof codes, out.data(), 0, nullptr, id), 10u);
        EXPECT_EQ(out, (std::vector<uint8_t>{0, 0x58, 0, 0x66, 0, 0x69, 0, 0x20, 0, 0x20}));
    }
}

TEST(OrelFont, EmbeddedCMapFillsTheTries)
{
    // Encoding refers to a stream instead of naming a CMap, and ToUnicode sits on the Type 0 font
    // itself. Both are therefore read while the outer font is built.
    testsupport::PdfBuilder builder = Objects({{10, "<< /Subtype /Type0 /BaseFont /X /Encoding 13 0 R "
                                                     "/ToUnicode 14 0 R /DescendantFonts [11 0 R] >>"},
                                               {11, "<< /Subtype /CIDFontType0 /BaseFont /X /FontDescriptor 12 0 R >>"},
                                               {12, kDescriptor}});
    // The code space covers single bytes, so "AB" is split into the two codes 41 and 42 and not
    // read as one code 4142. The range starts at CID 7 and counts up, which gives 7 and 8.
    builder.Stream(13, "/Type /CMap", "1 begincodespacerange <00> <FF> endcodespacerange "
                                      "1 begincidrange <41> <42> 7 endcidrange");
    builder.Stream(14, "", "1 beginbfchar <41> <0058> endbfchar");
    TestDoc doc(builder);
    OrelFont font("F1", doc.Object(10));
    EXPECT_EQ(font.MapCodesToCIDs("AB"), (std::vector<uint16_t>{7, 8}));
    // This lookup goes from the code straight to Unicode through the ToUnicode stream: 41 gives
    // 0058, the letter X, and CID 7 plays no part in it.
    EXPECT_EQ(font.MapCodesToUnicodeByTrie("A"), u"X");
    // The ToUnicode stream went to the trie, not to the font's own maps.
    EXPECT_TRUE(font.cidInfoMap.empty());
}

} // namespace
