// Glyph-name tables: look-ups by name and by code.
#include "htmlengine/reader/fonts/GlyphNameTable.h"

#include <gtest/gtest.h>

#include <string>

using namespace glean;

namespace {

TEST(GlyphNameTable, NamesAndCodes)
{
    struct Case {
        const char* table;
        const GlyphNameTable& names;
        const char* name;
        int code; // -1: absent
    };
    // The same name has a different code in each table: Delta is 0x394 in the glyph list, a
    // Unicode value, but 198 in Mac OS Roman, a byte. The symbol list gives private-use values
    // such as 0xF041 for Alpha, so its codes are not plain text. A name with bytes above 127 must
    // simply miss.
    const Case cases[] = {
        {"glyph list", GlyphListTable(), "space", 0x20},
        {"glyph list", GlyphListTable(), "nbspace", 0xA0},
        {"glyph list", GlyphListTable(), "Delta", 0x394},
        {"glyph list", GlyphListTable(), "nosuchglyph", -1},
        {"glyph list", GlyphListTable(), "\xC3\xA9", -1},
        {"dingbats", ZapfDingbatsListTable(), "a1", 0x2701},
        {"symbol list", SymbolListTable(), "Alpha", 0xF041},
        {"further names", FurtherNamesTable(), "Bscript", 0x212C},
        {"math variants", MathVariantsTable(), "uni0028.alt1", 0xE004},
        {"math variants", MathVariantsTable(), "uni27E9.alt3", 0xE046},
        {"WinAnsi", WinAnsiEncodingTable(), "Euro", 128},
        {"MacExpert", MacExpertEncodingTable(), "Asmall", 97},
        {"MacExpert", MacExpertEncodingTable(), "ff", 86},
        {"MacExpert", MacExpertEncodingTable(), "Dotaccentsmall", 250},
        {"MacExpert", MacExpertEncodingTable(), "A", -1},
        {"dingbat substitutes", ZapfDingbatsSubstituteTable(), "a109", 8249},
        {"dingbat encoding", ZapfDingbatsEncodingTable(), "a1", 33},
        {"Mac OS Roman", MacOsRomanTable(), "apple", 240},
        {"Mac OS Roman", MacOsRomanTable(), "Euro", 219},
        {"Mac OS Roman", MacOsRomanTable(), "Delta", 198},
        {"Mac OS Roman has no control codes", MacOsRomanTable(), "Eth", -1},
        {"dingbats past 127", ZapfDingbatsListTable(), "a89", 0x2768},
        {"dingbats past 127", ZapfDingbatsListTable(), "a96", 0x2775},
        {"dingbat encoding past 127", ZapfDingbatsEncodingTable(), "a89", 128},
        {"dingbat encoding past 127", ZapfDingbatsEncodingTable(), "a96", 141},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.name);
        uint16_t code = 0;
        bool found = c.names.NameToCode(c.name, &code);
        // The conditional widens the 16-bit code to int, so -1 for an absent name cannot be
        // confused with a real code.
        EXPECT_EQ(found ? code : -1, c.code);
    }
    // Starting from 7 shows that a failed look-up writes 0 to the output and does not leave the
    // old value there. A null name counts as a miss.
    uint16_t code = 7;
    EXPECT_FALSE(GlyphListTable().NameToCode(nullptr, &code));
    EXPECT_EQ(code, 0);
}

TEST(GlyphNameTable, CodeToName)
{
    // A null result becomes "-", which keeps a code without a name apart from one named ".notdef",
    // such as code 0.
    auto name = [](const GlyphNameTable& table, uint16_t code) {
        const char* found = table.CodeToName(code);
        return std::string(found ? found : "-");
    };
    // Codes 160 and 173 have names of their own, not those of the ordinary space and hyphen. Code
    // 127 has none in this table; the bullet it shows in a loaded WinAnsi font is added by the
    // loader.
    EXPECT_EQ(name(WinAnsiEncodingTable(), 160), "nbspace");
    EXPECT_EQ(name(WinAnsiEncodingTable(), 173), "softhyphen");
    EXPECT_EQ(name(WinAnsiEncodingTable(), 127), "-");
    EXPECT_EQ(name(WinAnsiEncodingTable(), 0), ".notdef");
    EXPECT_EQ(name(MacRomanEncodingTable(), 202), "nbspace");
    EXPECT_EQ(name(StandardEncodingTable(), 0xA4), "fraction");
}

} // namespace
