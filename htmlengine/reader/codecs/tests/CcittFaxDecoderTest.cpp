#include "htmlengine/reader/codecs/CcittFaxDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Code words of the fax tables, written out as bit strings.
const std::string kEol = "000000000001";
const std::string kH = "001", kV0 = "1", kPass = "0001";
const std::string kWhite2 = "0111", kWhite3 = "1000", kWhite8 = "10011", kWhite9 = "10100", kWhite10 = "00111";
const std::string kBlack3 = "10", kBlack4 = "011";

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Packs '0' and '1' characters into bytes, most significant bit first, padding with 0.
Bytes Bits(const std::string& bits)
{
    Bytes out((bits.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i] == '1')
            out[i / 8] = static_cast<uint8_t>(out[i / 8] | (0x80 >> (i % 8)));
    return out;
}

CcittFaxParams Params(int K, int columns, int rows = 0, bool endOfBlock = true, bool blackIs1 = false)
{
    CcittFaxParams params;
    params.K = K;
    params.Columns = columns;
    params.Rows = rows;
    params.EndOfBlock = endOfBlock;
    params.BlackIs1 = blackIs1;
    return params;
}

struct Case {
    const char* name;
    std::string bits;
    CcittFaxParams params;
    Bytes expected;
};

void Check(const Case& c, CodecEnd end = CodecEnd::kComplete)
{
    SCOPED_TRACE(c.name);
    Bytes out = {0xAA};
    EXPECT_EQ(DecodeCcittFax(Bits(c.bits), c.params, out), end);
    EXPECT_EQ(out, c.expected);
}

TEST(CcittFaxDecoder, DecodesRows)
{
    // Row "11000011" (white 2, black 4, white 2) in group 4: horizontal mode, then V0 against
    // the white line above; the next row repeats it with three V0 codes.
    const std::string g4Row1 = kH + kWhite2 + kBlack4 + kV0, g4Row2 = Repeat(kV0, 3);
    const std::string g3Row1 = kWhite2 + kBlack4 + kWhite2;
    const Case cases[] = {
        {"K < 0: one V0 row", kV0, Params(-1, 8, 1, false), {0xFF}},
        {"K < 0: BlackIs1", kV0, Params(-1, 8, 1, false, true), {0x00}},
        {"K < 0: two rows, end of block", g4Row1 + g4Row2 + kEol + kEol + "1111", Params(-1, 8), {0xC3, 0xC3}},
        {"K = 0: rows after end-of-line codes", kEol + g3Row1 + kEol + kWhite8, Params(0, 8), {0xC3, 0xFF}},
        {"K = 0: return-to-control ends the image", kWhite8 + Repeat(kEol, 6) + kWhite8, Params(0, 8), {0xFF}},
        {"K > 0: tag 1 is a one-dimensional row, 0 a two-dimensional one",
         kEol + "1" + g3Row1 + kEol + "0" + g4Row2 + kEol + "1" + kWhite8, Params(2, 8), {0xC3, 0xC3, 0xFF}},
        {"ten columns: two bytes a row, zero padding", kWhite10, Params(0, 10, 1, false), {0xFF, 0xC0}},
        {"ten columns with BlackIs1", kWhite10, Params(0, 10, 1, false, true), {0x00, 0x3F}},
        {"Rows ends the image without EndOfBlock", Repeat(kWhite8, 3), Params(0, 8, 2, false), {0xFF, 0xFF}},
        {"EndOfBlock reads past Rows", Repeat(kWhite8, 3), Params(0, 8, 2, true), {0xFF, 0xFF, 0xFF}},
        {"row starting black", "00110101" + kBlack3 + kWhite2, Params(0, 5, 1, false), {0x18}},
    };
    for (const Case& c : cases)
        Check(c);
}

TEST(CcittFaxDecoder, DamageKeepsTheRowsBefore)
{
    const Case cases[] = {
        {"unknown mode code", kV0 + "0000001111", Params(-1, 8), {0xFF}},
        {"input ends inside a row", kV0 + kH + kWhite2, Params(-1, 8), {0xFF}},
        {"pass codes with nothing to pass", kV0 + Repeat(kPass, 8), Params(-1, 8), {0xFF}},
        {"only zero bits", Repeat("0", 64), Params(0, 8), {}},
        // A run past Columns ends its row at Columns.
        {"row longer than Columns", kWhite8 + kWhite9, Params(0, 8), {0xFF, 0xFF}},
        {"return-to-control of five", kWhite8 + Repeat(kEol, 5) + "1111111111111111", Params(0, 8), {0xFF}},
        // Each code that matches nothing is a run of 1 and passes one bit: white, black, white,
        // black across the zeros of an end-of-line code.
        {"unknown run codes", kEol, Params(0, 4, 1, false), {0xA0}},
        {"Columns 0", kWhite8, Params(0, 0), {}},
        {"Columns 32768", kWhite8, Params(0, 32768), {}},
    };
    for (const Case& c : cases)
        Check(c, CodecEnd::kDamaged);
}

TEST(CcittFaxDecoder, StopsAtTheLimit)
{
    // Every V0 is one more row of 4096 white bytes.
    Bytes data = Bits(Repeat(kV0, 64));
    Bytes out;
    EXPECT_EQ(DecodeCcittFax(data, Params(-1, 32767), out, 64 * 4096), CodecEnd::kComplete);
    EXPECT_EQ(out.size(), 64u * 4096);
    EXPECT_EQ(DecodeCcittFax(data, Params(-1, 32767), out, 63 * 4096 + 5), CodecEnd::kOverLimit);
    EXPECT_EQ(out.size(), 63u * 4096 + 5);
}

} // namespace
