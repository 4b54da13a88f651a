#include "standins/pagerender/writers/PictureWriters.h"

#include <cstdio>
#include <memory>

#include <tiffio.h>

namespace pagerender {

namespace {

// libtiff reports through handlers; returning 1 tells it that the message is dealt with.
int Silent(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

bool EncodeTiff(TIFF* tiff, const platform::PictureRows& picture)
{
    using platform::PixelKind;
    const bool bilevel = picture.kind == PixelKind::kBlackWhite;
    const bool rgb = picture.kind == PixelKind::kRgb;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(picture.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(picture.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bilevel ? 1 : 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, rgb ? 3 : 1);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, bilevel ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                 bilevel ? PHOTOMETRIC_MINISWHITE : rgb ? PHOTOMETRIC_RGB : PHOTOMETRIC_PALETTE);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_NONE);
    std::vector<uint16_t> map(256 * 3, 0);
    if (picture.kind == PixelKind::kIndexed) {
        for (std::size_t i = 0; i < picture.palette.size(); ++i) {
            map[i] = static_cast<uint16_t>(((picture.palette[i] >> 16) & 0xFF) * 257);
            map[256 + i] = static_cast<uint16_t>(((picture.palette[i] >> 8) & 0xFF) * 257);
            map[512 + i] = static_cast<uint16_t>((picture.palette[i] & 0xFF) * 257);
        }
        TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
    }
    // Group 4 codes the whole page as one strip; the others in strips of about 8 KB.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP,
                 bilevel ? static_cast<uint32_t>(picture.height) : TIFFDefaultStripSize(tiff, 0));
    std::vector<uint8_t> row(picture.RowBytes());
    for (int y = 0; y < picture.height; ++y) {
        picture.Row(y, row.data());
        // Fax codes take a set bit as black.
        if (bilevel)
            for (uint8_t& b : row) b = static_cast<uint8_t>(~b);
        if (TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) < 0) return false;
    }
    return TIFFWriteDirectory(tiff) == 1;
}

} // namespace

bool WriteTiff(const platform::PictureRows& picture, const std::string& path)
{
    if (picture.Empty() || picture.kind == platform::PixelKind::kGrey) return false;
    if (picture.kind == platform::PixelKind::kIndexed && (picture.palette.empty() || picture.palette.size() > 256))
        return false;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return false;
    TIFFOpenOptionsSetErrorHandlerExtR(options, Silent, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Silent, nullptr);
    TIFF* tiff = TIFFOpenExt(path.c_str(), "w", options);
    TIFFOpenOptionsFree(options);
    if (!tiff) {
        // It may have made the file before failing.
        std::remove(path.c_str());
        return false;
    }
    // libtiff writes through unbuffered descriptors, so a full disk shows in the calls above.
    const bool ok = EncodeTiff(tiff, picture);
    TIFFClose(tiff);
    if (!ok) std::remove(path.c_str());
    return ok;
}

} // namespace pagerender
