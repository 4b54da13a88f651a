#pragma once
// PhraseColors: the text and background colours of a run about to become a phrase, from its
// text colour and the fill colour of the latest filled area under it, and whether the run must
// be dropped because it cannot be told from its background. Colours are 0x00BBGGRR, 0x80000000
// for none. Pure function; throws nothing.
#include <cstdint>

struct PhraseColors {
    uint32_t text = 0;
    uint32_t background = 0xFFFFFF;
    bool dropped = false;
};

// The last answer of ResolvePhraseColors and what it was asked.
struct PhraseColorsMemo {
    bool known = false;
    uint32_t textColor = 0;
    bool areaFound = false;
    uint32_t areaColor = 0;
    PhraseColors colors;
};

// `areaFound`: a filled area covers more than half of the run, with fill colour `areaColor`.
// `keepSameColor`: keep text of its background's colour, on black or white instead.
PhraseColors ResolvePhraseColors(uint32_t textColor, bool areaFound, uint32_t areaColor, bool keepSameColor);

// (0.3 R + 0.59 G + 0.11 B) / 255 of a colour's bytes.
double ColorGrey(uint32_t color);
