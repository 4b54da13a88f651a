/*
 * Checks the white-rectangle and strip searches of BRectGenerator on small hand-made layouts and
 * on generated pages, then FinishedParts against a plain loop. A typical test wraps its boxes in
 * Obstacles, lends that list to a generator, and turns the output into text with Take or
 * TakeWithBorders, which also free the rects. Neighbour links stay on the obstacles, so they can
 * be read after the rects are gone, but each search needs new obstacles to start without links.
 * Coordinates grow upward: a normal box has its top above its bottom in value. Small layouts are
 * compared with literal rects, large ones through a hash of the whole answer.
 */
#include "engine/layout/toolbox/BRectGenerator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iomanip>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Box {
    float l, t, r, b;
};

// Obstacles owned by the test, handed to the generator as a borrowing list.
class Obstacles {
public:
    explicit Obstacles(const std::vector<Box>& boxes)
    {
        for (const Box& b : boxes) {
            // Each obstacle has its own allocation, so the pointers in the list stay valid when
            // this vector grows.
            owned_.push_back(std::make_unique<CEDOCConstruct>(CEDOCRect(b.l, b.t, b.r, b.b), 0));
            list.AddTail(owned_.back().get());
        }
    }
    CEDOCConstruct& operator[](size_t i) { return *owned_[i]; }
    CEDOCObList list{10};

private:
    std::vector<std::unique_ptr<CEDOCConstruct>> owned_;
};

// Empties the list and deletes each rect, so it is also called just to free results a test does
// not look at. The default six digits are enough for the whole-number coordinates compared through
// it.
std::string Take(CEDOCObList& out)
{
    std::ostringstream text;
    while (out.GetCount() > 0) {
        auto* r = static_cast<CEDOCConstruct*>(out.RemoveHead());
        text << "[" << r->left << " " << r->top << " " << r->right << " " << r->bottom << "]";
        delete r;
    }
    return text.str();
}

TEST(BRectGenerator, WhiteRects)
{
    struct Case {
        const char* name;
        std::vector<Box> obstacles;
        Box region;
        const char* expected;
    };
    // Expected rects come in order of growing area. Around the single box these are 3000 above it,
    // 4000 to its right, 4000 to its left and 5000 below. They may overlap: each is stretched
    // until an obstacle or the region stops it, so the right one runs the full height and shares a
    // corner with the top one.
    const Case cases[] = {
        {"no obstacles: the region itself", {}, {0, 100, 100, 0}, "[0 100 100 0]"},
        {"no obstacles, empty region", {}, {0, 100, 0, 0}, ""},
        {"one obstacle in the middle: four rects, smallest first, right before left",
         {{40, 70, 60, 50}},
         {0, 100, 100, 0},
         "[0 100 100 70][60 100 100 0][0 100 40 0][0 50 100 0]"},
        {"two columns: the gap between them runs the full height",
         {{10, 90, 45, 10}, {55, 90, 90, 10}},
         {0, 100, 100, 0},
         "[90 100 100 0][45 100 55 0][0 100 10 0][0 10 100 0][0 100 100 90]"},
        {"a caption over a block",
         {{30, 95, 70, 90}, {10, 80, 90, 10}},
         {0, 100, 100, 0},
         "[0 100 100 95][70 100 100 80][0 100 30 80][90 100 100 0][0 100 10 0][0 10 100 0][0 90 100 80]"},
        {"an obstacle touching the region's edge leaves no sliver",
         {{0, 100, 50, 0}},
         {0, 100, 100, 0},
         "[50 100 100 0]"},
        {"staggered blocks: parts open on a side are searched but not kept",
         {{10, 90, 30, 70}, {40, 85, 60, 60}, {70, 95, 90, 75}, {20, 50, 50, 30}, {60, 45, 85, 20}, {35, 15, 45, 5}},
         {0, 100, 100, 0},
         "[45 30 60 0][0 5 100 0][0 20 100 15][30 100 40 50][0 100 100 95][60 100 70 45][50 60 60 0][30 100 70 85]"
         "[0 100 70 90][50 60 100 45][0 70 40 50][0 30 60 15][90 100 100 0][0 100 10 0][0 60 100 50][0 30 35 0]"
         "[45 20 100 0][85 75 100 0][60 75 100 45][0 70 20 0]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Obstacles obstacles(c.obstacles);
        CEDOCObList out(10);
        const CEDOCRect region(c.region.l, c.region.t, c.region.r, c.region.b);
        BRectGenerator generator;
        // True means the search ran, not that it found something: the empty region answers true
        // with an empty output.
        ASSERT_TRUE(generator.GenerateWhiteRects(&obstacles.list, &out, &region));
        EXPECT_EQ(Take(out), c.expected);
    }
}

TEST(BRectGenerator, Strips)
{
    struct Case {
        const char* name;
        std::vector<Box> obstacles;
        int flag;
        const char* expected;
    };
    // A strip must run from one side of the region to the other and lie between obstacles. With
    // two columns the margins 0 to 10 and 90 to 100 are also free over the full height, yet only
    // 45 to 55 is expected. In the staggered case the boxes cover 10 to 35, 40 to 60 and 62 to 90
    // across, which leaves gaps 5 and 2 wide, the smaller listed first.
    const Case cases[] = {
        {"two columns, full-height strips: only the inner gap", {{10, 90, 45, 10}, {55, 90, 90, 10}}, 0, "[45 100 55 0]"},
        {"two columns, full-width strips: none inside", {{10, 90, 45, 10}, {55, 90, 90, 10}}, 1, ""},
        {"title over a body, full-width strips", {{20, 95, 80, 85}, {10, 70, 90, 10}}, 1, "[0 85 100 70]"},
        {"a gap that does not run the whole height", {{10, 90, 45, 50}, {10, 40, 90, 10}}, 0, ""},
        {"only the high byte of the flag set: full-height", {{10, 90, 45, 10}, {55, 90, 90, 10}}, 0x100, "[45 100 55 0]"},
        {"staggered blocks, full-height strips",
         {{10, 90, 30, 70}, {40, 85, 60, 60}, {70, 95, 90, 75}, {20, 50, 35, 30}, {62, 45, 85, 20}},
         0,
         "[60 100 62 0][35 100 40 0]"},
        {"staggered blocks, full-width strips",
         {{10, 90, 30, 70}, {40, 85, 60, 60}, {70, 95, 90, 75}, {20, 50, 35, 30}, {62, 45, 85, 20}},
         1,
         "[0 60 100 50]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Obstacles obstacles(c.obstacles);
        CEDOCObList out(10);
        const CEDOCRect region(0, 100, 100, 0);
        BRectGenerator generator;
        ASSERT_TRUE(generator.GenerateStrips(&obstacles.list, &out, &region, c.flag));
        EXPECT_EQ(Take(out), c.expected);
    }
}

// Leaves out one pointer per call. An obstacle list that is present but empty is not a missing
// argument: WhiteRects expects true for it.
TEST(BRectGenerator, MissingArgumentsAnswerFalse)
{
    CEDOCObList list(10);
    const CEDOCRect region(0, 10, 10, 0);
    BRectGenerator generator;
    EXPECT_FALSE(generator.GenerateWhiteRects(nullptr, &list, &region));
    EXPECT_FALSE(generator.GenerateWhiteRects(&list, nullptr, &region));
    EXPECT_FALSE(generator.GenerateStrips(&list, &list, nullptr, 0));
}

TEST(BRectGenerator, LinksNeighboursOncePerDirection)
{
    // A bullet column touching its items: each bullet's right neighbour is its item. Only
    // touching obstacles are linked.
    Obstacles obstacles({{10, 90, 20, 84}, {20, 90, 90, 84}, {10, 80, 20, 74}, {20, 80, 90, 74}});
    CEDOCObList out(10);
    const CEDOCRect region(0, 100, 100, 0);
    BRectGenerator generator;
    ASSERT_TRUE(generator.GenerateWhiteRects(&obstacles.list, &out, &region));
    // Deleting the rects does not disturb the links checked below, which sit on the obstacles.
    Take(out);
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        // List 1 holds neighbours to the right and list 4 those to the left. The two rows are 4
        // apart, from 84 down to 80, so nothing is linked across them and each count must be
        // exactly 1.
        CEDOCObList right(10);
        obstacles[2 * row].GetNeighbours(1, right);
        ASSERT_EQ(right.GetCount(), 1);
        EXPECT_EQ(right.GetHead(), &obstacles[2 * row + 1]);
        CEDOCObList left(10);
        obstacles[2 * row + 1].GetNeighbours(4, left);
        ASSERT_EQ(left.GetCount(), 1);
        EXPECT_EQ(left.GetHead(), &obstacles[2 * row]);
    }
}

TEST(BRectGenerator, LinksTouchingObstaclesAmongManyApart)
{
    // A page of many obstacles is first asked whether any two could be linked at all: a pair
    // that only touches, side by side or one on the other, must count.
    struct Case {
        const char* name;
        Box first, second;
        int firstList, secondList; // where each finds the other
    };
    // The pairs share one edge and no area: x = 20 in the first case, y = 93 in the second. The
    // upper box finds the lower one in list 3 (below) and is found by it in list 0 (above).
    const Case cases[] = {
        {"side by side", {10, 95, 20, 89}, {20, 95, 90, 89}, 1, 4},
        {"one on the other", {40, 97, 60, 93}, {40, 93, 60, 89}, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Box> boxes = {c.first, c.second};
        // Adds 72 boxes, 5 by 5 with gaps of 5, that touch nothing. Their highest edge is 80,
        // clear of the pair, whose lowest edge is 89.
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 9; ++col)
                boxes.push_back({5 + col * 10.0f, 80 - row * 10.0f, 10 + col * 10.0f, 75 - row * 10.0f});
        Obstacles obstacles(boxes);
        CEDOCObList out(10);
        const CEDOCRect region(0, 100, 100, 0);
        BRectGenerator generator;
        ASSERT_TRUE(generator.GenerateWhiteRects(&obstacles.list, &out, &region));
        Take(out);
        // The pair was put into the vector first, so it has indexes 0 and 1.
        const CEDOCObList* toSecond = obstacles[0].NeighbourList(c.firstList);
        const CEDOCObList* toFirst = obstacles[1].NeighbourList(c.secondList);
        ASSERT_EQ(toSecond->GetCount(), 1);
        EXPECT_EQ(toSecond->GetHead(), &obstacles[1]);
        ASSERT_EQ(toFirst->GetCount(), 1);
        EXPECT_EQ(toFirst->GetHead(), &obstacles[0]);
    }
}

// Each obstacle's neighbours above, right, below and left, as "0: a b|1: ...|3: ...|4: ..." of
// obstacle numbers.
std::string NeighbourText(Obstacles& obstacles, size_t count)
{
    std::ostringstream text;
    for (size_t i = 0; i < count; ++i) {
        text << "#" << i;
        for (int list : {0, 1, 3, 4}) {
            text << " " << list << ":";
            const CEDOCObList* neighbours = obstacles[i].NeighbourList(list);
            for (ListPosition p = neighbours->GetHeadPosition(); p;) {
                const CEDOCObject* o = neighbours->GetNextValue(p);
                for (size_t j = 0; j < count; ++j)
                    if (&obstacles[j] == o)
                        text << j;
            }
        }
        text << ";";
    }
    return text.str();
}

TEST(BRectGenerator, LinksOverlappingObstaclesReachedInsideFinishedParts)
{
    // The overlapping pairs are reached again through parts of the free space that lie inside
    // parts searched already; the link made there still counts.
    struct Case {
        std::vector<Box> obstacles;
        Box region;
        const char* expected;
    };
    // One overlapping pair can be linked in two directions: in the first case box 2 lies both
    // above and to the right of box 1, so box 1 lists it under 0 and 1, and box 2 lists box 1
    // under 3 and 4. Overlap alone does not promise a link: in the second case boxes 2 and 3
    // overlap but neither lists the other.
    const Case cases[] = {
        {{{65, 35, 65, 25}, {10, 70, 25, 55}, {15, 75, 25, 65}, {5, 25, 20, 15}},
         {0, 90, 90, 0},
         "#0 0: 1: 3: 4:;#1 0:2 1:2 3: 4:;#2 0: 1: 3:1 4:1;#3 0: 1: 3: 4:;"},
        {{{20, 10, 25, 0}, {10, 10, 25, 0}, {5, 15, 25, 5}, {10, 20, 15, 10}},
         {5, 35, 35, 0},
         "#0 0:2 1: 3: 4:1;#1 0:3 1:0 3: 4:2;#2 0: 1:1 3:0 4:;#3 0: 1: 3:1 4:;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Obstacles obstacles(c.obstacles);
        CEDOCObList out(10);
        const CEDOCRect region(c.region.l, c.region.t, c.region.r, c.region.b);
        BRectGenerator generator;
        ASSERT_TRUE(generator.GenerateWhiteRects(&obstacles.list, &out, &region));
        Take(out);
        EXPECT_EQ(NeighbourText(obstacles, c.obstacles.size()), c.expected);
    }
}

TEST(BRectGenerator, DensePageNeedsNoDeepStack)
{
    // A dense table of small numbers: 5,000 obstacles, searched without recursion.
    std::vector<Box> boxes;
    // Boxes are 8 by 6 with gaps of 3 across and 1.5 down. The last one ends at x = 557 and y =
    // 41.5, so the whole table fits in the 600 by 800 region.
    for (int row = 0; row < 100; ++row)
        for (int col = 0; col < 50; ++col)
            boxes.push_back({10 + col * 11.0f, 790 - row * 7.5f, 18 + col * 11.0f, 784 - row * 7.5f});
    Obstacles obstacles(boxes);
    CEDOCObList out(10);
    const CEDOCRect region(0, 800, 600, 0);
    BRectGenerator generator;
    ASSERT_TRUE(generator.GenerateWhiteRects(&obstacles.list, &out, &region));
    // A loose lower bound: the test is about finishing the search on this many obstacles, not
    // about the exact rects.
    EXPECT_GT(out.GetCount(), 100);
    Take(out);
}

} // namespace

namespace {

TEST(BRectGenerator, ResultsCarryTheirBorderObstacles)
{
    Obstacles obstacles({{10, 90, 45, 10}, {55, 90, 90, 10}});
    CEDOCObList out(10);
    const CEDOCRect region(0, 100, 100, 0);
    BRectGenerator generator;
    ASSERT_TRUE(generator.GenerateWhiteRects(&obstacles.list, &out, &region));
    // Found by its sides rather than by its place in the output, so this test does not depend on
    // the order of rects of equal area.
    const CEDOCConstruct* gutter = nullptr;
    for (ListPosition p = out.GetHeadPosition(); p;) {
        const auto* r = static_cast<const CEDOCConstruct*>(out.GetNextValue(p));
        if (r->left == 45 && r->right == 55)
            gutter = r;
    }
    ASSERT_NE(gutter, nullptr);
    CEDOCObList left(10), right(10);
    // On a result, lists 4 and 1 name the obstacles that stop it on the left and right: box 0 ends
    // at 45 and box 1 begins at 55.
    gutter->GetNeighbours(4, left);
    gutter->GetNeighbours(1, right);
    ASSERT_EQ(left.GetCount(), 1);
    ASSERT_EQ(right.GetCount(), 1);
    EXPECT_EQ(left.GetHead(), &obstacles[0]);
    EXPECT_EQ(right.GetHead(), &obstacles[1]);
    // Must come last, since it deletes the rect that gutter points to.
    Take(out);
}

} // namespace

namespace {

// Each result with the obstacles on its borders (as obstacle numbers), in output order.
std::string TakeWithBorders(CEDOCObList& out, Obstacles& obstacles, size_t count)
{
    std::ostringstream text;
    while (out.GetCount() > 0) {
        auto* r = static_cast<CEDOCConstruct*>(out.RemoveHead());
        text << "[" << r->left << " " << r->top << " " << r->right << " " << r->bottom;
        // Borders are written left, right, above, below, and must be read before the rect is
        // deleted. The recorded hashes in AnswersOfLargerPagesStayAsRecorded cover this text, so a
        // change to its layout changes them all.
        for (int list : {4, 1, 0, 3}) {
            text << " " << list << ":";
            const CEDOCObList* border = r->NeighbourList(list);
            for (ListPosition p = border->GetHeadPosition(); p;) {
                const CEDOCObject* o = border->GetNextValue(p);
                for (size_t j = 0; j < count; ++j)
                    if (&obstacles[j] == o)
                        text << j << ",";
            }
        }
        text << "]";
        delete r;
    }
    return text.str();
}

// Lines of words of varied widths, some lines indented or short, as on a page of prose.
std::vector<Box> ProsePage(int lines, unsigned seed)
{
    std::vector<Box> words;
    for (int line = 0; line < lines; ++line) {
        const float top = 790 - line * 14.0f;
        // Unsigned arithmetic wraps without undefined behaviour, so a given seed yields the same
        // page on each run.
        seed = seed * 1103515245u + 12345u;
        float x = 72 + (line % 7 == 0 ? 18 : 0);
        const float end = line % 9 == 8 ? 300 : 520;
        while (true) {
            seed = seed * 1103515245u + 12345u;
            // Widths run from 12 to 51 and the gaps below from 3 to 5, both taken from different
            // bits of one draw. As x grows with each word, the loop ends at the first word that
            // would pass the line's end, and that word is dropped.
            const float width = 12 + static_cast<float>((seed >> 16) % 40);
            if (x + width > end)
                break;
            words.push_back({x, top, x + width, top - 9});
            x += width + 3 + static_cast<float>((seed >> 8) % 3);
        }
    }
    return words;
}

// Boxes of varied sizes strewn over a page, some overlapping.
std::vector<Box> ScatteredBoxes(int count, unsigned seed)
{
    std::vector<Box> boxes;
    // Advances the captured seed and returns a whole number from 0 to range - 1.
    auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 16) % range);
    };
    for (int i = 0; i < count; ++i) {
        const float left = next(500);
        const float bottom = next(700);
        // A braced list is evaluated left to right, so the height is drawn before the width.
        // Passing the values as ordinary function arguments would leave that order open and could
        // change the pages behind the recorded hashes. Heights run from 2 to 61 and widths from 2
        // to 91, so boxes stay within x = 590 and y = 760.
        boxes.push_back({left, bottom + 2 + next(60), left + 2 + next(90), bottom});
    }
    return boxes;
}

TEST(BRectGenerator, SearchWithoutLinksOffersTheSameRects)
{
    // Without links the search skips parts that could only link or only offer again what a
    // finished part offered: what it offers, in what order and with which border obstacles,
    // must not change, and no list is linked.
    std::vector<Box> grid;
    for (int row = 0; row < 12; ++row)
        for (int col = 0; col < 9; ++col)
            grid.push_back({10 + col * 11.0f, 95 - row * 7.5f, 18 + col * 11.0f - (row % 3), 90 - row * 7.5f});
    // Right edges step back by 0, 1 or 2 from row to row, so the gaps between columns are 3, 4 or
    // 5 wide and rects of nearly equal size compete.
    struct Case {
        const char* name;
        std::vector<Box> obstacles;
        Box region;
    };
    const Case cases[] = {
        {"staggered blocks",
         {{10, 90, 30, 70}, {40, 85, 60, 60}, {70, 95, 90, 75}, {20, 50, 50, 30}, {60, 45, 85, 20}, {35, 15, 45, 5}},
         {0, 100, 100, 0}},
        {"a page of prose", ProsePage(50, 7), {60, 800, 540, 60}},
        {"a short page of prose in a tight region", ProsePage(12, 3), {72, 790, 520, 620}},
        {"a ragged grid of numbers", grid, {0, 100, 110, 0}},
        {"overlapping and touching obstacles",
         {{10, 90, 40, 60}, {30, 70, 60, 40}, {60, 70, 80, 40}, {10, 30, 80, 25}, {45, 95, 50, 0}},
         {0, 100, 100, 0}},
        {"obstacles beyond the region", {{-10, 50, 30, 40}, {20, 120, 30, 80}, {70, 20, 120, 10}}, {0, 100, 100, 0}},
        {"an upside-down region", {{10, 30, 20, 60}, {40, 20, 50, 80}}, {0, 0, 100, 100}},
        {"scattered boxes", ScatteredBoxes(120, 11), {0, 800, 600, 0}},
        {"scattered boxes in a region they overrun", ScatteredBoxes(60, 5), {100, 500, 400, 200}},
        {"an obstacle with an undefined side",
         {{10, 90, 30, 70}, {40, 85, std::numeric_limits<float>::quiet_NaN(), 60}, {20, 50, 50, 30}, {60, 45, 85, 20}},
         {0, 100, 100, 0}},
        {"an upside-down obstacle", {{10, 90, 30, 70}, {40, 60, 60, 85}, {20, 50, 50, 30}}, {0, 100, 100, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CEDOCRect region(c.region.l, c.region.t, c.region.r, c.region.b);
        // Index 0 holds the answer with links, index 1 the one without.
        std::string results[2];
        for (bool links : {true, false}) {
            // Built anew for each run, or links left by the first run would show up in the check
            // that the second makes none.
            Obstacles obstacles(c.obstacles);
            CEDOCObList out(10);
            BRectGenerator generator;
            generator.SetNeighbourLinks(links);
            ASSERT_TRUE(generator.GenerateWhiteRects(&obstacles.list, &out, &region));
            results[links ? 0 : 1] = TakeWithBorders(out, obstacles, c.obstacles.size());
            if (!links) {
                for (size_t i = 0; i < c.obstacles.size(); ++i)
                    for (int list : {0, 1, 3, 4})
                        EXPECT_FALSE(obstacles[i].HasNeighbours(list));
            }
        }
        // Two empty answers would also be equal, so a region the right way up that has obstacles
        // must yield some text. The upside-down region is exempt.
        EXPECT_FALSE(results[0].empty() && !c.obstacles.empty() && c.region.t > c.region.b);
        EXPECT_EQ(results[1], results[0]);
    }
}

} // namespace

namespace {

// FNV-1a of a text: the long answers of the pages below are compared through it.
std::string Fingerprint(const std::string& text)
{
    std::uint64_t hash = 14695981039346656037ull;
    // As unsigned char each byte enters the hash as 0 to 255; a signed char above 127 would spread
    // its sign into the upper bits.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    std::ostringstream hex;
    // Padding to 16 digits keeps leading zeros, which one of the recorded values has.
    hex << std::hex << std::setw(16) << std::setfill('0') << hash;
    return hex.str();
}

TEST(BRectGenerator, AnswersOfLargerPagesStayAsRecorded)
{
    // What the search answers for pages of many obstacles, in full: every rect with its border
    // obstacles in output order, and every neighbour link, with links on and off and for both
    // strip searches. Recorded from the plain search; a faster one must answer the same, ties
    // and order included. `prefill` puts rects in the output first, in area order (1) or not
    // (2): the search places its rects among them.
    std::vector<Box> grid;
    for (int row = 0; row < 12; ++row)
        for (int col = 0; col < 9; ++col)
            grid.push_back({10 + col * 11.0f, 95 - row * 7.5f, 18 + col * 11.0f - (row % 3), 90 - row * 7.5f});
    std::vector<Box> columns = ProsePage(40, 21);
    for (Box& b : ProsePage(40, 22)) {
        // Squeezes the second page to half its width and moves it right: x = 72 becomes 300 and
        // 520 becomes 524. None of these words starts left of 300, so the loop that follows leaves
        // them as they are.
        b.l = 300 + (b.l - 72) / 2;
        b.r = 300 + (b.r - 72) / 2;
        columns.push_back(b);
    }
    for (Box& b : columns)
        if (b.l < 300)
            b.r = 72 + (b.r - 72) / 2;
    std::vector<Box> odd = ScatteredBoxes(50, 3);
    // Comparisons with an undefined side are false, so these boxes pin down how each test is
    // phrased: writing a < b as !(b <= a) gives another result for them. The box between them has
    // its top, 200, below its bottom, 260.
    odd.push_back({40, 85, std::numeric_limits<float>::quiet_NaN(), 60});
    odd.push_back({300, 200, 350, 260});
    odd.push_back({std::numeric_limits<float>::quiet_NaN(), 500, 420, 480});
    struct Case {
        const char* name;
        std::vector<Box> obstacles;
        Box region;
        int prefill;
        const char* expected;
    };
    const Case cases[] = {
        {"a page of prose", ProsePage(50, 7), {60, 800, 540, 60}, 0, "8ca990f5db0fd146"},
        {"two columns of prose", columns, {60, 800, 540, 200}, 0, "c9181ca8cc3b9c4d"},
        {"a ragged grid of numbers", grid, {0, 100, 110, 0}, 0, "7bcd23afd3110026"},
        {"scattered boxes", ScatteredBoxes(150, 11), {0, 800, 600, 0}, 0, "fc4bb2d129f66729"},
        {"scattered boxes in a region they overrun", ScatteredBoxes(80, 5), {100, 500, 400, 200}, 0, "fde9f46d64db688e"},
        {"scattered boxes, one upside down and two with an undefined side", odd, {0, 800, 600, 0}, 0, "095798db4e58a524"},
        {"scattered boxes after rects in area order", ScatteredBoxes(60, 9), {0, 800, 600, 0}, 1, "fb87d68fa492dfa9"},
        {"scattered boxes after rects out of order", ScatteredBoxes(60, 9), {0, 800, 600, 0}, 2, "b4a561e43a585fcf"},
    };
    // Areas are 100, 200, 2000 and 480000. Prefill 1 adds them in this order; prefill 2 starts one
    // further on, so the area of 100 comes last, after the largest.
    const Box prefilled[] = {{0, 10, 10, 0}, {100, 300, 120, 290}, {5, 800, 25, 700}, {0, 800, 600, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CEDOCRect region(c.region.l, c.region.t, c.region.r, c.region.b);
        std::ostringstream text;
        text.precision(9);
        // Run 0 searches white rects with links and run 1 without; runs 2 and 3 search strips with
        // flags 0 and 1, links on.
        for (int run = 0; run < 4; ++run) {
            Obstacles obstacles(c.obstacles);
            CEDOCObList out(10);
            for (size_t i = 0; i < std::size(prefilled) && c.prefill; ++i) {
                const Box& b = prefilled[c.prefill == 1 ? i : (i + 1) % std::size(prefilled)];
                // Freed by TakeWithBorders together with the rects the search adds.
                out.AddTail(new CEDOCConstruct(CEDOCRect(b.l, b.t, b.r, b.b), 0));
            }
            BRectGenerator generator;
            generator.SetNeighbourLinks(run != 1);
            if (run < 2)
                ASSERT_TRUE(generator.GenerateWhiteRects(&obstacles.list, &out, &region));
            else
                ASSERT_TRUE(generator.GenerateStrips(&obstacles.list, &out, &region, run - 2));
            // The count is read before TakeWithBorders empties the list, because the operands of
            // << are evaluated left to right.
            text << run << ":" << out.GetCount() << TakeWithBorders(out, obstacles, c.obstacles.size())
                 << NeighbourText(obstacles, c.obstacles.size()) << "\n";
        }
        // The hash depends on the page generators and on both text helpers as much as on the
        // search, so a change to any of them needs new recorded values even when the rects stay
        // the same.
        EXPECT_EQ(Fingerprint(text.str()), c.expected);
    }
}

TEST(BRectGenerator, EarlierSearchesChangeNoAnswer)
{
    // Segments outlive their generator, kept for the next one: what a search leaves in them,
    // here a dense page's, must not reach the next search.
    std::vector<Box> dense;
    // Makes 2,400 boxes of 10 by 8 with gaps of 4, far more than any page whose answers are
    // compared.
    for (int row = 0; row < 60; ++row)
        for (int col = 0; col < 40; ++col)
            dense.push_back({10 + col * 14.0f, 790 - row * 12.0f, 20 + col * 14.0f, 782 - row * 12.0f});
    const std::vector<std::vector<Box>> pages = {ProsePage(30, 4), ScatteredBoxes(120, 8), {{40, 70, 60, 50}}};
    // Runs each page three times: white rects with links, white rects without, then full-height
    // strips. Each run has its own generator, so only what outlives a generator can carry over.
    const auto answers = [&] {
        std::string text;
        for (const std::vector<Box>& page : pages) {
            for (int run = 0; run < 3; ++run) {
                Obstacles obstacles(page);
                CEDOCObList out(10);
                const CEDOCRect region(0, 800, 600, 0);
                BRectGenerator generator;
                generator.SetNeighbourLinks(run != 1);
                if (run < 2)
                    generator.GenerateWhiteRects(&obstacles.list, &out, &region);
                else
                    generator.GenerateStrips(&obstacles.list, &out, &region, 0);
                text += TakeWithBorders(out, obstacles, page.size()) + NeighbourText(obstacles, page.size()) + "\n";
            }
        }
        return text;
    };
    const std::string first = answers();
    {
        // The block ends the dense search's generator before the pages are asked again.
        Obstacles obstacles(dense);
        CEDOCObList out(10);
        const CEDOCRect region(0, 800, 600, 0);
        BRectGenerator generator;
        ASSERT_TRUE(generator.GenerateWhiteRects(&obstacles.list, &out, &region));
        Take(out);
    }
    // The first repeat follows the dense page, the second follows the ordinary pages.
    EXPECT_EQ(answers(), first);
    EXPECT_EQ(answers(), first);
}

TEST(FinishedParts, AnswersAsATestOfEachPart)
{
    // Parts are tested four at a time: a trim leaves old parts in the lanes past the end,
    // which must hold nothing, and a rect on a part's edge or with an undefined side is
    // tested as one part at a time would be.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Nine parts fill two blocks of four and one lane of a third. The last part covers most of the
    // others, so at length nine it also holds rects that no earlier part does.
    const std::vector<CEDOCRect> parts = {{0, 10, 10, 0}, {20, 10, 30, 0}, {0, 30, 30, 20},  {40, 40, 50, 0},
                                          {5, 8, 6, 2},   {60, 9, 70, 1},  {0, 50, 100, 45}, {80, 30, 90, 20},
                                          {0, 100, 100, 0}};
    const std::vector<CEDOCRect> asked = {{1, 9, 9, 1},     {0, 10, 10, 0},   {20, 10, 30, 0},   {61, 8, 69, 2},
                                          {81, 29, 89, 21}, {10, 50, 90, 46}, {5, 8, 6, 2},      {-1, 5, 5, 0},
                                          {nan, 5, 5, 1},   {45, 30, 48, 10}, {0, 100, 100, 0},  {1, 2, 3, nan}};
    FinishedParts finished;
    std::vector<CEDOCRect> held;
    // Grow and trim through every length of up to nine parts, block edges included.
    const std::vector<std::size_t> lengths = {1, 4, 2, 5, 8, 3, 9, 7, 0, 6, 4, 9, 1, 8};
    for (std::size_t length : lengths) {
        if (length < held.size()) {
            finished.Trim(length);
            held.resize(length);
        }
        while (held.size() < length) {
            // Add comes before push_back because held.size() is the index of the next part for
            // both; swapped, finished would receive the part after it.
            finished.Add(parts[held.size()]);
            held.push_back(parts[held.size()]);
        }
        ASSERT_EQ(finished.size(), held.size());
        for (const CEDOCRect& rect : asked) {
            // The plain answer: a rect is held when no side goes beyond the part's, equal sides
            // included, so {0, 10, 10, 0} is held by the identical part. With an undefined side
            // one comparison is false for each part, and the rect is never held.
            bool expected = false;
            for (const CEDOCRect& part : held)
                expected = expected || (rect.left >= part.left && rect.right <= part.right && rect.top <= part.top &&
                                        rect.bottom >= part.bottom);
            SCOPED_TRACE(testing::Message() << "length " << length << ", rect " << rect.left << " " << rect.top
                                            << " " << rect.right << " " << rect.bottom);
            EXPECT_EQ(finished.AnyHolds(rect), expected);
        }
    }
}

} // namespace
