#include "engine/html/HtmlLine.h"
#include "engine/html/StyleCollection.h"

#include "engine/layout/tables/BCell.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/tests/kit/TableBuilder.h"
#include "engine/page/model/CEDOCPage.h"

#include <gtest/gtest.h>

using namespace html;
using layout_test::ModelFactory;
using layout_test::TableBuilder;

namespace {

// A leaf holding one paragraph of a 10 pt run and a larger 14 pt run.
struct ParagraphLeaf {
    ModelFactory factory;
    CEDOCPage page;
    CPXPage model{&page};
    HtmlStyleSheet sheet;
    CPXParaBlock* paragraph = nullptr;

    ParagraphLeaf()
    {
        CEDOCFont* font = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "Liberation Serif");
        CEDOCObList sources(10);
        sources.AddTail(factory.Phrase(u"plain", 100, 500, 10, font));
        sources.AddTail(factory.Phrase(u"Large", 140, 500, 14, font));
        auto zone = std::make_unique<CPXParaBlock>();
        LineRequest request;
        request.rect = {0, 800, 1000, 0};
        BuildHtmlLine({&page, &sheet}, sources, zone->phrases, request);
        zone->SetRect(request.rect);
        paragraph = zone.get();
        model.root.kind = CPXBlock::kLeaf;
        model.root.SetRect(request.rect);
        model.root.children.push_back(std::move(zone));
    }
    const CPXPhrase& Phrase(size_t i) const { return static_cast<const CPXPhrase&>(*paragraph->phrases.at(i)); }
};

} // namespace

TEST(StyleCollection, BudgetDecidesBetweenClassesAndInlineStyles)
{
    struct Case {
        int budget;
        bool inlineStyles;
        int rules;
    };
    const Case cases[] = {{4094, false, 3}, {0, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget);
        ParagraphLeaf leaf;
        HTML4ConversionSettings settings;
        settings.ruleBudget = c.budget;
        CollectLeafStyles(leaf.model.root, leaf.sheet, leaf.model, settings);
        // The run set like its paragraph gets no span of its own, whatever the budget.
        EXPECT_EQ(leaf.Phrase(0).fontClass, -1);
        EXPECT_EQ(leaf.Phrase(0).inlineFont, nullptr);
        EXPECT_EQ(leaf.Phrase(1).inlineFont != nullptr, c.inlineStyles);
        EXPECT_EQ(leaf.Phrase(1).fontClass >= 0, !c.inlineStyles);
        EXPECT_EQ(leaf.paragraph->inlinePara != nullptr, c.inlineStyles);
        EXPECT_EQ(leaf.paragraph->inlineFont != nullptr, c.inlineStyles);
        EXPECT_EQ(static_cast<int>(leaf.sheet.fontClasses.size() + leaf.sheet.paraClasses.size()), c.rules);
        EXPECT_EQ(settings.ruleBudget, c.budget - c.rules);
    }
}

TEST(StyleCollection, PlainModeCollectsNothing)
{
    ParagraphLeaf leaf;
    HTML4ConversionSettings settings;
    settings.modeFlags = HTML4ConversionSettings::kPlainMode;
    CollectLeafStyles(leaf.model.root, leaf.sheet, leaf.model, settings);
    EXPECT_TRUE(leaf.sheet.fontClasses.empty());
    EXPECT_TRUE(leaf.sheet.paraClasses.empty());
    EXPECT_EQ(leaf.paragraph->inlinePara, nullptr);
}

TEST(StyleCollection, CellStyleTakesBordersFromTheEndsOfItsMerges)
{
    ModelFactory factory;
    TableBuilder table(factory, layout_test::ColumnEdges(3), {20, 20, 20});
    table.Merge(0, 0, 2, 2)
        .Borders(0, 0, BCell::kLeftBorder | BCell::kTopBorder)
        .Borders(0, 1, BCell::kRightBorder)
        .Borders(1, 0, BCell::kBottomBorder)
        .Shade(0, 0, 0xFFFFFF)
        .Shade(0, 2, 0x00FF00);
    table.Cell(0, 0)->leftBorderColour = 0x0000FF;
    table.Cell(0, 1)->rightBorderColour = 0x00FF00;
    table.Cell(1, 0)->bottomBorderColour = 0xFF0000;
    struct Case {
        int row, column;
        int borders;
        int32_t left, right, bottom, background;
    };
    const Case cases[] = {
        {0, 0, CHTMLCellProps::kLeft | CHTMLCellProps::kRight | CHTMLCellProps::kTop | CHTMLCellProps::kBottom,
         0x0000FF, 0x00FF00, 0xFF0000, kNoColour},
        {0, 2, 0, 0, 0, 0, 0x00FF00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        CPXCell cell;
        cell.source = table.Cell(c.row, c.column);
        cell.SetRect({0, 100, 50, 20});
        const CHTMLCellProps props = CellPropsOfCell(cell, nullptr);
        EXPECT_EQ(props.width, 100);
        EXPECT_EQ(props.borders, c.borders);
        EXPECT_EQ(props.leftColour, c.left);
        EXPECT_EQ(props.rightColour, c.right);
        EXPECT_EQ(props.bottomColour, c.bottom);
        EXPECT_EQ(props.background, c.background);
    }
}

TEST(StyleCollection, CellParagraphFollowsItsAlignment)
{
    CPXCell cell;
    cell.SetRect({100, 200, 50, 20});
    cell.content = {110, 170, 45, 25};
    cell.phrases.push_back(std::make_unique<CPXPhrase>());
    const CHTMLParaProps left = ParaPropsOfCell(cell);
    EXPECT_EQ(left.alignment, CHTMLParaProps::kLeft);
    EXPECT_EQ(left.paddingLeft, 10);
    EXPECT_TRUE(left.noWrap);
    cell.textAngle = 90;
    const CHTMLParaProps turned = ParaPropsOfCell(cell);
    EXPECT_EQ(turned.rotation, 90);
    EXPECT_EQ(turned.paddingLeft, 0);
    EXPECT_EQ(turned.rotatedWidth, 30);
    EXPECT_EQ(turned.rotatedHeight, 100);
    EXPECT_FALSE(turned.noWrap);
}
