#include "engine/layout/graphics/VectorGraphics.h"

#include "engine/layout/graphics/CompoundRegions.h"
#include "engine/layout/graphics/RuleGrids.h"
#include "engine/page/model/CEDOCFormField.h"
#include "engine/page/model/CEDOCImage.h"

#include <cmath>
#include <deque>
#include <utility>

namespace {

bool IsBox(const CEDOCPath* p)
{
    return (p->kind == CEDOCPath::kFilledBox || p->kind == CEDOCPath::kRectangle) &&
           (p->paintFlags == CEDOCPath::kFillNonZero || p->paintFlags == CEDOCPath::kFillEvenOdd);
}

constexpr uint32_t kWhite = 0xFFFFFF;

} // namespace

bool StraightenFlatCurve(CEDOCPath* p)
{
    if (p->segmentStyle != CEDOCPath::kCurve)
        return false;
    const float* c = p->curveControl;
    if (p->x1 == p->x2 && c[0] == p->x1 && c[2] == p->x1) {
        p->kind = CEDOCPath::kStraightLine;
        p->segmentStyle = CEDOCPath::kLine;
        if (p->y1 < p->y2)
            std::swap(p->y1, p->y2);
        return true;
    }
    if (p->y1 == p->y2 && c[1] == p->y1 && c[3] == p->y1) {
        p->kind = CEDOCPath::kStraightLine;
        p->segmentStyle = CEDOCPath::kLine;
        if (p->x1 > p->x2)
            std::swap(p->x1, p->x2);
        return true;
    }
    return false;
}

void DropInvisibleWhitePaths(CEDOCObList& paths, const CEDOCObList& images)
{
    for (auto pos = paths.GetHeadPosition(); pos;) {
        auto at = pos;
        CEDOCPath* q = AsPath(paths.GetNext(pos));
        bool candidate = ((q->paintFlags == CEDOCPath::kFillNonZero || q->paintFlags == CEDOCPath::kFillEvenOdd) &&
                          q->fillColor == kWhite) ||
                         (q->paintFlags == CEDOCPath::kStroke && q->strokeColor == kWhite);
        if (!candidate || q->segmentStyle == CEDOCPath::kShadingBand)
            continue;
        bool overlaps = false;
        for (auto e = paths.GetHeadPosition(); e && e != at && !overlaps;)
            overlaps = AsPath(paths.GetNext(e))->OverlapsMoreThan(*q, 0);
        for (auto i = images.GetHeadPosition(); i && !overlaps;) {
            auto* image = static_cast<const CEDOCImage*>(images.GetNext(i));
            if (image->id > q->id)
                break;
            overlaps = image->OverlapsMoreThan(*q, 0);
        }
        if (!overlaps) {
            // White paint on the white sheet shows nothing.
            paths.RemoveAt(at);
            delete q;
        }
    }
}

void TurnShortThickSegment(CEDOCPath* p)
{
    if (p->kind != CEDOCPath::kStraightLine)
        return;
    float w = p->lineWidth;
    if (p->x1 == p->x2) {
        float length = std::fabs(p->y1 - p->y2);
        if (length < w) {
            p->lineWidth = length;
            p->x1 -= w / 2;
            p->x2 += w / 2;
            p->y1 = p->y2 = (p->y1 + p->y2) / 2;
        }
    } else if (p->y1 == p->y2) {
        float length = std::fabs(p->x1 - p->x2);
        if (length < w) {
            p->lineWidth = length;
            p->y1 += w / 2;
            p->y2 -= w / 2;
            p->x1 = p->x2 = (p->x1 + p->x2) / 2;
        }
    }
}

void UpdatePathBounds(CEDOCPath* p)
{
    if (!p->subPaths) {
        UpdateSegmentBounds(p, p->paintFlags, p->lineWidth);
        return;
    }
    for (auto pos = p->subPaths->GetHeadPosition(); pos;)
        UpdateSegmentBounds(AsPath(p->subPaths->GetNext(pos)), p->paintFlags, p->lineWidth);
}

bool ThinBoxToRule(CEDOCPath* p)
{
    if (p->subPaths || !(p->kind == CEDOCPath::kGeneralPath || p->kind == CEDOCPath::kRectangle) ||
        !(p->paintFlags == CEDOCPath::kFillEvenOdd || p->paintFlags == CEDOCPath::kFillNonZero))
        return false;
    float w = p->Width(), h = p->Height();
    if (w < 5 && h / 5 > w) {
        p->x1 = p->x2 = (p->left + p->right) / 2;
        p->y1 = p->top;
        p->y2 = p->bottom;
        p->lineWidth = p->right - p->left;
    } else if (h < 5 && w / 5 > h) {
        p->x1 = p->left;
        p->x2 = p->right;
        p->y1 = p->y2 = (p->top + p->bottom) / 2;
        p->lineWidth = p->top - p->bottom;
    } else {
        return false;
    }
    p->strokeColor = p->fillColor;
    p->lineColor = p->fillColor;
    p->kind = CEDOCPath::kStraightLine;
    p->paintFlags = CEDOCPath::kStroke;
    p->segmentStyle = CEDOCPath::kLine;
    return true;
}

bool ExplodeStrokedPolyline(CEDOCPath* p, CEDOCObList& paths, CEDOCObList::ListPosition position)
{
    if (!p->subPaths || p->paintFlags != CEDOCPath::kStroke)
        return false;
    for (auto pos = p->subPaths->GetHeadPosition(); pos;)
        if (AsPath(p->subPaths->GetNext(pos))->kind != CEDOCPath::kStraightLine)
            return false;
    while (p->subPaths->GetCount() > 0) {
        CEDOCPath* s = AsPath(p->subPaths->RemoveHead());
        s->id = p->id;
        if (s->lineWidth <= 0)
            s->lineWidth = p->lineWidth;
        if (s->x1 == s->x2) {
            if (s->y1 < s->y2)
                std::swap(s->y1, s->y2);
        } else if (s->y1 == s->y2 && s->x1 > s->x2) {
            std::swap(s->x1, s->x2);
        }
        if (p->clipPath) {
            delete s->clipPath;
            s->clipPath = new CEDOCPath(*p->clipPath);
            s->IntersectWith(*p->clipPath);
        }
        if (s->IsEmpty())
            delete s;
        else
            paths.InsertBefore(position, s);
    }
    paths.RemoveAt(position);
    delete p;
    return true;
}

void CutRulesUnderCovers(CEDOCObList& paths, const CEDOCObList& formFields)
{
    auto covers = [](const CEDOCObject* o) {
        auto* field = dynamic_cast<const CEDOCFormField*>(o);
        return field && field->backgroundColor != 0x80000000u;
    };
    std::deque<CEDOCPath*> work;
    while (paths.GetCount() > 0)
        work.push_back(AsPath(paths.RemoveHead()));
    while (!work.empty()) {
        CEDOCPath* q = work.front();
        work.pop_front();
        bool dead = false;
        for (auto f = formFields.GetHeadPosition(); f && !dead;) {
            auto* field = static_cast<const CEDOCConstruct*>(formFields.GetNext(f));
            dead = covers(field) && field->Contains(*q);
        }
        if (dead) {
            delete q;
            continue;
        }
        if (q->kind != CEDOCPath::kStraightLine) {
            paths.AddTail(q);
            continue;
        }
        std::vector<const CEDOCRect*> candidates;
        for (CEDOCPath* c : work)
            if (IsBox(c))
                candidates.push_back(c);
        for (auto f = formFields.GetHeadPosition(); f;) {
            auto* o = formFields.GetNext(f);
            // Only fields with a background hide what lies under them.
            if (!dynamic_cast<const CEDOCFormField*>(o) || covers(o))
                candidates.push_back(static_cast<const CEDOCConstruct*>(o));
        }
        bool changed = false, vertical = q->IsVerticalLine();
        for (const CEDOCRect* cp : candidates) {
            if (dead)
                break;
            const CEDOCRect& c = *cp;
            if (!c.OverlapsMoreThan(*q, 0))
                continue;
            CEDOCPath* piece = nullptr;
            if (vertical) {
                if (!(c.left <= q->left && c.right >= q->right && c.bottom < q->y1))
                    continue;
                if (c.top >= q->y1) {
                    if (c.bottom <= q->y2)
                        dead = true;
                    else
                        q->y1 = q->top = c.bottom;
                } else if (c.bottom <= q->y2) {
                    if (c.top > q->y2)
                        q->y2 = q->bottom = c.top;
                } else {
                    piece = new CEDOCPath(*q);
                    piece->y2 = piece->bottom = c.top;
                    q->y1 = q->top = c.bottom;
                }
            } else {
                if (!(c.top >= q->top && c.bottom <= q->bottom && c.left < q->x2))
                    continue;
                if (c.right >= q->x2) {
                    if (c.left <= q->x1)
                        dead = true;
                    else
                        q->x2 = q->right = c.left;
                } else if (c.left <= q->x1) {
                    if (c.right > q->x1)
                        q->x1 = q->left = c.right;
                } else {
                    piece = new CEDOCPath(*q);
                    piece->x1 = piece->left = c.right;
                    q->x2 = q->right = c.left;
                }
            }
            changed = true;
            if (piece) {
                if (piece->Width() < 1 && piece->Height() < 1)
                    delete piece;
                else
                    work.push_front(piece);
            }
        }
        if (dead || (changed && q->Width() < 0.5f && q->Height() < 0.5f))
            delete q;
        else
            paths.AddTail(q);
    }
}

void CloseRuleCorners(CEDOCObList& paths)
{
    constexpr float t = 0.1f;
    for (auto hp = paths.GetHeadPosition(); hp;) {
        CEDOCPath* h = AsPath(paths.GetNext(hp));
        if (h->kind != CEDOCPath::kStraightLine || h->y1 != h->y2 || h->subPaths)
            continue;
        for (auto vp = paths.GetHeadPosition(); vp;) {
            CEDOCPath* v = AsPath(paths.GetNext(vp));
            if (v == h || v->kind != CEDOCPath::kStraightLine || v->x1 != v->x2 || v->subPaths ||
                v->strokeColor != h->strokeColor)
                continue;
            bool inBand = v->y1 >= h->bottom && v->y2 <= h->top;
            if (v->left - t <= h->x1 && h->x1 <= v->right + t && inBand)
                h->x1 = h->left = v->left;
            if (v->left - t <= h->x2 && h->x2 <= v->right + t && inBand)
                h->x2 = h->right = v->right;
            bool spans = v->right >= h->x1 && h->x2 >= v->left;
            if (h->bottom - t <= v->y1 && v->y1 <= h->top + t && spans)
                v->y1 = v->top = h->top;
            if (h->bottom - t <= v->y2 && v->y2 <= h->top + t && spans)
                v->y2 = v->bottom = h->bottom;
        }
    }
}

void AnalyzeVectorGraphics(CEDOCPage& page)
{
    CEDOCObList& paths = page.paths;
    HideRulesUnderBoxes(paths, page.pageRect);
    for (auto pos = paths.GetHeadPosition(); pos;) {
        auto at = pos;
        CEDOCPath* p = AsPath(paths.GetNext(pos));
        if ((p->paintFlags & ~(CEDOCPath::kClipNonZero | CEDOCPath::kClipEvenOdd)) == 0) {
            paths.RemoveAt(at);
            delete p;
        }
    }
    for (auto pos = paths.GetHeadPosition(); pos;)
        StraightenFlatCurve(AsPath(paths.GetNext(pos)));
    DropInvisibleWhitePaths(paths, page.images);
    for (auto pos = paths.GetTailPosition(); pos;) {
        CEDOCPath* p = AsPath(paths.GetPrev(pos));
        TurnShortThickSegment(p);
        if (p->subPaths && p->paintFlags == CEDOCPath::kStroke)
            for (auto sp = p->subPaths->GetTailPosition(); sp;)
                TurnShortThickSegment(AsPath(p->subPaths->GetPrev(sp)));
    }
    for (auto pos = paths.GetTailPosition(); pos;) {
        auto at = pos;
        CEDOCPath* p = AsPath(paths.GetPrev(pos));
        UpdatePathBounds(p);
        if (!p->subPaths) {
            ThinBoxToRule(p);
            continue;
        }
        if (CompoundPathToBox(p) || ExplodeStrokedPolyline(p, paths, at))
            continue;
        if (p->subPaths->GetCount() == 1 && ThinBoxToRule(AsPath(p->subPaths->GetHead()))) {
            CEDOCPath* s = AsPath(p->subPaths->RemoveHead());
            s->id = p->id;
            paths.InsertBefore(at, s);
            paths.RemoveAt(at);
            delete p;
        }
    }
    CutRulesUnderCovers(paths, page.formFields);
    do
        CloseRuleCorners(paths);
    while (MergeRulesOnGrid(paths, page.pageRect));
}
