#include "engine/layout/toolbox/BRectGenerator.h"

#include "engine/layout/toolbox/LayoutGeometry.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/toolbox/ResultBorders.h"
#include "platform/memory/ObjectPool.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

bool HasNeighbour(const BoxedObstacle& o, int index)
{
    return o.object->HasNeighbours(index);
}

// Links `o` to the pivot through `facingList`, and the pivot to it through `pivotList`.
void Link(const BoxedObstacle& o, int facingList, const BoxedObstacle& pivot, int pivotList)
{
    o.object->AddNeighbour(facingList, pivot.object);
    pivot.object->AddNeighbour(pivotList, o.object);
}

// Whether o's near edge lies within the pivot's extent along the split direction and their
// spans across overlap: the test for linking o as the pivot's neighbour on side `side`.
bool FacesPivot(const CEDOCRect& pivot, const CEDOCRect& o, int side)
{
    switch (side) {
    case 0:
        return pivot.left <= o.left && o.left <= pivot.right && ProjectionsOverlap(pivot, o, true, 0.5f);
    case 1:
        return pivot.left <= o.right && o.right <= pivot.right && ProjectionsOverlap(pivot, o, true, 0.5f);
    case 2:
        return pivot.bottom <= o.top && o.top <= pivot.top && ProjectionsOverlap(pivot, o, false, -1.0f);
    case 3:
        return pivot.bottom <= o.bottom && o.bottom <= pivot.top && ProjectionsOverlap(pivot, o, false, -1.0f);
    default:
        return false;
    }
}

constexpr int OppositeSide(int side)
{
    return side ^ 1;
}

// The neighbour list of the objects on each side (left, right, top, bottom): an obstacle found
// on side `side` of a pivot faces it through FacingList(side), the pivot holds it in the list
// of the opposite side.
constexpr int kSideLists[4] = {4, 1, 0, 3};
constexpr int FacingList(int side)
{
    return kSideLists[side];
}
constexpr int PivotList(int side)
{
    return kSideLists[OppositeSide(side)];
}

// Boxes that meet or touch.
bool BoxesTouch(const CEDOCRect& a, const CEDOCRect& b)
{
    return !(b.left > a.right || b.right < a.left || b.bottom > a.top || b.top < a.bottom);
}

} // namespace

const BoxedObstacle* BRectSegment::PickPivot() const
{
    if (obstacles.empty())
        return nullptr;
    // Both searches below end at the first obstacle when it is the only one.
    if (obstacles.size() == 1)
        return *obstacles.begin();
    // The middle's sides in the order right, bottom, left, top: each side's own 0.45 and the
    // opposite side's 0.55, all four at once.
    using Lanes = float __attribute__((vector_size(4 * sizeof(float))));
    using Mask = std::int32_t __attribute__((vector_size(4 * sizeof(std::int32_t))));
    static_assert(sizeof(CEDOCRect) == sizeof(Lanes));
    Lanes self;
    std::memcpy(&self, static_cast<const CEDOCRect*>(this), sizeof self);
    // The opposite sides spelled out: either compiler makes one shuffle of it.
    const Lanes opposite = {self[2], self[3], self[0], self[1]};
    const Lanes middle = self * 0.45f + opposite * 0.55f;
    const float cr = middle[0];
    const float cb = middle[1];
    const float cl = middle[2];
    const float ct = middle[3];
    const auto overlapsMiddle = [&](const CEDOCRect& o) {
        const float w = std::min(o.right, cr) - std::max(o.left, cl);
        const float h = std::min(o.top, ct) - std::max(o.bottom, cb);
        return w > 0 && h > 0 && w * h > 0.0f * RectArea(o);
    };
    const auto all = [](const Mask& lanes) {
#if defined(__SSE__)
        return __builtin_ia32_movmskps(reinterpret_cast<Lanes>(lanes)) == 0xf;
#else
        std::uint64_t halves[2];
        std::memcpy(halves, &lanes, sizeof halves);
        return (halves[0] & halves[1]) == ~std::uint64_t{0};
#endif
    };
    if (all(middle == middle)) {
        // With a defined middle, a positive overlap is one where each side of the obstacle lies
        // beyond the middle's opposite side and its own. The four sides are tested at once, the
        // top and right negated so that every lane asks `<`: a branch per side mispredicts.
        const Lanes sign = {1.0f, -1.0f, -1.0f, 1.0f};
        const Lanes bound = middle * sign;
        for (const BoxedObstacle* o : obstacles) {
            Lanes box;
            std::memcpy(&box, static_cast<const CEDOCRect*>(o), sizeof box);
            if (all(box * sign < bound) && o->top > o->bottom && o->right > o->left && overlapsMiddle(*o))
                return o;
        }
    } else {
        for (const BoxedObstacle* o : obstacles)
            if (overlapsMiddle(*o))
                return o;
    }
    const float cx = left + right;
    const float cy = top + bottom;
    const auto distanceOf = [&](const BoxedObstacle& o) {
        const float dx = (o.left + o.right) - cx;
        const float dy = (o.top + o.bottom) - cy;
        return dx * dx + dy * dy;
    };
    // The first is the nearest so far whatever its distance, so the walk starts after it.
    const BoxedObstacle* best = *obstacles.begin();
    float bestDistance = distanceOf(*best);
    for (auto at = obstacles.begin() + 1; at != obstacles.end(); ++at) {
        const float distance = distanceOf(**at);
        if (distance < bestDistance) {
            best = *at;
            bestDistance = distance;
        }
    }
    return best;
}

namespace {

// The geometry tests of the child search, inlined: the search makes millions of children.
inline float SideOf(const CEDOCRect& r, int side)
{
    return side == 0 ? r.left : side == 1 ? r.right : side == 2 ? r.top : r.bottom;
}

inline float OppositeSideOf(const CEDOCRect& r, int side)
{
    return side == 0 ? r.right : side == 1 ? r.left : side == 2 ? r.bottom : r.top;
}

inline bool Meets(const CEDOCRect& rect, const CEDOCRect& o)
{
    return o.left < rect.right && o.right > rect.left && o.top > rect.bottom && o.bottom < rect.top;
}

inline bool SameRect(const CEDOCRect& a, const CEDOCRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Meets for an obstacle that meets a rect whose side `side` has moved to `edge`.
inline bool BeyondSide(const CEDOCRect& o, int side, float edge)
{
    switch (side) {
    case 0:
        return o.right > edge;
    case 1:
        return o.left < edge;
    case 2:
        return o.bottom < edge;
    default:
        return o.top > edge;
    }
}

// ProjectionsOverlap with a negative ratio: open spans that share some length.
inline bool SpansMeet(const CEDOCRect& a, const CEDOCRect& b, bool vertical)
{
    return vertical ? a.top > b.bottom && a.bottom < b.top : a.right > b.left && a.left < b.right;
}

// Least and greatest of each side over a list, kept in registers while a loop walks it; an
// undefined side is passed over, as by every comparison that reads the pair.
struct Extremes {
    // The four sides in one vector: a take is one load, one least and one greatest.
    using Lanes = float __attribute__((vector_size(4 * sizeof(float))));
    static_assert(sizeof(CEDOCRect) == sizeof(Lanes));
    Lanes lo = {INFINITY, INFINITY, INFINITY, INFINITY};
    Lanes hi = {-INFINITY, -INFINITY, -INFINITY, -INFINITY};

    void Take(const CEDOCRect& o)
    {
        Lanes v;
        std::memcpy(&v, &o, sizeof v);
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
    void Store(CEDOCRect& lowest, CEDOCRect& highest) const
    {
        lowest.Set(lo[0], lo[1], lo[2], lo[3]);
        highest.Set(hi[0], hi[1], hi[2], hi[3]);
    }
};

} // namespace

namespace {

// The filter of a child's obstacles, made once per side and kind of parent: the tests are
// then fixed within the loop, which runs over every obstacle of every parent four times.
// Writes the obstacles kept and those on the moved side's border, returning where each ends.
template <int kSide, bool kNarrowed>
std::pair<BorrowedList::Entry*, BorrowedList::Entry*> FilterChildObstacles(const BRectSegment::Borrowed& from,
                                                                   const CEDOCRect& self, float edge,
                                                                   BorrowedList::Entry* kept, BorrowedList::Entry* border,
                                                                   Extremes& extremes)
{
    constexpr bool across = kSide == 0 || kSide == 1;
    constexpr bool upward = kSide == 0 || kSide == 3; // kept where the side read exceeds the edge
    Extremes e = extremes;
    if constexpr (kNarrowed && across) {
        // One side decides all three cases: beyond the edge kept, at it on the border, else
        // dropped. Across a split, which of them it is changes along every row of a page and
        // mispredicts as a branch, so every obstacle is written to both lists and each end moves
        // past it only if it stays. The extremes are taken after, from the obstacles kept.
        BorrowedList::Entry* const first = kept;
        for (const BoxedObstacle* o : from) {
            const float v = OppositeSideOf(*o, kSide);
            const bool keep = upward ? v > edge : v < edge;
            const bool reached = upward ? v >= edge : v <= edge;
            *kept = o;
            kept += keep;
            *border = o;
            border += int{reached} - int{keep}; // one kept has reached the edge too
        }
        for (BorrowedList::Entry* at = first; at != kept; ++at)
            e.Take(**at);
        extremes = e;
        return {kept, border};
    }
    for (const BoxedObstacle* o : from) {
        if constexpr (kNarrowed) {
            // Up or down the page, the order of the list mostly keeps the branches right; most
            // obstacles fall short of the edge, which the first test alone tells.
            const float v = OppositeSideOf(*o, kSide);
            if (upward ? !(v >= edge) : !(v <= edge))
                continue;
            // Meeting the parent, it spans the child across, where the two agree.
            if (upward ? !(v > edge) : !(v < edge)) {
                *border++ = o;
                continue;
            }
        } else if (!Meets(self, *o)) {
            if (OppositeSideOf(*o, kSide) == edge && SpansMeet(*o, self, across))
                *border++ = o;
            continue;
        }
        *kept++ = o;
        e.Take(*o);
    }
    extremes = e;
    return {kept, border};
}

// The first obstacle kept that faces the pivot on side `side` and has no neighbour facing it
// becomes the pivot's neighbour there.
template <int kSide>
void LinkFirstFacing(const BRectSegment::Borrowed& kept, const BoxedObstacle& pivot)
{
    constexpr int pivotList = PivotList(kSide);
    constexpr int facingList = FacingList(kSide);
    if (HasNeighbour(pivot, pivotList))
        return;
    for (const BoxedObstacle* o : kept) {
        if (FacesPivot(pivot, *o, kSide) && !HasNeighbour(*o, facingList)) {
            Link(*o, facingList, pivot, pivotList);
            return;
        }
    }
}

template <int kSide>
void FilterChild(const BRectSegment::Borrowed& from, bool narrowed, const CEDOCRect& self, float edge,
                 BRectSegment::Borrowed& obstacles, BRectSegment::Borrowed& border, const BoxedObstacle& pivot, bool link,
                 Extremes& extremes)
{
    BorrowedList::Entry* kept = obstacles.Fill(from.size());
    BorrowedList::Entry* bordering = border.Fill(from.size());
    const auto [keptEnd, borderEnd] =
        narrowed ? FilterChildObstacles<kSide, true>(from, self, edge, kept, bordering, extremes)
                 : FilterChildObstacles<kSide, false>(from, self, edge, kept, bordering, extremes);
    obstacles.SetEnd(keptEnd);
    border.SetEnd(borderEnd);
    if (link)
        LinkFirstFacing<kSide>(obstacles, pivot);
}

} // namespace

template <int kSide>
[[gnu::always_inline]] inline void BRectSegment::Finish(const BRectSegment& parent)
{
    constexpr bool across = kSide == 0 || kSide == 1; // spans across the split are vertical
    constexpr int opposite = OppositeSide(kSide);
    border_[kSide] = &own_[kSide];
    const float edge = SideOf(*this, kSide);
    // The borders across the split keep what still faces the narrowed child. Each of the
    // parent's spans the parent, which the child leaves on one side only: that side decides.
    const auto keepFacing = [&](int cross) {
        Borrowed* to = &own_[cross];
        border_[cross] = to;
        const Borrowed& from = *parent.border_[cross];
        if (from.empty()) {
            to->clear();
            return;
        }
        BorrowedList::Entry* end = to->Fill(from.size());
        for (const BoxedObstacle* o : from) {
            if (BeyondSide(*o, kSide, edge))
                *end++ = o;
        }
        to->SetEnd(end);
    };
    keepFacing(across ? 2 : 1);
    keepFacing(across ? 3 : 0);
    border_[opposite] = parent.border_[opposite];
    filtered_ = true;
}

// The child on one side, made once per side so that the sides it reads are fixed.
template <int kSide>
void BRectSegment::Init(BRectSegment& parent, float x, const BoxedObstacle& pivot, bool link)
{
    CEDOCRect::operator=(parent);
    SetRectSide(*this, kSide, x);
    Borrowed* border = &own_[kSide];
    const float edge = SideOf(*this, kSide);
    const CEDOCRect& self = *this;
    // The parent's obstacles all meet the parent when it was made the same way, and the child
    // differs from it on one side only: that side alone decides.
    Extremes extremes;
    FilterChild<kSide>(parent.obstacles, parent.filtered_, self, edge, obstacles, *border, pivot, link, extremes);
    extremes.Store(lowest_, highest_);
    Finish<kSide>(parent);
}

void BRectSegment::InitPair(BRectSegment& parent, const BoxedObstacle& pivot, bool link, BRectSegment& upper)
{
    // Init<2> for this child, below the pivot, and Init<3>'s walk for the one above, with one
    // walk of a parent made the same way: the two split most parents. Each list keeps the
    // parent's order.
    CEDOCRect::operator=(parent);
    top = pivot.bottom;
    upper.CEDOCRect::operator=(parent);
    upper.bottom = pivot.top;
    const Borrowed& from = parent.obstacles;
    BorrowedList::Entry* kept = obstacles.Fill(from.size());
    BorrowedList::Entry* border = own_[2].Fill(from.size());
    BorrowedList::Entry* keptAbove = upper.obstacles.Fill(from.size());
    BorrowedList::Entry* borderAbove = upper.own_[3].Fill(from.size());
    const float below = top;
    const float above = upper.bottom;
    Extremes extremes;
    Extremes extremesAbove;
    for (const BoxedObstacle* o : from) {
        if (o->bottom <= below) {
            if (o->bottom < below) {
                *kept++ = o;
                extremes.Take(*o);
            } else {
                *border++ = o;
            }
        }
        if (o->top >= above) {
            if (o->top > above) {
                *keptAbove++ = o;
                extremesAbove.Take(*o);
            } else {
                *borderAbove++ = o;
            }
        }
    }
    obstacles.SetEnd(kept);
    own_[2].SetEnd(border);
    upper.obstacles.SetEnd(keptAbove);
    upper.own_[3].SetEnd(borderAbove);
    extremes.Store(lowest_, highest_);
    extremesAbove.Store(upper.lowest_, upper.highest_);
    if (link)
        LinkFirstFacing<2>(obstacles, pivot);
    Finish<2>(parent);
}

void BRectSegment::FinishUpper(const BRectSegment& parent, const BoxedObstacle& pivot, bool link)
{
    if (link)
        LinkFirstFacing<3>(obstacles, pivot);
    Finish<3>(parent);
}

bool BRectSegment::InitChild(BRectSegment& parent, float x, int side, const BoxedObstacle& pivot, bool link)
{
    switch (side) {
    case 0:
        Init<0>(parent, x, pivot, link);
        return true;
    case 1:
        Init<1>(parent, x, pivot, link);
        return true;
    case 2:
        Init<2>(parent, x, pivot, link);
        return true;
    case 3:
        Init<3>(parent, x, pivot, link);
        return true;
    default:
        return false;
    }
}

namespace {

// LinkFacingObstacle for one side, so that the tests within the loop are fixed.
template <int kSide>
void LinkFirstHeld(const BRectSegment::Borrowed& obstacles, bool narrowed, const CEDOCRect& child,
                   const BoxedObstacle& pivot)
{
    constexpr int pivotList = PivotList(kSide);
    constexpr int facingList = FacingList(kSide);
    const float edge = SideOf(child, kSide);
    for (const BoxedObstacle* o : obstacles) {
        if (narrowed ? !BeyondSide(*o, kSide, edge) : !Meets(child, *o))
            continue;
        if (FacesPivot(pivot, *o, kSide) && !HasNeighbour(*o, facingList)) {
            Link(*o, facingList, pivot, pivotList);
            return;
        }
    }
}

} // namespace

template <int kSide>
void BRectSegment::LinkFacing(const CEDOCRect& child, const BoxedObstacle& pivot) const
{
    // Only an obstacle the child would hold can be linked.
    if (filtered_ && !ChildMeetsObstacle(child, kSide))
        return;
    LinkFirstHeld<kSide>(obstacles, filtered_, child, pivot);
}

template <int kSide>
void BRectSegment::LinkFacingMet(const CEDOCRect& child, const BoxedObstacle& pivot) const
{
    LinkFirstHeld<kSide>(obstacles, filtered_, child, pivot);
}

void BRectSegment::LinkFacingObstacle(const CEDOCRect& child, int side, const BoxedObstacle& pivot) const
{
    switch (side) {
    case 0:
        LinkFacing<0>(child, pivot);
        break;
    case 1:
        LinkFacing<1>(child, pivot);
        break;
    case 2:
        LinkFacing<2>(child, pivot);
        break;
    case 3:
        LinkFacing<3>(child, pivot);
        break;
    default:
        break;
    }
}

bool BRectSegment::MeetsObstacle(const CEDOCRect& child) const
{
    for (const BoxedObstacle* o : obstacles)
        if (Meets(child, *o))
            return true;
    return false;
}

// In line in the search, which asks it of most children without obstacles.
template <int kSide>
[[gnu::always_inline]] inline bool BRectSegment::OpenAcross(const CEDOCRect& child, const CEDOCRect& region) const
{
    constexpr bool across = kSide == 0 || kSide == 1;
    const auto open = [&](int s) {
        switch (s) {
        case 0:
            return region.left < child.left;
        case 1:
            return region.right > child.right;
        case 2:
            return region.top > child.top;
        default:
            return region.bottom < child.bottom;
        }
    };
    if (border_[OppositeSide(kSide)]->empty() && open(OppositeSide(kSide)))
        return true;
    // A border's obstacles span this segment, which the child leaves on one side only.
    const float edge = SideOf(child, kSide);
    const auto openAt = [&](int cross) {
        if (!open(cross))
            return false;
        for (const BoxedObstacle* o : *border_[cross])
            if (BeyondSide(*o, kSide, edge))
                return false;
        return true;
    };
    return openAt(across ? 2 : 1) || openAt(across ? 3 : 0);
}

bool BRectSegment::ChildOpenAcross(const CEDOCRect& child, int side, const CEDOCRect& region) const
{
    switch (side) {
    case 0:
        return OpenAcross<0>(child, region);
    case 1:
        return OpenAcross<1>(child, region);
    case 2:
        return OpenAcross<2>(child, region);
    default:
        return OpenAcross<3>(child, region);
    }
}

namespace {

// Whether the pivot `p` could be linked to `o`, which differs from it.
bool MayLinkPair(const BoxedObstacle& p, const BoxedObstacle& o)
{
    for (int side = 0; side < 4; ++side)
        if (!HasNeighbour(p, PivotList(side)) && !HasNeighbour(o, FacingList(side)) && FacesPivot(p, o, side))
            return true;
    return false;
}

} // namespace

bool BRectSegment::MayLink() const
{
    // A link joins a pivot without a neighbour on one side to an obstacle without one facing
    // it, both of this segment, whose boxes meet.
    for (const BoxedObstacle* p : obstacles)
        for (const BoxedObstacle* o : obstacles)
            if (o->object != p->object && BoxesTouch(*p, *o) && MayLinkPair(*p, *o))
                return true;
    return false;
}

bool BRectGenerator::AnyPairMayLink(const BRectSegment& root)
{
    // Pairs whose spans up the page meet, found from the lowest bottom up; the walk gives up,
    // answering yes, when too many spans meet.
    std::vector<const BoxedObstacle*>& rising = rising_;
    rising.assign(root.obstacles.begin(), root.obstacles.end());
    std::sort(rising.begin(), rising.end(),
              [](const BoxedObstacle* a, const BoxedObstacle* b) { return a->bottom < b->bottom; });
    std::size_t budget = 64 * rising.size() + 1024;
    for (std::size_t i = 0; i < rising.size(); ++i) {
        const BoxedObstacle& a = *rising[i];
        for (std::size_t j = i + 1; j < rising.size() && rising[j]->bottom <= a.top; ++j) {
            if (budget-- == 0)
                return true;
            const BoxedObstacle& b = *rising[j];
            if (a.object == b.object || !BoxesTouch(a, b))
                continue;
            if (MayLinkPair(a, b) || MayLinkPair(b, a))
                return true;
        }
    }
    return false;
}

// In line in the search, which asks it of nearly every child it builds.
[[gnu::always_inline]] inline bool BRectSegment::OfferReach(const CEDOCRect& region, CEDOCRect& reach,
                                                            bool& moved) const
{
    reach = *this;
    moved = false;
    // Splits keep a positive width and height only inside a segment that has them.
    if (!(right > left && top > bottom))
        return true;
    const bool open[4] = {border_[0]->empty() && region.left < left, border_[1]->empty() && region.right > right,
                          border_[2]->empty() && region.top > top, border_[3]->empty() && region.bottom < bottom};
    if (!open[0] && !open[1] && !open[2] && !open[3])
        return true;
    moved = true;
    if (open[0])
        reach.left = lowest_.right < right ? lowest_.right : right;
    if (open[1])
        reach.right = highest_.left > left ? highest_.left : left;
    if (open[2])
        reach.top = highest_.bottom > bottom ? highest_.bottom : bottom;
    if (open[3])
        reach.bottom = lowest_.top < top ? lowest_.top : top;
    return reach.left < reach.right && reach.top > reach.bottom;
}

void BRectSegment::MakeRoot(const CEDOCRect& region, const CEDOCObList& list)
{
    CEDOCRect::operator=(region);
    for (int side = 0; side < 4; ++side) {
        own_[side].clear();
        border_[side] = &own_[side];
    }
    filtered_ = false;
    boxes_.clear();
    boxes_.reserve(static_cast<std::size_t>(list.GetCount()));
    for (ListPosition p = list.GetHeadPosition(); p;) {
        CEDOCConstruct* o = AsConstruct(list.GetNextValue(p));
        boxes_.push_back({*o, o});
    }
    BorrowedList::Entry* end = obstacles.Fill(boxes_.size());
    Extremes extremes;
    for (const BoxedObstacle& o : boxes_) {
        *end++ = &o;
        extremes.Take(o);
    }
    obstacles.SetEnd(end);
    extremes.Store(lowest_, highest_);
}

namespace {

// Segments kept between generators: a page makes thousands of short searches, each with a
// generator of its own. Only a few are kept, none with large lists, and for the whole process:
// the library keeps no data per thread. Shared behind a spin lock, taken only once the process
// has more than one thread.
class SegmentCache {
public:
    static constexpr std::size_t kKept = 64;
    static constexpr std::size_t kKeptRoom = 1024;

    BRectSegment* Take() noexcept
    {
        PoolLockHold hold(busy_);
        return count_ > 0 ? kept_[--count_] : nullptr;
    }
    // False when the segment is not kept: the caller deletes it.
    bool Keep(BRectSegment* segment) noexcept
    {
        if (segment->Room() > kKeptRoom)
            return false;
        PoolLockHold hold(busy_);
        if (count_ == kKept)
            return false;
        kept_[count_++] = segment;
        return true;
    }
    void Clear() noexcept
    {
        PoolLockHold hold(busy_);
        for (std::size_t i = 0; i < count_; ++i)
            delete kept_[i];
        count_ = 0;
    }

private:
    BRectSegment* kept_[kKept] = {};
    std::size_t count_ = 0;
    std::atomic<bool> busy_{false};
};

// Never destroyed: the segments it keeps stay reachable until the process ends.
constinit SegmentCache gSegmentCache;

} // namespace

BRectGenerator::~BRectGenerator()
{
    for (std::size_t i = 0; i < spareCount_; ++i)
        if (!gSegmentCache.Keep(spare_[i]))
            delete spare_[i];
}

BRectSegment* BRectGenerator::Make()
{
    // Room in the pool for every segment made, so that returning one never fails.
    KeepRoomForOneMore();
    BRectSegment* segment = gSegmentCache.Take();
    if (!segment)
        segment = new BRectSegment();
    ++made_;
    return segment;
}

void BRectGenerator::ClearDone()
{
    done_.clear();
}

namespace {

bool WellFormed(const CEDOCRect& r)
{
    return std::isfinite(r.left) && std::isfinite(r.right) && std::isfinite(r.top) && std::isfinite(r.bottom) &&
           r.left <= r.right && r.bottom <= r.top;
}

} // namespace

bool BRectGenerator::GenerateWhiteRects(const CEDOCObList* obstacles, CEDOCObList* out, const CEDOCRect* region)
{
    if (!obstacles || !out || !region)
        return false;
    region_ = *region;
    wellFormed_ = WellFormed(region_);
    for (ListPosition p = obstacles->GetHeadPosition(); p && wellFormed_;)
        wellFormed_ = WellFormed(*AsConstruct(obstacles->GetNextValue(p)));
    IndexByArea(*out);
    try {
        // Links only ever join obstacles whose boxes meet: a page that has no such pair
        // searches as without links. A search of a few obstacles is quicker made than the test.
        if (BRectSegment* root = AcquireRoot(*obstacles)) {
            try {
                linking_ = links_ && (!wellFormed_ || root->GetObstacleCount() < kPairTestLeast || AnyPairMayLink(*root));
            } catch (...) {
                Recycle(root);
                throw;
            }
            Search(root, out, false, 0, wellFormed_);
        }
        PlaceWaiting(*out);
    } catch (...) {
        DropWaiting();
        ClearDone();
        throw;
    }
    if (obstacles->GetCount() == 0 && region->Width() * region->Height() > 0) {
        auto* whole = new CEDOCConstruct();
        whole->CEDOCRect::operator=(*region);
        out->AddTail(whole);
    }
    ClearDone();
    return true;
}

bool BRectGenerator::GenerateStrips(const CEDOCObList* obstacles, CEDOCObList* out, const CEDOCRect* region, int flag)
{
    if (!obstacles || !out || !region)
        return false;
    region_ = *region;
    wellFormed_ = false;
    IndexByArea(*out);
    try {
        linking_ = links_;
        if (BRectSegment* root = AcquireRoot(*obstacles))
            Search(root, out, true, flag & 0xff);
        PlaceWaiting(*out);
    } catch (...) {
        DropWaiting();
        ClearDone();
        throw;
    }
    ClearDone();
    return true;
}

BRectSegment* BRectGenerator::CreateRootSegment(const CEDOCObList& obstacles, const CEDOCRect& region) const
{
    if (obstacles.GetCount() == 0)
        return nullptr;
    auto* root = new BRectSegment();
    root->MakeRoot(region, obstacles);
    return root;
}

BRectSegment* BRectGenerator::AcquireRoot(const CEDOCObList& obstacles)
{
    if (obstacles.GetCount() == 0)
        return nullptr;
    BRectSegment* root = Acquire();
    try {
        root->MakeRoot(region_, obstacles);
    } catch (...) {
        Recycle(root);
        throw;
    }
    return root;
}

BRectSegment* BRectGenerator::MakeChild(BRectSegment& parent, float x, int side, const BoxedObstacle& pivot) const
{
    auto* child = new BRectSegment();
    if (!child->InitChild(parent, x, side, pivot) || !((child->top - child->bottom) * (child->right - child->left) > 0)) {
        delete child;
        return nullptr;
    }
    return child;
}

// The borders Init would give the child, read from the part as Init reads them, and the rect
// offered as InsertByArea offers a segment.
template <int kSide>
void BRectGenerator::OfferClear(const BRectSegment& part, const CEDOCRect& rect, CEDOCObList& out)
{
    constexpr bool across = kSide == 0 || kSide == 1;
    const float edge = SideOf(rect, kSide);
    const bool narrowed = part.Filtered();
    BorrowedList& moved = clearBorders_[0];
    BorrowedList::Entry* end = moved.Fill(part.obstacles.size());
    for (const BoxedObstacle* o : part.obstacles) {
        const float v = OppositeSideOf(*o, kSide);
        if (narrowed ? v == edge : !Meets(rect, *o) && v == edge && SpansMeet(*o, rect, across))
            *end++ = o;
    }
    moved.SetEnd(end);
    Borders borders;
    borders.side[kSide] = &moved;
    borders.side[OppositeSide(kSide)] = &part.Border(OppositeSide(kSide));
    BorrowedList* facing = &clearBorders_[1];
    for (int cross : {across ? 2 : 1, across ? 3 : 0}) {
        const BorrowedList& from = part.Border(cross);
        end = facing->Fill(from.size());
        for (const BoxedObstacle* o : from)
            if (BeyondSide(*o, kSide, edge))
                *end++ = o;
        facing->SetEnd(end);
        borders.side[cross] = facing++;
    }
    if (Bounded(rect, borders))
        Insert(rect, borders, out);
}

// In line in Split, which asks it for every side of every segment: the call costs more than
// the tests of most sides.
template <int kSide>
[[gnu::always_inline]] inline BRectSegment* BRectGenerator::TrySide(BRectSegment& part, const BoxedObstacle& pivot,
                                                                    CEDOCObList* out, bool strips, bool links,
                                                                    bool repeats, bool offered, bool nested, bool pair)
{
    // The child above, made with the one below, and returned to the pool if not wanted after all.
    BRectSegment* upper = nullptr;
    if constexpr (kSide == 3)
        upper = part.TakeUpper();
    const auto dropUpper = [&] {
        if (upper)
            Recycle(upper);
    };
    // A child that links no obstacle to the pivot has no effect beyond itself; when it has no
    // area, or has obstacles and lies inside a finished segment, it is dropped at once, and is
    // not worth building. A child without area that may still link one is not built either:
    // only the link is made.
    constexpr int pivotList = PivotList(kSide);
    const float x = OppositeSideOf(pivot, kSide);
    CEDOCRect rect = part;
    SetRectSide(rect, kSide, x);
    const bool mayBeHeld = !(nested && (kSide == 2 || kSide == 3));
    const bool hasArea = (rect.top - rect.bottom) * (rect.right - rect.left) > 0;
    if (!hasArea) {
        dropUpper();
        if (links && !HasNeighbour(pivot, pivotList))
            part.LinkFacing<kSide>(rect, pivot);
        return nullptr;
    }
    if (part.ChildMeetsObstacle(rect, kSide)) {
        // Inside a finished segment, the child would be dropped as soon as entered: only the
        // link it makes counts.
        if (mayBeHeld && IsInsideDone(rect)) {
            dropUpper();
            if (links && !HasNeighbour(pivot, pivotList))
                part.LinkFacingMet<kSide>(rect, pivot);
            return nullptr;
        }
    } else {
        dropUpper();
        // A child without obstacles links nothing and is only offered: it is refused when a side
        // of it stays open, and most children of a page are such.
        if (out && WouldOffer(rect, kSide, strips) && !part.OpenAcross<kSide>(rect, region_) &&
            !(repeats && mayBeHeld && IsInsideDone(rect)))
            OfferClear<kSide>(part, rect, *out);
        return nullptr;
    }
    // The child's rect is `rect`, which has area.
    BRectSegment* child;
    if constexpr (kSide == 3) {
        if (upper) {
            child = upper;
            child->FinishUpper(part, pivot, links);
        } else {
            child = Acquire();
            child->Init<kSide>(part, x, pivot, links);
        }
    } else if constexpr (kSide == 2) {
        child = Acquire();
        // The child above is made with this one when it is to be built too, as it is unless a
        // finished part holds it by then: the walk made once is most of either's making.
        CEDOCRect above = part;
        above.bottom = pivot.top;
        if (pair && part.Filtered() && (above.top - above.bottom) * (above.right - above.left) > 0 &&
            part.ChildMeetsObstacle(above, 3)) {
            BRectSegment* next = Acquire();
            child->InitPair(part, pivot, links, *next);
            part.HoldUpper(next);
        } else {
            child->Init<kSide>(part, x, pivot, links);
        }
    } else {
        child = Acquire();
        child->Init<kSide>(part, x, pivot, links);
    }
    if (child->GetObstacleCount() > 0) {
        CEDOCRect reach;
        // A reach as large as the child was asked about above, with the same finished parts.
        // With links, only a child that could make none is passed over: most cannot, their
        // obstacles being apart. The parts offered are well formed, and every obstacle of a
        // child meets it: a side that moves moves inwards, and the reach is not the child.
        bool moved;
        if ((!links || (offered && child->GetObstacleCount() <= kLinkTestLimit)) &&
            (!child->OfferReach(region_, reach, moved) || (offered && moved && IsInsideDone(reach))) &&
            (!links || !child->MayLink())) {
            // Searched, it would change nothing but the finished list, which it joins now.
            done_.Add(*child);
            Recycle(child);
            return nullptr;
        }
        return child;
    }
    if (out && WouldOffer(*child, kSide, strips))
        InsertByArea(*child, *out);
    Recycle(child);
    return nullptr;
}

bool BRectGenerator::Split(BRectSegment* segment, CEDOCObList* out, bool strips, int flag)
{
    if (!segment)
        return false;
    // The segment given joins the pool when searched.
    try {
        KeepRoomForOneMore();
    } catch (...) {
        delete segment;
        throw;
    }
    ++made_;
    linking_ = links_;
    return Search(segment, out, strips, flag);
}

bool BRectGenerator::Search(BRectSegment* segment, CEDOCObList* out, bool strips, int flag, bool wellFormed)
{
    // Children are made only when their turn comes, since the neighbour links and done list
    // that an earlier child's search leaves behind shape the later ones.
    std::vector<Frame>& stack = frames_;
    stack.clear();
    // `insideDone`: whether the segment lies inside a finished one, asked before it was made.
    auto enter = [&](BRectSegment* s, bool insideDone) {
        const BoxedObstacle* pivot = insideDone ? nullptr : s->PickPivot();
        if (!pivot) {
            Recycle(s);
            return false;
        }
        int first = 0;
        int last = 3;
        if (strips) {
            const bool rows = (flag & 0xff) != 0;
            first = rows ? 2 : 0;
            last = rows ? 3 : 1;
            const bool spans = rows ? (s->left <= region_.left && s->right >= region_.right)
                                    : (s->top >= region_.top && s->bottom <= region_.bottom);
            if (!out || !spans)
                first = last + 1;
        }
        stack.push_back({s, pivot, static_cast<int>(done_.size()), first, last});
        return true;
    };
    const bool links = linking_;
    // Whether a part inside a finished one only repeats what that one offered.
    const bool offered = wellFormed_ && !strips && out;
    const bool repeats = !links && offered;
    const bool fresh = done_.size() == 0;
    const bool entered = enter(segment, IsInsideDone(*segment));
    // Once the root's pivot meets the root, every child lies inside its part, since every later
    // pivot meets its part too. A finished part that held a child across the whole width of a
    // part P would then hold P, which it did not when P was made: the parts finished before P
    // and still listed either span the height of the part they split, or lie across its pivot
    // from P.
    const bool nested =
        wellFormed && fresh && !strips && entered && Meets(*stack.front().segment, *stack.front().pivot);
    while (!stack.empty()) {
        // The sides of the segment on top are tried in a row until a child is to be entered.
        Frame& top = stack.back();
        BRectSegment& part = *top.segment;
        const BoxedObstacle& pivot = *top.pivot;
        BRectSegment* entering = nullptr;
        int side = top.nextSide;
        const int last = top.lastSide;
        // In a row rather than a loop over a switch: sides only ever go up by one.
        if (side == 0 && side <= last) {
            entering = TrySide<0>(part, pivot, out, strips, links, repeats, offered, nested, last >= 3);
            ++side;
        }
        if (side == 1 && side <= last && !entering) {
            entering = TrySide<1>(part, pivot, out, strips, links, repeats, offered, nested, last >= 3);
            ++side;
        }
        if (side == 2 && side <= last && !entering) {
            entering = TrySide<2>(part, pivot, out, strips, links, repeats, offered, nested, last >= 3);
            ++side;
        }
        if (side == 3 && side <= last && !entering) {
            entering = TrySide<3>(part, pivot, out, strips, links, repeats, offered, nested, last >= 3);
            ++side;
        }
        top.nextSide = side;
        if (entering) {
            enter(entering, false); // may reallocate the stack: `top` is not used after this
            continue;
        }
        TrimDone(top.doneLength);
        // A finished segment is only ever tested for containing later ones: its rectangle is
        // all that stays, and the segment goes back to the pool for a later child.
        done_.Add(part);
        stack.pop_back();
        Recycle(&part);
    }
    return entered;
}

bool BRectGenerator::WouldOffer(const CEDOCRect& child, int side, bool strips) const
{
    // The strip search offers only children that stop short of the region away from the pivot.
    if (!strips)
        return true;
    switch (side) {
    case 0:
        return region_.right > child.right;
    case 1:
        return region_.left < child.left;
    case 2:
        return region_.bottom < child.bottom;
    default:
        return region_.top > child.top;
    }
}

namespace {

// An area's key, in the order of the areas: equal areas (zeros of either sign included) get
// equal keys. Areas are never undefined here.
std::uint64_t AreaKey(float area, std::size_t order)
{
    return (std::uint64_t{OrderedBits(area)} << 32) | static_cast<std::uint32_t>(order);
}

} // namespace

void BRectGenerator::IndexByArea(CEDOCObList& out)
{
    DropWaiting();
    float previous = 0;
    for (ListPosition p = out.GetHeadPosition(); p;) {
        const bool first = p == out.GetHeadPosition();
        auto* rect = AsConstruct(out.GetNextValue(p));
        const float area = RectArea(*rect);
        if (std::isnan(area) || (!first && area < previous)) {
            waiting_.clear();
            waitingKeys_.clear();
            return;
        }
        previous = area;
        waitingKeys_.push_back(AreaKey(area, waiting_.size()));
        waiting_.push_back(rect);
    }
    held_ = waiting_.size();
    indexed_ = &out;
}

void BRectGenerator::DropWaiting()
{
    for (std::size_t i = held_; i < waiting_.size(); ++i)
        delete waiting_[i];
    waiting_.clear();
    waitingKeys_.clear();
    held_ = 0;
    indexed_ = nullptr;
}

void BRectGenerator::PlaceWaiting(CEDOCObList& out)
{
    if (indexed_ != &out) {
        DropWaiting();
        return;
    }
    std::vector<std::uint64_t>& keys = waitingKeys_;
    SortKeysByUpperHalf(keys, sortScratch_);
    const auto rectOf = [&](std::uint64_t key) -> CEDOCConstruct*& { return waiting_[key & 0xffffffffu]; };
    // Within a run of equal area, a found rect equal to one before it is dropped: equal rects
    // have equal areas.
    std::vector<std::uint64_t> run;
    for (std::size_t i = 0; i < keys.size();) {
        std::size_t j = i + 1;
        while (j < keys.size() && (keys[j] >> 32) == (keys[i] >> 32))
            ++j;
        if (j - i > 1) {
            run.assign(keys.begin() + static_cast<std::ptrdiff_t>(i), keys.begin() + static_cast<std::ptrdiff_t>(j));
            std::sort(run.begin(), run.end(), [&](std::uint64_t a, std::uint64_t b) {
                const CEDOCRect& r = *rectOf(a);
                const CEDOCRect& q = *rectOf(b);
                if (r.left != q.left)
                    return r.left < q.left;
                if (r.top != q.top)
                    return r.top < q.top;
                if (r.right != q.right)
                    return r.right < q.right;
                if (r.bottom != q.bottom)
                    return r.bottom < q.bottom;
                return a < b;
            });
            for (std::size_t k = run.size() - 1; k > 0; --k) {
                CEDOCConstruct*& rect = rectOf(run[k]);
                if ((run[k] & 0xffffffffu) >= held_ && SameRect(*rect, *rectOf(run[k - 1]))) {
                    delete rect;
                    rect = nullptr;
                }
            }
        }
        i = j;
    }
    out.RemoveAll();
    for (std::uint64_t key : keys) {
        CEDOCConstruct*& rect = rectOf(key);
        if (rect)
            out.AddTail(rect);
        rect = nullptr;
    }
    waiting_.clear();
    keys.clear();
    held_ = 0;
    indexed_ = nullptr;
}

bool BRectGenerator::IsBounded(const BRectSegment& segment) const
{
    return Bounded(segment, {&segment.Border(0), &segment.Border(1), &segment.Border(2), &segment.Border(3)});
}

bool BRectGenerator::Bounded(const CEDOCRect& rect, const Borders& borders) const
{
    if (borders.side[3]->empty() && region_.bottom < rect.bottom)
        return false;
    if (borders.side[2]->empty() && region_.top > rect.top)
        return false;
    if (borders.side[1]->empty() && region_.right > rect.right)
        return false;
    if (borders.side[0]->empty() && region_.left < rect.left)
        return false;
    return true;
}

bool BRectGenerator::IsInsideDone(const CEDOCRect& segment) const
{
    return done_.AnyHolds(segment);
}

// Out of line, so that Add, which seldom grows the blocks, is only its stores.
[[gnu::noinline]] void FinishedParts::Grow()
{
    blocks_.resize(2 * blocks_.size() + 16);
}

namespace {

// The objects of a border, for the neighbour lists.
struct ObjectsOf {
    BorrowedList::Entry const* at;
    CEDOCObject* operator*() const { return (*at)->object; }
    ObjectsOf& operator++()
    {
        ++at;
        return *this;
    }
    bool operator==(const ObjectsOf&) const = default;
};

// A result carries the obstacles on its borders in its neighbour lists (left 4, right 1,
// top 0, bottom 3), for the pairing and gap tests that follow, or in `store` under its id.
CEDOCConstruct* MakeResult(const CEDOCRect& rect, const BorrowedList* const (&borders)[4], bool neighbours,
                           ResultBorders* store)
{
    // A record left without its rect, when the rect cannot be made, is never read.
    if (store)
        return new CEDOCConstruct(rect, store->Add(borders));
    auto* result = new CEDOCConstruct();
    result->CEDOCRect::operator=(rect);
    if (!neighbours)
        return result;
    for (int side = 0; side < 4; ++side)
        result->AddNeighbours(kSideLists[side], ObjectsOf{borders[side]->begin()}, ObjectsOf{borders[side]->end()});
    return result;
}

} // namespace

namespace {

// The room one set of records leaves to the next, the larger when two are handed back, up to a
// bound. Never destroyed: the room it keeps stays reachable until the process ends.
class SpareRoom {
public:
    static constexpr std::size_t kKeptRoom = std::size_t{1} << 16;

    struct Room {
        CEDOCConstruct** entries = nullptr;
        std::size_t capacity = 0;
        ResultBorders::Record* records = nullptr;
        std::size_t recordCapacity = 0;
    };
    Room Take() noexcept
    {
        PoolLockHold hold(busy_);
        return std::exchange(room_, Room{});
    }
    // The room not kept, for the caller to free.
    Room Keep(Room room) noexcept
    {
        if (room.capacity > kKeptRoom || room.recordCapacity > kKeptRoom)
            return room;
        PoolLockHold hold(busy_);
        if (room.capacity <= room_.capacity)
            return room;
        return std::exchange(room_, room);
    }
    void Clear() noexcept
    {
        const Room room = Take();
        delete[] room.entries;
        delete[] room.records;
    }

private:
    Room room_;
    std::atomic<bool> busy_{false};
};

constinit SpareRoom gSpareRoom;

} // namespace

ResultBorders::ResultBorders()
{
    const SpareRoom::Room room = gSpareRoom.Take();
    entries_.reset(room.entries);
    capacity_ = room.capacity;
    records_.reset(room.records);
    recordCapacity_ = room.recordCapacity;
}

ResultBorders::~ResultBorders()
{
    const SpareRoom::Room left =
        gSpareRoom.Keep({entries_.release(), capacity_, records_.release(), recordCapacity_});
    delete[] left.entries;
    delete[] left.records;
}

void ResultBorders::Grow(std::size_t count)
{
    if (recordCount_ == recordCapacity_) {
        const std::size_t room = 2 * recordCapacity_ + 64;
        auto grown = std::make_unique_for_overwrite<Record[]>(room);
        std::copy(records_.get(), records_.get() + recordCount_, grown.get());
        records_ = std::move(grown);
        recordCapacity_ = room;
    }
    if (size_ + count > capacity_) {
        const std::size_t room = std::max({size_ + count, 2 * capacity_, std::size_t{1024}});
        auto grown = std::make_unique_for_overwrite<CEDOCConstruct*[]>(room);
        std::copy(entries_.get(), entries_.get() + size_, grown.get());
        entries_ = std::move(grown);
        capacity_ = room;
    }
}

bool BRectGenerator::InsertByArea(const BRectSegment& segment, CEDOCObList& out) const
{
    const Borders borders = {&segment.Border(0), &segment.Border(1), &segment.Border(2), &segment.Border(3)};
    if (Bounded(segment, borders))
        Insert(segment, borders, out);
    return true;
}

void BRectGenerator::Insert(const CEDOCRect& rect, const Borders& borders, CEDOCObList& out) const
{
    if (!(RectArea(rect) > 0))
        return;
    const float area = RectArea(rect);
    if (indexed_ == &out) {
        // Room first, so that the rect made is never lost to a failed push.
        if (waiting_.size() == waiting_.capacity()) {
            waiting_.reserve(2 * waiting_.size() + 64);
            waitingKeys_.reserve(waiting_.capacity());
        }
        waitingKeys_.push_back(AreaKey(area, waiting_.size()));
        waiting_.push_back(MakeResult(rect, borders.side, resultNeighbours_, resultBorders_));
        return;
    }
    for (ListPosition p = out.GetHeadPosition(); p;) {
        ListPosition at = p;
        const CEDOCConstruct* element = AsConstruct(out.GetNextValue(p));
        if (element->left == rect.left && element->top == rect.top && element->right == rect.right &&
            element->bottom == rect.bottom)
            return;
        if (RectArea(*element) > area) {
            out.InsertBefore(at, MakeResult(rect, borders.side, resultNeighbours_, resultBorders_));
            return;
        }
    }
    out.AddTail(MakeResult(rect, borders.side, resultNeighbours_, resultBorders_));
}

void ReleaseKeptGeneratorMemory() noexcept
{
    gSegmentCache.Clear();
    gSpareRoom.Clear();
}
