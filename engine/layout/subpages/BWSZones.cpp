/*
 * The settings of one page analysis are made in two steps: ForCaller fills a fresh record, then
 * BeginAnalysis sets the mode and, except for HTML, the graphic-region choice again. The zone
 * destructors free whatever their lists still hold.
 */
#include "engine/layout/subpages/BWSZones.h"

BWSZones BWSZones::ForCaller(Caller caller, unsigned flags, float ratio, bool exportZones)
{
    BWSZones record;
    record.mode = 0;
    switch (caller) {
    case Caller::RtfPage:
    case Caller::ZoneExport:
    case Caller::GivenZones:
        record.analyseGraphicRegions = true;
        record.mergeSymbolCells = (flags & kFlagMergeSymbolCells) != 0;
        record.financialTables = (flags & kFlagFinancialTables) != 0;
        record.factor = ratio;
        // The argument counts for given zones alone: an RTF page gets false even when exportZones
        // is true.
        record.zoneExport = caller == Caller::ZoneExport || (caller == Caller::GivenZones && exportZones);
        break;
    case Caller::Html:
        record.analyseGraphicRegions = true;
        record.mergeSymbolCells = false;
        record.zoneExport = false;
        record.financialTables = false;
        record.factor = kDefaultFactor;
        break;
    case Caller::Csv:
        record.mergeSymbolCells = true;
        record.zoneExport = false;
        record.financialTables = false;
        record.factor = kDefaultFactor;
        break;
    }
    return record;
}

void BWSZones::BeginAnalysis(Caller caller, unsigned options)
{
    switch (caller) {
    case Caller::RtfPage:
    case Caller::ZoneExport:
        // Replaces the true from ForCaller: options of 0x80000 give false, 0 gives true.
        analyseGraphicRegions = (options & kFlagNoGraphicRegions) == 0;
        mode = kModeRtf;
        break;
    case Caller::GivenZones:
        analyseGraphicRegions = true;
        mode = kModeRtf;
        break;
    case Caller::Html:
        mode = kModeHtml;
        break;
    case Caller::Csv:
        analyseGraphicRegions = false;
        mode = kModeCsv;
        break;
    }
}

GivenZone::~GivenZone()
{
    // A segment handed on must leave this list first, or it is deleted here as well.
    while (!segments.IsEmpty())
        delete segments.RemoveHead();
}

GivenZoneRow::~GivenZoneRow()
{
    // Each zone deleted takes its remaining segments with it.
    while (!zones.IsEmpty())
        delete zones.RemoveHead();
}
