/*
 * Checks how fonts, paragraph settings and cell settings become either shared classes in a style
 * sheet or inline styles on the elements. The leaf tests build a small block tree, run a collector
 * over it and read the results from two places: class numbers or inline records on the blocks and
 * phrases, and the rules gathered in the sheet. Collection changes the tree, the sheet and the
 * rule budget in the settings, so each run starts from a fresh leaf. The cell tests skip the
 * collectors and call the functions that derive properties from one cell's rectangle, content box
 * and source cell.
 */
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
    // Takes the address of page, so page has to be declared before it: members are initialised in
    // the order of their declaration.
    CPXPage model{&page};
    HtmlStyleSheet sheet;
    // Not owned. It points into the block that model.root holds once the constructor has finished.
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
        // Turns the two source phrases into the paragraph's own phrases, in the order of the list,
        // so index 0 is the 10 pt run and index 1 the 14 pt run.
        BuildHtmlLine({&page, &sheet}, sources, zone->phrases, request);
        zone->SetRect(request.rect);
        // Taken before the move below empties zone. The move hands over only the pointer, so the
        // block keeps its address and this stays valid.
        paragraph = zone.get();
        model.root.kind = CPXBlock::kLeaf;
        model.root.SetRect(request.rect);
        model.root.children.push_back(std::move(zone));
    }
    // An index past the phrases built throws from at(), but the cast is unchecked, so the element
    // has to be a CPXPhrase.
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
    // With room in the budget three rules arise: the paragraph's own settings, the paragraph's
    // font and the font of the 14 pt run. With a budget of 0 the same three styles are put inline
    // and the sheet stays empty.
    const Case cases[] = {{4094, false, 3}, {0, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget);
        // Built anew for each case, because collecting writes class numbers and inline styles into
        // the blocks and rules into the sheet.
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
        // The count is taken down in the caller's settings, 4094 - 3 = 4091, so a further
        // collection with the same settings would go on from what is left.
        EXPECT_EQ(settings.ruleBudget, c.budget - c.rules);
    }
}

TEST(StyleCollection, TextBoxPhrasesCarryTheirOwnStyles)
{
    ParagraphLeaf leaf;
    HTML4ConversionSettings settings;
    CollectTextBoxStyles(*leaf.paragraph, leaf.sheet, leaf.model, settings);
    // Unlike in a leaf, the run of 10 pt also gets a class here; CollectLeafStyles leaves it at -1
    // because it matches its paragraph.
    EXPECT_GE(leaf.Phrase(0).fontClass, 0);
    EXPECT_GE(leaf.Phrase(1).fontClass, 0);
    EXPECT_NE(leaf.Phrase(0).fontClass, leaf.Phrase(1).fontClass);
}

TEST(StyleCollection, PlainModeCollectsNothing)
{
    ParagraphLeaf leaf;
    HTML4ConversionSettings settings;
    settings.modeFlags = HTML4ConversionSettings::kPlainMode;
    CollectLeafStyles(leaf.model.root, leaf.sheet, leaf.model, settings);
    EXPECT_TRUE(leaf.sheet.fontClasses.empty());
    EXPECT_TRUE(leaf.sheet.paraClasses.empty());
    // An empty sheet alone would not prove the point, since a spent budget leaves it empty too and
    // puts the styles inline. Plain mode must produce neither.
    EXPECT_EQ(leaf.paragraph->inlinePara, nullptr);
}

TEST(StyleCollection, CellStyleTakesBordersFromTheEndsOfItsMerges)
{
    ModelFactory factory;
    TableBuilder table(factory, layout_test::ColumnEdges(3), {20, 20, 20});
    // The merge covers rows 0 and 1 of columns 0 and 1. Its right border is set on the cell at its
    // right end and its bottom border on the cell at its lower end, so reading only the first cell
    // would find just left and top.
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
    // The merged cell collects all four borders with the colour of the cell each came from, and
    // its white shade counts as no background. The plain cell keeps its shade, and its missing
    // borders report colour 0.
    const Case cases[] = {
        {0, 0, CHTMLCellProps::kLeft | CHTMLCellProps::kRight | CHTMLCellProps::kTop | CHTMLCellProps::kBottom,
         0x0000FF, 0x00FF00, 0xFF0000, kNoColour},
        {0, 2, 0, 0, 0, 0, 0x00FF00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        CPXCell cell;
        cell.source = table.Cell(c.row, c.column);
        // The width comes from this rectangle, 100 - 0, and not from the table: both cases expect
        // 100 although one cell spans two columns.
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
    // The content starts at 110 in a cell that starts at 100.
    EXPECT_EQ(left.paddingLeft, 10);
    EXPECT_TRUE(left.noWrap);
    cell.textAngle = 90;
    const CHTMLParaProps turned = ParaPropsOfCell(cell);
    EXPECT_EQ(turned.rotation, 90);
    EXPECT_EQ(turned.paddingLeft, 0);
    // Turned by 90 degrees, the text runs along the cell's height, so the sides swap: the width is
    // 50 - 20 = 30 and the height 200 - 100 = 100. The left padding is dropped and wrapping is
    // allowed again.
    EXPECT_EQ(turned.rotatedWidth, 30);
    EXPECT_EQ(turned.rotatedHeight, 100);
    EXPECT_FALSE(turned.noWrap);
}

TEST(StyleCollection, CellPaddingLeavesTheTextItsRoom)
{
    // Columns squeezed to no width leave a cell narrower than its text, whose box may even end
    // left of where it starts: a padding on top would widen the cell past its column.
    struct Case {
        const char* name;
        CPXRect cell, content;
        int padding;
    } cases[] = {
        {"room to spare", {100, 200, 50, 20}, {110, 170, 45, 25}, 10},
        {"a cell of no width", {100, 100, 50, 20}, {137, 100, 45, 25}, 0},
    };
    // The first case gives 110 - 100 = 10. In the second the same subtraction would give 37 in a
    // cell of width 0, so the padding has to come out as 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPXCell cell;
        cell.SetRect(c.cell);
        cell.content = c.content;
        cell.phrases.push_back(std::make_unique<CPXPhrase>());
        const CHTMLParaProps props = ParaPropsOfCell(cell);
        EXPECT_EQ(props.paddingLeft, c.padding);
        // Stays 0 even in the first case, where 30 pixels are free to the right of the text.
        EXPECT_EQ(props.paddingRight, 0);
    }
}

TEST(StyleCollection, ACellLineWiderThanItsCellMayWrap)
{
    // A column the analysis left narrower than its text: a line held whole would widen it and
    // push the table past its page; a line within its cell stays whole.
    struct Case {
        const char* name;
        CPXRect line;
        bool whole;
    } cases[] = {
        {"within its cell", {100, 190, 45, 25}, true},
        {"as wide as its cell", {100, 200, 45, 25}, true},
        {"past its cell", {100, 287, 45, 25}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPXCell cell;
        cell.SetRect({100, 200, 50, 20});
        // The content box is as wide as the cell in every case, so only the width of the fitted
        // line decides. Lines of 90 and 100 fit the 100 pixels, the limit itself included; one of
        // 187 does not.
        cell.content = {100, 200, 45, 25};
        cell.phrases.push_back(std::make_unique<CPXPhrase>());
        cell.fittedLines.push_back({c.line, u"} namefont $"});
        const CHTMLParaProps props = ParaPropsOfCell(cell);
        EXPECT_EQ(props.noWrap, c.whole);
        // The two flags are opposites here: a line that may wrap may also break inside a word,
        // since a single long word could widen the column just as well.
        EXPECT_EQ(props.breakWords, !c.whole);
    }
}

TEST(StyleCollection, ElementsOfALeafKeepTheirGapsToTheElementAbove)
{
    ModelFactory factory;
    CEDOCPage page;
    CPXPage model{&page};
    HtmlStyleSheet sheet;
    HTML4ConversionSettings settings;
    CPXBlock leaf;
    leaf.kind = CPXBlock::kLeaf;
    leaf.SetRect({0, 800, 1000, 840});
    auto text = [&](const CPXRect& rect) {
        auto phrase = std::make_unique<CPXPhrase>();
        phrase->source = factory.Phrase(u"word", 10, 500);
        phrase->SetRect(rect);
        return phrase;
    };
    // A paragraph, one with no text (written as nothing), a list of two lines, a paragraph.
    const CPXRect boxes[] = {{0, 800, 1000, 980}, {0, 800, 975, 960}, {0, 800, 950, 930}, {0, 800, 920, 900},
                             {0, 800, 880, 840}};
    // The list goes in right after the textless paragraph, so the leaf's children are paragraph,
    // empty paragraph, list, paragraph, and the last box ends up at index 3.
    for (int i : {0, 1, 4}) {
        auto block = std::make_unique<CPXParaBlock>();
        block->SetRect(boxes[i]);
        if (i != 1)
            block->phrases.push_back(text(boxes[i]));
        leaf.children.push_back(std::move(block));
        if (i == 1) {
            auto list = std::make_unique<CPXListBlock>();
            for (int k : {2, 3}) {
                auto line = std::make_unique<CPXLine>();
                line->SetRect(boxes[k]);
                line->phrases.push_back(text(boxes[k]));
                list->lines.push_back(std::move(line));
            }
            list->SetRect({0, 800, 950, 900});
            leaf.children.push_back(std::move(list));
        }
    }
    CollectLeafStyles(leaf, sheet, model, settings);
    // Reads the margin through the class, so it needs one to exist: a paraClass of -1 turns into a
    // huge index and at() throws.
    auto marginOf = [&](int paraClass) { return sheet.paraClasses.at(static_cast<size_t>(paraClass))->marginTop; };
    const auto& list = static_cast<const CPXListBlock&>(*leaf.children[2]);
    EXPECT_EQ(marginOf(static_cast<const CPXParaBlock&>(*leaf.children[0]).paraClass), 0);
    // Measured from the last element that is written: 980 - 950 = 30. Counting from the textless
    // paragraph, which ends at 960, would give 10 and pull the list up.
    EXPECT_EQ(marginOf(list.lines[0]->paraClass), 30);
    // Lines of a list are measured from the line above, 930 - 920 = 10, and the paragraph after
    // the list from its last line, 900 - 880 = 20.
    EXPECT_EQ(marginOf(list.lines[1]->paraClass), 10);
    EXPECT_EQ(marginOf(static_cast<const CPXParaBlock&>(*leaf.children[3]).paraClass), 20);
}

// An element whose most common run is raised moves no baseline itself: its spans are raised
// on their own, and an element raised too would carry them (and its plain runs) up with it.
TEST(StyleCollection, AnElementOfRaisedRunsIsNotRaisedItself)
{
    ParagraphLeaf leaf;
    auto& raised = static_cast<CPXPhrase&>(*leaf.paragraph->phrases.at(0));
    raised.baselineShift = 3;
    auto copy = std::make_unique<CPXPhrase>();
    copy->source = CEDOCPhrase::CopyWithoutLetters(*raised.source);
    // The copy made above belongs to this phrase alone, so the phrase has to be marked as its
    // owner.
    copy->ownsSource = true;
    copy->fontSize = raised.fontSize;
    copy->baselineShift = raised.baselineShift;
    copy->SetRect(raised.Rect());
    // The default phrase is what the element's own font is taken from. Here it carries the shift
    // of 3, so the element would be raised if the shift were not left out.
    leaf.paragraph->defaultPhrase = std::move(copy);
    HTML4ConversionSettings settings;
    CollectLeafStyles(leaf.model.root, leaf.sheet, leaf.model, settings);
    ASSERT_GE(leaf.paragraph->fontClass, 0);
    EXPECT_EQ(leaf.sheet.fontClasses[static_cast<size_t>(leaf.paragraph->fontClass)]->baselineShift, 0);
    // The run now needs a class of its own even though it matches the default phrase: the
    // element's font has shift 0 and the run has 3.
    ASSERT_GE(leaf.Phrase(0).fontClass, 0);
    EXPECT_EQ(leaf.sheet.fontClasses[static_cast<size_t>(leaf.Phrase(0).fontClass)]->baselineShift, 3);
}
