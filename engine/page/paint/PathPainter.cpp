/*
 * Turns one interpreter path into one page object. PaintPath checks options and counters,
 * CompoundBuilder walks the segments and appends a page-space part for those that the subpath
 * makers keep, and the result then either narrows the clip or is tested for what it covers.
 * FinishPath settles the kind last and may let a lone part replace the compound. The order
 * matters: parts and the clip copy are made against the clip in force before this path changes it,
 * and the fields that a promotion overwrites are set after it.
 */
#include "engine/page/paint/PathPainter.h"

#include "engine/page/content/GraphicsState.h"
#include "engine/page/color/OrelColorSpace.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/paint/ClipState.h"
#include "engine/page/paint/CoveredObjects.h"
#include "engine/page/paint/PathGeometry.h"
#include "engine/page/paint/SubpathMakers.h"
#include "engine/page/path/OrelPath.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

namespace {

bool IsClipMode(int mode)
{
    return mode == kPaintClipNonZero || mode == kPaintClipEvenOdd;
}

uint32_t ColorOf(const GraphicsState& state, bool fill)
{
    if (fill)
        return state.fillColorSpace ? PackRGB(state.fillRGB) : kNoColor;
    return state.strokeColorSpace ? PackRGB(state.strokeRGB) : kNoColor;
}

// A stroked line is cut to the clip rectangle: one that lies wholly outside it is dropped, and
// the ends of a horizontal or vertical one are brought inside.
bool CutStrokeToClip(CEDOCPath& part, const CEDOCRect& clip)
{
    part.IntersectWith(clip);
    // Half the width is allowed across the line, so a horizontal stroke at y 101 with width 4
    // still counts under a clip top of 100, because its lower edge is at 99.
    const float half = part.lineWidth / 2;
    if (part.y1 == part.y2) {
        const float y = part.y1;
        if (!(clip.bottom < y + half && clip.top > y - half && clip.right > std::min(part.x1, part.x2) &&
              clip.left < std::max(part.x1, part.x2)))
            return false;
        // std::clamp needs its low bound not above its high one, which the inner max ensures even
        // for an inverted clip. With a clip from 0 to 40, ends at -5 and 50 become 0 and 40.
        part.x1 = std::clamp(part.x1, clip.left, std::max(clip.left, clip.right));
        part.x2 = std::clamp(part.x2, clip.left, std::max(clip.left, clip.right));
    } else if (part.x1 == part.x2) {
        const float x = part.x1;
        if (!(clip.left < x + half && clip.right > x - half && clip.top > std::min(part.y1, part.y2) &&
              clip.bottom < std::max(part.y1, part.y2)))
            return false;
        part.y1 = std::clamp(part.y1, clip.bottom, std::max(clip.bottom, clip.top));
        part.y2 = std::clamp(part.y2, clip.bottom, std::max(clip.bottom, clip.top));
    }
    return true;
}

// Builds the parts of one compound path and remembers what FinishPath needs to know about them. It
// holds references to its arguments and to the context's clip rectangle, so those must outlive it,
// and the source must have a graphics state. The compound's colours have to be set before Walk,
// because new parts copy them.
class CompoundBuilder {
public:
    CompoundBuilder(CEDOCPath& path, const OrelPath& source, const ExtractionContext& context, const OrelMatrix& m,
                    const CEDOCRect& q)
        : path_(path), source_(source), state_(*source.graphicsState), context_(context), m_(m), q_(q),
          clip_(context.workingPath)
    {
    }

    void Walk()
    {
        path_.subPaths = new CEDOCObList(10);
        const auto& segments = source_.segments;
        const int mode = source_.paintMode;
        OrelPoint current;
        for (size_t i = 0; i < segments.size(); ++i) {
            const OrelPathSegment* segment = segments[i];
            if (auto* move = dynamic_cast<const OrelPathMove*>(segment)) {
                // A move makes no part; it only sets the start of the next line or curve.
                // `current` stays in user space and is transformed afresh when a line or curve
                // uses it.
                current = move->GetEndPoint();
            } else if (auto* line = dynamic_cast<const OrelPathLine*>(segment)) {
                OrelPoint a, b;
                current.Transform(m_, a);
                line->GetEndPoint().Transform(m_, b);
                current = line->GetEndPoint();
                auto part = NewPart();
                part->segmentStyle = CEDOCPath::kLine;
                bool kept = MakeLineSubpath(state_, *part, a, b, q_, mode, m_);
                // Just pure strokes are trimmed; a part that is also filled keeps its geometry.
                if (kept && part->paintFlags == CEDOCPath::kStroke)
                    kept = CutStrokeToClip(*part, clip_);
                if (kept)
                    Accept(std::move(part));
            } else if (auto* rect = dynamic_cast<const OrelPathRect*>(segment)) {
                OrelPoint corners[4] = {OrelPoint(rect->x, rect->y), OrelPoint(rect->x + rect->width, rect->y),
                                        OrelPoint(rect->x + rect->width, rect->y + rect->height),
                                        OrelPoint(rect->x, rect->y + rect->height)};
                current = corners[3];
                for (OrelPoint& corner : corners)
                    corner.Transform(m_, corner);
                if ((context_.options & kOptionSplitStrokedRects) && mode == kPaintStroke) {
                    SplitEdges(corners);
                    continue;
                }
                if (i + 1 < segments.size())
                    adjoining_ = dynamic_cast<const OrelPathRect*>(segments[i + 1]) != nullptr;
                if (i > 0 && dynamic_cast<const OrelPathRect*>(segments[i - 1]))
                    adjoining_ = true;
                auto part = NewPart();
                part->segmentStyle = CEDOCPath::kRectangleSegment;
                if (MakeRectSubpath(corners, q_, *part, state_, mode, context_, m_))
                    Accept(std::move(part));
            } else if (auto* curve = dynamic_cast<const OrelPathCurve*>(segment)) {
                // The curve's start is `current`, so it is captured before `current` moves on to
                // the curve's end.
                OrelPoint points[4] = {current, OrelPoint(curve->x1, curve->y1), OrelPoint(curve->x2, curve->y2),
                                       curve->GetEndPoint()};
                current = curve->GetEndPoint();
                for (OrelPoint& point : points)
                    point.Transform(m_, point);
                auto part = NewPart();
                part->segmentStyle = CEDOCPath::kCurve;
                if (MakeCurveSubpath(state_, points, *part, q_, mode, m_))
                    Accept(std::move(part));
            }
        }
    }

    bool general() const { return general_; }
    bool adjoining() const { return adjoining_; }

private:
    std::unique_ptr<CEDOCPath> NewPart() const
    {
        auto part = std::make_unique<CEDOCPath>();
        part->fillColor = path_.fillColor;
        part->strokeColor = path_.strokeColor;
        return part;
    }

    void Accept(std::unique_ptr<CEDOCPath> part)
    {
        path_.paintFlags |= part->paintFlags;
        if (part->kind == CEDOCPath::kGeneralPath)
            general_ = true;
        // The part is released only once the list holds it, so that an exception from AddTail does
        // not leak it.
        path_.subPaths->AddTail(part.get());
        part.release();
    }

    void SplitEdges(OrelPoint* corners)
    {
        CEDOCObList edges(10);
        SplitRectStroke(corners, edges, q_, state_, m_);
        while (!edges.IsEmpty()) {
            std::unique_ptr<CEDOCPath> edge(static_cast<CEDOCPath*>(edges.RemoveHead()));
            edge->fillColor = path_.fillColor;
            edge->strokeColor = path_.strokeColor;
            // FinishPath gives a line colour to the compound alone, so the edges get theirs here.
            edge->lineColor = path_.strokeColor;
            edge->segmentStyle = CEDOCPath::kLine;
            Accept(std::move(edge));
        }
    }

    CEDOCPath& path_;
    const OrelPath& source_;
    const GraphicsState& state_;
    const ExtractionContext& context_;
    const OrelMatrix& m_;
    const CEDOCRect& q_;
    const CEDOCRect& clip_;
    // Set once a kept part is itself a general path; FinishPath then does not promote a lone part
    // unless rectangles are being merged.
    bool general_ = false;
    bool adjoining_ = false;
};

} // namespace

void PaintPath(OrelPath& path, ExtractionContext& context)
{
    if (!(context.options & (kOptionPaintPaths | kOptionPaintPaths2)) || (context.options & kOptionNoPathsNoRegions))
        return;
    if (!path.graphicsState || path.SegmentCount() == 0)
        return;
    StartClipState(context);
    // A negative limit means none; a path that finds the counter equal to the limit is still
    // painted.
    if (context.imageLimit >= 0 && context.pathCounter > context.imageLimit)
        return;
    // Without a limit the counter still must not run past int.
    if (context.pathCounter == std::numeric_limits<int>::max())
        return;
    // Counted before the page test, so paths that are dropped later leave gaps in the phraseIndex
    // values.
    ++context.pathCounter;

    const GraphicsState& state = *path.graphicsState;
    const int mode = path.paintMode;
    const bool clip = IsClipMode(mode);
    const OrelMatrix m = PageMatrix(state.ctm, context);
    const CEDOCRect& pageRect = context.Page()->pageRect;

    auto compound = std::make_unique<CEDOCPath>();
    CEDOCRect box = PathBoxOnPage(m, path);
    compound->CEDOCRect::operator=(box);
    CEDOCRect q;
    const bool onPage = q.SetIntersection(pageRect, box) != 0;
    // A clip path off the page still matters, since it must cut the clip rectangle; other paths
    // can be dropped.
    if (!onPage && !clip)
        return;
    const float width = TransformWidth(state.lineWidth, m);
    compound->lineWidth = width;
    compound->fillColor = ColorOf(state, true);
    compound->strokeColor = ColorOf(state, false);
    if (!(mode & (kPaintStroke | kPaintFillNonZero | kPaintFillEvenOdd | kPaintClipNonZero | kPaintClipEvenOdd)))
        return;

    CompoundBuilder builder(*compound, path, context, m, q);
    if (!onPage) {
        compound->CEDOCRect::operator=(q);
    } else {
        builder.Walk();
        CEDOCRect r = q;
        if (!r.Contains(pageRect))
            r.Set(r.left - width, r.top + width, r.right + width, r.bottom - width);
        r.Normalize();
        r.IntersectWith(context.workingPath);
        compound->CEDOCRect::operator=(r);
        compound->clipPath = CopyClipInForce(context);
    }

    if (clip) {
        // If no region comes back the clip region stays as it was, while the clip rectangle is
        // narrowed all the same.
        if (auto region = RegionFromPath(*compound, context))
            context.clipRegion = std::move(*region);
        context.workingPath.IntersectWith(*compound);
        if (!onPage)
            return;
        AppendToClipList(context, *compound);
    } else {
        // Has to precede FinishPath, which may take the only part out of the list and replace the
        // compound's fields with it.
        MarkCoveredObjects(context, *compound, state.opaqueFill);
    }

    FinishPath(*compound, builder.general(), mode, context);
    if (compound->kind == CEDOCPath::kNone)
        return;
    // Replaces the flags outright, and does so after FinishPath because a promotion copies the
    // part's flags over the compound's. The same holds for clipReset and phraseIndex below.
    if (!(context.options & kOptionMergeRectangles) && builder.adjoining() && (mode & kPaintFillNonZero))
        compound->paintFlags = CEDOCPath::kFillAdjoining;
    compound->clipReset = path.clipReset;
    compound->id = context.objectCounter++;
    compound->phraseIndex = context.pathCounter;
    context.Page()->paths.AddTail(compound.get());
    compound.release();
}

void FinishPath(CEDOCPath& path, bool general, int mode, const ExtractionContext& context)
{
    // An empty box after the clip cut makes the path kNone, which PaintPath takes as the sign to
    // drop it.
    if (path.IsEmpty()) {
        path.kind = CEDOCPath::kNone;
        return;
    }
    if (mode & kPaintStroke)
        path.lineColor = path.strokeColor;
    else if (mode & (kPaintFillNonZero | kPaintFillEvenOdd))
        path.lineColor = path.fillColor;
    const int parts = path.subPaths ? path.subPaths->GetCount() : 0;
    if (general) {
        path.kind = CEDOCPath::kGeneralPath;
        if ((context.options & kOptionMergeRectangles) && parts == 1)
            PromoteSinglePart(path);
    } else if (parts == 1) {
        PromoteSinglePart(path);
    } else {
        // Three lines stay a general path, and no kept part at all means nothing to show.
        path.kind = parts >= 2 ? CEDOCPath::kGeneralPath : CEDOCPath::kNone;
    }
}

void PromoteSinglePart(CEDOCPath& path)
{
    std::unique_ptr<CEDOCPath> part(static_cast<CEDOCPath*>(path.subPaths->RemoveHead()));
    // The part's own clip copy, if any, is freed before the pointer is replaced; clearing the
    // compound's pointer then leaves the inherited copy with one owner.
    delete part->clipPath;
    part->clipPath = path.clipPath;
    path.clipPath = nullptr;
    if (part->clipPath) {
        part->Normalize();
        part->IntersectWith(*part->clipPath);
    }
    TakeOverPath(path, *part);
}

void TakeOverPath(CEDOCPath& target, CEDOCPath& source)
{
    // Copies the base class fields; the owned pointers are swapped further down instead, so that
    // no object ends up with two owners. What `target` owned before is left to `source`.
    static_cast<CEDOCLine&>(target) = source;
    target.kind = source.kind;
    target.phraseIndex = source.phraseIndex;
    target.paintFlags = source.paintFlags;
    target.segmentStyle = source.segmentStyle;
    std::copy(std::begin(source.curveControl), std::end(source.curveControl), std::begin(target.curveControl));
    target.fillColor = source.fillColor;
    target.strokeColor = source.strokeColor;
    target.values = std::move(source.values);
    target.flag1 = source.flag1;
    target.clipReset = source.clipReset;
    target.color = source.color;
    std::swap(target.subPaths, source.subPaths);
    std::swap(target.linkedText, source.linkedText);
    std::swap(target.linkedImage, source.linkedImage);
    std::swap(target.clipPath, source.clipPath);
}
