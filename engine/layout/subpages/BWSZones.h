#pragma once
// BWSZones: the record through which the caller of a page analysis chooses what it does,
// built on the caller's stack for one page. Callers fill it with `ForCaller`; the analysis
// entry point then sets the mode (and for some callers the graphic-region choice) with
// `BeginAnalysis`. Nothing here throws.
#include "engine/layout/segments/BZoneDetect.h"
#include "engine/page/model/CEDOCObList.h"

class CEDOCPage;

class BWSZones : public CEDOCObject, public BZoneDetect {
public:
    enum class Caller { RtfPage, ZoneExport, GivenZones, Html, Csv };

    // Bits of the RTF writer's conversion flag word that the record reads.
    static constexpr unsigned kFlagNoGraphicRegions = 0x80000;
    static constexpr unsigned kFlagMergeSymbolCells = 0x100000;
    static constexpr unsigned kFlagFinancialTables = 0x2000000;
    static constexpr float kDefaultFactor = 0.75f;

    BWSZones() = default;
    ~BWSZones() override = default;

    // The record as each caller fills it before the analysis. `flags` and `ratio` are the
    // RTF writer's conversion flag word and ratio (unused by HTML and CSV); `zoneExport` is the
    // given-zones caller's own choice.
    static BWSZones ForCaller(Caller caller, unsigned flags = 0, float ratio = kDefaultFactor,
                              bool zoneExport = false);
    // What the entry point sets at its start; `options` is the RTF page analysis's option word.
    void BeginAnalysis(Caller caller, unsigned options = 0);

    // Preparing the page's objects before the zones are cut. Construct marks: 3 rules made
    // from text, 5 horizontal rules crossed by a vertical one, 11 images of a drawing cluster.
    // Appends to `rules` the line paths drawn with runs of '-', '|' and '+' characters.
    void MakeRulesFromText(const CEDOCObList& phrases, CEDOCObList& rules) const;
    void MarkDrawingClusters(const CEDOCObList& objects, const CEDOCPage& page) const;
    void MarkCrossedRules(const CEDOCObList& paths) const;
    void ClearMarks(const CEDOCObList& objects) const;
    // Trims overlapping rectangles apart and clips form fields to the rules that cross them.
    void ResolveObjectOverlaps(const CEDOCObList& objects, const CEDOCObList& rules) const;
};
