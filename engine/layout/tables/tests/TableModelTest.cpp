/*
 * Checks the table model itself: starting values, the queries on cells, rows, columns and tables,
 * and the links that hold merged cells together. Most tests build a small grid with TableBuilder,
 * change it directly through the model's own calls and read the outcome back from the cells. A
 * cell is reachable both from its row and from its column, and merged cells also point at each
 * other, so a structural change has to keep all these links in step. CheckTable is run after such
 * changes to confirm it. Later tests cover the rules drawn or implied between neighbouring rows
 * and columns, and the angle and font queries of a cell.
 */
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/tables/TableRules.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/tests/kit/TableBuilder.h"
#include "engine/layout/tests/kit/TableChecker.h"
#include "engine/layout/tests/kit/TablePrinter.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <gtest/gtest.h>

using namespace layout_test;

namespace {

constexpr int kNone = BCell::kNoColour;

// Gives the virtual methods of BStructure trivial bodies, so that the base's own starting values
// can be read from an object that adds nothing to them.
struct Plain : BStructure {
    void RefreshLineProperties() override {}
    float GetLastRowCoordinate() const override { return 0; }
    float GetFirstRowCoordinate() const override { return 0; }
    int GetRowCount() const override { return 0; }
};

TEST(TableModel, StructureAndTableStartAsTheirKindsSay)
{
    Plain plain;
    EXPECT_EQ(plain.GetStatus(), -1);
    EXPECT_EQ(plain.final, 0);
    BTable table;
    EXPECT_EQ(table.GetKind(), BStructure::kKindTable);
    EXPECT_EQ(table.ownContent, 1);
    EXPECT_EQ(table.final, 0);
    EXPECT_FLOAT_EQ(table.charWidth, 3.5f);
    BCell cell;
    // A table extended later reads the marks of new cells.
    EXPECT_EQ(cell.leftAligned + cell.rightAligned + cell.centred, 0);
    EXPECT_EQ(cell.shading, kNone);
}

// Status 0 needs at least two columns, two rows and a score of 0.1, all at once; otherwise these
// tables answer 2. A score of 0.09 fails on a 2x2 grid, and a full score of 1 does not make up for
// a single row or column.
TEST(TableModel, StatusNeedsTwoRowsTwoColumnsAndAScore)
{
    struct Case {
        int columns, rows;
        float score;
        int status;
    } cases[] = {{2, 2, 0.1f, 0}, {2, 2, 0.09f, 2}, {1, 3, 1.0f, 2}, {3, 1, 1.0f, 2}, {3, 3, 0.5f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << "x" << c.rows << " score " << c.score);
        ModelFactory f;
        std::vector<float> edges;
        // A grid has one more edge than it has columns, hence the <=.
        for (int i = 0; i <= c.columns; ++i)
            edges.push_back(50.0f * static_cast<float>(i));
        TableBuilder b(f, edges, std::vector<float>(static_cast<size_t>(c.rows), 20));
        b.Table().score = c.score;
        EXPECT_EQ(b.Table().GetStatus(), c.status);
    }
}

// A left edge of -1 marks a column as unset. GetLeft then moves on to the next column, from 0 to
// 40 here, and answers -1 itself once no column has an edge left. The right edge is not affected.
TEST(TableModel, EdgesSkipUnsetColumns)
{
    ModelFactory f;
    TableBuilder b(f, {0, 40, 80}, {20});
    b.Column(0)->SetLeft(-1);
    EXPECT_FLOAT_EQ(b.Table().GetLeft(), 40);
    b.Column(1)->SetLeft(-1);
    EXPECT_FLOAT_EQ(b.Table().GetLeft(), -1);
    EXPECT_FLOAT_EQ(b.Table().GetRight(), 80);
    EXPECT_EQ(b.Table().NextColumn(b.Column(0)), b.Column(1));
    EXPECT_EQ(b.Table().NextColumn(b.Column(1)), nullptr);
    EXPECT_FLOAT_EQ(b.Table().GetFirstRowCoordinate(), 700);
    EXPECT_FLOAT_EQ(b.Table().GetLastRowCoordinate(), 680);
}

// An unshaded first colour is not darker even than black, while white already counts as darker
// than no shading. Equal colours give false, so the comparison is strict.
TEST(TableModel, DarkerShading)
{
    struct Case {
        int a, b;
        bool darker;
    } cases[] = {{kNone, 0x000000, false}, {0xFFFFFF, kNone, true}, {0x000000, 0x010000, true},
                 {0x808080, 0x808080, false}, {0xFF0000, 0x0000FF, false}, {0xC0C0C0, 0xFFFFFF, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.a << " vs " << c.b);
        EXPECT_EQ(IsDarkerShading(c.a, c.b), c.darker);
    }
}

// The larger vote does not simply win. For "Word", 2 left against 3 right gives right, but 3
// against 4 gives left. Centre votes count in strict mode only: 1, 1, 2 gives centre when strict
// and left when not. The number "12" follows other limits, as two centre votes with none for the
// sides still give right.
TEST(TableModel, AlignmentCodeFromVotes)
{
    struct Case {
        const char* text;
        int left, right, centre;
        bool strict;
        int code;
    } cases[] = {
        {"", 0, 0, 0, false, BCell::kAlignRight},       {"Word", 2, 3, 0, false, BCell::kAlignRight},
        {"Word", 3, 4, 0, false, BCell::kAlignLeft},     {"Word", 1, 1, 2, true, BCell::kAlignCentre},
        {"Word", 1, 1, 2, false, BCell::kAlignLeft},     {"12", 2, 1, 0, false, BCell::kAlignLeft},
        {"12", 1, 1, 3, true, BCell::kAlignCentre},      {"12", 0, 0, 2, true, BCell::kAlignRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ModelFactory f;
        TableBuilder b(f, {0, 100}, {20});
        b.Text(0, 0, c.text);
        BCell* cell = b.Cell(0, 0);
        cell->leftVotes = c.left;
        cell->rightVotes = c.right;
        cell->centreVotes = c.centre;
        EXPECT_EQ(cell->GetAlignmentCode(c.strict), c.code);
    }
}

TEST(TableModel, TextJoinsPhrasesWithSpacesOnlyAcrossRealGaps)
{
    struct Case {
        float secondLeft;
        const char* spaced;
        const char* unspaced;
    } cases[] = {{100.75f, "ab cd", "abcd"}, {100.5f, "abcd", "abcd"}, {100.6f, "ab cd", "abcd"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondLeft);
        ModelFactory f;
        TableBuilder b(f, {0, 200}, {20});
        // The rectangle is given as left, top, right, bottom, with the top as the larger number
        // because coordinates grow upwards.
        b.Add(0, 0, f.PhraseIn(u"ab", CEDOCRect(90, 690, 100, 682)));
        b.Add(0, 0, f.PhraseIn(u"cd", CEDOCRect(c.secondLeft, 690, c.secondLeft + 10, 682)));
        CEDOCString spaced = b.Cell(0, 0)->GetText(true, false);
        EXPECT_TRUE(spaced == c.spaced);
        EXPECT_TRUE(b.Cell(0, 0)->GetText(false, false) == c.unspaced);
    }
}

TEST(TableModel, ContentTopAndBottomFallBackToTheRow)
{
    ModelFactory f;
    TableBuilder b(f, {0, 100, 200}, {20});
    BCell* empty = b.Cell(0, 1);
    EXPECT_FLOAT_EQ(empty->GetContentTop(false), 700);
    EXPECT_FLOAT_EQ(empty->GetContentBottom(false), 680);
    // This phrase lies below zero, with its top at -5 and its bottom at -15. The top is answered
    // with the row's bottom, 680, while the bottom is returned as placed.
    b.Add(0, 0, f.PhraseIn(u"x", CEDOCRect(5, -5, 10, -15)));
    EXPECT_FLOAT_EQ(b.Cell(0, 0)->GetContentTop(false), 680);
    EXPECT_FLOAT_EQ(b.Cell(0, 0)->GetContentBottom(false), -15);
    CEDOCFont* tall = f.Font(0.5f, 2.0f, -3.0f);
    // The phrase spans 685 to 695. With the argument true the font's figures move both edges: the
    // top becomes 695 + 2 = 697 and the bottom 685 + 3 = 688.
    b.Add(0, 1, f.Phrase(u"y", 110, 685, 10, tall));
    EXPECT_FLOAT_EQ(b.Cell(0, 1)->GetContentTop(true), 697);
    EXPECT_FLOAT_EQ(b.Cell(0, 1)->GetContentBottom(true), 688);
}

// Any cell of a merged area can be asked about the whole. From the cell in the middle, the root is
// the top left cell, the span is 3 rows and the height 3 * 20 = 60. The top partner differs from
// the root, because it is looked up within the cell's own column.
TEST(TableModel, MergedAreasAnswerForTheirRoot)
{
    ModelFactory f;
    TableBuilder b(f, {0, 50, 100, 150}, {20, 20, 20});
    b.Merge(0, 0, 3, 2).Text(0, 0, "Area");
    ASSERT_EQ(CheckTable(b.Table()), "");
    BCell* middle = b.Cell(1, 1);
    EXPECT_EQ(middle->GetRoot(), b.Cell(0, 0));
    EXPECT_EQ(middle->GetRowSpan(), 3);
    EXPECT_EQ(middle->GetTopPartner(), b.Cell(0, 1));
    EXPECT_FLOAT_EQ(middle->GetMergedHeight(), 60);
    // Shading set through one cell must reach all six cells of the area and stop at its edge.
    middle->SetMergedShading(0x00FF00);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(b.Cell(r, c)->shading, 0x00FF00);
    EXPECT_EQ(b.Cell(0, 2)->shading, kNone);
    EXPECT_TRUE(b.Table().HasVerticalMerges());
    EXPECT_TRUE(b.Table().HasHorizontalMerges());
    b.Table().ClearCellShading();
    EXPECT_EQ(middle->GetMergedShading(), kNone);
    EXPECT_EQ(PrintTable(b.Table()), "Area|<|\n^|<|\n^|<|");
}

// The flags of CollectObjects choose, in order, the cells joined on the left, those joined on the
// right, and the affixes. From the middle cell all three together give a, $, b, % and c. The list
// is filled afresh on each call, which is why one list can serve the whole test.
TEST(TableModel, CollectingWalksChainsInOrder)
{
    ModelFactory f;
    TableBuilder b(f, {0, 50, 100, 150}, {20, 20});
    b.Texts({{"a", "b", "c"}, {"d", "e", "f"}}).Merge(0, 0, 2, 3);
    b.Cell(0, 1)->leadingAffixes.AddTail(f.Phrase(u"$", 52, 682));
    CEDOCObList list;
    b.Cell(0, 1)->trailingAffixes.AddTail(f.Phrase(u"%", 60, 682));
    b.Cell(0, 1)->CollectObjects(list, true, true, true);
    EXPECT_EQ(list.GetCount(), 5);
    // The count and the vector form read the same parts in the same order as the list.
    for (bool left : {false, true})
        for (bool right : {false, true})
            for (bool affixes : {false, true}) {
                b.Cell(0, 1)->CollectObjects(list, left, right, affixes);
                EXPECT_EQ(b.Cell(0, 1)->CountParts(left, right, affixes), list.GetCount());
            }
    std::vector<CEDOCConstruct*> parts;
    b.Cell(0, 1)->AppendPartsTo(parts);
    b.Cell(0, 1)->CollectObjects(list, false, false, true);
    // The size must be right before the loop, which steps through the list once for each entry of
    // the vector.
    ASSERT_EQ(parts.size(), 3u);
    ListPosition at = list.GetHeadPosition();
    for (CEDOCConstruct* part : parts)
        EXPECT_EQ(part, list.GetNextValue(at));
    b.Cell(0, 1)->trailingAffixes.RemoveAll();
    b.Cell(0, 1)->CollectObjects(list, false, true, false);
    EXPECT_EQ(list.GetCount(), 2);
    b.Cell(1, 1)->CollectMergedObjects(list, false, false, false, true);
    EXPECT_EQ(list.GetCount(), 2); // e, then b above it
    EXPECT_TRUE(static_cast<CEDOCPhrase*>(list.GetTail())->text == "b");
    // Counts a, b and c along the merged row; the affix "$" and the row below are left out.
    EXPECT_EQ(b.Cell(0, 0)->GetObjectCount(true), 3);
    EXPECT_FALSE(b.Cell(1, 1)->IsEmpty(false, false));
    // Asked of the last cell, the call still takes the objects of the whole merged row, so the
    // first cell is empty afterwards. The second row keeps its words in cells below the root,
    // hence the wider content rule in the next check.
    b.Cell(0, 2)->TakeObjects(list, true);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(CheckTable(b.Table(), ContentRule::Anywhere), "");
    EXPECT_TRUE(b.Cell(0, 0)->IsEmpty(true, true));
    EXPECT_FALSE(b.Cell(0, 0)->IsBlank()); // the affix still counts
}

// The constructors of BColumn and BRow make the new cells and link them to the existing ones, but
// the caller must put the new column or row into the table's list at the matching place. For
// columns, side 0 goes before the existing one and side 1 after it; for rows, 2 goes above and 3
// below.
TEST(TableModel, NewColumnsAndRowsKeepTheGrid)
{
    struct Case {
        int side;
        int cellsInRow0;
        const char* printed;
    } cases[] = {{0, 3, "<|<|\n^|<|"}, {1, 3, "<|<|\n^|<|"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        ModelFactory f;
        TableBuilder b(f, {0, 50, 100}, {20, 20});
        b.Merge(0, 0, 2, 2);
        BColumn* existing = b.Column(c.side == 0 ? 1 : 0);
        auto* added = new BColumn(*existing, c.side, 10);
        ListPosition at = b.Table().columns.Find(existing);
        if (c.side == 0)
            b.Table().columns.InsertBefore(at, added);
        else
            b.Table().columns.InsertAfter(at, added);
        EXPECT_EQ(CheckTable(b.Table()), "");
        EXPECT_EQ(b.Row(0)->GetCellCount(), c.cellsInRow0);
        // The merged first row runs through the new middle cell.
        EXPECT_EQ(b.Cell(0, 1)->mergedLeft, b.Cell(0, 0));
        EXPECT_EQ(b.Cell(0, 1)->mergedRight, b.Cell(0, 2));
        // Before the column at 50, a new one 10 wide starts at 40; after the column that ends at
        // 50, it starts at 50.
        EXPECT_FLOAT_EQ(added->GetLeft(), 50.0f - (c.side == 0 ? 10 : 0));
    }
    ModelFactory f;
    TableBuilder b(f, {0, 50, 100}, {20});
    auto* below = new BRow(*b.Row(0), 3, 15);
    b.Table().rows.AddTail(below);
    auto* above = new BRow(*b.Row(0), 2, 5);
    b.Table().rows.AddHead(above);
    EXPECT_EQ(CheckTable(b.Table()), "");
    // The row spans 700 to 680, so 5 points above it end at 705 and 15 points below it end at 665.
    EXPECT_FLOAT_EQ(above->GetTop(), 705);
    EXPECT_FLOAT_EQ(below->GetBottom(), 665);
}

TEST(TableModel, RemovingACellJoinsItsPartners)
{
    ModelFactory f;
    TableBuilder b(f, {0, 50, 100, 150}, {20});
    b.Merge(0, 0, 1, 3);
    BColumn* middle = b.Column(1);
    BColumn stranger;
    // A column that has no cell in this row must leave the row as it was.
    b.Row(0)->RemoveCellOfColumn(&stranger);
    EXPECT_EQ(b.Row(0)->GetCellCount(), 3);
    b.Row(0)->RemoveCellOfColumn(middle);
    EXPECT_EQ(b.Row(0)->GetCellCount(), 2);
    EXPECT_EQ(b.Cell(0, 0)->mergedRight, b.Cell(0, 1));
    EXPECT_EQ(b.Cell(0, 1)->mergedLeft, b.Cell(0, 0));
    // Removing the cell from the row leaves the column in the table. The column's own list is
    // emptied and the column unlinked before the delete, so the check below does not walk a
    // deleted column.
    middle->cells.RemoveAll();
    b.Table().columns.RemoveAt(b.Table().columns.Find(middle));
    delete middle;
    EXPECT_EQ(CheckTable(b.Table()), "");
}

// The first cell collects the objects of the row and loses its merge link, and the row ends up
// with no cells. The columns still list theirs, so the test has to take them out by hand before it
// deletes the returned cell. A second call finds no cell to merge into and returns null.
TEST(TableModel, RowMergedIntoItsFirstCell)
{
    ModelFactory f;
    TableBuilder b(f, {0, 50, 100}, {20});
    b.Texts({{"left", "right"}}).Merge(0, 0, 1, 2);
    BCell* first = b.Row(0)->MergeCellsIntoFirst();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(b.Row(0)->GetCellCount(), 0);
    EXPECT_EQ(first->objects.GetCount(), 2);
    EXPECT_EQ(first->mergedRight, nullptr);
    b.Column(0)->RemoveCell(first);
    b.Column(1)->cells.RemoveAll();
    delete first;
    EXPECT_EQ(b.Row(0)->MergeCellsIntoFirst(), nullptr);
}

// Strict mode also counts indirect signs of a rule, such as shading or a border that one side has
// and the other lacks. Loose mode wants a border drawn between the two. So a bottom border in the
// second column separates the rows in both modes, but the columns in strict mode only.
TEST(TableModel, RulesBetweenColumnsAndRows)
{
    struct Case {
        const char* name;
        void (*setUp)(TableBuilder&);
        bool columnsStrict, columnsLoose, rowsStrict, rowsLoose;
    } cases[] = {
        {"nothing drawn", [](TableBuilder&) {}, false, false, false, false},
        // A side border in one row only also breaks the rows apart in strict mode.
        {"right border", [](TableBuilder& b) { b.Borders(1, 0, BCell::kRightBorder); }, true, true, true, false},
        {"bottom border", [](TableBuilder& b) { b.Borders(0, 1, BCell::kBottomBorder); }, true, false, true, true},
        {"shaded column", [](TableBuilder& b) { b.Shade(0, 0, 0xCCCCCC).Shade(1, 0, 0xCCCCCC); }, true, false, false,
         false},
        {"shaded row", [](TableBuilder& b) { b.Shade(0, 0, 0xCCCCCC).Shade(0, 1, 0xCCCCCC); }, false, false, true,
         false},
        {"top border of one column only", [](TableBuilder& b) { b.Borders(0, 0, BCell::kTopBorder); }, true, false,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder b(f, {0, 50, 100}, {20, 20});
        c.setUp(b);
        EXPECT_EQ(HasRuleBetweenColumns(b.Column(0), b.Column(1), true), c.columnsStrict);
        EXPECT_EQ(HasRuleBetweenColumns(b.Column(0), b.Column(1), false), c.columnsLoose);
        EXPECT_EQ(HasRuleBetweenRows(b.Row(0), b.Row(1), true, 0), c.rowsStrict);
        EXPECT_EQ(HasRuleBetweenRows(b.Row(0), b.Row(1), false, 0), c.rowsLoose);
    }
    ModelFactory f;
    TableBuilder b(f, {0, 50, 100}, {20, 20});
    b.Shade(0, 1, 0xCCCCCC);
    // Null stands for the outside of the table. A shaded cell at the edge differs from the outside
    // and counts as a rule in strict mode; the unshaded second row has nothing to set it apart.
    EXPECT_TRUE(HasRuleBetweenColumns(b.Column(1), nullptr, true));
    EXPECT_FALSE(HasRuleBetweenColumns(b.Column(1), nullptr, false));
    EXPECT_TRUE(HasRuleBetweenRows(nullptr, b.Row(0), true, 0));
    EXPECT_FALSE(HasRuleBetweenRows(nullptr, b.Row(1), true, 0));
}

} // namespace

namespace {

TEST(TableModel, CellQueries)
{
    ModelFactory f;
    f.DefaultFont();
    CEDOCFont* wide = f.Font(0.6f);
    TableBuilder b(f, {0, 100, 200}, {20, 20});
    BCell* cell = b.Cell(0, 0);
    EXPECT_FLOAT_EQ(cell->GetTextAngle(), 0);
    EXPECT_FLOAT_EQ(cell->GetFirstFontSize(), 0);
    CEDOCPhrase* second = f.Phrase(u"b", 40, 682, 12);
    CEDOCPhrase* first = f.Phrase(u"a", 10, 682);
    // Objects are added out of order on purpose: the phrase at 10 must end up ahead of the one at
    // 40.
    cell->AddObjectSorted(second);
    cell->AddObjectSorted(first);
    cell->AddObjectSorted(f.Phrase(u"c", 40, 682, 10, wide)); // equal left edges keep arrival order
    EXPECT_EQ(cell->objects.GetHead(), first);
    EXPECT_EQ(cell->objects.FindIndex(1)->element, second);
    EXPECT_FLOAT_EQ(cell->GetFirstFontSize(), 0.5f);
    EXPECT_FLOAT_EQ(cell->GetLastFontSize(), 0.6f);
    // The mean is taken over the phrase sizes, (10 + 12 + 10) / 3, while the first and last font
    // sizes come from the fonts, 0.5 and 0.6.
    EXPECT_FLOAT_EQ(b.Column(0)->GetMeanFontSize(), 32.0f / 3);
    EXPECT_TRUE(cell->HasLetters());
    EXPECT_FALSE(cell->HasFormField());
    // A partner that does not fit the given side is refused, and the link stays unset.
    EXPECT_FALSE(cell->SetMergePartner(b.Cell(0, 1), 2));
    EXPECT_EQ(cell->GetMergePartner(2), nullptr);

    second->angle = 90;
    // One upright phrase is enough to make the cell's angle 0; it becomes 90 only when all three
    // phrases are turned.
    EXPECT_FLOAT_EQ(cell->GetTextAngle(), 0);
    first->angle = 90;
    EXPECT_EQ(cell->objects.GetCount(), 3);
    static_cast<CEDOCPhrase*>(cell->objects.GetTail())->angle = 90;
    EXPECT_FLOAT_EQ(cell->GetTextAngle(), 90);
    b.Merge(0, 0, 2, 1).Text(1, 0, "d");
    EXPECT_EQ(CheckTable(b.Table(), ContentRule::Anywhere), "");
    EXPECT_FLOAT_EQ(cell->GetMergedTextAngle(), 0); // "d" stands upright

    // A raised footnote number in a cell is marked as in running text.
    CEDOCPhrase* word = f.Phrase(u"Total", 110, 682);
    // The number is 6 points high and stands at 688, 6 points above the bottom of "Total", and
    // starts one point after the word ends at 135.
    CEDOCPhrase* note = f.Phrase(u"1", 136, 688, 6);
    b.Add(0, 1, word).Add(0, 1, note);
    b.Table().RefreshLineProperties();
    EXPECT_TRUE(note->flags & CEDOCPhrase::kRaisedScript);
    EXPECT_FALSE(word->flags & CEDOCPhrase::kRaisedScript);
}

} // namespace
