#pragma once
// RectBuckets: a coarse uniform grid of integer keys by rectangle, so that the clean-up passes
// find the objects that meet a rectangle without comparing every pair on the page. A key
// comes back for every rectangle that meets the query in a point (edges included), and
// perhaps for others: callers still test what they need. Rectangles outside the area land in
// the edge cells; those that are very large or not finite are returned for every query.
// Throws only std::bad_alloc.
#include "engine/page/model/CEDOCRect.h"

#include <cstddef>
#include <utility>
#include <vector>

class RectBuckets {
public:
    // `area`: where most rectangles lie; `typical`: a rectangle of the usual size, which sets
    // the cells' size; `expectedKeys`: how many rectangles will come, which bounds the number
    // of cells (a page of few objects must not pay for a fine grid).
    RectBuckets(const CEDOCRect& area, const CEDOCRect& typical, std::size_t expectedKeys);

    // Registers `key` (0 or more) for the cells the rectangle covers. Inserting a key again
    // with a grown rectangle adds the cells it now covers; with any other rectangle the key is
    // returned for every query from then on.
    void Insert(int key, const CEDOCRect& rect);
    // The keys registered for the cells the rectangle covers, sorted, each once.
    std::vector<int> Query(const CEDOCRect& rect) const;
    // The same into `out` (emptied first): a caller that queries often keeps one vector.
    void Query(const CEDOCRect& rect, std::vector<int>& out) const;
    // The same keys above `after` only, for a caller that has dealt with the others.
    void Query(const CEDOCRect& rect, std::vector<int>& out, int after) const;

    // The bounding box of the finite coordinates of `rects`, for an area that has none.
    static CEDOCRect Bounds(const std::vector<CEDOCRect>& rects);
    // A rectangle of the median width and the median height of the finite `rects`.
    static CEDOCRect Typical(std::vector<CEDOCRect> rects);

private:
    struct Range {
        int x0, x1, y0, y1;
        bool Holds(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    };
    // What a key is registered for: no cell yet, a range of cells, or every query.
    struct Registration {
        enum { kNone, kCells, kEverywhere } kind = kNone;
        Range range{};
    };
    bool CellRange(const CEDOCRect& rect, Range& range) const;
    int Cell(double value, double origin, double size, int count) const;

    double left_;
    double bottom_;
    double cellWidth_;
    double cellHeight_;
    int columns_;
    int rows_;
    // Keys arrive in bulk before the first query, each registered by its range of cells, and
    // are packed then, all cells in one array: cell c holds packed_[start_[c]] up to
    // packed_[start_[c + 1]]. Keys inserted later go to the cell's own list in cells_.
    void Pack() const;
    void AddToCell(std::size_t cell, int key);

    mutable std::vector<std::size_t> start_;
    mutable std::vector<int> packed_;
    mutable bool packedOnce_ = false;
    std::vector<std::vector<int>> cells_;  // empty until a key comes after the packing
    mutable std::vector<int> scratch_;
    std::vector<int> everywhere_;  // sorted
    std::vector<Registration> registered_;
    long long registrations_ = 0;
    mutable std::vector<unsigned> seen_;  // per key, the last query that returned it
    mutable unsigned query_ = 0;
};
