#pragma once
// CIDInfoMap: a CID font's map of CID (or character code) to Unicode value and width, filled
// from the font's W array, its ToUnicode data and the UCS2 CMap file of its character
// collection. The first entry made for a key stays; later steps update entries explicitly.
#include <cstdint>
#include <map>

struct CIDInfo {
    uint16_t unicode = 0xFFFF;  // 0xFFFF: no Unicode value
    int width = 0;              // glyph units
};

using CIDInfoMap = std::map<int, CIDInfo>;
