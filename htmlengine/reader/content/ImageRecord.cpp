/*
 * Turns an image's packed samples into a 32-bit bitmap. Both public entries go through MakeBitmap,
 * which checks the sizes, picks a reduction step per axis, applies the crop, and works out which
 * rows and columns of the reduced picture are needed. For each output pixel it then averages a
 * small box of source samples and converts the result as a mask, through the colour space, or as
 * plain RGB or grey. Refused sizes give null.
 */
#include "htmlengine/reader/content/ImageRecord.h"

#include "htmlengine/reader/graphics/ColorSpace.h"
#include "platform/gp/Bitmap.h"

#include <algorithm>
#include <array>

namespace glean {

namespace {

// One sample at `bit`, advancing it; samples past the data read 0 and do not advance. A
// 16-bit sample gives its high byte.
uint32_t ReadSample(const CImageRecord& image, int64_t& bit)
{
    const int64_t byteIndex = bit / 8;
    if (byteIndex >= image.sampleBytes || byteIndex >= static_cast<int64_t>(image.samples.size())) return 0;
    const uint8_t raw = image.samples[static_cast<std::size_t>(byteIndex)];
    const int offset = static_cast<int>(bit % 8);
    uint32_t sample = 0;
    // Samples are packed from the high bits down: byte 0xA7 at 4 bits gives 10 at offset 0, then 7
    // at offset 4. An offset that does not fit the sample size, or a size not listed, reads as 0.
    switch (image.bitsPerComponent) {
    case 16:
    case 8: sample = offset == 0 ? raw : 0; break;
    case 4: sample = offset == 0 ? raw >> 4 : offset == 4 ? raw & 15 : 0; break;
    case 2: sample = (offset & 1) ? 0 : (raw >> (6 - offset)) & 3; break;
    case 1: sample = (raw >> (7 - offset)) & 1; break;
    default: break;
    }
    bit += image.bitsPerComponent;
    return sample;
}

double ReductionStep(int32_t n)
{
    double step = static_cast<double>(n) / (n / 10 + 1000);
    return step < 1.0 ? 1.0 : step;
}

} // namespace

std::unique_ptr<gp::Bitmap> CImageRecord::ToBitmap(const float* crop, const CImageRecord& record, bool forceReduce,
                                                   uint32_t maskColor, bool opaqueMask)
{
    return MakeBitmap(crop, record, forceReduce, maskColor, opaqueMask, 0, 0);
}

std::unique_ptr<gp::Bitmap> CImageRecord::ToBitmapStretched(const CImageRecord& record, uint32_t maskColor,
                                                            bool opaqueMask, int32_t width, int32_t height)
{
    // MakeBitmap reads a stretch size of 0 as no stretch, so such a size has to stop here or the
    // unstretched picture would come back.
    if (width <= 0 || height <= 0)
        return nullptr;
    return MakeBitmap(nullptr, record, false, maskColor, opaqueMask, width, height);
}

// ToBitmap's picture, or with a stretch size that picture's pixels nearest to each of the
// stretched one's.
std::unique_ptr<gp::Bitmap> CImageRecord::MakeBitmap(const float* crop, const CImageRecord& record, bool forceReduce,
                                                     uint32_t maskColor, bool opaqueMask, int32_t stretchWidth,
                                                     int32_t stretchHeight)
{
    const CImageRecord& im = record;
    if (im.width <= 0 || im.height <= 0 || im.bitsPerComponent <= 0 || im.bitsPerComponent > 16) return nullptr;
    // Samples that could not be decoded draw nothing rather than a black block.
    if (im.sampleBytes <= 0) return nullptr;
    double qy = 1.0, qx = 1.0;
    if (forceReduce || im.height > kReduceAbove || im.width > kReduceAbove) {
        // The axes have their own steps: 8000 x 500 is cut to about 1800 x 500, so proportions are
        // not kept.
        qy = ReductionStep(im.height);
        qx = ReductionStep(im.width);
    }
    // Steps carry 10 fractional bits: 4.44 becomes 4551, and output column 100 starts at 100 *
    // 4551 >> 10 = 444. The box takes the whole part, 4 columns; rounding both down keeps the last
    // box of an uncropped picture inside the image.
    const int64_t yStep = static_cast<int64_t>(qy * 1024), xStep = static_cast<int64_t>(qx * 1024);
    const int32_t yBox = static_cast<int32_t>(qy), xBox = static_cast<int32_t>(qx);
    const uint32_t boxArea = static_cast<uint32_t>(yBox * xBox);
    const int32_t outWidth = static_cast<int32_t>(im.width / qx), outHeight = static_cast<int32_t>(im.height / qy);
    int32_t x0 = 0, y0 = 0, w = outWidth, h = outHeight;
    if (crop) {
        // The extra half lets a fraction of 1, or just under it, survive truncation: 1.0 * 1800.5
        // gives 1800, so a crop of 0, 0, 1, 1 is the whole picture.
        x0 = static_cast<int32_t>(crop[0] * (outWidth + 0.5));
        y0 = static_cast<int32_t>(crop[1] * (outHeight + 0.5));
        w = static_cast<int32_t>(crop[2] * (outWidth + 0.5));
        h = static_cast<int32_t>(crop[3] * (outHeight + 0.5));
    }
    if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h > kPixelBudget || w > gp::Bitmap::kMaxSide ||
        h > gp::Bitmap::kMaxSide)
        return nullptr;
    // Without a usable colour space the image is read as three components, later taken as RGB; a
    // mask has one component whatever its space.
    CColorSpaceEntry* space = im.colorSpace && im.colorSpace->colorSpace ? im.colorSpace : nullptr;
    const int32_t components = im.imageMask ? 1 : space ? ColorSpaceComponentCount(*space->colorSpace) : 3;
    if (components < 1 || components > 32) return nullptr;
    int64_t rowBits = static_cast<int64_t>(im.bitsPerComponent) * components * im.width;
    rowBits = (rowBits + 7) / 8 * 8;
    const int depth = im.bitsPerComponent == 16 ? 8 : im.bitsPerComponent;

    const bool wholeBytes = im.bitsPerComponent == 8 || im.bitsPerComponent == 16;
    const int64_t bytesPerSample = im.bitsPerComponent / 8;
    const int64_t available = std::min<int64_t>(im.sampleBytes, static_cast<int64_t>(im.samples.size()));
    // The picture's rows and columns made, in order.
    const int32_t madeWidth = stretchWidth > 0 ? stretchWidth : w, madeHeight = stretchHeight > 0 ? stretchHeight : h;
    // Checked again because a stretch size may pass the limits even when the picture itself does
    // not.
    if (static_cast<int64_t>(madeWidth) * madeHeight > kPixelBudget || madeWidth > gp::Bitmap::kMaxSide ||
        madeHeight > gp::Bitmap::kMaxSide)
        return nullptr;
    std::vector<int32_t> rowOf(static_cast<std::size_t>(madeHeight)), columnOf(static_cast<std::size_t>(madeWidth));
    for (int32_t r = 0; r < madeHeight; ++r)
        rowOf[static_cast<std::size_t>(r)] = stretchHeight > 0 ? gp::NearestSample(r, madeHeight, h) : r;
    for (int32_t c = 0; c < madeWidth; ++c)
        columnOf[static_cast<std::size_t>(c)] = stretchWidth > 0 ? gp::NearestSample(c, madeWidth, w) : c;
    std::vector<uint32_t> pixels(static_cast<std::size_t>(madeWidth) * madeHeight);
    std::array<uint32_t, 4> sums{};
    for (int32_t made = 0; made < madeHeight; ++made) {
        const int32_t r = rowOf[static_cast<std::size_t>(made)];
        const int64_t sy = ((r + y0) * yStep) >> 10;
        for (int32_t madeColumn = 0; madeColumn < madeWidth; ++madeColumn) {
            const int32_t c = columnOf[static_cast<std::size_t>(madeColumn)];
            const int64_t sx = ((c + x0) * xStep) >> 10;
            sums.fill(0);
            for (int32_t j = 0; j < yBox; ++j)
                for (int32_t i = 0; i < xBox; ++i) {
                    // Rows start on a byte boundary, so 4-bit RGB of width 5 has rowBits 64, not
                    // 60, and pixel 2 of row 1 starts at 2 * 12 + 64 = bit 88, byte 11.
                    int64_t bit = (sx + i) * components * im.bitsPerComponent + (sy + j) * rowBits;
                    if (wholeBytes) {
                        // ReadSample's answers for samples of whole bytes, without its bit arithmetic.
                        int64_t at = bit / 8;
                        for (int32_t k = 0; k < components; ++k, at += bytesPerSample) {
                            const uint32_t sample = at < available ? im.samples[static_cast<std::size_t>(at)] : 0;
                            if (k < 4) sums[k] += sample;
                        }
                        continue;
                    }
                    for (int32_t k = 0; k < components; ++k) {
                        uint32_t sample = ReadSample(im, bit);
                        if (k < 4) sums[k] += sample;
                    }
                }
            // Integer average. In a reduced one-bit mask it is 1 only if the whole box is 1, so
            // without inversion a single 0 in the box makes the pixel paint.
            if (boxArea != 1)
                for (auto& s : sums) s /= boxArea;
            uint8_t blue = 0, green = 0, red = 0, alpha = 255;
            if (components == 3 && !space) {
                red = static_cast<uint8_t>(sums[0]);
                green = static_cast<uint8_t>(sums[1]);
                blue = static_cast<uint8_t>(sums[2]);
            } else if ((components == 3 || components == 4) && space) {
                // A Decode array running from 1 to 0 (an inverted Adobe CMYK JPEG, mostly) turns
                // every component over; left alone the picture comes out black or negative.
                if (im.decodeInverted) {
                    // At depth 8 `top` is 255 and a sample of 40 becomes 215; at depth 4 it is 15.
                    const uint32_t top = (1u << depth) - 1;
                    for (int32_t k = 0; k < components; ++k) sums[k] = top - (sums[k] & top);
                }
                space->ConvertPixel(static_cast<uint8_t>(sums[0]), static_cast<uint8_t>(sums[1]),
                                    static_cast<uint8_t>(sums[2]),
                                    components == 4 ? static_cast<uint8_t>(sums[3]) : 255, depth, &blue, &green, &red);
            } else if (im.imageMask) {
                const bool paint = sums[0] == (im.decodeInverted ? 1u : 0u);
                if (paint) {
                    // `maskColor` keeps blue in its high place, the reverse of the pixels packed
                    // below: 0x00FF8000 gives blue 255, green 128, red 0.
                    blue = static_cast<uint8_t>(maskColor >> 16);
                    green = static_cast<uint8_t>(maskColor >> 8);
                    red = static_cast<uint8_t>(maskColor);
                } else {
                    blue = green = red = 255;
                    alpha = opaqueMask ? 255 : 0;
                }
            } else {
                // One component, or a count with no colour of its own: grey of the first.
                if (components == 1 && space)
                    space->ConvertPixel(static_cast<uint8_t>(sums[0]), 255, 255, 255, depth, &blue, &green, &red);
                else
                    blue = green = red = static_cast<uint8_t>(sums[0]);
                // Here the converted colour is turned over, not the samples as in the three- and
                // four-component branch, so the range is 255 at whatever depth.
                if (im.decodeInverted) {
                    blue = 255 - blue;
                    green = 255 - green;
                    red = 255 - red;
                }
            }
            pixels[static_cast<std::size_t>(made) * madeWidth + madeColumn] =
                (uint32_t{alpha} << 24) | (uint32_t{red} << 16) | (uint32_t{green} << 8) | blue;
        }
    }
    auto bitmap = std::make_unique<gp::Bitmap>(madeWidth, madeHeight, std::move(pixels));
    // The move is needed: the conditional expression would otherwise copy the unique_ptr, which
    // does not compile.
    return bitmap->IsEmpty() ? nullptr : std::move(bitmap);
}

} // namespace glean
