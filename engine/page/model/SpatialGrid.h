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
    CSpatialMapZone* Cell(int row, int column) const;

    int rows;
    int columns;
    CEDOCRect area;
    float cellHeight;
    float cellWidth;

private:
    std::vector<std::unique_ptr<CSpatialMapZone>> cells_;
};
