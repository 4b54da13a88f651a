#pragma once
// ExtractBookmarks: reads a document's outline into a tree of CEDOCBookmark, each item with
// its title, depth, 0-based target page and position. Named destinations (the catalog's Dests
// dictionary and the Dests name tree under Names) resolve items that point by name.
// The caller owns the returned root and deletes it, which deletes the whole tree. Every
// failure (a damaged catalog or name tree, an unreadable top-level item, any exception of the
// reader) is thrown as CBkmkException after what was built is freed. Chains that loop end at
// the first item seen before.
#include "engine/page/geometry/OrelException.h"
#include "engine/page/model/CEDOCBookmark.h"
#include "engine/reader/CosHandles.h"

class CBkmkException : public OrelException {
public:
    const char* What() const override { return "Error extracting bookmarks"; }
};

// The root (id -1, empty title, level 0, page -1, left and top 0.0) whose children are the
// top-level items; null when the document has no outline or the outline's Count is 0.
CEDOCBookmark* ExtractBookmarks(CosDocRef doc);
