#pragma once
// A table written as RTF rows: each row a "\trowd" definition (height, place, and per cell its
// merges, borders, text direction, shading and width), its cells' paragraphs, the definition
// again and "\row". A merged area is one definition reaching its last column's right edge; a
// table with vertical merges ends every row with a zero-width spacer cell; with the column
// affix split a cell stands as prefix, amount and suffix definitions and paragraphs. Cell text
// is built from the cell's objects with the cell's box as its room. Positions are twips from
// the area's left edge. Throws only on allocation failure.
#include "engine/page/model/CEDOCRect.h"

#include <functional>
#include <string>

class BCell;
class BRow;
class BTable;
class CEDOCObList;
class CEDOCPage;
class CEDOCPhrase;
struct DehyphenationLookup;
struct ConversionSettings;

namespace AdjustPhrase {
class MeasureContext;
}

struct RtfTableInput {
    const ConversionSettings* settings = nullptr;
    CEDOCPage* page = nullptr;                  // links and fonts of the page; may be null
    CEDOCObList* fonts = nullptr;               // the document's tables, grown as runs need
    CEDOCObList* colours = nullptr;
    const DehyphenationLookup* dictionary = nullptr;
    const CEDOCObList* obstacles = nullptr;     // positioned blocks; may be null
    AdjustPhrase::MeasureContext* context = nullptr;  // open over `fonts`
    // Blanks what a phrase's font cannot show; empty: through `context`.
    std::function<void(CEDOCPhrase&)> coverage;
    bool rightToLeft = false;
};

// Cell parts: the amount, the two prefixes split off before it and the suffix after it.
enum TableCellPart { kCellMain = 0, kCellPrefix1 = 1, kCellPrefix2 = 2, kCellSuffix = 3 };

// Appends `table` (LF "{\trqc", its rows, LF "}") placed against an area whose left edge is
// `areaLeft`. Neighbouring columns are given one shared edge first.
void WriteRtfTable(std::string& out, BTable& table, float areaLeft, const RtfTableInput& input);

// The "\trowd" definition of `row` (no trailing "\row"): `next` is the row below (null for the
// last), `spacer` adds the zero-width spacer cell; colours are added to `colours` as needed.
std::string BuildRowDefinition(const BRow& row, const BRow* next, float tableLeft, float areaLeft, bool spacer,
                               CEDOCObList& colours, bool rightToLeft, int flags);

// Whether `part` of `cell` stands as a cell of its own in the row (definition and paragraph).
bool CellPartWritten(const BCell& cell, int part, int flags);
