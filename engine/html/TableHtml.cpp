/*
 * Writes a table block as a TABLE element, going down from table to row to cell and appending
 * every piece to one text sink. A table goes out either in full or as an empty element with an id,
 * whose rows a script adds later. Plain mode keeps the spans and the text but drops the classes,
 * inline styles and cell paragraphs. The script's cells are built with the same paragraph writer,
 * so a change to it shows in both forms.
 */
#include "engine/html/HtmlLeaves.h"
#include "engine/html/PageHtml.h"
#include "engine/html/ZoneHtml.h"
#include "engine/layout/tables/BCell.h"

namespace html {

// Tables are matched to the collected scripts by position alone: a call takes the next entry and
// moves the counter on, so tables must be written in the order they were collected. With no list,
// or once it is used up, the table is written in full.
void WriteTable(const CPXTableBlock& table, HTML4ConversionSettings& settings, TextSink& sink,
                ScriptTables* scriptTables)
{
    if (scriptTables && scriptTables->written < scriptTables->tables.size()) {
        const std::string& id = scriptTables->tables[scriptTables->written++].elementId;
        if (table.inlineTable) {
            HtmlPrint(sink, "<TABLE id=\"%s\" cellpadding=0 cellspacing=0 style=\"", id);
            table.inlineTable->WriteProperties(sink);
            sink += "\"></TABLE>\n";
        } else {
            HtmlPrint(sink, "<TABLE id=\"%s\" cellpadding=0 cellspacing=0 class=\"%s%d\"></TABLE>\n", id, "t",
                      table.tableClass);
        }
        return;
    }
    const bool plain = settings.PlainMode();
    if (plain) {
        sink += "<TABLE>\n";
    } else if (table.inlineTable) {
        sink += "<TABLE cellpadding=0 cellspacing=0 style=\"";
        table.inlineTable->WriteProperties(sink);
        sink += "\">\n";
    } else {
        HtmlPrint(sink, "<TABLE cellpadding=0 cellspacing=0 class=\"%s%d\">\n", "t", table.tableClass);
    }
    // Settled once for the whole table: if the widths row and the content rows did not agree on
    // the extra cell, the columns would be off by one.
    const bool leadingCell = !plain && TableHasCoveredRow(table);
    if (!table.columns.empty()) {
        // A row of no height whose cells fix the columns' widths.
        sink += "<TR height=0>\n";
        if (leadingCell)
            sink += "\t<TD width=0px></TD>\n";
        for (const CPXRect& column : table.columns)
            HtmlPrint(sink, "\t<TD width=%dpx></TD>\n", column.right - column.left);
        sink += "</TR>\n";
    }
    for (const auto& row : table.rows)
        WriteTableRow(*row, leadingCell, settings, sink);
    sink += "</TABLE>\n";
}

void WriteTableRow(const CPXRow& row, bool leadingCell, HTML4ConversionSettings& settings, TextSink& sink)
{
    sink += "<TR>\n";
    if (leadingCell) {
        sink += "\t<TD";
        // Each class goes with its own style: a row style kept inline never drops the cell's class.
        WriteElementStyle(sink, {row.inlineRow.get(), "tr", row.rowClass},
                          {row.inlineLeadingCell.get(), "td", row.leadingCellClass});
        sink += "></TD>\n";
    }
    for (const auto& cell : row.cells)
        WriteTableCell(*cell, settings, sink);
    sink += "</TR>\n";
}

void WriteTableCell(const CPXCell& cell, HTML4ConversionSettings& settings, TextSink& sink)
{
    const BCell* source = cell.source;
    // The cell that starts the span stands for the covered ones; writing them too would push the
    // rest of the row to the right.
    if (source && (source->mergedLeft || source->mergedAbove))
        return;
    sink += "\t<TD";
    int colspan = 1;
    int rowspan = 1;
    // A span is the length of the partner chain plus one: a cell merged with two to its right
    // gives colspan=3.
    for (const BCell* c = source; c && c->mergedRight; c = c->mergedRight)
        ++colspan;
    for (const BCell* c = source; c && c->mergedBelow; c = c->mergedBelow)
        ++rowspan;
    if (colspan > 1)
        HtmlPrint(sink, " colspan=%d", colspan);
    if (rowspan > 1)
        HtmlPrint(sink, " rowspan=%d", rowspan);
    const bool plain = settings.PlainMode();
    if (!plain)
        WriteElementStyle(sink, {cell.inlineRow.get(), "tr", cell.rowClass},
                          {cell.inlineCell.get(), "td", cell.cellClass});
    sink += ">";
    if (!plain)
        WriteCellParagraphStart(cell, settings, sink);
    if (cell.phrases.empty())
        sink += "&nbsp;";
    else
        WritePhraseList(cell.phrases, settings, sink);
    if (!plain)
        sink += "</P>";
    sink += "</TD>\n";
}

// Leaves the paragraph open: the caller adds the phrases and the closing tag.
void WriteCellParagraphStart(const CPXCell& cell, HTML4ConversionSettings&, TextSink& sink)
{
    for (const RotatedVariant& variant : RotatedVariants(WholeDegrees(cell.textAngle))) {
        sink += variant.open;
        sink += "<P";
        BoxMargins margins = RotatedMargins(cell.Width() - cell.leftSpace, cell.Height() - cell.bottomSpace,
                                            cell.textAngle, variant.variant);
        // The margins were worked out for a box without the left and bottom space, so the box is
        // moved past that space here. What one side gains the other loses: with leftSpace 10,
        // margins 3 and 5 become 13 and -5, still 8 together.
        margins.left += cell.leftSpace;
        margins.right -= cell.leftSpace;
        margins.bottom += cell.bottomSpace;
        margins.top -= cell.bottomSpace;
        WriteElementStyle(sink, {cell.inlinePara.get(), "p", cell.paraClass},
                          {cell.inlineFont.get(), "ft", cell.fontClass}, margins);
        sink += ">";
        sink += variant.close;
    }
}

} // namespace html
