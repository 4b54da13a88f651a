#pragma once
// The zones of a leaf block as HTML: line lists, paragraphs, tables (static, or empty elements
// that the document's script fills) and simple lists, down to their phrases. Plain mode writes
// the elements and their text without styles, classes or paragraphs in cells. Throws only on
// allocation failure.
#include "engine/html/HtmlPrint.h"
#include "engine/html/HtmlSettings.h"
#include "engine/html/PageModel.h"
#include "engine/html/ScriptTables.h"

namespace html {

void WriteLeafZones(const CPXBlock& leaf, HTML4ConversionSettings& settings, TextSink& sink,
                    ScriptTables* scriptTables);
void WriteLineList(const CPXListBlock& zone, HTML4ConversionSettings& settings, TextSink& sink);
void WriteParagraphBlock(const CPXParaBlock& block, HTML4ConversionSettings& settings, TextSink& sink);

// With `scriptTables` the table is an empty element named by the next script record (while
// there is one).
void WriteTable(const CPXTableBlock& table, HTML4ConversionSettings& settings, TextSink& sink,
                ScriptTables* scriptTables);
// `leadingCell`: every row starts with an empty cell, so that no row is left without one.
void WriteTableRow(const CPXRow& row, bool leadingCell, HTML4ConversionSettings& settings, TextSink& sink);
// Nothing for a cell that continues a merge from the left or from above.
void WriteTableCell(const CPXCell& cell, HTML4ConversionSettings& settings, TextSink& sink);

} // namespace html
