// Simple-font text decoding: the nonsymbolic, Euro and symbolic rules, ToUnicode units sharing
// a code's width, line breaks, built-in widths through StandardEncoding, the producer platform
// of symbolic fonts, Type 3 widths; the glyph-name table and the code-unit classes.
#include "engine/page/cmap/CMapCache.h"
#include "engine/page/font/FontTextInfo.h"
#include "engine/page/font/OrelFont.h"
#include "engine/page/tests/FontTestDoc.h"
#include "engine/page/text/CodeUnitClasses.h"
#include "engine/page/text/GlyphNameTable.h"
#include "engine/page/text/SimpleFontDecoder.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace font_test;

// In a PDF font descriptor, Flags 32 is the nonsymbolic bit and Flags 4, used by kSymbolic below,
// is the symbolic bit. The two dictionaries differ in nothing else, so a test that swaps them
// changes only the rule under which the font is read.
const char* kNonsymbolic = "<< /Flags 32 /FontBBox [0 -200 1000 800] >>";
const char* kSymbolic = "<< /Flags 4 /FontBBox [0 -200 1000 800] >>";

// Holds what a test can still inspect after Decode has torn down its document, font and list.
// widths runs parallel to text, with one entry for each UTF-16 unit rather than for each input
// byte.
struct Decoded {
    std::u16string text;
    std::vector<int> widths;
    FontTextInfo info;
};

// Decodes `bytes` in the font of object 10; `tweak` may change the summary first.
Decoded Decode(const std::string& dict, std::vector<std::pair<int, std::string>> more, const std::string& bytes,
               const std::function<void(FontTextInfo&)>& tweak = {}, const std::string& toUnicode = "")
{
    // The caller's objects come first, by convention a font descriptor as object 11. The font
    // dictionary always becomes object 10 and the ToUnicode stream object 12, so the references
    // written in dict have to use these numbers.
    testsupport::PdfBuilder builder = Objects(more);
    builder.Object(10, dict);
    if (!toUnicode.empty())
        builder.Stream(12, "", toUnicode);
    TestDoc doc(builder);
    OrelFont font("F1", doc.Object(10));
    CMapCache cmaps("");
    FontTextInfoList list(GlyphNameToUnicode, TextGlyphNameToUnicode);
    FontTextInfo* info = list.Add(font, cmaps);
    // A fatal ASSERT needs a function that returns void, so a missing summary is recorded here and
    // an empty result is returned just below.
    EXPECT_NE(info, nullptr);
    Decoded out;
    if (!info)
        return out;
    // The change has to come after Add has filled the summary and before the decoder reads it.
    // This lets a test set values, such as the producer platform, that its small document does not
    // supply.
    if (tweak)
        tweak(*info);
    std::vector<GlyphMetrics> metrics;
    DecodeSimpleFontText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out.text, *info, metrics, font,
                         false);
    // Each unit of text must have exactly one metrics record, even where a code yields two units
    // or none.
    EXPECT_EQ(metrics.size(), out.text.size());
    for (const GlyphMetrics& m : metrics)
        out.widths.push_back(m.width);
    out.info = *info;
    // The list goes out of scope on return while the copied summary lives on, so the copy must not
    // keep a link to another entry.
    out.info.next = nullptr;
    return out;
}

// Each code c has the width 1000 + c, so an expected width also tells which code it came from:
// 1097 can only be code 97, the letter a.
const std::string kWinAnsiTrueType = "<< /Subtype /TrueType /BaseFont /Arial /Encoding /WinAnsiEncoding "
                                     "/FirstChar 0 /LastChar 255 /Widths [" +
                                     [] {
                                         std::string w;
                                         // FirstChar 0 and LastChar 255 call for 256 widths, and
                                         // the loop writes exactly that many.
                                         for (int i = 0; i < 256; ++i)
                                             w += std::to_string(1000 + i) + " ";
                                         return w;
                                     }() +
                                     "] /FontDescriptor 11 0 R >>";

TEST(TextDecoding, NonsymbolicFonts)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string text;
        std::vector<int> widths;
    };
    // Text and width are checked apart because a replaced character keeps the width of its
    // original code. In "a\nb" the line feed reads as a space but has 1010 (1000 + 10), not the
    // 1032 of a real space. Breaks at the end leave neither text nor width: "ab\r\n\n" gives two
    // records from five bytes. A code without a value still gives a unit, U+FFFF, with its own
    // width 1001.
    const Case cases[] = {
        {"accented letter", "\xE9", u"\u00E9", {1000 + 0xE9}},
        {"WinAnsi bullet", "\x95", u"\u2022", {1000 + 0x95}},
        {"inner line feed becomes a space", "a\nb", u"a b", {1097, 1010, 1098}},
        {"trailing breaks are cut", "ab\r\n\n", u"ab", {1097, 1098}},
        {"carriage return inside", "a\rb\r", u"a b", {1097, 1013, 1098}},
        {"tab keeps its value", "\t", u"\t", {1009}},
        {".notdef without a value", "\x01", u"\uFFFF", {1001}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = Decode(kWinAnsiTrueType, {{11, kNonsymbolic}}, c.bytes);
        EXPECT_EQ(d.text, c.text);
        EXPECT_EQ(d.widths, c.widths);
    }
}

TEST(TextDecoding, BuiltInWidthsGoThroughStandardEncoding)
{
    // Helvetica without Widths: quoteright sits at 0x27 of StandardEncoding; eacute is not there.
    Decoded d = Decode("<< /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>", {}, "\x92\xE9");
    // This has to be fatal, since the checks below index widths[0] and widths[1].
    ASSERT_EQ(d.text, u"\u2019\u00E9");
    ASSERT_TRUE(d.info.flags & FontTextInfo::kNoWidthsFlag);
    // Code 0x92 is quoteright in WinAnsiEncoding, and the width is read at 0x27, where
    // StandardEncoding has the same glyph.
    EXPECT_EQ(d.widths[0], d.info.widths[0x27]);
    // Keeps the check above meaningful: if both slots held the same width, a decoder that looked
    // up 0x92 directly would pass too.
    EXPECT_NE(d.info.widths[0x27], d.info.widths[0x92]);
    // With no StandardEncoding code for eacute, the average width stands in, cut to a whole number
    // by the cast.
    EXPECT_EQ(d.widths[1], static_cast<int>(d.info.averageWidth));

    // A subset font keeps the width of its own code.
    d = Decode("<< /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>", {}, "\x92",
               [](FontTextInfo& info) { info.hasSubsetTag = true; });
    // Same byte and font as before, but with hasSubsetTag set the detour through 0x27 is not
    // taken.
    EXPECT_EQ(d.widths[0], d.info.widths[0x92]);
}

TEST(TextDecoding, ToUnicodeUnitsShareTheWidth)
{
    // Each group of four hex digits is one UTF-16 unit, so code 0x41 maps to 0066 0069, the two
    // letters f and i. Code 0x43 is left out on purpose, to show the fallback to the encoding, and
    // 0x44 has an empty destination.
    const std::string cmap = "begincmap 1 begincodespacerange <00> <FF> endcodespacerange "
                             "3 beginbfchar <41> <00660069> <42> <2022> <44> <> endbfchar endcmap";
    const std::string dict = "<< /Subtype /TrueType /BaseFont /Arial /Encoding /WinAnsiEncoding /FirstChar 65 "
                             "/LastChar 67 /Widths [600 500 400] /FontDescriptor 11 0 R /ToUnicode 12 0 R >>";
    struct Case {
        const char* name;
        const char* descriptor;
        std::string bytes;
        std::u16string text;
        std::vector<int> widths;
    };
    // The width of a code is split evenly over its units: A is 600 wide and gives two units of
    // 300, while B gives one unit with the full 500. D vanishes altogether, so "DB" leaves only
    // the record of B.
    const Case cases[] = {
        {"two units", kNonsymbolic, "A", u"fi", {300, 300}},
        {"one unit", kNonsymbolic, "B", u"\u2022", {500}},
        {"unmapped code: its glyph name", kNonsymbolic, "C", u"C", {400}},
        {"empty destination: no unit, no record", kNonsymbolic, "DB", u"\u2022", {500}},
        // A subset with an encoding of its own: the ToUnicode map says what its codes are.
        {"symbolic without Differences", kSymbolic, "AB", u"fi\u2022", {300, 300, 500}},
        {"symbolic, empty destination", kSymbolic, "DB", u"\u2022", {500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty braces stand for no tweak; they are needed to reach the last parameter, the
        // ToUnicode stream.
        Decoded d = Decode(dict, {{11, c.descriptor}}, c.bytes, {}, cmap);
        EXPECT_EQ(d.text, c.text);
        EXPECT_EQ(d.widths, c.widths);
    }
}

// One summary read with and without its ToUnicode map, in turns: what the encoding alone gave
// a code never answers for the map, nor the map for the encoding. Both the nonsymbolic and the
// symbolic rules keep what a code read as.
TEST(TextDecoding, ACodeReadsTheSameEachTimeInEachWay)
{
    const std::string cmap = "begincmap 1 begincodespacerange <00> <FF> endcodespacerange "
                             "3 beginbfchar <41> <00660069> <42> <2022> <44> <> endbfchar endcmap";
    for (const char* descriptor : {kNonsymbolic, kSymbolic}) {
        SCOPED_TRACE(descriptor);
        testsupport::PdfBuilder builder = Objects({{11, descriptor}});
        builder.Object(10, "<< /Subtype /TrueType /BaseFont /Arial /Encoding /WinAnsiEncoding /FirstChar 65 "
                           "/LastChar 67 /Widths [600 500 400] /FontDescriptor 11 0 R /ToUnicode 12 0 R >>");
        builder.Stream(12, "", cmap);
        TestDoc doc(builder);
        OrelFont font("F1", doc.Object(10));
        CMapCache cmaps("");
        FontTextInfoList list(GlyphNameToUnicode, TextGlyphNameToUnicode);
        // Add is called once for each descriptor and all steps share this summary, so a reading
        // kept from one step would show up in the next if the two ways were mixed.
        const FontTextInfo* info = list.Add(font, cmaps);
        ASSERT_NE(info, nullptr);
        // Without the map, D reads as its letter and has width 0, because code 68 lies past
        // LastChar 67. With the map, C has no entry and still reads through the encoding at 400.
        // The order false, true, false, true makes each way run again after the other has been
        // used.
        struct Step {
            bool useToUnicode;
            std::u16string text;
            std::vector<int> widths;
        };
        // D maps to nothing, so through the map it leaves no unit and no record.
        const Step steps[] = {
            {false, u"ABCDAB", {600, 500, 400, 0, 600, 500}},
            {true, u"fi\u2022Cfi\u2022", {300, 300, 500, 400, 300, 300, 500}},
            {false, u"ABCDAB", {600, 500, 400, 0, 600, 500}},
            {true, u"fi\u2022Cfi\u2022", {300, 300, 500, 400, 300, 300, 500}},
        };
        // A and B occur twice, so a code is also read again within a single call.
        const std::string bytes = "ABCDAB";
        for (std::size_t i = 0; i < std::size(steps); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            // Text and metrics start empty in each step; only the summary carries over.
            std::u16string text;
            std::vector<GlyphMetrics> metrics;
            DecodeSimpleFontText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), text, *info, metrics,
                                 font, false, steps[i].useToUnicode);
            std::vector<int> widths;
            for (const GlyphMetrics& m : metrics)
                widths.push_back(m.width);
            EXPECT_EQ(text, steps[i].text);
            EXPECT_EQ(widths, steps[i].widths);
        }
    }
}

TEST(TextDecoding, EuroFonts)
{
    const std::string dict = "<< /Subtype /TrueType /BaseFont /ABCDEF+EuroSans /FirstChar 32 /LastChar 32 "
                             "/Widths [250] /FontDescriptor 11 0 R >>";
    Decoded d = Decode(dict, {{11, kSymbolic}}, "a b");
    // Both letters read as the Euro sign U+20AC, while the space between them stays a space.
    EXPECT_EQ(d.text, u"\u20AC \u20AC");
    // Index 1 is the space, code 32, the one code covered by Widths.
    EXPECT_EQ(d.widths[1], 250);
}

TEST(TextDecoding, SymbolicFonts)
{
    struct Case {
        const char* name;
        std::string dict;
        std::string bytes;
        std::function<void(FontTextInfo&)> tweak;
        std::u16string text;
    };
    const std::string symbolicTrueType =
        "<< /Subtype /TrueType /BaseFont /Pi /FirstChar 0 /LastChar 0 /Widths [1] /FontDescriptor 11 0 R >>";
    // Builds a tweak that stores p in the summary. The cases below use 1 for Windows, 2 for
    // Macintosh and 3 for Solaris.
    auto platform = [](int p) { return [p](FontTextInfo& info) { info.producerPlatform = p; }; };
    // The bytes are picked so that the tables disagree. 0x8E is eacute in MacRomanEncoding but
    // Zcaron in WinAnsiEncoding, so the result U+017D shows that Symbol did not follow platform 2.
    // Likewise 0x27 is quoteright only in StandardEncoding. Code 1 has no glyph name: it gives
    // U+FFFF with no platform set and its own value under Windows. Unlike in nonsymbolic fonts, a
    // line feed at the end is kept.
    const Case cases[] = {
        {"Symbol keeps the Latin meaning", "<< /Subtype /Type1 /BaseFont /Symbol >>", "a", {}, u"a"},
        {"Symbol ignores the platform", "<< /Subtype /Type1 /BaseFont /Symbol >>", "a\x8E", platform(2), u"a\u017D"},
        {"no platform: WinAnsi names", symbolicTrueType, "\xE9\x01", {}, u"\u00E9\uFFFF"},
        {"Macintosh platform", symbolicTrueType, "\x8E", platform(2), u"\u00E9"},
        {"Windows platform, no name: the code", symbolicTrueType, "\x01", platform(1), u"\u0001"},
        {"Solaris platform: StandardEncoding", symbolicTrueType, "\x27", platform(3), u"\u2019"},
        {"line breaks stay", symbolicTrueType, "a\n", platform(1), u"a\u000A"},
        {"Differences", "<< /Subtype /TrueType /BaseFont /Pi /Encoding << /Differences [65 /bullet] >> "
                        "/FirstChar 0 /LastChar 0 /Widths [1] /FontDescriptor 11 0 R >>",
         "A", {}, u"\u2022"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = Decode(c.dict, {{11, kSymbolic}}, c.bytes, c.tweak);
        // Makes sure the font really took the symbolic rules; otherwise a matching text would
        // prove nothing about them.
        ASSERT_EQ(d.info.nonsymbolic, 0);
        EXPECT_EQ(d.text, c.text);
    }
}

// The codes a Differences array leaves alone read through the table BaseEncoding names; without
// one, WinAnsiEncoding (on a Macintosh producer's documents, MacRomanEncoding) stands in.
TEST(TextDecoding, DifferencesOverTheBaseEncoding)
{
    struct Case {
        const char* base;
        std::string bytes;
        std::u16string text;
    };
    // The final "A" is a literal of its own because a hex escape takes in every hex digit that
    // follows, so "\xA5A" would be read as one number. Code 65 is Aring in each case, which shows
    // that Differences wins over the base table. Byte 0xD0 tells the tables apart: an en dash in
    // MacRomanEncoding, Eth in WinAnsiEncoding. An unknown base name gives the same reading as no
    // base at all.
    const Case cases[] = {
        {"/BaseEncoding /MacRomanEncoding", "\xD0\xDE\xDF\xA5" "A", u"\u2013\uFB01\uFB02\u2022\u00C5"},
        {"/BaseEncoding /StandardEncoding", "\x27\x60\xAE" "A", u"\u2019\u2018\uFB01\u00C5"},
        {"/BaseEncoding /WinAnsiEncoding", "\xD0\x95" "A", u"\u00D0\u2022\u00C5"},
        {"", "\xD0\x95" "A", u"\u00D0\u2022\u00C5"},
        {"/BaseEncoding /NoSuchEncoding", "\xD0" "A", u"\u00D0\u00C5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        const std::string dict = std::string("<< /Subtype /Type1 /BaseFont /Times-Roman /Encoding << ") + c.base +
                                 " /Differences [65 /Aring] >> /FontDescriptor 11 0 R >>";
        EXPECT_EQ(Decode(dict, {{11, kNonsymbolic}}, c.bytes).text, c.text);
    }
}

// A glyph name that reads as several units shares its code's width over them, each time the
// code is shown, among codes of one unit.
TEST(TextDecoding, GlyphNamesOfSeveralUnitsShareTheWidth)
{
    // The name uni00660069 holds two groups of four digits, 0066 and 0069, and so reads as f and
    // i; uni00660066 reads as two f.
    const std::string dict = "<< /Subtype /TrueType /BaseFont /Pi /Encoding << /Differences [65 /uni00660069 /uni00660066 "
                             "/bullet] >> /FirstChar 65 /LastChar 67 /Widths [600 500 400] /FontDescriptor 11 0 R >>";
    for (const char* descriptor : {kNonsymbolic, kSymbolic}) {
        SCOPED_TRACE(descriptor);
        Decoded d = Decode(dict, {{11, descriptor}}, "ABCAB");
        EXPECT_EQ(d.text, u"fiff\u2022fiff");
        // Five codes give nine units: 600 is split into 300 and 300, 500 into 250 and 250, and the
        // bullet keeps its whole 400. The second A and B must split the same way as the first.
        EXPECT_EQ(d.widths, (std::vector<int>{300, 300, 250, 250, 400, 300, 300, 250, 250}));
    }
}

TEST(TextDecoding, Type3WidthsInTheSymbolicBranch)
{
    const std::string dict = "<< /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 1000 1000] "
                             "/FirstChar 65 /LastChar 65 /Widths [500] /Encoding << /Differences [65 /a] >> "
                             "/CharProcs << >> /Resources << >> >>";
    Decoded d = Decode(dict, {}, "A", [](FontTextInfo& info) {
        info.nonsymbolic = 0;
        // Set apart from the 500 in the Widths array so that the result shows its source. The
        // expected 777 also shows that the fraction is dropped, not rounded to 778.
        info.type3Widths['A'] = 777.9;
    });
    EXPECT_EQ(d.text, u"a");
    EXPECT_EQ(d.widths, std::vector<int>{777});
}

// TeX's Type 3 fonts name their glyphs a32 to a255; only a dingbats font reads such names as dingbats.
TEST(TextDecoding, DingbatNamesOnlyInDingbatsFonts)
{
    const std::string type3 = "<< /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 1000 1000] "
                              "/FirstChar 65 /LastChar 66 /Widths [500 500] /Encoding << /Differences [65 /a65 /a1] >> "
                              "/CharProcs << >> /Resources << >> >>";
    // The name a1 sits at code 66 and reads as B, so the text follows the code and not the dingbat
    // U+2701 that the same name gives in ZapfDingbats below.
    EXPECT_EQ(Decode(type3, {}, "AB", [](FontTextInfo& info) { info.nonsymbolic = 0; }).text, u"AB");
    const std::string dingbats = "<< /Subtype /Type1 /BaseFont /ZapfDingbats /Encoding << /Differences [65 /a1] >> >>";
    EXPECT_EQ(Decode(dingbats, {}, "A").text, u"\u2701");
}

TEST(TextDecoding, GlyphNames)
{
    struct Case {
        const char* name;
        int unicode;
    };
    // The lookup returns -1 for a name it has no value for, including the empty name and .notdef.
    // The uni20AC form also gives -1 here, although the decoder does read names of that form in
    // the test above. Ligature names give a single code point: fi is U+FB01, not two letters.
    const Case cases[] = {
        {"a", 0x61},         {"A", 0x41},        {"aacute", 0xE1},     {"bullet", 0x2022}, {"fi", 0xFB01},
        {"alpha", 0x3B1},    {"Omega", 0x3A9},   {"mu", 0xB5},         {"Euro", 0x20AC},   {"euro", 0x20AC},
        {"a1", 0x2701},      {"a109", 0x2660},   {"a191", 0x27BE},     {"Asmall", 0xF761}, {"onesuperior", 0xB9},
        {"uni20AC", -1},     {"afii10017", 0x410}, {".notdef", -1},    {"nosuchname", -1}, {"", -1},
        {"afii10018", 0x411}, {"Bscript", 0x212C}, {"a206", 0x2770},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GlyphNameToUnicode(c.name), c.unicode);
    }
    EXPECT_EQ(GlyphNameToUnicode(nullptr), -1);
    // The hash starts at 0 and, as these values show, multiplies by 16 before adding the next
    // character: "ab" gives 0x61 * 16 + 0x62 = 0x610 + 0x62 = 0x672.
    EXPECT_EQ(GlyphNameHash(""), 0u);
    EXPECT_EQ(GlyphNameHash("a"), 0x61u);
    EXPECT_EQ(GlyphNameHash("ab"), 0x672u);
}

TEST(TextDecoding, StandardCodeOfGlyph)
{
    // The encoding numbers used are 0 for MacRomanEncoding, 2 for WinAnsiEncoding and 3 for
    // StandardEncoding. A result of 256 lies just past the last one-byte code, so it cannot be
    // mistaken for a real position.
    struct Case {
        int code;
        int encoding;
        int expected;
    };
    const Case cases[] = {
        {0x92, 2, 0x27},   // WinAnsi quoteright
        {0xE9, 2, 256},    // eacute: not in StandardEncoding
        {0x00, 2, 0},      // .notdef
        {0x41, 3, 0x41},   // StandardEncoding itself
        {0x300, 3, 0x300}, // answered at once
        {0xD5, 0, 0x27},   // MacRoman quoteright
        {0xA5, 7, 0xA5},   // other values read StandardEncoding
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(StandardCodeOfGlyph(c.code, c.encoding), c.expected);
    }
}

TEST(TextDecoding, CodeUnitClasses)
{
    struct Case {
        char16_t unit;
        bool cjk, compatibility, letterlike, cyrillic;
    };
    // The values sit at the edges of the ranges, mostly with a neighbour just outside: 0x2FFF is
    // out and 0x3000 is in, 0xFAFF is in and 0xFB00 is out. The compatibility forms 0xFE30 to
    // 0xFE4F count as CJK as well, so both flags are set there. The Cyrillic class starts at
    // 0x0401, not 0x0400, and ends at 0x04F9.
    const Case cases[] = {
        {0x2FFF, false, false, false, false}, {0x3000, true, false, false, false}, {0xFAFF, true, false, false, false},
        {0xFB00, false, false, false, false}, {0xFE30, true, true, false, false},  {0xFE4F, true, true, false, false},
        {0xFE50, false, false, false, false}, {0xFF5F, false, false, false, false}, {0xFF60, true, false, false, false},
        {0xFFEF, true, false, false, false},  {0xFFF0, false, false, false, false}, {0x2100, false, false, true, false},
        {0x214F, false, false, true, false},  {0x2150, false, false, false, false}, {0x0400, false, false, false, false},
        {0x0401, false, false, false, true},  {0x04F9, false, false, false, true},  {0x04FA, false, false, false, false},
    };
    for (const Case& c : cases) {
        // The cast makes the trace print a decimal number, such as 12288 for 0x3000, because a
        // narrow stream does not print char16_t as text.
        SCOPED_TRACE(static_cast<int>(c.unit));
        EXPECT_EQ(IsCJKCodeUnit(c.unit), c.cjk);
        EXPECT_EQ(IsCJKCompatibilityForm(c.unit), c.compatibility);
        EXPECT_EQ(IsLetterlikeSymbol(c.unit), c.letterlike);
        EXPECT_EQ(IsCyrillicCodeUnit(c.unit), c.cyrillic);
        // The unit under test comes second, so the scan has to go past a plain letter to find it;
        // the closing 0 ends the string.
        const char16_t text[] = {u'a', c.unit, 0};
        EXPECT_EQ(ContainsCJK(text), c.cjk);
        EXPECT_EQ(ContainsCJKCompatibilityForm(text), c.compatibility);
    }
    // A null pointer counts as text without CJK, the same as an empty string.
    EXPECT_FALSE(ContainsCJK(nullptr));
    EXPECT_FALSE(ContainsCJK(u""));
    uint16_t unit = 0x1234;
    // The swap happens in place: the high byte 0x12 and the low byte 0x34 change places.
    SwapBytes16(unit);
    EXPECT_EQ(unit, 0x3412);
}

}  // namespace
