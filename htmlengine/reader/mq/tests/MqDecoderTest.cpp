// The input reader's reads at the end of data, and the MQ decoder's start, marker handling and
// byte budget.
#include "htmlengine/reader/mq/MqDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The first reads take 2 + 1 + 3 bytes and so use up the six exactly; the read after them must
// report the end of data.
TEST(ImageDecodeInput, ReadsAndEndOfData)
{
    const std::vector<uint8_t> bytes = {0x12, 0x34, 0xFE, 0x80, 0x00, 0x01};
    ImageDecodeInput input;
    input.Set(bytes.data(), static_cast<uint32_t>(bytes.size()));
    uint32_t u = 0;
    int32_t s = 0;
    EXPECT_TRUE(input.ReadUInt16(u));
    EXPECT_EQ(u, 0x1234u);
    EXPECT_TRUE(input.ReadSInt8(s));
    EXPECT_EQ(s, -2);
    EXPECT_TRUE(input.ReadIntN(3, true, s));
    EXPECT_EQ(s, -8388607);  // 0x800001 sign-extended
    EXPECT_EQ(input.position, 6u);
    EXPECT_EQ(input.NextInputByte(), -1);

    struct Case {
        const char* name;
        uint32_t start;
        bool (*read)(ImageDecodeInput&);
        bool ok;
        uint32_t positionAfter;
    };
    // The first case returns false only if the read fails and v keeps its 7. Its position goes
    // from 5 to 7 because the second byte is still tried after the data ends. Five bytes are
    // refused before any read, so that position stays at 0.
    const Case cases[] = {
        {"16 bits with one byte left", 5, [](ImageDecodeInput& in) { uint32_t v = 7; return in.ReadUInt16(v) || v != 7; }, false, 7},
        {"32 bits with four left", 2, [](ImageDecodeInput& in) { uint32_t v; return in.ReadUInt32(v) && v == 0xFE800001; }, true, 6},
        {"8 bits at the end", 6, [](ImageDecodeInput& in) { uint32_t v; return in.ReadUInt8(v); }, false, 7},
        {"unsigned 2 bytes", 2, [](ImageDecodeInput& in) { int32_t v; return in.ReadIntN(2, false, v) && v == 0xFE80; }, true, 4},
        {"5 bytes are refused", 0, [](ImageDecodeInput& in) { int32_t v; return in.ReadIntN(5, false, v); }, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one reader, so each one sets its own starting position.
        input.position = c.start;
        EXPECT_EQ(c.read(input), c.ok);
        EXPECT_EQ(input.position, c.positionAfter);
    }
}

// The registers and the input position expected right after Start.
struct StartCase {
    const char* name;
    std::vector<uint8_t> bytes;
    int32_t budget;
    uint32_t b;
    uint32_t b1;
    uint32_t ct;
    uint32_t position;
};

TEST(MqDecoder, StartAndMarkers)
{
    // Start fetches two bytes, and its ByteIn call fetches a third unless it meets a marker. CT
    // ends as 8 - 7 = 1, or as 7 - 7 = 0 when a 7-bit byte follows 0xFF. With a budget of 1, B is
    // first 0x12 and B1 is already 0xFF, which ByteIn then moves into B.
    const StartCase cases[] = {
        {"empty input", {}, -1, 0xFF, 0xFF, 1, 2},
        {"a marker stops reading", {0xFF, 0x90, 0x12, 0x34}, -1, 0xFF, 0x90, 1, 2},
        {"0xFF 0x7F is data with 7 bits", {0xFF, 0x7F, 0x00, 0x00}, -1, 0x7F, 0x00, 0, 3},
        {"plain bytes", {0x12, 0x34, 0x56}, -1, 0x34, 0x56, 1, 3},
        {"a budget of 0 reads nothing", {0x12, 0x34, 0x56}, 0, 0xFF, 0xFF, 1, 0},
        {"a budget of 1 reads one byte", {0x12, 0x34, 0x56}, 1, 0xFF, 0xFF, 1, 1},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        ImageDecodeInput input;
        input.Set(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        MqDecoder mq(input, c.budget);
        mq.Start();
        EXPECT_EQ(mq.B, c.b);
        EXPECT_EQ(mq.B1, c.b1);
        EXPECT_EQ(mq.CT, c.ct);
        EXPECT_EQ(mq.A, 0x80000000u);
        EXPECT_EQ(input.position, c.position);
    }
}

TEST(MqDecoder, NeverReadsPastAMarkerOrTheBudget)
{
    const std::vector<uint8_t> bytes = {0x5A, 0x3C, 0xFF, 0xAC, 0x11, 0x22, 0x33};
    ImageDecodeInput input;
    input.Set(bytes.data(), static_cast<uint32_t>(bytes.size()));
    MqDecoder mq(input);
    MqContexts contexts(4);
    mq.Start();
    for (int i = 0; i < 2000; ++i)
        mq.DecodeBit(contexts, static_cast<uint32_t>(i & 3));
    // The third byte, 0xFF, reaches B together with 0xAC in B1; from then on ByteIn returns early
    // and the remaining three bytes stay unread.
    EXPECT_EQ(input.position, 4u);  // up to the marker's second byte, never beyond

    input.Set(bytes.data(), static_cast<uint32_t>(bytes.size()));
    MqDecoder limited(input, 2);
    limited.Start();
    // The states adapted by the first loop carry over, which does no harm as only the position and
    // the budget are checked.
    for (int i = 0; i < 2000; ++i)
        limited.DecodeBit(contexts, 0);
    EXPECT_EQ(input.position, 2u);
    EXPECT_EQ(limited.budget, 0);
}

} // namespace
