/*
 * Turns a page's raw paths into rules and boxes by running a fixed sequence of passes that edit
 * one path list in place. Paths that paint nothing are deleted early, degenerate shapes are
 * rewritten as straight rules, rules are cut under what covers them, and finally corners are
 * closed and rules merged until nothing merges. The passes share a convention: y grows upwards, a
 * vertical rule has y1 as its upper end and a horizontal one has x1 as its left end. A path
 * carries both end points and a rect, and the later passes read both, so the two must agree by the
 * time rules are cut.
 */
#include "engine/layout/graphics/VectorGraphics.h"

#include "engine/layout/graphics/CompoundRegions.h"
#include "engine/layout/graphics/RuleGrids.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCFormField.h"
#include "engine/page/model/CEDOCImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// The flags are compared whole, not bit by bit, so a box that is also stroked or used as a clip
// does not count as a box.
bool IsBox(const CEDOCPath* p)
{
    return (p->kind == CEDOCPath::kFilledBox || p->kind == CEDOCPath::kRectangle) &&
           (p->paintFlags == CEDOCPath::kFillNonZero || p->paintFlags == CEDOCPath::kFillEvenOdd);
}

constexpr uint32_t kWhite = 0xFFFFFF;

} // namespace

// Works on exact equality: a curve is flat when both control points lie on the vertical or
// horizontal line through its two ends. The ends are then put in rule order, since the cutting
// pass takes y1 as the top and x1 as the left.
bool StraightenFlatCurve(CEDOCPath* p)
{
    if (p->segmentStyle != CEDOCPath::kCurve)
        return false;
    const float* c = p->curveControl;
    // The even entries of curveControl are x values, the odd ones y values. Ends (5,0) and (5,10)
    // with both control x values at 5 become a vertical line from y1 = 10 to y2 = 0.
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

// A white path is kept when a path before it in the list, or an image whose id is not greater than
// its own, overlaps it, because there the white may hide something. Paths already deleted by this
// loop no longer count as something underneath.
void DropInvisibleWhitePaths(CEDOCObList& paths, const CEDOCObList& images)
{
    for (auto pos = paths.GetHeadPosition(); pos;) {
        auto at = pos;
        CEDOCPath* q = AsPath(paths.GetNext(pos));
        // Only pure fills and pure strokes qualify; a path with both flags set is kept even if
        // both colours are white.
        bool candidate = ((q->paintFlags == CEDOCPath::kFillNonZero || q->paintFlags == CEDOCPath::kFillEvenOdd) &&
                          q->fillColor == kWhite) ||
                         (q->paintFlags == CEDOCPath::kStroke && q->strokeColor == kWhite);
        if (!candidate || q->segmentStyle == CEDOCPath::kShadingBand)
            continue;
        bool overlaps = false;
        // The scan stops at the path's own position, because list order is taken as paint order
        // and later paths cannot lie under it.
        for (auto e = paths.GetHeadPosition(); e && e != at && !overlaps;)
            overlaps = AsPath(paths.GetNext(e))->OverlapsMoreThan(*q, 0);
        for (auto i = images.GetHeadPosition(); i && !overlaps;) {
            auto* image = static_cast<const CEDOCImage*>(images.GetNext(i));
            // Stopping at the first greater id relies on the images being listed by rising id.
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

// A segment shorter than it is wide looks like a bar running the other way, so length and width
// are exchanged around the same centre. The rect is left stale here, which is why UpdatePathBounds
// has to follow. A width of 0 or less changes nothing.
void TurnShortThickSegment(CEDOCPath* p)
{
    if (p->kind != CEDOCPath::kStraightLine)
        return;
    float w = p->lineWidth;
    if (p->x1 == p->x2) {
        float length = std::fabs(p->y1 - p->y2);
        // A vertical segment at x = 10 from y 6 to 4 with width 8 becomes a horizontal one from x
        // 6 to 14 at y = 5 with width 2.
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
            // y1 moves up and y2 down, which keeps y1 as the upper end of the new vertical rule.
            p->y1 += w / 2;
            p->y2 -= w / 2;
            p->x1 = p->x2 = (p->x1 + p->x2) / 2;
        }
    }
}

// For a compound path only the rects of its segments are refreshed, using the owner's flags and
// width; the owner's own rect stays as it was.
void UpdatePathBounds(CEDOCPath* p)
{
    if (!p->subPaths) {
        UpdateSegmentBounds(p, p->paintFlags, p->lineWidth);
        return;
    }
    for (auto pos = p->subPaths->GetHeadPosition(); pos;)
        UpdateSegmentBounds(AsPath(p->subPaths->GetNext(pos)), p->paintFlags, p->lineWidth);
}

// Needs a current rect, as thickness and length are read from it. A box counts as thin when it is
// under 5 thick and more than five times as long: 100 x 3 becomes a rule of width 3 along its
// middle, while 20 x 4 stays a box because 20 / 5 is not greater than 4. Returns whether the path
// was converted.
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
    // The fill colour has to move to the stroke, since CloseRuleCorners pairs rules by
    // strokeColor.
    p->strokeColor = p->fillColor;
    p->lineColor = p->fillColor;
    p->kind = CEDOCPath::kStraightLine;
    p->paintFlags = CEDOCPath::kStroke;
    p->segmentStyle = CEDOCPath::kLine;
    return true;
}

// On success the compound is deleted and its list position is gone, so the caller must not use
// either again. On failure nothing has been touched.
bool ExplodeStrokedPolyline(CEDOCPath* p, CEDOCObList& paths, CEDOCObList::ListPosition position)
{
    if (!p->subPaths || p->paintFlags != CEDOCPath::kStroke)
        return false;
    // All segments are checked before the first one is taken out, so a compound with a single
    // curved part stays whole.
    for (auto pos = p->subPaths->GetHeadPosition(); pos;)
        if (AsPath(p->subPaths->GetNext(pos))->kind != CEDOCPath::kStraightLine)
            return false;
    while (p->subPaths->GetCount() > 0) {
        CEDOCPath* s = AsPath(p->subPaths->RemoveHead());
        // The pieces share the compound's id, which keeps them at its place wherever paths are
        // ordered by id.
        s->id = p->id;
        if (s->lineWidth <= 0)
            s->lineWidth = p->lineWidth;
        // Puts the ends in rule order, upper end first or left end first. Slanted segments keep
        // their direction.
        if (s->x1 == s->x2) {
            if (s->y1 < s->y2)
                std::swap(s->y1, s->y2);
        } else if (s->y1 == s->y2 && s->x1 > s->x2) {
            std::swap(s->x1, s->x2);
        }
        // Each piece gets its own copy of the clip, because the compound that holds the original
        // is deleted below. A piece left with an empty rect is dropped.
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

// The list is emptied into a work queue and refilled with the survivors. Paths come off the queue
// in their old order and go to the tail, so the paint order between different original paths is
// kept.
void CutRulesUnderCovers(CEDOCObList& paths, const CEDOCObList& formFields)
{
    auto covers = [](const CEDOCObject* o) {
        auto* field = dynamic_cast<const CEDOCFormField*>(o);
        // The value 0x80000000 is treated as having no background.
        return field && field->backgroundColor != 0x80000000u;
    };
    // The two lists act differently: a field in hiding deletes any kind of path lying wholly
    // inside it, whereas fieldCandidates are used below only to cut straight rules.
    std::vector<const CEDOCConstruct*> hiding, fieldCandidates;
    for (auto f = formFields.GetHeadPosition(); f;) {
        auto* o = formFields.GetNext(f);
        if (covers(o))
            hiding.push_back(static_cast<const CEDOCConstruct*>(o));
        // Only fields with a background hide what lies under them.
        if (!dynamic_cast<const CEDOCFormField*>(o) || covers(o))
            fieldCandidates.push_back(static_cast<const CEDOCConstruct*>(o));
    }
    // A rule is cut by the boxes that follow it in the list, then by the fields. Boxes are
    // never edited here and the pieces of a cut rule are rules, so the boxes that follow a rule
    // or any of its pieces are those after the rule's place in the list, in list order.
    struct Item {
        CEDOCPath* path;
        // Index in the original list; a piece inherits the place of the rule it was cut from.
        size_t place;
    };
    std::deque<Item> work;
    std::vector<const CEDOCRect*> boxes;
    std::vector<size_t> boxPlaces;
    for (size_t place = 0; paths.GetCount() > 0; ++place) {
        CEDOCPath* p = AsPath(paths.RemoveHead());
        work.push_back({p, place});
        if (IsBox(p)) {
            boxes.push_back(p);
            boxPlaces.push_back(place);
        }
    }
    while (!work.empty()) {
        auto [q, place] = work.front();
        work.pop_front();
        bool dead = false;
        for (size_t f = 0; f < hiding.size() && !dead; ++f)
            dead = hiding[f]->Contains(*q);
        // A box deleted here is still pointed to by boxes, but no later step reads it: work is
        // handled by rising place, and a rule looks only at boxes beyond its own place. Changing
        // the processing order would break this.
        if (dead) {
            delete q;
            continue;
        }
        if (q->kind != CEDOCPath::kStraightLine) {
            paths.AddTail(q);
            continue;
        }
        // With boxes at places 2, 5 and 9, a rule at place 6 starts at index 2, the box at place
        // 9.
        const size_t firstBox =
            static_cast<size_t>(std::upper_bound(boxPlaces.begin(), boxPlaces.end(), place) - boxPlaces.begin());
        bool changed = false, vertical = q->IsVerticalLine();
        // One index runs through the later boxes first and then on into the fields.
        for (size_t k = firstBox; k < boxes.size() + fieldCandidates.size(); ++k) {
            if (dead)
                break;
            const CEDOCRect& c = k < boxes.size() ? *boxes[k] : *fieldCandidates[k - boxes.size()];
            if (!c.OverlapsMoreThan(*q, 0))
                continue;
            CEDOCPath* piece = nullptr;
            if (vertical) {
                // A cover cuts a vertical rule only if it spans the rule's full thickness; one
                // that hides just a side of it leaves the rule alone.
                if (!(c.left <= q->left && c.right >= q->right && c.bottom < q->y1))
                    continue;
                // For a rule from y 100 down to 0, a cover from 120 to 40 leaves 40 to 0, one from
                // 60 to -10 leaves 100 to 60, and one from 60 to 40 splits it into 100 to 60 and
                // 40 to 0.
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
                    // A rule from x 0 to 100 under a cover from 30 to 60 keeps 0 to 30, and the
                    // piece takes 60 to 100. The copy is made before the rule is shortened, so the
                    // piece starts with the full right end.
                    piece = new CEDOCPath(*q);
                    piece->x1 = piece->left = c.right;
                    q->x2 = q->right = c.left;
                }
            }
            changed = true;
            if (piece) {
                // A piece under 1 in both directions is dropped. Others go to the front of the
                // queue with the same place, so they are tested against the same covers before any
                // later path is handled.
                if (piece->Width() < 1 && piece->Height() < 1)
                    delete piece;
                else
                    work.push_front({piece, place});
            }
        }
        // The size limit applies only to rules that were cut; a short rule that nothing covered is
        // kept.
        if (dead || (changed && q->Width() < 0.5f && q->Height() < 0.5f))
            delete q;
        else
            paths.AddTail(q);
    }
}

namespace {

// Upright rules by the span of their end points' heights in a row of buckets, so that a level
// rule finds the upright ones that may meet its band without visiting every rule. Spans move
// as the rules are edited: a moved rule is filed again under its new span and stale entries
// are filtered by the caller's test of the current span. Non-finite spans are always visited.
class UprightBuckets {
public:
    // Keeps a reference to the vector, which must outlive this object and keep its size, since
    // rules are known by their index in it.
    explicit UprightBuckets(const std::vector<CEDOCPath*>& rules) : rules_(rules), filed_(rules.size(), 0), seen_(rules.size(), 0)
    {
        std::vector<float> heights;
        float low = 0, high = 0;
        bool any = false;
        for (const CEDOCPath* r : rules) {
            if (r->x1 != r->x2 || !std::isfinite(r->y1) || !std::isfinite(r->y2))
                continue;
            float a = std::min(r->y1, r->y2), b = std::max(r->y1, r->y2);
            low = any ? std::min(low, a) : a;
            high = any ? std::max(high, b) : b;
            any = true;
            heights.push_back(b - a);
        }
        low_ = low;
        double range = static_cast<double>(high) - low;
        step_ = 1;
        // The bucket height is the largest of the average share of the range, the median rule
        // height and 0.001. Using the median lets at least half of the rules fit in two buckets or
        // fewer. Ten rules 50 high over a range of 1000 give a step of 100 and 11 buckets.
        if (!heights.empty()) {
            auto middle = heights.begin() + static_cast<long>(heights.size() / 2);
            std::nth_element(heights.begin(), middle, heights.end());
            step_ = std::max({range / static_cast<double>(std::min<size_t>(heights.size(), 4096)),
                              static_cast<double>(*middle), 1e-3});
        }
        count_ = static_cast<int>(std::min(range / step_, 4096.0)) + 1;
        buckets_.resize(static_cast<size_t>(count_));
        unsorted_.resize(static_cast<size_t>(count_), 0);
        for (size_t i = 0; i < rules.size(); ++i)
            if (rules[i]->x1 == rules[i]->x2)
                File(i);
    }

    // Files rule i under its current span.
    void File(size_t i)
    {
        const CEDOCPath* r = rules_[i];
        if (!std::isfinite(r->y1) || !std::isfinite(r->y2)) {
            if (filed_[i] != 2)
                everywhere_.push_back(i);
            filed_[i] = 2;
            return;
        }
        if (filed_[i] == 0)
            filed_[i] = 1;
        for (int b = Bucket(std::min(r->y1, r->y2)), e = Bucket(std::max(r->y1, r->y2)); b <= e; ++b) {
            std::vector<size_t>& bucket = buckets_[static_cast<size_t>(b)];
            // An index not above the last one means the bucket is out of order or holds a
            // duplicate, so Near must sort and filter it from now on.
            if (!bucket.empty() && bucket.back() >= i)
                unsorted_[static_cast<size_t>(b)] = 1;
            bucket.push_back(i);
        }
    }

    bool Filed(size_t i) const { return filed_[i] != 0; }

    // The rules filed under [low, high], each once, in list order (all filed rules when the
    // bounds are not finite).
    void Near(float low, float high, std::vector<size_t>& out)
    {
        out.clear();
        // A fresh stamp for each query makes all old marks in seen_ invalid without clearing them;
        // they are cleared only when the counter wraps to 0.
        if (++stamp_ == 0) {
            std::fill(seen_.begin(), seen_.end(), 0u);
            stamp_ = 1;
        }
        auto take = [&](size_t i) {
            if (seen_[i] != stamp_) {
                seen_[i] = stamp_;
                out.push_back(i);
            }
        };
        if (!std::isfinite(low) || !std::isfinite(high)) {
            for (size_t i = 0; i < rules_.size(); ++i)
                if (filed_[i])
                    out.push_back(i);
            return;
        }
        const int first = Bucket(low), last = Bucket(high);
        // Buckets filed in list order, as they are until rules move, need no sorting.
        if (everywhere_.empty() && last - first <= 1 && !unsorted_[static_cast<size_t>(first)] &&
            !unsorted_[static_cast<size_t>(last)]) {
            const std::vector<size_t>& a = buckets_[static_cast<size_t>(first)];
            const std::vector<size_t>& b = buckets_[static_cast<size_t>(last)];
            // The union drops a rule filed in both buckets, so it still comes out once and in
            // order.
            if (first == last)
                out.assign(a.begin(), a.end());
            else
                std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
            return;
        }
        for (size_t i : everywhere_)
            take(i);
        for (int b = first, e = last; b <= e; ++b)
            for (size_t i : buckets_[static_cast<size_t>(b)])
                take(i);
        // The caller edits rules as it goes, so the result depends on the order of visits; sorting
        // by index restores list order.
        std::sort(out.begin(), out.end());
    }

private:
    int Bucket(float y) const
    {
        // Heights outside the range seen at construction fall into the end buckets, for filing and
        // for queries alike, so a rule moved beyond the range is still found. Clamping before the
        // cast keeps the value within int.
        double at = std::floor((static_cast<double>(y) - low_) / step_);
        return static_cast<int>(std::clamp(at, 0.0, static_cast<double>(count_ - 1)));
    }

    const std::vector<CEDOCPath*>& rules_;
    std::vector<std::vector<size_t>> buckets_;
    std::vector<uint8_t> unsorted_;  // a bucket whose entries are not strictly rising
    std::vector<size_t> everywhere_;
    // 0 is not filed, 1 is filed by a finite span, 2 is also listed in everywhere_ and stays so.
    std::vector<uint8_t> filed_;
    std::vector<uint32_t> seen_;
    uint32_t stamp_ = 0;
    float low_ = 0;
    double step_ = 1;
    int count_ = 1;
};

} // namespace

// Extends rules of one colour to each other's outer edges so that corners meet squarely. A level
// rule at y 50, width 2, ending at x 100 and an upright of width 2 at x 100 with its top at y 50
// end up reaching x 101 and y 51. Edits take effect at once and are seen by later pairs.
void CloseRuleCorners(CEDOCObList& paths)
{
    constexpr float t = 0.1f;
    // Only straight rules without sub-paths take part; every edit below keeps them so.
    std::vector<CEDOCPath*> rules;
    for (auto pos = paths.GetHeadPosition(); pos;) {
        CEDOCPath* p = AsPath(paths.GetNext(pos));
        if (p->kind == CEDOCPath::kStraightLine && !p->subPaths)
            rules.push_back(p);
    }
    UprightBuckets uprights(rules);
    std::vector<size_t> near;
    for (size_t hi = 0; hi < rules.size(); ++hi) {
        CEDOCPath* h = rules[hi];
        if (h->y1 != h->y2)
            continue;
        // An upright rule the pair test below can edit, or use to edit h, has end points whose
        // span meets the band [h->bottom - t, h->top + t].
        const float bandLow = h->bottom - t, bandHigh = h->top + t;
        // The band stays valid for the whole inner loop, because only the x values of h are edited
        // there.
        uprights.Near(bandLow, bandHigh, near);
        for (size_t vi : near) {
            CEDOCPath* v = rules[vi];
            if (v == h || v->x1 != v->x2 || v->strokeColor != h->strokeColor)
                continue;
            if (std::isfinite(v->y1) && std::isfinite(v->y2) &&
                !(std::min(v->y1, v->y2) <= bandHigh && std::max(v->y1, v->y2) >= bandLow))
                continue;
            const float y1 = v->y1, y2 = v->y2;
            // Despite the name this is an overlap test: the top of v is not below h and its bottom
            // is not above h.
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
            // A moved upright is filed again at once, so that later level rules find it at its new
            // height.
            if (v->y1 != y1 || v->y2 != y2)
                uprights.File(vi);
        }
        // Snapping can bring both ends of h to one x, after which it counts as upright for the
        // level rules that follow.
        if (h->x1 == h->x2 && !uprights.Filed(hi))
            uprights.File(hi);
    }
}

void AnalyzeVectorGraphics(CEDOCPage& page)
{
    CEDOCObList& paths = page.paths;
    HideRulesUnderBoxes(paths, page.pageRect);
    for (auto pos = paths.GetHeadPosition(); pos;) {
        auto at = pos;
        CEDOCPath* p = AsPath(paths.GetNext(pos));
        // With the clip bits masked out nothing is left to paint, so the path is deleted.
        if ((p->paintFlags & ~(CEDOCPath::kClipNonZero | CEDOCPath::kClipEvenOdd)) == 0) {
            paths.RemoveAt(at);
            delete p;
        }
    }
    for (auto pos = paths.GetHeadPosition(); pos;)
        StraightenFlatCurve(AsPath(paths.GetNext(pos)));
    DropInvisibleWhitePaths(paths, page.images);
    // Must come before the bounds are refreshed, since it changes the ends and widths from which
    // the rects are computed.
    for (auto pos = paths.GetTailPosition(); pos;) {
        CEDOCPath* p = AsPath(paths.GetPrev(pos));
        TurnShortThickSegment(p);
        if (p->subPaths && p->paintFlags == CEDOCPath::kStroke)
            for (auto sp = p->subPaths->GetTailPosition(); sp;)
                TurnShortThickSegment(AsPath(p->subPaths->GetPrev(sp)));
    }
    // The position moves on before the current path is replaced, and new pieces go in between, so
    // this backward walk does not visit them.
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
        // A compound whose single part is a thin box is replaced by that part, which takes over
        // its id and place.
        if (p->subPaths->GetCount() == 1 && ThinBoxToRule(AsPath(p->subPaths->GetHead()))) {
            CEDOCPath* s = AsPath(p->subPaths->RemoveHead());
            s->id = p->id;
            paths.InsertBefore(at, s);
            paths.RemoveAt(at);
            delete p;
        }
    }
    CutRulesUnderCovers(paths, page.formFields);
    // Merging can create rule ends that now meet a corner, so closing runs again after every round
    // that absorbed a path. Each such round deletes at least one path, so the loop ends.
    do
        CloseRuleCorners(paths);
    while (MergeRulesOnGrid(paths, page.pageRect));
}
