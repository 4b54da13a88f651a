#pragma once
// The renderer's glyph boxes handed to a text page without the two sides sharing a header:
// a plain copy of each box, filed by the text side's page filing.
#include "htmlengine/reader/text/TextPage.h"

#include <vector>

namespace glean {

struct CollectedGlyph {
    char16_t ch = 0;
    float x = 0;
    float width = 0;
    float y = 0;
    float height = 0;
    int32_t recordNumber = 0;
    int32_t rotation = 0;
    uint32_t color = 0;
    uint8_t fontFlag = 0;
    const CPdfFont* font = nullptr;
};

void FileCollectedGlyphs(CTextPage& page, const std::vector<CollectedGlyph>& glyphs, int32_t width, int32_t height);

} // namespace glean
