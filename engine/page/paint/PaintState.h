#pragma once
// The per-page state of path painting that the extraction context holds besides its clip
// fields: whether the clip state has been started from the page rectangle, and the allowances
// that keep a hostile page from taking unbounded memory or time: copies of the clip path list
// (every painted path and every q copies the list in force, so a long list under many paths
// would cost their product), the work of building polygon regions (every clip and every cover
// test builds one) and the band boundaries of shadings (which no path limit counts). What is
// spent never comes back. A plain record; throws nothing.
#include <cstdint>

namespace paint_limits {

// Clip list entries and their parts that copies of the clip in force may make on one page.
inline constexpr int64_t kMaxClipCopies = int64_t{1} << 18;
// Region conversion work (rows times the edges they cross) of one page.
inline constexpr int64_t kMaxRegionWork = int64_t{1} << 25;
// Band boundaries of axial and radial shadings on one page (a shading has at most 257).
inline constexpr int64_t kMaxShadingParts = int64_t{1} << 18;

} // namespace paint_limits

struct PaintState {
    bool clipStarted = false;
    int64_t clipCopies = paint_limits::kMaxClipCopies;
    int64_t regionWork = paint_limits::kMaxRegionWork;
    int64_t shadingParts = paint_limits::kMaxShadingParts;
    // Entries of the clip path list in force and their parts: what one copy of it costs.
    int64_t clipListParts = 0;
};
