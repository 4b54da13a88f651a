#pragma once
// Files a drawn page's glyph boxes into its text page: every upright box is stamped into an
// occupancy grid to find column gutters, each box is handed to the builder in paint order
// with whether a gutter lies just before it, the closing passes run, and the page is
// classified and marked built. Does nothing for a text page that is already built.
#include "htmlengine/reader/render/GlyphBox.h"
#include "htmlengine/reader/text/TextPage.h"

namespace glean {

// `width` and `height` are the page's extent in points as displayed (exchanged for 90 and 270).
// The glyph list is emptied.
void FinishPageText(CTextPage& textPage, GlyphBoxList& glyphs, int32_t width, int32_t height);

} // namespace glean
