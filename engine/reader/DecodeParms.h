#pragma once
// Reading a filter's decode parameters: an entry of the wrong type, or no dictionary at all,
// gives the filter's default. Throws what the dictionary throws for a damaged object.
#include "engine/reader/CosDict.h"
#include "engine/reader/CosScalars.h"
#include "engine/reader/filters/CCITTFaxDecode.h"

inline int IntegerParm(const CosDict* parms, const char* key, int fallback)
{
    if (!parms)
        return fallback;
    CosObjOwner value = parms->Get(key, true);
    auto* integer = CosAs<CosInteger>(value);
    return integer ? integer->GetValue() : fallback;
}

inline bool BooleanParm(const CosDict* parms, const char* key, bool fallback)
{
    if (!parms)
        return fallback;
    CosObjOwner value = parms->Get(key, true);
    auto* boolean = CosAs<CosBoolean>(value);
    return boolean ? boolean->GetValue() : fallback;
}

// The CCITTFaxDecode parameters, each the filter's default when absent or of the wrong type.
inline CCITTFaxParams ReadCCITTFaxParams(const CosDict* parms)
{
    CCITTFaxParams params;
    params.K = IntegerParm(parms, "K", params.K);
    params.EndOfLine = BooleanParm(parms, "EndOfLine", params.EndOfLine);
    params.EncodedByteAlign = BooleanParm(parms, "EncodedByteAlign", params.EncodedByteAlign);
    params.Columns = IntegerParm(parms, "Columns", params.Columns);
    params.Rows = IntegerParm(parms, "Rows", params.Rows);
    params.EndOfBlock = BooleanParm(parms, "EndOfBlock", params.EndOfBlock);
    params.BlackIs1 = BooleanParm(parms, "BlackIs1", params.BlackIs1);
    return params;
}
