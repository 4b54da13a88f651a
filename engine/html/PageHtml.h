#pragma once
// The HTML of one page model: its positioning rules go into the document's style block, its
// DIVs (page, pictures, text boxes, nested blocks and the zones of the leaves) into the body.
// Nothing here fails; what the sink cannot take is the sink's concern. Throws only on
// allocation failure.
#include "engine/html/HtmlPrint.h"
#include "engine/html/HtmlSettings.h"
#include "engine/html/HtmlStyleSheet.h"
#include "engine/html/PageModel.h"
#include "engine/html/ScriptTables.h"

namespace html {

// The page's rules; not called in plain mode.
void WritePageStyles(CPXPage& page, HTML4ConversionSettings& settings, HtmlStyleSheet& sheet, TextSink& sink);
// The page's DIVs; with `scriptTables` its tables are empty elements the script fills.
void WritePageDivs(CPXPage& page, HTML4ConversionSettings& settings, ScriptTables* scriptTables,
                   HtmlStyleSheet& sheet, TextSink& sink);

// True when some row holds only cells merged with the row above or below (or no cell at all).
bool TableHasCoveredRow(const CPXTableBlock& table);
// The opening paragraph tag of a cell, with its rotated variants.
void WriteCellParagraphStart(const CPXCell& cell, HTML4ConversionSettings& settings, TextSink& sink);
// A zone's phrases: text, inline pictures and form fields, with their no-break and break tags.
void WritePhraseList(const Owned<CPXPhraseBase>& phrases, HTML4ConversionSettings& settings, TextSink& sink);

} // namespace html
