#pragma once
// Zone records of one page: the analysed zone groups and the positioned text boxes turned into
// the exported records, overlaps between neighbours removed first.
#include "tideconvlib.h"

#include <list>
#include <vector>

class BSegment;
class CEDOCObGroupList;
class CEDOCObList;

namespace tideconv {

// Overlapping neighbours (groups, columns, segments) are set to meet halfway, in place; then a
// record per segment, stacked item-text segments merged into one.
void AppendSegmentZoneRecords(std::list<CEDOCObGroupList*>& groups, std::vector<CPIZONE>& records, int page);
// A record of type 5 per positioned segment.
void AppendObjectZoneRecords(const CEDOCObList& segments, std::vector<CPIZONE>& records, int page);

// Continuation marks of one column's segments: true for a segment of item text that continues
// the one before it (also item text, overlapping it horizontally).
std::vector<bool> LinkStackedStructureSegments(const std::vector<const BSegment*>& segments);

} // namespace tideconv
