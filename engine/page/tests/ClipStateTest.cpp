// Clipping: W n and W* n narrow the clip rectangle, replace the clip region and join the clip
// path list; q and Q save and restore that state with a marker on the page; the clip in force
// travels with every painted path; the allowances for copies and region work hold.
#include "engine/page/paint/ClipState.h"
#include "engine/page/tests/PathPaintingFixture.h"

#include <gtest/gtest.h>

namespace {

using paint_test::DescribeAll;
using paint_test::PaintedPage;
using paint_test::Parts;

std::string RectOf(const CEDOCRect& r)
{
    std::ostringstream out;
    out << '[' << r.left << ' ' << r.top << ' ' << r.right << ' ' << r.bottom << ']';
    return out.str();
}

TEST(Clip, ClipPathsNarrowTheClipAndReplaceTheRegion)
{
    struct Probe {
        int left, top, right, bottom;
        bool meets;
    };
    struct Case {
        const char* name;
        const char* content;
        std::vector<std::string> paths;
        std::string clipRect;
        int listed;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"rectangle", "0 100 300 200 re W n",
         {"kind 8 flags 0x800 style 0x0 [0 300 300 100] {kind 8 flags 0x800 style 0x40000 [0 300 300 100]}"},
         "[0 300 300 100]", 1, {{10, 160, 20, 150, true}, {10, 360, 20, 350, false}}},
        {"even-odd with a hole", "0 0 300 300 re 100 100 100 100 re W* n",
         {"kind 8 flags 0x4000 style 0x0 [0 300 300 0] {kind 8 flags 0x4000 style 0x40000 [0 300 300 0]; "
          "kind 8 flags 0x4000 style 0x40000 [100 200 200 100]}"},
         "[0 300 300 0]", 1, {{140, 160, 160, 140, false}, {20, 40, 40, 20, true}}},
        {"non-zero keeps the hole filled", "0 0 300 300 re 100 100 100 100 re W n", {}, "[0 300 300 0]", 1,
         {{140, 160, 160, 140, true}}},
        {"nested clip narrows the rectangle", "0 100 300 200 re W n 200 0 300 300 re W n", {}, "[200 300 300 100]", 2,
         {{250, 50, 260, 40, true}}},
        {"triangle", "100 100 m 200 100 l 150 200 l h W n", {}, "[100 200 200 100]", 1,
         {{148, 134, 152, 130, true}, {105, 195, 110, 190, false}}},
        {"clip off the page", "700 100 50 50 re W n", {}, "[0 0 0 0]", 0, {{10, 160, 20, 150, true}}},
        {"pending clip dropped by a fill", "0 100 300 200 re W f",
         {"kind 4 flags 0x100 style 0x40000 [0 300 300 100]"}, "[0 792 612 0]", 0, {{10, 360, 20, 350, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintedPage page;
        page.Run(c.content);
        if (!c.paths.empty()) {
            EXPECT_EQ(DescribeAll(page), c.paths);
        }
        EXPECT_EQ(RectOf(page.context.workingPath), c.clipRect);
        const CEDOCObList* list = page.context.workingPath.subPaths;
        EXPECT_EQ(list ? list->GetCount() : 0, c.listed);
        for (const Probe& p : c.probes)
            EXPECT_EQ(page.context.clipRegion.MeetsRect(p.left, p.top, p.right, p.bottom), p.meets)
                << p.left << ' ' << p.top;
    }
}

// A stroked rule is cut to the clip rectangle: dropped when wholly outside, its ends brought
// inside when it crosses.
TEST(Clip, StrokedRulesAreCutToTheClip)
{
    struct Case {
        const char* content;
        std::string rule;  // empty: dropped
    };
    const Case cases[] = {
        {"10 50 m 200 50 l S", ""},
        {"-50 150 m 400 150 l S", "kind 1 flags 0x400 style 0x20000 [0 150 300 150] (0 150)-(300 150)"},
        {"150 -50 m 150 900 l S", "kind 1 flags 0x400 style 0x20000 [150 300 150 100] (150 300)-(150 100)"},
        {"400 150 m 400 250 l S", ""},
        {"2 w 20 150 m 100 150 l S", "kind 1 flags 0x400 style 0x20000 [20 151 100 149] (20 150)-(100 150)"},
        // Just below the clip, but its width reaches in.
        {"4 w 20 98.5 m 100 98.5 l S", "kind 1 flags 0x400 style 0x20000 [20 100.5 100 100] (20 98.5)-(100 98.5)"},
        {"4 w 20 97.5 m 100 97.5 l S", ""},
        // A diagonal keeps its ends.
        {"250 50 m 350 400 l S", "kind 8 flags 0x400 style 0x0 [249 300 300 100] {kind 8 flags 0x400 style "
                                 "0x20000 [249 300 300 100] (250 50)-(350 400)}"},
        {"400 50 m 500 400 l S", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        PaintedPage page;
        page.Run(std::string("0 100 300 200 re W n ") + c.content);
        auto paths = DescribeAll(page);
        ASSERT_GE(paths.size(), 1u);
        paths.erase(paths.begin());
        EXPECT_EQ(paths, c.rule.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.rule});
    }
}

TEST(Clip, RestoreBringsBackTheSavedClipWithAMarker)
{
    struct Case {
        const char* name;
        const char* content;
        std::string clipRect;
        int listed;
        std::vector<std::string> markers;  // paths after the clip paths
        int clipPaths;
    };
    const Case cases[] = {
        {"clip set before q", "0 100 300 200 re W n q 50 150 100 100 re W n Q", "[0 300 300 100]", 1,
         {"kind 8 flags 0x800 style 0x0 [0 300 300 100] {kind 8 flags 0x800 style 0x40000 [0 300 300 100]}"}, 2},
        {"even-odd clip restored", "0 100 300 200 re W* n q 50 150 100 100 re W n Q", "[0 300 300 100]", 1,
         {"kind 8 flags 0x4000 style 0x0 [0 300 300 100] {kind 8 flags 0x4000 style 0x40000 [0 300 300 100]}"},
         2},
        {"no clip before q", "q 50 150 100 100 re W n Q", "[0 792 612 0]", 0, {}, 1},
        {"q and Q alone under a clip", "0 100 300 200 re W n q Q", "[0 300 300 100]", 1,
         {"kind 8 flags 0x800 style 0x0 [0 300 300 100] {kind 8 flags 0x800 style 0x40000 [0 300 300 100]}"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintedPage page;
        page.Run(c.content);
        EXPECT_EQ(RectOf(page.context.workingPath), c.clipRect);
        const CEDOCObList* list = page.context.workingPath.subPaths;
        EXPECT_EQ(list ? list->GetCount() : 0, c.listed);
        auto paths = DescribeAll(page);
        ASSERT_GE(paths.size(), static_cast<size_t>(c.clipPaths));
        EXPECT_EQ(std::vector<std::string>(paths.begin() + c.clipPaths, paths.end()), c.markers);
        // The region is that of the restored clip again.
        EXPECT_FALSE(page.context.clipRegion.MeetsRect(10, 360, 20, 350) && c.listed);
    }
    // The marker takes the next id and counts as a path.
    PaintedPage page;
    page.Run("0 100 300 200 re W n q Q");
    const auto paths = page.Paths();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[1]->id, 2);
    EXPECT_EQ(paths[1]->phraseIndex, 3);
}

// Every q's saved state leaves with its Q, the reset to the whole page included.
TEST(Clip, SavedStatesLeaveWithTheirRestore)
{
    struct Case {
        const char* name;
        std::string content;
        int saved;
        std::string clipRect;
    };
    std::string pairs;
    for (int i = 0; i < 1000; ++i)
        pairs += "q 0 0 10 10 re f Q ";
    const Case cases[] = {
        {"many pairs without a clip", pairs, 0, "[0 792 612 0]"},
        {"open saves", "q q 0 100 300 200 re W n q", 3, "[0 300 300 100]"},
        {"reset inside a clip", "0 100 300 200 re W n q W n q Q 10 110 50 50 re W n Q", 0, "[0 300 300 100]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintedPage page;
        page.Run(c.content);
        EXPECT_EQ(page.context.objectStack.GetCount(), c.saved);
        EXPECT_EQ(RectOf(page.context.workingPath), c.clipRect);
    }
}

TEST(Clip, PaintedPathsCarryTheClipInForce)
{
    PaintedPage page;
    page.Run("0 100 300 200 re W n 10 110 50 50 re f");
    const auto paths = page.Paths();
    ASSERT_EQ(paths.size(), 2u);
    const CEDOCPath* clip = paths[1]->clipPath;
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(RectOf(*clip), "[0 300 300 100]");
    ASSERT_EQ(Parts(*clip).size(), 1u);
    EXPECT_EQ(Parts(*clip)[0]->clipPath, nullptr);
    EXPECT_EQ(paths[1]->clipReset, 0);
}

// Copies of the clip path list stop at the page's allowance: later paths keep the clip
// rectangle without the list, and q saves the rectangle alone.
TEST(Clip, CopiesOfTheClipListStopAtTheAllowance)
{
    const std::string content = "0 0 500 500 re W n 0 0 400 400 re W n 0 0 10 10 re f 0 0 10 10 re f";
    PaintedPage generous;
    generous.Run(content);
    PaintedPage tight;
    tight.context.paintState.clipCopies = 6;
    tight.Run(content);
    const auto all = generous.Paths(), cut = tight.Paths();
    ASSERT_EQ(all.size(), 4u);
    ASSERT_EQ(cut.size(), 4u);
    for (int i = 2; i < 4; ++i) {
        EXPECT_EQ(Parts(*all[i]->clipPath).size(), 2u);
        EXPECT_EQ(RectOf(*cut[i]->clipPath), "[0 400 400 0]");
    }
    // The second clip's copy takes two, the first fill's copy four; the second fill's no longer fits.
    EXPECT_EQ(Parts(*cut[2]->clipPath).size(), 2u);
    EXPECT_EQ(cut[3]->clipPath->subPaths, nullptr);
    EXPECT_EQ(tight.context.paintState.clipCopies, 0);
}

TEST(Clip, RegionsStopWhenTheirWorkIsSpent)
{
    PaintedPage page;
    page.context.paintState.regionWork = 0;
    page.Run("100 100 m 200 100 l 150 200 l h W n");
    // The clip rectangle narrows, the region stays the page's.
    EXPECT_EQ(RectOf(page.context.workingPath), "[100 200 200 100]");
    EXPECT_TRUE(page.context.clipRegion.MeetsRect(500, 700, 510, 690));
}

TEST(Clip, RegionOfAPathFollowsItsParts)
{
    PaintedPage page;
    auto region = [&page](const char* content) {
        page.Run(content);
        return RegionFromPath(*page.Paths().back(), page.context);
    };
    // A compound path without parts has no region.
    CEDOCPath bare;
    EXPECT_FALSE(RegionFromPath(bare, page.context));
    // Two separate triangles: the gap between them is outside.
    auto two = region("0 0 m 100 0 l 50 100 l h 200 0 m 300 0 l 250 100 l h f");
    ASSERT_TRUE(two);
    EXPECT_TRUE(two->MeetsRect(48, 22, 52, 18));
    EXPECT_TRUE(two->MeetsRect(248, 22, 252, 18));
    EXPECT_FALSE(two->MeetsRect(140, 22, 160, 18));
    // A curve adds its control polygon.
    auto curve = region("0 0 m 0 200 200 200 200 0 c h f");
    ASSERT_TRUE(curve);
    EXPECT_TRUE(curve->MeetsRect(98, 152, 102, 148));
}

} // namespace
