#include "engine/layout/lines/BHybridLine.h"

#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/toolbox/LayoutGeometry.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/toolbox/LayoutText.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "platform/memory/ObjectPool.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

BHybridLine::BHybridLine(CEDOCObject* first)
{
    objects.AddTail(first);
    if (first) {
        top = AsConstruct(first)->top;
        bottom = AsConstruct(first)->bottom;
    }
    angle = ObjectAngle(first);
}

BHybridLine::BHybridLine(const BHybridLine& other)
    : BLineBase(other), angle(other.angle), multiLine(other.multiLine), alignmentCode(other.alignmentCode),
      preset(other.preset), markerPhrase(other.markerPhrase), listDepth(other.listDepth), listKind(other.listKind),
      itemNumber(other.itemNumber)
{
    std::copy(std::begin(other.spare), std::end(other.spare), spare);
    std::copy(std::begin(other.spareFlags), std::end(other.spareFlags), spareFlags);
}

BHybridLine::~BHybridLine()
{
    while (!ownedObjects.IsEmpty())
        delete ownedObjects.RemoveHead();
}

// Both kept out of line, as the page objects' are: inlined into a new expression, one would
// be paired with the plain counterpart in a false warning.
[[gnu::noinline]] void* BHybridLine::operator new(std::size_t size)
{
    return size == sizeof(BHybridLine) ? ObjectPool<sizeof(BHybridLine)>::Allocate() : ::operator new(size);
}

[[gnu::noinline]] void BHybridLine::operator delete(void* memory, std::size_t size) noexcept
{
    if (size == sizeof(BHybridLine))
        ObjectPool<sizeof(BHybridLine)>::Release(memory);
    else
        ::operator delete(memory);
}

void BHybridLine::ListObjects(CEDOCObList& out) const
{
    out.RemoveAll();
    out.AddTailList(objects);
}

bool ObjectsCollide(const CEDOCObject* object, const CEDOCObject* member)
{
    const CEDOCConstruct* o = AsConstruct(object);
    const CEDOCConstruct* r = AsConstruct(member);
    const float overlap = std::min(o->right, r->right) - std::max(o->left, r->left);
    // At least a point is always needed: most pairs stop here, before the widths are looked up.
    if (overlap < 1.0f)
        return false;
    const float needed = std::max({1.0f, 0.5f * CharWidthOf(object), 0.5f * CharWidthOf(member)});
    if (overlap < needed)
        return false;
    const float ratio = IsType3Phrase(object) && IsType3Phrase(member) ? 0.9f : 0.75f;
    return !ProjectionsOverlap(*o, *r, true, ratio);
}

bool BHybridLine::CollidesWith(const CEDOCObject* object) const
{
    for (ListPosition p = objects.GetHeadPosition(); p;)
        if (ObjectsCollide(object, objects.GetNextValue(p)))
            return true;
    return false;
}

bool BHybridLine::AddObject(CEDOCObject* object)
{
    return AddObject(object, AsPhrase(object));
}

bool BHybridLine::AddObject(CEDOCObject* object, const CEDOCPhrase* phrase)
{
    objects.AddTail(object);
    if (phrase && phrase->angle != angle)
        angle = 0;
    return true;
}

void BHybridLine::SortObjects(bool rotatedText)
{
    const int degrees = static_cast<int>(angle);
    if (rotatedText && degrees % 180 == 90)
        SortListBySide(objects, 3, degrees % 360 == 90);
    else
        SortListBySide(objects, 0);
}

void DominantOrder::Reset()
{
    order_.clear();
    total_ = 0;
    unordered_ = false;
}

void DominantOrder::Append(const CEDOCObject* object)
{
    Append(AsConstruct(object), AsPhrase(object));
}

void DominantOrder::InsertSearched(const Entry& entry)
{
    const auto at = std::partition_point(order_.begin(), order_.end(),
                                         [&entry](const Entry& e) { return e.rank <= entry.rank; });
    order_.insert(at, entry);
}

void DominantOrder::MeasureList(const CEDOCObList& objects, float& top, float& bottom)
{
    const auto count = static_cast<size_t>(objects.GetCount());
    if (count == 0)
        return;
    // Most lines are short: their order is made on the stack.
    Entry room[32];
    std::vector<Entry> more;
    Entry* entries = room;
    if (count > std::size(room)) {
        more.resize(count);
        entries = more.data();
    }
    int total = 0;
    size_t size = 0;
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        const CEDOCObject* object = objects.GetNextValue(p);
        const CEDOCConstruct* c = AsConstruct(object);
        entries[size] = Entry{c->top, c->bottom, RankOf(c->top, c->bottom, WeighingOf(AsPhrase(object)))};
        total += WeightOf(entries[size]);
        ++size;
    }
    if (size == 0)
        return;
    // Appended by height, equal ranks would end in reverse list order: equal ranks have equal
    // heights, which kept their list order. Kept from its end, the order is a stable sort of
    // the list by rank, low to high.
    auto after = [](const Entry& a, const Entry& b) { return a.rank < b.rank; };
    if (size > 32) {
        std::stable_sort(entries, entries + size, after);
    } else {
        for (Entry* i = entries + 1; i != entries + size; ++i) {
            const Entry entry = *i;
            Entry* j = i;
            for (; j != entries && after(entry, j[-1]); --j)
                *j = j[-1];
            *j = entry;
        }
    }
    MeasureRanked(entries, entries + size, total, top, bottom);
}

void DominantOrder::Measure(float& top, float& bottom) const
{
    if (!order_.empty())
        MeasureRanked(order_.data(), order_.data() + order_.size(), total_, top, bottom);
}

void DominantOrder::MeasureReversed(float& top, float& bottom) const
{
    if (order_.empty())
        return;
    // Equal ranks are kept by the order appended, so that only each run of them turns round:
    // MeasureRanked's walk, taking each run from its lowest entry up. Equal ranks have equal
    // weights, so the count runs as there.
    const Entry* const first = order_.data();
    auto runStart = [first](const Entry* at) {
        while (at != first && at[-1].rank == at->rank)
            --at;
        return at;
    };
    const Entry* runEnd = first + order_.size();
    const Entry* run = runStart(runEnd - 1);
    const Entry* it = run;
    const int target = static_cast<int>(2.0f * static_cast<float>(total_) / 3.0f) + 1;
    top = it->top;
    bottom = it->bottom;
    int covered = WeightOf(*it);
    for (size_t taken = 1; covered < target && taken < order_.size(); ++taken) {
        covered += WeightOf(*it);
        if (++it == runEnd) {
            runEnd = run;
            run = runStart(runEnd - 1);
            it = run;
        }
        top = std::max(top, it->top);
        bottom = std::min(bottom, it->bottom);
    }
}

void DominantOrder::MeasureRanked(const Entry* first, const Entry* last, int total, float& top, float& bottom)
{
    const int target = static_cast<int>(2.0f * static_cast<float>(total) / 3.0f) + 1;
    const Entry* it = last - 1;
    top = it->top;
    bottom = it->bottom;
    // The count runs one object behind the extent: each step first adds the weight of the
    // object taken last (the first object's weight thus counts twice), then takes the next.
    int covered = WeightOf(*it);
    while (covered < target && it != first) {
        covered += WeightOf(*it);
        --it;
        top = std::max(top, it->top);
        bottom = std::min(bottom, it->bottom);
    }
}

int DominantOrder::BottomAbove(float level) const
{
    if (order_.empty() || unordered_ || std::isnan(level))
        return -1;
    if (!(order_.back().bottom > level))
        return 0;
    return lowest_ > level ? 1 : -1;
}

void BHybridLine::ComputeDominantExtent()
{
    DominantOrder order;
    order.Reserve(static_cast<size_t>(objects.GetCount()));
    for (ListPosition p = objects.GetHeadPosition(); p;)
        order.Append(objects.GetNextValue(p));
    order.Measure(top, bottom);
}

void BHybridLine::SortAndMeasure()
{
    // The dominant extent ranks by weight, then height; the line keeps its own order.
    DominantOrder::MeasureList(objects, top, bottom);
}

float BHybridLine::ComputeTop() const
{
    return objects.IsEmpty() ? top : MaxTop(objects);
}

float BHybridLine::ComputeBottom() const
{
    return objects.IsEmpty() ? bottom : MinBottom(objects);
}

void BHybridLine::TakeObjectsByType(CEDOCObList& phrases, CEDOCObList& paths, CEDOCObList& images,
                                    CEDOCObList& fields)
{
    // A line of phrases alone hands its nodes over whole.
    if (HoldsPhrasesOnly()) {
        phrases.TakeTailList(objects);
        return;
    }
    CollectObjectsByType(&phrases, &paths, &images, &fields);
    objects.RemoveAll();
}

bool BHybridLine::IsUnderscoreLine() const
{
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(p));
        if (!phrase)
            return false;
        for (int i = 0; i < phrase->text.GetLength(); ++i)
            if (phrase->text.GetAt(i) != u'_')
                return false;
    }
    return true;
}

bool BHybridLine::HasNoAsciiLetter() const
{
    for (ListPosition p = objects.GetHeadPosition(); p;)
        if (const CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(p)))
            for (int i = 0; i < phrase->text.GetLength(); ++i)
                if (IsAsciiLetter(phrase->text.GetAt(i)))
                    return false;
    return true;
}
