#pragma once
// Writes a 1-bit BMP: a 14-byte file header, a 40-byte information header (one plane, 72 dpi),
// the palette black then white, and the rows bottom-up, each padded to 4 bytes. Rows arrive top
// row first, (width + 7) / 8 bytes each, a set bit meaning white. False when the file cannot
// be written.
#include <cstdint>
#include <string>
#include <vector>

namespace rasterkit {

bool WriteBmp1(const std::string& path, int width, int height, const std::vector<uint8_t>& rows);

} // namespace rasterkit
