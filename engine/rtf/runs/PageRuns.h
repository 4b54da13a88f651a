#pragma once
// The runs of a whole page as the RTF writer groups it: the page (mirrored when right-to-left)
// analysed, every text segment, table cell and list item in reading order built into runs
// with its box as group box and the band between its neighbours as vertical room, and each
// group handed to the caller. Throws only on allocation failure.
#include "engine/page/model/CEDOCRect.h"
#include "engine/layout/lines/BHybridLine.h"
#include "engine/rtf/runs/ParagraphText.h"

#include <functional>
#include <memory>
#include <vector>

class BSegment;
class CEDOCObList;
class CEDOCPage;
struct DehyphenationLookup;
struct ConversionSettings;

struct PageRunTables {
    CEDOCObList* fonts = nullptr;
    CEDOCObList* colours = nullptr;
    const DehyphenationLookup* dictionary = nullptr;
};

// `text` is the built group, `segmentBox` its segment's box; the context is open over the
// document fonts while the page's fonts are alive.
using PageGroupSink = std::function<void(const ParagraphText& text, const CEDOCRect& segmentBox,
                                         AdjustPhrase::MeasureContext& context)>;

void BuildPageRuns(CEDOCPage& page, const ConversionSettings& settings, const PageRunTables& tables,
                   const PageGroupSink& sink);

// The lines of one group to build (a paragraph, a table cell, a list item): lines made here
// for loose objects are owned by the group; box, lead phrase (a list marker) and whether the
// group reads as a table of contents.
struct LineGroup {
    std::vector<const BHybridLine*> lines;
    std::vector<std::unique_ptr<BHybridLine>> made;
    CEDOCRect box;
    const CEDOCPhrase* lead = nullptr;
    bool contents = false;
};

// Lines made of loose objects (a table cell's) into the group, which owns them: by baseline
// bands, top down, left to right.
void LinesOfObjects(const CEDOCObList& objects, LineGroup& group);

// Sets the group's box to the union of its lines' objects; false when they hold none.
bool BoxOfLineObjects(LineGroup& group);

// A segment's groups in reading order: a text segment's lines as one, a table's cells row by
// row, a list's items, any other segment's objects in lines; graphics, graphic regions and a
// line-number column give none.
void CollectLineGroups(BSegment& segment, std::vector<LineGroup>& out);
