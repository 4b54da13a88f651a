/*
 * Tests how the gaps between the phrases of a page become separators, and how the space these
 * leave becomes text rectangles and text boxes. The first tests drive single steps on hand-made
 * rectangles, one runs the whole chain on pages laid out as rows of words, and the last ones check
 * marker columns and text boxes on hand-built segments. Rectangles are given as left, top, right,
 * bottom with y growing upwards, and neighbours sit in numbered lists: 0 above, 1 right, 3 below,
 * 4 left. Order matters, because separators and gaps are taken from the tail of their list and
 * many results are compared in sequence.
 */
#include "engine/layout/segments/BFontMapper.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/segments/BZoneDetect.h"
#include "engine/layout/segments/PageAnalysisRecord.h"
#include "engine/layout/tests/kit/GridPage.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/toolbox/BRectGenerator.h"
#include "engine/layout/toolbox/LayoutGeometry.h"
#include "engine/layout/toolbox/ResultBorders.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

using layout_test::GridPage;
using layout_test::ModelFactory;

// Deletes the objects as well as their entries, so the list must be their only remaining owner. A
// list that borrows its pointers, such as one filled with stack objects, must not come here.
void DeleteAll(CEDOCObList& list)
{
    while (!list.IsEmpty())
        delete list.RemoveHead();
}

// Joins the phrases with single spaces in the order the segment hands them out, so a comparison
// covers both which phrases it holds and their sequence. The list made here only borrows the
// phrases.
std::string Words(const BTextSegment& segment)
{
    CEDOCObList phrases(10);
    segment.CollectObjectsByType(&phrases, nullptr, nullptr, nullptr);
    std::string out;
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        const auto* phrase = static_cast<const CEDOCPhrase*>(phrases.GetNextValue(p));
        if (!out.empty())
            out += ' ';
        // The cast narrows each character to a char, which is enough for the plain ASCII words of
        // the pages compared through this function.
        for (int i = 0; i < phrase->text.GetLength(); ++i)
            out += static_cast<char>(phrase->text[i]);
    }
    return out;
}

// The wide separator stays whole as (0 60 100 50), and the tall one becomes a part from 100 to 60
// and a part from 50 to 0, which makes three tiles. Each part touches the wide tile along one
// edge, so linking must find one neighbour above it and one below.
TEST(BZoneDetect, TilesAndLinksSeparators)
{
    BZoneDetect zones;
    CEDOCObList separators(10);
    // Taken from the tail: the wide one is placed first, the tall one is cut around it.
    separators.AddTail(new CEDOCConstruct(CEDOCRect(40, 100, 50, 0), 0));
    separators.AddTail(new CEDOCConstruct(CEDOCRect(0, 60, 100, 50), 0));
    CEDOCObList tiles(10);
    ASSERT_TRUE(zones.TileSeparators(separators, tiles));
    EXPECT_TRUE(separators.IsEmpty());
    ASSERT_EQ(tiles.GetCount(), 3);
    for (ListPosition p = tiles.GetHeadPosition(); p;) {
        // q starts at the same tile as a and is moved on once before the inner loop, so each pair
        // is compared a single time and no tile with itself.
        ListPosition q = p;
        const auto* a = static_cast<CEDOCConstruct*>(tiles.GetNextValue(p));
        for (tiles.GetNext(q); q;)
            EXPECT_FALSE(a->OverlapsMoreThan(*static_cast<CEDOCConstruct*>(tiles.GetNextValue(q)), 0));
    }
    zones.LinkSeparators(tiles);
    // The tile placed first stands at the head of the result.
    const auto* wide = static_cast<CEDOCConstruct*>(tiles.GetHead());
    CEDOCObList above(10), below(10);
    wide->GetNeighbours(0, above);
    wide->GetNeighbours(3, below);
    EXPECT_EQ(above.GetCount(), 1);
    EXPECT_EQ(below.GetCount(), 1);
    DeleteAll(tiles);
}

// A link needs a shared stretch of edge. At (10 10 20 0) the second tile's left side lies on the
// first one's right side; at (10 20 20 10) the two meet only in the point (10, 10), and at (11 10
// 20 0) one unit separates them, so these last two give no link.
TEST(BZoneDetect, LinksTilesThatShareAnEdge)
{
    // The second tile against the first, at (0 10 10 0): its neighbour lists left, right,
    // above and below as counts.
    struct Case {
        const char* name;
        CEDOCRect second;
        const char* lists;
    };
    const Case cases[] = {
        {"on the right", {10, 10, 20, 0}, "L1 R0 A0 B0"},
        {"on the left, lower", {-10, 5, 0, -5}, "L0 R1 A0 B0"},
        {"above", {0, 20, 10, 10}, "L0 R0 A0 B1"},
        {"below, shifted", {5, 0, 15, -10}, "L0 R0 A1 B0"},
        {"corner to corner", {10, 20, 20, 10}, "L0 R0 A0 B0"},
        {"apart", {11, 10, 20, 0}, "L0 R0 A0 B0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BZoneDetect zones;
        CEDOCObList tiles(10);
        tiles.AddTail(new CEDOCConstruct(CEDOCRect(0, 10, 10, 0), 0));
        auto* second = new CEDOCConstruct(c.second, 0);
        // The list takes the tile while second keeps pointing at it, so its neighbour lists can be
        // read until DeleteAll.
        tiles.AddTail(second);
        zones.LinkSeparators(tiles);
        std::ostringstream lists;
        lists << "L" << second->NeighbourList(4)->GetCount() << " R" << second->NeighbourList(1)->GetCount() << " A"
              << second->NeighbourList(0)->GetCount() << " B" << second->NeighbourList(3)->GetCount();
        EXPECT_EQ(lists.str(), c.lists);
        DeleteAll(tiles);
    }
}

// The pieces come in a fixed order: left, right, below, above. The side pieces run the full height
// of the separator and the other two fill only the width of the overlap, so no two pieces overlap.
// The obstacle (-10 30 50 -10) leaves the right part (50 100 100 0) and the part above the
// overlap, (0 100 50 30).
TEST(BZoneDetect, CutOutsideLeavesPiecesThatKeepTheNeighbours)
{
    struct Case {
        const char* name;
        CEDOCRect obstacle;
        std::vector<CEDOCRect> pieces; // empty: no overlap, nothing cut
    };
    // The separator spans (0, 100) to (100, 0).
    const Case cases[] = {
        {"inside: four pieces, the sides first",
         CEDOCRect(40, 60, 60, 40),
         {{0, 100, 40, 0}, {60, 100, 100, 0}, {40, 40, 60, 0}, {40, 100, 60, 60}}},
        {"over the left half: one piece", CEDOCRect(-10, 110, 50, -10), {{50, 100, 100, 0}}},
        {"over the bottom left corner: two pieces", CEDOCRect(-10, 30, 50, -10), {{50, 100, 100, 0}, {0, 100, 50, 30}}},
        {"beside it: nothing", CEDOCRect(110, 100, 120, 0), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BZoneDetect zones;
        CEDOCConstruct above(CEDOCRect(0, 120, 100, 100), 1), other(CEDOCRect(0, 0, 1, 1), 2);
        auto* separator = new CEDOCConstruct(CEDOCRect(0, 100, 100, 0), 7);
        // The neighbours, the id 7 and the mark 3 are what each piece must carry over. List 5 is
        // filled too, so that the check covers more than the four directions.
        separator->AddNeighbour(0, &above);
        separator->AddNeighbour(5, &other);
        separator->mark = 3;
        const CEDOCConstruct obstacle(c.obstacle, 0);
        CEDOCObList pieces(10);
        const bool cut = zones.CutOutside(separator, obstacle, pieces);
        ASSERT_EQ(cut, !c.pieces.empty());
        // Without a cut the separator still belongs to the caller and is deleted here. After a cut
        // only the pieces are freed, because the call has taken the separator over.
        if (!cut) {
            EXPECT_TRUE(pieces.IsEmpty());
            delete separator;
            continue;
        }
        ASSERT_EQ(pieces.GetCount(), static_cast<int>(c.pieces.size()));
        size_t k = 0;
        for (ListPosition p = pieces.GetHeadPosition(); p; ++k) {
            const auto* piece = static_cast<const CEDOCConstruct*>(pieces.GetNextValue(p));
            const CEDOCRect& want = c.pieces[k];
            EXPECT_TRUE(piece->left == want.left && piece->top == want.top && piece->right == want.right &&
                        piece->bottom == want.bottom)
                << "piece " << k;
            EXPECT_EQ(piece->id, 7);
            EXPECT_EQ(piece->mark, 3);
            // Goes through all the neighbour lists, so a piece must have the two entries as the
            // very same pointers and nothing in the other lists.
            for (int list = 0; list < CEDOCNode::kNeighbourLists; ++list) {
                CEDOCObList neighbours(10);
                piece->GetNeighbours(list, neighbours);
                const CEDOCObject* expected = list == 0 ? &above : list == 5 ? &other : nullptr;
                ASSERT_EQ(neighbours.GetCount(), expected ? 1 : 0) << "piece " << k << " list " << list;
                if (expected) {
                    EXPECT_EQ(neighbours.GetHead(), expected);
                }
            }
        }
        DeleteAll(pieces);
    }
}

// The separator placed as the tiling defines it: the first tile in list order from `from`
// on that it overlaps cuts it, and each piece goes on from the tile after that one.
void PlaceByScan(const BZoneDetect& zones, std::vector<CEDOCConstruct*>& tiles, int from, CEDOCConstruct* separator)
{
    // A from of -1 means that no tile is left to test, and the separator is placed as it is.
    for (int i = from; from >= 0 && i < static_cast<int>(tiles.size()); ++i) {
        CEDOCObList pieces(10);
        // On false the separator is untouched and the scan goes on. On true the pieces have
        // replaced it, and it must not be used after that.
        if (!zones.CutOutside(separator, *tiles[static_cast<size_t>(i)], pieces))
            continue;
        // Fixed before the pieces are placed, because placing them appends to tiles. If the
        // cutting tile was the last one, the pieces go in without further tests; they can't
        // overlap each other.
        const int next = i + 1 < static_cast<int>(tiles.size()) ? i + 1 : -1;
        for (ListPosition p = pieces.GetHeadPosition(); p;)
            PlaceByScan(zones, tiles, next, static_cast<CEDOCConstruct*>(pieces.GetNextValue(p)));
        // Leaves before the push below, since the pieces already stand for the separator.
        return;
    }
    tiles.push_back(separator);
}

TEST(BZoneDetect, TilesFoundThroughTheGridAsByAScan)
{
    // Thin rules across a page, short and long, some over many grid cells, and last (taken
    // first from the tail, placed last) one over the whole page that all the others cut: the
    // tiles come out as a scan of every tile in order makes them. Over a page the grid's cells
    // are a table; with rules reaching far off, some too long for the grid, they are hashed.
    struct Case {
        const char* name;
        std::vector<CEDOCRect> first;
    };
    const Case cases[] = {
        {"far reaching rules", {{-100, 20000, 20000, -100}, {-50, -48, 20000, -50}}},
        {"one page", {{-10, 800, 620, -10}, {-5, -4, 615, -5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BZoneDetect zones;
        std::vector<CEDOCRect> rects = c.first;
        // The remainders spread the rules without random numbers, so each run builds the same
        // page. Rule 1 is upright: x = 37, y = 53, height 15 + 31 = 46, giving (37 99 40 53). Rule
        // 2 is level: x = 74, y = 106, width 20 + 58 = 78, giving (74 108 152 106).
        for (int i = 0; i < 60; ++i) {
            const float x = static_cast<float>((i * 37) % 600), y = static_cast<float>((i * 53) % 780);
            if (i % 2 == 0)
                rects.emplace_back(x, y + 2, x + static_cast<float>(20 + (i * 29) % 400), y);
            else
                rects.emplace_back(x, y + static_cast<float>(15 + (i * 31) % 500), x + 3, y);
        }
        CEDOCObList separators(10);
        std::vector<CEDOCConstruct*> expected;
        for (const CEDOCRect& r : rects)
            separators.AddTail(new CEDOCConstruct(r, 0));
        // Goes backwards to match TileSeparators, which takes its list from the tail; the order
        // decides which rule stays whole and which is cut.
        for (auto it = rects.rbegin(); it != rects.rend(); ++it)
            PlaceByScan(zones, expected, expected.empty() ? -1 : 0, new CEDOCConstruct(*it, 0));
        CEDOCObList tiles(10);
        ASSERT_TRUE(zones.TileSeparators(separators, tiles));
        ASSERT_EQ(tiles.GetCount(), static_cast<int>(expected.size()));
        // More tiles than rules shows that cuts took place. Without them the two results could
        // agree and prove little.
        EXPECT_GT(tiles.GetCount(), static_cast<int>(rects.size()));
        size_t k = 0;
        for (ListPosition p = tiles.GetHeadPosition(); p; ++k) {
            const auto* tile = static_cast<const CEDOCConstruct*>(tiles.GetNextValue(p));
            // Compares by position, so the tiles must come in the order of the scan and not just
            // cover the same area. Exact equality works because cutting only passes on edges of
            // the input rectangles.
            const CEDOCConstruct* want = expected[k];
            EXPECT_TRUE(tile->left == want->left && tile->top == want->top && tile->right == want->right &&
                        tile->bottom == want->bottom)
                << "tile " << k;
        }
        DeleteAll(tiles);
        // The scan works on objects of its own, so these are freed apart from the ones in tiles.
        for (CEDOCConstruct* tile : expected)
            delete tile;
    }
}

// The upper part runs from the gap's top to the separator's bottom and the lower part from the
// separator's top to the gap's bottom, so both include the crossing. A gap from 100 to 0 crossed
// from 60 to 50 gives 60 to 0 and 100 to 50, the lower part listed first.
TEST(BZoneDetect, SplitsAGapAtACrossing)
{
    // A tall gap between a left and a right neighbour, crossed by wide separators (the last
    // one first): a part is kept only while it has a neighbour on both sides.
    BZoneDetect zones;
    struct Case {
        const char* name;
        std::vector<CEDOCRect> across;
        CEDOCRect left, right;
        const char* pieces; // [left top right bottom, left and right neighbours]
    };
    const CEDOCRect tallLeft(0, 100, 40, 0), tallRight(50, 100, 100, 0);
    // These neighbours cover only some of the gap's height. With both from 100 to 70, the lower
    // part from 60 to 0 has none and is dropped. With a high left one and lowRight from 40 to 0,
    // each part would have a neighbour on one side only, so no split is made.
    const CEDOCRect highLeft(0, 100, 40, 70), highRight(50, 100, 100, 70);
    const CEDOCRect lowRight(50, 40, 100, 0);
    // In the case of two separators, the one from 30 to 20 is the last of its list and comes
    // first. It leaves 30 to 0 and 100 to 20. The one from 60 to 50 then crosses only the second
    // of these and turns it into 60 to 20 and 100 to 50.
    const Case cases[] = {
        {"crossed in the middle: two overlapping pieces", {{0, 60, 100, 50}}, tallLeft, tallRight,
         "[40 60 50 0 L1 R1][40 100 50 50 L1 R1]"},
        {"not crossed", {{0, 120, 100, 110}}, tallLeft, tallRight, "[40 100 50 0 L1 R1]"},
        {"reaching the gap's top: not crossed", {{0, 100, 100, 90}}, tallLeft, tallRight, "[40 100 50 0 L1 R1]"},
        {"the second separator crosses only the piece the first left above it",
         {{0, 60, 100, 50}, {0, 30, 100, 20}}, tallLeft, tallRight,
         "[40 30 50 0 L1 R1][40 60 50 20 L1 R1][40 100 50 50 L1 R1]"},
        {"neighbours only above the crossing: the upper part", {{0, 60, 100, 50}}, highLeft, highRight,
         "[40 100 50 50 L1 R1]"},
        {"one neighbour above, one below: the gap stays whole", {{0, 60, 100, 50}}, highLeft, lowRight,
         "[40 100 50 0 L1 R1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEDOCConstruct left(c.left, 0);
        CEDOCConstruct right(c.right, 0);
        auto* gap = new CEDOCConstruct(CEDOCRect(40, 100, 50, 0), 0);
        gap->AddNeighbour(4, &left);
        gap->AddNeighbour(1, &right);
        // The separators list stores pointers into this vector, so the vector is filled completely
        // before the first address is taken; growing it later could move the elements.
        std::vector<CEDOCConstruct> across;
        for (const CEDOCRect& r : c.across)
            across.emplace_back(r, 0);
        CEDOCObList separators(10), result(10);
        for (CEDOCConstruct& separator : across)
            separators.AddTail(&separator);
        // The gap is handed over here and comes back in result, whole or in parts, so result is
        // what the test frees. The separators and the two neighbours stay with the test.
        zones.SplitGapAtCrossings(gap, separators, result, 1);
        std::ostringstream pieces;
        for (ListPosition p = result.GetHeadPosition(); p;) {
            const auto* piece = static_cast<const CEDOCConstruct*>(result.GetNextValue(p));
            pieces << "[" << piece->left << " " << piece->top << " " << piece->right << " " << piece->bottom << " L"
                   << piece->NeighbourList(4)->GetCount() << " R" << piece->NeighbourList(1)->GetCount() << "]";
        }
        EXPECT_EQ(pieces.str(), c.pieces);
        DeleteAll(result);
    }
}

// The list is worked from the tail: the fillers first, then the wide gap, and the square last. The
// wide gap from 510 to 490 crosses the square from 600 to 400 and leaves 600 to 490 and 510 to
// 400, both reaching across the crossing.
TEST(BZoneDetect, AMixedGapIsSplitByTheAcceptedGapsItMeets)
{
    // With no text every gap is kept. A square gap between a left and a right neighbour is
    // split by a wide gap kept before it, whether the gaps kept so far are few and read whole
    // or many and found through a grid.
    for (int fillers : {0, 200}) {
        SCOPED_TRACE(fillers);
        const CEDOCRect region(0, 1000, 1000, 0);
        CEDOCConstruct left(CEDOCRect(300, 600, 400, 400), 0);
        CEDOCConstruct right(CEDOCRect(600, 600, 700, 400), 0);
        CEDOCObList white(10);
        auto* square = new CEDOCConstruct(CEDOCRect(400, 600, 600, 400), 0);
        // Both neighbours span the square's full height, so each part still has one on either side
        // and is kept.
        square->AddNeighbour(4, &left);
        square->AddNeighbour(1, &right);
        white.AddTail(square);
        white.AddTail(new CEDOCConstruct(CEDOCRect(100, 510, 900, 490), 0));
        // Small tall gaps far above, each kept on its own; the last ones are taken first.
        for (int i = 0; i < fillers; ++i) {
            // Steps of 4.5 with a width of 2 leave 2.5 between fillers, and the last one starts at
            // 915.5, inside the region. At heights 850 to 860 they meet neither the wide gap nor
            // the square, so they raise the number of kept gaps and cut nothing.
            const float x = 20 + 4.5f * static_cast<float>(i);
            white.AddTail(new CEDOCConstruct(CEDOCRect(x, 860, x + 2, 850), 0));
        }
        const CEDOCObList noPhrases(10), regions(10);
        BFontMapper mapper(noPhrases);
        CEDOCPage page;
        BZoneDetect zones;
        zones.FilterGaps(white, regions, region, mapper, page);
        std::ostringstream pieces;
        for (ListPosition p = white.GetHeadPosition(); p;) {
            const auto* gap = static_cast<const CEDOCConstruct*>(white.GetNextValue(p));
            // A left edge of 400 picks out the parts of the square. The wide gap starts at 100,
            // and no filler starts at 400, because 380 is not a multiple of 4.5.
            if (gap->left == 400)
                pieces << "[" << gap->left << " " << gap->top << " " << gap->right << " " << gap->bottom << "]";
        }
        EXPECT_EQ(pieces.str(), "[400 600 600 490][400 510 600 400]");
        // The wide gap and the two parts of the square make the three beyond the fillers.
        EXPECT_EQ(white.GetCount(), fillers + 3);
        DeleteAll(white);
    }
}

// Gaps reaching beyond the region file into its edge buckets, and a region without extent
// divides nothing: every gap is kept, and the grid is never indexed outside itself.
TEST(BZoneDetect, GapsBeyondTheRegionOrARegionWithoutExtent)
{
    // The second region is a single point, so a cell size derived from its width or height would
    // be zero. The first is an ordinary region that two of the gaps lie wholly outside.
    for (const CEDOCRect& region : {CEDOCRect(0, 1000, 1000, 0), CEDOCRect(500, 500, 500, 500)}) {
        SCOPED_TRACE(region.right);
        CEDOCObList white(10);
        // One gap lies beyond the top left corner and one beyond the bottom right, so together
        // they go past both ends of the region in x and in y.
        white.AddTail(new CEDOCConstruct(CEDOCRect(-300, 1400, -100, 1200), 0));
        white.AddTail(new CEDOCConstruct(CEDOCRect(1100, -200, 1300, -400), 0));
        // The same row of 200 small gaps with which the test before this one gets the kept gaps
        // looked up through a grid.
        for (int i = 0; i < 200; ++i) {
            const float x = 20 + 4.5f * static_cast<float>(i);
            white.AddTail(new CEDOCConstruct(CEDOCRect(x, 860, x + 2, 850), 0));
        }
        const CEDOCObList noPhrases(10), regions(10);
        BFontMapper mapper(noPhrases);
        CEDOCPage page;
        BZoneDetect zones;
        zones.FilterGaps(white, regions, region, mapper, page);
        // No two of the gaps overlap, so none is split and the count stays at 2 + 200.
        EXPECT_EQ(white.GetCount(), 202);
        DeleteAll(white);
    }
}

TEST(BZoneDetect, ALongGapIsCutByTheKeptGapsThatReachTheRegionsEdge)
{
    // With no text every gap is kept; gaps reaching the region's edge cut the long gaps taken
    // after them, oldest first, and only where they cross. The gap under test, with neighbours
    // on both long sides, is taken last; the others are taken from the end of the list.
    struct Case {
        const char* name;
        CEDOCRect gap;
        bool tall;
        // In the order in which they are taken: the first entry ends up at the tail of the list.
        std::vector<CEDOCRect> kept;
        int fillers; // wide gaps above the tall gap, reaching the left edge, crossing nothing
        const char* pieces;
    };
    const CEDOCRect tall(400, 900, 420, 100);
    // A wide gap is split into left and right in the same manner. The right part starts at the
    // crossing gap's left edge, 500, and the left part ends at its right edge, 520.
    const CEDOCRect wide(100, 520, 900, 480);
    // Crossed twice: 310 to 290 is taken first and splits 900 to 100 into 900 to 290 and 310 to
    // 100; 710 to 690 then turns the first part into 900 to 690 and 710 to 290. The turned
    // rectangle has its top at 500 and its bottom at 950: a part above it would run from 900 to
    // 950 and have no height, so just the one from 500 to 100 is left.
    const Case cases[] = {
        {"crossed once", tall, true, {{0, 510, 900, 490}}, 0, "[400 900 420 490][400 510 420 100]"},
        {"crossed twice", tall, true, {{0, 310, 900, 290}, {0, 710, 900, 690}}, 0,
         "[400 900 420 690][400 710 420 290][400 310 420 100]"},
        {"passing above it", tall, true, {{0, 960, 900, 940}}, 0, "[400 900 420 100]"},
        {"reaching halfway across it", tall, true, {{0, 510, 410, 490}}, 0, "[400 900 420 490][400 510 420 100]"},
        {"ending short of it", tall, true, {{0, 510, 395, 490}}, 0, "[400 900 420 100]"},
        {"turned round, from above it to inside it", tall, true, {{0, 500, 900, 950}}, 0, "[400 500 420 100]"},
        {"crossed among many that pass above it", tall, true, {{0, 510, 900, 490}}, 150,
         "[400 900 420 490][400 510 420 100]"},
        {"a wide gap crossed by a tall one from the top", wide, false, {{500, 1000, 520, 400}}, 0,
         "[500 520 900 480][100 520 520 480]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CEDOCRect region(0, 1000, 1000, 0);
        // Neighbours on the two long sides, spanning the whole gap.
        CEDOCConstruct sideA(c.tall ? CEDOCRect(300, 900, 400, 100) : CEDOCRect(100, 600, 900, 520), 0);
        CEDOCConstruct sideB(c.tall ? CEDOCRect(420, 900, 520, 100) : CEDOCRect(100, 480, 900, 400), 0);
        CEDOCObList white(10);
        auto* gap = new CEDOCConstruct(c.gap, 0);
        // With a neighbour along its whole length on both sides, a part cut off anywhere still has
        // both and is not dropped for lack of one.
        gap->AddNeighbour(c.tall ? 4 : 0, &sideA);
        gap->AddNeighbour(c.tall ? 1 : 3, &sideB);
        white.AddTail(gap);
        // Counted down so that filler 0 lies nearest the tail. The fillers start at 905, are 0.25
        // high and follow at steps of 0.5, so the last of 150 begins at 979.5: all lie above the
        // gap's top at 900 and below the region's top at 1000.
        for (int i = c.fillers - 1; i >= 0; --i) {
            const float y = 905 + 0.5f * static_cast<float>(i);
            white.AddTail(new CEDOCConstruct(CEDOCRect(0, y + 0.25f, 900, y), 0));
        }
        // Added backwards and after the fillers, so that c.kept[0] is at the very tail and is
        // taken first, while the gap under test waits at the head.
        for (auto it = c.kept.rbegin(); it != c.kept.rend(); ++it)
            white.AddTail(new CEDOCConstruct(*it, 0));
        const CEDOCObList noPhrases(10), regions(10);
        BFontMapper mapper(noPhrases);
        CEDOCPage page;
        BZoneDetect zones;
        zones.FilterGaps(white, regions, region, mapper, page);
        std::ostringstream pieces;
        for (ListPosition p = white.GetHeadPosition(); p;) {
            const auto* kept = static_cast<const CEDOCConstruct*>(white.GetNextValue(p));
            // One matching edge is enough. The parts of the tall gap keep both edges, but those of
            // the wide gap keep one each: 900 for the right part, 100 for the left. The gaps that
            // cut them share neither.
            if (kept->left == c.gap.left || kept->right == c.gap.right)
                pieces << "[" << kept->left << " " << kept->top << " " << kept->right << " " << kept->bottom << "]";
        }
        EXPECT_EQ(pieces.str(), c.pieces);
        DeleteAll(white);
    }
}

// The first and third rectangles overlap from (40, 60) to (50, 50) and belong together although
// the second stands between them in the list. The second, far to the right, stays on its own.
TEST(BZoneDetect, OverlappingBlackRectsMakeOneTextRect)
{
    BZoneDetect zones;
    PageAnalysisRecord record;
    CEDOCPage page;
    CEDOCObList black(10), textRects(10);
    black.AddTail(new CEDOCConstruct(CEDOCRect(0, 100, 50, 50), 0));
    black.AddTail(new CEDOCConstruct(CEDOCRect(200, 100, 250, 50), 0));
    black.AddTail(new CEDOCConstruct(CEDOCRect(40, 60, 90, 0), 0));
    zones.MakeTextRects(black, textRects, 0, page, record);
    EXPECT_TRUE(black.IsEmpty());
    ASSERT_EQ(textRects.GetCount(), 2);
    // The joined rectangle is at the head and has both of its parts as backdrops.
    EXPECT_EQ(static_cast<BTextSegment*>(textRects.GetHead())->backdrops.GetCount(), 2);
    DeleteAll(textRects);
}

// White rects whose borders are kept in records, as the page analysis keeps them, are paired
// and filtered as those with neighbour lists: the same gaps are kept, in the same order, with
// the same neighbours, and the phrases get the same neighbours. Gaps cut by those kept before
// them get records of their own.
TEST(BZoneDetect, GapsWithBordersInRecordsAreFilteredAsWithLists)
{
    const std::vector<std::vector<std::string>> pages = {
        {"alpha beta gamma        delta epsilon zeta", "eta theta iota          kappa lambda mu",
         "nu xi omicron           pi rho sigma"},
        {"harbour   mark  river    canal", "ledger    sign  orchard    fry", "harbourmasters  canalboatyards",
         "weather    cop  season     tim", "clerk     seas  meadow     cop", "margin   stead  inland    parc"},
        {"1.  alpha beta   | 2.  gamma", "    delta        |     epsilon zeta eta", "", "theta iota kappa lambda",
         "  mu    nu    xi    omicron    pi", "rho", "      sigma tau     upsilon phi chi"},
    };
    struct Run {
        // One text for each kept gap, in list order: its box, then the left and top edges of its
        // neighbours side by side. As text, the two ways of storing neighbours can be compared
        // directly.
        std::vector<std::string> kept;
        // One text for each phrase, with its neighbours as they are after the pairing and before
        // the gaps are filtered.
        std::vector<std::string> links;
        // Set when a kept gap has an id above those present after generation, which means that it
        // got its record during filtering.
        bool narrowed = false;
    };
    // Collected over all pages, since not every page needs to have a cut gap. The check at the end
    // makes sure that at least one did, or the records of cut gaps would go untested.
    bool anyNarrowed = false;
    for (const auto& rows : pages) {
        SCOPED_TRACE(rows.front());
        ModelFactory factory;
        GridPage grid(factory, rows);
        // Reaches 12 above the grid's top, and below it 12 for each row and 12 more: 3 rows give
        // 48 below.
        const CEDOCRect region(0, grid.pageTop + 12, 400, grid.pageTop - 12.0f * static_cast<float>(rows.size() + 1));
        CEDOCPage page;
        page.pageRect = region;
        // Takes the page through generation, pairing and filtering, with the neighbours in records
        // or in lists. Both runs share the phrases, so each begins by wiping the links and marks
        // that are left on them.
        auto run = [&](bool records) {
            for (ListPosition p = grid.phrases.GetHeadPosition(); p;) {
                auto* phrase = static_cast<CEDOCConstruct*>(grid.phrases.GetNextValue(p));
                for (int list : {4, 1, 0, 3})
                    phrase->ClearNeighbours(list);
                phrase->mark = 0;
            }
            Run out;
            ResultBorders borders;
            CEDOCObList white(10);
            BRectGenerator generator;
            generator.SetResultBorders(records ? &borders : nullptr);
            generator.GenerateWhiteRects(&grid.phrases, &white, &region);
            // The highest id after generation, or -1 if there is no rectangle.
            int lastId = -1;
            for (ListPosition p = white.GetHeadPosition(); p;)
                lastId = std::max(lastId, static_cast<CEDOCConstruct*>(white.GetNextValue(p))->id);
            // Cleared again after generation, so that the links read further down come from the
            // pairing alone.
            for (ListPosition p = grid.phrases.GetHeadPosition(); p;) {
                auto* phrase = static_cast<CEDOCConstruct*>(grid.phrases.GetNextValue(p));
                for (int list : {4, 1, 0, 3})
                    phrase->ClearNeighbours(list);
            }
            CEDOCObList sorted(10);
            SortByWidth(white, sorted);
            for (ListPosition p = sorted.GetHeadPosition(); p;) {
                // In a record, sides 0 and 1 are left and right, and sides 2 and 3 are above and
                // below. The pairing by height takes the side below first and then the one above.
                auto* rect = static_cast<CEDOCConstruct*>(sorted.GetNextValue(p));
                if (records)
                    PairLeftRightMarked(borders.Side(rect->id, 0), borders.Side(rect->id, 1));
                else
                    PairLeftRightMarked(*rect);
            }
            // Empties the list without deleting the rectangles, which white still holds and which
            // are sorted anew by height.
            sorted.RemoveAll();
            SortByHeight(white, sorted);
            for (ListPosition p = sorted.GetHeadPosition(); p;) {
                auto* rect = static_cast<CEDOCConstruct*>(sorted.GetNextValue(p));
                if (records)
                    PairTopBottomMarked(*rect, borders.Side(rect->id, 3), borders.Side(rect->id, 2));
                else
                    PairTopBottomMarked(*rect);
            }
            sorted.RemoveAll();
            for (ListPosition p = grid.phrases.GetHeadPosition(); p;) {
                const auto* phrase = static_cast<const CEDOCConstruct*>(grid.phrases.GetNextValue(p));
                std::ostringstream line;
                for (int list : {4, 1, 0, 3}) {
                    const CEDOCObList& neighbours = *phrase->NeighbourList(list);
                    for (ListPosition q = neighbours.GetHeadPosition(); q;)
                        line << list << ":" << static_cast<const CEDOCConstruct*>(neighbours.GetNextValue(q))->left
                             << " ";
                }
                out.links.push_back(line.str());
            }
            BFontMapper mapper(grid.phrases);
            BZoneDetect zones;
            const CEDOCObList regions(10);
            zones.FilterGaps(white, regions, region, mapper, page, records ? &borders : nullptr);
            for (ListPosition p = white.GetHeadPosition(); p;) {
                const auto* gap = static_cast<const CEDOCConstruct*>(white.GetNextValue(p));
                std::ostringstream box;
                box << gap->left << " " << gap->top << " " << gap->right << " " << gap->bottom << ":";
                // Its neighbours, as its lists or its record hold them.
                const int lists[4] = {4, 1, 0, 3};
                // Record sides 0, 1, 2, 3 match lists 4, 1, 0, 3. The list number is written in
                // both runs, so that equal neighbours give equal text.
                for (int side = 0; side < 4; ++side) {
                    box << " " << lists[side] << ":";
                    // A negative id means that this gap has no record, so its neighbour lists are
                    // read even in the run with records.
                    if (records && gap->id >= 0) {
                        for (const CEDOCConstruct* neighbour : borders.Side(gap->id, side))
                            box << neighbour->left << "," << neighbour->top << " ";
                        continue;
                    }
                    const CEDOCObList& list = *gap->NeighbourList(lists[side]);
                    for (ListPosition q = list.GetHeadPosition(); q;) {
                        const auto* neighbour = static_cast<const CEDOCConstruct*>(list.GetNextValue(q));
                        box << neighbour->left << "," << neighbour->top << " ";
                    }
                }
                out.kept.push_back(box.str());
                out.narrowed = out.narrowed || gap->id > lastId;
            }
            DeleteAll(white);
            return out;
        };
        const Run lists = run(false);
        const Run records = run(true);
        // Two empty results would be equal as well, so at least one gap must have been kept.
        EXPECT_FALSE(lists.kept.empty());
        EXPECT_EQ(records.kept, lists.kept);
        EXPECT_EQ(records.links, lists.links);
        anyNarrowed = anyNarrowed || records.narrowed;
    }
    EXPECT_TRUE(anyNarrowed);
}

// The pipeline from phrases to text rectangles and text boxes on grid pages, in the order of
// the page analysis: white rectangles, neighbour pairs, font areas, gap separators, black
// rectangles, the text rectangles they make, marker columns joined, rectangles merged, their
// lines and statistics, and text boxes singled out. Extra phrases of their own size go beside
// the grid's; a paragraph gap taller than the lines' gaps separates like a column gutter.
TEST(BZoneDetect, TextRectsOnGridPages)
{
    struct Extra {
        const char16_t* text;
        float left;
        float bottom;
        float size;
    };
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::vector<Extra> extras;
        // The words of each text rectangle in list order, which need not be reading order: in the
        // case of two paragraphs the lower one comes first.
        std::vector<std::string> rects;
        std::vector<std::string> boxes;
        // Lines of 10-point words on a 12-point pitch below the grid's top ("" a blank line).
        std::vector<std::string> prose;
        // Moves the page this far right: a page far out is read as one near its origin.
        float shift = 0;
    };
    // In the listing, the line indented far to the right becomes a rectangle of its own, so its
    // number 13 is followed directly by 14. In the narrow columns the spaces between words are up
    // to 5 characters wide and the gutter only 2, yet each column has to stay in one piece.
    const Case cases[] = {
        {"two columns",
         {"alpha beta gamma        delta epsilon zeta", "eta theta iota          kappa lambda mu",
          "nu xi omicron           pi rho sigma"},
         {},
         {"alpha beta gamma eta theta iota nu xi omicron", "delta epsilon zeta kappa lambda mu pi rho sigma"},
         {},
         {}},
        {"two paragraphs of a column stay apart",
         {"", "", "", "", "", "", "", ""},
         {},
         {"lambda mu nu xi omicron pi rho sigma tau upsilon",
          "alpha beta gamma delta epsilon zeta eta theta iota kappa"},
         {},
         {"alpha beta gamma delta", "epsilon zeta eta theta", "iota kappa", "", "lambda mu nu xi",
          "omicron pi rho sigma", "tau upsilon"}},
        {"a column of numbers beside its items",
         {"1.    alpha beta gamma delta", "2.    epsilon zeta eta theta", "3.    iota kappa lambda mu",
          "4.    nu xi omicron pi rho"},
         {},
         {"1. alpha beta gamma delta 2. epsilon zeta eta theta 3. iota kappa lambda mu 4. nu xi omicron pi rho"},
         {},
         {}},
        {"narrow justified columns whose word gaps are wider than the gutter",
         {"harbour   mark  river    canal",
          "ledger    sign  orchard    fry",
          "harbourmasters  canalboatyards",
          "weather    cop  season     tim",
          "clerk     seas  meadow     cop",
          "margin   stead  inland    parc"},
         {},
         {"river canal orchard fry canalboatyards season tim meadow cop inland parc", "harbour mark ledger sign harbourmasters weather cop clerk seas margin stead"},
         {},
         {}},
        {"the same columns three million points to the right",
         {"harbour   mark  river    canal",
          "ledger    sign  orchard    fry",
          "harbourmasters  canalboatyards",
          "weather    cop  season     tim",
          "clerk     seas  meadow     cop",
          "margin   stead  inland    parc"},
         {},
         {"river canal orchard fry canalboatyards season tim meadow cop inland parc", "harbour mark ledger sign harbourmasters weather cop clerk seas margin stead"},
         {},
         {},
         3.0e6f},
        {"a caption over a block of two sizes",
         {"alpha beta gamma delta epsilon", "eta theta iota kappa lambda mu", "nu xi", "omicron pi", "rho sigma",
          "tau upsilon phi chi psi omega"},
         {{u"zeta", 183, 780, 11}, {u"Figure", 100, 750, 8}, {u"one", 130, 750, 8}, {u"caption", 100, 738, 8},
          {u"text", 135, 738, 8}},
         {"alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho sigma tau "
          "upsilon phi chi psi omega"},
         {"Figure one caption text"},
         {}},
        {"a code line indented past its listing's edge beside its line number",
         {"  alpha beta gamma delta epsilon zeta eta", "  theta iota", "  kappa",
          "                              lambda mu nu xi omicron pi", "  rho", "  sigma tau",
          "  upsilon phi chi psi omega rest of it"},
         {{u"10", 0, 780, 8}, {u"11", 0, 768, 8}, {u"12", 0, 756, 8}, {u"13", 0, 744, 8}, {u"14", 0, 732, 8},
          {u"15", 0, 720, 8}, {u"16", 0, 708, 8}},
         {"10 alpha beta gamma delta epsilon zeta eta 11 theta iota 12 kappa 13 14 rho 15 sigma tau 16 upsilon phi "
          "chi psi omega rest of it",
          "lambda mu nu xi omicron pi"},
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        GridPage grid(factory, c.rows);
        for (const Extra& extra : c.extras)
            grid.phrases.AddTail(factory.Phrase(extra.text, extra.left, extra.bottom, extra.size));
        for (size_t line = 0; line < c.prose.size(); ++line) {
            float x = 0;
            for (size_t at = 0; at < c.prose[line].size();) {
                // If no space follows, find returns npos and min cuts it down to the length. The
                // word then reaches to the end, and the next start, end + 1, stops the loop.
                const size_t end = std::min(c.prose[line].find(' ', at), c.prose[line].size());
                const std::u16string word(c.prose[line].begin() + static_cast<std::ptrdiff_t>(at),
                                          c.prose[line].begin() + static_cast<std::ptrdiff_t>(end));
                grid.phrases.AddTail(factory.Phrase(word, x, grid.pageTop - 20 - 12 * static_cast<float>(line)));
                // 5 for each character and 5 for the space: alpha starts at 0 and beta at 5 * 6 =
                // 30.
                x += 5 * static_cast<float>(word.size() + 1);
                at = end + 1;
            }
        }
        // Phrases and region move by the same amount, so the layout stays the same. Near three
        // million a float has steps of 0.25, and finer differences between x positions are lost
        // there.
        for (ListPosition p = grid.phrases.GetHeadPosition(); p;) {
            auto* phrase = static_cast<CEDOCConstruct*>(grid.phrases.GetNextValue(p));
            phrase->left += c.shift;
            phrase->right += c.shift;
        }
        CEDOCPage page;
        const CEDOCRect region(c.shift, grid.pageTop + 12, c.shift + 400,
                               grid.pageTop - 12.0f * (static_cast<float>(c.rows.size()) + 1));
        page.pageRect = region;
        CEDOCObList white(10), sorted(10);
        BRectGenerator generator;
        generator.GenerateWhiteRects(&grid.phrases, &white, &region);
        for (ListPosition p = grid.phrases.GetHeadPosition(); p;) {
            auto* phrase = static_cast<CEDOCConstruct*>(grid.phrases.GetNextValue(p));
            for (int list : {4, 1, 0, 3})
                phrase->ClearNeighbours(list);
        }
        SortByWidth(white, sorted);
        for (ListPosition p = sorted.GetHeadPosition(); p;)
            PairLeftRightNeighbours(*static_cast<CEDOCConstruct*>(sorted.GetNextValue(p)));
        sorted.RemoveAll();
        SortByHeight(white, sorted);
        for (ListPosition p = sorted.GetHeadPosition(); p;)
            PairTopBottomNeighbours(*static_cast<CEDOCConstruct*>(sorted.GetNextValue(p)));
        sorted.RemoveAll();
        BFontMapper mapper(grid.phrases);
        BZoneDetect zones;
        const CEDOCObList regions(10);
        // Leaves in white just the gaps that separate; they are the input of the tiling.
        zones.FilterGaps(white, regions, region, mapper, page);
        CEDOCObList tiles(10);
        // Empties white into tiles that don't overlap. Linking has to wait for this, because it
        // goes by the edges the tiles share.
        zones.TileSeparators(white, tiles);
        zones.LinkSeparators(tiles);
        CEDOCObList black(10);
        // The same generator, now run on the tiles instead of the phrases, finds the rectangles
        // between the separators.
        generator.GenerateWhiteRects(&tiles, &black, &region);
        DeleteAll(tiles);
        PageAnalysisRecord record;
        CEDOCObList textRects(10), objects(10), boxes(10);
        zones.MakeTextRects(black, textRects, 0, page, record);
        objects.AddTailList(grid.phrases);
        // Takes each phrase out of objects when it goes into a rectangle, so one still there at
        // the end would be a phrase that no rectangle took.
        AssignObjectsToTextRects(objects, textRects, 0);
        zones.JoinMarkerColumns(textRects, page);
        mapper.MergeTextRects(textRects, page);
        // Lines and statistics come after joining and merging, which change what a rectangle
        // holds, and before the boxes are singled out.
        for (ListPosition p = textRects.GetHeadPosition(); p;) {
            auto* segment = static_cast<BTextSegment*>(textRects.GetNextValue(p));
            segment->BuildLines(page, region);
            segment->ComputeStatistics();
        }
        // Moves the boxes out of textRects, so a segment is in one of the two lists and both can
        // be freed.
        zones.CollectTextBoxes(textRects, regions, boxes);
        std::vector<std::string> rects, boxWords;
        for (ListPosition p = textRects.GetHeadPosition(); p;)
            rects.push_back(Words(*static_cast<BTextSegment*>(textRects.GetNextValue(p))));
        for (ListPosition p = boxes.GetHeadPosition(); p;)
            boxWords.push_back(Words(*static_cast<BTextSegment*>(boxes.GetNextValue(p))));
        EXPECT_EQ(rects, c.rects);
        EXPECT_EQ(boxWords, c.boxes);
        EXPECT_TRUE(objects.IsEmpty());
        DeleteAll(textRects);
        DeleteAll(boxes);
    }
}

} // namespace

namespace {

// The text starts at 20 + gap, so at 45 or at 50. The rows of both columns share the bottoms 88,
// 76 and 64, which leaves the distance as the only difference between the cases.
TEST(BZoneDetect, JoinsABulletColumnToItsText)
{
    struct Case {
        const char* name;
        float gap;
        int textRects;
    };
    const Case cases[] = {
        {"25 points beside a 10-point-wide column: joined", 25, 1},
        {"30 points: too far", 30, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        PageAnalysisRecord record;
        CEDOCPage page;
        page.pageRect = CEDOCRect(0, 200, 300, 0);
        auto* bullets = new BTextSegment(record, 10, 20, 100, 60);
        auto* text = new BTextSegment(record, 20 + c.gap, 200, 100, 60);
        for (int row = 0; row < 3; ++row) {
            const float bottom = 88.0f - 12.0f * static_cast<float>(row);
            CEDOCPhrase* bullet = factory.PhraseIn(u"\u2022", CEDOCRect(10, bottom + 10, 20, bottom));
            bullets->AddPhrase(bullet);
            text->AddPhrase(factory.PhraseIn(u"item text", CEDOCRect(20 + c.gap, bottom + 10, 200, bottom)));
        }
        // Each segment gets its own box as its one backdrop, since it was not made from black
        // rectangles.
        bullets->backdrops.AddTail(new CEDOCConstruct(*bullets, 0));
        text->backdrops.AddTail(new CEDOCConstruct(*text, 0));
        CEDOCObList textRects(10);
        textRects.AddTail(bullets);
        textRects.AddTail(text);
        BZoneDetect zones;
        zones.JoinMarkerColumns(textRects, page);
        EXPECT_EQ(textRects.GetCount(), c.textRects);
        DeleteAll(textRects);
    }
}

} // namespace

namespace {

// The caption, 120 to 190 wide and 90 to 70 high, lies inside the block's box but in its empty
// upper right corner: the backdrops cover the left half from 100 down and the full width only from
// 50 down.
TEST(BZoneDetect, CaptionOverABlockIsATextBox)
{
    struct Case {
        const char* name;
        // Adds a region from 110 to 195 and 95 to 65, which encloses the caption on all sides.
        bool framed;
        // Gives the block the sizes 12 and 10; otherwise both of its phrases have size 12.
        bool mixedSizes;
        // A phrase of the block on the caption's baseline ending here, of this size (0: none).
        float lineRight;
        float lineSize;
        // A rectangle listed after the caption, with a phrase on its baseline from here (0: none).
        float laterLeft;
        bool expected;
    };
    // The caption begins at 120, so a phrase ending at 115 leaves 5 and one ending at 40 leaves
    // 80. It ends at 190, so a later phrase at 195 leaves 5 and one at 260 leaves 70. Being close
    // is not enough: at the same distance of 5, size 8 ties the caption to the line and size 12
    // does not.
    const Case cases[] = {
        {"caption over a block of two sizes", false, true, 0, 0, 0, true},
        {"the same caption in a drawn frame", true, true, 0, 0, 0, false},
        {"a block of one size", false, false, 0, 0, 0, false},
        {"a phrase of the block close before it on its line", false, true, 115, 8, 0, false},
        {"a phrase of the block far before it on its line", false, true, 40, 8.5f, 0, true},
        {"a phrase of another size close before it on its line", false, true, 115, 12, 0, true},
        {"a phrase of a later rectangle close after it on its line", false, true, 0, 0, 195, false},
        {"a phrase of a later rectangle far after it on its line", false, true, 0, 0, 260, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        PageAnalysisRecord record;
        auto* block = new BTextSegment(record, 0, 200, 100, 0);
        block->backdrops.AddTail(new CEDOCConstruct(CEDOCRect(0, 100, 100, 0), 0));
        block->backdrops.AddTail(new CEDOCConstruct(CEDOCRect(0, 50, 200, 0), 0));
        block->AddPhrase(factory.PhraseIn(u"Heading", CEDOCRect(0, 92, 60, 80), 12));
        block->AddPhrase(factory.PhraseIn(u"body", CEDOCRect(0, 40, 60, 30), c.mixedSizes ? 10 : 12));
        // Added before the statistics are computed, so that they include it. Its bottom of 75 is
        // that of the caption's phrases.
        if (c.lineRight > 0)
            block->AddPhrase(factory.PhraseIn(u"aside", CEDOCRect(c.lineRight - 20, 83, c.lineRight, 75), c.lineSize));
        block->ComputeStatistics();
        auto* caption = new BTextSegment(record, 120, 190, 90, 70);
        caption->backdrops.AddTail(new CEDOCConstruct(*caption, 0));
        caption->AddPhrase(factory.PhraseIn(u"Figure", CEDOCRect(120, 83, 150, 75), 8));
        caption->AddPhrase(factory.PhraseIn(u"caption", CEDOCRect(155, 83, 190, 75), 8));
        CEDOCObList textRects(10), regions(10);
        textRects.AddTail(block);
        textRects.AddTail(caption);
        // Stands behind the caption in the list, so the check also has to look at rectangles past
        // the caption's own place.
        if (c.laterLeft > 0) {
            auto* later = new BTextSegment(record, c.laterLeft, c.laterLeft + 20, 83, 75);
            later->backdrops.AddTail(new CEDOCConstruct(*later, 0));
            later->AddPhrase(factory.PhraseIn(u"later", CEDOCRect(c.laterLeft, 83, c.laterLeft + 20, 75), 8));
            textRects.AddTail(later);
        }
        CEDOCConstruct frame(CEDOCRect(110, 95, 195, 65), 0);
        if (c.framed)
            regions.AddTail(&frame);
        BZoneDetect zones;
        EXPECT_EQ(zones.IsTextBox(*caption, textRects, regions), c.expected);
        DeleteAll(textRects);
    }
}

} // namespace

namespace {

TEST(BZoneDetect, RectsMeetingOnOneSharedLineAreNoTextBox)
{
    // An index column cut at a word space of its last line: the right piece ("128, 175") stays
    // with the block above, the left piece starts the rect below. Both boxes then meet on that
    // line alone, which is no text set over the block.
    struct Case {
        const char* name;
        float firstBottom; // of the lower rect's first line
        bool expected;
    };
    // With 64 the lower rect's first line spans 72 to 64, just like the block's last piece, and
    // the boxes overlap on that line alone. With 66 it spans 74 to 66, which is 2 off the block's
    // line, and the rect counts as a text box.
    const Case cases[] = {
        {"the lower rect's first line on the block's last line", 64, false},
        {"the lower rect's first line off the block's last line", 66, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        PageAnalysisRecord record;
        CEDOCPage page;
        page.pageRect = CEDOCRect(0, 200, 300, 0);
        auto* block = new BTextSegment(record, 0, 200, 110, 64);
        for (float bottom : {100.0f, 88.0f, 76.0f})
            block->AddPhrase(factory.PhraseIn(u"content node 3, 35", CEDOCRect(0, bottom + 10, 200, bottom), 10));
        block->AddPhrase(factory.PhraseIn(u"128, 175", CEDOCRect(80, 72, 120, 64), 8));
        block->backdrops.AddTail(new CEDOCConstruct(CEDOCRect(0, 110, 200, 76), 0));
        block->backdrops.AddTail(new CEDOCConstruct(CEDOCRect(80, 72, 120, 64), 0));
        auto* lower = new BTextSegment(record, 0, 60, c.firstBottom + 8, c.firstBottom - 24);
        for (float bottom : {c.firstBottom, c.firstBottom - 12, c.firstBottom - 24})
            lower->AddPhrase(factory.PhraseIn(u"content section", CEDOCRect(0, bottom + 8, 60, bottom), 8));
        lower->backdrops.AddTail(new CEDOCConstruct(*lower, 0));
        for (BTextSegment* segment : {block, lower}) {
            // A copy of the box, so the clip stays the same even if building the lines changes the
            // segment.
            const CEDOCRect clip = *segment;
            segment->BuildLines(page, clip);
            segment->ComputeStatistics();
        }
        // The case rests on the piece at 64 being a fourth line of the block, so the line counts
        // are checked before the result.
        ASSERT_EQ(block->lines.GetCount(), 4);
        ASSERT_EQ(lower->lines.GetCount(), 3);
        CEDOCObList textRects(10);
        const CEDOCObList regions(10);
        textRects.AddTail(block);
        textRects.AddTail(lower);
        BZoneDetect zones;
        EXPECT_EQ(zones.IsTextBox(*lower, textRects, regions), c.expected);
        DeleteAll(textRects);
    }
}

} // namespace
