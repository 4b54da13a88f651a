/*
 * Indexes phrases by the grid cells their boxes touch and finds those that overlap a rectangle.
 * Place copies a phrase's box into each cell of its range; FindOverlapping reads the cells of the
 * asked range and drops repeats. Both keep state between calls: Place the rows of its last box,
 * FindOverlapping the last band asked about and how far right the boxes in it reach, which Place
 * must keep current.
 */
#include "engine/page/model/SpatialGrid.h"

#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>

CSpatialMapZone::CSpatialMapZone(int row, int column, const CEDOCRect& rect)
    : CDocRegion(kNoColor), row(row), column(column)
{
    CEDOCRect::operator=(rect);
}

void* CSpatialMapZone::operator new(std::size_t size)
{
    // A derived class of another size goes to the general heap; operator delete must make the same
    // size test so that memory returns where it came from.
    return size == sizeof(CSpatialMapZone) ? ObjectPool<sizeof(CSpatialMapZone)>::Allocate() : ::operator new(size);
}

void CSpatialMapZone::operator delete(void* memory, std::size_t size) noexcept
{
    if (size == sizeof(CSpatialMapZone))
        ObjectPool<sizeof(CSpatialMapZone)>::Release(memory);
    else
        ::operator delete(memory);
}

void CSpatialMapZone::AddPhrase(CEDOCPhrase* phrase)
{
    // Holds ignores entries taken out, so a phrase taken out earlier gets a second entry when
    // added again.
    if (Holds(phrase))
        return;
    placed.push_back({*phrase, phrase});
}

void CSpatialMapZone::TakeOut(std::size_t index)
{
    if (index >= placed.size())
        return;
    // Marking entry 1 of three gives {0, 1, 0}. Entries added later lie past the end of this array
    // and count as held.
    if (takenOut_.size() < placed.size())
        takenOut_.resize(placed.size(), 0);
    takenOut_[index] = 1;
}

void CSpatialMapZone::TakeOutAll()
{
    takenOut_.assign(placed.size(), 1);
}

bool CSpatialMapZone::Holds(const CEDOCPhrase* phrase) const
{
    bool found = false;
    ForEachHeld([&](std::size_t, const CEDOCPhrase* held) {
        found = held == phrase;
        return !found;
    });
    return found;
}

int CSpatialMapZone::HeldCount() const
{
    int count = 0;
    ForEachHeld([&](std::size_t, const CEDOCPhrase*) {
        ++count;
        return true;
    });
    return count;
}

SpatialGrid::SpatialGrid(const CEDOCRect& area, int rows, int columns)
    : rows(rows > 0 ? rows : 0), columns(columns > 0 ? columns : 0), area(area)
{
    // The parameters hide the members, so this-> is needed to read the clamped counts; a zero
    // count gives size 0 instead of a division by zero.
    cellHeight = this->rows ? area.Height() / static_cast<float>(this->rows) : 0;
    cellWidth = this->columns ? area.Width() / static_cast<float>(this->columns) : 0;
    cells_.resize(static_cast<size_t>(this->rows) * static_cast<size_t>(this->columns));
    rowBoxes_.resize(static_cast<size_t>(this->rows));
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
    if (rows > 0 && columns > 0) {
        // The phrases of a line share their top and bottom, so their rows are worked out once.
        const uint32_t top = std::bit_cast<uint32_t>(phrase->top), bottom = std::bit_cast<uint32_t>(phrase->bottom);
        // Comparing bits lets even a NaN side match itself; 0.0 and -0.0 differ, which only costs
        // a recalculation.
        if (!placeRows_.known || top != placeRows_.top || bottom != placeRows_.bottom) {
            RowRange(*phrase, placeRows_.r0, placeRows_.r1);
            placeRows_.top = top;
            placeRows_.bottom = bottom;
            placeRows_.known = true;
        }
        int c0, c1;
        ColumnRange(*phrase, c0, c1);
        for (int i = placeRows_.r0; i <= placeRows_.r1; ++i) {
            for (int j = c0; j <= c1; ++j) {
                CSpatialMapZone* cell = CellAt(i, j);
                // Counts entries, not phrases: a box over two rows and three columns adds 3 to
                // each row. FindOverlapping weighs the cost of a summary by these counts.
                ++rowBoxes_[static_cast<size_t>(i)];
                // A cell that holds one phrase usually holds several: skip the smallest growths.
                if (cell->placed.empty())
                    cell->placed.reserve(CSpatialMapZone::kFirstRoom);
                cell->placed.push_back({*phrase, phrase});
            }
        }
    }
    // Without this, a box placed after the summary could reach past maxRight and be missed by the
    // early return in FindOverlapping.
    if (band_.summarized && MeetsBand(*phrase))
        band_.maxRight = std::max(band_.maxRight, phrase->right);
}

void SpatialGrid::SummarizeBand() const
{
    Band& band = band_;
    band.summarized = true;
    // If no box meets the band, this value stays and every question about the band returns early.
    band.maxRight = -std::numeric_limits<float>::infinity();
    for (int i = band.r0; i <= band.r1; ++i)
        for (int j = 0; j < columns; ++j)
            if (const CSpatialMapZone* cell = cells_[Index(i, j)].get())
                for (const CSpatialMapZone::PlacedPhrase& entry : cell->placed)
                    if (MeetsBand(entry.box))
                        band.maxRight = std::max(band.maxRight, entry.box.right);
}

void SpatialGrid::FindOverlapping(const CEDOCRect& r, std::vector<CEDOCPhrase*>& out) const
{
    out.clear();
    if (rows <= 0 || columns <= 0)
        return;
    Band& band = band_;
    // The negated equalities make a NaN side count as a new band every time.
    if (!band.known || !(r.top == band.top) || !(r.bottom == band.bottom)) {
        band.known = true;
        band.top = r.top;
        band.bottom = r.bottom;
        RowRange(r, band.r0, band.r1);
        band.queries = 0;
        band.summarized = false;
    }
    if (band.r0 > band.r1)
        return;
    if (!band.summarized && ++band.queries >= 2) {
        std::size_t boxes = 0;
        for (int i = band.r0; i <= band.r1; ++i)
            boxes += rowBoxes_[static_cast<size_t>(i)];
        // With 100 boxes in the rows, the second and third questions weigh 64 and 96, so the
        // fourth, at 128, makes the summary.
        if (band.queries * kBoxesPerQuestion >= boxes)
            SummarizeBand();
    }
    // A box that shares area with `r` reaches right of its left side.
    if (band.summarized && !(r.left < band.maxRight))
        return;
    int c0, c1;
    ColumnRange(r, c0, c1);
    if (c0 > c1)
        return;
    int cells = 0;
    for (int i = band.r0; i <= band.r1; ++i) {
        for (int j = c0; j <= c1; ++j) {
            const CSpatialMapZone* cell = cells_[Index(i, j)].get();
            if (!cell)
                continue;
            ++cells;
            for (const CSpatialMapZone::PlacedPhrase& entry : cell->placed) {
                const CEDOCRect& b = entry.box;
                // The comparisons are strict, so boxes that only share an edge do not overlap.
                if (std::min(b.right, r.right) > std::max(b.left, r.left) &&
                    std::min(b.top, r.top) > std::max(b.bottom, r.bottom))
                    out.push_back(entry.phrase);
            }
        }
    }
    // A phrase lies in every cell it touches.
    if (cells > 1 && out.size() > 1) {
        // Sorting by address brings repeats together for unique, so the order of the result means
        // nothing.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
}

void SpatialGrid::GetCells(const CEDOCRect& r, CEDOCObList& out) const
{
    out.RemoveAll();
    // ForEachCell makes the cells that do not exist yet, so this allocates even over empty ground;
    // the grid keeps ownership of them.
    ForEachCell(r, [&out](CSpatialMapZone* cell) { out.AddTail(cell); });
}
