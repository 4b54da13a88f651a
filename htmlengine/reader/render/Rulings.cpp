/*
 * Turns the straight horizontal or vertical edges of a painted path into rulings, one direction
 * for each call. Collect maps the points to page points, splits the path into pieces and hands
 * each nearly straight segment to AddRun, which files it by length: over 200 in the long table,
 * over 5 in the short one, anything less nowhere. A filled box first cuts the rulings found so
 * far, so paths must arrive in painting order.
 */
#include "htmlengine/reader/render/Rulings.h"

#include "htmlengine/reader/render/RenderGeometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace glean {
namespace {

// Written into a ruling's position to mark it for removal; the sweep at the end of CutByBox drops
// entries below -98.
constexpr double kRemoved = -99.0;

struct Axis {
    bool vertical;
    double Along(const gp::PointF& p) const { return vertical ? p.Y : p.X; }
    double Across(const gp::PointF& p) const { return vertical ? p.X : p.Y; }
};

struct Box {
    double minAlong, maxAlong, minAcross, maxAcross;
};

void CutByBox(RulingTable& table, const Box& box)
{
    if (table.count >= 998)
        return;
    bool marked = false;
    // Fixed before the loop, so pieces appended by a split are not visited again.
    const int32_t count = table.count;
    for (int32_t i = 0; i < count; ++i) {
        Ruling& r = table.entries[static_cast<size_t>(i)];
        // Only a ruling more than 2 points inside the box across its direction is cut, so lines
        // along the box's own edges survive.
        if (!(r.position > box.minAcross + 2 && r.position < box.maxAcross - 2 && r.start < box.maxAlong - 2 &&
              r.end > box.minAlong + 2))
            continue;
        if (r.start >= box.minAlong - 5 && r.end <= box.maxAlong + 5) {
            r.position = kRemoved;
            marked = true;
            continue;
        }
        const double oldEnd = r.end;
        // With a box from 100 to 200, a ruling from 50 to 300 keeps 50 to 100 here, and 200 to 300
        // is appended below. An overhang of 5 or less is dropped, not kept as a stub.
        const bool cutStart = r.start < box.minAlong - 5;
        if (cutStart)
            r.end = box.minAlong;
        if (oldEnd > box.maxAlong + 5) {
            if (cutStart)
                table.Append({box.maxAlong, oldEnd, r.position});
            else
                r.start = box.maxAlong;
        }
    }
    if (!marked)
        return;
    int32_t kept = 0;
    for (int32_t i = 0; i < table.count; ++i)
        if (table.entries[static_cast<size_t>(i)].position >= -98)
            table.entries[static_cast<size_t>(kept++)] = table.entries[static_cast<size_t>(i)];
    table.count = kept;
}

// Widens the first long ruling the run touches; that ruling keeps its own position. With `kept`
// true, as AddRun passes for short runs, a run that touches none is not added.
void AddToLong(RulingTable& table, double lo, double hi, double mid, bool kept, double tolerance)
{
    for (int32_t i = 0; i < table.count; ++i) {
        Ruling& r = table.entries[static_cast<size_t>(i)];
        if (std::fabs(r.position - mid) < tolerance && lo < r.end + 2 && hi > r.start - 2) {
            r.start = std::min(r.start, lo);
            r.end = std::max(r.end, hi);
            return;
        }
    }
    if (!kept)
        table.Append({lo, hi, mid});
}

void AddRun(RulingTable& shortTable, RulingTable& longTable, double lo, double hi, double mid, double longTolerance)
{
    if (hi - lo > 200.0) {
        AddToLong(longTable, lo, hi, mid, false, longTolerance);
        return;
    }
    if (hi - lo <= 5.0)
        return;
    bool matched = false;
    for (int32_t i = 0; i < shortTable.count; ++i) {
        Ruling& r = shortTable.entries[static_cast<size_t>(i)];
        if (std::fabs(r.position - mid) < 3.0 && lo < r.end + 2.0 && hi > r.start - 2.0) {
            matched = true;
            r.start = std::min(r.start, lo);
            r.end = std::max(r.end, hi);
            // Carrying the widened span on lets one run bridge several entries: with 0 to 50 and
            // 60 to 100 stored, 48 to 62 makes the first 0 to 62 and the second 0 to 100. Both
            // entries stay.
            lo = r.start;
            hi = r.end;
            if (r.end - r.start > 200.0) {
                AddToLong(longTable, lo, hi, mid, false, longTolerance);
                return;
            }
        }
    }
    if (!matched && shortTable.count < 999)
        shortTable.Append({lo, hi, mid});
    AddToLong(longTable, lo, hi, mid, true, longTolerance);
}

void Collect(CRenderPage& page, std::span<const gp::PointF> raw, std::span<const uint8_t> types, const float ctm[6],
             double pointsPerPixel, bool fill, bool vertical)
{
    RulingTable& longTable = vertical ? page.verticalRulings : page.horizontalRulings;
    RulingTable& shortTable = vertical ? page.shortVerticalRulings : page.shortHorizontalRulings;
    const size_t n = std::min(raw.size(), types.size());
    if (page.textBuilt || n < 2 || longTable.count >= RulingTable::kCapacity)
        return;
    std::vector<gp::PointF> pts(n);
    for (size_t i = 0; i < n; ++i) {
        const double x = raw[i].X, y = raw[i].Y;
        pts[i].X = ToFloat((ctm[0] * x + ctm[2] * y + ctm[4]) * pointsPerPixel);
        pts[i].Y = ToFloat((ctm[1] * x + ctm[3] * y + ctm[5]) * pointsPerPixel);
    }
    const bool closed = types[n - 1] > gp::PointType::kCloseFlag;
    const Axis axis{vertical};
    const double longTolerance = vertical ? 3.0 : 6.0;
    size_t s = 0;
    while (s < n) {
        const gp::PointF first = pts[s];
        double minX = first.X, maxX = first.X, minY = first.Y, maxY = first.Y;
        bool left = false;
        size_t last = n - 1;
        // A piece ends where the outline, having gone more than 3 away, comes back to its first
        // point; in the vertical pass it also ends before a new figure's start.
        for (size_t i = s; i < n; ++i) {
            const gp::PointF& p = pts[i];
            minX = std::min<double>(minX, p.X);
            maxX = std::max<double>(maxX, p.X);
            minY = std::min<double>(minY, p.Y);
            maxY = std::max<double>(maxY, p.Y);
            const double dx = std::fabs(p.X - first.X), dy = std::fabs(p.Y - first.Y);
            if (dx > 3.0 || dy > 3.0)
                left = true;
            if (i > s + 1 && i + 2 < n && left && dx < 0.1 && dy < 0.1) {
                last = i;
                break;
            }
            if (vertical && i + 2 < n && types[i + 1] == gp::PointType::kStart) {
                last = i;
                break;
            }
        }
        const Box box = vertical ? Box{minY, maxY, minX, maxX} : Box{minX, maxX, minY, maxY};
        const double alongExtent = box.maxAlong - box.minAlong;
        const double acrossExtent = box.maxAcross - box.minAcross;
        bool collect = true;
        if (vertical && acrossExtent < 3.0 && alongExtent < 11.0)
            collect = false;
        else if (fill) {
            if (alongExtent > 3.0 && acrossExtent > 3.0) {
                CutByBox(shortTable, box);
                CutByBox(longTable, box);
            }
            // A thin bar leaves one ruling: from (50, 100) to (350, 101) its edge at 100 is added
            // to an empty table, and the edge at 101 merges into it, within the tolerance of 6. In
            // the vertical pass a box over twice as wide as high also gives its sides.
            collect = vertical ? (acrossExtent < 3.0 || 2 * alongExtent < acrossExtent) : acrossExtent < 3.0;
        }
        if (collect) {
            const bool closing = closed && last == n - 1;
            for (size_t i = s + 1; i <= last + (closing ? 1 : 0); ++i) {
                const gp::PointF& p = i <= last ? pts[i] : pts[0];
                const gp::PointF& q = pts[i - 1];
                if (std::fabs(axis.Across(p) - axis.Across(q)) >= 3.0)
                    continue;
                const double lo = std::min(axis.Along(p), axis.Along(q));
                const double hi = std::max(axis.Along(p), axis.Along(q));
                AddRun(shortTable, longTable, lo, hi, (axis.Across(p) + axis.Across(q)) * 0.5, longTolerance);
            }
        }
        s = last + 1;
    }
}

} // namespace

void CollectHorizontalRulings(CRenderPage& page, std::span<const gp::PointF> points, std::span<const uint8_t> types,
                              const float ctm[6], double pointsPerPixel, bool fill)
{
    Collect(page, points, types, ctm, pointsPerPixel, fill, false);
}

// Touches only the vertical tables, so a filled box needs both calls to cut the rulings of both
// directions.
void CollectVerticalRulings(CRenderPage& page, std::span<const gp::PointF> points, std::span<const uint8_t> types,
                            const float ctm[6], double pointsPerPixel, bool fill)
{
    Collect(page, points, types, ctm, pointsPerPixel, fill, true);
}

} // namespace glean
