#include "htmlengine/reader/text/OccupancyGrid.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>

namespace glean {

namespace {

// Cells left all empty by the last grid let go, for the next one to take. Shared under a lock
// rather than kept per thread: thread-local data of a library loaded at run time lives in blocks
// that leak checkers misread.
std::mutex g_cleanCellsMutex;
std::vector<uint8_t> g_cleanCells;

// The grid is walked eight cells at a time where a step treats every cell alike.
constexpr uint64_t kLowBits = 0x0101010101010101ull;

uint64_t Load8(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void Store8(uint8_t* p, uint64_t v)
{
    std::memcpy(p, &v, sizeof v);
}

// How many of the `limit` cells from `p` on equal `value`, counted until the first that does not.
int32_t RunLength(const uint8_t* p, int32_t limit, uint8_t value)
{
    int32_t n = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; n + 8 <= limit; n += 8)
            if (const uint64_t differ = Load8(p + n) ^ (kLowBits * value))
                return n + std::countr_zero(differ) / 8;
    }
    while (n < limit && p[n] == value)
        ++n;
    return n;
}

// 1 in each byte of `v` that equals `value`, 0 in the others.
uint64_t BytesEqual(uint64_t v, uint8_t value)
{
    const uint64_t x = v ^ (kLowBits * value);
    const uint64_t high = 0x7F7F7F7F7F7F7F7Full;
    return (~(((x & high) + high) | x) >> 7) & kLowBits;
}

} // namespace

COccupancyGrid::COccupancyGrid(int32_t width, int32_t height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), minX_(width_), maxX_(0), minY_(height_), maxY_(0)
{
    if (width > 0 && height > 0) {
        {
            std::lock_guard<std::mutex> lock(g_cleanCellsMutex);
            cells_ = std::move(g_cleanCells);
            g_cleanCells.clear();
        }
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
    std::lock_guard<std::mutex> lock(g_cleanCellsMutex);
    if (cells_.capacity() >= g_cleanCells.capacity())
        g_cleanCells = std::move(cells_);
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
    // A column's cells lie together.
    for (int32_t cx = x; cx <= x + ex + 1; ++cx)
        std::memset(&At(cx, y), value, static_cast<std::size_t>(ey) + 2);
}

void COccupancyGrid::Analyse()
{
    if (cells_.empty() || minX_ > maxX_ || minY_ > maxY_)
        return;
    const int32_t rows = maxY_ - minY_ + 1;
    auto column = [&](int32_t x) { return cells_.data() + Index(x, minY_); };

    // Rows without text anywhere across the stamped range (walked along the columns, as the
    // cells lie).
    std::vector<uint8_t> rowText(static_cast<std::size_t>(rows), 0);
    const int32_t whole = rows & ~7;
    for (int32_t x = minX_; x <= maxX_; ++x) {
        const uint8_t* col = column(x);
        uint8_t* text = rowText.data();
        for (int32_t k = 0; k < whole; k += 8)
            Store8(text + k, Load8(text + k) | BytesEqual(Load8(col + k), kText));
        for (int32_t k = whole; k < rows; ++k)
            text[k] |= col[k] == kText;
    }

    // Each step below reads and writes one column only, carrying its counts to the next
    // column: the steps run column by column, and skip the stretches where their state cannot
    // change.
    int32_t spaceStrips = 0;
    bool spaceInStrip = false;
    int32_t strips = 0;
    int32_t stripCells = 0;
    bool inStrip = false;
    for (int32_t x = minX_; x <= maxX_; ++x) {
        uint8_t* col = column(x);
        auto cell = [&](int32_t y) -> uint8_t& { return col[y - minY_]; };
        // The next cell at or after `y` holding `value`, maxY_ + 1 when none.
        auto next = [&](int32_t y, uint8_t value) {
            const void* at = std::memchr(&cell(y), value, static_cast<std::size_t>(maxY_ - y + 1));
            return at ? y + static_cast<int32_t>(static_cast<const uint8_t*>(at) - &cell(y)) : maxY_ + 1;
        };
        for (int32_t k = 0; k < whole; k += 8) {
            const uint64_t keep = Load8(rowText.data() + k) * 0xFF;
            Store8(col + k, (Load8(col + k) & keep) | (kLowBits * kEmptyLine & ~keep));
        }
        for (int32_t k = whole; k < rows; ++k)
            if (!rowText[static_cast<std::size_t>(k)])
                col[k] = kEmptyLine;

        // Spaces stacked down a long white channel are no text.
        for (int32_t y = minY_, start = -1; y <= maxY_; ++y) {
            if (start < 0) {
                // Up to the next space only the strip flag can change.
                const int32_t stop = next(y, kSpace);
                for (; spaceInStrip && y < stop; ++y)
                    spaceInStrip = cell(y) == kEmptyLine;
                y = stop;
                if (y > maxY_)
                    break;
            }
            const uint8_t c = cell(y);
            if (start < 0 && c == kSpace) {
                start = y;
                spaceStrips = 0;
            }
            if (start >= 0) {
                if (c == kEmptyLine && !spaceInStrip) {
                    ++spaceStrips;
                    spaceInStrip = true;
                }
                if (c == kText || c == kEmpty || y == maxY_) {
                    // Every space of the column lies in such a run: the ones kept become text
                    // here.
                    const bool channel = y - start > height_ / 2 && spaceStrips > 15;
                    for (int32_t r = start; r <= y; ++r)
                        if (channel && cell(r) != kEmptyLine && cell(r) != kText)
                            cell(r) = kEmpty;
                        else if (cell(r) == kSpace)
                            cell(r) = kText;
                    spaceStrips = 0;
                    start = -1;
                }
            }
            if (c != kEmptyLine)
                spaceInStrip = false;
        }

        // Gutters: long white runs at one x that cross many separate empty lines.
        for (int32_t y = minY_, start = -1; y <= maxY_; ++y) {
            if (start < 0 && !inStrip) {
                // Nothing happens before the next empty cell.
                y = next(y, kEmpty);
                if (y > maxY_)
                    break;
            }
            const uint8_t c = cell(y);
            // Runs where only the strip's cell count moves, up to the cell where a run ends.
            if (inStrip && c == kEmptyLine) {
                int32_t n = RunLength(&cell(y), maxY_ - y + 1, kEmptyLine);
                if (start >= 0)
                    n = std::min({n, maxY_ - y, std::max(0, height_ / 25 - stripCells)});
                if (n > 0) {
                    stripCells += n;
                    y += n - 1;
                    continue;
                }
            } else if (start >= 0 && !inStrip && c == kEmpty) {
                const int32_t n = std::min(RunLength(&cell(y), maxY_ - y + 1, kEmpty), maxY_ - y);
                if (n > 0) {
                    y += n - 1;
                    continue;
                }
            }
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
                        cell(r) = kGutter;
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
