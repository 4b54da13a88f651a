// CMaps: code lengths, CIDs and text of codes, and the files of predefined CMaps.
#include "htmlengine/reader/fonts/CMap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace glean;

namespace {

CCMap Parse(const std::string& text, bool toUnicode)
{
    CCMap cmap;
    ParseCMapText(cmap, reinterpret_cast<const uint8_t*>(text.data()), text.size(), toUnicode);
    return cmap;
}

// The UTF-16 units of a code as hex, "-" when it has no text; `length` 0 asks the CMap.
std::string Text(const CCMap& cmap, const std::string& code, int32_t length = 0)
{
    char16_t units[kCMapUnitBufferSize];
    int32_t count = 0;
    if (!CodeToUnicode(cmap, reinterpret_cast<const uint8_t*>(code.data()), static_cast<int32_t>(code.size()), &length,
                       units, &count))
        return "-";
    std::string out;
    char hex[8];
    for (int32_t i = 0; i < count; ++i) {
        std::snprintf(hex, sizeof hex, "%s%04X", i ? " " : "", static_cast<unsigned>(units[i]));
        out += hex;
    }
    return out;
}

TEST(CMap, ToUnicodeMappings)
{
    const CCMap cmap = Parse("1 begincodespacerange <00> <FF> endcodespacerange\n"
                             "3 beginbfrange <20> <7E> <0020> <00> <10> <00FF> <80> <84> [<0041> <0042> <0043>]"
                             " endbfrange\n"
                             "3 beginbfchar <11> <D835DC00> <12> <00410042> <13> <0009> endbfchar\n"
                             "1 beginbfchar <69> <0456> endbfchar endcmap",
                             true);
    struct Case {
        std::string code;
        std::string text;
    };
    const Case cases[] = {
        {"\x41", "0041"},                              // inside the first range
        {std::string(1, '\0'), "00FF"},                // offset 0 of a range ending at 0xFF
        {"\x01", "0100"},                              // the range goes on past a last byte of 0xFF
        {"\x82", "0043"},                              // the third element of an array
        {"\x84", "-"},                                 // past the array's end
        {"\x11", "D835 DC00"},                         // a surrogate pair keeps its code point
        {"\x12", "0041 0042"},                         // a ligature
        {"\x13", "0009"},                              // control units are the font's business
        {"\x69", "0456"},                              // a later bfchar corrects the range
        {"\x68", "0068"},                              // beside it the range holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Text(cmap, c.code), c.text);
    }
    int32_t length = 0, count = 0;
    EXPECT_EQ(CodeToUnicode(cmap, nullptr, 0, &length, nullptr, &count), kCMapUnitBufferSize);
}

// CID sections read as a ToUnicode map leave their entries without text: asking for a code's
// text answers nothing instead of reading past an empty list.
TEST(CMap, CidSectionsInAToUnicodeMapGiveNoText)
{
    const CCMap cmap = Parse("1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                             "1 begincidrange <0000> <00FF> 10 endcidrange\n"
                             "1 beginnotdefrange <0100> <01FF> 1 endnotdefrange\n"
                             "1 beginbfchar <0200> <0041> endbfchar endcmap",
                             true);
    EXPECT_EQ(Text(cmap, std::string("\x01\x10", 2)), "-");
    EXPECT_EQ(Text(cmap, std::string("\x00\x10", 2)), "-");
    EXPECT_EQ(Text(cmap, std::string("\x02\x00", 2)), "0041");
}

TEST(CMap, CodeLengthsComeFromTheCodeSpaces)
{
    // Two-byte codes whose bfchar entries no bfrange covers still get their text.
    const CCMap cmap = Parse("1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                             "1 beginbfrange <0010> <0020> <0061> endbfrange\n"
                             "1 beginbfchar <0104> <4E00> endbfchar",
                             true);
    EXPECT_EQ(CodeLength(cmap, reinterpret_cast<const uint8_t*>("\x01\x04"), 2), 2);
    EXPECT_EQ(Text(cmap, std::string("\x01\x04", 2)), "4E00");
    EXPECT_EQ(Text(cmap, std::string("\x00\x11", 2)), "0062");
    EXPECT_EQ(Text(cmap, std::string("\x00\x11", 2), 3), "-"); // a given length longer than the bytes
}

TEST(CMap, CidMappings)
{
    struct Case {
        const char* name;
        CCMap cmap;
        std::string code;
        int32_t length;
        int cid; // -1: none
    };
    CCMap identity;
    ASSERT_TRUE(LoadCidCMap(identity, "Identity-H"));
    const CCMap ranges = Parse("2 begincodespacerange <00> <80> <8140> <FEFE> endcodespacerange\n"
                               "2 begincidrange <20> <7E> 1 <8140> <817E> 633 endcidrange\n"
                               "1 beginnotdefrange <00> <1F> 1 endnotdefrange\n"
                               "1 begincidrange <0000> <00FF> 9 endcidrange",
                               false);
    const Case cases[] = {
        {"identity", identity, "\x12\x34", 2, 0x1234},
        {"one byte", ranges, "\x41", 1, 34},
        {"two bytes", ranges, "\x81\x42", 2, 635},
        {"notdef range", ranges, std::string(1, '\x05'), 1, 6},
        {"outside every space", ranges, "\xFF\xFF", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t length = 0;
        uint16_t cid = 0;
        bool found = CodeToCid(c.cmap, reinterpret_cast<const uint8_t*>(c.code.data()),
                               static_cast<int32_t>(c.code.size()), &length, &cid);
        EXPECT_EQ(found ? static_cast<int>(cid) : -1, c.cid);
        EXPECT_EQ(length, c.length);
    }
    // The section after bounds of different lengths is cut off there.
    const CCMap cut = Parse("2 begincidrange <20> <7E> 1 <30> <0040> 5 <41> <42> 7 endcidrange", false);
    EXPECT_EQ(cut.ranges.size(), 2u);
    EXPECT_EQ(cut.ranges[1].length, 0);
}

TEST(CMap, PredefinedFiles)
{
    namespace fs = std::filesystem;
    fs::path folder = fs::temp_directory_path() / ("glean-cmaps-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::string body = "1 begincodespacerange <00> <FF> endcodespacerange 1 begincidrange <00> <FF> 100 endcidrange";
    std::ofstream(folder / "Small-H") << body;
    std::ofstream(folder / "Large-H") << body << std::string(kMaxCMapFileSize, ' ');
    struct Case {
        const char* name;
        bool loaded;
    };
    const Case cases[] = {{"Small-H", true}, {"Large-H", false}, {"Missing-H", false}, {"../Small-H", false},
                          {"sub/Small-H", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCMap cmap;
        EXPECT_EQ(LoadCidCMap(cmap, c.name, folder.string()), c.loaded);
    }
    fs::remove_all(folder);
    // The build puts the predefined CMaps beside the executable.
    CCMap unicode;
    ASSERT_TRUE(LoadCidCMap(unicode, "UniJIS-UCS2-H"));
    int32_t length = 0;
    uint16_t cid = 0;
    EXPECT_TRUE(CodeToCid(unicode, reinterpret_cast<const uint8_t*>("\x30\x42"), 2, &length, &cid)); // HIRAGANA A
    EXPECT_NE(cid, 0);
}

} // namespace
