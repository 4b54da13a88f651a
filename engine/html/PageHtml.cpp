#include "engine/html/PageHtml.h"

#include "engine/html/HtmlLeaves.h"
#include "engine/html/ZoneHtml.h"

#include <algorithm>

namespace html {

namespace {


// The page DIV's box: its margins put the root block where it lies on the page, so the root's
// top-left corner is the origin of every absolutely placed box, and the margin box is the page.
// Its height is a minimum: a browser that sets the text taller than the page shows lets the
// page grow rather than hide what runs past its bottom. The box reaches down to the lowest of
// the root and the text boxes, which would otherwise be cut off below the flowing text.
void WritePageBox(const CPXPage& page, TextSink& sink)
{
    const CPXBlock& root = page.root;
    int lowest = root.bottom;
    for (const auto& box : page.textBoxes)
        lowest = std::min(lowest, box->bottom);
    const int bottom = lowest - page.bottom;
    sink += "position:relative; overflow: hidden;";
    const int right = page.right - root.right;
    HtmlPrint(sink, "margin: %dpx %dpx %dpx %dpx;padding: 0px;border: none;", page.top - root.top,
              right >= 1 ? right : 0, bottom >= 1 ? bottom : 0, root.left - page.left);
    HtmlPrint(sink, "width: %dpx;", root.Width());
    HtmlPrint(sink, "min-height: %dpx;", root.top - lowest);
}

void WriteBlockBox(const CPXRect* previous, const CPXRect& child, const CPXBlock& parent, bool firstChild,
                   TextSink& sink)
{
    int leftMargin = 0;
    int topMargin = 0;
    if (parent.kind == CPXBlock::kSideBySide && parent.rightToLeft) {
        sink += "float:right;border:none;";
        topMargin = parent.top - child.top;
        HtmlPrint(sink, "margin: %dpx %dpx 0px 0px;padding: 0px;border:none;",
                  firstChild && topMargin > 0 ? topMargin - 1 : topMargin,
                  (previous ? previous->left : parent.right) - child.right);
        if (child.Width() > 0)
            HtmlPrint(sink, "width: %dpx;", child.Width());
        return;
    }
    if (parent.kind == CPXBlock::kSideBySide) {
        sink += "float:left;";
        leftMargin = child.left - (previous ? previous->right : parent.left);
        topMargin = parent.top - child.top;
    } else {
        leftMargin = child.left - parent.left;
        // A block that reaches up over the one before it follows it instead: pulled up, it
        // would print over that block's text, and a last block pulled up ends its page above
        // the text before it, which the page then cuts.
        topMargin = std::max(0, (previous ? previous->bottom : parent.top) - child.top);
    }
    sink += "border:none;";
    HtmlPrint(sink, "margin: %dpx 0px 0px %dpx;padding: 0px;border:none;",
              firstChild && topMargin > 0 ? topMargin - 1 : topMargin, leftMargin);
    if (child.Width() > 0)
        HtmlPrint(sink, "width: %dpx;", child.Width());
    // A float already holds its own floats and margins; a stacked block is made a fixed-width
    // table for the same, since hiding its overflow would cut raised, turned or displaced text.
    if (parent.kind == CPXBlock::kSideBySide)
        return;
    sink += child.Width() > 0 ? "display: table; table-layout: fixed;" : "overflow: hidden;";
}

void WriteBlockRules(CPXBlock& block, const std::string& prefix, const std::string& idBase,
                     HTML4ConversionSettings& settings, TextSink& sink)
{
    if (block.kind != CPXBlock::kStacked && block.kind != CPXBlock::kSideBySide)
        return;
    const CPXRect* previous = nullptr;
    int k = 0;
    for (auto& object : block.children) {
        auto& child = static_cast<CPXBlock&>(*object);
        const std::string id = idBase + "_" + std::to_string(++k);
        if (TakeRules(settings, 1)) {
            child.needsInlineStyle = false;
            HtmlPrint(sink, "%s%s {", prefix, id);
            WriteBlockBox(previous, child, block, k == 1, sink);
            sink += "}\n";
        }
        WriteBlockRules(child, prefix + id + " ", id, settings, sink);
        previous = &child;
    }
}

void WriteBlockDivs(CPXBlock& block, const std::string& idBase, HTML4ConversionSettings& settings,
                    ScriptTables* scriptTables, TextSink& sink)
{
    if (block.kind == CPXBlock::kLeaf) {
        WriteLeafZones(block, settings, sink, scriptTables);
        return;
    }
    const bool plain = settings.PlainMode();
    const CPXRect* previous = nullptr;
    int k = 0;
    for (auto& object : block.children) {
        auto& child = static_cast<CPXBlock&>(*object);
        const std::string id = idBase + "_" + std::to_string(++k);
        if (!plain) {
            if (child.needsInlineStyle) {
                sink += "<DIV style=\"";
                WriteBlockBox(previous, child, block, k == 1, sink);
                sink += "\">\n";
            } else {
                HtmlPrint(sink, "<DIV id=\"%s\">\n", id);
            }
        }
        WriteBlockDivs(child, id, settings, scriptTables, sink);
        if (!plain)
            sink += "</DIV>\n";
        previous = &child;
    }
}

void WriteTextBoxBox(const CPXPage& page, const CPXParaBlock& box, TextSink& sink, bool inLine = false)
{
    // The box has no font of its own: its phrases' line heights alone set its lines, not the
    // page's default font, whose taller lines would run the text past the box.
    // A box written in the line it stands level with takes that line's height: the flowing
    // text seldom falls at its page height, and a box held there would be drawn over a
    // neighbouring line.
    sink += "position:absolute;";
    if (!inLine)
        HtmlPrint(sink, "top:%dpx;", page.root.top - box.top);
    HtmlPrint(sink, "left:%dpx;width:%dpx;height:%dpx;line-height: 0px;", box.left - page.root.left, box.Width(),
              box.Height());
}

void WriteTextBoxStyles(CPXPage& page, HTML4ConversionSettings& settings, TextSink& sink)
{
    int k = 0;
    for (auto& box : page.textBoxes) {
        ++k;
        if (!TakeRules(settings, 1))
            continue;
        box->needsInlineStyle = false;
        HtmlPrint(sink, "#page_%d #tx%d {", settings.PageNumber(), k);
        WriteTextBoxBox(page, *box, sink, !settings.PlainMode() && box->besideClaim && box->followsLine);
        sink += "}\n";
    }
    sink += "\n";
}

void WriteTextBoxDivs(CPXPage& page, HTML4ConversionSettings& settings, TextSink& sink)
{
    const bool plain = settings.PlainMode();
    int k = 0;
    for (auto& box : page.textBoxes) {
        ++k;
        // Written beside the line it numbers, in the flowing text.
        if (!plain && box->besideClaim && !box->needsInlineStyle)
            continue;
        if (!plain) {
            if (box->needsInlineStyle) {
                sink += "<DIV style=\"";
                WriteTextBoxBox(page, *box, sink);
                sink += "\">";
            } else {
                HtmlPrint(sink, "<DIV id=\"tx%d\">", k);
            }
        }
        WritePhraseList(box->phrases, settings, sink);
        // Plain boxes stand in the text one after another: a blank keeps the last word of one
        // from running into the first of the next.
        sink += plain ? "\n" : "</DIV>\n";
    }
    sink += "\n";
}

} // namespace

BoxMargins RotatedMargins(int width, int height, float angle, int variant)
{
    BoxMargins m;
    const int degrees = WholeDegrees(angle);
    if (degrees != 90 && degrees != 270)
        return m;
    const int w = width;
    const int h = height;
    switch (variant) {
    case 1:
    case 8:
        m.bottom = (h - w) / 2;
        m.top = h - m.bottom - w;
        m.right = -m.bottom;
        m.left = -m.top;
        break;
    case 2:
        if (degrees == 90)
            m.left = w - h;
        else
            m.right = w - h;
        break;
    case 4:
        if (degrees == 90)
            m.right = w - h;
        else
            m.left = w - h;
        m.bottom = h - w;
        break;
    default: break;
    }
    return m;
}

void WriteElementStyle(TextSink& sink, const ElementStyle& first, const ElementStyle& second, const BoxMargins& margins)
{
    if (first.inlineStyle || second.inlineStyle || !margins.IsZero()) {
        sink += " style=\"";
        if (first.inlineStyle)
            first.inlineStyle->WriteProperties(sink);
        if (second.inlineStyle)
            second.inlineStyle->WriteProperties(sink);
        if (!margins.IsZero())
            HtmlPrint(sink, "margin-left:%dpx;margin-top:%dpx;margin-right:%dpx;margin-bottom:%dpx;", margins.left,
                      margins.top, margins.right, margins.bottom);
        sink += "\"";
    }
    if (first.inlineStyle && second.inlineStyle)
        return;
    sink += " class=\"";
    if (!first.inlineStyle)
        HtmlPrint(sink, "%s%d", first.prefix, first.classNumber);
    if (!first.inlineStyle && !second.inlineStyle)
        sink += " ";
    if (!second.inlineStyle)
        HtmlPrint(sink, "%s%d", second.prefix, second.classNumber);
    sink += "\"";
}

void WritePageStyles(CPXPage& page, HTML4ConversionSettings& settings, HtmlStyleSheet& sheet, TextSink& sink)
{
    if (!TakeRules(settings, 1))
        return;
    const int n = settings.PageNumber();
    page.needsInlineStyle = false;
    const std::string selector = "#page_" + std::to_string(n);
    HtmlPrint(sink, "%s {", selector);
    WritePageBox(page, sink);
    sink += "}\n";
    WriteBlockRules(page.root, selector + " ", "#id", settings, sink);
    sink += "\n";
    WritePictureStyles(page, settings, sink);
    WriteInlinePictureStyles(page, settings, sink);
    WriteFormFieldStyles(page, settings, sheet, sink);
    WriteTextBoxStyles(page, settings, sink);
}

void WritePageDivs(CPXPage& page, HTML4ConversionSettings& settings, ScriptTables* scriptTables,
                   HtmlStyleSheet& sheet, TextSink& sink)
{
    const bool plain = settings.PlainMode();
    const int n = settings.PageNumber();
    if (!plain) {
        if (page.needsInlineStyle) {
            HtmlPrint(sink, "<DIV id=\"page_%d\" style=\"", n);
            WritePageBox(page, sink);
            sink += "\">\n";
        } else {
            HtmlPrint(sink, "<DIV id=\"page_%d\">\n", n);
        }
        WritePictureDivs(page, settings, sink);
    }
    WriteTextBoxDivs(page, settings, sink);
    bool wrapper = false;
    if (!plain) {
        if (!page.textBoxes.empty() && page.root.top > page.textBoxes.front()->top) {
            sink += "<DIV class=\"dclr\"></DIV>\n";
            sheet.clearDivUsed = true;
        }
        if (page.root.kind == CPXBlock::kSideBySide) {
            sink += "<DIV>\n";
            wrapper = true;
        }
    }
    WriteBlockDivs(page.root, "id", settings, scriptTables, sink);
    if (!plain) {
        if (wrapper)
            sink += "</DIV>\n";
        sink += "</DIV>\n";
    }
}

} // namespace html
