// Path painting: what each painted path becomes on the page (kinds, flags, parts, rectangles),
// the options that change it, turned pages, the path limit, and the text a fill covers.
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/paint/PathGeometry.h"
#include "engine/page/tests/PathPaintingFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using paint_test::Describe;
using paint_test::DescribeAll;
using paint_test::PaintedPage;
using paint_test::Parts;

// The sets share the painting bit, so a difference between two of them comes from the extra option
// alone. Without that bit the page gets no paths, as the case with options 0 expects.
constexpr int kPaint = kOptionPaintPaths;
constexpr int kMerge = kOptionPaintPaths | kOptionMergeRectangles;
constexpr int kSplit = kOptionPaintPaths | kOptionSplitStrokedRects;

TEST(PathPainting, WhatEachPathBecomes)
{
    // An empty paths list means that nothing may be left on the page, which is how geometry that
    // vanishes or lies outside the page is expected to end.
    struct Case {
        const char* name;
        int options;
        const char* content;
        std::vector<std::string> paths;
    };
    // Boxes read left, top, right, bottom. A compound path's box is grown by 1 on each side and
    // cut at the page edge: the fill [0 5 100 0] sits in a wrapper [0 6 101 0]. A rule instead
    // grows by half its width across its direction, so width 2 at y 10 gives 11 to 9 while x stays
    // 10 to 200. The split rectangle has the default width 1, so its right edge spans 99.5 to
    // 100.5, while the left one is cut at 0 and spans 0 to 0.5.
    const Case cases[] = {
        {"filled box", kPaint, "0 0 100 50 re f", {"kind 4 flags 0x100 style 0x40000 [0 50 100 0]"}},
        {"thin fill stays general", kPaint, "0 0 100 5 re f",
         {"kind 8 flags 0x100 style 0x0 [0 6 101 0] {kind 8 flags 0x100 style 0x40000 [0 5 100 0]}"}},
        {"thin fill as rectangle", kMerge, "0 0 100 5 re f", {"kind 2 flags 0x100 style 0x40000 [0 5 100 0]"}},
        {"even-odd fill", kPaint, "0 0 100 50 re f*",
         {"kind 8 flags 0x200 style 0x0 [0 51 101 0] {kind 8 flags 0x200 style 0x40000 [0 50 100 0]}"}},
        {"even-odd fill as rectangle", kMerge, "0 0 100 50 re f*", {"kind 2 flags 0x200 style 0x40000 [0 50 100 0]"}},
        {"stroked rectangle", kPaint, "0 0 100 50 re S", {"kind 2 flags 0x400 style 0x40000 [0 50 100 0]"}},
        {"horizontal rule", kPaint, "2 w 10 10 m 200 10 l S",
         {"kind 1 flags 0x400 style 0x20000 [10 11 200 9] (10 10)-(200 10)"}},
        {"vertical rule written upward", kPaint, "2 w 10 10 m 10 200 l S",
         {"kind 1 flags 0x400 style 0x20000 [9 200 11 10] (10 200)-(10 10)"}},
        {"diagonal stays compound", kPaint, "0 0 m 10 10 l S",
         {"kind 8 flags 0x400 style 0x0 [0 11 11 0] {kind 8 flags 0x400 style 0x20000 [0 11 11 0] (0 0)-(10 10)}"}},
        {"diagonal unwrapped", kMerge, "0 0 m 10 10 l S",
         {"kind 8 flags 0x400 style 0x20000 [0 11 11 0] (0 0)-(10 10)"}},
        {"dashed rule is general", kMerge, "[3 2] 0 d 10 10 m 200 10 l S",
         {"kind 8 flags 0x400 style 0x20000 [9 11 201 9] (10 10)-(200 10)"}},
        {"zero-length line", kPaint, "10 10 m 10 10 l S", {}},
        {"rotated rectangle", kPaint, "0.7071 0.7071 -0.7071 0.7071 300 300 cm 0 0 100 50 re f", {}},
        {"off the page", kPaint, "700 0 100 50 re f", {}},
        {"no painting option", 0, "0 0 100 50 re f", {}},
        {"painting switched off", kPaint | kOptionNoPathsNoRegions, "0 0 100 50 re f", {}},
        {"end without clip", kPaint, "0 0 100 50 re n", {}},
        {"two boxes side by side", kPaint, "0 0 50 50 re 60 0 50 50 re f",
         {"kind 8 flags 0x8000 style 0x0 [0 51 111 0] {kind 4 flags 0x100 style 0x40000 [0 50 50 0]; "
          "kind 4 flags 0x100 style 0x40000 [60 50 110 0]}"}},
        {"two boxes, merging on", kMerge, "0 0 50 50 re 60 0 50 50 re f",
         {"kind 8 flags 0x100 style 0x0 [0 51 111 0] {kind 4 flags 0x100 style 0x40000 [0 50 50 0]; "
          "kind 4 flags 0x100 style 0x40000 [60 50 110 0]}"}},
        {"split stroked rectangle", kSplit, "0 0 100 50 re S",
         {"kind 8 flags 0x400 style 0x0 [0 51 101 0] {"
          "kind 1 flags 0x400 style 0x20000 [0 50.5 0.5 0] (0 50.5)-(0 0); "
          "kind 1 flags 0x400 style 0x20000 [99.5 50.5 100.5 0] (100 50.5)-(100 0); "
          "kind 1 flags 0x400 style 0x20000 [0 50.5 100.5 49.5] (0 50)-(100.5 50); "
          "kind 1 flags 0x400 style 0x20000 [0 0.5 100.5 0] (0 0)-(100.5 0)}"}},
        {"split leaves fills alone", kSplit, "0 0 100 50 re f", {"kind 4 flags 0x100 style 0x40000 [0 50 100 0]"}},
        {"fill then stroke", kPaint, "0 0 100 50 re B",
         {"kind 4 flags 0x100 style 0x40000 [0 50 100 0]", "kind 2 flags 0x400 style 0x40000 [0 50 100 0]"}},
        {"curve", kPaint, "0 0 m 10 20 30 20 40 0 c S",
         {"kind 8 flags 0x400 style 0x0 [0 21 41 0] {kind 8 flags 0x400 style 0x10000 [0 21 41 0] (0 0)-(40 0)}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The context keeps its paths between runs, so each case needs its own page or it would
        // also see the paths of the cases before it.
        PaintedPage page(c.options);
        page.Run(c.content);
        // The whole list is compared in painting order, so a surplus path fails as well, and for B
        // the fill has to come before the stroke.
        EXPECT_EQ(DescribeAll(page), c.paths);
    }
}

// A fill of rectangles keeps the adjoining mark of its rectangles while the last rectangle is
// the last segment; a segment after it clears the mark.
TEST(PathPainting, AdjoiningRectanglesFollowTheirNeighbours)
{
    struct Case {
        const char* content;
        int options;
        int flags;
    };
    // The flags are those of the outer path. In the first two cases a move and a line stand
    // between the rectangles without harm; only the extra l after the last rectangle turns 0x8000
    // into 0x100. Even-odd fills, strokes and merging give their usual flags, and a single
    // rectangle next to a line gets 0x100 whether it comes first or last.
    const Case cases[] = {
        {"0 0 50 50 re 60 0 50 50 re 200 200 m 300 300 l 400 0 50 50 re f", kPaint, 0x8000},
        {"0 0 50 50 re 60 0 50 50 re 200 200 m 300 300 l 400 0 50 50 re 500 500 l f", kPaint, 0x100},
        {"0 0 50 50 re 60 0 50 50 re f*", kPaint, 0x200},
        {"0 0 50 50 re 60 0 50 50 re S", kPaint, 0x400},
        {"0 0 50 50 re 60 0 50 50 re f", kMerge, 0x100},
        {"0 0 50 50 re 10 10 m 20 20 l f", kPaint, 0x100},
        {"10 10 m 20 20 l 0 0 50 50 re f", kPaint, 0x100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        PaintedPage page(c.options);
        page.Run(c.content);
        // One path must come out however many subpaths went in. The assertion also ends the test
        // before an empty list could be indexed below.
        ASSERT_EQ(page.Paths().size(), 1u);
        EXPECT_EQ(page.Paths()[0]->paintFlags, c.flags);
    }
}

TEST(PathPainting, RuleCarriesWidthColoursStyleAndCounters)
{
    PaintedPage page;
    // Cap, join and fill colour are set once and stay in force, while the second rule changes only
    // the width and the stroke colour.
    page.Run("0 0 1 RG 1 0 0 rg 2 w 1 J 2 j 10 10 m 200 10 l S 0 w 1 0 0 RG 10 20 m 200 20 l S");
    const auto paths = page.Paths();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_FLOAT_EQ(paths[0]->lineWidth, 2);
    // Colours are packed with red in the low byte and blue in the high one: the blue stroke 0 0 1
    // reads 0xFF0000 and the red fill 1 0 0 reads 0x0000FF. The line colour follows the stroke,
    // not the fill.
    EXPECT_EQ(paths[0]->strokeColor, 0xFF0000u);
    EXPECT_EQ(paths[0]->fillColor, 0x0000FFu);
    EXPECT_EQ(paths[0]->lineColor, 0xFF0000u);
    EXPECT_EQ(paths[0]->lineStyle, CEDOCLine::kCapRound | CEDOCLine::kJoinBevel);
    // The two counters advance together by one for each rule, with the phrase index one ahead of
    // the id: 1 and 2 here, then 2 and 3.
    EXPECT_EQ(paths[0]->id, 1);
    EXPECT_EQ(paths[0]->phraseIndex, 2);
    // The path refers to the clip in force when it was painted. As the content sets none, that is
    // the page rectangle from the fixture.
    ASSERT_NE(paths[0]->clipPath, nullptr);
    EXPECT_EQ(paths[0]->clipPath->IsEqual(CEDOCRect(0, 792, 612, 0)), 1);
    // A zero width is stored as 1.
    EXPECT_FLOAT_EQ(paths[1]->lineWidth, 1);
    EXPECT_EQ(paths[1]->strokeColor, 0x0000FFu);
    EXPECT_EQ(paths[1]->id, 2);
    EXPECT_EQ(paths[1]->phraseIndex, 3);
    // No colour space set: no colour.
    PaintedPage plain;
    plain.Run("0 0 100 50 re f");
    ASSERT_EQ(plain.Paths().size(), 1u);
    EXPECT_EQ(plain.Paths()[0]->fillColor, kNoColor);
}

TEST(PathPainting, WidthsAndBoxesFollowTheMatrix)
{
    struct Case {
        double width;
        OrelMatrix m;
        float expected;
    };
    // The matrix scales the width: 2 under a horizontal scale of 3 gives 6, and 2 under a quarter
    // turn that stretches by 4 gives 8. A negative width ends at 0. The product of 1e300 and 1e300
    // overflows even a double and must end at the largest float instead of infinity.
    const Case cases[] = {
        {2, OrelMatrix(), 2},
        {2, OrelMatrix(3, 0, 0, 1, 0, 0), 6},
        {2, OrelMatrix(0, -4, 1, 0, 0, 0), 8},
        {-1, OrelMatrix(), 0},
        {1e300, OrelMatrix(1e300, 0, 0, 1, 0, 0), std::numeric_limits<float>::max()},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(TransformWidth(c.width, c.m), c.expected) << c.width;
    // The two values close in on the limit near 0.01 below which a width is stored as 1; just
    // above it the width is kept as it is.
    EXPECT_FLOAT_EQ(StoredWidth(0.009f), 1);
    EXPECT_FLOAT_EQ(StoredWidth(0.011f), 0.011f);
    EXPECT_FLOAT_EQ(StoredWidth(std::numeric_limits<float>::quiet_NaN()), 1);
    // Converting a double that does not fit into an int is undefined in C++, so the helper has to
    // settle these values itself: too large gives the greatest int, NaN gives 0.
    EXPECT_EQ(CutToInt(1e30), std::numeric_limits<int>::max());
    EXPECT_EQ(CutToInt(std::numeric_limits<double>::quiet_NaN()), 0);
}

// A context whose clip rectangle was never set starts it at the page rectangle with the first
// painter, and the clip region too when it is empty; a clip set later is kept.
TEST(PathPainting, ClipStateStartsAtThePage)
{
    PaintedPage page;
    // The qualified assignment replaces only the rectangle part of the working path. Together with
    // the empty region below it undoes what the fixture's constructor set up, which leaves the
    // clip state as if it had never been set.
    page.context.workingPath.CEDOCRect::operator=(CEDOCRect());
    page.context.clipRegion = platform::Region();
    page.Run("0 0 100 50 re f 0 0 10 10 re W n 0 0 100 50 re f");
    const auto paths = page.Paths();
    // The clip made by W n is stored as a path of its own, so the list holds fill, clip, fill, and
    // the second fill is at index 2.
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(Describe(*paths[0]), "kind 4 flags 0x100 style 0x40000 [0 50 100 0]");
    // The box of 100 by 50 is cut down to the clip of 10 by 10.
    EXPECT_EQ(paths[2]->IsEqual(CEDOCRect(0, 10, 10, 0)), 1) << Describe(*paths[2]);
    // One probe inside the clip and one outside it show that the region was narrowed along with
    // the rectangle, not left at the full page.
    EXPECT_TRUE(page.context.clipRegion.MeetsRect(1, 1, 2, 2));
    EXPECT_FALSE(page.context.clipRegion.MeetsRect(20, 20, 30, 30));
}

// On a turned page every path is turned once, by the page rotation matrix.
TEST(PathPainting, TurnedPageTurnsEachPathOnce)
{
    PaintedPage page;
    // The matrix sends (x, y) to (y, 612 - x), so a page of 612 by 792 becomes 792 by 612. The
    // page and clip rectangles set next must use the turned size.
    page.context.rotationMatrix = std::make_unique<OrelMatrix>(0, -1, 1, 0, 0, 612);
    page.context.Page()->pageRect = CEDOCRect(0, 612, 792, 0);
    page.context.workingPath.CEDOCRect::operator=(CEDOCRect(0, 612, 792, 0));
    page.Run("0 0 100 50 re f 2 w 10 10 m 200 10 l S");
    // The fill from (0 0) to (100 50) lands at x 0 to 50 and y 612 down to 512. The rule's ends
    // (10 10) and (200 10) become (10 602) and (10 412), so it is now vertical and its width of 2
    // spreads over x 9 to 11. A second turn would move both away from these numbers.
    EXPECT_EQ(DescribeAll(page), (std::vector<std::string>{
                                     "kind 4 flags 0x100 style 0x40000 [0 612 50 512]",
                                     "kind 1 flags 0x400 style 0x20000 [9 602 11 412] (10 602)-(10 412)"}));
}

// Checks a path and then its parts by recursion, because a compound path can have a finite box
// while one of its parts does not. The checks do not stop at the first failure, so one run reports
// each bad value.
void ExpectFinite(const CEDOCPath& path)
{
    for (float v : {path.left, path.top, path.right, path.bottom, path.x1, path.y1, path.x2, path.y2,
                    path.lineWidth, path.curveControl[0], path.curveControl[1], path.curveControl[2],
                    path.curveControl[3]})
        EXPECT_TRUE(std::isfinite(v)) << Describe(path);
    for (const CEDOCPath* part : Parts(path))
        ExpectFinite(*part);
}

// Numbers at the ends of the range, degenerate matrices and far-off geometry give finite paths
// or none, and clips and regions far off the page end within their allowances.
TEST(PathPainting, HostileNumbersStayInRange)
{
    // In order: a scale that overflows float once multiplied, an enormous line width, a matrix
    // that collapses everything to a point, a negative width followed by a move far off the page,
    // huge curved clips under both fill rules, and a flipped page with more Q than q.
    const char* const cases[] = {
        "1e30 0 0 1e30 0 0 cm 0 0 100 50 re f 0 0 m 10 10 l S 0 0 m 1 2 3 4 5 6 c f",
        "99999999999999999999999999999999999999999 w 0 0 m 100 0 l S",
        "0 0 0 0 0 0 cm 0 0 100 50 re f 0 0 m 10 10 l S 0 0 100 50 re W n 0 0 10 10 re f",
        "-5 w 10 10 m 200 10 l S 1 0 0 1 -99999999999 99999999999 cm 0 0 100 50 re S",
        "0 0 m 99999999 -99999999 99999999 99999999 0 0 c h W n 0 0 100 100 re f "
        "0 0 m 99999999 -99999999 -99999999 99999999 0 0 c h W* n 0 0 100 100 re f",
        "1 0 0 -1 0 792 cm 10 10 m 20 20 l 30 10 l h B* q 0 0 5 5 re W n Q Q Q q",
    };
    for (const char* content : cases) {
        SCOPED_TRACE(content);
        // Merging and splitting build paths along other branches than plain painting, so each
        // content runs under both sets.
        for (int options : {kPaint, kMerge | kOptionSplitStrokedRects}) {
            PaintedPage page(options);
            page.Run(content);
            for (const CEDOCPath* path : page.Paths())
                ExpectFinite(*path);
            // However large the clips were, the work counter may not have dropped below zero.
            EXPECT_GE(page.context.paintState.regionWork, 0);
        }
    }
}

TEST(PathPainting, ImageLimitBoundsPathsAndMarkers)
{
    struct Case {
        int limit;
        const char* content;
        size_t paths;
    };
    // The cases keep bare pointers into this string, so it has to be declared before the table and
    // outlive it.
    const std::string four = "0 0 10 10 re f 0 0 10 10 re f 0 0 10 10 re f 0 0 10 10 re f";
    // Each fill yields one path, so a limit of 2 keeps two of the four and 0 keeps none, while -1
    // means no limit. In the last case the clip takes one place and the markers fill the other
    // two, although there are more Q operators than that.
    const Case cases[] = {
        {2, four.c_str(), 2},
        {0, four.c_str(), 0},
        {-1, four.c_str(), 4},
        // The clip, then one marker per Q until the counter passes the limit.
        {3, "0 0 100 100 re W n q Q q Q q Q q Q q Q", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        PaintedPage page(kPaint, c.limit);
        page.Run(c.content);
        EXPECT_EQ(page.Paths().size(), c.paths);
    }
}

// A phrase of the grid under a fill, and the regions list the fills leave.
class CoverTest : public testing::Test {
protected:
    // Puts a phrase where page extraction would have it: in the page's list and in each grid cell
    // its rectangle touches. The cells hold plain pointers to the same object, so the grid must be
    // emptied before a phrase is no longer wanted there.
    CEDOCPhrase* AddPhrase(const CEDOCRect& rect)
    {
        auto* phrase = new CEDOCPhrase();
        phrase->CEDOCRect::operator=(rect);
        page.context.Page()->phrases.AddTail(phrase);
        CEDOCObList cells(10);
        page.context.grid->GetCells(rect, cells);
        ListPosition pos = cells.GetHeadPosition();
        while (pos)
            static_cast<CSpatialMapZone*>(cells.GetNextValue(pos))->AddPhrase(phrase);
        return phrase;
    }

    // Counts over the whole grid, so a caller need not know which cells a rectangle falls into and
    // can compare the numbers before and after a fill.
    int CellsHolding(const CEDOCPhrase* phrase) const
    {
        int count = 0;
        const SpatialGrid& grid = *page.context.grid;
        for (int i = 0; i < grid.rows; ++i)
            for (int j = 0; j < grid.columns; ++j)
                count += grid.Cell(i, j)->Holds(phrase) ? 1 : 0;
        return count;
    }

    // The test framework builds a new fixture for each test, but the cases inside one test share
    // this page and whatever state earlier runs left on it.
    PaintedPage page;
};

TEST_F(CoverTest, FillOverMoreThanHalfHidesThePhrase)
{
    struct Case {
        const char* name;
        CEDOCRect phrase;
        const char* content;
        int state;
    };
    // The partial fill reaches x 180 of a phrase from 150 to 240, so it covers 30 of 90. The
    // triangle fills the area below the line y = x. Its box contains both phrases, but only the
    // one at x 160 to 180, y 20 to 40 lies in the shape itself, so the box alone must not decide.
    // The small fill grows to 9 by 9, or 81 square points.
    const Case cases[] = {
        {"white fill over it", CEDOCRect(20, 120, 80, 100), "1 1 1 rg 0 0 200 200 re f", 1},
        {"fill over a third of it", CEDOCRect(150, 120, 240, 100), "1 1 1 rg 0 0 180 200 re f", 0},
        {"stroke over it", CEDOCRect(20, 120, 80, 100), "0 0 200 200 re S", 0},
        {"fill outside the clip", CEDOCRect(20, 120, 80, 100), "0 300 100 100 re W n 0 0 200 200 re f", 0},
        {"triangle missing it", CEDOCRect(20, 180, 40, 160),
         "0 0 m 200 0 l 200 200 l h f", 0},
        {"triangle over it", CEDOCRect(160, 40, 180, 20), "0 0 m 200 0 l 200 200 l h f", 1},
        // Its box, grown by the unit width, still stays below 100 square points.
        {"small fill", CEDOCRect(1, 7, 7, 1), "0 0 8 8 re f", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEDOCPhrase* phrase = AddPhrase(c.phrase);
        // Counted before the run, since a covered phrase is expected to lose exactly one of these
        // cells.
        const int cells = CellsHolding(phrase);
        page.Run(c.content);
        EXPECT_EQ(phrase->state, c.state);
        // Taken out of the first cell that finds it covered; the later cells see it marked.
        EXPECT_EQ(CellsHolding(phrase), c.state ? cells - 1 : cells);
        // Leave no stale pointers in the grid for the next case.
        for (int i = 0; i < 15; ++i)
            for (int j = 0; j < 15; ++j)
                page.context.grid->Cell(i, j)->TakeOutAll();
        // The context outlives a run, so the clip from one case would still cut the fills of the
        // next. Rectangle and region are two separate records of the clip and have to be reset
        // together.
        page.context.workingPath.CEDOCRect::operator=(CEDOCRect(0, 792, 612, 0));
        page.context.clipRegion = platform::Region::FromRect(0, 792, 612, 0);
    }
}

// A glyph shown again over an equal one hides it and marks the new one bold, unless a fill has
// already hidden the earlier phrase (it then leaves the grid's cell lists).
TEST(OverprintedText, OnlyPhrasesStillShownAreOverprinted)
{
    struct Case {
        const char* name;
        const char* between;
        int firstPhraseState;
        std::vector<int> firstLetterStates;
        bool secondBold;
    };
    // The text stands at y 700. The first fill spans y 600 to 792 and covers it; the other ends at
    // y 100 and stays clear. The q and Q around each fill keep its white from reaching the second
    // text.
    const Case cases[] = {
        {"nothing between", "", 0, {1, 1}, true},
        {"a white fill over the first", "q 1 1 1 rg 0 600 612 192 re f Q", 1, {0, 0}, false},
        {"a fill elsewhere", "q 1 1 1 rg 0 0 612 100 re f Q", 0, {1, 1}, true},
    };
    const std::string show = "BT /F1 12 Tf 1 0 0 1 72 700 Tm (Hi) Tj ET ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintedPage page;
        page.Run(show + c.between + " " + show, "/Font << /F1 10 0 R >>",
                 {{10, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"}});
        CEDOCObList& phrases = page.context.Page()->phrases;
        // The two showings must stay separate phrases, in painting order, for head and tail to be
        // the earlier and the later one.
        ASSERT_EQ(phrases.GetCount(), 2);
        const auto* first = static_cast<const CEDOCPhrase*>(phrases.GetHead());
        const auto* second = static_cast<const CEDOCPhrase*>(phrases.GetTail());
        EXPECT_EQ(first->state, c.firstPhraseState);
        std::vector<int> states;
        // Collects one state per letter of the first phrase, so the expected list has two entries
        // for the two letters shown.
        for (ListPosition pos = first->letters.GetHeadPosition(); pos;)
            states.push_back(static_cast<const CEDOCLetter*>(first->letters.GetNext(pos))->state);
        EXPECT_EQ(states, c.firstLetterStates);
        // The font in the content is plain Helvetica, so a bold bit on the second phrase's font
        // comes from the overprinting.
        EXPECT_EQ((second->font->flags & CEDOCFont::kBold) != 0, c.secondBold);
    }
}

TEST_F(CoverTest, RegionsStartWithTheFirstColouredFill)
{
    struct Step {
        const char* content;
        int regions;
    };
    // The steps add up on one page, so the numbers are totals. White adds nothing while the list
    // is empty, the red fill starts it, and from then on white is recorded too. A fill of 5 by 5
    // and a stroke leave the total at 2.
    const Step steps[] = {
        {"1 1 1 rg 0 0 200 200 re f", 0},
        {"1 0 0 rg 0 300 50 50 re f", 1},
        {"1 1 1 rg 0 400 20 20 re f", 2},
        {"0 500 5 5 re f", 2},
        {"0 600 100 100 re S", 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.content);
        page.Run(step.content);
        EXPECT_EQ(page.context.regions.GetCount(), step.regions);
    }
    auto* last = static_cast<CDocRegion*>(page.context.regions.GetTail());
    // The last entry comes from the third step, the white fill, whose colour is expected as
    // kNoColor. Its square from (0 400) to (20 420) is grown by 1 on each side and cut at the left
    // page edge, which gives [0 421 21 399].
    EXPECT_EQ(last->regionColor, kNoColor);
    EXPECT_EQ(last->IsEqual(CEDOCRect(0, 421, 21, 399)), 1) << Describe(*last);
}

} // namespace
