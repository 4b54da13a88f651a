#pragma once
// BTable: a table found on a page: columns left to right, rows top to bottom, one cell per
// column in every row. The table owns its columns and rows (the rows own the cells); once
// the structure is final it also deletes the page objects its cells hold. Operations that
// walk two rows side by side need the one-cell-per-column shape. Nothing here throws except
// on allocation failure.
#include "engine/layout/tables/BStructure.h"
#include "engine/layout/tables/SplitRowRecord.h"

#include <cstdint>
#include <cstdio>

class BCell;
class BColumn;
class BRow;
class CEDOCFont;
class CEDOCPhrase;
class KeywordConfig;

class BTable : public BStructure {
public:
    // An empty table, for callers that fill one themselves.
    BTable();
    // One row per line, columns laid out over all rows, edges settled and a score. The lines
    // are not owned (their underline phrases move into their leaders); gap objects are
    // objects that may stand in a gap between two cells; `kindHint` is the analysis mode to
    // keep; `mode` is set for a drawing or chart area.
    BTable(const CEDOCObList& lines, bool numericTest, const CEDOCObList* gapObjects, bool spacingHint, int kindHint,
           int mode);
    ~BTable() override;

    void RefreshLineProperties() override;
    // 2 (rejected) for a low score or fewer than two rows or columns, else 0.
    int GetStatus() const override;
    float GetLastRowCoordinate() const override;
    float GetFirstRowCoordinate() const override;
    int GetRowCount() const override { return rows.GetCount(); }

    float GetScore() const { return score; }
    int GetColumnCount() const { return columns.GetCount(); }
    bool GetRows(CEDOCObList& list) const;
    float GetLeft() const;
    float GetRight() const;
    float GetWidth() const;
    BColumn* NextColumn(const BColumn* column) const;
    bool IsNumericTable() const { return isNumeric != 0; }
    bool HasVerticalMerges() const;
    bool HasHorizontalMerges() const;
    void ClearCellShading();
    void MoveObjectsToLeftPartners();

    // Construction.
    bool BuildRows(const CEDOCObList& lines);
    bool RebuildRowCells();
    void GetCells(CEDOCObList& list) const;
    void MeasureCharWidth(const CEDOCObList& objects);
    void AssignPendingObjects();
    void AdjustPhraseExtents(const CEDOCObList& fonts, bool forward);

    // Column layout.
    void RebuildColumns(const CEDOCObList* gapObjects, bool spacingHint, int mode);
    void LayOutColumns(const CEDOCObList& lines, const CEDOCObList* gapObjects, bool spacingHint, int mode);
    void SplitColumnRecursively(BColumn* column, ListPosition position, SplitRecords& records,
                                const CEDOCObList& candidates, const ColumnLayoutContext& context);
    void SettleColumnEdges();
    float ComputeScore();
    void TakeRowUnderlines(const CEDOCObList& lines);

    // When false a row set far under the rows above it stays in the table (the analysis'
    // choice, from its record).
    bool farRowsEndTable = true;
    // When false a heading set larger than the rows under it stays the table's first row, and a
    // line under a drawn grid its last.
    bool linesAroundTablesStayOut = true;
    // When false a drawn row's first line set larger than its others opens a table of its own, as
    // any such line does: the RTF writer sets a cell's lines as one paragraph, so it keeps the
    // lines of a drawn row as rows of their own.
    bool drawnRowsStayWhole = true;
    // Set when detection cut off a block standing apart over the rows: that block is text.
    bool setOffBlock = false;
    // The first row under such a block, else 0.
    int SetOffBlockAbove(const std::vector<BRow*>& list) const;
    int CaptionAbove(const std::vector<BRow*>& list) const;
    // Detection: keeps the rows that form one table and lays the columns out again for
    // them. The configuration answers the financial-header questions (the conversion's;
    // without one no row is a financial header).
    bool DetectInSegment(const CEDOCObList* gapObjects, const CEDOCObList* rulings, const CEDOCObList* joiningLines,
                         bool spacingHint, const CEDOCObList& lineStarts, int mode,
                         const KeywordConfig* config = nullptr);
    bool SplitLeadingBlock(const CEDOCObList* gapObjects, const CEDOCObList* rulings, const CEDOCObList* joiningLines,
                           bool spacingHint, const CEDOCObList& lineStarts, int mode);
    bool SplitTrailingBlock(const CEDOCObList* gapObjects, const CEDOCObList* rulings,
                            const CEDOCObList* joiningLines, bool spacingHint, const CEDOCObList& lineStarts, int mode);
    int FindRepeatedHeaderRow() const;
    bool HasVerticalRuleAcross(const BRow* upper, const BRow* lower, const CEDOCObList* joiningLines) const;
    bool HasRuleInGap(const BRow* upper, const BRow* lower, const CEDOCObList* rulings) const;
    bool HasRowHeaderColumnBelow(int index) const;
    // Deletes the rows from `index` on and lays the columns out again.
    void CutAt(int index, const CEDOCObList* gapObjects, bool spacingHint, int mode);

    // Merges; `upper` is the position of a row in `rows`, the cell is of the row below it.
    bool IsRowAboveClosed(ListPosition upper, const BCell* lower) const;
    bool CanMergeIntoRowAbove(ListPosition upper, const BCell* lower) const;
    void MergeCellIntoRowAbove(ListPosition upper, BCell* lower);
    void MergeColumnPair(BColumn* left, BColumn* right);

    // Content tests.
    bool DetectNumericLayout() const;
    bool HasRegularRowSpacing() const;
    bool IsPlainGrid() const;
    bool HasRuleOrNumericColumn() const;

    // Measures and shape tests.
    float GetContentLeft(int first, int last) const;
    float GetContentRight(int first, int last) const;
    float GetMaxRowGap() const;
    float GetGapToContentRatio() const;
    bool FitsRow(const BRow& row) const;
    bool IsMostlySingleCellRows(const CEDOCObList& lineStarts) const;
    bool LooksLikeJustifiedText(bool tolerant, bool kindThree, bool spacingHint) const;

    // Repairs.
    void MarkEdgeRowAlignment(int side);
    void MergeSymbolCellsInRows();
    void UnifyAmountMerges();
    void RepairMerges();

    // Normalisation before a table is written. The row test answers true when the row (the
    // next one, null for the last, is given too) may be merged away.
    using RowMergeTest = bool (*)(BRow* row, BRow* next, void* argument);
    static bool IsShadedBandRow(const BRow* previous, const BRow* row, const BRow* next);
    void MergeContinuationRows(RowMergeTest test, void* argument, bool askLast);
    void MergeColumns();
    void LimitCellsPerRow();

    // Alignment, shared column edges and affixes, for the writers. The affix sets are
    // null-terminated; `rowHeader` skips row-header cells.
    void AnalyzeAlignment();
    void AlignColumnEdges();
    void SplitColumnAffixes(const char16_t* prefixes, const char16_t* secondPrefixes, const char16_t* suffixes,
                            bool rowHeader);

    // CSV: every row as one line of comma-separated fields, UTF-8, "\n" after each row. A
    // merged area's text is written once, in its root's field. False when the stream
    // reports a write error.
    bool WriteCSV(std::FILE* stream) const;

    float charWidth = 3.5f;
    uint8_t coversSegment = 0;
    uint8_t fromRuledRegion = 0;
    uint8_t isNumeric = 0;
    float score = 0;
    CEDOCObList columns{10};
    CEDOCObList rows{10};
    uint8_t gridBuilt = 0;
    int kindHint = 0;
};
