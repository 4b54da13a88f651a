#pragma once
// The cover test of a fill: a fill of 100 square points or more leaves a region on the
// context's region list (once a region is there or when the fill is not white) and marks the
// phrases of the spatial grid that it covers by more than half, and that meet its polygons and
// the clip region, as hidden (state 1), taking them out of their cell; a fill that is not
// `opaque` leaves its region but hides nothing. Does nothing without a grid. Throws nothing
// but std::bad_alloc.
class CEDOCPath;
class ExtractionContext;

void MarkCoveredObjects(ExtractionContext& context, const CEDOCPath& fill, bool opaque = true);
