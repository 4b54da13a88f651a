// Filter steps other than Flate. Each replaces the stream's data with its output; a step given
// nothing (after a step of a filter array that produced nothing) produces nothing.
#include "engine/reader/CosArray.h"
#include "engine/reader/CosScalars.h"
#include "engine/reader/CosStream.h"
#include "engine/reader/filters/ASCII85Filter.h"
#include "engine/reader/filters/CCITTFaxDecode.h"
#include "engine/reader/filters/DCTFilter.h"
#include "engine/reader/filters/JPXFilter.h"
#include "engine/reader/filters/LZWDecode.h"
#include "engine/reader/filters/Predictors.h"
#include "engine/reader/filters/RunLengthFilter.h"

#include <cstring>

namespace {

int IntegerParm(const CosDict* parms, const char* key, int fallback)
{
    if (!parms)
        return fallback;
    CosObjOwner value = parms->Get(key, true);
    auto* integer = CosAs<CosInteger>(value);
    return integer ? integer->GetValue() : fallback;
}

bool BooleanParm(const CosDict* parms, const char* key, bool fallback)
{
    if (!parms)
        return fallback;
    CosObjOwner value = parms->Get(key, true);
    auto* boolean = CosAs<CosBoolean>(value);
    return boolean ? boolean->GetValue() : fallback;
}

std::span<const char> Bytes(const std::vector<char>& data) { return {data.data(), data.size()}; }

// The LZW step is not handed its parameters, yet files written with EarlyChange 0 or with a
// predictor cannot be read without them. They are taken from the stream's own dictionary: the
// DecodeParms dictionary of a lone LZW filter, or the element of a filter array that belongs to
// its only LZW entry.
CosObjOwner FindLZWParms(const CosDict& dict)
{
    CosObjOwner filter = dict.Get("Filter", true);
    CosObjOwner parms = dict.Get("DecodeParms", true);
    if (CosAs<CosName>(filter))
        return CosAs<CosDict>(parms) ? std::move(parms) : nullptr;
    auto* filters = CosAs<CosArray>(filter);
    auto* parmsArray = CosAs<CosArray>(parms);
    if (!filters || !parmsArray)
        return nullptr;
    int found = -1;
    int count = filters->GetCount();
    for (int i = 0; i < count; ++i) {
        CosObjOwner element = filters->Get(i, true);
        auto* name = CosAs<CosName>(element);
        if (name && std::strncmp(name->GetName(), "LZW", 3) == 0) {
            if (found >= 0)
                return nullptr;
            found = i;
        }
    }
    if (found < 0)
        return nullptr;
    CosObjOwner element = parmsArray->Get(found, true);
    return CosAs<CosDict>(element) ? std::move(element) : nullptr;
}

} // namespace

void CosStream::DecodeASCII85()
{
    if (Data().empty())
        return;
    std::vector<char> decoded = cos_filters::DecodeASCII85(Bytes(Data()));
    Data().swap(decoded);
}

void CosStream::DecodeLZW()
{
    if (Data().empty())
        return;
    CosObjOwner parmsOwner = FindLZWParms(Dict());
    const auto* parms = CosAs<CosDict>(parmsOwner);
    std::vector<char> decoded = cos_filters::DecodeLZW(Bytes(Data()), IntegerParm(parms, "EarlyChange", 1));
    Data().swap(decoded);
    PredictorParams params;
    params.predictor = IntegerParm(parms, "Predictor", 1);
    if (params.predictor <= 1)
        return;
    params.columns = IntegerParm(parms, "Columns", 1);
    params.colors = IntegerParm(parms, "Colors", 1);
    params.bitsPerComponent = IntegerParm(parms, "BitsPerComponent", 8);
    ApplyPredictor(Data(), params);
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
    CCITTFaxParams params;
    params.K = IntegerParm(parms, "K", params.K);
    params.EndOfLine = BooleanParm(parms, "EndOfLine", params.EndOfLine);
    params.EncodedByteAlign = BooleanParm(parms, "EncodedByteAlign", params.EncodedByteAlign);
    params.Columns = IntegerParm(parms, "Columns", params.Columns);
    params.Rows = IntegerParm(parms, "Rows", params.Rows);
    params.EndOfBlock = BooleanParm(parms, "EndOfBlock", params.EndOfBlock);
    params.BlackIs1 = BooleanParm(parms, "BlackIs1", params.BlackIs1);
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
    Data().swap(image.data);
    imageWidth = image.width;
    imageHeight = image.height;
    if (!image.colorText.empty())
        colorText = image.colorText;
}
