/*
 * Turns the two entry forms of a CID width array into one call per CID, or into the highest CID
 * named. WalkEntries alone knows the layout and steps from entry to entry; WalkCIDArray and
 * RaiseHighestCID each hand it a callback for a single entry, so both stop at the same malformed
 * element. Width values are read only in WalkCIDArray, which also holds the visit budget.
 */
#include "engine/page/font/CIDWidthArrays.h"
#include "engine/page/limits/PageLimits.h"

#include "engine/page/font/OrelFont.h"
#include "engine/reader/CosInterface.h"

#include <algorithm>
#include <cstdint>

namespace {

int IntAt(CosObjRef array, int index)
{
    CosObjRef element;
    CosArrayGet(element, array, index);
    return CosGetInt(element);
}

// Calls entry(c, second element, its index) for each entry; answers false at a bad second
// element.
template <class Entry>
bool WalkEntries(CosObjRef array, int group, Entry&& entry)
{
    const int count = CosArrayGetCount(array);
    int i = 0;
    while (i < count) {
        const int first = IntAt(array, i);
        CosObjRef second;
        CosArrayGet(second, array, i + 1);
        const int type = CosGetType(second);
        if (type == kCosTypeArray) {
            entry(first, second, i + 1);
            i += 2;
        } else if (type == kCosTypeInteger) {
            entry(first, second, i + 1);
            // The range form spans its two CIDs and one group: 20 25 700 is three elements with
            // group 1, and with group 3 an entry is five.
            i += 2 + group;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

bool WalkCIDArray(CosObjRef array, int group, const std::function<void(int cid, const int* values)>& set)
{
    // One budget serves the whole walk, as the callback captures it by reference; once it is
    // spent, `set` is no longer called, though the entries are still checked.
    int visits = PageLimitsInForce().maxCIDVisits;
    int values[3] = {};
    return WalkEntries(array, group, [&](int first, CosObjRef second, int secondIndex) {
        if (CosGetType(second) == kCosTypeArray) {
            // The division drops an incomplete last group: seven numbers with group 3 give two
            // CIDs.
            const int n = CosArrayGetCount(second) / group;
            for (int k = 0; k < n && visits > 0; ++k) {
                const int64_t cid = int64_t{first} + k;
                if (cid > kMaxCID)
                    break;
                if (cid < 0)
                    continue;
                for (int v = 0; v < group; ++v)
                    values[v] = IntAt(second, k * group + v);
                --visits;
                set(static_cast<int>(cid), values);
            }
            return;
        }
        const int last = std::min(CosGetInt(second), kMaxCID);
        for (int v = 0; v < group; ++v)
            values[v] = IntAt(array, secondIndex + 1 + v);
        // A negative start is raised to 0 and the end is already cut to kMaxCID; a reversed range
        // sets nothing.
        for (int64_t cid = std::max(first, 0); cid <= last && visits > 0; ++cid) {
            --visits;
            set(static_cast<int>(cid), values);
        }
    });
}

void RaiseHighestCID(CosObjRef array, int group, int& highest)
{
    WalkEntries(array, group, [&](int first, CosObjRef second, int) {
        int64_t top;
        if (CosGetType(second) == kCosTypeArray) {
            const int n = CosArrayGetCount(second) / group;
            if (n == 0)
                return;
            // 10 [500 600] names CIDs 10 and 11: 10 + 2 - 1 = 11.
            top = int64_t{first} + n - 1;
            if (first > kMaxCID)
                return;
        } else {
            if (first > kMaxCID)
                return;
            top = CosGetInt(second);
        }
        top = std::min<int64_t>(top, kMaxCID);
        if (top > highest)
            highest = static_cast<int>(top);
    });
}
