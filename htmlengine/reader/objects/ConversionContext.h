#pragma once
// What one conversion keeps beside its document: settings, the limits that stop hostile
// files, and the decoders that other modules plug into the stream pipeline. The driver makes
// one per conversion and hands it down; nothing of it is a global. Tests and fuzz targets
// lower the limits.
#include "htmlengine/reader/objects/FilterBuffer.h"

#include <cstdint>

namespace glean {

struct CReaderLimits {
    std::size_t maxDecodedSize = 157286400; // one decode step's output
    int maxNesting = 256;                   // arrays and dictionaries inside each other
    int maxTrailers = 2048;                 // trailer dictionaries kept, and cross-reference streams read
    int maxFunctionNesting = 8;             // stitching functions inside each other
    int maxFunctionsBuilt = 256;            // functions one tint transform may build, sub-functions included
    int maxCalcStack = 100;                 // a calculator function's operand stack
    int maxCalcBlockDepth = 64;             // braces inside each other in calculator code
    int maxColorSpaceNesting = 4;           // an Indexed space's base inside another
};

// Decoders that live in other modules; an empty slot makes the filter unsupported (-1).
using DctDecodeFn = void (*)(CFilterBuffer& output, int32_t* outputLength, const uint8_t* input, int32_t inputLength);
using CcittDecodeFn = void (*)(CFilterBuffer& output, int32_t* outputLength, const uint8_t* input, int32_t inputLength,
                               int k, bool endOfLine, bool encodedByteAlign, int columns, int rows, bool endOfBlock,
                               bool blackIs1);
using Jbig2DecodeFn = void (*)(CFilterBuffer& output, int32_t* outputLength, const uint8_t* input, int32_t inputLength,
                               const uint8_t* globals, int32_t globalsLength);
using JpxDecodeFn = void (*)(CFilterBuffer& output, int32_t* outputLength, const uint8_t* input, int32_t inputLength);

struct CDecoderPlugins {
    DctDecodeFn dct = nullptr;
    CcittDecodeFn ccitt = nullptr;
    Jbig2DecodeFn jbig2 = nullptr;
    JpxDecodeFn jpx = nullptr;
};

// How the text page builder files glyphs into items.
struct CTextOptions {
    bool removeRepeatedChars = true; // rows of '*' or other marks removed like dot leaders
    bool forceSpaces = true;         // spaces put into gaps between the glyphs of an item
    int32_t continuationPercent = 125; // how far after an item a glyph may still continue it
    bool trailingMinus = false;      // "12-" reads as a number
};

struct CConversionContext {
    CReaderLimits limits;
    CTextOptions text;
    CDecoderPlugins decoders;
    bool europeanNumbers = false; // a comma is the decimal separator of numbers in text
};

} // namespace glean
