#pragma once
// An image as content names it: an inline image (BI ... ID ... EI) here, and later image and
// form XObjects. `samples` holds the decoded rows, top to bottom, each packed at
// `bitsPerComponent` x components bits a pixel from a byte boundary.
#include "htmlengine/reader/objects/PdfObject.h"

#include <cstdint>
#include <vector>

namespace glean {

struct CColorSpaceEntry;

struct CImageRecord {
    int32_t objectNumber = -1;
    int32_t generation = -1;
    std::vector<uint8_t> samples;
    int32_t sampleBytes = -1; // -1: the data could not be decoded
    CColorSpaceEntry* colorSpace = nullptr; // the document's; null when none was given
    int32_t width = -1;
    int32_t height = -1;
    int32_t bitsPerComponent = -1;
    uint8_t decodeInverted = 0;
    uint8_t imageMask = 0;
};

} // namespace glean
