#include "engine/layout/toolbox/RectIndex.h"

#include <cmath>

namespace {

// A rectangle covering more cells than this is visited by every query instead.
constexpr long kMaxCellsPerRect = 64;

// The cell at `position` (in cells from the grid's start), clamped to the grid's `count`
// cells. Inside the grid truncation is the floor: the call to it is left for the rest.
int ClampedCell(float position, int count)
{
    if (position >= 0 && position < static_cast<float>(count))
        return static_cast<int>(position);
    return static_cast<int>(std::clamp(std::floor(position), 0.0f, static_cast<float>(count - 1)));
}

} // namespace

bool RectIndex::IsPlain(const CEDOCRect& r)
{
    return std::isfinite(r.left) && std::isfinite(r.right) && std::isfinite(r.top) && std::isfinite(r.bottom) &&
           r.left <= r.right && r.bottom <= r.top;
}

RectIndex::RectIndex(std::vector<CEDOCRect> rects) : rects_(std::move(rects)), seen_(rects_.size(), 0u)
{
    bool any = false;
    float right = 0, top = 0;
    for (const CEDOCRect& r : rects_) {
        if (!IsPlain(r))
            continue;
        if (!any) {
            left_ = r.left;
            bottom_ = r.bottom;
            right = r.right;
            top = r.top;
            any = true;
            continue;
        }
        left_ = std::min(left_, r.left);
        bottom_ = std::min(bottom_, r.bottom);
        right = std::max(right, r.right);
        top = std::max(top, r.top);
    }
    if (any) {
        // About one rectangle per cell, at most 256 cells a side.
        const int side = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(rects_.size()))), 1, 256);
        columns_ = rows_ = side;
        cellWidth_ = (right - left_) / static_cast<float>(side);
        cellHeight_ = (top - bottom_) / static_cast<float>(side);
        cells_.resize(static_cast<size_t>(side) * static_cast<size_t>(side));
    }
    for (size_t index = 0; index < rects_.size(); ++index) {
        const CEDOCRect& r = rects_[index];
        int c0, c1, r0, r1;
        if (!IsPlain(r) || !CellRange(r, c0, c1, r0, r1) ||
            static_cast<long>(c1 - c0 + 1) * static_cast<long>(r1 - r0 + 1) > kMaxCellsPerRect) {
            everywhere_.push_back(static_cast<int>(index));
            continue;
        }
        for (int row = r0; row <= r1; ++row)
            for (int column = c0; column <= c1; ++column)
                cells_[static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column)].push_back(
                    static_cast<int>(index));
    }
}

int RectIndex::Column(float x) const
{
    if (!(cellWidth_ > 0))
        return 0;
    return ClampedCell((x - left_) / cellWidth_, columns_);
}

int RectIndex::Row(float y) const
{
    if (!(cellHeight_ > 0))
        return 0;
    return ClampedCell((y - bottom_) / cellHeight_, rows_);
}

bool RectIndex::CellRange(const CEDOCRect& r, int& c0, int& c1, int& r0, int& r1) const
{
    if (columns_ == 0)
        return false;
    c0 = Column(r.left);
    c1 = Column(r.right);
    r0 = Row(r.bottom);
    r1 = Row(r.top);
    return true;
}
