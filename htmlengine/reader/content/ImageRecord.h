#pragma once
// An image as content names it: an inline image (BI ... ID ... EI) here, and later image and
// form XObjects. `samples` holds the decoded rows, top to bottom, each packed at
// `bitsPerComponent` x components bits a pixel from a byte boundary.
#include "htmlengine/reader/objects/PdfObject.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace gp {
class Bitmap;
}

namespace glean {

struct CColorSpaceEntry;
struct CDisplayRecord;
class CResourceSet;

// Frees a record chain (defined with the records).
struct CDisplayChainDeleter {
    void operator()(CDisplayRecord* first) const;
};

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
    std::unique_ptr<CPdfObject> streamObject; // an XObject's stream, resolved
    // A form: its records, box and matrix, and the resources its content names: its own, or
    // those of the page that first drew it.
    std::unique_ptr<CDisplayRecord, CDisplayChainDeleter> formRecords;
    std::array<double, 4> bbox{-1.0, -1.0, -1.0, -1.0};
    std::array<double, 6> matrix{1, 0, 0, 1, 0, 0};
    std::shared_ptr<CPdfObject> resources;
    std::shared_ptr<CResourceSet> resourceSet; // a form's own resources, loaded

    // Sides past which a picture is reduced, and the reduction's target.
    static constexpr int32_t kReduceAbove = 6600;
    static constexpr int32_t kPixelBudget = 50'000'000;

    // The image as 32-bit pixels, `crop` (x, y, w, h as fractions of the output size) or all of
    // it; reduced by box averaging when a side passes kReduceAbove, or past 1111 pixels when
    // `forceReduce`. Mask samples that paint take `maskColor` (0x00BBGGRR), the others are
    // transparent or, with `opaqueMask`, white. Null for a side that is not positive or a
    // picture above kPixelBudget pixels.
    static std::unique_ptr<gp::Bitmap> ToBitmap(const float* crop, const CImageRecord& record, bool forceReduce,
                                                uint32_t maskColor, bool opaqueMask);
    // ToBitmap's picture (whole, not forced smaller) stretched to width x height, each pixel
    // taken from the nearest one (gp::NearestSample); only the pixels taken are made, so a huge
    // soft mask over a small picture costs the small picture's size. Null where ToBitmap is.
    static std::unique_ptr<gp::Bitmap> ToBitmapStretched(const CImageRecord& record, uint32_t maskColor,
                                                         bool opaqueMask, int32_t width, int32_t height);

private:
    static std::unique_ptr<gp::Bitmap> MakeBitmap(const float* crop, const CImageRecord& record, bool forceReduce,
                                                  uint32_t maskColor, bool opaqueMask, int32_t stretchWidth,
                                                  int32_t stretchHeight);
};

} // namespace glean
