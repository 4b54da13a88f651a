/*
 * Builds the headers and the palette in one string, then streams the rows through one padded
 * buffer. The caller must supply height full rows and a size that fits the 32-bit header fields.
 */
#include "standins/rasterkit/BmpWriter.h"

#include <fstream>

namespace rasterkit {
namespace {

// Low byte first, as BMP wants it, whatever the machine's own order.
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

} // namespace

bool WriteBmp1(const std::string& path, int width, int height, const std::vector<uint8_t>& rows)
{
    const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
    // A width of 33 takes 5 bytes per incoming row but 8 in the file.
    const size_t fileRowBytes = (static_cast<size_t>(width) + 31) / 32 * 4;
    const size_t imageSize = fileRowBytes * static_cast<size_t>(height);
    const uint32_t dataOffset = 14 + 40 + 8;
    constexpr uint32_t kPixelsPerMetre = 2835;  // 72 dpi

    std::string header;
    header += "BM";
    Put32(header, static_cast<uint32_t>(dataOffset + imageSize));
    Put32(header, 0);
    Put32(header, dataOffset);
    Put32(header, 40);
    Put32(header, static_cast<uint32_t>(width));
    Put32(header, static_cast<uint32_t>(height));
    Put16(header, 1);
    Put16(header, 1);
    Put32(header, 0);
    Put32(header, static_cast<uint32_t>(imageSize));
    Put32(header, kPixelsPerMetre);
    Put32(header, kPixelsPerMetre);
    Put32(header, 2);
    Put32(header, 2);
    Put32(header, 0x00000000);
    Put32(header, 0x00FFFFFF);

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    // Only the first rowBytes are replaced for each row, so the padding stays zero.
    std::string row(fileRowBytes, '\0');
    for (int y = height - 1; y >= 0; --y) {
        row.replace(0, rowBytes, reinterpret_cast<const char*>(rows.data()) + static_cast<size_t>(y) * rowBytes,
                    rowBytes);
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
    // Closing flushes buffered data, so a failure at that late point still shows in the stream's
    // state.
    out.close();
    return static_cast<bool>(out);
}

} // namespace rasterkit
