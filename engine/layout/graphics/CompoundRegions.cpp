/*
 * Decides whether a compound path paints its entire bounding box and, if so, rewrites it in place
 * as one rectangle or one rule. CompoundPathToBox picks a scale and asks BuildFillRegion or
 * BuildStrokeRegion for what is left unpainted. Both gather integer polygons in a Polygons buffer,
 * the box first and the painted pieces after it, so that the pieces cancel the box under the fill
 * rule. When that remainder does not meet the test rectangle, the path is replaced and its
 * sub-paths are freed; a path that fails any test stays unchanged.
 */
#include "engine/layout/graphics/CompoundRegions.h"
#include "engine/layout/toolbox/LayoutObjects.h"

#include <algorithm>
#include <cmath>
#include <vector>

using platform::FillRule;
using platform::Region;
using platform::RegionPoint;

namespace {

// Scaled and truncated toward zero; kept inside the region's range so no cast overflows.
int Scaled(float v, float scale)
{
    double d = static_cast<double>(v) * scale;
    // Only a NaN differs from itself. std::clamp would pass it through, and casting it to int is
    // undefined.
    if (!(d == d))
        return 0;
    d = std::clamp(d, -double(Region::kMaxCoordinate), double(Region::kMaxCoordinate));
    return static_cast<int>(d);
}

// Polygons laid end to end in one array, with counts telling how many points belong to each.
// Points added since the last Close enter counts only when their polygon is closed.
struct Polygons {
    std::vector<RegionPoint> points;
    std::vector<int> counts;
    int open = 0;  // points of the polygon in progress

    void Add(int x, int y)
    {
        points.push_back({x, y});
        ++open;
    }
    void Close()
    {
        // Closing with nothing open does nothing, so callers may close freely without leaving an
        // empty polygon.
        if (open > 0)
            counts.push_back(open);
        open = 0;
    }
    void AddBox(const CEDOCRect& box, float s, int turning)
    {
        int l = Scaled(box.left, s), t = Scaled(box.top, s), r = Scaled(box.right, s), b = Scaled(box.bottom, s);
        // Both orders visit the same four corners in opposite directions, so the two boxes wind
        // with opposite signs.
        if (turning == 1) {
            Add(l, b), Add(l, t), Add(r, t), Add(r, b);
        } else {
            Add(r, b), Add(r, t), Add(l, t), Add(l, b);
        }
        Close();
    }
    std::optional<Region> Make(FillRule rule)
    {
        Close();
        if (counts.empty())
            return std::nullopt;
        return Region::FromPolygons(points, counts, rule);
    }
};

bool IsThinAcross(float thin, float along)
{
    // Thin means under 5 units and less than a fifth of the length: 2 by 12 qualifies because 12 /
    // 5 is 2.4, while 2 by 10 does not.
    return thin < 5 && along / 5 > thin;
}

} // namespace

std::optional<Region> BuildFillRegion(const CEDOCPath* p, float s, int turning)
{
    if (!p->subPaths)
        return std::nullopt;
    Polygons poly;
    poly.points.reserve(4 * (p->subPaths->GetCount() + 1));
    // The box goes in first as the area to be cancelled. Under the winding rule a piece running
    // against it brings the count to zero where they overlap, and the unpainted rest stays inside
    // the region.
    poly.AddBox(*p, s, turning);
    bool havePrevious = false, haveChainStart = false;
    RegionPoint previousEnd, chainStart;
    for (auto pos = p->subPaths->GetTailPosition(); pos;) {
        const CEDOCPath* sub = AsPath(p->subPaths->GetPrev(pos));
        if (sub->segmentStyle & CEDOCPath::kLine) {
            // Traced backward: each segment starts where its successor ended.
            RegionPoint start{Scaled(sub->x2, s), Scaled(sub->y2, s)};
            RegionPoint end{Scaled(sub->x1, s), Scaled(sub->y1, s)};
            // Joined segments share a point, so only the start of each is added; a gap between two
            // segments begins a new polygon.
            if (havePrevious && (start.x != previousEnd.x || start.y != previousEnd.y))
                poly.Close();
            poly.Add(start.x, start.y);
            if (!haveChainStart) {
                chainStart = start;
                haveChainStart = true;
            }
            previousEnd = end;
            havePrevious = true;
        } else if (sub->segmentStyle & CEDOCPath::kRectangleSegment) {
            poly.Close();
            int l = Scaled(sub->left, s), t = Scaled(sub->top, s), r = Scaled(sub->right, s),
                b = Scaled(sub->bottom, s);
            // This is the corner order AddBox uses when turning is not 1, so a tile cancels a box
            // built with turning 1.
            poly.Add(r, b), poly.Add(r, t), poly.Add(l, t), poly.Add(l, b);
            poly.Close();
            // A line segment after the rectangle must not be compared with a chain from before it.
            havePrevious = false;
        } else {
            return std::nullopt;
        }
    }
    if (poly.open > 0 && havePrevious && (previousEnd.x != chainStart.x || previousEnd.y != chainStart.y))
        poly.Add(previousEnd.x, previousEnd.y);
    return poly.Make(p->paintFlags & CEDOCPath::kClipEvenOdd ? FillRule::Alternate : FillRule::Winding);
}

std::optional<Region> BuildStrokeRegion(const CEDOCPath* p, float s)
{
    if (!p->subPaths)
        return std::nullopt;
    Polygons poly;
    poly.AddBox(*p, s, 1);
    std::vector<CEDOCRect> strokes;
    for (auto pos = p->subPaths->GetHeadPosition(); pos;) {
        const CEDOCPath* sub = AsPath(p->subPaths->GetNext(pos));
        // Slanted strokes are left out, so whatever they paint counts as uncovered.
        if (!(sub->segmentStyle & CEDOCPath::kLine) || !(sub->IsHorizontalLine() || sub->IsVerticalLine()))
            continue;
        float w = sub->lineWidth > 0 ? sub->lineWidth : p->lineWidth;
        float dx = std::fabs(sub->x1 - sub->x2), dy = std::fabs(sub->y1 - sub->y2);
        float length = std::sqrt(dx * dx + dy * dy);
        // Here a is the half width's share up and down, and b its share left and right. A
        // horizontal stroke of width 2 gets a = 1 and b = 0, a vertical one a = 0 and b = 1, so
        // strokes grow sideways but not past their ends.
        float a = w / 2, b = w / 2;
        if (length > 0) {
            a = (w / 2) * dx / length;
            b = (w / 2) * dy / length;
        }
        bool firstIsA = sub->x2 <= sub->x1;
        float xa = firstIsA ? sub->x2 : sub->x1, ya = firstIsA ? sub->y2 : sub->y1;
        float xb = firstIsA ? sub->x1 : sub->x2, yb = firstIsA ? sub->y1 : sub->y2;
        float q[4][2];
        if (ya < yb) {
            float c[4][2] = {{xa + b, ya - a}, {xa - b, ya + a}, {xb - b, yb + a}, {xb + b, yb - a}};
            std::copy(&c[0][0], &c[0][0] + 8, &q[0][0]);
        } else {
            float c[4][2] = {{xa + b, ya + a}, {xa - b, ya - a}, {xb - b, yb - a}, {xb + b, yb + a}};
            std::copy(&c[0][0], &c[0][0] + 8, &q[0][0]);
        }
        // Finds the leftmost corner, the lower one on a tie. Corner 3 is not searched, which keeps
        // low + 1 inside the array.
        int low = 0;
        for (int i = 1; i < 3; ++i)
            if (q[i][0] < q[low][0] || (q[i][0] == q[low][0] && q[i][1] < q[low][1]))
                low = i;
        // Reversing when the next corner lies higher makes horizontal and vertical strokes run the
        // same way round.
        bool reverse = q[low + 1][1] > q[low][1];
        for (int i = 0; i < 4; ++i) {
            const float* c = q[reverse ? 3 - i : i];
            poly.Add(Scaled(c[0], s), Scaled(c[1], s));
        }
        poly.Close();
        CEDOCRect r(std::min(sub->x1, sub->x2) - b, std::max(sub->y1, sub->y2) + a, std::max(sub->x1, sub->x2) + b,
                    std::min(sub->y1, sub->y2) - a);
        // Under the alternate rule a point covered by k strokes counts 2^k times when every
        // pairwise overlap is added once more: it ends outside, whatever k is.
        std::vector<CEDOCRect> overlaps;
        // Three strokes over one point give 3 stroke polygons, 3 pairwise overlaps and 1 overlap
        // of all three; with the box that makes 8, an even count, so the point is outside.
        for (const CEDOCRect& q2 : strokes) {
            if (!r.OverlapsMoreThan(q2, 0))
                continue;
            CEDOCRect i;
            i.SetIntersection(q2, r);
            poly.Add(Scaled(i.left, s), Scaled(i.top, s));
            poly.Add(Scaled(i.left, s), Scaled(i.bottom, s));
            poly.Add(Scaled(i.right, s), Scaled(i.bottom, s));
            poly.Add(Scaled(i.right, s), Scaled(i.top, s));
            poly.Close();
            overlaps.push_back(i);
        }
        strokes.push_back(r);
        // The overlaps are held back until the loop above ends, because growing strokes would
        // invalidate its iterators. Once added, they are overlapped by later strokes in turn,
        // which yields the triple overlaps.
        strokes.insert(strokes.end(), overlaps.begin(), overlaps.end());
        // Each stroke can double the list, so the work stops once the entries, at four points
        // each, would exceed the region's limit.
        if (strokes.size() > platform::Region::kMaxPoints / 4)
            return std::nullopt;
    }
    return poly.Make(FillRule::Alternate);
}

bool CompoundPathToBox(CEDOCPath* p)
{
    if (!p->subPaths || p->subPaths->GetCount() == 0)
        return false;
    // The flags are compared whole, not bit by bit, so a path that both fills and strokes is left
    // alone.
    bool stroked = p->paintFlags == CEDOCPath::kStroke;
    if (!stroked && !(p->subPaths->GetCount() >= 3 &&
                      (p->paintFlags == CEDOCPath::kFillNonZero || p->paintFlags == CEDOCPath::kFillEvenOdd)))
        return false;
    CEDOCRect u;
    bool first = true;
    for (auto pos = p->subPaths->GetHeadPosition(); pos;) {
        const CEDOCPath* sub = AsPath(p->subPaths->GetNext(pos));
        if (first)
            u.CopyFrom(*sub);
        else
            u.UnionWith(*sub);
        first = false;
    }
    float w = u.Width(), h = u.Height();
    // A box without area covers nothing; the scale below would not be finite.
    if (!(w > 0 && h > 0))
        return false;
    bool verticalThin = IsThinAcross(w, h);
    bool horizontalThin = !verticalThin && IsThinAcross(h, w);
    // The first step brings the thin side to 5 pixels, the second the area to 100 square pixels,
    // and the second can only raise the scale. A 2 by 2 box gets 5 / 2 = 2.5, which gives 25
    // square pixels, so the scale becomes sqrt(100 / 4) = 5 and the box 10 by 10.
    float s = 1;
    if (h < 5 || w < 5)
        s = 5 / std::min(w, h);
    if (s * s * u.Area() < 100)
        s = std::sqrt(100 / u.Area());
    CEDOCRect test = u;
    // Strokes often stop short of the ends of a long thin box.
    if (verticalThin && h > 12.5f) {
        test.top -= 1;
        test.bottom += 1;
    } else if (horizontalThin && w > 12.5f) {
        test.right -= 1;
        test.left += 1;
    }
    int tl = Scaled(test.left, s), tt = Scaled(test.top, s), tr = Scaled(test.right, s), tb = Scaled(test.bottom, s);
    std::optional<Region> a, b;
    uint32_t colour;
    if (stroked) {
        a = BuildStrokeRegion(p, s);
        colour = p->strokeColor;
    } else {
        // Traced polygons may run either way round, so the box is tried in both directions and an
        // empty remainder from either one is enough.
        a = BuildFillRegion(p, s, 1);
        b = BuildFillRegion(p, s, 0);
        colour = p->fillColor;
    }
    bool covered = a && (!a->MeetsRect(tl, tt, tr, tb) || (b && !b->MeetsRect(tl, tt, tr, tb)));
    if (!covered)
        return false;
    p->CopyFrom(u);
    // The rule runs along the middle of the box and takes the thin side as its width: a box from y
    // 10 to 12 becomes a rule at y 11 with width 2.
    if (verticalThin || horizontalThin) {
        if (verticalThin) {
            p->x1 = p->x2 = (u.left + u.right) / 2;
            p->y1 = u.top;
            p->y2 = u.bottom;
            p->lineWidth = u.right - u.left;
        } else {
            p->x1 = u.left;
            p->x2 = u.right;
            p->y1 = p->y2 = (u.top + u.bottom) / 2;
            p->lineWidth = u.top - u.bottom;
        }
        p->kind = CEDOCPath::kStraightLine;
        p->paintFlags = CEDOCPath::kStroke;
        p->strokeColor = colour;
        p->segmentStyle = CEDOCPath::kLine;
    } else {
        p->kind = CEDOCPath::kRectangle;
        p->paintFlags = CEDOCPath::kFillNonZero;
        p->fillColor = colour;
        p->segmentStyle = CEDOCPath::kRectangleSegment;
    }
    // The path owns its sub-paths, so each is deleted before the list. The null pointer then marks
    // the path as simple, and a second call returns false at once.
    while (p->subPaths->GetCount() > 0)
        delete p->subPaths->RemoveHead();
    delete p->subPaths;
    p->subPaths = nullptr;
    return true;
}
