#pragma once
// The analysis every writer runs over a page's text items before writing them: rows (items that
// share a bottom edge within a few points), full rows (one block of text) against column rows
// (separate runs), bands of consecutive rows of one kind, each band's column edges, then a row
// and a column number for every item; from those, the block chain (one block per occupied cell,
// pictures first), compacted and classified by paragraph alignment. Works on the text page's
// items and block chain; throws nothing but allocation failure.
#include "htmlengine/reader/pages/Document.h"
#include "htmlengine/reader/text/TextPage.h"
#include "htmlengine/writers/layout/LineList.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace glean {

// The module-wide layout switches of the writers: the spreadsheet and RTF layouts tune a few
// tolerances; the HTML writer runs with both off.
struct LayoutOptions {
    bool spreadsheet = false;
    bool rtfDxf = false;
    int32_t useOcr = 3;
    // Table rows: a currency sign printed apart from its amount shares the amount's cell.
    bool currencyWithAmount = false;
};

// Edge classes of column items.
enum EdgeClass : int32_t { kEdgeText = 0, kEdgeLeft = 1, kEdgeCentre = 2, kEdgeRight = 3 };
// Paragraph alignments of blocks in full-row bands.
enum BlockAlignment : int32_t { kAlignLeft = 1, kAlignCentre = 2, kAlignRight = 3, kAlignJustified = 4 };

// The rows, line sets and numbers of a page's last analysis, kept with its text page.
class CRowAnalysis : public CTextPageLayout {
public:
    CLineList rows;
    std::vector<std::unique_ptr<CLineSet>> sets; // indexed by band number
    int32_t largestRow = 0;
    int32_t largestColumn = 0;
    int32_t largestBand = 0;
    // Band scan left by the last MergeBandColumns: full-row band, column-row band, kind (1
    // column rows, 2 full rows).
    int32_t scanFullBand = -1;
    int32_t scanColumnBand = -1;
    int32_t scanKind = 0;
};

class CPageLayout {
public:
    static constexpr int32_t kMaxBands = 10000;
    static constexpr int32_t kMaxConflictRows = 50000;
    static constexpr int32_t kMaxCellItems = 1000;
    static constexpr int32_t kColumnLengths = 1000;

    // Takes over the analysis kept with the page, or starts one there.
    CPageLayout(CTextPage& page, const LayoutOptions& options);

    // Rows, bands and columns.
    void ClearRowAnalysis();
    void AnalyzeRows();
    void ResolveColumns();
    void AssignRowNumbers();
    // With a document whose column template has columns, items go to the template's columns.
    void AssignColumnNumbers(CDocumentBase* document = nullptr);

    // Blocks: BuildBlocks stores the new chain in the text page and answers its first block.
    CTextItem* BuildBlocks();
    void CompactRows();
    void MergeBandColumns();
    void CompactColumns();
    void ClassifyParagraphAlignment();
    void RecordColumnLengths();

    // The HTML writer's whole sequence: rows to blocks; answers the first block.
    CTextItem* Run();

    const CRowAnalysis& Analysis() const { return a_; }
    const CLineSet* LineSet(int32_t band) const;
    int32_t ColumnLength(int32_t column) const;

private:
    // The visible text items of the chain, in chain order.
    std::vector<CTextItem*> VisibleTextItems() const;
    std::vector<CTextItem*> ColumnItems() const;
    CLineEntry* NearestRow(const CTextItem& item);
    CLineSet* EnsureSet(int32_t band, bool prose);

    void MarkFullRows();
    void DemoteShortFullRuns(bool mark);
    void ClearBreaks();
    void MarkRowBreaks();
    int32_t NumberRowGroups();
    void PromoteDenseRows();
    void DemoteSparseFullGroups();
    void RegroupRows(int32_t* bandCount = nullptr);
    void MarkProseColumns(int32_t bandCount);
    void ClassifyNumericAlignment();
    void BuildEdgeSets();
    bool HasColumnConflict(const CLineList& columns, const std::vector<CTextItem*>& bandItems);
    void MergeAdjacentColumns(const std::vector<CTextItem*>& band);
    void JoinCurrencySigns();

    CTextPage& page_;
    LayoutOptions options_;
    CRowAnalysis& a_;
};

// The document's column template has columns to follow.
bool HasTemplateColumns(const CDocumentBase* document);
// The template column (from 0) an item falls in by its left edge; an item that starts just
// before a boundary and lies mostly beyond it goes to the next column when its bottom lies
// between the template's two lines, where the column's counter also counts it.
int32_t ColumnFromTemplate(CDocumentBase& document, const CTextItem& item, int32_t bottom);

// The key of an item's centre between its left and column right edges.
int32_t CentreKey(const CTextItem& item);

} // namespace glean
