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

// Settles the table's row edges in points before its records are made: each row starts where
// the one above ends, a row without a rule below reaches down to the middle between its content
// and the next row's, and the cells' phrase boxes take in their fonts' extents and move into
// their rows. `top` is the table's top, `nextTop` the top of the segment after it (or the bottom
// limit).
void MakeTableRowsContiguous(BTable& table, float top, float nextTop);

// Whether a row is under 2 px high once its borders are taken off.
bool TableRowTooLow(BRow* row, BRow* next, void* argument);

} // namespace html
