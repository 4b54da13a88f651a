/*
 * Checks the exact CSS text that the style property types write and the text HtmlPrint formats.
 * Each style is filled in by hand and writes into a TextSink, whose content is compared byte for
 * byte, so the order of declarations and their spacing count as much as their values. The
 * remaining tests cover a numbered class rule, equality of cells, and wide text coming out as
 * UTF-8.
 */
#include "engine/html/HtmlStyles.h"

#include <gtest/gtest.h>

#include <functional>

using namespace html;

namespace {

struct Case {
    const char* name;
    std::function<std::string()> write;
    const char* expected;
};

// The styles need no common base here: a type fits if it has a WriteProperties that takes a
// TextSink.
template <typename Style>
std::string Written(const Style& style)
{
    TextSink sink;
    style.WriteProperties(sink);
    return sink;
}

CHTMLFontProps Font(int flags, int size, const char* face, int colour, int lineHeight, int margin, int shift)
{
    CHTMLFontProps font;
    font.flags = flags;
    font.size = size;
    font.face = face;
    font.colour = colour;
    font.lineHeight = lineHeight;
    font.leftMargin = margin;
    font.baselineShift = shift;
    return font;
}

} // namespace

TEST(HtmlStyles, WritesDeclarations)
{
    CHTMLParaProps centred;
    centred.alignment = CHTMLParaProps::kCentre;
    centred.paddingLeft = 4;
    // A negative padding is left out of the expected text, while the negative indent below is
    // written as -12px.
    centred.paddingRight = -2;
    centred.marginTop = 7;
    centred.textIndent = -12;
    CHTMLParaProps turned;
    turned.rotation = 180;
    // The two sizes differ so that the output shows which field feeds which declaration: 30 comes
    // out as the height and 40 as the width.
    turned.rotatedWidth = 30;
    turned.rotatedHeight = 40;
    turned.noWrap = true;
    CHTMLTableProps table;
    table.width = 300;
    table.marginLeft = 0;
    table.marginTop = 5;
    // Colours hold red in the lowest byte, so 0x0000FF is written as #ff0000. The line height of
    // 15 does not appear among the table's declarations.
    table.font = Font(CHTMLFontProps::kBold, 13, "Arial", 0x0000FF, 15, 0, 0);
    CHTMLCellProps cell;
    cell.width = 80;
    cell.borders = CHTMLCellProps::kLeft | CHTMLCellProps::kBottom;
    cell.leftColour = 0x102030;
    cell.bottomColour = 0x0000FF;
    cell.background = 0x00FF00;
    CHTMLCellProps white = cell;
    // The side colours stay set in this copy, which shows that the border flags alone decide
    // whether a side is written.
    white.borders = 0;
    white.background = kNoColour; // what a white shading becomes
    CHTMLRowProps row;
    row.height = 21;

    // The lambdas hold references to the styles above and run only in the loop below, so those
    // locals must not change in between.
    const Case cases[] = {
        {"bare font keeps its line height", [] { return Written(Font(0, 0, "", 0, 14, 0, 0)); }, "line-height: 14px;"},
        {"full font",
         [] { return Written(Font(3 | CHTMLFontProps::kUnderline | CHTMLFontProps::kLineThrough, 16, "Liberation Serif",
                                  0x3366CC, 18, 6, -3)); },
         "font: italic bold 16px 'Liberation Serif';text-decoration: underline line-through;color: #cc6633;"
         "margin-left: 6px;line-height: 18px;position: relative; bottom: -3px;"},
        {"colour none and black are not written", [] { return Written(Font(0, 10, "", kNoColour, 12, -1, 0)); },
         "font: 10px;line-height: 12px;"},
        {"paragraph", [&] { return Written(centred); },
         "text-align: center;padding-left: 4px;margin-top: 7px;margin-bottom: 0px;text-indent: -12px;"},
        {"paragraph turned upside down", [&] { return Written(turned); },
         "margin-top: 0px;margin-bottom: 0px;-webkit-transform: rotate(180deg);-moz-transform: rotate(180deg);"
         "filter: progid:DXImageTransform.Microsoft.BasicImage(rotation=2);direction: rtl;block-progression: bt;"
         "height:30px;width:40px;white-space: nowrap;"},
        {"table", [&] { return Written(table); },
         "width: 300px;margin-top: 5px;font: bold 13px 'Arial';color: #ff0000;"},
        {"row", [&] { return Written(row); }, "height: 21px;"},
        {"cell with borders and shading", [&] { return Written(cell); },
         "border-left: #302010 1px solid;border-bottom: #ff0000 1px solid;padding: 0px;margin: 0px;width: 80px;"
         "vertical-align: bottom;background: #00ff00;"},
        {"cell without shading", [&] { return Written(white); },
         "padding: 0px;margin: 0px;width: 80px;vertical-align: bottom;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.write(), c.expected);
    }
}

TEST(HtmlStyles, ClassRuleWrapsDeclarations)
{
    CHTMLRowProps row;
    row.height = 9;
    TextSink sink;
    row.WriteClassRule(sink, 12);
    EXPECT_EQ(sink, ".tr12{height: 9px;}\n");
}

TEST(HtmlStyles, CellEqualityIgnoresTheTable)
{
    CHTMLTableProps one, two;
    // The tables differ in content as well as address, so a comparison that followed the pointers
    // would fail too.
    two.width = 5;
    CHTMLCellProps a, b;
    a.table = &one;
    b.table = &two;
    EXPECT_TRUE(a == b);
    b.background = 0xFFFFFF;
    EXPECT_FALSE(a == b);
}

TEST(HtmlPrint, WritesWideTextAsUtf8)
{
    TextSink sink;
    const std::u16string wide = u"caf\u00e9 \u20ac";
    // The result counts UTF-8 bytes, not characters: the 23 characters take 28 bytes, as é adds
    // one and the euro sign and bullet two each.
    EXPECT_EQ(HtmlPrint(sink, "<%s|%ls|%S|%lS|%5d|%x>", std::string("a"), wide, u"\u2022", u"x", 42, 255u), 28);
    EXPECT_EQ(sink, "<a|caf\xc3\xa9 \xe2\x82\xac|\xe2\x80\xa2|x|   42|ff>");
    sink.clear();
    // The cast gives the null pointer its wide string type; it prints as nothing, leaving the
    // blank after the percent sign.
    HtmlPrint(sink, "100%% %s", static_cast<const char16_t*>(nullptr));
    EXPECT_EQ(sink, "100% ");
}
