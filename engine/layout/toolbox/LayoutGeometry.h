#pragma once
// Rectangle sides and tests, the overlap of two rectangles along one axis, measures and
// orderings of object lists, and the pairing of neighbours across a white-space node. Side
// codes: 0 left, 1 right, 2 top, 3 bottom; neighbour lists by direction: 0 above, 1 right,
// 3 below, 4 left. Stateless; list elements must be page objects. Nothing here throws except
// on allocation failure.
#include "engine/page/model/CEDOCConstruct.h"
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCRect.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

float GetRectSide(const CEDOCRect& rect, int side);
float GetOppositeRectSide(const CEDOCRect& rect, int side);
bool SetRectSide(CEDOCRect& rect, int side, float value);
bool IsTopOrBottomSide(int side);
int SideToNeighbourList(int side);
int SideToOppositeNeighbourList(int side);

// Overlap-axis kinds: 1 horizontal, 2 vertical.
int KindToFirstSide(int kind);
int KindToSecondSide(int kind);
int KindToThirdSide(int kind);
int KindToFourthSide(int kind);

// Inline: the page's bounds grow object by object.
inline void ExtendRect(CEDOCRect& rect, float left, float right, float top, float bottom)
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
bool RectIntersects(const CEDOCRect& rect, float left, float right, float top, float bottom);
bool IsRectInside(const CEDOCRect& a, const CEDOCRect& b);
float RectArea(const CEDOCRect& rect);
// A key that sorts as the float `value` does, a value that is no number as the highest and
// the two zeros as one: measures of a damaged file may be NaN, which would break an ordering.
inline std::uint32_t OrderedBits(float value)
{
    if (std::isnan(value))
        value = std::numeric_limits<float>::infinity();
    value += 0.0f; // -0 becomes +0, every other value stays
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}
// Sorts keys whose lower halves grow with their place, as a sort of the whole keys would: by
// the upper half byte by byte, each pass keeping the order of keys it finds equal. A
// comparison sort of a page's rects mispredicts about every other comparison. `scratch` is
// room kept between calls.
void SortKeysByUpperHalf(std::vector<std::uint64_t>& keys, std::vector<std::uint64_t>& scratch);
// Whether the spans of a and b (horizontal, or vertical with the flag) overlap: strictly for a
// negative ratio, else by at least `ratio` of one span's length from each side.
// Inline: the layout passes ask it millions of times on a dense page.
inline bool ProjectionsOverlap(const CEDOCRect& a, const CEDOCRect& b, bool vertical, float ratio)
{
    const float aLo = vertical ? a.bottom : a.left;
    const float aHi = vertical ? a.top : a.right;
    const float bLo = vertical ? b.bottom : b.left;
    const float bHi = vertical ? b.top : b.right;
    if (ratio < 0)
        return aHi > bLo && aLo < bHi;
    const float aLen = aHi - aLo;
    const float bLen = bHi - bLo;
    const float front = aHi - bLo;
    const float back = bHi - aLo;
    return (front >= ratio * aLen || front >= ratio * bLen) && (back >= ratio * aLen || back >= ratio * bLen);
}
// 1 when b overlaps a horizontally and lies within a's height, 2 when b overlaps a vertically
// and lies within a's width, else -1.
int GetInnerOverlapAxis(const CEDOCRect& a, const CEDOCRect& b);

// Without an output list: whether some object has a positive share of its area inside rect.
// With one: appends every such object and answers whether the output stayed empty.
bool CollectOverlapping(const CEDOCRect& rect, const CEDOCObList& objects, CEDOCObList* output);
CEDOCConstruct* FindByLeft(const CEDOCObList& objects, float value, float tolerance);
float MaxTop(const CEDOCObList& objects);
float MinBottom(const CEDOCObList& objects);
float MaxPhraseFontSize(const CEDOCObList& objects);
// Total length of the union of the objects' horizontal spans.
float CoveredWidth(const CEDOCObList& objects);

// Ascending; equal values end in reverse source order.
bool SortByWidth(const CEDOCObList& source, CEDOCObList& output);
bool SortByHeight(const CEDOCObList& source, CEDOCObList& output);
// Ascending by one side; equal values keep the source order.
bool SortBySide(const CEDOCObList& source, CEDOCObList& output, int side);
// The same order as a vector, for a pass that reads it by index.
std::vector<CEDOCObject*> SortedBySide(const CEDOCObList& source, int side);
// The same order written back into the list's own nodes, then reversed when asked.
void SortListBySide(CEDOCObList& list, int side, bool reversed = false);
CEDOCConstruct* RemoveMaxBySide(CEDOCObList& list, int side);
void SortById(CEDOCObList& nodes);

bool PairLeftRightNeighbours(CEDOCConstruct& node);
bool PairTopBottomNeighbours(CEDOCConstruct& node);
// The same pairings for neighbours whose `mark` says which of their lists 0, 1, 3 and 4 hold
// a neighbour (bit 1 << list), as SideListMarks gives it, and is kept so as they are linked:
// a page pairs its white rects by the ten thousand, and the mark lies beside the box the
// pairing reads, the lists apart from it.
int SideListMarks(const CEDOCNode& node);
bool PairLeftRightMarked(CEDOCConstruct& node);
bool PairTopBottomMarked(CEDOCConstruct& node);
// The same for a node whose neighbours are kept apart from it, as a white rect search's
// records keep them: left and right, below and above.
void PairLeftRightMarked(std::span<CEDOCConstruct* const> lefts, std::span<CEDOCConstruct* const> rights);
void PairTopBottomMarked(const CEDOCRect& node, std::span<CEDOCConstruct* const> below,
                         std::span<CEDOCConstruct* const> above);
