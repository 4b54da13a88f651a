/*
 * Answers questions about the edges, overlap and extent of page boxes whose y grows upwards (a
 * height is top minus bottom), orders lists of objects by edge, size or id, and links objects on
 * opposite sides of a node as each other's neighbours. Most sorts pull each key out once into key
 * and object pairs, sort those stably and write the objects back, a key that is not a number
 * counting as the highest. The pairing code is one set of templates with two ways of knowing
 * whether an object already has a neighbour: its lists, or bits in its mark. The marked way reads
 * the mark alone, so marks must agree with the lists before it runs; each link then updates both.
 * Nothing is kept between calls except in the lists, objects and buffers passed in.
 */
#include "engine/layout/toolbox/LayoutGeometry.h"

#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

// Side codes are 0 left, 1 right, 2 top, 3 bottom. Any other code gives 0, which a caller cannot
// tell from an edge that lies at 0.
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

// An unknown side leaves the rect as it was and returns false. The new value is not checked
// against the opposite edge, so a rect can be turned inside out here.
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

// Maps a side to the neighbour list that faces back across it: left gives 1 (right), right gives 4
// (left), top gives 3 (below), bottom gives 0 (above). An object on a region's left border has
// that region to its right, hence list 1 for side 0. Unknown sides give -1, which is not a list
// index.
int SideToNeighbourList(int side)
{
    static constexpr int kLists[] = {1, 4, 3, 0};
    return side >= 0 && side < 4 ? kLists[side] : -1;
}

// The list lying in the same direction as the side: left gives 4, right 1, top 0, bottom 3.
// Unknown sides give -1.
int SideToOppositeNeighbourList(int side)
{
    static constexpr int kLists[] = {4, 1, 0, 3};
    return side >= 0 && side < 4 ? kLists[side] : -1;
}

namespace {

// Kind 1 takes the first choice and kind 2 the second; any other kind gives -1, which GetRectSide
// would read as 0 and SetRectSide would refuse.
int ByKind(int kind, int horizontal, int vertical)
{
    return kind == 1 ? horizontal : kind == 2 ? vertical : -1;
}

} // namespace

// The four lookups together cover every side once for either kind: kind 1 gives top, bottom,
// right, left and kind 2 gives right, left, top, bottom. Changing one entry alone would repeat a
// side and lose another.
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

// All four tests are strict, so rects that merely share an edge do not intersect. Note the order
// of the arguments: left, right, top, bottom.
bool RectIntersects(const CEDOCRect& rect, float left, float right, float top, float bottom)
{
    return left < rect.right && right > rect.left && top > rect.bottom && bottom < rect.top;
}

// Shared edges count as inside, so a rect is inside itself.
bool IsRectInside(const CEDOCRect& a, const CEDOCRect& b)
{
    return a.left >= b.left && a.right <= b.right && a.bottom >= b.bottom && a.top <= b.top;
}

// Not clamped: a rect inverted on one axis has a negative area, one inverted on both a positive
// one.
float RectArea(const CEDOCRect& rect)
{
    return (rect.top - rect.bottom) * (rect.right - rect.left);
}

// Axis 1 means b lies strictly between a's bottom and top, axis 2 strictly between its left and
// right. Axis 1 is tried first, so it wins when both would hold; -1 means neither. A b that shares
// the edge in question with a does not count.
int GetInnerOverlapAxis(const CEDOCRect& a, const CEDOCRect& b)
{
    if (ProjectionsOverlap(a, b, false, -1.0f) && b.bottom > a.bottom && b.top < a.top)
        return 1;
    if (ProjectionsOverlap(a, b, true, -1.0f) && b.left > a.left && b.right < a.right)
        return 2;
    return -1;
}

// The result reads differently with and without an output list. Without one, the walk stops at the
// first overlap and returns true, or false if there is none. With one, every overlapping object is
// appended and true means the list is empty at the end, counting what it held before the call.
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

// Returns the first match in list order, not the nearest one. The comparison is strict, so a
// tolerance of 0 finds nothing, not even an equal edge.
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
    // The flag, not the starting value, decides whether an object was seen, so tops below -1 are
    // found too. An empty list gives -1.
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
    // Starting at 0 makes 0 the answer for a list without phrases.
    float size = 0;
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(p));
        if (phrase && phrase->size > size)
            size = phrase->size;
    }
    return size;
}

// Length of the union of the objects' horizontal extents: overlaps count once and gaps not at all.
// For 0..10, 5..12 and 20..30 the walk starts with the span 20..30, closes it with 10 at the gap,
// opens 5..12, widens it to 0..12 and returns 10 + 12 = 22. The list must hold no null.
float CoveredWidth(const CEDOCObList& objects)
{
    // The objects from the rightmost right edge leftwards (the first of equal ones first), as
    // taking the rightmost one at a time gives, but sorted once: a chart candidate may hold
    // thousands of strokes.
    std::vector<CEDOCConstruct*> order;
    order.reserve(static_cast<size_t>(objects.GetCount()));
    bool numbers = true;
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        CEDOCConstruct* object = AsConstruct(objects.GetNextValue(p));
        // A right edge that is not a number would break the ordering std::stable_sort requires of
        // its comparison, so one such edge sends the whole list to the slower path.
        numbers = numbers && !std::isnan(object->right);
        order.push_back(object);
    }
    if (numbers) {
        std::stable_sort(order.begin(), order.end(),
                         [](const CEDOCConstruct* a, const CEDOCConstruct* b) { return a->right > b->right; });
    } else {
        // A damaged box: the rightmost-first picking, whose order no sort gives.
        CEDOCObList work(10);
        // The picking removes what it returns, so it works on a copy and the caller's list stays
        // whole.
        work.AddTailList(objects);
        order.clear();
        while (CEDOCConstruct* next = RemoveMaxBySide(work, 1))
            order.push_back(next);
    }
    if (order.empty())
        return 0;
    float spanLeft = order.front()->left;
    float spanRight = order.front()->right;
    float total = 0;
    for (size_t i = 1; i < order.size(); ++i) {
        const CEDOCConstruct* next = order[i];
        // Right edges only fall along the order, so an object can widen the current span to the
        // left but never to the right. With >= an object that just touches the span joins it.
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
void GatherKeyed(const CEDOCObList& source, KeyedObjects& items, Key key, bool strict)
{
    items.reserve(static_cast<size_t>(source.GetCount()));
    for (ListPosition p = source.GetHeadPosition(); p;) {
        CEDOCObject* object = source.GetNextValue(p);
        const float value = key(AsConstruct(object));
        // Infinity stands in because a value that is not a number compares false with everything
        // and would leave the sort without a consistent order.
        items.emplace_back(std::isnan(value) ? std::numeric_limits<float>::infinity() : value, object);
    }
    // Reversing before a stable sort is what puts equal keys in reverse source order: widths 5,
    // 3a, 3b become 3b, 3a, 5 and stay so once sorted.
    if (!strict)
        std::reverse(items.begin(), items.end());
}

// Stable by key.
void SortGathered(KeyedObjects& items)
{
    auto less = [](const auto& a, const auto& b) { return a.first < b.first; };
    // Lines and cells are short and mostly in order already: a stable insertion sort then
    // costs no buffer and little work.
    if (items.size() <= 32) {
        for (size_t i = 1; i < items.size(); ++i) {
            auto item = items[i];
            size_t j = i;
            // The strict comparison stops at an equal key, which keeps the sort stable; moving
            // past equal keys would undo the tie order GatherKeyed prepared.
            for (; j > 0 && less(item, items[j - 1]); --j)
                items[j] = items[j - 1];
            items[j] = item;
        }
    } else if (!std::is_sorted(items.begin(), items.end(), less)) {
        std::stable_sort(items.begin(), items.end(), less);
    }
}

template <class Key>
void SortKeyed(const CEDOCObList& source, KeyedObjects& items, Key key, bool strict)
{
    GatherKeyed(source, items, key, strict);
    SortGathered(items);
}

template <class Key>
void InsertSorted(const CEDOCObList& source, CEDOCObList& output, Key key, bool strict)
{
    // The source is read in full before the output is emptied, so the order is already held here
    // if both are the same list.
    KeyedObjects items;
    SortKeyed(source, items, key, strict);
    output.RemoveAll();
    for (const auto& item : items)
        output.AddTail(item.second);
}

} // namespace

// Narrowest first; objects of equal width come out in reverse source order, unlike SortBySide.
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

// Ascending by the edge, equal edges in source order. An unknown side gives every object the key 0
// and so keeps the source order.
bool SortBySide(const CEDOCObList& source, CEDOCObList& output, int side)
{
    InsertSorted(source, output, [side](const CEDOCConstruct* o) { return GetRectSide(*o, side); }, true);
    return true;
}

// The order SortBySide gives, handed back as a vector, with no list changed.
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

// Swaps the values of the `count` positions from `head` to `tail` end for end.
void ReverseRange(CEDOCObList& list, ListPosition head, ListPosition tail, int count)
{
    // `count` must be the number of positions from head to tail, both included: the loop stops by
    // it and not by the positions meeting. An odd count leaves the middle value where it is.
    for (int i = count / 2; i > 0; --i) {
        std::swap(list.GetAt(head), list.GetAt(tail));
        list.GetNext(head);
        list.GetPrev(tail);
    }
}

// Turns round, in place, each run of neighbours with equal keys.
template <class Key>
void ReverseTies(CEDOCObList& list, Key key)
{
    for (ListPosition p = list.GetHeadPosition(); p;) {
        const ListPosition first = p;
        ListPosition last = p;
        const float value = key(list.GetNextValue(p));
        int count = 1;
        // When this loop ends, p is already at the start of the next run and `last` at the end of
        // this one, so reversing the run does not disturb the walk.
        while (p && key(list.GetAtValue(p)) == value) {
            last = p;
            list.GetNext(p);
            ++count;
        }
        ReverseRange(list, first, last, count);
    }
}

// Sorts in place by moving objects between the list's existing positions, without adding or
// removing any. The result is ascending with equal keys in source order, or with `reversed`
// exactly that order end for end, so equal keys then come in reverse source order. One walk
// detects lists already rising or falling, and only the others are sorted.
template <class Edge>
void SortListByEdge(CEDOCObList& list, bool reversed, Edge edge)
{
    // A key that is no number counts as the highest, as in the sort.
    auto key = [&edge](const CEDOCObject* object) {
        const float value = edge(AsConstruct(object));
        return std::isnan(value) ? std::numeric_limits<float>::infinity() : value;
    };
    // Lines are mostly in order already, or in falling order when joined from their right
    // end: those need no sort.
    ListPosition p = list.GetHeadPosition();
    if (!p)
        return;
    bool rising = true, falling = true, ties = false;
    float previous = key(list.GetNextValue(p));
    // The walk may stop early only when the list is neither rising nor falling, so `ties` is
    // complete wherever it is used below.
    while (p && (rising || falling)) {
        const float value = key(list.GetNextValue(p));
        if (value < previous)
            rising = false;
        else if (previous < value)
            falling = false;
        else
            ties = true;
        previous = value;
    }
    // A list of equal keys is both rising and falling; taking this branch first leaves it alone,
    // or turns it round once when reversed.
    if (rising) {
        if (reversed)
            ReverseRange(list, list.GetHeadPosition(), list.GetTailPosition(), list.GetCount());
        return;
    }
    // For keys 5a, 5b, 3 turning the list round gives 3, 5b, 5a, and ReverseTies then restores 3,
    // 5a, 5b. With `reversed` only the ties are turned, giving 5b, 5a, 3, the exact reverse.
    if (falling) {
        // Sorted, the runs of equal keys come in reverse order, each keeping its own.
        if (!reversed)
            ReverseRange(list, list.GetHeadPosition(), list.GetTailPosition(), list.GetCount());
        if (ties)
            ReverseTies(list, key);
        return;
    }
    // Turned round, the runs that fall all the way (so hold no ties) leave equal keys in their
    // order and the sort little to do: a line joined leftwards and then at its end is two runs.
    KeyedObjects items;
    GatherKeyed(list, items, edge, true);
    // Keys 30, 20, 10, 40, 50 split into the runs 30 20 10, 40 and 50; turning the first round
    // already gives 10, 20, 30, 40, 50. A run ends at an equal key, since reversing across one
    // would swap the tied objects.
    for (size_t start = 0; start < items.size();) {
        size_t end = start + 1;
        while (end < items.size() && items[end].first < items[end - 1].first)
            ++end;
        std::reverse(items.begin() + static_cast<std::ptrdiff_t>(start), items.begin() + static_cast<std::ptrdiff_t>(end));
        start = end;
    }
    SortGathered(items);
    if (reversed)
        std::reverse(items.begin(), items.end());
    // There are as many items as positions, so this overwrites each position once.
    p = list.GetHeadPosition();
    for (const auto& item : items)
        list.GetNext(p) = item.second;
}

} // namespace

// The side is resolved once here, giving each known side a direct read in the loops. With an
// unknown side all keys are 0: the list keeps its order, or is turned end for end when reversed.
void SortListBySide(CEDOCObList& list, int side, bool reversed)
{
    switch (side) {
    case 0:
        return SortListByEdge(list, reversed, [](const CEDOCConstruct* o) { return o->left; });
    case 1:
        return SortListByEdge(list, reversed, [](const CEDOCConstruct* o) { return o->right; });
    case 2:
        return SortListByEdge(list, reversed, [](const CEDOCConstruct* o) { return o->top; });
    case 3:
        return SortListByEdge(list, reversed, [](const CEDOCConstruct* o) { return o->bottom; });
    default:
        return SortListByEdge(list, reversed, [side](const CEDOCConstruct* o) { return GetRectSide(*o, side); });
    }
}

// Of equal maxima the first in the list is taken. The object leaves the list and goes to the
// caller; an empty list gives null, which ends loops such as the one in CoveredWidth. A value that
// is not a number is taken only when it heads the list, where no later value compares greater.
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

// A bubble sort that swaps neighbours until a pass moves nothing: one pass for a list already in
// order, quadratic work at worst. Every element must be a CEDOCNode, as the casts are unchecked.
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
            // Strictly less keeps nodes of equal id in order and lets the loop end; swapping equal
            // ids would set `moved` on every pass forever.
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

namespace {

// Whether `object` has a neighbour in list `list`, and linking it to one there: read from its
// lists, or, kMarked, from its mark, which a link keeps up to date.
template <bool kMarked>
bool HasSideNeighbour(const CEDOCConstruct& object, int list)
{
    if constexpr (kMarked)
        return (object.mark & (1 << list)) != 0;
    else
        return HasNeighbours(object, list);
}

template <bool kMarked>
void LinkSideNeighbour(CEDOCConstruct& object, int list, CEDOCConstruct& neighbour)
{
    // Links one direction only; the pairing loops call it once for each of the two objects.
    object.AddNeighbour(list, &neighbour);
    if constexpr (kMarked)
        object.mark |= 1 << list;
}

// The node's own neighbours are read in place: only the objects' lists change below.
template <bool kMarked, class Objects>
void PairLeftRight(const Objects& lefts, const Objects& rights)
{
    // Greedy, in list order: each left object without a right neighbour takes the first right
    // object that has no left neighbour and overlaps it. The `break` limits it to one new link,
    // and the right object, now linked, is passed over for later lefts.
    for (CEDOCConstruct* left : lefts) {
        if (HasSideNeighbour<kMarked>(*left, 1))
            continue;
        for (CEDOCConstruct* right : rights) {
            if (HasSideNeighbour<kMarked>(*right, 4) || !ProjectionsOverlap(*left, *right, true, 0.5f))
                continue;
            LinkSideNeighbour<kMarked>(*left, 1, *right);
            LinkSideNeighbour<kMarked>(*right, 4, *left);
            break;
        }
    }
}

// Lists 4 and 1 are the node's left and right neighbours, so objects that were separated by the
// node become neighbours of each other.
template <bool kMarked>
void PairLeftRight(CEDOCConstruct& node)
{
    PairLeftRight<kMarked>(ListRange(*node.NeighbourList(4)), ListRange(*node.NeighbourList(1)));
}

// As PairLeftRight, but both objects must also lie within the node's width, edges included. For a
// node spanning 0..100, an object at 10..40 can be paired and one at 90..110 cannot, even if it
// overlaps something on the other side.
template <bool kMarked, class Objects>
void PairTopBottom(const CEDOCRect& node, const Objects& below, const Objects& above)
{
    for (CEDOCConstruct* lower : below) {
        if (HasSideNeighbour<kMarked>(*lower, 0) || !(node.left <= lower->left && lower->right <= node.right))
            continue;
        for (CEDOCConstruct* upper : above) {
            if (HasSideNeighbour<kMarked>(*upper, 3) || !(node.left <= upper->left && upper->right <= node.right) ||
                !ProjectionsOverlap(*upper, *lower, false, -1.0f))
                continue;
            LinkSideNeighbour<kMarked>(*lower, 0, *upper);
            LinkSideNeighbour<kMarked>(*upper, 3, *lower);
            break;
        }
    }
}

template <bool kMarked>
void PairTopBottom(CEDOCConstruct& node)
{
    PairTopBottom<kMarked>(node, ListRange(*node.NeighbourList(3)), ListRange(*node.NeighbourList(0)));
}

} // namespace

// True is returned whether or not any pair was linked.
bool PairLeftRightNeighbours(CEDOCConstruct& node)
{
    PairLeftRight<false>(node);
    return true;
}

bool PairTopBottomNeighbours(CEDOCConstruct& node)
{
    PairTopBottom<false>(node);
    return true;
}

// One bit per side list, at the list's number: neighbours in lists 1 and 3 give 2 + 8 = 10. This
// is the form the marked pairing expects in an object's mark; storing it there is left to the
// caller.
int SideListMarks(const CEDOCNode& node)
{
    int marks = 0;
    for (int list : {0, 1, 3, 4})
        if (node.HasNeighbours(list))
            marks |= 1 << list;
    return marks;
}

// Needs up-to-date marks on the node's left and right neighbours, not on the node itself. A stale
// mark would skip an object that is free or link one that is taken.
bool PairLeftRightMarked(CEDOCConstruct& node)
{
    PairLeftRight<true>(node);
    return true;
}

bool PairTopBottomMarked(CEDOCConstruct& node)
{
    PairTopBottom<true>(node);
    return true;
}

// A radix sort on the upper 32 bits, one byte per pass from the lowest. Equal upper halves keep
// their incoming order from 64 keys on, while shorter inputs are sorted by the whole key. The two
// agree when such keys arrive with rising lower halves, so callers relying on ties must supply
// them that way. `scratch` is only working room and must be a different vector; its contents
// afterwards mean nothing.
void SortKeysByUpperHalf(std::vector<std::uint64_t>& keys, std::vector<std::uint64_t>& scratch)
{
    const std::size_t n = keys.size();
    if (n < 64) {
        std::sort(keys.begin(), keys.end());
        return;
    }
    scratch.resize(n);
    std::uint64_t* from = keys.data();
    std::uint64_t* to = scratch.data();
    // Every byte's counts in one walk.
    std::uint32_t start[4][256] = {};
    // Counting once is enough for all four passes, since a pass reorders the keys but does not
    // change how often each byte value occurs.
    for (std::size_t i = 0; i < n; ++i) {
        const auto upper = static_cast<std::uint32_t>(from[i] >> 32);
        ++start[0][upper & 0xff];
        ++start[1][(upper >> 8) & 0xff];
        ++start[2][(upper >> 16) & 0xff];
        ++start[3][upper >> 24];
    }
    for (int byte = 0; byte < 4; ++byte) {
        const int shift = 32 + 8 * byte;
        std::uint32_t* const begin = start[byte];
        // A byte all keys share leaves them as they are.
        if (begin[(from[0] >> shift) & 0xff] == n)
            continue;
        // Turns counts into the first slot of each digit: counts 2, 0, 3 become 0, 2, 2.
        std::uint32_t at = 0;
        for (int digit = 0; digit < 256; ++digit)
            at += std::exchange(begin[digit], at);
        // Walking forwards and advancing the slot keeps keys with the same digit in order, which
        // preserves the work of the earlier passes.
        for (std::size_t i = 0; i < n; ++i)
            to[begin[(from[i] >> shift) & 0xff]++] = from[i];
        std::swap(from, to);
    }
    // Skipped passes do not swap the buffers, so the result may end in either one; after an odd
    // number of passes it is in `scratch` and must be copied back.
    if (from != keys.data())
        std::copy(from, from + n, keys.data());
}

// For callers that hold the two sides themselves instead of in a node's lists. The marks of all
// objects in both spans must be current.
void PairLeftRightMarked(std::span<CEDOCConstruct* const> lefts, std::span<CEDOCConstruct* const> rights)
{
    PairLeftRight<true>(lefts, rights);
}

// Only the left and right of `node` are read, as the width both objects must lie within.
void PairTopBottomMarked(const CEDOCRect& node, std::span<CEDOCConstruct* const> below,
                         std::span<CEDOCConstruct* const> above)
{
    PairTopBottom<true>(node, below, above);
}
