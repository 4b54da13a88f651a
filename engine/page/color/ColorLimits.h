#pragma once
// Bounds that keep a hostile colour-space object from taking unbounded stack, time or memory.
// A space past one is refused while it is built; conversions are bounded by construction.

namespace color_limits {

// Components of any one colour: every temporary of a conversion holds this many values. ICC
// profiles know at most 15 colorants; DeviceN is held to kMaxColorants.
inline constexpr int kMaxComponents = 32;
// Colourants of a DeviceN space (the names table is this wide).
inline constexpr int kMaxColorants = 8;
// Largest index of an Indexed space's lookup table.
inline constexpr int kMaxIndexedHival = 255;

} // namespace color_limits
