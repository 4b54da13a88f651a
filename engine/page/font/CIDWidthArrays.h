#pragma once
// Walks the W and W2 arrays of a CID font. An entry is c [v ...] (CIDs c, c + 1, ... take the
// values in groups) or c1 c2 v ... (every CID from c1 to c2 takes one group). CIDs outside
// 0 to kMaxCID are ignored, one walk visits at most PageLimits::maxCIDVisits CIDs, so neither a huge
// range nor many overlapping ones can exhaust memory or time. Throws what the handle interface
// throws.
#include "engine/reader/CosHandles.h"

#include <functional>


// Values per CID: 1 for W (width), 3 for W2 (w1y vx vy).
// `set` gets each CID with its group of values (read with CosGetInt). Answers false when an
// entry's second element is neither an integer nor an array: the walk stops there.
bool WalkCIDArray(CosObjRef array, int group, const std::function<void(int cid, const int* values)>& set);

// The highest CID the array names (c [v ...] names c to c + n / group - 1, c1 c2 v ... names
// c2), at most kMaxCID; `highest` is only raised. The walk stops where WalkCIDArray's would.
void RaiseHighestCID(CosObjRef array, int group, int& highest);
