/*
 * Turns packed image samples of 1 to 16 bits into RGB bytes or opaque colour words. Both
 * SampleRows constructors run Prepare, which checks the image, cuts 16-bit samples to 8 and fixes
 * the row sizes that the conversions rely on. Convert and ConvertWords then hand ConvertTo a sink,
 * and ConvertTo picks the quickest way the sample layout allows; PixelToRGB defines the colour of
 * a single pixel. Samples beyond the end of the data read as all ones, so short data still gives a
 * full picture.
 */
#include "engine/page/image/ImageSamples.h"

#include "engine/page/color/ColorLimits.h"
#include "engine/page/color/OrelColorSpace.h"
#include "engine/page/color/OrelICCBasedColorSpace.h"
#include "engine/page/image/ImageLimits.h"
#include "engine/page/image/OrelImageAttributes.h"
#include "engine/page/image/OrelInlineImage.h"

#include <bit>
#include <climits>
#include <cstring>
#include <cmath>
#include <cstdint>
#include <algorithm>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// Sizes the fixed arrays for a pixel's components. Prepare refuses images with more, which keeps
// the loops up to n inside them.
constexpr int kMaxComponents = color_limits::kMaxComponents;

// The depths below 8 all divide 8, so 8 / bits is the exact number of samples in a byte and no
// sample straddles two bytes.
bool SupportedBits(int bits)
{
    return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16;
}

// Adding 0.5 before the cast rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. The clamp keeps the
// result within a byte.
uint8_t ChannelByte(double c)
{
    return static_cast<uint8_t>(255 * OrelColorSpace::Clamp(c) + 0.5);
}

// The kind of image decides the exception type. Parameter 8 is the first index past the eight
// Decode numbers that are read.
[[noreturn]] void ThrowDecodeError(SampleImage::Rules rules)
{
    if (rules == SampleImage::kInline)
        throw OrelInlineImage::InvalidParameterToDecode(8);
    throw OrelImageAttributes::InvalidParameterToDecode(8);
}

// Photographs in CMYK are shown as common viewers show them, each ink and black taken off
// white; the ink table that colours fills darkens and shifts them visibly.
void CmykSampleToRGB(const double* cmyk, double* rgb)
{
    // Black is added to each ink and the sum stops at 1: cyan 0.2 with black 0.3 leaves red at
    // 0.5, while 0.8 with 0.6 leaves 0 and not a negative.
    const double k = OrelColorSpace::Clamp(cmyk[3]);
    for (int c = 0; c < 3; ++c)
        rgb[c] = 1 - std::min(1.0, OrelColorSpace::Clamp(cmyk[c]) + k);
}

// Component i of a pixel, scaled to 0..1, through the image's Decode pair.
double DecodedComponent(const SampleImage& image, int i, double value)
{
    // Eight numbers make four pairs, so a fifth component (i = 4, which would need index 9)
    // throws.
    if (2 * i + 1 >= 8)
        ThrowDecodeError(image.rules);
    // With n = 2 the divisor is 1 and the value runs straight from the pair's first number to its
    // second: the pair 1, 0 turns 0.25 into 0.75.
    value = InterpolateDecode(2, static_cast<float>(image.decode[2 * i]), static_cast<float>(image.decode[2 * i + 1]),
                              static_cast<float>(value));
    // Infinite Decode numbers give no colour the spaces could look up.
    return std::isfinite(value) ? value : 0;
}

// One pixel: `value` holds its components scaled to 0..1.
void PixelToRGB(const SampleImage& image, int n, double* value, uint8_t* out)
{
    const double maxSample = (1 << image.bits) - 1;
    if (image.hasDecode) {
        for (int i = 0; i < n; ++i)
            value[i] = DecodedComponent(image, i, value[i]);
    }
    // White is what an unpainted mask pixel keeps when no background is set, which maskBackground
    // shows by 0x80000000.
    double rgb[3] = {1, 1, 1};
    if (image.imageMask) {
        // Tested after Decode, so a Decode pair of 1, 0 swaps which samples are painted with the
        // fill colour.
        if (value[0] == 0) {
            for (int c = 0; c < 3; ++c)
                rgb[c] = image.fillRGB[c];
        } else if (image.maskBackground != 0x80000000u) {
            // Red sits in the lowest byte of maskBackground, then green, then blue.
            for (int c = 0; c < 3; ++c)
                rgb[c] = ((image.maskBackground >> (8 * c)) & 0xFF) / 255.0;
        }
    } else {
        // Undoes the scaling to 0..1 so that the space gets a table index: at 4 bits, sample 5
        // came in as 5/15 and becomes 5 again. Outside inline images, a value above 1 or an index
        // past hival is left as it is.
        if (image.indexed) {
            if (image.rules == SampleImage::kInline) {
                value[0] *= maxSample;
            } else if (value[0] <= 1) {
                const double index = value[0] * maxSample;
                if (std::lround(index) <= image.hival)
                    value[0] = index;
            }
        }
        if (image.labRanges) {
            // Stretches 0..1 over each component's own range: a minimum of -100 with an extent of
            // 200 turns 0.5 into 0.
            double minimum[kMaxComponents], extent[kMaxComponents];
            image.colorSpace->GetDefaultRanges(minimum, extent, image.hival);
            for (int i = 0; i < n; ++i)
                value[i] = value[i] * extent[i] + minimum[i];
        }
        if (image.cmykSamples)
            CmykSampleToRGB(value, rgb);
        else
            image.colorSpace->ToRGB(value, rgb);
    }
    for (int c = 0; c < 3; ++c)
        out[c] = ChannelByte(rgb[c]);
}

// Whether each RGB channel of the space comes from its own component alone.
bool ComponentsApart(const OrelColorSpace& space)
{
    // Decides whether ConvertTo may use a table per channel. That table reads red, green and blue
    // for sample s from the one pixel (s, s, s), which is right only when no channel depends on
    // another component.
    if (space.GetMode() == OrelColorSpace::kDeviceRGB)
        return true;
    const auto* icc = dynamic_cast<const OrelICCBasedColorSpace*>(&space);
    return icc && icc->GetComponentCount() == 3 && icc->Alternate().GetMode() == OrelColorSpace::kDeviceRGB;
}

void CutToEightBits(std::vector<uint8_t>& samples)
{
    // Big-endian samples: the high byte comes first.
    const size_t count = samples.size() / 2;
    // Works within one buffer: the read position 2i is never behind the write position i, so no
    // sample is overwritten before it is read. The low byte is dropped without rounding, so 0x80FF
    // becomes 0x80, and an odd last byte is lost.
    for (size_t i = 0; i < count; ++i)
        samples[i] = samples[2 * i];
    samples.resize(count);
}

} // namespace

// Maps v in 0..n-1 onto dmin..dmax; n must be above 1, or the divisor is zero. With n = 5, v = 2
// and a range of 0..1 the result is 0.5.
float InterpolateDecode(int n, float dmin, float dmax, float v)
{
    return dmin + (dmax - dmin) * v / static_cast<float>(n - 1);
}

int SaturatedInt(double value)
{
    // NaN fails both range tests below and would reach the cast, which is undefined for NaN and
    // for values an int cannot hold.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    // Cuts towards zero, so -2.7 gives -2.
    return static_cast<int>(value);
}

int64_t SampleRowBytes(int width, int bits, int components)
{
    if (!SupportedBits(bits))
        throw std::runtime_error("Unsupported bits per component");
    // An empty row takes no bytes, but an unsupported depth has already thrown by now, even for an
    // empty image.
    if (width <= 0 || components <= 0)
        return 0;
    if (bits < 8 && components == 1)
        return (static_cast<int64_t>(width) - 1) / (8 / bits) + 1;
    // Rows start on a byte, so the bits are rounded up: 3 pixels of 3 components at 4 bits are 36
    // bits, and (36 + 7) / 8 = 5 bytes.
    return (static_cast<int64_t>(width) * components * bits + 7) / 8;
}

int64_t ConvertedBytes(int width, int height, int bits, int components)
{
    // Sixteen-bit samples are cut to eight before conversion, so they are sized as eight.
    const int eightBits = bits == 16 ? 8 : bits;
    const int64_t rowBytes = SampleRowBytes(width, eightBits, components);
    // Single-component rows below 8 bits are converted to the end of their last byte, padding
    // included: a width of 10 at 1 bit takes 2 bytes and gives 16 pixels, or 48 output bytes a
    // row.
    const int64_t outWidth = eightBits < 8 && components == 1 ? rowBytes * (8 / eightBits) : width;
    if (outWidth < 0 || height < 0)
        return -1;
    // Divides instead of multiplying, so the test itself cannot overflow; a zero width is kept
    // away from the division. The -1 is then refused by the limit check.
    if (outWidth != 0 && height > INT64_MAX / 3 / outWidth)
        return -1;
    return outWidth * height * 3;
}

SampleRows::SampleRows(const SampleImage& image, std::vector<uint8_t> samples)
    : image_(image), owned_(std::move(samples))
{
    // Pointed at owned_ and not at the parameter, whose contents have been moved out.
    data_ = owned_.data();
    size_ = static_cast<int64_t>(owned_.size());
    Prepare();
}

// Borrows the bytes, so they must outlive this object unless Prepare makes its own copy. Null data
// counts as no data, whatever size is given.
SampleRows::SampleRows(const SampleImage& image, const uint8_t* data, size_t size)
    : image_(image), data_(data), size_(data ? static_cast<int64_t>(size) : 0)
{
    Prepare();
}

uint8_t* SampleRows::OwnedBytes()
{
    // Copies borrowed samples the first time they have to be changed, since the caller's bytes are
    // const. Samples already owned are not copied again.
    if (data_ != owned_.data() || static_cast<int64_t>(owned_.size()) != size_) {
        owned_.assign(data_, data_ + size_);
        data_ = owned_.data();
    }
    return owned_.data();
}

void SampleRows::Prepare()
{
    // This refers to the object's own image_, so changes made to image_ below, such as the new
    // depth, show through it.
    const SampleImage& image = image_;
    if (!SupportedBits(image.bits))
        throw std::runtime_error("Unsupported bits per component");
    if (image.width < 0 || image.height < 0)
        throw std::runtime_error("Invalid image size");
    // A mask has a single component, whatever the image states, and needs no colour space.
    n_ = image.imageMask ? 1 : image.components;
    if (n_ <= 0 || n_ > kMaxComponents || (!image.imageMask && !image.colorSpace))
        throw std::runtime_error("Invalid image colour space");
    // Four components in device CMYK or in any ICC space are treated as plain inks, and the
    // space's own conversion is passed over.
    if (!image.imageMask && n_ == 4) {
        const int mode = image.colorSpace->GetMode();
        image_.cmykSamples = mode == OrelColorSpace::kDeviceCMYK || mode == OrelColorSpace::kICCBased;
    }

    // Done before the sizes are worked out, as they depend on the final depth. The samples must be
    // in owned_ before the cut, and the pointer and size are taken afresh because the cut shrinks
    // the vector.
    if (image_.bits == 16) {
        OwnedBytes();
        CutToEightBits(owned_);
        data_ = owned_.data();
        size_ = static_cast<int64_t>(owned_.size());
        image_.bits = 8;
    }
    const int bits = image_.bits;
    rowBytes_ = SampleRowBytes(image.width, bits, n_);
    outWidth_ = bits < 8 && n_ == 1 ? rowBytes_ * (8 / bits) : image.width;
    outBytes_ = ConvertedBytes(image.width, image.height, bits, n_);
    // Refuses both an overflow (-1) and a size over the limit before any output buffer is
    // allocated.
    if (!image_limits::FitsImageBuffer(outBytes_))
        throw std::runtime_error("Image too large");

    // The padding bits of each row's last byte.
    if (n_ == 1 && rowBytes_ > 0) {
        // The padding pixels are part of outWidth_ and so reach the output, which is why their
        // values matter.
        const bool oneBitSmear = image.rules == SampleImage::kXObject && bits == 1 && image.width % 8 != 0;
        const bool fourBitRepeat = image.rules == SampleImage::kInline && bits == 4 && image.width % 2 != 0;
        uint8_t* samples = oneBitSmear || fourBitRepeat ? OwnedBytes() : nullptr;
        for (int64_t row = 0; samples && row < image.height; ++row) {
            const int64_t last = row * rowBytes_ + rowBytes_ - 1;
            // Data that ends before this row's last byte cannot hold a later row's either.
            if (last >= size_)
                break;
            uint8_t byte = samples[static_cast<size_t>(last)];
            if (oneBitSmear) {
                for (int shift = 1; shift < 8; ++shift)
                    byte |= static_cast<uint8_t>(byte >> shift);
            } else {
                // The low half of the byte is padding when the width is odd, and it takes on the
                // last pixel's value: 0xA0 becomes 0xAA.
                byte |= static_cast<uint8_t>(byte >> 4);
            }
            samples[static_cast<size_t>(last)] = byte;
        }
    }
}

namespace {

// Where converted pixels go: R, G, B bytes, or opaque 0xAARRGGBB words.
struct ByteSink {
    // The next pixel's place; Put writes without moving it, Next moves it, and PutRow does both
    // for a whole row.
    uint8_t* at;
    void Put(uint8_t r, uint8_t g, uint8_t b) const
    {
        at[0] = r;
        at[1] = g;
        at[2] = b;
    }
    void Next() { at += 3; }
    // A row of `width` pixels whose first `have` bytes are R, G, B samples; the rest is white.
    void PutRow(const uint8_t* samples, int64_t have, int64_t width)
    {
        const int64_t end = std::max<int64_t>(width, 0) * 3;
        // With a width of 4 and 7 bytes at hand, 7 are copied and the other 5 of the 12 become
        // 255. With nothing at hand, `samples` may be null, as it is not read.
        const int64_t from = std::clamp<int64_t>(have, 0, end);
        if (from > 0)
            std::copy_n(samples, from, at);
        std::fill(at + from, at + end, uint8_t{0xFF});
        at += end;
    }
};

struct WordSink {
    uint32_t* at;
    void Put(uint8_t r, uint8_t g, uint8_t b) const { *at = 0xFF000000u | uint32_t{r} << 16 | uint32_t{g} << 8 | b; }
    void Next() { ++at; }
    void PutRow(const uint8_t* samples, int64_t have, int64_t width)
    {
        uint8_t rgb[3] = {0xFF, 0xFF, 0xFF};
        int64_t p = 0;
        // A pixel with a byte after it reads its three as one word.
        for (; p < width && 3 * p + 4 <= have; ++p, ++at) {
            // Four bytes are read for three samples, hence the spare byte the loop asks for.
            // memcpy is used because the address need not be aligned. Once the first byte is the
            // highest, shifting by 8 drops the spare one and leaves 0xRRGGBB.
            uint32_t word;
            std::memcpy(&word, samples + 3 * p, sizeof word);
            if constexpr (std::endian::native == std::endian::little)
                word = __builtin_bswap32(word);
            *at = 0xFF000000u | word >> 8;
        }
        // Finishes the pixels the word loop could not take. With 7 bytes at hand, pixel 2 has its
        // red at byte 6 and gets 255 for green and blue.
        for (; p < width; ++p, ++at) {
            if (3 * p + 3 <= have) {
                Put(samples[3 * p], samples[3 * p + 1], samples[3 * p + 2]);
                continue;
            }
            for (int c = 0; c < 3; ++c)
                rgb[c] = 3 * p + c < have ? samples[3 * p + c] : 0xFF;
            Put(rgb[0], rgb[1], rgb[2]);
        }
    }
};

} // namespace

// The rows are not checked against the image, and the sink must have room for rowCount * outWidth_
// pixels. The branches go from special layouts to the general loop at the end. The device RGB copy
// and the CMYK tables do not call PixelToRGB, so a change to its colours has to be made there as
// well.
template <typename Out>
void SampleRows::ConvertTo(int64_t firstRow, int64_t rowCount, Out pixel) const
{
    if (outBytes_ == 0 || rowCount <= 0)
        return;
    const SampleImage& eight = image_;
    const int n = n_;
    const int bits = eight.bits;
    const int64_t rowBytes = rowBytes_;
    const int64_t outWidth = outWidth_;
    const int64_t endRow = firstRow + rowCount;
    const int64_t size = size_;
    const unsigned mask = (1u << bits) - 1;
    const double maxSample = mask;
    auto sampleAt = [&](int64_t rowStart, int64_t index) -> unsigned {
        // Samples are packed from the high bit down: at 2 bits, sample 5 starts at bit 10, so it
        // is in byte 1 and is shifted down by 8 - 2 - 2 = 4.
        const int64_t bitOffset = index * bits;
        const int64_t at = rowStart + bitOffset / 8;
        const unsigned byte = at < size ? data_[static_cast<size_t>(at)] : 0xFFu;
        if (bits == 8)
            return byte;
        return (byte >> (8 - bits - static_cast<int>(bitOffset % 8))) & mask;
    };

    double value[kMaxComponents] = {};
    if (n == 1) {
        // One component: every sample value converts the same way, so convert each once.
        std::vector<uint8_t> table(static_cast<size_t>(mask + 1) * 3);
        // At most 256 conversions, however large the picture is; at 4 bits there are 16.
        for (unsigned s = 0; s <= mask; ++s) {
            value[0] = s / maxSample;
            PixelToRGB(eight, 1, value, &table[s * 3]);
        }
        uint32_t words[256] = {};
        if (bits == 8)
            for (unsigned s = 0; s < 256; ++s)
                words[s] = 0xFF000000u | uint32_t{table[s * 3]} << 16 | uint32_t{table[s * 3 + 1]} << 8 | table[s * 3 + 2];
        for (int64_t row = firstRow; row < endRow; ++row) {
            const int64_t rowStart = row * rowBytes;
            if constexpr (std::is_same_v<Out, WordSink>) {
                // A row of 8-bit samples the data holds whole is looked up in place.
                if (bits == 8 && rowStart + outWidth <= size) {
                    const uint8_t* samples = data_ + rowStart;
                    for (int64_t p = 0; p < outWidth; ++p)
                        pixel.at[p] = words[samples[p]];
                    // This way skips Next, so the sink is moved on by the whole row here for the
                    // next row to land in its place.
                    pixel.at += outWidth;
                    continue;
                }
            }
            for (int64_t p = 0; p < outWidth; ++p, pixel.Next()) {
                const uint8_t* rgb = &table[sampleAt(rowStart, p) * 3];
                pixel.Put(rgb[0], rgb[1], rgb[2]);
            }
        }
        return;
    }
    // Any Decode array, index or range mapping would change the samples, so the plain copy is
    // ruled out for those.
    if (bits == 8 && n == 3 && !eight.imageMask && !eight.hasDecode && !eight.indexed && !eight.labRanges &&
        eight.colorSpace->GetMode() == OrelColorSpace::kDeviceRGB) {
        // Device RGB samples are their own pixels.
        for (int64_t row = firstRow; row < endRow; ++row) {
            const int64_t rowStart = row * rowBytes;
            // A row that starts past the end of the data gives a negative count, clamped to 0, and
            // comes out all white.
            const int64_t have = std::clamp<int64_t>(size - rowStart, 0, outWidth * 3);
            pixel.PutRow(have > 0 ? data_ + rowStart : nullptr, have, outWidth);
        }
        return;
    }
    // A Decode array is allowed here because it maps each component by itself and so fits into the
    // tables.
    if (bits == 8 && (n == 3 || n == 4) && !eight.imageMask && !eight.indexed && !eight.labRanges &&
        (eight.cmykSamples || ComponentsApart(*eight.colorSpace))) {
        // Each component's samples convert on their own: 256 values each, looked up per pixel.
        const bool cmyk = eight.cmykSamples;
        // A pixel's n samples, in place when its row is whole in the data.
        const auto samplesOf = [&](const uint8_t* whole, int64_t rowStart, int64_t p, uint8_t* at) {
            if (whole) {
                std::copy_n(whole + p * n, n, at);
                return;
            }
            for (int i = 0; i < n; ++i)
                at[i] = static_cast<uint8_t>(sampleAt(rowStart, p * n + i));
        };
        // As CmykSampleToRGB and ChannelByte: the inks are clamped already, so each channel lies
        // in 0..1 and needs no clamping again.
        const auto inkByte = [](double ink, double black) {
            return static_cast<uint8_t>(255 * (1 - std::min(1.0, ink + black)) + 0.5);
        };
        double ink[4][256];
        uint8_t channel[3][256];
        for (int s = 0; s < 256; ++s) {
            // Refilled for each sample because PixelToRGB writes its decoded numbers back into
            // `value`.
            for (int i = 0; i < n; ++i)
                value[i] = s / maxSample;
            if (cmyk) {
                for (int i = 0; i < 4; ++i)
                    ink[i][s] = OrelColorSpace::Clamp(eight.hasDecode ? DecodedComponent(eight, i, value[i]) : value[i]);
            } else {
                uint8_t rgb[3];
                PixelToRGB(eight, 3, value, rgb);
                for (int c = 0; c < 3; ++c)
                    channel[c][s] = rgb[c];
            }
        }
        // When the three colour inks read their samples alike (always unless a decode array
        // tells them apart), a large picture looks each channel up by its sample and the black
        // in one table of what the sum gives.
        constexpr int64_t kPixelsForInkTable = 1 << 17;
        // The table costs 65,536 sums, so it is built only when this call converts at least
        // 131,072 pixels. The count is for the rows asked for, not the whole picture. Equal ink
        // tables are required because one table serves all three colours.
        if (cmyk && rowCount * outWidth >= kPixelsForInkTable && std::equal(ink[0], ink[0] + 256, ink[1]) &&
            std::equal(ink[0], ink[0] + 256, ink[2])) {
            std::vector<uint8_t> byInkAndBlack(256 * 256);
            for (int black = 0; black < 256; ++black)
                for (int s = 0; s < 256; ++s)
                    byInkAndBlack[static_cast<size_t>(black) * 256 + s] = inkByte(ink[0][s], ink[3][black]);
            for (int64_t row = firstRow; row < endRow; ++row) {
                const int64_t rowStart = row * rowBytes;
                const uint8_t* whole = rowStart + outWidth * 4 <= size ? data_ + rowStart : nullptr;
                if (whole) {
                    for (const uint8_t* at = whole; at < whole + outWidth * 4; at += 4, pixel.Next()) {
                        // The black sample picks a run of 256 entries and the ink picks within it:
                        // black 2 with ink 5 reads entry 517.
                        const uint8_t* sums = &byInkAndBlack[static_cast<size_t>(at[3]) * 256];
                        pixel.Put(sums[at[0]], sums[at[1]], sums[at[2]]);
                    }
                    continue;
                }
                // Missing samples read as 255, which without a Decode array is full ink, so
                // missing pixels come out black here where device RGB gives white.
                for (int64_t p = 0; p < outWidth; ++p, pixel.Next()) {
                    uint8_t at[4];
                    samplesOf(whole, rowStart, p, at);
                    const uint8_t* sums = &byInkAndBlack[static_cast<size_t>(at[3]) * 256];
                    pixel.Put(sums[at[0]], sums[at[1]], sums[at[2]]);
                }
            }
            return;
        }
        for (int64_t row = firstRow; row < endRow; ++row) {
            const int64_t rowStart = row * rowBytes;
            const uint8_t* whole = rowStart + outWidth * n <= size ? data_ + rowStart : nullptr;
            for (int64_t p = 0; p < outWidth; ++p, pixel.Next()) {
                uint8_t at[4];
                samplesOf(whole, rowStart, p, at);
                uint8_t rgb[3];
                if (cmyk) {
                    for (int c = 0; c < 3; ++c)
                        rgb[c] = inkByte(ink[c][at[c]], ink[3][at[3]]);
                } else {
                    for (int c = 0; c < 3; ++c)
                        rgb[c] = channel[c][at[c]];
                }
                pixel.Put(rgb[0], rgb[1], rgb[2]);
            }
        }
        return;
    }
    if (bits == 8 && n <= 4) {
        // Pictures repeat their colours: the conversions already made are kept in a small
        // table keyed by the pixel's samples, so each colour goes through the space about once.
        constexpr unsigned kSlotBits = 12;
        // Holds 4096 colours, one to a slot; a new colour that falls on a used slot simply
        // replaces the old one.
        std::vector<uint64_t> keys(size_t{1} << kSlotBits, 0);
        std::vector<uint8_t> colours((size_t{1} << kSlotBits) * 3);
        for (int64_t row = firstRow; row < endRow; ++row) {
            const int64_t rowStart = row * rowBytes;
            // A row the data holds whole is read in place; a short one through sampleAt.
            const uint8_t* whole = rowStart + outWidth * n <= size ? data_ + rowStart : nullptr;
            for (int64_t p = 0; p < outWidth; ++p, pixel.Next()) {
                // Four samples of 8 bits just fill the 32 bits, hence the limit of four
                // components. The first sample ends up highest: 0x10, 0x20, 0x30 give 0x102030.
                uint32_t samplesKey = 0;
                if (whole) {
                    const uint8_t* at = whole + p * n;
                    for (int i = 0; i < n; ++i)
                        samplesKey = (samplesKey << 8) | at[i];
                } else {
                    for (int i = 0; i < n; ++i)
                        samplesKey = (samplesKey << 8) | sampleAt(rowStart, p * n + i);
                }
                // The extra bit 32 keeps a pixel whose samples are all zero from looking like an
                // empty slot.
                const uint64_t key = samplesKey | (uint64_t{1} << 32);  // 0 marks an empty slot
                // The product wraps at 32 bits and its top 12 bits are kept, so the slot is always
                // below 4096.
                const size_t slot = (samplesKey * 2654435761u) >> (32 - kSlotBits);
                uint8_t* kept = &colours[slot * 3];
                // The whole key is compared, so two colours that share a slot are converted again
                // and never mistaken for each other.
                if (keys[slot] != key) {
                    for (int i = n - 1; i >= 0; --i)
                        value[i] = ((samplesKey >> (8 * (n - 1 - i))) & 0xFF) / maxSample;
                    PixelToRGB(eight, n, value, kept);
                    keys[slot] = key;
                }
                pixel.Put(kept[0], kept[1], kept[2]);
            }
        }
        return;
    }
    // Reached by pixels of several components below 8 bits, or of more than four components. Each
    // one goes through the full conversion.
    for (int64_t row = firstRow; row < endRow; ++row) {
        const int64_t rowStart = row * rowBytes;
        for (int64_t p = 0; p < outWidth; ++p, pixel.Next()) {
            for (int i = 0; i < n; ++i)
                value[i] = sampleAt(rowStart, p * n + i) / maxSample;
            uint8_t rgb[3];
            PixelToRGB(eight, n, value, rgb);
            pixel.Put(rgb[0], rgb[1], rgb[2]);
        }
    }
}

// `out` needs rowCount * outWidth_ * 3 bytes; outWidth_ can be more than the image's width because
// of padding pixels.
void SampleRows::Convert(int64_t firstRow, int64_t rowCount, uint8_t* out) const
{
    ConvertTo(firstRow, rowCount, ByteSink{out});
}

// `out` needs rowCount * outWidth_ words.
void SampleRows::ConvertWords(int64_t firstRow, int64_t rowCount, uint32_t* out) const
{
    ConvertTo(firstRow, rowCount, WordSink{out});
}

RGBPixels SampleRows::Pixels() const
{
    RGBPixels out;
    out.width = Width();
    out.height = Height();
    // Prepare has already held this size to the limit. For an empty image it is 0 and Convert
    // writes nothing.
    out.bytes.resize(static_cast<size_t>(outBytes_));
    Convert(0, image_.height, out.bytes.data());
    return out;
}

// Compares bytes and not pixels, so red, green and blue must be equal too. `value` is left unset
// when the answer is false.
bool SampleRows::IsOneColour(uint8_t* value) const
{
    if (outBytes_ < 3) {
        *value = 0;
        return true;
    }
    // A few rows at a time: a picture usually shows a second colour in its first rows.
    const int64_t rowPixelBytes = outWidth_ * 3;
    // Blocks of about 64 KB, but never less than one row: 100 pixels are 300 bytes a row, which
    // gives 218 rows. The early return above rules out a zero divisor.
    const int64_t rowsPerBlock = std::max<int64_t>(1, (int64_t{64} << 10) / rowPixelBytes);
    std::vector<uint8_t> block(static_cast<size_t>(rowsPerBlock * rowPixelBytes));
    bool haveFirst = false;
    uint8_t first = 0;
    for (int64_t row = 0; row < image_.height; row += rowsPerBlock) {
        const int64_t rows = std::min(rowsPerBlock, image_.height - row);
        Convert(row, rows, block.data());
        // The last block may be shorter, and the rest of the buffer still holds older rows that
        // must not be compared.
        const int64_t bytes = rows * rowPixelBytes;
        // The first byte of the picture is kept across blocks, so two flat blocks of different
        // greys are told apart.
        if (!haveFirst) {
            first = block[0];
            haveFirst = true;
        }
        for (int64_t i = 0; i < bytes; ++i)
            if (block[static_cast<size_t>(i)] != first)
                return false;
    }
    *value = first;
    return true;
}

RGBPixels ConvertSamples(const SampleImage& image, std::vector<uint8_t>& samples)
{
    // Moves the samples out to save a copy, so the caller must not count on the vector's contents
    // afterwards, even if this throws.
    return SampleRows(image, std::move(samples)).Pixels();
}

bool IsOneColour(const uint8_t* bytes, int64_t size, uint8_t* value)
{
    // Follows the same rule as SampleRows::IsOneColour: less than one whole pixel counts as one
    // colour of value 0, whatever the bytes hold.
    if (!bytes || size < 3) {
        *value = 0;
        return true;
    }
    for (int64_t i = 1; i < size; ++i)
        if (bytes[i] != bytes[0])
            return false;
    *value = bytes[0];
    return true;
}
