#pragma once
// BWSZones: the record through which the caller of a page analysis chooses what it does,
// built on the caller's stack for one page. Callers fill it with `ForCaller`; the analysis
// entry point then sets the mode (and for some callers the graphic-region choice) with
// `BeginAnalysis`. Nothing here throws.
#include "engine/layout/segments/BZoneDetect.h"
#include "engine/page/model/CEDOCObList.h"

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
};
