#pragma once
// SpatialGrid: a rows x columns index of the phrases of the page being extracted, so that
// later passes find the phrases near a rectangle without scanning the page. Owns its cells
// (CSpatialMapZone), made when first asked for; the cells never own phrases. A grid over an area of zero width or
// height, or with no rows or columns, still answers GetCells without dividing by zero.
// Throws only on allocation failure.
#include "engine/page/model/CEDOCPath.h"
#include "platform/memory/ObjectPool.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CEDOCPhrase;

class CSpatialMapZone : public CDocRegion {
public:
    CSpatialMapZone(int row, int column, const CEDOCRect& rect);

    // Appends the phrase, whose box must not change afterwards, unless the cell holds it.
    void AddPhrase(CEDOCPhrase* phrase);

    // Every page makes a hundred or more cells and frees them with the page: they come from a pool.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size) noexcept;

    // A phrase with its box as it was placed, in one flat array, so that a search by box reads
    // no phrase it cannot meet.
    struct PlacedPhrase {
        CEDOCRect box;
        CEDOCPhrase* phrase;
    };
    // The first room a cell takes comes from a pool too; larger room from the heap.
    static constexpr std::size_t kFirstRoom = 16;
    template <class T>
    struct RoomAllocator {
        using value_type = T;
        RoomAllocator() = default;
        template <class U>
        RoomAllocator(const RoomAllocator<U>&) noexcept
        {
        }
        T* allocate(std::size_t n)
        {
            if (n == kFirstRoom)
                return static_cast<T*>(ObjectPool<kFirstRoom * sizeof(T)>::Allocate());
            return std::allocator<T>().allocate(n);
        }
        void deallocate(T* p, std::size_t n) noexcept
        {
            if (n == kFirstRoom)
                ObjectPool<kFirstRoom * sizeof(T)>::Release(p);
            else
                std::allocator<T>().deallocate(p, n);
        }
        template <class U>
        bool operator==(const RoomAllocator<U>&) const noexcept
        {
            return true;
        }
    };

    // Every phrase added here, in the order added. One later taken out (hidden, state != 0)
    // stays, marked: a search by box still meets it, and its readers check the state.
    std::vector<PlacedPhrase, RoomAllocator<PlacedPhrase>> placed;
    int row;
    int column;

    bool TakenOut(std::size_t index) const { return index < takenOut_.size() && takenOut_[index]; }
    void TakeOut(std::size_t index);
    // Takes out every phrase.
    void TakeOutAll();
    // Whether the phrase is here and not taken out.
    bool Holds(const CEDOCPhrase* phrase) const;
    // The phrases held, those taken out not counted.
    int HeldCount() const;
    // Hands `visit` the index and phrase of each entry not taken out, in the order added; stops
    // when it returns false. Entries added meanwhile are visited too.
    template <class Visit>
    void ForEachHeld(Visit&& visit) const
    {
        for (std::size_t i = 0; i < placed.size(); ++i)
            if (!TakenOut(i) && !visit(i, placed[i].phrase))
                return;
    }

private:
    // Per entry of `placed`, whether it was taken out; made with the first taken out, as most
    // cells never lose one.
    std::vector<uint8_t> takenOut_;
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
                visit(CellAt(i, j));
    }
    // The same cells that already hold or held a phrase: a cell never made holds none.
    template <class Visit>
    void ForEachUsedCell(const CEDOCRect& r, Visit&& visit) const
    {
        int r0, r1, c0, c1;
        if (!CellRange(r, r0, r1, c0, c1))
            return;
        for (int i = r0; i <= r1; ++i)
            for (int j = c0; j <= c1; ++j)
                if (CSpatialMapZone* cell = cells_[Index(i, j)].get())
                    visit(cell);
    }
    CSpatialMapZone* Cell(int row, int column) const;
    // Adds the phrase, whose box must not change afterwards, to every cell its box touches,
    // without looking for it there first.
    void Place(CEDOCPhrase* phrase);
    // Empties `out`, then appends each phrase that Place put in a cell `r` touches and whose box
    // shares area with `r` (both boxes with their sides in order), once, in no set order.
    void FindOverlapping(const CEDOCRect& r, std::vector<CEDOCPhrase*>& out) const;
    // False when FindOverlapping would surely give nothing: asked for every glyph shown, so
    // kept where callers can inline it.
    bool MayOverlapPlaced(const CEDOCRect& r) const
    {
        return !(band_.summarized && r.top == band_.top && r.bottom == band_.bottom && !(r.left < band_.maxRight));
    }

    int rows;
    int columns;
    CEDOCRect area;
    float cellHeight;
    float cellWidth;

private:
    size_t Index(int row, int column) const
    {
        return static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column);
    }
    // The cell, made when first asked for: most of a page holds no text.
    CSpatialMapZone* CellAt(int row, int column) const
    {
        std::unique_ptr<CSpatialMapZone>& cell = cells_[Index(row, column)];
        if (!cell)
            cell = MakeCell(row, column);
        return cell.get();
    }
    std::unique_ptr<CSpatialMapZone> MakeCell(int row, int column) const;

    // trunc(offset / size) for one grid axis. A zero-sized axis puts everything into index 0;
    // the quotient is bounded before conversion so that far-off boxes cannot overflow an int.
    static int AxisIndex(float offset, float size, int count)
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

    // The rows and columns of the cells the rectangle touches; false when there are none.
    // Every glyph shown asks, so it is kept here where callers can inline it.
    // The rows a rectangle's bottom and top fall in, and the columns of its sides, within the grid.
    void RowRange(const CEDOCRect& r, int& r0, int& r1) const
    {
        r0 = std::max(AxisIndex(r.bottom - area.bottom, cellHeight, rows), 0);
        r1 = std::min(AxisIndex(r.top - area.bottom, cellHeight, rows), rows - 1);
    }
    void ColumnRange(const CEDOCRect& r, int& c0, int& c1) const
    {
        c0 = std::max(AxisIndex(r.left - area.left, cellWidth, columns), 0);
        c1 = std::min(AxisIndex(r.right - area.left, cellWidth, columns), columns - 1);
    }
    bool CellRange(const CEDOCRect& r, int& r0, int& r1, int& c0, int& c1) const
    {
        if (rows <= 0 || columns <= 0)
            return false;
        RowRange(r, r0, r1);
        ColumnRange(r, c0, c1);
        return r0 <= r1 && c0 <= c1;
    }

    mutable std::vector<std::unique_ptr<CSpatialMapZone>> cells_;
    std::vector<std::size_t> rowBoxes_;  // per row: the boxes Place put in its cells

    // The glyphs of a run share their y extent, and they mostly go on to the right of all that
    // was placed beside them: FindOverlapping keeps how far right the placed boxes that meet the
    // last band it was asked about reach, and Place widens it. Finding that reads every box of
    // the band's rows, so it is done only once enough questions about the band share the cost.
    static constexpr std::size_t kBoxesPerQuestion = 32;
    struct Band {
        bool known = false;
        float top = 0, bottom = 0;
        int r0 = 0, r1 = 0;  // its rows: none when r0 > r1
        std::size_t queries = 0;
        bool summarized = false;
        float maxRight = 0;
    };
    bool MeetsBand(const CEDOCRect& box) const
    {
        return std::min(box.top, band_.top) > std::max(box.bottom, band_.bottom);
    }
    void SummarizeBand() const;
    mutable Band band_;
    // The rows of the last box Place put, by the bits of its top and bottom.
    struct PlaceRows {
        bool known = false;
        uint32_t top = 0, bottom = 0;
        int r0 = 0, r1 = -1;
    } placeRows_;
};
