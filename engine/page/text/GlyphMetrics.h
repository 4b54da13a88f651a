#pragma once
// GlyphMetrics: the metric record of one shown text unit, in glyph units (thousandths of the em,
// or unscaled glyph space for Type 3 fonts). Plain data.
#include <cstdint>

struct GlyphMetrics {
    int32_t width = 0;
    int32_t verticalAdvance = 0;
    int32_t originX = 0;  // position vector
    int32_t originY = 0;
    // The shown standard font lacks the glyph: it is drawn as nothing and takes no room.
    bool lacked = false;
    // A later unit of the same code follows (a code that reads as several units): the code's
    // character and word spacing come once, after its last unit.
    bool moreOfCode = false;
};
