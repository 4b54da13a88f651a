/*
 * Writes RGB, indexed or black-and-white rows as PCX. WritePcx fills the 128-byte header, then
 * splits each row into one or three planes, compresses every plane with PcxEncodeLine and writes
 * the line; an indexed picture gets its palette after the last row. Stream errors are collected in
 * `out` and judged once, after the close.
 */
#include "standins/pagerender/writers/PictureWriters.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace pagerender {

namespace {

// Low byte first, as PCX stores its numbers: 792 = 0x0318 becomes 0x18, 0x03.
void Put16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

} // namespace

void PcxEncodeLine(const uint8_t* line, std::size_t length, std::vector<uint8_t>& out)
{
    for (std::size_t i = 0; i < length;) {
        std::size_t run = 1;
        while (i + run < length && run < 63 && line[i + run] == line[i]) ++run;
        // A count byte has its top two bits set and the run in the lower six, hence the limit of
        // 63. A lone value of 0xC0 or more would read as a count, so it gets one: 5, 5, 5, 0xC1
        // becomes C3 05 C1 C1.
        if (run > 1 || line[i] >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
        out.push_back(line[i]);
        i += run;
    }
}

bool WritePcx(const platform::PictureRows& picture, const std::string& path)
{
    using platform::PixelKind;
    if (picture.Empty() || picture.width > 65535 || picture.height > 65535 || picture.kind == PixelKind::kGrey)
        return false;
    if (picture.kind == PixelKind::kIndexed && (picture.palette.empty() || picture.palette.size() > 256)) return false;
    const int planes = picture.kind == PixelKind::kRgb ? 3 : 1;
    const std::size_t width = static_cast<std::size_t>(picture.width);
    // Black and white packs eight pixels to a byte: a width of 612 needs 77 bytes, which the next
    // line rounds up to 78.
    const std::size_t planeBytes = picture.kind == PixelKind::kBlackWhite ? (width + 7) / 8 : width;
    const std::size_t bytesPerLine = (planeBytes + 1) / 2 * 2; // even, as readers expect

    uint8_t header[128] = {};
    header[0] = 0x0A;
    header[1] = 5;
    header[2] = 1;
    header[3] = picture.kind == PixelKind::kBlackWhite ? 1 : 8;
    // The header holds the last column and row, not the size; the first ones, at offsets 4 and 6,
    // stay 0.
    Put16(header + 8, static_cast<uint32_t>(picture.width - 1));
    Put16(header + 10, static_cast<uint32_t>(picture.height - 1));
    Put16(header + 12, 72);
    Put16(header + 14, 72);
    // The header's colour table starts at offset 16, three bytes an entry, so entry 0 stays black
    // and these bytes make entry 1 white.
    if (picture.kind == PixelKind::kBlackWhite) std::fill(header + 19, header + 22, uint8_t(0xFF)); // 0 black, 1 white
    header[65] = static_cast<uint8_t>(planes);
    Put16(header + 66, static_cast<uint32_t>(bytesPerLine));
    Put16(header + 68, 1);

    bool ok = false;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        std::vector<uint8_t> row(picture.RowBytes());
        // Only the front of the plane is overwritten for each row, so the byte added for an odd
        // length stays 0.
        std::vector<uint8_t> plane(bytesPerLine, 0);
        std::vector<uint8_t> encoded;
        for (int y = 0; y < picture.height && out; ++y) {
            picture.Row(y, row.data());
            encoded.clear();
            // RGB comes as a full line of red, then green, then blue. Each is encoded on its own,
            // so no run crosses from one plane into the next.
            for (int p = 0; p < planes; ++p) {
                if (planes == 1) {
                    std::copy(row.begin(), row.end(), plane.begin());
                } else {
                    for (std::size_t x = 0; x < width; ++x) plane[x] = row[x * 3 + std::size_t(p)];
                }
                PcxEncodeLine(plane.data(), bytesPerLine, encoded);
            }
            out.write(reinterpret_cast<const char*>(encoded.data()), static_cast<std::streamsize>(encoded.size()));
        }
        if (picture.kind == PixelKind::kIndexed) {
            // Marker byte 0x0C plus 256 entries of three bytes make 769. The block keeps that size
            // for smaller palettes, with the rest black, because readers look for it that far from
            // the end of the file.
            uint8_t palette[769] = {0x0C};
            for (std::size_t i = 0; i < picture.palette.size(); ++i) {
                palette[1 + i * 3] = static_cast<uint8_t>(picture.palette[i] >> 16);
                palette[2 + i * 3] = static_cast<uint8_t>(picture.palette[i] >> 8);
                palette[3 + i * 3] = static_cast<uint8_t>(picture.palette[i]);
            }
            out.write(reinterpret_cast<const char*>(palette), sizeof palette);
        }
        // Closing flushes the buffer, and a failure there shows only in the stream state read
        // afterwards.
        out.close();
        ok = static_cast<bool>(out);
    }
    if (!ok) std::remove(path.c_str());
    return ok;
}

} // namespace pagerender
