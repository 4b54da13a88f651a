#pragma once
// What the RTF writers know of a page beyond the common analysis: the block chain in writing
// order with the tables found among its blocks (each table's blocks relinked column by column,
// its columns recorded in twips), and the measures of the band a writer is about to write.
// Works on the text page's block chain and the page's ruling tables; throws nothing but
// allocation failure.
#include "htmlengine/reader/render/RenderPage.h"
#include "htmlengine/reader/text/TextPage.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace glean {

// Block kinds of table blocks.
enum TableBlockKind : int32_t {
    kTableFirst = 1,      // first block of the first column
    kTableColumn = 2,     // first block of a later column
    kTableLast = 3,       // last block of the table
    kTableLastColumn = 6, // last block, which also starts its column
};

struct TableRecord {
    int32_t columnCount = 0;
    std::vector<int32_t> positions; // twips: each column's left minus 10
    std::vector<int32_t> widths;    // twips: right minus left
};

// The measures of one band of items (see MeasureBand).
struct BandMeasures {
    static constexpr int32_t kColumns = 1000;
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;
    int32_t lineCount = 0;
    int32_t largestColumn = 0;
    std::array<float, kColumns> columnLeft{}; // smallest left edge per column number
    std::array<float, kColumns> columnTop{};  // smallest top edge per column number
};

// The RTF writers' per-page state beside the text page.
struct RtfPageState {
    static constexpr int32_t kMaxTables = 100;
    // The page's height in whole points as the writer places it; 0 or less: no footer strip.
    int32_t pageHeight = 0;
    // Smallest width of a table column in twips.
    int32_t minimumColumnWidth = 1944;
    std::vector<TableRecord> tables; // table number t is tables[t - 1]
    BandMeasures band;
    std::array<int32_t, 2> writeCounters{};
    // When set, the table detection tells here why it recorded, refused or dropped a candidate.
    std::vector<std::string>* notes = nullptr;

    void ClearTables() { tables.clear(); }
};

// Numbers rows and columns, orders the items of each row by their left edges, builds the block
// chain, finds its tables (only with a page record, whose vertical rulings it prunes) and
// classifies paragraph alignment. The row analysis (ClearRowAnalysis, AnalyzeRows,
// ResolveColumns) must have run. Answers the first block, or null.
CTextItem* RtfLayoutOrder(CTextPage& page, CRenderPage* record, RtfPageState& state);

// Items of one row and band whose column numbers disagree with their left edges exchange them.
void SwapColumnsByPosition(CTextPage& page);

// Measures the band that `start` begins, walking next links (previous links when backward)
// while the full-row flag and band number stay the start's; items that are not live are
// passed over. Column numbers outside the per-column tables are left out of them.
void MeasureBand(const CTextItem* start, bool backward, BandMeasures& band);

// Finds the tables among the page's blocks, appending their records to state.tables.
void DetectTables(CTextPage& page, CRenderPage* record, RtfPageState& state);

// Whether blocks a and b stand side by side though their rows differ, or are of very
// different size on one line.
bool SideBySide(const CTextItem& a, const CTextItem& b, int32_t slack = 10);

// Moves blocks of one line that overlap a neighbour of another size clear of it.
void ShiftOverlappingBlocks(CTextPage& page, double spacing = 10.0);

// Removes the vertical rulings that cross a block, then those nearer than `minimumWidth`
// twips to the longest or to an earlier one.
void PruneVerticalRulings(const CTextItem* first, RulingTable& vertical, int32_t minimumWidth);

} // namespace glean
