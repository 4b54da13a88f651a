/*
 * Checks how a table made from all the lines of a text decides which rows really belong to it. The
 * text is laid out by ColumnarText at given column anchors, its lines go into a BTable, and
 * DetectInSegment or one of the splitting steps cuts the table; the number of rows left is
 * compared with the expected one. Where drawn rules matter, they are placed from the content edges
 * of the built rows, after the table is made and before detection runs. Column patterns, font
 * comparison, rule tests, financial headers and repeated headers are also tested on their own.
 */
#include "engine/layout/configuration/KeywordConfig.h"
#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/tables/BTableGrid.h"
#include "engine/layout/tables/TablePatterns.h"
#include "engine/layout/tests/kit/ColumnarText.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/tests/kit/TableChecker.h"
#include "engine/layout/tests/kit/TablePrinter.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using layout_test::ColumnAnchor;
using layout_test::ColumnarText;
using layout_test::ModelFactory;

// A row of input text. The zeros for gap and size are passed on as they are, so the cases name
// just what differs from an ordinary row.
struct RowInput {
    std::string cells;  // "|"-separated
    float gapAbove = 0;
    float size = 0;
    bool bold = false;
    // Zero or more selects free text, and cells is then one run of text that is not split at bars.
    float textLeft = -1;  // free text at this x instead of cells
};

std::vector<std::string> SplitCells(const std::string& row)
{
    // Starting with one empty cell keeps empty fields at both ends: "||" gives three empty cells,
    // and "|2019|2020" gives an empty first cell before the two years.
    std::vector<std::string> cells(1);
    for (char c : row) {
        if (c == '|')
            cells.emplace_back();
        else
            cells.back() += c;
    }
    return cells;
}

// Adds the rows to the text in order, as free text or as cells.
void AddRows(ModelFactory& factory, ColumnarText& text, const std::vector<RowInput>& rows)
{
    CEDOCFont* bold = nullptr;
    for (const RowInput& row : rows) {
        CEDOCFont* font = nullptr;
        if (row.bold) {
            // The bold font is made at the first bold row and shared by the later ones, so all
            // bold rows of a case carry the same font object.
            if (!bold) {
                factory.DefaultFont();
                bold = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, CEDOCFont::kBold, "Bold");
            }
            font = bold;
        }
        if (row.textLeft >= 0)
            text.Text(row.cells, row.textLeft, row.gapAbove, row.size, font);
        else
            text.Row(SplitCells(row.cells), row.gapAbove, row.size, font);
    }
}

// A configuration file written for the test and loaded into a configuration of its own.
struct TestConfig {
    std::filesystem::path path;
    KeywordConfig config;

    explicit TestConfig(const std::string& xml)
    {
        // The process id keeps test processes running side by side from using the same file. Two
        // objects alive in one process would share a path, so a test should hold one at a time.
        path = std::filesystem::temp_directory_path() / ("detect-" + std::to_string(::getpid()) + ".xml");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before Load reads it.
        std::ofstream(path) << xml;
        EXPECT_TRUE(config.Load(path.string().c_str()));
    }
    ~TestConfig() { std::filesystem::remove(path); }
};

const std::vector<ColumnAnchor> kThree = {{50, 'L'}, {250, 'R'}, {350, 'R'}};
const std::vector<ColumnAnchor> kFour = {{50, 'L'}, {150, 'L'}, {250, 'R'}, {350, 'R'}};

// Works on one pattern and moves the arguments across its limits one at a time.
TEST(TableDetectionTest, ColumnPatternOperations)
{
    // Core 2..3, may start from 2, spans 1..4, may end up to 5.
    const BColumnPattern p(2, 3, 2, 1, 4, 5, 3);
    // The comparison is with the core 2..3, not the span 1..4: a range from 4 lies after it (-1),
    // one ending at 1 lies before it (1), and 3..9 shares index 3 (0).
    EXPECT_EQ(p.CompareSpan(4, 6), -1);
    EXPECT_EQ(p.CompareSpan(0, 1), 1);
    EXPECT_EQ(p.CompareSpan(3, 9), 0);
    // The accepted values sit on the limits: floor 1 equals the span's first index, start 2 the
    // floor, end 5 the ceiling, and ceiling 4 the span's last index. The four calls below step
    // over one limit each.
    EXPECT_TRUE(p.Accepts(1, 2, 5, 4));
    EXPECT_FALSE(p.Accepts(2, 2, 5, 4));  // floor above the span's first index
    EXPECT_FALSE(p.Accepts(1, 1, 5, 4));  // starts below the floor
    EXPECT_FALSE(p.Accepts(1, 2, 6, 4));  // ends beyond the ceiling
    EXPECT_FALSE(p.Accepts(1, 2, 5, 3));  // ceiling below the span's last index
    int first = 1, last = 5, floor = 1, spanFirst = 2, spanLast = 3, ceiling = 6;
    // The core and the outer limits shrink to what both sides allow, while the span grows to cover
    // both. The core 1..5 with 2..3 gives 2..3, floor 1 with 2 gives 2, the span 2..3 with 1..4
    // gives 1..4, and ceiling 6 with 5 gives 5.
    p.NarrowSpan(first, last, floor, spanFirst, spanLast, ceiling);
    EXPECT_EQ((std::vector<int>{first, last, floor, spanFirst, spanLast, ceiling}),
              (std::vector<int>{2, 3, 2, 1, 4, 5}));
    // In p the floor 2 lies above the span's first index 1, and neither index is a start. The
    // pattern on the next line has its floor at 1 and its span from 2, and there index 1 is one.
    EXPECT_TRUE(p.IsStartIndex(1) == false && p.IsStartIndex(2) == false);
    EXPECT_TRUE(BColumnPattern(2, 3, 1, 2, 4, 5, 1).IsStartIndex(1));
    EXPECT_TRUE(p.IsEndIndex(5));
    EXPECT_TRUE(p.IsCoreIndex(3));
    EXPECT_FALSE(p.IsCoreIndex(4));
}

// Size is compared first and weight only between equal sizes: a plain 12 ranks above a bold 10,
// but a plain 10 below a bold 10.
TEST(TableDetectionTest, CompareFontWeight)
{
    ModelFactory factory;
    CEDOCFont* plain = factory.DefaultFont();
    CEDOCFont* bold = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, CEDOCFont::kBold);
    const struct {
        float sizeA;
        CEDOCFont* fontA;
        float sizeB;
        CEDOCFont* fontB;
        int expected;
    } cases[] = {
        {10, plain, 12, plain, -1}, {12, plain, 10, bold, 1}, {10, plain, 10, bold, -1},
        {10, bold, 10, plain, 1},   {10, bold, 10, bold, 0},  {10, plain, 10, plain, 0},
    };
    for (const auto& c : cases) {
        // The loop variable is a reference into the array, so the difference of addresses is the
        // index of the case.
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        const CEDOCPhrase* a = factory.Phrase(u"a", 0, 0, c.sizeA, c.fontA);
        const CEDOCPhrase* b = factory.Phrase(u"b", 0, 0, c.sizeB, c.fontB);
        EXPECT_EQ(CompareFontWeight(a, b), c.expected);
    }
}

// The two rule tests take neighbouring rows and a list of drawn objects. The gap between the rows
// runs from 690 down to 686.
TEST(TableDetectionTest, RulesAndRowHeaders)
{
    ModelFactory factory;
    ColumnarText text(factory, kThree);
    // Content of row 0 spans 690..700, of row 1 676..686.
    text.Rows({"a|1|2", "b|3|4", "c|5|6"});
    BTable table(text.Lines(), false, nullptr, false, 0, 0);
    const BRow* row0 = static_cast<BRow*>(table.rows.GetHead());
    const BRow* row1 = static_cast<BRow*>(table.rows.FindIndex(1)->element);
    struct Case {
        const char* name;
        std::vector<CEDOCObject*> objects;
        bool across;
        bool inGap;
    };
    // Runs from 705 to 670 and so passes both rows, whose content lies between 700 and 676.
    CEDOCObject* crossing = factory.Rule(200, 705, 200, 670);
    // A vertical line has to pass both rows within the table's width: the one at x 20 is outside,
    // and the one ending at 689 stops in the gap. A horizontal rule at 688 counts when it runs
    // along the table, from 40 to 360, but not from 100 to 200. With the crossing line listed
    // before a full rule, the rule in the gap is not reported.
    const std::vector<Case> cases = {
        {"nothing", {}, false, false},
        {"a line down across the gap", {crossing}, true, false},
        {"a line down outside the table", {factory.Rule(20, 705, 20, 670)}, false, false},
        {"a line down that stops short", {factory.Rule(200, 705, 200, 689)}, false, false},
        {"a rule along the gap", {factory.Rule(40, 688, 360, 688, 0.5f)}, false, true},
        {"a short rule in the gap", {factory.Rule(100, 688, 200, 688, 0.5f)}, false, false},
        {"a crossing line before a rule", {crossing, factory.Rule(40, 688, 360, 688, 0.5f)}, true, false},
        {"a box whose top edge lies in the gap", {factory.Box(CEDOCRect(40, 688, 360, 650), true)}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEDOCObList list;
        for (CEDOCObject* object : c.objects)
            list.AddTail(object);
        EXPECT_EQ(table.HasVerticalRuleAcross(row0, row1, &list), c.across);
        EXPECT_EQ(table.HasRuleInGap(row0, row1, &list), c.inGap);
    }
    // A missing list is treated like an empty one.
    EXPECT_FALSE(table.HasVerticalRuleAcross(row0, row1, nullptr));
    EXPECT_FALSE(table.HasRowHeaderColumnBelow(0));
    EXPECT_FALSE(table.HasRowHeaderColumnBelow(1));

    // Headings over the value columns only, then rows with a row-header cell left of them.
    ColumnarText headed(factory, kThree);
    // The leading bar leaves the first cell of the heading row empty, while the rows below have a
    // label there. That difference makes the first column a row-header column; the table above has
    // text in all its cells and none is found.
    headed.Rows({"|2019|2020", "Revenue|1|2", "Cost|3|4"});
    BTable withHeaders(headed.Lines(), false, nullptr, false, 0, 0);
    EXPECT_TRUE(withHeaders.HasRowHeaderColumnBelow(1));
}

struct WalkCase {
    const char* name;
    std::vector<ColumnAnchor> anchors;
    std::vector<RowInput> rows;
    // Rows left in the table when detection is done.
    int kept;
    // On unless a case turns it off. Such a case repeats the rows of the one before it, so the two
    // counts show what the switch changes. The financial header test shares this struct but does
    // not read the field.
    bool linesAroundTablesStayOut = true;
};


// Runs the full detection without drawn rules or configured headers, so spacing, fonts and the
// position of the words alone decide where the table ends.
TEST(TableDetectionTest, DetectionWalks)
{
    // In the two cases with a larger heading after a gap, the limit is 30, three times size 10. A
    // gap of 40 exceeds it and cuts above "Notes", leaving 3 rows; a gap of exactly 30 does not,
    // and all 6 stay. The blank row in the last case neither ends the walk nor drops out, so it is
    // part of the count of 4.
    const std::vector<WalkCase> cases = {
        {"every row passes",
         kThree,
         {{"Revenue|1,200|1,100"}, {"Cost of sales|(800)|(750)"}, {"Gross profit|400|350"}, {"Other income|25|30"},
          {"Expenses|(100)|(90)"}, {"Net profit|325|290"}},
         6},
        {"running text under the table",
         kThree,
         {{"Revenue|1,200|1,100"}, {"Cost of sales|(800)|(750)"}, {"Gross profit|400|350"}, {"Other income|25|30"},
          {"the figures above are shown in thousands and were reviewed by the board before", 0, 0, false, 50},
          {"publication in the annual report of the group for this year", 0, 0, false, 50}},
         4},
        // A row a little apart under the rows that keeps to their columns stays a row.
        {"a row a little apart under the rows, in their columns",
         kFour,
         {{"Northern|N10|1,200|1,100", 3}, {"Southern|W12|800|750", 3}, {"Eastern|S2|700|650", 3},
          {"Western|B18|25|30", 3}, {"Inland|C14|325|290", 7}},
         5},
        // A row in a larger font cuts when the gap above it exceeds three times the largest
        // size so far (30 here).
        {"a larger heading after a wide gap",
         kThree,
         {{"Revenue|1,200|1,100"}, {"Cost|(800)|(750)"}, {"Gross|400|350"}, {"Notes|1|2", 40, 16},
          {"Tax|12|13"}, {"Fees|14|15"}},
         3},
        {"a larger heading after a narrower gap",
         kThree,
         {{"Revenue|1,200|1,100"}, {"Cost|(800)|(750)"}, {"Gross|400|350"}, {"Notes|1|2", 30, 16},
          {"Tax|12|13"}, {"Fees|14|15"}},
         6},
        {"a small gap between the first two rows",
         kThree,
         {{"Revenue|1,200|1,100"}, {"Cost|(800)|(750)", 4}, {"Gross|400|350"}, {"Other|25|30"}},
         4},
        {"a one-line note under the table, at the rows' pitch",
         {{50, 'L'}, {200, 'L'}, {350, 'L'}},
         {{"Office|Clerk|Ledger"}, {"Northern quay|Harvey Miller|Tariff book"}, {"Southern quay|Anna Cole|Cargo book"},
          {"Inland depot|Peter Wood|Timber book"}, {"Granary yard|Mary Stone|Grain book"},
          {"All offices close on the first Monday of each month", 0, 0, false, 50}},
         5},
        // A heading set larger than the rows under it, its words standing over two columns: the
        // walk ends under it, and the rows below are read again as a table of their own.
        {"a larger heading over the rows",
         kFour,
         {{"Depot|stock||", 0, 16, true}, {"Northern|yard|1,200|1,100"}, {"Southern|quay|800|750"},
          {"Eastern|dock|700|650"}},
         1},
        {"a larger heading over the rows, with the switch off",
         kFour,
         {{"Depot|stock||", 0, 16, true}, {"Northern|yard|1,200|1,100"}, {"Southern|quay|800|750"},
          {"Eastern|dock|700|650"}},
         4,
         false},
        // The letters of a two-column index set large over their entries are part of the index.
        {"letters over an index's entries",
         kFour,
         {{"T||W|", 0, 16, true}, {"test|52|wait|115"}, {"times|54|while|12"}, {"trap|54|word|13"}},
         4},
        // A header row set large fills most of the cells: it stays.
        {"a header row set larger than the rows",
         kFour,
         {{"Depot|Place|Count|Weight", 0, 16, true}, {"Northern|yard|1,200|1,100"}, {"Southern|quay|800|750"},
          {"Eastern|dock|700|650"}},
         4},
        // Between two tables the walk also ends above the heading.
        {"a larger heading between two tables",
         kThree,
         {{"Item|Count|Weight"}, {"Northern|1,200|1,100"}, {"Southern|800|750"}, {"Depot stock||", 10, 16, true},
          {"Northern|1,200|1,100"}, {"Southern|800|750"}, {"Eastern|700|650"}},
         3},
        {"a larger heading between two tables, with the switch off",
         kThree,
         {{"Item|Count|Weight"}, {"Northern|1,200|1,100"}, {"Southern|800|750"}, {"Depot stock||", 10, 16, true},
          {"Northern|1,200|1,100"}, {"Southern|800|750"}, {"Eastern|700|650"}},
         7,
         false},
        {"a blank row is passed over",
         kThree,
         {{"Revenue|1,200|1,100"}, {"||"}, {"Cost|(800)|(750)"}, {"Gross|400|350"}},
         4},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        ColumnarText text(factory, c.anchors);
        AddRows(factory, text, c.rows);
        // The table first takes in all the lines, including those that do not belong to it;
        // detection can then only cut rows away.
        BTable table(text.Lines(), false, nullptr, false, 0, 0);
        table.linesAroundTablesStayOut = c.linesAroundTablesStayOut;
        CEDOCObList starts;
        // A configuration with nothing loaded knows no financial headers, so none can cause a cut
        // here.
        KeywordConfig none;
        // Success is expected in all cases, even where a single row remains; the return value does
        // not tell whether rows were cut.
        EXPECT_TRUE(table.DetectInSegment(nullptr, nullptr, nullptr, false, starts, 0, &none));
        EXPECT_EQ(table.GetRowCount(), c.kept) << layout_test::PrintTable(table);
        // Words may still sit in cells covered by a merge at this stage, so content is accepted
        // anywhere.
        EXPECT_EQ(layout_test::CheckTable(table, layout_test::ContentRule::Anywhere), "");
    }
}

// A line under a drawn grid, running past its rules or, within them, across a gutter that the
// rows above keep clear, is no row of it; a row that keeps to the columns is.
TEST(TableDetectionTest, DetectionEndsUnderADrawnGrid)
{
    struct Case {
        const char* name;
        RowInput last;
        // The labels start at 50. Rules that begin at 55 leave the start of the last line outside
        // them, and rules that begin at 45 enclose it.
        float rulesLeft;
        // Three when the last line is cut off, four when it stays.
        int kept;
        bool stayOut = true;
    };
    // Being inside the rules is not enough. "Summary weather" with a long middle cell crosses a
    // gutter that the grid keeps clear and is cut, while the long label "Eastern river office"
    // leaves the value columns clear and stays. With the switch off, both kinds of stray line are
    // kept.
    const Case cases[] = {
        {"a line running past the rules", {"Meadow river office|record|copper"}, 55, 3},
        {"a line running past the rules, with the switch off", {"Meadow river office|record|copper"}, 55, 4, false},
        {"a line across the columns, within the rules",
         {"Summary weather|ledger river winter|margin"}, 45, 3},
        {"a line across the columns, with the switch off",
         {"Summary weather|ledger river winter|margin"}, 45, 4, false},
        {"a row in the columns, within the rules", {"Eastern|700|650"}, 45, 4},
        {"a row with a long label, within the rules", {"Eastern river office|700|650"}, 45, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        ColumnarText text(factory, kThree);
        AddRows(factory, text, {{"Item|Count|Weight"}, {"Northern|1,200|1,100"}, {"Southern|800|750"}, c.last});
        BTable table(text.Lines(), false, nullptr, false, 0, 0);
        table.linesAroundTablesStayOut = c.stayOut;
        // Rules over the first row and under each row of the grid, in the gaps of the rows.
        CEDOCObList rulings;
        // The rows are read before detection, as the rules have to be in place when it runs.
        const std::vector<BRow*> rows = RowsOf(table);
        rulings.AddTail(factory.Rule(c.rulesLeft, rows[0]->GetContentTop(false) + 2, 400,
                                     rows[0]->GetContentTop(false) + 2, 0.5f));
        // Puts a rule halfway between the content of neighbouring rows. The last of the three
        // separates the grid from the line under test, which has no rule below it. Reading row i +
        // 1 is within bounds because all cases have four rows.
        for (int i = 0; i < 3; ++i) {
            const float y = (rows[static_cast<size_t>(i)]->GetContentBottom(false) +
                             rows[static_cast<size_t>(i) + 1]->GetContentTop(false)) / 2;
            rulings.AddTail(factory.Rule(c.rulesLeft, y, 400, y, 0.5f));
        }
        CEDOCObList starts;
        KeywordConfig none;
        // The second argument takes the horizontal rules and the third the vertical ones, which
        // are missing here.
        EXPECT_TRUE(table.DetectInSegment(nullptr, &rulings, nullptr, false, starts, 0, &none));
        EXPECT_EQ(table.GetRowCount(), c.kept) << layout_test::PrintTable(table);
    }
}

// A drawn row whose first line is set larger than the lines under it (a label over its notes):
// the next such row, a wider gap above it, opens no table of its own where the column rules run
// on through that gap.
TEST(TableDetectionTest, DetectionKeepsTheRowsOfADrawnGrid)
{
    struct Case {
        const char* name;
        bool columnRules;
        bool rowRules;
        // Nine is the whole text, three drawn rows of three lines; three means the table was cut
        // above the second label.
        int kept;
        bool stayOut = true;
        bool wholeRows = true;
    };
    // All nine rows stay only if column rules and row rules are both drawn and both switches are
    // on. Taking away one of the four conditions brings back the cut at the second label.
    const Case cases[] = {
        {"rules between the rows only", false, true, 3},
        {"column rules only (panels side by side)", true, false, 3},
        {"a full grid", true, true, 9},
        {"a full grid, with the switch off", true, true, 3, false},
        {"a full grid, for a writer keeping each line a row", true, true, 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        ColumnarText text(factory, kFour);
        std::vector<RowInput> rows;
        for (const char* label : {"Northern|N10|1,200|1,100", "Southern|W12|800|750", "Eastern|S2|700|650"}) {
            // The first label has no gap above it; the later ones get 14 and, at size 12 over
            // lines of size 7, look like the heading of a new table.
            rows.push_back({label, rows.empty() ? 0.0f : 14.0f, 12});
            rows.push_back({"turns on||12|13", 0, 7});
            rows.push_back({"||14|15", 0, 7});
        }
        AddRows(factory, text, rows);
        BTable table(text.Lines(), false, nullptr, false, 0, 0);
        table.linesAroundTablesStayOut = c.stayOut;
        table.drawnRowsStayWhole = c.wholeRows;
        const std::vector<BRow*> built = RowsOf(table);
        // The column rules reach 2 units beyond the content at the top and the bottom, so they run
        // through all the gaps between.
        const float top = built.front()->GetContentTop(false) + 2;
        const float bottom = built.back()->GetContentBottom(false) - 2;
        // Vertical and horizontal rules are kept in two lists because detection takes them as
        // separate arguments.
        CEDOCObList rules, rowRules;
        if (c.columnRules)
            for (const float x : {140.0f, 200.0f, 300.0f})
                rules.AddTail(factory.Rule(x, top, x, bottom));
        // A rule across the table in the gap over each drawn row but the first.
        for (const size_t r : {3u, 6u}) {
            // Rows 3 and 6 are the second and third labels, three lines apart; the rule goes
            // halfway between a label and the line above it.
            const float y = (built[r - 1]->GetContentBottom(false) + built[r]->GetContentTop(false)) / 2;
            if (c.rowRules)
                rowRules.AddTail(factory.Rule(40, y, 400, y, 0.5f));
        }
        CEDOCObList starts;
        KeywordConfig none;
        EXPECT_TRUE(table.DetectInSegment(nullptr, &rowRules, &rules, false, starts, 0, &none));
        EXPECT_EQ(table.GetRowCount(), c.kept) << layout_test::PrintTable(table);
    }
}

// A header row that follows ordinary rows starts a new table, so the first case is cut above
// "Company" and keeps 3 rows. Two header rows directly under each other belong together, and all 4
// rows stay.
TEST(TableDetectionTest, FinancialHeadersCut)
{
    // The pattern "20##" takes in years such as 2019 and 2020, and "Note" stands for itself.
    TestConfig file(R"(<Root><FinancialHeaders><FinancialHeader name="Years">
        <Value value="20##"/><Value value="Note"/></FinancialHeader></FinancialHeaders></Root>)");
    const std::vector<WalkCase> cases = {
        {"a second header after ordinary rows",
         kThree,
         {{"Group|2019|2020"}, {"Revenue|1,200|1,100"}, {"Cost|(800)|(750)"}, {"Company|2019|2020"},
          {"Revenue|900|800"}},
         3},
        {"two headers one under the other",
         {{50, 'L'}, {150, 'R'}, {250, 'R'}, {350, 'R'}},
         {{"|Note|2019|2020"}, {"|2019|2020|2021"}, {"Revenue|1|1,200|1,100"}, {"Cost|2|(800)|(750)"}},
         4},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        ColumnarText text(factory, c.anchors);
        AddRows(factory, text, c.rows);
        BTable table(text.Lines(), false, nullptr, false, 0, 0);
        CEDOCObList starts;
        table.DetectInSegment(nullptr, nullptr, nullptr, false, starts, 0, &file.config);
        EXPECT_EQ(table.GetRowCount(), c.kept) << layout_test::PrintTable(table);
    }
    // The row test reads the cells after the first.
    ModelFactory factory;
    ColumnarText text(factory, kThree);
    // "Anything" is in no pattern but stands in the first cell, which the test passes over.
    // "Total" in the last cell matches nothing, so the second row is no header.
    text.Rows({"Anything|2019|2020", "Anything|2019|Total"});
    BTable table(text.Lines(), false, nullptr, false, 0, 0);
    EXPECT_TRUE(static_cast<BRow*>(table.rows.GetHead())->IsFinancialHeader(file.config));
    EXPECT_FALSE(static_cast<BRow*>(table.rows.GetTail())->IsFinancialHeader(file.config));
    // Without configured values no row can be a financial header.
    KeywordConfig none;
    EXPECT_FALSE(static_cast<BRow*>(table.rows.GetHead())->IsFinancialHeader(none));
}

// Looks for a second bold header further down, first by the search alone and then through the full
// detection, which must cut at the same row.
TEST(TableDetectionTest, RepeatedHeaders)
{
    const std::vector<ColumnAnchor> anchors = {{50, 'L'}, {250, 'R'}, {350, 'R'}};
    struct Case {
        const char* name;
        std::vector<RowInput> rows;
        // The index of the repeated header, with 0 for none. As it equals the number of rows above
        // the header, it is also the row count expected after the cut.
        int expected;
    };
    // In the first case rows 0 to 3 are a header and three body rows, so the second header is row
    // 4. The others each miss one condition: a third body row, a gap larger than those before it
    // (there is already one of 20 above "b"), or a row after the second header.
    const std::vector<Case> cases = {
        {"second header after three body rows",
         {{"Item|2019|2020", 0, 0, true}, {"a|1|2"}, {"b|3|4"}, {"c|5|6"}, {"Item|2018|2017", 20, 0, true},
          {"d|7|8"}},
         4},
        {"only two body rows", {{"Item|2019|2020", 0, 0, true}, {"a|1|2"}, {"b|3|4"}, {"Item|2018|2017", 20, 0, true},
                                {"d|7|8"}},
         0},
        {"no larger gap above the second header",
         {{"Item|2019|2020", 0, 0, true}, {"a|1|2"}, {"b|3|4", 20}, {"c|5|6"}, {"Item|2018|2017", 20, 0, true},
          {"d|7|8"}},
         0},
        {"never confirmed", {{"Item|2019|2020", 0, 0, true}, {"a|1|2"}, {"b|3|4"}, {"c|5|6"}, {"Item|2018|2017", 20, 0, true}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        ColumnarText text(factory, anchors);
        AddRows(factory, text, c.rows);
        BTable table(text.Lines(), false, nullptr, false, 0, 0);
        EXPECT_EQ(table.FindRepeatedHeaderRow(), c.expected) << layout_test::PrintTable(table);
        // The full detection is run only where a header was found, since 0 is no row count to
        // compare with.
        if (c.expected > 0) {
            CEDOCObList starts;
            KeywordConfig none;
            table.DetectInSegment(nullptr, nullptr, nullptr, false, starts, 0, &none);
            EXPECT_EQ(table.GetRowCount(), c.expected);
        }
    }
}

// Calls the two splitting steps on their own. The first separates a block of lines above the
// table, the second a block below it.
TEST(TableDetectionTest, LeadingAndTrailingBlocks)
{
    struct Case {
        const char* name;
        std::vector<RowInput> rows;
        bool leading;
        bool trailing;
        // Compared only where the split reports success. For the title block it is 2, so the table
        // keeps the two title lines and the three rows below leave it; for the note it is 4, and
        // the note leaves.
        int kept;
    };
    const std::vector<Case> cases = {
        {"a title block over a table",
         {{"Annual figures", 0, 0, false, 150}, {"for the group", 0, 0, false, 150}, {"Revenue|1,200|1,100", 10},
          {"Cost|(800)|(750)"}, {"Gross|400|350"}},
         true, false, 2},
        {"no block: the first row is a table row",
         {{"Revenue|1,200|1,100"}, {"Cost|(800)|(750)"}, {"Gross|400|350"}},
         false, false, 3},
        {"a note standing apart under a numeric table",
         {{"Revenue|1,200|1,100"}, {"Cost|(800)|(750)"}, {"Gross|400|350"}, {"Other|25|30"},
          {"Source: management accounts", 25, 8, false, 50}},
         false, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        ColumnarText text(factory, kThree);
        AddRows(factory, text, c.rows);
        CEDOCObList starts;
        {
            // Splitting changes the table, so the two steps get tables of their own, built from
            // the same text.
            BTable table(text.Lines(), false, nullptr, false, 0, 0);
            EXPECT_EQ(table.SplitLeadingBlock(nullptr, nullptr, nullptr, false, starts, 0), c.leading)
                << layout_test::PrintTable(table);
            if (c.leading) {
                EXPECT_EQ(table.GetRowCount(), c.kept);
            }
        }
        {
            BTable table(text.Lines(), false, nullptr, false, 0, 0);
            EXPECT_EQ(table.SplitTrailingBlock(nullptr, nullptr, nullptr, false, starts, 0), c.trailing)
                << layout_test::PrintTable(table);
            if (c.trailing) {
                EXPECT_EQ(table.GetRowCount(), c.kept);
            }
            // Whatever the second split decides, it must leave at least one row behind.
            EXPECT_GE(table.GetRowCount(), 1);
        }
    }
}

} // namespace
