/*
 * Builds small pages by hand, runs the chart detection over them and compares which chart segments
 * come out and how many text segments stay behind. ChartPage holds one page: its methods place
 * label segments and queue drawn paths, Run hands both to the detector, and Charts turns the
 * resulting segments into strings that a test can compare. Paths wait in the fixture until Run, so
 * everything drawn has to be queued before it. The free functions draw layouts that several tests
 * share, such as a line chart with its labels or a table. Most layouts sit in one table of cases,
 * often in pairs that differ in one feature, where one is a chart and the other is not.
 */
#include "engine/layout/structures/ChartDetection.h"

#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/segments/PageAnalysisRecord.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/page/model/CEDOCPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace layout_test;

namespace {

// Cuts each character to one byte, so the result is right for ASCII text only. The labels compared
// in these tests are ASCII; a label with an accent would come out as a broken byte and not match.
std::string Utf8(const CEDOCPhrase& phrase)
{
    std::string out;
    for (int i = 0; i < phrase.text.GetLength(); ++i)
        out += static_cast<char>(phrase.text.GetAt(i));
    return out;
}

// A page under construction: labels become text segments as the segment builder leaves
// them (lines, statistics, one backdrop); paths join the page when the pass runs.
struct ChartPage {
    ModelFactory factory;
    PageAnalysisRecord record;
    CEDOCPage page;
    CEDOCObList text{10};
    CEDOCObList structs{10};
    // Paths drawn so far but not yet on the page. Run moves them to `page.paths`, so a path queued
    // after it has no effect on that run.
    std::vector<CEDOCPath*> paths;

    // Rectangles are given as left, top, right, bottom with y growing upwards, so the top, 792, is
    // the larger number. All coordinates in the cases follow this.
    ChartPage() { page.pageRect.Set(0, 792, 612, 0); }
    // Deletes the segments in the destructor's body, while `record`, which the text segments were
    // built with, and the other members still exist. The lists are emptied by hand, so a segment
    // has to be in one of the two lists, and in one only.
    ~ChartPage()
    {
        for (CEDOCObList* list : {&text, &structs})
            while (!list->IsEmpty())
                delete list->RemoveHead();
    }

    // One text segment of words given as (text, left, bottom), size `size`, set at `angle`.
    void Segment(const std::vector<std::tuple<std::u16string, float, float>>& words, float size = 8,
                 float angle = 0)
    {
        // The steps build on each other: the phrases fix the rectangle, the backdrop and the clip
        // are taken from the finished rectangle, and the statistics come after the lines. `words`
        // must not be empty, as the rectangle is set from the first word.
        auto* segment = new BTextSegment(record);
        bool first = true;
        for (const auto& [word, left, bottom] : words) {
            CEDOCPhrase* phrase = factory.Phrase(word, left, bottom, size);
            phrase->angle = angle;
            segment->AddPhrase(phrase);
            // The first phrase replaces the rectangle and the later ones widen it. A union from
            // the start would also take in whatever rectangle a new segment begins with.
            if (first)
                segment->CEDOCRect::CopyFrom(*phrase);
            else
                segment->UnionWith(*phrase);
            first = false;
        }
        segment->backdrops.AddTail(new CEDOCConstruct(*segment, 0));
        // A copy, so that BuildLines gets a clip rectangle separate from the segment it works on.
        const CEDOCRect clip = *segment;
        segment->BuildLines(page, clip);
        segment->ComputeStatistics();
        text.AddTail(segment);
    }
    // A paragraph of running text: `lines` lines of plain words from (left, top) down.
    void Paragraph(float left, float top, int lines, float angle = 0)
    {
        std::vector<std::tuple<std::u16string, float, float>> words;
        const char16_t* vocabulary[] = {u"the", u"report", u"shows", u"how", u"sales", u"grew", u"over", u"time"};
        for (int l = 0; l < lines; ++l)
            for (int w = 0; w < 8; ++w)
                words.emplace_back(vocabulary[(w + l) % 8], left + 30.0f * static_cast<float>(w),
                                   top - 12.0f * static_cast<float>(l + 1));
        Segment(words, 10, angle);
    }
    // Queues the path and returns it, so that a case can still change it before Run.
    CEDOCPath* Add(CEDOCPath* path)
    {
        paths.push_back(path);
        return path;
    }
    CEDOCPath* Rule(float x1, float y1, float x2, float y2, float width = 0.5f)
    {
        return Add(factory.Rule(x1, y1, x2, y2, width));
    }
    CEDOCPath* Bar(float left, float bottom, float width, float height)
    {
        return Add(factory.Box(CEDOCRect(left, bottom + height, left + width, bottom), true));
    }
    // A filled outline of four curves around the box.
    CEDOCPath* Disc(const CEDOCRect& box)
    {
        // The four parts all get the whole box as their rectangle; only their kind and style are
        // then changed to curves. The detector therefore sees the bounds and the types of the
        // parts, not a true circle.
        CEDOCPath* disc = factory.CompoundPath({box, box, box, box});
        disc->paintFlags = CEDOCPath::kFillNonZero;
        for (ListPosition p = disc->subPaths->GetHeadPosition(); p;) {
            auto* sub = static_cast<CEDOCPath*>(disc->subPaths->GetNextValue(p));
            sub->kind = CEDOCPath::kGeneralPath;
            sub->segmentStyle = CEDOCPath::kCurve;
        }
        return Add(disc);
    }
    // A filled outline of two straight sides and a curve: one slice of a pie.
    CEDOCPath* Wedge(const CEDOCRect& box)
    {
        // Built like Disc from parts that share one box, but with three of them: the first two
        // become lines and the third a curve. `side` counts along with the list position to tell
        // them apart.
        CEDOCPath* wedge = factory.CompoundPath({box, box, box});
        wedge->paintFlags = CEDOCPath::kFillNonZero;
        int side = 0;
        for (ListPosition p = wedge->subPaths->GetHeadPosition(); p; ++side) {
            auto* sub = static_cast<CEDOCPath*>(wedge->subPaths->GetNextValue(p));
            sub->kind = CEDOCPath::kGeneralPath;
            sub->segmentStyle = side < 2 ? CEDOCPath::kLine : CEDOCPath::kCurve;
        }
        return Add(wedge);
    }
    CEDOCPath* Curve(const CEDOCRect& box)
    {
        // Starts as an unfilled box and is then relabelled as a general path of curves, so it
        // keeps the box's bounds.
        CEDOCPath* curve = factory.Box(box, false);
        curve->kind = CEDOCPath::kGeneralPath;
        curve->segmentStyle = CEDOCPath::kCurve;
        return Add(curve);
    }

    // Call it after all segments and paths are in place. The results are left in `text`, which
    // loses the segments taken into charts, and in `structs`, which gains the charts.
    void Run(bool analyse = true, int mode = 1, bool titles = true)
    {
        for (CEDOCPath* path : paths) {
            // Each path is released from the factory before it goes on the page's list, so that
            // the two do not both hold it.
            factory.Release(path);
            page.paths.AddTail(path);
        }
        // Without this a second Run would release the same paths and add them to the page again.
        paths.clear();
        BChartDetect detect(record, analyse);
        detect.takeTitles = titles;
        // A copy, so that a change the detector makes to the content box does not alter the page's
        // own rectangle.
        CEDOCRect box = page.pageRect;
        detect.DetectCharts(text, structs, page.paths, box, page, mode);
    }

    // Each chart segment as "kind:label label ...", labels sorted.
    std::vector<std::string> Charts() const
    {
        // Charts are listed in the order of `structs`, which the expected strings must follow;
        // only the labels within a chart are sorted.
        std::vector<std::string> out;
        for (ListPosition p = structs.GetHeadPosition(); p;) {
            const auto* segment = static_cast<const BStructSegment*>(structs.GetNextValue(p));
            CEDOCObList phrases;
            segment->CollectObjectsByType(&phrases, nullptr, nullptr, nullptr);
            std::vector<std::string> labels;
            for (ListPosition q = phrases.GetHeadPosition(); q;)
                labels.push_back(Utf8(*static_cast<const CEDOCPhrase*>(phrases.GetNextValue(q))));
            // Sorted as text, not as numbers, so that the order in which labels were taken does
            // not matter. This is why 50 comes after 2010 in the expected strings, and why
            // capitals come before small letters.
            std::sort(labels.begin(), labels.end());
            std::string line = std::to_string(segment->GetKind()) + ":";
            for (const std::string& label : labels)
                line += " " + label;
            out.push_back(line);
        }
        return out;
    }
};

// Year labels under an x axis from 100 to 400 at y 400, values left of a y axis.
void AxisLabels(ChartPage& p)
{
    // Two segments, one for the years and one for the values. The years sit 12 points under the
    // axis. Longer values start further left, at 90, 86 and 82, so that all end near the axis at x
    // 100. A case whose chart is rejected is thus left with 2 text segments.
    p.Segment({{u"1990", 110, 388}, {u"1995", 170, 388}, {u"2000", 230, 388}, {u"2005", 290, 388}, {u"2010", 350, 388}});
    p.Segment({{u"0", 90, 398}, {u"50", 86, 448}, {u"100", 82, 498}, {u"150", 82, 548}});
}

// What Charts returns when both segments of AxisLabels join one chart and nothing else does. The
// leading 6 is the segment kind, kSegmentGraphic.
const char* kAllLabels = "6: 0 100 150 1990 1995 2000 2005 2010 50";

// `dataRight` cuts the data short while axes and labels stay the same: drawing stops before the
// first stroke that would end beyond it. With 400 all six strokes are drawn, up to x 390; with 260
// only three, from 110 to 260, which is 150 of the axis's 300 points.
void LineChart(ChartPage& p, float dataRight)
{
    p.Rule(100, 400, 400, 400);
    p.Rule(100, 600, 100, 400);
    const float xs[] = {110, 160, 210, 260, 310, 360, 390};
    const float ys[] = {420, 500, 450, 560, 480, 540, 470};
    for (int i = 0; i + 1 < 7 && xs[i + 1] <= dataRight; ++i)
        p.Rule(xs[i], ys[i], xs[i + 1], ys[i + 1], 1);
    AxisLabels(p);
}

// A line chart 150 points wide from `left`, its values beside the axis and three years under it.
void NarrowLineChart(ChartPage& p, float left)
{
    p.Rule(left, 400, left + 150, 400);
    p.Rule(left, 550, left, 400);
    const float xs[] = {10, 40, 70, 100, 130, 145}, ys[] = {420, 500, 450, 530, 470, 510};
    for (int i = 0; i + 1 < 6; ++i)
        p.Rule(left + xs[i], ys[i], left + xs[i + 1], ys[i + 1], 1);
    p.Segment({{u"2000", left + 10, 388}, {u"2005", left + 65, 388}, {u"2010", left + 120, 388}});
    // Values every 20 points: the rows of three charts' values are as close as a table's.
    p.Segment({{u"0", left - 10, 398}, {u"20", left - 14, 418}, {u"40", left - 14, 438}, {u"60", left - 14, 458},
               {u"80", left - 14, 478}, {u"100", left - 18, 498}, {u"120", left - 18, 518}, {u"140", left - 18, 538}});
}

// A table of figures, `rows` rows of `columns` cells from (left, bottom) up, 12 points a row and
// `pitch` a column; each cell a segment of its own, or each row one segment.
void FigureTable(ChartPage& p, float left, float bottom, int rows, int columns, float pitch, bool cellSegments)
{
    // The figures shift by one place in each row, so neighbouring rows differ. With `cellSegments`
    // a table of 4 rows and 4 columns gives 16 segments; without it, 4.
    const char16_t* figures[] = {u"182", u"197", u"12", u"9", u"130", u"85", u"102.3", u"64"};
    for (int r = 0; r < rows; ++r) {
        std::vector<std::tuple<std::u16string, float, float>> row;
        for (int c = 0; c < columns; ++c) {
            row.emplace_back(figures[(r + c) % 8], left + pitch * static_cast<float>(c),
                             bottom + 12.0f * static_cast<float>(r));
            if (cellSegments) {
                p.Segment(row);
                row.clear();
            }
        }
        // In cell mode the row has been emptied cell by cell, and Segment must not be called
        // without words.
        if (!row.empty())
            p.Segment(row);
    }
}

// A line chart under a table of words, four rows of four cells just over the chart's axis, the
// first row centred over it.
void WordTable(ChartPage& p, bool cellSegments)
{
    // Draws the chart as well, so a case needs no LineChart call of its own. The y axis ends at
    // 600 and the lowest row stands at 612, about where a title would be, which makes that row the
    // one at risk of being taken.
    LineChart(p, 400);
    const char16_t* words[] = {u"North", u"Coast", u"rising", u"South", u"Ridge",
                               u"steady", u"East", u"Vale", u"falling"};
    for (int r = 0; r < 4; ++r) {
        std::vector<std::tuple<std::u16string, float, float>> row;
        for (int c = 0; c < 4; ++c) {
            row.emplace_back(words[(r * 2 + c) % 9], 110 + 70.0f * static_cast<float>(c),
                             612 + 12.0f * static_cast<float>(r));
            if (cellSegments) {
                p.Segment(row);
                row.clear();
            }
        }
        if (!row.empty())
            p.Segment(row);
    }
}

} // namespace

TEST(ChartDetection, FindsChartsAndLeavesOtherDrawings)
{
    // `charts` holds the strings of Charts in list order, and an empty list means that no chart
    // may be found. `textLeft` counts segments, not words, so a whole paragraph left behind counts
    // as 1.
    struct Case {
        const char* name;
        std::function<void(ChartPage&)> build;
        std::vector<std::string> charts;
        int textLeft; // text segments not taken into a chart
    };
    const Case cases[] = {
        {"line chart between two axes takes its labels", [](ChartPage& p) { LineChart(p, 400); }, {kAllLabels}, 0},
        {"axes with grid lines only are no chart",
         [](ChartPage& p) {
             p.Rule(100, 400, 400, 400);
             p.Rule(100, 600, 100, 400);
             // These lines run the full width between the axes, from 100 to 400, and are all
             // level, so nothing on the page stands for data even though axes and labels match the
             // line chart's.
             for (float y : {450.0f, 500.0f, 550.0f})
                 p.Rule(100, y, 400, y);
             AxisLabels(p);
         },
         {}, 2},
        {"data covering half the width is rejected", [](ChartPage& p) { LineChart(p, 260); }, {}, 2},
        {"column chart on a baseline",
         [](ChartPage& p) {
             p.Rule(100, 400, 400, 400, 1);
             const float heights[] = {50, 100, 150, 100, 50};
             for (int i = 0; i < 5; ++i)
                 p.Bar(115 + 60.0f * static_cast<float>(i), 400, 10, heights[i]);
             AxisLabels(p);
         },
         {kAllLabels}, 0},
        {"a stroke without width inside the chart is taken once",
         [](ChartPage& p) {
             p.Rule(100, 400, 400, 400, 1);
             const float heights[] = {50, 100, 150, 100, 50};
             for (int i = 0; i < 5; ++i)
                 p.Bar(115 + 60.0f * static_cast<float>(i), 400, 10, heights[i]);
             // Lies in the gap between the first bar, 115 to 125, and the second, 175 to 185, so
             // it is inside the chart's area without being part of a bar.
             p.Rule(148, 420, 148, 440, 0);
             AxisLabels(p);
         },
         {kAllLabels}, 0},
        {"two bars of a square enough area",
         [](ChartPage& p) {
             // The bars stand over a baseline 60 points wide and reach 100 points up, a ratio of
             // 0.6. The next case has 30 by 200, a ratio of 0.15, and is rejected although it too
             // has two bars and two labels.
             p.Rule(110, 400, 170, 400, 1);
             p.Bar(115, 400, 10, 50);
             p.Bar(145, 400, 10, 100);
             p.Segment({{u"A1", 115, 388}, {u"B2", 145, 388}});
         },
         {"6: A1 B2"}, 0},
        {"two bars of a thin area",
         [](ChartPage& p) {
             p.Rule(110, 400, 140, 400, 1);
             p.Bar(115, 400, 10, 100);
             p.Bar(128, 400, 10, 200);
             p.Segment({{u"A1", 115, 388}, {u"B2", 128, 388}});
         },
         {}, 1},
        {"boxes holding text are no bars",
         [](ChartPage& p) {
             p.Rule(100, 400, 300, 400, 1);
             // The heights rise like those of a column chart, so the three words inside each box
             // are what must keep these from being read as bars.
             const float heights[] = {50, 100, 150};
             for (int i = 0; i < 3; ++i) {
                 const float left = 110 + 60.0f * static_cast<float>(i);
                 p.Bar(left, 400, 50, heights[i]);
                 p.Segment({{u"1", left + 5, 410}, {u"2", left + 15, 410}, {u"3", left + 25, 410}});
             }
         },
         {}, 3},
        {"a column of filled table cells holding a figure each",
         [](ChartPage& p) {
             // Five rules 20 points apart make four rows, and each fill covers its row's full
             // height. The fills therefore touch from 400 up to 480, each with a figure inside.
             for (int i = 0; i <= 4; ++i)
                 p.Rule(100, 400 + 20.0f * static_cast<float>(i), 160, 400 + 20.0f * static_cast<float>(i), 1);
             const char16_t* figures[] = {u"37", u"44", u"41", u"63"};
             for (int i = 0; i < 4; ++i) {
                 const float bottom = 400 + 20.0f * static_cast<float>(i);
                 p.Bar(110, bottom, 40, 20);
                 p.Segment({{figures[i], 130, bottom + 5}});
             }
         },
         {}, 4},
        {"pie with three radius strokes",
         [](ChartPage& p) {
             // All three strokes start at the disc's centre, 250, 450, and end at or near its
             // edge; the slanted one is about 49.5 points long against a radius of 50. The later
             // case with only one such stroke is no pie.
             p.Disc(CEDOCRect(200, 500, 300, 400));
             p.Rule(250, 450, 300, 450);
             p.Rule(250, 450, 250, 500);
             p.Rule(250, 450, 215, 415);
             p.Segment({{u"45%", 260, 470}});
         },
         {"6: 45%"}, 0},
        {"pie drawn as one filled shape per slice",
         [](ChartPage& p) {
             // No strokes here: the slices show the pie by meeting at 250, 450. That point is a
             // corner of the first and third boxes and lies on the left side of the second.
             p.Wedge(CEDOCRect(200, 500, 250, 450));
             p.Wedge(CEDOCRect(250, 500, 300, 400));
             p.Wedge(CEDOCRect(200, 450, 250, 400));
             p.Segment({{u"45%", 260, 470}});
         },
         {"6: 45%"}, 0},
        {"pie found after a long row of touching filled shapes",
         [](ChartPage& p) {
             // Forty shapes side by side from x 50 to 450, 100 points below the pie. They come
             // first in the path list, so the search has to get past them to reach the three
             // slices.
             for (int i = 0; i < 40; ++i)
                 p.Wedge(CEDOCRect(50 + 10.0f * static_cast<float>(i), 300, 60 + 10.0f * static_cast<float>(i), 290));
             p.Wedge(CEDOCRect(200, 500, 250, 450));
             p.Wedge(CEDOCRect(250, 500, 300, 400));
             p.Wedge(CEDOCRect(200, 450, 250, 400));
             p.Segment({{u"45%", 260, 470}});
         },
         {"6: 45%"}, 0},
        {"three filled shapes stacked do not meet in the middle",
         [](ChartPage& p) {
             // Together these fill the same square as the pie of slices, but they touch along the
             // lines at 470 and 430. No point belongs to all three.
             p.Wedge(CEDOCRect(200, 500, 300, 470));
             p.Wedge(CEDOCRect(200, 470, 300, 430));
             p.Wedge(CEDOCRect(200, 430, 300, 400));
             p.Segment({{u"45%", 260, 470}});
         },
         {}, 1},
        {"pie with one radius stroke",
         [](ChartPage& p) {
             p.Disc(CEDOCRect(200, 500, 300, 400));
             p.Rule(250, 450, 300, 450);
             p.Segment({{u"45%", 260, 470}});
         },
         {}, 1},
        {"frame around a drawing of curves",
         [](ChartPage& p) {
             // Four single rules make the frame. Next to the following case, which also has a
             // frame with a curve in it, the difference is the text: one short label here, 48
             // words of running text there.
             p.Rule(100, 500, 200, 500);
             p.Rule(100, 400, 200, 400);
             p.Rule(100, 500, 100, 400);
             p.Rule(200, 500, 200, 400);
             p.Curve(CEDOCRect(110, 470, 190, 410));
             p.Segment({{u"Q1", 120, 475}});
         },
         {"6: Q1"}, 0},
        {"frame around a paragraph",
         [](ChartPage& p) {
             p.Rule(100, 500, 300, 500);
             p.Rule(100, 400, 300, 400);
             p.Rule(100, 500, 100, 400);
             p.Rule(300, 500, 300, 400);
             p.Curve(CEDOCRect(110, 470, 290, 410));
             p.Paragraph(105, 495, 6);
         },
         {}, 1},
        {"ruled data table",
         [](ChartPage& p) {
             // Four level and four upright rules make three rows of three cells. The rules cross
             // as axes and grid lines do, but the segment of nine words must stay text.
             for (float y : {600.0f, 580.0f, 560.0f, 540.0f})
                 p.Rule(100, y, 400, y);
             for (float x : {100.0f, 200.0f, 300.0f, 400.0f})
                 p.Rule(x, 600, x, 540);
             p.Segment({{u"Region", 105, 585}, {u"Units", 205, 585}, {u"Sales", 305, 585}, {u"North", 105, 565},
                        {u"120", 205, 565}, {u"4,300", 305, 565}, {u"South", 105, 545}, {u"95", 205, 545},
                        {u"3,100", 305, 545}});
         },
         {}, 1},
        {"a chart does not take the labels of the chart below it",
         [](ChartPage& p) {
             // The upper chart's labels stand at 618, 12 points under its baseline. The lower
             // chart's top value, 200, stands at 598, only 20 points further down, and must go to
             // the lower chart. The upper chart is expected first in the list.
             p.Rule(100, 630, 300, 630, 1);
             const float heights[] = {60, 100, 140};
             for (int i = 0; i < 3; ++i)
                 p.Bar(115 + 60.0f * static_cast<float>(i), 630, 10, heights[i]);
             p.Segment({{u"71", 115, 618}, {u"72", 175, 618}, {u"73", 235, 618}});
             LineChart(p, 400);
             p.Segment({{u"200", 90, 598}});
         },
         {"6: 71 72 73", "6: 0 100 150 1990 1995 200 2000 2005 2010 50"}, 0},
        {"a slice label at the end of its leader line",
         [](ChartPage& p) {
             p.Disc(CEDOCRect(200, 500, 300, 400));
             p.Rule(250, 450, 300, 450);
             p.Rule(250, 450, 250, 500);
             p.Rule(250, 450, 215, 415);
             // The leader runs from inside the disc to 330, 510, and the label starts 2 points
             // beyond that end. The label lies outside the disc's box, which ends at 300, so only
             // the leader ties it to the pie.
             p.Rule(290, 480, 310, 510);
             p.Rule(310, 510, 330, 510);
             p.Segment({{u"Survey", 332, 507}, {u"21%", 362, 507}});
         },
         {"6: 21% Survey"}, 0},
        {"a title centred over the chart's axis joins it, a caption at the margin does not",
         [](ChartPage& p) {
             p.Rule(100, 400, 400, 400, 1);
             // The upright axis is what this case has and the next one lacks. It ends at 552, 10
             // points under the title, and the title is centred near x 250, the middle of the
             // baseline. The caption starts at x 20, left of the whole chart.
             p.Rule(100, 400, 100, 552, 1);
             const float heights[] = {50, 100, 150, 100, 50};
             for (int i = 0; i < 5; ++i)
                 p.Bar(115 + 60.0f * static_cast<float>(i), 400, 10, heights[i]);
             AxisLabels(p);
             p.Segment({{u"Cargo", 205, 562}, {u"handled", 232, 562}, {u"tonnes", 265, 562}});
             p.Segment({{u"Figure", 20, 580}, {u"1.", 50, 580}, {u"Sales", 62, 580}});
         },
         {"6: 0 100 150 1990 1995 2000 2005 2010 50 Cargo handled tonnes"}, 1},
        {"a heading centred over a chart without axis or frame stays text",
         [](ChartPage& p) {
             p.Rule(100, 400, 400, 400, 1);
             const float heights[] = {50, 100, 150, 100, 50};
             for (int i = 0; i < 5; ++i)
                 p.Bar(115 + 60.0f * static_cast<float>(i), 400, 10, heights[i]);
             AxisLabels(p);
             p.Segment({{u"Cargo", 205, 562}, {u"handled", 232, 562}, {u"tonnes", 265, 562}});
         },
         {"6: 0 100 150 1990 1995 2000 2005 2010 50"}, 1},
        {"a title inside the chart's frame joins it",
         [](ChartPage& p) {
             // An unfilled frame from 380 to 580 that encloses the title at 562. There is no
             // upright axis, so the frame alone makes the difference from the case before.
             p.Add(p.factory.Box(CEDOCRect(70, 580, 420, 380), false));
             p.Rule(100, 400, 400, 400, 1);
             const float heights[] = {50, 100, 150, 100, 50};
             for (int i = 0; i < 5; ++i)
                 p.Bar(115 + 60.0f * static_cast<float>(i), 400, 10, heights[i]);
             AxisLabels(p);
             p.Segment({{u"Cargo", 205, 562}, {u"handled", 232, 562}, {u"tonnes", 265, 562}});
         },
         {"6: 0 100 150 1990 1995 2000 2005 2010 50 Cargo handled tonnes"}, 0},
        {"the shaded borders of boxes drawn as runs of overlapping strokes are no bars",
         [](ChartPage& p) {
             // Four boxes side by side, each side a gradient of thick strokes, each a step above
             // the last; the strokes of each box are as long as its height allows.
             const float lengths[] = {20, 24, 28, 32};
             // Draws 4 boxes of 2 sides with 12 strokes each, 96 strokes in all. Each stroke
             // starts 2 points above the last and is at least 20 long, so neighbours overlap by 18
             // points or more, which separate bars would not do.
             for (int box = 0; box < 4; ++box)
                 for (const float x : {60 + 140.0f * static_cast<float>(box), 180 + 140.0f * static_cast<float>(box)})
                     for (int step = 0; step < 12; ++step) {
                         const float bottom = 400 + 2.0f * static_cast<float>(step);
                         p.Rule(x, bottom, x, bottom + lengths[box], 4);
                     }
             p.Segment({{u"12", 100, 410}, {u"7", 120, 410}});
         },
         {}, 1},
        {"the borders of boxes drawn dash by dash are no bars",
         [](ChartPage& p) {
             // Dashes of one length a box, set end to end or a gap apart.
             const float lengths[] = {20, 24, 28, 32}, gaps[] = {0, 4, 0, 6};
             for (int box = 0; box < 4; ++box)
                 for (const float x : {60 + 140.0f * static_cast<float>(box), 180 + 140.0f * static_cast<float>(box)})
                     for (int dash = 0; dash < 5; ++dash) {
                         // The step is the dash length plus the gap: 20, 28, 28 and 38 points for
                         // the four boxes. In the first and third the dashes touch end to end, in
                         // the others a gap shows.
                         const float bottom = 400 + (lengths[box] + gaps[box]) * static_cast<float>(dash);
                         p.Rule(x, bottom, x, bottom + lengths[box], 4);
                     }
             p.Segment({{u"12", 100, 410}, {u"7", 120, 410}});
         },
         {}, 1},
        {"stacked bars share their edges",
         [](ChartPage& p) {
             // Each upper bar starts exactly where the lower one ends; the first pair meets at 440
             // and reaches 470. No baseline is drawn, so the chart must be found from the bars
             // alone.
             const float lower[] = {40, 60, 30, 50}, upper[] = {30, 20, 45, 25};
             for (int i = 0; i < 4; ++i) {
                 const float left = 115 + 60.0f * static_cast<float>(i);
                 p.Bar(left, 400, 10, lower[i]);
                 p.Bar(left, 400 + lower[i], 10, upper[i]);
             }
             p.Segment({{u"Q1", 115, 388}, {u"Q2", 175, 388}, {u"Q3", 235, 388}, {u"Q4", 295, 388}});
         },
         {"6: Q1 Q2 Q3 Q4"}, 0},
        {"a table of figures over the chart stays text, a cell a segment",
         [](ChartPage& p) {
             LineChart(p, 400);
             FigureTable(p, 110, 630, 4, 4, 70, true);
         },
         {kAllLabels}, 16},
        {"a table of figures beside the chart stays text, a row a segment",
         [](ChartPage& p) {
             LineChart(p, 400);
             FigureTable(p, 410, 420, 5, 3, 30, false);
         },
         {kAllLabels}, 5},
        {"a table of words over the chart stays text, its first row no title, a row a segment",
         [](ChartPage& p) { WordTable(p, false); }, {kAllLabels}, 4},
        {"a table of words over the chart stays text, a cell a segment",
         [](ChartPage& p) { WordTable(p, true); }, {kAllLabels}, 16},
        {"a table of names and figures over the chart stays text",
         [](ChartPage& p) {
             LineChart(p, 400);
             const char16_t* names[] = {u"North", u"Coast", u"South", u"Ridge"};
             for (int r = 0; r < 4; ++r) {
                 const float bottom = 612 + 12.0f * static_cast<float>(r);
                 p.Segment({{names[r], 110, bottom}, {u"120", 180, bottom}, {u"4,300", 250, bottom},
                            {u"12%", 320, bottom}});
             }
         },
         {kAllLabels}, 4},
        {"a paragraph reached only through the labels taken from beside the chart stays text",
         [](ChartPage& p) {
             LineChart(p, 400);
             // Q1 joins from beside the axis; U1 lies on the area Q1 grew, but taking it would
             // lay the area over the paragraph's first line: both stay text.
             p.Segment({{u"Q1", 250, 372}});
             p.Segment({{u"U1", 240, 366}});
             p.Paragraph(110, 372, 3);
         },
         {"6: 0 100 150 1990 1995 2000 2005 2010 50 Q1"}, 2},
        {"slanted names reached through the labels taken from beside the chart join it",
         [](ChartPage& p) {
             LineChart(p, 400);
             p.Segment({{u"Q1", 250, 372}});
             p.Segment({{u"U1", 240, 366}});
             // The same layout as the case before, but set at 45 degrees. Now the paragraph's 24
             // words join, and with them U1, which the level paragraph had kept out.
             p.Paragraph(110, 372, 3, 45);
         },
         {"6: 0 100 150 1990 1995 2000 2005 2010 50 Q1 U1 grew grew grew how how how over over over report report "
          "report sales sales sales shows shows shows the the the time time time"},
         0},
        {"a line of code wider than the chart, set just over it, stays text",
         [](ChartPage& p) {
             LineChart(p, 400);
             // The line starts at x 20, left of the axis values, and its last word starts at 360.
             // At 614 it is as close to the axis's top as a title might be.
             p.Segment({{u"{6,10,12,14,16,18},", 20, 614}, {u"(5,20),", 180, 614}, {u"(1,100));", 360, 614}});
         },
         {kAllLabels}, 1},
        {"chart over running text is abandoned",
         [](ChartPage& p) {
             p.Rule(100, 400, 400, 400, 1);
             const float heights[] = {50, 100, 150, 100, 50};
             for (int i = 0; i < 5; ++i)
                 p.Bar(115 + 60.0f * static_cast<float>(i), 400, 10, heights[i]);
             // The lines stand between 440 and 488, across the bars, so a chart here would cover
             // running text.
             p.Paragraph(110, 500, 5);
         },
         {}, 1},
    };
    // Each case gets a fresh page, so no list or record carries over. The trace prints the case's
    // name with a failure, and the expectations let the remaining cases run on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartPage page;
        c.build(page);
        page.Run();
        EXPECT_EQ(page.Charts(), c.charts);
        EXPECT_EQ(page.text.GetCount(), c.textLeft);
    }
}

// The values beside the axes of charts set side by side line up in rows and columns, but with a
// chart between each two of them they are no table: every one is a chart's label.
TEST(ChartDetection, ValuesOfChartsSideBySideAreNoTable)
{
    // The charts cover x 40 to 190, 230 to 380 and 420 to 570. Their values stand at the same
    // heights, so the rows line up across the page, but a plot lies between each two columns. All
    // six label segments must be taken.
    ChartPage p;
    for (const float left : {40.0f, 230.0f, 420.0f})
        NarrowLineChart(p, left);
    p.Run();
    EXPECT_EQ(p.structs.GetCount(), 3);
    EXPECT_EQ(p.text.GetCount(), 0);
}

TEST(ChartDetection, ExistingChartTakesLabelsLyingOnIt)
{
    // No paths are drawn: the chart is already in `structs`, where the fixture deletes it. The
    // first label lies inside its rectangle, the second starts 5 points right of its edge at 400,
    // and the paragraph's top line stands 112 points below it.
    ChartPage p;
    auto* chart = new BStructSegment(p.record, 1);
    chart->graphicRegion = 1;
    chart->Set(100, 600, 400, 400);
    p.structs.AddTail(chart);
    p.Segment({{u"12%", 150, 450}});            // on the chart
    p.Segment({{u"8%", 405, 450}});             // beside it, mostly not words, close
    p.Paragraph(100, 300, 5);                   // running text well below
    p.Run();
    EXPECT_EQ(p.Charts(), std::vector<std::string>{"6: 12% 8%"});
    EXPECT_EQ(p.text.GetCount(), 1);
}

TEST(ChartDetection, ChartSegmentBuildsNoTableWithoutGraphicRegions)
{
    // The chart must be found with either setting. Only whether the segment holds a structure
    // depends on `analyse`.
    for (bool analyse : {true, false}) {
        SCOPED_TRACE(analyse);
        ChartPage p;
        LineChart(p, 400);
        p.Run(analyse);
        // Asserted rather than expected, as the next line reads the head of the list.
        ASSERT_EQ(p.structs.GetCount(), 1);
        const auto* chart = static_cast<const BStructSegment*>(p.structs.GetHead());
        EXPECT_EQ(chart->GetKind(), kSegmentGraphic);
        EXPECT_EQ(chart->GetStructure() != nullptr, analyse);
    }
}

// The title rule is an addition: with its switch off a title over the chart's axis stays text.
TEST(ChartDetection, TitlesCanBeLeftOut)
{
    // The three title words are one segment, so exactly one text segment is left with the switch
    // off. The axis labels join in both runs.
    for (bool titles : {true, false}) {
        SCOPED_TRACE(titles);
        ChartPage p;
        p.Rule(100, 400, 400, 400, 1);
        p.Rule(100, 400, 100, 552, 1);
        const float heights[] = {50, 100, 150, 100, 50};
        for (int i = 0; i < 5; ++i)
            p.Bar(115 + 60.0f * static_cast<float>(i), 400, 10, heights[i]);
        AxisLabels(p);
        p.Segment({{u"Cargo", 205, 562}, {u"handled", 232, 562}, {u"tonnes", 265, 562}});
        p.Run(true, 1, titles);
        EXPECT_EQ(p.text.GetCount(), titles ? 0 : 1);
    }
}
