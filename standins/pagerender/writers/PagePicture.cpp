/*
 * Turns a raster into a picture file by choosing a pixel kind for the format and depth and handing
 * the matching writer a row source. WritePagePicture checks the arguments and catches exceptions,
 * and Write picks the kind, builds a palette if the kind is indexed, and calls the writer. The
 * writer then pulls rows from ReducedRows, which converts each from the raster on demand, so no
 * second full-size copy of the page is made here.
 */
#include "standins/pagerender/writers/PagePicture.h"

#include "platform/gp/JpegFile.h"
#include "platform/gp/PngFile.h"
#include "platform/picture/BmpWriter.h"
#include "standins/pagerender/writers/PagePalette.h"
#include "standins/pagerender/writers/PictureWriters.h"

#include <cstdio>
#include <memory>

namespace pagerender {

namespace {

constexpr int kJpegQuality = 90;

// Integer luma with weights that add up to 1000; the 500 rounds to nearest. White stays 255, and
// pure green gives (255 * 587 + 500) / 1000 = 150.
uint8_t Luminance(uint32_t rgb)
{
    return static_cast<uint8_t>(((rgb >> 16) * 299 + ((rgb >> 8) & 0xFF) * 587 + (rgb & 0xFF) * 114 + 500) / 1000);
}

// The raster's rows at the depth a writer wants, converted as the writer reads them.
class ReducedRows : public platform::PictureRows {
public:
    // `blackWhiteAsGrey`: depth 1 for a format without 1-bit pixels, as grey bytes 0 and 255.
    ReducedRows(const RgbRaster& raster, platform::PixelKind kind, const PagePalette* palette, bool blackWhiteAsGrey)
        : PictureRows(raster.width, raster.height, kind), raster_(raster), palette_(palette),
          blackWhiteAsGrey_(blackWhiteAsGrey)
    {
        // The parameter hides the base class's `palette` member, hence `this->`. Writers read the
        // colours from that member, while Row asks `palette_` for indices; both come from one
        // PagePalette and so agree.
        if (palette) this->palette = palette->Colours();
    }

    // `out` must have room for RowBytes() bytes.
    void Row(int y, uint8_t* out) const override
    {
        const uint8_t* row = raster_.data + static_cast<std::ptrdiff_t>(y) * raster_.stride;
        switch (kind) {
        case platform::PixelKind::kRgb:
            for (int x = 0; x < width; ++x) {
                const uint32_t rgb = PixelAt(raster_, row, x);
                out[x * 3] = static_cast<uint8_t>(rgb >> 16);
                out[x * 3 + 1] = static_cast<uint8_t>(rgb >> 8);
                out[x * 3 + 2] = static_cast<uint8_t>(rgb);
            }
            break;
        case platform::PixelKind::kGrey:
            for (int x = 0; x < width; ++x) {
                const uint8_t grey = Luminance(PixelAt(raster_, row, x));
                // With black and white as grey, 128 becomes 255 and 127 becomes 0, the same limit
                // as for 1-bit pixels below.
                out[x] = blackWhiteAsGrey_ ? (grey >= kThreshold ? 255 : 0) : grey;
            }
            break;
        case platform::PixelKind::kIndexed: {
            // No pixel equals this value, so the first is always looked up; later lookups happen
            // only where the colour changes.
            uint32_t last = 0xFFFFFFFF;
            uint8_t index = 0;
            for (int x = 0; x < width; ++x) {
                const uint32_t rgb = PixelAt(raster_, row, x);
                if (rgb != last) index = palette_->IndexOf(rgb);
                last = rgb;
                out[x] = index;
            }
            break;
        }
        case platform::PixelKind::kBlackWhite:
            // The loop below only sets bits, so old content of the writer's reused buffer must go
            // first; this also leaves the padding bits at 0. Light pixels become 1, leftmost in
            // the highest bit: x = 10 sets 0x20 in out[1].
            for (std::size_t i = 0; i < RowBytes(); ++i) out[i] = 0;
            for (int x = 0; x < width; ++x)
                if (Luminance(PixelAt(raster_, row, x)) >= kThreshold) out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
            break;
        }
    }

private:
    static constexpr uint8_t kThreshold = 128;

    // Raster and palette are borrowed and must outlive this object; in Write both do.
    const RgbRaster& raster_;
    const PagePalette* palette_;
    bool blackWhiteAsGrey_;
};

bool Write(const RgbRaster& raster, int format, int depth, const std::string& path)
{
    using platform::PixelKind;
    // JPEG has no palette and no 1-bit pixels, TGA no 1-bit pixels readers agree on; GIF has
    // nothing but a palette.
    const bool greyFormat = format == kPictureJpg;
    PixelKind kind = PixelKind::kRgb;
    bool blackWhiteAsGrey = false;
    // Depth 24 stays RGB except for GIF, which gets a palette at 24 as well as at 8. At depth 8
    // JPEG alone turns to grey; at depth 1 JPEG and TGA get grey bytes and the others packed bits.
    if (depth == 8) kind = greyFormat ? PixelKind::kGrey : PixelKind::kIndexed;
    if (depth == 24 && format == kPictureGif) kind = PixelKind::kIndexed;
    if (depth == 1) {
        blackWhiteAsGrey = format == kPictureJpg || format == kPictureTga;
        kind = blackWhiteAsGrey ? PixelKind::kGrey : PixelKind::kBlackWhite;
    }
    std::unique_ptr<PagePalette> palette;
    // The palette must exist before the rows do, as their constructor copies its colours.
    if (kind == PixelKind::kIndexed) palette = std::make_unique<PagePalette>(raster);
    const ReducedRows rows(raster, kind, palette.get(), blackWhiteAsGrey);
    switch (format) {
    case kPictureBmp: return platform::WriteBmp(rows, path);
    case kPictureJpg: return gp::WriteJpeg(rows, path, kJpegQuality);
    case kPictureTif: return WriteTiff(rows, path);
    case kPicturePng: return gp::WritePng(rows, path);
    case kPictureGif: return WriteGif(rows, path);
    case kPicturePcx: return WritePcx(rows, path);
    case kPictureTga: return WriteTga(rows, path);
    default: return false;
    }
}

} // namespace

const char* PictureExtension(int format)
{
    static const char* const kExtensions[] = {".bmp", ".jpg", ".tif", ".png", ".gif", ".pcx", ".tga"};
    // The table starts at format 1, so kPicturePng = 4 reads entry 3.
    return format >= kPictureBmp && format <= kPictureTga ? kExtensions[format - 1] : "";
}

bool WritePagePicture(const RgbRaster& raster, int format, int depth, const std::string& path)
{
    // The checks up to the stride test answer before a file is opened, so a file already at `path`
    // stays as it was.
    if (format < kPictureBmp || format > kPictureTga || (depth != 24 && depth != 8 && depth != 1)) return false;
    if (raster.width < 1 || raster.height < 1 || !raster.data) return false;
    // Computed in ptrdiff_t because width * 4 can exceed an int. The result is positive, so a zero
    // or negative stride is refused too.
    const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(raster.width) * (raster.xrgb32 ? 4 : 3);
    if (raster.stride < rowBytes) return false;
    try {
        return Write(raster, format, depth, path);
    } catch (...) {
        // An exception, such as bad_alloc, skips the writer's own clean-up and may leave a partial
        // file.
        std::remove(path.c_str());
        return false;
    }
}

} // namespace pagerender
