#pragma once
// Reading a filter's decode parameters: an entry of the wrong type, or no dictionary at all,
// gives the filter's default. Throws what the dictionary throws for a damaged object.
#include "engine/reader/CosDict.h"
#include "engine/reader/CosScalars.h"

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
