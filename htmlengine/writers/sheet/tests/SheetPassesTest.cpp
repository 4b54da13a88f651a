/*
 * Tests the passes that tidy a page's text items before they become sheet cells. The items form a
 * linked chain, and each pass works on it in place: it changes row numbers, row keys and columns,
 * joins texts, or clears an item's live flag. The tests give the items the numbers a layout would
 * have set, run one pass and read the chain back. The dollar sign pass has two directions, chosen
 * by its second argument: true detaches signs from the amounts they precede, false puts them back.
 */
#include "htmlengine/writers/sheet/SheetPasses.h"

#include "htmlengine/writers/layout/tests/TextPageFixture.h"
#include "htmlengine/writers/sheet/CellFormats.h"

#include <gtest/gtest.h>

namespace glean {
namespace {

using testing::MakeTextPage;
using testing::TextRun;

// Sets the rows (and row keys and columns) the layout would have given the items.
void Number(const std::vector<CTextItem*>& items, const std::vector<std::array<int32_t, 3>>& rowKeyColumn)
{
    // Each triple is row number, row key and column, in the order the items were given to
    // MakeTextPage. There must be at least one triple per item.
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i]->rowNumber = rowKeyColumn[i][0];
        items[i]->rowKey = rowKeyColumn[i][1];
        items[i]->columnNumber = rowKeyColumn[i][2];
    }
}

// Row numbers of the live items in chain order. Removed items leave no entry, and equal neighbours
// stand for items sharing a row.
std::vector<int32_t> Rows(const CTextPage& page)
{
    std::vector<int32_t> rows;
    for (const CTextItem* p = page.firstItem; p; p = p->next)
        if (p->live) rows.push_back(p->rowNumber);
    return rows;
}

TEST(SheetPassesTest, DollarSignsApartFromTheirAmounts)
{
    struct Case {
        const char* name;
        std::u16string sign;
        std::u16string amount;
        bool any;
        bool detached;
    };
    // A sign is detached when nothing but dots and blanks stands before it and an amount follows.
    // The last argument of the pass drops the demand for an amount, so even the sign before Total
    // goes; other text in front, as in US$, keeps the sign where it is.
    for (const Case& c : {Case{"leader dots", u". . . $", u"1,234", false, true}, {"bare sign", u"$", u"12.50", false, true},
                          {"before a word", u"$", u"Total", false, false},
                          {"before a word, any", u"$", u"Total", true, true},
                          {"text before the sign", u"US$", u"12", false, false}}) {
        SCOPED_TRACE(c.name);
        std::vector<CTextItem*> items;
        auto page = MakeTextPage({{c.sign, 10, 40, 100}, {c.amount, 42, 70, 100}}, &items);
        EXPECT_EQ(DollarSignPass(page->firstItem, true, c.any), c.detached ? 1 : 0);
        // A detached sign is no longer live, and the mark on the following item records that one
        // belongs there.
        EXPECT_EQ(items[0]->live == 0, c.detached);
        EXPECT_EQ(items[1]->dollarMark == 1, c.detached);
        if (!c.detached) continue;
        // The block chain holds the amount alone; the sign comes back in front of it.
        CTextItem* block = items[1];
        page->firstItem = items[0];
        // The second argument is now false, so the pass works the other way: it finds the marked
        // item and gives it its sign back.
        EXPECT_EQ(DollarSignPass(block, false, false), 1);
        const std::u16string text = block->Text();
        EXPECT_EQ(text.substr(0, 1), u"$");
        EXPECT_NE(text.find(c.amount), std::u16string::npos);
        // The amount started at 42 and the sign lies to the left of it, so the joined box must
        // reach further left.
        EXPECT_LT(block->left, 42.0f);
        // Only the cases with a real amount can yield a currency format; Total remains a word even
        // with its sign back.
        if (!c.any) {
            std::u16string copy = text;
            EXPECT_EQ(ChooseNumberFormat(copy, u"").substr(0, 1), "$");
        }
    }
}

TEST(SheetPassesTest, AttachJoinsASignStillBeforeItsAmount)
{
    std::vector<CTextItem*> items;
    auto page = MakeTextPage({{u"Cash", 10, 30, 100}, {u". . $", 40, 60, 100}, {u"1,234", 62, 90, 100}}, &items);
    // No detaching pass has run, so the sign is still live in the chain. It is the sign's item
    // that survives and takes in the amount, which leaves the chain; the leader dots no longer
    // stand in front.
    EXPECT_EQ(DollarSignPass(page->firstItem, false, false), 1);
    ASSERT_EQ(page->firstItem->next, items[1]);
    EXPECT_EQ(items[1]->next, nullptr);
    std::u16string text = items[1]->Text();
    EXPECT_EQ(text.substr(0, 1), u"$");
    EXPECT_NE(text.find(u"1,234"), std::u16string::npos);
}

TEST(SheetPassesTest, RowPasses)
{
    {
        SCOPED_TRACE("a row of hyphens disappears");
        std::vector<CTextItem*> items;
        auto page = MakeTextPage({{u"a", 10, 20, 100}, {u"b", 10, 20, 110}, {u"-----", 10, 60, 120}, {u"__", 70, 80, 120},
                                  {u"d", 10, 20, 130}, {u"e", 30, 40, 130}},
                                 &items);
        // Both items of row 3 consist of rule characters, so the whole row goes and the old row 4
        // closes the gap as row 3.
        Number(items, {{{1, 100, 1}}, {{2, 110, 1}}, {{3, 120, 1}}, {{3, 120, 2}}, {{4, 130, 1}}, {{4, 130, 2}}});
        RemoveSeparatorRows(page->firstItem);
        EXPECT_EQ(Rows(*page), (std::vector<int32_t>{1, 2, 3, 3}));
        EXPECT_EQ(items[2]->live, 0);
    }
    {
        SCOPED_TRACE("a rule as the last row");
        std::vector<CTextItem*> items;
        // No later row follows here whose start could show that the rule has ended, so the pass
        // must also handle the end of the chain.
        auto page = MakeTextPage({{u"a", 10, 20, 100}, {u"...", 10, 20, 110}}, &items);
        Number(items, {{{1, 100, 1}}, {{2, 110, 1}}});
        RemoveSeparatorRows(page->firstItem);
        EXPECT_EQ(Rows(*page), (std::vector<int32_t>{1}));
    }
    {
        SCOPED_TRACE("rows never go backwards");
        std::vector<CTextItem*> items;
        auto page = MakeTextPage({{u"a", 10, 20, 100}, {u"b", 10, 20, 110}, {u"c", 10, 20, 120}, {u"d", 10, 20, 130}}, &items);
        // The third item falls back from 2 to 1 and is moved to 3, one past the row before it. The
        // fourth already has 3 and keeps it, so the two end up in one row.
        Number(items, {{{1, 0, 1}}, {{2, 0, 1}}, {{1, 0, 1}}, {{3, 0, 1}}});
        MakeRowsMonotone(page->firstItem);
        EXPECT_EQ(Rows(*page), (std::vector<int32_t>{1, 2, 3, 3}));
    }
}

TEST(SheetPassesTest, CloseRowsJoin)
{
    struct Case {
        const char* name;
        int32_t rise;          // row key of the third row above the second's 100
        float thirdLeft;       // the third row's item starts here (the second's spans 10 to 50)
        int32_t firstRowKey;   // the first row's key
        std::vector<int32_t> rows;
    };
    const Case cases[] = {
        {"close and apart: joins", 4, 60, 80, {1, 2, 2}},
        {"six points lower: a row of its own", 6, 60, 80, {1, 2, 3}},
        {"overlapping: a row of its own", 4, 40, 80, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CTextItem*> items;
        // The head row keeps the pair under test away from the start of the chain, where no join
        // takes place. The third item's own position stays at 104 in all three cases.
        auto page = MakeTextPage({{u"head", 10, 50, 80}, {u"left", 10, 50, 100}, {u"right", c.thirdLeft, c.thirdLeft + 30, 104}},
                                 &items);
        // Only the row key follows the rise, so a rise of 6 gives 106 against 100 and shows that
        // the pass measures distance by key and not by the item's position.
        Number(items, {{{1, c.firstRowKey, 1}}, {{2, 100, 1}}, {{3, 100 + c.rise, 1}}});
        MergeCloseRows(page->firstItem, false);
        EXPECT_EQ(Rows(*page), c.rows);
        if (c.rows.back() == 2) {
            EXPECT_EQ(items[2]->rowKey, 100);
            EXPECT_EQ(items[2]->columnNumber, 2); // columns of the joined row increase
        }
    }
    // The first row of the chain never takes in the next one.
    std::vector<CTextItem*> items;
    // The same pair that joins above, 4 apart and not overlapping, but now with no row before it.
    auto page = MakeTextPage({{u"left", 10, 50, 100}, {u"right", 60, 90, 104}}, &items);
    Number(items, {{{1, 100, 1}}, {{2, 104, 2}}});
    MergeCloseRows(page->firstItem, false);
    EXPECT_EQ(Rows(*page), (std::vector<int32_t>{1, 2}));
}

TEST(SheetPassesTest, OverlappingColumnsAreRedealt)
{
    std::vector<CTextItem*> items;
    auto page = MakeTextPage({{u"a", 10, 30, 100}, {u"b", 50, 80, 100}, {u"c", 55, 70, 110}, {u"d", 60, 90, 120}}, &items);
    // As numbered, column 1 reaches from 10 to 70 because of c, and column 2 from 50 to 90, so
    // they overlap. Only c has to move: it lies under b, from 55 to 70 against 50 to 80, and goes
    // to column 2.
    Number(items, {{{1, 100, 1}}, {{1, 100, 2}}, {{2, 110, 1}}, {{3, 120, 2}}});
    RepairColumnBoundaries(page->firstItem);
    EXPECT_EQ(items[0]->columnNumber, 1);
    EXPECT_EQ(items[1]->columnNumber, 2);
    EXPECT_EQ(items[2]->columnNumber, 2);
    EXPECT_EQ(items[3]->columnNumber, 2);
}

} // namespace
} // namespace glean
