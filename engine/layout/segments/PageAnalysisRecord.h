#pragma once
// What one page's analysis keeps while it runs: the running segment id. Every segment takes
// its id from the record of the page it belongs to, so ids start at 1 per page and two pages
// (or two threads) never share a counter. Nothing here throws.
#include "engine/layout/segments/LayoutAdditions.h"

class PageAnalysisRecord {
public:
    // The caller's choice of additions, copied from the zone record when a page's analysis
    // starts.
    LayoutAdditions additions;

    // The next id, counting from 1.
    int TakeSegmentId() { return nextSegmentId_++; }
    // Called at the start of a page's analysis.
    void ResetSegmentIds() { nextSegmentId_ = 1; }
    int PeekSegmentId() const { return nextSegmentId_; }

private:
    int nextSegmentId_ = 1;
};
