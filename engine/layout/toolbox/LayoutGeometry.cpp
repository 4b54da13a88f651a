#include "engine/layout/toolbox/LayoutGeometry.h"

#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

float GetRectSide(const CEDOCRect& rect, int side)
{
    switch (side) {
    case 0:
        return rect.left;
    case 1:
        return rect.right;
    case 2:
        return rect.top;
    case 3:
        return rect.bottom;
    default:
        return 0;
    }
}

float GetOppositeRectSide(const CEDOCRect& rect, int side)
{
    switch (side) {
    case 0:
        return rect.right;
    case 1:
        return rect.left;
    case 2:
        return rect.bottom;
    case 3:
        return rect.top;
    default:
        return 0;
    }
}

bool SetRectSide(CEDOCRect& rect, int side, float value)
{
    switch (side) {
    case 0:
        rect.left = value;
        return true;
    case 1:
        rect.right = value;
        return true;
    case 2:
        rect.top = value;
        return true;
    case 3:
        rect.bottom = value;
        return true;
    default:
        return false;
    }
}

bool IsTopOrBottomSide(int side)
{
    return side == 2 || side == 3;
}

int SideToNeighbourList(int side)
{
    static constexpr int kLists[] = {1, 4, 3, 0};
    return side >= 0 && side < 4 ? kLists[side] : -1;
}

int SideToOppositeNeighbourList(int side)
{
    static constexpr int kLists[] = {4, 1, 0, 3};
    return side >= 0 && side < 4 ? kLists[side] : -1;
}

namespace {

int ByKind(int kind, int horizontal, int vertical)
{
    return kind == 1 ? horizontal : kind == 2 ? vertical : -1;
}

} // namespace

int KindToFirstSide(int kind)
{
    return ByKind(kind, 2, 1);
}

int KindToSecondSide(int kind)
{
    return ByKind(kind, 3, 0);
}

int KindToThirdSide(int kind)
{
    return ByKind(kind, 1, 2);
}

int KindToFourthSide(int kind)
{
    return ByKind(kind, 0, 3);
}

void ExtendRect(CEDOCRect& rect, float left, float right, float top, float bottom)
{
    if (left < rect.left)
        rect.left = left;
    if (right > rect.right)
        rect.right = right;
    if (top > rect.top)
        rect.top = top;
    if (bottom < rect.bottom)
        rect.bottom = bottom;
}

bool RectIntersects(const CEDOCRect& rect, float left, float right, float top, float bottom)
{
    return left < rect.right && right > rect.left && top > rect.bottom && bottom < rect.top;
}

bool IsRectInside(const CEDOCRect& a, const CEDOCRect& b)
{
    return a.left >= b.left && a.right <= b.right && a.bottom >= b.bottom && a.top <= b.top;
}

float RectArea(const CEDOCRect& rect)
{
    return (rect.top - rect.bottom) * (rect.right - rect.left);
}

int GetInnerOverlapAxis(const CEDOCRect& a, const CEDOCRect& b)
{
    if (ProjectionsOverlap(a, b, false, -1.0f) && b.bottom > a.bottom && b.top < a.top)
        return 1;
    if (ProjectionsOverlap(a, b, true, -1.0f) && b.left > a.left && b.right < a.right)
        return 2;
    return -1;
}

bool CollectOverlapping(const CEDOCRect& rect, const CEDOCObList& objects, CEDOCObList* output)
{
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        const CEDOCObject* object = objects.GetNextValue(p);
        if (!object || !rect.OverlapsMoreThan(*AsConstruct(object), 0.0f))
            continue;
        if (!output)
            return true;
        output->AddTail(const_cast<CEDOCObject*>(object));
    }
    return output ? output->GetCount() == 0 : false;
}

CEDOCConstruct* FindByLeft(const CEDOCObList& objects, float value, float tolerance)
{
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        CEDOCConstruct* object = AsConstruct(objects.GetNextValue(p));
        if (object) {
            const float difference = object->left - value;
            if ((difference < 0 ? -difference : difference) < tolerance)
                return object;
        }
    }
    return nullptr;
}

float MaxTop(const CEDOCObList& objects)
{
    bool any = false;
    float top = -1;
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        const CEDOCConstruct* object = AsConstruct(objects.GetNextValue(p));
        if (object && (!any || object->top > top)) {
            top = object->top;
            any = true;
        }
    }
    return top;
}

float MinBottom(const CEDOCObList& objects)
{
    bool any = false;
    float bottom = -1;
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        const CEDOCConstruct* object = AsConstruct(objects.GetNextValue(p));
        if (object && (!any || object->bottom < bottom)) {
            bottom = object->bottom;
            any = true;
        }
    }
    return bottom;
}

float MaxPhraseFontSize(const CEDOCObList& objects)
{
    float size = 0;
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(p));
        if (phrase && phrase->size > size)
            size = phrase->size;
    }
    return size;
}

float CoveredWidth(const CEDOCObList& objects)
{
    CEDOCObList work(10);
    work.AddTailList(objects);
    CEDOCConstruct* first = RemoveMaxBySide(work, 1);
    if (!first)
        return 0;
    float spanLeft = first->left;
    float spanRight = first->right;
    float total = 0;
    while (CEDOCConstruct* next = RemoveMaxBySide(work, 1)) {
        if (next->right >= spanLeft) {
            if (next->left < spanLeft)
                spanLeft = next->left;
        } else {
            total += spanRight - spanLeft;
            spanLeft = next->left;
            spanRight = next->right;
        }
    }
    return total + (spanRight - spanLeft);
}

namespace {

// The order that inserting each object before the first placed one whose key is at least (or,
// with `strict`, greater than) its own gives: ascending, equal keys in reverse source order (or
// in source order). Sorted rather than inserted, so that pages of many objects stay fast; a
// key that is not a number (a damaged box) sorts last.
using KeyedObjects = std::vector<std::pair<float, CEDOCObject*>>;

template <class Key>
void SortKeyed(const CEDOCObList& source, KeyedObjects& items, Key key, bool strict)
{
    items.reserve(static_cast<size_t>(source.GetCount()));
    for (ListPosition p = source.GetHeadPosition(); p;) {
        CEDOCObject* object = source.GetNextValue(p);
        const float value = key(AsConstruct(object));
        items.emplace_back(std::isnan(value) ? std::numeric_limits<float>::infinity() : value, object);
    }
    if (!strict)
        std::reverse(items.begin(), items.end());
    auto less = [](const auto& a, const auto& b) { return a.first < b.first; };
    // Lines and cells are short and mostly in order already: a stable insertion sort then
    // costs no buffer and little work.
    if (items.size() <= 32) {
        for (size_t i = 1; i < items.size(); ++i) {
            auto item = items[i];
            size_t j = i;
            for (; j > 0 && less(item, items[j - 1]); --j)
                items[j] = items[j - 1];
            items[j] = item;
        }
    } else if (!std::is_sorted(items.begin(), items.end(), less)) {
        std::stable_sort(items.begin(), items.end(), less);
    }
}

template <class Key>
void InsertSorted(const CEDOCObList& source, CEDOCObList& output, Key key, bool strict)
{
    KeyedObjects items;
    SortKeyed(source, items, key, strict);
    output.RemoveAll();
    for (const auto& item : items)
        output.AddTail(item.second);
}

} // namespace

bool SortByWidth(const CEDOCObList& source, CEDOCObList& output)
{
    InsertSorted(source, output, [](const CEDOCConstruct* o) { return o->right - o->left; }, false);
    return true;
}

bool SortByHeight(const CEDOCObList& source, CEDOCObList& output)
{
    InsertSorted(source, output, [](const CEDOCConstruct* o) { return o->top - o->bottom; }, false);
    return true;
}

bool SortBySide(const CEDOCObList& source, CEDOCObList& output, int side)
{
    InsertSorted(source, output, [side](const CEDOCConstruct* o) { return GetRectSide(*o, side); }, true);
    return true;
}

std::vector<CEDOCObject*> SortedBySide(const CEDOCObList& source, int side)
{
    KeyedObjects items;
    SortKeyed(source, items, [side](const CEDOCConstruct* o) { return GetRectSide(*o, side); }, true);
    std::vector<CEDOCObject*> out;
    out.reserve(items.size());
    for (const auto& item : items)
        out.push_back(item.second);
    return out;
}

namespace {

// Whether a stable sort by `side` would leave `list` as it is.
bool InOrderBySide(const CEDOCObList& list, int side)
{
    float previous = -std::numeric_limits<float>::infinity();
    for (ListPosition p = list.GetHeadPosition(); p;) {
        float value = GetRectSide(*AsConstruct(list.GetNextValue(p)), side);
        if (std::isnan(value))
            value = std::numeric_limits<float>::infinity();
        if (value < previous)
            return false;
        previous = value;
    }
    return true;
}

// Whether every key is below the one before it (a key that is no number counts as the
// highest, as in the sort).
bool FallingBySide(const CEDOCObList& list, int side)
{
    float previous = std::numeric_limits<float>::infinity();
    bool first = true;
    for (ListPosition p = list.GetHeadPosition(); p;) {
        float value = GetRectSide(*AsConstruct(list.GetNextValue(p)), side);
        if (std::isnan(value))
            value = std::numeric_limits<float>::infinity();
        if (!first && !(value < previous))
            return false;
        first = false;
        previous = value;
    }
    return true;
}

void ReverseList(CEDOCObList& list)
{
    ListPosition head = list.GetHeadPosition(), tail = list.GetTailPosition();
    for (int i = list.GetCount() / 2; i > 0; --i) {
        std::swap(list.GetAt(head), list.GetAt(tail));
        list.GetNext(head);
        list.GetPrev(tail);
    }
}

} // namespace

void SortListBySide(CEDOCObList& list, int side, bool reversed)
{
    // Lines are sorted again after small changes that mostly leave them in order.
    if (!reversed && InOrderBySide(list, side))
        return;
    // A line joined from its right end comes in falling order: without ties, turned round it
    // is sorted (and sorted then reversed, it stays as it is).
    if (FallingBySide(list, side)) {
        if (!reversed)
            ReverseList(list);
        return;
    }
    KeyedObjects items;
    SortKeyed(list, items, [side](const CEDOCConstruct* o) { return GetRectSide(*o, side); }, true);
    if (reversed)
        std::reverse(items.begin(), items.end());
    ListPosition p = list.GetHeadPosition();
    for (const auto& item : items)
        list.GetNext(p) = item.second;
}

CEDOCConstruct* RemoveMaxBySide(CEDOCObList& list, int side)
{
    ListPosition best = nullptr;
    float bestValue = 0;
    for (ListPosition p = list.GetHeadPosition(); p; p = p->next) {
        const float value = GetRectSide(*AsConstruct(list.GetAtValue(p)), side);
        if (!best || value > bestValue) {
            best = p;
            bestValue = value;
        }
    }
    if (!best)
        return nullptr;
    CEDOCConstruct* object = AsConstruct(list.GetAtValue(best));
    list.RemoveAt(best);
    return object;
}

void SortById(CEDOCObList& nodes)
{
    bool moved = true;
    while (moved) {
        moved = false;
        ListPosition p = nodes.GetHeadPosition();
        if (!p)
            return;
        for (ListPosition q = p->next; q; q = q->next) {
            auto* previous = static_cast<CEDOCNode*>(nodes.GetAtValue(q->prev));
            auto* current = static_cast<CEDOCNode*>(nodes.GetAtValue(q));
            if (current->id < previous->id) {
                // Swapping the elements moves the object to just before its predecessor.
                nodes.GetAt(q->prev) = current;
                nodes.GetAt(q) = previous;
                moved = true;
            }
        }
    }
}

namespace {

bool HasNeighbours(const CEDOCNode& node, int index)
{
    return node.HasNeighbours(index);
}

} // namespace

bool PairLeftRightNeighbours(CEDOCConstruct& node)
{
    // The node's own lists are read in place: only the objects' lists change below.
    const CEDOCObList& lefts = *node.NeighbourList(4);
    const CEDOCObList& rights = *node.NeighbourList(1);
    for (ListPosition p = lefts.GetHeadPosition(); p;) {
        CEDOCConstruct* left = AsConstruct(lefts.GetNextValue(p));
        if (HasNeighbours(*left, 1))
            continue;
        for (ListPosition q = rights.GetHeadPosition(); q;) {
            CEDOCConstruct* right = AsConstruct(rights.GetNextValue(q));
            if (HasNeighbours(*right, 4) || !ProjectionsOverlap(*left, *right, true, 0.5f))
                continue;
            left->AddNeighbour(1, right);
            right->AddNeighbour(4, left);
            break;
        }
    }
    return true;
}

bool PairTopBottomNeighbours(CEDOCConstruct& node)
{
    const CEDOCObList& below = *node.NeighbourList(3);
    const CEDOCObList& above = *node.NeighbourList(0);
    for (ListPosition p = below.GetHeadPosition(); p;) {
        CEDOCConstruct* lower = AsConstruct(below.GetNextValue(p));
        if (HasNeighbours(*lower, 0) || !(node.left <= lower->left && lower->right <= node.right))
            continue;
        for (ListPosition q = above.GetHeadPosition(); q;) {
            CEDOCConstruct* upper = AsConstruct(above.GetNextValue(q));
            if (HasNeighbours(*upper, 3) || !(node.left <= upper->left && upper->right <= node.right) ||
                !ProjectionsOverlap(*upper, *lower, false, -1.0f))
                continue;
            lower->AddNeighbour(0, upper);
            upper->AddNeighbour(3, lower);
            break;
        }
    }
    return true;
}
