// probe html-model FILE [--page N] [--password P] [--options HEX] [--keywords FILE] [--css]: the
// HTML writer's page model of each page, loaded as the HTML conversion loads it (--options the
// HTML option flags: 0x20 semantic lists, with 0x10 also plain mode). Indented, one object a
// line: the page and its positioned pictures and text boxes, then the block tree: blocks with
// their kind, leaves' zones (paragraphs, line lists, tables with rows and cells, simple lists
// with their levels), each fitted text's lines as a browser shows them ("fitted-line") and every
// phrase with its text, pixel size, class (or "inline") and tag flags. Rectangles are pixels: left right top bottom, y upwards. --css adds the class rules
// of the document's style sheet after the last page.
#include "tools/probe/ProbeCommand.h"
#include "tools/probe/ProbeLoad.h"

#include "engine/html/HtmlSettings.h"
#include "engine/html/HtmlStyleSheet.h"
#include "engine/html/PageBuilder.h"
#include "engine/html/PageModel.h"
#include "engine/layout/segments/BSegment.h"
#include "engine/layout/subpages/BSubpage.h"
#include "engine/layout/tables/BCell.h"
#include "engine/page/failure/PageFailure.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/reader/CosInterface.h"
#include "platform/text/TextCodec.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

using namespace html;

namespace {

// The numbers come out as left, right, top, bottom, not in the common left, top, right, bottom
// order. A box from x 10 to 50 and from y 90 down to 70 prints "10 50 90 70".
std::string PixelBox(const CPXRect& r)
{
    return std::to_string(r.left) + " " + std::to_string(r.right) + " " + std::to_string(r.top) + " " +
           std::to_string(r.bottom);
}

// Names the style an object refers to. A number from 0 up is a style sheet class, so 3 with prefix
// "ft" gives "ft3". A negative number means no class: the result is then "inline" if the object
// carries its own style, or "-" if it has neither.
std::string Class(int number, const void* inlineStyle, const char* prefix)
{
    if (number >= 0)
        return std::string(prefix) + std::to_string(number);
    return inlineStyle ? "inline" : "-";
}

// Each part brings its own leading blank, so callers append the result directly and an object
// without these flags adds nothing.
std::string Tags(int tags)
{
    std::string out;
    if (tags & CPXPhraseBase::kNoBreakBefore)
        out += " <nobr";
    if (tags & CPXPhraseBase::kNoBreakAfter)
        out += " nobr>";
    if (tags & CPXPhraseBase::kLineBreakAfter)
        out += " br";
    return out;
}

// The field width pads an empty string, which gives two blanks per level: depth 3 indents by six.
void Line(int depth, const std::string& text)
{
    std::printf("%*s%s\n", depth * 2, "", text.c_str());
}

// Prints the phrases in list order, choosing the cast by kind. Whatever is neither text nor an
// inline picture is cast to a form field unchecked, so a new kind needs its own branch before the
// last one.
void PrintPhrases(const Owned<CPXPhraseBase>& phrases, int depth)
{
    for (const auto& object : phrases) {
        if (object->kind == CPXPhraseBase::kText) {
            const auto& phrase = static_cast<const CPXPhrase&>(*object);
            const CEDOCString& text = phrase.source->text;
            // The view is made from the buffer and the stored length, so the text's extent does
            // not rest on a terminator.
            std::string out = "phrase \"" +
                              platform::Utf16ToUtf8(std::u16string_view(text.GetBuffer(), static_cast<size_t>(text.GetLength()))) +
                              "\" " + std::to_string(phrase.fontSize) + "px " +
                              Class(phrase.fontClass, phrase.inlineFont.get(), "ft");
            if (phrase.baselineShift)
                out += " shift " + std::to_string(phrase.baselineShift);
            Line(depth, out + Tags(phrase.tags) + " " + PixelBox(phrase));
        } else if (object->kind == CPXPhraseBase::kInlinePicture) {
            Line(depth, "picture " + PixelBox(*object) + Tags(object->tags));
        } else {
            const auto& field = static_cast<const CPXFormField&>(*object);
            Line(depth, "field " + std::to_string(field.fontSize) + "px " + PixelBox(field) + Tags(field.tags));
        }
    }
}

// The fitted lines of a text, as a browser shows them.
void PrintLineBoxes(const CPXText& text, int depth)
{
    for (const FittedLine& line : text.fittedLines)
        Line(depth, "fitted-line " + PixelBox(line.rect) + " \"" + platform::Utf16ToUtf8(line.text) + "\"");
}

// Used for the lines of both line lists and simple lists. Optional parts are added only when
// present, then the fitted lines and the phrases follow one level deeper.
void PrintModelLine(const CPXLine& line, int depth)
{
    std::string out = "line " + PixelBox(line) + " " + Class(line.paraClass, line.inlinePara.get(), "p") + " " +
                      Class(line.fontClass, line.inlineFont.get(), "ft") + " " + platform::Utf16ToUtf8(line.elementName);
    if (line.firstLineIndent)
        out += " indent " + std::to_string(line.firstLineIndent);
    // A null source means the line has no marker. The marker's size is printed by itself because
    // it is held apart from the line's phrases.
    if (line.marker.source) {
        const CEDOCString& text = line.marker.source->text;
        out += " marker \"" +
               platform::Utf16ToUtf8(std::u16string_view(text.GetBuffer(), static_cast<size_t>(text.GetLength()))) + "\" " +
               std::to_string(line.marker.fontSize) + "px";
    }
    Line(depth, out);
    PrintLineBoxes(line, depth + 1);
    PrintPhrases(line.phrases, depth + 1);
}

// Walks the list tree by the item's dynamic type: a block prints its heading and recurses into its
// children one level deeper, a line prints itself. An item of another type prints nothing.
void PrintSimpleList(const CPXSimpleListItem& item, int depth)
{
    if (const auto* block = dynamic_cast<const CPXSimpleListBlock*>(&item)) {
        Line(depth, "list level " + std::to_string(block->level) + " style " + std::to_string(block->listStyle) +
                        " start " + std::to_string(block->startNumber));
        for (const auto& child : block->children)
            PrintSimpleList(*child, depth + 1);
    } else if (const auto* line = dynamic_cast<const CPXSimpleListLine*>(&item)) {
        // Only the line that begins an item gets the "item" heading and is pushed in below it. At
        // depth 3 that gives "item" at 3 and the line at 4, while a line that begins no item is
        // printed at 3 directly.
        if (line->beginsItem)
            Line(depth, "item");
        PrintModelLine(*line->line, depth + (line->beginsItem ? 1 : 0));
    }
}

void PrintTable(const CPXTableBlock& table, int depth)
{
    // The grid's columns: every row holds a cell record per column, continued ones included. The
    // column records, made only for tables with a row of sideways merges, are counted apart.
    size_t columns = 0;
    // Takes the widest row, so a table without rows reports 0 columns.
    for (const auto& row : table.rows)
        columns = std::max(columns, row->cells.size());
    Line(depth, "table " + PixelBox(table) + " rows " + std::to_string(table.rows.size()) + " columns " +
                    std::to_string(columns) + " column-records " + std::to_string(table.columns.size()) + " " +
                    Class(table.tableClass, table.inlineTable.get(), "t") +
                    (table.defaultPhrase.source ? " font " + std::to_string(table.defaultPhrase.fontSize) + "px" : ""));
    for (const auto& row : table.rows) {
        Line(depth + 1, "row " + PixelBox(*row) + " " + Class(row->rowClass, row->inlineRow.get(), "tr"));
        for (const auto& cell : row->cells) {
            const BCell* source = cell->source;
            // A cell covered by a merge still prints a one-line record, which keeps the count of
            // cell lines in a row equal to its columns. If it is merged both ways, "left" is the
            // one reported.
            if (source && (source->mergedLeft || source->mergedAbove)) {
                Line(depth + 2, source->mergedLeft ? "cell continues left" : "cell continues above");
                continue;
            }
            // Counts the cells reached through the mergedRight links, starting with this one: A
            // linked to B linked to C gives 3. A cell without a source skips both loops and is
            // reported as 1x1.
            int across = 1;
            for (const BCell* c = source; c && c->mergedRight; c = c->mergedRight)
                ++across;
            // The downward count follows the links from this same first cell, so a merged area is
            // measured along its top row and its left column only.
            int down = 1;
            for (const BCell* c = source; c && c->mergedBelow; c = c->mergedBelow)
                ++down;
            Line(depth + 2, "cell " + PixelBox(*cell) + " span " + std::to_string(across) + "x" + std::to_string(down) +
                                " content " + PixelBox(cell->content) + " " +
                                Class(cell->cellClass, cell->inlineCell.get(), "td") + " " +
                                Class(cell->paraClass, cell->inlinePara.get(), "p") + " " +
                                Class(cell->fontClass, cell->inlineFont.get(), "ft"));
            PrintLineBoxes(*cell, depth + 3);
            PrintPhrases(cell->phrases, depth + 3);
        }
    }
}

// Prints a block's heading, then its children in order: nested blocks by recursion, zones through
// the printer that fits their kind.
void PrintBlock(const CPXBlock& block, int depth)
{
    static const char* const kKinds[] = {"stacked", "side-by-side", "leaf"};
    // The range test guards the name table, which has entries for 0 to 2 only. Another value
    // prints "none". If kinds are added, the table and this bound must change together.
    Line(depth, std::string("block ") + (block.kind >= 0 && block.kind <= 2 ? kKinds[block.kind] : "none") + " " +
                    PixelBox(block));
    for (const auto& child : block.children) {
        // Only nested blocks are recognised by a checked cast. Every other child is taken to be a
        // zone without a test, so a new kind of child must be handled before that cast.
        if (const auto* inner = dynamic_cast<const CPXBlock*>(child.get())) {
            PrintBlock(*inner, depth + 1);
            continue;
        }
        const auto& zone = static_cast<const CPXZoneBlock&>(*child);
        // zoneKind alone decides the static casts below, so it must agree with the object's real
        // type. A kind not listed here leaves no line in the output.
        switch (zone.zoneKind) {
        case CPXZoneBlock::kParagraph: {
            const auto& para = static_cast<const CPXParaBlock&>(zone);
            std::string out = "paragraph " + PixelBox(para) + " " + Class(para.paraClass, para.inlinePara.get(), "p") + " " +
                              Class(para.fontClass, para.inlineFont.get(), "ft") + " " +
                              platform::Utf16ToUtf8(para.elementName);
            if (para.firstLineIndent)
                out += " indent " + std::to_string(para.firstLineIndent);
            Line(depth + 1, out);
            PrintLineBoxes(para, depth + 2);
            PrintPhrases(para.phrases, depth + 2);
            break;
        }
        case CPXZoneBlock::kLineList:
            Line(depth + 1, "lines " + PixelBox(zone));
            for (const auto& line : static_cast<const CPXListBlock&>(zone).lines)
                PrintModelLine(*line, depth + 2);
            break;
        case CPXZoneBlock::kTable: PrintTable(static_cast<const CPXTableBlock&>(zone), depth + 1); break;
        case CPXZoneBlock::kSimpleList:
            Line(depth + 1, "simple-list " + PixelBox(zone));
            for (const auto& item : static_cast<const CPXSimpleListBlock&>(zone).children)
                PrintSimpleList(*item, depth + 2);
            break;
        default: break;
        }
    }
}

// Everything starts at depth 1, because the caller has already printed the page's own line at the
// margin.
void PrintModel(const CPXPage& model)
{
    for (const auto& picture : model.pictures)
        Line(1, "picture " + PixelBox(*picture));
    for (const auto& box : model.textBoxes) {
        Line(1, "textbox " + PixelBox(*box) + (box->firstLineIndent ? " indent " + std::to_string(box->firstLineIndent) : ""));
        PrintLineBoxes(*box, 2);
        PrintPhrases(box->phrases, 2);
    }
    PrintBlock(model.root, 1);
}

// Empties the list while freeing it, so no dangling pointers stay behind. The list hands back
// untyped elements, and the cast to BSegment is needed to delete them as what they are; the list
// must hold nothing else.
void DeleteSegments(CEDOCObList& segments)
{
    while (!segments.IsEmpty())
        delete static_cast<BSegment*>(segments.RemoveHead());
}

int RunHtmlModel(const ProbeArgs& args)
{
    if (args.positional.size() != 1)
        throw std::invalid_argument("usage: html-model FILE [--page N] [--password P] [--options HEX] "
                                    "[--keywords FILE] [--css]");
    // The HTML option flags are not the RTF writer's: they are read here, not by the loader.
    ProbeArgs loading = args;
    // Rebuilds the raw arguments without "--options" and its value, so "--page 2 --options 30
    // --css" becomes "--page 2 --css". The original args stay untouched and are still used for the
    // other lookups below.
    loading.raw.clear();
    for (size_t i = 0; i < args.raw.size(); ++i) {
        if (args.raw[i] == "--options" && i + 1 < args.raw.size()) {
            ++i;
            continue;
        }
        loading.raw.push_back(args.raw[i]);
    }
    // Read in base 16, so "30" is 0x30 and sets both 0x10 and 0x20. Without the option the value
    // is 0.
    const std::string hex = args.Option("--options", "0");
    char* end = nullptr;
    const unsigned long options = std::strtoul(hex.c_str(), &end, 16);
    // strtoul leaves end at the first character it could not use, so anything but the terminator
    // there means trailing text. An empty value would pass that test, hence the separate check.
    if (hex.empty() || *end) {
        std::fprintf(stderr, "--options: %s is no hexadecimal number\n", hex.c_str());
        return kProbeUsage;
    }
    ProbeConversion conversion;
    if (!ReadProbeConversion(loading, conversion))
        return kProbeUsage;
    conversion.settings.buildFormFields = true;
    // The bit is passed on to the loading side too, added to the flags that ReadProbeConversion
    // set.
    if (options & 0x10)
        conversion.settings.flags |= kConvMarkedContent;
    HTML4ConversionSettings settings;
    settings.modeFlags = HtmlModeFlags(static_cast<int>(options));
    // This is a borrowed pointer: conversion keeps the ownership and must live as long as settings
    // is used.
    settings.keywords = conversion.settings.keywords.get();

    const std::u16string path = platform::Utf8ToUtf16(args.positional[0]);
    std::string password = ProbePasswordList(args);
    CosDocRef doc;
    CosOpenDocument(doc, path.c_str(), password.data());
    int first = 0, last = 0;
    // first and last are page numbers from 1, both included; the loader and settings.currentPage
    // take the index, hence the number - 1 below.
    if (!ProbePageRange(args, CosDocGetPageCount(doc), first, last))
        return kProbeUsage;
    // One sheet serves all the pages, so class numbers run on through the document, and equal
    // numbers on two pages mean the same rule.
    HtmlStyleSheet sheet;
    int result = kProbeOk;
    for (int number = first; number <= last; ++number) {
        std::unique_ptr<CEDOCDocument> document;
        // A page that fails to load is reported and skipped. The later pages still print, but the
        // result stays kProbeFailure even if they all succeed.
        try {
            document = LoadProbePage(conversion, doc, number - 1);
        } catch (...) {
            std::fprintf(stderr, "page %d: %s\n", number, CurrentPageFailure().message.c_str());
            result = kProbeFailure;
            continue;
        }
        if (!document) {
            result = kProbeFailure;
            continue;
        }
        // GetNextValue moves p on as it returns the page, which is why the loop header has no step
        // of its own.
        for (ListPosition p = document->pages.GetHeadPosition(); p;) {
            CEDOCPage& page = *static_cast<CEDOCPage*>(document->pages.GetNextValue(p));
            settings.currentPage = number - 1;
            BSubpage root;
            // root and boxes are filled anew for each page. They are declared outside the inner
            // braces so that they outlast the model built from them.
            CEDOCObList boxes(10);
            {
                // The inner scope destroys the model before the segments below are released,
                // because its cells and phrases hold source pointers into data they do not own.
                CPXPage model(&page);
                BuildHtmlPage(sheet, root, boxes, page, model, settings);
                std::printf("page %d %s\n", number, PixelBox(model).c_str());
                PrintModel(model);
            }
            root.ReleaseSegments();
            DeleteSegments(boxes);
        }
    }
    // Written after the loop, since each page built may add classes to the sheet. The rules are
    // printed even if some pages failed.
    if (args.Flag("--css")) {
        TextSink css;
        sheet.WriteRules(css);
        std::fwrite(css.data(), 1, css.size(), stdout);
    }
    return result;
}

ProbeRegistration probeHtmlModelRegistration("html-model", "FILE [--page N] [--password P] [--options HEX] [--keywords FILE] [--css]",
                      &RunHtmlModel);

} // namespace
