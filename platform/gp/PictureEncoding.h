#pragma once
// A rendered picture as the bytes a document embeds: JPEG or PNG (near-white pixels snapped to
// white first), or the 24-bit bottom-up device-independent bitmap and the BMP file around it.
// Every call keeps its state to itself; all answer empty bytes on failure and never throw.
#include "platform/gp/JpegFile.h"
#include "platform/gp/Targets.h"

#include <cstdint>
#include <vector>

namespace gp {

enum class PictureKind : uint8_t { Jpeg = 1, Png = 3 };

// JPEG at the quality (baseline, JFIF) or PNG (8-bit RGB, not interlaced). A pixel of full red
// and blue whose green lies in 245..254 becomes white: the near-white tints a scaled page
// drawing leaves show as a faint pink cast on paper.
std::vector<uint8_t> EncodeBitmapImage(const RasterTarget& raster, int quality, PictureKind kind);
// The same for a picture whose rows of opaque 0x??RRGGBB words (the high byte ignored) come
// from `rows`, asked for in any order: `rows` fills row y.
std::vector<uint8_t> EncodeWordImage(int width, int height, const WordRowSource& rows, int quality, PictureKind kind);
std::vector<uint8_t> EncodeBitmapAsDib(const RasterTarget& raster);
std::vector<uint8_t> EncodeBitmapAsBmp(const RasterTarget& raster);

} // namespace gp
