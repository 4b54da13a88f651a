#pragma once
// The evidence a table detection walk collects from the rows it accepts: alignment patterns
// (x positions where cells keep starting, ending or centring) and column patterns (which
// cell indexes, 1-based, the filled runs of a row occupy, and how they moved over the rows).
// The walk owns both and deletes them when it ends. Nothing here throws.
#include "engine/page/model/CEDOCObList.h"

#include <cstdint>

class BAlignmentPattern : public CEDOCObject {
public:
    static constexpr int kLeft = 0;
    static constexpr int kRight = 1;
    static constexpr int kCentre = 6;

    BAlignmentPattern(float at, int patternKind) : position(at), kind(patternKind) {}

    float position;
    int kind;
    int runLength = 1;
    int hitCount = 1;
    uint8_t matchedInRow = 1;
};

class BColumnPattern : public CEDOCObject {
public:
    BColumnPattern(int first, int last, int floor, int spanFrom, int spanTo, int ceiling, int rows)
        : rowCount(rows), coreFirst(first), coreLast(last), startFloor(floor), spanFirst(spanFrom), spanLast(spanTo),
          endCeiling(ceiling)
    {
    }

    // -1 when the pattern lies left of the run, 1 when right of it, else 0.
    int CompareSpan(int first, int last) const
    {
        if (coreLast < first)
            return -1;
        if (last < coreFirst)
            return 1;
        return 0;
    }
    bool Accepts(int floor, int first, int last, int ceiling) const
    {
        return floor <= spanFirst && first >= startFloor && last <= endCeiling && ceiling >= spanLast;
    }
    void NarrowSpan(int& first, int& last, int& floor, int& spanFrom, int& spanTo, int& ceiling) const
    {
        first = first > coreFirst ? first : coreFirst;
        last = last < coreLast ? last : coreLast;
        floor = floor > startFloor ? floor : startFloor;
        spanFrom = spanFrom < spanFirst ? spanFrom : spanFirst;
        spanTo = spanTo > spanLast ? spanTo : spanLast;
        ceiling = ceiling < endCeiling ? ceiling : endCeiling;
    }
    bool IsStartIndex(int i) const { return startFloor <= i && i <= spanFirst; }
    bool IsEndIndex(int i) const { return i == endCeiling; }
    bool IsCoreIndex(int i) const { return coreFirst <= i && i <= coreLast; }

    int rowCount;
    int coreFirst;
    int coreLast;
    int startFloor;
    int spanFirst;
    int spanLast;
    int endCeiling;
};

class CEDOCPhrase;
// -1 when b's font is larger (or, at equal sizes, only b's is bold), 1 the other way, else 0.
int CompareFontWeight(const CEDOCPhrase* a, const CEDOCPhrase* b);
