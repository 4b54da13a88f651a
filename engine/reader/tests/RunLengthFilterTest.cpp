/*
 * Checks the run-length decoder on whole buffers: literal copies, repeats, the end code, data cut
 * short and the output limit. Inputs carry explicit lengths because they contain zero bytes. One
 * helper turns the decoded bytes into a string, so that each test compares text, a size or an
 * exception.
 */
#include "engine/reader/filters/RunLengthFilter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Decode(const std::string& data, int64_t limit = cos_filters::DefaultDecodeLimit())
{
    std::vector<char> out = cos_filters::DecodeRunLength({data.data(), data.size()}, limit);
    return {out.begin(), out.end()};
}

TEST(RunLengthFilterTest, DecodesCopiesAndRepeats)
{
    struct Case {
        const char* name;
        std::string input;
        std::string expected;
    };
    // A length byte up to 127 copies that many bytes plus one, so 02 copies three. Above 128 it
    // repeats the next byte 257 minus itself times, so FE (254) repeats x three times. 80 ends the
    // data.
    const Case cases[] = {
        {"copy, repeat, end", std::string("\x02" "abc" "\xFE" "x" "\x80", 7), "abcxxx"},
        {"bytes after the end code are ignored", std::string("\x00" "a" "\x80" "\x05", 4), "a"},
        {"end of data without end code", std::string("\x01" "ab", 3), "ab"},
        {"longest copy", std::string("\x7F") + std::string(128, 'q'), std::string(128, 'q')},
        {"longest repeat", std::string("\x81" "r", 2), std::string(128, 'r')},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.input), c.expected);
    }
}

TEST(RunLengthFilterTest, RunPastTheDataThrowsUnexpectedEnd)
{
    const std::string cases[] = {
        std::string("\x05" "a", 2),     // copy of six, one byte there
        std::string("\xFE", 1),         // repeat with no byte
        std::string("\x00" "a" "\x01", 3),
    };
    for (const std::string& input : cases) {
        SCOPED_TRACE(testing::PrintToString(input));
        try {
            Decode(input);
            FAIL() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "unexpected end of stream");
        }
    }
}

TEST(RunLengthFilterTest, OutputPastTheLimitThrows)
{
    // 81 is 129, so each run gives 257 - 129 = 128 bytes, 256 in all: exactly the limit passes,
    // one less throws.
    std::string twoRepeats("\x81" "a" "\x81" "b", 4);
    EXPECT_EQ(Decode(twoRepeats, 256).size(), 256u);
    EXPECT_THROW(Decode(twoRepeats, 255), std::runtime_error);
}

} // namespace
