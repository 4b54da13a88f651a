#pragma once
// BZoneDetect: what the caller of a page analysis chooses, read by every zone pass, and the
// passes that need nothing more: the gap filter and separator tiling, the text rectangles and
// text boxes. The record is filled once by the caller and its analysis entry point; no pass
// changes a field. Nothing here throws except on allocation failure.
#include "engine/layout/segments/LayoutAdditions.h"
#include "engine/page/model/CEDOCConstruct.h"
#include "engine/page/model/CEDOCObList.h"

class BFontMapper;
class BTextSegment;
class CEDOCPage;
class PageAnalysisRecord;
class ResultBorders;

class BZoneDetect {
public:
    // Analysis modes: 1 RTF pages, the zone export and given zones; 3 HTML; 4 CSV tables.
    static constexpr int kModeRtf = 1;
    static constexpr int kModeHtml = 3;
    static constexpr int kModeCsv = 4;

    BZoneDetect() = default;
    virtual ~BZoneDetect() = default;

    // Gap separators: keeps the white rectangles that separate blocks (newest first), then
    // tiles them without overlap and links the tiles that share an edge.
    // With `borders`, a gap with an id of 0 or more has its neighbours there instead of in its
    // lists, and so have the pieces cut from it; those kept are left so.
    bool FilterGaps(CEDOCObList& whiteRects, const CEDOCObList& graphicRegions, const CEDOCRect& region,
                    const BFontMapper& mapper, const CEDOCPage& page, ResultBorders* borders = nullptr) const;
    bool SplitGapAtCrossings(CEDOCConstruct* gap, const CEDOCObList& separators, CEDOCObList& result,
                             int direction) const;
    bool CutOutside(CEDOCConstruct* r, const CEDOCConstruct& x, CEDOCObList& pieces) const;
    bool TileSeparators(CEDOCObList& separators, CEDOCObList& tiles) const;
    bool PlaceSeparator(CEDOCObList& tiles, ListPosition start, CEDOCConstruct* separator) const;
    bool LinkSeparators(CEDOCObList& tiles) const;
    bool LinkTouchingPair(CEDOCConstruct& a, CEDOCConstruct& b) const;
    bool LinkIfTouching(CEDOCConstruct& a, CEDOCConstruct& b, int side) const;

    // Text rectangles and text boxes. Segments take their ids from `record`.
    bool MakeTextRects(CEDOCObList& blackRects, CEDOCObList& textRects, int flag, CEDOCPage& page,
                       PageAnalysisRecord& record) const;
    bool JoinMarkerColumns(CEDOCObList& textRects, CEDOCPage& page) const;
    bool MergeTouchingSegments(CEDOCObList& segments, int mode, CEDOCPage& page) const;
    bool CollectTextBoxes(CEDOCObList& textRects, const CEDOCObList& graphicRegions, CEDOCObList& textBoxes) const;
    bool IsTextBox(const BTextSegment& rect, const CEDOCObList& textRects, const CEDOCObList& graphicRegions) const;
    bool MergeTextBoxes(CEDOCObList& textBoxes, const CEDOCObList& textSegments, const CEDOCObList& structSegments,
                        CEDOCPage& page) const;

    // Sets apart the large skewed phrases of one style into `setApart` (or puts them back
    // when they disagree) and orders `phrases` along their baselines.
    void OrderSkewedPhrases(CEDOCObList& phrases, CEDOCObList& setApart) const;

    // When false the structure passes leave out graphic-region segments.
    bool analyseGraphicRegions = true;
    // Finished tables get their symbol cells merged in every row.
    bool mergeSymbolCells = false;
    // Text boxes are returned as found instead of being split into text segments.
    bool zoneExport = false;
    // Symbol cells merged as above, plus amount-cell merging outside graphic regions.
    bool financialTables = false;
    // Where the analysis departs from its rules (engine/layout/DEPARTURES.md), the switch
    // that takes the rule back. The CSV analysis merges overlapping segments as the RTF
    // analysis does, and writes a running header beside its page number as a table of one row
    // (off: neither).
    bool csvMergesOverlappingSegments = false;
    // Additions, each on by default: a title centred just over a chart, in its frame or over
    // its axis, joins the chart; a borderless CSV table's wrapped cell lines join their cells.
    bool chartTitles = true;
    bool csvJoinsWrappedCellLines = true;
    // The other additions, each on by default.
    LayoutAdditions additions;
    // The conversion's ratio, handed unchanged to the passes that scale by it.
    float factor = 0.75f;
    // Set by the entry point; 0 until then.
    int mode = 0;
};

// Hands each object to the first text rectangle that touches it (mode 0: by backdrops); the
// rest stay in `objects`. Rectangles left without objects are deleted. Answers 1.
int AssignObjectsToTextRects(CEDOCObList& objects, CEDOCObList& textRects, int mode);
