/*
 * Holds a block of a page as hybrid lines and tries to read those lines as a table or a list.
 * BuildLinesFromObjects groups loose objects into lines, BuildTable or BuildList lays a structure
 * over them, and ResolveStructure may cut the lines below a table off into a segment of their own.
 * Until Finalise, the segment owns the lines and a list merely shares them; afterwards the
 * structure owns its content and the segment's line list is empty. Readers therefore go through
 * ObjectLines, which picks whichever holder is current. A structure is deleted before the lines it
 * was read from.
 */
#include "engine/layout/segments/BStructSegment.h"

#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/lines/LineGraphics.h"
#include "engine/layout/lists/BList.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/segments/BZoneDetect.h"
#include "engine/layout/segments/PageAnalysisRecord.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <cmath>

namespace {

// Whether most of the lines' text is set at a skew of a degree or more: lines levelled from a
// turned page, each climbing across its neighbours' heights.
bool SetAtASkew(const CEDOCObList& lines)
{
    // Phrases are weighed by character count, so one long level line outweighs several short
    // skewed ones.
    int skewed = 0, all = 0;
    for (ListPosition p = lines.GetHeadPosition(); p;) {
        const auto* line = static_cast<const BHybridLine*>(lines.GetNextValue(p));
        for (ListPosition q = line->objects.GetHeadPosition(); q;) {
            const CEDOCPhrase* phrase = AsPhrase(line->objects.GetNextValue(q));
            if (!phrase)
                continue;
            // The angle is folded to within 45 degrees of the nearest quarter turn, so text turned
            // by exactly 90 counts as level. For example 359 leaves 89, which becomes -1 and
            // counts as skewed, while 90.5 becomes 0.5 and does not.
            float angle = std::fmod(phrase->angle, 90.0f);
            angle = angle > 45 ? angle - 90 : angle < -45 ? angle + 90 : angle;
            all += phrase->text.GetLength();
            if (std::fabs(angle) >= 1.0f)
                skewed += phrase->text.GetLength();
        }
    }
    // More than half is needed: 50 skewed characters out of 100 give false, 51 give true. Lines
    // without text are never skewed.
    return all > 0 && 2 * skewed > all;
}

const BLineBase* LineBaseOf(const CEDOCObject* object)
{
    // The cast is unchecked, so it may be used only on entries of line or row lists.
    return static_cast<const BLineBase*>(object);
}

// Sum of the positive vertical overlaps with [bottom, top] of the vertical rules lying
// strictly between left and right; boxes (kind 2) count by their edges when `boxes` is set.
float RuleCoverage(const CEDOCObList& paths, float left, float right, float top, float bottom, bool boxes)
{
    // Overlaps are added up, not merged: two rules side by side, each 30 high, yield 60. A box
    // counts once even when both its edges lie inside.
    float sum = 0;
    for (ListPosition p = paths.GetHeadPosition(); p;) {
        const CEDOCObject* object = paths.GetNextValue(p);
        if (ObjectType(object) != 5)
            continue;
        const auto* path = dynamic_cast<const CEDOCPath*>(object);
        if (!path)
            continue;
        bool counts = false;
        // Both ends must lie strictly inside, so a rule drawn exactly on the left or right limit,
        // such as an outer frame, is not counted.
        if (path->IsVerticalLine())
            counts = path->x1 > left && path->x1 < right && path->x2 > left && path->x2 < right;
        else if (boxes && path->kind == 2)
            counts = (path->left > left && path->left < right) || (path->right > left && path->right < right);
        if (!counts)
            continue;
        // y grows upwards, so the shared stretch runs from the higher bottom to the lower top and
        // comes out negative when the two do not meet.
        const float overlap = std::min(top, path->top) - std::max(bottom, path->bottom);
        if (overlap > 0)
            sum += overlap;
    }
    return sum;
}

} // namespace

BStructSegment::BStructSegment(PageAnalysisRecord& record, int segmentMode) : BSegment(record), mode(segmentMode)
{
}

// Takes over the text segment: its lines are moved here and it is then deleted, so the caller's
// pointer is dead afterwards.
BStructSegment::BStructSegment(BTextSegment* textSegment, int segmentMode)
    : BSegment(textSegment->Record()), mode(segmentMode)
{
    CEDOCRect::CopyFrom(*textSegment);
    InsertLinesByHeight(textSegment->lines);
    delete textSegment;
}

BStructSegment::~BStructSegment()
{
    // The structure goes first because a list puts its markers back into lines that must still
    // exist at that point.
    DeleteStructure();
    DeleteLines();
    // Before Finalise the graphics are only borrowed pointers, copied from lists that others still
    // hold; ownership starts with the finalised flag.
    if (finalised)
        while (!graphics.IsEmpty())
            delete graphics.RemoveHead();
}

// Markers that a list took out of its lines are put back before it is deleted; otherwise the
// surviving lines would lack them. The pointer is nulled so that repeated calls do nothing.
void BStructSegment::DeleteStructure()
{
    if (!structure)
        return;
    if (auto* list = dynamic_cast<BList*>(structure))
        list->RestoreLineMarkers();
    delete structure;
    structure = nullptr;
}

void BStructSegment::DeleteLines()
{
    while (!lines.IsEmpty())
        delete lines.RemoveHead();
}

void BStructSegment::ReleaseStructure()
{
    DeleteStructure();
}

// Never returns null. The segment's own lines win while there are any; once they are gone, a list
// answers with its lines and a table with its rows. The last cast relies on a structure being one
// of these two.
const CEDOCObList* BStructSegment::ObjectLines() const
{
    if (!lines.IsEmpty() || !structure)
        return &lines;
    if (auto* list = dynamic_cast<const BList*>(structure))
        return &list->lines;
    return &static_cast<const BTable*>(structure)->rows;
}

// Walks the same objects as CollectObjectsByType without building result lists for the caller.
// `types` is a bit mask with one bit per object type.
template <class Visit>
void BStructSegment::VisitObjects(unsigned types, Visit&& visit) const
{
    const bool phrases = types & (1u << kTypePhrase);
    const CEDOCObList* source = ObjectLines();
    // True only when the entries are table rows. Rows are asked through ListObjects and yield
    // nothing but phrases, so paths, images and fields are not visited there.
    const bool rows = source != &lines && dynamic_cast<const BTable*>(structure);
    for (ListPosition p = source->GetHeadPosition(); p;) {
        const BLineBase* line = LineBaseOf(source->GetNextValue(p));
        if (rows) {
            if (phrases) {
                CEDOCObList objects;
                line->ListObjects(objects);
                for (ListPosition q = objects.GetHeadPosition(); q;)
                    if (const CEDOCObject* object = objects.GetNextValue(q); AsPhrase(object))
                        visit(object);
            }
        } else {
            for (ListPosition q = line->objects.GetHeadPosition(); q;) {
                const CEDOCObject* object = line->objects.GetNextValue(q);
                const int type = ObjectType(object);
                // The type is compared with the four known values before it is used as a shift
                // count, since shifting by a negative or too large number is undefined.
                if ((type == kTypePhrase || type == kTypePath || type == kTypeImage || type == kTypeFormField) &&
                    (types & (1u << type)))
                    visit(object);
            }
        }
        // Leaders are kept apart from a line's objects but count as phrases, so they are visited
        // without a type check of their own.
        if (phrases)
            for (ListPosition q = line->leaders.GetHeadPosition(); q;)
                visit(line->leaders.GetNextValue(q));
    }
}

// Only pointers are copied and the lines keep their objects; use TakeObjectsByType to empty them.
// For table rows the path, image and field lists stay as they were.
void BStructSegment::CollectObjectsByType(CEDOCObList* phrases, CEDOCObList* paths, CEDOCObList* images,
                                          CEDOCObList* fields) const
{
    const CEDOCObList* source = ObjectLines();
    const bool rows = source != &lines && dynamic_cast<const BTable*>(structure);
    for (ListPosition p = source->GetHeadPosition(); p;) {
        const BLineBase* line = LineBaseOf(source->GetNextValue(p));
        if (rows) {
            CEDOCObList objects;
            line->ListObjects(objects);
            for (ListPosition q = objects.GetHeadPosition(); q;) {
                CEDOCObject* object = objects.GetNextValue(q);
                if (phrases && AsPhrase(object))
                    phrases->AddTail(object);
            }
        } else {
            line->CollectObjectsByType(phrases, paths, images, fields);
        }
        if (phrases)
            phrases->AddTailList(line->leaders);
    }
}

// Empties whichever holder is current. On return the segment has neither lines nor structure, but
// its rectangle and graphics are untouched; SplitAtY builds on exactly that state.
void BStructSegment::TakeObjectsByType(CEDOCObList& phrases, CEDOCObList& paths, CEDOCObList& images,
                                       CEDOCObList& fields)
{
    if (!lines.IsEmpty() || !structure) {
        // Before the segment is finalised a list shares the segment's lines: its markers go
        // back into them, and it lets go of them before they are deleted here.
        if (auto* list = dynamic_cast<BList*>(structure)) {
            list->RestoreLineMarkers();
            if (!list->ownContent)
                list->lines.RemoveAll();
        }
        while (!lines.IsEmpty()) {
            BHybridLine* line = LineOf(lines.RemoveHead());
            // Leaders are handed out as phrases and cleared from the line first, so that the line
            // deleted below no longer lists them.
            phrases.AddTailList(line->leaders);
            line->leaders.RemoveAll();
            line->TakeObjectsByType(phrases, paths, images, fields);
            delete line;
        }
    } else if (auto* list = dynamic_cast<BList*>(structure)) {
        list->RestoreLineMarkers();
        for (ListPosition p = list->lines.GetHeadPosition(); p;) {
            BHybridLine* line = LineOf(list->lines.GetNextValue(p));
            phrases.AddTailList(line->leaders);
            line->leaders.RemoveAll();
            line->TakeObjectsByType(phrases, paths, images, fields);
        }
        // The lines themselves belong to the list once it owns its content; it must no longer
        // delete the objects just handed out.
        list->final = 0;
    } else {
        // Table rows hand out phrases only, leaders included. Clearing `final` keeps the table
        // from deleting them, as with the list above.
        CEDOCObList taken;
        CollectObjectsByType(&taken, nullptr, nullptr, nullptr);
        phrases.AddTailList(taken);
        structure->final = 0;
    }
    DeleteStructure();
}

// Zero doubles as "nothing found yet", so a segment without phrases returns 0 and a phrase of size
// 0 is replaced by the next one.
float BStructSegment::GetMinFontSize() const
{
    float value = 0;
    VisitObjects(1u << kTypePhrase, [&](const CEDOCObject* object) {
        if (const CEDOCPhrase* phrase = AsPhrase(object); phrase && (value <= 0 || phrase->size < value))
            value = phrase->size;
    });
    return value;
}

float BStructSegment::GetMaxFontSize() const
{
    float value = 0;
    VisitObjects(1u << kTypePhrase, [&](const CEDOCObject* object) {
        if (const CEDOCPhrase* phrase = AsPhrase(object))
            value = std::max(value, phrase->size);
    });
    return value;
}

bool BStructSegment::HasNoPlainWords() const
{
    CEDOCObList phrases;
    CollectObjectsByType(&phrases, nullptr, nullptr, nullptr);
    // The leading :: selects the free function; the plain name would find this member, which takes
    // no arguments.
    return ::HasNoPlainWords(phrases);
}

int BStructSegment::GetObjectCount() const
{
    int count = 0;
    VisitObjects((1u << kTypePhrase) | (1u << kTypePath) | (1u << kTypeImage) | (1u << kTypeFormField),
                 [&](const CEDOCObject*) { ++count; });
    return count;
}

// Reads the segment's own lines rather than ObjectLines, so the sum is 0 once Finalise has emptied
// them. Leaders are not included.
float BStructSegment::GetObjectArea() const
{
    float area = 0;
    for (ListPosition p = lines.GetHeadPosition(); p;) {
        const BHybridLine* line = LineOf(lines.GetNextValue(p));
        for (ListPosition q = line->objects.GetHeadPosition(); q;)
            if (const CEDOCObject* object = line->objects.GetNextValue(q))
                area += AsConstruct(object)->Area();
    }
    return area;
}

// Compares the summed boxes of phrases and fields with the segment's own area. A block of 400 by
// 100 with 3000 of text area gives 0.075 and is sparse; 6000 gives 0.15 and is not. A rectangle
// without area counts as sparse.
bool BStructSegment::IsSparse() const
{
    float area = 0;
    VisitObjects((1u << kTypePhrase) | (1u << kTypeFormField),
                 [&](const CEDOCObject* object) { area += AsConstruct(object)->Area(); });
    const float own = Area();
    return own > 0 ? area / own < 0.1f : true;
}

float BStructSegment::GetGraphicsRatio() const
{
    // With nothing to divide by, graphics alone give 1 and a wholly empty segment gives 0. The
    // ratio may exceed 1 when graphics outnumber objects.
    const int objects = GetObjectCount();
    if (objects == 0)
        return graphics.IsEmpty() ? 0.0f : 1.0f;
    return static_cast<float>(graphics.GetCount()) / static_cast<float>(objects);
}

int BStructSegment::GetKind() const
{
    // Status 3 marks a list and 0 a table that goes on to be scored below; -1 stands for no
    // structure.
    const int status = structure ? structure->GetStatus() : -1;
    // Outside mode 2 a finalised segment is judged by its structure alone; graphics and sparseness
    // no longer matter.
    if (finalised && mode != 2) {
        if (!structure)
            return kSegmentNothing;
        return status == 3 ? kSegmentList : kSegmentTable;
    }
    if (graphicRegion)
        return kSegmentGraphic;
    if (!structure)
        return !graphics.IsEmpty() || IsSparse() ? kSegmentGraphic : kSegmentNothing;
    if (status == 3)
        return kSegmentList;
    if (status != 0) {
        // Any graphics turn a table with a non-zero status into a graphic, while sparseness does
        // so only outside mode 2.
        if (!graphics.IsEmpty() || (mode != 2 && IsSparse()))
            return kSegmentGraphic;
        return finalised ? kSegmentTable : kSegmentNothing;
    }
    const auto* table = dynamic_cast<const BTable*>(structure);
    if (table && table->fromRuledRegion)
        return kSegmentTable;
    const float ratio = GetGraphicsRatio();
    const float score = table ? table->GetScore() : 0.0f;
    if (!finalised && ratio == 0 && score < 0.1f)
        return kSegmentNothing;
    // Weighs the table score against the share of graphics. Ratio 0.2 with score 0.4 is a table,
    // since 0.4 exceeds both 0.35 and 0.11. Ratio 0.8 with score 0.4 fails every test, since 0.4
    // is below 0.44, and ends as a graphic in the next step.
    if (ratio < 0.06f || score > 0.5f || (score > 0.35f && score > 0.55f * ratio) || 0.1f * score > 0.55f * ratio)
        return kSegmentTable;
    if (ratio >= 0.25f)
        return kSegmentGraphic;
    // Reached with a ratio from 0.06 to below 0.25 and a weak score. Finalised can only mean mode
    // 2 here, because the other modes returned at the top.
    return finalised ? kSegmentTable : kSegmentNothing;
}

// Returns a new segment that the caller must place in a list or delete. This segment survives with
// emptied lines and remains the caller's to delete, as ResolveStructure does.
BTextSegment* BStructSegment::ConvertToTextSegment(CEDOCPage& page, const CEDOCObList& segments,
                                                   const CEDOCRect& clipRect)
{
    auto* text = new BTextSegment(Record(), left, right, top, bottom);
    const CEDOCObList* source = ObjectLines();
    for (ListPosition p = source->GetHeadPosition(); p;) {
        const BLineBase* line = LineBaseOf(source->GetNextValue(p));
        CEDOCObList objects;
        line->ListObjects(objects);
        for (ListPosition q = objects.GetHeadPosition(); q;) {
            CEDOCObject* object = objects.GetNextValue(q);
            // Types 3 and 9 become text; images and paths go back to the page, where building the
            // text lines can find them again.
            switch (ObjectType(object)) {
            case 3: case 9: text->AddPhrase(object); break;
            case 4: page.images.AddTail(object); break;
            case 5: page.paths.AddTail(object); break;
            default: break;
            }
        }
        for (ListPosition q = line->leaders.GetHeadPosition(); q;)
            text->AddPhrase(line->leaders.GetNextValue(q));
    }
    // The objects now sit in the text segment (or the page lists): the lines and the
    // structure that listed them must not hand them out or delete them again.
    for (ListPosition p = lines.GetHeadPosition(); p;) {
        BHybridLine* line = LineOf(lines.GetNextValue(p));
        line->objects.RemoveAll();
        line->leaders.RemoveAll();
    }
    if (auto* list = dynamic_cast<BList*>(structure)) {
        list->RestoreLineMarkers();
        for (ListPosition p = list->lines.GetHeadPosition(); p;) {
            BHybridLine* line = LineOf(list->lines.GetNextValue(p));
            line->objects.RemoveAll();
            line->leaders.RemoveAll();
        }
    }
    if (structure)
        structure->final = 0;
    // The rectangle is first drawn tight around the phrases, then pulled back from the neighbours,
    // and only then are lines built.
    text->RecomputeBounds();
    CEDOCRect clamped = *text;
    text->ClampToNeighbours(segments, clamped);
    text->CEDOCRect::CopyFrom(clamped);
    text->BuildLines(page, clipRect);
    text->ComputeStatistics();
    return text;
}

// Starts a walk over the segment's own lines. The position is kept in the segment, so two walks
// cannot be nested.
CEDOCObject* BStructSegment::FirstObject()
{
    cursorLine_ = lines.GetHeadPosition();
    cursorObject_ = nullptr;
    return NextObject();
}

CEDOCObject* BStructSegment::NextObject()
{
    // Loops rather than tests once, so that lines without objects are skipped.
    while (!cursorObject_) {
        if (!cursorLine_)
            return nullptr;
        cursorObject_ = LineOf(lines.GetNextValue(cursorLine_))->objects.GetHeadPosition();
    }
    CEDOCObject* object = cursorObject_->element;
    // The cursor moves on before the object is returned, so the caller may take that object out of
    // its line without breaking the walk.
    cursorObject_ = cursorObject_->next;
    return object;
}

// The object joins the last line whatever its height, and the segment's rectangle is not adjusted.
void BStructSegment::AddObjectToLines(CEDOCObject* object)
{
    if (lines.IsEmpty())
        lines.AddTail(new BHybridLine(object));
    else
        LineOf(lines.GetTail())->AddObject(object);
}

// The old lines are dropped from the list, not deleted, so the caller must already hold them
// elsewhere or have put them into `newLines`.
void BStructSegment::ReplaceLines(const CEDOCObList& newLines)
{
    lines.RemoveAll();
    lines.AddTailList(newLines);
}

// The structure is discarded because it was read from the old set of lines and must be built anew.
// The text segment is deleted, as in the constructor.
void BStructSegment::AbsorbTextSegment(BTextSegment* textSegment)
{
    DeleteStructure();
    if (IsEmpty())
        CEDOCRect::CopyFrom(*textSegment);
    else
        UnionWith(*textSegment);
    InsertLinesByHeight(textSegment->lines);
    delete textSegment;
}

void BStructSegment::InsertLinesByHeight(CEDOCObList& more)
{
    // A table's rows are read from its lines top down: lines above the structure's, or beside
    // them, go among them at their height rather than after them.
    ListPosition at = lines.GetHeadPosition();
    // `at` only moves down, so the incoming lines must themselves run top down. With own tops 700,
    // 650, 600 and incoming 680, 600, the first goes before 650 and the second after the existing
    // 600, because equal heights let the present line stay first.
    while (!more.IsEmpty()) {
        CEDOCObject* line = more.RemoveHead();
        const float top = LineOf(line)->GetTop();
        while (at && LineOf(lines.GetAt(at))->GetTop() >= top)
            lines.GetNext(at);
        if (at)
            lines.InsertBefore(at, line);
        else
            lines.AddTail(line);
    }
}

int BStructSegment::BuildLinesFromObjects(bool extractLeaders, bool tableTrim, bool noGraphics, CEDOCPage& page,
                                          const CEDOCRect& clipRect)
{
    CEDOCObList texts;
    // Paths and images return to the page lists, from which InsertGraphicsIntoLines can draw them
    // into the new lines.
    TakeObjectsBack(texts, page);
    int leaderCount = 0;
    BuildHybridLines(texts, lines, mode != 2 && noGraphics, extractLeaders, &leaderCount, false, false, false, false,
                     Record().additions.LineJoin());
    if (!noGraphics) {
        InsertGraphicsIntoLines(lines, &page.paths, &page.images, clipRect);
        CEDOCRect bounds;
        if (UnionLineBounds(lines, bounds) && !bounds.IsEmpty())
            UnionWith(bounds);
        // A single leader is not enough to mark the block: a count of 1 leaves the flag false, 2
        // sets it.
        hasLeaders = leaderCount > 1;
    }
    // Trims boxes that stick out of their own line into a neighbouring one. With a line top of 690
    // and the previous line's bottom at 695, an object reaching up to 700 is cut to 695; one that
    // stays within its line is left alone.
    if (tableTrim) {
        const BHybridLine* previous = nullptr;
        for (ListPosition p = lines.GetHeadPosition(); p;) {
            BHybridLine* line = LineOf(lines.GetNextValue(p));
            const BHybridLine* next = p ? LineOf(lines.GetAtValue(p)) : nullptr;
            for (ListPosition q = line->objects.GetHeadPosition(); q;) {
                CEDOCConstruct* object = AsConstruct(line->objects.GetNextValue(q));
                if (previous && object->top > line->GetTop() && object->top > previous->GetBottom())
                    object->top = previous->GetBottom();
                if (next && object->bottom < line->GetBottom() && object->bottom < next->GetTop())
                    object->bottom = next->GetTop();
            }
            previous = line;
        }
    }
    return leaderCount;
}

// Returns the table's status, 3 when an existing list is kept, or 1 when the lines read as running
// text. The table stays in place even when 1 is returned, so the caller decides what to do with
// it.
int BStructSegment::BuildTable(bool checkFlow, const CEDOCObList* rulePaths, CEDOCPage& page, bool flowOptions,
                               int flowMode)
{
    readsAsText = 0;
    if (structure && structure->GetStatus() == 3)
        return 3;
    DeleteStructure();
    auto* table = new BTable(lines, hasLeaders != 0, &page.images, page.scanned != 0, flowMode, graphicRegion);
    structure = table;
    const int status = table->GetStatus();
    // Looks for rules between the first and last columns, so the outer frame does not count. If
    // they add up to half the segment's height, say 100 of 200, the table is taken as ruled and
    // the running text check is skipped. With a single column the limits cross and nothing counts.
    if (rulePaths) {
        float innerLeft = left, innerRight = right, innerTop = top, innerBottom = bottom;
        if (!table->columns.IsEmpty()) {
            innerLeft = static_cast<const BColumn*>(table->columns.GetHead())->right;
            innerRight = static_cast<const BColumn*>(table->columns.GetTail())->left;
        }
        if (!table->rows.IsEmpty()) {
            innerTop = LineBaseOf(table->rows.GetHead())->GetTop();
            innerBottom = LineBaseOf(table->rows.GetTail())->GetBottom();
        }
        if (RuleCoverage(*rulePaths, innerLeft, innerRight, innerTop, innerBottom, true) >= 0.5f * Height()) {
            table->coversSegment = 1;
            return status;
        }
    }
    // Skewed lines never stand in rows: cut into columns they read across each other.
    const bool skewed = Record().additions.levelSkewedLines && SetAtASkew(lines);
    if (checkFlow && (skewed || table->LooksLikeJustifiedText(flowOptions, flowMode == 3, page.scanned != 0))) {
        readsAsText = 1;
        // In mode 2 a table of several columns keeps its status; only `readsAsText` records the
        // doubt.
        if (mode == 2 && table->GetColumnCount() > 1)
            return status;
        return 1;
    }
    return status;
}

void BStructSegment::BuildList(int pageFlag, bool option, float columnRight)
{
    DeleteStructure();
    if (lines.IsEmpty())
        return;
    // The list receives a copy of the line pointers, so until Finalise both it and the segment
    // refer to the same lines.
    CEDOCObList candidates;
    candidates.AddTailList(lines);
    auto* list = new BList(candidates, nullptr, pageFlag, mode, option, columnRight);
    if (list->GetStatus() == 3) {
        structure = list;
        return;
    }
    // A rejected list gives its lines back untouched.
    delete list;
}

// `objects` is left unchanged, which lets SplitAtY and ResolveStructure offer one list to two
// segments. The test uses the current rectangle, so that must be set first.
void BStructSegment::AdoptGraphics(const CEDOCObList& objects)
{
    // The test rectangle is 1% smaller on each side, 5 units for a width of 500, so that a graphic
    // lying along the border has less overlap.
    CEDOCRect test = *this;
    const float dx = 0.01f * Width();
    const float dy = 0.01f * Height();
    test.left += dx;
    test.right -= dx;
    test.top -= dy;
    test.bottom += dy;
    CEDOCObList texts;
    CollectObjectsByType(&texts, nullptr, nullptr, &texts);
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        CEDOCObject* object = objects.GetNextValue(p);
        const CEDOCConstruct* c = AsConstruct(object);
        const auto* path = ObjectType(object) == 5 ? dynamic_cast<const CEDOCPath*>(object) : nullptr;
        if (path) {
            // Straight rules are left out; RuleCoverage looks at those separately.
            if (path->IsHorizontalLine() || path->IsVerticalLine())
                continue;
            // Paths without bit 8 must lie wholly inside and fill at most half of the segment,
            // which keeps out backgrounds and frames around the whole block.
            if (!(path->kind & 8) && !(Contains(*path) && path->Area() <= 0.5f * Area()))
                continue;
            // A path of this kind that encloses a phrase or field is a frame around text, not a
            // graphic of its own.
            if (path->kind == 4) {
                bool encloses = false;
                for (ListPosition q = texts.GetHeadPosition(); q && !encloses;)
                    encloses = path->Contains(*AsConstruct(texts.GetNextValue(q))) != 0;
                if (encloses)
                    continue;
            }
        }
        if (test.OverlapsMoreThan(*c, 0.5f))
            graphics.AddTail(object);
    }
}

// Passes ownership to the structure. Afterwards the segment's own line list is empty, and its
// destructor also deletes the graphics.
void BStructSegment::Finalise(CEDOCPage& page)
{
    if (structure) {
        structure->RefreshLineProperties();
        structure->final = 1;
        // A structure that already has its own content no longer needs the lines, so their paths
        // and images return to the page before the lines are deleted.
        if (structure->ownContent) {
            while (!lines.IsEmpty()) {
                BHybridLine* line = LineOf(lines.RemoveHead());
                CEDOCObList phrases, paths, images, fields;
                line->TakeObjectsByType(phrases, paths, images, fields);
                page.paths.AddTailList(paths);
                page.images.AddTailList(images);
                delete line;
            }
        } else {
            // Here the structure is still using the segment's lines, so they are released to it;
            // deleting them would leave it with dead pointers.
            structure->ownContent = 1;
            lines.RemoveAll();
        }
    } else {
        DeleteLines();
    }
    finalised = 1;
}

// Returns 2 without a structure, 3 for a list, 4 for a graphic region, 1 for running text, and
// otherwise the table's status. Lines the table does not claim leave as a new segment in one of
// the two lists.
int BStructSegment::ResolveStructure(CEDOCObList& textSegments, CEDOCObList& structSegments,
                                     const CEDOCRect& subpageRect, const CEDOCObList* rulePaths, CEDOCPage& page,
                                     const KeywordConfig* keywords)
{
    if (!structure)
        return 2;
    if (structure->GetStatus() == 3)
        return 3;
    if (graphicRegion)
        return 4;
    auto* table = dynamic_cast<BTable*>(structure);
    if (!table || framedTable || table->isNumeric)
        return structure->GetStatus();
    table->farRowsEndTable = Record().additions.farRowsEndTables;
    table->linesAroundTablesStayOut = Record().additions.linesAroundTablesStayOut;
    table->drawnRowsStayWhole = mode != BZoneDetect::kModeRtf;
    table->DetectInSegment(&page.images, rulePaths, &page.paths, page.scanned != 0, textSegments, mode, keywords);
    // Rows match the lines from the top, so the count alone tells where the table ends. With 12
    // lines and 9 rows, the lines at index 9 to 11 are surplus.
    const int rowCount = table->GetRowCount();
    if (rowCount == lines.GetCount())
        return table->GetStatus();

    CEDOCObList surplus;
    for (ListPosition p = lines.FindIndex(rowCount); p;) {
        // The position is saved because GetNextValue has already advanced `p` when the entry is
        // removed.
        ListPosition at = p;
        surplus.AddTail(lines.GetNextValue(p));
        lines.RemoveAt(at);
    }
    // The rectangle shrinks to the remaining lines before the graphics are dealt out again, since
    // AdoptGraphics measures against it.
    bottom = table->GetLastRowCoordinate();
    left = LeftmostLineStart(lines);
    right = RightmostLineEnd(lines);
    CEDOCObList adopted;
    adopted.AddTailList(graphics);
    graphics.RemoveAll();
    AdoptGraphics(adopted);

    auto* rest = new BStructSegment(Record(), mode);
    rest->lines.AddTailList(surplus);
    rest->Set(LeftmostLineStart(surplus), LineOf(surplus.GetHead())->GetTop(), RightmostLineEnd(surplus),
              LineOf(surplus.GetTail())->GetBottom());
    rest->AdoptGraphics(adopted);
    // The surplus gets its own table attempt with the flow check on. If it reads as text it is
    // converted, and the emptied segment is deleted; otherwise `structSegments` takes it over.
    if (rest->BuildTable(true, rulePaths, page) == 1) {
        CEDOCObList neighbours;
        neighbours.AddTailList(textSegments);
        neighbours.AddTailList(structSegments);
        textSegments.AddTail(rest->ConvertToTextSegment(page, neighbours, subpageRect));
        delete rest;
    } else {
        structSegments.AddTail(rest);
    }

    if (table->setOffBlock) {
        readsAsText = 1;
        return 1;
    }
    // Unlike in BuildTable, boxes do not count here and the whole rectangle is searched. A table
    // ruled over half its height keeps its status without the running text check.
    if (rulePaths && table->GetColumnCount() > 1 &&
        RuleCoverage(*rulePaths, left, right, top, bottom, false) >= 0.5f * Height()) {
        table->coversSegment = 1;
        return table->GetStatus();
    }
    if (table->LooksLikeJustifiedText(false, false, page.scanned != 0)) {
        readsAsText = 1;
        return 1;
    }
    return table->GetStatus();
}

// This segment keeps the part above `y`; the returned one holds the part below and belongs to the
// caller. Either may end up empty, with no lines and no structure.
BStructSegment* BStructSegment::SplitAtY(float y, CEDOCPage& page)
{
    // These facts are read first because TakeObjectsByType removes the lines and the structure
    // they come from.
    const bool wasList = structure && structure->GetStatus() == 3;
    const bool hadStructure = structure != nullptr;
    const int lineCountBefore = ObjectLines()->GetCount();
    const CEDOCRect oldRect = *this;
    CEDOCObList phrases, paths, images, fields;
    TakeObjectsByType(phrases, paths, images, fields);
    page.paths.AddTailList(paths);
    page.images.AddTailList(images);
    CEDOCObList upper, lower;
    for (const CEDOCObList* list : {&phrases, &fields})
        for (ListPosition p = list->GetHeadPosition(); p;) {
            CEDOCObject* object = list->GetNextValue(p);
            // The middle of an object decides. With `y` at 500, a box from 490 to 514 has its
            // middle at 502 and goes up; one from 490 to 506 has it at 498 and goes down.
            const CEDOCConstruct* c = AsConstruct(object);
            (c->bottom + c->Height() / 2 >= y ? upper : lower).AddTail(object);
        }
    auto* part = new BStructSegment(Record(), mode);
    auto unionOf = [](const CEDOCObList& objects, CEDOCRect& rect) {
        bool any = false;
        for (ListPosition p = objects.GetHeadPosition(); p;) {
            const CEDOCConstruct* c = AsConstruct(objects.GetNextValue(p));
            if (!any)
                rect = *c;
            else
                rect.UnionWith(*c);
            any = true;
        }
        if (!any)
            rect.SetEmpty();
    };
    // The rectangles come from phrases and fields alone and must be set before AdoptGraphics tests
    // against them.
    unionOf(upper, *this);
    unionOf(lower, *part);
    CEDOCObList adopted;
    adopted.AddTailList(graphics);
    graphics.RemoveAll();
    AdoptGraphics(adopted);
    part->AdoptGraphics(adopted);

    CEDOCRect above = oldRect;
    above.bottom = y;
    CEDOCRect below = oldRect;
    below.top = y;
    struct Piece {
        BStructSegment* segment;
        CEDOCObList* objects;
        CEDOCRect* limit;
    };
    for (Piece piece : {Piece{this, &upper, &above}, Piece{part, &lower, &below}}) {
        if (piece.objects->IsEmpty())
            continue;
        // Each part is rebuilt in the way the whole was read: a list as a list, a table or several
        // lines as a table. The limit rectangle stops one part from drawing in graphics that
        // belong to the other side of `y`.
        if (wasList) {
            BuildHybridLines(*piece.objects, piece.segment->lines, false, false, nullptr, false, false, false, true,
                             Record().additions.LineJoin());
            InsertGraphicsIntoLines(piece.segment->lines, &page.paths, &page.images, *piece.limit);
            piece.segment->BuildList(page.scanned, false);
        } else if (hadStructure || lineCountBefore > 1) {
            BuildHybridLines(*piece.objects, piece.segment->lines, mode != 2, true, nullptr, false, false, false,
                             false, Record().additions.LineJoin());
            piece.segment->BuildTable(false, nullptr, page);
        } else {
            // A lone line without a structure gets its lines back but no table attempt.
            BuildHybridLines(*piece.objects, piece.segment->lines, mode != 2, true, nullptr, false, false, false,
                             false, Record().additions.LineJoin());
        }
    }
    return part;
}
