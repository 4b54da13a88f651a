/*
 * Picks ruled tables, a column of line numbers and lists out of a page's loose text, first for the
 * whole page and then for a tree of subpages. A rectangle proposed from rules or lines becomes a
 * text segment, takes the objects it meets and becomes a struct segment; a rejected one hands its
 * objects back for later steps. Tables go first, then line numbers, then lists, because each step
 * works on the text left by the one before. Tops are larger than bottoms. `BuiltLines` carries
 * built lines between stages for reuse while the objects match.
 */
#include "engine/layout/structures/StructurePreDetection.h"

#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/lines/LineGraphics.h"
#include "engine/layout/lines/LineMeasures.h"
#include "engine/layout/lists/BList.h"
#include "engine/layout/markers/ListMarkers.h"
#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/segments/BZoneDetect.h"
#include "engine/layout/subpages/BSubpage.h"
#include "engine/layout/subpages/BWSZones.h"
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/toolbox/LayoutGeometry.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/toolbox/LayoutPhrases.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Pulls the side of `rect` facing each overlapping element of `list` back to it (the side
// with the widest clearance between `self` and the element); elements inside `self` are
// passed over. Works on any list of page objects or rectangles.
void ClampAgainst(const CEDOCRect& self, CEDOCRect& rect, const CEDOCObList& list)
{
    for (ListPosition p = list.GetHeadPosition(); p;) {
        const CEDOCConstruct* other = AsConstruct(list.GetNextValue(p));
        if (!rect.OverlapsMoreThan(*other, 0) || self.Contains(*other))
            continue;
        // Each value is the gap between `self` and the element on one side, negative where there
        // is none. With `self` from 100 to 200 and an element ending at 80, `a` is 20. `rect`
        // shrinks as the loop goes, so an element already cut off by an earlier one fails the
        // overlap test and changes nothing.
        const float a = self.left - other->right;
        const float b = other->left - self.right;
        const float c = other->bottom - self.top;
        const float d = self.bottom - other->top;
        // On equal gaps left wins over right, right over the other two, and bottom over top.
        if (a >= b && a >= c && a >= d)
            rect.left = other->right;
        else if (b >= c && b >= d)
            rect.right = other->left;
        else if (c > d)
            rect.top = other->bottom;
        else
            rect.bottom = other->top;
    }
}

// Gives a rejected segment's objects back and deletes it.
void GiveBack(BSegment* segment, CEDOCObList& text, CEDOCPage& page)
{
    // The objects must leave before the segment is deleted. Callers unlink the segment from its
    // list first and must not use the pointer afterwards.
    segment->TakeObjectsBack(text, page);
    delete segment;
}

// The kinds of build kept.
enum KeptBuild : unsigned { kTextLines = 1, kSegmentLines = 2 };

// The page's text lines, or with `kept` the lines kept there when they match (`lines` is
// empty); with `keep` a copy is kept there.
void BuildTextLines(const CEDOCObList& text, BHybridLineList& lines, KeptLines* kept = nullptr,
                    KeptLines* keep = nullptr)
{
    int leaders = 0;
    if (kept && kept->Matches(text, kTextLines)) {
        kept->HandOver(lines, &leaders);
        return;
    }
    // The text is noted before the build and the lines are copied right after it, before a caller
    // inserts graphics, so a later user starts from plain text lines.
    if (keep)
        keep->Note(text, kTextLines);
    BuildHybridLines(text, lines, false, true, &leaders, false, false, false, true);
    if (keep)
        keep->Keep(lines, leaders);
}

void DeleteLines(BHybridLineList& lines)
{
    // Frees the lines but not the phrases they refer to, which stay in use through the text list.
    // The emptied list can be filled again, as DetectPageStructures does after taking out line
    // numbers.
    while (!lines.IsEmpty())
        delete lines.RemoveHead();
}

bool PhraseReads(const CEDOCPhrase& phrase, const std::string& text)
{
    // Comparing the length first keeps a phrase such as "12." from reading as 12. Widening each
    // char is enough for the decimal digits asked about here.
    if (phrase.text.GetLength() != static_cast<int>(text.size()))
        return false;
    for (int i = 0; i < phrase.text.GetLength(); ++i)
        if (phrase.text.GetAt(i) != static_cast<char16_t>(text[static_cast<size_t>(i)]))
            return false;
    return true;
}

// Each object goes to the first candidate whose rectangle (grown by what it took before) it
// overlaps; candidates left empty are deleted. The test is made here in line, for it is asked
// of every object of the page against every candidate.
void FillCandidates(CEDOCObList& objects, CEDOCObList& candidates)
{
    // The position is saved before it advances, so an object can be unlinked in mid-walk. As
    // candidates grow while they fill, the order of `objects` can decide whether a borderline
    // object is still reached.
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        ListPosition at = p;
        CEDOCObject* object = objects.GetNextValue(p);
        const CEDOCConstruct& o = *AsConstruct(object);
        for (ListPosition q = candidates.GetHeadPosition(); q;) {
            BTextSegment* candidate = TextOf(candidates.GetNextValue(q));
            if (!candidate->OverlapsMoreThan(o, 0))
                continue;
            candidate->UnionWith(o);
            candidate->AddPhrase(object);
            objects.RemoveAt(at);
            break;
        }
    }
    // Later steps build lines from a candidate's objects, so one that received none is of no use
    // to them.
    for (ListPosition q = candidates.GetHeadPosition(); q;) {
        ListPosition at = q;
        BTextSegment* candidate = TextOf(candidates.GetNextValue(q));
        if (candidate->GetObjectCount() == 0) {
            candidates.RemoveAt(at);
            delete candidate;
        }
    }
}

bool IsStraightRule(const CEDOCPath& path)
{
    // A path that passes may still be slanted; the caller sorts out horizontal and vertical ones
    // by equal y or equal x.
    return path.x1 >= 0 && path.y1 >= 0 && path.x2 >= 0 && path.y2 >= 0 && path.curveControl[0] == 0 &&
           path.curveControl[1] == 0 && path.curveControl[2] == 0 && path.curveControl[3] == 0 && !path.subPaths;
}

using RuleGroup = std::vector<const CEDOCPath*>;

// Rules stacked with little room between them (or joined by at least two vertical rules)
// out of one group of horizontal rules of the same extent; the group keeps what follows.
void TakeRuleStacks(std::vector<RuleGroup>& horizontal, const std::vector<RuleGroup>& vertical, float textSize,
                    const CEDOCRect& contentBox, CEDOCObList& regions, PageAnalysisRecord& record)
{
    while (!horizontal.empty()) {
        // The vector works as a queue: what lies below a break goes back to the front as a group
        // of its own and is examined next. At least one rule is used up in each round, so the loop
        // ends.
        RuleGroup group = std::move(horizontal.front());
        horizontal.erase(horizontal.begin());
        if (group.size() < 2)
            continue;
        RuleGroup sorted;
        for (const CEDOCPath* rule : group) {
            // Insertion keeps the rules ordered by falling y, so that neighbours in `sorted` are
            // neighbours on the page.
            auto at = std::find_if(sorted.begin(), sorted.end(), [&](const CEDOCPath* r) { return !(r->y1 > rule->y1); });
            sorted.insert(at, rule);
        }
        // `end` counts the rules in the stack, starting with the top one. With rules 400 wide and
        // text of size 10, a gap of 25 joins at once (below 300 and below 30). A gap of 35 needs
        // two vertical rules beside it, unless it exceeds half the content height, which ends the
        // stack outright.
        size_t end = 1;
        for (; end < sorted.size(); ++end) {
            const CEDOCPath* e = sorted[end - 1];
            const CEDOCPath* g = sorted[end];
            const float d = e->y1 - g->y2;
            if (d < 0.75f * (g->x2 - g->x1) && d < 3 * textSize)
                continue;
            if (d > 0.5f * contentBox.Height())
                break;
            int count = 0;
            for (const RuleGroup& verticals : vertical) {
                // Verticals in one group share both ends, so the first answers for the height
                // test. They must reach from the upper rule to the lower one and stand within
                // their width, with half a line width of slack.
                const CEDOCPath* first = verticals.front();
                if (!(first->y1 >= e->y1 - e->lineWidth / 2 && first->y2 <= g->y2 + g->lineWidth / 2))
                    continue;
                for (const CEDOCPath* v : verticals)
                    if (g->x1 <= v->x1 + v->lineWidth / 2 && g->x2 >= v->x2 - v->lineWidth / 2)
                        ++count;
            }
            if (count < 2)
                break;
        }
        RuleGroup rest(sorted.begin() + static_cast<long>(end), sorted.end());
        if (rest.size() >= 2)
            horizontal.insert(horizontal.begin(), std::move(rest));
        // The region lies 0.1 outside the rules on all four sides. HasFrame takes the same 0.1 off
        // again to find them, so the two places must change together.
        if (end >= 2) {
            const CEDOCPath* first = sorted.front();
            const CEDOCPath* last = sorted[end - 1];
            regions.AddTail(new BTextSegment(record, last->x1 - 0.1f, last->x2 + 0.1f, first->y1 + 0.1f,
                                             last->y2 - 0.1f));
        }
    }
}

// Overlapping regions become one: each region is merged into the first earlier one it
// overlaps, which is then merged on in the same way.
void UniteOverlappingRegions(CEDOCObList& regionList)
{
    std::vector<BTextSegment*> regions;
    while (!regionList.IsEmpty())
        regions.push_back(TextOf(regionList.RemoveHead()));
    // Regions before `i` do not overlap one another; the loop extends that invariant by one region
    // at a time. Example: A and B are apart and C meets both. C joins A, the larger A then meets B
    // and joins it, and one region remains with `i` at 1.
    size_t i = 0;
    while (i < regions.size()) {
        size_t current = i;
        size_t prefix = i;
        bool removedFirst = false;
        for (;;) {
            size_t j = 0;
            for (; j < prefix; ++j)
                if (j != current && regions[j]->OverlapsMoreThan(*regions[current], 0))
                    break;
            if (j >= prefix)
                break;
            regions[j]->UnionWith(*regions[current]);
            delete regions[current];
            regions.erase(regions.begin() + static_cast<long>(current));
            // The first removal takes the region at `i`, just past the prefix, so the prefix keeps
            // its length. Later removals take a region inside it and shorten it by one.
            if (current == i && !removedFirst)
                removedFirst = true;
            else
                --prefix;
            // The erase moved later entries down by one, and the index of the surviving region has
            // to follow.
            if (j > current)
                --j;
            current = j;
        }
        // After a merge the next unexamined region sits at `prefix`; stepping to `i + 1` would
        // pass over it.
        i = removedFirst ? prefix : i + 1;
    }
    for (BTextSegment* region : regions)
        regionList.AddTail(region);
}

struct RuledMeasures {
    // Summed length of vertical ruling inside the region: two rules of full height give twice the
    // region's height.
    float coverage = 0;
    // Drawings inside the region that are smaller than a character both ways; three of them reject
    // the table.
    int small = 0;
    int empty = 0;
    int filled = 0;
    // Set against the table's width: unless a rule separates the text, a column that takes up
    // nearly all of it rejects the table.
    float widest = 0;
};

RuledMeasures MeasureRuledTable(const BStructSegment& segment, const BTable& table, const CEDOCObList& drawings)
{
    RuledMeasures m;
    for (ListPosition p = drawings.GetHeadPosition(); p;) {
        const CEDOCPath* d = PathOf(drawings.GetNextValue(p));
        if (!d)
            continue;
        if (d->IsVerticalLine() && d->x1 > segment.left && d->x2 < segment.right) {
            const float overlap = std::min(segment.top, d->y1) - std::max(segment.bottom, d->y2);
            if (overlap >= 0)
                m.coverage += overlap;
        } else if (d->kind == CEDOCPath::kRectangle || d->kind == CEDOCPath::kFilledBox) {
            // A box counts as two vertical rules, its left and its right edge, each judged on its
            // own. A segment that still has its region's rectangle reaches 0.1 past the box it
            // came from, so that box's own edges lie inside and count as well.
            const float overlap = std::min(segment.top, d->top) - std::max(segment.bottom, d->bottom);
            if (overlap >= 0) {
                if (segment.left < d->left && d->left < segment.right)
                    m.coverage += overlap;
                if (segment.left < d->right && d->right < segment.right)
                    m.coverage += overlap;
            }
        }
        if (segment.Contains(*d) && std::max(d->Width(), d->Height()) < table.charWidth)
            ++m.small;
    }
    for (ListPosition p = table.rows.GetHeadPosition(); p;) {
        const auto* row = static_cast<const BRow*>(table.rows.GetNextValue(p));
        for (ListPosition q = row->objects.GetHeadPosition(); q;) {
            const auto* cell = static_cast<const BCell*>(row->objects.GetNextValue(q));
            // Cells with a merge partner enter neither count, so merging does not swell the empty
            // or the filled side.
            if (cell->GetMergePartner(0))
                continue;
            if (cell->IsEmpty(true, true))
                ++m.empty;
            else
                ++m.filled;
        }
    }
    for (ListPosition p = table.columns.GetHeadPosition(); p;) {
        const auto* column = static_cast<const BColumn*>(table.columns.GetNextValue(p));
        m.widest = std::max(m.widest, column->GetRight() - column->GetLeft());
    }
    return m;
}

// A vertical rule taller than most of the region with text on both sides of it.
bool HasSeparatingRule(const BStructSegment& segment, const CEDOCObList& drawings)
{
    CEDOCObList texts;
    segment.CollectObjectsByType(&texts, nullptr, nullptr, &texts);
    for (ListPosition p = drawings.GetHeadPosition(); p;) {
        const CEDOCPath* rule = PathOf(drawings.GetNextValue(p));
        if (!rule || !rule->IsVerticalLine() || !(rule->y1 - rule->y2 > 0.9f * segment.Height()))
            continue;
        bool leftSide = false, rightSide = false;
        for (ListPosition q = texts.GetHeadPosition(); q;) {
            const CEDOCConstruct* o = AsConstruct(texts.GetNextValue(q));
            // Just the objects within the rule's height can show that it separates text. As they
            // come from the region, finding some on both sides also proves that the rule runs
            // through it; its x is not tested otherwise.
            if (!(rule->y1 >= o->top && rule->y2 <= o->bottom))
                continue;
            leftSide = leftSide || o->right <= rule->x1;
            rightSide = rightSide || o->left >= rule->x2;
        }
        if (leftSide && rightSide)
            return true;
    }
    return false;
}

// Whether the region's lines read as running text: more long evenly spaced lines than
// uneven ones, or an even line wider than half the region before the first uneven one.
bool ReadsAsRunningText(const BStructSegment& segment, const CEDOCPage& page)
{
    bool leading = true, wideLead = false;
    int uneven = 0, longEven = 0;
    const float width = segment.Width();
    for (ListPosition p = segment.lines.GetHeadPosition(); p;) {
        const BHybridLine* line = LineOf(segment.lines.GetNextValue(p));
        float allowance = 0;
        // The position has already moved on and names the following line, whose leading run gives
        // the allowance for the gap test. The last line has none after it and uses a character
        // width, or 0 when no phrase dominates.
        if (p) {
            allowance = LeadingRunWidth(LineOf(segment.lines.GetAtValue(p))->objects);
        } else if (const CEDOCPhrase* dominant = FindDominantPhrase(line->objects)) {
            allowance = CharWidth(*dominant);
        }
        if (!HasEvenGapsByMeasure(line->objects, allowance, 1, page.scanned != 0, 1.25f)) {
            ++uneven;
            leading = false;
            continue;
        }
        const float w = line->GetLastObjectRight() - line->GetFirstObjectLeft();
        if (leading && w > 0.5f * width)
            wideLead = true;
        if (w > 0.75f * width)
            ++longEven;
    }
    // Two uneven lines against three long even ones read as text. A region without lines gives 0 <
    // 0 and does not.
    return uneven < longEven || wideLead;
}

// The ruled table of a filled region, or false when the region is no table.
bool AcceptRuledTable(BStructSegment& segment, const CEDOCObList& drawings, CEDOCPage& page)
{
    // The running-text test reads `segment.lines`, so the lines have to be built first. With a
    // separating rule that test is skipped altogether.
    segment.BuildLinesFromObjects(true, false, true, page, segment);
    const float height = segment.Height();
    const bool separated = HasSeparatingRule(segment, drawings);
    if (!separated && ReadsAsRunningText(segment, page))
        return false;
    const int status = segment.BuildTable(true, &drawings, page, true, 0);
    auto* table = dynamic_cast<BTable*>(segment.GetStructure());
    if (!table)
        return false;
    const RuledMeasures m = MeasureRuledTable(segment, *table, drawings);
    CEDOCObList phrases;
    segment.CollectObjectsByType(&phrases, nullptr, nullptr, nullptr);
    const CEDOCPhrase* dominant = FindDominantPhrase(phrases);
    // The height limit for a table that passes the spacing test below on half coverage. Without a
    // dominant phrase it is 0, which closes that way of passing.
    const float reach = dominant ? 75 * CharWidth(*dominant) : 0;
    const CEDOCRect tableRect(table->GetLeft(), table->GetFirstRowCoordinate(), table->GetRight(),
                              table->GetLastRowCoordinate());
    const float score = table->GetScore();
    const int columns = table->GetColumnCount();
    const int rows = table->GetRowCount();
    if (status != 0 || m.small >= 3)
        return false;
    if (!(tableRect.Area() > 0.5f * segment.Area()))
        return false;
    // In a table 400 wide, for example, a widest column of 350 is over the limit of 340 and
    // rejects it.
    if (!separated && !(0.85f * (table->GetRight() - table->GetLeft()) > m.widest))
        return false;
    if (columns <= 1)
        return false;
    // More empty cells need a better score. With 10 filled cells, up to 19 empty ones pass at any
    // score, 20 to 49 need a score over 0.25, and 50 or more need one over 0.45.
    if (!((score > 0.25f || m.empty < 2 * m.filled) && (score > 0.45f || m.empty < 5 * m.filled)))
        return false;
    // Irregular row spacing has to be made up for by vertical ruling. In a region 200 high, more
    // than 300 of ruling is enough by itself; more than 100 is enough if the table also has fewer
    // than 25 rows and is lower than `reach`.
    if (!table->HasRegularRowSpacing() &&
        !((m.coverage > 0.5f * height && rows < 25 && tableRect.Height() < reach) || m.coverage > 1.5f * height))
        return false;
    // Two columns alone are weak evidence: with 10 rows or fewer such a table needs a score over
    // 0.7.
    if (!(columns > 2 || rows > 10 || score > 0.7f))
        return false;
    table->fromRuledRegion = 1;
    // A ratio under 0.025 rejects the table however it is ruled; from there up to 0.05 it stays if
    // the vertical ruling adds up to twice the region's height.
    const float gaps = table->GetGapToContentRatio();
    if (gaps < 0.025f || (gaps < 0.05f && !(m.coverage >= 2 * height)))
        return false;
    return true;
}

// Rules of a drawn colour along all four edges of the segment.
bool HasFrame(const BStructSegment& segment, const CEDOCObList& drawings)
{
    // The edges are moved back to where the rules themselves were. A rule has to run the full
    // edge, so an edge drawn as two shorter rules does not count, nor does a frame drawn as one
    // rectangle, which is a different kind of path.
    const float top = segment.top - 0.1f, bottom = segment.bottom + 0.1f;
    const float left = segment.left + 0.1f, right = segment.right - 0.1f;
    bool sides[4] = {false, false, false, false};
    for (ListPosition p = drawings.GetHeadPosition(); p;) {
        const CEDOCPath* rule = PathOf(drawings.GetNextValue(p));
        if (!rule || rule->kind != CEDOCPath::kStraightLine || rule->strokeColor == 0xFFFFFF)
            continue;
        if (std::fabs(rule->y1 - top) < 0.1f && std::fabs(rule->y2 - bottom) < 0.1f) {
            if (std::fabs(rule->x1 - left) < 1.0f)
                sides[0] = true;
            else if (std::fabs(rule->x1 - right) < 0.1f)
                sides[1] = true;
        } else if (std::fabs(rule->x1 - left) < 0.1f && std::fabs(rule->x2 - right) < 0.1f) {
            if (std::fabs(rule->y1 - top) < 0.1f)
                sides[2] = true;
            else if (std::fabs(rule->y1 - bottom) < 0.1f)
                sides[3] = true;
        }
    }
    return sides[0] && sides[1] && sides[2] && sides[3];
}

// The right edge of the column a list is set in: nothing on the page may reach it, so the
// page's left margin mirrored on the right stands for it when the page's text stops short.
float ListColumnRight(const CEDOCPage& page, const CEDOCRect& content)
{
    // With a page from 0 to 600 and content from 50 to 400, the mirrored margin gives 550; content
    // reaching to 570 would win instead.
    CEDOCRect pageRect = page.pageRect;
    pageRect.Normalize();
    return std::max(content.right, pageRect.right - (content.left - pageRect.left));
}

} // namespace

// Runs the pass over the whole page. `text` loses the objects that end up in accepted segments,
// `structSegments` gains those segments, and `contentBox` grows to cover them. Empty `text` leaves
// all of these as they were. With `built`, the lines of the text left after tables and line
// numbers are kept for DetectSubpageLists.
void DetectPageStructures(CEDOCObList& text, const CEDOCObList& drawings, CEDOCRect& contentBox,
                          CEDOCObList& structSegments, CEDOCPage& page, int mode, PageAnalysisRecord& record,
                          BuiltLines* built)
{
    KeptLines* keep = built ? &built->pageText : nullptr;
    if (text.IsEmpty())
        return;
    CEDOCObList regions;
    // Tables leave `text` before lines are built, so that their cells do not turn up in the lines
    // searched for numbers and lists.
    FindRuledRegions(drawings, regions, contentBox, text, record);
    RuledRegionsToTables(regions, text, contentBox, structSegments, page, drawings, mode);

    BHybridLineList lines(true);
    BuildTextLines(text, lines, nullptr, keep);
    CEDOCRect run;
    if (FindRuledLineNumbers(lines, drawings, contentBox, run)) {
        auto* candidate = new BTextSegment(record, run.left, run.right, run.top, run.bottom);
        candidate->backdrops.AddTail(new CEDOCConstruct(run, 0));
        CEDOCObList candidates;
        candidates.AddTail(candidate);
        AssignObjectsToTextRects(text, candidates, 1);
        // The candidate is read back from the list and not through the old pointer, because the
        // assignment may have emptied the list.
        if (!candidates.IsEmpty()) {
            auto* column = new BStructSegment(TextOf(candidates.RemoveHead()), mode);
            // The numbers have left `text` by now, so the box is cut back by the remaining text
            // and not by the column's own content.
            CEDOCRect clip = contentBox;
            ClampAgainst(*column, clip, text);
            column->BuildLinesFromObjects(false, false, false, page, clip);
            column->lineNumberColumn = 1;
            structSegments.AddTail(column);
        }
        // The old lines still contain the numbers just taken out. Building anew also renews the
        // kept copy, which would no longer match the text.
        DeleteLines(lines);
        BuildTextLines(text, lines, nullptr, keep);
    }

    // Local lists, so that whatever the insertion does to them stays away from the page's own. The
    // content box is widened afterwards, with the graphics in place, because the list search
    // measures against it.
    CEDOCObList paths, images;
    paths.AddTailList(page.paths);
    images.AddTailList(page.images);
    CEDOCRect pageRect = page.pageRect;
    pageRect.Normalize();
    InsertGraphicsIntoLines(lines, &paths, &images, pageRect);
    CEDOCRect bounds;
    if (!lines.IsEmpty() && UnionLineBounds(lines, bounds))
        contentBox.UnionWith(bounds);

    CEDOCObList candidates;
    FindWideListCandidates(lines, candidates, contentBox, true, 1.21f, 0, mode, record, ListColumnRight(page, contentBox));
    BuildListSegments(candidates, text, contentBox, structSegments, page, mode);
    DeleteLines(lines);
}

// Proposes regions from boxes and from stacks of horizontal rules, drops those over free drawings
// and unites the rest. The new segments belong to `regions`. Text without a dominant phrase yields
// none, because its size is the measure for the gaps between rules.
void FindRuledRegions(const CEDOCObList& drawings, CEDOCObList& regions, const CEDOCRect& contentBox,
                      const CEDOCObList& text, PageAnalysisRecord& record)
{
    std::vector<RuleGroup> horizontal, vertical;
    std::vector<const CEDOCPath*> boxes;
    for (ListPosition p = drawings.GetHeadPosition(); p;) {
        const CEDOCPath* path = PathOf(drawings.GetNextValue(p));
        if (!path)
            continue;
        if (IsStraightRule(*path)) {
            // Grouping asks for exactly equal ends, so rules that differ by a fraction do not
            // stack. A path whose ends coincide lands in both kinds of group.
            if (path->y1 == path->y2) {
                auto group = std::find_if(horizontal.begin(), horizontal.end(), [&](const RuleGroup& g) {
                    return g.front()->x1 == path->x1 && g.front()->x2 == path->x2;
                });
                if (group == horizontal.end())
                    horizontal.push_back({path});
                else
                    group->push_back(path);
            }
            if (path->x1 == path->x2) {
                auto group = std::find_if(vertical.begin(), vertical.end(), [&](const RuleGroup& g) {
                    return g.front()->y1 == path->y1 && g.front()->y2 == path->y2;
                });
                if (group == vertical.end())
                    vertical.push_back({path});
                else
                    group->push_back(path);
            }
        }
        if (path->kind == CEDOCPath::kRectangle || path->kind == CEDOCPath::kFilledBox)
            boxes.push_back(path);
    }
    // Only a box or a stack of two rules makes a region: a page without one needs no dominant phrase.
    if (regions.IsEmpty() && boxes.empty() &&
        std::none_of(horizontal.begin(), horizontal.end(), [](const RuleGroup& g) { return g.size() >= 2; }))
        return;
    const CEDOCPhrase* dominant = FindDominantPhrase(text);
    if (!dominant)
        return;
    for (const CEDOCPath* box : boxes) {
        // A box that is stroked and nothing else passes in any shape; others must be over three
        // times as wide as high, so 300 by 80 passes and 200 by 80 does not. Boxes of three
        // quarters of the content area or more are left out.
        if (!(box->paintFlags == CEDOCPath::kStroke || box->Width() > 3 * box->Height()))
            continue;
        if (!(box->Area() < 0.75f * contentBox.Area()))
            continue;
        regions.AddTail(new BTextSegment(record, box->left - 0.1f, box->right + 0.1f, box->top + 0.1f,
                                         box->bottom - 0.1f));
    }
    TakeRuleStacks(horizontal, vertical, dominant->size, contentBox, regions, record);

    // A region over a drawn outline is a picture, not a table.
    for (ListPosition p = regions.GetHeadPosition(); p;) {
        ListPosition at = p;
        BTextSegment* region = TextOf(regions.GetNextValue(p));
        bool overDrawing = false;
        for (ListPosition q = drawings.GetHeadPosition(); q && !overDrawing;) {
            const CEDOCPath* path = PathOf(drawings.GetNextValue(q));
            overDrawing = path && path->kind == CEDOCPath::kGeneralPath && region->OverlapsMoreThan(*path, 0);
        }
        // This has to come before the union: a picture's region merged with a table's would take
        // the table down with it.
        if (overDrawing) {
            regions.RemoveAt(at);
            delete region;
        }
    }
    UniteOverlappingRegions(regions);
}

// Uses up `regions`, which is empty on return. Objects move out of `text` into the regions and
// come back when a region fails; a region that proves to be a table goes to `structSegments` and
// widens `contentBox`.
void RuledRegionsToTables(CEDOCObList& regions, CEDOCObList& text, CEDOCRect& contentBox, CEDOCObList& structSegments,
                          CEDOCPage& page, const CEDOCObList& drawings, int mode)
{
    // Filling: an object sticking out of a region dissolves it.
    for (ListPosition p = text.GetHeadPosition(); p;) {
        ListPosition at = p;
        CEDOCObject* object = text.GetNextValue(p);
        const CEDOCConstruct* o = AsConstruct(object);
        for (ListPosition q = regions.GetHeadPosition(); q;) {
            ListPosition regionAt = q;
            BTextSegment* region = TextOf(regions.GetNextValue(q));
            if (!region->Touches(*o, true, 0, false))
                continue;
            // Slack for the containment test: half a character sideways for a phrase, 1 for other
            // objects, and 1 up and down for both. The region is not widened by what it takes, so
            // its edges stay next to the rules, where HasFrame looks for them.
            const float h = AsPhrase(object) ? CharWidthOf(object) / 2 : 1.0f;
            if (region->top >= o->top - 1 && region->bottom <= o->bottom + 1 && region->right >= o->right - h &&
                region->left <= o->left + h) {
                region->AddPhrase(object);
                text.RemoveAt(at);
                break;
            }
            // There is no break after this: the object that dissolved the region is still tried
            // against the remaining ones.
            regions.RemoveAt(regionAt);
            GiveBack(region, text, page);
        }
    }
    for (ListPosition p = regions.GetHeadPosition(); p;) {
        ListPosition at = p;
        BTextSegment* region = TextOf(regions.GetNextValue(p));
        if (region->GetObjectCount() == 0) {
            regions.RemoveAt(at);
            delete region;
        }
    }
    while (!regions.IsEmpty()) {
        BTextSegment* region = TextOf(regions.RemoveHead());
        // Where a region meets a segment already accepted, the earlier one wins and the region's
        // text becomes free again.
        if (CollectOverlapping(*region, structSegments, nullptr)) {
            GiveBack(region, text, page);
            continue;
        }
        // The region passes into the new segment; from here on `segment` is what is kept or given
        // back.
        auto* segment = new BStructSegment(region, mode);
        if (!AcceptRuledTable(*segment, drawings, page)) {
            GiveBack(segment, text, page);
            continue;
        }
        const bool framed = HasFrame(*segment, drawings);
        structSegments.AddTail(segment);
        ExtendRect(contentBox, segment->left, segment->right, segment->top, segment->bottom);
        if (framed)
            segment->framedTable = 1;
    }
}

// Looks for the numbers 1, 2, 3 and so on at the start of lines, with a vertical rule to their
// right, and puts their common rectangle in `run`, which stays untouched on false. The run must be
// higher than three quarters of the content: more than 525 for a content height of 700.
bool FindRuledLineNumbers(const CEDOCObList& lines, const CEDOCObList& drawings, const CEDOCRect& contentBox,
                          CEDOCRect& run)
{
    // The number expected next; n - 1 have been found so far.
    int n = 1;
    // Rules that have stood beside each number of the current run; at least one has to last
    // through it.
    std::vector<const CEDOCPath*> guides;
    CEDOCRect rect;
    // Judges the run before resetting the count. `rect` keeps its value, since it is copied to
    // `run` right after a true result.
    auto endRun = [&]() {
        const bool found = n > 1 && rect.Height() > 0.75f * contentBox.Height();
        n = 1;
        guides.clear();
        return found;
    };
    for (ListPosition p = lines.GetHeadPosition(); p;) {
        const BHybridLine* line = LineOf(lines.GetNextValue(p));
        if (line->objects.IsEmpty())
            continue;
        const CEDOCConstruct* first = AsConstruct(line->objects.GetHead());
        const CEDOCConstruct* next =
            line->objects.GetCount() > 1 ? AsConstruct(line->objects.GetAtValue(line->objects.GetHeadPosition()->next))
                                         : nullptr;
        // A line that starts to the right of the numbers, such as an unnumbered one, neither
        // continues nor ends the run.
        if (n > 1 && first->left > rect.right)
            continue;
        const CEDOCPhrase* phrase = AsPhrase(line->objects.GetHead());
        if (!phrase || n > 9999999 || !PhraseReads(*phrase, std::to_string(n))) {
            if (endRun()) {
                run = rect;
                return true;
            }
            continue;
        }
        const float middle = first->bottom + first->Height() / 2;
        // A guide has to begin near the first number, between its middle and one height above its
        // top: for a number from 100 to 110, between 105 and 120. It must also stand between the
        // number and the next object.
        if (n == 1) {
            guides.clear();
            for (ListPosition q = drawings.GetHeadPosition(); q;) {
                const CEDOCPath* rule = PathOf(drawings.GetNextValue(q));
                if (rule && rule->IsVerticalLine() && rule->y1 > middle && rule->y1 < first->top + first->Height() &&
                    rule->x1 > first->right && (!next || rule->x2 < next->left))
                    guides.push_back(rule);
            }
        } else {
            // Later numbers can just thin out the guides. A rule that ends above the number's
            // middle, or no longer stands between it and the text, is out for the rest of the run.
            std::erase_if(guides, [&](const CEDOCPath* rule) {
                return rule->y2 > middle || rule->x1 < first->right || (next && next->left < rule->x2);
            });
        }
        if (!guides.empty()) {
            if (n == 1)
                rect = *first;
            else
                rect.UnionWith(*first);
            ++n;
        } else if (endRun()) {
            run = rect;
            return true;
        }
    }
    // A run that lasts to the final line has met nothing to end it, so the same height test is
    // made here.
    if (n >= 2 && rect.Height() > 0.75f * contentBox.Height()) {
        run = rect;
        return true;
    }
    return false;
}

// Turns groups of lines that begin with a list marker into candidate rectangles without moving
// text. A candidate is not yet a list; BuildListSegments decides that. With `wide`, a group must
// be wider than three quarters of `area`.
void FindWideListCandidates(const CEDOCObList& lines, CEDOCObList& candidates, const CEDOCRect& area, bool wide,
                            float runRatio, int gapMode, int mode, PageAnalysisRecord& record, float columnRight)
{
    for (ListPosition p = lines.GetHeadPosition(); p;) {
        const BHybridLine* line = LineOf(lines.GetNextValue(p));
        const CEDOCObList& objects = line->objects;
        const CEDOCPhrase* marker = objects.IsEmpty() ? nullptr : AsPhrase(objects.GetHead());
        // The marker needs something after it on its line and must stand nearer to the left edge
        // of the area than to the right.
        if (!marker || objects.GetCount() < 2 || !(area.right - marker->right > marker->left - area.left))
            continue;
        const int kind = ClassifyListMarker(*marker);
        if (kind < 0)
            continue;
        if (const CEDOCPhrase* after = AsPhrase(objects.GetAtValue(objects.GetHeadPosition()->next))) {
            // For kinds above 1, a marker much larger than the text beside it is passed over: 14
            // next to 10 differs by 4, which is 0.4 of the smaller size. 20 next to 17 stays,
            // since the difference has to exceed 3.
            const float difference = marker->size - after->size;
            if (difference > 3 && std::fabs(difference) / std::min(marker->size, after->size) >= 0.25f && kind > 1)
                continue;
        }
        CEDOCObList group;
        group.AddTail(const_cast<BHybridLine*>(line));
        // Following lines join while they overlap the group's horizontal extent, which widens with
        // each of them. A line set wholly beside the group ends it.
        float lo = line->GetFirstObjectLeft(), hi = line->GetLastObjectRight();
        ListPosition after = p;
        while (after) {
            const BHybridLine* next = LineOf(lines.GetAtValue(after));
            if (!(next->GetFirstObjectLeft() < hi && next->GetLastObjectRight() > lo))
                break;
            group.AddTail(const_cast<BHybridLine*>(next));
            lo = std::min(lo, next->GetFirstObjectLeft());
            hi = std::max(hi, next->GetLastObjectRight());
            lines.GetNextValue(after);
        }
        CEDOCObList levels;
        // `levels` serves to tell whether a list was found and is deleted here. A positive result
        // then gives the number of lines to keep. Otherwise the group stays whole and can still
        // become a candidate.
        const int d = DetectListLines(group, levels, true, -1.0f, true, runRatio, gapMode, mode, columnRight);
        const bool cut = d > 0 && !levels.IsEmpty();
        while (!levels.IsEmpty())
            delete levels.RemoveHead();
        if (cut)
            while (group.GetCount() > d)
                group.RemoveTail();
        // This resumes at the line after the marker and not after the group, so a line of the
        // rejected group can still start a candidate of its own.
        if (wide && !(RightmostLineEnd(group) - LeftmostLineStart(group) > 0.75f * area.Width()))
            continue;
        const BHybridLine* last = LineOf(group.GetTail());
        candidates.AddTail(new BTextSegment(record, LeftmostLineStart(group), RightmostLineEnd(group),
                                            line->GetTop(), last->GetBottom()));
        // Moves past the last line of the group, so that two candidates do not share a line.
        p = lines.Find(last);
        lines.GetNextValue(p);
    }
}


// Uses up `candidates`: each becomes a list in `structSegments` or has its objects returned to
// `text`. `area` grows with each accepted list, and the later ones are clipped within that larger
// area.
void BuildListSegments(CEDOCObList& candidates, CEDOCObList& text, CEDOCRect& area, CEDOCObList& structSegments,
                       CEDOCPage& page, int mode)
{
    if (candidates.IsEmpty())
        return;
    FillCandidates(text, candidates);
    while (!candidates.IsEmpty()) {
        BTextSegment* candidate = TextOf(candidates.RemoveHead());
        // Up to here the rectangle is the proposed one joined with the objects taken, so it is
        // worked out again once the filling is over.
        candidate->RecomputeBounds();
        auto* segment = new BStructSegment(candidate, mode);
        CEDOCRect clip = area;
        // The candidate has already left its list, so it is limited by the candidates still
        // waiting, the unclaimed text and the finished segments. Text returned by an earlier
        // rejected candidate counts again here.
        ClampAgainst(*segment, clip, candidates);
        ClampAgainst(*segment, clip, text);
        ClampAgainst(*segment, clip, structSegments);
        segment->BuildLinesFromObjects(false, false, false, page, clip);
        segment->BuildList(page.scanned, false, ListColumnRight(page, area));
        // A rejected list leaves no structure, and a segment without one is no list: its kind,
        // which weighs the graphics and sparseness, is asked only of a kept list.
        if (!segment->GetStructure() || segment->GetKind() != kSegmentList) {
            GiveBack(segment, text, page);
            continue;
        }
        ExtendRect(area, segment->left, segment->right, segment->top, segment->bottom);
        structSegments.AddTail(segment);
    }
}

namespace {

// A NaN fails every comparison, so MayShareArea would answer no without having proved anything;
// its answer is used just where this holds.
bool IsFinite(const CEDOCRect& r)
{
    return std::isfinite(r.left) && std::isfinite(r.right) && std::isfinite(r.top) && std::isfinite(r.bottom);
}

// False when the two (finite) rectangles cannot share area, which OverlapsMoreThan(b, 0) needs;
// four comparisons settle most pairs before its areas are worked out.
bool MayShareArea(const CEDOCRect& a, const CEDOCRect& b)
{
    return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
}

// Each object goes to the first text segment (in list order) whose backdrop it overlaps; none
// is deleted. A segment's backdrops lie inside their common box, so an object that misses the
// box misses them all, and most segments are passed over after one test. Within a segment
// whether some backdrop meets the object does not depend on the order they are tried in: the
// one its previous object met first, then, walking down from the highest bottom under the
// object's top, only while some backdrop lower in that order still reaches above its bottom.
// Coordinates that are not finite prove nothing: such an object, or a segment with such a
// backdrop, tries every backdrop. A returned object leaves a null entry behind, which costs
// less than unlinking it; null entries are passed over.
void ReturnByBackdrops(CEDOCObList& objects, const CEDOCObList& segments)
{
    struct Owner {
        BTextSegment* segment;
        CEDOCRect box;
        bool boxed;
        size_t begin, end; // the segment's backdrops, by rising bottom when boxed
        // Index of the backdrop that met an earlier object. It starts at `begin`, which exists
        // because segments without backdrops are not entered.
        size_t last;
    };
    std::vector<Owner> owners;
    // The three vectors share one index. Segments that are not boxed fill `bottoms` and `reach` as
    // well, just to keep the indexes in step.
    std::vector<CEDOCRect> backdrops;
    std::vector<float> bottoms, reach; // each backdrop's bottom; the highest top up to it
    for (ListPosition q = segments.GetHeadPosition(); q;) {
        auto* segment = dynamic_cast<BTextSegment*>(segments.GetNextValue(q));
        if (!segment)
            continue;
        Owner owner{segment, CEDOCRect(), true, backdrops.size(), backdrops.size(), backdrops.size()};
        for (ListPosition b = segment->backdrops.GetHeadPosition(); b;) {
            const CEDOCRect& backdrop = *AsConstruct(segment->backdrops.GetNextValue(b));
            owner.boxed = owner.boxed && IsFinite(backdrop);
            if (backdrops.size() == owner.begin)
                owner.box = backdrop;
            else
                owner.box.UnionWith(backdrop);
            backdrops.push_back(backdrop);
        }
        owner.end = backdrops.size();
        if (owner.end == owner.begin)
            continue;
        const auto from = backdrops.begin() + static_cast<long>(owner.begin);
        // A NaN would break the ordering that std::sort relies on, so a segment with such a
        // coordinate keeps its list order.
        if (owner.boxed)
            std::sort(from, backdrops.end(),
                      [](const CEDOCRect& a, const CEDOCRect& b) { return a.bottom < b.bottom; });
        float highest = from->top;
        for (auto it = from; it != backdrops.end(); ++it) {
            highest = std::max(highest, it->top);
            bottoms.push_back(it->bottom);
            reach.push_back(highest);
        }
        owners.push_back(owner);
    }
    if (owners.empty())
        return;
    auto meets = [&](Owner& owner, const CEDOCRect& rect, bool finite) {
        if (backdrops[owner.last].OverlapsMoreThan(rect, 0))
            return true;
        size_t i = owner.end;
        if (finite && owner.boxed) {
            // Only a backdrop with its bottom under the object's top and its top over the
            // object's bottom can share area with it.
            i = static_cast<size_t>(std::lower_bound(bottoms.begin() + static_cast<long>(owner.begin),
                                                     bottoms.begin() + static_cast<long>(owner.end), rect.top) -
                                    bottoms.begin());
            // With backdrops 10 to 40, 50 to 80 and 90 to 120 and an object from 60 to 70, the
            // walk starts below the third, whose bottom is over 70. The second is tested, as 80 is
            // over 60; if it fails, the highest top left is 40 and the walk stops.
            while (i > owner.begin && reach[i - 1] > rect.bottom)
                if (MayShareArea(backdrops[--i], rect) && backdrops[i].OverlapsMoreThan(rect, 0)) {
                    owner.last = i;
                    return true;
                }
            return false;
        }
        for (i = owner.begin; i < owner.end; ++i)
            if (backdrops[i].OverlapsMoreThan(rect, 0)) {
                owner.last = i;
                return true;
            }
        return false;
    };
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        // A reference to the list's own slot, so that writing null below empties the entry in the
        // list itself.
        CEDOCObject*& object = objects.GetNext(p);
        if (!object)
            continue;
        const CEDOCRect& rect = *AsConstruct(object);
        const bool finite = IsFinite(rect);
        BTextSegment* first = nullptr;
        for (Owner& owner : owners)
            if ((!finite || !owner.boxed || MayShareArea(owner.box, rect)) && meets(owner, rect, finite)) {
                first = owner.segment;
                break;
            }
        if (!first)
            continue;
        // The segment grows but its copied backdrops do not, so unlike in FillCandidates, what it
        // has taken does not draw in later objects.
        first->UnionWith(rect);
        first->AddPhrase(object);
        object = nullptr;
    }
}

// BTextSegment::BuildLines, which builds the segment's lines from the objects it holds and
// places the page's graphics among them, with the lines kept in `built` when the segment
// holds what they were built from.
void RebuildSegmentLines(BTextSegment& segment, CEDOCPage& page, const CEDOCRect& clipRect, BuiltLines* built)
{
    KeptLines* kept = nullptr;
    if (built) {
        const auto at = built->segments.find(&segment);
        if (at != built->segments.end())
            kept = &at->second;
    }
    // The kind is checked first, then each object in order, then the count. Without the count, a
    // segment holding the first 4 of 5 noted objects would pass for a match.
    bool matches = kept && kept->Matches(kSegmentLines);
    if (matches) {
        std::size_t count = 0;
        auto same = [kept, &count](const CEDOCObject* object) { return kept->MatchesAt(count++, object); };
        matches = segment.ForEachText(same) && kept->Matches(kSegmentLines, count);
    }
    if (!matches) {
        segment.BuildLines(page, clipRect);
        return;
    }
    // The lines handed over bring the same objects with them, so the segment first lets go of
    // those it holds; the local list merely receives them. Graphics are placed anew, as the kept
    // copy has none.
    CEDOCObList texts(10);
    segment.TakeObjectsBack(texts, page);
    kept->HandOver(segment.lines, nullptr);
    segment.PlaceGraphicsAmongLines(page, clipRect);
}

} // namespace

// Builds a segment's lines and keeps a copy for RebuildSegmentLines. The objects are noted before
// the build and in the order of ForEachText, the same walk the later comparison makes, so the
// record shows what the build was given.
void BuildSegmentLines(BTextSegment& segment, CEDOCPage& page, const CEDOCRect& clipRect, BuiltLines& built)
{
    KeptLines& keep = built.segments[&segment];
    keep.Start(kSegmentLines, static_cast<std::size_t>(segment.GetObjectCount()));
    segment.ForEachText([&keep](const CEDOCObject* object) {
        keep.NoteNext(object);
        return true;
    });
    segment.BuildLines(page, clipRect);
    // What was placed among the lines since the build is left out of the copy.
    keep.Keep(segment.lines);
}

namespace {

// The numbers (phrases of digits) of `node` and of every node under it.
void CollectNumbers(const BSubpage& node, std::vector<const CEDOCConstruct*>& numbers)
{
    // Struct segments are searched too, since numbers already taken into a neighbour's list or
    // table still mark its rows.
    for (const CEDOCObList* owners : {&node.textSegments, &node.assignedObjects, &node.structSegments})
        for (ListPosition p = owners->GetHeadPosition(); p;) {
            const auto* segment = dynamic_cast<const BSegment*>(owners->GetNextValue(p));
            if (!segment)
                continue;
            CEDOCObList phrases(10);
            segment->CollectObjectsByType(&phrases, nullptr, nullptr, nullptr);
            for (ListPosition q = phrases.GetHeadPosition(); q;) {
                const CEDOCPhrase* phrase = AsPhrase(phrases.GetNextValue(q));
                if (phrase && IsDigitsMarker(*phrase))
                    numbers.push_back(phrase);
            }
        }
    for (ListPosition p = node.children.GetHeadPosition(); p;)
        CollectNumbers(*static_cast<const BSubpage*>(node.children.GetNextValue(p)), numbers);
}

// Numbered lines that each share their row with a number in a column set beside theirs
// are a table's rows (a code table set in several column groups): the numbers are a column of
// the table, not a list's markers. Such columns may drift apart by a few points over a page.
void DropCandidatesInTableRows(CEDOCObList& candidates, const CEDOCObList& lines, const BSubpage& node)
{
    if (candidates.IsEmpty() || !node.parent || node.parent->GetCutDirection() != 0)
        return;
    std::vector<const CEDOCConstruct*> beside;
    for (ListPosition p = node.parent->children.GetHeadPosition(); p;) {
        const auto* sibling = static_cast<const BSubpage*>(node.parent->children.GetNextValue(p));
        if (sibling != &node)
            CollectNumbers(*sibling, beside);
    }
    // Numbers that overlap the node sideways do not stand in a column beside it and would give
    // false matches.
    std::erase_if(beside, [&node](const CEDOCConstruct* c) { return c->right > node.left && c->left < node.right; });
    if (beside.empty())
        return;
    const auto sharesRow = [&beside](const CEDOCConstruct& first) {
        // For a first object 10 high, a number shares the row when the two overlap by at least 2.5
        // vertically and the number is about 7 to 14 high.
        const float h = first.Height();
        return std::any_of(beside.begin(), beside.end(), [&first, h](const CEDOCConstruct* c) {
            const float overlap = std::min(c->top, first.top) - std::max(c->bottom, first.bottom);
            return overlap >= 0.25f * h && c->Height() >= 0.7f * h && c->Height() <= 1.4f * h;
        });
    };
    for (ListPosition p = candidates.GetHeadPosition(); p;) {
        ListPosition at = p;
        BTextSegment* candidate = TextOf(candidates.GetNextValue(p));
        int count = 0, items = 0, rows = 0;
        for (ListPosition q = lines.GetHeadPosition(); q;) {
            const BHybridLine* line = LineOf(lines.GetNextValue(q));
            if (line->objects.IsEmpty())
                continue;
            const CEDOCConstruct* first = AsConstruct(line->objects.GetHead());
            // The candidate holds no objects yet, so its lines are picked by position, with a
            // slack of 1 at the left, top and bottom.
            if (first->left < candidate->left - 1 || first->left > candidate->right ||
                line->GetTop() > candidate->top + 1 || line->GetBottom() < candidate->bottom - 1)
                continue;
            ++count;
            const CEDOCPhrase* marker = AsPhrase(line->objects.GetHead());
            if (marker && ClassifyListMarker(*marker) >= 0)
                ++items;
            if (sharesRow(*first))
                ++rows;
        }
        // Of 10 lines, 9 markers and 9 shared rows drop the candidate; 7 of either do not. A plain
        // delete is enough, since no text has been moved into it.
        if (items >= 2 && items >= 0.8f * static_cast<float>(count) && rows >= 0.8f * static_cast<float>(count)) {
            candidates.RemoveAt(at);
            delete candidate;
        }
    }
}

} // namespace

// Works from the leaves up, so a node's children have their lists before the node is searched. The
// node's text is taken out of its segments, searched as one body, and what no list claims goes
// back by backdrop.
void DetectSubpageLists(BSubpage& node, CEDOCPage& page, int mode, PageAnalysisRecord& record, BuiltLines* built)
{
    for (ListPosition p = node.children.GetHeadPosition(); p;)
        DetectSubpageLists(*static_cast<BSubpage*>(node.children.GetNextValue(p)), page, mode, record, built);

    CEDOCObList objects;
    for (const CEDOCObList* owners : {&node.textSegments, &node.assignedObjects})
        for (ListPosition p = owners->GetHeadPosition(); p;) {
            auto* segment = dynamic_cast<BTextSegment*>(owners->GetNextValue(p));
            if (segment)
                segment->TakeObjectsBack(objects, page);
        }
    if (objects.IsEmpty())
        return;

    BHybridLineList lines(true);
    // The lines kept from the page pass serve again if this node holds just the text they were
    // built from.
    BuildTextLines(objects, lines, built ? &built->pageText : nullptr);
    CEDOCRect limit = page.pageRect;
    limit.Normalize();
    if (node.parent)
        ClampAgainst(node, limit, node.parent->children);
    CEDOCObList paths, images;
    paths.AddTailList(page.paths);
    images.AddTailList(page.images);
    InsertGraphicsIntoLines(lines, &paths, &images, limit);
    CEDOCRect bounds;
    // Ancestors are widened too, so that a parent still covers its child. It comes before the
    // search, which measures markers against the node.
    if (!lines.IsEmpty() && UnionLineBounds(lines, bounds))
        for (BSubpage* n = &node; n; n = n->parent)
            n->UnionWith(bounds);

    CEDOCObList candidates;
    // Lists of any width count here, unlike in the page pass, as the node may be one narrow
    // column.
    FindWideListCandidates(lines, candidates, node, false, 1.25f, page.scanned, mode, record,
                           ListColumnRight(page, node));
    DropCandidatesInTableRows(candidates, lines, node);
    BuildListSegments(candidates, objects, node, node.structSegments, page, mode);
    DeleteLines(lines);

    // What no segment takes back is left behind.
    ReturnByBackdrops(objects, node.textSegments);
    // These get what the text segments did not claim; claimed objects are null entries by now.
    ReturnByBackdrops(objects, node.assignedObjects);
    // Segments whose text went into lists get nothing back. They go before the remaining ones are
    // clamped, so that they do not narrow their neighbours.
    BWSZones().PruneEmptySegments(node.textSegments);
    for (ListPosition p = node.textSegments.GetHeadPosition(); p;) {
        BTextSegment* segment = TextOf(node.textSegments.GetNextValue(p));
        // Each segment starts from the node's full rectangle and is cut back both by the other
        // text segments and by the lists just added.
        CEDOCRect rect = node;
        segment->ClampToNeighbours(node.textSegments, rect);
        segment->ClampToNeighbours(node.structSegments, rect);
        RebuildSegmentLines(*segment, page, rect, built);
    }
}
