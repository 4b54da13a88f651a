#pragma once
// What one conversion keeps beside its document: settings, the limits that stop hostile
// files, and the decoders that other modules plug into the stream pipeline. The driver makes
// one per conversion and hands it down; nothing of it is a global. Tests and fuzz targets
// lower the limits.
#include "htmlengine/reader/objects/FilterBuffer.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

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
    bool europeanNumbers = false;    // a comma is the decimal separator of numbers in text
};

// Raised by another thread to stop a conversion; the writers look at it between pages.
using CCancelToken = std::atomic<bool>;

// The options of one conversion. The driver sets what the output kind decides, then a
// conversion template may change the rest; nothing of it outlives the conversion.
struct CConversionOptions {
    int32_t useOcr = 3;                     // 1 to 3; 2 draws no page pictures, 3 one for every page
    double margin = 0.0;                    // points cut off every side of the page pictures
    bool vectorGraphics = false;            // strokes and fills written as drawing script, not painted
    bool smartVectors = true;
    bool imagesToBackground = true;         // images are part of the page pictures
    bool keepSeparateUsd = false;
    int32_t columnParagraphMinWidth = 1944; // twips
    bool excelFonts = false;
    bool excelSpacing = false;
    bool excelSingleWorksheet = true;
    bool spreadsheetLayout = false;
    bool rtfDxfLayout = false;
    bool imageSamples = true;               // image XObjects decoded when loaded; off when no
                                            // writer of the run reads their samples
    CTextOptions text;
    const CCancelToken* cancel = nullptr;   // borrowed; null when nobody can stop the run

    bool Cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
};

// Where the reader tells what it leaves out of a page that a reader of the output would miss
// (text in a font it cannot use, glyphs it cannot read). Without a function the notices go
// to standard error, one line each.
using CNoticeFn = void (*)(void* user, const char* message);

// A viewer's open: the password is tried as the user and then the owner password, AES-128
// crypt filters are read and the print and change permissions are not asked. Off for every
// conversion, which keeps the security handler's refusals.
struct CViewerOpen {
    bool enabled = false;
    std::string password;
};

struct CConversionContext {
    CReaderLimits limits;
    CViewerOpen viewer;
    CConversionOptions options;
    CDecoderPlugins decoders;
    CNoticeFn notice = nullptr;
    void* noticeUser = nullptr;
    // Streams whose data stopped at damage, decoded as far as it went; the page loader tells
    // from it which pages lost content.
    mutable int32_t damagedStreams = 0;

    void Notice(const std::string& message) const
    {
        if (notice)
            notice(noticeUser, message.c_str());
        else
            std::fprintf(stderr, "gleanhtml: %s\n", message.c_str());
    }
};

} // namespace glean
