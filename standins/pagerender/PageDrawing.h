#pragma once
// Draws one page of an open document as the HTML engine's renderer draws it: text, paths and
// images on a white RGB raster that takes the page box after rotation at resolution / 72,
// with the last partial row and column. Reader errors propagate as the reader's exceptions.
#include "platform/gp/Targets.h"

#include <cstdint>
#include <memory>

namespace glean {
class CViewerDocument;
}

namespace pagerender {

struct OpenDocument;

// Pictures larger than this on a side are refused, which keeps memory bounded whatever the
// resolution asked for.
inline constexpr int64_t kMaxPictureSide = 16384;

// A page's box in whole points, after its rotation.
struct PageBox {
    int32_t width = 0;
    int32_t height = 0;
};

// False when the page does not exist.
bool UprightPageBox(glean::CViewerDocument& document, int32_t page, PageBox& box);

// The picture's size in pixels at `resolution` (the last partial pixel counts); false when a
// side is past kMaxPictureSide.
bool PictureSize(const PageBox& box, int resolution, int& width, int& height);

// The drawn page, or null when the page does not exist or is too large at this resolution.
std::unique_ptr<gp::RasterTarget> DrawPage(OpenDocument& document, int32_t page, int resolution);

} // namespace pagerender
