#pragma once
// Glyphs of the font layer as paths, placed as screen text drawn into a box: the glyph's cell
// (ascent above the baseline, descent below) hangs from the box's top-left corner, its origin
// on the box's left edge, and the whole turns about that corner by the font's escapement
// (tenths of a degree, counter-clockwise on a screen whose y grows downward). The font's
// requested width has already narrowed or widened the outline. Throws nothing.
#include "platform/fonts/LogicalFont.h"
#include "platform/gp/Geometry.h"
#include "platform/gp/Path.h"

namespace gp {

// The outline of the glyph one UTF-16 unit shows, under the winding rule; an empty path for a
// blank glyph or a face that cannot be read.
Path GlyphPath(const platform::LogicalFont& font, char16_t unit, PointF topLeft);

} // namespace gp
