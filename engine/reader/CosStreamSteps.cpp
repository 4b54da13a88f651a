// Filter steps other than Flate. Each replaces the stream's data with its output; a step given
// nothing (after a step of a filter array that produced nothing) produces nothing.
#include "engine/reader/CosScalars.h"
#include "engine/reader/CosStream.h"
#include "engine/reader/DecodeParms.h"
#include "engine/reader/filters/ASCII85Filter.h"
#include "engine/reader/filters/ASCIIHexFilter.h"
#include "engine/reader/filters/CCITTFaxDecode.h"
#include "engine/reader/filters/DCTFilter.h"
#include "engine/reader/filters/JPXFilter.h"
#include "engine/reader/filters/LZWDecode.h"
#include "engine/reader/filters/RunLengthFilter.h"


namespace {

// The span only borrows the vector's memory, so it must not be used once that vector is swapped or
// resized.
std::span<const char> Bytes(const std::vector<char>& data) { return {data.data(), data.size()}; }

} // namespace

void CosStream::DecodeASCII85()
{
    if (Data().empty())
        return;
    // The output is built in its own vector because the input span still points into Data(). If
    // the decoder throws, the swap is never reached and Data() keeps the encoded bytes.
    std::vector<char> decoded = cos_filters::DecodeASCII85(Bytes(Data()));
    Data().swap(decoded);
}

void CosStream::DecodeLZW(const CosDict* parms)
{
    if (Data().empty())
        return;
    // A missing, mistyped or absent EarlyChange counts as 1.
    std::vector<char> decoded = cos_filters::DecodeLZW(Bytes(Data()), IntegerParm(parms, "EarlyChange", 1));
    Data().swap(decoded);
    // The predictor was applied before the LZW coding, so it is undone after the swap, when Data()
    // already holds the LZW output.
    UndoPredictor(parms);
}

void CosStream::DecodeDCT()
{
    if (Data().empty())
        return;
    std::vector<char> decoded = cos_filters::DecodeDCT(Bytes(Data()));
    Data().swap(decoded);
}

void CosStream::DecodeCCITTFax(const CosDict* parms)
{
    if (Data().empty())
        return;
    // A null `parms` is fine here: every field then keeps its default, such as K = 0 and Columns =
    // 1728.
    const CCITTFaxParams params = ReadCCITTFaxParams(parms);
    std::vector<char> decoded = cos_filters::DecodeCCITTFax(Bytes(Data()), params);
    Data().swap(decoded);
}

void CosStream::DecodeRunLength()
{
    if (Data().empty())
        return;
    std::vector<char> decoded = cos_filters::DecodeRunLength(Bytes(Data()));
    Data().swap(decoded);
}

void CosStream::DecodeJPX()
{
    if (Data().empty())
        return;
    cos_filters::JPXImage image = cos_filters::DecodeJPX(Bytes(Data()));
    // The size fields are set only once DecodeJPX has returned, so a throw leaves both them and
    // the data as they were.
    Data().swap(image.data);
    imageWidth = image.width;
    imageHeight = image.height;
    // An image that yields no colour text leaves the current colorText in place.
    if (!image.colorText.empty())
        colorText = image.colorText;
}

void CosStream::DecodeASCIIHex()
{
    if (Data().empty())
        return;
    std::vector<char> decoded = cos_filters::DecodeASCIIHex(Bytes(Data()));
    Data().swap(decoded);
}
