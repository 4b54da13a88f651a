#pragma once
// RunTextColor: the colour a text run shows in, from its render mode and the fill and stroke
// colours of the graphics state, as 0x00BBGGRR; 0x80000000 when neither colour has been set.
// The caller says which colours were set, since the graphics state does not record it.
// Throws nothing.
#include <cstdint>

inline constexpr uint32_t kNoTextColor = 0x80000000u;

uint32_t RunTextColor(int renderMode, const double fillRGB[3], bool fillSet, const double strokeRGB[3], bool strokeSet);
