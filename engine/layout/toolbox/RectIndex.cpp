#include "engine/layout/toolbox/RectIndex.h"

#include <cmath>

namespace {

// A rectangle covering more cells than this is visited by every query instead.
constexpr long kMaxCellsPerRect = 64;

} // namespace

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
    }
    // The cells' lists lie end to end in one array, each in the order of the rectangles: the
    // ranges are counted first, so that a page's many cells cost no allocation each.
    struct Placed {
        int index, c0, c1, r0, r1;
    };
    std::vector<Placed> placed;
    placed.reserve(rects_.size());
    const size_t cells = static_cast<size_t>(columns_) * static_cast<size_t>(rows_);
    cellStart_.assign(cells + 1, 0);
    for (size_t index = 0; index < rects_.size(); ++index) {
        const CEDOCRect& r = rects_[index];
        int c0, c1, r0, r1;
        if (!IsPlain(r) || !CellRange(r, c0, c1, r0, r1) ||
            static_cast<long>(c1 - c0 + 1) * static_cast<long>(r1 - r0 + 1) > kMaxCellsPerRect) {
            everywhere_.push_back(static_cast<int>(index));
            continue;
        }
        placed.push_back({static_cast<int>(index), c0, c1, r0, r1});
        for (int row = r0; row <= r1; ++row)
            for (int column = c0; column <= c1; ++column)
                ++cellStart_[static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column) + 1];
    }
    for (size_t cell = 0; cell < cells; ++cell)
        cellStart_[cell + 1] += cellStart_[cell];
    cellItems_.resize(static_cast<size_t>(cellStart_[cells]));
    std::vector<int> next(cellStart_.begin(), cellStart_.end() - 1);
    for (const Placed& p : placed)
        for (int row = p.r0; row <= p.r1; ++row)
            for (int column = p.c0; column <= p.c1; ++column)
                cellItems_[static_cast<size_t>(
                    next[static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column)]++)] =
                    p.index;
}
