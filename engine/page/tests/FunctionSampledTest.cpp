// Sampled functions: sample widths, multilinear interpolation, Encode/Decode, clipping, and the
// grids a file cannot back or that would not fit in memory.
#include "engine/page/tests/FunctionTestDoc.h"

namespace {

using namespace function_test;

// One evaluation of a grid; the length of `out` is also the number of outputs compared.
struct Point {
    std::vector<double> in;
    std::vector<double> out;
};

TEST(SampledFunction, EvaluatesItsGrid)
{
    struct Case {
        const char* name;
        // Dictionary entries without /FunctionType, which the loop puts in front.
        std::string entries;
        // Built with an explicit length where the samples contain zero bytes, since a plain
        // literal would end at the first one.
        std::string data;
        std::vector<Point> points;
    };
    // A sample is divided by the largest value of its width and then mapped through Decode, which
    // defaults to Range. With two inputs, bytes 0, 85, 170 and 255 become 0, 1, 2 and 3, and
    // (0.25, 0.75) gives 0.25 * 1 + 0.75 * 2 = 1.75. The 4-bit samples are 1, 15 and 3, so 1.5
    // lands midway between 15 and 3, at 9. Decode [0 2] turns 0.75 into 1.5, which Range clips to
    // 1. A domain of zero width cannot be divided by, so its input selects the first sample.
    const Case cases[] = {
        {"one input, 8 bits", "/Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8", std::string("\x00\xFF", 2),
         {{{0.25}, {0.25}}, {{2.0}, {1.0}}, {{-1.0}, {0.0}}}},
        {"two inputs, first varies fastest", "/Domain [0 1 0 1] /Range [0 3] /Size [2 2] /BitsPerSample 8",
         std::string("\x00\x55\xAA\xFF", 4),
         {{{1, 0}, {1}}, {{0, 1}, {2}}, {{0.5, 0.5}, {1.5}}, {{0.25, 0.75}, {1.75}}}},
        {"32 bits reach the top of Decode", "/Domain [0 1] /Range [0 10] /Decode [2 6] /Size [1] /BitsPerSample 32",
         std::string("\xFF\xFF\xFF\xFF", 4), {{{0.3}, {6}}}},
        {"16 bits, most significant first", "/Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 16",
         std::string("\x80\x00\xFF\xFF", 4), {{{0}, {32768.0 / 65535}}, {{1}, {1}}}},
        {"4 bits run on without realigning", "/Domain [0 2] /Range [0 15] /Size [3] /BitsPerSample 4",
         std::string("\x1F\x30", 2), {{{0}, {1}}, {{1}, {15}}, {{2}, {3}}, {{1.5}, {9}}}},
        {"12 bits", "/Domain [0 1] /Range [0 4095] /Size [2] /BitsPerSample 12", std::string("\xAB\xCD\xEF", 3),
         {{{0}, {0xABC}}, {{1}, {0xDEF}}}},
        {"1 bit", "/Domain [0 7] /Range [0 1] /Size [8] /BitsPerSample 1", std::string("\xA5", 1),
         {{{0}, {1}}, {{1}, {0}}, {{5}, {1}}, {{6}, {0}}, {{7}, {1}}}},
        {"outputs of one point are adjacent", "/Domain [0 1] /Range [0 1 0 1 0 1] /Size [2] /BitsPerSample 8",
         std::string("\x00\x33\x66\xFF\xCC\x99", 6), {{{0}, {0, 0.2, 0.4}}, {{1}, {1, 0.8, 0.6}}}},
        {"Encode reverses the input", "/Domain [0 1] /Range [0 1] /Encode [1 0] /Size [2] /BitsPerSample 8",
         std::string("\x00\xFF", 2), {{{0}, {1}}, {{0.25}, {0.75}}}},
        {"Range clips what Decode gives", "/Domain [0 1] /Range [0 1] /Decode [0 2] /Size [2] /BitsPerSample 8",
         std::string("\x00\xFF", 2), {{{0.25}, {0.5}}, {{0.75}, {1}}}},
        {"Decode of another length is ignored", "/Domain [0 1] /Range [0 1] /Decode [0 2 0 2] /Size [2] /BitsPerSample 8",
         std::string("\x00\xFF", 2), {{{0.75}, {0.75}}}},
        {"zero-width domain lands on the grid", "/Domain [1 1] /Range [0 1] /Size [2] /BitsPerSample 8",
         std::string("\x40\xFF", 2), {{{1}, {64.0 / 255}}, {{0}, {64.0 / 255}}}},
        {"three inputs", "/Domain [0 1 0 1 0 1] /Range [0 7] /Size [2 2 2] /BitsPerSample 8",
         std::string("\x00\x01\x02\x03\x04\x05\x06\x07", 8),
         {{{1, 1, 0}, {3.0 * 7 / 255}}, {{0, 0, 1}, {4.0 * 7 / 255}}, {{0.5, 0.5, 0.5}, {3.5 * 7 / 255}}}},
    };
    // The dictionary is built once per case, and its points are then evaluated on the same
    // function, so an evaluation must not disturb the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Function> function = StreamDoc("/FunctionType 0 " + c.entries, c.data).Create(10);
        ASSERT_TRUE(function);
        for (const Point& p : c.points) {
            std::vector<double> out = Evaluate(*function, p.in, static_cast<int>(p.out.size()));
            for (size_t j = 0; j < p.out.size(); ++j)
                EXPECT_NEAR(out[j], p.out[j], 1e-9) << "input " << p.in[0] << ", output " << j;
        }
    }
}

TEST(SampledFunction, EightInputsInterpolateAllCorners)
{
    // 2^8 corners, each 31 times the number of its coordinates that are 1.
    std::string data;
    // Bit i of the corner number is the coordinate of input i, as the first input varies fastest.
    // The largest sample is 8 * 31 = 248, which still fits a byte; a factor of 32 would reach 256.
    for (int corner = 0; corner < 256; ++corner)
        data += static_cast<char>(__builtin_popcount(static_cast<unsigned>(corner)) * 31);
    std::string domain, size;
    // Two grid points per input, so inputs from 0 to 1 span exactly one cell and the corners are
    // the whole table.
    for (int i = 0; i < 8; ++i) {
        domain += "0 1 ";
        size += "2 ";
    }
    std::unique_ptr<Function> function =
        StreamDoc("/FunctionType 0 /Domain [" + domain + "] /Range [0 1] /Size [" + size + "] /BitsPerSample 8", data)
            .Create(10);
    ASSERT_TRUE(function);
    // At the centre every corner weighs the same.
    double sum = 0;
    // Read back as unsigned, because a plain char may be signed and 248 would then count as -8.
    for (int corner = 0; corner < 256; ++corner)
        sum += static_cast<unsigned char>(data[corner]);
    std::vector<double> out = Evaluate(*function, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5}, 1);
    // The corners have four coordinates set on average, so the mean sample is 4 * 31 = 124 and the
    // result 124 / 255, about 0.486.
    EXPECT_NEAR(out[0], sum / 256 / 255, 1e-9);
    // With every input at 1 the other 255 corners have weight zero, leaving the last sample: 248 /
    // 255, about 0.973.
    EXPECT_NEAR(Evaluate(*function, {1, 1, 1, 1, 1, 1, 1, 1}, 1)[0], static_cast<unsigned char>(data[255]) / 255.0,
                1e-9);
}

TEST(SampledFunction, MalformedDictionariesAreRefused)
{
    // A valid set of entries, so a case that appends to it fails for the appended entry, or for
    // its data, and for nothing else.
    const std::string good = "/Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8";
    struct Case {
        const char* name;
        std::string entries;
        std::string data;
        std::string message;
    };
    // Sizes must be positive integers, so even 2.0 is refused. Eleven bytes would cover two 33-bit
    // samples, so that case fails for the width and not for lack of data. Three points with two
    // 4-bit outputs need 24 bits, one byte more than the two given. The product of the three huge
    // sizes is near 2^93, beyond 64 bits, and has to end in the same refusal instead of wrapping
    // to a small count.
    const Case cases[] = {
        {"no range", "/Domain [0 1] /Size [2] /BitsPerSample 8", "ab", "Type 0 function is missing range"},
        {"size missing", "/Domain [0 1] /Range [0 1] /BitsPerSample 8", "ab", "Function has missing or invalid size array"},
        {"size too short", "/Domain [0 1 0 1] /Range [0 1] /Size [2] /BitsPerSample 8", "abcd",
         "Function has missing or invalid size array"},
        {"size real", "/Domain [0 1] /Range [0 1] /Size [2.0] /BitsPerSample 8", "ab", "Illegal value in function size array"},
        {"size zero", "/Domain [0 1] /Range [0 1] /Size [0] /BitsPerSample 8", "ab", "Illegal value in function size array"},
        {"size negative", "/Domain [0 1] /Range [0 1] /Size [-3] /BitsPerSample 8", "ab", "Illegal value in function size array"},
        {"bits missing", "/Domain [0 1] /Range [0 1] /Size [2]", "ab", "Function has missing or invalid BitsPerSample"},
        {"bits zero", "/Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 0", "ab", "Function has missing or invalid BitsPerSample"},
        {"bits 33", "/Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 33", "abcdefghijk",
         "Function has missing or invalid BitsPerSample"},
        {"encode name", good + " /Encode [0 /One]", "ab", "Illegal value in function encode array"},
        {"decode string", good + " /Decode [(0) 1]", "ab", "Illegal value in function decode array"},
        {"one byte short", "/Domain [0 1] /Range [0 1 0 1] /Size [3] /BitsPerSample 4", "ab",
         "There are not enough sample bytes to decode"},
        {"sizes overflow a count", "/Domain [0 1 0 1 0 1] /Range [0 1] /Size [2147483647 2147483647 2147483647] /BitsPerSample 1",
         "ab", "There are not enough sample bytes to decode"},
        {"no data", good, "", "There are not enough sample bytes to decode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuildError(StreamDoc("/FunctionType 0 " + c.entries, c.data)), "Invalid Function: " + c.message);
    }
    // A plain dictionary has nowhere to keep samples, so even entries that are otherwise valid are
    // refused.
    EXPECT_EQ(BuildError(DictDoc("<< /FunctionType 0 " + good + " >>")), "Invalid Function: Type 0 function isn't a stream");
}

TEST(SampledFunction, GridsBeyondTheSampleLimitAreRefusedBeforeAllocation)
{
    // 4097 x 4097 one-bit samples: backed by the stream, but past the limit of 2^24 samples.
    std::string data(4097 * 4097 / 8 + 1, '\x55');
    // 4097 * 4097 is 16785409 samples, and the 2098177 bytes supplied are enough to hold them. The
    // message must therefore come from the sample limit and not from the check of the stream's
    // length.
    EXPECT_EQ(BuildError(StreamDoc("/FunctionType 0 /Domain [0 1 0 1] /Range [0 1] /Size [4097 4097] /BitsPerSample 1",
                                   data)),
              "Invalid Function: Sampled function has too many samples");
    // 4096 * 4096 is exactly 2^24, so the limit itself is still allowed. The data shrinks to the
    // 2097152 bytes this grid needs, which also shows that an exact fit counts as enough.
    data.resize(4096 * 4096 / 8);
    EXPECT_EQ(BuildError(StreamDoc("/FunctionType 0 /Domain [0 1 0 1] /Range [0 1] /Size [4096 4096] /BitsPerSample 1",
                                   data)),
              "<built>");
}

TEST(SampledFunction, CloneOwnsItsSamples)
{
    std::unique_ptr<Function> function =
        StreamDoc("/FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8", std::string("\x00\xFF", 2))
            .Create(10);
    ASSERT_TRUE(function);
    std::unique_ptr<Function> copy(function->Clone());
    // Destroying the original first means the copy can only answer from samples of its own. At
    // 0.25 it interpolates between 0 and 255 and gives 0.25.
    function.reset();
    EXPECT_NEAR(Evaluate(*copy, {0.25}, 1)[0], 0.25, 1e-12);
}

} // namespace
