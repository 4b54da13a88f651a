#pragma once
// DestinationResolver: turns a link's destination (an array, a name in the catalog's Dests, or
// a string among the document's named destinations) into the destination array and, through
// it, a 0-based page index. Holds the document and the resolved array. Never throws for a
// missing or malformed destination (it stays unresolved, page -1); the handle interface's own
// exceptions pass through.
#include "engine/reader/CosHandles.h"

class DestinationResolver {
public:
    DestinationResolver(CosDocRef doc, CosObjRef destination);

    // -1 unless the destination is an array. When its first element is a dictionary (a page of
    // this document), the index of that page, -1 when no page matches; otherwise the first
    // element as an integer (a page number of another file for GoToR).
    int GetPageIndex() const;

    CosObjRef GetDestination() const { return destination_; }
    bool FirstIsPage() const { return firstIsPage_; }

private:
    CosDocRef doc_;
    CosObjRef destination_;
    bool firstIsPage_ = false;
    // The object number of the first element while it is an unread reference, else 0.
    int firstRef_ = 0;
    // The page that an earlier destination found for the same reference, else -2.
    int knownPage_ = -2;
};
