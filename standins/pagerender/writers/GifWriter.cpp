/*
 * Writes indexed or black-and-white rows as a single-image GIF through giflib. WriteGif checks the
 * picture, opens and closes the file and removes it on failure; Encode in between writes the
 * colour table, the descriptors and then the pixels line by line. Every later step depends on the
 * one `ok` flag, so the first error stops the output.
 */
#include "standins/pagerender/writers/PictureWriters.h"

#include <cstdio>

#include <gif_lib.h>

namespace pagerender {

namespace {

bool Encode(GifFileType* gif, const platform::PictureRows& picture)
{
    const bool bilevel = picture.kind == platform::PixelKind::kBlackWhite;
    std::vector<uint32_t> colours = bilevel ? std::vector<uint32_t>{0x000000, 0xFFFFFF} : picture.palette;
    // A GIF colour table holds a power of two entries, at least two.
    int size = 2;
    while (size < static_cast<int>(colours.size())) size *= 2;
    // Entries added to reach the power of two are black: 5 colours grow the size 2, 4, 8 and leave
    // three unused entries.
    colours.resize(static_cast<std::size_t>(size), 0);
    std::vector<GifColorType> table;
    for (uint32_t c : colours)
        table.push_back(GifColorType{static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8),
                                     static_cast<GifByteType>(c)});
    ColorMapObject* map = GifMakeMapObject(size, table.data());
    if (!map) return false;
    // The map goes in as the global table; the image descriptor gets no local one and so uses it.
    // The 8 is the colour resolution in bits, the 0 the background index.
    bool ok = EGifPutScreenDesc(gif, picture.width, picture.height, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, picture.width, picture.height, false, nullptr) == GIF_OK;
    // giflib has made its own copy, so the map is freed whether or not the descriptors were
    // written.
    GifFreeMapObject(map);
    std::vector<uint8_t> row(picture.RowBytes());
    std::vector<GifPixelType> line(static_cast<std::size_t>(picture.width));
    for (int y = 0; ok && y < picture.height; ++y) {
        picture.Row(y, row.data());
        // giflib takes one byte per pixel, so packed bits are spread out, the highest bit being
        // the leftmost pixel: x = 10 reads row[1] shifted right by 5.
        for (std::size_t x = 0; x < line.size(); ++x)
            line[x] = bilevel ? static_cast<GifPixelType>((row[x >> 3] >> (7 - (x & 7))) & 1) : row[x];
        ok = EGifPutLine(gif, line.data(), picture.width) == GIF_OK;
    }
    return ok;
}

} // namespace

bool WriteGif(const platform::PictureRows& picture, const std::string& path)
{
    using platform::PixelKind;
    // GIF stores width and height in 16 bits.
    if (picture.Empty() || picture.width > 65535 || picture.height > 65535) return false;
    if (picture.kind != PixelKind::kIndexed && picture.kind != PixelKind::kBlackWhite) return false;
    if (picture.kind == PixelKind::kIndexed && (picture.palette.empty() || picture.palette.size() > 256)) return false;
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif) return false;
    bool ok = Encode(gif, picture);
    // The close stands left of && so that it runs even after a failed Encode; it must also come
    // before the file is removed.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    if (!ok) std::remove(path.c_str());
    return ok;
}

} // namespace pagerender
