#pragma once
// The obstacles on the borders of white rects found without neighbour lists, in one array:
// each such rect's `id` numbers its record. A page's first search finds hundreds of rects
// whose borders are read once or twice, and most of them are dropped soon after; lists for
// them cost more than the rest of the search's results. Sides: 0 left, 1 right, 2 top,
// 3 bottom, each in the order a rect's neighbour list for it would hold them (left 4,
// right 1, top 0, bottom 3).
#include "engine/page/model/CEDOCConstruct.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

class ResultBorders {
public:
    using Objects = std::span<CEDOCConstruct* const>;

    // The room the last records left is taken over, and handed back at the end: each page's
    // records take about as much as the last page's.
    ResultBorders();
    ~ResultBorders();
    ResultBorders(const ResultBorders&) = delete;
    ResultBorders& operator=(const ResultBorders&) = delete;

    Objects Side(int id, int side) const
    {
        const Record& record = records_[static_cast<std::size_t>(id)];
        return {entries_.get() + record.start[side], entries_.get() + record.start[side + 1]};
    }
    // Records the objects of the four borders (lists of obstacles, each with its `object`);
    // the record's number. In line: a page's search makes hundreds of records.
    template <class Border>
    int Add(const Border* const (&borders)[4])
    {
        CEDOCConstruct** to =
            MakeRoom(borders[0]->size() + borders[1]->size() + borders[2]->size() + borders[3]->size());
        CEDOCConstruct** const base = entries_.get();
        Record record;
        for (int side = 0; side < 4; ++side) {
            record.start[side] = static_cast<std::uint32_t>(to - base);
            for (const auto* o : *borders[side])
                *to++ = o->object;
        }
        return Close(record, to);
    }
    // Records those objects of sides `a` and `b` of record `id` that `keep` takes, in order,
    // and none on the other two sides, as a gap cut across keeps its lists; the number.
    template <class Keep>
    int Narrow(int id, int a, int b, Keep keep)
    {
        const Record& from = records_[static_cast<std::size_t>(id)];
        CEDOCConstruct** to = MakeRoom(from.start[a + 1] - from.start[a] + from.start[b + 1] - from.start[b]);
        // Read after the room is made, which may move the entries.
        const Record source = records_[static_cast<std::size_t>(id)];
        Record record;
        for (int side = 0; side < 4; ++side) {
            record.start[side] = static_cast<std::uint32_t>(to - entries_.get());
            if (side == a || side == b)
                for (std::uint32_t i = source.start[side]; i < source.start[side + 1]; ++i)
                    if (keep(entries_[i]))
                        *to++ = entries_[i];
        }
        return Close(record, to);
    }
    // Gives `node` lists holding its record's objects, as a rect found with lists has them.
    void GiveLists(int id, CEDOCNode& node) const
    {
        static constexpr int kLists[4] = {4, 1, 0, 3};
        for (int side = 0; side < 4; ++side) {
            const Objects objects = Side(id, side);
            node.AddNeighbours(kLists[side], objects.begin(), objects.end());
        }
    }

    // Where each side starts in the entries, then where the last ends.
    struct Record {
        std::uint32_t start[5];
    };

private:
    // Room for `count` more entries and one more record, made first so that a record is
    // never half made: where the entries go.
    CEDOCConstruct** MakeRoom(std::size_t count)
    {
        if (recordCount_ == recordCapacity_ || size_ + count > capacity_)
            Grow(count);
        return entries_.get() + size_;
    }
    void Grow(std::size_t count);
    // Ends `record` where the writes stopped and keeps it; its number.
    int Close(Record& record, CEDOCConstruct** end)
    {
        size_ = static_cast<std::size_t>(end - entries_.get());
        record.start[4] = static_cast<std::uint32_t>(size_);
        records_[recordCount_] = record;
        return static_cast<int>(recordCount_++);
    }
    // Both filled without a test per entry: a page's records hold thousands.
    std::unique_ptr<CEDOCConstruct*[]> entries_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::unique_ptr<Record[]> records_;
    std::size_t recordCount_ = 0;
    std::size_t recordCapacity_ = 0;
};
