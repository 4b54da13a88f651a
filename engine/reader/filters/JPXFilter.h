#pragma once
// JPEG 2000 images in the JP2 file format (the JPXDecode filter) through OpenJPEG. The output
// is one byte per component per pixel, in row order, at the size of the first component; a
// component stored at a lower resolution is sampled at the matching position. Samples of more
// than 8 bits are rounded down to 8. Throws std::runtime_error "JPX decode failed" when the
// library cannot decode the data (the stream then fails, like every failed filter), and
// std::runtime_error when the image would pass `limit` bytes.
#include "engine/reader/filters/DecodedSize.h"

#include <span>
#include <string>
#include <vector>

namespace cos_filters {

struct JPXImage {
    std::vector<char> data;
    int width = 0;
    int height = 0;
    // "RGB" for sRGB, "G" for grey, empty when the file names another colour space.
    std::string colorText;
};

JPXImage DecodeJPX(std::span<const char> data, int64_t limit = DefaultDecodeLimit());

} // namespace cos_filters
