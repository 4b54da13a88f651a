/*
 * Turns page-space points into the CEDOCPath parts of a compound path, giving each its box, kind,
 * paint flags and, where it matters, line width. Line and rectangle points are clamped to q before
 * a box is built from them, while curve points are taken as they come. In these boxes y grows
 * upwards, so top is the larger value. A width first goes through TransformWidth, which is the
 * value used for box arithmetic, and through StoredWidth only for the field itself. Nothing is
 * kept between calls.
 */
#include "engine/page/paint/SubpathMakers.h"

#include "engine/page/content/GraphicsState.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/paint/PathGeometry.h"
#include "engine/page/path/OrelPath.h"

#include <algorithm>
#include <memory>

int LineStyleOf(const GraphicsState& state)
{
    // Cap and join each fall through to their last choice, so a value other than 0 or 1 counts as
    // projecting or bevel.
    int style = state.dashCount > 0 ? CEDOCLine::kDashed : 0;
    style |= state.lineCap == 0 ? CEDOCLine::kCapButt : state.lineCap == 1 ? CEDOCLine::kCapRound
                                                                            : CEDOCLine::kCapProjecting;
    style |= state.lineJoin == 0 ? CEDOCLine::kJoinMiter : state.lineJoin == 1 ? CEDOCLine::kJoinRound
                                                                                : CEDOCLine::kJoinBevel;
    return style;
}

// Tests the mode bit by bit and returns at the first match, fills before stroke before clips. A
// combined mode therefore yields one flag: 4 | 8 = 12 gives kFillNonZero without kStroke.
// kPaintNone matches nothing and gives 0.
int PartFlagsOf(int mode)
{
    if (mode & kPaintFillEvenOdd)
        return CEDOCPath::kFillEvenOdd;
    if (mode & kPaintFillNonZero)
        return CEDOCPath::kFillNonZero;
    if (mode & kPaintStroke)
        return CEDOCPath::kStroke;
    if (mode & kPaintClipNonZero)
        return CEDOCPath::kClipNonZero;
    if (mode & kPaintClipEvenOdd)
        return CEDOCPath::kClipEvenOdd;
    return 0;
}

namespace {

int DashBit(const GraphicsState& state)
{
    return state.dashCount > 0 ? CEDOCLine::kDashed : 0;
}

void SetEnds(CEDOCPath& part, const OrelPoint& a, const OrelPoint& b)
{
    part.x1 = ToFloat(a.x);
    part.y1 = ToFloat(a.y);
    part.x2 = ToFloat(b.x);
    part.y2 = ToFloat(b.y);
}

} // namespace

bool MakeLineSubpath(const GraphicsState& state, CEDOCPath& part, OrelPoint a, OrelPoint b, const CEDOCRect& q,
                     int mode, const OrelMatrix& m)
{
    // Tested before clamping, so only a line that had no length to begin with is refused here;
    // distinct points that clamping moves together still give a part.
    if (a.x == b.x && a.y == b.y) {
        part.kind = CEDOCPath::kNone;
        return false;
    }
    OrelPoint ends[2] = {a, b};
    ClampPoints(ends, 2, q);
    a = ends[0], b = ends[1];
    // The box starts as all of q. Only an undashed horizontal or vertical stroke narrows it to the
    // line itself further down.
    part.CEDOCRect::operator=(q);
    part.lineColor = part.strokeColor;
    part.lineStyle = LineStyleOf(state);
    part.paintFlags = PartFlagsOf(mode);
    const float width = TransformWidth(state.lineWidth, m);
    part.lineWidth = width;
    // Dashes are tested first, so a dashed line stays a general path even when it is exactly
    // horizontal or vertical.
    if (state.dashCount >= 1) {
        part.kind = CEDOCPath::kGeneralPath;
        SetEnds(part, a, b);
    } else if (mode & kPaintStroke) {
        const bool horizontal = a.y == b.y, vertical = a.x == b.x;
        if (horizontal || vertical) {
            // Ordering the ends makes the result independent of drawing direction: (50, 100) to
            // (10, 100) is stored as x1 = 10, x2 = 50.
            part.x1 = ToFloat(std::min(a.x, b.x));
            part.y1 = ToFloat(std::max(a.y, b.y));
            part.x2 = ToFloat(std::max(a.x, b.x));
            part.y2 = ToFloat(std::min(a.y, b.y));
            part.kind = CEDOCPath::kStraightLine;
            // The box is the line widened by half its width on each side. With y = 100 and width 2
            // it runs from top 101 to bottom 99; the ends are not extended for the cap.
            if (horizontal)
                part.Set(part.x1, part.y1 + width / 2, part.x2, part.y1 - width / 2);
            else
                part.Set(part.x1 - width / 2, part.y1, part.x1 + width / 2, part.y2);
        } else {
            SetEnds(part, a, b);
            part.kind = CEDOCPath::kGeneralPath;
        }
    } else {
        SetEnds(part, a, b);
        part.kind = CEDOCPath::kGeneralPath;
    }
    // Converted last, because the box above is computed from the unconverted width.
    part.lineWidth = StoredWidth(part.lineWidth);
    return true;
}

// Clamps the caller's corner array in place, so the corners are changed even when the rectangle is
// refused. The shape test runs on the clamped corners.
bool MakeRectSubpath(OrelPoint* corners, const CEDOCRect& q, CEDOCPath& part, const GraphicsState& state, int mode,
                     const ExtractionContext& context, const OrelMatrix& m)
{
    ClampPoints(corners, 4, q);
    part.lineStyle = DashBit(state);
    if (!IsAxisRectangle(corners)) {
        part.kind = CEDOCPath::kNone;
        return false;
    }
    // Corners 0 and 2 are diagonal opposites, so their minima and maxima give all four sides
    // whatever the signs of the width and height.
    CEDOCRect r(ToFloat(std::min(corners[0].x, corners[2].x)), ToFloat(std::max(corners[0].y, corners[2].y)),
                ToFloat(std::max(corners[0].x, corners[2].x)), ToFloat(std::min(corners[0].y, corners[2].y)));
    if (r.IsEmpty()) {
        part.kind = CEDOCPath::kNone;
        return false;
    }
    CEDOCRect cut;
    if (!cut.SetIntersection(r, q)) {
        cut = q;
        r = q;
    }
    part.CEDOCRect::operator=(cut);
    part.lineColor = part.fillColor;
    // This option decides the kind of every even-odd fill, but of a nonzero fill only when the box
    // is too thin for kFilledBox.
    const bool thinAsRectangle = (context.options & kOptionMergeRectangles) != 0;
    // Modes are compared whole here, unlike in PartFlagsOf, so a combined mode such as 12 reaches
    // the default and the part is refused.
    switch (mode) {
    case kPaintFillEvenOdd:
        part.paintFlags = CEDOCPath::kFillEvenOdd;
        part.kind = thinAsRectangle ? CEDOCPath::kRectangle : CEDOCPath::kGeneralPath;
        break;
    case kPaintClipNonZero:
    case kPaintClipEvenOdd:
        part.paintFlags = PartFlagsOf(mode);
        part.kind = CEDOCPath::kGeneralPath;
        break;
    case kPaintFillNonZero:
        part.paintFlags = CEDOCPath::kFillNonZero;
        // The shorter side decides: 200 by 12 becomes a filled box, 200 by 11 does not.
        if (std::min(r.Width(), r.Height()) >= 12)
            part.kind = CEDOCPath::kFilledBox;
        else
            part.kind = thinAsRectangle ? CEDOCPath::kRectangle : CEDOCPath::kGeneralPath;
        break;
    case kPaintStroke:
        part.paintFlags = CEDOCPath::kStroke;
        part.kind = CEDOCPath::kRectangle;
        part.lineWidth = StoredWidth(TransformWidth(state.lineWidth, m));
        break;
    default:
        return false;
    }
    return true;
}

// Answers whether the corners form an axis rectangle, not whether an edge was appended: the result
// is true even if each edge falls outside q. Like MakeRectSubpath, it clamps the caller's corners
// in place.
bool SplitRectStroke(OrelPoint* corners, CEDOCObList& out, const CEDOCRect& q, const GraphicsState& state,
                     const OrelMatrix& m)
{
    ClampPoints(corners, 4, q);
    if (!IsAxisRectangle(corners))
        return false;
    float w = TransformWidth(state.lineWidth, m);
    // Written as a negation so that a NaN width is replaced by 1 as well as zero and negative
    // ones.
    if (!(w > 0))
        w = 1;
    const float t = w / 2;
    const float left = ToFloat(std::min(corners[0].x, corners[2].x));
    const float right = ToFloat(std::max(corners[0].x, corners[2].x));
    const float top = ToFloat(std::max(corners[0].y, corners[2].y));
    const float bottom = ToFloat(std::min(corners[0].y, corners[2].y));

    struct Edge {
        CEDOCRect rect;
        bool vertical;
        float at;
    };
    Edge edges[4];
    int count = 0;
    // A rectangle without height gets no vertical edges, and one without width no horizontal
    // edges. Each edge reaches half a width past the corners so that neighbours overlap there:
    // left 10, top 80, bottom 20 and w = 2 give a left edge from x 9 to 11 and y 81 to 19.
    if (top != bottom) {
        edges[count++] = {CEDOCRect(left - t, top + t, left + t, bottom - t), true, left};
        edges[count++] = {CEDOCRect(right - t, top + t, right + t, bottom - t), true, right};
    }
    if (left != right) {
        edges[count++] = {CEDOCRect(left - t, top + t, right + t, top - t), false, top};
        edges[count++] = {CEDOCRect(left - t, bottom + t, right + t, bottom - t), false, bottom};
    }
    for (int i = 0; i < count; ++i) {
        CEDOCRect cut;
        if (!cut.SetIntersection(edges[i].rect, q))
            continue;
        auto edge = std::make_unique<CEDOCPath>();
        edge->CEDOCRect::operator=(cut);
        edge->lineWidth = StoredWidth(w);
        edge->kind = CEDOCPath::kStraightLine;
        edge->paintFlags = CEDOCPath::kStroke;
        edge->lineStyle = DashBit(state);
        if (edges[i].vertical) {
            // The centre line keeps its uncut position even if q trims the edge's box on one side;
            // only the extent along the edge follows the cut.
            edge->x1 = edge->x2 = edges[i].at;
            edge->y1 = cut.top;
            edge->y2 = cut.bottom;
        } else {
            edge->y1 = edge->y2 = edges[i].at;
            edge->x1 = cut.left;
            edge->x2 = cut.right;
        }
        // Ownership is released only after AddTail returns, so an edge is not leaked if appending
        // throws.
        out.AddTail(edge.get());
        edge.release();
    }
    return true;
}

// Accepts every curve and reads exactly four points. The box is q rather than the bounds of the
// curve, the ends go to x1 to y2, and the two control points go to curveControl as x, y pairs.
bool MakeCurveSubpath(const GraphicsState& state, const OrelPoint* points, CEDOCPath& part, const CEDOCRect& q,
                      int mode, const OrelMatrix& m)
{
    part.CEDOCRect::operator=(q);
    part.lineStyle = DashBit(state);
    part.kind = CEDOCPath::kGeneralPath;
    part.lineWidth = StoredWidth(TransformWidth(state.lineWidth, m));
    SetEnds(part, points[0], points[3]);
    part.curveControl[0] = ToFloat(points[1].x);
    part.curveControl[1] = ToFloat(points[1].y);
    part.curveControl[2] = ToFloat(points[2].x);
    part.curveControl[3] = ToFloat(points[2].y);
    part.paintFlags = PartFlagsOf(mode);
    return true;
}
