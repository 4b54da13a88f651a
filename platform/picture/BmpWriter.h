#pragma once
// Writes a BMP: a 14-byte file header, a 40-byte information header (one plane, 72 dpi), the
// palette for 1 bit (black, then white) and 8 bits (the indexed palette, or 256 greys), and the
// rows bottom-up, each padded to 4 bytes; kRgb gives 24 bits (B, G, R). False, leaving no file,
// when the picture is empty or the file cannot be written; never throws.
#include "platform/picture/PictureRows.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

bool WriteBmp(const PictureRows& picture, const std::string& path);
// The same file's bytes in memory; empty on failure.
std::vector<uint8_t> EncodeBmp(const PictureRows& picture);
// The packed device-independent bitmap inside that file (information header, palette, rows),
// as a clipboard or an embedded picture carries it; empty on failure.
std::vector<uint8_t> EncodeDib(const PictureRows& picture);

} // namespace platform
