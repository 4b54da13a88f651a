// Built-in encodings of embedded font programs: the vector of a Type 1 program's clear text, and
// each code's glyph name in a compact program through its encoding (codes or ranges, with
// supplements) and charset, with the text a symbolic font without an Encoding entry shows.
#include "engine/page/cmap/CMapCache.h"
#include "engine/page/font/CffBuiltinEncoding.h"
#include "engine/page/font/FontTextInfo.h"
#include "engine/page/font/OrelFont.h"
#include "engine/page/font/Type1BuiltinEncoding.h"
#include "engine/page/tests/FontTestDoc.h"
#include "engine/page/text/GlyphNameTable.h"
#include "engine/page/text/SimpleTextString.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(Type1BuiltinEncoding, ReadsTheVectorOfTheClearText)
{
    struct Case {
        const char* program;
        bool found;
        int code;
        const char* name;
    };
    const Case cases[] = {
        {"/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\ndup 58 /period put\n"
         "dup 65 /A put\nreadonly def\ncurrentfile eexec",
         true, 58, "period"},
        {"/Encoding 256 array dup 12 /fi put dup 65 /A put readonly def", true, 12, "fi"},
        {"/Encoding StandardEncoding def\ncurrentfile eexec dup 58 /period put", false, 0, ""},
        {"/FontName /X def currentfile eexec /Encoding 256 array dup 58 /period put", false, 0, ""},
        {"/Encoding 256 array dup 300 /big put dup 7 /seven put def", true, 7, "seven"},
        {"no encoding at all", false, 0, ""},
        {"/Encoding 256 array def dup 58 /period put", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const auto names = ParseType1BuiltinEncoding(c.program);
        ASSERT_EQ(names.has_value(), c.found);
        if (c.found) {
            EXPECT_EQ((*names)[c.code], c.name);
            EXPECT_TRUE((*names)[0].empty());
        }
    }
}


using namespace std::string_literals;

std::string CffCard16(unsigned value) { return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)}; }

// An INDEX of one-byte offsets.
std::string CffIndexBytes(const std::vector<std::string>& entries)
{
    if (entries.empty())
        return CffCard16(0);
    std::string out = CffCard16(static_cast<unsigned>(entries.size())) + "\x01"s;
    std::string data;
    out += '\x01';
    for (const std::string& entry : entries) {
        data += entry;
        out += static_cast<char>(data.size() + 1);
    }
    return out + data;
}

std::string CffOffset(std::size_t value)
{
    return "\x1d"s + '\0' + '\0' + CffCard16(static_cast<unsigned>(value));
}

// A program of three glyphs named afii10017, uni0411 and A (strings 391, 392 and standard 34)
// whose encoding data is `encoding`; `extraTop` goes first into the Top DICT.
std::string CffProgram(const std::string& encoding, bool standardEncoding = false, const std::string& extraTop = "")
{
    const std::string head = "\x01\x00\x04\x01"s + CffIndexBytes({"F"});
    const std::string strings = CffIndexBytes({"afii10017", "uni0411"}) + CffIndexBytes({});
    const std::size_t topSize = CffIndexBytes({extraTop + std::string(18, ' ')}).size();
    const std::size_t charsetAt = head.size() + topSize + strings.size();
    const std::string charset = "\x00"s + CffCard16(391) + CffCard16(392) + CffCard16(34);
    const std::size_t encodingAt = charsetAt + charset.size();
    const std::size_t charStringsAt = encodingAt + encoding.size();
    const std::string top = extraTop + CffOffset(charsetAt) + "\x0f" + CffOffset(standardEncoding ? 0 : encodingAt) +
                            "\x10" + CffOffset(charStringsAt) + "\x11";
    return head + CffIndexBytes({top}) + strings + charset + encoding + CffIndexBytes({"\x0e", "\x0e", "\x0e", "\x0e"});
}

TEST(CffBuiltinEncoding, NamesEachCodeThroughTheCharset)
{
    struct Case {
        const char* name;
        std::string program;
        std::vector<std::pair<int, std::string>> names;  // codes and names; others empty
    };
    const Case cases[] = {
        {"codes", CffProgram("\x00\x03\xC0\xC1\x41"s), {{0xC0, "afii10017"}, {0xC1, "uni0411"}, {0x41, "A"}}},
        {"a range", CffProgram("\x01\x01\xC0\x02"s), {{0xC0, "afii10017"}, {0xC1, "uni0411"}, {0xC2, "A"}}},
        {"supplements", CffProgram("\x80\x01\xC0\x01\x42"s + CffCard16(35)), {{0xC0, "afii10017"}, {0x42, "B"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto names = ParseCffBuiltinEncoding(c.program);
        ASSERT_TRUE(names.has_value());
        Type1GlyphNames expected;
        for (const auto& [code, name] : c.names)
            expected[code] = name;
        EXPECT_EQ(*names, expected);
    }
}

TEST(CffBuiltinEncoding, NoNamesWithoutAnEncodingOfItsOwn)
{
    const std::string codes = "\x00\x03\xC0\xC1\x41"s;
    EXPECT_FALSE(ParseCffBuiltinEncoding(CffProgram(codes, true)).has_value());
    // A CID-keyed program (ROS first) draws through its CIDs.
    EXPECT_FALSE(ParseCffBuiltinEncoding(CffProgram(codes, false, "\x8b\x8b\x8b\x0c\x1e"s)).has_value());
    EXPECT_FALSE(ParseCffBuiltinEncoding(CffProgram("\x05\x00"s)).has_value());
    // Cut anywhere, the program gives nothing or names without reading past its end.
    const std::string whole = CffProgram(codes);
    for (std::size_t size = 0; size < whole.size(); ++size)
        ParseCffBuiltinEncoding(std::string_view(whole).substr(0, size));
}

// A symbolic Type1C font without Encoding, as a PostScript-to-PDF converter writes Cyrillic.
TEST(CffBuiltinEncoding, SymbolicFontShowsTheProgramsGlyphs)
{
    std::string widths;
    for (int code = 65; code <= 193; ++code)
        widths += "600 ";
    testsupport::PdfBuilder builder = font_test::Objects(
        {{10, "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+ArialMT-Regular /FirstChar 65 /LastChar 193 "
              "/Widths [" + widths + "] /FontDescriptor 11 0 R >>"},
         {11, "<< /Type /FontDescriptor /FontName /ABCDEF+ArialMT-Regular /Flags 4 /FontBBox [0 0 1000 1000] "
              "/FontFile3 12 0 R >>"}});
    builder.Stream(12, "/Subtype /Type1C", CffProgram("\x00\x03\xC0\xC1\x41"s));
    font_test::TestDoc doc(builder);
    OrelFont font("F1", doc.Object(10));
    CMapCache cmaps("");
    FontTextInfoList list(GlyphNameToUnicode, TextGlyphNameToUnicode);
    const FontTextInfo* info = list.Add(font, cmaps);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(DecodeSimpleTextString("\xC0\xC1\x41", false, *info, font).text, u"\u0410\u0411A");
}

// Differences from no named table leave the other codes to the program's own encoding (a TeX
// font's dashes and quotes sit where no standard table puts them); a named table still wins,
// and a code the program does not name keeps the platform's table.
TEST(CffBuiltinEncoding, DifferencesWithoutABaseKeepTheProgramsGlyphs)
{
    struct Case {
        const char* encoding;
        const char16_t* text;  // of the codes 0xC0 0xC1 0x41 0x61
    };
    const Case cases[] = {
        {"<< /Type /Encoding /Differences [65 /B] >>", u"\u0410\u0411Ba"},
        {"<< /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [65 /B] >>", u"\u00C0\u00C1Ba"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        std::string widths;
        for (int code = 65; code <= 193; ++code)
            widths += "600 ";
        testsupport::PdfBuilder builder = font_test::Objects(
            {{10, "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+CMR10 /FirstChar 65 /LastChar 193 /Widths [" +
                      widths + "] /Encoding " + c.encoding + " /FontDescriptor 11 0 R >>"},
             {11, "<< /Type /FontDescriptor /FontName /ABCDEF+CMR10 /Flags 6 /FontBBox [0 0 1000 1000] "
                  "/FontFile3 12 0 R >>"}});
        builder.Stream(12, "/Subtype /Type1C", CffProgram("\x00\x03\xC0\xC1\x41"s));
        font_test::TestDoc doc(builder);
        OrelFont font("F1", doc.Object(10));
        CMapCache cmaps("");
        FontTextInfoList list(GlyphNameToUnicode, TextGlyphNameToUnicode);
        const FontTextInfo* info = list.Add(font, cmaps);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(DecodeSimpleTextString("\xC0\xC1\x41\x61", false, *info, font).text, c.text);
    }
}

} // namespace
