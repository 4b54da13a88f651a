/*
 * Checks how a stream dictionary steers decoding: which filters run and in what order, which
 * parameters each one gets, and what predictors do to the result. Most cases skip the file level:
 * ParseText reads a dictionary from text, Decode attaches the data and runs DecodeStream, and a
 * negative length becomes "<failed>". Image decoders are stand-alone functions set in the
 * conversion, so small lambdas show what the pipeline hands them. The JBIG2 test builds a whole
 * document instead, because its globals are reached through an indirect reference.
 */
#include "htmlengine/reader/objects/PdfErrors.h"
#include "htmlengine/reader/streams/PdfDocument.h"
#include "htmlengine/reader/streams/StreamPipeline.h"

#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace glean;

namespace {

std::unique_ptr<CPdfObject> ParseText(const std::string& text)
{
    CMemoryByteSource source(text.data(), static_cast<int32_t>(text.size()));
    CPdfLexer lexer(&source);
    auto object = std::make_unique<CPdfObject>();
    lexer.ParseObject(object.get(), true, false);
    return object;
}

// Decodes `data` under the stream dictionary `dict`; "<failed>" for -1.
std::string Decode(const std::string& dict, const std::string& data, const CConversionContext& conversion = {})
{
    auto stream = ParseText(dict);
    // The text holds only a dictionary, so the parser does not make a stream of it. Setting the
    // type and the data by hand does, without a file behind it.
    stream->type = kPdfStream;
    stream->SetText(data.data(), data.size());
    // There is no file to look anything up in, so the dictionaries passed to Decode hold direct
    // values and no references.
    CXrefContext context(nullptr, nullptr, nullptr, conversion);
    std::vector<uint8_t> out;
    int32_t length = DecodeStream(out, stream.get(), context, false);
    if (length < 0) return "<failed>";
    // The returned length and the size of the vector must agree, as callers may use either.
    EXPECT_EQ(std::size_t(length), out.size());
    return std::string(out.begin(), out.end());
}

std::string Hex(const std::string& bytes)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    // `c` is unsigned so that bytes from 0x80 up give an index of 8 to 15 and not a negative one.
    for (unsigned char c : bytes) out += {kHex[c >> 4], kHex[c & 15]};
    return out;
}

// PNG rows: each row is its tag byte and its filtered bytes.
std::string Rows(std::initializer_list<std::vector<int>> rows)
{
    std::string out;
    for (const auto& row : rows)
        for (int b : row) out += char(b);
    return out;
}

TEST(StreamPipeline, FiltersChainsAndPredictors)
{
    // Three colours in two columns make rows of six bytes plus the tag. Tag 0 leaves its row
    // alone; tag 2 adds the row above, so the second becomes 1 + 1 = 2, 2 + 1 = 3 and so on.
    const std::string png = Rows({{0, 1, 2, 3, 4, 5, 6}, {2, 1, 1, 1, 1, 1, 1}});
    const std::string pngDecoded = Rows({{1, 2, 3, 4, 5, 6}, {2, 3, 4, 5, 6, 7}});
    const std::string pngParms = "/DecodeParms << /Predictor 12 /Colors 3 /Columns 2 >>";
    struct Case {
        const char* name;
        std::string dict;
        std::string data;
        std::string decoded;
    };
    // The shape of Filter decides how parameters are found. A single name takes the dictionary,
    // while an array, even of one filter, wants an array of parameters, so with a plain dictionary
    // the PNG tags stay in the output. In the paired case null holds the place of AHx, so the
    // predictor goes to the flate step. Image filters fail here because no decoder is plugged in.
    const Case cases[] = {
        {"no filter", "<< >>", "raw", "raw"},
        {"empty chain", "<< /Filter [] >>", "raw", "raw"},
        {"abbreviation", "<< /Filter /AHx >>", "616263>", "abc"},
        {"chain through both buffers", "<< /Filter [/AHx /Fl] >>", Hex(testsupport::PdfBuilder::Deflate("xyz")) + ">",
         "xyz"},
        {"flate with a PNG predictor", "<< /Filter /FlateDecode " + pngParms + " >>",
         testsupport::PdfBuilder::Deflate(png), pngDecoded},
        {"a chain ignores a parameter dictionary", "<< /Filter [/FlateDecode] " + pngParms + " >>",
         testsupport::PdfBuilder::Deflate(png), png},
        {"a chain pairs parameters by position",
         "<< /Filter [/AHx /FlateDecode] /DecodeParms [null << /Predictor 12 /Colors 3 /Columns 2 >>] >>",
         Hex(testsupport::PdfBuilder::Deflate(png)) + ">", pngDecoded},
        {"unsupported", "<< /Filter /Crypt >>", "x", "<failed>"},
        {"unsupported in a chain", "<< /Filter [/AHx /Nope] >>", "61>", "<failed>"},
        {"unplugged DCT", "<< /Filter /DCTDecode >>", "x", "<failed>"},
        {"unplugged CCITT", "<< /Filter /CCF >>", "x", "<failed>"},
        {"JBIG2 and JPX", "<< /Filter [/JBIG2Decode /JPXDecode] >>", "x", "<failed>"},
        {"failing step", "<< /Filter /Fl /DecodeParms << /Predictor 12 /Columns 1 >> >>", "", ""},
        {"runlength", "<< /Filter /RL >>", std::string("\x01" "ab\x80", 4), "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.dict, c.data), c.decoded);
    }
}

TEST(StreamPipeline, Predictors)
{
    struct Case {
        const char* name;
        std::string parms;
        std::string data;
        std::string decoded;
    };
    // The tag in each row picks the PNG filter, not the exact Predictor value: Predictor 10 still
    // obeys tag 1. In the third row of the first case, average gives 11 / 2 = 5, and one pixel
    // later (5 + 12) / 2 = 8. TIFF prediction works on samples, not bytes: 0x00FF + 0x0001 carries
    // into 0x0100, and the 4-bit samples 1, 1, 1, 15 add up to 1, 2, 3 and 18, which wraps to 2.
    const Case cases[] = {
        {"PNG tags 1 to 4, three colours", "/Predictor 15 /Colors 3 /Columns 2",
         Rows({{1, 10, 20, 30, 1, 2, 3}, {2, 1, 1, 1, 1, 1, 1}, {3, 0, 0, 0, 0, 0, 0}, {4, 1, 1, 1, 1, 1, 1}}),
         Rows({{10, 20, 30, 11, 22, 33}, {11, 21, 31, 12, 23, 34}, {5, 10, 15, 8, 16, 24}, {6, 11, 16, 9, 17, 25}})},
        {"PNG 1-bit rows", "/Predictor 15 /BitsPerComponent 1 /Columns 16", Rows({{1, 0x80, 0x01}}),
         Rows({{0x80, 0x81}})},
        {"PNG 16-bit samples: a pixel is two bytes", "/Predictor 10 /BitsPerComponent 16 /Columns 2",
         Rows({{1, 1, 2, 3, 4}}), Rows({{1, 2, 4, 6}})},
        {"PNG partial row dropped", "/Predictor 10 /Columns 2", Rows({{0, 7, 8}, {0, 9}}), Rows({{7, 8}})},
        {"TIFF 8-bit", "/Predictor 2 /Colors 2 /Columns 3", Rows({{1, 2, 1, 1, 1, 1}}), Rows({{1, 2, 2, 3, 3, 4}})},
        {"TIFF 16-bit", "/Predictor 2 /BitsPerComponent 16 /Columns 2", Rows({{0, 255, 0, 1}}),
         Rows({{0, 255, 1, 0}})},
        {"TIFF 4-bit", "/Predictor 2 /BitsPerComponent 4 /Columns 4", Rows({{0x11, 0x1F}}), Rows({{0x12, 0x32}})},
        {"no Columns: nothing", "/Predictor 12", Rows({{0, 1}}), Rows({{0, 1}})},
        {"predictor 1: nothing", "/Predictor 1 /Columns 1", Rows({{0, 1}}), Rows({{0, 1}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parms = ParseText("<< " + c.parms + " >>");
        std::string buffer = c.data;
        int32_t length = static_cast<int32_t>(buffer.size());
        // Works in place and lowers `length` when tag bytes or a partial row drop out, so only
        // that much of the buffer is compared.
        ApplyPredictor(reinterpret_cast<uint8_t*>(buffer.data()), &length, parms.get());
        EXPECT_EQ(Hex(buffer.substr(0, std::size_t(length))), Hex(c.decoded));
    }
}

TEST(StreamPipeline, LzwReadsItsParameters)
{
    // Filtered by a TIFF predictor, then LZW with EarlyChange 0 (codes of 9 bits only here).
    std::string lzw;
    {
        // Codes 256, 'a', 1, 1, 257 at 9 bits each.
        const int codes[] = {256, 'a', 1, 1, 257};
        uint32_t bits = 0;
        int count = 0;
        for (int code : codes) {
            bits = (bits << 9) | uint32_t(code);
            count += 9;
            while (count >= 8) {
                lzw += char((bits >> (count - 8)) & 0xFF);
                count -= 8;
            }
        }
        // Five codes make 45 bits: five whole bytes went out in the loop, and the last 5 bits are
        // moved up by 3 to fill a sixth.
        lzw += char((bits << (8 - count)) & 0xFF);
    }
    // The same data is decoded twice. Without parameters it stays 'a', 1, 1; with the predictor
    // each byte adds the one before, 97, 98, 99, which is "abc".
    EXPECT_EQ(Decode("<< /Filter /LZWDecode >>", lzw), std::string("a\x01\x01", 3));
    EXPECT_EQ(Decode("<< /Filter /LZWDecode /DecodeParms << /Predictor 2 /Columns 3 /EarlyChange 0 >> >>", lzw),
              "abc");
}

TEST(StreamPipeline, PluggedDecodersAndTheOutputBound)
{
    CConversionContext conversion;
    // Writes its input twice, so "abab" can only come from this decoder and not from data passed
    // through.
    conversion.decoders.dct = [](CFilterBuffer& out, int32_t* length, const uint8_t* in, int32_t inLength) {
        out.Append(in, std::size_t(inLength));
        out.Append(in, std::size_t(inLength));
        *length = static_cast<int32_t>(out.Size());
    };
    // Writes the parameters it was given as text. The expected strings thereby also fix the
    // defaults: K 0, 1728 columns, EndOfBlock true and BlackIs1 false.
    conversion.decoders.ccitt = [](CFilterBuffer& out, int32_t* length, const uint8_t*, int32_t, int k, bool, bool,
                                   int columns, int, bool endOfBlock, bool blackIs1) {
        std::string s = std::to_string(k) + ' ' + std::to_string(columns) + ' ' + (endOfBlock ? 'T' : 'F') +
                        (blackIs1 ? 'T' : 'F');
        out.Append(reinterpret_cast<const uint8_t*>(s.data()), s.size());
        *length = static_cast<int32_t>(out.Size());
    };
    EXPECT_EQ(Decode("<< /Filter /DCT >>", "ab", conversion), "abab");
    EXPECT_EQ(Decode("<< /Filter /CCITTFaxDecode /DecodeParams << /K -1 /BlackIs1 true >> >>", "", conversion),
              "-1 1728 TT");
    EXPECT_EQ(Decode("<< /Filter /CCF /DecodeParms << /Columns 8 /EndOfBlock false >> >>", "", conversion),
              "0 8 FF");

    // Three bytes of output are still allowed and four are not. The bound holds for plugged
    // decoders as well: DCT turns "ab" into four bytes and fails.
    conversion.limits.maxDecodedSize = 3;
    EXPECT_EQ(Decode("<< /Filter /DCT >>", "ab", conversion), "<failed>");
    EXPECT_EQ(Decode("<< /Filter /AHx >>", "616263>", conversion), "abc");
    EXPECT_EQ(Decode("<< /Filter /AHx >>", "61626364>", conversion), "<failed>");
}

TEST(StreamPipeline, NullStreamIsFatal)
{
    CConversionContext conversion;
    CXrefContext context(nullptr, nullptr, nullptr, conversion);
    std::vector<uint8_t> out;
    // A null stream is a mistake of the caller, not bad data, so it throws instead of returning
    // -1. FAIL catches the case where nothing is thrown.
    try {
        DecodeStream(out, nullptr, context, false);
        FAIL();
    } catch (const FatalInternalError& e) {
        EXPECT_EQ(e.number, 17);
    }
}

} // namespace

// JBIG2 globals are a stream of their own: the decoder gets them decoded through their filters.
TEST(StreamPipeline, Jbig2GlobalsAreDecodedThroughTheirFilters)
{
    // Streams are fetched by number below, so the document needs just enough of a page tree to
    // open, with no pages in it.
    testsupport::PdfBuilder pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Count 0 /Kids [] >>");
    pdf.Stream(10, "/Filter /JBIG2Decode /DecodeParms << /JBIG2Globals 11 0 R >>", "page");
    pdf.Stream(11, "/Filter /FlateDecode", testsupport::PdfBuilder::Deflate("globals"));
    pdf.Stream(12, "/Filter /JBIG2Decode /DecodeParms << /JBIG2Globals 13 0 R >>", "page");
    // Globals that are JBIG2 data themselves are not decoded again.
    pdf.Stream(13, "/Filter /JBIG2Decode /DecodeParms << /JBIG2Globals 13 0 R >>", "loop");
    const std::string bytes = pdf.Build();
    CConversionContext conversion;
    conversion.decoders.jbig2 = [](CFilterBuffer& out, int32_t* length, const uint8_t* in, int32_t inLength,
                                   const uint8_t* globals, int32_t globalsLength) {
        // Globals are null for a stream that has none. The "+" marks where they end, so the output
        // shows which part came in which way.
        if (globals)
            out.Append(globals, std::size_t(globalsLength));
        out.Append(reinterpret_cast<const uint8_t*>("+"), 1);
        out.Append(in, std::size_t(inLength));
        *length = static_cast<int32_t>(out.Size());
    };
    auto document = CPdfDocument::OpenMemory(bytes.data(), bytes.size(), conversion);
    ASSERT_TRUE(document);
    auto decoded = [&](int number) {
        CPdfObject reference;
        reference.type = kPdfReference;
        reference.objNum = number;
        reference.genNum = 0;
        // Goes through a reference made by hand, so the stream is found in the document as any
        // indirect object would be.
        std::unique_ptr<CPdfObject> stream = document->Context().Resolve(&reference);
        std::vector<uint8_t> out;
        if (DecodeStream(out, stream.get(), document->Context(), false) < 0)
            return std::string("<failed>");
        return std::string(out.begin(), out.end());
    };
    // Object 11 is inflated to "globals" before the decoder sees it; the raw deflated bytes would
    // show up here otherwise.
    EXPECT_EQ(decoded(10), "globals+page");
    // Object 13 names itself as its globals. It is decoded once with null globals, giving "+loop",
    // and that result serves object 12; following its own reference would go round without end.
    EXPECT_EQ(decoded(12), "+loop+page");
}
