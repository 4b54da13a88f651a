/*
 * Checks that lines built once from a list of phrases can be kept and given out later in place of
 * a second build. The calls run in a fixed order: Note records the phrases and the kind of build,
 * Keep takes the built lines, Matches asks whether a list still fits, and HandOver fills an empty
 * list. Lines are compared as text, so a test can set kept lines against built ones without
 * sharing objects.
 */
#include "engine/layout/lines/KeptLines.h"
#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/tests/kit/GridPage.h"
#include "engine/layout/tests/kit/LinePrinter.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using layout_test::GridPage;
using layout_test::ModelFactory;
using layout_test::PrintLeaders;
using layout_test::PrintLines;

constexpr unsigned kBuild = 1;

// Leaders are extracted and underscore lines are left unmerged.
int Build(const CEDOCObList& phrases, BHybridLineList& lines, int* leaderCount)
{
    return BuildHybridLines(phrases, lines, false, true, leaderCount, false, false, false, true);
}

// The lines as text, each line's leaders and extent after it.
std::string Describe(const BHybridLineList& lines)
{
    // std::to_string writes six decimals, so a top of 110 reads 110.000000 and smaller differences
    // do not show.
    std::string out = PrintLines(lines) + "\n--";
    for (ListPosition p = lines.GetHeadPosition(); p;) {
        const auto* line = static_cast<const BHybridLine*>(lines.GetNextValue(p));
        out += "\n" + PrintLeaders(*line) + " " + std::to_string(line->top) + " " + std::to_string(line->bottom) +
               " " + std::to_string(line->angle);
    }
    return out;
}

struct Page {
    // Must stay declared before the grid, whose initializer uses it.
    ModelFactory f;
    // The two dotted rows hold more than the twelve leader characters, three for each of four
    // lines, that a build needs to keep them.
    GridPage grid{f,
                  {
                      "Contents",
                      "Intro ............ 1",
                      "Second   part",
                      "More ............. 9",
                  }};
};

TEST(KeptLines, HandsOverTheLinesABuildWouldMakeAgain)
{
    Page page;
    KeptLines kept;
    kept.Note(page.grid.phrases, kBuild);
    BHybridLineList first(true);
    int firstLeaders = 0;
    Build(page.grid.phrases, first, &firstLeaders);
    EXPECT_GT(firstLeaders, 0);
    kept.Keep(first, firstLeaders);
    const std::string expected = Describe(first);
    // The text is taken first, as the list is emptied here.
    first.RemoveAll();

    ASSERT_TRUE(kept.Matches(page.grid.phrases, kBuild));
    BHybridLineList handed(true);
    // Starts at -1, which no count equals, so a count left unset would fail the comparison.
    int leaders = -1;
    EXPECT_EQ(kept.HandOver(handed, &leaders), 4);
    EXPECT_EQ(Describe(handed), expected);
    EXPECT_EQ(leaders, firstLeaders);
    // Building again from the same phrases also shows that the hand-over did not change them.
    BHybridLineList fresh(true);
    int freshLeaders = 0;
    Build(page.grid.phrases, fresh, &freshLeaders);
    EXPECT_EQ(Describe(fresh), expected);
    EXPECT_EQ(freshLeaders, firstLeaders);
    // Handed over once only.
    EXPECT_FALSE(kept.Matches(page.grid.phrases, kBuild));
}

// The zero case matters because -0.0f == 0.0f holds: a plain comparison of angles would miss that
// change.
TEST(KeptLines, AListDifferingInWhatTheJoinReadsIsNotMatched)
{
    struct Case {
        const char* what;
        std::function<void(CEDOCObList&)> change;
        unsigned build = kBuild;
    };
    auto second = [](CEDOCObList& list) { return static_cast<CEDOCPhrase*>(list.GetAtValue(list.FindIndex(1))); };
    const Case cases[] = {
        {"nothing", [](CEDOCObList&) {}},
        {"another build", [](CEDOCObList&) {}, kBuild + 1},
        {"a box moved", [&](CEDOCObList& list) { second(list)->left += 0.01f; }},
        {"a zero of the other sign", [&](CEDOCObList& list) { second(list)->angle = -0.0f; }},
        {"flags", [&](CEDOCObList& list) { second(list)->flags |= CEDOCPhrase::kRaisedScript; }},
        {"size", [&](CEDOCObList& list) { second(list)->size += 1; }},
        {"text cut", [&](CEDOCObList& list) { second(list)->text = second(list)->text.Left(2); }},
        {"order", [](CEDOCObList& list) { list.AddTail(list.RemoveHead()); }},
        {"one left out", [](CEDOCObList& list) { list.RemoveTail(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, since the changes alter the phrases themselves.
        Page page;
        KeptLines kept;
        kept.Note(page.grid.phrases, kBuild);
        BHybridLineList lines(true);
        Build(page.grid.phrases, lines, nullptr);
        kept.Keep(lines);
        c.change(page.grid.phrases);
        // The unchanged list is the control: without it, a Matches that always refused would pass.
        EXPECT_EQ(kept.Matches(page.grid.phrases, c.build), std::string(c.what) == "nothing");
    }
}

TEST(KeptLines, LeavesOutGraphicsPlacedSinceAndKeepsNoLineWithMoreSet)
{
    Page page;
    KeptLines kept;
    kept.Note(page.grid.phrases, kBuild);
    BHybridLineList lines(true);
    Build(page.grid.phrases, lines, nullptr);
    const std::string built = Describe(lines);
    auto* line = static_cast<BHybridLine*>(lines.GetHead());
    // Describe prints a line's objects, so an image left in the kept line would make the texts
    // differ.
    line->objects.AddHead(page.f.Image(CEDOCRect(-20, 10, -10, 0)));
    kept.Keep(lines);
    BHybridLineList handed(true);
    ASSERT_TRUE(kept.Matches(page.grid.phrases, kBuild));
    kept.HandOver(handed, nullptr);
    EXPECT_EQ(Describe(handed), built);

    // A line marked by a later pass is no build's: nothing is kept.
    kept.Note(page.grid.phrases, kBuild);
    // One marked line of the four is enough to refuse them all, even though the phrases noted just
    // before are unchanged.
    line->listDepth = 1;
    kept.Keep(lines);
    EXPECT_FALSE(kept.Matches(page.grid.phrases, kBuild));
}

} // namespace
