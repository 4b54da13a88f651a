/*
 * Draws shadings of types 1 to 3 onto the page. A function shading is cut into cells that are
 * painted as ordinary filled paths through PaintPath. Axial and radial shadings share another
 * route: a parameter range is split into bands of nearly constant colour, the boundaries are paid
 * for, and a BandGroup gathers one line or circle per boundary into a single page object. Their
 * geometry is first worked out in the space after the CTM, and AfterCtmMatrix then takes it to the
 * page. FillShading starts the clip state, which the area, the clip copy and the final cut rely
 * on.
 */
#include "engine/page/paint/ShadingFill.h"

#include "engine/page/color/ColorLimits.h"
#include "engine/page/color/OrelColorSpace.h"
#include "engine/page/content/GraphicsState.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/paint/ClipState.h"
#include "engine/page/paint/PathGeometry.h"
#include "engine/page/paint/PathPainter.h"
#include "engine/page/path/OrelPath.h"
#include "engine/page/pattern/OrelShading.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace {

// Tolerance per colour component: 0.500 and 0.503 count as the same, 0.500 and 0.505 do not.
constexpr double kAlike = 1.0 / 256;
// Finest division of a parameter range, so an axial or radial shading has at most 256 bands and
// 257 boundaries.
constexpr int kSteps = 256;
// Six halvings give at most 64 cells a side, 4096 in all.
constexpr int kMaxFunctionDepth = 6;

using Color = std::array<double, color_limits::kMaxComponents>;

int Components(const OrelShading& shading)
{
    // The clamp keeps index loops inside the fixed Color array. Without a colour space the count
    // is 0, any two colours then compare alike, and an axial or radial shading ends up as one
    // band.
    return std::clamp(shading.colorSpace ? shading.colorSpace->GetComponentCount() : 0, 0,
                      color_limits::kMaxComponents);
}

bool Alike(const Color& a, const Color& b, int components)
{
    // The negated test makes a NaN component count as different; the callers' step and depth
    // limits still end the splitting.
    for (int i = 0; i < components; ++i)
        if (!(std::fabs(a[i] - b[i]) <= kAlike))
            return false;
    return true;
}

Color Mean(const Color& a, const Color& b, int components)
{
    Color mean{};
    for (int i = 0; i < components; ++i)
        mean[i] = (a[i] + b[i]) / 2;
    return mean;
}

uint32_t Packed(const OrelShading& shading, const Color& color)
{
    double rgb[3] = {0, 0, 0};
    if (shading.colorSpace)
        shading.colorSpace->ToRGB(color.data(), rgb);
    return PackRGB(rgb);
}

// The area a shading fills, after the CTM: the region path's device box, or else the clip
// rectangle taken back from the page.
OrelRect FillArea(const OrelPath& regionPath, const ExtractionContext& context)
{
    OrelRect box = regionPath.GetDeviceBox();
    box.Normalize();
    if (!box.IsEmpty())
        return box;
    const CEDOCRect& c = context.workingPath;
    OrelRect clip(c.left, c.top, c.right, c.bottom);
    OrelMatrix back = AfterCtmMatrix(context);
    const double det = back.a * back.d - back.b * back.c;
    if (det != 0 && std::isfinite(det)) {
        back.Invert();
        clip.Transform(back, clip);
        clip.Normalize();
    }
    return clip;
}

// The compound path of an axial or radial shading's band boundaries.
class BandGroup {
public:
    BandGroup(ExtractionContext& context) : context_(context), group_(std::make_unique<CEDOCPath>())
    {
        group_->kind = CEDOCPath::kGeneralPath;
        group_->paintFlags = CEDOCPath::kFillNonZero;
        group_->segmentStyle = CEDOCPath::kShadingBand;
        group_->id = context.objectCounter++;
        group_->clipPath = CopyClipInForce(context);
        group_->subPaths = new CEDOCObList(10);
    }

    void Add(std::unique_ptr<CEDOCPath> part)
    {
        // The first box replaces the group's initial one, which would otherwise be joined into the
        // union.
        if (group_->subPaths->IsEmpty())
            group_->CEDOCRect::operator=(*part);
        else
            group_->UnionWith(*part);
        group_->subPaths->AddTail(part.get());
        part.release();
    }

    void Finish()
    {
        group_->IntersectWith(context_.workingPath);
        if (group_->IsEmpty())
            return;
        context_.Page()->paths.AddTail(group_.get());
        group_.release();
    }

private:
    ExtractionContext& context_;
    std::unique_ptr<CEDOCPath> group_;
};

// Whether a group of `parts` boundaries may still be drawn on this page; pays for it if so.
bool PayForParts(ExtractionContext& context, int parts)
{
    int64_t& left = context.paintState.shadingParts;
    // It is all or nothing: with 100 left, a request for 101 is refused and the 100 remain for
    // smaller shadings.
    if (left < parts)
        return false;
    left -= parts;
    return true;
}

// ---- Function shadings ----

class FunctionCells {
public:
    FunctionCells(const OrelFunctionShading& shading, ExtractionContext& context, const GraphicsState& state)
        : shading_(shading), context_(context), state_(state), components_(Components(shading))
    {
        // The cells' colours are in the shading's space, so that space is the fill space.
        if (shading.colorSpace)
            state_.fillColorSpace.reset(shading.colorSpace->Clone());
        const double* m = shading.matrix;
        matrix_ = OrelMatrix(m[0], m[1], m[2], m[3], m[4], m[5]);
    }

    void Run()
    {
        const double x0 = shading_.xmin, y0 = shading_.ymin, x1 = shading_.xmax, y1 = shading_.ymax;
        std::array<Color, 4> corners = {At(x0, y0), At(x0, y1), At(x1, y0), At(x1, y1)};
        Subdivide(x0, y0, x1, y1, corners, 0);
    }

private:
    Color At(double x, double y) const
    {
        Color c{};
        shading_.Evaluate(x, y, c.data());
        return c;
    }

    // Corners in the order (x0, y0), (x0, y1), (x1, y0), (x1, y1).
    void Subdivide(double x0, double y0, double x1, double y1, const std::array<Color, 4>& corners, int depth)
    {
        // Compares neighbours in array order, two pairs of which are diagonals. Corners 0 and 2
        // are tied only through a third corner, so they may differ by up to twice the tolerance.
        bool alike = true;
        for (int i = 0; i < 4 && alike; ++i)
            alike = Alike(corners[i], corners[(i + 1) % 4], components_);
        const double xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
        // At least one split is made even when the corners agree, so colour that changes only
        // inside the domain has a chance to show. The cell's colour is taken at its centre.
        if ((alike && depth > 0) || depth == kMaxFunctionDepth) {
            PaintCell(x0, y0, x1, y1, At(xm, ym));
            return;
        }
        const Color left = At(x0, ym), right = At(x1, ym), bottom = At(xm, y0), top = At(xm, y1);
        const Color centre = At(xm, ym);
        // Five new points serve the four quarters, and each list keeps the corner order given
        // above. For the first quarter that is (x0, y0), (x0, ym), (xm, y0), (xm, ym).
        Subdivide(x0, y0, xm, ym, {corners[0], left, bottom, centre}, depth + 1);
        Subdivide(xm, y0, x1, ym, {bottom, centre, corners[2], right}, depth + 1);
        Subdivide(x0, ym, xm, y1, {left, corners[1], centre, top}, depth + 1);
        Subdivide(xm, ym, x1, y1, {centre, top, right, corners[3]}, depth + 1);
    }

    void PaintCell(double x0, double y0, double x1, double y1, const Color& color)
    {
        if (shading_.colorSpace)
            shading_.colorSpace->ToRGB(color.data(), state_.fillRGB);
        OrelPath cell(&state_);
        const OrelPoint corners[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
        for (int i = 0; i < 5; ++i) {
            OrelPoint p;
            // This only goes from the function's domain to the shading's space; PaintPath applies
            // the CTM and the later matrices.
            corners[i].Transform(matrix_, p);
            if (i == 0)
                cell.MoveTo(p.x, p.y);
            else
                cell.LineTo(p.x, p.y);
        }
        cell.paintMode = kPaintFillNonZero;
        PaintPath(cell, context_);
    }

    const OrelFunctionShading& shading_;
    ExtractionContext& context_;
    GraphicsState state_;
    int components_;
    OrelMatrix matrix_;
};

// ---- Axial shadings ----

// Where the line through p perpendicular to d meets the box: the middle two of its crossings
// with the box's four side lines.
bool BoundaryEnds(const OrelPoint& p, double dx, double dy, const OrelRect& box, OrelPoint& a, OrelPoint& b)
{
    if (dx == 0) {
        a = OrelPoint(box.left, p.y);
        b = OrelPoint(box.right, p.y);
        return true;
    }
    if (dy == 0) {
        a = OrelPoint(p.x, box.bottom);
        b = OrelPoint(p.x, box.top);
        return true;
    }
    // Each entry solves (x - p.x) * dx + (y - p.y) * dy = 0 for one side. For a box 10 wide and 4
    // high from the origin, p (5, 2) and d (1, 1), the crossings are (0, 7), (10, -3), (7, 0) and
    // (3, 4); once sorted, the middle two are (7, 0) and (3, 4), where the line enters and leaves
    // the box.
    OrelPoint crossings[4] = {
        {box.left, p.y - (box.left - p.x) * dx / dy},
        {box.right, p.y - (box.right - p.x) * dx / dy},
        {p.x - (box.bottom - p.y) * dy / dx, box.bottom},
        {p.x - (box.top - p.y) * dy / dx, box.top},
    };
    // Order along the line's direction (-dy, dx).
    std::sort(std::begin(crossings), std::end(crossings), [&](const OrelPoint& u, const OrelPoint& v) {
        return (u.x - p.x) * -dy + (u.y - p.y) * dx < (v.x - p.x) * -dy + (v.y - p.y) * dx;
    });
    a = crossings[1];
    b = crossings[2];
    return true;
}

std::unique_ptr<CEDOCPath> LinePart(OrelPoint a, OrelPoint b, const OrelMatrix& toPage, uint32_t color)
{
    a.Transform(toPage, a);
    b.Transform(toPage, b);
    auto part = std::make_unique<CEDOCPath>();
    part->segmentStyle = CEDOCPath::kLine;
    part->x1 = ToFloat(a.x);
    part->y1 = ToFloat(a.y);
    part->x2 = ToFloat(b.x);
    part->y2 = ToFloat(b.y);
    part->fillColor = color;
    part->Set(std::min(part->x1, part->x2), std::max(part->y1, part->y2), std::max(part->x1, part->x2),
              std::min(part->y1, part->y2));
    return part;
}

// The length of the vector (r, 0) through the linear part of m.
double ScaledRadius(double r, const OrelMatrix& m)
{
    // With a 3 and b 4 a radius of 2 becomes 10. The result is never negative, so the sign of r is
    // lost.
    return std::hypot(m.a * r, m.b * r);
}

} // namespace

void FillShading(const OrelShading& shading, const OrelPath& regionPath, ExtractionContext& context,
                 const GraphicsState& state)
{
    StartClipState(context);
    switch (shading.shadingType) {
    case 1:
        if (auto* function = dynamic_cast<const OrelFunctionShading*>(&shading))
            FillFunctionShading(*function, context, state);
        break;
    case 2:
        if (auto* axial = dynamic_cast<const OrelAxialShading*>(&shading))
            FillAxialShading(*axial, regionPath, context, state);
        break;
    case 3:
        if (auto* radial = dynamic_cast<const OrelRadialShading*>(&shading))
            FillRadialShading(*radial, regionPath, context, state);
        break;
    default:
        break;
    }
}

void FillFunctionShading(const OrelFunctionShading& shading, ExtractionContext& context, const GraphicsState& state)
{
    FunctionCells(shading, context, state).Run();
}

void FillAxialShading(const OrelAxialShading& shading, const OrelPath& regionPath, ExtractionContext& context,
                      const GraphicsState& state)
{
    const OrelMatrix& ctm = state.ctm;
    OrelRect area = FillArea(regionPath, context);
    if (shading.hasBBox) {
        OrelRect bbox(shading.bbox[0], shading.bbox[1], shading.bbox[2], shading.bbox[3]);
        bbox.Transform(ctm, bbox);
        bbox.Normalize();
        OrelRect cut;
        cut.Intersect(bbox, area);
        area = cut;
    }
    OrelPoint a, b;
    OrelPoint(shading.x0, shading.y0).Transform(ctm, a);
    OrelPoint(shading.x1, shading.y1).Transform(ctm, b);
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double dd = dx * dx + dy * dy;
    // An axis without length (or beyond double range) has no direction to band along.
    if (!(dd > 0) || !std::isfinite(dd))
        return;
    double tMin = 0, tMax = 0;
    const OrelPoint corners[4] = {{area.left, area.top}, {area.right, area.top}, {area.left, area.bottom},
                                  {area.right, area.bottom}};
    for (int i = 0; i < 4; ++i) {
        // Position of the corner along the axis, 0 at the start and 1 at the end. From (0, 0) to
        // (10, 0), corners at x -5 and 25 give -0.5 and 2.5, which is the range kept if both ends
        // extend.
        const double t = ((corners[i].x - a.x) * dx + (corners[i].y - a.y) * dy) / dd;
        tMin = i == 0 ? t : std::min(tMin, t);
        tMax = i == 0 ? t : std::max(tMax, t);
    }
    if (!shading.extendStart)
        tMin = std::max(tMin, 0.0);
    if (!shading.extendEnd)
        tMax = std::min(tMax, 1.0);

    const int components = Components(shading);
    auto colorAt = [&](double t) {
        Color c{};
        const double domainT = t < 0 ? shading.t0 : t > 1 ? shading.t1 : shading.t0 + t * (shading.t1 - shading.t0);
        shading.Evaluate(domainT, c.data());
        return c;
    };
    double ta[kSteps + 1] = {};
    // next[i] is the right end of the interval that still waits at step i, and ta[i] the parameter
    // there.
    int next[kSteps + 1] = {};
    ta[0] = tMin;
    ta[kSteps] = tMax;
    next[0] = kSteps;

    struct Band {
        int from, to;
        Color color;
    };
    std::vector<Band> bands;
    for (int i = 0; i < kSteps;) {
        int j = next[i];
        Color ci = colorAt(ta[i]), cj = colorAt(ta[j]);
        while (j > i + 1 && !Alike(ci, cj, components)) {
            const int k = (i + j) / 2;
            ta[k] = (ta[i] + ta[j]) / 2;
            // The right half is left for later. If 0 to 256 differs, 128 becomes the new end and
            // next[128] remembers 256; once 0 to 128 is accepted, the outer loop resumes at 128
            // with 256 as its end.
            next[k] = j;
            j = k;
            cj = colorAt(ta[j]);
        }
        bands.push_back({i, j, Mean(ci, cj, components)});
        i = j;
    }
    // N bands have N + 1 boundaries. Paying comes before the group exists, so a refusal uses up
    // neither an id nor a clip copy.
    if (!PayForParts(context, static_cast<int>(bands.size()) + 1))
        return;

    const OrelMatrix toPage = AfterCtmMatrix(context);
    BandGroup group(context);
    auto boundary = [&](double t, const Color& color) {
        const OrelPoint p(a.x + t * dx, a.y + t * dy);
        OrelPoint u, v;
        BoundaryEnds(p, dx, dy, area, u, v);
        group.Add(LinePart(u, v, toPage, Packed(shading, color)));
    };
    for (size_t n = 0; n < bands.size(); ++n) {
        // The first band adds both its boundaries, later ones just their end, since their start is
        // already there. Three bands make four parts, the first two in the same colour.
        if (n == 0)
            boundary(ta[bands[n].from], bands[n].color);
        boundary(ta[bands[n].to], bands[n].color);
    }
    group.Finish();
}

void FillRadialShading(const OrelRadialShading& shading, const OrelPath& regionPath, ExtractionContext& context,
                       const GraphicsState& state)
{
    const OrelMatrix& ctm = state.ctm;
    OrelPoint c0, c1;
    OrelPoint(shading.x0, shading.y0).Transform(ctm, c0);
    OrelPoint(shading.x1, shading.y1).Transform(ctm, c1);
    const double r0 = ScaledRadius(shading.r0, ctm), r1 = ScaledRadius(shading.r1, ctm);
    const OrelRect area = FillArea(regionPath, context);
    const double diagonal = std::hypot(area.right - area.left, area.top - area.bottom);

    double sMin = 0, sMax = 1;
    if (shading.extendStart) {
        if (r1 <= r0) {
            // The radius is r0 + s * (r1 - r0), solved here for the diagonal of the area. With r0
            // 10, r1 5 and a diagonal of 60, s is -10. The bounds keep the range from running far
            // beyond the two given circles.
            const double s = (diagonal - r0) / (r1 - r0);
            sMin = std::isnan(s) ? 0 : std::clamp(s, -20.0, 0.0);
        } else {
            // Solves for radius 0 instead: r0 5 and r1 15 give -0.5.
            sMin = -r0 / (r1 - r0);
        }
    }
    if (shading.extendEnd) {
        // Mirrors the start: growing circles run to the diagonal, shrinking ones to radius 0, so
        // r0 15 and r1 5 give 1.5.
        if (r0 < r1)
            sMax = std::clamp((diagonal - r0) / (r1 - r0), 1.0, 20.0);
        else if (r0 > r1)
            sMax = -r0 / (r1 - r0);
    }
    if (!std::isfinite(sMin) || !std::isfinite(sMax))
        return;

    const int components = Components(shading);
    const double lo = std::min(shading.t0, shading.t1), hi = std::max(shading.t0, shading.t1);
    auto sAt = [&](int step) { return sMin + step / double(kSteps) * (sMax - sMin); };
    auto colorAt = [&](int step) {
        Color c{};
        const double t = shading.t0 + sAt(step) * (shading.t1 - shading.t0);
        // Circles beyond s 0 or 1 take the colour of the nearer end.
        shading.Evaluate(std::isnan(t) ? lo : std::clamp(t, lo, hi), c.data());
        return c;
    };
    struct Band {
        int to;
        Color color;
    };
    std::vector<Band> bands;
    for (int from = 0; from < kSteps;) {
        int to = kSteps;
        const Color cFrom = colorAt(from);
        Color cTo = colorAt(to);
        while (to - from > 1 && !Alike(cFrom, cTo, components)) {
            // Halves toward `from`; after a band the search begins anew at the far end. From 0 the
            // tries are 256, 128, 64; from 64 they are 256, 160, 112.
            to = (from + to) / 2;
            cTo = colorAt(to);
        }
        bands.push_back({to, Mean(cFrom, cTo, components)});
        from = to;
    }
    if (!PayForParts(context, static_cast<int>(bands.size()) + 1))
        return;

    const OrelMatrix toPage = AfterCtmMatrix(context);
    BandGroup group(context);
    auto circle = [&](double s, const Color& color) {
        OrelPoint centre(c0.x + s * (c1.x - c0.x), c0.y + s * (c1.y - c0.y));
        centre.Transform(toPage, centre);
        const float cx = ToFloat(centre.x), cy = ToFloat(centre.y);
        const double radius = r0 + s * (r1 - r0);
        // ScaledRadius drops the sign, so it is copied back from the radius before scaling.
        const float r = ToFloat(std::copysign(ScaledRadius(radius, toPage), radius));
        auto part = std::make_unique<CEDOCPath>();
        part->segmentStyle = CEDOCPath::kCircle;
        part->curveControl[0] = cx;
        part->curveControl[1] = cy;
        part->curveControl[2] = r;
        part->curveControl[3] = r;
        part->Set(cx - r, cy + r, cx + r, cy - r);
        part->fillColor = Packed(shading, color);
        group.Add(std::move(part));
    };
    for (size_t n = 0; n < bands.size(); ++n) {
        if (n == 0)
            circle(sMin, bands[n].color);
        circle(sAt(bands[n].to), bands[n].color);
    }
    group.Finish();
}
