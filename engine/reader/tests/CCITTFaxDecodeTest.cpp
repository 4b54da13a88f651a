/*
 * Checks the CCITT fax decoder on input spelled out as code words. The tests join named bit
 * strings into rows, Bits packs them into bytes, Params sets the coding and the image size, and
 * Decode runs the filter and returns the pixel bytes, where a 1 bit is white unless BlackIs1 is
 * set. The cases cover Group 3, Group 4 and mixed rows, the ways an image can end, damaged input
 * that must throw, and the bounds on row width and output size.
 */
#include "engine/reader/filters/CCITTFaxDecode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Code words of the fax tables, written out as bit strings.
const std::string kEol = "000000000001";
// Two end-of-lines close a Group 4 image; the Group 3 return-to-control in the cases below takes
// six.
const std::string kEofb = kEol + kEol;
const std::string kH = "001";
const std::string kV0 = "1";
const std::string kPass = "0001";
const std::string kVL3 = "0000010";
const std::string kWhite0 = "00110101", kWhite2 = "0111", kWhite3 = "1000", kWhite8 = "10011", kWhite9 = "10100";
const std::string kBlack0 = "0000110111", kBlack3 = "10", kBlack4 = "011", kBlack5 = "0011";

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Packs a string of '0' and '1' into bytes, most significant bit first, padding with 0.
std::string Bits(const std::string& bits)
{
    // Rounds up: the 14 bits of two Group 4 rows take two bytes, and the two bits left over stay 0
    // as fill.
    std::string out((bits.size() + 7) / 8, '\0');
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i] == '1')
            out[i / 8] = static_cast<char>(out[i / 8] | (0x80 >> (i % 8)));
    return out;
}

// Gives no limit, so the filter's default applies. The bytes come back unsigned because a signed
// char would hold a value such as 0xC3 as a negative number and never equal it.
std::vector<unsigned char> Decode(const std::string& data, const CCITTFaxParams& params)
{
    std::vector<char> out = cos_filters::DecodeCCITTFax({data.data(), data.size()}, params);
    return {out.begin(), out.end()};
}

// A negative K selects Group 4, 0 one-dimensional Group 3, and a positive K rows that each carry a
// tag bit. Rows 0 leaves the height open.
CCITTFaxParams Params(int K, int columns, int rows = 0, bool endOfBlock = true)
{
    CCITTFaxParams params;
    params.K = K;
    params.Columns = columns;
    params.Rows = rows;
    params.EndOfBlock = endOfBlock;
    return params;
}

using Bytes = std::vector<unsigned char>;

// A row of 32767 columns leaves the last bit of its last byte unused.
Bytes LastBitsClear(Bytes row)
{
    // 32767 = 4095 * 8 + 7, so only seven bits of the last byte are pixels. The row must not be
    // empty.
    row.back() = 0xFE;
    return row;
}

TEST(CCITTFaxDecodeTest, DecodesKnownRows)
{
    CCITTFaxParams blackIs1 = Params(0, 8, 1, false);
    blackIs1.BlackIs1 = true;
    CCITTFaxParams byteAlign = Params(-1, 8);
    byteAlign.EncodedByteAlign = true;
    // Row "11000011" (white 2, black 4, white 2): horizontal mode then V0 against a white line;
    // the next row repeats it with three V0 codes.
    const std::string g4Row1 = kH + kWhite2 + kBlack4 + kV0;
    // The row above changes colour at columns 2 and 6 and ends at 8; each V0 puts a change right
    // below one of these.
    const std::string g4Row2 = kV0 + kV0 + kV0;
    struct Case {
        const char* name;
        std::string bits;
        CCITTFaxParams params;
        Bytes expected;
    };
    // Expected bytes follow from the runs: white 3, black 3, white 3 is 111000111, stored as 0xE3
    // and 0x80. The first row of the byte-aligned case has 11 bits, so five zeros bring it to 16.
    // A line starts with a white run, hence the white run of 0 before a black start. The make-up
    // cases add up to 1984 + 16 = 2000 and 2560 + 40 = 2600 columns.
    const Case cases[] = {
        {"all white, width 8", kWhite8, Params(0, 8, 1, false), {0xFF}},
        {"BlackIs1 inverts", kWhite8, blackIs1, {0x00}},
        {"runs across bytes", kWhite3 + kBlack5 + kWhite8, Params(0, 16), {0xE0, 0xFF}},
        {"partial last byte is zero-filled", kWhite3 + kBlack3 + kWhite3, Params(0, 9), {0xE3, 0x80}},
        {"G4 ended by end-of-block", g4Row1 + g4Row2 + kEofb + "11111111", Params(-1, 8), {0xC3, 0xC3}},
        {"G4 ended by fill bits only", g4Row1 + g4Row2, Params(-1, 8), {0xC3, 0xC3}},
        {"G4 rows byte-aligned", g4Row1 + "00000" + g4Row2, byteAlign, {0xC3, 0xC3}},
        {"G3 with return-to-control", "0000" + kEol + kWhite8 + kEol + kWhite3 + kBlack3 + kWhite2 +
                                           Repeat(kEol, 6) + "1111111111111111",
         Params(0, 8), {0xFF, 0xE3}},
        {"Rows ends the image without end-of-block", kWhite8 + kWhite8 + kWhite8, Params(0, 8, 2, false),
         {0xFF, 0xFF}},
        {"mixed rows by tag bit", kEol + "1" + kWhite2 + kBlack4 + kWhite2 + kEol + "0" + kV0 + kV0 + kV0 +
                                      kEol + "1" + kWhite8,
         Params(2, 8), {0xC3, 0xC3, 0xFF}},
        {"row starting black", kWhite0 + kBlack5 + kWhite3, Params(0, 8), {0x07}},
        {"shared make-up codes, white", "000000010010" + std::string("101010"), Params(0, 2000),
         Bytes(250, 0xFF)},
        {"shared make-up codes, black", kWhite0 + "000000011111" + "000001101100", Params(0, 2600),
         Bytes(325, 0x00)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(Bits(c.bits), c.params), c.expected);
    }
}

TEST(CCITTFaxDecodeTest, DefaultsAreGroup3With1728Columns)
{
    // One white row of 1728: make-up 1728 then terminating 0.
    Bytes row = Decode(Bits("010011011" + kWhite0), CCITTFaxParams{});
    // 1728 / 8 = 216 bytes, and 0xFF shows that white is 1 by default.
    EXPECT_EQ(row, Bytes(216, 0xFF));
}

TEST(CCITTFaxDecodeTest, DamagedDataThrowsBadStream)
{
    struct Case {
        const char* name;
        std::string bits;
        CCITTFaxParams params;
    };
    // The zero-length case ends in a white run of 8, which would fill the row by itself; the 24
    // empty runs before it are what gets it refused. The return-to-control case is one end-of-line
    // short of six.
    const Case cases[] = {
        {"row longer than Columns", kWhite9, Params(0, 8)},
        {"input ends inside a row", kWhite8, Params(0, 16)},
        {"end-of-line inside a row", kWhite3 + kEol + kBlack5, Params(0, 8)},
        {"extension code", "0000001111", Params(-1, 8)},
        {"change before the row start", kVL3, Params(-1, 8)},
        {"zero-length runs past the line's room", Repeat(kWhite0 + kBlack0, 12) + kWhite8, Params(0, 8)},
        {"pass codes with nothing to pass", Repeat(kPass, 8), Params(-1, 8)},
        {"return-to-control with five end-of-lines", kEol + kWhite8 + Repeat(kEol, 5) + "1111111111111111",
         Params(0, 8)},
        {"only zero bits", Repeat("0", 64), Params(0, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(Decode(Bits(c.bits), c.params), CCITTFaxDecode::BadStream);
    }
}

TEST(CCITTFaxDecodeTest, ColumnsOutsideTheFormatAreRefused)
{
    const std::string data = Bits(kWhite8);
    // 32768 is the first width past the largest accepted one, 32767.
    for (int columns : {0, -8, 32768, 1 << 30}) {
        SCOPED_TRACE(columns);
        EXPECT_THROW(Decode(data, Params(0, columns)), CCITTFaxDecode::BadStream);
    }
    // The widest row: twelve make-up codes of 2560, make-up 1984, then 63.
    std::string widest = Repeat("000000011111", 12) + "000000010010" + "00110100";
    // 12 * 2560 + 1984 + 63 = 32767 columns, which need 4096 bytes.
    EXPECT_EQ(Decode(Bits(widest), Params(0, 32767)), LastBitsClear(Bytes(4096, 0xFF)));
}

TEST(CCITTFaxDecodeTest, EmptyInputGivesNoRows)
{
    EXPECT_TRUE(Decode("", Params(-1, 8)).empty());
}

TEST(CCITTFaxDecodeTest, ImagePastTheLimitThrows)
{
    // Each V0 repeats the white line above: one bit per row of 4096 bytes.
    std::string data = Bits(Repeat(kV0, 64));
    // The 64 codes fill eight input bytes with no padding and grow to 262144 bytes, exactly the
    // limit; below, a limit one row smaller must throw.
    EXPECT_EQ(cos_filters::DecodeCCITTFax({data.data(), data.size()}, Params(-1, 32767, 0), 64 * 4096).size(),
              64u * 4096u);
    EXPECT_THROW(cos_filters::DecodeCCITTFax({data.data(), data.size()}, Params(-1, 32767, 0), 63 * 4096),
                 std::runtime_error);
}

} // namespace
