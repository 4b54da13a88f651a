// The passes over a leaf of the subpage tree that settle which segments are running text and
// which are tables or lists, and the given-zone road.
#include "engine/layout/subpages/BWSZones.h"

#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/lines/LineGraphics.h"
#include "engine/layout/lines/LineMeasures.h"
#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/subpages/BSubpage.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/toolbox/LayoutGeometry.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/toolbox/LayoutPhrases.h"
#include "engine/layout/toolbox/LayoutText.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The cast is unchecked, so the caller must already know that the object is a segment. A phrase or
// a path passed in here would be undefined behaviour.
BSegment* SegmentOf(CEDOCObject* object)
{
    return static_cast<BSegment*>(object);
}

// The area must be greater than zero, so rectangles that meet only along an edge or at a corner do
// not count as sharing anything.
bool SharesArea(const CEDOCRect& a, const CEDOCRect& b)
{
    CEDOCRect common;
    return common.SetIntersection(a, b) && common.Area() > 0;
}

// Takes the pointer off the list without deleting the object, and tells whether it was there at
// all.
bool RemoveFrom(CEDOCObList& list, const CEDOCObject* element)
{
    if (ListPosition at = list.Find(element)) {
        list.RemoveAt(at);
        return true;
    }
    return false;
}

// The target is emptied before the lists are read, so it must not be one of them. The lists are
// joined in the order given, and the elements are shared pointers, not copies.
void Concat(CEDOCObList& out, std::initializer_list<const CEDOCObList*> lists)
{
    out.RemoveAll();
    for (const CEDOCObList* list : lists)
        out.AddTailList(*list);
}

// An empty list passes, since nothing in it is anything but a phrase.
bool OnlyPhrases(const CEDOCObList& objects)
{
    for (ListPosition p = objects.GetHeadPosition(); p;)
        if (!AsPhrase(objects.GetNextValue(p)))
            return false;
    return true;
}

// Gives null for a plain text segment and for a structured segment of another kind, so one test
// covers both the type and the kind.
BStructSegment* AsTable(CEDOCObject* object)
{
    auto* segment = dynamic_cast<BStructSegment*>(SegmentOf(object));
    return segment && segment->GetKind() == kSegmentTable ? segment : nullptr;
}

// Either flag is enough. A phrase with no font counts as proportional.
bool IsMonospaced(const CEDOCPhrase& phrase)
{
    return phrase.font && (phrase.font->flags & (CEDOCFont::kFixedPitch | CEDOCFont::kEvenWidths));
}

// Accepts null, so the result of AsPhrase can go straight in. Spaces, empty phrases and rotated
// text are left out because they would distort letter counts and line edges.
bool IsWordPhrase(const CEDOCPhrase* phrase)
{
    return phrase && phrase->kind != CEDOCPhrase::TYPE_SPACE && phrase->text.GetLength() > 0 && phrase->angle == 0;
}

// Code listings are set in one monospaced face: nearly all of the letters.
bool SetInMonospace(const BSegment& segment)
{
    CEDOCObList phrases;
    segment.CollectObjectsByType(&phrases, nullptr, nullptr, nullptr);
    long fixed = 0, all = 0;
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(phrases.GetNextValue(p));
        if (!IsWordPhrase(phrase))
            continue;
        // Phrases are weighed by their length, so one long proportional phrase outweighs several
        // short monospaced ones.
        all += phrase->text.GetLength();
        if (IsMonospaced(*phrase))
            fixed += phrase->text.GetLength();
    }
    // Whole-number form of "at least 90 percent": 90 fixed letters of 100 pass with 900 >= 900,
    // while 89 fail with 890. A segment with no letters is not monospaced.
    return all > 0 && 10 * fixed >= 9 * all;
}

// A line of several words in a proportional face that runs from `left` to `right` is a line of
// a justified paragraph, not a row.
bool HoldsProseAcross(const CEDOCObList& objects, float left, float right)
{
    // Coordinates that are not finite are kept out because a NaN would break the ordering the sort
    // relies on. The size must be positive because it serves as the tolerance for both the base
    // line and the edges.
    std::vector<const CEDOCPhrase*> words;
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(p));
        if (IsWordPhrase(phrase) && phrase->size > 0 && std::isfinite(phrase->bottom) && std::isfinite(phrase->left) &&
            std::isfinite(phrase->right))
            words.push_back(phrase);
    }
    // The y axis points up, so descending bottoms put the highest line first. Every later word
    // then lies level with or below the first word of its group, and the difference taken below is
    // never negative.
    std::stable_sort(words.begin(), words.end(),
                     [](const CEDOCPhrase* a, const CEDOCPhrase* b) { return a->bottom > b->bottom; });
    constexpr int kFewestWords = 5;
    // Each turn takes one line of words. The first word is accepted without a test, so `end` moves
    // at least one step and the loop cannot stall.
    for (size_t first = 0; first < words.size();) {
        // The first word of the group sets the tolerance. With size 10 and a base at 700, a word
        // at 696 joins the line, while one at 695 starts the next.
        const float size = words[first]->size;
        size_t end = first;
        float lineLeft = words[first]->left, lineRight = words[first]->right;
        int count = 0, proportional = 0;
        // Raised and lowered letters sit within half a size of their line's base.
        for (; end < words.size() && (end == first || words[first]->bottom - words[end]->bottom < 0.5f * size); ++end) {
            lineLeft = std::min(lineLeft, words[end]->left);
            lineRight = std::max(lineRight, words[end]->right);
            // A phrase may hold several words of a line.
            const int inPhrase =
                CountWords(std::u16string_view(words[end]->text.GetBuffer(), words[end]->text.GetLength()));
            count += inPhrase;
            if (!IsMonospaced(*words[end]))
                proportional += inPhrase;
        }
        // Monospaced words must be in the minority: of five words three proportional ones suffice
        // (6 > 5), but three of six do not. Each edge may fall short by less than one letter size,
        // and a line that sticks out beyond `left` or `right` still passes.
        if (count >= kFewestWords && 2 * proportional > count && lineLeft - left < size && right - lineRight < size)
            return true;
        first = end;
    }
    return false;
}

// A new structured segment takes the text segment over.
BSegment* AsStructureCandidate(BTextSegment* text, int mode)
{
    // The callers drop their text pointer after this call and go on with the returned segment
    // alone.
    auto* structured = new BStructSegment(text->Record(), mode);
    structured->AbsorbTextSegment(text);
    return structured;
}

} // namespace

// Takes each text segment in turn and tries to join it with those level with it, first the
// segments still waiting and then the assigned text boxes. A join goes through only when a trial
// layout of the combined content gives lines with even gaps and, unless the page is scanned, at
// least one graphic among them.
void BWSZones::MergeSideBySideSegments(BSubpage& node, CEDOCPage& page) const
{
    const bool pageFlag = page.scanned != 0;
    CEDOCObList work;
    // The node's list is emptied and refilled with finished segments. A segment therefore sits in
    // one list at a time, and the overlap searches below can go over all the lists without meeting
    // it twice.
    work.AddTailList(node.textSegments);
    node.textSegments.RemoveAll();
    while (!work.IsEmpty()) {
        auto* s = static_cast<BTextSegment*>(work.RemoveHead());
        for (int pass = 1; pass <= 2; ++pass) {
            // The home list is emptied into `candidates`, and each rejected segment goes back to
            // it. Whatever is still in `candidates` has not yet been compared with `s` in its
            // present extent.
            CEDOCObList& home = pass == 1 ? work : node.assignedObjects;
            CEDOCObList candidates;
            candidates.AddTailList(home);
            home.RemoveAll();
            // Remembers the segments rejected since the last join, so that they can be tried again
            // once `s` has grown.
            std::vector<CEDOCObject*> aside;
            auto setAside = [&](CEDOCObject* p) {
                home.AddTail(p);
                aside.push_back(p);
            };
            while (!candidates.IsEmpty()) {
                auto* p = static_cast<BTextSegment*>(candidates.RemoveHead());
                if (!ProjectionsOverlap(*s, *p, true, 0.85f)) {
                    setAside(p);
                    continue;
                }
                // The joined rectangle may cover ground that neither segment covers alone. If a
                // structured segment lies there, the join is refused.
                CEDOCRect u = *s;
                u.UnionWith(*p);
                if (CollectOverlapping(u, node.structSegments, nullptr)) {
                    setAside(p);
                    continue;
                }
                // Companions are the other segments under the joined rectangle. `s` and `p` have
                // both been taken off their lists, so neither turns up as its own companion.
                CEDOCObList companions;
                for (const CEDOCObList* list : {&node.textSegments, &work, &candidates, &node.assignedObjects})
                    CollectOverlapping(u, *list, &companions);
                bool apart = false;
                for (ListPosition q = companions.GetHeadPosition(); q && !apart;) {
                    const BSegment* c = SegmentOf(companions.GetNextValue(q));
                    // A companion must touch one of the two segments and be level with the whole
                    // joined rectangle. A single one that fails either test stops the join.
                    if (!(SharesArea(*c, *s) || SharesArea(*c, *p)) || !ProjectionsOverlap(u, *c, true, 0.85f))
                        apart = true;
                }
                if (apart) {
                    setAside(p);
                    continue;
                }
                CEDOCObList texts, paths, images;
                s->CollectObjectsByType(&texts, &paths, &images, &texts);
                p->CollectObjectsByType(&texts, &paths, &images, &texts);
                // The companions' content takes part in the trial because it shares the same
                // lines. The companions themselves are not merged here; just `p` is, further down.
                for (ListPosition q = companions.GetHeadPosition(); q;)
                    SegmentOf(companions.GetNextValue(q))->CollectObjectsByType(&texts, &paths, &images, &texts);
                // Lines of phrases alone, with no graphic to place among them, never join.
                if (!pageFlag && paths.IsEmpty() && images.IsEmpty() && page.paths.IsEmpty() &&
                    page.images.IsEmpty() && OnlyPhrases(texts)) {
                    setAside(p);
                    continue;
                }
                // The trial area starts as the whole subpage and is cut back to the neighbours, so
                // that page graphics from beyond them are not drawn into the lines.
                CEDOCRect limit = node;
                for (const CEDOCObList* list : {&node.textSegments, &work, &candidates, &node.structSegments})
                    ClampRectToNeighbours(u, limit, *list);
                BHybridLineList lines(true);
                BuildHybridLines(texts, lines, false, false, nullptr, false, false, false, true, additions.LineJoin());
                // The page's own graphics are added to local lists for the trial. The lines built
                // here are thrown away, and the real ones are built after the join.
                paths.AddTailList(page.paths);
                images.AddTailList(page.images);
                InsertGraphicsIntoLines(lines, &paths, &images, limit);
                // A scanned page needs no graphic among its lines. On other pages at least one
                // line must hold something that is not a phrase.
                bool graphic = pageFlag;
                for (ListPosition q = lines.GetHeadPosition(); q && !graphic;) {
                    const auto* line = static_cast<const BHybridLine*>(lines.GetNextValue(q));
                    for (ListPosition m = line->objects.GetHeadPosition(); m && !graphic;)
                        graphic = !AsPhrase(line->objects.GetNextValue(m));
                }
                bool even = graphic;
                for (ListPosition q = lines.GetHeadPosition(); q && even;) {
                    const auto* line = static_cast<const BHybridLine*>(lines.GetNextValue(q));
                    // After the step above, `q` already stands on the next line, so the measure
                    // comes from the leading run of the line that follows. The last line has no
                    // follower and uses the character width of its own dominant phrase, or 0 if it
                    // has none.
                    float measure = 0;
                    if (q)
                        measure = LeadingRunWidth(static_cast<const BHybridLine*>(lines.GetAtValue(q))->objects);
                    else if (const CEDOCPhrase* dominant = FindDominantPhrase(line->objects))
                        measure = CharWidth(*dominant);
                    // Scanned pages get the wider tolerance, 1.5 instead of 1.25.
                    if (!HasEvenGapsByMeasure(line->objects, measure, 1, pageFlag, pageFlag ? 1.5f : 1.25f))
                        even = false;
                }
                if (!(graphic && even)) {
                    setAside(p);
                    continue;
                }
                // `p` is already off its list, so once its content has moved over it can be
                // deleted without leaving a stale pointer behind.
                s->MergeFrom(*p, page);
                delete p;
                // The lines of the grown segment are built inside the subpage cut back to its
                // neighbours, and the statistics follow because they must describe the new lines.
                CEDOCRect clamp = node;
                CEDOCObList neighbours;
                Concat(neighbours, {&node.textSegments, &work, &candidates, &node.assignedObjects});
                s->ClampToNeighbours(neighbours, clamp);
                s->BuildLines(page, clamp);
                s->ComputeStatistics();
                // The larger `s` may now fit segments that failed before, so they return to the
                // front of the queue. Walking backwards keeps their order: with A and B set aside,
                // B goes to the head first and then A before it. Each retry follows a join that
                // used up a segment, so the loop ends.
                for (auto it = aside.rbegin(); it != aside.rend(); ++it) {
                    RemoveFrom(home, *it);
                    candidates.AddHead(*it);
                }
                aside.clear();
            }
        }
        node.textSegments.AddTail(s);
    }
}

// Sorts the text segments three ways: empty ones are deleted, those that do not read as a plain
// paragraph move to `output` as structured segments, and the rest stay where they are.
void BWSZones::PromoteStructureCandidates(CEDOCObList& textSegments, CEDOCObList& output, const CEDOCObList* rects,
                                          float bottomLimit, CEDOCPage& page) const
{
    for (ListPosition p = textSegments.GetHeadPosition(); p;) {
        // The position is kept before the walk moves on, so the current element can be removed
        // while `p` already stands on the next one.
        const ListPosition at = p;
        auto* text = static_cast<BTextSegment*>(textSegments.GetNextValue(p));
        if (text->GetObjectCount() == 0) {
            textSegments.RemoveAt(at);
            delete text;
        } else if (IsNotPlainParagraph(*text, rects, bottomLimit, page)) {
            textSegments.RemoveAt(at);
            output.AddTail(new BStructSegment(text, mode));
        }
    }
}

// Works in three stages: text segments look for partners, then the node's existing tables are
// offered for merging, and last the structures absorb what is left around them. Structures formed
// on the way gather in `structures`, while text without a partner returns to the node. The answer
// is always true.
bool BWSZones::GroupIntoStructures(BSubpage& node, CEDOCObList& structures, CEDOCPage& page) const
{
    CEDOCObList pool, queue;
    queue.AddTailList(node.textSegments);
    node.textSegments.RemoveAll();
    Concat(pool, {&structures, &node.structSegments, &node.textSegments, &queue});
    while (!queue.IsEmpty()) {
        auto* segment = static_cast<BTextSegment*>(queue.RemoveHead());
        // Rebuilt on each turn because the previous one may have moved or deleted segments, and a
        // stale pool would hold dangling pointers.
        Concat(pool, {&structures, &node.structSegments, &node.textSegments, &queue});
        BSegment* result = FindPartner(segment, node, structures, pool, page);
        if (!result) {
            node.textSegments.AddTail(segment);
            continue;
        }
        // A merged text segment goes back to the head of the queue and looks for another partner
        // at once. A structured result is finished for this stage.
        if (dynamic_cast<BTextSegment*>(result))
            queue.AddHead(result);
        else
            structures.AddTail(result);
    }
    Concat(pool, {&structures, &node.structSegments, &node.textSegments});
    // All the tables are pulled out first and offered one by one. While a table is being tried,
    // neither it nor the tables still waiting are in the pool. One that finds no taker returns to
    // the node and can receive the tables after it.
    CEDOCObList tables;
    for (ListPosition p = node.structSegments.GetHeadPosition(); p;) {
        const ListPosition at = p;
        if (CEDOCObject* table = AsTable(node.structSegments.GetNextValue(p))) {
            node.structSegments.RemoveAt(at);
            tables.AddTail(table);
        }
    }
    while (!tables.IsEmpty()) {
        auto* table = static_cast<BStructSegment*>(tables.RemoveHead());
        Concat(pool, {&structures, &node.structSegments, &node.textSegments});
        // True means the table's content has gone into another segment, so just the empty holder
        // is left to delete.
        if (MergeTableSegment(table, node, structures, pool, page))
            delete table;
        else
            node.structSegments.AddTail(table);
    }
    AbsorbIntoStructures(node, structures, page);
    return true;
}

// Tries the partners in a fixed order: new structures, the node's structured segments, its text
// segments, then stacked text boxes. The first success wins, and the segment returned is on none
// of the lists, so the caller must file it. Null means no partner was found and `segment` stays
// with the caller.
BSegment* BWSZones::FindPartner(BTextSegment* segment, BSubpage& node, CEDOCObList& structures, CEDOCObList& pool,
                                CEDOCPage& page) const
{
    for (ListPosition p = structures.GetHeadPosition(); p;) {
        const ListPosition at = p;
        auto* q = static_cast<BStructSegment*>(structures.GetNextValue(p));
        if (TryAbsorbTextIntoStructure(segment, q, node, pool)) {
            structures.RemoveAt(at);
            return q;
        }
    }
    for (ListPosition p = node.structSegments.GetHeadPosition(); p;) {
        const ListPosition at = p;
        auto* q = static_cast<BStructSegment*>(node.structSegments.GetNextValue(p));
        if (TryAbsorbTextIntoStructure(segment, q, node, pool)) {
            node.structSegments.RemoveAt(at);
            // The structure built earlier does not know the text just absorbed, so it is released.
            // The caller then files the segment among the new structures.
            q->ReleaseStructure();
            return q;
        }
    }
    for (ListPosition p = node.textSegments.GetHeadPosition(); p;) {
        const ListPosition at = p;
        auto* other = static_cast<BTextSegment*>(node.textSegments.GetNextValue(p));
        // A successful merge deletes `other`, so it must be off the list before the attempt.
        node.textSegments.RemoveAt(at);
        if (BSegment* merged = TryMergeTextSegments(segment, other, node, structures, node.textSegments, page))
            return merged;
        // After a failed attempt `other` goes back to its old place: before the next element, or
        // at the tail if it was the last. The order of the node's segments is thus unchanged.
        if (p)
            node.textSegments.InsertBefore(p, other);
        else
            node.textSegments.AddTail(other);
    }
    // Text boxes stacked beside the segment: two boxes overlapping each other and the segment
    // vertically are read as one block with it.
    for (ListPosition p = node.assignedObjects.GetHeadPosition(); p;) {
        const ListPosition at = p;
        auto* box = static_cast<BTextSegment*>(node.assignedObjects.GetNextValue(p));
        // A box beside nothing is skipped; it must share some height with the segment before a
        // second box is looked for.
        if (!ProjectionsOverlap(*box, *segment, true, -1))
            continue;
        bool stacked = false;
        // Just the boxes after this one are searched. Earlier boxes have had their own turn and
        // were already compared with this one.
        for (ListPosition q = p; q && !stacked;) {
            const CEDOCConstruct* c = AsConstruct(node.assignedObjects.GetNextValue(q));
            stacked = ProjectionsOverlap(*c, *box, true, -1) && ProjectionsOverlap(*c, *segment, true, -1);
        }
        if (!stacked)
            continue;
        // This may remove the element `p` stands on. That does no harm, because both ways out of
        // the block below leave the method and `p` is not used again.
        for (ListPosition q = p; q;) {
            const ListPosition cAt = q;
            auto* c = static_cast<BTextSegment*>(node.assignedObjects.GetNextValue(q));
            if (ProjectionsOverlap(*c, *box, true, -1) && ProjectionsOverlap(*c, *segment, true, -1)) {
                node.assignedObjects.RemoveAt(cAt);
                segment->MergeFrom(*c, page);
                delete c;
            }
        }
        node.assignedObjects.RemoveAt(at);
        segment->MergeFrom(*box, page);
        delete box;
        // The lines are built once, after all the boxes are in, and the test that follows then
        // judges the block as a whole.
        segment->BuildLines(page, *segment);
        if (IsNotPlainParagraph(*segment, nullptr, node.bottom, page))
            return AsStructureCandidate(segment, mode);
        return segment;
    }
    return nullptr;
}

// On success `other` is deleted, so the caller must have taken it off its list. The result is
// `segment` itself, or a structured segment in its place if the merged text no longer reads as a
// paragraph. Null leaves both segments as they were.
BSegment* BWSZones::TryMergeTextSegments(BTextSegment* segment, BTextSegment* other, BSubpage& node,
                                         CEDOCObList& /*structures*/, CEDOCObList& /*textSegments*/,
                                         CEDOCPage& page) const
{
    CEDOCRect u = *segment;
    u.UnionWith(*other);
    // Segments that already share area are merged without further tests. The others must be level
    // with each other, and no structured segment may lie between them.
    if (!SharesArea(*segment, *other)) {
        for (ListPosition p = node.structSegments.GetHeadPosition(); p;) {
            const BSegment* s = SegmentOf(node.structSegments.GetNextValue(p));
            // A table under the joined rectangle does not block the merge; a structured segment of
            // another kind does.
            if (SharesArea(*s, u) && s->GetKind() != kSegmentTable)
                return nullptr;
        }
        if (!ProjectionsOverlap(*segment, *other, true, 0.2f))
            return nullptr;
    }
    segment->MergeFrom(*other, page);
    delete other;
    segment->BuildLines(page, *segment);
    if (IsNotPlainParagraph(*segment, nullptr, node.bottom, page))
        return AsStructureCandidate(segment, mode);
    return segment;
}

// Lets each structure grow in turn until a full round adds nothing more. A structure can take text
// from the node, structured segments from the node, and structures that had their turn before it.
// Those still in the queue are not taken, but they may later absorb this one.
void BWSZones::AbsorbIntoStructures(BSubpage& node, CEDOCObList& structures, CEDOCPage& page) const
{
    CEDOCObList queue, pool;
    queue.AddTailList(structures);
    structures.RemoveAll();
    while (!queue.IsEmpty()) {
        auto* q = static_cast<BStructSegment*>(queue.RemoveHead());
        // While it grows, the structure is on none of the lists, so it has to be added to the pool
        // separately.
        CEDOCObList self;
        self.AddTail(q);
        Concat(pool, {&structures, &node.structSegments, &node.textSegments, &queue, &self});
        // Each addition enlarges `q` and can bring a segment within reach that was refused
        // earlier, hence the repeated rounds. Every further round needs at least one absorbed
        // segment, so the loop ends.
        for (bool changed = true; changed;) {
            changed = false;
            for (ListPosition p = node.textSegments.GetHeadPosition(); p;) {
                const ListPosition at = p;
                auto* text = static_cast<BTextSegment*>(node.textSegments.GetNextValue(p));
                if (TryAbsorbTextIntoStructure(text, q, node, pool)) {
                    node.textSegments.RemoveAt(at);
                    changed = true;
                    Concat(pool, {&structures, &node.structSegments, &node.textSegments, &queue, &self});
                }
            }
            for (CEDOCObList* list : {&node.structSegments, &structures})
                for (ListPosition p = list->GetHeadPosition(); p;) {
                    const ListPosition at = p;
                    auto* giver = static_cast<BStructSegment*>(list->GetNextValue(p));
                    if (giver == q || !TryMergeStructSegments(giver, q, node, pool, page))
                        continue;
                    list->RemoveAt(at);
                    // The giver leaves its list before it is deleted, and the pool is rebuilt
                    // straight after because it still holds the old pointer.
                    delete giver;
                    changed = true;
                    Concat(pool, {&structures, &node.structSegments, &node.textSegments, &queue, &self});
                }
        }
        structures.AddTail(q);
    }
}

// Extends each unframed table, or segment of undecided kind, over its neighbours, first downwards
// and then upwards. Each step finds the nearest segment, gathers what belongs with it, asks
// TryExtendTable, and moves the content into the table's lines. Tells whether any table has grown.
bool BWSZones::ExtendTables(CEDOCObList& structSegments, CEDOCObList& textSegments, CEDOCObList& assigned,
                            const CEDOCRect& region, const CEDOCObList& graphicLines, CEDOCObList& rulePaths,
                            bool /*unused*/, CEDOCPage& page) const
{
    bool grown = false;
    // The walk goes over a copy because the list loses elements as tables swallow each other.
    std::vector<BStructSegment*> tables;
    for (ListPosition p = structSegments.GetHeadPosition(); p;)
        tables.push_back(static_cast<BStructSegment*>(structSegments.GetNextValue(p)));
    for (BStructSegment* t : tables) {
        // The search by pointer must come first: an earlier table may have taken this one and
        // deleted it, and then `t` must not be dereferenced.
        if (!structSegments.Find(t) || !t->structure || t->framedTable)
            continue;
        const int kind = t->GetKind();
        if (kind != kSegmentTable && kind != kSegmentNothing)
            continue;
        // Set while the lines hold more than the built structure shows. Rebuilding is put off
        // until the structure is needed, so several extensions can share one build.
        bool rebuild = false;
        int direction = 3;
        while (direction) {
            // 3 looks below the table, 2 above it, and 0 ends the loop. A successful step keeps
            // the direction, so the table goes on growing the same way until something stops it.
            const int next = direction == 3 ? 2 : 0;
            CEDOCObList pool;
            Concat(pool, {&textSegments, &assigned, &structSegments});
            // Narrows the region to the free strip beside the table. For a table from 100 to 300,
            // a level neighbour starting at 350 sets the right edge to 350, and one ending at 80
            // sets the left edge to 80.
            CEDOCRect working = region;
            for (ListPosition p = pool.GetHeadPosition(); p;) {
                const CEDOCConstruct* s = AsConstruct(pool.GetNextValue(p));
                if (s == t || !ProjectionsOverlap(*s, *t, true, -1))
                    continue;
                if (s->left >= t->right && s->left < working.right)
                    working.right = s->left;
                if (s->right <= t->left && s->right > working.left)
                    working.left = s->right;
            }
            BSegment* nearest = TakeNearestSegment(*t, pool, direction);
            if (!nearest) {
                direction = next;
                continue;
            }
            // The row gap read next comes from the built structure, so lines added in the last
            // step have to be built in first.
            if (rebuild) {
                t->BuildTable(false, nullptr, page);
                rebuild = false;
            }
            const auto* table = dynamic_cast<const BTable*>(t->structure);
            const float rowReach = table ? 1.5f * table->GetMaxRowGap() : 0;
            // The reach is one and a half times the largest row gap, but at least 40: a row gap of
            // 20 gives 30 and so 40, while one of 36 gives 54.
            const float reach = rowReach > 40 ? rowReach : 40;
            // The empty height between the two, whichever is on top. A table with its bottom at
            // 400 over a segment with its top at 380 gives 20, and overlapping ones give a
            // negative value that always passes the reach test.
            const float gap = std::max(t->bottom, nearest->bottom) - std::min(t->top, nearest->top);
            if (gap > reach) {
                direction = next;
                continue;
            }
            CEDOCObList collected;
            collected.AddTail(nearest);
            CEDOCRect grownRect = *t;
            grownRect.UnionWith(*nearest);
            bool cancelled = false;
            for (ListPosition p = pool.GetHeadPosition(); p;) {
                const ListPosition at = p;
                BSegment* s = SegmentOf(pool.GetNextValue(p));
                if (s == t)
                    continue;
                const auto* structured = dynamic_cast<const BStructSegment*>(s);
                if (structured && structured->graphicRegion && structured->GetKind() == kSegmentGraphic) {
                    cancelled = true;
                    continue;
                }
                // The band runs three quarters of the gap past the nearest segment, so that
                // content following closely behind it is judged together with it.
                CEDOCRect band = grownRect;
                if (direction == 3)
                    band.bottom = nearest->bottom - 0.75f * gap;
                else
                    band.top = nearest->top + 0.75f * gap;
                if (!SharesArea(*s, band))
                    continue;
                // Text found just beyond the joined rectangle may come along, but a structured
                // segment there calls off this direction.
                if (!SharesArea(*s, grownRect) && s->GetKind() != kSegmentText)
                    cancelled = true;
                collected.AddTail(s);
                pool.RemoveAt(at);
                grownRect.UnionWith(*s);
                // The rectangle has grown and may now touch segments already passed over, so the
                // scan starts again. Each restart has taken one element from the pool, so it comes
                // to an end.
                p = pool.GetHeadPosition();
            }
            if (cancelled) {
                direction = next;
                continue;
            }
            // A lone text segment is accepted only with clear space behind it. With its bottom at
            // 300 and a gap of 20, the strip from 300 down to 285 must be empty.
            if (collected.GetCount() == 1 && nearest->GetKind() == kSegmentText) {
                CEDOCRect beyond(grownRect.left, nearest->bottom, grownRect.right, nearest->bottom - 0.75f * gap);
                if (direction == 2)
                    beyond = CEDOCRect(grownRect.left, nearest->top + 0.75f * gap, grownRect.right, nearest->top);
                CEDOCObList others;
                for (ListPosition p = pool.GetHeadPosition(); p;) {
                    CEDOCObject* s = pool.GetNextValue(p);
                    if (s != t)
                        others.AddTail(s);
                }
                if (CollectOverlapping(beyond, others, nullptr)) {
                    direction = next;
                    continue;
                }
            }
            CEDOCRect merged = *t;
            UnionObjectRects(merged, collected);
            // The free strip is cut back further to the neighbours, and the graphics for the new
            // lines are later looked for inside it.
            CEDOCRect clamped = working;
            ClampRectToNeighbours(merged, clamped, structSegments);
            ClampRectToNeighbours(merged, clamped, textSegments);
            if (!TryExtendTable(*t, collected, working, graphicLines, rebuild, page, &clamped)) {
                direction = next;
                continue;
            }
            // Segments are taken by area rather than from `collected`, so whatever lies under the
            // merged rectangle goes into the table and nothing is left overlapping it.
            CEDOCObList taken;
            for (CEDOCObList* list : {&structSegments, &textSegments, &assigned})
                for (ListPosition p = list->GetHeadPosition(); p;) {
                    const ListPosition at = p;
                    CEDOCObject* s = list->GetNextValue(p);
                    if (s != t && SharesArea(*AsConstruct(s), merged)) {
                        list->RemoveAt(at);
                        taken.AddTail(s);
                    }
                }
            auto* single = taken.GetCount() == 1 ? AsTable(taken.GetHead()) : nullptr;
            if (single && !single->lines.IsEmpty()) {
                // With the y axis pointing up, a higher top means that `t` stands above, so the
                // other table's lines follow its own. Otherwise they go in front.
                const bool after = t->top > single->top;
                CEDOCObList moved;
                moved.AddTailList(single->lines);
                // The other table is deleted below, so its lines must leave its list first; from
                // here on they belong to `t`.
                single->lines.RemoveAll();
                single->ReleaseStructure();
                if (after)
                    t->lines.AddTailList(moved);
                else
                    t->lines.AddHeadList(moved);
            } else {
                // In all other cases the segments are taken apart into their objects, laid out as
                // new lines and sorted in among the table's lines by height.
                CEDOCObList work;
                for (ListPosition p = taken.GetHeadPosition(); p;) {
                    BSegment* s = SegmentOf(taken.GetNextValue(p));
                    s->TakeObjectsBack(work, page);
                }
                BHybridLineList lines(false);
                int leaders = 0;
                BuildHybridLines(work, lines, mode != 2, true, &leaders, false, false, false, false,
                                 additions.LineJoin());
                InsertGraphicsIntoLines(lines, nullptr, nullptr, clamped);
                if (leaders > 1)
                    t->hasLeaders = 1;
                t->InsertLinesByHeight(lines);
            }
            // Deleting has to wait until here, after the lines or objects have been moved out. The
            // rectangle of each segment is read just before it goes.
            while (!taken.IsEmpty()) {
                BSegment* s = SegmentOf(taken.RemoveHead());
                t->UnionWith(*s);
                delete s;
            }
            rebuild = true;
            grown = true;
        }
        // The last build receives the rule paths; the builds in between pass null for them.
        if (rebuild)
            t->BuildTable(false, &rulePaths, page);
    }
    return grown;
}

// Decides whether `t` may take in the collected segments and answers with `t` itself for yes or
// null for no. It moves no content; the caller does that. `rebuild` is a reference because a build
// done here must not be repeated by the caller.
BStructSegment* BWSZones::TryExtendTable(BStructSegment& t, const CEDOCObList& collected, const CEDOCRect& region,
                                         const CEDOCObList& graphicLines, bool& rebuild, CEDOCPage& page,
                                         const CEDOCRect* /*clampedRegion*/) const
{
    if (collected.IsEmpty())
        return nullptr;
    // Brings the structure up to date on first use, so answers that do not need the columns or
    // rows cost no build. Gives null if the structure is not a table.
    auto tableOf = [&]() -> BTable* {
        if (rebuild) {
            t.BuildTable(false, nullptr, page);
            rebuild = false;
        }
        return dynamic_cast<BTable*>(t.structure);
    };
    const bool single = collected.GetCount() == 1;
    CEDOCObList candidates;
    CEDOCRect candidateRect;
    bool ask = false;
    for (ListPosition p = collected.GetHeadPosition(); p;) {
        const BSegment* f = SegmentOf(collected.GetNextValue(p));
        const int kind = f->GetKind();
        const float gap = std::max(f->bottom, t.bottom) - std::min(f->top, t.top);
        if (single) {
            const BTable* table = tableOf();
            if (table && (table->GetColumnCount() == 2 || table->GetColumnCount() == 3)) {
                const auto* second = table->NextColumn(static_cast<const BColumn*>(table->columns.GetHead()));
                // A lone segment that starts at the second column of a two- or three-column table
                // is taken as a continued cell without further tests. With the column at 210, a
                // left edge at 210.6 is accepted and one at 211 is not.
                if (second && std::fabs(second->GetLeft() - f->left) < 1.0f)
                    return &t;
            }
        }
        f->CollectObjectsByType(&candidates, nullptr, nullptr, &candidates);
        if (candidateRect.IsEmpty())
            candidateRect = *f;
        else
            candidateRect.UnionWith(*f);
        // Refuses segments that look like running text. In a region 400 wide, anything wider than
        // 300 fails, and so does a lone segment starting less than 40 right of the table's edge
        // and reaching past the first column.
        auto widthTests = [&]() {
            if (f->Width() > 0.75f * region.Width())
                return false;
            if (single && f->left - t.left < 0.1f * region.Width()) {
                const BTable* table = tableOf();
                if (table && table->GetColumnCount() > 0 &&
                    f->right > static_cast<const BColumn*>(table->columns.GetHead())->GetRight())
                    return false;
            }
            return true;
        };
        const auto* structured = dynamic_cast<const BStructSegment*>(f);
        if (kind == kSegmentTable) {
            // Setting `ask` skips the row tests at the end, though a later segment or the prose
            // test can still refuse. An unframed table, or one at most 5 away, gets it directly; a
            // framed one further off must pass the width tests first.
            if ((structured && !structured->framedTable) || gap <= 5.0f)
                ask = true;
            else if (!widthTests())
                return nullptr;
            else
                ask = true;
        } else if (kind == kSegmentList) {
            if (!widthTests())
                return nullptr;
        } else if (kind == kSegmentGraphic && structured && structured->graphicRegion) {
            return nullptr;
        }
        // A graphic line crossing the segment counts as a sign of a table, and the row tests are
        // skipped then too.
        for (ListPosition q = graphicLines.GetHeadPosition(); q;)
            if (SharesArea(*f, *AsConstruct(graphicLines.GetNextValue(q))))
                ask = true;
    }
    // A listing grows over the code around it, never over the paragraph that introduces it.
    if (SetInMonospace(t)) {
        // The edges are those of the table and the candidates together, so a line counts as prose
        // only if it fills the full joint width. This comes before the check of `ask` and so
        // overrules it.
        CEDOCRect across = t;
        across.UnionWith(candidateRect);
        if (HoldsProseAcross(candidates, across.left, across.right))
            return nullptr;
    }
    if (ask)
        return &t;

    BTable* table = tableOf();
    if (!table || table->rows.IsEmpty())
        return nullptr;
    // From here on the rows decide. The candidates must lie no further off than the table is high:
    // a table 100 high refuses candidates 120 away.
    const bool below = t.top > candidateRect.top;
    int side;
    const BRow* edge;
    // The rows are ordered from the one nearest the candidates outwards, which means reversing
    // them when the candidates lie below.
    std::vector<const BRow*> order;
    for (ListPosition p = table->rows.GetHeadPosition(); p;)
        order.push_back(static_cast<const BRow*>(table->rows.GetNextValue(p)));
    if (below) {
        if (t.bottom - candidateRect.top > t.Height())
            return nullptr;
        side = 3;
        edge = order.back();
        std::reverse(order.begin(), order.end());
    } else {
        if (candidateRect.bottom - t.top > t.Height())
            return nullptr;
        side = 2;
        edge = order.front();
    }
    // The nearest row that fits the table serves as the model for the column gaps. It need not be
    // the edge row, which is used for the cell alignment.
    const BRow* fitting = nullptr;
    for (const BRow* row : order)
        if (RowFitsTable(t, *row)) {
            fitting = row;
            break;
        }
    if (!fitting)
        return nullptr;
    MarkEdgeRow(t, side);
    // The fewer pieces the candidates fall into, the more proof is asked. Three or more need just
    // the column gaps, two or fewer must also align with the cells of the edge row, and a single
    // piece below the table must share its font as well.
    int pieces = 0;
    if (!FollowsColumnGaps(*fitting, candidates, pieces))
        return nullptr;
    if (pieces <= 2 && !FollowsCellAlignment(*edge, candidates))
        return nullptr;
    if (pieces <= 1 && side == 3 && !SharesFont(t, candidates))
        return nullptr;
    return &t;
}

// Resolves the node's structured segments again and turns those answered with 1 back into text
// segments. Such text joins the node's list at once, so the segments resolved after it already see
// it as a neighbour. The answer is always true.
bool BWSZones::ReresolveStructures(BSubpage& node, const CEDOCObList& /*graphicLines*/, CEDOCObList& rulePaths,
                                   CEDOCPage& page) const
{
    for (ListPosition p = node.structSegments.GetHeadPosition(); p;) {
        auto* segment = static_cast<BStructSegment*>(node.structSegments.GetNextValue(p));
        const int answer = segment->ResolveStructure(node.textSegments, node.structSegments, node, &rulePaths, page, keywords);
        // Resolving may append pieces to the list: walk on from the segment's own place.
        ListPosition at = node.structSegments.Find(segment);
        // If the segment is no longer on the list, `at` and `p` are both null, and the walk ends
        // after this turn.
        p = at;
        if (p)
            node.structSegments.GetNext(p);
        if (answer != 1 || !at)
            continue;
        // The segment leaves the list before the neighbours are gathered, so it is not counted as
        // an obstacle to its own conversion.
        node.structSegments.RemoveAt(at);
        CEDOCObList work;
        Concat(work, {&node.textSegments, &node.structSegments});
        BTextSegment* text = segment->ConvertToTextSegment(page, work, node);
        if (text->lines.GetCount() == 1) {
            // A single line never counts as prose.
            text->otherArea += text->paragraphArea;
            // Cleared after being added to the other area, so the sum of the two stays the same.
            text->paragraphArea = 0;
        }
        delete segment;
        node.textSegments.AddTail(text);
    }
    return true;
}

// Runs the same ordering and joining as a leaf in FinishSubpageTree, but hands the finished
// segments to `output` and lets the caller name obstacles.
void BWSZones::FinishSegments(BSubpage& node, CEDOCObList& output, CEDOCPage& page, const CEDOCObList* obstacles,
                              const CEDOCRect* band) const
{
    OrderSegments(node, true);
    JoinTextSegments(node, true, page);
    FinishLeafSegmentsInto(output, node, page, true, obstacles, band);
}

// Finishes the leaves of the tree from first to last. Each child is handed the line-number band of
// the sibling directly before it, and the first child gets none. A band passed to a node with
// children is not handed down.
void BWSZones::FinishSubpageTree(BSubpage& node, CEDOCPage& page, int unused, const CEDOCRect* band) const
{
    if (node.children.IsEmpty()) {
        OrderSegments(node, true);
        JoinTextSegments(node, true, page);
        FinishLeafSegments(node, page, unused, band);
        return;
    }
    CEDOCRect previous;
    bool hasPrevious = false;
    for (ListPosition p = node.children.GetHeadPosition(); p;) {
        auto* child = static_cast<BSubpage*>(node.children.GetNextValue(p));
        CEDOCRect own;
        // The band is read before the child is finished, because finishing works on the very
        // segments it is read from. Only a leaf can supply one.
        const bool hasOwn = child->children.IsEmpty() && LineNumberBand(*child, own);
        FinishSubpageTree(*child, page, unused, hasPrevious ? &previous : nullptr);
        // The band reaches just the next sibling. If A has one and B has none, B receives A's band
        // and C receives null.
        previous = own;
        hasPrevious = hasOwn;
    }
}

// Fills the given segments with the objects they cover, then builds the zones row by row. Returns
// 1 when all the rows succeed; otherwise the first differing result is passed on and the later
// rows stay unbuilt.
int BWSZones::FillGivenZones(CEDOCObList& rows, CEDOCObList& segments, CEDOCObList& objects, CEDOCPage& page,
                             const CEDOCObList& graphicLines) const
{
    AssignObjectsToTextRects(objects, segments, 1);
    // Segments that received nothing are dropped first, so the loop below does not build lines for
    // them.
    PruneEmptySegments(segments);
    for (ListPosition p = segments.GetHeadPosition(); p;) {
        auto* segment = static_cast<BTextSegment*>(segments.GetNextValue(p));
        segment->BuildLines(page, *segment);
        segment->ComputeAlignmentFlags();
        segment->ownsObjects = 1;
        // Graphics that were placed into the lines go back to the page's lists, so that the zones
        // built later can still find them there.
        for (ListPosition q = segment->lines.GetHeadPosition(); q;) {
            CEDOCObList paths, images;
            static_cast<BHybridLine*>(segment->lines.GetNextValue(q))->TakeGraphics(paths, images);
            page.paths.AddTailList(paths);
            page.images.AddTailList(images);
        }
    }
    CEDOCRect band = page.pageRect;
    band.Normalize();
    const float pageBottom = band.bottom;
    for (ListPosition p = rows.GetHeadPosition(); p;) {
        auto* row = static_cast<GivenZoneRow*>(rows.GetNextValue(p));
        // The band ends at the top of the next row, whose rectangle has not been recomputed yet,
        // or at the page bottom for the last row.
        band.bottom = p ? static_cast<const GivenZoneRow*>(rows.GetAtValue(p))->rect.top : pageBottom;
        const int result = ProcessGivenZones(*row, objects, page, graphicLines, band);
        if (result != 1)
            return result;
        // The next band starts at the bottom of this row as ProcessGivenZones has just recomputed
        // it, so this line must follow the call.
        band.top = row->rect.bottom;
    }
    return 1;
}

// Builds the zones of one row in order and recomputes the row's rectangle from them. A result
// other than 1 stops at once, and the rectangle then covers just the zones finished before it.
int BWSZones::ProcessGivenZones(GivenZoneRow& row, CEDOCObList& objects, CEDOCPage& page,
                                const CEDOCObList& /*graphicLines*/, const CEDOCRect& band) const
{
    // The band between the neighbouring zones is not needed to build a zone: each zone takes
    // only the objects its own rectangle covers.
    (void)band;
    row.rect.SetEmpty();
    bool first = true;
    for (ListPosition p = row.zones.GetHeadPosition(); p;) {
        auto* zone = static_cast<GivenZone*>(row.zones.GetNextValue(p));
        const int result = BuildGivenZoneSegments(*zone, objects, page);
        if (result != 1)
            return result;
        // The first zone is assigned rather than united, so the emptied rectangle has no influence
        // on the result. The zone's rectangle is read after its segments are built.
        if (first)
            row.rect = zone->rect;
        else
            row.rect.UnionWith(zone->rect);
        first = false;
    }
    return 1;
}

// Visits each zone of each row and lets all of them work on the same `limit` and `sides`, so the
// result gathers the effect of all the zones. An empty list of rows leaves both unchanged.
void BWSZones::ForEachGivenZoneBounds(const CEDOCObList& rows, const CEDOCRect& zone, CEDOCRect& limit,
                                      int& sides) const
{
    for (ListPosition p = rows.GetHeadPosition(); p;) {
        const auto* row = static_cast<const GivenZoneRow*>(rows.GetNextValue(p));
        for (ListPosition q = row->zones.GetHeadPosition(); q;) {
            const auto* record = static_cast<const GivenZone*>(row->zones.GetNextValue(q));
            // The records are read as const here, so the call gets a list of its own, and the
            // zone's list keeps its elements and their order.
            CEDOCObList copy;
            copy.AddTailList(record->segments);
            ComputeFrameLimits(copy, record->rect, limit, zone, sides);
        }
    }
}

// Works like ForEachGivenZoneBounds, but each zone clips the one `range` at `x`, and each clip
// starts from what the zones before it have left.
void BWSZones::ForEachGivenZoneTrim(const CEDOCObList& rows, CEDOCRect& range, float x) const
{
    for (ListPosition p = rows.GetHeadPosition(); p;) {
        const auto* row = static_cast<const GivenZoneRow*>(rows.GetNextValue(p));
        for (ListPosition q = row->zones.GetHeadPosition(); q;) {
            const auto* record = static_cast<const GivenZone*>(row->zones.GetNextValue(q));
            CEDOCObList copy;
            copy.AddTailList(record->segments);
            ClipRangeInFrame(copy, record->rect, range, x);
        }
    }
}
