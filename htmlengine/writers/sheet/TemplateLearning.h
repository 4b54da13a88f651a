#pragma once
// Learning a column template from a page: the page's blocks are laid out as for a spreadsheet,
// the table's header row is found from how the rows' intervals line up (and from the page's
// rulings), the columns of the table below it are collected, joined, split at vertical rulings
// and subdivided where rows show more runs than the header, and each boundary goes into the gap
// between two neighbouring columns (onto a long vertical ruling standing there). Every array
// holds at most 150 columns; a page that would need more gives none. The passes change the
// page's block chain (items joined and freed) and the document's column template.
#include "htmlengine/reader/objects/ConversionContext.h"
#include "htmlengine/reader/pages/Document.h"
#include "htmlengine/reader/render/RenderPage.h"
#include "htmlengine/reader/text/TextPage.h"
#include "htmlengine/writers/sheet/CellFormats.h"

#include <cstdint>
#include <vector>

namespace glean {

constexpr int32_t kMaxLearnedColumns = 150;

struct ColumnSpan {
    double left = 0;
    double right = 0;
};
using ColumnSpans = std::vector<ColumnSpan>;

// The rows a table takes: from the header row (with the row before it when the header was
// joined with it, kind 2) up to the last row, which is left out. All 0 without a header.
struct RowRegion {
    int32_t headerRow = 0;
    int32_t kind = 0;
    int32_t lastRow = 0;
    bool Contains(int32_t row) const { return row >= headerRow - kind + 1 && row < lastRow; }
};

struct HeaderColumns {
    ColumnSpans spans;
    int32_t headerRow = 0;
    int32_t kind = 0; // 1 the header row alone, 2 joined with the row before
};

// One page of the learning run: true when it gave the document's template its columns (two
// halves of the page for pages read as pictures).
bool LearnTemplateColumns(CTextPage& page, CDocumentBase& document, const CConversionOptions& options);
// Two data columns at 0 and 300: what a run that learned nothing leaves.
void SetDefaultTemplateColumns(CDocumentBase& document);

// Two neighbours of a row overlap no more: the first ends just before the second.
void TrimRowOverlaps(CTextItem* chain);
// False when a row or the merged intervals would exceed 150.
bool DetectHeaderColumns(CTextItem* chain, const CRenderPage* page, const CellNumberOptions& numbers,
                         HeaderColumns& out);
// The intervals of two consecutive rows joined where they overlap; false beyond 150.
bool MergeRowIntervals(const ColumnSpans& before, const ColumnSpans& row, ColumnSpans& merged);
ColumnSpans CollectRegionColumns(CTextItem* chain, const RowRegion& region);
void MergeSingleBlockColumns(ColumnSpans& columns, const ColumnSpans& header, const RowRegion& region,
                             CTextItem*& chain);
void SplitColumnsAtRulings(ColumnSpans& columns, const ColumnSpans& header, const CRenderPage* page);
// False when more than 150 columns would result.
bool SubdivideColumns(ColumnSpans& columns, const ColumnSpans& header, const RowRegion& region, CTextItem* chain);
// The template's positions from learned columns: 0, then the middle of each gap, or a long
// vertical ruling standing in it.
void SetLearnedPositions(CDocumentBase& document, const ColumnSpans& columns, const CRenderPage* page);
// Drops every position not beyond the previous kept one by more than `gap`.
void MergeColumnPositions(CDocumentBase& document, int32_t gap);

} // namespace glean
