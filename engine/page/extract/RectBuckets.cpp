#include "engine/page/extract/RectBuckets.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr int kMaxSide = 256;
// A rectangle covering more cells than this, or arriving when the cells hold this many keys
// in all, is kept once, for every query, instead of in each cell: a page of page-sized
// rectangles must not fill the grid.
constexpr int kMaxCellsPerRect = 4096;
constexpr long long kMaxRegistrations = 1 << 22;

bool Finite(const CEDOCRect& r)
{
    return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) && std::isfinite(r.bottom);
}

} // namespace

RectBuckets::RectBuckets(const CEDOCRect& area, const CEDOCRect& typical, std::size_t expectedKeys)
{
    const double l = std::min(area.left, area.right);
    const double r = std::max(area.left, area.right);
    const double b = std::min(area.top, area.bottom);
    const double t = std::max(area.top, area.bottom);
    const bool usable = Finite(area) && Finite(typical);
    left_ = usable ? l : 0;
    bottom_ = usable ? b : 0;
    // Cells about the size of a usual rectangle, so that most cover a few cells, and no more
    // than kMaxSide along a side.
    auto side = [](double extent, double usual, double& size) {
        size = std::max(usual, extent / kMaxSide);
        if (!(extent > 0) || !(size > 0)) {
            size = 1;
            return 1;
        }
        return std::clamp(static_cast<int>(std::ceil(extent / size)), 1, kMaxSide);
    };
    columns_ = usable ? side(r - l, std::fabs(typical.right - typical.left), cellWidth_) : 1;
    rows_ = usable ? side(t - b, std::fabs(typical.top - typical.bottom), cellHeight_) : 1;
    if (!usable)
        cellWidth_ = cellHeight_ = 1;
    // Coarser cells still cover the area: halving a count doubles the cell size.
    const size_t cap = std::max<size_t>(16, 4 * expectedKeys);
    while (static_cast<size_t>(columns_) * static_cast<size_t>(rows_) > cap) {
        if (columns_ >= rows_) {
            columns_ = (columns_ + 1) / 2;
            cellWidth_ *= 2;
        } else {
            rows_ = (rows_ + 1) / 2;
            cellHeight_ *= 2;
        }
    }
}

void RectBuckets::AddToCell(std::size_t cell, int key)
{
    if (cells_.empty())
        cells_.resize(static_cast<size_t>(columns_) * static_cast<size_t>(rows_));
    cells_[cell].push_back(key);
}

void RectBuckets::Pack() const
{
    // Before the packing a key's cells are its registered range, so the keys are placed
    // straight from the ranges by a counting sort: one pass counts, one places, nothing
    // in between grows.
    const size_t count = static_cast<size_t>(columns_) * static_cast<size_t>(rows_);
    const size_t columns = static_cast<size_t>(columns_);
    auto eachCell = [&](auto&& visit) {
        for (size_t key = 0; key < registered_.size(); ++key) {
            const Registration& registration = registered_[key];
            if (registration.kind != Registration::kCells)
                continue;
            const Range& r = registration.range;
            for (int y = r.y0; y <= r.y1; ++y)
                for (int x = r.x0; x <= r.x1; ++x)
                    visit(static_cast<size_t>(y) * columns + static_cast<size_t>(x), static_cast<int>(key));
        }
    };
    start_.assign(count + 1, 0);
    eachCell([&](size_t cell, int) { ++start_[cell + 1]; });
    for (size_t c = 0; c < count; ++c)
        start_[c + 1] += start_[c];
    packed_.resize(start_[count]);
    std::vector<size_t> next(start_.begin(), start_.end() - 1);
    eachCell([&](size_t cell, int key) { packed_[next[cell]++] = key; });
    packedOnce_ = true;
}

int RectBuckets::Cell(double value, double origin, double size, int count) const
{
    // Monotone in the value, so rectangles that meet always share a cell. The floor of the
    // quotient, taken only where it is positive, where cutting gives it without a call.
    const double index = (value - origin) / size;
    if (!(index > 0))
        return 0;
    if (index >= count - 1)
        return count - 1;
    return static_cast<int>(index);
}

bool RectBuckets::CellRange(const CEDOCRect& rect, Range& range) const
{
    if (!Finite(rect))
        return false;
    range.x0 = Cell(std::min(rect.left, rect.right), left_, cellWidth_, columns_);
    range.x1 = Cell(std::max(rect.left, rect.right), left_, cellWidth_, columns_);
    range.y0 = Cell(std::min(rect.top, rect.bottom), bottom_, cellHeight_, rows_);
    range.y1 = Cell(std::max(rect.top, rect.bottom), bottom_, cellHeight_, rows_);
    return true;
}

void RectBuckets::Insert(int key, const CEDOCRect& rect)
{
    if (key < 0)
        return;
    if (static_cast<size_t>(key) >= registered_.size())
        registered_.resize(static_cast<size_t>(key) + 1);
    Registration& registration = registered_[static_cast<size_t>(key)];
    if (registration.kind == Registration::kEverywhere)
        return;
    Range range;
    const bool had = registration.kind == Registration::kCells;
    const Range& old = registration.range;
    if (!CellRange(rect, range) ||
        static_cast<long long>(range.x1 - range.x0 + 1) * (range.y1 - range.y0 + 1) > kMaxCellsPerRect ||
        registrations_ > kMaxRegistrations ||
        (had && (range.x0 > old.x0 || range.x1 < old.x1 || range.y0 > old.y0 || range.y1 < old.y1))) {
        registration.kind = Registration::kEverywhere;
        everywhere_.insert(std::lower_bound(everywhere_.begin(), everywhere_.end(), key), key);
        return;
    }
    const long long cells = static_cast<long long>(range.x1 - range.x0 + 1) * (range.y1 - range.y0 + 1);
    if (!packedOnce_) {
        // The packing reads the range.
        registrations_ += had ? cells - static_cast<long long>(old.x1 - old.x0 + 1) * (old.y1 - old.y0 + 1) : cells;
    } else {
        for (int y = range.y0; y <= range.y1; ++y)
            for (int x = range.x0; x <= range.x1; ++x)
                if (!had || !old.Holds(x, y)) {
                    AddToCell(static_cast<size_t>(y) * static_cast<size_t>(columns_) + static_cast<size_t>(x), key);
                    ++registrations_;
                }
    }
    registration.kind = Registration::kCells;
    registration.range = range;
}

std::vector<int> RectBuckets::Query(const CEDOCRect& rect) const
{
    std::vector<int> keys;
    Query(rect, keys);
    return keys;
}

void RectBuckets::Query(const CEDOCRect& rect, std::vector<int>& keys) const
{
    Query(rect, keys, -1);
}

void RectBuckets::Query(const CEDOCRect& rect, std::vector<int>& keys, int after) const
{
    if (!packedOnce_)
        Pack();
    // Grown rectangles sit in many cells: duplicates are dropped as they come, by stamping
    // each key with the query's number, before the few left are sorted.
    if (++query_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0u);
        query_ = 1;
    }
    seen_.resize(registered_.size(), 0u);
    keys.clear();
    auto take = [&](int key) {
        if (key <= after)
            return;
        unsigned& stamp = seen_[static_cast<size_t>(key)];
        if (stamp != query_) {
            stamp = query_;
            keys.push_back(key);
        }
    };
    Range range;
    if (!CellRange(rect, range))
        range = {0, columns_ - 1, 0, rows_ - 1};
    for (int y = range.y0; y <= range.y1; ++y)
        for (int x = range.x0; x <= range.x1; ++x) {
            const size_t cell = static_cast<size_t>(y) * static_cast<size_t>(columns_) + static_cast<size_t>(x);
            for (size_t i = start_[cell]; i < start_[cell + 1]; ++i)
                take(packed_[i]);
            if (!cells_.empty())
                for (int key : cells_[cell])
                    take(key);
        }
    // Usually a handful: sorted in place by insertion, more by std::sort.
    if (keys.size() <= 16) {
        for (size_t i = 1; i < keys.size(); ++i) {
            const int key = keys[i];
            size_t j = i;
            for (; j > 0 && keys[j - 1] > key; --j)
                keys[j] = keys[j - 1];
            keys[j] = key;
        }
    } else {
        std::sort(keys.begin(), keys.end());
    }
    if (everywhere_.empty())
        return;
    scratch_.swap(keys);
    keys.clear();
    keys.reserve(scratch_.size() + everywhere_.size());
    std::set_union(scratch_.begin(), scratch_.end(), std::upper_bound(everywhere_.begin(), everywhere_.end(), after),
                   everywhere_.end(), std::back_inserter(keys));
}

CEDOCRect RectBuckets::Bounds(const std::vector<CEDOCRect>& rects)
{
    bool any = false;
    float l = 0, t = 0, r = 0, b = 0;
    for (const CEDOCRect& rect : rects) {
        if (!Finite(rect))
            continue;
        const float x0 = std::min(rect.left, rect.right), x1 = std::max(rect.left, rect.right);
        const float y0 = std::min(rect.top, rect.bottom), y1 = std::max(rect.top, rect.bottom);
        if (!any) {
            l = x0, r = x1, b = y0, t = y1;
            any = true;
            continue;
        }
        l = std::min(l, x0), r = std::max(r, x1), b = std::min(b, y0), t = std::max(t, y1);
    }
    return CEDOCRect(l, t, r, b);
}

CEDOCRect RectBuckets::Typical(std::vector<CEDOCRect> rects)
{
    std::vector<float> widths;
    std::vector<float> heights;
    for (const CEDOCRect& rect : rects) {
        if (!Finite(rect))
            continue;
        widths.push_back(std::fabs(rect.right - rect.left));
        heights.push_back(std::fabs(rect.top - rect.bottom));
    }
    if (widths.empty())
        return CEDOCRect();
    auto median = [](std::vector<float>& values) {
        auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
        std::nth_element(values.begin(), middle, values.end());
        return *middle;
    };
    return CEDOCRect(0, median(heights), median(widths), 0);
}
