#include "htmlengine/reader/text/OccupancyGrid.h"

#include <algorithm>

namespace glean {

namespace {

// Cells left all empty by the last grid of the thread.
thread_local std::vector<uint8_t> t_cleanCells;

} // namespace

COccupancyGrid::COccupancyGrid(int32_t width, int32_t height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), minX_(width_), maxX_(0), minY_(height_), maxY_(0)
{
    if (width > 0 && height > 0) {
        cells_ = std::move(t_cleanCells);
        t_cleanCells.clear();
        cells_.resize(static_cast<std::size_t>(width_ + 5) * static_cast<std::size_t>(height_ + 5), kEmpty);
    } else {
        width_ = height_ = 0;
    }
}

COccupancyGrid::~COccupancyGrid()
{
    if (cells_.empty())
        return;
    // Every write lies in the stamped range.
    if (minX_ <= maxX_ && minY_ <= maxY_)
        for (int32_t x = minX_; x <= maxX_; ++x)
            std::fill_n(cells_.begin() + static_cast<std::ptrdiff_t>(Index(x, minY_)), maxY_ - minY_ + 1, kEmpty);
    if (cells_.capacity() >= t_cleanCells.capacity())
        t_cleanCells = std::move(cells_);
}

void COccupancyGrid::Mark(int32_t x, int32_t y, int32_t ex, int32_t ey, int32_t code)
{
    if (cells_.empty() || x < 0 || y < 0 || ex < 0 || ey < 0 || x > width_ - ex || y > height_ - ey)
        return;
    minX_ = std::min(minX_, x);
    maxX_ = std::max(maxX_, x + ex + 1);
    minY_ = std::min(minY_, y);
    maxY_ = std::max(maxY_, y + ey + 1);
    const uint8_t value = code == 32 ? kSpace : kText;
    for (int32_t cx = x; cx <= x + ex + 1; ++cx)
        for (int32_t cy = y; cy <= y + ey + 1; ++cy)
            At(cx, cy) = value;
}

void COccupancyGrid::Analyse()
{
    if (cells_.empty() || minX_ > maxX_ || minY_ > maxY_)
        return;

    // Rows without text anywhere across the stamped range (walked along the columns, as the
    // cells lie).
    std::vector<uint8_t> rowText(static_cast<std::size_t>(maxY_ - minY_ + 1), 0);
    for (int32_t x = minX_; x <= maxX_; ++x)
        for (int32_t y = minY_; y <= maxY_; ++y)
            rowText[static_cast<std::size_t>(y - minY_)] |= Cell(x, y) == kText;
    for (int32_t x = minX_; x <= maxX_; ++x)
        for (int32_t y = minY_; y <= maxY_; ++y)
            if (!rowText[static_cast<std::size_t>(y - minY_)])
                At(x, y) = kEmptyLine;

    // Spaces stacked down a long white channel are no text.
    {
        int32_t strips = 0;
        bool inStrip = false;
        for (int32_t x = minX_; x <= maxX_; ++x) {
            int32_t start = -1;
            for (int32_t y = minY_; y <= maxY_; ++y) {
                const uint8_t c = Cell(x, y);
                if (start < 0 && c == kSpace) {
                    start = y;
                    strips = 0;
                }
                if (start >= 0) {
                    if (c == kEmptyLine && !inStrip) {
                        ++strips;
                        inStrip = true;
                    }
                    if (c == kText || c == kEmpty || y == maxY_) {
                        if (y - start > height_ / 2 && strips > 15)
                            for (int32_t r = start; r <= y; ++r)
                                if (Cell(x, r) != kEmptyLine && Cell(x, r) != kText)
                                    At(x, r) = kEmpty;
                        strips = 0;
                        start = -1;
                    }
                }
                if (c != kEmptyLine)
                    inStrip = false;
            }
        }
    }

    for (int32_t x = minX_; x <= maxX_; ++x)
        for (int32_t y = minY_; y <= maxY_; ++y)
            if (Cell(x, y) == kSpace)
                At(x, y) = kText;

    // Gutters: long white runs at one x that cross many separate empty lines.
    int32_t strips = 0;
    int32_t stripCells = 0;
    bool inStrip = false;
    for (int32_t x = minX_; x <= maxX_; ++x) {
        int32_t start = -1;
        for (int32_t y = minY_; y <= maxY_; ++y) {
            const uint8_t c = Cell(x, y);
            bool end = false;
            if (start < 0 && c == kEmpty) {
                start = y;
                strips = 0;
            }
            if (inStrip && c == kEmptyLine) {
                ++stripCells;
                if (stripCells > height_ / 25 && start >= 0)
                    end = true;
            }
            if (!end && start >= 0) {
                if (c == kEmptyLine && !inStrip) {
                    ++strips;
                    stripCells = 0;
                    inStrip = true;
                }
                end = c == kText || y == maxY_;
            }
            if (end) {
                if (y - start > 0.4 * height_ && strips > 15)
                    for (int32_t r = start; r <= y; ++r)
                        At(x, r) = kGutter;
                strips = 0;
                start = -1;
            }
            if (c != kEmptyLine)
                inStrip = false;
        }
    }
}

bool COccupancyGrid::HasGutterBefore(int32_t x, int32_t y) const
{
    if (cells_.empty() || minX_ > maxX_ || minY_ > maxY_)
        return false;
    const int32_t row = std::clamp(y + 1, minY_, maxY_);
    for (int32_t cx = x - 1; cx >= x - 5; --cx) {
        const uint8_t c = Cell(std::clamp(cx, minX_, maxX_), row);
        if (c == kGutter)
            return true;
        if (c == kText || c == kEmptyLine)
            return false;
    }
    return false;
}

} // namespace glean
