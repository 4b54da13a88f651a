/*
 * Turns a page into a chain of blocks with row and column numbers. Without template columns the
 * page layout's own run supplies the chain. With them the layout is used step by step to analyse
 * and number the rows and columns, and BuildTemplateBlocks then copies the page's items into one
 * text block per occupied cell; the page's own items stay as they are.
 */
#include "htmlengine/writers/sheet/SpreadsheetLayout.h"

#include "htmlengine/writers/layout/PageLayout.h"

#include <algorithm>
#include <map>
#include <vector>

namespace glean {

namespace {

constexpr int32_t kMaxTemplateRows = 1000;
constexpr int32_t kMaxTemplateColumns = 100;

// One block per occupied template cell, pictures first; null when the page is beyond the
// template limits.
CTextItem* BuildTemplateBlocks(CTextPage& page, const CPageLayout& layout, const CDocumentBase& document)
{
    // The old chain is freed before the limits are tested, so a page beyond them ends with no
    // chain instead of a stale one.
    for (CTextItem* block = page.secondChain; block;) {
        CTextItem* next = block->next;
        delete block;
        block = next;
    }
    page.secondChain = nullptr;
    const int32_t rows = layout.Analysis().rows.Count();
    const int32_t columns = document.columnCount;
    if (rows == 0 || columns == 0 || columns > kMaxTemplateColumns || rows > kMaxTemplateRows) return nullptr;

    CTextItem* first = nullptr;
    CTextItem* last = nullptr;
    auto append = [&](CTextItem* block) {
        block->next = nullptr;
        block->prevLinked = last;
        (last ? last->next : first) = block;
        last = block;
    };
    for (CTextItem* item = page.firstItem; item; item = item->next)
        if (item->live == 1 && item->isPicture == 1) append(item->CopyFrom());
    // The map orders its keys by row, then column, so text blocks are appended in reading order:
    // {1, 3} comes before {2, 1}.
    std::map<std::pair<int32_t, int32_t>, std::vector<CTextItem*>> cells;
    for (CTextItem* item = page.firstItem; item; item = item->next) {
        if (item->live != 1 || item->isPicture != 0) continue;
        if (item->rowNumber < 1 || item->rowNumber > rows || item->columnNumber < 1 || item->columnNumber > columns)
            continue;
        auto& cell = cells[{item->rowNumber, item->columnNumber}];
        if (cell.size() < static_cast<std::size_t>(CPageLayout::kMaxCellItems)) cell.push_back(item);
    }
    for (auto& [key, cell] : cells) {
        // Items are merged from left to right; the stable sort keeps the page's order for equal
        // left edges.
        std::stable_sort(cell.begin(), cell.end(), [](const CTextItem* a, const CTextItem* b) { return a->left < b->left; });
        CTextItem* block = cell.front()->CopyFrom();
        append(block);
        for (std::size_t i = 1; i < cell.size(); ++i) block->MergeWith(*cell[i]);
    }
    page.secondChain = first;
    return first;
}

} // namespace

CTextItem* SpreadsheetLayout(CTextPage& page, int32_t useOcr, CDocumentBase* document)
{
    CPageLayout layout(page, LayoutOptions{true, false, useOcr});
    if (!HasTemplateColumns(document)) return layout.Run();
    layout.ClearRowAnalysis();
    layout.AnalyzeRows();
    layout.ResolveColumns();
    layout.AssignRowNumbers();
    layout.AssignColumnNumbers(document);
    CTextItem* blocks = BuildTemplateBlocks(page, layout, *document);
    if (blocks) layout.CompactRows();
    layout.RecordColumnLengths();
    return blocks;
}

} // namespace glean
