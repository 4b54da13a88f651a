#pragma once
// BHybridLine: one text line: page objects from left to right (phrases, and the images,
// paths and form fields placed among them), leader phrases, top and bottom, the common text
// angle, and what list preparation records on an item. The line owns only `ownedObjects`
// (deleted with it); a copy shares the other objects' pointers but starts with no owned
// objects, so a copy and its original never delete the same objects. Nothing here throws except on allocation
// failure.
#include "engine/layout/lines/BLineBase.h"
#include "engine/layout/toolbox/LayoutGeometry.h"
#include "engine/page/model/CEDOCObListT.h"

#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

class CEDOCConstruct;

class BHybridLine : public BLineBase {
public:
    BHybridLine() = default;
    explicit BHybridLine(CEDOCObject* first);
    // Copies every field and shares the objects; `ownedObjects` stays with the original
    // alone.
    BHybridLine(const BHybridLine& other);
    BHybridLine& operator=(const BHybridLine&) = delete;
    ~BHybridLine() override;
    // Lines are made and deleted by the thousand on every page: their memory is pooled.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size) noexcept;

    void ListObjects(CEDOCObList& out) const override;

    // Whether `object` would clash with an object of the line: too much horizontal overlap
    // with too little vertical overlap.
    bool CollidesWith(const CEDOCObject* object) const;
    // Appends; a phrase of another angle sets the line's angle to 0. True.
    bool AddObject(CEDOCObject* object);
    // The same, with the object as a phrase (null when it is none) already known.
    bool AddObject(CEDOCObject* object, const CEDOCPhrase* phrase);
    void SortObjects(bool rotatedText);
    // Top and bottom from the objects that carry most of the text.
    void ComputeDominantExtent();
    void SortAndMeasure();
    // Flags raised and lowered phrases and writes their script offsets.
    void MarkScripts();
    void FixScriptSizes();
    float ComputeTop() const;
    float ComputeBottom() const;
    // Empties the line into the four lists; other objects are dropped.
    void TakeObjectsByType(CEDOCObList& phrases, CEDOCObList& paths, CEDOCObList& images, CEDOCObList& fields);
    bool IsUnderscoreLine() const;
    bool HasNoAsciiLetter() const;

    float angle = 0;
    bool multiLine = false;
    float spare[3] = {0, 0, 0};
    int alignmentCode = 0;
    int preset = 240;
    CEDOCPhrase* markerPhrase = nullptr;
    CEDOCObList ownedObjects{10};
    bool spareFlags[2] = {false, false};
    int listDepth = -1;
    int listKind = -1;
    int itemNumber = 0;
};

using BHybridLineList = CEDOCObListT<BHybridLine>;

// A list element known to be a line.
inline BHybridLine* LineOf(CEDOCObject* object)
{
    return static_cast<BHybridLine*>(object);
}
inline const BHybridLine* LineOf(const CEDOCObject* object)
{
    return static_cast<const BHybridLine*>(object);
}
inline BHybridLine* LineAt(const CEDOCObList& lines, ListPosition position)
{
    return static_cast<BHybridLine*>(lines.GetAtValue(position));
}

// The order in which a line's dominant extent takes its objects: those carrying the most text
// first. Built by appending the objects in line order, so that a line growing at its end is
// measured without sorting it again; kept from the last taken to the first.
class DominantOrder {
public:
    void Reset();
    void Reserve(std::size_t count) { order_.reserve(count); }
    void Append(const CEDOCObject* object);
    // The same, with the object as a phrase (null when it is none) already known.
    void Append(const CEDOCConstruct* object, const CEDOCPhrase* phrase)
    {
        Append(object->top, object->bottom, WeighingOf(phrase));
    }
    // The same, with the object's top and bottom and its WeighingOf already known. Inline:
    // the join appends every object it takes, from what it read of each when it began.
    [[gnu::always_inline]] inline void Append(float top, float bottom, std::uint32_t weighing);
    // The rank packs, from the top bit down: not a Type 3 phrase, the weight, and the height
    // reversed, so that plain objects come before Type 3 phrases, each group by weight
    // descending, then height ascending, and equal ranks are equal numbers. The weighing is
    // its upper half, what the object's box leaves out.
    static inline std::uint32_t WeighingOf(const CEDOCPhrase* phrase);
    // What Measure gives for the order appending `objects` by height, low to high and equal
    // heights in list order, would give, that order made by one sort.
    static void MeasureList(const CEDOCObList& objects, float& top, float& bottom);
    // Top and bottom over the first objects that carry two thirds of the weight; unchanged
    // when there are no objects.
    void Measure(float& top, float& bottom) const;
    // What Measure would give had the objects been appended in the reverse order.
    void MeasureReversed(float& top, float& bottom) const;
    // Whether the bottom Measure gives lies above `level`, when that is settled without
    // measuring: 1 or 0, or -1 when it is not. The measured bottom lies between the lowest
    // bottom of all and the bottom of the first object taken.
    int BottomAbove(float level) const;

private:
    // An object's extent with its rank: higher ranks are taken first. The extent is kept
    // here so that measuring reads no object again.
    struct Entry {
        float top, bottom;
        std::uint64_t rank;
    };
    static inline std::uint64_t RankOf(float top, float bottom, std::uint32_t weighing);
    static int WeightOf(const Entry& entry) { return static_cast<int>((entry.rank >> 32) & 0x7FFFFFFFu); }
    inline void Count(const Entry& entry);
    // Measure over the entries from `first` to `last`, ranked low to high, of weight `total`.
    static void MeasureRanked(const Entry* first, const Entry* last, int total, float& top, float& bottom);
    // Appends where the place is searched for, in a long line.
    void InsertSearched(const Entry& entry);
    std::vector<Entry> order_;
    int total_ = 0;
    float lowest_ = 0;        // the lowest bottom of the objects
    bool unordered_ = false;  // an object's bottom is no number
};

inline std::uint32_t DominantOrder::WeighingOf(const CEDOCPhrase* phrase)
{
    const bool type3 = phrase && phrase->font && phrase->font->kind == CEDOCFont::kType3;
    const std::uint32_t weight = phrase ? static_cast<std::uint32_t>(phrase->text.GetLength()) : 1;
    return (type3 ? 0 : std::uint32_t{1} << 31) | weight;
}

inline std::uint64_t DominantOrder::RankOf(float top, float bottom, std::uint32_t weighing)
{
    const std::uint32_t heightKey = OrderedBits(top - bottom);
    return std::uint64_t{weighing} << 32 | ~heightKey;
}

inline void DominantOrder::Count(const Entry& entry)
{
    const float bottom = entry.bottom;
    total_ += WeightOf(entry);
    unordered_ = unordered_ || std::isnan(bottom);
    lowest_ = order_.empty() ? bottom : std::min(lowest_, bottom);
}

inline void DominantOrder::Append(float top, float bottom, std::uint32_t weighing)
{
    const Entry entry{top, bottom, RankOf(top, bottom, weighing)};
    Count(entry);
    // The new object goes after every one of higher rank and before the others, so of two
    // equal ones the later in the line comes first. The order is kept from its end, where the
    // new object mostly lands near; a long line is searched.
    const std::size_t size = order_.size();
    if (size > 32) {
        InsertSearched(entry);
        return;
    }
    order_.push_back(entry);
    Entry* const first = order_.data();
    Entry* at = first + size;
    for (; at != first && at[-1].rank > entry.rank; --at)
        *at = at[-1];
    *at = entry;
}

// Whether `object` clashes with `member`, one object of a line (see BHybridLine::CollidesWith).
bool ObjectsCollide(const CEDOCObject* object, const CEDOCObject* member);
