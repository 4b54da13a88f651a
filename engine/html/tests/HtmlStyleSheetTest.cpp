/*
 * Checks how styles are gathered into numbered CSS classes under a limited rule budget and then
 * written out as a sheet. AddStyle either returns a class index or hands the style back for inline
 * use, drawing on the budget in the settings, which TakeRules also spends. The sheet holds the
 * collected lists until WriteRules prints them and Clear empties them.
 */
#include "engine/html/HtmlStyleSheet.h"

#include <gtest/gtest.h>

using namespace html;

namespace {

// Only the height is set, so rows of equal height count as equal styles.
std::unique_ptr<CHTMLRowProps> Row(int height)
{
    auto row = std::make_unique<CHTMLRowProps>();
    row->height = height;
    return row;
}

} // namespace

TEST(HtmlStyleSheet, EqualStylesShareOneClassWhileTheBudgetLasts)
{
    struct Case {
        int budget;
        int heights[3];
        // -1 means no class was given and the style came back through inlineStyle.
        int classes[3];
        bool inlineStyle[3];
        int budgetAfter;
        size_t rules;
    };
    const Case cases[] = {
        {4094, {10, 12, 10}, {0, 1, 0}, {false, false, false}, 4092, 2},
        // Once spent, a new style stays inline; one already in the sheet keeps its class.
        {1, {10, 12, 10}, {0, -1, 0}, {false, true, false}, 0, 1},
        {0, {10, 12, 10}, {-1, -1, -1}, {true, true, true}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget);
        HTML4ConversionSettings settings;
        settings.ruleBudget = c.budget;
        HtmlStyleSheet sheet;
        for (int i = 0; i < 3; ++i) {
            // Fresh for each call, so a style left from the previous one cannot pass for this
            // result.
            std::unique_ptr<CHTMLRowProps> inlineStyle;
            EXPECT_EQ(AddStyle(sheet.rowClasses, Row(c.heights[i]), settings, inlineStyle), c.classes[i]);
            EXPECT_EQ(inlineStyle != nullptr, c.inlineStyle[i]);
            if (inlineStyle) {
                EXPECT_EQ(inlineStyle->height, c.heights[i]);
            }
        }
        EXPECT_EQ(settings.ruleBudget, c.budgetAfter);
        EXPECT_EQ(sheet.rowClasses.size(), c.rules);
    }
}

TEST(HtmlStyleSheet, PictureRulesTakeTheLastUnit)
{
    HTML4ConversionSettings settings;
    settings.ruleBudget = 1;
    // Any positive budget is enough, even for more rules than remain: 1 - 2 leaves -1. After that
    // requests are refused and the budget stays put.
    EXPECT_TRUE(TakeRules(settings, 2));
    EXPECT_EQ(settings.ruleBudget, -1);
    EXPECT_FALSE(TakeRules(settings, 2));
    EXPECT_EQ(settings.ruleBudget, -1);
}

TEST(HtmlStyleSheet, WritesListsInOrder)
{
    HtmlStyleSheet sheet;
    TextSink empty;
    sheet.WriteRules(empty);
    // Empty lists still write their newline. The same five return in the full sheet below: three
    // after the font rule and two after the row rules, while the clear rule brings its own blank
    // line.
    EXPECT_EQ(empty, "\n\n\n\n\n");

    HTML4ConversionSettings settings;
    std::unique_ptr<CHTMLRowProps> noRow;
    AddStyle(sheet.rowClasses, Row(3), settings, noRow);
    AddStyle(sheet.rowClasses, Row(4), settings, noRow);
    auto font = std::make_unique<CHTMLFontProps>();
    font->lineHeight = 2;
    std::unique_ptr<CHTMLFontProps> noFont;
    AddStyle(sheet.fontClasses, std::move(font), settings, noFont);
    sheet.clearDivUsed = true;
    TextSink sink;
    sheet.WriteRules(sink);
    EXPECT_EQ(sink, ".dclr {clear:both;float:none;height:1px;margin:0px;padding:0px;overflow:hidden;}\n\n"
                    ".ft0{line-height: 2px;}\n\n\n\n.tr0{height: 3px;}\n.tr1{height: 4px;}\n\n\n");

    // These two survive Clear, unlike the class lists and clearDivUsed, so they carry over to the
    // next sheet.
    sheet.blankPictureWritten = true;
    sheet.usedFieldIds.insert("f1");
    sheet.Clear();
    EXPECT_TRUE(sheet.rowClasses.empty());
    EXPECT_TRUE(sheet.fontClasses.empty());
    EXPECT_FALSE(sheet.clearDivUsed);
    EXPECT_TRUE(sheet.blankPictureWritten);
    EXPECT_EQ(sheet.usedFieldIds.size(), 1u);
}
