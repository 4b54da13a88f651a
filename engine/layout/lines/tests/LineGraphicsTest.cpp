/*
 * Checks when a picture or rule is merged into the text lines of a page and when it stays behind.
 * The tests build a two-row page with its lines and graphic lists, place graphics by coordinates,
 * and hand everything to InsertGraphicsIntoLines. That call edits its arguments in place: a
 * graphic that joins appears in the printed line and leaves its list, so the tests read both
 * sides, and table cases start from a new Block.
 */
#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/lines/LineGraphics.h"
#include "engine/layout/tests/kit/GridPage.h"
#include "engine/layout/tests/kit/LinePrinter.h"
#include "engine/layout/tests/kit/ModelFactory.h"

#include <gtest/gtest.h>

namespace {

using layout_test::GridPage;
using layout_test::ModelFactory;
using layout_test::PrintLines;

// Left, top, right, bottom, with y growing upwards: the top, 792, is the larger number.
const CEDOCRect kPage(0, 792, 612, 0);

// The page is initialised with f, so f must stay declared before it. Both rows hold 18 characters
// of 6 points, so the text spans x 0 to 108.
struct Block {
    ModelFactory f;
    GridPage page{f,
                  {
                      "alpha beta   gamma",
                      "delta epsilon zeta",
                  }};
    BHybridLineList lines{true};
    CEDOCObList paths{10};
    CEDOCObList images{10};

    Block() { BuildHybridLines(page.phrases, lines, false, false, nullptr, false, false, false, true); }
};

TEST(InsertGraphicsIntoLines, IconBetweenWordsJoinsTheLine)
{
    Block b;
    // Row 0 spans 780..792; "beta" ends at x 60, "gamma" starts at 78.
    CEDOCImage* icon = b.f.Image(CEDOCRect(64, 790, 74, 781));
    b.images.AddTail(icon);
    EXPECT_TRUE(InsertGraphicsIntoLines(b.lines, &b.paths, &b.images, kPage));
    EXPECT_EQ(PrintLines(b.lines), "[alpha][beta][#image][gamma]\n[delta][epsilon][zeta]");
    EXPECT_TRUE(b.images.IsEmpty());
}

TEST(InsertGraphicsIntoLines, WhatStaysOut)
{
    struct Case {
        const char* name;
        CEDOCRect box;
        bool rule;
    };
    // The rule at y 779 runs the full 108 points just under the first row. The tall picture covers
    // 24 points, two rows of 12. The flat mark sits in the gap an icon can join, but is 1 point
    // high.
    const Case cases[] = {
        {"a rule across the block", CEDOCRect(0, 779, 108, 779), true},
        {"a picture as tall as both lines", CEDOCRect(120, 792, 160, 768), false},
        {"a picture outside the page", CEDOCRect(700, 790, 710, 781), false},
        {"a picture over a word", CEDOCRect(4, 790, 20, 781), false},
        {"a flat mark between words", CEDOCRect(64, 786, 74, 785), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Block b;
        if (c.rule)
            b.paths.AddTail(b.f.Rule(c.box.left, c.box.top, c.box.right, c.box.bottom));
        else
            b.images.AddTail(b.f.Image(c.box));
        InsertGraphicsIntoLines(b.lines, &b.paths, &b.images, kPage);
        EXPECT_EQ(PrintLines(b.lines), "[alpha][beta][gamma]\n[delta][epsilon][zeta]");
        // The graphic went into one of the two lists, so a sum of 1 means it was left there,
        // whichever kind it was.
        EXPECT_EQ(b.paths.GetCount() + b.images.GetCount(), 1);
    }
}

TEST(InsertGraphicsIntoLines, GraphicsOutsideTheLimitChangeNothingForTheOthers)
{
    // Pictures and rules off the page come first in their lists: the icon between words still
    // joins its line, and the rule across the block, measured against the lines' reach, still
    // stays out.
    for (int outside : {0, 1, 3}) {
        SCOPED_TRACE(outside);
        Block b;
        // Left edges run 700, 720, 740, all past the page's right edge at 612.
        for (int i = 0; i < outside; ++i) {
            const float x = 700 + 20 * static_cast<float>(i);
            b.images.AddTail(b.f.Image(CEDOCRect(x, 790, x + 10, 781)));
            b.paths.AddTail(b.f.Rule(x, 779, x + 10, 779));
        }
        b.images.AddTail(b.f.Image(CEDOCRect(64, 790, 74, 781)));
        b.paths.AddTail(b.f.Rule(0, 779, 108, 779));
        EXPECT_TRUE(InsertGraphicsIntoLines(b.lines, &b.paths, &b.images, kPage));
        EXPECT_EQ(PrintLines(b.lines), "[alpha][beta][#image][gamma]\n[delta][epsilon][zeta]");
        EXPECT_EQ(b.images.GetCount(), outside);
        // The rule across the block stays too: with 3 outside, 4 paths and 3 images remain.
        EXPECT_EQ(b.paths.GetCount(), outside + 1);
    }
}

TEST(InsertGraphicsIntoLines, AGraphicInADrawnBoxStaysWithTheBoxsText)
{
    struct Case {
        const char* name;
        CEDOCRect box;
        bool joins;
    };
    // The first box starts at x 62, right of the end of "beta" at 60, so it parts the icon from
    // the start of the line. The second takes in the whole line. The third also starts at 62 but
    // is 13 points high instead of 40, and does not hold the icon back.
    const Case cases[] = {
        {"a box round the icon alone, room for a line", CEDOCRect(62, 800, 120, 760), false},
        {"a box round the icon and the line", CEDOCRect(-5, 800, 150, 760), true},
        {"a box no taller than a line round the icon", CEDOCRect(62, 792, 76, 779), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Block b;
        b.paths.AddTail(b.f.Box(c.box, false));
        b.images.AddTail(b.f.Image(CEDOCRect(64, 790, 74, 781)));
        InsertGraphicsIntoLines(b.lines, &b.paths, &b.images, kPage);
        EXPECT_EQ(PrintLines(b.lines).find("#image") != std::string::npos, c.joins) << PrintLines(b.lines);
    }
}

TEST(InsertGraphicsIntoLines, NothingToPlace)
{
    Block b;
    EXPECT_FALSE(InsertGraphicsIntoLines(b.lines, nullptr, nullptr, kPage));
    // Here the line list is empty and so are both graphic lists, since nothing was added to the
    // Block.
    BHybridLineList none(true);
    EXPECT_FALSE(InsertGraphicsIntoLines(none, &b.paths, &b.images, kPage));
}

} // namespace
