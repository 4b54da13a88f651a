/*
 * Checks how a table is laid out from lines of text: where a column may be split, how its
 * alignment is scored, and how a table settles, is cut or is scored as a whole. Tests of the full
 * layout hand lines to the BTable constructor and compare the printed result. Tests of single
 * steps mostly use OneColumn, which stops at one column holding the lines, and call the split or
 * alignment methods on it. The SplitRecords they pass have one entry more than there are rows.
 * Letters of the sample text are five points wide, so positions follow from the strings.
 */
#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/tests/kit/ColumnarText.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/tests/kit/TableBuilder.h"
#include "engine/layout/tests/kit/TableChecker.h"
#include "engine/layout/tests/kit/TablePrinter.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using layout_test::ColumnAnchor;
using layout_test::ColumnarText;
using layout_test::ModelFactory;

// Joins the columns' alignment codes from left to right, as in "0,1,1". In the cases below 0 goes
// with left, 1 with right and 6 with centred text.
std::string Alignments(const BTable& table)
{
    std::string out;
    // GetNextValue moves the position on while it returns the column, so the loop has no step of
    // its own.
    for (ListPosition p = table.columns.GetHeadPosition(); p;) {
        if (!out.empty())
            out += ",";
        out += std::to_string(static_cast<const BColumn*>(table.columns.GetNextValue(p))->GetAlignment());
    }
    return out;
}

struct LayoutCase {
    const char* name;
    // An x and the side of the text that sits on it. With {250, 'R'} the five characters of
    // "1,200" run from 225 to 250.
    std::vector<ColumnAnchor> anchors;
    // One string per line of text, with | between fields. The fields go to the anchors in order,
    // and an empty field puts no text at its anchor.
    std::vector<std::string> rows;
    // The table as PrintTable writes it. A < marks a cell merged with the one on its left, which
    // may still print words of its own.
    std::string expected;
    std::string alignments;
};

// Runs the whole layout on each set of lines. The cases hold gaps that must part columns next to
// gaps that must not: the space inside "10 Feb" or "Cost of sales" stays within a cell, while a
// "$" standing as its own phrase gets a column.
TEST(TableLayoutTest, ColumnsFromLines)
{
    const std::vector<LayoutCase> cases = {
        {"labels and right-aligned amounts",
         {{50, 'L'}, {250, 'R'}, {350, 'R'}},
         {"Revenue|1,200|1,100", "Cost of sales|(800)|(750)", "Gross profit|400|350", "Other income|25|30"},
         "Revenue|1,200|1,100\nCost of sales|(800)|(750)\nGross profit|400|350\nOther income|25|30",
         "0,1,1"},
        {"centred column", {{50, 'L'}, {200, 'C'}}, {"Alpha|x", "Beta|yyyyyy", "Gamma|zzz", "Delta|ww"},
         "Alpha|x\nBeta|yyyyyy\nGamma|zzz\nDelta|ww", "0,6"},
        {"running text", {{50, 'L'}}, {"the quick brown fox jumps over the lazy dog", "and then some more words"},
         "the quick brown fox jumps over the lazy dog\nand then some more words", "0"},
        {"currency signs as phrases of their own",
         {{50, 'L'}, {200, 'L'}, {300, 'R'}},
         {"Cash|$|1,200", "Stock|$|300", "Debtors|$|45"},
         "Cash|$|1,200\nStock|$|300\nDebtors|$|45", "0,0,1"},
        {"uneven gaps and an empty cell",
         {{40, 'L'}, {120, 'L'}, {400, 'R'}},
         {"a1|b1|c1", "a2||cc2", "a3|b3|c333", "a4|b4|"},
         "a1|b1|c1\na2||cc2\na3|b3|c333\na4|b4|", "0,0,1"},
        {"one wide row spanning two columns",
         {{50, 'L'}, {150, 'L'}},
         {"Name|Value", "first|1", "a very long description here|", "second|2"},
         // The long row keeps both columns, merged, with its words on either side of the cut.
         "Name|Value\nfirst|1\na very|<long description here\nsecond|2", "0,0"},
        {"dates of one- and two-digit days",
         {{50, 'L'}, {150, 'L'}, {350, 'R'}},
         {"1 Feb|Opening balance|(265.71)", "4 Feb|CASH SANDSTONE|501.01", "7 Feb|CASH PIGMENT|(129.76)",
          "10 Feb|TRANSFER MINERAL|(139.42)", "12 Feb|DIRECT DEBIT|(824.21)", "14 Feb|CARD PAYMENT|450.39",
          "16 Feb|FASTER PAYMENT|(360.27)", "20 Sept|TRANSFER ANGLE|(34.63)", "28 Sept|Closing balance|(505.01)"},
         "1 Feb|Opening balance|(265.71)\n4 Feb|CASH SANDSTONE|501.01\n7 Feb|CASH PIGMENT|(129.76)\n"
         "10 Feb|TRANSFER MINERAL|(139.42)\n12 Feb|DIRECT DEBIT|(824.21)\n14 Feb|CARD PAYMENT|450.39\n"
         "16 Feb|FASTER PAYMENT|(360.27)\n20 Sept|TRANSFER ANGLE|(34.63)\n28 Sept|Closing balance|(505.01)",
         "0,0,1"},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        ColumnarText text(factory, c.anchors);
        text.Rows(c.rows);
        // The constructor runs the layout, so the table is complete here. The text and its factory
        // are declared first and therefore outlive the table.
        BTable table(text.Lines(), false, nullptr, false, 0, 0);
        EXPECT_EQ(layout_test::CheckTable(table, layout_test::ContentRule::Anywhere), "");
        EXPECT_EQ(layout_test::PrintTable(table), c.expected);
        EXPECT_EQ(Alignments(table), c.alignments);
        // One row for each line: the layout may merge cells across columns but must not join or
        // drop lines.
        EXPECT_EQ(table.GetRowCount(), static_cast<int>(c.rows.size()));
    }
}

// A table of one column holding the lines, as the layout starts out.
struct OneColumn {
    BTable table;
    BColumn* column = nullptr;

    // Builds by hand the state that exists before a split: BuildRows makes the rows, one cell per
    // row takes over the objects of its line, and the column gets the cells. The constructor of
    // BTable that takes lines is not used, since it would go on to split the column.
    explicit OneColumn(const CEDOCObList& lines)
    {
        table.BuildRows(lines);
        column = new BColumn();
        table.columns.AddTail(column);
        CEDOCObList all;
        ListPosition l = lines.GetHeadPosition();
        // Rows and lines are walked side by side, which relies on BuildRows keeping the order of
        // the lines. The loop ends with the shorter list.
        for (ListPosition r = table.rows.GetHeadPosition(); r && l;) {
            auto* row = static_cast<BRow*>(table.rows.GetNextValue(r));
            auto* line = static_cast<BHybridLine*>(lines.GetNextValue(l));
            auto* cell = new BCell();
            cell->SetRow(row);
            cell->SetColumn(column);
            column->AddCell(cell);
            cell->objects.AddTailList(line->objects);
            all.AddTailList(line->objects);
        }
        // The cells were added to the column only, so the rows' own lists are brought up to date
        // before the edges and the character width are measured.
        table.RebuildRowCells();
        column->FitEdgesToContent();
        table.MeasureCharWidth(all);
    }

    // The character width comes from the table's own text, so gaps are judged against the letters
    // in it. The shared row store is not set here; a test that wants one adds it to the result.
    ColumnLayoutContext Context(bool currency = false) const
    {
        ColumnLayoutContext context;
        context.charWidth = table.charWidth;
        context.currency = currency;
        return context;
    }
};

// Writes one character per row. The number of rows is passed in because the records hold an extra
// entry that must not be printed.
std::string SplitFlags(const SplitRecords& records, int rows)
{
    std::string flags;
    for (int i = 0; i < rows; ++i) {
        const SplitRowRecord& r = records[static_cast<size_t>(i)];
        // The split is asked about first: a row that splits has content on both sides too and
        // would otherwise show as '-'.
        flags += r.splitsHere ? 'S' : r.HasBothSides() ? '-' : '.';
    }
    return flags;
}

TEST(ColumnSplitTest, RowsSplitAtX)
{
    struct Case {
        const char* name;
        std::vector<ColumnAnchor> anchors;
        std::vector<std::string> rows;
        float x;
        // With this set, a "$" from 50 to 55 splits from "100" at 65 to 80, a gap of ten points,
        // but not from "100" at 58 to 73, where the gap is three.
        bool currency;
        // Per row: S splits, - both sides without a split, . one side only.
        std::string expected;
    };
    // The gap alone does not decide. "1,200" ends at 100 and "units" starts at 104, and every row
    // splits at 102 because the amounts end in line. "Tax" ends at 65 and "units" starts at 69,
    // the same four points, yet no row splits at 67. In the same way a 5 point word space does not
    // split even when it recurs in every row.
    const std::vector<Case> cases = {
        {"a wide gap in every row", {{50, 'L'}, {150, 'L'}}, {"one|1", "two|2", "three|3"}, 100, false, "SSS"},
        {"word spaces", {{50, 'L'}}, {"one two", "one two", "one two"}, 67.5f, false, "---"},
        {"a row with content on one side only", {{50, 'L'}, {150, 'L'}}, {"one|1", "two|", "three|3"}, 100, false,
         "S.S"},
        {"a lone narrow gap needs support", {{50, 'L'}, {62, 'L'}}, {"ab|cd", "ef gh ij kl", "mn op"}, 61, false,
         "---"},
        {"a narrow gap after right-aligned amounts", {{100, 'R'}, {104, 'L'}},
         {"1,200|units", "35|boxes", "4,000|crates", "7|bags"}, 102, false, "SSSS"},
        {"the same gap after a left-aligned word", {{50, 'L'}, {69, 'L'}}, {"Tax|units", "Fee|boxes", "Net|bags"}, 67,
         false, "---"},
        {"dot leader after the text", {{50, 'L'}, {88, 'L'}}, {"Intro|.....", "Intro|.....", "Intro|....."}, 76, false,
         "---"},
        {"currency signs before their amounts", {{50, 'L'}, {80, 'R'}}, {"$|100", "$|220", "$|330"}, 56, true,
         "SSS"},
        {"currency signs against their amounts", {{50, 'L'}, {73, 'R'}}, {"$|100", "$|220", "$|330"}, 56, true,
         "---"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        ColumnarText text(factory, c.anchors);
        text.Rows(c.rows);
        OneColumn one(text.Lines());
        SplitRecords records(c.rows.size() + 1);
        // The records are filled for this one x. Each case has its own records, so nothing carries
        // over from another.
        one.column->AnalyzeSplitRows(records, c.x, one.Context(c.currency));
        EXPECT_EQ(SplitFlags(records, static_cast<int>(c.rows.size())), c.expected);
    }
}

TEST(ColumnSplitTest, RecordsCross)
{
    // Row b's right object sits in row a's gap at x, and b's left object ends before a's
    // begins: the two rows' content crosses over at x.
    ModelFactory factory;
    // Row a holds 50 to 70 and 150 to 165, so its gap reaches from 70 to 150. Row b holds 20 to 25
    // and 72.5 to 82.5. At x 71 b's right object starts inside a's gap, and b's left object ends
    // at 25, before a begins at 50.
    CEDOCPhrase* aLeft = factory.Phrase(u"aaaa", 50, 100);
    CEDOCPhrase* aRight = factory.Phrase(u"zzz", 150, 100);
    CEDOCPhrase* bLeft = factory.Phrase(u"c", 20, 95);
    CEDOCPhrase* bRight = factory.Phrase(u"dd", 72.5f, 95);
    // The same place across as b's right object but 55 points lower than row b, so it shares no
    // height with row a.
    CEDOCPhrase* far = factory.Phrase(u"dd", 72.5f, 40);
    struct Case {
        const char* name;
        CEDOCConstruct *al, *ar, *bl, *br;
        bool expected;
    };
    // A missing right object of a or left object of b does not rule out a crossing, but a missing
    // left object of a does. Two cases swap objects between the rows, which turns the order round:
    // with a's left at 20 to 25, b's left at 50 to 70 no longer ends before it.
    const Case cases[] = {
        {"crossing", aLeft, aRight, bLeft, bRight, true},
        {"without a's right object", aLeft, nullptr, bLeft, bRight, true},
        {"without b's left object", aLeft, aRight, nullptr, bRight, true},
        {"b's right beyond a's right", aLeft, bRight, bLeft, aRight, false},
        {"b's left over a's left", bLeft, aRight, aLeft, bRight, false},
        {"no vertical overlap", aLeft, aRight, bLeft, far, false},
        {"a without a left object", nullptr, aRight, bLeft, bRight, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SplitRowRecord a, b;
        a.leftObject = c.al;
        a.rightObject = c.ar;
        b.leftObject = c.bl;
        b.rightObject = c.br;
        EXPECT_EQ(SplitRecordsCross(a, b, 71), c.expected);
    }
}

// "Alpha one" ends at 95 and the nearest amount starts at 135, a room of 40 points. The first
// amounts end at 150 and the nearest of the next column starts at 225, a room of 75, so 150 wins
// although every row would split at both places.
TEST(ColumnSplitTest, BestSplitAndEdgeMatches)
{
    ModelFactory factory;
    ColumnarText text(factory, {{50, 'L'}, {150, 'R'}, {250, 'R'}});
    text.Rows({"Alpha one|10|20", "Beta|300|4,000", "Gamma two|5|60"});
    OneColumn one(text.Lines());
    CEDOCObList sorted;
    // The candidates as the layout orders them: by right edge.
    for (ListPosition p = text.Phrases().GetHeadPosition(); p;) {
        CEDOCObject* phrase = text.Phrases().GetNextValue(p);
        ListPosition q = sorted.GetHeadPosition();
        // Moves past equal right edges as well, so phrases that end at the same x keep their order
        // in the text. Reaching the end of the list leaves q null and the phrase goes last.
        while (q && AsConstruct(sorted.GetAtValue(q))->right <= AsConstruct(phrase)->right)
            sorted.GetNext(q);
        if (q)
            sorted.InsertBefore(q, phrase);
        else
            sorted.AddTail(phrase);
    }
    SplitRecords records(4);
    CEDOCObList left, right;
    const float x = one.column->FindBestSplit(records, sorted, left, right, one.Context());
    // Every row splits at the right end of the amounts' first column; the winner is the one
    // that leaves the widest room before the right-hand content.
    EXPECT_FLOAT_EQ(x, 150);
    EXPECT_GT(left.GetCount(), 0);
    // Right edges at the column's own right edge are no candidates.
    EXPECT_EQ(right.GetCount(), 0);
    // The records are filled again for the winning x, so that the checks below speak of it
    // whatever the search left in them.
    one.column->AnalyzeSplitRows(records, x, one.Context());
    EXPECT_EQ(SplitFlags(records, 3), "SSS");
    // Three left objects end at 150; two right objects start at 240.
    EXPECT_EQ(one.column->CountEdgeMatches(0, records, 3, 0), 5);
    // The last argument is a count already reached elsewhere. The five matches here do not beat
    // nine, so nine comes back.
    EXPECT_EQ(one.column->CountEdgeMatches(0, records, 3, 9), 9);
}

// Counts the verdicts met during the sweeps, so that a test can tell whether its cases really
// covered each kind.
struct Verdicts {
    int accepted = 0, rejected = 0, pending = 0;
};

// Sweeps x over the column both ways, for several best counts so far, and expects every
// verdict made with `facts` to be the one a fresh analysis gives.
void ExpectFactsDecideAsFresh(const BColumn& column, int rows, const ColumnLayoutContext& context,
                              const SplitColumnFacts& facts, Verdicts& seen)
{
    // Without the shared row store and without facts, the second evaluation below has to read the
    // rows itself and can serve as the measure for the first.
    ColumnLayoutContext freshContext = context;
    freshContext.lines = nullptr;
    std::vector<float> xs;
    for (float x = column.GetLeft(); x <= column.GetRight(); x += 1.5f)
        xs.push_back(x);
    // A copy is needed, because inserting a vector's own range into itself would read through
    // iterators that the insertion may invalidate.
    const std::vector<float> ascending = xs;
    xs.insert(xs.end(), ascending.rbegin(), ascending.rend());
    for (float x : xs) {
        // The best count so far can make an evaluation give up early, so the same x is tried with
        // nothing to beat and with as much as every row.
        for (int best : {0, 1, 3, rows}) {
            SCOPED_TRACE(testing::Message() << "x " << x << ", best " << best);
            // Each evaluation gets its own records, so neither can lean on what the other wrote.
            SplitRecords records(static_cast<size_t>(rows) + 1), fresh(static_cast<size_t>(rows) + 1);
            int s1 = 0, u1 = 0, s2 = 0, u2 = 0;
            float w1 = 0, w2 = 0;
            bool abandoned1 = false, pending1 = false, abandoned2 = false, pending2 = false;
            const bool a1 = column.EvaluateSplit(x, records, context, best, s1, u1, w1, abandoned1, pending1, &facts);
            const bool a2 = column.EvaluateSplit(x, fresh, freshContext, best, s2, u2, w2, abandoned2, pending2);
            EXPECT_EQ(a1, a2);
            EXPECT_EQ(abandoned1, abandoned2);
            EXPECT_EQ(pending1, pending2);
            // The counts and the width are compared only for accepted splits. The width is
            // compared exactly, since both ways must do the same arithmetic.
            if (a1 && a2) {
                ++seen.accepted;
                EXPECT_EQ(s1, s2);
                EXPECT_EQ(u1, u2);
                EXPECT_EQ(w1, w2);
            } else if (pending2) {
                // Pending is looked at before abandoned, and an evaluation that was only abandoned
                // is not counted at all.
                ++seen.pending;
            } else if (!abandoned2) {
                ++seen.rejected;
            }
        }
    }
}

TEST(ColumnSplitTest, GatheredFactsDecideAsAFreshAnalysis)
{
    // One set of facts serves every x, in both directions, and the quick look at the sides of
    // x that settles most candidates: each verdict must be the one a fresh analysis gives.
    struct Case {
        const char* name;
        std::vector<ColumnAnchor> anchors;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"a table with a line across it",
         {{50, 'L'}, {120, 'L'}, {150, 'R'}, {250, 'R'}},
         {"Alpha One|Ab|10|20", "Beta|Abcdef||4,000", "||300|", "Gamma two|a|5|60",
          "a long line of words that runs across all the columns", "Delta|Abc De|1,000|7", "Epsilon Z||x|",
          "Zeta|B|2 000|1"}},
        {"one word a row", {{50, 'L'}}, {"a", "abcdef", "Abc", "abcdefghij", "ab"}},
        {"words on either side and one across",
         {{50, 'L'}, {150, 'R'}},
         {"abc|", "|defg", "Abcdefghijklmnopqrstuvwxyzabcdefghijklmnop|", "ab|", "|xyz"}},
        {"words on either side only", {{50, 'L'}, {150, 'R'}}, {"abc|", "|defg", "ab|", "|xyz"}},
        {"evenly spaced words in narrow columns",
         {{50, 'L'}, {62, 'L'}, {74, 'L'}, {86, 'L'}, {98, 'L'}, {110, 'L'}},
         {"a|b|c|d|e|f", "ab|c|d|ef|g|h", "a|bc|d|e|fg|h", "x|y|z|x|y|z"}},
        {"running text, word gaps only",
         {{50, 'L'}},
         {"the quick brown fox jumps", "over the lazy dog and", "Runs Off To The Hills", "then x y z"}},
        {"words in both columns",
         {{50, 'L'}, {160, 'L'}},
         {"the quick|brown fox", "over the lazy|Dog And", "runs|off to the", "a b c|d e f"}},
    };
    // Kept across the cases, since a single one need not meet every kind of verdict.
    Verdicts seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        ColumnarText text(factory, c.anchors);
        text.Rows(c.rows);
        OneColumn one(text.Lines());
        const ColumnLayoutContext context = one.Context();
        // Gathered once per column and then used for the whole sweep, so anything kept from one x
        // must not mislead the next, larger or smaller.
        const SplitColumnFacts facts = one.column->GatherSplitFacts(context);
        ExpectFactsDecideAsFresh(*one.column, one.table.GetRowCount(), context, facts, seen);
    }
    // The sweeps meet every kind of verdict.
    EXPECT_GT(seen.accepted, 0);
    EXPECT_GT(seen.rejected, 0);
    EXPECT_GT(seen.pending, 0);
}

TEST(ColumnSplitTest, RowRecordsSharedAcrossSplitsDecideAsFreshOnes)
{
    // The columns of one layout run share what each row says as a whole; after a split the
    // two columns must decide as if each had read its rows afresh, also where the split put
    // a row's objects in another order.
    for (const bool reorder : {false, true}) {
        SCOPED_TRACE(reorder ? "a row put in another order" : "rows kept in order");
        ModelFactory factory;
        ColumnarText text(factory, {{50, 'L'}, {120, 'R'}, {200, 'R'}});
        text.Rows({"Alpha one|10|1,200", "Beta|300|4,000", "Gamma two|5|60", "Delta|1,000|7"});
        OneColumn one(text.Lines());
        if (reorder) {
            // A dot at the cut, after the content right of it: it goes left.
            auto* cell = static_cast<BCell*>(one.column->cells.GetAt(one.column->cells.FindIndex(1)));
            // Appended behind "4,000", the dot is last in its row. Once it goes to the left
            // column, the row read across both columns has it before "4,000".
            cell->objects.AddTail(factory.Phrase(u".", 139.5f, 682, 1));
        }
        const int rows = one.table.GetRowCount();
        // One entry per row of the table, without the spare one that the split records have. The
        // context keeps only a pointer to it, so it must outlive the contexts copied from this
        // one.
        SplitRowLines lines(static_cast<size_t>(rows));
        ColumnLayoutContext context = one.Context();
        context.lines = &lines;
        // Gathered before the split, so that the shared row store is filled from the undivided
        // rows.
        const SplitColumnFacts facts = one.column->GatherSplitFacts(context);
        SplitRecords records(static_cast<size_t>(rows) + 1);
        // The new column holds what lies left of 140 and is handed back outside the table. The
        // test puts it in front and rebuilds the rows, since the split does neither.
        BColumn* added = one.column->SplitOffLeft(140, records, context, &facts);
        one.table.columns.AddHead(added);
        one.table.RebuildRowCells();
        // Row 1 is the one that got the dot. Its shared entry must lose its validity when the
        // split changes the order of the objects, and stay valid otherwise.
        EXPECT_EQ(lines[1].valid, !reorder);
        Verdicts seen;
        // A store that held the whole column's facts, and was read, takes each part's in turn.
        SplitColumnFacts reused = facts;
        for (const BColumn* column : {static_cast<const BColumn*>(added), static_cast<const BColumn*>(one.column)}) {
            const SplitColumnFacts shared = column->GatherSplitFacts(context);
            ColumnLayoutContext freshContext = context;
            // Gathering without the shared store gives the facts that both other ways have to
            // match.
            freshContext.lines = nullptr;
            const SplitColumnFacts fresh = column->GatherSplitFacts(freshContext);
            column->GatherSplitFacts(context, reused);
            ASSERT_EQ(reused.size(), fresh.size());
            for (int r = 0; r < rows; ++r) {
                const SplitRowLine& a = shared[static_cast<size_t>(r)].Line();
                const SplitRowLine& b = fresh[static_cast<size_t>(r)].Line();
                EXPECT_EQ(a.objects, b.objects) << "row " << r;
                EXPECT_EQ(a.letterSpaced, b.letterSpaced);
                EXPECT_EQ(a.allNumeric, b.allNumeric);
                // Compares the newly made facts and the refilled store with the fresh ones, field
                // by field.
                for (const SplitColumnFacts* other : {&shared, static_cast<const SplitColumnFacts*>(&reused)}) {
                    const SplitRowFacts& x = (*other)[static_cast<size_t>(r)];
                    const SplitRowFacts& y = fresh[static_cast<size_t>(r)];
                    EXPECT_EQ(x.cell, y.cell) << "row " << r;
                    EXPECT_EQ(x.objects, y.objects) << "row " << r;
                    EXPECT_EQ(x.amounts, y.amounts) << "row " << r;
                    EXPECT_EQ(x.leadersFrom, y.leadersFrom) << "row " << r;
                    EXPECT_EQ(x.leftFromHere, y.leftFromHere) << "row " << r;
                    EXPECT_EQ(x.rightUpToHere, y.rightUpToHere) << "row " << r;
                    EXPECT_EQ(x.hasNonAmount, y.hasNonAmount) << "row " << r;
                    EXPECT_EQ(x.nonAmountLeft, y.nonAmountLeft) << "row " << r;
                    EXPECT_EQ(x.objectCount, y.objectCount) << "row " << r;
                    // This value and the next are expected straight after gathering. On the second
                    // column the reused store has been through a whole sweep, so refilling has to
                    // put them back.
                    EXPECT_EQ(x.evenSpacing, -1) << "row " << r;
                    EXPECT_EQ(x.sides.leftIndex, -2) << "row " << r;
                }
            }
            ExpectFactsDecideAsFresh(*column, rows, context, shared, seen);
            ExpectFactsDecideAsFresh(*column, rows, context, reused, seen);
        }
        // At least one accepted split in the two columns means that counts and widths were
        // compared, and not only refusals.
        EXPECT_GT(seen.accepted, 0);
    }
}

// For n cells of which m agree, the worked scores below follow (n x 0.1 + m x 0.9 - 1) / (n - 1).
// With all three agreeing that is (0.3 + 2.7 - 1) / 2 = 1. One cell would divide by zero, and its
// score is 0.
TEST(TableLayoutTest, AlignmentScores)
{
    struct Case {
        const char* name;
        std::vector<ColumnAnchor> anchors;
        std::vector<std::string> rows;
        int alignment;
        float score;
    };
    // In the ragged case the left edges are 50, 70 and 90, the right edges 70, 80 and 95, and the
    // centres 60, 75 and 92.5, so no two cells agree in any way.
    const std::vector<Case> cases = {
        {"left", {{50, 'L'}}, {"a", "bbbb", "cc"}, 0, 1.0f},
        {"right", {{50, 'R'}}, {"a", "bbbb", "cc"}, 1, 1.0f},
        {"centre", {{50, 'C'}}, {"a", "bbbbb", "ccc"}, 6, 1.0f},
        {"one cell", {{50, 'L'}}, {"a"}, 0, 0.0f},
        // One cell of three agrees only with itself: (3 x 0.1 + 1 x 0.9 - 1) / 2.
        {"ragged", {{50, 'L'}, {70, 'L'}, {90, 'L'}}, {"abcd", "|xy", "||z"}, 0, 0.1f},
        // A lone cell first, then three that agree: (4 x 0.1 + 3 x 0.9 - 1) / 3.
        {"agreement after a lone cell", {{50, 'L'}, {70, 'L'}}, {"|xy", "abcd", "ef", "gh"}, 0, 0.7f},
        {"right edges agree after a lone cell", {{50, 'R'}, {90, 'R'}}, {"|xy", "abcd", "ef", "gh"}, 1, 0.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        ColumnarText text(factory, c.anchors);
        text.Rows(c.rows);
        OneColumn one(text.Lines());
        EXPECT_NEAR(one.column->MeasureAlignment(), c.score, 1e-5);
        // Read after measuring, because OneColumn itself does not ask for an alignment.
        EXPECT_EQ(one.column->GetAlignment(), c.alignment);
    }
}

TEST(TableLayoutTest, ScoresAndStatus)
{
    ModelFactory factory;
    ColumnarText single(factory, {{50, 'L'}, {150, 'R'}});
    // A single row gives nothing to compare from row to row: the score is 0 and the status differs
    // from that of the good table below.
    single.Rows({"Only|1"});
    BTable one(single.Lines(), false, nullptr, false, 0, 0);
    EXPECT_FLOAT_EQ(one.GetScore(), 0);
    EXPECT_EQ(one.GetStatus(), 2);

    ColumnarText grid(factory, {{50, 'L'}, {150, 'R'}});
    grid.Rows({"a|1", "b|22", "c|333"});
    // The fifth argument comes back as the table's kindHint.
    BTable table(grid.Lines(), true, nullptr, false, 3, 0);
    EXPECT_EQ(table.GetColumnCount(), 2);
    EXPECT_FLOAT_EQ(table.GetScore(), 1);
    EXPECT_EQ(table.GetStatus(), 0);
    EXPECT_EQ(table.kindHint, 3);
    // Computing the score again on the finished table gives the same value as the one the
    // constructor stored.
    EXPECT_FLOAT_EQ(table.ComputeScore(), 1);
    // Edges settle on the content.
    EXPECT_FLOAT_EQ(static_cast<BColumn*>(table.columns.GetHead())->GetLeft(), 50);
    EXPECT_FLOAT_EQ(static_cast<BColumn*>(table.columns.GetTail())->GetRight(), 150);

    // Without rows and columns the score must be 0 and not a division by nothing.
    BTable empty;
    EXPECT_FLOAT_EQ(empty.ComputeScore(), 0);
}

// The signs stand at x 50 in every row that has one. In the last case the middle row has a number
// at that x, so two signs out of three rows are not enough.
TEST(TableLayoutTest, StackedCurrencySigns)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"stacked", {"$ 1", "$ 22", "$ 333"}, true},
        {"only one", {"$ 1", "22", "333"}, false},
        {"sign over a number", {"$ 1", "2", "$ 3"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        ColumnarText text(factory, {{50, 'L'}});
        text.Rows(c.rows);
        OneColumn one(text.Lines());
        EXPECT_EQ(one.column->HasStackedCurrencySigns(), c.expected);
    }
}

// The middle column, 80 to 160, is empty in both rows. Settling removes it, and the cells on
// either side keep their text and order.
TEST(TableLayoutTest, SettleFoldsAnEmptyColumn)
{
    ModelFactory factory;
    layout_test::TableBuilder b(factory, {0, 80, 160, 240}, {20, 20});
    b.Texts({{"ab", "", "cd"}, {"ef", "", "gh"}});
    b.Table().SettleColumnEdges();
    EXPECT_EQ(b.Table().GetColumnCount(), 2);
    EXPECT_EQ(layout_test::CheckTable(b.Table()), "");
    EXPECT_EQ(layout_test::PrintTable(b.Table()), "ab|cd\nef|gh");
}

TEST(TableLayoutTest, RebuildAfterRowsGo)
{
    ModelFactory factory;
    ColumnarText text(factory, {{50, 'L'}, {150, 'R'}, {250, 'R'}});
    text.Rows({"a|1|2", "b|3|4", "c|5|6"});
    // This line starts at the first column's left edge but runs past 250, so it widens the table
    // until it is cut off.
    text.Text("a closing sentence of running text that spans the page", 50);
    BTable table(text.Lines(), false, nullptr, false, 0, 0);
    // Rows from index 3 on go, which leaves the three amount rows. The table's edges must then
    // shrink back to their content, 50 to 250.
    table.CutAt(3, nullptr, false, 0);
    EXPECT_EQ(layout_test::CheckTable(table, layout_test::ContentRule::Anywhere), "");
    EXPECT_EQ(layout_test::PrintTable(table), "a|1|2\nb|3|4\nc|5|6");
    EXPECT_FLOAT_EQ(table.left, 50);
    EXPECT_FLOAT_EQ(table.right, 250);
}

TEST(TableLayoutTest, UnderlinesGoToLeaders)
{
    ModelFactory factory;
    BHybridLine line;
    CEDOCPhrase* word = factory.Phrase(u"Total", 50, 100);
    // Starts just left of the word and lies under it. With the top set to 99 it is two points high
    // and ends below the word's own position at 100.
    CEDOCPhrase* rule = factory.Phrase(u"______", 48, 97, 10);
    rule->top = 99;
    line.AddObject(word);
    line.AddObject(rule);
    line.AddObject(factory.Phrase(u"12", 150, 100));
    CEDOCObList lines;
    // The list points to a line on the stack, so nothing may delete its elements.
    lines.AddTail(&line);
    BTable table(lines, false, nullptr, false, 0, 0);
    const auto* row = static_cast<const BRow*>(table.rows.GetHead());
    EXPECT_TRUE(row->leaders.Find(rule));
    // The constructor changes the line it was given as well as the new row: the underline leaves
    // the line's objects for its leaders, while the word stays where it was.
    EXPECT_TRUE(line.leaders.Find(rule));
    EXPECT_FALSE(line.objects.Find(rule));
    EXPECT_TRUE(line.objects.Find(word));
}

} // namespace
