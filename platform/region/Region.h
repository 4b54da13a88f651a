#pragma once
// A set of pixels, as polygon regions of the window system have it: pixel (x, y) is the unit
// square [x, x + 1) x [y, y + 1), and a polygon holds the pixels whose centres it encloses under
// its fill rule (a centre on an edge belongs to the polygon when the inside lies to its right or
// below, so rectangles tile without overlap). Stored as bands of rows that share their spans.
// Nothing throws except allocation failure; FromPolygons refuses, with no region, inputs whose
// conversion would take more than a fixed amount of work or memory. Coordinates are clamped to
// +-2^27.
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace platform {

enum class FillRule {
    Alternate,  // inside where a ray crosses an odd number of edges
    Winding,    // inside where the edges' winding number is not zero
};

struct RegionPoint {
    int x = 0;
    int y = 0;
};

class Region {
public:
    Region() = default;  // empty

    // The pixels from left to right - 1 and top to bottom - 1; the corners may come in any order.
    static Region FromRect(int left, int top, int right, int bottom);

    // Polygon i is the next counts[i] points, closed back to its first point. No region when
    // there is no polygon, a count is below 1, the counts do not add up to the points, or the
    // polygons are too large to convert. With `workLeft`, the conversion's work is also taken
    // from that allowance, and refused (the allowance then spent) when it runs out.
    static std::optional<Region> FromPolygons(std::span<const RegionPoint> points, std::span<const int> counts,
                                              FillRule rule, int64_t* workLeft = nullptr);

    bool IsEmpty() const { return bands_.empty(); }

    // Whether a pixel of the rectangle (right and bottom excluded, corners in any order) lies
    // in the region; an empty rectangle meets nothing.
    bool MeetsRect(int left, int top, int right, int bottom) const;

    static constexpr int kMaxCoordinate = 1 << 27;
    static constexpr size_t kMaxPoints = size_t{1} << 20;
    // Rows converted one by one times the edges they cross.
    static constexpr int64_t kMaxWork = int64_t{1} << 22;

private:
    using Span = std::pair<int, int>;  // first pixel, one past the last
    struct Band {
        int top;
        int bottom;  // one past the last row
        uint32_t first;
        uint32_t count;
    };

    void AppendRows(int top, int bottom, const std::vector<Span>& spans);

    std::vector<Band> bands_;  // ascending, not overlapping, never without spans
    std::vector<Span> spans_;  // each band's spans ascending and apart
};

} // namespace platform
