// Huffman decoding: known codes of the standard tables (range lines, lower and upper range
// lines, out-of-band), canonical code assignment, every standard table over its value ranges,
// and a code table segment read from a stream and used to decode.
#include "htmlengine/reader/jbig2/Jbig2Decoder.h"
#include "htmlengine/reader/jbig2/tests/Jbig2TestEncoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace jbig2test;

// Characters other than 0 and 1 are passed over, so a case can put a space between the prefix code
// and the offset bits that follow it.
Bytes FromBits(const std::string& bits)
{
    BitWriter out;
    for (char c : bits)
        if (c == '0' || c == '1')
            out.Put(c == '1', 1);
    return out.Data();
}

TEST(Jbig2Huffman, KnownCodesOfTheStandardTables)
{
    struct Case {
        int table;
        const char* bits;
        bool ok;
        int32_t value;
    };
    // Each string is a prefix code and then the offset bits of its line. In table 1, "10" selects
    // the line starting at 16 with 8 offset bits, so an offset of 1 gives 17; "111" selects the
    // line from 65808 up, and an offset of 2 gives 65810. A lower range line subtracts its offset:
    // -257 - 1 = -258 in table 3. Rows with ok false are out-of-band codes.
    const Case cases[] = {
        {1, "0 0001", true, 1},
        {1, "10 00000001", true, 17},
        {1, "111 00000000000000000000000000000010", true, 65810},
        {2, "0", true, 0},
        {2, "111110 00000000000000000000000000000000", true, 75},
        {2, "111111", false, 0},
        {3, "1111110 00000000000000000000000000000001", true, 76},  // upper range line
        {3, "11111111 00000000000000000000000000000001", true, -258},  // lower range line
        {3, "11111110 00000001", true, -255},
        {3, "111110", false, 0},
        {4, "11110 000011", true, 15},
        {6, "00 0000011", true, 3},
        {6, "111110 00000000000000000000000000000001", true, -2050},
        {8, "01", false, 0},
        {8, "1010", true, -1},
        {11, "0", true, 1},
        {14, "100", true, -2},
        {15, "1100", true, -2},
        {15, "0", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("table " + std::to_string(c.table) + " bits " + c.bits);
        const Bytes bytes = FromBits(c.bits);
        ImageDecodeInput input;
        input.Set(bytes.data(), static_cast<uint32_t>(bytes.size()));
        Jbig2Decoder decoder(input, 1 << 20);
        int32_t value = 0;
        EXPECT_EQ(decoder.HuffmanDecode(StandardHuffmanTable(c.table), value), c.ok);
        // An out-of-band code carries no number, so the 0 in those rows only fills the field and
        // is not compared.
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(Jbig2Huffman, CanonicalCodes)
{
    // The input is out of order on purpose. The line with prefix length 0 has no code and must
    // vanish, and so must the kHuffmanEnd entry although it has a prefix length of 5, which leaves
    // four lines.
    Jbig2HuffmanTable lines = {{0, 3, 0, 0}, {1, 3, 0, 0}, {2, 2, 0, 0}, {3, 0, 0, 0}, {4, 1, 0, 0}, {9, 5, kHuffmanEnd, 0}};
    BuildHuffmanTable(lines);
    ASSERT_EQ(lines.size(), 4u);
    struct Expected {
        int32_t low;
        uint32_t code;
    };
    // Codes rise by prefix length, and lines of equal length keep their order. Length 1 gets 0;
    // the next code is (0 + 1) << 1 = 10 for length 2; then (10 + 1) << 1 = 110 for the first line
    // of length 3 and 111 for the second.
    const Expected expected[] = {{4, 0b0}, {2, 0b10}, {0, 0b110}, {1, 0b111}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[i].rangeLow, expected[i].low);
        EXPECT_EQ(lines[i].code, expected[i].code);
    }
}

TEST(Jbig2Huffman, EveryStandardTableRoundTrips)
{
    // The values sit on or next to line boundaries, such as 65807 and 65808 around the start of
    // the last line of table 1.
    const int64_t values[] = {-100000, -4000, -2049, -2048, -1025, -300, -257, -256, -255, -33, -25, -24, -22,
                              -16, -15, -8, -5, -3, -2, -1, 0, 1, 2, 3, 4, 5, 11, 12, 20, 25, 45, 74, 75, 76,
                              140, 141, 300, 646, 1670, 2047, 2048, 4166, 65807, 65808, 1000000};
    for (int table = 1; table <= 15; ++table) {
        SCOPED_TRACE("table " + std::to_string(table));
        const Jbig2HuffmanTable& lines = StandardHuffmanTable(table);
        for (int64_t value : values) {
            // Only values the table can hold: within a range line, or beyond a lower/upper line.
            bool held = false;
            // A line with range length n covers rangeLow up to rangeLow + 2^n - 1, computed in 64
            // bits so that the sum cannot overflow. The lower line is tested first because its
            // range length is a marker, not a bit count. A line that passes none of the three
            // tests, such as one with another negative marker, holds no value.
            for (const Jbig2HuffmanLine& line : lines) {
                if (line.rangeLength == kHuffmanLower)
                    held |= value <= line.rangeLow;
                else if (line.rangeLength >= 32)
                    held |= value >= line.rangeLow;
                else if (line.rangeLength >= 0)
                    held |= value >= line.rangeLow && value < line.rangeLow + (int64_t{1} << line.rangeLength);
            }
            if (!held)
                continue;
            BitWriter bits;
            PutHuffman(bits, lines, value);
            bits.Put(0b1011, 4);  // what follows must stay unread
            ImageDecodeInput input;
            input.Set(bits.Data().data(), static_cast<uint32_t>(bits.Data().size()));
            Jbig2Decoder decoder(input, 1 << 20);
            int32_t got = 0;
            ASSERT_TRUE(decoder.HuffmanDecode(lines, got)) << value;
            EXPECT_EQ(got, value);
            // Reading the four marker bits back proves that the decode took exactly the bits of
            // the code; one bit too many or too few would show here even if the value were right.
            EXPECT_EQ(decoder.ReadBits(4), 0b1011u) << value;
        }
    }
}

TEST(Jbig2Huffman, CodeTableSegment)
{
    // HTOOB, prefix lengths in 3 bits, range lengths in 2 bits, values 0 to 9 in three lines.
    Bytes data;
    // Both sizes are stored minus one: 2 in bits 1 to 3 means 3-bit prefix lengths, and 1 in bits
    // 4 to 6 means 2-bit range lengths.
    data.push_back(1 | (2 << 1) | (1 << 4));
    Put32(data, 0);
    Put32(data, 10);
    BitWriter bits;
    // The lines follow one another from the low bound: 2 range bits cover 0 to 3, 2 more cover 4
    // to 7, and 1 covers 8 and 9. That reaches the high bound of 10, which ends the list, so no
    // count is written.
    for (auto [prefix, range] : {std::pair{1, 2}, std::pair{2, 2}, std::pair{3, 1}}) {
        bits.Put(static_cast<uint64_t>(prefix), 3);
        bits.Put(static_cast<uint64_t>(range), 2);
    }
    bits.Put(0, 3);  // lower range line: unused
    bits.Put(4, 3);  // upper range line
    bits.Put(4, 3);  // out-of-band
    Append(data, bits.Data());
    Bytes stream;
    // Segment header by hand: number 5, type 53 (code table), no referred segments, page 1, then
    // the data length.
    Put32(stream, 5);
    stream.push_back(53);
    stream.push_back(0);
    stream.push_back(1);
    Put32(stream, static_cast<uint32_t>(data.size()));
    Append(stream, data);

    ImageDecodeInput input;
    input.Set(stream.data(), static_cast<uint32_t>(stream.size()));
    Jbig2Decoder decoder(input, 1 << 20);
    decoder.ReadSegments();
    Jbig2Segment* segment = decoder.FindSegment(5);
    ASSERT_NE(segment, nullptr);
    // The kind must be checked before the static_cast below, which does no check of its own.
    ASSERT_EQ(segment->Kind(), 3);
    const Jbig2HuffmanTable& table = static_cast<Jbig2CodeTable*>(segment)->table;

    struct Case {
        const char* bits;
        bool ok;
        int32_t value;
    };
    // Prefix lengths 1, 2, 3, 0, 4, 4 give the codes 0, 10, 110, none, 1110 and 1111. So "10 01"
    // is 4 + 1 = 5, "1110" with offset 7 is 10 + 7 = 17 on the upper line, and "1111" is
    // out-of-band.
    for (const Case& c : {Case{"0 11", true, 3}, Case{"10 01", true, 5}, Case{"110 1", true, 9},
                          Case{"1110 00000000000000000000000000000111", true, 17}, Case{"1111", false, 0}}) {
        SCOPED_TRACE(c.bits);
        const Bytes code = FromBits(c.bits);
        ImageDecodeInput codeInput;
        codeInput.Set(code.data(), static_cast<uint32_t>(code.size()));
        Jbig2Decoder reader(codeInput, 1 << 20);
        int32_t value = 0;
        EXPECT_EQ(reader.HuffmanDecode(table, value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
}

} // namespace
