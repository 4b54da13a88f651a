#pragma once
// A coarse byte grid of one page (one cell per point) into which every glyph of the page is
// stamped, so that vertical white gutters running through most of the page height can be
// found and text of neighbouring columns kept apart. Lives while one page's glyphs are filed.
// The cells of one thread's grids are reused page after page: a grid clears what it wrote
// when it ends.
#include <cstdint>
#include <vector>

namespace glean {

class COccupancyGrid {
public:
    static constexpr uint8_t kEmpty = 0;
    static constexpr uint8_t kText = 1;
    static constexpr uint8_t kGutter = 2;
    static constexpr uint8_t kEmptyLine = 3;
    static constexpr uint8_t kSpace = 10;

    // A page that is not positive in either direction gives an empty grid that stamps nothing.
    COccupancyGrid(int32_t width, int32_t height);
    ~COccupancyGrid();
    COccupancyGrid(const COccupancyGrid&) = delete;
    COccupancyGrid& operator=(const COccupancyGrid&) = delete;

    // Stamps one glyph of extent (ex, ey) at (x, y); ignored when it leaves the grid.
    void Mark(int32_t x, int32_t y, int32_t extentX, int32_t extentY, int32_t code);
    void Analyse();
    // Whether a gutter lies within five cells before (x, y + 1).
    bool HasGutterBefore(int32_t x, int32_t y) const;

    uint8_t Cell(int32_t x, int32_t y) const { return cells_[Index(x, y)]; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }

private:
    std::size_t Index(int32_t x, int32_t y) const
    {
        return static_cast<std::size_t>(x) * static_cast<std::size_t>(height_ + 5) + static_cast<std::size_t>(y);
    }
    uint8_t& At(int32_t x, int32_t y) { return cells_[Index(x, y)]; }

    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t minX_ = 0;
    int32_t maxX_ = 0;
    int32_t minY_ = 0;
    int32_t maxY_ = 0;
    std::vector<uint8_t> cells_;
};

} // namespace glean
