#pragma once
// Writes one page picture in one of the seven picture formats at a depth of 24 (RGB), 8 (a
// palette of at most 256 colours made from the picture; grey for JPEG) or 1 bit (black and
// white by luminance). Answers false, leaving no file, for a format or depth outside those, an
// empty raster, or a file that cannot be written; never throws.
#include <cstddef>
#include <cstdint>
#include <string>

namespace pagerender {

// A borrowed view of the caller's pixels, rows top down.
struct RgbRaster {
    int width = 0;
    int height = 0;
    const uint8_t* data = nullptr;
    std::ptrdiff_t stride = 0; // bytes from one row to the next
    // Pixels as native-endian 32-bit words 0x??RRGGBB (a cairo image surface); else R, G, B bytes.
    bool xrgb32 = false;
};

enum PictureFormat : int {
    kPictureBmp = 1,
    kPictureJpg = 2,
    kPictureTif = 3,
    kPicturePng = 4,
    kPictureGif = 5,
    kPicturePcx = 6,
    kPictureTga = 7,
};

// ".bmp" for kPictureBmp and so on; empty outside 1..7.
const char* PictureExtension(int format);

bool WritePagePicture(const RgbRaster& raster, int format, int depth, const std::string& path);

} // namespace pagerender
