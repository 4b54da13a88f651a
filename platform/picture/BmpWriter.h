#pragma once
// Writes a BMP: a 14-byte file header, a 40-byte information header (one plane, 72 dpi), the
// palette for 1 bit (black, then white) and 8 bits (the indexed palette, or 256 greys), and the
// rows bottom-up, each padded to 4 bytes; kRgb gives 24 bits (B, G, R). False, leaving no file,
// when the picture is empty or the file cannot be written; never throws.
#include "platform/picture/PictureRows.h"

#include <string>

namespace platform {

bool WriteBmp(const PictureRows& picture, const std::string& path);

} // namespace platform
