#pragma once
// The JBIG2 road: the reader has no JBIG2 decoder, so an image is copied into a one-page PDF,
// the rasteriser library "rasterkit" (loaded at run time from the caller's folder) renders it
// at 72 dpi into a 1-bit BMP, and the BMP's rows become the stream's decoded data.
// Each round trip works in a new private folder under the system temporary folder (mode 0700,
// files created exclusively), deleted with everything in it on every way out; the process's
// working directory is never changed.
// RasterizeJBIG2Image throws std::runtime_error "Failed to create output PDF", "Failed to
// rasterize PDF", "Invalid PDF" or "Internal error", and passes on the reader's exceptions.
#include <istream>
#include <string>
#include <vector>

class CosDoc;
class CosStream;

// "Filter" names JBIG2Decode, alone or anywhere in an array; false on any exception.
bool IsJBIG2(const CosStream& stream);

// On the stream's first decode: the round trip, whose bitmap (rows of (width + 7) / 8 bytes,
// top row first) becomes the stream's decoded data, image width and image height; returns the
// data, null when empty (the stream is then marked failed). Later calls: "load stream failed"
// when the stream failed, else null. An exception from the round trip leaves the stream
// undecoded, so a later call tries again.
const char* LoadJBIG2Bitmap(CosStream& stream, const char16_t* rasteriserFolder);

void RasterizeJBIG2Image(CosDoc& doc, int imageObjectNumber, const char16_t* rasteriserFolder, int* width,
                         int* height, std::vector<char>* data);

// Loads rasterkit from `folder` and renders the PDF into the BMP; false when the library or
// one of its two functions is missing, or the rendering fails.
bool RasterizeWithRasterkit(const std::string& bmpPath, const char16_t* folder, const std::string& pdfPath);

// A 1-bit BMP as rasterkit writes it (14-byte file header, 40-byte information header with one
// plane, two palette entries, rows bottom-up padded to 4 bytes); the rows come out top row
// first, the bits as the file holds them. False when the file is short or not of that shape.
bool ReadBmpFile(int* width, std::istream& in, int* height, std::vector<char>* data);

// The file name of rasterkit inside the rasteriser folder.
inline constexpr const char* kRasterkitFileName = "librasterkit.so";
