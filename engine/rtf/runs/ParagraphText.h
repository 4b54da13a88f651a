#pragma once
// The runs of one group of text lines (a paragraph, a table cell, a list item or a frame):
// the lines' objects copied into runs, ordered right to left on a right-to-left page, linked,
// escaped, checked against their fonts' glyphs (a phrase no face covers takes Arial Unicode
// MS, or goes), bookmarked, turned upright when rotated, joined into runs and lines, turned
// back, registered in the document tables and handed to the fitting in one call. The page's
// objects are only read (links are marked on them). Throws only on allocation failure.
#include "engine/page/model/CEDOCRect.h"
#include "engine/rtf/runs/RtfRun.h"

#include <functional>
#include <string>
#include <vector>

class BHybridLine;
class CEDOCObList;
class CEDOCPage;
struct DehyphenationLookup;
struct ConversionSettings;

namespace AdjustPhrase {
class MeasureContext;
}

struct ParagraphRequest {
    const ConversionSettings* settings = nullptr;
    CEDOCPage* page = nullptr;                 // links, fonts and box of the page
    CEDOCObList* fonts = nullptr;              // the document's font table
    CEDOCObList* colours = nullptr;            // the document's colour table
    CEDOCObList* pageFonts = nullptr;          // owns the font copies runs make; null: the page's
                                               // (with no page either, none are made)
    std::vector<const BHybridLine*> lines;     // in reading order
    CEDOCRect groupBox;
    const CEDOCObList* obstacles = nullptr;
    bool wantFirstLineIndent = false;
    bool joinAll = false;
    const CEDOCPhrase* leadPhrase = nullptr;   // a list marker or run-in label
    float leftOverride = -1;
    float rightOverride = -1;
    bool wantLineSpacing = false;
    const CEDOCRect* verticalRoom = nullptr;
    int segmentFlags = 0;
    bool rightToLeft = false;
    const DehyphenationLookup* dictionary = nullptr;
    bool tableOfContents = false;
    // A table cell: its exact spacing stays the page's line pitch when it is fitted into
    // fewer lines than the page sets.
    bool keepSpacing = false;
    // Cells ask for a character scale: their lines are squeezed, not broken.
    bool wantCharScale = false;
    // Bookmark titles anchored at objects of the lines.
    std::vector<std::pair<const CEDOCObject*, std::u16string>> bookmarks;
    // Settles what the phrase's font cannot show; by default through `context`.
    std::function<void(CEDOCPhrase&)> coverage;
    // The face a phrase is better written in than its own, empty when its own stays; by
    // default through `context`.
    std::function<std::string(const CEDOCPhrase&)> coveringFace;
    AdjustPhrase::MeasureContext* context = nullptr;
};

struct ParagraphText {
    RunLine runs;
    RtfRun lead;
    CEDOCRect groupBox;
    float firstLineIndent = 0;
    int lineCount = 0;
    int lineSpacing = 240;
    int cjkCount = 0;
    int fieldPercentage = 100;
    bool rightToLeft = false;   // a right-to-left paragraph
};

// A finished group handed to the fitting: runs, lead run and box are fitted in place.
struct FitGroup {
    const ConversionSettings* settings = nullptr;
    CEDOCObList* fonts = nullptr;
    RunLine* runs = nullptr;
    RtfRun* lead = nullptr;
    CEDOCRect* groupBox = nullptr;
    const CEDOCObList* obstacles = nullptr;
    float firstLineIndent = 0;
    int* lineCount = nullptr;
    int* lineSpacing = nullptr;
    bool hasCjkText = false;
    const CEDOCRect* verticalRoom = nullptr;
    int* fieldPercentage = nullptr;     // the character scale, when asked for
    AdjustPhrase::MeasureContext* context = nullptr;  // open over `fonts`; null: one of its own
};
// The runs split at tab separators, each piece fitted into its share of the group box (the
// lead run with the first), the box becoming what the pieces take.
void FitTextGroups(FitGroup& group);

// True; the runs, the lead run and the measures of the group in `result`.
bool BuildParagraphText(ParagraphRequest& request, ParagraphText& result);

// Fonts and colours of the runs registered in the document tables.
void RegisterRunFormats(const RunLine& runs, CEDOCObList& fonts, CEDOCObList& colours);
