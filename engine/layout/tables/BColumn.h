#pragma once
// BColumn: one table column: its edges, alignment, affix sub-column edges and the cells of
// every row from top to bottom. The cells belong to the rows; a column never deletes them.
// Nothing here throws except on allocation failure.
#include "engine/page/model/CEDOCObList.h"

#include "engine/layout/tables/SplitRowRecord.h"

#include <cstdint>

class BCell;

class BColumn : public CEDOCObject {
public:
    BColumn() = default;
    // A new column beside `existing` (side 0 left, 1 right), `width` wide, with one empty
    // cell per row placed into each row next to the existing column's cell; merges that
    // run across that side run through the new cell too.
    BColumn(BColumn& existing, int side, float width);
    BColumn(const BColumn&) = delete;
    BColumn& operator=(const BColumn&) = delete;
    ~BColumn() override = default;

    float GetLeft() const { return left; }
    float GetRight() const { return right; }
    void SetLeft(float value) { left = value; }
    void SetRight(float value) { right = value; }
    bool SetEdges(float newLeft, float newRight);
    int GetAlignment() const { return alignment; }

    bool AddCell(BCell* cell);
    bool InsertCellAfter(BCell* cell, BCell* existing);
    bool InsertCellBefore(BCell* cell, BCell* existing);
    void RemoveCell(BCell* cell);
    bool GetCells(CEDOCObList& list) const;

    bool HasMergedCells(int side) const;
    bool HasShading() const;
    float GetMeanFontSize() const;

    // Affixes and content.
    bool HasAffix(bool leading, const char16_t* set1, const char16_t* set2, bool rowHeader) const;
    void SplitLeadingAffixes(const char16_t* set1, const char16_t* set2, bool rowHeader);
    void SplitTrailingAffixes(const char16_t* set, bool rowHeader);
    bool IsNumeric() const;
    // Row indexes are 0-based and inclusive; a negative last index runs to the end.
    float GetContentLeft(int first, int last) const;
    float GetContentRight(int first, int last) const;

    // Column layout. The records hold one entry per row of the table, plus one.
    // `facts` are GatherSplitFacts of this column under the same context; without them
    // they are gathered here. With `needSplits` above 0 the analysis stops, returning false
    // with the records incomplete, once so many rows cannot split at x that fewer than
    // `needSplits` could.
    bool AnalyzeSplitRows(SplitRecords& records, float x, const ColumnLayoutContext& context,
                          const SplitColumnFacts* facts = nullptr, int needSplits = 0) const;
    SplitColumnFacts GatherSplitFacts(const ColumnLayoutContext& context) const;
    // The same into `facts`, whose rows' storage is kept for the new ones.
    void GatherSplitFacts(const ColumnLayoutContext& context, SplitColumnFacts& facts) const;
    // The larger of `best` and the number of rows whose split-side edges agree with row `index`.
    int CountEdgeMatches(int index, const SplitRecords& records, int rowCount, int best) const;
    // The most edge matches of any split row.
    int BestEdgeMatches(const SplitRecords& records, int rowCount) const;
    // The x of the best split, or -1; candidates (ordered by right edge) before the winner
    // go to `leftList`, those pending after it to `rightList`.
    // `facts` as for AnalyzeSplitRows.
    float FindBestSplit(SplitRecords& records, const CEDOCObList& candidates, CEDOCObList& leftList,
                        CEDOCObList& rightList, const ColumnLayoutContext& context,
                        const SplitColumnFacts* facts = nullptr) const;
    // Rows that split (s), two-sided rows that do not (u) and a weight, all three complete only
    // for an accepted split; `bestSplits` lets a candidate that cannot win be abandoned early
    // (`abandoned` set, not accepted).
    bool EvaluateSplit(float x, SplitRecords& records, const ColumnLayoutContext& context, int bestSplits,
                       int& splits, int& unsplit, float& weight, bool& abandoned, bool& pending,
                       const SplitColumnFacts* facts = nullptr) const;
    // Cuts the column at x and returns the new column holding the left part.
    BColumn* SplitOffLeft(float x, SplitRecords& records, const ColumnLayoutContext& context,
                          const SplitColumnFacts* facts = nullptr);
    bool HasStackedCurrencySigns() const;
    void FitEdgesToContent();
    float MeasureAlignment();

    // The new column right of x; `share` hands content to the side it lies on.
    BColumn* SplitAt(float x, bool share);
    // Side 0: the largest content right edge of left-aligned or centred cells; side 1: the
    // smallest content left edge of right-aligned or centred ones. False when none qualify.
    bool GetAlignedContentEdge(int side, float& edge) const;
    void ComputeAffixEdges();

    float firstAffixRight = -1;
    float secondAffixRight = -1;
    float trailingAffixLeft = -1;
    float left = -1;
    float right = -1;
    int alignment = 0;
    CEDOCObList cells{10};
    float alignmentPosition = 0;
    uint8_t hasTrailingAffix = 0;
    uint8_t hasLeadingAffix = 0;
    uint8_t hasSecondLeadingAffix = 0;
};
