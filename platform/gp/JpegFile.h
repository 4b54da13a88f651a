#pragma once
// Writes a raster target's pixels as a baseline JPEG file (RGB, 4:2:0 below quality 90, 4:4:4
// from 90 on, as libjpeg chooses by default). Answers false, leaving no file, when the file
// cannot be made or the encoder fails; never throws.
#include "platform/picture/PictureRows.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gp {

class RasterTarget;

bool WriteJpeg(const RasterTarget& raster, const std::string& fileName, int quality);
// The same encoding into memory; empty on failure.
std::vector<uint8_t> EncodeJpeg(const RasterTarget& raster, int quality);
// A picture of RGB or grey rows (one component); other kinds answer false or empty bytes.
bool WriteJpeg(const platform::PictureRows& picture, const std::string& fileName, int quality);
std::vector<uint8_t> EncodeJpeg(const platform::PictureRows& picture, int quality);
// Rows of 0x00RRGGBB words in native order, `width` a row, as a raster target holds them:
// `row` fills row y. The same bytes as the picture of their R, G, B rows.
using WordRowSource = std::function<void(int y, uint32_t* out)>;
std::vector<uint8_t> EncodeJpegWords(int width, int height, int quality, const WordRowSource& row);

} // namespace gp
