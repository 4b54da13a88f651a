#include "engine/layout/segments/BFontMapper.h"

#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/markers/ListMarkers.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/toolbox/LayoutGeometry.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/toolbox/LayoutPhrases.h"
#include "engine/layout/toolbox/LayoutSeries.h"
#include "engine/layout/toolbox/LayoutText.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

float GlyphWidth(const CEDOCPhrase& phrase)
{
    return phrase.font ? phrase.font->avgCharWidth : 0;
}

int BoldBit(const CEDOCPhrase& phrase)
{
    return phrase.font ? (phrase.font->flags & 1) : 0;
}

[[gnu::noinline]] const CEDOCObList& NoNeighbours()
{
    static const CEDOCObList none(10);
    return none;
}

// A node's neighbour list, read in place: the mapper's passes read these lists by the million
// and change none while they read.
const CEDOCObList& NeighboursOf(const CEDOCNode& node, int list)
{
    const CEDOCObList* neighbours = node.NeighbourList(list);
    return neighbours ? *neighbours : NoNeighbours();
}

CEDOCObject* FirstNeighbour(const CEDOCNode& node, int list)
{
    const CEDOCObList* neighbours = node.NeighbourList(list);
    return !neighbours || neighbours->IsEmpty() ? nullptr : neighbours->GetHead();
}

bool SameFace(const CEDOCString& a, const CEDOCString& b)
{
    const int length = a.GetLength();
    return length == b.GetLength() && std::equal(a.GetData(), a.GetData() + length, b.GetData());
}

// Units from U+4E00 to U+FA2D. Latin text has no unit from U+4000 up: four units are looked
// at in one word for that first, as every phrase of a page is counted.
int CountIdeographs(const char16_t* text, int length)
{
    if (!AnyUnitFrom(text, length, 0x4000))
        return 0;
    int ideographs = 0;
    for (int i = 0; i < length; ++i)
        ideographs += static_cast<char16_t>(text[i] - 0x4E00) <= 0xFA2D - 0x4E00;
    return ideographs;
}

// The median moved up to the first positive value.
float MedianUpToPositive(const float* values, int count)
{
    int i = count / 2;
    while (i < count - 1 && !(values[i] > 0))
        ++i;
    return values[i];
}

} // namespace

BFontArea::~BFontArea()
{
    for (ListPosition p = phrases.GetHeadPosition(); p;)
        static_cast<CEDOCConstruct*>(phrases.GetNextValue(p))->mark = 0;
}

namespace {

// In line: an area's growth asks it of every neighbour it meets.
inline bool IsOfArea(const BFontArea& area, const CEDOCObject* object)
{
    const CEDOCPhrase* phrase = AsPhrase(const_cast<CEDOCObject*>(object));
    // The seed's own font has the area's face and bold flag.
    return phrase && phrase->size == area.fontSize && phrase->font &&
           (phrase->font == area.seedFont ||
            (SameFace(phrase->font->OwnFaceName(), area.faceName) && BoldBit(*phrase) == area.bold));
}

} // namespace

bool BFontArea::Matches(const CEDOCObject* object) const
{
    return IsOfArea(*this, object);
}

inline bool BFontArea::QueueEarlierNeighbour(CEDOCPhrase& phrase, Queue& queue) const
{
    const CEDOCObList& above = NeighboursOf(phrase, 0);
    for (ListPosition p = above.GetHeadPosition(); p;) {
        CEDOCObject* object = above.GetNextValue(p);
        if (IsOfArea(*this, object) && AsPhrase(object)->mark == -1) {
            AsPhrase(object)->mark = -2;
            queue.push_front(AsPhrase(object));
            return true;
        }
    }
    const CEDOCObList& lefts = NeighboursOf(phrase, 4);
    for (ListPosition p = lefts.GetHeadPosition(); p;) {
        CEDOCObject* object = lefts.GetNextValue(p);
        if (!IsOfArea(*this, object))
            continue;
        CEDOCPhrase* left = AsPhrase(object);
        const float gap = phrase.left - left->right;
        if (left->mark == -1 && gap < 30 * GlyphWidth(phrase) && gap < 30 * GlyphWidth(*left)) {
            left->mark = -2;
            queue.push_front(left);
            return true;
        }
    }
    return false;
}

inline void BFontArea::QueueBelow(CEDOCPhrase& phrase, Queue& queue)
{
    const CEDOCObList& below = NeighboursOf(phrase, 3);
    // Every phrase of the area comes here once, just added. Walks aside look for phrases below.
    if (const CEDOCPhrase* first = below.IsEmpty() ? nullptr : AsPhrase(below.GetHead()))
        closestBelow = std::min(closestBelow, phrase.bottom - first->top);
    for (ListPosition p = below.GetHeadPosition(); p;) {
        CEDOCObject* object = below.GetNextValue(p);
        if (IsOfArea(*this, object) && AsPhrase(object)->mark < 0)
            queue.push_back(AsPhrase(object));
    }
}

void BFontArea::AddPhrase(CEDOCPhrase& phrase)
{
    phrase.mark = number;
    phrases.AddTail(&phrase);
    largestGlyphWidth = std::max(largestGlyphWidth, GlyphWidth(phrase));
}

void BFontArea::GrowRight(CEDOCPhrase& phrase, Queue& queue)
{
    QueueBelow(phrase, queue);
    const CEDOCObList& rights = NeighboursOf(phrase, 1);
    for (ListPosition p = rights.GetHeadPosition(); p;) {
        CEDOCObject* object = rights.GetNextValue(p);
        if (!IsOfArea(*this, object))
            continue;
        CEDOCPhrase* right = AsPhrase(object);
        const float gap = right->left - phrase.right;
        if (right->mark >= 0 || !(gap < 30 * GlyphWidth(phrase)) || !(gap < 30 * GlyphWidth(*right)))
            continue;
        if (QueueEarlierNeighbour(*right, queue))
            return;
        AddPhrase(*right);
        GrowRight(*right, queue);
    }
}

bool BFontArea::Build(CEDOCPhrase& seed, Queue& queue)
{
    bold = BoldBit(seed);
    fontSize = seed.size;
    largestGlyphWidth = GlyphWidth(seed);
    faceName = seed.font ? seed.font->OwnFaceName() : CEDOCString();
    seedFont = seed.font;
    if (!QueueEarlierNeighbour(seed, queue)) {
        AddPhrase(seed);
        GrowRight(seed, queue);
    }
    while (!queue.empty()) {
        CEDOCPhrase* phrase = queue.front();
        queue.pop_front();
        if (phrase->mark < 0 && !QueueEarlierNeighbour(*phrase, queue)) {
            AddPhrase(*phrase);
            GrowRight(*phrase, queue);
        }
    }
    return true;
}

bool BFontArea::ComputeGapThresholds(float* pageWordGaps, int& pageWordCount, float* pageLineGaps, int& pageLineCount,
                                     std::vector<float>& words, std::vector<float>& lines)
{
    if (phrases.IsEmpty())
        return false;
    lineGap = -1;
    wordGap = 10 * largestGlyphWidth;
    int cjk = 0;
    int other = 0;
    float totalWidth = 0;
    words.clear();
    lines.clear();
    // One walk takes both the character counts and the gaps: the gaps do not depend on them.
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        CEDOCPhrase* f = AsPhrase(phrases.GetNextValue(p));
        const char16_t* text = f->text.GetData();
        const int length = f->text.GetLength();
        const int ideographs = CountIdeographs(text, length);
        cjk += ideographs;
        other += length - ideographs;
        totalWidth += f->Width();
        if (auto* r = static_cast<CEDOCConstruct*>(FirstNeighbour(*f, 1))) {
            const float gap = r->left - f->right;
            if (gap < 30 * largestGlyphWidth) {
                CEDOCPhrase* rp = AsPhrase(r);
                // Punctuation matters only to gaps of no width.
                const bool punctuation = gap <= 0 && rp && (IsPunctuationText(*f) || IsPunctuationText(*rp));
                if (rp && rp->mark == number && !(gap <= 0 && punctuation))
                    words.push_back(std::max(gap, 0.0f));
                if (gap < 30 * GlyphWidth(*f) && (!rp || gap < 30 * GlyphWidth(*rp)) && !(gap <= 0 && punctuation))
                    pageWordGaps[pageWordCount++] = std::max(gap, 0.0f);
            }
        }
        if (auto* b = static_cast<CEDOCConstruct*>(FirstNeighbour(*f, 3))) {
            const float gap = std::max(f->bottom - b->top, 0.0f);
            const CEDOCPhrase* bp = AsPhrase(b);
            if (bp && bp->mark == number)
                lines.push_back(gap);
            pageLineGaps[pageLineCount++] = gap;
        }
    }
    const bool mostlyCjk = cjk > other;
    const int units = cjk + other;
    if (mostlyCjk)
        wordGap = totalWidth / static_cast<float>(units);

    if (!lines.empty()) {
        const int n = static_cast<int>(lines.size());
        BubbleSortFloats(lines.data(), n);
        const int i = n > 2 ? FindRatioJump(lines.data(), n, true, 1.3f, n / 5, 0) : -1;
        if (i >= 0)
            lineGap = lines[i] * 1.01f;
        else
            lineGap = n < 11 ? fontSize / 2 : lines[n - 1] * 1.01f;
    }
    wordGapCount = static_cast<int>(words.size());
    if (!mostlyCjk && !words.empty()) {
        int n = static_cast<int>(words.size());
        BubbleSortFloats(words.data(), n);
        DropRareValues(words.data(), &n);
        float taken = words[n - 1];
        if (n >= 3) {
            const float meanWidth = units > 0 ? totalWidth / static_cast<float>(units) : 0;
            const int i = FindRatioJump(words.data(), n, true, 1.5f, n / 2, 0.75f * meanWidth);
            if (i >= 0)
                taken = words[i];
        }
        wordGap = taken * 1.01f;
    }
    return true;
}

BFontMapper::BFontMapper(const CEDOCObList& phrases)
{
    Build(phrases);
}

BFontMapper::~BFontMapper()
{
    while (!areas.IsEmpty())
        delete areas.RemoveHead();
}

bool BFontMapper::Build(const CEDOCObList& phrases)
{
    for (ListPosition p = phrases.GetHeadPosition(); p;)
        static_cast<CEDOCConstruct*>(phrases.GetNextValue(p))->mark = -1;
    BFontArea::Queue queue;
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        CEDOCPhrase* phrase = AsPhrase(phrases.GetNextValue(p));
        if (!phrase || phrase->mark != -1)
            continue;
        auto* area = new BFontArea(areas.GetCount());
        areas.AddTail(area);
        byNumber_.push_back(area);
        area->Build(*phrase, queue);
    }
    CutCrossLinks(phrases);
    ComputeGapThresholds(phrases);
    return true;
}

BFontArea* BFontMapper::Area(int number) const
{
    if (number < 0 || number >= areas.GetCount())
        return nullptr;
    // Areas are only ever added, in number order.
    return byNumber_[static_cast<size_t>(number)];
}

bool BFontMapper::HasCloserLinkAside(CEDOCPhrase& upper, CEDOCPhrase& lower, float distance, int sideList) const
{
    CEDOCObject* next = FirstNeighbour(upper, sideList);
    for (int guard = 0; next && guard < 100000; ++guard) {
        CEDOCPhrase* phrase = AsPhrase(next);
        if (!phrase || phrase->mark != upper.mark)
            return false;
        CEDOCPhrase* below = AsPhrase(FirstNeighbour(*phrase, 3));
        if (below && below->mark == lower.mark && phrase->bottom - below->top < distance)
            return true;
        next = FirstNeighbour(*phrase, sideList);
    }
    return false;
}

bool BFontMapper::IsCrossLink(CEDOCPhrase& upper, CEDOCPhrase& lower) const
{
    const float d = upper.bottom - lower.top;
    if (d < 0)
        return false;
    return HasCloserLinkAside(upper, lower, d, 1) || HasCloserLinkAside(upper, lower, d, 4);
}

namespace {

// The smallest gap below any phrase met walking from `upper` along a side list, as the walk
// in HasCloserLinkAside would meet them: a walk need not be taken when this is no closer.
// Cuts only remove links below, so a bound taken before a cut stays a lower bound after it;
// bounds are kept per phrase so that each line is walked once, not once per phrase.
class GapBoundsAside {
public:
    GapBoundsAside(int sideList, int phraseCount) : side_(sideList)
    {
        size_t size = 64;
        int shift = 58;
        while (size < 2 * static_cast<size_t>(phraseCount)) {
            size *= 2;
            --shift;
        }
        slots_ = std::make_unique<Slot[]>(size);
        mask_ = size - 1;
        shift_ = shift;
    }

    float From(const CEDOCPhrase& upper)
    {
        const CEDOCPhrase* first = AsPhrase(FirstNeighbour(upper, side_));
        if (!first || first->mark != upper.mark)
            return kNone;
        return Along(first);
    }

private:
    static constexpr float kNone = std::numeric_limits<float>::infinity();

    // Plain data, so that a new table is cleared in one sweep.
    struct Slot {
        const CEDOCPhrase* phrase;
        float bound;
    };

    // Null once the table is half full: callers then take the full walk.
    Slot* Find(const CEDOCPhrase* phrase, bool& added)
    {
        size_t i = static_cast<size_t>((reinterpret_cast<std::uintptr_t>(phrase) * 0x9E3779B97F4A7C15ull) >> shift_);
        for (;; i = (i + 1) & mask_) {
            Slot& slot = slots_[i];
            if (slot.phrase == phrase) {
                added = false;
                return &slot;
            }
            if (!slot.phrase) {
                if (2 * (used_ + 1) > mask_ + 1)
                    return nullptr;
                ++used_;
                slot.phrase = phrase;
                // Stays so while the walk that added it is under way: a loop reads it as no bound.
                slot.bound = -kNone;
                added = true;
                return &slot;
            }
        }
    }

    float Along(const CEDOCPhrase* phrase)
    {
        path_.clear();
        float bound = kNone;
        for (;;) {
            bool added = false;
            Slot* slot = Find(phrase, added);
            if (!slot || !added) {
                bound = slot ? slot->bound : -kNone;
                break;
            }
            path_.push_back(slot);
            const CEDOCPhrase* next = AsPhrase(FirstNeighbour(*phrase, side_));
            if (!next || next->mark != phrase->mark)
                break;
            phrase = next;
        }
        for (size_t i = path_.size(); i-- > 0;) {
            const CEDOCPhrase* p = path_[i]->phrase;
            if (const CEDOCPhrase* below = AsPhrase(FirstNeighbour(*p, 3))) {
                const float gap = p->bottom - below->top;
                if (gap < bound)
                    bound = gap;
            }
            path_[i]->bound = bound;
        }
        return bound;
    }

    int side_;
    std::unique_ptr<Slot[]> slots_;
    size_t mask_ = 0;
    int shift_ = 58;
    size_t used_ = 0;
    std::vector<Slot*> path_;
};

} // namespace

void BFontMapper::CutCrossLinks(const CEDOCObList& phrases)
{
    GapBoundsAside right(1, phrases.GetCount());
    GapBoundsAside left(4, phrases.GetCount());
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        CEDOCPhrase* q = AsPhrase(phrases.GetNextValue(p));
        if (!q)
            continue;
        CEDOCPhrase* g = AsPhrase(FirstNeighbour(*q, 3));
        if (!g)
            continue;
        const float d = q->bottom - g->top;
        if (d < 0)
            continue;
        // Every phrase a walk aside meets is of q's area, and cuts only remove links below: a
        // gap no wider than the narrowest below any phrase of the area has no closer link
        // aside. Evenly spaced lines with boxes of the font's height are mostly settled so.
        if (const BFontArea* area = Area(q->mark); area && !(area->closestBelow < d))
            continue;
        if ((right.From(*q) < d && HasCloserLinkAside(*q, *g, d, 1)) ||
            (left.From(*q) < d && HasCloserLinkAside(*q, *g, d, 4))) {
            q->ClearNeighbours(3);
            g->ClearNeighbours(0);
        }
    }
}

bool BFontMapper::ComputeGapThresholds(const CEDOCObList& phrases)
{
    const int size = phrases.GetCount();
    std::vector<float> words(static_cast<size_t>(size) + 1);
    std::vector<float> lines(static_cast<size_t>(size) + 1);
    int wordCount = 0;
    int lineCount = 0;
    // The areas' own gaps, in buffers each area reuses.
    std::vector<float> areaWords, areaLines;
    for (ListPosition p = areas.GetHeadPosition(); p;)
        static_cast<BFontArea*>(areas.GetNextValue(p))
            ->ComputeGapThresholds(words.data(), wordCount, lines.data(), lineCount, areaWords, areaLines);
    if (wordCount > 0) {
        BubbleSortFloats(words.data(), wordCount);
        DropRareValues(words.data(), &wordCount);
        const int i = wordCount > 2 ? FindRatioJump(words.data(), wordCount, false, 1.25f, wordCount / 2, 0) : -1;
        pageWordGap = i >= 0 ? words[i] * 1.01f : MedianUpToPositive(words.data(), wordCount);
    }
    if (lineCount > 0) {
        BubbleSortFloats(lines.data(), lineCount);
        const int i = lineCount >= 3 ? FindRatioJump(lines.data(), lineCount, false, 1.25f, lineCount / 5, 0) : -1;
        pageLineGap = i >= 0 ? lines[i] * 1.01f : MedianUpToPositive(lines.data(), lineCount);
    }
    return true;
}

namespace {

struct SideSummary {
    float minSize = 0;
    float maxSize = 0;
    bool any = false;
    int dominant = -1;
    bool rotated = false;
};

void Take(SideSummary& side, const CEDOCPhrase& phrase)
{
    side.minSize = side.any ? std::min(side.minSize, phrase.size) : phrase.size;
    side.maxSize = side.any ? std::max(side.maxSize, phrase.size) : phrase.size;
    side.any = true;
    side.rotated = side.rotated || phrase.angle != 0;
}

// The dominant area is the one most neighbours belong to; of equals, the first met in list
// order. A few neighbours are counted in a short list of their areas, in the order first met,
// as a gap is summarised on each side and a page may have many areas.
template <class Objects>
[[gnu::noinline]] SideSummary SummariseMany(const Objects& objects, int areaCount)
{
    SideSummary side;
    if (objects.size() <= 16) {
        std::array<int, 16> marks;
        std::array<int, 16> counts;
        int size = 0;
        for (CEDOCObject* object : objects) {
            const CEDOCPhrase* phrase = AsPhrase(object);
            if (!phrase || phrase->mark < 0 || phrase->mark >= areaCount)
                continue;
            Take(side, *phrase);
            int i = 0;
            while (i < size && marks[static_cast<size_t>(i)] != phrase->mark)
                ++i;
            if (i == size) {
                marks[static_cast<size_t>(size)] = phrase->mark;
                counts[static_cast<size_t>(size++)] = 0;
            }
            ++counts[static_cast<size_t>(i)];
        }
        int best = 0;
        for (int i = 0; i < size; ++i)
            if (counts[static_cast<size_t>(i)] > best) {
                best = counts[static_cast<size_t>(i)];
                side.dominant = marks[static_cast<size_t>(i)];
            }
        return side;
    }
    std::vector<int> counts(static_cast<size_t>(areaCount), 0);
    int best = 0;
    for (CEDOCObject* object : objects) {
        const CEDOCPhrase* phrase = AsPhrase(object);
        if (!phrase || phrase->mark < 0 || phrase->mark >= areaCount)
            continue;
        Take(side, *phrase);
        best = std::max(best, ++counts[static_cast<size_t>(phrase->mark)]);
    }
    if (best > 0)
        for (CEDOCObject* object : objects) {
            const CEDOCPhrase* phrase = AsPhrase(object);
            if (phrase && phrase->mark >= 0 && phrase->mark < areaCount &&
                counts[static_cast<size_t>(phrase->mark)] == best) {
                side.dominant = phrase->mark;
                break;
            }
        }
    return side;
}

// Most sides have one neighbour, which is then all of the summary: that case is settled here,
// in line, as gaps are summarised by the hundred thousand.
template <class Objects>
inline SideSummary Summarise(const BFontMapper& mapper, const Objects& neighbours)
{
    SideSummary side;
    if (neighbours.empty())
        return side;
    const int areaCount = mapper.GetAreaCount();
    if (neighbours.size() != 1)
        return SummariseMany(neighbours, areaCount);
    const CEDOCPhrase* phrase = AsPhrase(neighbours.front());
    if (phrase && phrase->mark >= 0 && phrase->mark < areaCount) {
        Take(side, *phrase);
        side.dominant = phrase->mark;
    }
    return side;
}

template <class Objects>
bool LineGapHolds(const BFontMapper& mapper, const CEDOCConstruct& gap, const Objects& lower, const Objects& upper)
{
    if (gap.mark == 1)
        return false;
    const float h = gap.top - gap.bottom;
    const SideSummary below = Summarise(mapper, lower);
    const SideSummary above = Summarise(mapper, upper);
    if (below.dominant >= 0 && above.dominant >= 0 && below.dominant != above.dominant &&
        (h > 0.5f * mapper.Area(below.dominant)->fontSize || h > 0.5f * mapper.Area(above.dominant)->fontSize))
        return false;
    if (below.any && above.any && (below.maxSize < above.minSize || above.maxSize < below.minSize))
        return false;
    float gA = above.dominant >= 0 ? mapper.Area(above.dominant)->lineGap : -1;
    float gB = below.dominant >= 0 ? mapper.Area(below.dominant)->lineGap : -1;
    if (gA == -1 && gB != -1)
        gA = std::min(gB, mapper.pageLineGap);
    else if (gB == -1 && gA != -1)
        gB = std::min(gA, mapper.pageLineGap);
    else if (gA == -1 && gB == -1 && (above.dominant < 0 || below.dominant < 0))
        return false;
    else if (gA == -1 && gB == -1)
        gA = gB = mapper.pageLineGap; // two areas of a line each: the page's measure holds
    return h <= gA && h <= gB;
}

template <class Objects>
bool WordGapHolds(const BFontMapper& mapper, const CEDOCConstruct& gap, const Objects& lefts, const Objects& rights)
{
    if (gap.mark == 1)
        return false;
    const float width = gap.right - gap.left;
    bool markerColumn = lefts.size() >= 2;
    for (auto p = lefts.begin(); markerColumn && p != lefts.end(); ++p) {
        const CEDOCPhrase* phrase = AsPhrase(*p);
        if (!phrase)
            continue;
        const int kind = ClassifyListMarker(*phrase);
        if (kind < 0)
            markerColumn = false;
        else if ((kind == kMarkerLowerLetter || kind == kMarkerUpperLetter) &&
                 (phrase->text.GetLength() == 0 || phrase->text[phrase->text.GetLength() - 1] != u'.'))
            markerColumn = false;
    }
    const float factor = markerColumn ? 3.0f : 1.0f;
    const SideSummary left = Summarise(mapper, lefts);
    const SideSummary right = Summarise(mapper, rights);
    if (left.rotated || right.rotated)
        return false;
    float leftGap = left.dominant >= 0 ? mapper.Area(left.dominant)->wordGap * factor : -1;
    float rightGap = right.dominant >= 0 ? mapper.Area(right.dominant)->wordGap * factor : -1;
    if (leftGap == -1 && rightGap == -1)
        return false;
    if (leftGap == -1)
        leftGap = rightGap;
    if (rightGap == -1)
        rightGap = leftGap;
    // Beside another face of its size and weight (a word in a typewriter face inside prose), an
    // area whose threshold comes from a handful of gaps, a line or two, is no measure of a word
    // space: the other side's holds for both.
    if (left.dominant >= 0 && right.dominant >= 0 && left.dominant != right.dominant) {
        const BFontArea& a = *mapper.Area(left.dominant);
        const BFontArea& b = *mapper.Area(right.dominant);
        if (a.fontSize == b.fontSize && a.bold == b.bold) {
            const bool fewLeft = a.wordGapCount < BFontArea::kFewWordGaps;
            const bool fewRight = b.wordGapCount < BFontArea::kFewWordGaps;
            if (fewLeft && !fewRight)
                leftGap = rightGap;
            else if (fewRight && !fewLeft)
                rightGap = leftGap;
        }
    }
    return width <= leftGap && width <= rightGap;
}

} // namespace

bool BFontMapper::IsWithinLineGap(const CEDOCConstruct* gap) const
{
    return gap && LineGapHolds(*this, *gap, ListRange(NeighboursOf(*gap, 3)), ListRange(NeighboursOf(*gap, 0)));
}

bool BFontMapper::IsWithinLineGap(const CEDOCConstruct& gap, Objects below, Objects above) const
{
    return LineGapHolds(*this, gap, below, above);
}

bool BFontMapper::IsWithinWordGap(const CEDOCConstruct* gap) const
{
    return gap && WordGapHolds(*this, *gap, ListRange(NeighboursOf(*gap, 4)), ListRange(NeighboursOf(*gap, 1)));
}

bool BFontMapper::IsWithinWordGap(const CEDOCConstruct& gap, Objects lefts, Objects rights) const
{
    return WordGapHolds(*this, gap, lefts, rights);
}

namespace {

bool SeparatedByPath(const CEDOCConstruct& a, const CEDOCConstruct& b, const CEDOCPage& page)
{
    const float bandLow = std::max(a.bottom, b.bottom);  // the higher of the two bottoms
    const float bandHigh = std::min(a.top, b.top);       // the lower of the two tops
    auto lineSeparates = [&](const CEDOCPath& path) {
        const float firstY = std::min(path.y1, path.y2);
        const float secondY = std::max(path.y1, path.y2);
        const float firstX = std::min(path.x1, path.x2);
        const float secondX = std::max(path.x1, path.x2);
        return firstY <= bandLow && secondY >= bandHigh && firstX < a.right && firstX < b.right && secondX > a.left &&
               secondX > b.left;
    };
    auto flatGeneral = [](const CEDOCPath& path) {
        return path.curveControl[0] == 0 && path.curveControl[1] == 0 && path.curveControl[2] == 0 &&
               path.curveControl[3] == 0 && (!path.subPaths || path.subPaths->IsEmpty()) && path.y1 == path.y2;
    };
    for (ListPosition p = page.paths.GetHeadPosition(); p;) {
        const auto* path = static_cast<const CEDOCPath*>(page.paths.GetNextValue(p));
        if (path->kind == CEDOCPath::kStraightLine && path->IsHorizontalLine()) {
            if (lineSeparates(*path))
                return true;
            continue;
        }
        if (path->kind == CEDOCPath::kRectangle || path->kind == CEDOCPath::kFilledBox) {
            const bool edgeInBand = (path->top >= bandLow && path->top <= bandHigh) ||
                                    (path->bottom >= bandLow && path->bottom <= bandHigh) ||
                                    (path->top <= bandLow && path->top >= bandHigh) ||
                                    (path->bottom <= bandLow && path->bottom >= bandHigh);
            if (edgeInBand && ProjectionsOverlap(*path, a, false, -1.0f) && ProjectionsOverlap(*path, b, false, -1.0f))
                return true;
        }
        if ((path->kind == CEDOCPath::kGeneralPath || path->kind == CEDOCPath::kRectangle ||
             path->kind == CEDOCPath::kFilledBox) &&
            flatGeneral(*path) && lineSeparates(*path))
            return true;
    }
    return false;
}

} // namespace

void BFontMapper::MergeTextRects(CEDOCObList& textRects, CEDOCPage& page)
{
    CEDOCObList queue(10);
    queue.AddTailList(textRects);
    textRects.RemoveAll();
    // Each segment's phrases, gathered once and again only after the segment grows: the pair
    // test below reads them for every pair of segments.
    // With them the span they cover across, when every edge is a number: two segments whose
    // spans do not overlap have no pair of phrases that does.
    struct Phrases {
        std::vector<const CEDOCPhrase*> list;
        // The same phrases by left edge, when every edge is a number: a phrase meets only
        // those starting before its right edge. Sorted once a pair test first needs them:
        // most segments are only ever found apart from the others.
        std::vector<const CEDOCPhrase*> byLeft;
        bool sortedByLeft = false;
        bool spanKnown = true;
        float left = 0, right = 0;
        // Their lowest bottom and highest top when every one is finite, and the largest line
        // gap limit of their fonts: no pair of phrases two such segments stacked further
        // apart than that can join them.
        bool heightKnown = true;
        float bottom = 0, top = 0;
        float limit = -std::numeric_limits<float>::infinity();
    };
    std::unordered_map<const BTextSegment*, Phrases> phrasesOf;
    auto phrases = [&](BTextSegment& segment) -> Phrases& {
        auto [at, added] = phrasesOf.try_emplace(&segment);
        if (added) {
            Phrases& found = at->second;
            segment.ForEachPhrase([&](const CEDOCPhrase* phrase) {
                if (!std::isfinite(phrase->left) || !std::isfinite(phrase->right))
                    found.spanKnown = false;
                found.left = found.list.empty() ? phrase->left : std::min(found.left, phrase->left);
                found.right = found.list.empty() ? phrase->right : std::max(found.right, phrase->right);
                if (!std::isfinite(phrase->bottom) || !std::isfinite(phrase->top))
                    found.heightKnown = false;
                found.bottom = found.list.empty() ? phrase->bottom : std::min(found.bottom, phrase->bottom);
                found.top = found.list.empty() ? phrase->top : std::max(found.top, phrase->top);
                if (const BFontArea* area = Area(phrase->mark)) {
                    const float limit =
                        area->lineGap >= 1.5f * area->fontSize ? 1.5f * area->fontSize : area->lineGap;
                    if (limit > found.limit)
                        found.limit = limit;
                }
                found.list.push_back(phrase);
            });
        }
        return at->second;
    };
    auto byLeft = [](Phrases& found) -> const std::vector<const CEDOCPhrase*>& {
        if (!found.sortedByLeft) {
            found.sortedByLeft = true;
            found.byLeft = found.list;
            std::stable_sort(found.byLeft.begin(), found.byLeft.end(),
                             [](const CEDOCPhrase* a, const CEDOCPhrase* b) { return a->left < b->left; });
        }
        return found.byLeft;
    };
    // The first and last phrase of each of a segment's lines, likewise kept until it grows:
    // segments side by side are compared line by line with each other.
    struct LineEnds {
        std::vector<const CEDOCPhrase*> firsts, lasts;
    };
    std::unordered_map<const BTextSegment*, LineEnds> lineEndsOf;
    auto lineEnds = [&](BTextSegment& segment) -> const LineEnds& {
        auto [at, added] = lineEndsOf.try_emplace(&segment);
        if (added) {
            CEDOCObList objects(10);
            segment.CollectObjectsByType(&objects, nullptr, nullptr, &objects);
            BHybridLineList lines(false);
            int leaders = 0;
            BuildHybridLines(objects, lines, false, false, &leaders, false, false, false, false);
            while (!lines.IsEmpty()) {
                const auto* line = static_cast<const BHybridLine*>(lines.GetHead());
                at->second.firsts.push_back(line->objects.IsEmpty() ? nullptr : AsPhrase(line->objects.GetHead()));
                at->second.lasts.push_back(line->objects.IsEmpty() ? nullptr : AsPhrase(line->objects.GetTail()));
                delete lines.RemoveHead();
            }
        }
        return at->second;
    };
    while (!queue.IsEmpty()) {
        auto* p = static_cast<BTextSegment*>(queue.RemoveHead());
        bool absorbed = false;
        for (ListPosition q = queue.GetHeadPosition(); q;) {
            ListPosition at = q;
            auto* s = static_cast<BTextSegment*>(queue.GetNextValue(q));
            if (SeparatedByPath(*p, *s, page))
                continue;
            bool merge = false;
            const Phrases& pFound = phrases(*p);
            Phrases& sFound = phrases(*s);
            const bool apart = pFound.spanKnown && sFound.spanKnown && !pFound.list.empty() && !sFound.list.empty() &&
                               (!(pFound.right > sFound.left && pFound.left < sFound.right) ||
                                (pFound.heightKnown && sFound.heightKnown &&
                                 !(std::max(pFound.bottom, sFound.bottom) - std::min(pFound.top, sFound.top) <
                                   pFound.limit)));
            const std::vector<const CEDOCPhrase*>& pPhrases = pFound.list;
            const std::vector<const CEDOCPhrase*>& sPhrases = sFound.list;
            for (auto i = pPhrases.begin(); i != pPhrases.end() && !merge && !apart; ++i) {
                const CEDOCPhrase* a = *i;
                const BFontArea* area = Area(a->mark);
                if (!area)
                    continue;
                const float limit = area->lineGap >= 1.5f * area->fontSize ? 1.5f * area->fontSize : area->lineGap;
                // Any pair whose spans across overlap decides, so the order they are met in
                // does not matter.
                const bool sorted = sFound.spanKnown;
                const std::vector<const CEDOCPhrase*>& candidates = sorted ? byLeft(sFound) : sPhrases;
                for (auto j = candidates.begin(); j != candidates.end() && !merge; ++j) {
                    const CEDOCPhrase* b = *j;
                    if (sorted && !(a->right > b->left))
                        break;
                    // Their spans across overlap.
                    if (b->mark != a->mark || !(a->right > b->left && a->left < b->right))
                        continue;
                    merge = std::max(a->bottom, b->bottom) - std::min(a->top, b->top) < limit;
                }
            }
            if (!merge && std::abs(p->top - s->top) < 1.0f) {
                BTextSegment* leftSeg = s->left <= p->left ? s : p;
                BTextSegment* rightSeg = leftSeg == s ? p : s;
                const std::vector<const CEDOCPhrase*>& lefts = lineEnds(*leftSeg).lasts;
                const std::vector<const CEDOCPhrase*>& rights = lineEnds(*rightSeg).firsts;
                merge = rights.size() <= lefts.size();
                for (size_t i = 0; merge && i < rights.size(); ++i) {
                    const CEDOCPhrase* lp = lefts[i];
                    const CEDOCPhrase* rp = rights[i];
                    merge = lp && rp && std::abs(lp->top - rp->top) < 1.0f && std::abs(lp->bottom - rp->bottom) < 1.0f &&
                            lp->angle == 0 && rp->angle == 0 && lp->font && rp->font &&
                            FontsEqualIgnoringFlags(*lp->font, *rp->font) && lp->size == rp->size &&
                            rp->left - lp->right <= lp->size * GlyphWidth(*lp);
                }
            }
            if (!merge)
                continue;
            queue.RemoveAt(at);
            p->MergeFrom(*s, page);
            phrasesOf.erase(p);
            phrasesOf.erase(s);
            lineEndsOf.erase(p);
            lineEndsOf.erase(s);
            delete s;
            absorbed = true;
        }
        if (absorbed)
            queue.AddHead(p);
        else
            textRects.AddTail(p);
    }
}
