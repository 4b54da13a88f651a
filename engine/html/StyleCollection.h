#pragma once
// Collecting the styles of a page model into the document's style sheet: every zone, line,
// paragraph, table, row, cell and phrase of a leaf block takes a class number, or keeps an
// inline style once the rule budget is spent. Nothing happens in plain mode. Throws only on
// allocation failure.
#include "engine/html/HtmlSettings.h"
#include "engine/html/HtmlStyleSheet.h"
#include "engine/html/PageModel.h"

namespace html {

// An angle in whole degrees from 0 to 359.
int WholeDegrees(float angle);
// True when some row holds only cells merged with the row above or below (or no cell at all):
// such a row would have no cell of its own, so every row gets an empty leading cell.
bool TableHasCoveredRow(const CPXTableBlock& table);

CHTMLParaProps ParaPropsOfBlock(const CPXRect& leaf, const CPXParaBlock& block);
CHTMLParaProps ParaPropsOfLine(const CPXRect& zone, const CPXLine& line);
CHTMLParaProps ParaPropsOfCell(const CPXCell& cell);
CHTMLTableProps TablePropsOfTable(const CPXTableBlock& table, const CPXRect& leaf);
// Also settles the left and bottom space of a cell turned sideways.
CHTMLCellProps CellPropsOfCell(CPXCell& cell, const CHTMLTableProps* table);

// Font classes of the phrases (the first with `firstMargin`); a phrase whose style equals
// `defaultFont` gets no class of its own. Inline pictures and form fields are registered with
// the page.
void CollectPhraseStyles(int firstMargin, HTML4ConversionSettings& settings, Owned<CPXPhraseBase>& phrases,
                         HtmlStyleSheet& sheet, const CHTMLFontProps* defaultFont, CPXPage& page);
void CollectLeafStyles(CPXBlock& leaf, HtmlStyleSheet& sheet, CPXPage& page, HTML4ConversionSettings& settings);
// The phrase styles of a text box: each phrase carries its own, as the box has no paragraph
// element to carry a default.
void CollectTextBoxStyles(CPXParaBlock& box, HtmlStyleSheet& sheet, CPXPage& page, HTML4ConversionSettings& settings);

} // namespace html
