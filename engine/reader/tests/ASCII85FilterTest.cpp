/*
 * Checks the ASCII85 decoder on text whose plain bytes are known, on characters outside the
 * alphabet and on its output limit. Decode copies the filter's byte vector into a std::string by
 * its range, so results that hold NUL bytes compare whole.
 */
#include "engine/reader/filters/ASCII85Filter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Decode(const std::string& text, int64_t limit = cos_filters::DefaultDecodeLimit())
{
    std::vector<char> out = cos_filters::DecodeASCII85({text.data(), text.size()}, limit);
    return {out.begin(), out.end()};
}

TEST(ASCII85FilterTest, DecodesKnownText)
{
    struct Case {
        const char* name;
        std::string input;
        std::string expected;
    };
    // An earlier "~>" is read as digits: "@:E^~" gives "abc6" and the remaining ">x" gives "]". A
    // final group of n characters yields n - 1 bytes, so a single one adds nothing.
    const Case cases[] = {
        {"full and partial groups", "87cURD]i,\"Ebo7~>", "Hello World"},
        {"z group", "z@:E^~>", std::string("\0\0\0\0abc", 7)},
        {"bytes after the end marker", "87cURD]i,\"Ebo7~>garbage", "Hello World"},
        {"only the last end marker counts", "@:E^~>x~>", "abc6]"},
        {"line breaks inside a group", "87c\r\nUR\nD]i,\"Ebo7~>", "Hello World"},
        {"z inside a group is a digit", "@z~>", "c"},
        {"spaces, tabs and form feeds inside a group are skipped", "87 cU\tR D]\fi,\"Ebo7~>", "Hello World"},
        {"white space between groups", "87cUR\tD]i,\" Ebo7~>", "Hello World"},
        {"final group of one character", "z@~>", std::string(4, '\0')},
        {"no end marker", "87cURD]i,\"Ebo7", ""},
        {"empty", "", ""},
        {"only the end marker", "~>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.input), c.expected);
    }
}

TEST(ASCII85FilterTest, CharactersOutsideTheAlphabetDoNotFail)
{
    // The last two characters are the end marker, which leaves five "~", one full group.
    EXPECT_EQ(Decode("~~~~~~>").size(), 4u);
    EXPECT_EQ(Decode("\x01\x01\x01\x01\x01~>").size(), 4u);
    // A group read at once wraps as one read byte by byte (a line break inside it) does.
    for (const std::string group : {"~~~~~", "uuuuu", "s8W-!", "\xff\x80{|}", "!!!!z"}) {
        // "uuuuu" is 85^5 - 1 = 4437053124, past 32 bits; "s8W-!" is 4294967295, the largest value
        // that fits.
        SCOPED_TRACE(group);
        EXPECT_EQ(Decode(group + "~>"), Decode(group.substr(0, 2) + "\n" + group.substr(2) + "~>"));
    }
}

TEST(ASCII85FilterTest, OutputPastTheLimitThrows)
{
    // Two z groups fill the limit of 8 exactly and pass; a third would make 12 bytes.
    EXPECT_EQ(Decode("zz~>", 8).size(), 8u);
    EXPECT_THROW(Decode("zzz~>", 8), std::runtime_error);
}

} // namespace
