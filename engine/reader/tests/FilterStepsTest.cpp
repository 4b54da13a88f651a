// The filter steps inside the decode chain: parameters reach the decoders, failures mark the
// stream, and a step given nothing produces nothing.
#include "engine/reader/CosFactory.h"
#include "engine/reader/CosLexer.h"
#include "engine/reader/CosStream.h"
#include "engine/reader/filters/CCITTFaxDecode.h"
#include "engine/reader/filters/LZWDecode.h"
#include "engine/reader/tests/JPXTestEncoder.h"
#include "engine/reader/tests/JpegTestEncoder.h"
#include "engine/reader/tests/LZWTestEncoder.h"
#include "engine/reader/tests/StreamFixture.h"
#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using testsupport::PdfBuilder;

using stream_fixture::Decoded;
using stream_fixture::MakeStream;

// Bit strings of fax code words packed into bytes.
std::string FaxBits(const std::string& bits)
{
    // The size rounds up and the unused low bits stay 0. Bits go in from the high end:
    // "00101110111" is 11 bits and becomes the two bytes 0x2E 0xE0.
    std::string out((bits.size() + 7) / 8, '\0');
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i] == '1')
            out[i / 8] = static_cast<char>(out[i / 8] | (0x80 >> (i % 8)));
    return out;
}

std::string LongText()
{
    // EarlyChange shifts the point where LZW codes get wider, which first happens after some 250
    // table entries. A short text would therefore decode the same with either setting and prove
    // nothing.
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text.push_back(static_cast<char>('a' + (i * 7) % 26));
    return text;
}

TEST(FilterStepsTest, EachStepDecodesWithItsParameters)
{
    const std::string text = LongText();
    // One fax row: the white make-up code for 1728 followed by the white terminating code for 0.
    // With white as 1 bits it decodes to 1728 / 8 = 216 bytes of 0xFF.
    const std::string allWhite1728 = FaxBits("010011011" "00110101");
    struct Case {
        const char* name;
        std::string entries;
        std::string data;
        std::string expected;
    };
    // RunLength: 0x02 copies three bytes, 0xFE repeats the next one 257 - 254 = 3 times, 0x80 ends
    // the data. The literals are split because a, b and c would be read as part of the hex escape.
    // CCITT with K -1: 001 opens horizontal mode, 0111 is 2 white, 011 is 4 black, and 1 runs
    // white to the end of the row, so the bits are 00111100 = 0x3C. In the last case 0x80 ends the
    // data at once, so the later steps receive no bytes and must not fail on that.
    const Case cases[] = {
        {"ASCII85 by abbreviation", "/Filter /A85", "87cURD]i,\"Ebo7~>", "Hello World"},
        {"RunLength", "/Filter /RunLengthDecode", std::string("\x02" "abc" "\xFE" "x" "\x80", 7), "abcxxx"},
        {"LZW, default early change", "/Filter /LZWDecode", lzw_test::EncodeLiterals(text, 1, 5000), text},
        {"LZW, EarlyChange 0", "/Filter /LZW /DecodeParms << /EarlyChange 0 >>",
         lzw_test::EncodeLiterals(text, 0, 5000), text},
        {"LZW in an array with its parameters",
         "/Filter [/LZW /Fl] /DecodeParms [<< /EarlyChange 0 >> null]",
         lzw_test::EncodeLiterals(PdfBuilder::Deflate(text), 0, 5000), text},
        {"LZW with the TIFF predictor", "/Filter /LZW /DecodeParms << /Predictor 2 /Columns 5 >>",
         lzw_test::EncodeLiterals(std::string(5, '\x01'), 1, 5000), "\x01\x02\x03\x04\x05"},
        {"CCITT without parameters: K 0, 1728 columns", "/Filter /CCITTFaxDecode", allWhite1728,
         std::string(216, '\xFF')},
        {"CCITT parameters", "/Filter /CCF /DecodeParms << /K -1 /Columns 8 /BlackIs1 true >>",
         FaxBits("001" "0111" "011" "1"), "\x3C"},
        {"a step given nothing produces nothing", "/Filter [/RL /LZW /DCT /CCF /A85 /JPXDecode]",
         "\x80", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In an array the filters run from left to right and parameters pair with them by
        // position. That is why the array case deflates the text first and wraps the result in
        // LZW, with null standing for the Flate step.
        EXPECT_EQ(Decoded(c.entries, c.data), c.expected);
    }
}

TEST(FilterStepsTest, DecoderFailuresMarkTheStream)
{
    struct Case {
        const char* name;
        std::string entries;
        std::string data;
    };
    // Why each input fails: the LZW codes are clear and "A" with no 257 after them; fax code 10100
    // is a white run of 9 in a row of 8; 10011 is a plain run of 8, so there the refusal comes
    // from Columns 40000; and RunLength 0x05 announces six bytes but one follows.
    const Case cases[] = {
        {"LZW without end code", "/Filter /LZW", lzw_test::PackCodes({{256, 9}, {65, 9}})},
        {"CCITT row too long", "/Filter /CCF /DecodeParms << /Columns 8 >>", FaxBits("10100")},
        {"CCITT Columns out of range", "/Filter /CCF /DecodeParms << /Columns 40000 >>", FaxBits("10011")},
        {"RunLength cut off", "/Filter /RL", "\x05" "a"},
        {"DCT not a JPEG", "/Filter /DCTDecode", "not a jpeg"},
        {"JPX not JPEG 2000", "/Filter /JPXDecode", "not a jp2 file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CosObjOwner object = MakeStream(c.entries, c.data);
        auto* stream = CosAs<CosStream>(object);
        ASSERT_NE(stream, nullptr);
        // The first decode lets the decoder's own exception out, and its type differs from filter
        // to filter, so any type is accepted here. It must run before HasFailed is asked.
        EXPECT_ANY_THROW(stream->Decode(true));
        EXPECT_TRUE(stream->HasFailed());
        // A second attempt does not reach the decoder: the failure mark alone makes it throw, with
        // one message for every filter.
        try {
            stream->Decode(true);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "load stream failed");
        }
    }
}

TEST(FilterStepsTest, JPXSetsTheImageSizeAndColour)
{
    // Three components of six samples, all 9, make a 3 by 2 picture. Interleaved that is 3 * 2 * 3
    // = 18 bytes of 9.
    std::vector<jpx_test::Component> rgb(3, jpx_test::Component{8, false, 1, std::vector<int>(6, 9)});
    CosObjOwner object = MakeStream("/Filter /JPXDecode", jpx_test::EncodeJp2(3, 2, rgb, OPJ_CLRSPC_SRGB));
    auto* stream = CosAs<CosStream>(object);
    // The image size and colour are read after this call because the decode fills them in from the
    // JPEG 2000 data; the dictionary names only the filter.
    stream->Decode(true);
    EXPECT_EQ(stream->Data(), std::vector<char>(18, 9));
    EXPECT_EQ(stream->imageWidth, 3);
    EXPECT_EQ(stream->imageHeight, 2);
    EXPECT_EQ(stream->colorText, "RGB");
}

TEST(FilterStepsTest, DecoderExceptionsPassUnchanged)
{
    // Both inputs also appear in the failure table above, but here the exact types count. Each
    // stream is fresh, since a second decode would give the general "load stream failed" error
    // instead.
    CosObjOwner lzw = MakeStream("/Filter /LZW", lzw_test::PackCodes({{256, 9}, {65, 9}}));
    EXPECT_THROW(CosAs<CosStream>(lzw)->Decode(true), LZWDecode::BadStream);
    CosObjOwner fax = MakeStream("/Filter /CCF /DecodeParms << /Columns 8 >>", FaxBits("10100"));
    EXPECT_THROW(CosAs<CosStream>(fax)->Decode(true), CCITTFaxDecode::BadStream);
}

TEST(FilterStepsTest, StartOfAnImageIsDecodedApartFromTheStream)
{
    // The largest sample is 4 * 15 + 3 * 39 = 177, so nothing wraps and the picture stays smooth
    // for the JPEG case.
    const int width = 16, height = 40;
    std::string samples;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            samples.push_back(static_cast<char>(4 * x + 3 * y));
    // PNG "Up" rows: a tag byte, then each byte's difference from the row above.
    std::string up;
    // Row 0 has zeros above it and keeps its values. Each later row is 3 higher than the one
    // before, so it becomes the tag 2 and sixteen bytes of 3.
    for (int y = 0; y < height; ++y) {
        up.push_back(2);
        for (int x = 0; x < width; ++x)
            up.push_back(static_cast<char>(samples[y * width + x] - (y > 0 ? samples[(y - 1) * width + x] : 0)));
    }
    const std::vector<unsigned char> jpegSamples(samples.begin(), samples.end());
    struct Case {
        const char* name;
        std::string entries;
        std::string data;
    };
    const Case cases[] = {
        {"JPEG", "/Filter /DCTDecode", jpeg_test::EncodeJpeg(jpegSamples, width, height, 1)},
        {"Flate", "/Filter /FlateDecode", PdfBuilder::Deflate(samples)},
        {"Flate, PNG predictor", "/Filter /Fl /DecodeParms << /Predictor 12 /Columns 16 >>", PdfBuilder::Deflate(up)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference is a full decode of the same data in another stream, not the samples,
        // because JPEG does not give those back exactly.
        const std::string whole = Decoded(c.entries, c.data);
        ASSERT_EQ(whole.size(), static_cast<size_t>(width * height));
        CosObjOwner object = MakeStream(c.entries, c.data);
        auto* stream = CosAs<CosStream>(object);
        // Whole rows, at least the bytes asked for.
        const std::vector<char> start = stream->DecodeStart(5 * width + 3);
        // The request is for 83 bytes, five rows and three bytes, so an answer in whole rows has
        // at least 96. More is allowed, up to the full 640.
        ASSERT_GE(start.size(), static_cast<size_t>(5 * width + 3));
        ASSERT_LE(start.size(), whole.size());
        EXPECT_EQ(std::string(start.begin(), start.end()), whole.substr(0, start.size()));
        // Reading the start leaves the stream undecoded, so it can be asked again, here for 645
        // bytes, which yields the 640 there are. Once Decode has run, the answer is empty.
        EXPECT_FALSE(stream->IsDecoded());
        const std::vector<char> past = stream->DecodeStart(width * height + 5);
        EXPECT_EQ(std::string(past.begin(), past.end()), whole);
        stream->Decode(true);
        EXPECT_TRUE(stream->DecodeStart(8).empty()) << "decoded already";
    }

    // Other filter chains are left to the whole decode.
    for (const char* entries : {"", "/Filter /LZWDecode", "/Filter [/DCTDecode]"}) {
        // An empty answer tells the caller to use Decode. The samples are no JPEG, yet the array
        // form gives an empty answer rather than a throw: the shape of the filter entry decides,
        // even with DCTDecode as its single member.
        SCOPED_TRACE(entries);
        CosObjOwner other = MakeStream(entries, samples);
        EXPECT_TRUE(CosAs<CosStream>(other)->DecodeStart(8).empty());
    }
    // A progressive JPEG's first rows take nearly its whole decode.
    CosObjOwner progressive =
        MakeStream("/Filter /DCTDecode", jpeg_test::EncodeJpeg(jpegSamples, width, height, 1, true));
    EXPECT_TRUE(CosAs<CosStream>(progressive)->DecodeStart(8).empty());
    // Damaged data under a supported filter throws, so a caller can tell it from the empty answer
    // for an unsupported chain.
    CosObjOwner broken = MakeStream("/Filter /DCT", "not a JPEG");
    EXPECT_THROW(CosAs<CosStream>(broken)->DecodeStart(8), std::runtime_error);
}

} // namespace
