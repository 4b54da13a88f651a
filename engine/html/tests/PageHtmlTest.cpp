// The page's HTML from small page models: rules and DIVs while the rule budget lasts and
// inline styles once it is spent, nested block ids, tables with covered rows and empty cells,
// turned text in its three variants, simple lists with their numbering, plain mode; and from a
// small PDF, its text and link as the whole conversion writes them.
#include "engine/html/PageBuilder.h"
#include "engine/html/PageHtml.h"
#include "engine/html/ZoneHtml.h"

#include "engine/layout/segments/BSegment.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/segments/PageAnalysisRecord.h"
#include "engine/layout/subpages/BSubpage.h"
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/tests/kit/TableBuilder.h"
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/InstalledFontTable.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/loader/PdfConverter.h"
#include "testsupport/MemoryPdf.h"
#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

using namespace html;
using layout_test::ModelFactory;
using layout_test::TableBuilder;

namespace {

// The source phrase comes from the factory at the fixed point 100, 500 whatever the text, so the
// distances these tests expect come from the block rectangles and not from the phrase.
std::unique_ptr<CPXPhrase> PageWordPhrase(ModelFactory& factory, const std::u16string& text)
{
    auto phrase = std::make_unique<CPXPhrase>();
    phrase->source = factory.Phrase(text, 100, 500);
    phrase->fontSize = 13;
    return phrase;
}

// Rectangles are given as left, right, top, bottom in pixels with y growing upwards, so {96, 700,
// 990, 600} is 604 wide and 390 high.
std::unique_ptr<CPXParaBlock> PageParagraph(ModelFactory& factory, const std::u16string& text, const CPXRect& rect)
{
    auto block = std::make_unique<CPXParaBlock>();
    block->SetRect(rect);
    block->phrases.push_back(PageWordPhrase(factory, text));
    return block;
}

// The leaf and its one paragraph share a rectangle, so the paragraph stands at no distance from
// its leaf and the margins under test are those between blocks.
std::unique_ptr<CPXBlock> PageLeaf(ModelFactory& factory, const std::u16string& text, const CPXRect& rect)
{
    auto leaf = std::make_unique<CPXBlock>();
    leaf->kind = CPXBlock::kLeaf;
    leaf->SetRect(rect);
    leaf->children.push_back(PageParagraph(factory, text, rect));
    return leaf;
}

// Returns an assertion result rather than a bool, so that a failed EXPECT_TRUE prints both the
// missing part and the whole text it was looked for in.
testing::AssertionResult HtmlHolds(const std::string& text, const std::string& part)
{
    if (text.find(part) != std::string::npos)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "\"" << part << "\" not in\n" << text;
}

// The search resumes one character after each hit, so overlapping matches count too. A part such
// as "<P" is a prefix and matches every tag that begins with it, but not the closing "</P>".
size_t CountInHtml(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A page whose root stacks a leaf over a side-by-side block of two leaves, with one text box.
struct NestedPage {
    // Declared ahead of the page, so it is destroyed after the page whose phrases take their
    // sources from it.
    ModelFactory factory;
    CPXPage page{nullptr};
    HtmlStyleSheet sheet;

    // The root leaves 96 px to its left, 816 - 700 = 116 to its right, 1056 - 1000 = 56 above and
    // 100 below. The side-by-side block begins 600 - 580 = 20 px under the top leaf and 4 px in
    // from the root's left edge. The expected margins in the tests follow from these gaps, so a
    // changed rectangle changes several of them.
    NestedPage()
    {
        page.SetRect({0, 816, 1056, 0});
        page.root.kind = CPXBlock::kStacked;
        page.root.SetRect({96, 700, 1000, 100});
        page.root.children.push_back(PageLeaf(factory, u"top", {96, 700, 990, 600}));
        auto sides = std::make_unique<CPXBlock>();
        sides->kind = CPXBlock::kSideBySide;
        sides->SetRect({100, 650, 580, 400});
        sides->children.push_back(PageLeaf(factory, u"left", {100, 300, 560, 400}));
        sides->children.push_back(PageLeaf(factory, u"right", {320, 650, 580, 420}));
        page.root.children.push_back(std::move(sides));
        page.textBoxes.push_back(PageParagraph(factory, u"box", {600, 700, 990, 950}));
    }

    // Walks down to the leaves in child order and gives their content its styles. The cast holds
    // because children of a block that is not a leaf are blocks themselves here; a leaf's children
    // are paragraphs and are left to CollectLeafStyles. The page's text boxes are not visited.
    void Collect(HTML4ConversionSettings& settings, CPXBlock& block)
    {
        for (auto& child : block.children) {
            auto& inner = static_cast<CPXBlock&>(*child);
            if (inner.kind == CPXBlock::kLeaf)
                CollectLeafStyles(inner, sheet, page, settings);
            else
                Collect(settings, inner);
        }
    }
};

} // namespace

TEST(PageHtml, RulesWhileTheBudgetLastsThenInlineStyles)
{
    // The page box's margin box is the whole page: 96 + 604 + 116 wide, 56 + 900 + 100 high.
    const std::string pageBox = "position:relative; overflow: hidden;margin: 56px 116px 100px 96px;padding: 0px;"
                                "border: none;width: 604px;min-height: 900px;";
    // The first child of a stack starts 1 px higher; later ones keep their distance.
    const std::string firstBox = "border:none;margin: 9px 0px 0px 0px;padding: 0px;border:none;width: 604px;"
                                 "display: table; table-layout: fixed;";
    // 600 - 580 = 20 px below the top leaf and 100 - 96 = 4 px from the root's left edge; the
    // width is 650 - 100 = 550.
    const std::string secondBox = "border:none;margin: 20px 0px 0px 4px;padding: 0px;border:none;width: 550px;"
                                  "display: table; table-layout: fixed;";
    // The right leaf's distance is taken from its neighbour: it starts at 320 where the left leaf
    // ends at 300. Its top is level with the side-by-side block's, hence no top margin.
    const std::string rightBox = "float:left;border:none;margin: 0px 0px 0px 20px;padding: 0px;border:none;"
                                 "width: 330px;";
    // A text box is placed from the root's top left corner, not the page's: 1000 - 990 = 10 down
    // and 600 - 96 = 504 across.
    const std::string textBox = "position:absolute;top:10px;left:504px;width:100px;height:40px;line-height: 0px;";
    struct Case {
        int budget;
        std::vector<std::string> rules;
        // Parts to be found in the DIVs, not whole documents. The paragraph openings stop after
        // "p" or the style's quote, so the case tells a class from an inline style without fixing
        // the class number.
        std::vector<std::string> divs;
    };
    // With 4094 the budget outlasts this small page. With 0 the page's DIV still carries its id
    // next to the inline style, while the blocks and the text box lose theirs.
    const Case cases[] = {
        {4094,
         {"#page_2 {" + pageBox + "}\n", "#page_2 #id_1 {" + firstBox + "}\n", "#page_2 #id_2 {" + secondBox + "}\n",
          "#page_2 #id_2 #id_2_2 {" + rightBox + "}\n", "#page_2 #tx1 {" + textBox + "}\n"},
         {"<DIV id=\"page_2\">\n", "<DIV id=\"tx1\">box</DIV>\n", "<DIV id=\"id_1\">\n", "<DIV id=\"id_2_2\">\n",
          "<P class=\"p"}},
        // The page and its first block take the last two rules; everything after is inline.
        {2,
         {"#page_2 {" + pageBox + "}\n", "#page_2 #id_1 {" + firstBox + "}\n"},
         {"<DIV id=\"page_2\">\n", "<DIV id=\"id_1\">\n", "<DIV style=\"" + secondBox + "\">\n",
          "<DIV style=\"" + rightBox + "\">\n", "<DIV style=\"" + textBox + "\">box</DIV>\n", "<P style=\""}},
        {0,
         {},
         {"<DIV id=\"page_2\" style=\"" + pageBox + "\">\n", "<DIV style=\"" + firstBox + "\">\n",
          "<DIV style=\"" + textBox + "\">box</DIV>\n", "<P style=\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget);
        // A fresh page and sheet for each budget, since collecting styles changes the sheet and
        // would carry class numbers from one case into the next.
        NestedPage nested;
        HTML4ConversionSettings settings;
        // The page index counts from zero while the ids count from one, so index 1 gives page_2.
        settings.currentPage = 1;
        settings.ruleBudget = c.budget;
        TextSink rules;
        // The order matters: the page, block and text box rules draw on the budget first, the
        // leaves' classes get what remains, and the DIVs are written last because they name the
        // rules and classes that were granted.
        WritePageStyles(nested.page, settings, nested.sheet, rules);
        nested.Collect(settings, nested.page.root);
        TextSink divs;
        WritePageDivs(nested.page, settings, nullptr, nested.sheet, divs);
        for (const std::string& rule : c.rules)
            EXPECT_TRUE(HtmlHolds(rules, rule));
        // The loop above checks nothing when no rules are expected, so a spent budget has to be
        // checked separately: the style output must then be empty.
        if (c.rules.empty()) {
            EXPECT_EQ(rules, "");
        }
        for (const std::string& div : c.divs)
            EXPECT_TRUE(HtmlHolds(divs, div));
        // A class number of -1 would mean a style that got no class was still named. The quote
        // catches it as the last name in a class attribute, the space on the next line as an
        // earlier one.
        EXPECT_FALSE(HtmlHolds(divs, "-1\""));
        EXPECT_FALSE(HtmlHolds(divs, "-1 "));
        EXPECT_EQ(CountInHtml(divs, "<DIV"), CountInHtml(divs, "</DIV>"));
        // The flowing content starts above the text box: a clearing line comes first.
        EXPECT_TRUE(HtmlHolds(divs, "</DIV>\n\n<DIV class=\"dclr\"></DIV>\n"));
        // The sheet records that the clearing line was written, so the flag and the DIV above have
        // to agree.
        EXPECT_TRUE(nested.sheet.clearDivUsed);
    }
}

TEST(PageHtml, APageGrowsRatherThanHideItsTextAndHoldsItsLowestBox)
{
    // A text box below the root: the page's least height reaches down to it, and its bottom
    // margin gives up as much, so that the margin box stays the page.
    NestedPage nested;
    // The box ends at 40, 60 px under the root's bottom of 100.
    nested.page.textBoxes.push_back(PageParagraph(nested.factory, u"foot", {600, 700, 80, 40}));
    HTML4ConversionSettings settings;
    settings.currentPage = 1;
    TextSink rules;
    WritePageStyles(nested.page, settings, nested.sheet, rules);
    // The least height is 1000 - 40 = 960 and the bottom margin shrinks from 100 to 40, so 56 +
    // 960 + 40 still makes 1056.
    EXPECT_TRUE(HtmlHolds(rules, "#page_2 {position:relative; overflow: hidden;margin: 56px 116px 40px 96px;"
                                 "padding: 0px;border: none;width: 604px;min-height: 960px;}\n"));
    // A fixed height would cut text that grows in the browser. The leading space matters: it keeps
    // "min-height:" and the text box's ";height:" from matching.
    EXPECT_FALSE(HtmlHolds(rules, " height:"));
}

TEST(PageHtml, OnlyThePageHidesWhatRunsPastItsBox)
{
    // Raised marks and turned lines reach past their blocks: a block holds its floats and
    // margins without cutting them, the page box alone hides overflow. A block of no width
    // cannot be a fixed table and keeps hiding.
    NestedPage nested;
    // Left and right are both 96, so the width is 0. Its top at 400 meets the bottom of the block
    // before, which gives a top margin of 0.
    nested.page.root.children.push_back(PageLeaf(nested.factory, u"thin", {96, 96, 400, 300}));
    HTML4ConversionSettings settings;
    settings.currentPage = 1;
    TextSink rules;
    WritePageStyles(nested.page, settings, nested.sheet, rules);
    // The two are the page box and the block of no width; the rules below name them.
    EXPECT_EQ(CountInHtml(rules, "overflow: hidden;"), 2u);
    EXPECT_TRUE(HtmlHolds(rules, "#page_2 {position:relative; overflow: hidden;"));
    EXPECT_TRUE(HtmlHolds(rules, "#page_2 #id_2 {border:none;margin: 20px 0px 0px 4px;padding: 0px;border:none;"
                                 "width: 550px;display: table; table-layout: fixed;}\n"));
    // The first child of a side-by-side block also starts 1 px higher: 580 - 560 = 20 becomes 19.
    // A floated block gets neither the table display nor hidden overflow.
    EXPECT_TRUE(HtmlHolds(rules, "#page_2 #id_2 #id_2_1 {float:left;border:none;margin: 19px 0px 0px 0px;padding: 0px;"
                                 "border:none;width: 200px;}\n"));
    // No width is written for this block, and hidden overflow stands where the other stacked
    // blocks have the fixed table display.
    EXPECT_TRUE(HtmlHolds(rules, "#page_2 #id_3 {border:none;margin: 0px 0px 0px 0px;padding: 0px;border:none;"
                                 "overflow: hidden;}\n"));
}

TEST(PageHtml, AStackedBlockReachingOverTheOneBeforeFollowsIt)
{
    // The last block's box reaches 50 px up into the side-by-side block: pulled up by a negative
    // margin it would print over that block and end the page above the text before it.
    NestedPage nested;
    // Its top of 450 lies above the 400 at which the side-by-side block ends, a distance of -50.
    nested.page.root.children.push_back(PageLeaf(nested.factory, u"foot", {96, 700, 450, 300}));
    HTML4ConversionSettings settings;
    settings.currentPage = 1;
    TextSink rules;
    WritePageStyles(nested.page, settings, nested.sheet, rules);
    // The distance of -50 is raised to 0, so the block follows directly on the one before and
    // keeps its full width of 604.
    EXPECT_TRUE(HtmlHolds(rules, "#page_2 #id_3 {border:none;margin: 0px 0px 0px 0px;padding: 0px;border:none;"
                                 "width: 604px;"));
    // The top margin is the first value of the shorthand, so this finds a negative top margin in
    // any rule of the page.
    EXPECT_FALSE(HtmlHolds(rules, "margin: -"));
}

TEST(PageHtml, SideBySideBlocksOfARightToLeftPageFloatFromTheRight)
{
    // The right leaf comes first and floats to the block's right edge; the left one keeps its
    // distance from it.
    NestedPage nested;
    // The side-by-side block is the root's last child as NestedPage builds it.
    auto& sides = static_cast<CPXBlock&>(*nested.page.root.children.back());
    // Reversing the children sets the reading order, and the flag on the next line turns the
    // floats and the side on which distances are kept. The model needs both: the blocks are
    // numbered and written in child order.
    std::reverse(sides.children.begin(), sides.children.end());
    sides.rightToLeft = true;
    HTML4ConversionSettings settings;
    settings.currentPage = 1;
    TextSink rules;
    WritePageStyles(nested.page, settings, nested.sheet, rules);
    // The right leaf is now id_2_1. It ends at 650 like its parent, so its right margin is 0, and
    // the 1 px taken off a first child does not carry its top margin of 0 below zero.
    EXPECT_TRUE(HtmlHolds(rules, "#page_2 #id_2 #id_2_1 {float:right;border:none;margin: 0px 0px 0px 0px;padding: 0px;"
                                 "border:none;width: 330px;}\n"));
    // The distance moves to the right margin, 320 - 300 = 20. As the second child this leaf keeps
    // its full 20 px from the top, where it had 19 when it came first.
    EXPECT_TRUE(HtmlHolds(rules, "#page_2 #id_2 #id_2_2 {float:right;border:none;margin: 20px 20px 0px 0px;padding: "
                                 "0px;border:none;width: 200px;}\n"));
    nested.Collect(settings, nested.page.root);
    TextSink divs;
    WritePageDivs(nested.page, settings, nullptr, nested.sheet, divs);
    EXPECT_LT(divs.find(">right<"), divs.find(">left<"));
}

// A row counts as covered when none of its cells stands free of a vertical merge. Cells that start
// a merge count as merged too: in the last case the middle row has one cell covered from above and
// one reaching down, and the table is still reported.
TEST(PageHtml, TableHasCoveredRowWhenARowHoldsOnlyMergedCells)
{
    struct Case {
        const char* name;
        // A plain function pointer suffices because the lambdas in the cases capture nothing.
        void (*shape)(TableBuilder&);
        bool covered;
    };
    const Case cases[] = {
        {"no merges", [](TableBuilder&) {}, false},
        {"one column merged down", [](TableBuilder& t) { t.Merge(0, 0, 2, 1); }, false},
        {"a row covered from above", [](TableBuilder& t) { t.Merge(0, 0, 2, 1).Merge(0, 1, 2, 1); }, true},
        {"covered and starting a merge", [](TableBuilder& t) { t.Merge(0, 0, 2, 1).Merge(1, 1, 2, 1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        TableBuilder builder(factory, layout_test::ColumnEdges(2), {20, 20, 20});
        c.shape(builder);
        CPXTableBlock table;
        // The model cells get a source cell but no rectangle or phrase, so the answer rests on the
        // merges and the rows alone.
        for (int r = 0; r < 3; ++r) {
            auto row = std::make_unique<CPXRow>();
            for (int col = 0; col < 2; ++col) {
                row->cells.push_back(std::make_unique<CPXCell>());
                row->cells.back()->source = builder.Cell(r, col);
            }
            table.rows.push_back(std::move(row));
        }
        EXPECT_EQ(TableHasCoveredRow(table), c.covered);
    }
    // A row without cells has none that stands free, so it counts as covered as well.
    CPXTableBlock withEmptyRow;
    withEmptyRow.rows.push_back(std::make_unique<CPXRow>());
    EXPECT_TRUE(TableHasCoveredRow(withEmptyRow));
}

namespace {

// Two columns, three rows; both cells of the first row reach down over the second, so the
// second row has no cell of its own. The top right cell is empty.
struct CoveredTable {
    ModelFactory factory;
    TableBuilder builder{factory, layout_test::ColumnEdges(2), {20, 20, 20}};
    CPXPage page{nullptr};
    HtmlStyleSheet sheet;
    CPXBlock leaf;
    // Points into the leaf, which owns the table; valid as long as the leaf keeps its child.
    CPXTableBlock* table = nullptr;

    CoveredTable()
    {
        builder.Merge(0, 0, 2, 1).Merge(0, 1, 2, 1);
        auto zone = std::make_unique<CPXTableBlock>();
        zone->SetRect({0, 214, 940, 860});
        zone->columns = {{0, 107, 0, 0}, {107, 214, 0, 0}};
        // Null means a cell without phrases. In the first row that is an empty cell of its own, in
        // the second row both are the covered parts of the merges above.
        const char16_t* texts[3][2] = {{u"A", nullptr}, {nullptr, nullptr}, {u"B", u"C"}};
        for (int r = 0; r < 3; ++r) {
            auto row = std::make_unique<CPXRow>();
            // Rows are 27 px high and run downwards: 940 to 913, 913 to 886, 886 to 859.
            row->SetRect({0, 214, 940 - 27 * r, 913 - 27 * r});
            for (int col = 0; col < 2; ++col) {
                auto cell = std::make_unique<CPXCell>();
                cell->source = builder.Cell(r, col);
                cell->SetRect({107 * col, 107 * (col + 1), 940 - 27 * r, 913 - 27 * r});
                if (texts[r][col])
                    cell->phrases.push_back(PageWordPhrase(factory, texts[r][col]));
                row->cells.push_back(std::move(cell));
            }
            zone->rows.push_back(std::move(row));
        }
        // The pointer and the leaf's rectangle are taken from the zone before it is moved into the
        // leaf; afterwards the local pointer is null.
        table = zone.get();
        leaf.kind = CPXBlock::kLeaf;
        leaf.SetRect(*zone);
        leaf.children.push_back(std::move(zone));
    }
};

} // namespace

// Rows of a table with a covered row begin with an empty cell, so that the covered row is not left
// without any. The test runs once with ample rules and once with three, where the later cells must
// fall back to inline styles without losing the structure.
TEST(PageHtml, CoveredRowGetsLeadingCellsAndEmptyCellsASpace)
{
    for (const int budget : {4094, 3}) {
        SCOPED_TRACE(budget);
        CoveredTable t;
        HTML4ConversionSettings settings;
        settings.ruleBudget = budget;
        CollectLeafStyles(t.leaf, t.sheet, t.page, settings);
        TextSink html;
        WriteLeafZones(t.leaf, settings, html, nullptr);
        // The zero-height row sets the column widths: 0 for the added leading cell, then 107 for
        // each of the two columns.
        EXPECT_TRUE(HtmlHolds(html, "<TR height=0>\n\t<TD width=0px></TD>\n\t<TD width=107px></TD>\n"
                                    "\t<TD width=107px></TD>\n</TR>\n"));
        // Every row starts with its empty cell; the covered row holds nothing else.
        EXPECT_EQ(CountInHtml(html, "<TR>\n\t<TD class=\"tr") + CountInHtml(html, "<TR>\n\t<TD style=\""), 3u);
        EXPECT_TRUE(HtmlHolds(html, "<TR>\n\t<TD class=\"tr0 td0\"></TD>\n</TR>\n"));
        // Both spans belong to the first row's cells, the empty one included.
        EXPECT_EQ(CountInHtml(html, " rowspan=2"), 2u);
        EXPECT_TRUE(HtmlHolds(html, ">&nbsp;</P></TD>\n"));
        EXPECT_FALSE(HtmlHolds(html, "-1"));
        EXPECT_EQ(CountInHtml(html, "<P"), CountInHtml(html, "</P>"));
    }
}

// Plain mode drops classes, sizes and the leading empty cells but keeps the width row, the spans
// and the space in an empty cell. The covered row is written as a row with nothing in it, so that
// the rowspan of 2 still has two rows to cover.
TEST(PageHtml, PlainTableHasRowsAndCellsOnly)
{
    CoveredTable t;
    HTML4ConversionSettings settings;
    settings.modeFlags = HTML4ConversionSettings::kPlainMode | HTML4ConversionSettings::kSemanticLists;
    CollectLeafStyles(t.leaf, t.sheet, t.page, settings);
    TextSink html;
    WriteLeafZones(t.leaf, settings, html, nullptr);
    EXPECT_EQ(html, "<TABLE>\n<TR height=0>\n\t<TD width=107px></TD>\n\t<TD width=107px></TD>\n</TR>\n"
                    "<TR>\n\t<TD rowspan=2>A</TD>\n\t<TD rowspan=2>&nbsp;</TD>\n</TR>\n<TR>\n</TR>\n"
                    "<TR>\n\t<TD>B</TD>\n\t<TD>C</TD>\n</TR>\n</TABLE>\n");
}

// Each table written takes the next record, and the count of written ones says which that is. The
// one record here serves the first call; the second call finds none left.
TEST(PageHtml, ScriptTableIsAnEmptyElementNamedByItsRecord)
{
    CoveredTable t;
    HTML4ConversionSettings settings;
    CollectLeafStyles(t.leaf, t.sheet, t.page, settings);
    ScriptTables scripts;
    scripts.tables.resize(1);
    scripts.tables[0].elementId = "tbl7";
    TextSink html;
    WriteLeafZones(t.leaf, settings, html, &scripts);
    // The same leaf again: both tables carry class t0, so writing does not renumber the styles
    // collected before.
    WriteLeafZones(t.leaf, settings, html, &scripts);
    EXPECT_EQ(scripts.written, 1u);
    // With no record left the table is written whole rather than as an element nothing fills.
    EXPECT_TRUE(html.starts_with("<TABLE id=\"tbl7\" cellpadding=0 cellspacing=0 class=\"t0\"></TABLE>\n"
                                 "<TABLE cellpadding=0 cellspacing=0 class=\"t0\">\n<TR height=0>"));
}

// Turning a box about its centre leaves its old width and height in the flow, and the margins make
// up the difference. For 30 by 200 that is 170: variant 8 puts 85 on each side, negative across
// and positive down, while variants 2 and 4 put the whole 170 on single sides that change with the
// direction of the turn.
TEST(PageHtml, RotatedMarginsPutTheTurnedBoxBack)
{
    struct Case {
        int width, height;
        float angle;
        int variant;
        BoxMargins expected;
    };
    const Case cases[] = {
        {30, 200, 90, 2, {-170, 0, 0, 0}},  {30, 200, 270, 2, {0, 0, -170, 0}},
        {30, 200, 90, 4, {0, 0, -170, 170}}, {30, 200, 270, 4, {-170, 0, 0, 170}},
        {30, 200, 90, 8, {-85, 85, -85, 85}}, {31, 200, 89.6f, 1, {-85, 85, -84, 84}},
        {30, 200, 180, 8, {0, 0, 0, 0}},     {30, 200, -90, 8, {-85, 85, -85, 85}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " variant " << c.variant);
        const BoxMargins m = RotatedMargins(c.width, c.height, c.angle, c.variant);
        EXPECT_EQ(m.left, c.expected.left);
        EXPECT_EQ(m.top, c.expected.top);
        EXPECT_EQ(m.right, c.expected.right);
        EXPECT_EQ(m.bottom, c.expected.bottom);
    }
}

// Three opening tags stand in conditional comments, of which a browser takes one, and they share a
// single closing tag. Upright text has one plain opening tag.
TEST(PageHtml, TurnedTextOpensItsElementOncePerBrowserFamily)
{
    struct Case {
        float angle;
        std::string expected;
    };
    // The shifts move the box without resizing it: 7 on the left is balanced by -7 on the right, 5
    // on top by -5 below. The turn's margins are added to these, as in 7 - 170 = -163, -7 - 170 =
    // -177 and -5 + 170 = 165, or with halves 7 - 85 = -78 and 5 + 85 = 90.
    const Case cases[] = {
        {0, "<P style=\"margin-left:7px;margin-top:5px;margin-right:-7px;margin-bottom:-5px;\" class=\"p0 ft1\">"
            "Up</P>\n"},
        {90, "<!--[if lte IE 7]><P style=\"margin-left:-163px;margin-top:5px;margin-right:-7px;margin-bottom:-5px;\""
             " class=\"p0 ft1\"><![endif]-->"
             "<!--[if gte IE 8]><P style=\"margin-left:7px;margin-top:5px;margin-right:-177px;margin-bottom:165px;\""
             " class=\"p0 ft1\"><![endif]-->"
             "<![if ! IE]><P style=\"margin-left:-78px;margin-top:90px;margin-right:-92px;margin-bottom:80px;\""
             " class=\"p0 ft1\"><![endif]>Up</P>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        ModelFactory factory;
        auto block = PageParagraph(factory, u"Up", {100, 130, 400, 200});
        block->textAngle = c.angle;
        block->verticalShift = 5;
        block->horizontalShift = 7;
        // The class numbers are set by hand because no styles are collected here.
        block->paraClass = 0;
        block->fontClass = 1;
        HTML4ConversionSettings settings;
        TextSink html;
        WriteParagraphBlock(*block, settings, html);
        EXPECT_EQ(html, c.expected);
    }

    // A cell takes its shifts from its spaces, left and bottom, instead of from shift fields. Here
    // the turn accounts for 29 px a side: 4 - 29 = -25, -4 - 29 = -33, 29 - 6 = 23 and 29 + 6 =
    // 35.
    CPXCell cell;
    cell.SetRect({0, 40, 100, 0});
    cell.textAngle = 90;
    cell.leftSpace = 4;
    cell.bottomSpace = 6;
    cell.paraClass = 1;
    cell.fontClass = 2;
    HTML4ConversionSettings settings;
    TextSink html;
    WriteCellParagraphStart(cell, settings, html);
    // Three opening tags and no closing one, since this call writes just the paragraph's start.
    EXPECT_EQ(CountInHtml(html, "<P"), 3u);
    EXPECT_TRUE(html.ends_with("<![if ! IE]><P style=\"margin-left:-25px;margin-top:23px;margin-right:-33px;"
                               "margin-bottom:35px;\" class=\"p1 ft2\"><![endif]>"));
}

TEST(PageHtml, SimpleListNumberingThatJumpsStartsANewList)
{
    ModelFactory factory;
    CPXBlock leaf;
    leaf.kind = CPXBlock::kLeaf;
    auto rootList = std::make_unique<CPXSimpleListBlock>(-1, nullptr);
    // The root list takes ownership on the next line and the raw pointer stays for adding lines.
    // The parent pointer remains good when the root is later moved into the leaf, as the list
    // object itself does not move.
    auto* first = new CPXSimpleListBlock(0, rootList.get());
    rootList->children.emplace_back(first);
    auto line = [&](const std::u16string& text) {
        auto made = std::make_unique<CPXLine>();
        made->phrases.push_back(PageWordPhrase(factory, text));
        return made;
    };
    // 1. one / 2. two, carried on / a bullet one level down / 5. five
    CPXSimpleListBlock* at = first->AddLine(line(u"one"), 0, 2, 1);
    at = at->AddLine(line(u"two"), 0, 2, 2);
    // Style -1 marks a line without a marker of its own, which joins the item before it after a
    // BR.
    at = at->AddLine(line(u"on"), 0, -1, 0);
    at = at->AddLine(line(u"sub"), 1, 1, 1);
    at->AddLine(line(u"five"), 0, 2, 5);
    // The list is prepared once all lines are in and before it is written.
    rootList->Prepare();
    leaf.children.push_back(std::move(rootList));
    HTML4ConversionSettings settings;
    settings.modeFlags = HTML4ConversionSettings::kSemanticLists;
    TextSink html;
    WriteLeafZones(leaf, settings, html, nullptr);
    // After 2 comes 5, so the first list is closed and a second one opens with start="5". The
    // bullet's list stays inside the first, and lists that begin at 1 carry no start.
    EXPECT_EQ(html, "<OL>\n<LI>\none</LI>\n<LI>\ntwo<BR>\non</LI>\n<UL>\n<LI>\nsub</LI>\n</UL>\n</OL>\n"
                    "<OL start=\"5\">\n<LI>\nfive</LI>\n</OL>\n");
}

// One item numbered 3 in each style. Digits need no type attribute, being what an OL shows by
// itself, and the start is given as the number 3 even where the marker shown is a letter or a
// roman number.
TEST(PageHtml, OrderedListsShowLettersAndRomanNumbersAsTheMarkers)
{
    struct Case {
        int style;
        const char* opening;
    };
    // Styles: 2 digits, 3 and 4 lower and upper letters, 5 and 6 lower and upper roman numbers.
    const Case cases[] = {{2, "<OL start=\"3\">"}, {3, "<OL type=\"a\" start=\"3\">"}, {4, "<OL type=\"A\" start=\"3\">"},
                          {5, "<OL type=\"i\" start=\"3\">"}, {6, "<OL type=\"I\" start=\"3\">"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        ModelFactory factory;
        CPXBlock leaf;
        leaf.kind = CPXBlock::kLeaf;
        auto rootList = std::make_unique<CPXSimpleListBlock>(-1, nullptr);
        auto* first = new CPXSimpleListBlock(0, rootList.get());
        rootList->children.emplace_back(first);
        auto made = std::make_unique<CPXLine>();
        made->phrases.push_back(PageWordPhrase(factory, u"third"));
        first->AddLine(std::move(made), 0, c.style, 3);
        rootList->Prepare();
        leaf.children.push_back(std::move(rootList));
        HTML4ConversionSettings settings;
        settings.modeFlags = HTML4ConversionSettings::kSemanticLists;
        TextSink html;
        WriteLeafZones(leaf, settings, html, nullptr);
        EXPECT_EQ(html, std::string(c.opening) + "\n<LI>\nthird</LI>\n</OL>\n");
    }
}

// The marker gets a SPAN for its font class, while the phrase, which has none, is written bare.
// The two no-break tags open and close NOBR around it, and the line break tag adds the BR.
TEST(PageHtml, LineListWritesMarkerAndPhrasesInTheLineElement)
{
    ModelFactory factory;
    CPXListBlock zone;
    auto line = std::make_unique<CPXLine>();
    line->marker.source = factory.Phrase(u"\u2022", 90, 500);
    line->marker.fontClass = 3;
    line->phrases.push_back(PageWordPhrase(factory, u"item"));
    line->phrases.back()->tags = CPXPhraseBase::kNoBreakBefore | CPXPhraseBase::kNoBreakAfter |
                                 CPXPhraseBase::kLineBreakAfter;
    line->paraClass = 2;
    // A font held by the line itself becomes an inline style, written ahead of the paragraph
    // class.
    line->inlineFont = std::make_unique<CHTMLFontProps>();
    line->inlineFont->lineHeight = 14;
    zone.lines.push_back(std::move(line));
    zone.lines.push_back(std::make_unique<CPXLine>()); // nothing to write
    HTML4ConversionSettings settings;
    TextSink html;
    WriteLineList(zone, settings, html);
    // The bullet U+2022 comes out as its three UTF-8 bytes. The second line has no phrases and
    // leaves no empty paragraph behind.
    EXPECT_EQ(html, "<P style=\"line-height: 14px;\" class=\"p2\"><SPAN class=\"ft3\">\xE2\x80\xA2</SPAN>"
                    "<NOBR>item</NOBR><BR>\n</P>\n");
}

namespace {

// The HTML of page 1 of a PDF as the conversion builds and writes it (positioned mode), with
// `extraBoxes` text boxes of its own at the given points besides those the analysis finds.
std::string PageHtmlOfPdf(const std::string& pdf, const std::vector<std::array<float, 4>>& extraBoxes = {})
{
    // Built on the first call and shared by later ones.
    static const InstalledFontTable installed;
    const std::string bytes = pdf;
    CosDocRef doc = testsupport::OpenPdfBytes(bytes);
    ConversionSettings loading;
    PdfConverter converter;
    const auto document = converter.LoadPage(doc, 0, loading, "", nullptr, u"", &installed);
    // A page that does not load gives an empty string, on which the callers' checks for text fail.
    if (!document)
        return {};
    CEDOCPage& page = *static_cast<CEDOCPage*>(document->pages.GetHead());
    HTML4ConversionSettings settings;
    settings.currentPage = 0;
    HtmlStyleSheet sheet;
    BSubpage root;
    CEDOCObList boxes(10);
    PageAnalysisRecord record;
    // The points are left, right, top, bottom. The list holds plain pointers, which this function
    // deletes at the end.
    for (const auto& b : extraBoxes)
        boxes.AddTail(new BTextSegment(record, b[0], b[1], b[2], b[3]));
    TextSink html;
    {
        // The model lives in a scope of its own so that it is gone before the segments it was
        // built from are released and deleted. The HTML string is declared outside and survives
        // it.
        CPXPage model(&page);
        BuildHtmlPage(sheet, root, boxes, page, model, settings);
        WritePageStyles(model, settings, sheet, html);
        WritePageDivs(model, settings, nullptr, sheet, html);
    }
    // The root gives up its segments first; then the boxes are taken off their list and deleted
    // one by one.
    root.ReleaseSegments();
    while (!boxes.IsEmpty())
        delete static_cast<BSegment*>(boxes.RemoveHead());
    return html;
}

} // namespace

// Markup characters in the text and a link whose URI holds a space and UTF-8 text come out as
// text and as a link a browser follows.
TEST(PageHtml, PdfTextAndLinkAreEscapedAndEncoded)
{
    testsupport::PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    builder.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                      "/Resources << /Font << /F1 5 0 R >> >> /Annots [6 0 R] >>");
    // Two separate text lines; the second, at 72, 660, lies inside the link's rectangle of 70 to
    // 120 by 655 to 675, which ties the link to that word.
    builder.Stream(4, "", "BT /F1 12 Tf 72 700 Td (a<b & \"c\") Tj ET\nBT /F1 12 Tf 72 660 Td (follow) Tj ET");
    builder.Object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    // The doubled backslashes leave octal escapes in the PDF string; \303\251 are the bytes C3 A9,
    // the UTF-8 form of an accented e.
    builder.Object(6, "<< /Type /Annot /Subtype /Link /Rect [70 655 120 675] /Border [0 0 0] "
                      "/A << /S /URI /URI (http://example.org/a b/caf\\303\\251) >> >>");
    const std::string html = PageHtmlOfPdf(builder.Build());
    EXPECT_TRUE(HtmlHolds(html, "a&lt;b &amp; &quot;c&quot;"));
    // The space becomes %20 and the two bytes %C3%A9, while the colon and slashes of the URI stay
    // as they are.
    EXPECT_TRUE(HtmlHolds(html, "<A href=\"http://example.org/a%20b/caf%C3%A9\">"));
    // The link may close directly after the word or after a SPAN for its font; both forms are
    // accepted.
    EXPECT_TRUE(HtmlHolds(html, "follow</A>") || HtmlHolds(html, "follow</SPAN></A>")) << html;
    EXPECT_TRUE(HtmlHolds(html, "<DIV id=\"page_1\">"));
}

// A page that holds text boxes alone is their page as a whole: its box is the PDF page's, not
// the empty flow's, which would cut every box off.
TEST(PageHtml, APageOfTextBoxesAloneIsThePage)
{
    testsupport::PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    builder.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>");
    // An empty content stream, so the flow has no text and the box passed below is all the page
    // holds.
    builder.Stream(4, "", "");
    const std::string html = PageHtmlOfPdf(builder.Build(), {{{72, 200, 700, 680}}});
    // 612 by 792 points at 96 pixels to 72 points make 816 by 1056, and with the whole page as the
    // box the margins are 0.
    EXPECT_TRUE(HtmlHolds(html, "margin: 0px 0px 0px 0px;padding: 0px;border: none;width: 816px;min-height: 1056px;"))
        << html;
}
