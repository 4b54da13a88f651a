#include "htmlengine/reader/streams/ImageDecoders.h"

#include "htmlengine/reader/codecs/CcittFaxDecoder.h"
#include "htmlengine/reader/codecs/DctDecoder.h"
#include "htmlengine/reader/jbig2/Jbig2Decoder.h"
#include "htmlengine/reader/jpx/JpxDecoder.h"

#include <span>

namespace glean {
namespace {

// A decoder keeps what it decoded before damage; only passing the step's bound fails it.
void Deliver(CodecEnd end, CFilterBuffer& output, int32_t* outputLength)
{
    *outputLength = (end == CodecEnd::kOverLimit) ? -1 : int32_t(output.Size());
}

void Dct(CFilterBuffer& output, int32_t* outputLength, const uint8_t* input, int32_t inputLength)
{
    std::span<const uint8_t> data(input, inputLength > 0 ? std::size_t(inputLength) : 0);
    Deliver(DecodeDct(data, DctParams{}, output.Bytes(), output.Limit()), output, outputLength);
}

void Ccitt(CFilterBuffer& output, int32_t* outputLength, const uint8_t* input, int32_t inputLength, int k,
           bool endOfLine, bool encodedByteAlign, int columns, int rows, bool endOfBlock, bool blackIs1)
{
    CcittFaxParams params;
    params.K = k;
    params.EndOfLine = endOfLine;
    params.EncodedByteAlign = encodedByteAlign;
    params.Columns = columns;
    params.Rows = rows;
    params.EndOfBlock = endOfBlock;
    params.BlackIs1 = blackIs1;
    std::span<const uint8_t> data(input, inputLength > 0 ? std::size_t(inputLength) : 0);
    Deliver(DecodeCcittFax(data, params, output.Bytes(), output.Limit()), output, outputLength);
}

// An empty page (no page information, or one past the bound) is an image without bytes, not a
// failed stream.
void Jbig2(CFilterBuffer& output, int32_t* outputLength, const uint8_t* input, int32_t inputLength,
           const uint8_t* globals, int32_t globalsLength)
{
    ImageDecodeInput reader;
    std::span<const uint8_t> data(input, inputLength > 0 ? std::size_t(inputLength) : 0);
    std::span<const uint8_t> shared(globals, globals && globalsLength > 0 ? std::size_t(globalsLength) : 0);
    output.Bytes() = Jbig2Decode(reader, data, shared, output.Limit());
    *outputLength = int32_t(output.Size());
}

// JPEG 2000 refuses what it cannot decode with an empty image; the stream itself failed.
void Jpx(CFilterBuffer& output, int32_t* outputLength, const uint8_t* input, int32_t inputLength)
{
    ImageDecodeInput reader;
    std::span<const uint8_t> data(input, inputLength > 0 ? std::size_t(inputLength) : 0);
    output.Bytes() = JpxDecode(reader, data, output.Limit());
    *outputLength = output.Size() ? int32_t(output.Size()) : -1;
}

} // namespace

void PlugImageDecoders(CDecoderPlugins& plugins)
{
    plugins.dct = Dct;
    plugins.ccitt = Ccitt;
    plugins.jbig2 = Jbig2;
    plugins.jpx = Jpx;
}

} // namespace glean
