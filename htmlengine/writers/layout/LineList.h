#pragma once
// Ordered lists of whole-point keys (row bottoms, column edges) where each entry counts the runs
// merged into it and keeps their extent across the list. Every list is ascending. Throws
// nothing but allocation failure.
#include <cstdint>
#include <vector>

namespace glean {

struct CLineEntry {
    int32_t key = 0;
    int32_t count = 1;
    int32_t low = -1;     // smallest coordinate across the entry (x for rows, y for edges)
    int32_t high = -1;
    bool full = false;    // a row that carries one block of text
    bool demoted = false;
    bool breakAfter = false;
    int32_t group = -1;
    int32_t widthSum = 0;
    double density = 0.0; // width sum / (high - low)
    double meanSize = 0.0;
    int32_t commonValue = 0; // the value every merged run shares, 0 when they differ
    bool marked = false;

    int32_t Extent() const { return high - low; }
    void UpdateDensity();
};

class CLineList {
public:
    // Adds a run: an entry of the same key absorbs it, else a new entry goes in key order.
    void InsertEntry(int32_t key, int32_t count, int32_t widthSum, int32_t low, int32_t high, bool marked,
                     int32_t commonValue, double size);
    // The entry whose key is nearest, the lower one on a tie; null only for an empty list.
    CLineEntry* FindNearestEntry(int32_t key);
    // Walks forward from the first qualifying index while the distance strictly falls; -1 for an
    // empty list or, with `markedOnly`, a list without marked entries.
    int32_t IndexOfNearestKey(int32_t key, bool markedOnly) const;
    // Merges neighbours whose keys are nearer than `tolerance` (mean sizes below 9 and 7 widen it
    // for the RTF layout, which also merges narrow entries one point further).
    void MergeCloseEntries(int32_t tolerance, bool rtfDxfLayout = false);
    void CopyEntries(CLineList& to) const;
    void RemoveEntry(std::size_t index);

    std::vector<CLineEntry>& Entries() { return entries_; }
    const std::vector<CLineEntry>& Entries() const { return entries_; }
    int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
    int32_t LargestEverInserted() const { return largestEver_; }
    int32_t SmallestEverInserted() const { return smallestEver_; }

private:
    std::vector<CLineEntry> entries_;
    int32_t largestEver_ = 0;
    int32_t smallestEver_ = 0;
};

// The three edge lists of one band and whether its runs are prose.
struct CLineSet {
    CLineList left;
    CLineList centre;
    CLineList right;
    bool prose = false;
};

} // namespace glean
