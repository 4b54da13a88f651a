/*
 * Finds charts among a page's drawn paths and turns each into one structure segment that holds the
 * drawing and its labels. DetectCharts first lets known chart regions grow, then looks for bars,
 * meeting axes, pies and framed drawings. The first three kinds go through BuildChartSegment,
 * which gathers labels around an area or gives it up; framed drawings go straight to
 * MakeChartSegment. Texts leave the shared text list when a chart takes them, and finished charts
 * join the structure list, which later candidates may not overlap. An optional first pass notes
 * candidate areas in claimed_, so that one chart does not reach into the next.
 */
#include "engine/layout/structures/ChartDetection.h"

#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/lines/LineMeasures.h"
#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/segments/PageAnalysisRecord.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/toolbox/LayoutGeometry.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/toolbox/LayoutPhrases.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace {

// Whether `element` has a positive share of its own area inside `area`.
bool Overlaps(const CEDOCRect& element, const CEDOCRect& area)
{
    return area.OverlapsMoreThan(element, 0) != 0;
}

// With a null third argument no matches are gathered, just the answer. The finders ask this of the
// structure segments, so that a region which already belongs to one is left alone.
bool AnyOverlaps(const CEDOCRect& area, const CEDOCObList& list)
{
    return CollectOverlapping(area, list, nullptr);
}

bool MostlyNonWords(const BTextSegment& segment)
{
    CEDOCObList objects;
    segment.CollectObjects(objects);
    return HasMostlyNonWordPhrases(objects);
}

bool ReadsAsTextBlock(const BTextSegment& segment, bool rotatedLineIsLabel)
{
    return segment.ReadsAsRunningText(rotatedLineIsLabel);
}

// Running text set upright: slanted or turned lines beside a chart are its labels (the
// names over a chart's columns), however many words they hold.
bool IsUprightProse(const BTextSegment& segment)
{
    return segment.GetTextAngle() == 0 && ReadsAsTextBlock(segment, true);
}

bool IsHorizontalRule(const CEDOCPath& path)
{
    return path.IsHorizontalLine() != 0;
}

bool IsVerticalRule(const CEDOCPath& path)
{
    return path.IsVerticalLine() != 0;
}

bool IsFilled(const CEDOCPath& path)
{
    return (path.paintFlags & (CEDOCPath::kFillNonZero | CEDOCPath::kFillEvenOdd)) != 0;
}

void MoveAll(CEDOCObList& from, CEDOCObList& to)
{
    to.AddTailList(from);
    from.RemoveAll();
}

// Takes the element out of the list without deleting it, and answers false when it was not there.
// Callers go on using the pointer, as when a title moves to the chart's labels.
bool Remove(CEDOCObList& list, const CEDOCObject* element)
{
    if (ListPosition p = list.Find(element)) {
        list.RemoveAt(p);
        return true;
    }
    return false;
}

// Drops the pieces of shadings and drawn borders from `bars`: boxes of one breadth laid along
// one line, each overlapping another along its length (a gradient border drawn as a run of
// overlapping strokes), or three or more of one length set end to end (a border drawn dash by
// dash). A chart's bars never overlap so: side by side they stand apart, stacked they share an
// edge at the lengths their values give them, and a bar drawn twice is the same box.
void DropShadingStrips(std::vector<const CEDOCPath*>& bars)
{
    const auto near = [](float a, float b) { return std::fabs(a - b) < 0.5f; };
    // Marks are gathered over both directions and the bars are dropped at the end, because `order`
    // and `line` hold positions in `bars` that must not shift meanwhile.
    std::vector<bool> strip(bars.size(), false);
    // Each bar is looked at in one of the two passes: standing ones, squares among them, in the
    // first and lying ones in the second. Across and along swap between the passes, so the rest is
    // written once.
    for (const bool upright : {true, false}) {
        // Across: the breadth's edges; along: the length's.
        const auto lowAcross = [upright](const CEDOCPath* b) { return upright ? b->left : b->bottom; };
        const auto highAcross = [upright](const CEDOCPath* b) { return upright ? b->right : b->top; };
        const auto lowAlong = [upright](const CEDOCPath* b) { return upright ? b->bottom : b->left; };
        const auto highAlong = [upright](const CEDOCPath* b) { return upright ? b->top : b->right; };
        const auto length = [&](const CEDOCPath* b) { return highAlong(b) - lowAlong(b); };
        // By line (both edges across, to the half point), then along it.
        const auto bin = [](float v) { return std::floor(2.0 * v); };
        // Edges are compared by half-point bins: 10.1 and 10.4 both give 20, while 10.6 gives 21
        // and starts another line. Boxes with an edge that is not finite are left out, since a NaN
        // in the sort key would break the ordering std::sort needs; such boxes stay unmarked.
        std::vector<size_t> order;
        for (size_t i = 0; i < bars.size(); ++i) {
            const CEDOCPath* b = bars[i];
            if ((b->Height() >= b->Width()) == upright && std::isfinite(lowAcross(b)) && std::isfinite(highAcross(b)) &&
                std::isfinite(lowAlong(b)) && std::isfinite(highAlong(b)))
                order.push_back(i);
        }
        const auto key = [&](size_t i) {
            const CEDOCPath* b = bars[i];
            return std::make_tuple(bin(lowAcross(b)), bin(highAcross(b)), lowAlong(b), highAlong(b));
        };
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
        for (size_t first = 0; first < order.size();) {
            const CEDOCPath* head = bars[order[first]];
            size_t end = first + 1;
            while (end < order.size() && bin(lowAcross(bars[order[end]])) == bin(lowAcross(head)) &&
                   bin(highAcross(bars[order[end]])) == bin(highAcross(head)))
                ++end;
            // The line's pieces in their order along it, a box drawn twice once.
            std::vector<size_t> line;
            for (size_t k = first; k < end; ++k) {
                const CEDOCPath* piece = bars[order[k]];
                if (!line.empty()) {
                    const CEDOCPath* before = bars[line.back()];
                    if (near(lowAlong(before), lowAlong(piece)) && near(highAlong(before), highAlong(piece)))
                        continue;
                    // An overlap of more than a quarter of the shorter piece marks both. Pieces
                    // from 0 to 10 and from 6 to 16 share 4, which is over 2.5; stacked bars from
                    // 0 to 10 and from 10 to 25 share nothing and stay.
                    const float shared = std::min(highAlong(before), highAlong(piece)) - lowAlong(piece);
                    if (shared > 0.25f * std::min(length(before), length(piece)))
                        strip[line.back()] = strip[order[k]] = true;
                }
                line.push_back(order[k]);
            }
            // Runs of pieces of one length, each starting where the one before ends or a gap
            // no longer than a piece after it.
            size_t start = 0;
            // Runs one step past the last piece, where goesOn stays false, so that the last run is
            // closed like the others.
            for (size_t k = 1; k <= line.size(); ++k) {
                bool goesOn = false;
                if (k < line.size()) {
                    const CEDOCPath* before = bars[line[k - 1]];
                    const CEDOCPath* piece = bars[line[k]];
                    const float gap = lowAlong(piece) - highAlong(before);
                    // Lengths may differ by half a point plus a fiftieth: 0.7 for a piece of 10.
                    // With dashes of 4 and gaps of 3 each gap is within one length, so the run
                    // goes on, and a third dash makes it long enough to be marked.
                    goesOn = std::fabs(length(piece) - length(before)) < 0.5f + 0.02f * length(before) &&
                             gap > -0.25f * length(before) && gap <= length(before);
                }
                if (goesOn)
                    continue;
                if (k - start >= 3)
                    for (size_t m = start; m < k; ++m)
                        strip[line[m]] = true;
                start = k;
            }
            first = end;
        }
    }
    // Closes the gaps in place and keeps the order of the bars, on which the search for stacked
    // parts in FindBarCharts depends.
    size_t kept = 0;
    for (size_t i = 0; i < bars.size(); ++i)
        if (!strip[i])
            bars[kept++] = bars[i];
    bars.resize(kept);
}

// The text segments that hold the cells of a table: three or more rows one over another, each of
// three or more cells side by side, whose cells line up in columns from row to row. A chart's
// labels make a row under its axis, a column beside it or a legend's row, never such a grid; a
// table set beside, over or between charts does, and is text of its own. Cells with a chart
// between them belong to no one row: the tick labels of charts set side by side are no table.
std::vector<const BTextSegment*> TableSegments(const CEDOCObList& textSegments, const std::vector<CEDOCRect>& charts)
{
    // A cell is a run of phrases on one line with no wide gap in it. It remembers the segment it
    // came from, because whole segments are what the callers keep out of a chart.
    struct Cell {
        CEDOCRect box;
        const BTextSegment* segment;
        float Middle() const { return (box.top + box.bottom) / 2; }
    };
    std::vector<Cell> cells;
    for (ListPosition p = textSegments.GetHeadPosition(); p;) {
        const BTextSegment* segment = TextOf(textSegments.GetNextValue(p));
        // A paragraph is no table, whatever its justified word gaps; a line that reads as text
        // may be a row of a table of words, whose gaps between cells are wider than any word gap.
        const bool words = ReadsAsTextBlock(*segment, true);
        if (words && segment->lines.GetCount() > 1)
            continue;
        // The gap limit is a share of the type size. At size 10 a gap over 6 starts a new cell in
        // ordinary lines, and one over 15 in a line that reads as words, so that its word spaces
        // do not cut it up.
        const float widest = words ? 1.5f : 0.6f;
        for (ListPosition l = segment->lines.GetHeadPosition(); l;) {
            const auto* line = static_cast<const BHybridLine*>(segment->lines.GetNextValue(l));
            // A cell ends where the gap to the next phrase is wider than a word space can be.
            bool open = false;
            float size = 0;
            for (ListPosition o = line->objects.GetHeadPosition(); o;) {
                // Objects other than phrases, and boxes without extent, are passed over without
                // ending the open cell. The finite checks also keep NaN out of the sorts below.
                const CEDOCPhrase* phrase = AsPhrase(line->objects.GetNextValue(o));
                if (!phrase || !std::isfinite(phrase->left) || !std::isfinite(phrase->right) ||
                    !std::isfinite(phrase->top) || !std::isfinite(phrase->bottom) || !(phrase->right > phrase->left) ||
                    !(phrase->top > phrase->bottom))
                    continue;
                if (open && phrase->left - cells.back().box.right <= widest * std::max(size, phrase->size)) {
                    cells.back().box.UnionWith(*phrase);
                    size = std::max(size, phrase->size);
                    continue;
                }
                cells.push_back({*phrase, segment});
                size = phrase->size;
                open = true;
            }
        }
    }
    // Three rows of three cells are the least that makes a table here, so fewer than nine cells
    // settle the question.
    if (cells.size() < 9)
        return {};
    // Rows: cells whose middles lie within each other's height, top down, then cut at charts.
    std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.Middle() > b.Middle(); });
    // The rows point into `cells`, which therefore must not grow or be sorted again from here on.
    std::vector<std::vector<const Cell*>> rows;
    std::vector<const CEDOCRect*> level;  // the charts level with the row
    for (size_t i = 0; i < cells.size();) {
        // A band is measured against its first cell, not the last one added, so slightly falling
        // cells cannot drag it down over the next row. The first cell fits itself, so each round
        // moves `i` on.
        const Cell& head = cells[i];
        std::vector<const Cell*> band;
        for (; i < cells.size(); ++i) {
            const Cell& c = cells[i];
            if (!(c.Middle() >= head.box.bottom && head.Middle() <= c.box.top))
                break;
            band.push_back(&c);
        }
        std::sort(band.begin(), band.end(), [](const Cell* a, const Cell* b) { return a->box.left < b->box.left; });
        const float middle = head.Middle();
        level.clear();
        for (const CEDOCRect& chart : charts)
            if (chart.bottom <= middle && chart.top >= middle)
                level.push_back(&chart);
        std::vector<const Cell*> row;
        for (const Cell* c : band) {
            if (!row.empty()) {
                const Cell* before = row.back();
                // A cell that starts before the one on its left ends cannot follow it in a row.
                // Nor can one across a chart: with a cell ending at 100 and the next starting at
                // 300, a chart from 110 to 290 cuts the row, and each part is kept if it has three
                // cells itself.
                const bool apart = !(c->box.left >= before->box.right) ||
                                   std::any_of(level.begin(), level.end(), [&](const CEDOCRect* chart) {
                                       return chart->left < c->box.left && chart->right > before->box.right;
                                   });
                if (apart) {
                    if (row.size() >= 3)
                        rows.push_back(row);
                    row.clear();
                }
            }
            row.push_back(c);
        }
        if (row.size() >= 3)
            rows.push_back(row);
    }
    if (rows.size() < 3)
        return {};
    struct Extent {
        float left, right, top, bottom;
    };
    std::vector<Extent> extents;
    for (const auto& row : rows) {
        Extent e{row.front()->box.left, row.back()->box.right, row.front()->box.top, row.front()->box.bottom};
        for (const Cell* c : row) {
            e.top = std::max(e.top, c->box.top);
            e.bottom = std::min(e.bottom, c->box.bottom);
        }
        extents.push_back(e);
    }
    // Rows set one under the other, no further apart than twice their height, with three or
    // more cells (and three in four of the shorter) over cells of the other in one column.
    const auto lineUp = [](const Cell& a, const Cell& b) {
        // Cells are in one column when their left edges, right edges or middles agree within the
        // tolerance, which is 6 for cells 10 high. The middles are compared as sums of both edges,
        // hence twice the tolerance.
        const float tolerance = std::max(2.0f, 0.6f * std::max(a.box.Height(), b.box.Height()));
        return std::fabs(a.box.left - b.box.left) <= tolerance || std::fabs(a.box.right - b.box.right) <= tolerance ||
               std::fabs(a.box.left + a.box.right - b.box.left - b.box.right) <= 2 * tolerance;
    };
    // Rows are joined into tables by union-find: each entry points towards the row that stands for
    // its group, and `find` shortens the way as it goes.
    std::vector<size_t> group(rows.size());
    for (size_t i = 0; i < group.size(); ++i)
        group[i] = i;
    const auto find = [&group](size_t i) {
        while (group[i] != i)
            i = group[i] = group[group[i]];
        return i;
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const float height = extents[i].top - extents[i].bottom;
        for (size_t j = i + 1; j < rows.size(); ++j) {
            const float lowerHeight = extents[j].top - extents[j].bottom;
            // Rows come top down by their middles. For rows 10 high, one that starts more than 20
            // below is too far to join, but the search goes on, as a later row may be taller and
            // start higher; past 60 the search ends.
            if (extents[j].top < extents[i].bottom - 2 * std::max(height, lowerHeight)) {
                if (extents[j].top < extents[i].bottom - 6 * height)
                    break;
                continue;
            }
            if (!(extents[j].top <= extents[i].top) || extents[j].left >= extents[i].right ||
                extents[i].left >= extents[j].right)
                continue;
            // Counts the upper row's cells that have a partner below. Rows of four and five cells
            // join with three matches, since 4 times 3 reaches 3 times 4; two rows of five need
            // four matches, as 12 is less than 15.
            size_t aligned = 0;
            for (const Cell* a : rows[i])
                aligned += std::any_of(rows[j].begin(), rows[j].end(), [&](const Cell* b) { return lineUp(*a, *b); });
            if (aligned >= 3 && 4 * aligned >= 3 * std::min(rows[i].size(), rows[j].size()))
                group[find(j)] = find(i);
        }
    }
    std::vector<size_t> members(rows.size(), 0);
    for (size_t i = 0; i < rows.size(); ++i)
        ++members[find(i)];
    std::vector<const BTextSegment*> out;
    for (size_t i = 0; i < rows.size(); ++i)
        if (members[find(i)] >= 3)
            for (const Cell* c : rows[i])
                out.push_back(c->segment);
    // Several cells can come from one segment, so duplicates go. The order by address is what
    // Holds needs for its binary search.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Expects the sorted list that TableSegments returns. Erasing entries keeps it usable; adding one
// out of order would not.
bool Holds(const std::vector<const BTextSegment*>& sorted, const BTextSegment* segment)
{
    return std::binary_search(sorted.begin(), sorted.end(), segment);
}

} // namespace

BChartDetect::BChartDetect(PageAnalysisRecord& record, bool analyse)
    : analyseGraphicRegions(analyse ? 1 : 0), record_(record)
{
}

// True when no line begins with a phrase. Lines without objects, or led by a field, path or image,
// do not count against it, and a segment without lines gives true as well. BuildChartSegment takes
// such a segment as part of the drawing.
bool BChartDetect::HasNoPhraseLineStart(const BTextSegment& segment)
{
    for (ListPosition p = segment.lines.GetHeadPosition(); p;) {
        const auto* line = static_cast<const BHybridLine*>(segment.lines.GetNextValue(p));
        if (!line->objects.IsEmpty() && AsPhrase(line->objects.GetHead()))
            return false;
    }
    return true;
}

// The return value speaks for framed charts alone; charts of the other kinds show up in
// `structSegments`. The order of the finders is also their rank, since a candidate that overlaps a
// segment made earlier is given up.
bool BChartDetect::DetectCharts(CEDOCObList& textSegments, CEDOCObList& structSegments, const CEDOCObList& paths,
                                const CEDOCRect& contentBox, CEDOCPage& page, int mode)
{
    GrowChartSegments(textSegments, structSegments);
    // Starts empty for each call. When the addition below is off the list stays so, and
    // ReachesOtherChart then answers false for everything.
    claimed_.clear();
    if (record_.additions.chartsClaimAreasFirst) {
        // While this flag is set BuildChartSegment notes the area and returns, so the first pass
        // changes neither list. Framed charts are not part of it, because their finder makes
        // segments without going through BuildChartSegment.
        collecting_ = true;
        FindBarCharts(textSegments, structSegments, paths, contentBox, page, mode);
        FindAxisPairs(textSegments, structSegments, paths, contentBox, page, mode);
        FindPieCharts(textSegments, structSegments, paths, contentBox, page, mode);
        collecting_ = false;
    }
    FindBarCharts(textSegments, structSegments, paths, contentBox, page, mode);
    FindAxisPairs(textSegments, structSegments, paths, contentBox, page, mode);
    FindPieCharts(textSegments, structSegments, paths, contentBox, page, mode);
    return FindFramedCharts(textSegments, structSegments, paths, contentBox, page, mode);
}

void BChartDetect::GrowChartSegments(CEDOCObList& textSegments, const CEDOCObList& structSegments)
{
    std::vector<CEDOCRect> charts;
    for (ListPosition s = structSegments.GetHeadPosition(); s;) {
        const auto* chart = static_cast<const BStructSegment*>(structSegments.GetNextValue(s));
        if (chart->graphicRegion)
            charts.push_back(*chart);
    }
    if (charts.empty())
        return;
    // The cells of a table beside a chart stay text.
    const std::vector<const BTextSegment*> table = TableSegments(textSegments, charts);
    for (ListPosition s = structSegments.GetHeadPosition(); s;) {
        auto* chart = static_cast<BStructSegment*>(structSegments.GetNextValue(s));
        if (!chart->graphicRegion)
            continue;
        // Passes repeat until one takes nothing: each test measures against the chart as it is at
        // that moment, and an absorbed text can bring the next one within reach.
        for (bool took = true; took;) {
            took = false;
            for (ListPosition p = textSegments.GetHeadPosition(); p;) {
                ListPosition at = p;
                BTextSegment* text = TextOf(textSegments.GetNextValue(p));
                CEDOCRect both;
                both.SetUnion(*chart, *text);
                CEDOCObList touching;
                // The chart lies inside its own union and so is one hit; a second hit means that
                // taking this text would lay the chart over another structure.
                CollectOverlapping(both, structSegments, &touching);
                if (touching.GetCount() > 1)
                    continue;
                bool take = Overlaps(*text, *chart);
                if (!take && MostlyNonWords(*text) && !Holds(table, text)) {
                    // Growing by more than the two sizes together, both across and up, means that
                    // the text stands off a corner with a gap each way. Such a text is not taken.
                    if (both.Width() > chart->Width() + text->Width() && both.Height() > chart->Height() + text->Height())
                        continue;
                    // The reach is two and a half times the smaller side of the text: a label 20
                    // wide and 10 high may add up to 25 in either direction. Whatever other text
                    // the grown box covers is judged together with it, so a label cannot pull the
                    // chart over words.
                    const float m = std::min(text->Width(), text->Height());
                    if (both.Width() - chart->Width() <= 2.5f * m && both.Height() - chart->Height() <= 2.5f * m) {
                        CEDOCObList near, objects;
                        CollectOverlapping(both, textSegments, &near);
                        for (ListPosition q = near.GetHeadPosition(); q;)
                            TextOf(near.GetNextValue(q))->CollectObjects(objects);
                        take = HasMostlyNonWordPhrases(objects);
                    }
                }
                if (!take)
                    continue;
                textSegments.RemoveAt(at);
                chart->AbsorbTextSegment(text);
                took = true;
            }
        }
    }
}

// Sorts paths into baselines and bars, drops boxes that are table cells or border pieces, and
// looks for bars of differing lengths that share an edge: first along each drawn baseline, then
// against the bars' own edges. A short, thick horizontal line can be on both lists, which is why a
// baseline is skipped among its own bars.
void BChartDetect::FindBarCharts(CEDOCObList& textSegments, CEDOCObList& structSegments, const CEDOCObList& paths,
                                 const CEDOCRect& contentBox, CEDOCPage& page, int mode)
{
    const float narrow = contentBox.Width() / 10;
    std::vector<const CEDOCPath*> baselines, bars;
    for (ListPosition p = paths.GetHeadPosition(); p;) {
        const CEDOCPath* path = PathOf(paths.GetNextValue(p));
        if (!path)
            continue;
        if (path->kind == CEDOCPath::kStraightLine) {
            if (IsHorizontalRule(*path)) {
                if (path->lineWidth <= 5)
                    baselines.push_back(path);
                if (path->lineWidth > 1 && path->Width() < narrow && path->Width() >= 5)
                    bars.push_back(path);
            } else if (path->lineWidth >= 3) {
                bars.push_back(path);
            }
        } else if ((path->kind == CEDOCPath::kRectangle || path->kind == CEDOCPath::kFilledBox) && IsFilled(*path) &&
                   path->Width() < narrow) {
            bars.push_back(path);
        }
    }
    // A chart needs two bars and at least one taller than 5. The question is asked again once
    // cells and strips are gone.
    auto tooFew = [&bars]() {
        return bars.size() < 2 ||
               std::none_of(bars.begin(), bars.end(), [](const CEDOCPath* b) { return b->Height() > 5; });
    };
    // Dropping bars cannot make enough of them: most pages stop here, before their words are gathered.
    if (tooFew())
        return;
    // A box holding several words is a table cell or a text frame, not a bar.
    CEDOCObList objects;
    for (ListPosition p = textSegments.GetHeadPosition(); p;)
        TextOf(textSegments.GetNextValue(p))->CollectObjects(objects);
    // Counts objects lying wholly in the bar and stops at three, the highest number the tests
    // below ask for.
    auto wordsIn = [&objects](const CEDOCPath* bar) {
        int inside = 0;
        for (ListPosition q = objects.GetHeadPosition(); q && inside < 3;)
            if (bar->Contains(*AsConstruct(objects.GetNextValue(q))))
                ++inside;
        return inside;
    };
    // So is a box holding a word that shares a side with a box of its size holding one too:
    // filled cells of a table (a bar's parts share sides at sizes their values set).
    const auto near = [](float a, float b) { return std::fabs(a - b) < 0.5f; };
    // Cells are gathered first and erased together, since each of two neighbouring cells is known
    // by the other; erasing one at once would leave the second without its partner.
    std::vector<const CEDOCPath*> cells;
    for (const CEDOCPath* bar : bars) {
        if (wordsIn(bar) == 0)
            continue;
        for (const CEDOCPath* other : bars) {
            const bool sameSize = near(bar->Width(), other->Width()) && near(bar->Height(), other->Height());
            const bool beside = near(bar->top, other->top) &&
                                (near(bar->right, other->left) || near(other->right, bar->left));
            const bool onTop = near(bar->left, other->left) &&
                               (near(bar->bottom, other->top) || near(other->bottom, bar->top));
            if (other != bar && sameSize && (beside || onTop) && wordsIn(other) > 0) {
                cells.push_back(bar);
                break;
            }
        }
    }
    std::erase_if(bars, [&](const CEDOCPath* bar) {
        return wordsIn(bar) >= 3 || std::find(cells.begin(), cells.end(), bar) != cells.end();
    });
    DropShadingStrips(bars);
    if (tooFew())
        return;

    // An edge may be missed by less than 1 downwards and less than 0.1 upwards. The baseline test
    // below uses the same margins.
    auto within = [](float value, float edge) { return value > edge - 1 && value < edge + 0.1f; };
    size_t nextBaseline = 0;
    while (nextBaseline < baselines.size()) {
        const CEDOCPath* base = baselines[nextBaseline++];
        // Sets keep the distinct values, so equal bars count once: tops at 40, 55, 55 and 70 give
        // three. A row of equal boxes gives one value and is no chart.
        std::set<float> tops, bottoms;
        std::vector<const CEDOCPath*> taken;
        CEDOCRect area;
        bool any = false;
        for (const CEDOCPath* bar : bars) {
            if (bar == base || !(base->left < bar->right && base->right > bar->left))
                continue;
            bool take = true;
            // A bar stands on the line, hangs from it, or is stacked on a part already taken. The
            // stacked test wants exactly equal sides and an exactly shared edge, and it sees just
            // the parts that came before, so it relies on the order of `bars`.
            if (bar->bottom > base->bottom - 1 && bar->bottom < base->top + 0.1f) {
                tops.insert(bar->top);
            } else if (bar->top > base->bottom - 1 && bar->top < base->top + 0.1f) {
                bottoms.insert(bar->bottom);
            } else {
                take = false;
                for (const CEDOCPath* below : taken) {
                    if (below->left != bar->left || below->right != bar->right)
                        continue;
                    if (bar->top == below->bottom) {
                        bottoms.insert(bar->bottom);
                        take = true;
                        break;
                    }
                    if (bar->bottom == below->top) {
                        tops.insert(bar->top);
                        take = true;
                        break;
                    }
                }
            }
            if (!take)
                continue;
            taken.push_back(bar);
            if (!any)
                area = *bar;
            else
                area.UnionWith(*bar);
            any = true;
        }
        // A line more than twice as wide as the bars along it is not taken as their baseline.
        if (!any || base->Width() > 2 * area.Width())
            continue;
        // Three distinct lengths are enough by themselves. Two are enough when neither side of the
        // area reaches four times the other: 100 by 30 passes, 100 by 20 does not.
        const bool squareEnough = area.Width() > 0.25f * area.Height() && area.Height() > 0.25f * area.Width();
        auto enough = [&](const std::set<float>& values) {
            return values.size() >= 3 || (values.size() == 2 && squareEnough);
        };
        if (enough(tops) || enough(bottoms)) {
            CEDOCRect chart = area;
            chart.UnionWith(*base);
            BuildChartSegment(chart, textSegments, structSegments, paths, contentBox, page, mode);
        }
    }
    // Bars standing on (or hanging from) a common edge without a drawn baseline.
    for (size_t i = 0; i < bars.size(); ++i) {
        // Each bar serves as the reference for those after it. A bar with the same bottom and top
        // as the reference adds nothing, so bars on a common bottom edge need three more tops,
        // unlike the reference's and unlike each other: four different heights in all.
        const CEDOCPath* reference = bars[i];
        for (bool bottomEdge : {true, false}) {
            const float y = bottomEdge ? reference->bottom : reference->top;
            std::set<float> tops, bottoms;
            CEDOCRect area = *reference;
            for (size_t j = i + 1; j < bars.size(); ++j) {
                const CEDOCPath* bar = bars[j];
                bool take = false;
                if (within(bar->bottom, y) && (!bottomEdge || bar->top != reference->top)) {
                    tops.insert(bar->top);
                    take = true;
                }
                if (within(bar->top, y) && (bottomEdge || bar->bottom != reference->bottom)) {
                    bottoms.insert(bar->bottom);
                    take = true;
                }
                if (take)
                    area.UnionWith(*bar);
            }
            if (tops.size() >= 3 || bottoms.size() >= 3) {
                // The same bars can match again from another reference or edge. BuildChartSegment
                // refuses an area that overlaps a finished chart, which keeps one chart from being
                // built twice.
                CEDOCRect chart = area;
                BuildChartSegment(chart, textSegments, structSegments, paths, contentBox, page, mode);
            }
        }
    }
}

namespace {

// Boxes by the cells of a coarse grid over them, for the boxes that may overlap a given one.
class AxisSegmentIndex {
public:
    // Keeps a reference to `boxes`, so the vector has to outlive the index and stay unchanged. The
    // grid has about one cell per box: 10,000 boxes give 100 by 100, and each side is held between
    // 1 and 256.
    explicit AxisSegmentIndex(const std::vector<CEDOCRect>& boxes) : boxes_(boxes)
    {
        bool first = true;
        for (const CEDOCRect& box : boxes) {
            if (!Finite(box))
                continue;
            if (first) {
                area_ = box;
                first = false;
            } else {
                area_.UnionWith(box);
            }
        }
        const double side = std::sqrt(static_cast<double>(boxes.size()));
        columns_ = rows_ = std::clamp(static_cast<int>(side), 1, 256);
        cells_.resize(static_cast<size_t>(columns_) * rows_);
        for (size_t i = 0; i < boxes.size(); ++i) {
            const CEDOCRect& box = boxes[i];
            int c0, c1, r0, r1;
            // A box of no number, or one over many cells, is looked at by every query.
            if (!Finite(box) || !Cells(box, c0, c1, r0, r1) || int64_t(c1 - c0 + 1) * (r1 - r0 + 1) > 64) {
                // A box in this list is entered in no cell, so the two sources of a query never
                // share an entry. The limit of 64 cells keeps one stroke across the page from
                // being entered in thousands of them.
                everywhere_.push_back(i);
                continue;
            }
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c)
                    cells_[static_cast<size_t>(r) * columns_ + c].push_back(i);
        }
        seen_.assign(boxes.size(), 0);
    }

    // The boxes that may overlap `box` (every one that does), in their order.
    void Overlapping(const CEDOCRect& box, std::vector<size_t>& out) const
    {
        out = everywhere_;
        int c0, c1, r0, r1;
        if (!Finite(box)) {
            out.resize(boxes_.size());
            for (size_t i = 0; i < out.size(); ++i)
                out[i] = i;
            return;
        }
        if (Cells(box, c0, c1, r0, r1)) {
            // A box spread over several cells would come up once for each. Its entry in seen_
            // holds the stamp of the last query that met it, so nothing has to be cleared in
            // between. The method writes this state although it is const, so two queries must not
            // run at the same time.
            ++stamp_;
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c)
                    for (const size_t i : cells_[static_cast<size_t>(r) * columns_ + c])
                        if (seen_[i] != stamp_) {
                            seen_[i] = stamp_;
                            out.push_back(i);
                        }
        }
        std::sort(out.begin(), out.end());
    }

private:
    static bool Finite(const CEDOCRect& box)
    {
        return std::isfinite(box.left) && std::isfinite(box.right) && std::isfinite(box.top) &&
               std::isfinite(box.bottom);
    }
    // The cells a box covers, clamped to the grid; false when it lies wholly outside.
    bool Cells(const CEDOCRect& box, int& c0, int& c1, int& r0, int& r1) const
    {
        const float left = std::min(box.left, box.right), right = std::max(box.left, box.right);
        const float bottom = std::min(box.bottom, box.top), top = std::max(box.bottom, box.top);
        if (right < area_.left || left > area_.right || top < area_.bottom || bottom > area_.top)
            return false;
        // The floor of 1e-6 keeps the division defined when all boxes lie on one line. The clamp
        // deals with the far edge: with 10 columns over 100 points, x = 100 would give column 10
        // and is put in 9.
        const double width = std::max(1e-6, double(area_.right) - area_.left);
        const double height = std::max(1e-6, double(area_.top) - area_.bottom);
        auto column = [&](float x) {
            return std::clamp(static_cast<int>((double(x) - area_.left) / width * columns_), 0, columns_ - 1);
        };
        auto row = [&](float y) {
            return std::clamp(static_cast<int>((double(y) - area_.bottom) / height * rows_), 0, rows_ - 1);
        };
        c0 = column(left);
        c1 = column(right);
        r0 = row(bottom);
        r1 = row(top);
        return true;
    }

    const std::vector<CEDOCRect>& boxes_;
    CEDOCRect area_;
    int columns_ = 1, rows_ = 1;
    std::vector<std::vector<size_t>> cells_;
    std::vector<size_t> everywhere_;
    mutable std::vector<uint32_t> seen_;
    mutable uint32_t stamp_ = 0;
};

} // namespace

// Pairs horizontal with vertical rules that meet, and keeps a pair as a chart when slanted strokes
// and other segments cover most of its width. Overlapping pairs are merged before building starts,
// so a frame with four sides ends as one candidate.
void BChartDetect::FindAxisPairs(CEDOCObList& textSegments, CEDOCObList& structSegments, const CEDOCObList& paths,
                                 const CEDOCRect& contentBox, CEDOCPage& page, int mode)
{
    std::vector<CEDOCPath*> horizontal, vertical;
    for (ListPosition p = paths.GetHeadPosition(); p;) {
        auto* path = const_cast<CEDOCPath*>(PathOf(paths.GetNextValue(p)));
        if (!path || path->kind != CEDOCPath::kStraightLine || path->lineWidth > 5)
            continue;
        if (IsHorizontalRule(*path))
            horizontal.push_back(path);
        else if (IsVerticalRule(*path))
            vertical.push_back(path);
    }
    // The straight segments that may join a candidate, sub-paths of compound paths included;
    // without a slanted one among them no candidate can hold data.
    struct Segment {
        CEDOCPath* path;
        const CEDOCPath* owner;
        bool slanted;
    };
    std::vector<Segment> segments;
    for (ListPosition p = paths.GetHeadPosition(); p;) {
        auto* path = const_cast<CEDOCPath*>(PathOf(paths.GetNextValue(p)));
        if (!path)
            continue;
        // Vertical strokes are turned away here, which also keeps dx from being zero in the ratio
        // below.
        auto consider = [&](CEDOCPath* segment) {
            if (segment->segmentStyle != CEDOCPath::kLine || segment->x1 == segment->x2)
                return;
            const float dx = std::fabs(segment->x1 - segment->x2);
            const float dy = std::fabs(segment->y1 - segment->y2);
            // Slanted means that each side is more than a tenth of the other: 10 across and 3 up
            // passes, 20 across and 1 up does not. A level stroke has dy = 0 and fails on the
            // first ratio. The stroke must also be longer than it is thick in one direction, which
            // leaves out dots.
            const bool slanted =
                dy / dx > 0.1f && dx / dy > 0.1f && (dx > segment->lineWidth || dy > segment->lineWidth);
            segments.push_back({segment, path, slanted});
        };
        // A compound path is represented by its parts. Each keeps its owner, so that parts of a
        // candidate's horizontal axis can be told from data.
        if (!path->subPaths) {
            consider(path);
            continue;
        }
        for (ListPosition q = path->subPaths->GetHeadPosition(); q;)
            if (auto* sub = const_cast<CEDOCPath*>(PathOf(path->subPaths->GetNextValue(q))))
                consider(sub);
    }
    if (std::none_of(segments.begin(), segments.end(), [](const Segment& s) { return s.slanted; }))
        return;
    // Only a segment whose box overlaps a candidate's can join it: each candidate looks at
    // those of the cells its box covers, in their order, not at every stroke of the page.
    std::vector<CEDOCRect> boxes;
    boxes.reserve(segments.size());
    for (const Segment& s : segments)
        boxes.push_back(*s.path);
    const AxisSegmentIndex index(boxes);
    std::vector<size_t> near;

    std::vector<BChart*> survivors;
    // Takes the candidate over: it is deleted here or kept in `survivors`, so the loop that made
    // it must not touch it afterwards.
    auto examineCandidate = [&](BChart* chart) {
        CEDOCRect grown = *chart;
        index.Overlapping(*chart, near);
        for (const size_t at : near) {
            const Segment& s = segments[at];
            // A segment joins when more than nine tenths of it lie inside and it spans less than
            // nine tenths of the width, which leaves out grid lines running the full way across.
            // The tests use the starting area, while growth is collected in `grown`, so the order
            // of the segments does not matter.
            if (s.owner == chart->horizontalAxis || !chart->OverlapsMoreThan(*s.path, 0.9f) ||
                !(s.path->Width() < 0.9f * chart->Width()))
                continue;
            if (s.slanted) {
                if (!chart->hasData)
                    chart->dataRect = *s.path;
                else
                    chart->dataRect.UnionWith(*s.path);
                chart->hasData = true;
            }
            chart->members.AddTail(s.path);
            grown.UnionWith(*s.path);
        }
        // Wants one slanted segment and two members in all. The rectangle is replaced before the
        // last two tests, as both measure against the grown area: in one 200 wide, the members
        // have to cover 150.
        bool keep = chart->hasData && chart->members.GetCount() >= 2;
        if (keep) {
            chart->CEDOCRect::CopyFrom(grown);
            keep = CoveredWidth(chart->members) >= 0.75f * chart->Width() &&
                   !OverlapsTextBlock(*chart, paths, structSegments, textSegments);
        }
        if (!keep) {
            delete chart;
            return;
        }
        // Candidates of one chart (its frame gives several axis pairs) become one.
        for (bool merged = true; merged;) {
            merged = false;
            for (auto it = survivors.begin(); it != survivors.end(); ++it) {
                BChart* earlier = *it;
                if (!chart->OverlapsMoreThan(*earlier, 0))
                    continue;
                // The wider data decides. If one candidate's data lies within the other's, the
                // area that goes with the wider data is kept. Equal data means the same strokes
                // seen from two axis pairs, and the common part of both areas is enough. Otherwise
                // both are joined.
                if (chart->dataRect.Contains(earlier->dataRect)) {
                    if (chart->dataRect.IsEqual(earlier->dataRect))
                        chart->IntersectWith(*earlier);
                } else if (earlier->dataRect.Contains(chart->dataRect)) {
                    chart->CEDOCRect::CopyFrom(*earlier);
                    chart->dataRect = earlier->dataRect;
                } else {
                    chart->UnionWith(*earlier);
                    chart->dataRect.UnionWith(earlier->dataRect);
                }
                // The erase ends the use of the iterator, and the chart may have changed, so the
                // search starts over from the first survivor.
                survivors.erase(it);
                delete earlier;
                merged = true;
                break;
            }
        }
        survivors.push_back(chart);
    };
    for (CEDOCPath* h : horizontal) {
        const float hx1 = std::min(h->x1, h->x2), hx2 = std::max(h->x1, h->x2);
        const float hh = h->lineWidth / 2;
        for (CEDOCPath* v : vertical) {
            const float vy1 = std::max(v->y1, v->y2), vy2 = std::min(v->y1, v->y2);
            const float vv = v->lineWidth / 2;
            // The rules meet when each crosses or reaches the other, with half of its thickness as
            // leeway. A level rule at height 50 and 1 thick meets an upright one whose lower end
            // is at 50.4, since that is not above 50.5.
            if (!(hx1 <= v->x1 + vv && hx2 >= v->x1 - vv && vy2 <= h->y1 + hh && vy1 >= h->y1 - hh))
                continue;
            auto* chart = new BChart();
            chart->horizontalAxis = h;
            chart->verticalAxis = v;
            chart->SetUnion(*h, *v);
            examineCandidate(chart);
        }
    }
    // Building waits until every pair has been examined and merged; a chart built earlier would
    // block its own larger candidates by overlapping them.
    for (BChart* chart : survivors) {
        CEDOCRect area = *chart;
        BuildChartSegment(area, textSegments, structSegments, paths, contentBox, page, mode);
        delete chart;
    }
}

// A pie here is a filled, roughly round outline made of curves, with strokes running from its
// centre to its rim. The outlines are picked by shape first; strokes are then looked up near each
// centre.
void BChartDetect::FindPieCharts(CEDOCObList& textSegments, CEDOCObList& structSegments, const CEDOCObList& paths,
                                 const CEDOCRect& contentBox, CEDOCPage& page, int mode)
{
    std::vector<const CEDOCPath*> pies;
    for (ListPosition p = paths.GetHeadPosition(); p;) {
        const CEDOCPath* path = PathOf(paths.GetNextValue(p));
        if (!path || path->kind != CEDOCPath::kGeneralPath || !IsFilled(*path) || !path->subPaths ||
            path->subPaths->IsEmpty() || AnyOverlaps(*path, structSegments))
            continue;
        // Neither side may be less than 0.45 of the other, so a pie drawn as a flat ellipse of 100
        // by 50 still passes.
        const float w = path->Width(), h = path->Height();
        if (!(h > 0 && w > 0 && w / h >= 0.45f && h / w >= 0.45f))
            continue;
        bool curves = true;
        for (ListPosition q = path->subPaths->GetHeadPosition(); q && curves;) {
            const CEDOCPath* sub = PathOf(path->subPaths->GetNextValue(q));
            curves = sub && sub->segmentStyle == CEDOCPath::kCurve;
        }
        if (curves)
            pies.push_back(path);
    }
    if (pies.empty()) {
        if (record_.additions.wedgePies)
            FindWedgePies(textSegments, structSegments, paths, contentBox, page, mode);
        return;
    }
    // Stroked lines by the unit cell of each end point: a page of thousands of round dots
    // must not walk every path for each of them.
    struct Spoke {
        const CEDOCPath* path;
        int weight;
    };
    std::vector<Spoke> spokes;
    std::unordered_map<long long, std::vector<size_t>> spokeCells;
    auto cell = [](float v, long long& at) {
        // Written so that NaN fails as well. The bound also keeps the keys apart: the y part stays
        // within about 1e8 either way, less than the step of 4e8 between two x cells, and the
        // product fits into 64 bits.
        if (!(std::fabs(v) < 1e8f))
            return false;
        at = static_cast<long long>(std::floor(v));
        return true;
    };
    auto key = [](long long x, long long y) { return x * 400000000LL + y; };
    auto cellKey = [&](float x, float y, long long& at) {
        long long cx = 0, cy = 0;
        if (!cell(x, cx) || !cell(y, cy))
            return false;
        at = key(cx, cy);
        return true;
    };
    for (ListPosition p = paths.GetHeadPosition(); p;) {
        const CEDOCPath* path = PathOf(paths.GetNextValue(p));
        if (!path || !(path->paintFlags & CEDOCPath::kStroke) || path->segmentStyle != CEDOCPath::kLine)
            continue;
        // The path counts one and each straight sub-path one more, so a single path that draws
        // several lines through the centre can supply both strokes the test below asks for.
        int weight = 1;
        if (path->subPaths)
            for (ListPosition q = path->subPaths->GetHeadPosition(); q;) {
                const CEDOCPath* sub = PathOf(path->subPaths->GetNextValue(q));
                if (sub && sub->segmentStyle == CEDOCPath::kLine)
                    ++weight;
            }
        const size_t index = spokes.size();
        spokes.push_back({path, weight});
        long long a = 0, b = 0;
        const bool hasA = cellKey(path->x1, path->y1, a), hasB = cellKey(path->x2, path->y2, b);
        if (hasA)
            spokeCells[a].push_back(index);
        if (hasB && (!hasA || b != a))
            spokeCells[b].push_back(index);
    }
    std::vector<size_t> near;
    for (const CEDOCPath* pie : pies) {
        const float cx = (pie->left + pie->right) / 2, cy = (pie->top + pie->bottom) / 2;
        // A spoke must be at least 95% of the radius long: 47.5 for a pie 100 across.
        const float radius = 0.95f * std::min(pie->Width(), pie->Height()) / 2;
        near.clear();
        long long x0 = 0, y0 = 0;
        const bool centred = cell(cx, x0) && cell(cy, y0);
        // One cell more each way than the reach of 1 keeps rounding at cell borders harmless.
        for (int dx = -2; dx <= 2 && centred; ++dx)
            for (int dy = -2; dy <= 2; ++dy) {
                const auto found = spokeCells.find(key(x0 + dx, y0 + dy));
                if (found != spokeCells.end())
                    near.insert(near.end(), found->second.begin(), found->second.end());
            }
        // A stroke with both ends in the searched cells turns up twice and would otherwise be
        // counted double.
        std::sort(near.begin(), near.end());
        near.erase(std::unique(near.begin(), near.end()), near.end());
        int strokes = 0;
        for (size_t index : near) {
            const CEDOCPath* path = spokes[index].path;
            const bool fromCentre = (std::fabs(path->x1 - cx) <= 1 && std::fabs(path->y1 - cy) <= 1) ||
                                    (std::fabs(path->x2 - cx) <= 1 && std::fabs(path->y2 - cy) <= 1);
            if (!fromCentre || std::hypot(path->x1 - path->x2, path->y1 - path->y2) < radius)
                continue;
            strokes += spokes[index].weight;
        }
        if (strokes >= 2) {
            CEDOCRect area = *pie;
            BuildChartSegment(area, textSegments, structSegments, paths, contentBox, page, mode);
        }
    }
    if (record_.additions.wedgePies)
        FindWedgePies(textSegments, structSegments, paths, contentBox, page, mode);
}

void BChartDetect::FindWedgePies(CEDOCObList& textSegments, CEDOCObList& structSegments, const CEDOCObList& paths,
                                 const CEDOCRect& contentBox, CEDOCPage& page, int mode)
{
    // A pie drawn as one filled shape per slice: three or more filled outlines touching each
    // other, together about as high as wide, all meeting at the middle of their union.
    std::vector<const CEDOCPath*> wedges;
    for (ListPosition p = paths.GetHeadPosition(); p;) {
        const CEDOCPath* path = PathOf(paths.GetNextValue(p));
        if (path && path->kind == CEDOCPath::kGeneralPath && IsFilled(*path) && path->Width() > 0 &&
            path->Height() > 0 && !AnyOverlaps(*path, structSegments))
            wedges.push_back(path);
    }
    std::vector<bool> used(wedges.size(), false);
    if (wedges.empty())
        return;
    // A group is a pie only when every wedge reaches the middle of the group's box, give or
    // take a slack of a twentieth of the box's smaller side, and that box lies within the union
    // of all wedges. Wedges that cannot share such a point already mark the group as no pie,
    // so its growth stops there: on a page of thousands of touching shapes every group would
    // otherwise take in all the rest.
    CEDOCRect bounds = *wedges[0];
    for (const CEDOCPath* wedge : wedges)
        bounds.UnionWith(*wedge);
    // Each wedge may miss the middle by the slack, so two wedges of one pie can be at most two
    // slacks apart. The box of all wedges gives an upper limit for every group: at 200 by 300 the
    // slack is 10 and the limit 20.21, which leaves a little room for rounding.
    const float apart = 2.02f * (0.1f * std::min(bounds.Width(), bounds.Height()) / 2) + 0.01f;
    // Membership of the group being grown, by index: a page of thousands of filled shapes
    // must not search the group for every candidate.
    std::vector<bool> inGroup(wedges.size(), false);
    for (size_t i = 0; i < wedges.size(); ++i) {
        if (used[i])
            continue;
        std::vector<size_t> group{i};
        inGroup[i] = true;
        CEDOCRect area = *wedges[i];
        // The latest start and earliest end of the group's wedges, across and up.
        float maxLeft = area.left, minRight = area.right, maxBottom = area.bottom, minTop = area.top;
        bool hopeless = false;
        // A wedge passed over early may touch the area once others have enlarged it, so the passes
        // repeat until one adds nothing.
        for (bool grown = true; grown && !hopeless;) {
            grown = false;
            for (size_t j = i + 1; j < wedges.size() && !hopeless; ++j) {
                if (used[j] || inGroup[j])
                    continue;
                CEDOCRect reach = area;
                reach.left -= 1;
                reach.right += 1;
                reach.top += 1;
                reach.bottom -= 1;
                const CEDOCPath& other = *wedges[j];
                if (other.left > reach.right || other.right < reach.left || other.bottom > reach.top ||
                    other.top < reach.bottom)
                    continue;
                group.push_back(j);
                inGroup[j] = true;
                area.UnionWith(*wedges[j]);
                grown = true;
                // maxLeft above minRight means that two wedges have no x in common. One ending at
                // 100 and another starting at 130 leave 30 between them; with a limit of 20.21 the
                // group is given up.
                maxLeft = std::max(maxLeft, other.left);
                minRight = std::min(minRight, other.right);
                maxBottom = std::max(maxBottom, other.bottom);
                minTop = std::min(minTop, other.top);
                hopeless = maxLeft - minRight > apart || maxBottom - minTop > apart;
            }
        }
        // The marks are wiped before the tests, so each way out leaves the array blank for the
        // next start.
        for (size_t k : group)
            inGroup[k] = false;
        if (hopeless)
            continue;
        const float w = area.Width(), h = area.Height();
        if (group.size() < 3 || !(w / h >= 0.45f && h / w >= 0.45f))
            continue;
        // The middle of the area has to fall into the box of each wedge, widened by a twentieth of
        // the smaller side: 10 for a pie 200 by 200. Shapes in a long row fail, as those at the
        // ends do not reach it.
        const float cx = (area.left + area.right) / 2, cy = (area.top + area.bottom) / 2;
        const float slack = 0.1f * std::min(w, h) / 2;
        bool meet = true;
        for (size_t k : group) {
            const CEDOCPath& wedge = *wedges[k];
            meet = meet && cx >= wedge.left - slack && cx <= wedge.right + slack && cy <= wedge.top + slack &&
                   cy >= wedge.bottom - slack;
        }
        if (!meet || AnyOverlaps(area, structSegments))
            continue;
        // Wedges are used up by an accepted pie; those of a failed group may still belong to a
        // group begun at a later wedge.
        for (size_t k : group)
            used[k] = true;
        BuildChartSegment(area, textSegments, structSegments, paths, contentBox, page, mode);
    }
}

// Looks for rectangles made of four separate thin rules and keeps those whose content passes
// IsChartFrame. Text in the frame is taken whole, without the search for labels that
// BuildChartSegment does. The answer tells whether a chart was made.
bool BChartDetect::FindFramedCharts(CEDOCObList& textSegments, CEDOCObList& structSegments, const CEDOCObList& paths,
                                    const CEDOCRect& contentBox, CEDOCPage& page, int mode)
{
    std::vector<const CEDOCPath*> horizontal, vertical;
    for (ListPosition p = paths.GetHeadPosition(); p;) {
        const CEDOCPath* path = PathOf(paths.GetNextValue(p));
        if (!path || path->kind != CEDOCPath::kStraightLine || path->lineWidth > 3)
            continue;
        if (IsHorizontalRule(*path) && path->Width() > 50)
            horizontal.push_back(path);
        else if (IsVerticalRule(*path) && path->Height() > 50)
            vertical.push_back(path);
    }
    std::vector<CEDOCRect> frames;
    for (const CEDOCPath* upper : horizontal)
        for (const CEDOCPath* lower : horizontal) {
            // Corners have to agree exactly, with no tolerance: both rules share the x of their
            // ends, and each side needs a vertical rule that runs from one to the other.
            if (!(upper->y1 > lower->y1) || upper->x1 != lower->x1 || upper->x2 != lower->x2)
                continue;
            const CEDOCRect frame(upper->x1, upper->y1, upper->x2, lower->y1);
            auto side = [&](float x) {
                return std::any_of(vertical.begin(), vertical.end(), [&](const CEDOCPath* v) {
                    return v->x1 == x && v->y1 == frame.top && v->y2 == frame.bottom;
                });
            };
            if (side(frame.left) && side(frame.right))
                frames.push_back(frame);
        }
    // Frames that cross each other belong to no chart.
    std::vector<bool> dropped(frames.size(), false);
    for (size_t i = 0; i < frames.size(); ++i)
        for (size_t j = i + 1; j < frames.size(); ++j)
            if (frames[i].OverlapsMoreThan(frames[j], 0) && !frames[i].Contains(frames[j]) &&
                !frames[j].Contains(frames[i]))
                dropped[i] = dropped[j] = true;

    bool made = false;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (dropped[i])
            continue;
        // Of nested frames the outer one stays. This runs after crossing frames are dropped, so a
        // frame that belongs to no chart does not remove those inside it.
        for (size_t j = i + 1; j < frames.size() && !dropped[i]; ++j) {
            if (dropped[j])
                continue;
            if (frames[i].Contains(frames[j]))
                dropped[j] = true;
            else if (frames[j].Contains(frames[i]))
                dropped[i] = true;
        }
        if (dropped[i] || AnyOverlaps(frames[i], structSegments))
            continue;
        const CEDOCRect& frame = frames[i];
        CEDOCObList inside;
        // A segment lying partly in the frame shows that text runs across its edge, and the whole
        // frame is then passed over.
        bool partial = false;
        for (ListPosition p = textSegments.GetHeadPosition(); p;) {
            CEDOCObject* segment = textSegments.GetNextValue(p);
            if (frame.Contains(*AsConstruct(segment)))
                inside.AddTail(segment);
            else if (Overlaps(*AsConstruct(segment), frame))
                partial = true;
        }
        if (partial || !IsChartFrame(frame, inside, page))
            continue;
        // The segments change hands here: they leave the page's text before MakeChartSegment gives
        // them to the chart.
        for (ListPosition p = inside.GetHeadPosition(); p;)
            Remove(textSegments, inside.GetNextValue(p));
        MakeChartSegment(frame, inside, textSegments, structSegments, paths, contentBox, page, mode);
        made = true;
    }
    return made;
}

bool BChartDetect::IsChartFrame(const CEDOCRect& frame, const CEDOCObList& segments, const CEDOCPage& page) const
{
    CEDOCRect pageRect = page.pageRect;
    pageRect.Normalize();
    if (frame.Area() > pageRect.Area() / 2)
        return false;
    CEDOCObList phrases, fields;
    for (ListPosition p = segments.GetHeadPosition(); p;)
        TextOf(segments.GetNextValue(p))->CollectObjectsByType(&phrases, nullptr, nullptr, &fields);
    if (!fields.IsEmpty())
        return false;
    // Text is weighed in the middle of the frame, without a tenth at each side: 200 by 100 leaves
    // 160 by 80. Phrases overlapping that part count with their full area, and together they may
    // fill 5% of it, here 640 of 12,800. No text at all fails as well.
    CEDOCRect inner = frame;
    const float dx = 0.1f * frame.Width(), dy = 0.1f * frame.Height();
    inner.left += dx;
    inner.right -= dx;
    inner.top -= dy;
    inner.bottom += dy;
    float text = 0;
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        const CEDOCConstruct* phrase = AsConstruct(phrases.GetNextValue(p));
        if (Overlaps(*phrase, inner))
            text += phrase->Area();
    }
    if (!(text > 0 && text <= 0.05f * inner.Area()))
        return false;
    CEDOCRect drawing;
    bool any = false;
    for (ListPosition p = page.paths.GetHeadPosition(); p;) {
        const CEDOCPath* path = PathOf(page.paths.GetNextValue(p));
        if (!path || !frame.Contains(*path))
            continue;
        // Plain rules and boxes do not count as drawing; general paths do, and so do marks of up
        // to 5 by 5. Their common box must fill more than a quarter of the frame.
        if (path->kind != CEDOCPath::kGeneralPath && !(path->Width() <= 5 && path->Height() <= 5))
            continue;
        if (!any)
            drawing = *path;
        else
            drawing.UnionWith(*path);
        any = true;
    }
    return any && drawing.Area() > frame.Area() / 4;
}

namespace {

// Whether two rectangles meet, edges within `margin` counting as meeting.
bool Touches(const CEDOCRect& a, const CEDOCRect& b, float margin)
{
    // Shared edges count, and lines without width or height can meet a box too, although they have
    // no area to share.
    return a.left - margin <= b.right && b.left <= a.right + margin && a.bottom - margin <= b.top &&
           b.bottom <= a.top + margin;
}

// Wants a positive overlap both ways, so boxes that merely meet at an edge do not share area, nor
// does a line of no thickness.
bool SharesArea(const CEDOCRect& a, const CEDOCRect& b)
{
    return std::min(a.right, b.right) > std::max(a.left, b.left) && std::min(a.top, b.top) > std::max(a.bottom, b.bottom);
}

} // namespace

// The first pass also noted the chart now being built, so claimed areas that overlap `own` are
// skipped as its own; what is left are the areas of neighbours.
bool BChartDetect::ReachesOtherChart(const CEDOCRect& rect, const CEDOCRect& own) const
{
    for (const CEDOCRect& other : claimed_)
        if (!SharesArea(other, own) && SharesArea(other, rect))
            return true;
    return false;
}

// Stretches the area along thin strokes that lead out of it, and then over the labels they point
// at. The starting size stays the measure for the strokes, so a chain of them cannot carry the
// chart off: 200 by 100 can become at most 300 by 150 that way.
void BChartDetect::GrowAlongLeaders(CEDOCRect& area, const CEDOCObList& textSegments,
                                    const CEDOCObList& structSegments, const CEDOCObList& paths,
                                    const std::vector<const BTextSegment*>& table) const
{
    const CEDOCRect start = area;
    std::vector<const CEDOCPath*> leaders;
    for (bool grew = true; grew;) {
        grew = false;
        for (ListPosition p = paths.GetHeadPosition(); p;) {
            const CEDOCPath* path = PathOf(paths.GetNextValue(p));
            if (!path || path->subPaths || !(path->paintFlags & CEDOCPath::kStroke) ||
                (path->segmentStyle != CEDOCPath::kLine && path->kind != CEDOCPath::kStraightLine) ||
                path->lineWidth > 2 || area.Contains(*path) || !Touches(area, *path, 1))
                continue;
            // A line without width is never contained in the area: taken once, it is done.
            if (std::find(leaders.begin(), leaders.end(), path) != leaders.end())
                continue;
            CEDOCRect grown;
            grown.SetUnion(area, *path);
            if (grown.Width() > 1.5f * start.Width() || grown.Height() > 1.5f * start.Height() ||
                AnyOverlaps(grown, structSegments) || ReachesOtherChart(grown, start))
                continue;
            // A stroke that touches running text is not followed, since it would draw the area
            // towards the paragraph.
            bool onText = false;
            for (ListPosition q = textSegments.GetHeadPosition(); q && !onText;) {
                const BTextSegment* text = TextOf(textSegments.GetNextValue(q));
                onText = Touches(*text, *path, 0) && ReadsAsTextBlock(*text, true);
            }
            if (onText)
                continue;
            area = grown;
            leaders.push_back(path);
            grew = true;
        }
    }
    // The label a leader points at joins the area, so that the chart takes it with the rest.
    for (ListPosition q = textSegments.GetHeadPosition(); q;) {
        const BTextSegment* text = TextOf(textSegments.GetNextValue(q));
        // Prose, table cells and labels lying on a neighbour's claimed area stay out even when a
        // leader touches them.
        if (ReadsAsTextBlock(*text, true) || Holds(table, text) || ReachesOtherChart(*text, start))
            continue;
        for (const CEDOCPath* leader : leaders)
            if (Touches(*text, *leader, 2)) {
                area.UnionWith(*text);
                break;
            }
    }
}

// Picks the lowest single upright line set over the middle of the area. In an area 300 wide its
// middle may be off by 30, and the space below it may be twice its own height. Gives null when
// nothing fits, when other text stands in between, or when no frame or axis ties it to the chart.
// The segment stays in the list; the caller moves it.
BTextSegment* BChartDetect::FindCentredTitle(const CEDOCRect& area, const CEDOCObList& textSegments,
                                             const CEDOCObList& paths,
                                             const std::vector<const BTextSegment*>& table) const
{
    BTextSegment* found = nullptr;
    for (ListPosition p = textSegments.GetHeadPosition(); p;) {
        BTextSegment* text = TextOf(textSegments.GetNextValue(p));
        if (Holds(table, text) || text->lines.GetCount() != 1 || text->GetTextAngle() != 0 || text->bottom < area.top ||
            text->bottom - area.top > 2 * text->Height() || text->left < area.left || text->right > area.right)
            continue;
        const float offset = (text->left + text->right) / 2 - (area.left + area.right) / 2;
        if (std::fabs(offset) > 0.1f * area.Width())
            continue;
        if (!found || text->bottom < found->bottom)
            found = text;
    }
    if (!found)
        return nullptr;
    // Nothing may stand between the title and the chart.
    const CEDOCRect gap(area.left, found->bottom, area.right, area.top);
    for (ListPosition p = textSegments.GetHeadPosition(); p;) {
        const BTextSegment* text = TextOf(textSegments.GetNextValue(p));
        if (text != found && SharesArea(*text, gap))
            return nullptr;
    }
    if (!IsTitleOfFrameOrAxis(area, *found, paths))
        return nullptr;
    return found;
}

// Accepts a title on one of two signs: a box that contains both it and the area, or an upright
// line within the area's width that ends just under it.
bool BChartDetect::IsTitleOfFrameOrAxis(const CEDOCRect& area, const CEDOCRect& title, const CEDOCObList& paths)
{
    // A heading or a caption set over a chart in the page's text flow has neither: it is text.
    const float height = title.top - title.bottom;
    for (ListPosition p = paths.GetHeadPosition(); p;) {
        const auto* path = static_cast<const CEDOCPath*>(paths.GetNextValue(p));
        if ((path->kind == CEDOCPath::kRectangle || path->kind == CEDOCPath::kFilledBox) && path->Contains(area) &&
            path->Contains(title))
            return true;
        if (path->kind != CEDOCPath::kStraightLine || !IsVerticalRule(*path) || path->left < area.left - 1 ||
            path->right > area.right + 1)
            continue;
        // The axis reaches up to the chart's top; the title sits just over it.
        const bool axis = path->top - path->bottom >= 4 * height && path->top >= area.top - 2 * height;
        // For a title 10 high, the axis must be at least 40 long and end no lower than 20 under
        // the area's top, and the title must start between 0 and 20 above that end.
        if (axis && title.bottom >= path->top && title.bottom - path->top <= 2 * height)
            return true;
    }
    return false;
}

// Judges by the text segments alone. One counts when its measured paragraph area is positive, some
// line starts with a phrase and it reads as text; label-like segments in the area do no harm.
bool BChartDetect::OverlapsTextBlock(const CEDOCRect& area, const CEDOCObList&, const CEDOCObList&,
                                     const CEDOCObList& textSegments) const
{
    for (ListPosition p = textSegments.GetHeadPosition(); p;) {
        const BTextSegment* segment = TextOf(textSegments.GetNextValue(p));
        if (!segment->OverlapsMoreThan(area, 0))
            continue;
        if (segment->paragraphArea > 0 && !HasNoPhraseLineStart(*segment) && ReadsAsTextBlock(*segment, false))
            return true;
    }
    return false;
}

// Turns a candidate area into a chart, or puts back what it took. Labels lying on the area are
// taken first, then neighbours one at a time, with the overlap test run again after each. `area`
// is the caller's own variable and grows along the way.
void BChartDetect::BuildChartSegment(CEDOCRect& area, CEDOCObList& textSegments, CEDOCObList& structSegments,
                                     const CEDOCObList& paths, const CEDOCRect& contentBox, CEDOCPage& page, int mode)
{
    if (collecting_) {
        claimed_.push_back(area);
        return;
    }
    if (AnyOverlaps(area, structSegments))
        return;
    const CEDOCRect start = area;
    // A table beside the chart is text of its own: its cells are never the chart's labels.
    std::vector<CEDOCRect> charts = claimed_;
    charts.push_back(start);
    for (ListPosition p = structSegments.GetHeadPosition(); p;) {
        const auto* other = static_cast<const BStructSegment*>(structSegments.GetNextValue(p));
        if (other->graphicRegion)
            charts.push_back(*other);
    }
    std::vector<const BTextSegment*> table = TableSegments(textSegments, charts);
    // Cells that lie on the starting area count as the chart's own text again. The erase keeps the
    // order, which Holds needs.
    std::erase_if(table, [&start](const BTextSegment* cell) { return Overlaps(*cell, start); });
    if (record_.additions.chartLeaders)
        GrowAlongLeaders(area, textSegments, structSegments, paths, table);
    // The running text off the chart's starting area: what its neighbours may not reach.
    std::vector<const BTextSegment*> prose;
    for (ListPosition p = textSegments.GetHeadPosition(); p;) {
        const BTextSegment* segment = TextOf(textSegments.GetNextValue(p));
        if (!Overlaps(*segment, start) && !Holds(table, segment) && IsUprightProse(*segment))
            prose.push_back(segment);
    }
    // Segments in `taken` are in neither the text list nor a chart, so each way out has to place
    // them: back in the text list on `stop`, otherwise in the new chart.
    CEDOCObList taken;
    bool stop = false;
    bool neighbourTaken = false;
    // Remembers the lower edge before labels are added, to tell later whether the last line taken
    // stands under the drawing.
    const float bottom0 = area.bottom;
    for (bool again = true; again;) {
        again = false;
        // Text lying on the chart: labels join it, running text spoils it.
        bool tookOverlapping = false;
        for (ListPosition p = textSegments.GetHeadPosition(); p;) {
            ListPosition at = p;
            BTextSegment* segment = TextOf(textSegments.GetNextValue(p));
            if (!Overlaps(*segment, area) || Holds(table, segment))
                continue;
            // Running text that only the labels taken from beside the chart reach is no label
            // either: a paragraph or a framed note next to the drawing stays text, and a label
            // that would stretch the area over it stays out too (the area is a box: a label at
            // one corner would otherwise lay it over the paragraph across the drawing).
            if (neighbourTaken && IsUprightProse(*segment))
                continue;
            if (neighbourTaken) {
                CEDOCRect grown;
                grown.SetUnion(area, *segment);
                if (std::any_of(prose.begin(), prose.end(), [&](const BTextSegment* text) {
                        return text != segment && Overlaps(*text, grown) && !Overlaps(*text, area);
                    }))
                    continue;
            }
            // Text on the area is a label if it is mostly non-words, has fewer than three objects,
            // has no paragraph area or has no line that starts with a phrase. Anything else stops
            // the chart. Once a neighbour has been taken, upright prose has been filtered out
            // above, so the rest joins.
            if (neighbourTaken || MostlyNonWords(*segment) || segment->GetObjectCount() < 3 ||
                segment->paragraphArea == 0 || HasNoPhraseLineStart(*segment)) {
                textSegments.RemoveAt(at);
                taken.AddTail(segment);
                area.UnionWith(*segment);
                tookOverlapping = true;
                if (AnyOverlaps(area, structSegments))
                    stop = true;
                // The area has grown, so segments already passed may now lie on it; the walk
                // restarts from the head.
                p = textSegments.GetHeadPosition();
            } else {
                stop = true;
            }
        }
        if (tookOverlapping) {
            again = true;
            continue;
        }
        // A caption under the chart: text below it may join only when no even caption line
        // closes it off.
        bool belowAllowed = true;
        const CEDOCPhrase* caption = nullptr;
        {
            BHybridLineList lines(true);
            CollectPhrasesAndBuildLines(taken, lines);
            if (!lines.IsEmpty()) {
                const auto* last = static_cast<const BHybridLine*>(lines.GetTail());
                if (last->CountWords() > 1) {
                    caption = FindDominantPhrase(last->objects);
                    if (HasEvenGapsByMeasure(last->objects, 0, 0, page.scanned != 0, 1.25f) && last->GetTop() < bottom0)
                        belowAllowed = false;
                }
            }
        }
        for (ListPosition p = textSegments.GetHeadPosition(); p && !stop;) {
            ListPosition at = p;
            BTextSegment* n = TextOf(textSegments.GetNextValue(p));
            if (ReadsAsTextBlock(*n, true) || Holds(table, n))
                continue;
            // A line wider than the whole chart is a line of the page (code set over the
            // drawing, a caption across the column), never one of its labels.
            if (n->GetTextAngle() == 0 && n->Width() > area.Width())
                continue;
            CEDOCRect v;
            v.SetUnion(area, *n);
            if (ReachesOtherChart(v, start))
                continue;
            // For text beside the chart, a horizontal rule that enters the joined box without
            // overlapping the area belongs to the neighbour's side, and the neighbour stays out.
            if (n->OverlapsVertically(&area)) {
                bool ruled = false;
                for (ListPosition q = page.paths.GetHeadPosition(); q && !ruled;) {
                    const CEDOCPath* path = PathOf(page.paths.GetNextValue(q));
                    ruled = path && IsHorizontalRule(*path) && Overlaps(*path, v) && !Overlaps(*path, area);
                }
                if (ruled)
                    continue;
            }
            // With a caption line in place, text may still join when it starts no more than 5
            // below the area, as the next line of that caption would.
            if (!(belowAllowed || area.bottom - n->top <= 5) || AnyOverlaps(area, structSegments))
                continue;
            if (v.Width() > area.Width() + n->Width() && v.Height() > area.Height() + n->Height())
                continue;
            CEDOCObList objects;
            n->CollectObjects(objects);
            const CEDOCPhrase* dominant = FindDominantPhrase(objects);
            // A single row of mostly non-word text under the chart may join even if the box then
            // grows by more than the 35% allowed below, provided it does not pass the right edge
            // and is closer than its own smaller side.
            const bool labelRow = HasMostlyNonWordPhrases(objects) && n->lines.GetCount() == 1 &&
                                  !(n->right > area.right) && n->bottom < area.bottom &&
                                  area.bottom - n->top < std::min(n->Width(), n->Height());
            // Negative when the two overlap across, so the limit of 7.5 character widths matters
            // for text beside the chart. An area of 200 by 100 may grow to 270 by 135.
            const float gap = std::max(area.left, n->left) - std::min(area.right, n->right);
            bool inspect = ((v.Width() <= 1.35f * area.Width() && v.Height() <= 1.35f * area.Height()) || labelRow) &&
                           (!dominant || gap <= 7.5f * CharWidth(*dominant));
            if (!inspect) {
                // Inside a shaded panel not much larger than the chart, anything in it may join.
                float smallest = -1;
                // -1 stands for no panel found. The smallest panel holding both decides, and it
                // may have up to three times the chart's area, so a background much larger than
                // the chart is no reason to join.
                for (ListPosition q = page.paths.GetHeadPosition(); q;) {
                    const CEDOCPath* path = PathOf(page.paths.GetNextValue(q));
                    if (path && (path->paintFlags & 0x300) && path->Contains(area) && path->Contains(*n) &&
                        (smallest < 0 || path->Area() < smallest))
                        smallest = path->Area();
                }
                inspect = smallest >= 0 && smallest <= 3 * area.Area();
            }
            if (!inspect)
                continue;
            // What lies between the chart and the neighbour decides.
            CEDOCObList between;
            // The neighbour itself is among these, being part of the joined box but not on the
            // area, so its own words are judged too.
            for (ListPosition q = textSegments.GetHeadPosition(); q;) {
                BTextSegment* other = TextOf(textSegments.GetNextValue(q));
                if (Overlaps(*other, v) && !Overlaps(*other, area))
                    between.AddTail(other);
            }
            bool blocked = false;
            int segmentLines = 0;
            CEDOCObList texts;
            for (ListPosition q = between.GetHeadPosition(); q && !blocked;) {
                const BTextSegment* other = TextOf(between.GetNextValue(q));
                // A segment under the chart but higher than this one, or over the chart but lower,
                // stands nearer. This one then waits until the nearer one has joined.
                if ((other->top > n->top && !(other->top > area.bottom)) ||
                    (other->bottom < n->bottom && !(other->bottom < area.top)))
                    blocked = true;
                segmentLines += other->lines.GetCount();
                other->CollectObjectsByType(&texts, nullptr, nullptr, &texts);
            }
            if (blocked)
                continue;
            BHybridLineList lines(true);
            BuildHybridLines(texts, lines, false, false, nullptr, false, false, false, true,
                             record_.additions.LineJoin());
            // Negative when the two share some height. A single line with uneven gaps, less than
            // two text heights away, is let through even if its words look like prose, as spread
            // labels do.
            const float g = std::max(area.bottom, n->bottom) - std::min(area.top, n->top);
            const bool singleUneven =
                g < 2 * n->Height() && lines.GetCount() == 1 &&
                !HasEvenGapsByMeasure(static_cast<const BHybridLine*>(lines.GetHead())->objects, 0, 0,
                                      page.scanned != 0, 1.25f);
            // Wordy upright text with two or more objects a line on average is refused: seven
            // objects on three lines are enough for that, since 7 is not below 6.
            if (!HasMostlyNonWordPhrases(texts) && texts.GetCount() >= 2 * segmentLines && !singleUneven &&
                n->GetTextAngle() == 0)
                continue;
            if (area.bottom - n->top > 5 && caption && caption->angle == 0 && dominant &&
                dominant->size >= caption->size + 0.5f) {
                // Type larger than the caption's and well below it may head what follows, so the
                // strip under it, as high as the gap above it, must be empty. With the area ending
                // at 300 and the text from 280 down to 270, that strip runs from 270 to 250.
                const CEDOCRect band(n->left, n->bottom, n->right, n->bottom - (area.bottom - n->top));
                if (AnyOverlaps(band, textSegments) || AnyOverlaps(band, structSegments))
                    continue;
            }
                    textSegments.RemoveAt(at);
            taken.AddTail(n);
            area.UnionWith(*n);
            // From here on the overlap test above changes its rule: upright prose is stepped over
            // and no longer stops the chart.
            neighbourTaken = true;
            again = true;
            // One neighbour at a time: the area has changed, and the overlap test has to run on it
            // before the next one is judged.
            break;
        }
    }
    // Everything taken goes back to the text list, at its end and so not in its old place.
    if (stop) {
        MoveAll(taken, textSegments);
        return;
    }
    // The title is looked for once the area has its labels, since it should be centred over
    // drawing and labels together. It joins a chart that has taken some text already; alone it
    // does not make one.
    if (BTextSegment* title = takeTitles ? FindCentredTitle(area, textSegments, paths, table) : nullptr;
        title && !taken.IsEmpty()) {
        Remove(textSegments, title);
        taken.AddTail(title);
        area.UnionWith(*title);
    }
    // Outside mode 2 a drawing without a single label is not made into a chart.
    if (taken.IsEmpty() && mode != 2)
        return;
    MakeChartSegment(area, taken, textSegments, structSegments, paths, contentBox, page, mode);
}

// Makes the segment for an area already decided on and takes over the segments in `taken`, which
// must have left the text list before. The chart joins the structures in every mode; lines and
// table follow when the mode is not 2 and graphic regions are to be analysed.
void BChartDetect::MakeChartSegment(const CEDOCRect& area, CEDOCObList& taken, CEDOCObList& textSegments,
                                    CEDOCObList& structSegments, const CEDOCObList& paths, const CEDOCRect& contentBox,
                                    CEDOCPage& page, int mode)
{
    auto* chart = new BStructSegment(record_, mode);
    chart->graphicRegion = 1;
    chart->CEDOCRect::CopyFrom(area);
    while (!taken.IsEmpty())
        chart->AbsorbTextSegment(TextOf(taken.RemoveHead()));
    // Set a second time, so that the rectangle is the decided area whatever absorbing the texts
    // did to it; AdoptGraphics then works with that area.
    chart->CEDOCRect::CopyFrom(area);
    chart->AdoptGraphics(paths);
    structSegments.AddTail(chart);
    if (mode == 2 || !analyseGraphicRegions)
        return;
    // The clip starts as the content box and is cut back against the other structures and the
    // remaining texts, to keep the lines built next out of the neighbours. BuildTable comes last,
    // since a table's rows are made from those lines.
    CEDOCRect clip = contentBox;
    ClampRectToNeighbours(*chart, clip, structSegments);
    ClampRectToNeighbours(*chart, clip, textSegments);
    chart->BuildLinesFromObjects(true, false, true, page, clip);
    chart->BuildTable(false, nullptr, page);
}

