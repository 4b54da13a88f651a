/*
 * Converts polygons to bands of rows by sweeping down their edges, and tests rectangles against
 * the bands. FromPolygons cuts the rows at the edge ends, prices the work with ConversionWork, and
 * then keeps a list of the edges crossing each stretch. SpansOfRow turns those into spans, and
 * AppendRows stores them or lengthens the last band. Rows must be appended top to bottom, because
 * MeetsRect finds its place by binary search.
 */
#include "platform/region/Region.h"

#include <algorithm>

namespace platform {
namespace {

// A polygon side stored pointing down; direction keeps how it ran, 1 for down and -1 for up. An
// edge from y 2 to y 5 crosses rows 2, 3 and 4, so edges that meet at a point do not both count in
// a row.
struct Edge {
    int64_t x0, y0;  // upper end (smaller y)
    int64_t dx, dy;  // dy > 0
    int yTop, yBottom;  // rows whose centre line crosses the edge
    int direction;
};

// The limit keeps Column within 64 bits: differences are at most 2^28, so 2 * x0 * dy is at most
// 2^56 and the slope term stays below 2^57.
int Clamp(int value) { return std::clamp(value, -Region::kMaxCoordinate, Region::kMaxCoordinate); }

int64_t FloorDiv(int64_t n, int64_t d)
{
    // Division truncates towards zero, so a negative inexact quotient is one too high: -7 / 2
    // gives -3 and is lowered to -4.
    int64_t q = n / d;
    return (n % d != 0 && (n < 0) != (d < 0)) ? q - 1 : q;
}

// First pixel column whose centre is at or right of where the edge crosses row y's centre line:
// ceil(x0 + (y + 1/2 - y0) dx / dy - 1/2), in integers.
int Column(const Edge& e, int y)
{
    // For an edge from (0, 0) to (4, 2), row 0 gives n = 4 - 2 = 2 over 4, rounded up to column 1:
    // the crossing is at x = 1 and the first centre past it at 1.5. Negating before and after
    // FloorDiv makes it round up.
    int64_t n = 2 * e.x0 * e.dy + (2 * (int64_t{y} - e.y0) + 1) * e.dx - e.dy;
    return static_cast<int>(-FloorDiv(-n, 2 * e.dy));
}

struct Crossing {
    int column;
    int direction;
    bool operator<(const Crossing& other) const { return column < other.column; }
};

void SpansOfRow(const std::vector<const Edge*>& active, int y, FillRule rule, std::vector<Crossing>& crossings,
                std::vector<std::pair<int, int>>& spans)
{
    crossings.clear();
    for (const Edge* e : active)
        crossings.push_back({Column(*e, y), e->direction});
    std::sort(crossings.begin(), crossings.end());
    spans.clear();
    int winding = 0;
    // The last crossing only closes a span. Closed polygons cross a row as often downwards as
    // upwards, so nothing is inside beyond it.
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
        // For two nested squares running the same way with crossings at 0, 2, 6 and 8, Winding
        // counts 1, 2, 1 and yields 0 to 8, while Alternate yields 0 to 2 and 6 to 8.
        winding += rule == FillRule::Winding ? crossings[i].direction : 1;
        bool inside = rule == FillRule::Winding ? winding != 0 : (winding & 1) != 0;
        int from = crossings[i].column, to = crossings[i + 1].column;
        if (!inside || from == to)
            continue;
        // Touching spans are joined, so equal rows have equal lists, which AppendRows compares,
        // and the spans stay apart.
        if (!spans.empty() && spans.back().second >= from)
            spans.back().second = std::max(spans.back().second, to);
        else
            spans.emplace_back(from, to);
    }
}

// What converting the edges costs: for each stretch of rows between two edge ends, its edges,
// and once more per row when one of them is slanted (such rows are converted one by one).
// Counting stops once past `limit`.
int64_t ConversionWork(const std::vector<Edge>& edges, const std::vector<int>& events, int64_t limit)
{
    // Sorted starts and ends give the number of edges on a stretch by two binary searches, without
    // walking the edges again for each stretch.
    std::vector<int> tops, bottoms, slantedTops, slantedBottoms;
    for (const Edge& e : edges) {
        tops.push_back(e.yTop);
        bottoms.push_back(e.yBottom);
        if (e.dx != 0) {
            slantedTops.push_back(e.yTop);
            slantedBottoms.push_back(e.yBottom);
        }
    }
    for (auto* v : {&tops, &bottoms, &slantedTops, &slantedBottoms})
        std::sort(v->begin(), v->end());
    // Edges that have begun at or above row y and not ended there.
    auto spanning = [](const std::vector<int>& starts, const std::vector<int>& ends, int y) {
        const auto begun = std::upper_bound(starts.begin(), starts.end(), y) - starts.begin();
        const auto ended = std::upper_bound(ends.begin(), ends.end(), y) - ends.begin();
        return static_cast<int64_t>(begun - ended);
    };
    int64_t work = 0;
    for (size_t k = 0; k + 1 < events.size() && work <= limit; ++k) {
        const int top = events[k], bottom = events[k + 1];
        const int64_t active = spanning(tops, bottoms, top);
        if (active == 0)
            continue;
        // A stretch of 10 rows with 4 edges costs 4 when all are vertical, and 4 + 10 * 4 = 44
        // when one is slanted.
        work += active;
        if (spanning(slantedTops, slantedBottoms, top) > 0)
            work += (int64_t{bottom} - top) * active;
    }
    return work;
}

} // namespace

Region Region::FromRect(int left, int top, int right, int bottom)
{
    // A rectangle wholly beyond the limit collapses to equal sides here and gives an empty region.
    left = Clamp(left), right = Clamp(right), top = Clamp(top), bottom = Clamp(bottom);
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    Region region;
    if (left < right && top < bottom)
        region.AppendRows(top, bottom, {{left, right}});
    return region;
}

std::optional<Region> Region::FromPolygons(std::span<const RegionPoint> points, std::span<const int> counts,
                                           FillRule rule, int64_t* workLeft)
{
    if (counts.empty() || points.size() > kMaxPoints)
        return std::nullopt;
    size_t total = 0;
    for (int count : counts) {
        if (count < 1)
            return std::nullopt;
        total += static_cast<size_t>(count);
    }
    // The loop below indexes the points by these counts, so the sum has to match first.
    if (total != points.size())
        return std::nullopt;

    std::vector<Edge> edges;
    size_t start = 0;
    for (int count : counts) {
        for (int i = 0; i < count; ++i) {
            const RegionPoint& a = points[start + i];
            // The remainder closes the polygon. A single point is joined to itself, which makes a
            // horizontal edge and is dropped.
            const RegionPoint& b = points[start + (i + 1) % count];
            int ax = Clamp(a.x), ay = Clamp(a.y), bx = Clamp(b.x), by = Clamp(b.y);
            if (ay == by)
                continue;  // a horizontal edge crosses no row's centre line
            Edge e;
            // Taken before the swap below, which loses the way the side ran.
            e.direction = ay < by ? 1 : -1;
            if (ay > by)
                std::swap(ax, bx), std::swap(ay, by);
            e.x0 = ax, e.y0 = ay, e.dx = int64_t{bx} - ax, e.dy = int64_t{by} - ay;
            e.yTop = ay, e.yBottom = by;
            edges.push_back(e);
        }
        start += static_cast<size_t>(count);
    }

    Region region;
    // Rows between two consecutive edge ends share their set of edges.
    std::vector<int> events;
    events.reserve(edges.size() * 2);
    for (const Edge& e : edges) {
        events.push_back(e.yTop);
        events.push_back(e.yBottom);
    }
    std::sort(events.begin(), events.end());
    events.erase(std::unique(events.begin(), events.end()), events.end());
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.yTop < b.yTop; });

    // The work is counted before anything is converted, so that a refusal costs no more than
    // sorting the edges.
    const int64_t maxWork = workLeft ? std::min(kMaxWork, std::max<int64_t>(*workLeft, 0)) : kMaxWork;
    const int64_t work = ConversionWork(edges, events, maxWork);
    if (work > maxWork) {
        // A refusal is charged one unit per edge and stops at 0: an allowance of 1000 with 300
        // edges leaves 700.
        if (workLeft)
            *workLeft = std::max<int64_t>(*workLeft - static_cast<int64_t>(edges.size()), 0);
        return std::nullopt;
    }
    if (workLeft)
        *workLeft -= work;

    // Points into edges, which must not grow or be sorted again from here on.
    std::vector<const Edge*> active;
    std::vector<Crossing> crossings;
    std::vector<Span> spans;
    size_t next = 0;
    for (size_t k = 0; k + 1 < events.size(); ++k) {
        const int top = events[k], bottom = events[k + 1];
        std::erase_if(active, [top](const Edge* e) { return e->yBottom <= top; });
        // Every yTop is also an event, so an edge joins exactly at the stretch it begins. The sort
        // by yTop lets next move forward only.
        while (next < edges.size() && edges[next].yTop <= top)
            active.push_back(&edges[next++]);
        if (active.empty())
            continue;
        bool allVertical = std::all_of(active.begin(), active.end(), [](const Edge* e) { return e->dx == 0; });
        // Vertical edges cross every row of the stretch at the same columns, so the top row's
        // spans stand for all of them, however tall the stretch is.
        if (allVertical) {
            SpansOfRow(active, top, rule, crossings, spans);
            region.AppendRows(top, bottom, spans);
            continue;
        }
        for (int y = top; y < bottom; ++y) {
            SpansOfRow(active, y, rule, crossings, spans);
            region.AppendRows(y, y + 1, spans);
        }
    }
    return region;
}

void Region::AppendRows(int top, int bottom, const std::vector<Span>& spans)
{
    if (spans.empty())
        return;
    if (!bands_.empty()) {
        Band& last = bands_.back();
        // Rows 0 to 1 and then 1 to 2 with the same spans become one band 0 to 2, so slanted
        // shapes converted row by row still share bands where they can.
        if (last.bottom == top && last.count == spans.size() &&
            std::equal(spans.begin(), spans.end(), spans_.begin() + last.first)) {
            last.bottom = bottom;
            return;
        }
    }
    // 32-bit positions are enough, as kMaxWork also bounds how many spans a conversion can add.
    bands_.push_back({top, bottom, static_cast<uint32_t>(spans_.size()), static_cast<uint32_t>(spans.size())});
    spans_.insert(spans_.end(), spans.begin(), spans.end());
}

bool Region::MeetsRect(int left, int top, int right, int bottom) const
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    if (left == right || top == bottom)
        return false;
    // Finds the first band ending below top. With bands 0 to 4 and 6 to 9, top 4 skips the first,
    // whose last row is 3, and the loop ends at once if bottom is 6 or less.
    auto band = std::upper_bound(bands_.begin(), bands_.end(), top,
                                 [](int y, const Band& b) { return y < b.bottom; });
    for (; band != bands_.end() && band->top < bottom; ++band) {
        auto first = spans_.begin() + band->first, last = first + band->count;
        // The first span that ends right of `left` is the only candidate.
        auto span = std::upper_bound(first, last, left, [](int x, const Span& s) { return x < s.second; });
        if (span != last && span->first < right)
            return true;
    }
    return false;
}

} // namespace platform
