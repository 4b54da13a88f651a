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
    float x0 = area.left, y0 = area.bottom;
    cells_.reserve(static_cast<size_t>(this->rows) * static_cast<size_t>(this->columns));
    for (int i = 0; i < this->rows; ++i)
        for (int j = 0; j < this->columns; ++j) {
            // A cell's stored top is its lower edge: cells grow upward from the area's bottom.
            CEDOCRect rect(x0 + static_cast<float>(j) * cellWidth, y0 + static_cast<float>(i) * cellHeight,
                           x0 + static_cast<float>(j + 1) * cellWidth, y0 + static_cast<float>(i + 1) * cellHeight);
            cells_.push_back(std::make_unique<CSpatialMapZone>(i, j, rect));
        }
}

CSpatialMapZone* SpatialGrid::Cell(int row, int column) const
{
    if (row < 0 || row >= rows || column < 0 || column >= columns)
        return nullptr;
    return cells_[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column)].get();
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
