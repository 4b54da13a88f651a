// The input stream over a borrowed block: reads, and seeks that succeed only within 0..size.
#include "engine/reader/MemBuffStream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MemBuffStreamTest, ReadsTheBlockThenEnds)
{
    // The explicit length keeps the zero byte inside the block, which a plain C string would end
    // at.
    const std::string block("abc\0def", 7);
    MemBuffStream in(block.data(), 7);
    std::string got(7, '?');
    in.read(got.data(), 7);
    EXPECT_EQ(got, std::string("abc\0def", 7));
    EXPECT_EQ(in.get(), std::char_traits<char>::eof());
    EXPECT_TRUE(in.eof());

    // A null block of size 0 and a negative size both act as an empty stream: the first read
    // reports the end.
    MemBuffStream empty(nullptr, 0);
    EXPECT_EQ(empty.get(), std::char_traits<char>::eof());
    MemBuffStream negative(block.data(), -5);
    EXPECT_EQ(negative.get(), std::char_traits<char>::eof());
}

TEST(MemBuffStreamTest, Seeks)
{
    const std::string block = "0123456789";
    struct Case {
        const char* name;
        std::streamoff start;  // position before the seek
        std::streamoff offset;
        std::ios_base::seekdir dir;
        std::streamoff result;  // -1: fails and the position stays at start
    };
    // Position 10, just past the last byte, is a valid target while 11 is not: from 4, a step of 7
    // fails and a step of -4 lands on 0.
    const Case cases[] = {
        {"begin", 4, 3, std::ios_base::beg, 3},
        {"begin to the end", 0, 10, std::ios_base::beg, 10},
        {"begin past the end", 4, 11, std::ios_base::beg, -1},
        {"begin before the start", 4, -1, std::ios_base::beg, -1},
        {"current forward", 4, 2, std::ios_base::cur, 6},
        {"current back", 4, -4, std::ios_base::cur, 0},
        {"current before the start", 4, -5, std::ios_base::cur, -1},
        {"current past the end", 4, 7, std::ios_base::cur, -1},
        {"current nowhere", 7, 0, std::ios_base::cur, 7},
        {"end", 0, 0, std::ios_base::end, 10},
        {"end back", 0, -10, std::ios_base::end, 0},
        {"end past", 0, 1, std::ios_base::end, -1},
        {"end before the start", 3, -11, std::ios_base::end, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new stream, so a failed seek cannot affect the next one.
        MemBuffStream in(block.data(), 10);
        std::streambuf* buffer = in.rdbuf();
        ASSERT_EQ(buffer->pubseekpos(c.start), c.start);
        EXPECT_EQ(static_cast<std::streamoff>(buffer->pubseekoff(c.offset, c.dir)), c.result);
        // A zero step from the current position only asks where it is, which shows that a failed
        // seek moved nothing.
        const std::streamoff now = buffer->pubseekoff(0, std::ios_base::cur);
        EXPECT_EQ(now, c.result < 0 ? c.start : c.result);
        // At position 10 there is no byte left to compare.
        if (now < 10) {
            EXPECT_EQ(buffer->sgetc(), block[now]);
        }
    }

    MemBuffStream in(block.data(), 10);
    std::streambuf* buffer = in.rdbuf();
    EXPECT_EQ(buffer->pubseekpos(10), 10);
    EXPECT_EQ(buffer->pubseekpos(11), -1);
    // The refused seek to 11 leaves the position that the seek to 10 had set.
    EXPECT_EQ(buffer->pubseekoff(0, std::ios_base::cur), 10);
    // Only the get area exists.
    EXPECT_EQ(buffer->pubseekpos(2, std::ios_base::out), -1);
    EXPECT_EQ(buffer->pubseekoff(0, std::ios_base::cur), 10);

    // Through the stream: a failed seek sets failbit and reports -1.
    in.seekg(3);
    EXPECT_EQ(in.get(), '3');
    in.seekg(20);
    EXPECT_TRUE(in.fail());
    // tellg reports -1 while failbit is set, so the flag goes first. The position is then 4: the
    // seek to 3 plus the one byte read.
    in.clear();
    EXPECT_EQ(in.tellg(), 4);
}

} // namespace
