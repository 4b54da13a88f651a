#pragma once
// BZoneDetect: what the caller of a page analysis chooses, read by every zone pass, and the
// passes that need nothing more: the gap filter and separator tiling, the text rectangles and
// text boxes. The record is filled once by the caller and its analysis entry point; no pass
// changes a field. Nothing here throws except on allocation failure.
#include "engine/page/model/CEDOCObList.h"

class BZoneDetect {
public:
    // Analysis modes: 1 RTF pages, the zone export and given zones; 3 HTML; 4 CSV tables.
    static constexpr int kModeRtf = 1;
    static constexpr int kModeHtml = 3;
    static constexpr int kModeCsv = 4;

    BZoneDetect() = default;
    virtual ~BZoneDetect() = default;

    // When false the structure passes leave out graphic-region segments.
    bool analyseGraphicRegions = true;
    // Finished tables get their symbol cells merged in every row.
    bool mergeSymbolCells = false;
    // Text boxes are returned as found instead of being split into text segments.
    bool zoneExport = false;
    // Symbol cells merged as above, plus amount-cell merging outside graphic regions.
    bool financialTables = false;
    // The conversion's ratio, handed unchanged to the passes that scale by it.
    float factor = 0.75f;
    // Set by the entry point; 0 until then.
    int mode = 0;
};
