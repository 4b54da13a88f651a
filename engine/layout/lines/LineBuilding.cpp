#include "engine/layout/lines/LineBuilding.h"

#include "engine/layout/toolbox/LayoutGeometry.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <span>
#include <vector>

int CompareByHeight(const CEDOCObject* a, const CEDOCObject* b)
{
    const float ha = AsConstruct(a)->top - AsConstruct(a)->bottom;
    const float hb = AsConstruct(b)->top - AsConstruct(b)->bottom;
    return ha < hb ? -1 : hb < ha ? 1 : 0;
}

namespace {

bool IsRepeatedCharObject(const CEDOCObject* object, char16_t unit)
{
    const CEDOCPhrase* phrase = AsPhrase(object);
    return phrase && IsRepeatedChar(*phrase, unit);
}

// Rotated text is joined as if it were upright: a quarter-turned phrase's box is mirrored
// about its diagonal for the time of the join.
bool IsQuarterTurned(const CEDOCObject* object)
{
    const CEDOCPhrase* phrase = AsPhrase(object);
    if (!phrase)
        return false;
    const int remainder = static_cast<int>(phrase->angle) % 180;
    return remainder == 90 || remainder == -90;
}

// A phrase's angle brought into (-180, 180].
float ReducedAngle(float angle)
{
    // Nearly every phrase is level: the remainder is not worth computing for it.
    if (angle == 0)
        return angle;
    if (!std::isfinite(angle))
        return 0;
    angle = std::fmod(angle, 360.0f);
    if (angle > 180)
        angle -= 360;
    else if (angle <= -180)
        angle += 360;
    return angle;
}

// The small skew (1 to 20 degrees either way) at which most of the list's text runs, or 0.
// A scanned or slightly turned page sets every line at that skew; joined by their boxes alone,
// the rising end of one line reaches above the start of the next.
float DominantSkew(const CEDOCObList& objects)
{
    std::vector<std::pair<int, long>> weights;
    long total = 0;
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(p));
        if (!phrase || phrase->text.GetLength() == 0)
            continue;
        const int tenths = static_cast<int>(std::lround(ReducedAngle(phrase->angle) * 10));
        const long weight = phrase->text.GetLength();
        total += weight;
        auto at = std::find_if(weights.begin(), weights.end(), [&](const auto& w) { return w.first == tenths; });
        if (at == weights.end())
            weights.emplace_back(tenths, weight);
        else
            at->second += weight;
    }
    const auto best = std::max_element(weights.begin(), weights.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    if (best == weights.end() || 2 * best->second <= total)
        return 0;
    const float skew = static_cast<float>(best->first) / 10;
    return std::fabs(skew) >= 1.0f && std::fabs(skew) <= kMaxLevelledSkew ? skew : 0;
}

// Turns an object's box into the frame where text at `skew` degrees runs horizontally (angles
// turn clockwise). A phrase set at that skew gets the upright box its letters were drawn in,
// anything else the box around its turned box.
void Deskew(CEDOCConstruct& object, float skew)
{
    const double a = skew * 3.14159265358979323846 / 180;
    const double c = std::cos(a), s = std::sin(a);
    const double cx = (object.left + object.right) / 2.0, cy = (object.top + object.bottom) / 2.0;
    double w = object.right - object.left, h = object.top - object.bottom;
    const double ac = std::fabs(c), as = std::fabs(s);
    const CEDOCPhrase* phrase = AsPhrase(&object);
    if (phrase && std::fabs(ReducedAngle(phrase->angle) - skew) < 0.05f) {
        const double w0 = (w * ac - h * as) / (ac * ac - as * as);
        const double h0 = (h * ac - w * as) / (ac * ac - as * as);
        // A box too small to hold the turned one keeps half its height.
        w = std::max(w0, 0.5 * w);
        h = std::max(h0, 0.5 * h);
    } else {
        const double tw = w * ac + h * as;
        h = w * as + h * ac;
        w = tw;
    }
    const double x = cx * c - cy * s, y = cx * s + cy * c;
    object.left = static_cast<float>(x - w / 2);
    object.right = static_cast<float>(x + w / 2);
    object.bottom = static_cast<float>(y - h / 2);
    object.top = static_cast<float>(y + h / 2);
}

// The slant of a phrase set well off the level and well off a quarter turn (a label along a
// diagonal), folded into (-90, 90]; 0 for any other object or a phrase without letters.
float SteepSlant(const CEDOCObject* object)
{
    const CEDOCPhrase* phrase = AsPhrase(object);
    if (!phrase || phrase->letters.IsEmpty())
        return 0;
    float a = ReducedAngle(phrase->angle);
    if (a > 90)
        a -= 180;
    else if (a <= -90)
        a += 180;
    const float slant = std::round(a * 10) / 10;
    return std::fabs(slant) > 20 && std::fabs(slant) < 70 ? slant : 0;
}

// The box a slanted phrase has in the frame where its text runs level: its baseline from the
// first letter's start to the last letter's end, its size as the height.
void LevelSlanted(CEDOCConstruct& object, float slant)
{
    const auto& phrase = static_cast<const CEDOCPhrase&>(object);
    const auto* first = static_cast<const CEDOCLetter*>(phrase.letters.GetHead());
    const auto* last = static_cast<const CEDOCLetter*>(phrase.letters.GetTail());
    const double a = slant * 3.14159265358979323846 / 180;
    const double c = std::cos(a), s = std::sin(a);
    auto turned = [&](const CEDOCPoint& point, double& x, double& y) {
        x = point.x * c - point.y * s;
        y = point.x * s + point.y * c;
    };
    double x0, y0, x1, y1;
    turned(first->baselineStart, x0, y0);
    turned(last->baselineEnd, x1, y1);
    const double size = phrase.size > 0 ? phrase.size : 1;
    object.left = static_cast<float>(std::min(x0, x1));
    object.right = static_cast<float>(std::max(x0, x1));
    object.bottom = static_cast<float>(y0 - 0.2 * size);
    object.top = static_cast<float>(y0 + 0.8 * size);
}

void SwapDiagonal(CEDOCConstruct& object)
{
    std::swap(object.left, object.bottom);
    std::swap(object.right, object.top);
}

constexpr char16_t kLeaderUnits[] = {u'.', u'-', u'\xFFFD'};
constexpr unsigned kAllLeaderUnits = (1u << std::size(kLeaderUnits)) - 1;

[[gnu::noinline]] unsigned RepeatedUnitsOf(const CEDOCPhrase& phrase, char16_t first)
{
    unsigned found = 0;
    for (size_t unit = 0; unit < std::size(kLeaderUnits); ++unit)
        if (first == kLeaderUnits[unit] && IsRepeatedChar(phrase, first))
            found |= 1u << unit;
    return found;
}

// Which of the leader units (bits in the order of kLeaderUnits) `phrase` is made of alone; an
// empty text is a run of any unit. In line: the join asks it of every phrase, and few begin
// with a leader unit.
inline unsigned LeaderUnitsOf(const CEDOCPhrase& phrase)
{
    if (phrase.text.GetLength() == 0)
        return kAllLeaderUnits;
    const char16_t first = phrase.text.GetData()[0];
    if (first != kLeaderUnits[0] && first != kLeaderUnits[1] && first != kLeaderUnits[2])
        return 0;
    return RepeatedUnitsOf(phrase, first);
}

// A line's extent as SortAndMeasure would give it right after the join, where the join could
// tell it from what it read (`known`).
struct JoinedExtent {
    float top, bottom;
    bool known;
};

// Whether waiting objects collide with the line being built, remembered per object, and the
// order of the line's dominant extent: a line only grows at its end during the join, so each
// object is tested against each member once and the order is extended rather than sorted
// again. Without this a long line of many phrases costs the cube of their number.
class CollisionMemo {
public:
    // An object as the join read it when it began, so that the join itself reads the
    // objects again only to test a close collision; known by its place in the join's sorted
    // list, `index`.
    struct Read {
        CEDOCObject* object;
        float top, bottom, left, right;
        std::uint32_t weighing; // DominantOrder::WeighingOf
        std::uint32_t index;
    };
    // `first` is the line's object.
    void StartLine(BHybridLine* line, const Read& first)
    {
        EndLine();
        line_ = line;
        ++stamp_;
        members_[0] = Member{first.object, first.left, first.right};
        memberCount_ = 1;
        Widen(first.left, first.right, true);
        order_.Reset();
        order_.Append(first.top, first.bottom, first.weighing);
        measured_ = true;
    }
    // `object` was appended to the line, whose extent is measured when it is read or the
    // line is done (what ComputeDominantExtent gives, kept as the line grows).
    void Added(const Read& object)
    {
        members_[memberCount_++] = Member{object.object, object.left, object.right};
        Widen(object.left, object.right, false);
        order_.Append(object.top, object.bottom, object.weighing);
        measured_ = false;
    }
    // Whether the line's bottom lies above `level`; most objects are settled without
    // measuring the line, by the bounds of its bottom.
    bool BottomAbove(float level)
    {
        if (!measured_) {
            const int settled = order_.BottomAbove(level);
            if (settled >= 0)
                return settled != 0;
            FinishLine();
        }
        return line_->bottom > level;
    }
    void FinishLine()
    {
        if (line_ && !measured_)
            order_.Measure(line_->top, line_->bottom);
        measured_ = true;
    }
    // The line is done: measured, and with `inOrder` (see Begin) given its objects and its
    // extent noted.
    void EndLine()
    {
        FinishLine();
        if (!inOrder_ || !line_)
            return;
        JoinedExtent extent{line_->top, line_->bottom, true};
        // Put in order as taken, the line is measured as the join measured it; turned round,
        // with the objects of each rank the other way round.
        if (memberCount_ > 1) {
            const Order order = WriteInOrder();
            if (order == Order::kFalling && extents_)
                order_.MeasureReversed(extent.top, extent.bottom);
            extent.known = order != Order::kOther;
        }
        if (extents_)
            extents_->push_back(extent);
        line_ = nullptr;
    }

    // Objects are known by their place in the join's sorted list, `index`, below `count`.
    // What is remembered of an earlier join is never trusted, as the stamps go on counting.
    // With `inOrder`, a line is given its objects other than the first only once it is done,
    // in the order SortListBySide(objects, 0) gives, from what was read of them: sorted
    // afterwards, each would be read again. Each line's extent then goes to `extents`, when
    // given, in the order the lines are made.
    void Begin(size_t count, bool inOrder, std::vector<JoinedExtent>* extents)
    {
        line_ = nullptr;
        measured_ = true;
        inOrder_ = inOrder;
        extents_ = extents;
        if (entries_.size() < count) {
            entries_.resize(count);
            members_.resize(count);
            keyed_.resize(count);
        }
    }
    // With `kTaken`, the object is being taken: it is never asked of again on this line, so
    // what is found is not remembered.
    template <bool kTaken = false>
    [[gnu::always_inline]] bool Collides(const Read& o)
    {
        Entry& entry = entries_[o.index];
        const std::uint32_t count = memberCount_;
        std::uint32_t checked = 0;
        if (entry.stamp != stamp_) {
            // First met on this line: mostly beside it.
            if (OutsideSpan(o)) {
                if (!kTaken)
                    entry = Entry{stamp_, count, false};
                return false;
            }
        } else if (entry.collides) {
            return true;
        } else if (entry.checked < count && OutsideSpan(o)) {
            if (!kTaken)
                entry.checked = count;
            return false;
        } else {
            checked = entry.checked;
        }
        bool collides = false;
        // The first test of ObjectsCollide, made here: most pairs fail it.
        for (; !collides && checked < count; ++checked) {
            const Member& m = members_[checked];
            const float overlap = std::min(o.right, m.right) - std::max(o.left, m.left);
            collides = !(overlap < 1.0f) && ObjectsCollide(o.object, m.object);
        }
        if (!kTaken)
            entry = Entry{stamp_, checked, collides};
        return collides;
    }

    // Whether no object of the horizontal reach [left, right] can collide with a member: true
    // only when the reach lies wholly on one side of the members' reach, where every object in
    // it would pass OutsideSpan. Rounding is monotone, so the bound over the reach bounds each.
    bool ReachOutside(float left, float right) const
    {
        return span_.usable && (right - span_.left < 1.0f || span_.right - left < 1.0f);
    }

private:
    // The members' horizontal reach. A collision needs a point of horizontal overlap with a
    // member, which the overlap with the whole reach bounds from above; a member's coordinate
    // that is no number leaves every pair to the full test, as does one of the object's.
    struct Span {
        float left = 0, right = 0;
        bool usable = false;
    };
    void Widen(float left, float right, bool first)
    {
        if (first)
            span_ = Span{left, right, true};
        span_.usable = span_.usable & !std::isnan(left) & !std::isnan(right);
        span_.left = std::min(span_.left, left);
        span_.right = std::max(span_.right, right);
    }
    bool OutsideSpan(const Read& o) const
    {
        return span_.usable && std::min(o.right, span_.right) - std::max(o.left, span_.left) < 1.0f;
    }

    // What is known of one object against the line of `stamp`: every line started, in
    // this join or an earlier one, has a stamp of its own.
    struct Entry {
        std::uint64_t stamp = 0;
        std::uint32_t checked = 0;
        bool collides = false;
    };
    struct Member {
        CEDOCObject* object;
        float left, right;
    };
    // How the members were taken: by rising left edges, by falling ones (none equal), or
    // neither.
    enum class Order { kRising, kFalling, kOther };
    // By left edge, one that is no number last, and equal edges in the order taken. Out of
    // line: once per line, and kept out of the join's loop.
    [[gnu::noinline]] Order WriteInOrder()
    {
        const std::uint32_t count = memberCount_;
        const Member* const members = members_.data();
        bool rising = true, falling = true, ties = false, numbers = !std::isnan(members[0].left);
        for (std::uint32_t i = 1; i < count; ++i) {
            const float previous = members[i - 1].left, left = members[i].left;
            rising &= !(left < previous);
            falling &= !(previous < left);
            ties |= left == previous;
            numbers &= !std::isnan(left);
        }
        CEDOCObList& objects = line_->objects;
        CEDOCObject*& head = objects.GetAt(objects.GetHeadPosition());
        if (numbers && rising) {
            for (std::uint32_t i = 1; i < count; ++i)
                objects.AddTail(members[i].object);
            return Order::kRising;
        }
        // A line drawn from its right end is taken so.
        if (numbers && falling && !ties) {
            head = members[count - 1].object;
            for (std::uint32_t i = count - 1; i-- > 0;)
                objects.AddTail(members[i].object);
            return Order::kFalling;
        }
        std::pair<float, std::uint32_t>* const keyed = keyed_.data();
        for (std::uint32_t i = 0; i < count; ++i) {
            const float left = members[i].left;
            keyed[i] = {std::isnan(left) ? std::numeric_limits<float>::infinity() : left, i};
        }
        // Runs that fall all the way hold no ties: turned round, they leave the sort little to
        // do, as a line joined leftwards and then at its end is two runs.
        auto* const end = keyed + count;
        for (auto* run = keyed; run != end;) {
            auto* next = run + 1;
            while (next != end && next->first < next[-1].first)
                ++next;
            std::reverse(run, next);
            run = next;
        }
        auto less = [](const auto& a, const auto& b) { return a.first < b.first; };
        if (count <= 32) {
            for (auto* i = keyed + 1; i != end; ++i) {
                const auto item = *i;
                auto* j = i;
                for (; j != keyed && less(item, j[-1]); --j)
                    *j = j[-1];
                *j = item;
            }
        } else {
            std::stable_sort(keyed, end, less);
        }
        head = members[keyed[0].second].object;
        for (std::uint32_t i = 1; i < count; ++i)
            objects.AddTail(members[keyed[i].second].object);
        return Order::kOther;
    }
    BHybridLine* line_ = nullptr;
    bool measured_ = true;
    bool inOrder_ = false;
    std::vector<JoinedExtent>* extents_ = nullptr;
    std::uint64_t stamp_ = 0;
    // Room for every object of the join, as a line holds each at most once; the line's
    // members are the first `memberCount_`.
    std::vector<Member> members_;
    std::vector<std::pair<float, std::uint32_t>> keyed_; // WriteInOrder's room
    std::uint32_t memberCount_ = 0;
    Span span_;
    DominantOrder order_;
    std::vector<Entry> entries_;
};

// The waiting objects a joined object is tested against: those at the back of the work list
// (the highest ones) down to the first whose top lies below a limit. The limit mostly falls
// from one object to the next, so the window only grows at its low end and loses objects at
// its back as they are taken; its horizontal reach is kept by two monotone queues, which lets
// a window that lies wholly beside the line be passed without testing its objects one by one.
class WaitingWindow {
public:
    using Item = CollisionMemo::Read;

    // For a round over at most `capacity` waiting objects: each enters the queues at most
    // once between two rebuilds, so they never hold more.
    void Reset(size_t capacity)
    {
        front_ = 0;
        end_ = 0;
        limit_ = std::numeric_limits<float>::quiet_NaN();
        if (highest_.size() < capacity) {
            highest_.resize(capacity);
            lowest_.resize(capacity);
            unordered_.resize(capacity);
        }
        Clear();
    }
    // The last of the `waiting` objects is about to be taken. Taken objects leave the queues
    // only when these are next read.
    void Taking(size_t waiting)
    {
        const size_t back = waiting - 1;
        if (end_ > back) {
            end_ = back;
            if (front_ > back)
                front_ = back;
        }
    }
    // Brings the window to the waiting objects `items[0, waiting)` the test of an object with
    // top `top` reads; false when it is empty.
    bool Update(const Item* items, size_t waiting, float top)
    {
        const float limit = top - 0.1f;
        if (end_ != waiting || !(limit <= limit_)) {
            // A rising limit (or one that is no number) may shrink the window: built anew.
            front_ = end_ = waiting;
            Clear();
        }
        limit_ = limit;
        items_ = items;
        // Most objects of a row find the rest of it in already.
        if (front_ > 0 && !(items[front_ - 1].top < limit))
            Grow(items, limit);
        return front_ < end_;
    }
    // Whether no object of the window can collide with the line's members; the window is
    // not empty.
    bool AllBeside(const CollisionMemo& memo)
    {
        if (inOrder_)
            return memo.ReachOutside(items_[front_].left, items_[end_ - 1].right);
        // Every queue holds its entries from the highest place down: those at or past the
        // window's end were taken. The last object entered is in the window, so a queue it
        // went into keeps an entry.
        while (unorderedHead_ < unorderedTail_ && unordered_[unorderedHead_] >= end_)
            ++unorderedHead_;
        if (unorderedHead_ < unorderedTail_)
            return false;
        while (lowest_[lowestHead_].at >= end_)
            ++lowestHead_;
        while (highest_[highestHead_].at >= end_)
            ++highestHead_;
        return memo.ReachOutside(lowest_[lowestHead_].edge, highest_[highestHead_].edge);
    }
    size_t Front() const { return front_; }

private:
    struct Bound {
        std::uint32_t at;
        float edge;
    };
    void Clear()
    {
        highestHead_ = highestTail_ = lowestHead_ = lowestTail_ = unorderedHead_ = unorderedTail_ = 0;
        inOrder_ = true;
    }
    [[gnu::noinline]] void Grow(const Item* items, float limit)
    {
        size_t front = front_;
        while (front > 0 && !(items[front - 1].top < limit)) {
            --front;
            if (!inOrder_) {
                Enter(items[front], front);
                continue;
            }
            // A window whose edges rise from its front to its end, none of them no number, has
            // its reach at its ends: the queues are filled only once an object breaks that.
            const Item& next = items[front + 1 < end_ ? front + 1 : front];
            if (!(items[front].left <= next.left && items[front].right <= next.right)) {
                inOrder_ = false;
                for (size_t at = end_; at-- > front;)
                    Enter(items[at], at);
            }
        }
        front_ = front;
    }
    void Enter(const Item& item, size_t at)
    {
        const auto place = static_cast<std::uint32_t>(at);
        if (std::isnan(item.left) || std::isnan(item.right)) {
            unordered_[unorderedTail_++] = place;
            return;
        }
        // An object entering leaves after every one already in: those it outdoes never count.
        while (highestTail_ > highestHead_ && highest_[highestTail_ - 1].edge <= item.right)
            --highestTail_;
        highest_[highestTail_++] = Bound{place, item.right};
        while (lowestTail_ > lowestHead_ && lowest_[lowestTail_ - 1].edge >= item.left)
            --lowestTail_;
        lowest_[lowestTail_++] = Bound{place, item.left};
    }

    size_t front_ = 0, end_ = 0;
    float limit_ = 0;
    const Item* items_ = nullptr; // those of the last Update
    bool inOrder_ = true;         // the queues are left empty
    // Each queue is the stretch from its head to its tail.
    std::vector<Bound> highest_, lowest_;
    std::vector<std::uint32_t> unordered_; // the places of objects with an edge that is no number
    size_t highestHead_ = 0, highestTail_ = 0, lowestHead_ = 0, lowestTail_ = 0, unorderedHead_ = 0,
           unorderedTail_ = 0;
};

// `keys[0, count)` (unique, the top in the high half) in ascending order, in `keys` or in
// `merged`. Most lists run down the page a row of equal tops at a time, or are a few such
// stretches (columns, a raised word): a stretch whose tops never rise is in order as its rows
// from the last, each as it stands, and the stretches are then merged; keys being unique, the
// order is the one any sort gives.
std::span<const std::uint64_t> SortedKeys(const std::uint64_t* keys, size_t count, std::vector<size_t>& runs,
                                          std::vector<std::uint64_t>& merged)
{
    if (std::is_sorted(keys, keys + count))
        return {keys, count};
    if (merged.size() < 2 * count)
        merged.resize(2 * count);
    std::uint64_t* in = merged.data();
    std::uint64_t* out = in + count;
    // Filled from its end, each row going below the one before it, so that one walk down the
    // list puts every row in place; the stretches then lie from the last to the first.
    runs.clear(); // where each stretch ends in `in`, from the last stretch's
    size_t filled = count;
    for (size_t row = 0, i = 1; i <= count; ++i) {
        const std::uint64_t top = keys[i - 1] >> 32;
        if (i < count && keys[i] >> 32 == top)
            continue;
        filled -= i - row;
        std::copy(keys + row, keys + i, in + filled);
        row = i;
        if (i < count && keys[i] >> 32 > top)
            runs.push_back(filled);
    }
    std::reverse(runs.begin(), runs.end());
    runs.push_back(count);
    while (runs.size() > 1) {
        size_t begin = 0, kept = 0;
        for (size_t r = 0; r < runs.size(); r += 2) {
            const size_t middle = runs[r];
            const size_t end = r + 1 < runs.size() ? runs[r + 1] : middle;
            // Stretches that do not interleave, as the rows of a list running up the page, are
            // put side by side whole.
            if (middle == end || in[middle - 1] < in[middle]) {
                std::copy(in + begin, in + end, out + begin);
            } else if (in[end - 1] < in[begin]) {
                std::copy(in + begin, in + middle, std::copy(in + middle, in + end, out + begin));
            } else {
                std::merge(in + begin, in + middle, in + middle, in + end, out + begin);
            }
            runs[kept++] = end;
            begin = end;
        }
        runs.resize(kept);
        std::swap(in, out);
    }
    return {in, count};
}

// What one join needs besides its lines, kept from one join to the next: most pages are
// joined many times over, a few objects at a time.
struct JoinScratch {
    std::vector<WaitingWindow::Item> objects; // in list order
    std::vector<std::uint64_t> keys, merged;
    std::vector<size_t> runs;
    std::vector<WaitingWindow::Item> pending, work;
    std::vector<std::uint8_t> units, sortedUnits; // leader units by list place, by sorted place
    CollisionMemo memo;
    WaitingWindow window;
};

// The idle working rooms, one taken by each join under way. Not thread-local: the library
// keeps no data of its own per thread.
class JoinScratchStack {
public:
    std::unique_ptr<JoinScratch> Take()
    {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            if (!idle_.empty()) {
                std::unique_ptr<JoinScratch> scratch = std::move(idle_.back());
                idle_.pop_back();
                return scratch;
            }
        }
        return std::make_unique<JoinScratch>();
    }
    void Give(std::unique_ptr<JoinScratch> scratch)
    {
        const std::lock_guard<std::mutex> hold(lock_);
        idle_.push_back(std::move(scratch));
    }

private:
    std::mutex lock_;
    std::vector<std::unique_ptr<JoinScratch>> idle_;
};

JoinScratchStack& IdleJoinScratch()
{
    static JoinScratchStack stack;
    return stack;
}

// Holds a working room for the time of one join.
class JoinScratchHold {
public:
    JoinScratchHold() : scratch_(IdleJoinScratch().Take()) {}
    JoinScratchHold(const JoinScratchHold&) = delete;
    JoinScratchHold& operator=(const JoinScratchHold&) = delete;
    ~JoinScratchHold() { IdleJoinScratch().Give(std::move(scratch_)); }
    JoinScratch& operator*() { return *scratch_; }

private:
    std::unique_ptr<JoinScratch> scratch_;
};

// With `levelOnly`, a list holding a phrase that is not level is left alone, and false
// returned; otherwise true. With `leaderUnits`, each line made gets there what
// RepeatedLeaderUnits gives for its objects, in the order the lines are added, as the join
// reads the phrases' texts anyway; only with `levelOnly`. With `inOrder` (only with
// `levelOnly`), each line's objects are in the order SortObjects gives a level line, and
// with `extents` too each line's extent goes there (see CollisionMemo::Begin).
bool JoinDownward(const CEDOCObList& phrases, BHybridLineList& lines, bool rotatedText, bool levelOnly,
                  std::vector<std::uint8_t>* leaderUnits = nullptr, bool inOrder = false,
                  std::vector<JoinedExtent>* extents = nullptr)
{
    using Item = WaitingWindow::Item;
    JoinScratchHold hold;
    JoinScratch& scratch = *hold;
    auto& objects = scratch.objects;
    std::vector<std::uint64_t>& keys = scratch.keys;
    std::vector<Item>& pending = scratch.pending;
    std::vector<Item>& work = scratch.work;
    CollisionMemo& memo = scratch.memo;
    WaitingWindow& window = scratch.window;
    inOrder = inOrder && levelOnly;
    // By top, low to high: the key holds the list place below the top, so that no two keys
    // are equal.
    // Both kept at their largest size: only the first `count` places are this join's.
    const auto listed = static_cast<size_t>(phrases.GetCount());
    if (keys.size() < listed) {
        keys.resize(listed);
        objects.resize(listed);
    }
    std::uint8_t* units = nullptr;
    std::uint8_t* sortedUnits = nullptr;
    if (leaderUnits && levelOnly) {
        if (scratch.units.size() < listed) {
            scratch.units.resize(listed);
            scratch.sortedUnits.resize(listed);
        }
        units = scratch.units.data();
        sortedUnits = scratch.sortedUnits.data();
    }
    size_t count = 0;
    // With every phrase level, so is every line: no angle need be read again.
    bool allLevel = true;
    // The type is a virtual call: asked once, here.
    for (ListPosition p = phrases.GetHeadPosition(); p; ++count) {
        CEDOCObject* object = phrases.GetNextValue(p);
        const CEDOCPhrase* phrase = AsPhrase(object);
        if (phrase && !(phrase->angle == 0)) {
            if (levelOnly)
                return false;
            allLevel = false;
        }
        const CEDOCConstruct* c = AsConstruct(object);
        keys[count] = std::uint64_t{OrderedBits(c->top)} << 32 | count;
        objects[count] = Item{object, c->top, c->bottom, c->left, c->right, DominantOrder::WeighingOf(phrase), 0};
        if (units)
            units[count] = static_cast<std::uint8_t>(phrase ? LeaderUnitsOf(*phrase) : 0);
    }
    work.clear();
    pending.resize(count);
    // Taken from the back, objects of equal top come in list order, and spaces after the
    // rest: each stretch of equal tops is laid down the other way round, its spaces first.
    // Glyphs printed over each other at one place (a plot mark's fill and its outline) then
    // read in the order drawn, and a space drawn where a word starts ends up after the word.
    const std::span<const std::uint64_t> sorted = SortedKeys(keys.data(), count, scratch.runs, scratch.merged);
    std::uint32_t taken = 0;
    auto isSpace = [&objects](std::uint32_t place) {
        const CEDOCPhrase* phrase = AsPhrase(objects[place].object);
        return phrase && phrase->kind == CEDOCPhrase::TYPE_SPACE;
    };
    for (size_t row = 0; row < sorted.size();) {
        const std::uint64_t top = sorted[row] >> 32;
        size_t end = row + 1;
        while (end < sorted.size() && sorted[end] >> 32 == top)
            ++end;
        for (const bool spaces : {true, false})
            for (size_t k = end; k-- > row;) {
                const auto place = static_cast<std::uint32_t>(sorted[k]);
                if (isSpace(place) != spaces)
                    continue;
                Item& item = pending[taken];
                item = objects[place];
                if (units)
                    sortedUnits[taken] = units[place];
                item.index = taken++;
            }
        row = end;
    }
    memo.Begin(pending.size(), inOrder, inOrder ? extents : nullptr);
    const ListPosition before = lines.GetTailPosition();
    const int linesBefore = lines.GetCount();
    while (!pending.empty()) {
        work.swap(pending);
        pending.clear();
        window.Reset(work.size());
        BHybridLine* current = nullptr;
        auto startLine = [&](const Item& item) {
            current = new BHybridLine(item.object);
            lines.AddTail(current);
            memo.StartLine(current, item);
        };
        // Taken from the back; objects of another angle wait for the next round in their order.
        // The waiting objects are the first `waiting` of `work`.
        const Item* const items = work.data();
        for (size_t waiting = work.size(); waiting > 0;) {
            window.Taking(waiting);
            // Read in place: objects put off go to `pending`, so `work` stays where it is.
            const Item& item = items[--waiting];
            CEDOCObject* object = item.object;
            if (!current) {
                startLine(item);
                continue;
            }
            if (rotatedText && !allLevel && ObjectAngle(object) != current->angle) {
                pending.push_back(item);
                continue;
            }
            bool opens = memo.BottomAbove(0.35f * item.bottom + 0.65f * item.top);
            if (!opens)
                opens = memo.Collides<true>(item);
            if (!opens && window.Update(items, waiting, item.top) && !window.AllBeside(memo)) {
                for (size_t k = waiting; k > window.Front() && !opens;) {
                    const Item& other = items[--k];
                    opens = memo.Collides(other);
                }
            }
            if (opens) {
                startLine(item);
            } else {
                // In order, the line is given its objects when done.
                if (!inOrder) {
                    if (allLevel)
                        current->objects.AddTail(object);
                    else
                        current->AddObject(object);
                }
                memo.Added(item);
            }
        }
        memo.EndLine();
        std::reverse(pending.begin(), pending.end());
    }
    if (sortedUnits) {
        // Every object is level, so one round took them all from the back, each into the line
        // last started: each line holds the next stretch of them.
        size_t next = count;
        leaderUnits->reserve(leaderUnits->size() + static_cast<size_t>(lines.GetCount() - linesBefore));
        for (ListPosition p = before ? before->next : lines.GetHeadPosition(); p;) {
            unsigned found = 0;
            for (int n = LineOf(lines.GetNextValue(p))->objects.GetCount(); n > 0; --n)
                found |= sortedUnits[--next];
            leaderUnits->push_back(static_cast<std::uint8_t>(found));
        }
    }
    return true;
}

struct Widened {
    CEDOCConstruct* object;
    CEDOCRect original;
};

// The baseline-side edge the upright join keys on: the unwidened bottom.
float BaseBelow(const std::vector<Widened>& widened, const CEDOCConstruct* object)
{
    for (const Widened& w : widened)
        if (w.object == object)
            return w.original.bottom;
    return object->bottom;
}

void JoinUpright(const CEDOCObList& phrases, BHybridLineList& lines)
{
    std::vector<Widened> widened;
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        CEDOCPhrase* phrase = AsPhrase(phrases.GetNextValue(p));
        if (!phrase || phrase->angle != 0 || !phrase->font)
            continue;
        widened.push_back({phrase, *phrase});
        phrase->top += phrase->font->extentAbove;
        phrase->bottom -= phrase->font->extentBelow;
    }
    auto restore = [&widened](CEDOCConstruct* object) {
        for (Widened& w : widened)
            if (w.object == object) {
                w.object->CopyFrom(w.original);
                w.object = nullptr;
            }
    };
    CEDOCObList work(10);
    SortBySide(phrases, work, 3);
    BHybridLine* current = nullptr;
    std::vector<BHybridLine*> made;
    float last = -1;
    while (!work.IsEmpty()) {
        CEDOCObject* object = work.RemoveHead();
        CEDOCConstruct* f = AsConstruct(object);
        const float base = BaseBelow(widened, f);
        if (!current || (current->bottom + 1.0f <= f->bottom && last + 0.25f < base) || current->CollidesWith(object)) {
            current = new BHybridLine(object);
            lines.AddHead(current);
            made.push_back(current);
            last = base;
        } else {
            current->AddObject(object);
            current->top = std::max(current->top, f->top);
            last = std::max(last, base);
        }
        restore(f);
        if (!IsVerticalPhrase(object))
            continue;
        // Vertical text: phrases stacked within the line's height continue it.
        for (ListPosition p = work.GetHeadPosition(); p;) {
            ListPosition at = p;
            CEDOCObject* candidate = work.GetNextValue(p);
            const CEDOCConstruct* v = AsConstruct(candidate);
            if (!IsVerticalPhrase(candidate) || !(v->bottom < current->top))
                continue;
            const CEDOCRect column(v->left, v->bottom, v->right, current->bottom);
            bool blocked = false;
            for (ListPosition q = work.GetHeadPosition(); q && !blocked;) {
                const CEDOCObject* other = work.GetNextValue(q);
                const CEDOCConstruct* o = AsConstruct(other);
                blocked = other != candidate && RectIntersects(column, o->left, o->right, o->top, o->bottom);
            }
            if (blocked)
                continue;
            const CEDOCConstruct* highest = nullptr;
            for (ListPosition q = current->objects.GetHeadPosition(); q;) {
                const CEDOCConstruct* o = AsConstruct(current->objects.GetNextValue(q));
                if (RectIntersects(column, o->left, o->right, o->top, o->bottom) && (!highest || o->top > highest->top))
                    highest = o;
            }
            if (highest && !(ProjectionsOverlap(*v, *highest, false, 0.9f) &&
                             highest->bottom - v->top < CharWidthOf(candidate)))
                continue;
            work.RemoveAt(at);
            current->AddObject(candidate);
            current->top = std::max(current->top, v->top);
            p = work.GetHeadPosition();
        }
    }
    for (const Widened& w : widened)
        if (w.object)
            w.object->CopyFrom(w.original);
    // A line's bottom that reaches into the tops of the line below it is moved half-way up.
    BHybridLine* below = nullptr;
    for (ListPosition p = lines.GetTailPosition(); p;) {
        BHybridLine* line = static_cast<BHybridLine*>(lines.GetPrev(p));
        if (std::find(made.begin(), made.end(), line) == made.end())
            continue;
        if (below) {
            bool any = false;
            float highestTop = 0;
            for (ListPosition q = below->objects.GetHeadPosition(); q;) {
                const CEDOCObject* d = below->objects.GetNextValue(q);
                const CEDOCConstruct* dc = AsConstruct(d);
                bool overlaps = false;
                for (ListPosition r = line->objects.GetHeadPosition(); r && !overlaps;)
                    overlaps = ProjectionsOverlap(*dc, *AsConstruct(line->objects.GetNextValue(r)), false, -1.0f);
                if (!overlaps)
                    continue;
                const CEDOCPhrase* phrase = AsPhrase(d);
                const float t = dc->top + (phrase && phrase->font ? phrase->font->extentAbove : 0.0f);
                if (!any || t > highestTop)
                    highestTop = t;
                any = true;
            }
            if (any && line->bottom < highestTop)
                line->bottom = (line->bottom + highestTop) / 2;
        }
        below = line;
    }
}

} // namespace

static bool JoinLevelPhrases(const CEDOCObList& phrases, BHybridLineList& lines, bool rotatedText, bool levelSkewed);

namespace {

// JoinPhrasesIntoLines; with `leaderUnits`, a list joined in one go fills it as JoinDownward
// does, and others leave it empty. With `inOrder`, it is set when the lines' objects are
// in the order SortLinesObjects gives, as a list joined in one go has them; `extents` then
// gets what JoinDownward gives there.
bool JoinPhrases(const CEDOCObList& phrases, BHybridLineList& lines, bool rotatedText, bool uprightMode,
                 std::vector<std::uint8_t>* leaderUnits, LineJoinChoices choices, bool* inOrder = nullptr,
                 std::vector<JoinedExtent>* extents = nullptr)
{
    if (inOrder)
        *inOrder = false;
    if (uprightMode) {
        JoinUpright(phrases, lines);
        return true;
    }
    // Most lists hold level text alone: nothing to join apart, level or turn first.
    if (JoinDownward(phrases, lines, rotatedText, true, leaderUnits, inOrder != nullptr, extents)) {
        if (inOrder)
            *inOrder = true;
        return true;
    }
    // Phrases set at a steep slant are joined apart from the rest, one slant at a time, in the
    // frame where they run level: their boxes overlap along the diagonal and would otherwise
    // each open a line of their own.
    // Most pages have no slanted phrase: then the list is joined as it is, without a copy.
    bool anySlanted = false;
    for (ListPosition p = phrases.GetHeadPosition(); p && !anySlanted && choices.slantedApart;)
        anySlanted = SteepSlant(phrases.GetNextValue(p)) != 0;
    if (!anySlanted)
        return JoinLevelPhrases(phrases, lines, rotatedText, choices.levelSkewed);
    std::vector<std::pair<float, CEDOCObList*>> slanted;
    CEDOCObList level(10);
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        CEDOCObject* object = phrases.GetNextValue(p);
        const float slant = SteepSlant(object);
        if (slant == 0) {
            level.AddTail(object);
            continue;
        }
        auto at = std::find_if(slanted.begin(), slanted.end(), [&](const auto& g) { return g.first == slant; });
        if (at == slanted.end()) {
            slanted.emplace_back(slant, new CEDOCObList(10));
            at = slanted.end() - 1;
        }
        at->second->AddTail(object);
    }
    for (auto& [slant, group] : slanted) {
        std::vector<std::pair<CEDOCConstruct*, CEDOCRect>> kept;
        for (ListPosition p = group->GetHeadPosition(); p;) {
            CEDOCConstruct* object = AsConstruct(group->GetNextValue(p));
            kept.emplace_back(object, *object);
            LevelSlanted(*object, slant);
        }
        JoinDownward(*group, lines, false, false);
        for (const auto& [object, rect] : kept)
            object->CEDOCRect::operator=(rect);
        delete group;
    }
    return JoinLevelPhrases(level, lines, rotatedText, choices.levelSkewed);
}

} // namespace

bool JoinPhrasesIntoLines(const CEDOCObList& phrases, BHybridLineList& lines, bool rotatedText, bool uprightMode,
                          LineJoinChoices choices)
{
    return JoinPhrases(phrases, lines, rotatedText, uprightMode, nullptr, choices);
}

static bool JoinLevelPhrases(const CEDOCObList& phrases, BHybridLineList& lines, bool rotatedText, bool levelSkewed)
{
    // Skewed text is joined in the frame where it runs horizontally; the boxes are put back
    // afterwards.
    const float skew = levelSkewed ? DominantSkew(phrases) : 0;
    std::vector<std::pair<CEDOCConstruct*, CEDOCRect>> saved;
    if (skew != 0)
        for (ListPosition p = phrases.GetHeadPosition(); p;) {
            CEDOCConstruct* object = AsConstruct(phrases.GetNextValue(p));
            saved.emplace_back(object, *object);
            Deskew(*object, skew);
        }
    std::vector<CEDOCConstruct*> swapped;
    if (rotatedText)
        for (ListPosition p = phrases.GetHeadPosition(); p;) {
            CEDOCObject* object = phrases.GetNextValue(p);
            if (IsQuarterTurned(object)) {
                SwapDiagonal(*AsConstruct(object));
                swapped.push_back(AsConstruct(object));
            }
        }
    JoinDownward(phrases, lines, rotatedText, false);
    for (CEDOCConstruct* object : swapped)
        SwapDiagonal(*object);
    for (const auto& [object, rect] : saved)
        object->CEDOCRect::operator=(rect);
    return true;
}

namespace {

// Whether SortObjects sorts the line from its end (see there).
bool SortsInReverse(const BHybridLine& line, bool rotatedText)
{
    const int degrees = static_cast<int>(line.angle);
    return rotatedText && degrees % 180 == 90 && degrees % 360 == 90;
}

} // namespace

void SortLinesObjects(BHybridLineList& lines, bool rotatedText)
{
    for (ListPosition p = lines.GetHeadPosition(); p;)
        static_cast<BHybridLine*>(lines.GetNextValue(p))->SortObjects(rotatedText);
}

int BLineBase::ExtractLeaders(char16_t unit)
{
    float previousRight = -1;
    char16_t previousLast = 0;
    int moved = 0;
    ListPosition p = objects.GetHeadPosition();
    while (p) {
        ListPosition start = p;
        CEDOCObject* s = objects.GetNextValue(p);
        if (!IsRepeatedCharObject(s, unit) || previousLast == 0x2C || previousLast == unit) {
            previousLast = LastCharOf(s);
            if (!IsRepeatedCharObject(s, unit))
                previousRight = AsConstruct(s)->right;
            continue;
        }
        std::vector<ListPosition> run{start};
        int count = AsPhrase(s)->text.GetLength();
        float runRight = AsConstruct(s)->right;
        CEDOCObject* ender = nullptr;
        while (p) {
            CEDOCObject* next = objects.GetAtValue(p);
            if (!IsRepeatedCharObject(next, unit) || !(AsConstruct(next)->left - runRight < 5.0f)) {
                ender = next;
                break;
            }
            run.push_back(p);
            count += AsPhrase(next)->text.GetLength();
            runRight = AsConstruct(next)->right;
            p = p->next;
        }
        if (count > 5 || (count > 1 && previousRight > 0 && AsConstruct(s)->left - previousRight < 5.0f)) {
            for (ListPosition member : run) {
                leaders.AddTail(objects.GetAtValue(member));
                objects.RemoveAt(member);
            }
            moved += count;
        }
        // The object that ended the run is not tried as the start of another.
        if (ender) {
            previousLast = LastCharOf(ender);
            if (!IsRepeatedCharObject(ender, unit))
                previousRight = AsConstruct(ender)->right;
            p = p->next;
        }
    }
    return moved;
}

namespace {

// Which of the leader units some phrase of `objects` is made of alone: a line without one has
// no run of it to give up, and is not walked for it.
unsigned RepeatedLeaderUnits(const CEDOCObList& objects)
{
    unsigned found = 0;
    for (ListPosition p = objects.GetHeadPosition(); p && found != kAllLeaderUnits;)
        if (const CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(p)))
            found |= LeaderUnitsOf(*phrase);
    return found;
}

// ExtractLeadersFromLines; with `known`, a line's leader units are read there, in line order,
// where a join gave them for every line.
void ExtractLeaderRuns(BHybridLineList& lines, int& leaderCount, const std::vector<std::uint8_t>* known)
{
    if (known && known->size() != static_cast<size_t>(lines.GetCount()))
        known = nullptr;
    size_t index = 0;
    for (ListPosition p = lines.GetHeadPosition(); p; ++index) {
        BHybridLine* line = static_cast<BHybridLine*>(lines.GetNextValue(p));
        // Nothing moves unless a leader run is found, so the units are looked for once.
        const unsigned units = known ? (*known)[index] : RepeatedLeaderUnits(line->objects);
        int moved = 0;
        for (size_t unit = 0; unit < std::size(kLeaderUnits) && moved == 0; ++unit)
            if (units & (1u << unit))
                moved = line->ExtractLeaders(kLeaderUnits[unit]);
        leaderCount += moved;
        if (line->objects.IsEmpty()) {
            line->objects.AddTailList(line->leaders);
            line->leaders.RemoveAll();
        }
    }
}

} // namespace

void ExtractLeadersFromLines(BHybridLineList& lines, int& leaderCount)
{
    ExtractLeaderRuns(lines, leaderCount, nullptr);
}

void MergeUnderscoreLines(BHybridLineList& lines)
{
    for (ListPosition p = lines.GetHeadPosition(); p;) {
        ListPosition at = p;
        BHybridLine* line = static_cast<BHybridLine*>(lines.GetNextValue(p));
        if (!line->IsUnderscoreLine())
            continue;
        BHybridLine* target = nullptr;
        for (ListPosition q = at->prev; q && !target; q = q->prev)
            if (!LineAt(lines, q)->IsUnderscoreLine())
                target = LineAt(lines, q);
        if (target) {
            CEDOCObList phrases(10), paths(10), images(10), fields(10);
            line->TakeObjectsByType(phrases, paths, images, fields);
            for (CEDOCObList* list : {&phrases, &paths, &images, &fields})
                for (ListPosition q = list->GetHeadPosition(); q;)
                    target->AddObject(list->GetNextValue(q));
            target->SortAndMeasure();
            target->leaders.AddTailList(line->leaders);
        }
        lines.RemoveAt(at);
        delete line;
    }
}

namespace {

float VerticalOverlap(const BLineBase& a, const BLineBase& b)
{
    return std::min(a.top, b.top) - std::max(a.bottom, b.bottom);
}

bool HasVerticalPartner(const CEDOCObject* upper, const BLineBase& lower)
{
    const CEDOCConstruct* f = AsConstruct(upper);
    for (ListPosition p = lower.objects.GetHeadPosition(); p;) {
        const CEDOCObject* candidate = lower.objects.GetNextValue(p);
        const CEDOCConstruct* l = AsConstruct(candidate);
        if (IsVerticalPhrase(candidate) && ProjectionsOverlap(*f, *l, false, 0.9f) &&
            f->bottom - l->top < CharWidthOf(upper))
            return true;
    }
    return false;
}

} // namespace

bool ShouldMergeLines(const BHybridLine& newLine, const BHybridLine& earlier, const BHybridLine* next, bool downward,
                      bool uprightMode)
{
    const BHybridLine& upper = downward ? earlier : newLine;
    const BHybridLine& lower = downward ? newLine : earlier;
    // Vertical text: every upper phrase continues in the lower line.
    if (upper.objects.IsEmpty())
        return true;
    bool allPartnered = !lower.objects.IsEmpty();
    for (ListPosition p = upper.objects.GetHeadPosition(); p && allPartnered;) {
        const CEDOCObject* f = upper.objects.GetNextValue(p);
        allPartnered = IsVerticalPhrase(f) && HasVerticalPartner(f, lower);
    }
    if (allPartnered)
        return true;
    if (upper.angle != lower.angle)
        return false;
    const float smallerHeight = std::min(upper.GetHeight(), lower.GetHeight());
    const bool skip = uprightMode && std::fabs(upper.bottom - lower.bottom) > 0.5f * smallerHeight;
    const float v = lower.top - upper.bottom;
    if (!skip) {
        const bool sideBySide = newLine.GetLastObjectRight() <= earlier.GetFirstObjectLeft() ||
                                newLine.GetFirstObjectLeft() >= earlier.GetLastObjectRight();
        if (sideBySide && downward) {
            float t = 0;
            if (next && newLine.GetLastObjectRight() > next->GetFirstObjectLeft() &&
                newLine.GetFirstObjectLeft() < next->GetLastObjectRight())
                t = next->top - newLine.bottom;
            if (v > 0.25f * newLine.GetHeight() && (!next || v >= t || next->angle != newLine.angle))
                return true;
        }
        // Lines that share most of their height merge unless their objects clash side by
        // side. Every clash adds a positive width, so the sum is settled once it reaches 0.1.
        if (v > 0.75f * smallerHeight) {
            float clash = 0;
            for (ListPosition p = earlier.objects.GetHeadPosition(); p && clash < 0.1f;) {
                const CEDOCConstruct* d = AsConstruct(earlier.objects.GetNextValue(p));
                for (ListPosition q = newLine.objects.GetHeadPosition(); q && clash < 0.1f;) {
                    const CEDOCConstruct* e = AsConstruct(newLine.objects.GetNextValue(q));
                    if (ProjectionsOverlap(*d, *e, false, -1.0f) && !ProjectionsOverlap(*d, *e, true, 1.0f))
                        clash += std::min(d->right, e->right) - std::max(d->left, e->left);
                }
            }
            if (clash < 0.1f)
                return true;
        }
    }
    // Lines that do not interlock never merge, whatever the next line does: it is not asked.
    if (!LinesInterlock(upper, lower))
        return false;
    if (next) {
        const bool nextInterlocks = downward ? LinesInterlock(newLine, *next) : LinesInterlock(*next, newLine);
        if (nextInterlocks && VerticalOverlap(newLine, *next) > VerticalOverlap(newLine, earlier))
            return false;
    }
    return true;
}

namespace {

bool ScriptBeside(const CEDOCPhrase* script, const CEDOCConstruct* other, int side, float ratio, bool raisedToo);

// `s` is the script as a phrase, null when it is none.
bool ScriptEitherSide(const CEDOCPhrase* s, const CEDOCConstruct* o, float ratio)
{
    // Either side needs the script's baseline within the other's height: most pairs of two
    // lines fail that, and are refused here without the side tests.
    if (!s || !o || !(o->bottom + 0.1f * (o->top - o->bottom) < s->bottom && s->bottom < o->top))
        return false;
    // A footnote mark raised when the page's lines were built is still one when a segment's
    // lines are built again: else it leaves its line for one of its own.
    return ScriptBeside(s, o, 0, ratio, true) || ScriptBeside(s, o, 1, ratio, true);
}

bool ScriptEitherSide(const CEDOCObject* script, const CEDOCObject* other, float ratio)
{
    return ScriptEitherSide(AsPhrase(script), AsConstruct(other), ratio);
}

} // namespace

namespace {

// Whether every phrase of the upper line has its baseline at or above the top of every phrase
// of the lower line; false when an edge is no number.
bool PhrasesAllAbove(const BHybridLine& upper, const BHybridLine& lower)
{
    float lowest = std::numeric_limits<float>::infinity();
    for (ListPosition p = upper.objects.GetHeadPosition(); p;)
        if (const CEDOCPhrase* phrase = AsPhrase(upper.objects.GetNextValue(p))) {
            if (std::isnan(phrase->bottom))
                return false;
            lowest = std::min(lowest, phrase->bottom);
        }
    for (ListPosition p = lower.objects.GetHeadPosition(); p;)
        if (const CEDOCPhrase* phrase = AsPhrase(lower.objects.GetNextValue(p)))
            if (!(phrase->top <= lowest))
                return false;
    return true;
}

} // namespace

bool LinesInterlock(const BHybridLine& upper, const BHybridLine& lower)
{
    // A script stands within the height of the phrase it follows: with the upper line's
    // phrases all above the lower line's, neither line has one beside the other, and the lower
    // line's first object, near nothing before it, settles the answer.
    if (!lower.objects.IsEmpty() && PhrasesAllAbove(upper, lower))
        return false;
    // First pass: scripts of the upper line standing beside phrases of the lower one.
    bool failed = false;
    bool anyPartner = false;
    bool hasPrevious = false;
    float previousRight = 0;
    // Kept over the pairs, and on the stack while they are short: most lines are tested many
    // times, with a few objects each.
    std::byte room[64 * sizeof(const CEDOCObject*)];
    std::pmr::monotonic_buffer_resource arena(room, sizeof(room));
    std::pmr::vector<const CEDOCObject*> partners(&arena);
    std::pmr::vector<const CEDOCObject*> clashes(&arena);
    for (ListPosition p = upper.objects.GetHeadPosition(); p && !failed;) {
        const CEDOCObject* a = upper.objects.GetNextValue(p);
        const CEDOCConstruct* ac = AsConstruct(a);
        // The types are virtual calls: each asked once per pair at most.
        const CEDOCPhrase* ap = AsPhrase(a);
        const bool near = hasPrevious && ap && ac->left - previousRight < CharWidth(*ap);
        partners.clear();
        clashes.clear();
        for (ListPosition q = lower.objects.GetHeadPosition(); q;) {
            const CEDOCObject* e = lower.objects.GetNextValue(q);
            const CEDOCConstruct* ec = AsConstruct(e);
            if (ap && AsPhrase(e) && ScriptEitherSide(ap, ec, 2.0f))
                partners.push_back(e);
            else if (ProjectionsOverlap(*ec, *ac, false, -1.0f) &&
                     (ProjectionsOverlap(*ec, *ac, false, 0.15f) || !ProjectionsOverlap(*ec, *ac, true, 0.75f)))
                clashes.push_back(e);
        }
        const bool hadClashes = !clashes.empty();
        std::erase_if(clashes, [&partners](const CEDOCObject* c) {
            const CEDOCPhrase* cp = AsPhrase(c);
            for (const CEDOCObject* k : partners) {
                const CEDOCPhrase* kp = AsPhrase(k);
                if (kp && cp && kp->size > cp->size && ScriptEitherSide(k, c, 2.0f))
                    return true;
            }
            return false;
        });
        if (hadClashes && ((!near && partners.empty()) || !clashes.empty()))
            failed = true;
        anyPartner = anyPartner || !partners.empty();
        hasPrevious = true;
        previousRight = ac->right;
    }
    if (!failed && anyPartner)
        return true;
    // Second pass: scripts of the upper line standing beside the lower line's phrases.
    hasPrevious = false;
    for (ListPosition p = lower.objects.GetHeadPosition(); p;) {
        const CEDOCObject* a = lower.objects.GetNextValue(p);
        const CEDOCConstruct* ac = AsConstruct(a);
        const CEDOCPhrase* ap = AsPhrase(a);
        const bool near = hasPrevious && ap && ac->left - previousRight < CharWidth(*ap);
        partners.clear();
        clashes.clear();
        for (ListPosition q = upper.objects.GetHeadPosition(); q;) {
            const CEDOCObject* e = upper.objects.GetNextValue(q);
            const CEDOCPhrase* ep = ap ? AsPhrase(e) : nullptr;
            if (ep && ScriptEitherSide(ep, ac, 2.0f))
                partners.push_back(e);
            else if (ProjectionsOverlap(*AsConstruct(e), *ac, false, -1.0f))
                clashes.push_back(e);
        }
        std::erase_if(clashes, [&partners](const CEDOCObject* c) {
            for (const CEDOCObject* k : partners)
                if (AsPhrase(c) && ScriptEitherSide(c, k, 2.0f))
                    return true;
            return false;
        });
        if ((!near && partners.empty()) || !clashes.empty())
            return false;
        hasPrevious = true;
        previousRight = ac->right;
    }
    return true;
}

namespace {

// IsScriptOf; with `raisedToo`, a phrase already taken for a raised script is tested as well.
bool ScriptBeside(const CEDOCPhrase* script, const CEDOCConstruct* other, int side, float ratio, bool raisedToo)
{
    if (!script || !other)
        return false;
    constexpr int kVerticalOrEastAsian = CEDOCPhrase::kVerticalWriting | CEDOCPhrase::kEastAsian;
    const CEDOCPhrase* otherPhrase = AsPhrase(other);
    const int otherFlags = otherPhrase ? otherPhrase->flags : 0;
    if ((script->flags & kVerticalOrEastAsian) || (otherFlags & kVerticalOrEastAsian))
        return false;
    if (script->angle != 0 || ObjectAngle(other) != 0)
        return false;
    const int refused = raisedToo ? 0x1 : 0x1 | CEDOCPhrase::kRaisedScript;
    if (script->kind != CEDOCPhrase::TYPE_TEXT || (script->flags & refused) ||
        (otherFlags & 0x1))
        return false;
    float gap;
    if (side == 0) {
        if (!(script->left > other->left))
            return false;
        gap = script->left - other->right;
    } else if (side == 1) {
        if (!(other->left > script->left))
            return false;
        gap = other->left - script->right;
    } else {
        return false;
    }
    // The height test first: it rules out most pairs without reading the fonts.
    const float otherHeight = other->top - other->bottom;
    if (!(other->bottom + 0.1f * otherHeight < script->bottom && script->bottom < other->top))
        return false;
    const float m = std::max(CharWidth(*script), CharWidthOf(other));
    // A script may tuck under its neighbour as far as a kern sets it: TeX's logos set their
    // lowered E a sixth of an em under the T, more than half of a narrow face's average letter.
    const float tuck = std::max(0.5f * m, 0.2f * script->size);
    return -tuck < gap && gap < ratio * m;
}

} // namespace

bool IsScriptOf(const CEDOCPhrase* script, const CEDOCConstruct* other, int side, float ratio)
{
    return ScriptBeside(script, other, side, ratio, false);
}

namespace {

// MergeLines; with `grown`, each line another is merged into is noted there.
void MergeLinesNoting(BHybridLineList& input, BHybridLineList& output, bool rotatedText, bool uprightMode,
                      bool downward, std::vector<const BHybridLine*>* grown)
{
    while (!input.IsEmpty()) {
        auto* line = static_cast<BHybridLine*>(uprightMode ? input.RemoveTail() : input.RemoveHead());
        const BHybridLine* next =
            input.IsEmpty() ? nullptr : static_cast<BHybridLine*>(uprightMode ? input.GetTail() : input.GetHead());
        if (output.IsEmpty()) {
            if (uprightMode)
                output.AddHead(line);
            else
                output.AddTail(line);
            continue;
        }
        auto* earlier = static_cast<BHybridLine*>(uprightMode ? output.GetHead() : output.GetTail());
        if (ShouldMergeLines(*line, *earlier, next, downward, uprightMode)) {
            for (ListPosition p = line->objects.GetHeadPosition(); p;)
                earlier->AddObject(line->objects.GetNextValue(p));
            earlier->SortObjects(rotatedText);
            earlier->leaders.AddTailList(line->leaders);
            earlier->bottom = std::min(earlier->bottom, line->bottom);
            earlier->top = std::max(earlier->top, line->top);
            delete line;
            if (grown)
                grown->push_back(earlier);
        } else if (uprightMode) {
            output.AddHead(line);
        } else {
            output.AddTail(line);
        }
    }
}

} // namespace

void MergeLines(BHybridLineList& input, BHybridLineList& output, bool rotatedText, bool uprightMode, bool downward)
{
    MergeLinesNoting(input, output, rotatedText, uprightMode, downward, nullptr);
}

namespace {

// BuildHybridLines, with `measure` off leaving the lines' extents as the join and the merge
// left them.
int MakeLines(const CEDOCObList& phrases, BHybridLineList& lines, bool uprightMode, bool extractLeaders,
              int* leaderCount, bool fixScriptSizes, bool mergeUnderscores, bool rotatedText, bool measure,
              LineJoinChoices choices)
{
    if (leaderCount)
        *leaderCount = 0;
    BHybridLineList work(true);
    // Sorting the lines' objects keeps each line's objects, whose leader units the join takes.
    std::vector<std::uint8_t> leaderUnits;
    bool inOrder = false;
    std::vector<JoinedExtent> extents;
    JoinPhrases(phrases, work, rotatedText, uprightMode, extractLeaders ? &leaderUnits : nullptr, choices, &inOrder,
                measure && !mergeUnderscores ? &extents : nullptr);
    if (work.IsEmpty())
        return 0;
    if (!inOrder)
        SortLinesObjects(work, rotatedText);
    // The extents the join found, by line, for the lines that nothing changes before they are
    // measured: they are then not read again. Leader runs and merges change lines.
    std::vector<std::pair<const BHybridLine*, JoinedExtent>> joined;
    if (extents.size() == static_cast<size_t>(work.GetCount()) &&
        (!extractLeaders || leaderUnits.size() == extents.size())) {
        joined.reserve(extents.size());
        size_t index = 0;
        for (ListPosition p = work.GetHeadPosition(); p; ++index) {
            JoinedExtent extent = extents[index];
            extent.known = extent.known && !(extractLeaders && leaderUnits[index] != 0);
            joined.emplace_back(LineOf(work.GetNextValue(p)), extent);
        }
    }
    if (extractLeaders) {
        int count = 0;
        ExtractLeaderRuns(work, count, &leaderUnits);
        // A few dot runs on a page of many lines are text, not the leaders of a contents list.
        if (count > 0 && count < 3 * work.GetCount()) {
            for (ListPosition p = work.GetHeadPosition(); p;) {
                BHybridLine* line = static_cast<BHybridLine*>(work.GetNextValue(p));
                if (line->leaders.IsEmpty())
                    continue;
                line->objects.AddTailList(line->leaders);
                line->leaders.RemoveAll();
                line->SortObjects(rotatedText);
            }
            count = 0;
        }
        if (leaderCount)
            *leaderCount += count;
    }
    if (mergeUnderscores) {
        MergeUnderscoreLines(work);
        SortLinesObjects(work, rotatedText);
    } else {
        // The lines are in order since the first sort, which a second one keeps, except where it
        // runs in reverse: there objects of one place swap at each sort.
        for (ListPosition p = work.GetHeadPosition(); p;) {
            BHybridLine* line = static_cast<BHybridLine*>(work.GetNextValue(p));
            if (SortsInReverse(*line, rotatedText))
                line->SortObjects(rotatedText);
        }
    }
    // The lines there before take part in merging, and are measured again.
    const int before = lines.GetCount();
    std::vector<const BHybridLine*> grown;
    MergeLinesNoting(work, lines, rotatedText, uprightMode, !uprightMode, joined.empty() ? nullptr : &grown);
    // Looked up once per line: a page of many merges would otherwise search them for each.
    std::sort(grown.begin(), grown.end(), std::less<>());
    if (measure || fixScriptSizes) {
        // The lines kept from `work` follow those there before, in the order of `joined`.
        size_t next = 0;
        int place = 0;
        for (ListPosition p = lines.GetHeadPosition(); p; ++place) {
            BHybridLine* line = static_cast<BHybridLine*>(lines.GetNextValue(p));
            const JoinedExtent* extent = nullptr;
            if (place >= before && !joined.empty()) {
                while (next < joined.size() && joined[next].first != line)
                    ++next;
                if (next < joined.size() && joined[next].second.known &&
                    !std::binary_search(grown.begin(), grown.end(), line, std::less<>()))
                    extent = &joined[next].second;
            }
            if (measure) {
                if (extent) {
                    line->top = extent->top;
                    line->bottom = extent->bottom;
                } else {
                    line->SortAndMeasure();
                }
            }
            if (fixScriptSizes)
                line->FixScriptSizes();
        }
    }
    return lines.GetCount();
}

} // namespace

int BuildHybridLines(const CEDOCObList& phrases, BHybridLineList& lines, bool uprightMode, bool extractLeaders,
                     int* leaderCount, bool fixScriptSizes, bool /*unused*/, bool mergeUnderscores, bool rotatedText,
                     LineJoinChoices choices)
{
    return MakeLines(phrases, lines, uprightMode, extractLeaders, leaderCount, fixScriptSizes, mergeUnderscores,
                     rotatedText, true, choices);
}

int GroupIntoLines(const CEDOCObList& phrases, BHybridLineList& lines, bool rotatedText, LineJoinChoices choices)
{
    return MakeLines(phrases, lines, false, false, nullptr, false, false, rotatedText, false, choices);
}

void EvenOutScriptSizes(const CEDOCObList& objects)
{
    ListPosition p = objects.GetHeadPosition();
    if (!p)
        return;
    CEDOCObject* first = objects.GetNextValue(p);
    while (p) {
        CEDOCObject* second = objects.GetNextValue(p);
        CEDOCPhrase* a = AsPhrase(first);
        CEDOCPhrase* b = AsPhrase(second);
        first = second;
        if (!a || !b)
            continue;
        CEDOCPhrase* smaller = a->size <= b->size ? a : b;
        const float larger = std::max(a->size, b->size);
        int flag;
        if (IsScriptOf(a, b, 1, 1.0f))
            flag = smaller == a ? CEDOCPhrase::kRaisedScript : CEDOCPhrase::kLoweredScript;
        else if (IsScriptOf(b, a, 0, 1.0f))
            flag = smaller == b ? CEDOCPhrase::kRaisedScript : CEDOCPhrase::kLoweredScript;
        else
            continue;
        smaller->size = larger;
        smaller->flags |= flag;
        for (ListPosition q = smaller->letters.GetHeadPosition(); q;)
            static_cast<CEDOCLetter*>(smaller->letters.GetNextValue(q))->size = larger;
    }
}

void BHybridLine::FixScriptSizes()
{
    EvenOutScriptSizes(objects);
}

void BHybridLine::MarkScripts()
{
    if (objects.IsEmpty())
        return;
    auto baseline = [](const CEDOCObject* object) {
        const CEDOCPhrase* phrase = AsPhrase(object);
        float value = AsConstruct(object)->bottom;
        if (phrase && phrase->font && phrase->font->extentBelow < 0)
            value -= phrase->font->extentBelow;
        return value;
    };
    // The phrases and their baselines in line order, read in one walk: nothing here moves a
    // box or changes a font, and a turned phrase stops the marking before anything is set.
    struct Mark {
        CEDOCPhrase* phrase;
        float baseline;
    };
    constexpr int kLocal = 48;
    Mark local[kLocal];
    std::vector<Mark> more;
    Mark* marks = local;
    if (objects.GetCount() > kLocal) {
        more.resize(static_cast<size_t>(objects.GetCount()));
        marks = more.data();
    }
    int count = 0;
    float weighted = 0;
    int length = 0;
    float lowest = 0, highest = 0, shortest = 0;
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(p));
        if (!phrase)
            continue;
        if (phrase->angle != 0)
            return;
        const float b = baseline(phrase);
        const float height = phrase->top - phrase->bottom;
        if (count == 0) {
            lowest = highest = b;
            shortest = height;
        } else {
            lowest = std::min(lowest, b);
            highest = std::max(highest, b);
            shortest = std::min(shortest, height);
        }
        marks[count++] = {phrase, b};
        weighted += b * static_cast<float>(phrase->text.GetLength());
        length += phrase->text.GetLength();
    }
    // The first object counts whether it is a phrase or not; the other phrases follow it.
    const bool headIsPhrase = count > 0 && marks[0].phrase == objects.GetHead();
    // With a phrase first the base is one of the baselines (to a few rounding steps, which
    // the bounds keep far below 0.01): when they all lie closer together than a fifth of the
    // shortest phrase, nothing can be marked. Lines are marked again whenever their paragraphs
    // are split, and most have no script at all.
    if (headIsPhrase && lowest > -8192.0f && highest < 8192.0f && highest - lowest + 0.01f < 0.2f * shortest)
        return;
    const float average = length > 0 ? weighted / static_cast<float>(length) : 0.0f;
    float d = (headIsPhrase ? marks[0].baseline : baseline(objects.GetHead())) - average;
    for (int i = headIsPhrase ? 1 : 0; i < count; ++i) {
        const float candidate = marks[i].baseline - average;
        if (std::fabs(candidate) < std::fabs(d))
            d = candidate;
    }
    const float base = average + d;
    for (int i = 0; i < count; ++i) {
        CEDOCPhrase* phrase = marks[i].phrase;
        const float b = marks[i].baseline;
        const float height = phrase->top - phrase->bottom;
        if (b > base + 0.2f * height)
            phrase->flags |= CEDOCPhrase::kRaisedScript;
        else if (b < base - 0.2f * height)
            phrase->flags |= CEDOCPhrase::kLoweredScript;
        else
            continue;
        phrase->scriptOffset = b - base;
    }
}

float CommonAngle(const CEDOCObList& objects)
{
    bool any = false;
    float angle = 0;
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(p));
        if (!phrase)
            continue;
        if (!any) {
            angle = phrase->angle;
            any = true;
        } else if (phrase->angle != angle) {
            return 0;
        }
    }
    return angle;
}

float LeftmostLineStart(const CEDOCObList& lines)
{
    bool any = false;
    float value = -1;
    for (ListPosition p = lines.GetHeadPosition(); p;) {
        const float left = static_cast<const BLineBase*>(lines.GetNextValue(p))->GetFirstObjectLeft();
        if (!any || left < value)
            value = left;
        any = true;
    }
    return value;
}

float RightmostLineEnd(const CEDOCObList& lines)
{
    bool any = false;
    float value = -1;
    for (ListPosition p = lines.GetHeadPosition(); p;) {
        const float right = static_cast<const BLineBase*>(lines.GetNextValue(p))->GetLastObjectRight();
        if (!any || right > value)
            value = right;
        any = true;
    }
    return value;
}

bool UnionLineBounds(const CEDOCObList& lines, CEDOCRect& bounds)
{
    bool any = false;
    for (ListPosition p = lines.GetHeadPosition(); p;) {
        CEDOCRect lineBounds;
        if (!static_cast<const BLineBase*>(lines.GetNextValue(p))->GetBounds(lineBounds))
            continue;
        if (!any)
            bounds = lineBounds;
        else
            bounds.UnionWith(lineBounds);
        any = true;
    }
    return any;
}
