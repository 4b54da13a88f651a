/*
 * Runs the single stream decoders on small inputs with known results, on damaged inputs and
 * against an output limit, and checks the PNG average and Paeth row filters on their own.
 * DecodeWith gives the decoders one calling form and turns a negative length into "<failed>", so
 * that a table can compare plain strings. LZW input comes from an encoder written here, which must
 * change code width at the same moment as the decoder for both early-change settings.
 */
#include "htmlengine/reader/streams/StreamDecoders.h"

#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace glean;

namespace {

using Decoder = void (*)(CFilterBuffer&, int32_t*, const uint8_t*, int32_t);

// The decoded bytes, or "<failed>".
std::string DecodeWith(Decoder decoder, const std::string& input, std::size_t limit = 1 << 20)
{
    // The buffer carries the limit, 1 MiB unless a test asks for less; going over it makes the
    // decoder report a negative length.
    CFilterBuffer output(limit);
    int32_t length = 0;
    decoder(output, &length, reinterpret_cast<const uint8_t*>(input.data()), static_cast<int32_t>(input.size()));
    if (length < 0) return "<failed>";
    return std::string(reinterpret_cast<const char*>(output.Data()), std::size_t(length));
}

// DecodeLzw takes the early-change setting as an extra argument, so these two wrappers fix it at 1
// and 0 to fit the Decoder signature.
void Lzw1(CFilterBuffer& o, int32_t* n, const uint8_t* in, int32_t len) { DecodeLzw(o, n, in, len, 1); }
void Lzw0(CFilterBuffer& o, int32_t* n, const uint8_t* in, int32_t len) { DecodeLzw(o, n, in, len, 0); }

// LZW encoder for tests: 9 to 12 bit codes, a clear code first, and with `clearWhenFull`
// false a table that runs full without one.
std::string EncodeLzw(const std::string& data, int earlyChange, bool clearWhenFull = true)
{
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    int width = 9;
    auto put = [&](int code) {
        // Old bits simply shift out at the top. At most 7 bits wait from the last call and a code
        // adds up to 12, so the 19 that matter fit in 32.
        bits = (bits << width) | uint32_t(code);
        count += width;
        while (count >= 8) {
            out += char((bits >> (count - 8)) & 0xFF);
            count -= 8;
        }
    };
    std::map<std::string, int> table;
    // Codes 0 to 255 are the single bytes, 256 clears the table and 257 ends the data, which makes
    // 258 the first free one.
    int next = 258;
    auto reset = [&] {
        table.clear();
        for (int i = 0; i < 256; ++i) table[std::string(1, char(i))] = i;
        next = 258;
        width = 9;
    };
    reset();
    put(256);
    std::string w;
    for (char c : data) {
        std::string wc = w + c;
        if (table.count(wc)) {
            w = wc;
            continue;
        }
        put(table[w]);
        if (next < 4096) {
            table[wc] = next++;
            // The encoder's table is one entry ahead of the decoder's, and this test allows for
            // it. With early change 1 the width goes from 9 to 10 when `next` reaches 512 (513 >
            // 512), with 0 one entry later, at 513.
            int reach = next + earlyChange;
            width = reach > 2048 ? 12 : reach > 1024 ? 11 : reach > 512 ? 10 : 9;
        } else if (clearWhenFull) {
            // The clear code must go out before reset(), because the decoder still reads it at the
            // old width; reset() then returns to 9 bits.
            put(256);
            reset();
        }
        w = std::string(1, c);
    }
    // `w` is empty only for empty input; otherwise it holds the last match, which has not been
    // written yet.
    if (!w.empty()) put(table[w]);
    put(257);
    // Moves the leftover bits to the top of the last byte and fills the rest with zeros.
    if (count > 0) out += char((bits << (8 - count)) & 0xFF);
    return out;
}

TEST(StreamDecoders, KnownInputs)
{
    const std::string text = "Harbour ledger, a text long enough to repeat: ledger ledger ledger ledger.";
    const std::string deflated = testsupport::PdfBuilder::Deflate(text);
    std::string longText;
    // Gives 3000 different numbers in scattered order, since 10007 is prime, so the text
    // compresses less well than a plain repeat.
    for (int i = 0; i < 3000; ++i) longText += std::to_string(i * 7919 % 10007) + ' ';
    struct Case {
        const char* name;
        Decoder decoder;
        std::string input;
        std::string output;
    };
    // Some results by hand: a lone hex digit counts as if 0 followed, so "6" is 0x60, the
    // backquote. In run length, 2 copies three bytes, 0xFE repeats the next byte 257 - 254 = 3
    // times and 0x80 ends; a copy that promises six bytes but has two left adds nothing. Inputs
    // with a zero byte inside need their explicit length. The truncated flate and full-table cases
    // have an empty output here because the loop checks them by name.
    const Case cases[] = {
        {"hex pairs, lone digit", DecodeAsciiHex, "61 62\n6>", "ab`"},
        {"hex blank inside a pair", DecodeAsciiHex, "6 1", "a"},
        {"hex end marker alone", DecodeAsciiHex, ">", ""},
        {"hex without end marker", DecodeAsciiHex, "414", "A@"},
        {"a85 z", DecodeAscii85, "z~>", std::string(4, '\0')},
        {"a85 Hell", DecodeAscii85, "87cUR~>", "Hell"},
        {"a85 one byte", DecodeAscii85, "8,~>", "H"},
        {"a85 two bytes", DecodeAscii85, "87_~>", "He"},
        {"a85 three bytes", DecodeAscii85, "87cT~>", "Hel"},
        {"a85 line breaks skipped", DecodeAscii85, "87\ncU\r R~>", "Hell"},
        {"a85 every white-space byte skipped", DecodeAscii85, std::string("87\tcU\f\0R\t~>", 11), "Hell"},
        {"a85 without end marker", DecodeAscii85, "87cUR", "Hell"},
        {"runlength", DecodeRunLength, std::string("\x02" "abc\xFE" "d\x80", 7), "abcddd"},
        {"runlength cut run", DecodeRunLength, std::string("\x00" "a\x05" "bc", 5), "a"},
        {"flate", DecodeFlate, deflated, text},
        {"flate truncated keeps its start", DecodeFlate, testsupport::PdfBuilder::Deflate(longText).substr(0, 2000), ""},
        {"flate bad checksum keeps all", DecodeFlate, deflated.substr(0, deflated.size() - 1) + char(deflated.back() ^ 1), text},
        {"flate garbage", DecodeFlate, "not zlib at all", ""},
        {"lzw", Lzw1, EncodeLzw(longText, 1), longText},
        {"lzw early change 0", Lzw0, EncodeLzw(longText, 0), longText},
        {"lzw table full, implicit reset", Lzw1, EncodeLzw(std::string(100000, 'x') + longText, 1, false), ""},
    };
    for (const Case& c : cases) {
        if (!c.name) continue;
        SCOPED_TRACE(c.name);
        std::string got = DecodeWith(c.decoder, c.input);
        if (std::string(c.name) == "flate truncated keeps its start") {
            // How far a cut stream decodes is up to the decoder, so only a correct start of more
            // than 1000 bytes is asked for.
            ASSERT_GT(got.size(), 1000u);
            EXPECT_EQ(got, longText.substr(0, got.size()));
        } else if (std::string(c.name) == "lzw table full, implicit reset") {
            EXPECT_NE(got, "<failed>"); // decodes on, whatever the bytes after the reset are
        } else {
            EXPECT_EQ(got, c.output);
        }
    }
}

TEST(StreamDecoders, OutputBoundFailsTheStep)
{
    const std::string big(100000, 'a');
    EXPECT_EQ(DecodeWith(DecodeFlate, testsupport::PdfBuilder::Deflate(big), 1000), "<failed>");
    EXPECT_EQ(DecodeWith(Lzw1, EncodeLzw(big, 1), 1000), "<failed>");
    // Byte 0x81 repeats the next byte 257 - 129 = 128 times, so 500 such pairs give 64000 bytes
    // against a limit of 1000.
    EXPECT_EQ(DecodeWith(DecodeRunLength, std::string(1000, '\x81') + "x", 1000), "<failed>");
    EXPECT_EQ(DecodeWith(DecodeAscii85, std::string(1000, 'z'), 1000), "<failed>");
    EXPECT_EQ(DecodeWith(DecodeAsciiHex, std::string(4000, 'a'), 1000), "<failed>");
    // The limit is inclusive: output of exactly that size still succeeds.
    EXPECT_EQ(DecodeWith(DecodeFlate, testsupport::PdfBuilder::Deflate(big), big.size()), big);
}

TEST(StreamDecoders, PngRowFilters)
{
    struct Case {
        std::vector<uint8_t> row, prior;
        int bpp;
        bool paeth;
        std::vector<uint8_t> result;
    };
    // The left neighbour is the byte already decoded, not the raw one: in the first case 1 + 20 /
    // 2 = 11, then 2 + (11 + 30) / 2 = 22. Sums wrap at 256, so 200 + 200 / 2 = 300 becomes 44.
    const Case cases[] = {
        {{1, 2}, {20, 30}, 1, false, {11, 2 + (11 + 30) / 2}},
        {{0, 5}, {10, 20}, 1, true, {10, 25}},   // second: a 10, b 20, c 10 -> b
        {{0, 5}, {10, 10}, 1, true, {10, 15}},   // a = b = c -> a
        {{200, 100}, {200, 0}, 1, false, {44, 100 + (44 + 0) / 2}},
    };
    for (const Case& c : cases) {
        // The filters overwrite the row they are given, so they work on a copy of the constant
        // case.
        std::vector<uint8_t> row = c.row;
        if (c.paeth)
            PngPaethRow(row.data(), c.prior.data(), int32_t(row.size()), c.bpp);
        else
            PngAverageRow(row.data(), c.prior.data(), int32_t(row.size()), c.bpp);
        EXPECT_EQ(row, c.result);
    }
}

} // namespace
