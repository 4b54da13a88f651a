#pragma once
// BRow: one table row. Its line objects list holds the row's cells from left to right and
// the row owns them; the leaders list holds page objects still waiting for a cell (not
// owned). Nothing here throws except on allocation failure.
#include "engine/layout/lines/BLineBase.h"

#include <vector>

class BAlignmentPattern;
class BCell;
class BColumn;
class BHybridLine;
class BColumnPattern;
class CEDOCPhrase;
class KeywordConfig;

class BRow : public BLineBase {
public:
    BRow(float top, float bottom);
    // A new row directly above (kind 2) or below (kind 3) `existing`, `height` high, with one
    // empty cell per column placed into each column next to the existing row's cell.
    BRow(BRow& existing, int kind, float height);
    BRow(const BRow&) = delete;
    BRow& operator=(const BRow&) = delete;
    ~BRow() override;

    // Appends every cell's content and affixes (the page objects, not the cells).
    void ListObjects(CEDOCObList& out) const override;

    BCell* FirstCell(ListPosition& position) const;
    BCell* NextCell(ListPosition& position) const;
    BCell* LastCell(ListPosition& position) const;
    BCell* PrevCell(ListPosition& position) const;
    int GetCellCount() const { return objects.GetCount(); }

    bool AddCell(BCell* cell);
    bool InsertCellAfter(BCell* cell, BCell* existing);
    bool InsertCellBefore(BCell* cell, BCell* existing);
    // Deletes the row's first cell of `column`, joining its horizontal partners to each
    // other; the column's list and vertical partners are the caller's to fix.
    void RemoveCellOfColumn(const BColumn* column);
    bool IsBlank() const;
    // Takes every cell out of the row and returns the first holding all the content.
    BCell* MergeCellsIntoFirst();
    void MoveObjectsToLeftPartners();

    // Construction and content tests.
    void AssignPendingObjects();
    void MergeSymbolCells();
    bool IsNumeric() const;
    float GetSpacingDeviation() const;
    CEDOCPhrase* GetDominantPhrase() const;
    float GetMaxFontSize() const;
    bool LastCellStartsAt(float x) const;

    // Measures.
    float GetContentBottom(bool fontMetrics) const;
    float GetContentTop(bool fontMetrics) const;
    int CountMergedOrRepeatedEmptyCells() const;
    int ClassifyFill(const CEDOCObList& lineStarts, bool lineStartMode) const;
    int CountFilledCells(bool skipSingleSymbols, float minRight) const;

    // The left edge of the row's first page object and the right edge of its last; -1 for a
    // row without content. (The row's own objects list holds cells.)
    float GetFirstContentLeft() const;
    float GetLastContentRight() const;

    // Column layout.
    void TakeUnderlines(BHybridLine& line);

    // Detection.
    bool BreaksAlignmentPatterns(const std::vector<BAlignmentPattern*>& patterns, bool requireRightLeaning) const;
    void UpdateColumnPatterns(std::vector<BColumnPattern*>& patterns) const;
    bool BreaksColumnPatterns(const std::vector<BColumnPattern*>& patterns, int& broken, int& holding) const;
    bool IsFinancialHeader(const KeywordConfig& config) const;

    // The new row below y takes the row's lower part.
    BRow* SplitAt(float y);
    // The font size, in half-points, whose line fits the row (less a rule under it).
    int FitFontSize(const BRow* next) const;

    CEDOCObList extra{10};
    int isFixed = 0;
};
