#pragma once
// What the first drawing of a page collects for its text: one glyph box per UTF-16 unit of
// every upright glyph shown, in paint order, and one picture per placed image. Page points from
// the top-left corner, y downward; a glyph's y is its baseline. Plain data.
#include <cstdint>
#include <vector>

namespace glean {

struct CPdfFont;
struct CImageRecord;

struct GlyphBox {
    char16_t ch = 0;
    float x = 0;
    float width = 0;
    float y = 0;
    float height = 0;
    int32_t recordNumber = 0;
    int32_t rotation = 0; // 0 for every text glyph: rotated text makes no boxes
    uint32_t color = 0;   // ARGB the glyph was drawn with; 0 without a font
    uint8_t fontFlag = 0;
    CPdfFont* font = nullptr; // not owned
};

struct GlyphBoxList {
    std::vector<GlyphBox> boxes;
    int32_t largestX = -10000;
    int32_t largestY = -10000;

    void Add(const GlyphBox& box)
    {
        boxes.push_back(box);
        if (static_cast<float>(largestX) < box.x)
            largestX = static_cast<int32_t>(box.x);
        if (static_cast<float>(largestY) < box.y)
            largestY = static_cast<int32_t>(box.y);
    }
    void Clear()
    {
        boxes.clear();
        largestX = largestY = -10000;
    }
};

// A placed image as the text page receives it: x and y are the box's left and bottom, w and h
// its size, all in points; crop is the visible part (left, top, width, height) as fractions of
// the bitmap, y downward; outlineId -1 for a plain rectangular clip.
struct PictureItem {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    const CImageRecord* image = nullptr; // not owned
    uint32_t color = 0xFF000000;         // alpha 0 marks a stencil mask
    int32_t orientation = 1;             // 1 upright, 2 turned a quarter, 3 upside down
    int32_t recordNumber = 0;
    float crop[4] = {0, 0, 1, 1};
    int32_t outlineId = -1;
    bool coversText = true; // drawn opaque: not translucent, blended or soft-masked
};

} // namespace glean
