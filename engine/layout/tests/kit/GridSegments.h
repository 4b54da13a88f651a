#pragma once
// Text segments of a grid page, as the zone passes would cut it: phrases on one row with at
// most one blank cell between them, and rows directly below one another that overlap
// horizontally, make one segment; each segment gets its lines and statistics. The segments
// are new and belong to the caller; the phrases stay the factory's.
#include "engine/page/model/CEDOCObList.h"

class CEDOCPage;
class PageAnalysisRecord;

namespace layout_test {

struct GridPage;

void MakeGridSegments(PageAnalysisRecord& record, CEDOCPage& page, const GridPage& grid, CEDOCObList& out);

} // namespace layout_test
