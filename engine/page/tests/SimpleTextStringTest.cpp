// One string in a simple font as text showing decodes it: ToUnicode for fonts without
// Differences, with each byte's width shared over its units and hexadecimal strings read as
// two-byte codes (not for TrueType), the codes the map lacks through the encoding; codes per
// byte or per unit; other fonts through the simple-font decoder.
#include "engine/page/cmap/CMapCache.h"
#include "engine/page/font/FontTextInfo.h"
#include "engine/page/font/OrelFont.h"
#include "engine/page/tests/FontTestDoc.h"
#include "engine/page/text/GlyphNameTable.h"
#include "engine/page/text/SimpleTextString.h"

#include <gtest/gtest.h>

namespace {

using namespace font_test;
using namespace std::string_literals;

// Code 41 gives two units ("fi"), 42 one (a bullet) and 43 three ("ABC"). Code 44, the letter D,
// is left out on purpose: it is the code the map lacks in the rows below.
const std::string kCMap = "begincmap 1 begincodespacerange <00> <FF> endcodespacerange "
                          "3 beginbfchar <41> <00660069> <42> <2022> <43> <004100420043> endbfchar endcmap";

TEST(SimpleTextString, Decoding)
{
    // `widths` and `codes` have one entry per UTF-16 unit of `text`, not per byte. `flags` comes
    // last with a default of 32, the PDF flag for a nonsymbolic font, so that a row may leave it
    // out; the symbolic row gives 4.
    struct Case {
        const char* name;
        const char* subtype;
        const char* encoding;
        std::string bytes;
        bool fromHex;
        std::u16string text;
        std::vector<int> widths;
        std::vector<uint16_t> codes;
        int flags = 32;
    };
    // Widths start at code 65, so A has 600, B and C 500 and D 400. Two units of A get 300 each;
    // 500 over three units is 166 with 2 left, which go to the last two. A character beyond U+FFFF
    // takes two units, so D's 400 becomes 200 and 200. The strings with a zero byte need the `s`
    // suffix, or they would end at that byte.
    const Case cases[] = {
        {"two units share a width", "Type1", "", "A", false, u"fi", {300, 300}, {u'f', u'i'}},
        {"remainder to the later units", "Type1", "", "C", false, u"ABC", {166, 167, 167}, {u'A', u'B', u'C'}},
        {"one unit per byte: codes are the bytes", "Type1", "", "BD", false, u"\u2022D", {500, 400}, {0x42, 0x44}},
        {"symbolic: a code the map lacks reads through the encoding", "Type1", "", "DBD", false, u"D\u2022D",
         {400, 500, 400}, {0x44, 0x42, 0x44}, 4},
        {"a code the map lacks beside one of two units", "Type1", "", "AD", false, u"fiD", {300, 300, 400},
         {u'f', u'i', u'D'}},
        {"hexadecimal: two-byte codes", "Type1", "", "\x00\x42"s, true, u"\u2022", {0}, {0x2022}},
        {"hexadecimal TrueType: one-byte codes", "TrueType", "", "\x00\x42"s, true, u"\uFFFF\u2022", {0, 500},
         {0x00, 0x42}},
        {"hexadecimal giving only zeros: again as bytes", "Type1", "", "AB", true, u"fi\u2022", {300, 300, 500},
         {u'f', u'i', 0x2022}},
        {"Differences: an unmapped code takes its glyph name", "Type1", "/Encoding << /Differences [68 /bullet] >>",
         "D", false, u"\u2022", {400}, {0x44}},
        {"Differences: a uni name", "Type1", "/Encoding << /Differences [68 /uni0411] >>", "D", false, u"\u0411",
         {400}, {0x44}},
        {"Differences: a numbered name of the published list", "Type1",
         "/Encoding << /Differences [68 /afii10018] >>", "D", false, u"\u0411", {400}, {0x44}},
        {"Differences: a u name past its suffix", "Type1", "/Encoding << /Differences [68 /u1D44E.st] >>", "D",
         false, u"\U0001D44E", {200, 200}, {0xD835, 0xDC4E}},
        {"Differences: a list name past its suffix", "Type1", "/Encoding << /Differences [68 /bullet.alt] >>",
         "D", false, u"\u2022", {400}, {0x44}},
        {"Differences: a numbered name among named glyphs keeps the base name", "Type1",
         "/Encoding << /Differences [66 /uni0411 /afii10018 /C0065] >>", "D", false, u"D", {400}, {0x44}},
        {"Differences: the map still answers its codes", "Type1", "/Encoding << /Differences [66 /uni0411] >>",
         "B", false, u"\u2022", {500}, {0x42}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Object 10 is the font, 11 its descriptor and 12 the ToUnicode stream. The stream has to
        // be in the builder before the document is made from it.
        testsupport::PdfBuilder builder = Objects(
            {{10, std::string("<< /Subtype /") + c.subtype + " /BaseFont /Arial " + c.encoding +
                      " /FirstChar 65 /LastChar 68 /Widths [600 500 500 400] /FontDescriptor 11 0 R "
                      "/ToUnicode 12 0 R >>"},
             {11, "<< /Flags " + std::to_string(c.flags) + " /FontBBox [0 -200 1000 800] >>"}});
        builder.Stream(12, "", kCMap);
        TestDoc doc(builder);
        OrelFont font("F1", doc.Object(10));
        CMapCache cmaps("");
        FontTextInfoList list(GlyphNameToUnicode);
        FontTextInfo* info = list.Add(font, cmaps);
        // This must be an ASSERT, because the pointer is dereferenced in the next call.
        ASSERT_NE(info, nullptr);
        DecodedString d = DecodeSimpleTextString(c.bytes, c.fromHex, *info, font);
        EXPECT_EQ(d.text, c.text);
        std::vector<int> widths;
        for (const GlyphMetrics& m : d.metrics)
            widths.push_back(m.width);
        // Comparing whole vectors checks the number of entries too, so a missing or surplus width
        // for a unit fails.
        EXPECT_EQ(widths, c.widths);
        EXPECT_EQ(d.codes, c.codes);
    }
}

}  // namespace
