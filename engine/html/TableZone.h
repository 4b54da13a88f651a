#pragma once
// A table segment of the analysed page as the model's table: the table's rows and columns
// settled for writing, one CPXRow per row, one CPXCell per cell with its text laid out, and
// the table's dominant phrase. Changes the analysed table (merged rows and columns, cleared
// shading in plain mode). Throws only on allocation failure.
#include "engine/html/HtmlLine.h"
#include "engine/html/HtmlSettings.h"
#include "engine/html/PageModel.h"

class BRow;
class BSegment;
class BTable;

namespace html {

// Builds the table's zone, appends it to `block` and grows the block to hold it. `nextTop`
// is the top of the segment after the table in pixels, or the limits' bottom.
void BuildTableZone(BTable& table, CPXBlock& block, const CPXRect& limits, int nextTop, const LineContext& context,
                    const HTML4ConversionSettings& settings);

// Whether a row is under 2 px high once its borders are taken off.
bool TableRowTooLow(BRow* row, BRow* next, void* argument);

} // namespace html
