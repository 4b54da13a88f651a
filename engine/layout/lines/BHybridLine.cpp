#include "engine/layout/lines/BHybridLine.h"

#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/toolbox/LayoutGeometry.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/toolbox/LayoutText.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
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

void BHybridLine::ListObjects(CEDOCObList& out) const
{
    out.RemoveAll();
    out.AddTailList(objects);
}

bool BHybridLine::CollidesWith(const CEDOCObject* object) const
{
    const CEDOCConstruct* o = AsConstruct(object);
    const float objectWidth = CharWidthOf(object);
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        const CEDOCObject* member = objects.GetNextValue(p);
        const CEDOCConstruct* r = AsConstruct(member);
        const float overlap = std::min(o->right, r->right) - std::max(o->left, r->left);
        const float needed = std::max({1.0f, 0.5f * objectWidth, 0.5f * CharWidthOf(member)});
        if (overlap < needed)
            continue;
        const float ratio = IsType3Phrase(object) && IsType3Phrase(member) ? 0.9f : 0.75f;
        if (!ProjectionsOverlap(*o, *r, true, ratio))
            return true;
    }
    return false;
}

bool BHybridLine::AddObject(CEDOCObject* object)
{
    objects.AddTail(object);
    if (AsPhrase(object) && ObjectAngle(object) != angle)
        angle = 0;
    return true;
}

void BHybridLine::SortObjects(bool rotatedText)
{
    const int degrees = static_cast<int>(angle);
    CEDOCObList sorted(10);
    if (rotatedText && degrees % 180 == 90) {
        SortBySide(objects, sorted, 3);
        if (degrees % 360 == 90) {
            objects.RemoveAll();
            for (ListPosition p = sorted.GetHeadPosition(); p;)
                objects.AddHead(sorted.GetNextValue(p));
            return;
        }
    } else {
        SortBySide(objects, sorted, 0);
    }
    objects.RemoveAll();
    objects.AddTailList(sorted);
}

void BHybridLine::ComputeDominantExtent()
{
    if (objects.IsEmpty())
        return;
    struct Entry {
        const CEDOCConstruct* object;
        int weight;
        float height;
        bool type3;
    };
    std::vector<Entry> order;
    int total = 0;
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        const CEDOCObject* object = objects.GetNextValue(p);
        const CEDOCPhrase* phrase = AsPhrase(object);
        const CEDOCConstruct* c = AsConstruct(object);
        Entry entry{c, phrase ? phrase->text.GetLength() : 1, c->top - c->bottom, IsType3Phrase(object)};
        total += entry.weight;
        // Before the first placed object of its group that weighs less, or weighs the same
        // and is at least as high; a plain object also goes before every Type 3 phrase.
        auto at = order.begin();
        for (; at != order.end(); ++at) {
            if (!entry.type3 && at->type3)
                break;
            if (entry.type3 != at->type3)
                continue;
            if (at->weight < entry.weight || (at->weight == entry.weight && at->height >= entry.height))
                break;
        }
        order.insert(at, entry);
    }
    const int target = static_cast<int>(2.0f * static_cast<float>(total) / 3.0f) + 1;
    auto it = order.begin();
    top = it->object->top;
    bottom = it->object->bottom;
    // The count runs one object behind the extent: each step first adds the weight of the
    // object taken last (the first object's weight thus counts twice), then takes the next.
    int covered = it->weight;
    while (covered < target && it + 1 != order.end()) {
        covered += it->weight;
        ++it;
        top = std::max(top, it->object->top);
        bottom = std::min(bottom, it->object->bottom);
    }
}

void BHybridLine::SortAndMeasure()
{
    std::vector<CEDOCObject*> saved;
    for (ListPosition p = objects.GetHeadPosition(); p;)
        saved.push_back(objects.GetNextValue(p));
    // The dominant extent ranks by weight, then height: give it the objects low to high.
    // A stable sort keeps equal heights in line order, so every run measures the same.
    std::vector<CEDOCObject*> byHeight = saved;
    std::stable_sort(byHeight.begin(), byHeight.end(),
                     [](const CEDOCObject* a, const CEDOCObject* b) { return CompareByHeight(a, b) < 0; });
    objects.RemoveAll();
    for (CEDOCObject* object : byHeight)
        objects.AddTail(object);
    ComputeDominantExtent();
    objects.RemoveAll();
    for (CEDOCObject* object : saved)
        objects.AddTail(object);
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
