#pragma once
// The glyph boxes that the first drawing of a page collects, in paint order, for the text
// page builder. Page points from the top-left corner, y downward; y is the baseline.
#include <cstdint>
#include <vector>

namespace glean {

struct CPdfFont;

struct GlyphBox {
    char16_t ch = 0;
    float x = 0;
    float width = 0;
    float y = 0;
    float height = 0;
    int32_t recordNumber = 0;
    int32_t rotation = 0; // 0 for every text glyph box; rotated text makes none
    uint32_t color = 0;   // ARGB fill colour the glyph was drawn with; 0 without a font
    uint8_t fontFlag = 0;
    const CPdfFont* font = nullptr;
};

struct GlyphBoxList {
    std::vector<GlyphBox> boxes;
    int32_t largestX = -10000;
    int32_t largestY = -10000;

    void Add(const GlyphBox& box)
    {
        boxes.push_back(box);
        if (static_cast<int32_t>(box.x) > largestX)
            largestX = static_cast<int32_t>(box.x);
        if (static_cast<int32_t>(box.y) > largestY)
            largestY = static_cast<int32_t>(box.y);
    }
};

} // namespace glean
