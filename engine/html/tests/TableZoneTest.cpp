#include "engine/html/HtmlStyleSheet.h"
#include "engine/html/TableZone.h"

#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/tests/kit/TableBuilder.h"
#include "engine/page/model/CEDOCPage.h"

#include "platform/text/TextCodec.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace html;
using layout_test::ModelFactory;
using layout_test::TableBuilder;

namespace {

// The zone BuildTableZone makes of `table` on a page of its own, with the page, style sheet and
// block it was built into.
struct BuiltZone {
    CEDOCPage page;
    HtmlStyleSheet sheet;
    HTML4ConversionSettings settings;
    CPXBlock block;

    explicit BuiltZone(BTable& table, const HTML4ConversionSettings& given = {}) : settings(given)
    {
        block.kind = CPXBlock::kLeaf;
        BuildTableZone(table, block, {0, 800, 1000, 0}, 0, {&page, &sheet}, settings);
    }
    // The one table zone, or null when the build made none or several.
    const CPXTableBlock* Zone() const
    {
        return block.children.size() == 1 ? &static_cast<const CPXTableBlock&>(*block.children[0]) : nullptr;
    }
};

} // namespace

TEST(TableZone, MergedCellSpansItsColumnsAndRowsLessItsBorders)
{
    struct Case {
        int borders;
        int widthLoss, heightLoss;
    };
    const Case cases[] = {
        {0, 0, 0},
        {BCell::kLeftBorder | BCell::kTopBorder, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.borders);
        ModelFactory factory;
        CEDOCFont* font = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "Liberation Serif");
        (void)font;
        TableBuilder table(factory, layout_test::ColumnEdges(3), {30, 30, 30});
        // "f" stands apart from "c": a row of its own, not the second line of the cell above.
        table.Texts({{"Merged", "", "c"}, {"", "", ""}, {"g", "h", "i"}})
            .TextRight(1, 2, "f").Merge(0, 0, 2, 2).Borders(0, 0, c.borders);
        const BuiltZone built(table.Table());
        ASSERT_NE(built.Zone(), nullptr);
        const CPXTableBlock& zone = *built.Zone();
        ASSERT_EQ(zone.rows.size(), 3u);
        const CPXCell& merged = *zone.rows[0]->cells[0];
        EXPECT_EQ(merged.left, 0);
        EXPECT_EQ(merged.right, ToPixels(160) - c.widthLoss);
        EXPECT_EQ(merged.top, zone.rows[0]->top);
        // No rule below the second row: down to the third row's top.
        EXPECT_EQ(merged.bottom, zone.rows[2]->top + c.heightLoss);
        EXPECT_TRUE(zone.rows[0]->cells[1]->IsEmpty());
        EXPECT_TRUE(zone.rows[1]->cells[0]->IsEmpty());
        EXPECT_FALSE(merged.content.IsEmpty());
        EXPECT_TRUE(zone.columns.empty());
    }
}

TEST(TableZone, UnruledRowsMeetBetweenTheirTexts)
{
    ModelFactory factory;
    TableBuilder table(factory, layout_test::ColumnEdges(1), {20, 20}, 700);
    // The upper text reaches below the middle between the two rows' texts.
    CEDOCPhrase* upper = factory.Phrase(u"upper", 2, 668, 10);
    CEDOCPhrase* lower = factory.Phrase(u"lower", 2, 662, 10);
    table.Add(0, 0, upper).Add(1, 0, lower);
    MakeTableRowsContiguous(table.Table(), 700, 600);
    EXPECT_FLOAT_EQ(upper->bottom, 670);
    EXPECT_FLOAT_EQ(upper->top, 680);
    EXPECT_FLOAT_EQ(table.Row(0)->GetBottom(), 670);
    EXPECT_FLOAT_EQ(table.Row(1)->GetTop(), 670);
    // The lower text starts below where the upper row ends.
    EXPECT_FLOAT_EQ(lower->top, 670);
    EXPECT_FLOAT_EQ(lower->bottom, 660);
}

TEST(TableZone, SubscriptRaisesTheRowTop)
{
    ModelFactory factory;
    TableBuilder table(factory, layout_test::ColumnEdges(1), {20}, 700);
    CEDOCPhrase* sub = factory.Phrase(u"2", 2, 682, 10);
    sub->flags |= CEDOCPhrase::kLoweredScript;
    table.Add(0, 0, sub);
    MakeTableRowsContiguous(table.Table(), 800, 600);
    EXPECT_FLOAT_EQ(sub->top, 707);
    EXPECT_FLOAT_EQ(table.Row(0)->GetTop(), 707);
}

// A browser grows a row to its text's line height. Text whose page font reaches far above and
// below its glyphs is set no taller than its row where the face the browser uses is lower,
// however far the font reaches; the rows below would slide down under what follows the table.
TEST(TableZone, OneLineCellIsSetNoTallerThanItsRow)
{
    for (const float reach : {0.0f, 4.0f, 8.0f}) {
        SCOPED_TRACE(reach);
        ModelFactory factory;
        factory.Font(0.5f, reach, reach, CEDOCFont::kTrueType, 0, "Liberation Serif");
        TableBuilder table(factory, layout_test::ColumnEdges(2), {16, 16, 16, 16});
        table.Texts({{"1", "first line"}, {"2", "second line"}, {"3", "third line"}, {"4", "last"}});
        const BuiltZone built(table.Table());
        ASSERT_NE(built.Zone(), nullptr);
        const CPXTableBlock& zone = *built.Zone();
        ASSERT_EQ(zone.rows.size(), 4u);
        for (size_t r = 0; r + 1 < zone.rows.size(); ++r)
            for (const auto& cell : zone.rows[r]->cells) {
                SCOPED_TRACE(r);
                ASSERT_FALSE(cell->phrases.empty());
                const int room = cell->Height() - cell->paddingTop - cell->paddingBottom;
                for (const auto& phrase : cell->phrases)
                    EXPECT_LE(phrase->Height(), room);
                ASSERT_TRUE(cell->defaultPhrase);
                EXPECT_LE(cell->defaultPhrase->Height(), room);
                EXPECT_GT(cell->defaultPhrase->Height(), room / 2);
            }
    }
}

// A row of one cell spanning the table asks for column records; plain mode writes neither
// them nor the cells' shading.
TEST(TableZone, PlainModeMakesNoColumnsAndClearsShading)
{
    struct Case {
        int modeFlags;
        size_t columns;
        int shading;
    };
    const Case cases[] = {
        {0, 2, 0xC0C0C0},
        {HTML4ConversionSettings::kSemanticLists | HTML4ConversionSettings::kPlainMode, 0, BCell::kNoColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modeFlags);
        ModelFactory factory;
        TableBuilder table(factory, layout_test::ColumnEdges(2), {30, 30});
        table.Texts({{"Heading", ""}, {"a", "b"}}).Merge(0, 0, 1, 2).Shade(1, 0, 0xC0C0C0);
        HTML4ConversionSettings settings;
        settings.modeFlags = c.modeFlags;
        const BuiltZone built(table.Table(), settings);
        ASSERT_NE(built.Zone(), nullptr);
        const CPXTableBlock& zone = *built.Zone();
        ASSERT_EQ(zone.rows.size(), 2u);
        EXPECT_EQ(zone.columns.size(), c.columns);
        EXPECT_EQ(zone.rows[1]->cells[0]->source->shading, c.shading);
    }
}

// A column that only cells spanning it hold has no width of its own in the HTML: the browser
// shares the spans out as it likes and may widen the table past its page, so the table asks
// for the row of column widths; a table whose every column has a cell of its own does not.
TEST(TableZone, AColumnHeldOnlyBySpansAsksForTheColumnWidths)
{
    struct Case {
        const char* name;
        bool secondSpan;
        size_t columns;
    };
    const Case cases[] = {{"middle column only spanned", true, 3}, {"every column held", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        TableBuilder table(factory, layout_test::ColumnEdges(3), {30, 30});
        table.Texts({{"wide heading", "", "c"}, {"d", "ef", "g"}}).Merge(0, 0, 1, 2);
        if (c.secondSpan)
            table.Merge(1, 1, 1, 2);
        const BuiltZone built(table.Table());
        ASSERT_NE(built.Zone(), nullptr);
        const CPXTableBlock& zone = *built.Zone();
        EXPECT_EQ(zone.columns.size(), c.columns);
    }
}

namespace {

// How many columns each row's written cells fill, the spans from the rows above included;
// a place that two written cells claim counts one column more, as a browser shifts the later.
std::vector<int> FilledColumns(const CPXTableBlock& zone)
{
    int clashes = 0;
    std::map<std::pair<size_t, int>, bool> taken;
    std::vector<int> filled;
    for (size_t r = 0; r < zone.rows.size(); ++r) {
        int column = 0;
        for (const auto& cell : zone.rows[r]->cells) {
            const BCell* source = cell->source;
            if (!source || source->mergedLeft || source->mergedAbove)
                continue;
            while (taken[{r, column}])
                ++column;
            int across = 1, down = 1;
            for (const BCell* c = source; c->mergedRight; c = c->mergedRight)
                ++across;
            for (const BCell* c = source; c->mergedBelow; c = c->mergedBelow)
                ++down;
            for (int dr = 0; dr < down; ++dr)
                for (int dc = 0; dc < across; ++dc) {
                    bool& at = taken[{r + static_cast<size_t>(dr), column + dc}];
                    clashes += at ? 1 : 0;
                    at = true;
                }
            column += across;
        }
        int width = 0;
        for (const auto& [at, on] : taken)
            if (on && at.first == r)
                width = std::max(width, at.second + 1);
        filled.push_back(width + clashes);
        clashes = 0;
    }
    return filled;
}

} // namespace

TEST(TableZone, ASidewaysSpanStopsAtACellCoveredFromAbove)
{
    ModelFactory factory;
    factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "Liberation Serif");
    TableBuilder table(factory, layout_test::ColumnEdges(3), {30, 30});
    table.Texts({{"a", "Tall", "c"}, {"Wide", "", "f"}}).Merge(0, 1, 2, 1);
    // The analysis also runs the lower row's first cell into the covered one.
    BCell* wide = table.Cell(1, 0);
    BCell* covered = table.Cell(1, 1);
    wide->mergedRight = covered;
    covered->mergedLeft = wide;
    const BuiltZone built(table.Table());
    ASSERT_NE(built.Zone(), nullptr);
    const CPXTableBlock& zone = *built.Zone();
    EXPECT_EQ(FilledColumns(zone), (std::vector<int>{3, 3}));
    ASSERT_EQ(zone.rows.size(), 2u);
    EXPECT_FALSE(zone.rows[1]->cells[0]->IsEmpty());
    EXPECT_FALSE(zone.rows[1]->cells[2]->IsEmpty());
}

// Two lines of one cell that the row band squeezes onto one height still read as two lines, in
// the page's order: sorted by their left edges they would run together the other way round
// ("secondfirst").
TEST(TableZone, CellLinesSqueezedIntoTheirRowKeepTheirOrder)
{
    ModelFactory factory;
    factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "Liberation Serif");
    TableBuilder table(factory, layout_test::ColumnEdges(2), {10, 20}, 700);
    // The second line starts a little left of the first; the row below reaches up close to it.
    table.Add(0, 0, factory.Phrase(u"first", 3, 694, 10)).Add(0, 0, factory.Phrase(u"second", 2, 682, 10));
    table.Add(1, 0, factory.Phrase(u"next", 2, 682, 10));
    const BuiltZone built(table.Table());
    ASSERT_NE(built.Zone(), nullptr);
    const CPXTableBlock& zone = *built.Zone();
    ASSERT_FALSE(zone.rows.empty());
    const CPXCell& cell = *zone.rows[0]->cells[0];
    std::vector<std::u16string> lines;
    for (const FittedLine& line : cell.fittedLines)
        lines.push_back(line.text.substr(0, line.text.find_last_not_of(u' ') + 1));
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"first", u"second"}));
}

// A glyph drawn without height (the head of an arrow built from pieces) beside a label tells no
// line from the next: the label's words stay on one line.
TEST(TableZone, CellWithAGlyphWithoutHeightKeepsItsLabelOnOneLine)
{
    ModelFactory factory;
    CEDOCFont* text = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "Liberation Serif");
    // The pieces' face reaches far above and below the glyphs it draws.
    CEDOCFont* pieces = factory.Font(0.5f, 30, 30, CEDOCFont::kTrueType, 0, "Liberation Serif");
    TableBuilder table(factory, layout_test::ColumnEdges(2), {15, 20}, 370);
    // The arrow's shaft above its head, both without height, the label beside them.
    table.Add(0, 0, factory.PhraseIn(u"|", CEDOCRect(317.3f, 366.9f, 324.0f, 366.5f), 10, pieces))
        .Add(0, 0, factory.PhraseIn(u"End", CEDOCRect(324.0f, 365.9f, 338.1f, 361.1f), 7, text))
        .Add(0, 0, factory.PhraseIn(u"P", CEDOCRect(339.5f, 365.9f, 344.5f, 361.1f), 7, text))
        .Add(0, 0, factory.PhraseIn(u"y", CEDOCRect(317.3f, 360.9f, 324.0f, 360.5f), 10, pieces));
    table.Add(1, 0, factory.Phrase(u"next", 317, 340, 10, text));
    const BuiltZone built(table.Table());
    ASSERT_NE(built.Zone(), nullptr);
    const CPXCell& cell = *built.Zone()->rows[0]->cells[0];
    std::u16string all;
    for (const FittedLine& line : cell.fittedLines)
        all += line.text + u"/";
    EXPECT_NE(all.find(u"End P"), std::u16string::npos) << platform::Utf16ToUtf8(all);
}

// A subscript of a cell of two lines stays on its line: set below the line's baseline, it would
// otherwise make a line of its own, drawn over the text around it.
TEST(TableZone, SubscriptOfASqueezedCellStaysOnItsLine)
{
    ModelFactory factory;
    factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "Liberation Serif");
    TableBuilder table(factory, layout_test::ColumnEdges(2), {10, 20}, 700);
    CEDOCPhrase* script = factory.Phrase(u"1", 8, 692, 5);
    script->flags |= CEDOCPhrase::kLoweredScript;
    table.Add(0, 0, factory.Phrase(u"i", 3, 696, 10)).Add(0, 0, script).Add(0, 0, factory.Phrase(u"end", 12, 696, 10));
    table.Add(0, 0, factory.Phrase(u"second", 2, 682, 10));
    table.Add(1, 0, factory.Phrase(u"next", 2, 682, 10));
    const BuiltZone built(table.Table());
    ASSERT_NE(built.Zone(), nullptr);
    const CPXCell& cell = *built.Zone()->rows[0]->cells[0];
    std::vector<std::u16string> lines;
    for (const FittedLine& line : cell.fittedLines)
        lines.push_back(line.text.substr(0, line.text.find_last_not_of(u' ') + 1));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], u"second");
}
