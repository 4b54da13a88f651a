#pragma once
// The paths that may be a table's rules: straight segments inside the region that belong to
// the grid touching the table (or to no grid outside the region), and filled boxes inside the
// region. Paths with sub-paths and white strokes never count. Nothing here throws except on
// allocation failure.
class CEDOCObList;
class CEDOCRect;

void CollectRulingCandidates(const CEDOCObList& paths, CEDOCObList& output, const CEDOCRect& region,
                             const CEDOCRect& table);
