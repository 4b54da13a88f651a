#pragma once
// A picture of 32-bit ARGB pixels with straight (not premultiplied) alpha, rows top to bottom,
// each pixel 0xAARRGGBB in memory order blue, green, red, alpha. The bitmap owns its pixels.
// Drawing hands cairo a premultiplied copy, made once and kept until the pixels change (the
// pixels themselves when they read the same premultiplied).
#include <cstdint>
#include <span>
#include <vector>

#include "platform/gp/Geometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace gp {

// A soft mask or other picture stretched over `count` pixels from `sourceCount` of its own:
// the one pixel `index` takes, the nearest one at or before its place.
inline int NearestSample(int64_t index, int64_t count, int64_t sourceCount)
{
    return static_cast<int>(index * sourceCount / count);
}

class Bitmap {
public:
    // A transparent bitmap; a size below 1 or past the largest side gives an empty bitmap that
    // records InvalidParameter.
    Bitmap(int width, int height);
    // Takes rows of `width` pixels; too few pixels give an empty bitmap (InvalidParameter).
    Bitmap(int width, int height, std::vector<uint32_t> pixels);
    ~Bitmap();
    Bitmap(Bitmap&& other) noexcept;
    Bitmap& operator=(Bitmap&& other) noexcept;
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Stride() const { return width_ * 4; }  // bytes from one row to the next
    bool IsEmpty() const { return pixels_.empty(); }

    std::span<const uint32_t> Pixels() const { return pixels_; }
    std::span<uint32_t> MutablePixels();
    // Hands the pixels over (to be filled again for another bitmap), leaving this one empty.
    std::vector<uint32_t> TakePixels();
    uint32_t GetPixel(int x, int y) const;
    void SetPixel(int x, int y, uint32_t argb);

    // The caller vouches that every pixel is opaque, so that the cairo surface is made without
    // looking at them all; changing a pixel through SetPixel or MutablePixels drops the word.
    void MarkOpaque() { opaque_ = true; }

    // Image space runs y upward while rows are stored from the top.
    void FlipTopToBottom();
    // Every pixel of the colour (0xRRGGBB, alpha aside) becomes transparent, so that drawing the
    // bitmap leaves what lies under it there, as a key-colour blit does.
    void KeyOut(uint32_t rgb);

    // The premultiplied cairo surface (null for an empty bitmap); owned by the bitmap, and
    // valid until the pixels change or the bitmap goes.
    cairo_surface_t* CairoSurface() const;

    // Largest width or height.
    static constexpr int kMaxSide = 32767;

    Status LastStatus() const { return status_; }

private:
    void DropSurface() const;

    int width_ = 0;
    int height_ = 0;
    std::vector<uint32_t> pixels_;
    mutable cairo_surface_t* surface_ = nullptr;
    bool opaque_ = false;  // every pixel opaque or transparent black (KeyOut keeps that)
    Status status_ = Status::Ok;
};

} // namespace gp
