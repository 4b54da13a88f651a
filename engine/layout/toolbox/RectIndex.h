#pragma once
// RectIndex: a uniform grid over a fixed set of rectangles, so that a pass asking "which of
// these may overlap this box" looks at the few rectangles near the box instead of all of them.
// Answers are a superset: every rectangle whose closed box meets the query's closed box is
// visited (each once per query), and callers still apply their own exact test. Rectangles that
// span many cells or have no finite coordinates are visited by every query. Nothing here
// throws except on allocation failure.
#include "engine/page/model/CEDOCRect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

class RectIndex {
public:
    explicit RectIndex(std::vector<CEDOCRect> rects);
    RectIndex(const RectIndex&) = delete;
    RectIndex& operator=(const RectIndex&) = delete;

    // Calls visit(index) for the rectangles that may meet `query`, in no particular order.
    template <class Visit>
    void ForEachNear(const CEDOCRect& query, Visit&& visit)
    {
        if (!IsPlain(query)) {
            for (size_t index = 0; index < rects_.size(); ++index)
                visit(static_cast<int>(index));
            return;
        }
        if (++stamp_ == 0) {
            std::fill(seen_.begin(), seen_.end(), 0u);
            stamp_ = 1;
        }
        for (int index : everywhere_)
            visit(index);
        int c0, c1, r0, r1;
        if (!CellRange(query, c0, c1, r0, r1))
            return;
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                const size_t cell = static_cast<size_t>(r) * static_cast<size_t>(columns_) + static_cast<size_t>(c);
                for (int k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
                    const int index = cellItems_[static_cast<size_t>(k)];
                    if (seen_[static_cast<size_t>(index)] == stamp_)
                        continue;
                    seen_[static_cast<size_t>(index)] = stamp_;
                    const CEDOCRect& rect = rects_[static_cast<size_t>(index)];
                    if (rect.left <= query.right && rect.right >= query.left && rect.bottom <= query.top &&
                        rect.top >= query.bottom)
                        visit(index);
                }
            }
    }

    // The lowest index among the rectangles ForEachNear would visit for which accept(index)
    // holds; -1 for none. Each cell holds its rectangles by rising index, so a cell is left at
    // its first accepted one, or once it passes the lowest found so far.
    template <class Accept>
    int First(const CEDOCRect& query, Accept&& accept) const
    {
        const int count = static_cast<int>(rects_.size());
        if (!IsPlain(query)) {
            for (int index = 0; index < count; ++index)
                if (accept(index))
                    return index;
            return -1;
        }
        int best = count;
        for (int index : everywhere_)
            if (accept(index)) {
                best = index;
                break;
            }
        int c0, c1, r0, r1;
        if (!CellRange(query, c0, c1, r0, r1))
            return best < count ? best : -1;
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                const size_t cell = static_cast<size_t>(r) * static_cast<size_t>(columns_) + static_cast<size_t>(c);
                for (int k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
                    const int index = cellItems_[static_cast<size_t>(k)];
                    if (index >= best)
                        break;
                    const CEDOCRect& rect = rects_[static_cast<size_t>(index)];
                    if (rect.left <= query.right && rect.right >= query.left && rect.bottom <= query.top &&
                        rect.top >= query.bottom && accept(index)) {
                        best = index;
                        break;
                    }
                }
            }
        return best < count ? best : -1;
    }

    // Finite, with left <= right and bottom <= top. In line: every query asks it.
    static bool IsPlain(const CEDOCRect& r)
    {
        return std::isfinite(r.left) && std::isfinite(r.right) && std::isfinite(r.top) && std::isfinite(r.bottom) &&
               r.left <= r.right && r.bottom <= r.top;
    }

private:
    // The cells a box covers, clamped to the grid; false when the box has no finite extent
    // on the grid's side of the page. In line, with the two below: every query asks them.
    bool CellRange(const CEDOCRect& r, int& c0, int& c1, int& r0, int& r1) const
    {
        if (columns_ == 0)
            return false;
        c0 = Column(r.left);
        c1 = Column(r.right);
        r0 = Row(r.bottom);
        r1 = Row(r.top);
        return true;
    }
    int Column(float x) const
    {
        if (!(cellWidth_ > 0))
            return 0;
        return ClampedCell((x - left_) / cellWidth_, columns_);
    }
    int Row(float y) const
    {
        if (!(cellHeight_ > 0))
            return 0;
        return ClampedCell((y - bottom_) / cellHeight_, rows_);
    }
    // The cell at `position` (in cells from the grid's start), clamped to the grid's `count`
    // cells. Inside the grid truncation is the floor: the call to it is left for the rest.
    static int ClampedCell(float position, int count)
    {
        if (position >= 0 && position < static_cast<float>(count))
            return static_cast<int>(position);
        return static_cast<int>(std::clamp(std::floor(position), 0.0f, static_cast<float>(count - 1)));
    }

    std::vector<CEDOCRect> rects_;
    // Cell i's rectangles are cellItems_[cellStart_[i]] up to cellStart_[i + 1].
    std::vector<int> cellStart_;
    std::vector<int> cellItems_;
    std::vector<int> everywhere_;
    std::vector<uint32_t> seen_;
    uint32_t stamp_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    float left_ = 0;
    float bottom_ = 0;
    float cellWidth_ = 0;
    float cellHeight_ = 0;
};
