#pragma once
// One page through one of the page analysis entry points, prepared as the writers' page loader
// prepares it (vector graphics, a right-to-left page mirrored), everything handed back deleted.
// Header only: the fuzz target uses it without the test toolkit.
#include "engine/layout/cleaning/RightToLeft.h"
#include "engine/layout/graphics/VectorGraphics.h"
#include "engine/layout/segments/BSegment.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/subpages/BSubpage.h"
#include "engine/layout/subpages/BWSZones.h"
#include "engine/page/model/CEDOCObGroup.h"
#include "engine/page/model/CEDOCPage.h"

#include <list>

namespace layout_test {

enum class EntryPoint { Full, GivenZones, Html, Tables };
inline constexpr EntryPoint kEveryEntryPoint[] = {EntryPoint::Full, EntryPoint::GivenZones, EntryPoint::Html,
                                                  EntryPoint::Tables};

inline void DeleteObjects(CEDOCObList& objects)
{
    while (!objects.IsEmpty())
        delete objects.RemoveHead();
}

// The page is spent: analyse a fresh extraction for the next entry point.
inline void RunEntryPoint(CEDOCPage& page, EntryPoint entry)
{
    AnalyzeVectorGraphics(page);
    if (IsRightToLeftDominant(page.phrases))
        MirrorPageX(page);
    CEDOCObList boxes(10), skewed(10), other(10);
    switch (entry) {
    case EntryPoint::Full: {
        BWSZones zones = BWSZones::ForCaller(BWSZones::Caller::RtfPage);
        std::list<CEDOCObGroupList*> groups;
        zones.AnalyzePage(page, groups, boxes, &skewed, 1, &other);
        for (CEDOCObGroupList* band : groups)
            delete band;
        break;
    }
    case EntryPoint::GivenZones: {
        // Two stored zones, the upper and the lower half of the page, one text segment each.
        BWSZones zones = BWSZones::ForCaller(BWSZones::Caller::GivenZones);
        CEDOCRect area = page.pageRect;
        area.Normalize();
        const float middle = (area.top + area.bottom) / 2;
        for (const CEDOCRect& rect : {CEDOCRect(area.left, area.top, area.right, middle),
                                      CEDOCRect(area.left, middle, area.right, area.bottom)}) {
            auto* row = new GivenZoneRow();
            auto* zone = new GivenZone();
            zone->rect = rect;
            auto* segment = new BTextSegment(zones.record);
            segment->CEDOCRect::operator=(rect);
            zone->segments.AddTail(segment);
            row->zones.AddTail(zone);
            other.AddTail(row);
        }
        zones.AnalyzePageWithGivenZones(page, other, boxes, &skewed);
        break;
    }
    case EntryPoint::Html: {
        BWSZones zones = BWSZones::ForCaller(BWSZones::Caller::Html);
        BSubpage root;
        zones.AnalyzePageForHtml(page, root, boxes);
        root.ReleaseSegments();
        break;
    }
    case EntryPoint::Tables: {
        BWSZones zones = BWSZones::ForCaller(BWSZones::Caller::Csv);
        zones.AnalyzePageForTables(page, boxes);
        break;
    }
    }
    DeleteObjects(boxes);
    DeleteObjects(skewed);
    DeleteObjects(other);
}

} // namespace layout_test
