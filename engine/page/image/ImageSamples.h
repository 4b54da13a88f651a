#pragma once
// The sample conversion shared by image XObjects and inline images: packed samples of a colour
// space (or of an image mask) become rows of 8-bit R, G, B. It owns nothing and borrows the
// colour space. ConvertSamples throws std::runtime_error for bits per component other than 1,
// 2, 4, 8 and 16 and for a picture too large to hold, and OrelImageAttributes or
// OrelInlineImage ::InvalidParameterToDecode(8) for a Decode pair past the fourth component.
#include <cstddef>
#include <cstdint>
#include <vector>

class OrelColorSpace;

// dmin + (dmax - dmin) x v / (n - 1).
float InterpolateDecode(int n, float dmin, float dmax, float v);

// A number from a file as an int: truncated, saturating at the int range, NaN as 0.
int SaturatedInt(double value);

struct SampleImage {
    // Which of the two builders' rules apply.
    enum Rules { kXObject, kInline };

    Rules rules = kXObject;
    int width = 0;
    int height = 0;
    int bits = 8;
    int components = 1;
    bool imageMask = false;
    bool indexed = false;
    int hival = 0;
    // The Lab space's decode ranges are applied (image XObjects in a space named "Lab").
    bool labRanges = false;
    const OrelColorSpace* colorSpace = nullptr;  // not used for an image mask
    bool hasDecode = false;
    double decode[8] = {};
    // Set by SampleRows for four device inks: the samples skip the space's ink table.
    bool cmykSamples = false;
    double fillRGB[3] = {0, 0, 0};
    uint32_t maskBackground = 0x80000000u;
};

struct RGBPixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;  // width x height x 3
};

// Bytes of one row of samples: for one component below 8 bits, whole bytes of samples (the
// last one padded); otherwise the standard packed row. Throws for unsupported bits.
int64_t SampleRowBytes(int width, int bits, int components);

// Bytes of the RGB pixels ConvertSamples makes (a 1-bit row padded to whole bytes); -1 when
// the size cannot be represented. Throws for unsupported bits.
int64_t ConvertedBytes(int width, int height, int bits, int components);

// An image's samples ready to convert, a few rows or all of them, when asked: `samples` holds
// the image's data length; bytes read past it count as 0xFF. A 16-bit image is first cut to
// its high bytes and the padding bytes follow the smear rules. The constructor throws what
// ConvertSamples throws for the image's parameters; converting throws for a Decode pair past
// the fourth component and what the colour space throws. Borrows the colour space.
class SampleRows {
public:
    SampleRows(const SampleImage& image, std::vector<uint8_t> samples);
    // The same over `size` bytes the caller keeps alive and unchanged while the rows live; they
    // are copied only when the rows must alter them (16-bit samples, padding bits).
    SampleRows(const SampleImage& image, const uint8_t* data, size_t size);
    SampleRows(const SampleRows&) = delete;
    SampleRows& operator=(const SampleRows&) = delete;
    SampleRows(SampleRows&&) = default;
    SampleRows& operator=(SampleRows&&) = default;

    int Width() const { return static_cast<int>(outWidth_); }
    int Height() const { return image_.height; }
    // Rows [firstRow, firstRow + rowCount) as R, G, B bytes into `out`.
    void Convert(int64_t firstRow, int64_t rowCount, uint8_t* out) const;
    // The same rows as opaque 0xAARRGGBB words, a pixel each.
    void ConvertWords(int64_t firstRow, int64_t rowCount, uint32_t* out) const;
    RGBPixels Pixels() const;
    // IsOneColour over the bytes Pixels gives, converting only until a second value shows.
    bool IsOneColour(uint8_t* value) const;

private:
    template <typename Out>
    void ConvertTo(int64_t firstRow, int64_t rowCount, Out out) const;
    void Prepare();
    // The samples as a buffer of the rows' own, copied first when borrowed.
    uint8_t* OwnedBytes();

    SampleImage image_;
    std::vector<uint8_t> owned_;
    const uint8_t* data_ = nullptr;  // owned_'s or the caller's
    int64_t size_ = 0;
    int n_ = 1;
    int64_t rowBytes_ = 0;
    int64_t outWidth_ = 0;
    int64_t outBytes_ = 0;
};

// All the pixels of SampleRows at once; the buffer is taken.
RGBPixels ConvertSamples(const SampleImage& image, std::vector<uint8_t>& samples);

// Whether the buffer is one colour by the one-colour test: fewer than 3 bytes, or all bytes
// equal (that byte in *value, 0 when there are none).
bool IsOneColour(const uint8_t* bytes, int64_t size, uint8_t* value);
