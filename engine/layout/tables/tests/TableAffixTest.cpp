/*
 * Checks how amount cells are recognised and how signs and brackets are moved out of their phrases
 * into a cell's affix lists. The split tests build a small table, split one column and compare the
 * printed result, where | parts cells, a line break parts rows, braces hold an affix and < marks a
 * cell merged with the one on its left. Letters of the test phrases are 5 wide, which gives the
 * expected x positions.
 */
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/tests/kit/TableBuilder.h"
#include "engine/layout/tests/kit/TableChecker.h"
#include "engine/layout/tests/kit/TablePrinter.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <gtest/gtest.h>

using namespace layout_test;

namespace {

TEST(TableAffixes, LeadingAffixesAreSplitOffAmountCells)
{
    struct Case {
        const char* name;
        std::vector<std::string> cells; // column 1, one row each; words become phrases
        const char16_t* set1;
        const char16_t* set2;
        bool rowHeader;
        const char* after;
        bool first, second;
    } cases[] = {
        {"sign inside the phrase", {"$1,234"}, u"$", u"", true, "|{$}1,234", true, false},
        {"sign as its own phrase", {"$ 1,234"}, u"$", u"", true, "|{$}1,234", true, false},
        {"both sets in a row", {"$+12"}, u"$", u"+", true, "|{$}{+}12", true, true},
        {"no amount", {"$x"}, u"$", u"", true, "|$x", false, false},
        {"first cell of the row with row headers excluded", {"$12"}, u"$", u"", false, "|<$12", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder b(f, {0, 60, 150}, std::vector<float>(c.cells.size(), 20));
        for (size_t r = 0; r < c.cells.size(); ++r)
            b.Text(static_cast<int>(r), 1, c.cells[r]);
        if (!c.rowHeader) // the amount's chain starts at the row's first cell
            b.Merge(0, 0, 1, 2);
        BColumn* column = b.Column(1);
        // Asked while the cells are still untouched, so the answer has to predict the split: true
        // exactly when one of the two column flags ends up set.
        const bool has = column->HasAffix(true, c.set1, c.set2, c.rowHeader);
        EXPECT_EQ(has, c.first || c.second);
        column->SplitLeadingAffixes(c.set1, c.set2, c.rowHeader);
        EXPECT_EQ(CheckTable(b.Table(), ContentRule::Anywhere), "");
        EXPECT_EQ(PrintTable(b.Table()), c.after);
        EXPECT_EQ(column->hasLeadingAffix, c.first);
        EXPECT_EQ(column->hasSecondLeadingAffix, c.second);
        // The mark does not follow from the text alone: $12 stays whole and unmarked when its
        // chain starts the row and row headers are excluded.
        EXPECT_EQ(b.Cell(0, 1)->isAmount, c.first || c.second);
    }
}

TEST(TableAffixes, SplitPhrasesKeepTheirLetters)
{
    ModelFactory f;
    TableBuilder b(f, {0, 100}, {20, 20});
    CEDOCPhrase* amount = f.Phrase(u"$1,234", 10, 685);
    CEDOCPhrase* bracketed = f.Phrase(u"(1,234)", 10, 665);
    b.Add(0, 0, amount).Add(1, 0, bracketed);
    // Column 0 holds the first cell of each row, so row headers have to be included here for the
    // amounts to be split.
    b.Column(0)->SplitLeadingAffixes(u"$", u"", true);
    b.Column(0)->SplitTrailingAffixes(u")", true);
    EXPECT_EQ(CheckTable(b.Table()), "");
    EXPECT_EQ(PrintTable(b.Table()), "{$}1,234\n(1,234{)}");
    // The phrase passed in lives on as the value and the sign gets a phrase of its own: $ spans 10
    // to 15, the five letters of 1,234 span 15 to 40.
    EXPECT_FLOAT_EQ(amount->left, 15); // the first digit's left edge
    EXPECT_EQ(amount->letters.GetCount(), 5);
    auto* sign = static_cast<CEDOCPhrase*>(b.Cell(0, 0)->leadingAffixes.GetHead());
    EXPECT_FLOAT_EQ(sign->right, 15);
    EXPECT_EQ(sign->letters.GetCount(), 1);
    auto* close = static_cast<CEDOCPhrase*>(b.Cell(1, 0)->trailingAffixes.GetHead());
    // Seven letters from 10 end at 45, so the closing bracket takes 40 to 45 and the value is cut
    // back to 40.
    EXPECT_FLOAT_EQ(close->left, 40);
    EXPECT_FLOAT_EQ(bracketed->right, 40);
    EXPECT_EQ(b.Column(0)->hasTrailingAffix, 1);
    EXPECT_EQ(b.Cell(1, 0)->isAmount, 1);
    // A split must not hide an affix from this query: it still finds one that has moved to the
    // affix lists, a match in either set is enough, and the second set may be null.
    EXPECT_TRUE(b.Cell(0, 0)->StartsOrEndsWith(true, u"$", nullptr));
    EXPECT_TRUE(b.Cell(1, 0)->StartsOrEndsWith(false, u"x", u")"));
}

TEST(TableAffixes, TrailingAffixesGatherInTheChainsLastCell)
{
    ModelFactory f;
    TableBuilder b(f, {0, 50, 100}, {20});
    b.Texts({{"(12", ")"}}).Merge(0, 0, 1, 2);
    b.Column(1)->SplitTrailingAffixes(u")", true);
    EXPECT_EQ(CheckTable(b.Table(), ContentRule::Anywhere), "");
    EXPECT_EQ(PrintTable(b.Table()), "(12|<{)}");
}

TEST(TableAffixes, AmountCells)
{
    struct Case {
        std::string text;
        bool amount;
    } cases[] = {{"1,234", true},        {"\u2014", true}, {"$\u2014", true}, {"Apples", false},
                 {"\u2014\u2014", false}, {"(12.50)", true}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ModelFactory f;
        TableBuilder b(f, {0, 100}, {20});
        b.Text(0, 0, c.text);
        EXPECT_EQ(b.Cell(0, 0)->IsAmount(), c.amount);
    }
    ModelFactory f;
    TableBuilder b(f, {0, 100}, {20, 20});
    b.Texts({{"$x"}, {"$y"}});
    EXPECT_FALSE(b.Column(0)->HasAffix(true, u"$", u"", true)); // no amount cells at all
}

TEST(TableAffixes, ValueStartBeforeATrailingMark)
{
    // The expected number is the x where the value ends and its mark begins, or -1. For 12.5% the
    // phrase starts at 5 and four letters precede the mark, so 5 + 4 * 5 = 25. The length limits
    // count letters: 17 digits are one too many, and so are seven percent signs.
    struct Case {
        std::u16string text;
        float start;
    } cases[] = {
        {u"12.5%", 25},              // the right edge of the 5
        {u"(12)", 20},               // the closing bracket is the mark
        {u"%12", -1},                // no digit before the mark
        {u"12345678901234567%", -1}, // value longer than 16
        {u"12", -1},                 // no mark
        {u"12.5%%%%%%%", -1},        // mark longer than 6
        {u"ab1%", -1},               // more others than digits
    };
    for (const Case& c : cases) {
        // Narrowing letter by letter works because these texts are plain ASCII.
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        ModelFactory f;
        TableBuilder b(f, {0, 200}, {20});
        b.Add(0, 0, f.Phrase(c.text, 5, 685));
        EXPECT_FLOAT_EQ(b.Cell(0, 0)->GetValueStart(), c.start);
    }
}

} // namespace
