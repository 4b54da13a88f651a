#pragma once
// PageContext: what the RTF writer works out about one page while it prepares the page and
// reads while it writes it: the page box, margins, the right-to-left mark, the header band
// mark and the outline entries that point at the page (not owned: they belong to the outline
// tree). Built before the page and destroyed after it. Throws only on allocation failure.
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCRect.h"

#include <cstdint>

struct PageContext {
    CEDOCRect pageBox;          // 0, 0, page width, page height, in points
    float leftMargin = 0;       // page's left edge to the leftmost zone group
    float rightBound = 0;       // page's left edge to the rightmost zone group edge
    float topMargin = 0;        // page top to the highest zone group, 0 to 72
    float bottomBound = 0;      // page top to the lowest zone group bottom
    float headerDistance = 0;   // at least 0
    uint32_t flags = 0;         // the conversion's flag word, taken when the page is written
    bool rightToLeft = false;
    bool hasHeader = false;
    CEDOCObList bookmarks{10};  // outline entries of this page, not owned
};
