/*
 * Divides a page into zone groups, either from zones stored beforehand or by analysing the page.
 * Both routes first mirror the page if asked, then set up the analyser kept in PageZones, and both
 * leave their result in its groups. Stored rows are analysed as they are and only then reshaped
 * into groups. PageZones owns the groups and the objects left in its lists, and deletes them when
 * it goes.
 */
#include "engine/rtf/zones/PageZones.h"

#include "engine/layout/cleaning/RightToLeft.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/rtf/loader/ConversionSettings.h"

PageZones::~PageZones()
{
    for (CEDOCObGroupList* group : groups)
        delete group;
    for (CEDOCObList* list : {&positioned, &skewed, &storedRows, &lineNumbers, &headerBand, &graphics})
        while (!list->IsEmpty())
            delete list->RemoveHead();
}

namespace {

// The stored rows become zone groups of the same shape as the analysed ones: a row is a group,
// each of its zones a column holding the zone's segments.
void TakeStoredRows(PageZones& zones)
{
    // Empties storedRows as it goes, so the destructor finds no row that was already deleted here.
    while (!zones.storedRows.IsEmpty()) {
        auto* row = static_cast<GivenZoneRow*>(zones.storedRows.RemoveHead());
        auto* group = new CEDOCObGroupList();
        group->bounds = row->rect;
        while (!row->zones.IsEmpty()) {
            auto* zone = static_cast<GivenZone*>(row->zones.RemoveHead());
            auto* column = new CEDOCObGroup();
            column->bounds = zone->rect;
            column->objects.AddTailList(zone->segments);
            // The segments now belong to the column. The zone's list is emptied before the zone is
            // deleted, so that the zone no longer refers to them.
            zone->segments.RemoveAll();
            column->count = column->objects.GetCount();
            delete zone;
            group->groups.push_back(column);
        }
        group->count = static_cast<int>(group->groups.size());
        delete row;
        zones.groups.push_back(group);
    }
}

} // namespace

int DetectPageZones(CEDOCPage& page, const ConversionSettings& settings, bool mirror, int rightToLeftOption,
                    PageZones& zones)
{
    // Comes before either route, so that the analyser sees the mirrored positions.
    if (mirror)
        MirrorPageX(page);
    const bool exportZones = rightToLeftOption != 0;
    if ((settings.flags & kConvStoredZones) && zones.stored) {
        zones.analyser = BWSZones::ForCaller(BWSZones::Caller::GivenZones, settings.flags, settings.zoneFactor,
                                             exportZones);
        // Set after the assignment above, which replaces the whole analyser and would drop it. The
        // pointer is borrowed from the settings.
        zones.analyser.keywords = settings.keywords.get();
        // Must run before TakeStoredRows, which empties the rows that are passed here.
        const int result =
            zones.analyser.AnalyzePageWithGivenZones(page, zones.storedRows, zones.positioned, &zones.skewed);
        TakeStoredRows(zones);
        return result;
    }
    zones.analyser = BWSZones::ForCaller(exportZones ? BWSZones::Caller::ZoneExport : BWSZones::Caller::RtfPage,
                                         settings.flags, settings.zoneFactor);
    zones.analyser.keywords = settings.keywords.get();
    if (zones.keepMarginNumbers)
        zones.analyser.additions.marginLineNumbers = false;
    // Line numbers and the header band are collected apart only when the caller asked for them;
    // otherwise the analyser gets null in place of a list.
    zones.analyser.AnalyzePage(page, zones.groups, zones.positioned, &zones.skewed,
                               (settings.flags & kConvNoGraphicRegions) ? 0 : 1,
                               zones.takeLineNumbers ? &zones.lineNumbers : nullptr,
                               zones.takeHeaderBand ? &zones.headerBand : nullptr);
    return 1;
}
