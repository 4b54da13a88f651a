/*
 * Checks how a page is cut into a tree of subpages. The pages are drawn as rows of characters,
 * where a character's place in its string gives its horizontal place and an empty string is a
 * blank row. GridCut turns the rows into segments, and Cut() returns the tree as nested (rows
 * ...), (cols ...) and (leaf "...") text, while cut.root holds the same tree for closer checks.
 * One test calls MakeColumns on the root directly, with a strip of its own, instead of going
 * through Cut().
 */
#include "engine/layout/subpages/tests/CutFixture.h"

#include "engine/layout/segments/BStructSegment.h"

#include <gtest/gtest.h>

namespace {

using cut_test::GridCut;

// Keep the padding exact: the right column starts at character 36 in each row and the longest left
// lines end at 33, so characters 33 to 35 are blank all the way down. A longer word on the left
// would close the gutter that the column tests rely on.
const std::vector<std::string> kTwoColumns = {
    "the river runs down to the sea      and the tide comes in over the",
    "and the boats wait in the harbour   sand where the boats lie in a",
    "for the morning tide to lift them   long row waiting for the ships",
    "off the mud and out to the sea.     to come and carry the fish out.",
    "the gulls call over the water and   the nets are mended on the quay",
    "the tide turns back once again.     and the boats go out once more.",
};

std::vector<std::string> With(std::vector<std::string> head, const std::vector<std::string>& tail)
{
    // head is taken by value, so the caller's rows stay as they were and the grown copy is
    // returned.
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

TEST(SubpageCuts, SubdivideOnGridPages)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        // A null pointer means that no exact tree is compared; the case then only demands that
        // "(cols" appears nowhere in the result.
        const char* expected;
    };
    // A leaf prints its lines joined by single spaces, so this is the left half of kTwoColumns
    // read from top to bottom, without the padding.
    const std::string left = "the river runs down to the sea and the boats wait in the harbour for the morning tide to "
                             "lift them off the mud and out to the sea. the gulls call over the water and the tide "
                             "turns back once again.";
    const std::string right = "and the tide comes in over the sand where the boats lie in a long row waiting for the "
                              "ships to come and carry the fish out. the nets are mended on the quay and the boats go "
                              "out once more.";
    const std::string columns = "(cols (leaf \"" + left + "\") (leaf \"" + right + "\"))";
    // The title covers characters 8 to 41 and so crosses the blank band at 33 to 35. The cases
    // keep bare pointers into columns and titled, so both strings have to outlive the array.
    const std::string titled = "(rows (leaf \"A Title Across Both Of The Columns\") " + columns + ")";
    const Case cases[] = {
        {"two prose columns", kTwoColumns, columns.c_str()},
        {"a title across the gutter: rows first, columns one level down",
         With({"        A Title Across Both Of The Columns", ""}, kTwoColumns), titled.c_str()},
        {"equal paragraph gaps are all cut at once",
         {"the river runs down to the sea and the", "boats wait in the harbour for the tide.", "",
          "the gulls call over the water and the", "nets are mended down on the long quay.", "",
          "the boats go out again in the morning", "and come back in when the day is done."},
         "(rows (leaf \"the river runs down to the sea and the boats wait in the harbour for the tide.\") "
         "(leaf \"the gulls call over the water and the nets are mended down on the long quay.\") "
         "(leaf \"the boats go out again in the morning and come back in when the day is done.\"))"},
        {"a table across the gutter is not cut into columns",
         {"Harbour dues        12.50     14.00", "Mooring fees        30.00     32.50",
          "Pilot service       45.00     47.25", "Crane hire          80.00     85.00",
          "Storage shed        22.00     24.00", "Water supply         5.00      5.50"},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridCut cut(c.rows);
        const std::string tree = cut.Cut();
        if (c.expected)
            EXPECT_EQ(tree, c.expected);
        else
            EXPECT_EQ(tree.find("(cols"), std::string::npos) << tree;
    }
}

TEST(SubpageCuts, FooterAndHeaderChildrenAreFixed)
{
    std::vector<std::string> rows = {"the river runs down to the sea and the", "boats wait in the harbour for the tide.",
                                     "the gulls call over the water and the", "nets are mended down on the long quay."};
    // Pads the four text rows with empty ones to 53, so the page number lands on the 54th row, far
    // below the text.
    rows.resize(53);
    rows.push_back("                                   7");
    GridCut cut(rows);
    const std::string tree = cut.Cut();
    // An assertion rather than an expectation, because the casts below take the head and the tail
    // of this list without checking them.
    ASSERT_EQ(cut.root.children.GetCount(), 2) << tree;
    const auto* footer = static_cast<const BSubpage*>(cut.root.children.GetTail());
    EXPECT_TRUE(footer->fixed);
    EXPECT_EQ(layout_test::PrintSubpages(*footer), "(leaf \"7\")");
    EXPECT_FALSE(static_cast<const BSubpage*>(cut.root.children.GetHead())->fixed);
}

TEST(SubpageCuts, ColumnsRefused)
{
    // Three narrow columns of sparse text covering less than a quarter of the node.
    {
        GridCut cut({"ab                      cd                      ef", "", "", "", "", "", "", "", "",
                     "gh                      ij                      kl"});
        const std::string tree = cut.Cut();
        EXPECT_EQ(tree.find("(cols"), std::string::npos) << tree;
    }
    // A zero-area segment goes to no child.
    {
        GridCut cut(kTwoColumns);
        // The arguments are left, right, top, bottom, so this segment has neither width nor
        // height. It must go into the list before Cut() runs, and afterwards only the two column
        // segments may be found in the leaves.
        auto* empty = new BTextSegment(cut.record, 200, 200, 700, 700);
        cut.segments.AddTail(empty);
        cut.Cut();
        CEDOCObList leaves(10);
        cut.root.CollectTextSegments(leaves);
        EXPECT_EQ(leaves.Find(empty), nullptr);
        EXPECT_EQ(leaves.GetCount(), 2);
    }
}

TEST(SubpageCuts, MakeColumnsRefusesAWideLeftColumnCentredRight)
{
    // The text of the wide left column sits right of the middle of its band, which a picture
    // at its left edge widens; the right column is narrow.
    GridCut cut({"                    the river runs down to the sea      ab",
                 "                    and the boats wait in the harbour   cd",
                 "                    for the morning tide to lift them   ef"});
    auto* picture = new BStructSegment(cut.record, 1);
    picture->graphicRegion = 1;
    // Reaches from 0 to 20 across and over the height of the three rows, left of the text, which
    // is indented by 20 characters.
    picture->Set(0, cut.RowTop(0), 20, cut.RowTop(3));
    cut.structures.AddTail(picture);
    const CEDOCRect area = cut.Area();
    CEDOCObList strips(10);
    // The longest left line ends at character 53 (20 blanks and 33 characters) and the right
    // column starts at 56, so a strip from 54 to 56 touches no text.
    strips.AddTail(new CEDOCConstruct(CEDOCRect(cut.ColumnLeft(54), area.top, cut.ColumnLeft(56), area.bottom), 0));
    // The left side is 0 and not area.left, so that the node takes in the picture's left edge.
    cut.root.Set(0, area.top, area.right, area.bottom);
    EXPECT_FALSE(cut.root.MakeColumns(strips, cut.segments, cut.structures, cut.page, area.top - area.bottom, area));
    EXPECT_TRUE(cut.root.children.IsEmpty());
    // The list holds bare pointers and deletes nothing, so the strip made above is taken out and
    // freed here.
    delete strips.RemoveHead();
}

} // namespace
