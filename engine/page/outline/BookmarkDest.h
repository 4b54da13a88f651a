#pragma once
// BookmarkDest: what one destination of the outline says (an explicit page reference with a
// position, or a name to look up among the named destinations), and the two readers that
// make it from a destination object or an action. The readers go through the flat object
// interface and so may pass on the reader's exceptions when they first open an array or
// dictionary; they never throw for a wrong type or a missing entry.
#include "engine/reader/CosHandles.h"

#include <string>

struct BookmarkDest {
    enum Kind { kNone = 0, kExplicit = 1, kName = 2, kString = 3 };

    int kind = kNone;
    int pageObjectNumber = 0; // kExplicit
    std::string name;         // kName and kString
    double left = -1.0;
    double top = -1.0;
};

// An explicit destination array, a name or a string.
BookmarkDest ParseDestination(CosObjRef destination);
// The destination of an action dictionary's D entry, whatever the action's type.
BookmarkDest ParseActionDestination(CosObjRef action);
// A named-destination value: an explicit destination, or a dictionary holding D.
BookmarkDest ParseNamedDestinationValue(CosObjRef value);
