/*
 * Turns the zones stored in a page's dictionary into segments and arranges them in rows and
 * columns. LoadStoredZonesIfAsked tests the setting and fetches the page object,
 * LoadPrivateAnnotationZones validates each entry and has CreateZoneSegment make its segment, and
 * PlaceSegments builds the rows from the segments sorted by sequence. Until a segment reaches a
 * zone or the positioned list, the code here must delete it on failure. The placing compares edges
 * directly, so boxes have to be mirrored and normalized before it runs.
 */
#include "engine/rtf/zones/StoredZones.h"

#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/reader/CosInterface.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/zones/PageZones.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

bool IsNumber(CosObjRef object)
{
    const int type = CosGetType(object);
    return type == kCosTypeInteger || type == kCosTypeReal;
}

// "Rect" of exactly four numbers: left, bottom, right, top.
bool ReadBox(CosObjRef entry, CEDOCRect& box)
{
    CosObjRef rect;
    CosDictGet(rect, entry, "Rect");
    if (CosGetType(rect) != kCosTypeArray || CosArrayGetCount(rect) != 4)
        return false;
    float values[4];
    for (int i = 0; i < 4; ++i) {
        CosObjRef number;
        CosArrayGet(number, rect, i);
        if (!IsNumber(number))
            return false;
        values[i] = static_cast<float>(CosGetNumber(number));
    }
    // The entry gives left, bottom, right, top, but Set takes left, top, right, bottom: [60 660
    // 300 720] becomes Set(60, 720, 300, 660).
    box.Set(values[0], values[3], values[2], values[1]);
    return true;
}

// An integer entry: its value, or `absent` when the key is missing or not an integer.
int ReadInt(CosObjRef entry, const char* key, int absent, bool* present = nullptr)
{
    CosObjRef value;
    CosDictGet(value, entry, key);
    const bool found = CosGetType(value) == kCosTypeInteger;
    if (present)
        *present = found;
    return found ? CosGetInt(value) : absent;
}

// Boxes here have y growing upward: top >= bottom.
void Grow(CEDOCRect& box, const CEDOCRect& other)
{
    box.Set(std::min(box.left, other.left), std::max(box.top, other.top), std::max(box.right, other.right),
            std::min(box.bottom, other.bottom));
}

// A plain pointer without ownership: whoever holds the vector must delete the segments that no
// zone has taken.
struct Kept {
    BSegment* segment;
    int sequence;
};

// Places the kept segments, in ascending sequence, into rows of zones (a row per zone group,
// a zone per column). Those not placed when the placing fails are deleted.
int PlaceSegments(std::vector<Kept>& kept, CEDOCObList& rows)
{
    GivenZoneRow* group = nullptr;
    GivenZoneRow* previousGroup = nullptr;
    GivenZone* column = nullptr;
    GivenZone* previousColumn = nullptr;
    // The old group is remembered before it is replaced, as later columns may not rise above its
    // bottom. previousColumn is cleared because columns are compared only within one group.
    auto openGroup = [&](BSegment* segment) {
        previousGroup = group;
        previousColumn = nullptr;
        group = new GivenZoneRow();
        rows.AddTail(group);
        column = new GivenZone();
        group->zones.AddTail(column);
        group->rect = *segment;
        column->rect = *segment;
        column->segments.AddTail(segment);
    };
    auto openColumn = [&](BSegment* segment) {
        previousColumn = column;
        column = new GivenZone();
        group->zones.AddTail(column);
        column->rect = *segment;
        column->segments.AddTail(segment);
        Grow(group->rect, *segment);
    };
    auto join = [&](BSegment* segment) {
        column->segments.AddTail(segment);
        Grow(column->rect, *segment);
        Grow(group->rect, *segment);
    };
    int status = kStoredZonesOk;
    size_t next = 0;
    for (; next < kept.size() && status == kStoredZonesOk; ++next) {
        BSegment* s = kept[next].segment;
        if (!column) {
            openGroup(s);
            continue;
        }
        // The segment reaches above the column's bottom, so it can only start a column to the
        // right. After a column 60..300 with bottom 660, a box with top 700 and left 200 overlaps,
        // while one with left 320 opens a column. Touching edges pass, as the comparisons are
        // strict.
        if (s->top > column->rect.bottom) {
            if (s->left < column->rect.right || (previousGroup && s->top > previousGroup->rect.bottom))
                status = kStoredZonesOverlap;
            else
                openColumn(s);
        } else if (s->top > group->rect.bottom) {
            // Below its own column but still beside a longer one of the same group: it continues
            // the column unless it reaches left into the previous column.
            if (previousColumn && previousColumn->rect.right > s->left)
                status = kStoredZonesOverlap;
            else
                join(s);
        } else if (previousColumn && previousColumn->rect.right > s->left) {
            // Below the whole group and reaching under the previous column, so it cannot continue
            // the current column and starts a new group.
            openGroup(s);
        } else {
            // Below the whole group and clear of the previous column: the segments still to come
            // decide. Those lying wholly below this one say nothing. One rising above the group's
            // bottom will stand beside the group, so the group goes on; one starting left of the
            // column's right edge splits the space under the column. Under a column 60..300 with
            // bottom 660, a segment 60..180 from 650 to 600 followed by one at left 200, top 650
            // opens a new group holding both as columns. Undecided means join.
            int decision = 0; // 1 join, 2 new group
            // Runs from the last segment back to the one after this, so the latest in sequence
            // that decides wins.
            for (size_t i = kept.size(); i-- > next + 1 && !decision;) {
                const BSegment* other = kept[i].segment;
                if (!(other->top > s->bottom))
                    continue;
                if (other->top > group->rect.bottom)
                    decision = 1;
                else if (other->left < column->rect.right)
                    decision = 2;
            }
            if (decision == 2)
                openGroup(s);
            else
                join(s);
        }
        // The failing segment was placed nowhere. The loop still steps past it, so the clean-up
        // below starts at the one after it and deletes nothing twice.
        if (status != kStoredZonesOk)
            delete s;
    }
    for (; next < kept.size(); ++next)
        delete kept[next].segment;
    return status;
}

} // namespace

BSegment* CreateZoneSegment(PageAnalysisRecord& record, const CEDOCRect& box, int zoneType, bool contents,
                            bool findBorder)
{
    BSegment* segment = nullptr;
    switch (zoneType) {
    case 0:
    case 5:
        segment = new BTextSegment(record);
        segment->kind = contents ? kSegmentContents : kSegmentText;
        break;
    case 1:
        segment = new BStructSegment(record, BZoneDetect::kModeRtf);
        segment->kind = kSegmentTable;
        break;
    case 3:
        segment = new BStructSegment(record, BZoneDetect::kModeRtf);
        segment->kind = kSegmentList;
        break;
    case 4:
        segment = new BTextSegment(record);
        segment->kind = kSegmentStandalone;
        break;
    default:
        return nullptr;
    }
    // Assigns only the rectangle base, leaving the kind and the rest of the segment as set above.
    segment->CEDOCRect::operator=(box);
    if (findBorder)
        segment->findBorder = 1;
    return segment;
}

int LoadPrivateAnnotationZones(CosObjRef pageObject, PageZones& zones, bool rightToLeft, const CEDOCPage& page)
{
    CosObjRef store, entries;
    CosDictGet(store, pageObject, "OrelPrivAnnots");
    if (CosGetType(store) != kCosTypeDict)
        return kStoredZonesOk;
    CosDictGet(entries, store, "OrelC_Orel_Vellumkit");
    const int count = CosGetType(entries) == kCosTypeArray ? CosArrayGetCount(entries) : 0;
    if (count <= 0)
        return kStoredZonesOk;
    // Set before any entry is checked, so a page with malformed entries still counts as carrying
    // stored zones.
    zones.stored = true;

    CEDOCRect pageBox = page.pageRect;
    pageBox.Normalize();
    // Mirroring maps x to axis - x: on a page from 0 to 612, a box 60..300 becomes 552..312, which
    // Normalize then puts in order as 312..552.
    const float axis = pageBox.left + pageBox.right;
    int status = kStoredZonesOk;
    std::vector<Kept> kept;
    try {
        for (int i = 0; i < count && status == kStoredZonesOk; ++i) {
            CosObjRef entry;
            CosArrayGet(entry, entries, i);
            CEDOCRect box;
            bool hasType = false;
            const int type = CosGetType(entry) == kCosTypeDict ? ReadInt(entry, "ZoneType", 0, &hasType) : 0;
            if (!hasType || !ReadBox(entry, box)) {
                status = kStoredZonesInvalid;
                break;
            }
            // Skipped only after its type and rectangle were checked, so a malformed entry of this
            // type still fails the page.
            if (type == 2)
                continue;
            if (rightToLeft)
                box.Set(axis - box.left, box.top, axis - box.right, box.bottom);
            box.Normalize();
            const bool contents = ReadInt(entry, "TOC", 0) == 1;
            const bool findBorder = ReadInt(entry, "FindBorder", 1) == 1;
            BSegment* segment = CreateZoneSegment(zones.analyser.record, box, type, contents, findBorder);
            if (!segment) {
                status = kStoredZonesInvalid;
                break;
            }
            // Positioned boxes bypass the sequence and the overlap checks, and they stay in the
            // list even when a later entry fails.
            if (type == 5) {
                zones.positioned.AddTail(segment);
                continue;
            }
            kept.push_back({segment, 0});
            // Read after the segment is in the vector, so that the handler below deletes it if
            // reading throws.
            kept.back().sequence = ReadInt(entry, "SeqID", 0);
        }
    } catch (...) {
        for (const Kept& k : kept)
            delete k.segment;
        throw;
    }
    if (status != kStoredZonesOk) {
        for (const Kept& k : kept)
            delete k.segment;
        return status;
    }
    // Ascending sequence; zones of equal sequence keep the document's order.
    std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.sequence < b.sequence; });
    return PlaceSegments(kept, zones.storedRows);
}

int LoadStoredZonesIfAsked(CosDocRef document, int pageIndex, const CEDOCPage& page,
                           const ConversionSettings& settings, bool rightToLeft, PageZones& zones)
{
    if (!(settings.flags & kConvStoredZones))
        return kStoredZonesOk;
    CosObjRef pageObject;
    CosDocGetPage(pageObject, document, pageIndex);
    return LoadPrivateAnnotationZones(pageObject, zones, rightToLeft, page);
}
