#include "htmlengine/writers/rtf/RtfTableColumns.h"

#include "htmlengine/writers/rtf/RtfDxfWriter.h"
#include "htmlengine/writers/rtf/RtfShapes.h"

#include "htmlengine/writers/layout/PageLayout.h"
#include "htmlengine/writers/layout/tests/TextPageFixture.h"
#include "testsupport/TextFiles.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using namespace glean;
using glean::testing::TextRun;

namespace {

using tide_test::CountOf;

// A document of no pages: the writer is only the working record of the block writers here.
class NoPages : public CHtmlPageSource {
public:
    bool PageBox(int32_t, HtmlPageBox&) override { return false; }
    CTextPage* TextPage(int32_t) override { return nullptr; }
    void DrawPicture(int32_t, gp::RasterTarget&, double, double, double, bool, bool) override {}
};

struct Writer {
    NoPages source;
    CRtfDxfWriter writer{source, nullptr, "", RtfDxfParameters()};
    size_t from = 0;
    explicit Writer(bool absolute = false)
    {
        writer.parameters.absolute = absolute;
        writer.pageWidth = 612;
        writer.pageHeight = 792;
        from = writer.document.Position();
    }
    std::string Body() const { return writer.document.Body().substr(from); }
};

TEST(RtfTableColumnsTest, ColumnSection)
{
    struct Case {
        int32_t gap;
        int32_t space;
    };
    for (const Case& c : std::vector<Case>{{0, 10}, {50, 10}, {51, 30}, {100, 30}, {120, 50}, {150, 50}, {200, 100}, {201, 150}}) {
        SCOPED_TRACE(c.gap);
        EXPECT_EQ(ColumnSpace(c.gap), c.space);
    }
    // Columns at 1430, 4390 and 7390 twips, 2360 and 2400 wide: gaps 600 and 600, and 2450 to the
    // page's edge at 612 points.
    TableRecord table{3, {1430, 4390, 7390}, {2360, 2400, 2400}};
    CRtfDocument doc({});
    const size_t from = doc.Position();
    WriteColumnSection(doc, table, 612, 36);
    EXPECT_EQ(doc.Body().substr(from),
              "\\sect\\sectd\\sbknone\\cols3\\colno1\\colw3520\\colsr160\\colno2\\colw2850\\colsr160"
              "\\colno3\\colw4700\\colsr160");
    // A gap of 120 twips gives the space 50.
    TableRecord close{2, {1000, 3120}, {2000, 2000}};
    CRtfDocument narrow({});
    WriteColumnSection(narrow, close, 612, 0);
    EXPECT_NE(narrow.Body().find("\\colno1\\colw3070\\colsr60"), std::string::npos);
}

TEST(RtfTableColumnsTest, LoweredSpaceBefore)
{
    struct Case {
        const char* body;
        int64_t position;
        const char* lowered;
    };
    const std::vector<Case> cases = {
        {"x\\sb100\\sl-240", 1, "x\\sb040\\sl-240"},
        {"x\\sb65\\sl-240", 1, "x\\sb05\\sl-240"},
        {"x\\sb30 ", 1, "x\\sb00 "},
        {"x\\sb1000", 1, "x\\sb0940"},
        {"x\\li100", 1, "x\\li100"},
        {"\\sb100", 0, "\\sb100"},
        {"x\\sb100", -1, "x\\sb100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        std::string body = c.body;
        long position = c.position;
        LowerRememberedSpaceBefore(body, position);
        EXPECT_EQ(body, c.lowered);
        EXPECT_EQ(position, -1);
    }
}

TEST(RtfTableColumnsTest, CellParagraphMarks)
{
    // One column of lines filling it, 12 points apart but 20 after the third line.
    const std::vector<float> bottoms = {100, 112, 124, 144, 156, 168};
    std::vector<TextRun> runs;
    for (float b : bottoms) runs.push_back({u"cell line", 72, 190, b});
    std::vector<CTextItem*> items;
    auto page = glean::testing::MakeTextPage(runs, &items);
    for (size_t k = 0; k < items.size(); ++k) {
        items[k]->tableNumber = 1;
        items[k]->columnInTable = 1;
        items[k]->rowNumber = static_cast<int32_t>(k + 1);
    }
    const TableRecord table{2, {1430, 4390}, {2360, 2400}};
    MarkCellParagraphs(page->firstItem, 1, 1, table);
    for (size_t k = 0; k < items.size(); ++k) EXPECT_EQ(items[k]->paragraphEnd, k == 2 ? 1 : 0) << k;

    // Other marks: a smaller font after a line, a short line, a change of font from the third line.
    struct Case {
        const char* name;
        std::vector<TextRun> runs;
        size_t marked;
    };
    const std::vector<Case> cases = {
        {"larger font before", {{u"Head", 72, 190, 100, 14}, {u"body", 72, 190, 112}, {u"body", 72, 190, 124}}, 0},
        {"short line", {{u"a", 72, 190, 100}, {u"end", 72, 100, 112}, {u"next", 72, 190, 124}}, 1},
        {"font changes", {{u"a", 72, 190, 100}, {u"b", 72, 190, 112}, {u"c", 72, 190, 124, 10, false, 3}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CTextItem*> lines;
        auto p = glean::testing::MakeTextPage(c.runs, &lines);
        for (size_t k = 0; k < lines.size(); ++k) {
            lines[k]->tableNumber = 1;
            lines[k]->columnInTable = 1;
            lines[k]->rowNumber = static_cast<int32_t>(k + 1);
        }
        MarkCellParagraphs(p->firstItem, 1, 1, table);
        for (size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(lines[k]->paragraphEnd, k == c.marked ? 1 : 0) << k;
    }
}

struct Written {
    std::unique_ptr<CTextPage> page;
    RtfPageState state;
    std::string body;
    std::vector<int32_t> kinds; // the kinds of the blocks that start or end the table
};

// Lays the runs out as the RTF writers do and writes every table paragraph.
Written WriteTables(const std::vector<TextRun>& runs, bool absolute = false)
{
    Written w;
    w.page = glean::testing::MakeTextPage(runs);
    LayoutOptions options;
    options.rtfDxf = true;
    CPageLayout layout(*w.page, options);
    layout.ClearRowAnalysis();
    layout.AnalyzeRows();
    layout.ResolveColumns();
    w.state.pageHeight = 792;
    CRenderPage record;
    CTextItem* first = RtfLayoutOrder(*w.page, &record, w.state);
    for (CTextItem* b = first; b; b = b->next)
        if (b->blockKind != 0) w.kinds.push_back(b->blockKind);
    for (size_t t = 0; t < w.state.tables.size(); ++t)
        for (int32_t c = 1; c <= w.state.tables[t].columnCount; ++c)
            MarkCellParagraphs(first, c, static_cast<int32_t>(t + 1), w.state.tables[t]);
    Writer out(absolute);
    CRtfDxfWriter& writer = out.writer;
    writer.textPage = w.page.get();
    writer.pageState = w.state;
    writer.firstTextItem = first;
    for (CTextItem* item = first; item;) {
        if (item->tableNumber > 0) {
            MeasureBand(item, false, writer.pageState.band);
            CTextItem* last = WriteTableColumns(writer, item, absolute);
            item = last ? last->next : nullptr;
        } else {
            item = item->next;
        }
    }
    w.body = out.Body();
    return w;
}

std::vector<TextRun> Grid(int rows, float firstBottom = 100)
{
    std::vector<TextRun> runs;
    for (int r = 0; r < rows; ++r)
        for (auto [left, right] : {std::pair{72.f, 190.f}, {220.f, 340.f}, {370.f, 490.f}})
            runs.push_back({u"cell " + std::u16string(1, static_cast<char16_t>(u'a' + r)), left, right,
                            firstBottom + 14.0f * static_cast<float>(r)});
    return runs;
}

TEST(RtfTableColumnsTest, TableAsNewspaperColumns)
{
    const Written w = WriteTables(Grid(8));
    ASSERT_EQ(w.state.tables.size(), 1u);
    EXPECT_EQ(w.kinds, (std::vector<int32_t>{kTableFirst, kTableColumn, kTableColumn, kTableLast}));
    EXPECT_EQ(CountOf(w.body, "\\sect\\sectd\\sbknone\\cols3"), 1u);
    for (const char* column : {"\\colno1", "\\colno2", "\\colno3"}) EXPECT_EQ(CountOf(w.body, column), 1u) << column;
    EXPECT_EQ(CountOf(w.body, "\\column "), 2u);
    // Every cell's words, each after "\up0 ": one paragraph per column, a line per cell.
    EXPECT_EQ(CountOf(w.body, "\\up0 "), 24u);
    for (char r = 'a'; r < 'a' + 8; ++r) EXPECT_EQ(CountOf(w.body, std::string("cell ") + r), 3u) << r;
    EXPECT_EQ(CountOf(w.body, "\\line "), 21u);
    // Each column starts at the section's top; the first is placed from the page's left edge,
    // the later ones from their column's start.
    EXPECT_NE(w.body.find("\\colno3\\colw4700\\colsr160\\qj \\li1440\\sb0"), std::string::npos) << w.body;
    EXPECT_EQ(CountOf(w.body, "\\qj \\li20\\ri390\\sb41\\sl-280\\slmult0 \\up0 "), 1u);
    EXPECT_EQ(CountOf(w.body, "\\li1440\\ri390\\sb41\\sl-280"), 1u);
    // Absolute positioning writes frames and no section.
    const Written framed = WriteTables(Grid(8), true);
    EXPECT_EQ(CountOf(framed.body, "\\cols"), 0u);
    EXPECT_EQ(CountOf(framed.body, "\\pvpg\\phpg\\posx"), 3u);

    // A gap above 1,440 twips between the columns refuses the table.
    std::vector<TextRun> wide;
    for (int r = 0; r < 8; ++r)
        for (auto [left, right] : {std::pair{72.f, 190.f}, {270.f, 390.f}, {470.f, 590.f}})
            wide.push_back({u"cell", left, right, 100 + 14.0f * static_cast<float>(r)});
    const Written refused = WriteTables(wide);
    EXPECT_TRUE(refused.state.tables.empty());
    EXPECT_EQ(CountOf(refused.body, "\\cols"), 0u);
}

TEST(RtfTableColumnsTest, NearBottomFrameAndInitialLetter)
{
    // A lone cell near the page's bottom becomes a frame and lowers the remembered space before.
    Writer one;
    CRtfDxfWriter& w = one.writer;
    w.pageState.tables.push_back({2, {1430, 4390}, {2360, 2400}});
    std::vector<CTextItem*> items;
    auto page = glean::testing::MakeTextPage({{u"footer", 72, 190, 780}}, &items);
    items[0]->tableNumber = 1;
    items[0]->columnInTable = 1;
    items[0]->rowNumber = 1;
    w.document.Append("\\sb100");
    w.lastSpaceBefore = static_cast<long>(w.document.Position()) - 6;
    EXPECT_EQ(WriteTableColumns(w, items[0], false), items[0]);
    EXPECT_NE(one.Body().find("\\sb040\\par\\pard\\qj\\pvpg\\phpg\\posx1440\\posy15400\\absw2460 footer"),
              std::string::npos)
        << one.Body();
    EXPECT_TRUE(w.absoluteFrameOpen);
    EXPECT_EQ(w.lastSpaceBefore, -1);

    // A single glyph of 36 points whose cell goes on right below it is a text box, after filler
    // lines that bring the cursor to it.
    Writer two;
    CRtfDxfWriter& w2 = two.writer;
    w2.pageState.tables.push_back({2, {1430, 4390}, {2360, 2400}});
    std::vector<CTextItem*> letter;
    auto page2 = glean::testing::MakeTextPage({{u"W", 72, 100, 200, 36}, {u"ords", 102, 190, 206}}, &letter);
    for (CTextItem* item : letter) {
        item->tableNumber = 1;
        item->columnInTable = 1;
    }
    letter[0]->rowNumber = 1;
    letter[1]->rowNumber = 2;
    letter[0]->paragraphEnd = 1;
    w2.pageState.band.left = 72;
    EXPECT_EQ(WriteTableColumns(w2, letter[0], false), letter[0]);
    const std::string out = two.Body();
    EXPECT_EQ(CountOf(out, "\\shpz10001\\shplid10001"), 1u);
    // The letter's top lies at 3280 twips: 30 filler lines of 108 twips bring the cursor within
    // 58 twips of it.
    EXPECT_EQ(CountOf(out, "\\sb0\\sl-108\\slmult0"), 30u);
    EXPECT_EQ(w2.text.cursor, 4000);
}

// A one-line cell paragraph is never justified; the gap to its second item is a tab stop, except
// in table mode, which writes none.
TEST(RtfTableColumnsTest, OneLineParagraph)
{
    for (bool tableMode : {false, true}) {
        SCOPED_TRACE(tableMode ? "table mode" : "positioned");
        Writer one;
        CRtfDxfWriter& w = one.writer;
        w.parameters.tableMode = tableMode;
        w.pageState.tables.push_back({2, {1430, 4390}, {2360, 2400}});
        std::vector<CTextItem*> items;
        auto page = glean::testing::MakeTextPage({{u"Alpha", 72, 120, 100}, {u"Beta", 160, 190, 100}}, &items);
        for (CTextItem* item : items) {
            item->tableNumber = 1;
            item->columnInTable = 1;
            item->rowNumber = 1;
        }
        items[0]->blockKind = kTableFirst;
        items[1]->blockKind = kTableLast;
        EXPECT_EQ(WriteTableColumns(w, items[0], false), nullptr);
        const std::string out = one.Body();
        EXPECT_NE(out.find("\\ql \\li1440\\sb200"), std::string::npos) << out;
        EXPECT_EQ(CountOf(out, "\\qj"), 0u);
        EXPECT_EQ(CountOf(out, "\\tx3195"), tableMode ? 0u : 1u) << out;
        EXPECT_EQ(CountOf(out, "\\up0 "), 2u);
        EXPECT_NE(out.find(tableMode ? "Alpha \\up0" : "Alpha\\tab \\up0"), std::string::npos);
    }
}

} // namespace
