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
    if (!phrases.Find(phrase))
        phrases.AddTail(phrase);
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

namespace {

// trunc(offset / size) for one grid axis. A zero-sized axis puts everything into index 0;
// the quotient is bounded before conversion so that far-off boxes cannot overflow an int.
int AxisIndex(float offset, float size, int count)
{
    if (!(size > 0))
        return 0;
    float q = offset / size;
    if (std::isnan(q))
        return 0;
    if (q < -2.0f)
        return -2;
    if (q > static_cast<float>(count) + 1.0f)
        return count + 1;
    return static_cast<int>(q);
}

} // namespace

bool SpatialGrid::CellRange(const CEDOCRect& r, int& r0, int& r1, int& c0, int& c1) const
{
    if (rows <= 0 || columns <= 0)
        return false;
    float x0 = area.left, y0 = area.bottom;
    c0 = AxisIndex(r.left - x0, cellWidth, columns);
    c1 = AxisIndex(r.right - x0, cellWidth, columns);
    r0 = AxisIndex(r.bottom - y0, cellHeight, rows);
    r1 = AxisIndex(r.top - y0, cellHeight, rows);
    if (c0 < 0)
        c0 = 0;
    if (c1 > columns - 1)
        c1 = columns - 1;
    if (r0 < 0)
        r0 = 0;
    if (r1 > rows - 1)
        r1 = rows - 1;
    return r0 <= r1 && c0 <= c1;
}

void SpatialGrid::GetCells(const CEDOCRect& r, CEDOCObList& out) const
{
    out.RemoveAll();
    ForEachCell(r, [&out](CSpatialMapZone* cell) { out.AddTail(cell); });
}
