#pragma once
// The empty space of a page region: every maximal white rectangle around a list of obstacles
// (each side touching an obstacle or the region's edge), or only the white strips that cross
// the whole region. The search splits the free space around a pivot obstacle near its middle
// until a part holds no obstacle; as a side effect, unless told not to, it links touching
// obstacles through their neighbour lists (0 above, 1 right, 3 below, 4 left). Results are new type-0 constructs the
// caller owns, smallest area first. The search keeps its own work stack, so its depth is not
// bounded by the thread's stack. Throws only on allocation failure.
#include "engine/page/model/CEDOCConstruct.h"
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCRect.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

class ResultBorders;

// An obstacle's box beside the obstacle: the search reads boxes by the million, and reads them
// from one array instead of from objects spread over the page's memory.
struct BoxedObstacle : CEDOCRect {
    CEDOCConstruct* object = nullptr;
};

// Obstacles borrowed from a list, in its order. Filling one from another of at most `n`
// elements takes room for `n` first and then writes without a test per element: the search
// fills millions of them. Room kept between uses is reused.
class BorrowedList {
public:
    BorrowedList() = default;
    BorrowedList(const BorrowedList&) = delete;
    BorrowedList& operator=(const BorrowedList&) = delete;

    using Entry = const BoxedObstacle*;
    Entry const* begin() const { return data_; }
    Entry const* end() const { return end_; }
    std::size_t size() const { return static_cast<std::size_t>(end_ - data_); }
    bool empty() const { return end_ == data_; }
    std::size_t capacity() const { return capacity_; }
    void clear() { end_ = data_; }
    // Empties the list and returns room for `count` elements; SetEnd then says where the
    // writes stopped.
    Entry* Fill(std::size_t count)
    {
        if (count > capacity_) {
            // Room grows at least twofold, so that a segment reused for larger lists soon stops
            // asking for more.
            const std::size_t room = std::max({count, 2 * capacity_, std::size_t{16}});
            storage_ = std::make_unique_for_overwrite<Entry[]>(room);
            data_ = storage_.get();
            capacity_ = room;
        }
        end_ = data_;
        return end_;
    }
    void SetEnd(Entry* end) { end_ = end; }

private:
    std::unique_ptr<Entry[]> storage_;
    Entry* data_ = nullptr;
    Entry* end_ = nullptr;
    std::size_t capacity_ = 0;
};

// One part of the free space under examination, with the obstacles on its four borders
// (side codes 0 left, 1 right, 2 top, 3 bottom) and those inside it. Lists borrow. A child
// keeps the border opposite its split as its parent had it: it reads the parent's list (or
// the ancestor's the parent read) instead of copying it, since a parent outlives its children.
class BRectSegment : public CEDOCConstruct {
public:
    BRectSegment() = default;
    BRectSegment(const BRectSegment&) = delete;
    BRectSegment& operator=(const BRectSegment&) = delete;
    ~BRectSegment() override = default;
    void Dump(std::ostream&) const override {}

    const BoxedObstacle* PickPivot() const;
    // `link` false leaves the neighbour lists alone.
    bool InitChild(BRectSegment& parent, float x, int side, const BoxedObstacle& pivot, bool link = true);
    // What InitChild does to the neighbour lists for the child `child` on side `side` of
    // the pivot when the pivot has no neighbour there yet, without building the child.
    void LinkFacingObstacle(const CEDOCRect& child, int side, const BoxedObstacle& pivot) const;
    // About the child `child` on side `side` before it is built: whether it would hold an
    // obstacle, and whether a border it inherits would be empty on a side where `region`
    // goes on beyond it, so that IsBounded would refuse it.
    bool ChildMeetsObstacle(const CEDOCRect& child, int side) const
    {
        if (!filtered_)
            return MeetsObstacle(child);
        switch (side) {
        case 0:
            return highest_.right > child.left;
        case 1:
            return lowest_.left < child.right;
        case 2:
            return lowest_.bottom < child.top;
        default:
            return highest_.top > child.bottom;
        }
    }
    bool ChildOpenAcross(const CEDOCRect& child, int side, const CEDOCRect& region) const;
    // LinkFacingObstacle, ChildOpenAcross and InitChild for a side known when compiled.
    template <int kSide>
    void LinkFacing(const CEDOCRect& child, const BoxedObstacle& pivot) const;
    // LinkFacing for a child known to meet an obstacle.
    template <int kSide>
    void LinkFacingMet(const CEDOCRect& child, const BoxedObstacle& pivot) const;
    template <int kSide>
    bool OpenAcross(const CEDOCRect& child, const CEDOCRect& region) const;
    template <int kSide>
    void Init(BRectSegment& parent, float x, const BoxedObstacle& pivot, bool link);
    // Init<2> for this child and the walk of Init<3> for `upper`, both across `pivot` from a
    // parent made by Init; FinishUpper then makes the rest of `upper` when its turn comes.
    void InitPair(BRectSegment& parent, const BoxedObstacle& pivot, bool link, BRectSegment& upper);
    void FinishUpper(const BRectSegment& parent, const BoxedObstacle& pivot, bool link);
    // The child on side 3 made ahead of its turn, held here until it comes.
    void HoldUpper(BRectSegment* upper) { upper_ = upper; }
    BRectSegment* TakeUpper() { return std::exchange(upper_, nullptr); }
    // Where the parts this segment's search could offer lie: a side without obstacles on its
    // border that stops short of `region` closes only where a later split moves it to an
    // obstacle's far edge. False when the sides so moved leave no room between them; `moved`
    // when a side was open.
    bool OfferReach(const CEDOCRect& region, CEDOCRect& reach, bool& moved) const;
    // Whether a search of this segment could link any of its obstacles, which are upright.
    bool MayLink() const;

    using Borrowed = BorrowedList;

    bool HasBorder(int side) const { return side >= 0 && side < 4 && !border_[side]->empty(); }
    // Every obstacle meets the rect: a child's list, not the root's.
    bool Filtered() const { return filtered_; }
    const Borrowed& Border(int side) const { return *border_[side]; }
    // Makes a segment, new or used before, the root of a search of `region` around `list`,
    // holding their boxes for its children.
    void MakeRoot(const CEDOCRect& region, const CEDOCObList& list);
    int GetObstacleCount() const { return static_cast<int>(obstacles.size()); }
    // Elements its own lists have room for, a held box counting as three.
    std::size_t Room() const
    {
        return obstacles.capacity() + own_[0].capacity() + own_[1].capacity() + own_[2].capacity() +
               own_[3].capacity() + 3 * boxes_.capacity();
    }

    // Every child filters its parent's obstacles; reused segments keep their room.
    Borrowed obstacles;

private:
    bool MeetsObstacle(const CEDOCRect& rect) const;
    // The rest of a child once its obstacles are filtered: its borders.
    template <int kSide>
    void Finish(const BRectSegment& parent);

    Borrowed own_[4];
    std::vector<BoxedObstacle> boxes_; // a root's obstacles, which its descendants borrow
    // Per side, the least and the greatest of that side over the obstacles: whether a child
    // meets one, and how far an open side reaches, need no walk over them.
    CEDOCRect lowest_;
    CEDOCRect highest_;
    bool filtered_ = false; // every obstacle meets the rect (a child's, not the root's)
    const Borrowed* border_[4] = {&own_[0], &own_[1], &own_[2], &own_[3]};
    BRectSegment* upper_ = nullptr;
};

// The finished parts of a search, four to a block with each side's four values side by side,
// so that a rect is tested against four parts at once, without a branch per side: the tests
// a page makes by the hundred thousand mispredict the branches of one part at a time. Lanes
// past the end may still hold parts trimmed away, and are masked out.
class FinishedParts {
public:
    std::size_t size() const { return size_; }
    void clear() { Trim(0); }
    void Trim(std::size_t length) { size_ = std::min(size_, length); }
    void Add(const CEDOCRect& rect)
    {
        const std::size_t at = size_ / 4;
        const std::size_t lane = size_ % 4;
        if (at == blocks_.size())
            Grow();
        Block& block = blocks_[at];
        block.left[lane] = rect.left;
        block.top[lane] = rect.top;
        block.right[lane] = rect.right;
        block.bottom[lane] = rect.bottom;
        ++size_;
    }
    // Whether a part holds `rect`, edges included.
    bool AnyHolds(const CEDOCRect& rect) const;

private:
    struct Block {
        float left[4];
        float top[4];
        float right[4];
        float bottom[4];
    };
    void Grow();

    std::vector<Block> blocks_;
    std::size_t size_ = 0;
};

// In line: the search asks it of most children it tries, mostly of a few parts.
inline bool FinishedParts::AnyHolds(const CEDOCRect& rect) const
{
    using Lanes = float __attribute__((vector_size(4 * sizeof(float))));
    using Mask = std::int32_t __attribute__((vector_size(4 * sizeof(std::int32_t))));
    const Lanes left = {rect.left, rect.left, rect.left, rect.left};
    const Lanes top = {rect.top, rect.top, rect.top, rect.top};
    const Lanes right = {rect.right, rect.right, rect.right, rect.right};
    const Lanes bottom = {rect.bottom, rect.bottom, rect.bottom, rect.bottom};
    const auto holds = [&](const Block& block) {
        Lanes l, t, r, b;
        std::memcpy(&l, block.left, sizeof l);
        std::memcpy(&t, block.top, sizeof t);
        std::memcpy(&r, block.right, sizeof r);
        std::memcpy(&b, block.bottom, sizeof b);
        return (left >= l) & (right <= r) & (top <= t) & (bottom >= b);
    };
    const auto any = [](const Mask& held) {
        std::uint64_t halves[2];
        std::memcpy(halves, &held, sizeof halves);
        return (halves[0] | halves[1]) != 0;
    };
    const Block* block = blocks_.data();
    for (const Block* end = block + size_ / 4; block != end; ++block)
        if (any(holds(*block)))
            return true;
    // The lanes of the last block past the end are left from parts trimmed away.
    static constexpr Mask kLanesBelow[4] = {{0, 0, 0, 0}, {-1, 0, 0, 0}, {-1, -1, 0, 0}, {-1, -1, -1, 0}};
    const std::size_t used = size_ % 4;
    return used != 0 && any(holds(*block) & kLanesBelow[used]);
}

class BRectGenerator {
public:
    BRectGenerator() = default;
    BRectGenerator(const BRectGenerator&) = delete;
    BRectGenerator& operator=(const BRectGenerator&) = delete;
    virtual ~BRectGenerator();

    // Off when the caller drops the neighbour links the search makes: the search then makes
    // none, and skips the parts whose only effect would be links.
    void SetNeighbourLinks(bool on) { links_ = on; }
    // Off when the caller reads only the rects found: results then carry no neighbour lists,
    // whose making costs more than the rest of a result.
    void SetResultNeighbours(bool on) { resultNeighbours_ = on; }
    // Non-null: results carry no neighbour lists, and their borders are kept in `borders`
    // under their ids instead, whatever SetResultNeighbours says.
    void SetResultBorders(ResultBorders* borders) { resultBorders_ = borders; }
    bool GenerateWhiteRects(const CEDOCObList* obstacles, CEDOCObList* out, const CEDOCRect* region);
    // Flag 0: full-height strips (gaps left and right of obstacles); 1: full-width strips.
    bool GenerateStrips(const CEDOCObList* obstacles, CEDOCObList* out, const CEDOCRect* region, int flag);

    BRectSegment* CreateRootSegment(const CEDOCObList& obstacles, const CEDOCRect& region) const;
    BRectSegment* MakeChild(BRectSegment& parent, float x, int side, const BoxedObstacle& pivot) const;
    // Full search when strips is false, else the strip search in direction `flag`.
    bool Split(BRectSegment* segment, CEDOCObList* out, bool strips = false, int flag = 0);
    bool SplitStrips(BRectSegment* segment, CEDOCObList* out, int flag) { return Split(segment, out, true, flag); }
    bool IsBounded(const BRectSegment& segment) const;
    bool IsInsideDone(const CEDOCRect& segment) const;
    bool InsertByArea(const BRectSegment& segment, CEDOCObList& out) const;

private:
    // A root for the search of region_ from the pool, or null without obstacles.
    BRectSegment* AcquireRoot(const CEDOCObList& obstacles);
    // Split for a segment the pool owns already; `wellFormed` when region_ and every obstacle
    // are finite and upright, and the segment is the root.
    bool Search(BRectSegment* segment, CEDOCObList* out, bool strips, int flag, bool wellFormed = false);
    // Whether a child without obstacles made on side `side` goes to the output.
    bool WouldOffer(const CEDOCRect& child, int side, bool strips) const;
    // One side of the segment `part` searched around `pivot`: the child to enter there, if any.
    // `offered`: a part inside a finished one offers nothing new; `repeats`: and without links
    // it changes nothing else; `nested`: a child across the whole width of its part is never
    // inside a finished part; `pair`: side 3 is tried after side 2.
    template <int kSide>
    BRectSegment* TrySide(BRectSegment& part, const BoxedObstacle& pivot, CEDOCObList* out, bool strips, bool links,
                          bool repeats, bool offered, bool nested, bool pair);
    // The most obstacles of a part asked whether it could make a link, a test of every pair.
    static constexpr int kLinkTestLimit = 8;
    // The fewest obstacles of a search asked first whether any two could be linked.
    static constexpr int kPairTestLeast = 64;
    // Whether any two of the root's obstacles, which are upright, could be linked: when none, no
    // link is ever made, since links only ever close lists.
    bool AnyPairMayLink(const BRectSegment& root);
    // The obstacles on each border of a rect offered: left, right, top, bottom.
    struct Borders {
        const BorrowedList* side[4];
    };
    // A child without obstacles on side `kSide` of `part`, of rect `rect`, offered without
    // being made.
    template <int kSide>
    void OfferClear(const BRectSegment& part, const CEDOCRect& rect, CEDOCObList& out);
    bool Bounded(const CEDOCRect& rect, const Borders& borders) const;
    // InsertByArea for a bounded rect.
    void Insert(const CEDOCRect& rect, const Borders& borders, CEDOCObList& out) const;
    void ClearDone();
    void TrimDone(int length) { done_.Trim(static_cast<std::size_t>(length)); }
    // When `out` is in area order already, the search's rects wait beside it and are placed at
    // the end, as if each had gone after every rect not larger when it was found, unless an
    // equal rect was there before it.
    void IndexByArea(CEDOCObList& out);
    void PlaceWaiting(CEDOCObList& out);
    void DropWaiting();
    // Segments are reused: the search makes and drops millions of them on a dense page.
    BRectSegment* Acquire()
    {
        if (spareCount_ == 0)
            return Make();
        return spare_[--spareCount_];
    }
    // Never grows the pool: Make and Split keep room in it for every segment they hand out, so
    // that a return is one store.
    void Recycle(BRectSegment* segment) noexcept { spare_[spareCount_++] = segment; }
    // Room in the pool for one more segment.
    void KeepRoomForOneMore()
    {
        if (spare_.size() < made_ + 1)
            spare_.resize(2 * made_ + 16);
    }
    // A segment one of the generators before this one kept, or a new one.
    BRectSegment* Make();

    // One frame per segment being searched: its pivot, the done-list length on entry and the
    // next side to try. Kept between searches, which a page makes by the thousand.
    struct Frame {
        BRectSegment* segment;
        const BoxedObstacle* pivot;
        int doneLength;
        int nextSide;
        int lastSide;
    };
    std::vector<Frame> frames_;
    FinishedParts done_;
    std::vector<BRectSegment*> spare_; // the first spareCount_ are spare
    std::size_t spareCount_ = 0;
    std::size_t made_ = 0; // segments owned by the pool, in use or spare
    CEDOCRect region_;
    // Each rect's area and place in time in one sortable key; the rects `out` held come first
    // in time, and `held_` of them.
    mutable std::vector<std::uint64_t> waitingKeys_;
    mutable std::vector<CEDOCConstruct*> waiting_;
    std::vector<std::uint64_t> sortScratch_;
    std::size_t held_ = 0;
    const CEDOCObList* indexed_ = nullptr;
    // Finite, upright obstacles and region: then every part offered is bounded by the obstacles
    // that touch it, whichever way the search reaches it, and a finished segment has offered
    // every such part inside it, so that a later part inside one offers nothing new.
    bool wellFormed_ = false;
    bool links_ = true;
    bool linking_ = true; // the search under way may link obstacles
    std::vector<const BoxedObstacle*> rising_;
    BorrowedList clearBorders_[3]; // OfferClear's borders: the moved side's, then those across
    bool resultNeighbours_ = true;
    ResultBorders* resultBorders_ = nullptr;
};

// Frees the segments and the result room that generators leave for the next ones. For a library
// about to be unloaded; the caches fill again if generators run after it.
void ReleaseKeptGeneratorMemory() noexcept;
