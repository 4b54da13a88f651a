#pragma once
// BColumn: one table column: its edges, alignment, affix sub-column edges and the cells of
// every row from top to bottom. The cells belong to the rows; a column never deletes them.
// Nothing here throws except on allocation failure.
#include "engine/page/model/CEDOCObList.h"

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
