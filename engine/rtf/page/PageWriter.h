#pragma once
// The RTF page writer: a prepared page (its zones found, its context filled) written as one
// RTF section per zone group: page size, margins, an optional running header, columns, and in
// each column the segments top to bottom with exact-height spacer paragraphs between them so
// the page keeps its vertical layout. Positioned text and a column of running line numbers are
// frames at their place. A table is written as RTF rows (TableWriter) and a list as list
// paragraphs of the document's list table (ListWriter); drawings, pictures and rotated text as
// shapes (ShapeWriter), mirrored back on a right-to-left page. Text goes out with LF line ends.
// Throws only on allocation failure.
#include "engine/layout/lists/ListContinuation.h"
#include "engine/page/model/CEDOCRect.h"
#include "engine/rtf/page/ListNumbering.h"
#include "engine/rtf/pageprep/PagePreparation.h"

#include <string>

class CEDOCObList;
class CEDOCPage;
struct DehyphenationLookup;
struct ConversionSettings;
struct PageContext;
struct PageZones;

// The lists of a document as its pages leave them: a list going on over a page break keeps its
// definition, and a line carried to the top of a page ends the last item of the page before.
struct RtfListTrail {
    explicit RtfListTrail(CEDOCObList& lists) : numbering(lists) {}
    ListTrail trail;
    ListNumbering numbering;
    size_t itemEnd = std::string::npos;   // in the page's text: where its last item's paragraph ends
    size_t carryTo = std::string::npos;   // the same in the page before's text
    std::string carried;                  // runs of this page that end that item, to go in there
};

struct RtfPageInput {
    CEDOCPage* page = nullptr;
    const ConversionSettings* settings = nullptr;   // currentPage set
    CEDOCObList* fonts = nullptr;                   // the document's tables, grown as runs need
    CEDOCObList* colours = nullptr;
    CEDOCObList* lists = nullptr;
    const DehyphenationLookup* dictionary = nullptr;
    PageZones* zones = nullptr;
    PageContext* context = nullptr;
    const CEDOCObList* headerBand = nullptr;        // running header segments, top first; may be null
    const BookmarkAnchors* anchors = nullptr;       // outline entries anchored at objects; may be null
    bool follows = false;                           // a page went before: this one opens with a page break
    RtfListTrail* listTrail = nullptr;              // carried from page to page; may be null
};

// Appends the page to `out`; true when a side of the page had to be capped to the largest
// size RTF readers take.
bool WritePage(std::string& out, const RtfPageInput& input);

// Whether the RTF from `from` on ends a paragraph, a section, a page or a column.
bool EndsParagraph(const std::string& rtf, size_t from);

// Whether the first paragraph of the RTF from `from` on opens with a field, before any text,
// picture or paragraph end.
bool FlowOpensWithField(const std::string& rtf, size_t from);

// Moves `box`'s left edge right past every obstacle that crosses the line `step` twips (at most
// 200 for a step above 400) below its top and covers the first quarter of its width, until no
// obstacle does.
void SkipObstacles(CEDOCRect& box, const CEDOCObList& obstacles, int step);
