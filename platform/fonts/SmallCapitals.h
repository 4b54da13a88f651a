#pragma once
// Whether a font program draws small capitals at the codes of the lowercase letters, as its
// glyphs show it: a descriptor's small-caps flag is sometimes set on plain text faces.
// Throws nothing.
#include <cstdint>
#include <optional>
#include <span>

namespace platform {

// False when the letters with ascenders (b d f h k l) rise well above the letters of the
// x-height, true when they do not; none when the program does not load or lacks either kind.
std::optional<bool> ProgramDrawsSmallCapitals(std::span<const uint8_t> program);

} // namespace platform
