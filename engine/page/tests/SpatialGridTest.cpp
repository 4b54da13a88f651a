/*
 * Checks the grid that cuts an area into rows and columns of cells and finds phrases by their
 * boxes. The first tests cover the arithmetic: which cells a rectangle meets, also for flat, empty
 * and far-off input. The next ones fill cells through Place and AddPhrase and read them back,
 * keeping apart what a cell holds now and what was ever placed in it. The last one compares
 * FindOverlapping with a plain scan. The grid works with bare pointers, so the tests own the
 * phrases.
 */
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/model/SpatialGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <utility>
#include <vector>

namespace {

// Turns the zones that GetCells returns into pairs of row and column. Their order is kept, so the
// comparisons below also check the order in which cells come out.
std::vector<std::pair<int, int>> Cells(const SpatialGrid& grid, const CEDOCRect& r)
{
    CEDOCObList out;
    grid.GetCells(r, out);
    std::vector<std::pair<int, int>> cells;
    ListPosition pos = out.GetHeadPosition();
    while (pos) {
        // GetNext moves `pos` on as it returns the zone; a null position ends the loop.
        auto* zone = static_cast<CSpatialMapZone*>(out.GetNext(pos));
        cells.emplace_back(zone->row, zone->column);
    }
    return cells;
}

using CellList = std::vector<std::pair<int, int>>;

TEST(SpatialGrid, LetterPageGeometry)
{
    SpatialGrid grid(CEDOCRect(0, 792, 612, 0), 15, 15);
    EXPECT_FLOAT_EQ(grid.cellWidth, 40.8f);
    EXPECT_FLOAT_EQ(grid.cellHeight, 52.8f);
    // The row comes first: row 1 and column 2 give a left side of 2 x 40.8 = 81.6 and a stored top
    // of 1 x 52.8.
    CSpatialMapZone* cell = grid.Cell(1, 2);
    ASSERT_NE(cell, nullptr);
    EXPECT_FLOAT_EQ(cell->left, 81.6f);
    EXPECT_FLOAT_EQ(cell->right, 122.4f);
    EXPECT_FLOAT_EQ(cell->top, 52.8f) << "a cell's stored top is its lower edge";
    EXPECT_FLOAT_EQ(cell->bottom, 105.6f);
    // Rows run from 0 to 14, so 15 is the first one past the end and gives null.
    EXPECT_EQ(grid.Cell(15, 0), nullptr);
}

TEST(SpatialGrid, GetCells)
{
    SpatialGrid grid(CEDOCRect(0, 792, 612, 0), 15, 15);
    struct Case {
        const char* name;
        CEDOCRect r;
        CellList expected;
    };
    // Rectangles are left, top, right, bottom with y growing upward. In the first row 50 / 40.8
    // and 60 / 52.8 both lie between 1 and 2, so the second column and row are met. A rectangle
    // partly outside is cut to the edge cells, as 600 to 700 is to column 14, but one wholly
    // outside gives no cell, not the nearest one.
    const Case cases[] = {
        {"two by two", {10, 60, 50, 10}, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        {"one cell", {1, 2, 3, 1}, {{0, 0}}},
        {"left of and below the area", {-100, 10, 5, -100}, {{0, 0}}},
        {"entirely right of the area", {700, 10, 800, 5}, {}},
        {"entirely above the area", {10, 1000, 20, 900}, {}},
        {"top right corner", {600, 800, 700, 780}, {{14, 14}}},
        {"far right, huge", {1e30f, 3e38f, 3e38f, 1e30f}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Cells(grid, c.r), c.expected);
    }
    CellList whole = Cells(grid, CEDOCRect(0, 791, 611, 0));
    // An ASSERT, because an element of the list is read by index below. 15 x 15 cells make 225.
    ASSERT_EQ(whole.size(), 225u);
    // Numbers of this size do not fit an integer once divided by the cell size, so they must be
    // limited before they become cell numbers.
    EXPECT_EQ(Cells(grid, CEDOCRect(-3e38f, 3e38f, 3e38f, -3e38f)), whole) << "no overflow far out";
    EXPECT_EQ(whole[15], std::make_pair(1, 0)) << "row by row";
}

TEST(SpatialGrid, ZeroAreaAndEmptyGridsDoNotDivideByZero)
{
    // Top and bottom are equal, so the cells have no height to divide by. The rows collapse to row
    // 0 while the columns still work: 10 falls in column 0 and 50 in column 1.
    SpatialGrid flat(CEDOCRect(0, 0, 612, 0), 15, 15);
    EXPECT_EQ(flat.cellHeight, 0.0f);
    EXPECT_EQ(Cells(flat, CEDOCRect(10, 5, 50, 0)), (CellList{{0, 0}, {0, 1}}));

    // With neither width nor height a rectangle around the point meets just the first of the nine
    // cells.
    SpatialGrid point(CEDOCRect(5, 5, 5, 5), 3, 3);
    EXPECT_EQ(Cells(point, CEDOCRect(0, 10, 10, 0)), (CellList{{0, 0}}));

    // Counts of 0 and -4 make a grid without cells: lookups give an empty list or null.
    SpatialGrid none(CEDOCRect(0, 10, 10, 0), 0, -4);
    EXPECT_TRUE(Cells(none, CEDOCRect(0, 10, 10, 0)).empty());
    EXPECT_EQ(none.Cell(0, 0), nullptr);
}

TEST(SpatialGrid, ZonesHoldEachPhraseOnce)
{
    // Cells of 50 by 50. The third call repeats `a`, so the count stays at 2.
    SpatialGrid grid(CEDOCRect(0, 100, 100, 0), 2, 2);
    CEDOCPhrase a, b;
    CSpatialMapZone* zone = grid.Cell(0, 0);
    zone->AddPhrase(&a);
    zone->AddPhrase(&b);
    zone->AddPhrase(&a);
    EXPECT_EQ(zone->HeldCount(), 2);
}

// A phrase taken out of a cell is no longer held there, yet it stays among the placed boxes that
// FindOverlapping searches; taken out, it can be added again.
TEST(SpatialGrid, TakenOutPhrasesLeaveTheCellButNotTheSearch)
{
    SpatialGrid grid(CEDOCRect(0, 100, 100, 0), 2, 2);
    CEDOCPhrase a, b, c;
    a.Set(10, 20, 20, 10);
    b.Set(20, 20, 30, 10);
    // All three boxes lie inside cell (0, 0). `c` is not placed here; the steps add it later.
    c.Set(30, 20, 40, 10);
    grid.Place(&a);
    grid.Place(&b);
    CSpatialMapZone* zone = grid.Cell(0, 0);
    const auto held = [zone] {
        std::vector<const CEDOCPhrase*> out;
        // The visitor returns true to go on to the next phrase, so the list holds all of them in
        // the cell's order.
        zone->ForEachHeld([&out](std::size_t, const CEDOCPhrase* phrase) {
            out.push_back(phrase);
            return true;
        });
        return out;
    };
    using Held = std::vector<const CEDOCPhrase*>;
    struct Step {
        const char* name;
        void (*apply)(CSpatialMapZone&, CEDOCPhrase&);
        Held expected;
    };
    CEDOCPhrase* const pa = &a;
    CEDOCPhrase* const pb = &b;
    CEDOCPhrase* const pc = &c;
    // The steps share one cell and build on one another, so their order matters: `c` can be added
    // again at the end just because the step before has emptied the cell.
    const Step steps[] = {
        {"placed", [](CSpatialMapZone&, CEDOCPhrase&) {}, {pa, pb}},
        {"the first taken out", [](CSpatialMapZone& z, CEDOCPhrase&) { z.TakeOut(0); }, {pb}},
        {"one added after", [](CSpatialMapZone& z, CEDOCPhrase& p) { z.AddPhrase(&p); }, {pb, pc}},
        {"a held one is not added twice", [](CSpatialMapZone& z, CEDOCPhrase& p) { z.AddPhrase(&p); }, {pb, pc}},
        {"past the end takes out nothing", [](CSpatialMapZone& z, CEDOCPhrase&) { z.TakeOut(9); }, {pb, pc}},
        {"all taken out", [](CSpatialMapZone& z, CEDOCPhrase&) { z.TakeOutAll(); }, {}},
        {"added again", [](CSpatialMapZone& z, CEDOCPhrase& p) { z.AddPhrase(&p); }, {pc}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.apply(*zone, c);
        EXPECT_EQ(held(), step.expected);
        EXPECT_EQ(zone->HeldCount(), static_cast<int>(step.expected.size()));
        EXPECT_EQ(zone->Holds(&c), std::find(step.expected.begin(), step.expected.end(), pc) != step.expected.end());
    }
    std::vector<CEDOCPhrase*> found;
    // `a` was taken out in the second step and not added again, so it can come just from the
    // placed boxes.
    grid.FindOverlapping(CEDOCRect(0, 30, 50, 0), found);
    EXPECT_NE(std::find(found.begin(), found.end(), pa), found.end()) << "taken out, still met by a search";

    // Visiting stops where the visitor says.
    int visited = 0;
    // AddPhrase puts a phrase into the cell it is called on, wherever its box lies: these two
    // boxes are in cell (0, 0).
    CSpatialMapZone* other = grid.Cell(1, 1);
    other->AddPhrase(pa);
    other->AddPhrase(pb);
    // The first visit raises the count to 1, and 1 < 1 is false, so the second phrase is not
    // visited.
    other->ForEachHeld([&visited](std::size_t, const CEDOCPhrase*) { return ++visited < 1; });
    EXPECT_EQ(visited, 1);
}

// A cell's first room for placed phrases comes from a pool and larger room from the heap: a
// cell filled past it, by Place or by AddPhrase, keeps every phrase in order.
TEST(SpatialGrid, CellsKeepEveryPhraseAsTheyOutgrowTheirFirstRoom)
{
    // The counts lie just below, at and just above 16, then above 32 and 64, so that a cell grows
    // more than once.
    for (const int count : {1, 15, 16, 17, 33, 70}) {
        for (const bool placed : {true, false}) {
            SCOPED_TRACE(count);
            SCOPED_TRACE(placed ? "placed" : "added");
            SpatialGrid grid(CEDOCRect(0, 100, 100, 0), 2, 2);
            std::vector<std::unique_ptr<CEDOCPhrase>> phrases;
            for (int i = 0; i < count; ++i) {
                auto phrase = std::make_unique<CEDOCPhrase>();
                // Even the last of 70 phrases ends at 34.5 + 0.4 = 34.9, inside the first cell's
                // 50, so the one cell has to take them all.
                phrase->Set(static_cast<float>(i) * 0.5f, 40, static_cast<float>(i) * 0.5f + 0.4f, 30);
                if (placed)
                    grid.Place(phrase.get());
                else
                    grid.Cell(0, 0)->AddPhrase(phrase.get());
                // The vector keeps the phrases alive while the grid points to them; moving the
                // unique_ptr does not change a phrase's address.
                phrases.push_back(std::move(phrase));
            }
            const CSpatialMapZone* cell = grid.Cell(0, 0);
            ASSERT_EQ(cell->placed.size(), static_cast<size_t>(count));
            for (int i = 0; i < count; ++i)
                EXPECT_EQ(cell->placed[static_cast<size_t>(i)].phrase, phrases[static_cast<size_t>(i)].get());
            std::vector<CEDOCPhrase*> found;
            grid.FindOverlapping(CEDOCRect(0, 50, 50, 0), found);
            // An exact count, so a phrase found twice fails as well as one that is missing.
            EXPECT_EQ(found.size(), static_cast<size_t>(count));
        }
    }
}

// FindOverlapping against a plain scan of every phrase placed so far, while runs of glyphs go
// along lines, back over earlier text, across cells and off the area, and phrases are placed
// between the questions (widening what a band already asked about holds).
TEST(SpatialGrid, FindOverlappingMatchesAScanOfEveryPhrase)
{
    SpatialGrid grid(CEDOCRect(0, 200, 200, 0), 4, 4);
    // A second grid with the same cells answers which cells a box meets, so that asking does not
    // touch the state of the grid under test.
    const SpatialGrid sameCells(CEDOCRect(0, 200, 200, 0), 4, 4);
    std::vector<std::unique_ptr<CEDOCPhrase>> placed;
    auto place = [&](const CEDOCRect& box) {
        auto phrase = std::make_unique<CEDOCPhrase>();
        phrase->Set(box.left, box.top, box.right, box.bottom);
        grid.Place(phrase.get());
        placed.push_back(std::move(phrase));
    };
    auto check = [&](const CEDOCRect& g) {
        std::vector<CEDOCPhrase*> expected;
        // A box that touches no cell meets nothing.
        const bool inCells = !Cells(sameCells, g).empty();
        // The comparisons are strict: boxes that share just an edge do not overlap, and a box
        // without height meets nothing.
        for (const auto& p : placed)
            if (inCells && std::min(p->right, g.right) > std::max(p->left, g.left) && std::min(p->top, g.top) > std::max(p->bottom, g.bottom))
                expected.push_back(p.get());
        std::vector<CEDOCPhrase*> found;
        grid.FindOverlapping(g, found);
        // The order of the results is not part of the check, so both are sorted. A phrase reported
        // twice still makes the lists differ.
        std::sort(expected.begin(), expected.end());
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected) << "glyph [" << g.left << ' ' << g.top << ' ' << g.right << ' ' << g.bottom << "]";
    };
    struct Run {
        const char* name;
        float x, top, bottom, advance;
        int glyphs;
        int placeEvery;  // place the glyphs so far as one phrase after this many (0: never)
    };
    // The runs share one grid, so later ones meet the phrases of earlier ones and their order
    // matters. The first goes from 5 to about 184 through cells 50 wide and places seven phrases
    // of four glyphs; its last two glyphs are asked about but not placed.
    const Run runs[] = {
        {"a line across four cells", 5, 110, 100, 6, 30, 4},
        {"the same line again, over it", 5, 110, 100, 6, 30, 0},
        {"shifted a little, leftward", 150, 111, 101, -7, 20, 3},
        {"a line below", 5, 60, 50, 9, 20, 5},
        {"the band of the first line, further right", 185, 110, 100, 6, 5, 1},
        {"back to its start", 0, 110, 100, 3, 10, 0},
        {"reaching off the area", 190, 30, 20, 8, 6, 2},
        {"wholly off the area", 250, 30, 20, 8, 4, 1},
        {"over two rows", 20, 60, 40, 10, 10, 0},
        {"no height", 20, 55, 55, 10, 5, 2},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        float start = run.x;
        for (int k = 0; k < run.glyphs; ++k) {
            const float x = run.x + run.advance * static_cast<float>(k);
            const CEDOCRect g(std::min(x, x + std::abs(run.advance) * 0.8f), run.top,
                              std::max(x, x + std::abs(run.advance) * 0.8f), run.bottom);
            // The question comes before the placing, so a glyph does not meet the phrase it is
            // about to become part of.
            check(g);
            if (run.placeEvery && (k + 1) % run.placeEvery == 0) {
                const float end = x + run.advance * 0.8f;
                // A run to the left ends at a smaller x than it starts, hence min and max. The
                // leftward run's first phrase starts at 150 and ends at 136 - 5.6 = 130.4, and
                // becomes the box from 130.4 to 150.
                place(CEDOCRect(std::min(start, end), run.top, std::max(start, end), run.bottom));
                start = x + run.advance;
            }
        }
    }
}

} // namespace
