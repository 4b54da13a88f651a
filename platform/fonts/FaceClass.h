#pragma once
// The kind of face a font is (serif, sans serif or monospaced), for choosing an installed face
// of the same kind where the font itself is not installed: from its name, as the families that
// documents embed are named, or from its own program's tables. Throws nothing.
#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

enum class FaceClass { kUnknown, kSerif, kSans, kMonospace };

// The class a PostScript or face name tells (a subset tag "ABCDEF+" is skipped): unknown when
// the name is none of the families it knows.
FaceClass FaceClassOfName(std::string_view name);

// The class a font program tells of itself: fixed pitch from its post table, CFF or Type 1
// header; serif or sans from the OS/2 family class, else its PANOSE serif style. Unknown when
// the program says nothing or cannot be read.
FaceClass FaceClassOfProgram(std::span<const uint8_t> program);

} // namespace platform
