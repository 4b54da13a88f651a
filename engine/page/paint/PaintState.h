#pragma once
#include "engine/page/limits/PageLimits.h"
// The per-page state of path painting that the extraction context holds besides its clip
// fields: whether the clip state has been started from the page rectangle, and the allowances
// that keep a hostile page from taking unbounded memory or time: copies of the clip path list
// (every painted path and every q copies the list in force, so a long list under many paths
// would cost their product), the work of building polygon regions (every clip and every cover
// test builds one) and the band boundaries of shadings (which no path limit counts). What is
// spent never comes back. A plain record; throws nothing.
#include <cstdint>

struct PaintState {
    bool clipStarted = false;
    int64_t clipCopies = PageLimitsInForce().maxClipCopies;
    int64_t regionWork = PageLimitsInForce().maxRegionWork;
    int64_t shadingParts = PageLimitsInForce().maxShadingParts;
    // Entries of the clip path list in force and their parts: what one copy of it costs.
    int64_t clipListParts = 0;
};
