/*
 * Writes RGB, grey or indexed rows as an uncompressed TGA: header, colour map if indexed, pixel
 * rows, footer, in that order. Rows are fetched one at a time into a single buffer and written at
 * once. The stream's state carries any error to the end, where the file is kept or removed.
 */
#include "standins/pagerender/writers/PictureWriters.h"

#include <cstdio>
#include <fstream>

namespace pagerender {

namespace {

// Low byte first, so a palette of 256 entries is stored as 0x00, 0x01.
void PutTga16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

} // namespace

bool WriteTga(const platform::PictureRows& picture, const std::string& path)
{
    using platform::PixelKind;
    // TGA has no 1-bit pixels that readers agree on: black and white comes as grey.
    if (picture.Empty() || picture.width > 65535 || picture.height > 65535 || picture.kind == PixelKind::kBlackWhite)
        return false;
    const bool indexed = picture.kind == PixelKind::kIndexed;
    if (indexed && (picture.palette.empty() || picture.palette.size() > 256)) return false;
    uint8_t header[18] = {};
    header[1] = indexed ? 1 : 0;
    // Image type 1 is colour-mapped, 2 true colour and 3 grey, all uncompressed.
    header[2] = indexed ? 1 : picture.kind == PixelKind::kRgb ? 2 : 3;
    if (indexed) {
        // The map's first index, at offset 3, stays 0; its length is the real palette size,
        // without padding, and each entry has 24 bits.
        PutTga16(header + 5, static_cast<uint32_t>(picture.palette.size()));
        header[7] = 24;
    }
    PutTga16(header + 12, static_cast<uint32_t>(picture.width));
    PutTga16(header + 14, static_cast<uint32_t>(picture.height));
    // An indexed pixel takes 8 bits like a grey one; the 24 above concerns the map entries only.
    header[16] = picture.kind == PixelKind::kRgb ? 24 : 8;
    header[17] = 0x20; // top row first

    bool ok = false;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        if (indexed) {
            std::vector<uint8_t> map;
            // TGA stores colours as blue, green, red: 0x112233 is written as 33 22 11.
            for (uint32_t c : picture.palette) {
                map.push_back(static_cast<uint8_t>(c));
                map.push_back(static_cast<uint8_t>(c >> 8));
                map.push_back(static_cast<uint8_t>(c >> 16));
            }
            out.write(reinterpret_cast<const char*>(map.data()), static_cast<std::streamsize>(map.size()));
        }
        std::vector<uint8_t> row(picture.RowBytes());
        for (int y = 0; y < picture.height && out; ++y) {
            // Rows arrive as R, G, B, so red and blue change places within the buffer; the next
            // Row call fills it anew.
            picture.Row(y, row.data());
            if (picture.kind == PixelKind::kRgb)
                for (std::size_t i = 0; i + 2 < row.size(); i += 3) std::swap(row[i], row[i + 2]);
            out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
        }
        // The version 2 footer, without extension or developer areas.
        static const char kFooter[26] = "\0\0\0\0\0\0\0\0TRUEVISION-XFILE.";
        // Eight zero bytes for the two absent offsets, 17 characters of signature and the
        // literal's closing zero make the 26 bytes.
        out.write(kFooter, sizeof kFooter);
        out.close();
        ok = static_cast<bool>(out);
    }
    // The stream is closed by the end of its block, before the file is removed.
    if (!ok) std::remove(path.c_str());
    return ok;
}

} // namespace pagerender
