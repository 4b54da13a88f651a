#pragma once
// Writes a picture as a PNG file through libpng: RGB (8 bits a sample), grey, a palette of at
// most 256 colours (8-bit indices) or black and white (1-bit grey). The drawing layer's own
// PNG output keeps cairo's 32-bit pixels; this one keeps the picture's depth. Answers false,
// leaving no file, when the picture is empty or the file cannot be written; never throws.
#include "platform/picture/PictureRows.h"

#include <string>

namespace gp {

bool WritePng(const platform::PictureRows& picture, const std::string& fileName);

} // namespace gp
