/*
 * Keeps rows or column edges as a list of keys in ascending order and folds runs with equal or
 * close keys into one entry. InsertEntry builds the list, MergeCloseEntries thins it out, and the
 * two nearest-key searches map a coordinate back to its entry; both searches depend on the
 * ascending order. Pointers and indexes into the list hold only until the next insertion, merge or
 * removal.
 */
#include "htmlengine/writers/layout/LineList.h"

#include <algorithm>
#include <cstdlib>

namespace glean {

void CLineEntry::UpdateDensity()
{
    // A zero extent (one run narrower than a point) counts as dense when it holds any width.
    const int32_t extent = Extent();
    density = extent != 0 ? static_cast<double>(widthSum) / extent : (widthSum > 0 ? 1e9 : 0.0);
}

void CLineList::InsertEntry(int32_t key, int32_t count, int32_t widthSum, int32_t low, int32_t high, bool marked,
                            int32_t commonValue, double size)
{
    // Merging keeps keys ascending (a merged key lies between its two), so a binary search holds.
    auto at = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const CLineEntry& e, int32_t k) { return e.key < k; });
    if (at != entries_.end() && at->key == key) {
        at->count += count;
        at->widthSum += widthSum;
        at->low = std::min(at->low, low);
        at->high = std::max(at->high, high);
        at->marked = at->marked || marked;
        // This halves towards the newest size and is not weighted by count: sizes 10, 10 and 16
        // give 13, not 12.
        at->meanSize = (at->meanSize + size) / 2;
        if (at->commonValue != commonValue) at->commonValue = 0;
        at->UpdateDensity();
        return;
    }
    CLineEntry entry;
    entry.key = key;
    entry.count = count;
    entry.widthSum = widthSum;
    entry.low = low;
    entry.high = high;
    entry.marked = marked;
    entry.commonValue = commonValue;
    entry.meanSize = size;
    entry.UpdateDensity();
    // Only new keys can move the extremes, as an absorbed key is already inside them. Merging and
    // removal leave them alone, so they keep describing what was inserted.
    if (entries_.empty()) {
        largestEver_ = smallestEver_ = key;
    } else {
        largestEver_ = std::max(largestEver_, key);
        smallestEver_ = std::min(smallestEver_, key);
    }
    entries_.insert(at, entry);
}

CLineEntry* CLineList::FindNearestEntry(int32_t key)
{
    if (entries_.empty()) return nullptr;
    auto at = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const CLineEntry& e, int32_t k) { return e.key < k; });
    if (at == entries_.end()) return &entries_.back();
    if (at->key == key || at == entries_.begin()) return &*at;
    auto before = at - 1;
    // The key lies strictly between the two neighbours here, so both exist. The subtraction is
    // done in 64 bits because keys may be near either end of the int32 range.
    return static_cast<int64_t>(key) - before->key <= static_cast<int64_t>(at->key) - key ? &*before : &*at;
}

int32_t CLineList::IndexOfNearestKey(int32_t key, bool markedOnly) const
{
    const int32_t n = Count();
    int32_t start = 0;
    if (markedOnly)
        while (start < n && !entries_[static_cast<std::size_t>(start)].marked) ++start;
    if (start >= n) return -1;
    int32_t best = start;
    int64_t bestDistance = std::llabs(static_cast<int64_t>(key) - entries_[static_cast<std::size_t>(start)].key);
    for (int32_t i = start + 1; i < n; ++i) {
        const CLineEntry& e = entries_[static_cast<std::size_t>(i)];
        if (markedOnly && !e.marked) continue;
        const int64_t distance = std::llabs(static_cast<int64_t>(key) - e.key);
        // Keys ascend, so once the distance stops falling it cannot fall again. On a tie the lower
        // index stays.
        if (distance >= bestDistance) break;
        best = i;
        bestDistance = distance;
    }
    return best;
}

void CLineList::MergeCloseEntries(int32_t tolerance, bool rtfDxfLayout)
{
    std::size_t i = 0;
    while (i + 1 < entries_.size()) {
        CLineEntry& a = entries_[i];
        CLineEntry& b = entries_[i + 1];
        const int64_t distance = std::llabs(static_cast<int64_t>(a.key) - b.key);
        int32_t t = tolerance;
        bool merge;
        if (rtfDxfLayout) {
            // In this mode small type replaces the caller's tolerance: 5 becomes 4 below size 9
            // and 3 below size 7. Entries inserted with size 0 get 3 as well.
            if (a.meanSize < 9.0 || b.meanSize < 9.0) t = 4;
            if (a.meanSize < 7.0 || b.meanSize < 7.0) t = 3;
            merge = distance < t || (distance <= t + 1 && (a.Extent() < 20 || b.Extent() < 20));
        } else {
            merge = distance < t;
        }
        if (!merge) {
            ++i;
            continue;
        }
        // The new key is the mean weighted by count: 3 runs at 100 and 1 at 104 give 404 / 4 =
        // 101. The test also avoids dividing by zero when both counts are 0.
        if (b.count != 0)
            a.key = static_cast<int32_t>((static_cast<int64_t>(b.count) * b.key + static_cast<int64_t>(a.count) * a.key) /
                                         (static_cast<int64_t>(a.count) + b.count));
        a.count += b.count;
        a.widthSum += b.widthSum;
        a.low = std::min(a.low, b.low);
        a.high = std::max(a.high, b.high);
        a.marked = a.marked || b.marked;
        a.meanSize = (a.meanSize + b.meanSize) / 2;
        a.UpdateDensity();
        if (a.commonValue != b.commonValue) a.commonValue = 0;
        // The index stays, so the merged entry is compared with its next neighbour. With tolerance
        // 3, single runs at 100, 102 and 104 become 101 and 104, which are 3 apart and stay
        // separate.
        RemoveEntry(i + 1);
    }
}

void CLineList::CopyEntries(CLineList& to) const
{
    // Going through InsertEntry lets keys already in the target absorb the copies. Flags, group
    // and recorded extremes are not carried over. The target must be another list, as inserting
    // while looping over the same one breaks the iteration.
    for (const CLineEntry& e : entries_) {
        to.InsertEntry(e.key, e.count, e.widthSum, e.low, e.high, e.marked, e.commonValue, e.meanSize);
    }
}

void CLineList::RemoveEntry(std::size_t index)
{
    if (index < entries_.size()) entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
}

} // namespace glean
