#pragma once
// The picture formats that only pagerender writes: TIFF (LZW; CCITT Group 4 at 1 bit), GIF (a
// palette of at most 256 colours; black and white as two), PCX (run-length, version 5) and TGA
// (uncompressed, top row first). Each takes RGB, indexed or black-and-white rows; TGA takes
// grey too. Each answers false, leaving no file, for a kind it does not take, an empty picture
// or a file that cannot be written; none throws.
#include "platform/picture/PictureRows.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pagerender {

bool WriteTiff(const platform::PictureRows& picture, const std::string& path);
bool WriteGif(const platform::PictureRows& picture, const std::string& path);
bool WritePcx(const platform::PictureRows& picture, const std::string& path);
bool WriteTga(const platform::PictureRows& picture, const std::string& path);

// One PCX plane line: runs of at most 63 equal bytes as a count byte (0xC0 + count) and the
// value; a single byte below 0xC0 as itself, one of 0xC0 or more always as a run.
void PcxEncodeLine(const uint8_t* line, std::size_t length, std::vector<uint8_t>& out);

} // namespace pagerender
