/*
 * Emit builds the headers and palette in one string, then passes that and each padded row to a
 * sink, stopping as soon as the sink refuses. WriteBmp's sink is a file stream; EncodeBmp and
 * EncodeDib collect into a vector and differ only in whether the 14-byte file header is written.
 */
#include "platform/picture/BmpWriter.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <new>

namespace platform {
namespace {

// Low byte first whatever the host's byte order: 0x1234 becomes 34 12.
void Put16(std::string& out, uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// The length of this list also sets the data offset and the colour counts in the header, so kRgb
// must give an empty one.
std::vector<uint32_t> PaletteOf(const PictureRows& picture)
{
    switch (picture.kind) {
    case PixelKind::kBlackWhite: return {0x000000, 0xFFFFFF};
    case PixelKind::kIndexed: return picture.palette;
    case PixelKind::kGrey: {
        std::vector<uint32_t> greys(256);
        for (uint32_t i = 0; i < 256; ++i) greys[i] = i * 0x010101;
        return greys;
    }
    default: return {};
    }
}

// Hands the bytes to `sink` in order, the rows one at a time so that no copy of the whole
// picture is made; false when the picture cannot be a BMP or the sink refuses.
using Sink = std::function<bool(const char* data, std::size_t size)>;

bool Emit(const PictureRows& picture, bool fileHeader, const Sink& sink)
{
    if (picture.Empty() || (picture.kind == PixelKind::kIndexed && picture.palette.size() > 256)) return false;
    const uint32_t bits = picture.kind == PixelKind::kRgb ? 24 : picture.kind == PixelKind::kBlackWhite ? 1 : 8;
    const std::vector<uint32_t> palette = PaletteOf(picture);
    const std::size_t rowBytes = picture.RowBytes();
    // Rounds the row's bits up to whole 32-bit words: 3 pixels at 24 bits are 72 bits, (72 + 31) /
    // 32 = 3 words, so 12 bytes for 9 bytes of pixels.
    const std::size_t fileRowBytes = (static_cast<std::size_t>(picture.width) * bits + 31) / 32 * 4;
    const std::size_t imageSize = fileRowBytes * static_cast<std::size_t>(picture.height);
    // 1078 is 14 + 40 + 256 * 4, the longest possible header, so the file size below fits its
    // 32-bit field with any palette.
    if (imageSize + 1078 > 0xFFFFFFFFu) return false;
    const uint32_t dataOffset = 14 + 40 + static_cast<uint32_t>(palette.size()) * 4;
    constexpr uint32_t kPixelsPerMetre = 2835; // 72 dpi

    std::string header;
    if (fileHeader) {
        header += "BM";
        Put32(header, static_cast<uint32_t>(dataOffset + imageSize));
        Put32(header, 0);
        Put32(header, dataOffset);
    }
    Put32(header, 40);
    Put32(header, static_cast<uint32_t>(picture.width));
    // A positive height tells readers that the rows run bottom-up, which the loop below must
    // match.
    Put32(header, static_cast<uint32_t>(picture.height));
    Put16(header, 1);
    Put16(header, bits);
    Put32(header, 0);
    Put32(header, static_cast<uint32_t>(imageSize));
    Put32(header, kPixelsPerMetre);
    Put32(header, kPixelsPerMetre);
    Put32(header, static_cast<uint32_t>(palette.size()));
    Put32(header, static_cast<uint32_t>(palette.size()));
    for (uint32_t colour : palette) Put32(header, colour & 0xFFFFFF); // B, G, R, 0 in the file
    if (!sink(header.data(), header.size())) return false;

    // Row() fills only the first rowBytes bytes, so the padding after them stays zero for each
    // row.
    std::vector<uint8_t> row(fileRowBytes > rowBytes ? fileRowBytes : rowBytes, 0);
    for (int y = picture.height - 1; y >= 0; --y) {
        picture.Row(y, row.data());
        if (bits == 24)
            for (std::size_t i = 0; i + 2 < rowBytes; i += 3) std::swap(row[i], row[i + 2]);
        if (!sink(reinterpret_cast<const char*>(row.data()), fileRowBytes)) return false;
    }
    return true;
}

std::vector<uint8_t> EncodeInMemory(const PictureRows& picture, bool fileHeader)
{
    std::vector<uint8_t> bytes;
    // Running out of memory gives the same empty result as a refused picture, and the partial
    // bytes are dropped.
    try {
        if (Emit(picture, fileHeader, [&](const char* data, std::size_t size) {
                bytes.insert(bytes.end(), data, data + size);
                return true;
            }))
            return bytes;
    } catch (const std::bad_alloc&) {
    }
    return {};
}

} // namespace

bool WriteBmp(const PictureRows& picture, const std::string& path)
{
    // Emit checks this too, but opening truncates, so an existing file would already be lost by
    // then.
    if (picture.Empty() || (picture.kind == PixelKind::kIndexed && picture.palette.size() > 256)) return false;
    bool ok = false;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        ok = Emit(picture, true, [&](const char* data, std::size_t size) {
            out.write(data, static_cast<std::streamsize>(size));
            return static_cast<bool>(out);
        });
        // Buffered bytes may reach the disk only now, so a full disk can first show here; success
        // is decided after closing.
        out.close();
        ok = ok && static_cast<bool>(out);
    }
    if (!ok) std::remove(path.c_str());
    return ok;
}

std::vector<uint8_t> EncodeBmp(const PictureRows& picture) { return EncodeInMemory(picture, true); }

std::vector<uint8_t> EncodeDib(const PictureRows& picture) { return EncodeInMemory(picture, false); }

} // namespace platform
