#pragma once
// The runs of a whole page as the RTF writer groups it: the page (mirrored when right-to-left)
// analysed, every text segment, table cell and list item in reading order built into runs
// with its box as group box and the band between its neighbours as vertical room, and each
// group handed to the caller. Throws only on allocation failure.
#include "engine/page/model/CEDOCRect.h"
#include "engine/rtf/runs/ParagraphText.h"

#include <functional>

class CEDOCObList;
class CEDOCPage;
class WordDictionary;
struct ConversionSettings;

struct PageRunTables {
    CEDOCObList* fonts = nullptr;
    CEDOCObList* colours = nullptr;
    const WordDictionary* dictionary = nullptr;
};

// `text` is the built group, `segmentBox` its segment's box; the context is open over the
// document fonts while the page's fonts are alive.
using PageGroupSink = std::function<void(const ParagraphText& text, const CEDOCRect& segmentBox,
                                         AdjustPhrase::MeasureContext& context)>;

void BuildPageRuns(CEDOCPage& page, const ConversionSettings& settings, const PageRunTables& tables,
                   const PageGroupSink& sink);
