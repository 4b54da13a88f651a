#pragma once
// SpatialGrid: a rows x columns index of the phrases of the page being extracted, so that
// later passes find the phrases near a rectangle without scanning the page. Owns its cells
// (CSpatialMapZone); the cells never own phrases. A grid over an area of zero width or
// height, or with no rows or columns, still answers GetCells without dividing by zero.
// Throws only on allocation failure.
#include "engine/page/model/CEDOCPath.h"

#include <memory>
#include <vector>

class CEDOCPhrase;

class CSpatialMapZone : public CDocRegion {
public:
    CSpatialMapZone(int row, int column, const CEDOCRect& rect);

    // Appends the phrase unless the same pointer is already there.
    void AddPhrase(CEDOCPhrase* phrase);

    CEDOCObList phrases{10};
    int row;
    int column;
};

class SpatialGrid {
public:
    SpatialGrid(const CEDOCRect& area, int rows, int columns);
    SpatialGrid(const SpatialGrid&) = delete;
    SpatialGrid& operator=(const SpatialGrid&) = delete;

    // Empties `out`, then appends every cell the rectangle touches, row by row.
    void GetCells(const CEDOCRect& r, CEDOCObList& out) const;
    // The cells GetCells gives, in the same order, handed to `visit` without building a list.
    template <class Visit>
    void ForEachCell(const CEDOCRect& r, Visit&& visit) const
    {
        int r0, r1, c0, c1;
        if (!CellRange(r, r0, r1, c0, c1))
            return;
        for (int i = r0; i <= r1; ++i)
            for (int j = c0; j <= c1; ++j)
                visit(cells_[static_cast<size_t>(i) * static_cast<size_t>(columns) + static_cast<size_t>(j)].get());
    }
    CSpatialMapZone* Cell(int row, int column) const;

    int rows;
    int columns;
    CEDOCRect area;
    float cellHeight;
    float cellWidth;

private:
    // The rows and columns of the cells the rectangle touches; false when there are none.
    bool CellRange(const CEDOCRect& r, int& r0, int& r1, int& c0, int& c1) const;

    std::vector<std::unique_ptr<CSpatialMapZone>> cells_;
};
