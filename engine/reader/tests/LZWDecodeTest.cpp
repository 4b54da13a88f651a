/*
 * Feeds the LZW decoder hand-packed codes and encoder output, and compares the bytes or the
 * exception that comes back. Short cases are written as code lists at a fixed nine bits, while the
 * long ones come from an encoder that follows the table's growth. Most go through the whole-buffer
 * call, and one drives the decoder byte by byte to pin how the end shows itself.
 */
#include "engine/reader/filters/LZWDecode.h"
#include "engine/reader/tests/LZWTestEncoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lzw_test::EncodeLiterals;
using lzw_test::PackCodes;

// Nine bits hold for these short lists only: a decoder widens its codes once its table nears 512
// entries.
std::vector<std::pair<int, int>> NineBit(std::initializer_list<int> codes)
{
    std::vector<std::pair<int, int>> out;
    for (int code : codes)
        out.push_back({code, 9});
    return out;
}

std::string DecodeLzw(const std::string& data, int earlyChange = 1)
{
    std::vector<char> out = cos_filters::DecodeLZW({data.data(), data.size()}, earlyChange);
    return {out.begin(), out.end()};
}

TEST(LZWDecodeTest, DecodesKnownCodes)
{
    struct Case {
        const char* name;
        std::string input;
        std::string expected;
    };
    // In the first case 258 arrives before it is defined, so it means the previous string plus its
    // own first byte: A, then AA, gives AAA. In the second, 258 is "--" and 259 becomes "---".
    const Case cases[] = {
        {"code equal to the next code", PackCodes(NineBit({256, 65, 258, 257})), "AAA"},
        {"learnt strings", PackCodes(NineBit({256, 45, 258, 258, 65, 259, 66, 257})), "-----A---B"},
        {"no leading clear code", PackCodes(NineBit({72, 105, 257})), "Hi"},
        {"clear code in the middle", PackCodes(NineBit({65, 66, 256, 67, 258, 257})), "ABCCC"},
        {"bytes after the end code", PackCodes(NineBit({65, 257, 300, 12})), "A"},
        {"end code only", PackCodes(NineBit({257})), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeLzw(c.input), c.expected);
    }
}

TEST(LZWDecodeTest, DamagedStreamsThrowBadStream)
{
    struct Case {
        const char* name;
        std::string input;
    };
    const Case cases[] = {
        {"last code is not the end code", PackCodes(NineBit({256, 65, 66}))},
        {"empty input", ""},
        {"code above the next code", PackCodes(NineBit({256, 65, 300, 257}))},
        {"next code without a previous code", PackCodes(NineBit({256, 258, 257}))},
        {"next code right after a clear", PackCodes(NineBit({65, 256, 258, 257}))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(DecodeLzw(c.input), LZWDecode::BadStream);
    }
}

TEST(LZWDecodeTest, CodeWidthGrowsWithTheTableInBothEarlyChangeModes)
{
    std::string text;
    // The i / 13 term shifts the pattern, so a lost or repeated stretch changes the text.
    for (int i = 0; i < 9000; ++i)
        text.push_back(static_cast<char>((i * 7 + i / 13) & 0xFF));
    for (int earlyChange : {1, 0}) {
        SCOPED_TRACE(earlyChange);
        // 9000 literals fill the table (4096 entries) twice unless a clear comes first.
        EXPECT_EQ(DecodeLzw(EncodeLiterals(text, earlyChange, 5000), earlyChange), text);
        // A clear every 300 bytes comes after the table has passed 512, so the width must also
        // fall back from 10 to 9.
        EXPECT_EQ(DecodeLzw(EncodeLiterals(text, earlyChange, 300), earlyChange), text);
    }
    // The widths change at different codes, so the wrong setting cannot decode the data.
    std::string early = EncodeLiterals(text, 1, 5000);
    // Either outcome is accepted: garbled text or BadStream.
    try {
        EXPECT_NE(DecodeLzw(early, 0), text);
    } catch (const LZWDecode::BadStream&) {
    }
}

TEST(LZWDecodeTest, GetByteReturnsZeroAfterTheEnd)
{
    std::string data = PackCodes(NineBit({65, 257}));
    LZWDecode decoder(data.data(), static_cast<int>(data.size()));
    EXPECT_EQ(decoder.GetByte(), 'A');
    // The end code has not been read yet, so a caller learns of the end only from the zero byte
    // that follows.
    EXPECT_FALSE(decoder.AtEnd());
    EXPECT_EQ(decoder.GetByte(), 0);
    EXPECT_TRUE(decoder.AtEnd());
    EXPECT_EQ(decoder.GetByte(), 0);
}

TEST(LZWDecodeTest, OutputPastTheLimitThrows)
{
    std::string data = PackCodes(NineBit({65, 258, 259, 257}));  // A AA AAA
    // The strings make 1 + 2 + 3 = 6 bytes, so a limit equal to the output passes and one less
    // throws.
    EXPECT_EQ(cos_filters::DecodeLZW({data.data(), data.size()}, 1, 6).size(), 6u);
    EXPECT_THROW(cos_filters::DecodeLZW({data.data(), data.size()}, 1, 5), std::runtime_error);
}

} // namespace
