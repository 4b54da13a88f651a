#include "engine/layout/lines/LineGraphics.h"

#include "engine/layout/toolbox/LayoutGeometry.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/toolbox/LayoutPhrases.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Images that belong to a drawing cluster stay with the drawing.
constexpr int kDrawingClusterMark = 11;

float DominantCharWidth(const BLineBase& line)
{
    const CEDOCPhrase* dominant = FindDominantPhrase(line.objects);
    return dominant ? CharWidth(*dominant) : 0.0f;
}

bool IsStraightPath(const CEDOCObject* object)
{
    return ObjectType(object) == kTypePath && static_cast<const CEDOCPath*>(object)->kind == CEDOCPath::kStraightLine;
}

bool IsGraphic(const CEDOCObject* object)
{
    const int type = ObjectType(object);
    return type == kTypeImage || type == kTypePath;
}

// Offers every object of `list` once; what is placed leaves the list.
// The reach of the lines (each widened by its dominant character width), made when a graphic
// first needs it: most lists hold nothing within the limit, and then it is never read.
class LinesReach {
public:
    explicit LinesReach(const BHybridLineList& lines) : lines_(lines) {}
    CEDOCRect& Get()
    {
        if (made_)
            return reach_;
        made_ = true;
        bool any = false;
        for (ListPosition p = lines_.GetHeadPosition(); p;) {
            const BHybridLine* line = static_cast<const BHybridLine*>(lines_.GetNextValue(p));
            if (line->objects.IsEmpty())
                continue;
            const float w = DominantCharWidth(*line);
            const CEDOCRect span(line->GetFirstObjectLeft() - w, line->top, line->GetLastObjectRight() + w,
                                 line->bottom);
            if (!any)
                reach_ = span;
            else
                reach_.UnionWith(span);
            any = true;
        }
        return reach_;
    }

private:
    const BHybridLineList& lines_;
    CEDOCRect reach_;
    bool made_ = false;
};

int StraightSides(const CEDOCPath& path)
{
    int sides = 0;
    if (path.subPaths)
        for (ListPosition p = path.subPaths->GetHeadPosition(); p;) {
            const CEDOCObject* o = path.subPaths->GetNextValue(p);
            const auto* side = ObjectType(o) == kTypePath ? static_cast<const CEDOCPath*>(o) : nullptr;
            sides += side && (side->x1 == side->x2 || side->y1 == side->y2);
        }
    return sides;
}

// The boxes drawn round text among the paths, gathered when a graphic first needs them.
class DrawnFrames {
public:
    explicit DrawnFrames(const CEDOCObList* paths) : paths_(paths) {}
    const std::vector<const CEDOCPath*>& Get()
    {
        if (made_ || !paths_)
            return frames_;
        made_ = true;
        for (ListPosition p = paths_->GetHeadPosition(); p;) {
            const CEDOCObject* o = paths_->GetNextValue(p);
            if (ObjectType(o) != kTypePath)
                continue;
            const auto* path = static_cast<const CEDOCPath*>(o);
            if (path->kind != CEDOCPath::kRectangle && path->kind != CEDOCPath::kFilledBox &&
                path->kind != CEDOCPath::kGeneralPath)
                continue;
            // A box's outline runs level or upright along its sides; a single stroke (a letter
            // drawn as a curve), a plotted curve or a pie's slice is no box.
            if (path->kind == CEDOCPath::kGeneralPath && StraightSides(*path) < 2)
                continue;
            // A field's look (a radio button's circle round its dot) holds no text of the page.
            if (path->inFormWidget ||
                (path->paintFlags & (CEDOCPath::kClipNonZero | CEDOCPath::kClipEvenOdd | CEDOCPath::kCarriesText)))
                continue;
            const bool filled = (path->paintFlags & (CEDOCPath::kFillNonZero | CEDOCPath::kFillEvenOdd)) &&
                                path->fillColor != 0xFFFFFF;
            const bool stroked = (path->paintFlags & CEDOCPath::kStroke) && path->strokeColor != 0xFFFFFF;
            if (filled || stroked)
                frames_.push_back(path);
        }
        return frames_;
    }

private:
    const CEDOCObList* paths_;
    std::vector<const CEDOCPath*> frames_;
    bool made_ = false;
};

bool Holds(const CEDOCRect& frame, const CEDOCRect& r)
{
    return frame.left <= r.left + 1 && frame.right >= r.right - 1 && frame.top >= r.top - 1 &&
           frame.bottom <= r.bottom + 1;
}

// A graphic inside a box drawn round it belongs to that box's text: a line outside the box
// never takes it in (a frame's inner decoration would otherwise reach a neighbouring column).
// A box too small to hold a line of the text (a drawn check box) is no such box.
bool BoxedAwayFrom(const CEDOCConstruct& g, const BHybridLine& line, DrawnFrames& frames)
{
    const CEDOCPhrase* text = nullptr;
    for (ListPosition p = line.objects.GetHeadPosition(); p && !text;)
        text = AsPhrase(line.objects.GetNextValue(p));
    if (!text)
        return false;
    const float room = 2 * std::fabs(text->top - text->bottom);
    for (const CEDOCPath* f : frames.Get())
        if (f != &g && std::fabs(f->top - f->bottom) > room && std::fabs(f->right - f->left) > room && Holds(*f, g) &&
            !Holds(*f, *text))
            return true;
    return false;
}

bool InsertObjectIntoLines(CEDOCConstruct* object, BHybridLineList& lines, const CEDOCRect& limit, CEDOCRect& reach,
                           DrawnFrames* frames);

bool OfferAll(CEDOCObList* list, bool images, BHybridLineList& lines, const CEDOCRect& limit, LinesReach& lineReach,
              DrawnFrames& frames)
{
    bool placed = false;
    if (!list)
        return false;
    for (ListPosition p = list->GetHeadPosition(); p;) {
        ListPosition at = p;
        CEDOCConstruct* object = AsConstruct(list->GetNextValue(p));
        if (images && object->mark == kDrawingClusterMark)
            continue;
        // Outside the limit nothing is placed, whatever the lines' reach.
        if (!limit.Contains(*object))
            continue;
        CEDOCRect& reach = lineReach.Get();
        if (!images && IsStraightPath(object) && static_cast<CEDOCPath*>(object)->IsHorizontalLine() &&
            object->right - object->left > 0.75f * (reach.right - reach.left))
            continue;
        if (InsertObjectIntoLines(object, lines, limit, reach, &frames)) {
            list->RemoveAt(at);
            placed = true;
        }
    }
    return placed;
}

void ReturnGraphic(CEDOCObject* object, CEDOCObList* paths, CEDOCObList* images)
{
    (ObjectType(object) == kTypeImage ? images : paths)->AddTail(object);
}

} // namespace

bool InsertGraphicsIntoLines(BHybridLineList& lines, CEDOCObList* paths, CEDOCObList* images, const CEDOCRect& limit)
{
    if ((!paths && !images) || lines.IsEmpty())
        return false;
    LinesReach reach(lines);
    DrawnFrames frames(paths);
    while (true) {
        const bool placedImages = OfferAll(images, true, lines, limit, reach, frames);
        const bool placedPaths = OfferAll(paths, false, lines, limit, reach, frames);
        if (!placedImages && !placedPaths)
            break;
    }
    for (ListPosition p = lines.GetHeadPosition(); p;) {
        BHybridLine* line = static_cast<BHybridLine*>(lines.GetNextValue(p));
        // A rule standing between words (or at either end) underlines or strikes text; it is
        // no part of the line's content.
        if (paths)
            for (ListPosition q = line->objects.GetHeadPosition(); q;) {
                ListPosition at = q;
                CEDOCObject* object = line->objects.GetNextValue(q);
                if (!IsStraightPath(object))
                    continue;
                const bool beforeFits = !at->prev || AsPhrase(line->objects.GetAtValue(at->prev));
                const bool afterFits = !q || AsPhrase(line->objects.GetAtValue(q));
                if (beforeFits && afterFits) {
                    line->objects.RemoveAt(at);
                    paths->AddTail(object);
                }
            }
        // Runs of graphics much lower than the text are decorations, not inline pictures.
        const float height = line->GetHeight();
        for (ListPosition q = line->objects.GetHeadPosition(); q;) {
            if (!IsGraphic(line->objects.GetAtValue(q))) {
                q = q->next;
                continue;
            }
            std::vector<ListPosition> run;
            CEDOCRect joint = *AsConstruct(line->objects.GetAtValue(q));
            while (q && IsGraphic(line->objects.GetAtValue(q))) {
                joint.UnionWith(*AsConstruct(line->objects.GetAtValue(q)));
                run.push_back(q);
                q = q->next;
            }
            if (!(joint.top - joint.bottom < 0.25f * height))
                continue;
            for (ListPosition member : run) {
                CEDOCObject* object = line->objects.GetAtValue(member);
                CEDOCObList* home = ObjectType(object) == kTypeImage ? images : paths;
                if (!home)
                    continue;
                line->objects.RemoveAt(member);
                ReturnGraphic(object, paths, images);
            }
        }
    }
    return true;
}

bool InsertObjectIntoLines(CEDOCConstruct* object, BHybridLineList& lines, const CEDOCRect& limit, CEDOCRect& reach)
{
    return InsertObjectIntoLines(object, lines, limit, reach, nullptr);
}

namespace {

bool InsertObjectIntoLines(CEDOCConstruct* object, BHybridLineList& lines, const CEDOCRect& limit, CEDOCRect& reach,
                           DrawnFrames* frames)
{
    const CEDOCConstruct& g = *object;
    if (!limit.Contains(g) || !reach.OverlapsMoreThan(g, 0.0f))
        return false;
    const float gHeight = g.top - g.bottom;
    const BHybridLine* below = nullptr;
    for (ListPosition p = lines.GetTailPosition(); p;) {
        BHybridLine* line = static_cast<BHybridLine*>(lines.GetPrev(p));
        const BHybridLine* above = p ? static_cast<const BHybridLine*>(lines.GetAtValue(p)) : nullptr;
        const BHybridLine* lineBelow = below;
        below = line;
        if (line->bottom >= g.top)
            return false;
        const float height = line->GetHeight();
        const float overlap = std::min(line->top, g.top) - std::max(line->bottom, g.bottom);
        const bool candidate = (0.3f * gHeight <= height || std::fabs(line->bottom - g.bottom) <= 0.1f) &&
                               line->top >= g.bottom && overlap > 0.5f * std::min(height, gHeight);
        if (!candidate)
            continue;
        if (lineBelow && !(g.bottom >= lineBelow->top - 0.1f * lineBelow->GetHeight()))
            continue;
        if (above && !(g.top <= above->bottom + 0.1f * above->GetHeight()))
            continue;
        bool clash = false;
        ListPosition insertAt = nullptr;
        for (ListPosition q = line->objects.GetHeadPosition(); q && !clash; q = q->next) {
            const CEDOCObject* x = line->objects.GetAtValue(q);
            if (x == object) {
                clash = true;
                break;
            }
            const CEDOCConstruct* xc = AsConstruct(x);
            if (!insertAt && xc->left >= g.left)
                insertAt = q;
            if (IsGraphic(x))
                continue;
            const float narrow = 0.35f * CharWidthOf(x);
            clash = xc->right - narrow > g.left && xc->left + narrow < g.right;
        }
        if (clash || (frames && BoxedAwayFrom(g, *line, *frames)))
            continue;
        if (insertAt)
            line->objects.InsertBefore(insertAt, object);
        else
            line->objects.AddTail(object);
        const float w = DominantCharWidth(*line);
        ExtendRect(reach, g.left - w, g.right + w, reach.top, reach.bottom);
        return true;
    }
    return false;
}

} // namespace
