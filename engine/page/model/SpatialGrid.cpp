#include "engine/page/model/SpatialGrid.h"

#include "engine/page/model/CEDOCPhrase.h"

#include <cmath>

CSpatialMapZone::CSpatialMapZone(int row, int column, const CEDOCRect& rect)
    : CDocRegion(CEDOCPath(), kNoColor), row(row), column(column)
{
    CEDOCRect::operator=(rect);
}

void CSpatialMapZone::AddPhrase(CEDOCPhrase* phrase)
{
    if (phrases.Find(phrase))
        return;
    phrases.AddTail(phrase);
    placed.push_back({*phrase, phrase});
}

SpatialGrid::SpatialGrid(const CEDOCRect& area, int rows, int columns)
    : rows(rows > 0 ? rows : 0), columns(columns > 0 ? columns : 0), area(area)
{
    cellHeight = this->rows ? area.Height() / static_cast<float>(this->rows) : 0;
    cellWidth = this->columns ? area.Width() / static_cast<float>(this->columns) : 0;
    cells_.resize(static_cast<size_t>(this->rows) * static_cast<size_t>(this->columns));
}

std::unique_ptr<CSpatialMapZone> SpatialGrid::MakeCell(int row, int column) const
{
    const float x0 = area.left, y0 = area.bottom;
    // A cell's stored top is its lower edge: cells grow upward from the area's bottom.
    const CEDOCRect rect(x0 + static_cast<float>(column) * cellWidth, y0 + static_cast<float>(row) * cellHeight,
                         x0 + static_cast<float>(column + 1) * cellWidth, y0 + static_cast<float>(row + 1) * cellHeight);
    return std::make_unique<CSpatialMapZone>(row, column, rect);
}

CSpatialMapZone* SpatialGrid::Cell(int row, int column) const
{
    if (row < 0 || row >= rows || column < 0 || column >= columns)
        return nullptr;
    return CellAt(row, column);
}

void SpatialGrid::Place(CEDOCPhrase* phrase)
{
    ForEachCell(*phrase, [phrase](CSpatialMapZone* cell) {
        cell->phrases.AddTail(phrase);
        // A cell that holds one phrase usually holds several: skip the smallest growths.
        if (cell->placed.empty())
            cell->placed.reserve(16);
        cell->placed.push_back({*phrase, phrase});
    });
}

void SpatialGrid::GetCells(const CEDOCRect& r, CEDOCObList& out) const
{
    out.RemoveAll();
    ForEachCell(r, [&out](CSpatialMapZone* cell) { out.AddTail(cell); });
}
