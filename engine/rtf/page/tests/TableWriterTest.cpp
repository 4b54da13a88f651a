#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/tests/kit/TableBuilder.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/measure/MeasureContext.h"
#include "engine/rtf/page/TableWriter.h"
#include "engine/rtf/prologue/DocumentTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

using layout_test::ColumnEdges;
using layout_test::ModelFactory;
using layout_test::TableBuilder;

namespace {

// The document tables and settings a table is written with.
struct Document {
    ConversionSettings settings;
    CEDOCObList fonts{10};
    CEDOCObList colours{10};
    AdjustPhrase::MeasureContext context;

    explicit Document(int flags = 0)
    {
        settings.flags = kDefaultConversionFlags | flags;
        fonts.AddTail(new CEDOCFont());
        SeedColourTable(colours);
        context.Open(&fonts, &settings);
    }
    ~Document()
    {
        context.Close();
        for (CEDOCObList* list : {&fonts, &colours})
            while (!list->IsEmpty())
                delete list->RemoveHead();
    }

    std::string Write(BTable& table, bool rightToLeft = false, float areaLeft = 0)
    {
        RtfTableInput input;
        input.settings = &settings;
        input.fonts = &fonts;
        input.colours = &colours;
        input.context = &context;
        input.coverage = [](CEDOCPhrase&) {};
        input.rightToLeft = rightToLeft;
        std::string out;
        WriteRtfTable(out, table, areaLeft, input);
        return out;
    }

    std::string Definition(const TableBuilder& b, int row, bool spacer = false, bool rightToLeft = false)
    {
        return BuildRowDefinition(*b.Row(row), b.Row(row + 1), b.Column(0)->left, 0, spacer, colours, rightToLeft,
                                  settings.flags);
    }
};

int CountIn(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

std::vector<int> CellEdges(const std::string& definition)
{
    std::vector<int> edges;
    const std::regex cellx(R"(\\cellx(-?\d+))");
    for (auto it = std::sregex_iterator(definition.begin(), definition.end(), cellx); it != std::sregex_iterator(); ++it)
        edges.push_back(std::stoi((*it)[1]));
    return edges;
}

// The cell paragraphs of a written row: "\pard\plain..." up to "\cell}".
std::vector<std::string> CellParagraphs(const std::string& out)
{
    std::vector<std::string> cells;
    const std::regex cell(R"(\\pard\\plain([^\n]*?)\\cell\})");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), cell); it != std::sregex_iterator(); ++it)
        cells.push_back((*it)[1]);
    return cells;
}

TEST(TableWriter, RuledRowLosesTheRuleFromItsHeight)
{
    struct Case {
        const char* name;
        int upper, lower;
        int height;
    } cases[] = {
        {"no rule", 0, 0, 400},
        {"border below the upper row only", BCell::kBottomBorder, 0, 380},
        {"border above the lower row only", 0, BCell::kTopBorder, 380},
        {"both rows draw it", BCell::kBottomBorder, BCell::kTopBorder, 385},
        {"double border below", BCell::kBottomBorder | BCell::kDoubleBottomBorder, 0, 385},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder b(f, ColumnEdges(2), {20, 20});
        b.Texts({{"a", "b"}, {"c", "d"}});
        for (int column = 0; column < 2; ++column) {
            b.Borders(0, column, c.upper);
            b.Borders(1, column, c.lower);
        }
        Document d;
        EXPECT_NE(d.Definition(b, 0).find("\\trowd \\trrh" + std::to_string(c.height) + "\\trleft0"), std::string::npos)
            << d.Definition(b, 0);
    }
}

TEST(TableWriter, MergedAreaIsOneDefinitionReachingItsLastColumn)
{
    ModelFactory f;
    TableBuilder b(f, ColumnEdges(4), {20, 20});
    b.Texts({{"wide", "", "", "x"}, {"a", "b", "c", "d"}});
    b.Merge(0, 0, 1, 3);
    Document d;
    EXPECT_EQ(CellEdges(d.Definition(b, 0)), (std::vector<int>{4800, 6400}));
    EXPECT_EQ(CellEdges(d.Definition(b, 1)), (std::vector<int>{1600, 3200, 4800, 6400}));
    const std::string out = d.Write(b.Table());
    const std::vector<std::string> cells = CellParagraphs(out);
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_NE(cells[0].find("wide"), std::string::npos);
    EXPECT_NE(cells[1].find("x"), std::string::npos);
    EXPECT_EQ(CountIn(out, "\\row "), 2);
}

TEST(TableWriter, AffixColumnStandsAsPrefixAmountAndSuffixCells)
{
    ModelFactory f;
    TableBuilder b(f, {0, 60, 160}, {20, 20});
    b.Texts({{"a", "$1,234"}, {"b", "(78)"}});
    b.Table().SplitColumnAffixes(u"$", u"", u")", true);
    Document d(kConvColumnAffixes);
    const std::string row = d.Definition(b, 0);
    // The label cell, then prefix, amount and suffix of the amount column.
    EXPECT_EQ(CellEdges(row).size(), 4u) << row;
    const std::string out = d.Write(b.Table());
    const std::vector<std::string> cells = CellParagraphs(out);
    ASSERT_EQ(cells.size(), 8u) << out;
    EXPECT_NE(cells[1].find("\\qr"), std::string::npos) << cells[1];
    EXPECT_NE(cells[1].find("$"), std::string::npos) << cells[1];
    EXPECT_NE(cells[2].find("1,234"), std::string::npos) << cells[2];
    EXPECT_NE(cells[3].find("\\ql"), std::string::npos) << cells[3];
    EXPECT_NE(cells[7].find(")"), std::string::npos) << cells[7];
    EXPECT_NE(cells[6].find("(78"), std::string::npos) << cells[6];
    // Without the option the column is one cell.
    Document plain;
    EXPECT_EQ(CellEdges(plain.Definition(b, 0)).size(), 2u);
}

TEST(TableWriter, VerticalMergeAddsTheSpacerCellToEveryRow)
{
    ModelFactory f;
    TableBuilder b(f, ColumnEdges(2), {20, 20, 20});
    b.Texts({{"tall", "a"}, {"", "b"}, {"c", "d"}});
    b.Merge(0, 0, 2, 1);
    Document d;
    const std::string out = d.Write(b.Table());
    // Each row's definition is written twice, each with the spacer at the last column's edge.
    EXPECT_EQ(CountIn(out, "\\clwWidth0 \\cellx3200"), 6);
    EXPECT_EQ(CountIn(out, "\\fs1\\cell}\\pard\\intbl"), 3);
    EXPECT_EQ(CountIn(out, "\\clvmgf"), 2);
    EXPECT_EQ(CountIn(out, "\\clvmrg"), 2);
    ModelFactory g;
    TableBuilder flat(g, ColumnEdges(2), {20});
    flat.Texts({{"a", "b"}});
    EXPECT_EQ(CountIn(d.Write(flat.Table()), "\\clwWidth0 "), 0);
}

TEST(TableWriter, BordersAndShadingOfACell)
{
    struct Case {
        const char* name;
        int borders;
        int shading;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    } cases[] = {
        {"double top, single bottom", BCell::kTopBorder | BCell::kDoubleTopBorder | BCell::kBottomBorder,
         BCell::kNoColour, {"\\clbrdrt\\brdrdb\\brdrw5 ", "\\clbrdrb\\brdrs\\brdrw20 ", "\\clbrdrl\\brdrnone "},
         {"\\clcbpat"}},
        {"double bottom", BCell::kBottomBorder | BCell::kDoubleBottomBorder, BCell::kNoColour,
         {"\\clbrdrb\\brdrdb\\brdrw5 ", "\\clbrdrt\\brdrnone "}, {}},
        {"left and right", BCell::kLeftBorder | BCell::kRightBorder, BCell::kNoColour,
         {"\\clbrdrl\\brdrs\\brdrw20 ", "\\clbrdrr\\brdrs\\brdrw20 "}, {}},
        {"white shading is none", 0, 0xFFFFFF, {"\\cltxlrtb\\clftsWidth3"}, {"\\clcbpat"}},
        {"coloured shading", 0, 0x0000FF, {"\\clcbpat"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder b(f, ColumnEdges(1), {20});
        b.Texts({{"a"}});
        b.Borders(0, 0, c.borders);
        b.Shade(0, 0, c.shading);
        Document d;
        const std::string row = d.Definition(b, 0);
        for (const std::string& text : c.present)
            EXPECT_NE(row.find(text), std::string::npos) << text << " in " << row;
        for (const std::string& text : c.absent)
            EXPECT_EQ(row.find(text), std::string::npos) << text << " in " << row;
    }
    // The shading refers to the colour's entry of the document's table.
    ModelFactory f;
    TableBuilder b(f, ColumnEdges(1), {20});
    b.Shade(0, 0, 0x00FF00);
    Document d;
    const std::string row = d.Definition(b, 0);
    const int index = FindColourInTable(d.colours, 0x00FF00);
    ASSERT_GT(index, 0);
    EXPECT_NE(row.find("\\clcbpat" + std::to_string(index) + "\\clcbpatraw" + std::to_string(index)),
              std::string::npos);
}

TEST(TableWriter, BorderColourRefersToTheColourTable)
{
    struct Case {
        const char* name;
        int colour;
        bool coloured;   // a \brdrcf follows each border
    } cases[] = {
        {"grey rule", 0xD3D3D3, true},
        {"black rule", 0x000000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder b(f, ColumnEdges(1), {20});
        b.Texts({{"a"}});
        b.Borders(0, 0, BCell::kTopBorder | BCell::kBottomBorder | BCell::kLeftBorder | BCell::kRightBorder);
        BCell* cell = b.Cell(0, 0);
        cell->topBorderColour = cell->bottomBorderColour = c.colour;
        cell->leftBorderColour = cell->rightBorderColour = c.colour;
        Document d;
        const std::string row = d.Definition(b, 0);
        const int index = FindColourInTable(d.colours, static_cast<uint32_t>(c.colour));
        for (const char* side : {"\\clbrdrt", "\\clbrdrl", "\\clbrdrb", "\\clbrdrr"}) {
            const std::string border = std::string(side) + "\\brdrs\\brdrw20" +
                                       (c.coloured ? "\\brdrcf" + std::to_string(index) : std::string()) + " ";
            EXPECT_NE(row.find(border), std::string::npos) << border << " in " << row;
        }
        if (c.coloured)
            EXPECT_GT(index, 0);
        else
            EXPECT_EQ(row.find("\\brdrcf"), std::string::npos) << row;
    }
}

TEST(TableWriter, RightToLeftRowMarksRowAndParagraphs)
{
    ModelFactory f;
    TableBuilder b(f, ColumnEdges(2), {20});
    b.Texts({{"a", "b"}});
    Document d;
    const std::string out = d.Write(b.Table(), true);
    EXPECT_EQ(CountIn(out, "\\trowd\\rtlrow \\trrh"), 2);
    const std::vector<std::string> cells = CellParagraphs(out);
    ASSERT_EQ(cells.size(), 2u);
    for (const std::string& cell : cells) {
        EXPECT_EQ(cell.rfind("\\rtlpar\\intbl", 0), 0u) << cell;
        // Left-aligned text runs from the right on such a page.
        EXPECT_NE(cell.find("\\qr"), std::string::npos) << cell;
    }
    const std::string ltr = d.Write(b.Table(), false);
    EXPECT_EQ(CountIn(ltr, "\\rtlrow"), 0);
    EXPECT_EQ(CountIn(ltr, "\\rtlpar"), 0);
}

TEST(TableWriter, SixtyColumnsAreWrittenWhole)
{
    constexpr int kColumns = 60;
    ModelFactory f;
    TableBuilder b(f, ColumnEdges(kColumns), {20, 20});
    std::vector<std::string> words(kColumns, "x");
    b.Texts({words, words});
    for (int column = 0; column < kColumns; ++column)
        b.Borders(0, column, BCell::kTopBorder | BCell::kBottomBorder | BCell::kLeftBorder | BCell::kRightBorder);
    b.Shade(0, 0, 0x123456);
    Document d;
    const std::string row = d.Definition(b, 0);
    const std::vector<int> edges = CellEdges(row);
    ASSERT_EQ(edges.size(), static_cast<size_t>(kColumns));
    EXPECT_EQ(edges.back(), kColumns * 80 * 20);
    const std::string out = d.Write(b.Table());
    EXPECT_EQ(CellParagraphs(out).size(), static_cast<size_t>(2 * kColumns));
    EXPECT_EQ(CountIn(out, "\\cellx"), 4 * kColumns);
}

TEST(TableWriter, EmptyCellKeepsItsRowsHeight)
{
    struct Case {
        const char* name;
        float height;
        bool squeezed;
    } cases[] = {
        {"a hairline row", 0.5f, true},
        {"a row of text height", 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder b(f, ColumnEdges(2), {c.height});
        b.Texts({{"", ""}});
        Document d;
        const std::vector<std::string> cells = CellParagraphs(d.Write(b.Table()));
        ASSERT_EQ(cells.size(), 2u);
        const int size = b.Row(0)->FitFontSize(nullptr);
        EXPECT_EQ(size < 2, c.squeezed);
        const std::string empty = std::string(c.squeezed ? "{\\sl-20\\slmult0 " : "{") + "\\fs" +
                                  std::to_string(std::max(size, 1));
        for (const std::string& cell : cells)
            EXPECT_EQ(cell.substr(cell.find('{')), empty) << cell;
    }
}

} // namespace

namespace {

// A row whose words run across its cells' edges on the page is written as one cell over the
// row, so that a reader does not wrap them inside a narrow cell; other rows keep their cells.
// Columns that overlap on the page (the third one's right left of where the fourth begins,
// after the edges are shared) are written with edges that rise and widths that are never
// negative.
TEST(TableWriter, OverlappingColumnsGiveRisingEdges)
{
    ModelFactory f;
    TableBuilder b(f, ColumnEdges(4), {20, 20});
    b.Texts({{"a", "b", "", "d"}, {"e", "f", "", "h"}});
    b.Column(2)->left = 100;
    b.Column(2)->right = 110;
    b.Column(3)->left = 105;
    Document d;
    const std::string out = d.Write(b.Table());
    size_t at = 0;
    int rows = 0;
    for (size_t row = out.find("\\trowd", at); row != std::string::npos; row = out.find("\\trowd", at)) {
        const size_t end = out.find("\\pard", row);
        const std::string definition = out.substr(row, end - row);
        SCOPED_TRACE(definition);
        const std::vector<int> edges = CellEdges(definition);
        ASSERT_EQ(edges.size(), 4u);
        for (size_t i = 1; i < edges.size(); ++i)
            EXPECT_GT(edges[i], edges[i - 1]);
        EXPECT_EQ(definition.find("\\clwWidth-"), std::string::npos);
        at = out.find("\\row ", end);
        ASSERT_NE(at, std::string::npos);
        ++at;
        ++rows;
    }
    EXPECT_EQ(rows, 2);
    EXPECT_NE(out.find("h"), std::string::npos);
}

// A column taken wide by the analysis (its edge cutting into the numbers of the next one)
// leaves its neighbour a sliver, where a reader sets the numbers a digit to a line; in rows
// held together by a cell over two rows no row can become one cell. The edge moves into the
// room between the two columns' texts instead. Edges that cut no text stay.
TEST(TableWriter, AnEdgeCuttingThroughTextMovesBetweenTheTexts)
{
    ModelFactory f;
    TableBuilder b(f, ColumnEdges(3), {20, 20});
    b.Texts({{"M", "", "x72"}, {"", "", "x73"}});
    b.TextRight(0, 1, "114").TextRight(1, 1, "115");
    b.Merge(0, 0, 2, 1);
    float numbersLeft = 160;
    for (int row = 0; row < 2; ++row)
        for (ListPosition p = b.Cell(row, 1)->objects.GetHeadPosition(); p;)
            numbersLeft = std::min(numbersLeft, dynamic_cast<CEDOCPhrase*>(b.Cell(row, 1)->objects.GetNextValue(p))->left);
    ASSERT_LT(numbersLeft, 150);
    b.Column(0)->right = 155;
    b.Column(1)->left = 155;
    Document d;
    const std::string out = d.Write(b.Table());
    const size_t row = out.find("\\trowd");
    const std::vector<int> edges = CellEdges(out.substr(row, out.find("\\pard", row) - row));
    ASSERT_GE(edges.size(), 3u) << out;
    EXPECT_LE(edges[0], static_cast<int>(numbersLeft * 20)) << out;
    EXPECT_EQ(edges[1], 3200) << out;
    EXPECT_EQ(edges[2], 4800) << out;
}

TEST(TableWriter, RowWiderThanItsCellsIsOneCell)
{
    // A row that shares a merged cell with the row below it (a margin note beside a paragraph
    // read as a grid) leaves that cell rather than squeeze its text to a sliver.
    struct Case {
        const char* name;
        std::vector<std::string> first;
        int mergedColumn; // merged with the cell below it; -1 none
        std::vector<int> edges;
    } cases[] = {
        {"caption across the grid", {"", "Figure four: the glyphs of the dingbat face in one table", "", ""}, -1, {6400}},
        {"words inside their cells", {"a", "b", "", "d"}, -1, {1600, 3200, 4800, 6400}},
        {"paragraph beside a merged note", {"", "Figure four: the glyphs of the dingbat face in one table", "", "x"}, 3,
         {6400}},
        // (the last edge a merged row's spacer cell)
        {"words beside a merged note", {"a", "b", "", "x"}, 3, {1600, 3200, 4800, 6400, 6400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder b(f, ColumnEdges(4), {20, 20});
        b.Texts({c.first, {"a", "b", "c", ""}});
        if (c.mergedColumn >= 0)
            b.Merge(0, c.mergedColumn, 2, 1);
        Document d;
        const std::string out = d.Write(b.Table());
        const size_t second = out.find("\\row ");
        ASSERT_NE(second, std::string::npos);
        EXPECT_EQ(CellEdges(out.substr(0, out.find("\\pard", out.find("\\trowd")))), c.edges);
        EXPECT_EQ(CellEdges(d.Definition(b, 1)), (std::vector<int>{1600, 3200, 4800, 6400}));
        const bool joined = c.edges.size() == 1;
        EXPECT_EQ(out.find("\\clvmgf") != std::string::npos, !joined && c.mergedColumn >= 0) << out;
        const std::vector<std::string> cells = CellParagraphs(out.substr(0, second));
        ASSERT_EQ(cells.size(), c.edges.size());
        for (const std::string& cell : cells) {
            std::smatch m;
            static const std::regex scale(R"(\\charscalex(\d+))");
            if (std::regex_search(cell, m, scale)) {
                EXPECT_GE(std::stoi(m[1].str()), 70) << cell;
            }
        }
        if (joined) {
            EXPECT_NE(cells[0].find("dingbat"), std::string::npos) << cells[0];
        }
    }
}

// A glyph a little wider than a narrow column of a grid with merged cells is no running text
// cut into cells: its row keeps its cells and the merged cell beside it.
TEST(TableWriter, GlyphWiderThanANarrowColumnKeepsItsRow)
{
    ModelFactory f;
    TableBuilder b(f, {0, 80, 82, 160, 240}, {20, 20});
    b.Texts({{"a", "W", "", "x"}, {"a", "", "c", ""}});
    b.Merge(0, 3, 2, 1);
    Document d;
    const std::string out = d.Write(b.Table());
    const size_t row = out.find("\\trowd");
    EXPECT_GT(CellEdges(out.substr(row, out.find("\\pard", row) - row)).size(), 2u) << out;
    EXPECT_NE(out.find("\\clvmgf"), std::string::npos) << out;
}

// A word wider than its narrow cell runs on over the cell after it, which its row leaves empty
// (a column parted by the words of another line): the two are one cell of that row, or a
// reader breaks the word a letter or two to a line. A neighbour with text of its own, or one
// that a vertical merge shares with the row below, keeps its edges.
TEST(TableWriter, WordRunningOverAnEmptyCellTakesIt)
{
    struct Case {
        const char* name;
        std::vector<std::string> first;
        int mergedColumn;   // merged with the cell below it
        std::vector<int> edges;
    } cases[] = {
        {"empty neighbour", {"a", "1F3", "", "x"}, 3, {1600, 3200, 4800, 4800}},
        {"neighbour with text", {"a", "1F3", "c", "x"}, 3, {1600, 1800, 3200, 4800, 4800}},
        {"neighbour shared with the row below", {"a", "1F3", "", "x"}, 2, {1600, 1800, 3200, 4800, 4800}},
        {"word inside its cell", {"a", "F", "", "x"}, 3, {1600, 1800, 3200, 4800, 4800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder b(f, {0, 80, 90, 160, 240}, {20, 20});
        b.Texts({c.first, {"a", "", "", "x"}});
        b.Merge(0, c.mergedColumn, 2, 1);
        Document d;
        const std::string out = d.Write(b.Table());
        const size_t row = out.find("\\trowd");
        EXPECT_EQ(CellEdges(out.substr(row, out.find("\\pard", row) - row)), c.edges) << out;
    }
}

// A cell a point wide over two rows (a page number of an index under a sliver of a column)
// would be set a digit to a line: its column joins the one beside it in both rows, where that
// one is empty or one area over the same rows, the words standing together. Text beside it in
// one row only, or a digit a little wider than the column, keeps the edges.
TEST(TableWriter, NarrowMergedCellJoinsTheColumnBesideIt)
{
    struct Case {
        const char* name;
        std::vector<std::string> first;
        bool rightMerged;   // the cell right of the narrow one merged with the one below it
        std::vector<int> edges;
        const char* together;   // words written in one cell, "" none
    } cases[] = {
        {"area over the same rows", {"", "139,", "140,", ""}, true, {800, 2400, 3200, 3200}, "140"},
        {"empty cells", {"", "139,", "", ""}, false, {800, 2400, 3200, 3200}, ""},
        {"text in one row, empty cells before it", {"", "139,", "140,", ""}, false, {820, 2400, 3200, 3200}, ""},
        {"text on both sides", {"a", "139,", "140,", ""}, false, {800, 820, 2400, 3200, 3200}, ""},
        {"digit a little wider than its column", {"", "1", "", ""}, false, {800, 820, 2400, 3200, 3200}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder b(f, {0, 40, 41, 120, 160}, {20, 20});
        b.Texts({c.first, {"", "", "", "x"}});
        b.Merge(0, 1, 2, 1);
        if (c.rightMerged)
            b.Merge(0, 2, 2, 1);
        Document d;
        const std::string out = d.Write(b.Table());
        for (int row = 0; row < 2; ++row)
            EXPECT_EQ(CellEdges(d.Definition(b, row, true)), c.edges) << out;
        EXPECT_NE(out.find("\\clvmgf"), std::string::npos) << out;
        if (*c.together) {
            const std::vector<std::string> cells = CellParagraphs(out);
            EXPECT_TRUE(std::any_of(cells.begin(), cells.end(), [&](const std::string& cell) {
                return cell.find("139") != std::string::npos && cell.find(c.together) != std::string::npos;
            })) << out;
        }
    }
}

} // namespace

namespace {

// The indent of a cell paragraph ("\li" or "\ri" and its twips), or "" when it has none.
std::string IndentOf(const std::string& cell)
{
    std::smatch m;
    static const std::regex indent(R"(\\(li|ri)(\d+))");
    return std::regex_search(cell, m, indent) ? m[1].str() + m[2].str() : std::string();
}

// Turned text runs along its row's height: its indent is measured up from the cell's bottom,
// where a reader sets it, never from the column's left; and no indent leaves the word less
// room than its fitted length, or a reader breaks it inside its cell.
TEST(TableWriter, TurnedTextIsIndentedAlongItsRow)
{
    struct Case {
        const char* name;
        float angle;
        const char* word;
        float height;      // of the row
        float above;       // the word's bottom over the row's bottom
        std::string indent;
        const char* direction;
    } cases[] = {
        {"rising word near the bottom", 270, "sex", 60, 5, "li100", "\\cltxbtlr"},
        {"falling word near the bottom", 90, "sex", 60, 5, "ri100", "\\cltxtbrl"},
        {"word filling its row", 270, "ethnicity", 30, 6, "", "\\cltxbtlr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder b(f, ColumnEdges(1), {c.height});
        // Far from the column's left edge: that offset is across the lines, not along them.
        const std::u16string word(c.word, c.word + std::strlen(c.word));
        const float length = 6.0f * static_cast<float>(word.size());
        const float bottom = b.Row(0)->bottom + c.above;
        CEDOCPhrase* phrase = f.PhraseIn(word, CEDOCRect(50, bottom + length, 60, bottom));
        phrase->angle = c.angle;
        b.Add(0, 0, phrase);
        Document d;
        const std::string out = d.Write(b.Table());
        EXPECT_NE(out.find(c.direction), std::string::npos) << out;
        const std::vector<std::string> cells = CellParagraphs(out);
        ASSERT_EQ(cells.size(), 1u);
        EXPECT_EQ(IndentOf(cells[0]), c.indent) << cells[0];
    }
}

// A word that reaches almost to its cell's right edge keeps no more indent than leaves it its
// fitted length and a little over.
TEST(TableWriter, IndentLeavesTheFittedWordItsLength)
{
    ModelFactory f;
    TableBuilder b(f, {0, 40}, {20});
    b.Add(0, 0, f.PhraseIn(u"Transmission", CEDOCRect(6, 692, 39.5f, 682)));
    Document d;
    const std::vector<std::string> cells = CellParagraphs(d.Write(b.Table()));
    ASSERT_EQ(cells.size(), 1u);
    const std::string indent = IndentOf(cells[0]);
    // The word's own left offset (6 points) would leave it half a point to spare.
    if (!indent.empty()) {
        EXPECT_EQ(indent.substr(0, 2), "li") << cells[0];
        EXPECT_LT(std::stoi(indent.substr(2)), 120) << cells[0];
    }
}

// A right-set character in a narrow cell is pulled towards its edge by half its font size only
// as far as the next cell's text, set from its left, leaves room: the two keep most of their
// gap. A right-set neighbour moves away by its own pull, and the pull stays whole.
TEST(TableWriter, RightSetTextKeepsItsGapToTheNextCell)
{
    struct Case {
        const char* name;
        std::u16string next;
        float left;          // of the next cell's text
        std::string indent;
    } cases[] = {
        {"left-set neighbour close by", u"A", 14.8f, "ri56"},
        {"left-set neighbour far off", u"A", 42.8f, "ri4"},
        {"right-set neighbour close by", u"1", 14.8f, "ri4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder b(f, {0, 12, 48}, {12});
        b.Add(0, 0, f.Phrase(u"0", 2.8f, 690, 9));
        b.Add(0, 1, f.Phrase(c.next, c.left, 690, 9));
        Document d;
        const std::vector<std::string> cells = CellParagraphs(d.Write(b.Table()));
        ASSERT_EQ(cells.size(), 2u);
        EXPECT_NE(cells[0].find("\\qr"), std::string::npos) << cells[0];
        EXPECT_EQ(IndentOf(cells[0]), c.indent) << cells[0];
    }
}

// A cell's lines that its text is fitted into fewer of keep the page's line pitch: the row
// holds its height, and a reader that breaks the joined text again (its faces set wider than
// ours) would otherwise take twice the pitch for each line and grow the row.
TEST(TableWriter, CellFittedIntoFewerLinesKeepsThePagePitch)
{
    ModelFactory f;
    TableBuilder b(f, {0, 200}, {30});
    b.Add(0, 0, f.PhraseIn(u"Standard", CEDOCRect(4, 696, 44, 686)));
    b.Add(0, 0, f.PhraseIn(u"Connected", CEDOCRect(4, 682, 50, 672)));
    Document d;
    const std::vector<std::string> cells = CellParagraphs(d.Write(b.Table()));
    ASSERT_EQ(cells.size(), 1u);
    static const std::regex exact(R"(\\sl-(\d+)\\slmult0)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(cells[0], m, exact)) << cells[0];
    // Two lines 24 points from the first's top to the last's bottom: 12 points a line.
    EXPECT_LE(std::stoi(m[1]), 241) << cells[0];
    EXPECT_NE(cells[0].find("Standard"), std::string::npos) << cells[0];
    EXPECT_NE(cells[0].find("Connected"), std::string::npos) << cells[0];
}

// A one-line cell whose text stands taller than the rows it spans (a display's "=" beside a
// fraction, over a thin row) is set no taller than those rows: a reader grows the last of them
// to hold a taller line, and the rest of the page moves down.
TEST(TableWriter, CellTextFitsTheRowsItSpans)
{
    struct Case {
        const char* name;
        std::vector<float> heights;
        int rowSpan;
    } cases[] = {
        {"merged over a row and a thin one", {4.05f, 1.7f}, 2},
        {"one row", {5.75f}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder b(f, {0, 12, 40}, c.heights);
        b.Add(0, 0, f.PhraseIn(u"=", CEDOCRect(3, 701.6f, 9, 694.4f), 7.5f));
        b.Add(0, 1, f.PhraseIn(u"(x)", CEDOCRect(14, 701.6f, 26, 694.4f), 7.5f));
        if (c.rowSpan > 1) {
            b.Merge(0, 0, c.rowSpan, 1);
            b.Merge(0, 1, c.rowSpan, 1);
        }
        Document d;
        const std::string out = d.Write(b.Table());
        int span = 0;
        static const std::regex height(R"(\\trrh(-?\d+))");
        for (int row = 0; row < c.rowSpan; ++row) {
            std::smatch m;
            const std::string definition = d.Definition(b, row);
            ASSERT_TRUE(std::regex_search(definition, m, height)) << definition;
            span += std::stoi(m[1]);
        }
        const std::vector<std::string> cells = CellParagraphs(out);
        ASSERT_GE(cells.size(), 2u) << out;
        static const std::regex exact(R"(\\sl-(\d+)\\slmult0)");
        for (int i = 0; i < 2; ++i) {
            std::smatch m;
            ASSERT_TRUE(std::regex_search(cells[i], m, exact)) << cells[i];
            EXPECT_LE(std::stoi(m[1]), span) << cells[i];
        }
    }
}

} // namespace

namespace {

// The \charscalex of a cell paragraph, 100 when it has none.
int ScaleOf(const std::string& cell)
{
    std::smatch m;
    static const std::regex scale(R"(\\charscalex(\d+))");
    return std::regex_search(cell, m, scale) ? std::stoi(m[1].str()) : 100;
}

} // namespace

// Right-set numbers of two columns a space apart, as a listing's columns are: a face wider than
// the page's fits the right one into its own width, not out to its column's edge where the left
// one's digits end, or a reader sets the two as one number. Without a neighbour it may spread.
TEST(TableWriter, RightSetNumberKeepsTheSpaceToItsRightSetNeighbour)
{
    int scales[2] = {0, 0};
    for (int withNeighbour = 0; withNeighbour < 2; ++withNeighbour) {
        SCOPED_TRACE(withNeighbour ? "beside a right-set number" : "alone");
        ModelFactory f;
        TableBuilder b(f, {250, 311, 342.5f}, {12});
        if (withNeighbour)
            b.Add(0, 0, f.PhraseIn(u"55166", CEDOCRect(279.2f, 700, 307.8f, 690), 11));
        b.Add(0, 1, f.PhraseIn(u"56271", CEDOCRect(313.5f, 700, 342.2f, 690), 11));
        Document d;
        const std::string out = d.Write(b.Table());
        const std::vector<std::string> cells = CellParagraphs(out);
        ASSERT_FALSE(cells.empty()) << out;
        scales[withNeighbour] = ScaleOf(cells.back());
        EXPECT_NE(cells.back().find("\\qr"), std::string::npos) << out;
    }
    EXPECT_LT(scales[1], scales[0]);
}
