#pragma once
// Writes a picture as PNG through libpng: RGB (8 bits a sample), grey, a palette of at most 256
// colours (8-bit indices) or black and white (1-bit grey), never interlaced. The drawing layer's
// own PNG output keeps cairo's 32-bit pixels; this one keeps the picture's depth. Answers false
// (leaving no file) or empty bytes when the picture is empty or cannot be written; never throws.
#include "platform/picture/PictureRows.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gp {

bool WritePng(const platform::PictureRows& picture, const std::string& fileName);
// The same encoding into memory.
std::vector<uint8_t> EncodePng(const platform::PictureRows& picture);

} // namespace gp
