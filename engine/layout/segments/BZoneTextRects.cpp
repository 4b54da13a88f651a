#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/segments/BZoneDetect.h"
#include "engine/layout/toolbox/LayoutGeometry.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/toolbox/RectIndex.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <queue>
#include <vector>

namespace {

BTextSegment* AsText(CEDOCObject* object)
{
    return static_cast<BTextSegment*>(object);
}

const CEDOCConstruct* RectOf(const CEDOCObject* object)
{
    return static_cast<const CEDOCConstruct*>(object);
}

bool OverlapsAny(const CEDOCRect& rect, const CEDOCObList& list)
{
    for (ListPosition p = list.GetHeadPosition(); p;)
        if (rect.OverlapsMoreThan(*RectOf(list.GetNextValue(p)), 0))
            return true;
    return false;
}

void PhrasesOf(const BTextSegment& segment, CEDOCObList& phrases, CEDOCObList* fields = nullptr)
{
    segment.CollectObjectsByType(&phrases, nullptr, nullptr, fields);
}

} // namespace

bool BZoneDetect::MakeTextRects(CEDOCObList& blackRects, CEDOCObList& textRects, int, CEDOCPage&,
                                PageAnalysisRecord& record) const
{
    // Each segment is the first black rectangle left and, one at a time, the earliest one
    // left that touches a backdrop already taken; an index finds the touching ones.
    std::vector<CEDOCConstruct*> blacks;
    std::vector<CEDOCRect> boxes;
    for (ListPosition p = blackRects.GetHeadPosition(); p;) {
        auto* black = static_cast<CEDOCConstruct*>(blackRects.GetNextValue(p));
        blacks.push_back(black);
        boxes.push_back(*black);
    }
    blackRects.RemoveAll();
    RectIndex index(std::move(boxes));
    // 0 free, 1 taken, 2 waiting to be taken: a rectangle that waits is not offered again,
    // as it would come out of the queue at the same turn.
    std::vector<char> taken(blacks.size(), 0);
    std::priority_queue<int, std::vector<int>, std::greater<int>> touching;
    auto reach = [&](const CEDOCConstruct& backdrop) {
        index.ForEachNear(backdrop, [&](int j) {
            char& state = taken[static_cast<size_t>(j)];
            if (!state && backdrop.OverlapsMoreThan(*blacks[static_cast<size_t>(j)], 0)) {
                state = 2;
                touching.push(j);
            }
        });
    };
    for (size_t next = 0; next < blacks.size(); ++next) {
        if (taken[next])
            continue;
        CEDOCConstruct* first = blacks[next];
        taken[next] = 1;
        auto* segment = new BTextSegment(record, first->left, first->right, first->top, first->bottom);
        segment->backdrops.AddTail(first);
        reach(*first);
        while (!touching.empty()) {
            const auto j = static_cast<size_t>(touching.top());
            touching.pop();
            taken[j] = 1;
            segment->backdrops.AddTail(blacks[j]);
            segment->UnionWith(*blacks[j]);
            reach(*blacks[j]);
        }
        textRects.AddTail(segment);
    }
    return true;
}

int AssignObjectsToTextRects(CEDOCObList& objects, CEDOCObList& textRects, int mode)
{
    if (mode == 0) {
        // Backdrops do not change while objects are handed out: an index of them finds the
        // first segment one of whose backdrops overlaps each object. Backdrops are numbered
        // segment by segment, so the lowest numbered one that overlaps names that segment.
        std::vector<BTextSegment*> segments;
        std::vector<const CEDOCConstruct*> backdrops;
        std::vector<size_t> owners;
        std::vector<CEDOCRect> boxes;
        for (ListPosition q = textRects.GetHeadPosition(); q;) {
            BTextSegment* segment = AsText(textRects.GetNextValue(q));
            for (ListPosition b = segment->backdrops.GetHeadPosition(); b;) {
                const CEDOCConstruct* backdrop = RectOf(segment->backdrops.GetNextValue(b));
                backdrops.push_back(backdrop);
                owners.push_back(segments.size());
                boxes.push_back(*backdrop);
            }
            segments.push_back(segment);
        }
        RectIndex index(std::move(boxes));
        // Most objects find a segment: the few that do not are gathered anew, which costs less
        // than unlinking all the others.
        CEDOCObList rest(10);
        for (ListPosition p = objects.GetHeadPosition(); p;) {
            CEDOCObject* object = objects.GetNextValue(p);
            const CEDOCConstruct* o = RectOf(object);
            const int first =
                index.First(*o, [&](int k) { return backdrops[static_cast<size_t>(k)]->OverlapsMoreThan(*o, 0) != 0; });
            if (first < 0) {
                rest.AddTail(object);
                continue;
            }
            const size_t best = owners[static_cast<size_t>(first)];
            // The union with the object's box, grown in place.
            ExtendRect(*segments[best], o->left, o->right, o->top, o->bottom);
            segments[best]->AddPhrase(object);
        }
        objects.RemoveAll();
        objects.TakeTailList(rest);
    }
    for (ListPosition p = objects.GetHeadPosition(); p && mode != 0;) {
        ListPosition at = p;
        CEDOCObject* object = objects.GetNextValue(p);
        const CEDOCConstruct* o = RectOf(object);
        for (ListPosition q = textRects.GetHeadPosition(); q;) {
            BTextSegment* segment = AsText(textRects.GetNextValue(q));
            if (!segment->Touches(*o, mode != 0, 0, false))
                continue;
            segment->UnionWith(*o);
            segment->AddPhrase(object);
            objects.RemoveAt(at);
            break;
        }
    }
    for (ListPosition q = textRects.GetHeadPosition(); q;) {
        ListPosition at = q;
        BTextSegment* segment = AsText(textRects.GetNextValue(q));
        if (segment->GetObjectCount() == 0) {
            textRects.RemoveAt(at);
            delete segment;
        }
    }
    return 1;
}

bool BZoneDetect::JoinMarkerColumns(CEDOCObList& textRects, CEDOCPage& page) const
{
    for (ListPosition p = textRects.GetHeadPosition(); p;) {
        ListPosition sAt = p;
        BTextSegment* s = AsText(textRects.GetNextValue(p));
        if (!s->IsMarkerColumn())
            continue;
        bool joined = false;
        for (ListPosition q = textRects.GetHeadPosition(); q && !joined;) {
            BTextSegment* target = AsText(textRects.GetNextValue(q));
            if (target == s || target->Height() < s->Height() || !(target->left > s->right))
                continue;
            const float gapWidth = target->left - s->right;
            if (!(gapWidth < 3 * s->Width()) || !ProjectionsOverlap(*s, *target, true, 0.5f))
                continue;
            const CEDOCRect gap(s->right, std::min(s->top, target->top), target->left, std::max(s->bottom, target->bottom));
            const CEDOCRect band(s->left - gapWidth, s->top, s->left, s->bottom);
            CEDOCRect both;
            both.SetUnion(*s, *target);
            CEDOCRect column(s->right, page.pageRect.top, target->left, page.pageRect.bottom);
            bool fails = false;
            for (ListPosition t = textRects.GetHeadPosition(); t && !fails;) {
                BTextSegment* other = AsText(textRects.GetNextValue(t));
                if (other->Touches(gap, false, 0, false) || other->Touches(band, false, 0, false))
                    fails = true;
                else if (other != s && other != target && !other->IsMarkerColumn() && other->Touches(both, false, 0, false))
                    fails = true;
                else if (other->OverlapsMoreThan(column, 0)) {
                    if (other->bottom > s->bottom)
                        column.top = other->bottom;
                    else
                        column.bottom = other->top;
                }
            }
            for (ListPosition t = page.paths.GetHeadPosition(); t && !fails;) {
                const auto* path = static_cast<const CEDOCPath*>(page.paths.GetNextValue(t));
                if (path->IsHorizontalLine())
                    fails = ProjectionsOverlap(*path, column, true, -1.0f) && path->left < s->left &&
                            path->right > s->left && path->right < target->left;
                else if (path->IsVerticalLine())
                    fails = ProjectionsOverlap(*path, column, false, -1.0f) && ProjectionsOverlap(*path, *s, true, -1.0f);
            }
            if (fails)
                continue;
            target->MergeFrom(*s, page);
            textRects.RemoveAt(sAt);
            delete s;
            joined = true;
        }
    }
    return true;
}

bool BZoneDetect::MergeTouchingSegments(CEDOCObList& segments, int, CEDOCPage& page) const
{
    for (ListPosition p = segments.GetHeadPosition(); p;) {
        ListPosition sAt = p;
        BTextSegment* s = AsText(segments.GetNextValue(p));
        for (ListPosition q = segments.GetHeadPosition(); q != sAt;) {
            BTextSegment* earlier = AsText(segments.GetNextValue(q));
            // The box test first: it is cheap, and the object test pairs every object of both.
            if (!earlier->OverlapsMoreThan(*s, 0) || !earlier->TouchesSegment(*s, false, 1.0f, true))
                continue;
            CEDOCRect both;
            both.SetUnion(*earlier, *s);
            int overlapping = 0;
            for (ListPosition t = segments.GetHeadPosition(); t;)
                if (RectOf(segments.GetNextValue(t))->OverlapsMoreThan(both, 0))
                    ++overlapping;
            if (overlapping != 2)
                continue;
            earlier->MergeFrom(*s, page);
            segments.RemoveAt(sAt);
            delete s;
            s = earlier;
            sAt = segments.Find(earlier);
            q = segments.GetHeadPosition();
        }
    }
    return true;
}

namespace {

// The phrases of a page's text rectangles by baseline, with the rectangle each belongs to, so
// that a rectangle's line neighbours are looked up once rather than rectangle by rectangle.
// A baseline that is no finite number is on no line and is left out.
class BaselineIndex {
public:
    explicit BaselineIndex(const CEDOCObList& textRects)
    {
        int order = 0;
        for (ListPosition q = textRects.GetHeadPosition(); q; ++order) {
            const BTextSegment* owner = AsText(textRects.GetNextValue(q));
            owner->ForEachPhrase([&](const CEDOCPhrase* d) {
                if (std::isfinite(d->bottom))
                    entries_.push_back({d->bottom, order, d, owner, 0});
            });
        }
        // A rectangle's phrases on one baseline lie side by side, so that a search passes over
        // its own line in one step.
        std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
            return a.bottom < b.bottom || (a.bottom == b.bottom && a.order < b.order);
        });
        for (size_t i = entries_.size(); i-- > 0;)
            entries_[i].runEnd = i + 1 < entries_.size() && entries_[i + 1].owner == entries_[i].owner
                                     ? entries_[i + 1].runEnd
                                     : i + 1;
    }

    // A rectangle taken out of the list no longer counts as a neighbour.
    void Remove(const BTextSegment* owner) { removed_.push_back(owner); }

    // Whether a phrase of another rectangle still in the list is within `reach` of `bottom`
    // and `test` holds for it.
    template <typename Test>
    bool Any(float bottom, float reach, const BTextSegment* self, Test test) const
    {
        // A rectangle's phrases on one line ask from one place: the last search is kept.
        const float from = bottom - reach;
        if (!(searched_ && lastFrom_ == from)) {
            lastStart_ = static_cast<size_t>(
                std::lower_bound(entries_.begin(), entries_.end(), from,
                                 [](const Entry& a, float v) { return a.bottom < v; }) -
                entries_.begin());
            lastFrom_ = from;
            searched_ = true;
        }
        for (size_t i = lastStart_; i < entries_.size() && entries_[i].bottom <= bottom + reach;) {
            const Entry& e = entries_[i];
            if (e.owner == self) {
                i = e.runEnd;
                continue;
            }
            if (test(e.phrase) && std::find(removed_.begin(), removed_.end(), e.owner) == removed_.end())
                return true;
            ++i;
        }
        return false;
    }

private:
    struct Entry {
        float bottom;
        int order; // of the owner in the list
        const CEDOCPhrase* phrase;
        const BTextSegment* owner;
        size_t runEnd; // past the last entry of this owner's run from here
    };
    std::vector<Entry> entries_;
    std::vector<const BTextSegment*> removed_;
    mutable bool searched_ = false;
    mutable float lastFrom_ = 0;
    mutable size_t lastStart_ = 0;
};

// The baseline index of a page's text rects, made when a test first needs it: most pages have
// no rect that another overlaps, and then no test reads a phrase. Until it is made no rect has
// left the list, so it is the index the list would have given at the start.
class LazyBaselines {
public:
    explicit LazyBaselines(const CEDOCObList& textRects) : textRects_(textRects) {}
    const BaselineIndex& Get()
    {
        if (!index_)
            index_.emplace(textRects_);
        return *index_;
    }
    void Remove(const BTextSegment* owner)
    {
        if (index_)
            index_->Remove(owner);
    }

private:
    const CEDOCObList& textRects_;
    std::optional<BaselineIndex> index_;
};

// The lines of `s` that reach into the band between `top` and `bottom`.
std::vector<const BHybridLine*> LinesInBand(const BTextSegment& s, float top, float bottom)
{
    std::vector<const BHybridLine*> lines;
    for (ListPosition l = s.lines.GetHeadPosition(); l;) {
        const auto* line = static_cast<const BHybridLine*>(s.lines.GetNextValue(l));
        if (line->GetTop() > bottom && line->GetBottom() < top)
            lines.push_back(line);
    }
    return lines;
}

// Whether `s` and `p` overlap other than along one line they share: a line cut in two at a
// word space leaves its left piece in one rect and its right piece in the other, and the two
// bounding boxes then meet on that line alone. Side-by-side pieces of one line lie over
// nothing.
bool OverlapsBeyondSharedLine(const BTextSegment& s, const BTextSegment& p)
{
    if (!s.OverlapsMoreThan(p, 0))
        return false;
    CEDOCRect both;
    both.SetIntersection(s, p);
    const auto ours = LinesInBand(s, both.top, both.bottom);
    const auto theirs = LinesInBand(p, both.top, both.bottom);
    if (ours.size() != 1 || theirs.size() != 1)
        return true;
    const BHybridLine& a = *ours.front();
    const BHybridLine& b = *theirs.front();
    const float least = std::min(a.GetHeight(), b.GetHeight());
    if (!(least > 0) || std::fabs(a.GetBottom() - b.GetBottom()) >= 0.1f * least)
        return true;
    const bool apart = a.GetLastObjectRight() <= b.GetFirstObjectLeft() || b.GetLastObjectRight() <= a.GetFirstObjectLeft();
    return !apart;
}

// Whether another of the rects overlaps `s`: a text box lies over one, and only the tests of
// those that do can make it one.
bool OverlapsAnother(const BTextSegment& s, const CEDOCObList& textRects)
{
    for (ListPosition q = textRects.GetHeadPosition(); q;) {
        const BTextSegment* p = AsText(textRects.GetNextValue(q));
        if (p != &s && OverlapsBeyondSharedLine(s, *p))
            return true;
    }
    return false;
}

// Whether every line of `s` stands on a line of an evenly spaced run of `p`'s lines: a wide gap
// within the lines (code set beside its line numbers, indented further than the block's
// rectangle reaches) parted them, and `s` is the rest of those lines rather than text set over
// `p`. A caption over a figure meets a label's baseline by chance, not the labels' spacing.
bool LinesContinue(const BTextSegment& s, const BTextSegment& p, float share)
{
    std::vector<const BHybridLine*> lines;
    for (ListPosition q = p.lines.GetHeadPosition(); q;)
        lines.push_back(static_cast<const BHybridLine*>(p.lines.GetNextValue(q)));
    std::sort(lines.begin(), lines.end(),
              [](const BHybridLine* a, const BHybridLine* b) { return a->GetBottom() > b->GetBottom(); });
    if (s.lines.IsEmpty() || lines.size() < 3)
        return false;
    auto evenRun = [&](size_t k) {
        // The two gaps around line k, or the two beyond it at the run's first or last line.
        const size_t first = k == 0 ? 0 : k + 1 == lines.size() ? k - 2 : k - 1;
        const float upper = lines[first]->GetBottom() - lines[first + 1]->GetBottom();
        const float lower = lines[first + 1]->GetBottom() - lines[first + 2]->GetBottom();
        const float height = lines[k]->GetHeight();
        return upper > 0 && lower > 0 && std::fabs(upper - lower) < 0.1f * std::max(upper, lower) &&
               std::max(upper, lower) < 3 * height;
    };
    for (ListPosition l = s.lines.GetHeadPosition(); l;) {
        const auto* line = static_cast<const BHybridLine*>(s.lines.GetNextValue(l));
        bool found = false;
        for (size_t k = 0; k < lines.size() && !found; ++k) {
            const float least = std::min(line->GetHeight(), lines[k]->GetHeight());
            found = least > 0 && std::fabs(line->GetBottom() - lines[k]->GetBottom()) < share * least && evenRun(k);
        }
        if (!found)
            return false;
    }
    return true;
}

bool IsTextBoxAmong(const BTextSegment& s, const CEDOCObList& textRects, LazyBaselines& lazyBaselines,
                    const CEDOCObList& graphicRegions)
{
    if (OverlapsAny(s, graphicRegions) || !OverlapsAnother(s, textRects))
        return false;
    // The segment's objects are read from its lines in place: a text box holds two phrases
    // or more and no field, path or image.
    int phraseCount = 0;
    int units = 0;
    bool graphics = false;
    for (ListPosition l = s.lines.GetHeadPosition(); l;) {
        const CEDOCObList& objects = static_cast<const BHybridLine*>(s.lines.GetNextValue(l))->objects;
        for (ListPosition i = objects.GetHeadPosition(); i;) {
            const CEDOCObject* object = objects.GetNextValue(i);
            switch (ObjectType(object)) {
            case kTypePhrase:
                ++phraseCount;
                units += static_cast<const CEDOCPhrase*>(object)->text.GetLength();
                break;
            case kTypePath:
            case kTypeImage:
            case kTypeFormField:
                graphics = true;
                break;
            default:
                break;
            }
        }
    }
    if (phraseCount < 2 || graphics)
        return false;
    if (units <= 3)
        return false;
    const bool manyLines = s.lines.GetCount() > 2;
    const float share = manyLines ? 0.025f : 0.1f;
    // Any phrase of ours on a line with one of another rectangle's, close beside it: only
    // phrases with nearly the same baseline can be on one line.
    bool beside = false;
    const BaselineIndex& baselines = lazyBaselines.Get();
    s.ForEachPhrase([&](const CEDOCPhrase* g) {
        const float height = g->Height();
        if (beside || !std::isfinite(g->bottom) || !(height > 0))
            return;
        const float em = g->size * (g->font ? g->font->avgCharWidth : 0);
        auto besideOnLine = [&](const CEDOCPhrase* d) {
            const bool sameLine = std::fabs(g->bottom - d->bottom) < share * std::min(g->Height(), d->Height()) &&
                                  std::fabs(g->size - d->size) <= 1.0f;
            const float gap = std::max(g->left, d->left) - std::min(g->right, d->right);
            return sameLine && gap < em * (manyLines ? 1.5f : 2.5f);
        };
        beside = baselines.Any(g->bottom, 2 * share * height + 1.0f, &s, besideOnLine);
    });
    if (beside)
        return false;
    bool found = false;
    for (ListPosition q = textRects.GetHeadPosition(); q;) {
        const BTextSegment* p = AsText(textRects.GetNextValue(q));
        if (p == &s || !OverlapsBeyondSharedLine(s, *p))
            continue;
        CEDOCObList others(10), otherFields(10);
        PhrasesOf(*p, others, &otherFields);
        if (!otherFields.IsEmpty() || p->Touches(s, false, 0, false) || LinesContinue(s, *p, share))
            return false;
        if (p->GetMinFontSize() < p->GetMaxFontSize()) {
            s.ForEachPhrase([&](const CEDOCPhrase* g) {
                if (found)
                    return;
                bool matched = false;
                for (ListPosition j = others.GetHeadPosition(); j && !matched;) {
                    const auto* d = static_cast<const CEDOCPhrase*>(others.GetNextValue(j));
                    matched = d->GetType() == CEDOCPhrase::kType && std::fabs(d->bottom - g->bottom) < 0.01f &&
                              d->size == g->size;
                }
                found = !matched;
            });
        }
    }
    return found;
}

} // namespace

bool BZoneDetect::IsTextBox(const BTextSegment& s, const CEDOCObList& textRects, const CEDOCObList& graphicRegions) const
{
    LazyBaselines baselines(textRects);
    return IsTextBoxAmong(s, textRects, baselines, graphicRegions);
}

bool BZoneDetect::CollectTextBoxes(CEDOCObList& textRects, const CEDOCObList& graphicRegions,
                                   CEDOCObList& textBoxes) const
{
    LazyBaselines baselines(textRects);
    for (ListPosition p = textRects.GetHeadPosition(); p;) {
        ListPosition at = p;
        BTextSegment* s = AsText(textRects.GetNextValue(p));
        if (IsTextBoxAmong(*s, textRects, baselines, graphicRegions)) {
            textRects.RemoveAt(at);
            textBoxes.AddTail(s);
            baselines.Remove(s);
        }
    }
    for (ListPosition b = textBoxes.GetHeadPosition(); b;) {
        const BTextSegment* box = AsText(textBoxes.GetNextValue(b));
        for (ListPosition p = textRects.GetHeadPosition(); p;) {
            ListPosition at = p;
            BTextSegment* rect = AsText(textRects.GetNextValue(p));
            if (!ProjectionsOverlap(*box, *rect, false, 0.9f) || box->OverlapsMoreThan(*rect, 0))
                continue;
            CEDOCRect both;
            both.SetUnion(*box, *rect);
            if (OverlapsAny(both, graphicRegions))
                continue;
            bool touched = false;
            for (ListPosition t = textRects.GetHeadPosition(); t && !touched;) {
                const BTextSegment* other = AsText(textRects.GetNextValue(t));
                touched = other != rect && other->Touches(both, false, 0, false);
            }
            if (touched)
                continue;
            textRects.RemoveAt(at);
            textBoxes.AddTail(rect);
            if (!b)
                b = textBoxes.GetTailPosition();
        }
    }
    return true;
}

bool BZoneDetect::MergeTextBoxes(CEDOCObList& textBoxes, const CEDOCObList& textSegments,
                                 const CEDOCObList& structSegments, CEDOCPage& page) const
{
    CEDOCObList work(10);
    SortBySide(textBoxes, work, 2);
    textBoxes.RemoveAll();
    while (!work.IsEmpty()) {
        BTextSegment* box = AsText(work.RemoveHead());
        box->BuildLines(page, *box);
        if (textBoxes.IsEmpty()) {
            textBoxes.AddTail(box);
            continue;
        }
        BTextSegment* last = AsText(textBoxes.RemoveTail());
        if (!ProjectionsOverlap(*last, *box, false, -1.0f)) {
            textBoxes.AddTail(last);
            textBoxes.AddTail(box);
            continue;
        }
        CEDOCRect both;
        both.SetUnion(*last, *box);
        bool blocked = false;
        for (ListPosition p = textSegments.GetHeadPosition(); p && !blocked;)
            blocked = AsText(textSegments.GetNextValue(p))->Touches(both, true, 0, false);
        blocked = blocked || OverlapsAny(both, structSegments) || OverlapsAny(both, work) || OverlapsAny(both, textBoxes);
        if (blocked) {
            textBoxes.AddTail(last);
            textBoxes.AddTail(box);
            continue;
        }
        last->MergeFrom(*box, page);
        last->BuildLines(page, *last);
        delete box;
        work.AddHead(last);
    }
    return true;
}
