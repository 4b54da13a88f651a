/*
 * Keeps a block of pixels and a lazily built cairo surface in step with each other. CairoSurface
 * builds the surface on first request and hands out the same one until a changing method calls
 * DropSurface; because the surface may read the pixel block itself, the drop comes before the
 * change. pixels_ holds exactly width_ * height_ entries, or none while both sides are zero, and
 * the index arithmetic relies on that.
 */
#include "platform/gp/Bitmap.h"

#include <algorithm>
#include <cairo.h>
#include <utility>

namespace gp {
namespace {

bool GoodSize(int width, int height)
{
    return width > 0 && height > 0 && width <= Bitmap::kMaxSide && height <= Bitmap::kMaxSide;
}

} // namespace

Bitmap::Bitmap(int width, int height)
{
    if (!GoodSize(width, height)) {
        status_ = Status::InvalidParameter;
        return;
    }
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width) * height, 0);
}

Bitmap::Bitmap(int width, int height, std::vector<uint32_t> pixels)
{
    if (!GoodSize(width, height) || pixels.size() < static_cast<size_t>(width) * height) {
        status_ = Status::InvalidParameter;
        return;
    }
    width_ = width;
    height_ = height;
    pixels_ = std::move(pixels);
    // Surplus pixels are cut off: 12 handed in for a 5 by 2 bitmap leave 10.
    pixels_.resize(static_cast<size_t>(width) * height);
}

Bitmap::~Bitmap() { DropSurface(); }

// Moving a vector keeps its storage in place, so a surface that wraps the rows stays valid under
// the new owner; nulling the other's pointer keeps it from being destroyed twice.
Bitmap::Bitmap(Bitmap&& other) noexcept
    : width_(std::exchange(other.width_, 0)), height_(std::exchange(other.height_, 0)),
      pixels_(std::move(other.pixels_)), surface_(std::exchange(other.surface_, nullptr)),
      opaque_(std::exchange(other.opaque_, false)), status_(other.status_)
{
    other.pixels_.clear();
}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept
{
    if (this != &other) {
        DropSurface();
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        pixels_ = std::move(other.pixels_);
        other.pixels_.clear();
        surface_ = std::exchange(other.surface_, nullptr);
        opaque_ = std::exchange(other.opaque_, false);
        status_ = other.status_;
    }
    return *this;
}

void Bitmap::DropSurface() const
{
    // The test also keeps a bitmap that was never drawn from calling into cairo, which would load
    // the library.
    if (surface_)
        cairo_surface_destroy(surface_);
    surface_ = nullptr;
}

std::span<uint32_t> Bitmap::MutablePixels()
{
    DropSurface();
    // The writes come later, through the span, so the opaque word is dropped in advance. A span
    // kept past the next CairoSurface call would change pixels without dropping that surface.
    opaque_ = false;
    return pixels_;
}

std::vector<uint32_t> Bitmap::TakePixels()
{
    DropSurface();
    width_ = height_ = 0;
    opaque_ = false;
    return std::exchange(pixels_, {});
}

uint32_t Bitmap::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Bitmap::SetPixel(int x, int y, uint32_t argb)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    DropSurface();
    opaque_ = false;
    pixels_[static_cast<size_t>(y) * width_ + x] = argb;
}

void Bitmap::FlipTopToBottom()
{
    DropSurface();
    // opaque_ stands, since rows only change places. With 5 rows, 0 swaps with 4, 1 with 3, and 2
    // stays.
    for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(pixels_.begin() + static_cast<ptrdiff_t>(top) * width_,
                         pixels_.begin() + static_cast<ptrdiff_t>(top + 1) * width_,
                         pixels_.begin() + static_cast<ptrdiff_t>(bottom) * width_);
}

void Bitmap::KeyOut(uint32_t rgb)
{
    DropSurface();
    for (uint32_t& p : pixels_)
        if ((p & 0xFFFFFF) == (rgb & 0xFFFFFF))
            p = 0;
}

cairo_surface_t* Bitmap::CairoSurface() const
{
    if (surface_ || pixels_.empty())
        return surface_;
    // Opaque pixels and transparent black ones read the same premultiplied: cairo then draws
    // from the bitmap's own rows (a picture's pixels usually are), without a copy of them.
    if (opaque_ || std::all_of(pixels_.begin(), pixels_.end(), [](uint32_t p) { return p >> 24 == 0xFF || p == 0; })) {
        auto* rows = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels_.data()));
        cairo_surface_t* s = cairo_image_surface_create_for_data(rows, CAIRO_FORMAT_ARGB32, width_, height_, Stride());
        if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
            surface_ = s;
            return surface_;
        }
        // Cairo reports failure through an error surface, not null, so that one is released before
        // the copy is tried.
        cairo_surface_destroy(s);
    }
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < height_; ++y) {
        auto* out = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        const uint32_t* in = pixels_.data() + static_cast<size_t>(y) * width_;
        for (int x = 0; x < width_; ++x) {
            uint32_t p = in[x], a = p >> 24;
            // Adding 127 rounds to the nearest: c = 200 with a = 128 gives 25727 / 255 = 100, and
            // a = 255 gives c back unchanged.
            auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
            out[x] = a << 24 | mul((p >> 16) & 0xFF) << 16 | mul((p >> 8) & 0xFF) << 8 | mul(p & 0xFF);
        }
    }
    cairo_surface_mark_dirty(s);
    surface_ = s;
    return surface_;
}

} // namespace gp
