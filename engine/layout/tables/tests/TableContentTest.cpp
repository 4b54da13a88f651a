/*
 * Checks the questions that tables, columns, rows and cells answer about their content, such as
 * whether it is numeric, whether a grid is plain, or what kind of text a cell holds. The tests
 * fill a small grid through TableBuilder and query it directly, with no detection or row building
 * before. Case lists mostly pair one feature with the answer it should cause, so a failing trace
 * name points at the feature. The last test covers the underline tests and the left-edge ordering,
 * which work on phrases and images without a table.
 */
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/tables/TableContentTests.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/tests/kit/TableBuilder.h"
#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace layout_test;

namespace {

// A marker such as "1." at the start is accepted only with a word after it, so the row with an
// empty second cell fails. The last column may contain some letters: "12" and "x12" together are
// four digits out of five characters. A number in a middle column rules the layout out.
TEST(TableContent, NumericLayout)
{
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> rows;
        bool numeric;
    } cases[] = {
        {"marker, word, number", {{"1.", "Apples", "12"}}, true},
        {"marker answered by nothing", {{"1.", "", "12"}}, false},
        {"a number inside the row", {{"Apples", "7", "12"}}, false},
        {"words, then mostly digits", {{"Apples", "Pears", "12"}, {"Figs", "Plums", "x12"}}, true},
        {"a last column of words", {{"Apples", "Pears", "Figs"}}, false},
        {"a number that is no marker first", {{"50%", "Apples", "3"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder b(f, ColumnEdges(c.rows[0].size()), std::vector<float>(c.rows.size(), 20));
        b.Texts(c.rows);
        EXPECT_EQ(b.Table().DetectNumericLayout(), c.numeric);
    }
    // A table without columns has no numeric layout, unlike the plain grid test further down,
    // where an empty table passes.
    BTable empty;
    EXPECT_FALSE(empty.DetectNumericLayout());
}

// A word at the end does not stop a row from being numeric when a sign and a number come before
// it, but a word at the start does. Empty cells alone are not numeric.
TEST(TableContent, NumericRowsAndColumns)
{
    struct Case {
        std::vector<std::string> cells;
        bool row;
    } cases[] = {{{"$", "12", "Apples"}, true}, {{"Apples", "12"}, false}, {{"", ""}, false}, {{"1.5", "7"}, true}};
    for (const Case& c : cases) {
        // The trace reads the first two cells, so a case needs at least two.
        SCOPED_TRACE(c.cells[0] + "|" + c.cells[1]);
        ModelFactory f;
        TableBuilder b(f, ColumnEdges(c.cells.size()), {20});
        b.Texts({c.cells});
        EXPECT_EQ(b.Row(0)->IsNumeric(), c.row);
    }
    ModelFactory f;
    TableBuilder b(f, ColumnEdges(1), {20, 20, 20});
    b.Texts({{"Total"}, {"12"}, {"1,200"}});
    EXPECT_TRUE(b.Column(0)->IsNumeric());
    // The words are added to the cell that already holds "1,200". A heading over two numbers was
    // tolerated, but this second cell with words tips the column.
    b.Text(2, 0, "and more words");
    EXPECT_FALSE(b.Column(0)->IsNumeric());
}

// The base grid of words is plain, and a set-up adds what should make it stop being so: a merge, a
// rule, shading, numbers, a flag or a score with an alignment.
TEST(TableContent, PlainGrid)
{
    struct Case {
        const char* name;
        void (*setUp)(TableBuilder&);
        bool plain;
    } cases[] = {
        {"words in even rows", [](TableBuilder&) {}, true},
        {"a vertical merge", [](TableBuilder& b) { b.Merge(0, 0, 2, 1); }, false},
        {"a drawn rule between columns", [](TableBuilder& b) { b.Borders(1, 0, BCell::kRightBorder); }, false},
        {"a drawn rule under a row", [](TableBuilder& b) { b.Borders(0, 1, BCell::kBottomBorder); }, false},
        {"a shaded row", [](TableBuilder& b) { b.Shade(1, 0, 0xDDDDDD).Shade(1, 1, 0xDDDDDD); }, false},
        {"a numeric column",
         [](TableBuilder& b) {
             for (int r = 0; r < 3; ++r) {
                 // The word from the base grid has to go first, or the cell would hold both "red"
                 // and "1" and the column would not be purely numeric.
                 b.Cell(r, 1)->objects.RemoveAll();
                 b.Text(r, 1, std::to_string(r + 1));
             }
         },
         false},
        {"covers its segment", [](TableBuilder& b) { b.Table().coversSegment = 1; }, false},
        {"good score, right-aligned column",
         [](TableBuilder& b) {
             // Score and alignment are set together, as the case is about their combination.
             b.Table().score = 0.5f;
             b.Column(1)->alignment = BCell::kAlignRight;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder b(f, ColumnEdges(2), {20, 20, 20});
        b.Texts({{"Apples", "red"}, {"Pears", "green"}, {"Plums", "blue"}});
        c.setUp(b);
        EXPECT_EQ(b.Table().IsPlainGrid(), c.plain);
    }
    ModelFactory f;
    TableBuilder b(f, ColumnEdges(2), {20, 20});
    b.Texts({{"Apples", "red"}});
    // Bottoms 682, 682, 684, 684: what survives the outlier pass still scatters by 1 in 20.
    for (float x : {10.0f, 30.0f})
        b.Add(1, 0, f.Phrase(u"ab", x, 662));
    for (float x : {90.0f, 110.0f})
        b.Add(1, 1, f.Phrase(u"cd", x, 664));
    // Two phrases stand at 662 and two at 664; the mean is 663 and each lies 1 away from it, which
    // gives a deviation of 1.
    EXPECT_NEAR(b.Row(1)->GetSpacingDeviation(), 1.0f, 1e-4);
    EXPECT_FALSE(b.Table().HasRegularRowSpacing());
    EXPECT_FALSE(b.Table().IsPlainGrid());
    // With no rows there is nothing irregular, so both questions are answered with yes.
    BTable none;
    EXPECT_TRUE(none.HasRegularRowSpacing());
    EXPECT_TRUE(none.IsPlainGrid());
}

// The three answers are independent. A sign with an amount is no single symbol but still has a
// currency phrase, "A1" is none of the three, and the euro sign counts as one symbol although it
// takes three bytes in UTF-8.
TEST(TableContent, CellKinds)
{
    struct Case {
        std::vector<std::string> words;
        bool singleSymbol, wordCell, currencyPhrase;
    } cases[] = {
        {{"$"}, true, false, true},     {{"$", "12"}, false, false, true}, {{"Apples"}, false, true, false},
        {{"A1"}, false, false, false}, {{"\u20AC"}, true, false, true},  {{}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.empty() ? "(empty)" : c.words[0]);
        ModelFactory f;
        TableBuilder b(f, ColumnEdges(1), {20});
        for (const auto& word : c.words)
            b.Text(0, 0, word);
        EXPECT_EQ(b.Cell(0, 0)->IsSingleSymbol(), c.singleSymbol);
        EXPECT_EQ(b.Cell(0, 0)->IsWordCell(), c.wordCell);
        EXPECT_EQ(b.Cell(0, 0)->HasCurrencyPhrase(), c.currencyPhrase);
    }
}

// The third cell stays empty, so the last cell is the last one with content, here the second. Its
// start matches 82.5 within a small tolerance, while 84 is already too far off.
TEST(TableContent, RowQueries)
{
    ModelFactory f;
    TableBuilder b(f, ColumnEdges(3), {20});
    b.Text(0, 0, "Name").Text(0, 1, "x");
    b.Add(0, 1, f.Phrase(u"Big", 100, 682, 14));
    EXPECT_FLOAT_EQ(b.Row(0)->GetMaxFontSize(), 14);
    // "Name" dominates although "Big" is set larger, so size alone does not decide.
    EXPECT_TRUE(b.Row(0)->GetDominantPhrase()->text == "Name");
    EXPECT_TRUE(b.Row(0)->LastCellStartsAt(82.5f));
    EXPECT_FALSE(b.Row(0)->LastCellStartsAt(84));
    TableBuilder empty(f, ColumnEdges(2), {20});
    // A row without content has no last cell, and even position 0 does not match.
    EXPECT_FALSE(empty.Row(0)->LastCellStartsAt(0));
}

// The word spans 100 to 150, so its centre is at 125. The underline from 90 to 140 covers that
// point and the one from 90 to 110 does not; "_a_" covers it but contains a letter.
TEST(TableContent, UnderlinesAndOrdering)
{
    ModelFactory f;
    CEDOCPhrase* word = f.PhraseIn(u"Total", CEDOCRect(100, 20, 150, 10));
    CEDOCPhrase* under = f.PhraseIn(u"____", CEDOCRect(90, 9, 140, 5));
    CEDOCPhrase* shortUnder = f.PhraseIn(u"__", CEDOCRect(90, 9, 110, 5));
    CEDOCPhrase* mixed = f.PhraseIn(u"_a_", CEDOCRect(90, 9, 160, 5));
    CEDOCImage* image = f.Image(CEDOCRect(200, 20, 220, 10));
    CEDOCObList above;
    // The list holds the underline itself as well as the word; that must not keep it from being
    // recognised as the word's underline.
    above.AddTail(under);
    above.AddTail(word);
    EXPECT_TRUE(SpansCentreBelow(under, word));
    EXPECT_FALSE(SpansCentreBelow(shortUnder, word));
    EXPECT_FALSE(SpansCentreBelow(word, under)); // not above
    EXPECT_TRUE(IsUnderlineOfList(under, above));
    EXPECT_FALSE(IsUnderlineOfList(mixed, above));
    EXPECT_FALSE(IsUnderlineOfList(shortUnder, above));
    CEDOCObList images;
    images.AddTail(image);
    // An image can be underlined too: 195 to 225 covers its centre at 210.
    EXPECT_TRUE(IsUnderlineOfList(f.PhraseIn(u"_", CEDOCRect(195, 9, 225, 5)), images));
    CEDOCPhrase empty(*word);
    empty.text = u"";
    // A phrase without text has no character other than an underscore, so it passes.
    EXPECT_TRUE(IsUnderscorePhrase(empty));

    CEDOCObject* objects[] = {image, word, under};
    // The C library's qsort hands the comparison pointers to the array elements, so CompareLeft
    // receives the address of an object pointer, not the pointer itself. The lefts 90, 100 and 200
    // put the underline first and the image last.
    std::qsort(objects, 3, sizeof(CEDOCObject*), CompareLeft);
    EXPECT_EQ(objects[0], under);
    EXPECT_EQ(objects[2], image);
    EXPECT_EQ(CompareLeft(&objects[0], &objects[0]), 0);
}

} // namespace
