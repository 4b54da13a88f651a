#pragma once
// BTableGrid: a short-lived record bound to one table (not owned) for one operation: fitting
// the table to its ruling lines and filled boxes, turning thin shaded separator rows and
// columns into borders, and pricing the shading a row or column merge would repaint. Every
// operation leaves one cell per column in every row. Nothing here throws except on
// allocation failure.
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCRect.h"

#include <vector>

class BCell;
class BColumn;
class BRow;
class BTable;
class CEDOCPath;

class BTableGrid {
public:
    explicit BTableGrid(BTable* table) : table(table) {}

    // Rulings and fills. The paths used up are deleted from `paths` (sorted by id first).
    bool BuildFromRulings(CEDOCObList& paths, const CEDOCRect& region);
    bool ApplyRuling(CEDOCPath* path);
    bool InsertColumnBoundaries(const CEDOCRect& rect, float tolerance, BColumn*& before, BColumn*& first,
                                BColumn*& last, BColumn*& after);
    bool InsertRowBoundaries(const CEDOCRect& rect, BRow*& above, BRow*& first, BRow*& last, BRow*& below);
    bool SplitVerticalMerges(BRow* row, BColumn* first, BColumn* last, int kind);
    bool SplitHorizontalMerges(BColumn* column, BRow* first, BRow* last, int side);

    // Separator bars.
    void MatchCells(bool preferAbove);
    bool IsSeparatorRow(const BRow* row, const BRow* above, const BRow* below) const;
    bool IsSeparatorColumn(const BColumn* column, const BColumn* left, const BColumn* right) const;
    void CollectRowBarColours(const std::vector<BRow*>& rows, std::vector<int>& colours, bool& above,
                              bool& below) const;
    void CollectColumnBarColours(const std::vector<BColumn*>& columns, std::vector<int>& colours, bool& left,
                                 bool& right) const;
    bool ApplyRowBarAsBorders(BRow* row, const std::vector<int>& colours, int kind, bool mayCut);
    bool ApplyColumnBarAsBorders(BColumn* column, const std::vector<int>& colours, int side);
    void DeleteRows(const std::vector<BRow*>& rows);
    void DeleteColumns(const std::vector<BColumn*>& columns);

    // Merge costs: the largest extent, in points, of lighter shading the darker one would
    // cover. Always true.
    bool RowMergeCost(const BRow* upper, const BRow* lower, float& cost) const;
    bool ColumnMergeCost(const BColumn* left, const BColumn* right, float& cost) const;

    BTable* table;

private:
    // Boundaries at the rectangle's edges, merges cut across them, its cells shaded.
    bool ApplyRulingRect(const CEDOCRect& rect, int colour, float tolerance);
};

// The nearer edge of the first object of the row that contains x; x when none does.
float SnapToPhraseEdge(const BRow* row, float x);
// Over the rows, the snapped value nearest x within `tolerance`; x when none.
float SnapToRowsPhraseEdge(const std::vector<BRow*>& rows, float x, float tolerance);
// A table's rows top to bottom, and a row's or column's cells in order.
std::vector<BRow*> RowsOf(const BTable& table);
std::vector<BCell*> CellsOfRow(const BRow* row);
std::vector<BCell*> CellsOfColumn(const BColumn* column);
