/*
 * Checks the geometry and list building of the HTML page model with small hand-built values.
 * Rectangles are combined in place and compared edge by edge, and one conversion from points to
 * pixels shows the rounding. The list test feeds lines one at a time, each call starting from the
 * block that took an earlier line, and then runs Prepare, which fills in styles that could not be
 * known while lines were still arriving.
 */
#include "engine/html/PageModel.h"

#include "engine/page/model/CEDOCRect.h"

#include <gtest/gtest.h>

using namespace html;

TEST(PageModel, RectanglesGrowAndMeet)
{
    struct Case {
        CPXRect a, b;
        CPXRect unionRect, overlap;
    };
    // Edges run left, right, top, bottom, with y growing upwards. In the second pair the first
    // ends at 10 and the other begins at 20, so the overlap is all zeros and not a rectangle from
    // 20 to 10.
    const Case cases[] = {
        {{0, 10, 20, 0}, {5, 15, 30, 10}, {0, 15, 30, 0}, {5, 10, 20, 10}},
        {{0, 10, 20, 0}, {20, 30, 20, 0}, {0, 30, 20, 0}, {0, 0, 0, 0}},
        // An empty rectangle takes the other; the other being empty changes nothing.
        {{0, 0, 0, 0}, {5, 15, 30, 10}, {5, 15, 30, 10}, {0, 0, 0, 0}},
        {{5, 15, 30, 10}, {0, 0, 0, 0}, {5, 15, 30, 10}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        CPXRect grown = c.a;
        grown.Union(c.b);
        CPXRect met = c.a;
        met.Intersect(c.b);
        EXPECT_EQ(grown.Rect().left, c.unionRect.left);
        EXPECT_EQ(grown.right, c.unionRect.right);
        EXPECT_EQ(grown.top, c.unionRect.top);
        EXPECT_EQ(grown.bottom, c.unionRect.bottom);
        EXPECT_EQ(met.left, c.overlap.left);
        EXPECT_EQ(met.right, c.overlap.right);
        EXPECT_EQ(met.top, c.overlap.top);
        EXPECT_EQ(met.bottom, c.overlap.bottom);
    }
}

TEST(PageModel, PointsBecomePixelsAtNinetySixPerInch)
{
    // CEDOCRect takes left, top, right, bottom, another order than CPXRect. Each value is scaled
    // by 96/72, so 612 becomes 816.
    const CPXRect r = ToPixelRect(CEDOCRect(72, 612, 144.4f, 0.37f));
    EXPECT_EQ(r.left, 96);
    EXPECT_EQ(r.top, 816);
    EXPECT_EQ(r.right, 193); // 192.53 rounds up
    EXPECT_EQ(r.bottom, 0);  // 0.49 rounds down
}

TEST(PageModel, SimpleListLinesFindTheirLevels)
{
    CPXSimpleListBlock root(-1, nullptr);
    auto* first = new CPXSimpleListBlock(0, &root);
    root.children.emplace_back(first);
    auto line = [] { return std::make_unique<CPXLine>(); };
    // 1. / a) / b) / (no marker) / 2. / bullet at level 1 without a style of its own
    CPXSimpleListBlock* at = first->AddLine(line(), 0, 2, 1);
    EXPECT_EQ(at, first);
    CPXSimpleListBlock* sub = at->AddLine(line(), 1, 3, 1);
    EXPECT_EQ(sub->level, 1);
    EXPECT_EQ(sub->parent, first);
    EXPECT_EQ(sub->AddLine(line(), 1, 3, 2), sub);
    EXPECT_EQ(sub->AddLine(line(), 1, -1, 0), sub);
    // A line of level 0 offered to the level 1 block goes to its parent, because 2 follows 1
    // there.
    EXPECT_EQ(sub->AddLine(line(), 0, 2, 2), first);
    CPXSimpleListBlock* later = first->AddLine(line(), 1, -1, 0);
    EXPECT_NE(later, sub);
    EXPECT_EQ(later->listStyle, -1);
    // A numbering that does not go on starts a new block.
    EXPECT_NE(first->AddLine(line(), 0, 2, 7), first);
    ASSERT_EQ(first->children.size(), 4u);
    EXPECT_EQ(root.children.size(), 2u);
    EXPECT_EQ(static_cast<CPXSimpleListLine&>(*first->children[0]).beginsItem, true);

    root.Prepare();
    EXPECT_EQ(later->listStyle, 3); // from the block at its level before it
    EXPECT_EQ(first->startNumber, 1);
}
