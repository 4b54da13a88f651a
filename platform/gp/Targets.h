#pragma once
// What a graphics draws on. A raster target is a picture of opaque RGB pixels (0x00RRGGBB per
// pixel, rows top to bottom) that cairo draws into. A geometry target has a size and no pixels:
// a graphics made on it keeps transforms and clips and draws nothing.
#include <cstdint>
#include <string>

#include "platform/gp/Geometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace gp {

class RasterTarget {
public:
    // A size below 1 or past the largest side gives a target without pixels (InvalidParameter).
    RasterTarget(int width, int height);
    ~RasterTarget();
    RasterTarget(const RasterTarget&) = delete;
    RasterTarget& operator=(const RasterTarget&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool IsValid() const { return surface_ != nullptr; }

    void Clear(uint32_t rgb);
    // 0xRRGGBB; 0 outside the picture.
    uint32_t GetPixel(int x, int y) const;
    // Rows of Width() pixels, Stride() bytes apart.
    const uint8_t* Data() const;
    int Stride() const;
    // The same rows to change in place; MarkDirty() must follow before the target is drawn on.
    uint8_t* MutableData();
    void MarkDirty();
    bool WritePng(const std::string& fileName) const;

    cairo_surface_t* Surface() const { return surface_; }
    static constexpr int kMaxSide = 32767;

    Status LastStatus() const { return status_; }

private:
    int width_ = 0;
    int height_ = 0;
    cairo_surface_t* surface_ = nullptr;
    Status status_ = Status::Ok;
};

class GeometryTarget {
public:
    GeometryTarget(int width, int height) : width_(width), height_(height) {}
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    int width_;
    int height_;
};

} // namespace gp
