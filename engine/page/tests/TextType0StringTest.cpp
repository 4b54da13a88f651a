// One string in a Type 0 font as text showing decodes it: text through the font's Unicode maps
// by the predefined CMap (Identity-H maps two-byte codes to themselves even without its file)
// or through the embedded tries; metric records by CID, a code of several units splitting its
// width, the default record for CIDs beyond the W table; codes per byte or per unit.
#include "engine/page/cmap/CMapCache.h"
#include "engine/page/font/FontTextInfo.h"
#include "engine/page/font/OrelFont.h"
#include "engine/page/tests/FontTestDoc.h"
#include "engine/page/text/GlyphNameTable.h"
#include "engine/page/text/ShowText.h"

#include <gtest/gtest.h>

namespace {

using namespace font_test;
using namespace std::string_literals;

// These are the widths the cases below count on. The array after 65 gives CID 65 width 601 and CID
// 66 width 500, CID 200 gets 300, and other CIDs fall back to /DW 900. Because 601 is odd,
// splitting it in two leaves one over.
const std::string kDescendant = "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Ming "
                                "/FontDescriptor << /Flags 4 /FontBBox [0 -120 1000 880] /Ascent 880 >> "
                                "/DW 900 /W [65 [601 500] 200 [300]] >>]";

struct Decoded {
    std::u16string text;
    std::vector<int> widths;
    std::vector<uint16_t> codes;
};

Decoded Decode(const std::string& encoding, const std::string& toUnicode, const std::string& bytes)
{
    // The encoding is pasted in unquoted, so a caller may pass a name such as /Identity-H or a
    // reference to stream 13.
    std::vector<std::pair<int, std::string>> objects = {
        {10, "<< /Subtype /Type0 /BaseFont /Ming /Encoding " + encoding + " /ToUnicode 12 0 R " + kDescendant +
                 " >>"}};
    testsupport::PdfBuilder builder = Objects(objects);
    builder.Stream(12, "", toUnicode);
    // Stream 13 is written for every case but used just when the encoding refers to it. Its range
    // starts at CID 65, so byte 0x41 gives CID 65 and 0x42 gives CID 66, the same /W entries that
    // two-byte Identity-H codes reach.
    builder.Stream(13, "", "begincmap 1 begincodespacerange <00> <FF> endcodespacerange "
                           "1 begincidrange <41> <42> 65 endcidrange endcmap");
    TestDoc doc(builder);
    OrelFont font("F1", doc.Object(10));
    CMapCache cmaps("");
    FontTextInfoList list(GlyphNameToUnicode);
    FontTextInfo* info = list.Add(font, cmaps);
    Decoded out;
    // ASSERT macros need a function returning void, so the failure is recorded by hand and an
    // empty result returned.
    if (!info) {
        ADD_FAILURE() << "no summary";
        return out;
    }
    Type0Streams streams;
    // This is an exact text match, so another spelling of the reference would leave the flag false
    // although the font uses the stream.
    streams.encodingIsStream = encoding == "13 0 R";
    streams.toUnicodeIsStream = true;
    const DecodedString s = DecodeTextString(bytes, true, *info, font, streams, cmaps);
    out.text = s.text;
    for (const GlyphMetrics& m : s.metrics)
        out.widths.push_back(m.width);
    out.codes = s.codes;
    return out;
}

TEST(TextType0String, Decoding)
{
    const std::string identityMap = "begincmap 1 begincodespacerange <0000> <FFFF> endcodespacerange "
                                    "3 beginbfchar <0041> <00660066> <0042> <4E00> <00C8> <0000> endbfchar endcmap";
    const std::string byteMap = "begincmap 1 begincodespacerange <00> <FF> endcodespacerange "
                                "2 beginbfchar <41> <00660066> <42> <0000> endbfchar endcmap";
    struct Case {
        const char* name;
        std::string encoding;
        std::string toUnicode;
        std::string bytes;
        std::u16string text;
        std::vector<int> widths;
        std::vector<uint16_t> codes;
    };
    // Byte strings with zero bytes need the s suffix, or they would end at the first zero. In the
    // first case 601 splits into 301 and 300. In the last, two codes give three units of text: the
    // widths stay whole at 601 and 500, and the third unit gets 0.
    const Case cases[] = {
        {"a code of two units splits its width, the first unit taking the rest", "/Identity-H", identityMap,
         "\x00\x41\x00\x42"s, u"ff\u4E00", {301, 300, 500}, {u'f', u'f', 0x4E00}},
        {"a CID beyond the W table takes the default record", "/Identity-H", identityMap, "\x01\x00"s, u" ", {900},
         {0x20}},
        {"a unit 0 becomes the byte at its index, or a space", "/Identity-H", identityMap, "\x00\xC8"s, u" ",
         {300}, {0x20}},
        {"embedded CMaps: text through the ToUnicode trie, widths by CID", "13 0 R", byteMap, "AB", u"ff ",
         {601, 500, 0}, {u'f', u'f', u' '}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = Decode(c.encoding, c.toUnicode, c.bytes);
        EXPECT_EQ(d.text, c.text);
        EXPECT_EQ(d.widths, c.widths);
        EXPECT_EQ(d.codes, c.codes);
    }
}

} // namespace
