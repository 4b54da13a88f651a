#include "htmlengine/writers/rtflayout/RtfLayout.h"

#include "htmlengine/writers/layout/PageLayout.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace glean {

namespace {

bool IsVisibleText(const CTextItem& item) { return item.live == 1 && item.isPicture == 0; }

} // namespace

void SwapColumnsByPosition(CTextPage& page)
{
    // Only items of one row and band meet, so each group is compared on its own, in chain
    // order as the whole chain would be: a page of many items stays far from quadratic.
    std::map<std::pair<int32_t, int32_t>, std::vector<CTextItem*>> groups;
    for (CTextItem* item = page.firstItem; item; item = item->next)
        if (IsVisibleText(*item)) groups[{item->rowNumber, item->bandNumber}].push_back(item);
    for (auto& [key, items] : groups)
        for (CTextItem* a : items)
            for (CTextItem* b : items)
                if (a->left < b->left && a->columnNumber > b->columnNumber) std::swap(a->columnNumber, b->columnNumber);
}

CTextItem* RtfLayoutOrder(CTextPage& page, CRenderPage* record, RtfPageState& state)
{
    LayoutOptions options;
    options.rtfDxf = true;
    CPageLayout layout(page, options);
    layout.AssignRowNumbers();
    layout.AssignColumnNumbers();
    SwapColumnsByPosition(page);
    if (layout.BuildBlocks()) {
        // Items start as kind 1; only the blocks that open or close a table may keep a table
        // kind, or every cell would open a column section of its own.
        for (CTextItem* block = page.secondChain; block; block = block->next) block->blockKind = 0;
        DetectTables(page, record, state);
        // The writers set these marks themselves as they write.
        for (CTextItem* block = page.secondChain; block; block = block->next)
            if (IsVisibleText(*block)) {
                block->paragraphEnd = 0;
                block->proseColumn = 0;
            }
        layout.ClassifyParagraphAlignment();
    }
    state.writeCounters = {0, 0};
    return page.secondChain;
}

void MeasureBand(const CTextItem* start, bool backward, BandMeasures& band)
{
    band.left = band.top = 100000.0f;
    band.right = band.bottom = -100000.0f;
    band.columnLeft.fill(100000.0f);
    band.columnTop.fill(100000.0f);
    band.lineCount = 0;
    band.largestColumn = 0;
    if (!start) return;
    bool counted = false;
    int32_t lastRow = 0;
    for (const CTextItem* item = start; item; item = backward ? item->prevLinked : item->next) {
        if (item->live != 1) continue;
        if (item->fullRow != start->fullRow || item->bandNumber != start->bandNumber) break;
        if (!counted || item->rowNumber != lastRow) {
            ++band.lineCount;
            lastRow = item->rowNumber;
            counted = true;
        }
        band.largestColumn = std::max(band.largestColumn, item->columnNumber);
        band.left = std::min(band.left, item->left);
        band.right = std::max(band.right, item->textRight);
        band.top = std::min(band.top, item->top);
        band.bottom = std::max(band.bottom, item->bottom);
        const int32_t c = item->columnNumber;
        if (c >= 0 && c < BandMeasures::kColumns) {
            band.columnLeft[static_cast<size_t>(c)] = std::min(band.columnLeft[static_cast<size_t>(c)], item->left);
            band.columnTop[static_cast<size_t>(c)] = std::min(band.columnTop[static_cast<size_t>(c)], item->top);
        }
    }
}

} // namespace glean
