#pragma once
// The glyph boxes a Type 3 font's glyph procedures declare: the llx lly urx ury operands of
// the d1 each procedure opens with. A font whose FontBBox says nothing about its glyphs (all
// zeros, or missing) takes their union as its box, so its text is set at the size its glyphs
// are drawn at. Throws nothing: a procedure that does not decode or opens otherwise (d0, no
// operator) gives no box.
#include "engine/page/geometry/OrelRect.h"
#include "engine/reader/CosHandles.h"

#include <optional>
#include <string_view>

// The box of one procedure's d1 (left llx, top ury, right urx, bottom lly); none when the
// procedure's first operator is not d1 with six numbers or the box has no height.
std::optional<OrelRect> Type3ProcedureBox(std::string_view procedure);

// The union of the boxes of the procedures of `charProcs` (the font's CharProcs dictionary),
// in glyph space, at most PageLimits::maxType3BoxProcedures of them read; none when no
// procedure declares a box.
std::optional<OrelRect> Type3GlyphBoxUnion(CosObjRef charProcs);
