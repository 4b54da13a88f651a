#include "engine/layout/segments/BFontMapper.h"
#include "engine/layout/segments/BZoneDetect.h"
#include "engine/layout/toolbox/LayoutGeometry.h"
#include "engine/layout/toolbox/RectIndex.h"
#include "engine/layout/toolbox/ResultBorders.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

CEDOCConstruct* AsRect(CEDOCObject* object)
{
    return static_cast<CEDOCConstruct*>(object);
}

// The bucket of `value` along a grid of 101 buckets over [low, low + extent]; clamped to the
// grid, since gaps may reach beyond the region.
int Bucket(float value, float low, float extent)
{
    const float position = 100 * (value - low) / extent;
    if (!(position > 0))
        return 0;
    if (position >= 100)
        return 100;
    return static_cast<int>(position);
}

CEDOCConstruct* CopyOf(const CEDOCConstruct& r)
{
    return new CEDOCConstruct(r);
}

// A gap whose neighbours are kept in `borders` takes them into its lists before it is cut.
void GiveLists(CEDOCConstruct& gap, ResultBorders* borders)
{
    if (!borders || gap.id < 0)
        return;
    borders->GiveLists(gap.id, gap);
    gap.id = -1;
}

// A short list of numbers per grid cell, each chained through one array in the order added:
// a grid of many cells costs no allocation per cell.
class CellChains {
public:
    bool Empty() const { return chains_.empty(); }
    void Reset(size_t cells)
    {
        chains_.assign(cells, Chain{});
        links_.clear();
    }
    void Append(size_t cell, int value)
    {
        Chain& chain = chains_[cell];
        const int link = static_cast<int>(links_.size());
        links_.push_back({value, -1});
        (chain.tail < 0 ? chain.head : links_[static_cast<size_t>(chain.tail)].next) = link;
        chain.tail = link;
    }
    // Hands `visit` the cell's numbers in the order added, until it returns false.
    template <class Visit>
    void ForEach(size_t cell, Visit&& visit) const
    {
        for (int link = chains_[cell].head; link >= 0; link = links_[static_cast<size_t>(link)].next)
            if (!visit(links_[static_cast<size_t>(link)].value))
                return;
    }

private:
    struct Link {
        int value;
        int next;
    };
    struct Chain {
        int head = -1;
        int tail = -1;
    };
    std::vector<Chain> chains_;
    std::vector<Link> links_;
};

// The gaps accepted so far, by grid cell over the region. A mixed gap is cut only by accepted
// gaps that cross one of its pieces, and its pieces lie inside it: those gaps meet its box, so
// it reads the few near it instead of every accepted gap, in the order they were accepted.
// The grid is made once there are enough gaps to be worth it.
class AcceptedGaps {
public:
    explicit AcceptedGaps(const CEDOCRect& region) : region_(region) {}

    void Add(CEDOCConstruct* gap)
    {
        gaps_.push_back(gap);
        if (!cells_.Empty())
            Place(static_cast<int>(gaps_.size()) - 1);
        else if (gaps_.size() == kIndexFrom) {
            cells_.Reset(kSide * kSide);
            for (int order = 0; order < static_cast<int>(gaps_.size()); ++order)
                Place(order);
        }
    }

    // The accepted gaps that may meet `box`, newest at the head, as the list of all of them
    // holds them; false when there is no grid yet or `box` has no plain extent, and every
    // gap must be read.
    bool Near(const CEDOCRect& box, CEDOCObList& out)
    {
        int c0, c1, r0, r1;
        if (cells_.Empty() || !RectIndex::IsPlain(box) || !Cells(box, c0, c1, r0, r1))
            return false;
        found_.assign(everywhere_.begin(), everywhere_.end());
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                cells_.ForEach(static_cast<size_t>(r * kSide + c), [&](int order) {
                    const CEDOCConstruct* gap = gaps_[static_cast<size_t>(order)];
                    if (gap->left <= box.right && gap->right >= box.left && gap->bottom <= box.top &&
                        gap->top >= box.bottom)
                        found_.push_back(order);
                    return true;
                });
        std::sort(found_.begin(), found_.end());
        found_.erase(std::unique(found_.begin(), found_.end()), found_.end());
        for (int order : found_)
            out.AddHead(gaps_[static_cast<size_t>(order)]);
        return true;
    }

private:
    static constexpr int kSide = 64;
    static constexpr int kMaxCells = 256;
    // Fewer gaps are read whole: the grid would cost more than it saves.
    static constexpr size_t kIndexFrom = 128;

    void Place(int order)
    {
        const CEDOCConstruct* gap = gaps_[static_cast<size_t>(order)];
        int c0, c1, r0, r1;
        if (!RectIndex::IsPlain(*gap) || !Cells(*gap, c0, c1, r0, r1) || (c1 - c0 + 1) * (r1 - r0 + 1) > kMaxCells) {
            everywhere_.push_back(order);
            return;
        }
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                cells_.Append(static_cast<size_t>(r * kSide + c), order);
    }

    int Cell(float value, float low, float extent) const
    {
        const float q = std::floor((value - low) / extent * kSide);
        return static_cast<int>(std::clamp(q, 0.0f, static_cast<float>(kSide - 1)));
    }
    bool Cells(const CEDOCRect& r, int& c0, int& c1, int& r0, int& r1) const
    {
        const float width = region_.right - region_.left;
        const float height = region_.top - region_.bottom;
        if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height))
            return false;
        c0 = Cell(r.left, region_.left, width);
        c1 = Cell(r.right, region_.left, width);
        r0 = Cell(r.bottom, region_.bottom, height);
        r1 = Cell(r.top, region_.bottom, height);
        return true;
    }

    CEDOCRect region_;
    std::vector<CEDOCConstruct*> gaps_;
    CellChains cells_;
    std::vector<int> everywhere_;
    std::vector<int> found_;
};

// A tall gap with several lines ending exactly at its left and several starting exactly at its
// right is a column gutter, even when justified text in narrow columns spreads its words wider
// than the gutter. Word gaps do not line up like that over several lines.
// The page's phrases are indexed once by their right and left edges, so that each gap reads
// only the phrases near its edges instead of the whole page. Only counts, and the largest size,
// are taken from them: the order they are read in does not matter. The index keeps what the
// test reads of each phrase beside its edge, so that a search reads one array in order.
class GutterTest {
public:
    explicit GutterTest(const BFontMapper& mapper) : mapper_(mapper) {}

    bool IsAlignedGutter(const CEDOCConstruct& gap)
    {
        constexpr int kMinLines = 3;
        const float width = gap.right - gap.left;
        if (!(gap.top - gap.bottom > 2 * width))
            return false;
        Build();
        if (rotated_)
            return false;
        auto inBand = [&](const Facts& phrase) { return !(phrase.middle <= gap.bottom || phrase.middle >= gap.top); };
        auto endsLeft = [&](const Facts& phrase) { return std::fabs(phrase.right - gap.left) <= kEdgeTolerance; };
        int endingLeft = 0;
        int startingRight = 0;
        float largestSize = 0;
        // Only whether enough lines end at the left counts, and without them nothing else does.
        byRight_.ForEachNear(gap.left, [&](const Facts& phrase) {
            if (inBand(phrase) && endsLeft(phrase))
                ++endingLeft;
            return endingLeft < kMinLines;
        });
        if (endingLeft < kMinLines)
            return false;
        byLeft_.ForEachNear(gap.right, [&](const Facts& phrase) {
            if (inBand(phrase) && !endsLeft(phrase) && std::fabs(phrase.left - gap.right) <= kEdgeTolerance) {
                ++startingRight;
                largestSize = std::max(largestSize, phrase.size);
            }
            return true;
        });
        return endingLeft >= kMinLines && startingRight >= kMinLines && width >= 0.5f * largestSize;
    }

private:
    static constexpr float kEdgeTolerance = 0.5f;

    // What the test reads of a phrase; the middle is taken as the test would take it.
    struct Facts {
        Facts() = default;
        explicit Facts(const CEDOCPhrase& phrase)
            : middle((phrase.top + phrase.bottom) / 2), left(phrase.left), right(phrase.right), size(phrase.size)
        {
        }
        float middle;
        float left;
        float right;
        float size;
    };

    // Phrases by one edge, in buckets a power of two points wide: an edge within the tolerance
    // of x, after float rounding, lies within a point of it. An edge that is no finite number
    // is within the tolerance of nothing and is left out.
    class EdgeBuckets {
    public:
        void Reserve(size_t count) { edges_.reserve(count); }
        void Add(float edge, const Facts& phrase)
        {
            if (!std::isfinite(edge))
                return;
            if (std::fabs(edge) > kReach) {
                far_.push_back(phrase);
                return;
            }
            const int point = Point(edge);
            low_ = edges_.empty() ? point : std::min(low_, point);
            high_ = edges_.empty() ? point : std::max(high_, point);
            edges_.push_back({point, phrase});
        }

        void Finish()
        {
            if (edges_.empty())
                return;
            // Buckets of a power of two points, wide enough that there are not many more of
            // them than edges.
            const int64_t limit = 4 * static_cast<int64_t>(edges_.size()) + 1024;
            while ((static_cast<int64_t>(high_ >> shift_) - (low_ >> shift_) + 1) > limit)
                ++shift_;
            base_ = low_ >> shift_;
            count_ = (high_ >> shift_) - base_ + 1;
            start_.assign(static_cast<size_t>(count_) + 1, 0);
            for (const Edge& e : edges_)
                ++start_[static_cast<size_t>(Bucket(e.point)) + 1];
            for (size_t i = 1; i < start_.size(); ++i)
                start_[i] += start_[i - 1];
            // Every slot is written below: they are left unset until then.
            phrases_.reset(new Facts[edges_.size()]);
            phraseCount_ = edges_.size();
            std::vector<int> next(start_.begin(), start_.end() - 1);
            for (const Edge& e : edges_)
                phrases_[static_cast<size_t>(next[static_cast<size_t>(Bucket(e.point))]++)] = e.phrase;
        }

        // Hands `visit` every phrase whose edge may lie within the tolerance of `at`, until
        // it returns false.
        template <class Visit>
        void ForEachNear(float at, Visit&& visit) const
        {
            if (!std::isfinite(at))
                return;
            for (const Facts& phrase : far_)
                if (!visit(phrase))
                    return;
            size_t first = 0, last = phraseCount_;
            if (std::fabs(at) < kReach - 2 && count_ > 0) {
                const int lowBucket = Bucket(Point(static_cast<double>(at) - 1.0));
                const int highBucket = Bucket(Point(static_cast<double>(at) + 1.0));
                if (highBucket < 0 || lowBucket >= count_)
                    return;
                first = static_cast<size_t>(start_[static_cast<size_t>(std::max(lowBucket, 0))]);
                last = static_cast<size_t>(start_[static_cast<size_t>(std::min(highBucket, count_ - 1)) + 1]);
            }
            for (size_t i = first; i < last; ++i)
                if (!visit(phrases_[i]))
                    return;
        }

    private:
        // Edges further out are read by every search.
        static constexpr float kReach = 1.0e6f;

        struct Edge {
            int point;
            Facts phrase;
        };

        // Whole points from far below the reach: rising with `at`, which is all the buckets
        // need of it.
        static int Point(double at) { return static_cast<int>(at + 2097152.0); }

        int Bucket(int point) const { return (point >> shift_) - base_; }

        std::vector<Edge> edges_;
        std::vector<Facts> far_;
        std::unique_ptr<Facts[]> phrases_;
        size_t phraseCount_ = 0;
        std::vector<int> start_;
        int low_ = 0, high_ = 0;
        int shift_ = 0;
        int base_ = 0;
        int count_ = 0;
    };

    void Build()
    {
        if (built_)
            return;
        built_ = true;
        size_t count = 0;
        for (ListPosition a = mapper_.areas.GetHeadPosition(); a;)
            count += static_cast<size_t>(static_cast<const BFontArea*>(mapper_.areas.GetNextValue(a))->phrases.GetCount());
        byRight_.Reserve(count);
        byLeft_.Reserve(count);
        for (ListPosition a = mapper_.areas.GetHeadPosition(); a;) {
            const auto* area = static_cast<const BFontArea*>(mapper_.areas.GetNextValue(a));
            for (ListPosition p = area->phrases.GetHeadPosition(); p;) {
                const auto* phrase = static_cast<const CEDOCPhrase*>(area->phrases.GetNextValue(p));
                rotated_ = rotated_ || phrase->angle != 0;
                const Facts facts(*phrase);
                byRight_.Add(phrase->right, facts);
                byLeft_.Add(phrase->left, facts);
            }
        }
        byRight_.Finish();
        byLeft_.Finish();
    }

    const BFontMapper& mapper_;
    bool built_ = false;
    bool rotated_ = false;
    EdgeBuckets byRight_;
    EdgeBuckets byLeft_;
};

// Whether `separator` could cross a piece of a gap whose box was `bounds`: every piece lies
// inside the gap as it came, so one that crosses no box inside it, along either axis, crosses
// no piece.
inline bool MayCross(const CEDOCRect& b, const CEDOCRect& bounds)
{
    return (b.left < bounds.right && b.right > bounds.left && b.bottom > bounds.bottom && b.top < bounds.top) ||
           (b.bottom < bounds.top && b.top > bounds.bottom && b.left > bounds.left && b.right < bounds.right);
}

// The pieces of a gap being cut, in order; `next` is where a pass puts them.
struct GapPieces {
    std::vector<CEDOCConstruct*> pieces;
    std::vector<CEDOCConstruct*> next;
    std::vector<int> axes; // how the separator being placed crosses each piece
    ResultBorders* borders = nullptr; // where pieces with ids keep their neighbours
};

// Cuts the pieces that `separator` crosses along `direction` (-1: either, fixed by the first
// crossing); each piece is replaced in place by the parts kept of it.
void CutPiecesAt(const CEDOCConstruct* separator, GapPieces& gap, int& direction)
{
    // Most separators cross no piece: those leave the pieces as they are without a pass. A
    // piece is not changed before its turn, so its axis is taken once for both looks.
    auto crosses = [&](int crossing) {
        return !(crossing < 0 || ((direction == 1 || direction == 2) && crossing != direction));
    };
    gap.axes.clear();
    bool any = false;
    for (const CEDOCConstruct* piece : gap.pieces) {
        gap.axes.push_back(GetInnerOverlapAxis(*piece, *separator));
        any = any || crosses(gap.axes.back());
    }
    if (!any)
        return;
    std::vector<CEDOCConstruct*>& result = gap.next;
    result.clear();
    for (size_t at = 0; at < gap.pieces.size(); ++at) {
        CEDOCConstruct* piece = gap.pieces[at];
        const int crossing = gap.axes[at];
        if (!crosses(crossing)) {
            result.push_back(piece);
            continue;
        }
        direction = crossing;
        const int longA = crossing == 1 ? 1 : 0;
        const int longB = crossing == 1 ? 4 : 3;
        auto staysLow = [&](const CEDOCConstruct* o) {
            return crossing == 1 ? o->bottom < separator->top : o->left < separator->right;
        };
        auto goesHigh = [&](const CEDOCConstruct* o) {
            return crossing == 1 ? o->top > separator->bottom : o->right > separator->left;
        };
        // A piece with a record has the sides of the lists longA and longB there.
        const bool apart = gap.borders && piece->id >= 0;
        const int sideA = crossing == 1 ? 1 : 2;
        const int sideB = crossing == 1 ? 0 : 3;
        // A part is kept when it still has neighbours on both long sides: when neither
        // would be, the piece stays as it is, uncut.
        // Whether each list keeps all its neighbours low is taken on the same pass.
        bool lowA = false, lowB = false, highA = false, highB = false;
        bool allLowA = true, allLowB = true;
        auto scan = [&](const auto& objects, bool& low, bool& allLow, bool& high) {
            for (const CEDOCConstruct* o : objects) {
                const bool stays = staysLow(o);
                low |= stays;
                allLow &= stays;
                high |= goesHigh(o);
            }
        };
        if (apart) {
            scan(gap.borders->Side(piece->id, sideA), lowA, allLowA, highA);
            scan(gap.borders->Side(piece->id, sideB), lowB, allLowB, highB);
        } else {
            scan(ListRange(*piece->NeighbourList(longA)), lowA, allLowA, highA);
            scan(ListRange(*piece->NeighbourList(longB)), lowB, allLowB, highB);
        }
        const bool keepLow = lowA && lowB;
        const bool keepHigh = highA && highB;
        if (!keepLow && !keepHigh) {
            result.push_back(piece);
            continue;
        }
        // A part that would not be kept is not made.
        CEDOCConstruct* upper = nullptr;
        if (keepHigh) {
            upper = new CEDOCConstruct();
            upper->CEDOCRect::operator=(*piece);
            if (crossing == 1)
                upper->bottom = separator->bottom;
            else
                upper->left = separator->left;
        }
        if (apart) {
            // Each part's record holds the neighbours its lists would.
            const int id = piece->id;
            if (upper)
                upper->id = gap.borders->Narrow(id, sideA, sideB, goesHigh);
            if (keepLow) {
                if (crossing == 1)
                    piece->top = separator->top;
                else
                    piece->right = separator->right;
                piece->id = gap.borders->Narrow(id, sideA, sideB, staysLow);
                result.push_back(piece);
            } else {
                delete piece;
            }
            if (upper)
                result.push_back(upper);
            continue;
        }
        if (upper) {
            for (int list : {longA, longB}) {
                const CEDOCObList* neighbours = piece->NeighbourList(list);
                for (ListPosition p = neighbours->GetHeadPosition(); p;) {
                    CEDOCObject* object = neighbours->GetNextValue(p);
                    if (goesHigh(AsRect(object)))
                        upper->AddNeighbour(list, object);
                }
            }
        }
        if (keepLow) {
            if (crossing == 1)
                piece->top = separator->top;
            else
                piece->right = separator->right;
            for (int list : {longA, longB}) {
                // The piece keeps, in order, the neighbours that stay low; its list is rebuilt only
                // when one leaves it.
                if (list == longA ? allLowA : allLowB)
                    continue;
                const CEDOCObList* neighbours = piece->NeighbourList(list);
                CEDOCObList staying(10);
                for (ListPosition p = neighbours->GetHeadPosition(); p;) {
                    CEDOCObject* object = neighbours->GetNextValue(p);
                    if (staysLow(AsRect(object)))
                        staying.AddTail(object);
                }
                piece->ClearNeighbours(list);
                piece->AddNeighbours(list, staying);
            }
            for (int list : crossing == 1 ? std::array<int, 2>{0, 3} : std::array<int, 2>{1, 4})
                piece->ClearNeighbours(list);
            result.push_back(piece);
        } else {
            delete piece;
        }
        if (upper)
            result.push_back(upper);
    }
    gap.pieces.swap(gap.next);
}

// The long gaps kept so far, each with a copy of its box and the buckets it covers of a grid
// along one axis, chained by where it starts along the other axis. A gap is cut by those that
// cover its middle's bucket, but only by those that lie inside its extent across the cut (only
// those cross one of its pieces that way), and these start inside that extent: it reads those
// chains, then cuts with what it found, oldest first.
class KeptBuckets {
public:
    static constexpr int kStarts = 32;
    // The chain of gaps with no plain extent, read by every search.
    static constexpr int kEverywhere = kStarts;

    // The start chain of a bucket of the other axis.
    static int Start(int bucket) { return bucket * kStarts / 101; }

    void Add(const CEDOCConstruct* gap, int first, int last, int start)
    {
        int& head = heads_[static_cast<size_t>(start)];
        links_.push_back({*gap, gap, first, last, head});
        head = static_cast<int>(links_.size()) - 1;
        used_ |= std::uint64_t{1} << start;
    }
    // Cuts `gap` (into `result`) by the kept gaps that cover `bucket` and start from chain
    // `low` to `high` or lie everywhere.
    void Split(CEDOCConstruct* gap, int bucket, int low, int high, std::vector<CEDOCConstruct*>& result, int direction,
               ResultBorders* borders)
    {
        if (links_.empty()) {
            result.push_back(gap);
            return;
        }
        const CEDOCRect bounds = *gap;
        found_.clear();
        auto read = [&](int start) {
            for (int link = heads_[static_cast<size_t>(start)]; link >= 0;) {
                const Kept& kept = links_[static_cast<size_t>(link)];
                if (kept.first <= bucket && bucket <= kept.last && MayCross(kept.box, bounds))
                    found_.push_back(link);
                link = kept.next;
            }
        };
        // Few chains hold a gap: only those are read.
        std::uint64_t chains = low <= high ? used_ & (~std::uint64_t{0} >> (63 - high)) & (~std::uint64_t{0} << low) : 0;
        for (; chains; chains &= chains - 1)
            read(std::countr_zero(chains));
        read(kEverywhere);
        // A gap that no kept gap may cross, or that none cut, is its own only piece.
        if (found_.empty()) {
            result.push_back(gap);
            return;
        }
        // Each chain runs newest first; the links were made in the order the gaps were kept.
        std::sort(found_.begin(), found_.end());
        cut_.borders = borders;
        cut_.pieces.assign(1, gap);
        for (int link : found_)
            CutPiecesAt(links_[static_cast<size_t>(link)].gap, cut_, direction);
        if (cut_.pieces.size() == 1)
            result.push_back(cut_.pieces.front());
        else
            result.insert(result.end(), cut_.pieces.begin(), cut_.pieces.end());
    }

private:
    struct Kept {
        CEDOCRect box;
        const CEDOCConstruct* gap;
        int first;
        int last;
        int next;
    };
    std::array<int, kStarts + 1> heads_ = [] {
        std::array<int, kStarts + 1> none;
        none.fill(-1);
        return none;
    }();
    std::vector<Kept> links_;
    std::uint64_t used_ = 0; // the chains that hold a gap, one bit each
    std::vector<int> found_;
    GapPieces cut_;
};

} // namespace

bool BZoneDetect::FilterGaps(CEDOCObList& whiteRects, const CEDOCObList& graphicRegions, const CEDOCRect& region,
                             const BFontMapper& mapper, const CEDOCPage& page, ResultBorders* borders) const
{
    // Gaps are taken from the end of the list; accepted pieces go to the front of it.
    std::vector<CEDOCConstruct*> work;
    work.reserve(static_cast<size_t>(whiteRects.GetCount()));
    for (ListPosition p = whiteRects.GetHeadPosition(); p;)
        work.push_back(AsRect(whiteRects.GetNextValue(p)));
    whiteRects.RemoveAll();
    const float width = region.right - region.left;
    const float height = region.top - region.bottom;
    // A region without extent divides nothing: no grid, every gap is tested against all.
    const bool grids = width > 0 && height > 0;
    KeptBuckets xGrid, yGrid;
    const bool pageFlag = page.scanned != 0;
    GutterTest gutters(mapper);
    AcceptedGaps accepted(region);
    std::vector<CEDOCConstruct*> pieces;
    while (!work.empty()) {
        CEDOCConstruct* gap = work.back();
        work.pop_back();
        const float gh = gap->top - gap->bottom;
        const float gw = gap->right - gap->left;
        int kind = 3; // mixed
        if (gap->top == region.top || gap->bottom == region.bottom || gh > 2 * gw)
            kind = 1;
        else if (gap->right == region.right || gap->left == region.left || gw > 2 * gh)
            kind = 2;
        pieces.clear();
        if (pageFlag && kind == 1 && gh == height) {
            pieces.push_back(gap);
        } else if (kind == 1 && grids) {
            xGrid.Split(gap, Bucket((gap->left + gap->right) / 2, region.left, width),
                        KeptBuckets::Start(Bucket(gap->bottom, region.bottom, height)),
                        KeptBuckets::Start(Bucket(gap->top, region.bottom, height)), pieces, 1, borders);
        } else if (kind == 2 && grids) {
            yGrid.Split(gap, Bucket((gap->bottom + gap->top) / 2, region.bottom, height),
                        KeptBuckets::Start(Bucket(gap->left, region.left, width)),
                        KeptBuckets::Start(Bucket(gap->right, region.left, width)), pieces, 2, borders);
        } else {
            CEDOCObList near(10), split(10);
            GiveLists(*gap, borders);
            SplitGapAtCrossings(gap, accepted.Near(*gap, near) ? near : whiteRects, split, -1);
            for (ListPosition p = split.GetHeadPosition(); p;)
                pieces.push_back(AsRect(split.GetNextValue(p)));
        }
        for (CEDOCConstruct* piece : pieces) {
            bool accept = false;
            bool inRegion = false;
            for (ListPosition p = graphicRegions.GetHeadPosition(); p && !inRegion;) {
                CEDOCRect meet;
                meet.SetIntersection(*piece, *AsRect(graphicRegions.GetNextValue(p)));
                inRegion = meet.left == piece->left && meet.top == piece->top && meet.right == piece->right &&
                           meet.bottom == piece->bottom;
            }
            const float ph = piece->top - piece->bottom;
            if (inRegion) {
                accept = true;
            } else {
                // A piece within a line gap is turned away, then one as tall as the page kept,
                // then one within a word gap turned away unless it is a gutter. The tests read
                // nothing they change, so the word test goes first where it decides: most
                // pieces lie between two words, and then the line test need not be taken.
                const bool wholeHeight = pageFlag && ph >= height;
                const int id = borders ? piece->id : -1;
                const auto wordGap = [&] {
                    return id < 0 ? mapper.IsWithinWordGap(piece)
                                  : mapper.IsWithinWordGap(*piece, borders->Side(id, 0), borders->Side(id, 1));
                };
                const auto lineGap = [&] {
                    return id < 0 ? mapper.IsWithinLineGap(piece)
                                  : mapper.IsWithinLineGap(*piece, borders->Side(id, 3), borders->Side(id, 2));
                };
                if (!wholeHeight && wordGap() && !(additions.alignedGutters && gutters.IsAlignedGutter(*piece)))
                    accept = false;
                else
                    accept = !(ph <= 0.1f * height && lineGap());
            }
            if (!accept) {
                delete piece;
                continue;
            }
            whiteRects.AddHead(piece);
            accepted.Add(piece);
            if (grids && (piece->right == region.right || piece->left == region.left || ph >= 0.5f * height)) {
                // A piece with no plain extent (turned round, or not a number) is read by every
                // search: where it starts says nothing of where it lies.
                const bool plain = piece->left <= piece->right && piece->bottom <= piece->top;
                xGrid.Add(piece, Bucket(piece->left, region.left, width), Bucket(piece->right, region.left, width),
                          plain ? KeptBuckets::Start(Bucket(piece->bottom, region.bottom, height))
                                : KeptBuckets::kEverywhere);
                yGrid.Add(piece, Bucket(piece->bottom, region.bottom, height), Bucket(piece->top, region.bottom, height),
                          plain ? KeptBuckets::Start(Bucket(piece->left, region.left, width))
                                : KeptBuckets::kEverywhere);
            }
        }
    }
    return true;
}

bool BZoneDetect::SplitGapAtCrossings(CEDOCConstruct* gap, const CEDOCObList& separators, CEDOCObList& result,
                                      int direction) const
{
    // The pieces already in `result` are cut as well.
    GapPieces cut;
    while (!result.IsEmpty())
        cut.pieces.push_back(AsRect(result.RemoveHead()));
    cut.pieces.push_back(gap);
    const CEDOCRect bounds = *gap;
    for (ListPosition s = separators.GetTailPosition(); s;) {
        const CEDOCConstruct* separator = AsRect(separators.GetPrev(s));
        if (MayCross(*separator, bounds))
            CutPiecesAt(separator, cut, direction);
    }
    for (CEDOCConstruct* piece : cut.pieces)
        result.AddTail(piece);
    return true;
}

namespace {

// The boxes of the pieces of r outside x, which overlaps it, into `cuts`; r's box is left as
// the part inside x. Each piece is r as it stands when cut, with one side moved.
int CutBoxes(CEDOCRect& r, const CEDOCRect& x, CEDOCRect (&cuts)[4])
{
    int count = 0;
    if (x.left > r.left && x.left < r.right) {
        cuts[count] = r;
        cuts[count++].right = x.left;
        r.left = x.left;
    }
    if (x.right > r.left && x.right < r.right) {
        cuts[count] = r;
        cuts[count++].left = x.right;
        r.right = x.right;
    }
    if (x.bottom > r.bottom && x.bottom < r.top) {
        cuts[count] = r;
        cuts[count++].top = x.bottom;
        r.bottom = x.bottom;
    }
    if (x.top > r.bottom && x.top < r.top) {
        cuts[count] = r;
        cuts[count++].bottom = x.top;
        r.top = x.top;
    }
    return count;
}

// As CutOutside for an r known to overlap x, with the pieces into `pieces` and r itself, its
// box moved, as the last of them: it would be copied and deleted otherwise. r is deleted when
// nothing is left of it.
int CutOverlapping(CEDOCConstruct* r, const CEDOCConstruct& x, CEDOCConstruct* (&pieces)[4])
{
    CEDOCRect cuts[4];
    const int count = CutBoxes(*r, x, cuts);
    if (count == 0) {
        delete r;
        return 0;
    }
    for (int i = 0; i + 1 < count; ++i) {
        pieces[i] = CopyOf(*r);
        pieces[i]->CEDOCRect::operator=(cuts[i]);
    }
    r->CEDOCRect::operator=(cuts[count - 1]);
    pieces[count - 1] = r;
    return count;
}

} // namespace

bool BZoneDetect::CutOutside(CEDOCConstruct* r, const CEDOCConstruct& x, CEDOCObList& pieces) const
{
    if (!r->OverlapsMoreThan(x, 0))
        return false;
    CEDOCRect cuts[4];
    const int count = CutBoxes(*r, x, cuts);
    for (int i = 0; i < count; ++i) {
        CEDOCConstruct* piece;
        if (i + 1 < count) {
            piece = CopyOf(*r);
        } else {
            // The last piece takes r's neighbour lists instead of a copy of them.
            CEDOCNode held;
            held.TakeNeighbours(*r);
            piece = CopyOf(*r);
            piece->TakeNeighbours(held);
        }
        piece->CEDOCRect::operator=(cuts[i]);
        pieces.AddTail(piece);
    }
    delete r;
    return true;
}

namespace {

// The tiles placed so far, by their place in the list, in a grid of 32-point cells: a
// separator tries only the tiles near it. Tiles with a coordinate that is no small finite
// number, or spanning many cells, are tried by every search.
class TileIndex {
public:
    // Cells inside the box of `rects` are kept in a table instead of a hash map, when the box
    // is small enough: every tile placed later lies inside a separator or tile named here.
    void CoverBox(const std::vector<const CEDOCRect*>& rects)
    {
        bool any = false;
        int64_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;
        for (const CEDOCRect* rect : rects) {
            int64_t a0, a1, b0, b1;
            if (!Cells(*rect, a0, a1, b0, b1))
                continue;
            c0 = any ? std::min(c0, a0) : a0;
            c1 = any ? std::max(c1, a1) : a1;
            r0 = any ? std::min(r0, b0) : b0;
            r1 = any ? std::max(r1, b1) : b1;
            any = true;
        }
        if (!any || (c1 - c0 + 1) * (r1 - r0 + 1) > kMaxTableCells)
            return;
        tableC0_ = c0;
        tableR0_ = r0;
        tableColumns_ = c1 - c0 + 1;
        tableRows_ = r1 - r0 + 1;
        table_.Reset(static_cast<size_t>(tableColumns_ * tableRows_));
    }

    int Count() const { return static_cast<int>(tiles_.size()); }
    const CEDOCConstruct* At(int index) const { return tiles_[static_cast<size_t>(index)]; }

    void Add(const CEDOCConstruct* tile)
    {
        const int index = Count();
        tiles_.push_back(tile);
        int64_t c0, c1, r0, r1;
        if (!Cells(*tile, c0, c1, r0, r1) || (c1 - c0 + 1) * (r1 - r0 + 1) > kMaxCells) {
            everywhere_.push_back(index);
            return;
        }
        if (InTable(c0, c1, r0, r1)) {
            for (int64_t r = r0; r <= r1; ++r)
                for (int64_t cell = RowStart(r) + c0; cell <= RowStart(r) + c1; ++cell)
                    table_.Append(static_cast<size_t>(cell), index);
            return;
        }
        for (int64_t c = c0; c <= c1; ++c)
            for (int64_t r = r0; r <= r1; ++r) {
                if (const int64_t cell = TableCell(c, r); cell >= 0)
                    table_.Append(static_cast<size_t>(cell), index);
                else
                    cells_[Key(c, r)].push_back(index);
            }
    }

    // The first tile from `from` on, in list order, that `accepts` takes; -1 for none. Each
    // cell's list is in list order, so its first accepted tile is its earliest: the answer is
    // the earliest of those, and a list is left once it passes the best found so far.
    template <class Accepts>
    int First(const CEDOCRect& rect, int from, Accepts accepts) const
    {
        int64_t c0, c1, r0, r1;
        if (!Cells(rect, c0, c1, r0, r1) || (c1 - c0 + 1) * (r1 - r0 + 1) > 4 * kMaxCells) {
            for (int i = from; i < Count(); ++i)
                if (accepts(*At(i)))
                    return i;
            return -1;
        }
        int best = Count();
        auto look = [&](const std::vector<int>& indexes) {
            for (auto it = std::lower_bound(indexes.begin(), indexes.end(), from); it != indexes.end() && *it < best;
                 ++it)
                if (accepts(*At(*it))) {
                    best = *it;
                    return;
                }
        };
        look(everywhere_);
        auto lookCell = [&](int64_t cell) {
            table_.ForEach(static_cast<size_t>(cell), [&](int index) {
                if (index >= best)
                    return false;
                if (index >= from && accepts(*At(index))) {
                    best = index;
                    return false;
                }
                return true;
            });
        };
        // The cells are read in any order: the earliest accepted tile of all is the answer.
        if (InTable(c0, c1, r0, r1)) {
            for (int64_t r = r0; r <= r1; ++r)
                for (int64_t cell = RowStart(r) + c0; cell <= RowStart(r) + c1; ++cell)
                    lookCell(cell);
            return best < Count() ? best : -1;
        }
        for (int64_t c = c0; c <= c1; ++c)
            for (int64_t r = r0; r <= r1; ++r) {
                if (const int64_t cell = TableCell(c, r); cell >= 0) {
                    lookCell(cell);
                    continue;
                }
                const auto found = cells_.find(Key(c, r));
                if (found != cells_.end())
                    look(found->second);
            }
        return best < Count() ? best : -1;
    }

private:
    static constexpr int64_t kMaxCells = 256;
    static constexpr float kCell = 32.0f;
    static constexpr float kReach = 1.0e6f;

    static constexpr int64_t kMaxTableCells = 1 << 16;

    static int64_t Key(int64_t c, int64_t r) { return c * 1000003 + r; }

    // Whether the table holds every cell of the range, whose cells are then found from their
    // row's start without a test each.
    bool InTable(int64_t c0, int64_t c1, int64_t r0, int64_t r1) const
    {
        return c0 >= tableC0_ && c1 < tableC0_ + tableColumns_ && r0 >= tableR0_ && r1 < tableR0_ + tableRows_;
    }
    // The table's cell for (0, r) in row r of the table, as TableCell numbers them.
    int64_t RowStart(int64_t r) const { return (r - tableR0_) * tableColumns_ - tableC0_; }

    // The table's cell for (c, r), whose tiles are in list order; -1 outside the table, whose
    // cells are in the map.
    int64_t TableCell(int64_t c, int64_t r) const
    {
        const int64_t x = c - tableC0_, y = r - tableR0_;
        if (x < 0 || x >= tableColumns_ || y < 0 || y >= tableRows_)
            return -1;
        return y * tableColumns_ + x;
    }

    static bool Cells(const CEDOCRect& r, int64_t& c0, int64_t& c1, int64_t& r0, int64_t& r1)
    {
        for (float v : {r.left, r.right, r.top, r.bottom})
            if (!(std::fabs(v) <= kReach))
                return false;
        if (r.left > r.right || r.bottom > r.top)
            return false;
        c0 = static_cast<int64_t>(std::floor(r.left / kCell));
        c1 = static_cast<int64_t>(std::floor(r.right / kCell));
        r0 = static_cast<int64_t>(std::floor(r.bottom / kCell));
        r1 = static_cast<int64_t>(std::floor(r.top / kCell));
        return true;
    }

    std::vector<const CEDOCConstruct*> tiles_;
    std::unordered_map<int64_t, std::vector<int>> cells_;
    CellChains table_;
    int64_t tableC0_ = 0, tableR0_ = 0, tableColumns_ = 0, tableRows_ = 0;
    std::vector<int> everywhere_;
};

// Places one separator from the tile numbered `from` on (-1: past the last tile), with the
// tiles it could cut found in the index: only overlapping tiles cut, and the rest are passed
// over unchanged. A work list keeps this iterative however many tiles a separator crosses.
// A separator or a piece of one waiting to be placed.
struct PlaceWork {
    CEDOCConstruct* rect;
    int from; // -1: placed as it is
};

// `work` is scratch, empty before and after: a page places its separators one by one.
void PlaceIndexed(TileIndex& index, CEDOCObList& tiles, int from, CEDOCConstruct* separator,
                  std::vector<PlaceWork>& work)
{
    using Work = PlaceWork;
    work.push_back({separator, from});
    while (!work.empty()) {
        Work item = work.back();
        work.pop_back();
        // The first tile the separator overlaps cuts it (CutOutside cuts exactly those). Boxes
        // that do not overlap inside both extents share no area, whatever their coordinates.
        const CEDOCConstruct& r = *item.rect;
        const int i = item.from < 0 ? -1 : index.First(r, item.from, [&](const CEDOCConstruct& tile) {
            return tile.left < r.right && tile.right > r.left && tile.bottom < r.top && tile.top > r.bottom &&
                   r.OverlapsMoreThan(tile, 0) != 0;
        });
        if (i < 0) {
            item.rect->id = tiles.GetCount();
            tiles.AddTail(item.rect);
            index.Add(item.rect);
            continue;
        }
        CEDOCConstruct* pieces[4];
        const int count = CutOverlapping(item.rect, *index.At(i), pieces);
        // Pieces go on from the tile after this one, when there was one, the first piece first.
        const int next = i + 1 < index.Count() ? i + 1 : -1;
        for (int k = count - 1; k >= 0; --k)
            work.push_back({pieces[k], next});
    }
}

} // namespace

bool BZoneDetect::TileSeparators(CEDOCObList& separators, CEDOCObList& tiles) const
{
    TileIndex index;
    std::vector<const CEDOCRect*> all;
    for (const CEDOCObList* list : {&tiles, &separators})
        for (ListPosition p = list->GetHeadPosition(); p;)
            all.push_back(AsRect(list->GetNextValue(p)));
    index.CoverBox(all);
    for (ListPosition p = tiles.GetHeadPosition(); p;)
        index.Add(AsRect(tiles.GetNextValue(p)));
    std::vector<PlaceWork> work;
    while (!separators.IsEmpty())
        PlaceIndexed(index, tiles, index.Count() > 0 ? 0 : -1, AsRect(separators.RemoveTail()), work);
    return true;
}

bool BZoneDetect::PlaceSeparator(CEDOCObList& tiles, ListPosition start, CEDOCConstruct* separator) const
{
    TileIndex index;
    int from = -1;
    for (ListPosition p = tiles.GetHeadPosition(); p;) {
        if (p == start)
            from = index.Count();
        index.Add(AsRect(tiles.GetNextValue(p)));
    }
    std::vector<PlaceWork> work;
    PlaceIndexed(index, tiles, from, separator, work);
    return true;
}

bool BZoneDetect::LinkSeparators(CEDOCObList& tiles) const
{
    // Each tile is linked with the earlier tiles it touches, in list order; only tiles whose
    // boxes meet can touch, and an index finds those.
    std::vector<CEDOCConstruct*> all;
    std::vector<CEDOCRect> boxes;
    std::vector<char> plain;
    for (ListPosition p = tiles.GetHeadPosition(); p;) {
        CEDOCConstruct* tile = AsRect(tiles.GetNextValue(p));
        all.push_back(tile);
        boxes.push_back(*tile);
        plain.push_back(RectIndex::IsPlain(*tile) ? 1 : 0);
    }
    RectIndex index(std::move(boxes));
    std::vector<int> earlier;
    for (size_t i = 0; i < all.size(); ++i) {
        CEDOCConstruct* s = all[i];
        for (int list = 0; list <= 4; ++list)
            s->ClearNeighbours(list);
        earlier.clear();
        // Long tiles are offered to every tile; plain tiles that touch have boxes that meet.
        // A tile's box is not changed by the links, so whether it is plain is known once.
        index.ForEachNear(*s, [&](int j) {
            if (static_cast<size_t>(j) >= i)
                return;
            const CEDOCConstruct& t = *all[static_cast<size_t>(j)];
            if (plain[i] && plain[static_cast<size_t>(j)] &&
                !(t.left <= s->right && t.right >= s->left && t.bottom <= s->top && t.top >= s->bottom))
                return;
            earlier.push_back(j);
        });
        std::sort(earlier.begin(), earlier.end());
        for (int j : earlier)
            LinkTouchingPair(*s, *all[static_cast<size_t>(j)]);
    }
    return true;
}

bool BZoneDetect::LinkTouchingPair(CEDOCConstruct& a, CEDOCConstruct& b) const
{
    // Most pairs met share no edge line: those are passed over without the side tests.
    const bool shared[4] = {b.right == a.left, b.left == a.right, b.bottom == a.top, b.top == a.bottom};
    for (int side = 0; side < 4; ++side)
        if (shared[side])
            LinkIfTouching(a, b, side);
    return true;
}

bool BZoneDetect::LinkIfTouching(CEDOCConstruct& s, CEDOCConstruct& t, int side) const
{
    const bool vertical = side == 0 || side == 1;
    if (GetOppositeRectSide(t, side) == GetRectSide(s, side) && ProjectionsOverlap(s, t, vertical, -1.0f)) {
        s.AddNeighbour(SideToOppositeNeighbourList(side), &t);
        t.AddNeighbour(SideToNeighbourList(side), &s);
    }
    return true;
}
