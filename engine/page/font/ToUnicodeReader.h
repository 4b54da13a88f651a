#pragma once
// The ToUnicode reader of simple fonts and of composite fonts without an embedded CMap: the
// bfchar and bfrange sections (and, for Identity-H fonts, cidrange) of the decoded stream go into
// a font's two maps. A code with a one-unit destination gets that Unicode value in the CIDInfoMap;
// a destination of no unit or of two and more units goes into the CIDStringMap. New entries take
// the font's default width. A malformed section ends at the fault and the end of the data ends
// reading: the reader never fails. A range visits at most kMaxCodesPerCMapRange codes and one
// stream kMaxCodesPerCMap in all, so a hostile stream cannot exhaust memory. Throws nothing but
// std::bad_alloc.
#include "engine/page/cmap/CIDInfoMap.h"

#include <cstdint>
#include <map>
#include <vector>

struct CIDString {
    std::vector<uint16_t> units;
    int width = 0;
};

// Code to ToUnicode destinations that are not one unit long; first insertion wins.
using CIDStringMap = std::map<int, CIDString>;

void ReadToUnicode(const char* data, int length, bool withCIDRanges, int defaultWidth, CIDInfoMap& infoMap,
                   CIDStringMap& stringMap);
