#pragma once
// Helpers shared by the pattern and shading readers.
#include "engine/reader/CosInterface.h"

namespace pattern_reading {

// When `array` is an array of exactly `count` elements, each integer or real element replaces
// the value in `out` at its place; other elements leave it. False when the shape differs.
inline bool ReplaceNumbers(CosObjRef array, int count, double* out)
{
    if (CosGetType(array) != kCosTypeArray || CosArrayGetCount(array) != count)
        return false;
    for (int i = 0; i < count; ++i) {
        CosObjRef element;
        CosArrayGet(element, array, i);
        int type = CosGetType(element);
        if (type == kCosTypeInteger || type == kCosTypeReal)
            out[i] = CosGetNumber(element);
    }
    return true;
}

inline bool ReplaceNumbers(CosObjRef dict, const char* key, int count, double* out)
{
    CosObjRef entry;
    CosDictGet(entry, dict, key);
    return ReplaceNumbers(entry, count, out);
}

} // namespace pattern_reading
