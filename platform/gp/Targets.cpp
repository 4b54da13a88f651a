/*
 * Owns a cairo image surface of 32-bit pixels and gives access to its words. A constructor that
 * fails leaves the surface null and the size 0, and the other methods test for that. Direct access
 * has to alternate with cairo's own drawing: a flush before the pixels are read or changed,
 * MarkDirty after a change.
 */
#include "platform/gp/Targets.h"

#include <cairo.h>
#include <cstddef>

namespace gp {

RasterTarget::RasterTarget(int width, int height)
{
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        status_ = Status::InvalidParameter;
        return;
    }
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // cairo reports failure through an error surface and not a null pointer, so the status is
    // asked and that surface is destroyed too.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        status_ = Status::OutOfMemory;
        return;
    }
    surface_ = s;
    width_ = width;
    height_ = height;
    Clear(0xFFFFFF);
}

RasterTarget::~RasterTarget()
{
    if (surface_)
        cairo_surface_destroy(surface_);
}

void RasterTarget::Clear(uint32_t rgb)
{
    if (!surface_)
        return;
    cairo_t* cr = cairo_create(surface_);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
}

const uint8_t* RasterTarget::Data() const
{
    if (!surface_)
        return nullptr;
    cairo_surface_flush(surface_);
    return cairo_image_surface_get_data(surface_);
}

uint8_t* RasterTarget::MutableData()
{
    if (!surface_)
        return nullptr;
    cairo_surface_flush(surface_);
    return cairo_image_surface_get_data(surface_);
}

void RasterTarget::MarkDirty()
{
    if (surface_)
        cairo_surface_mark_dirty(surface_);
}

int RasterTarget::Stride() const { return surface_ ? cairo_image_surface_get_stride(surface_) : 0; }

uint32_t RasterTarget::GetPixel(int x, int y) const
{
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    const uint8_t* row = Data() + static_cast<ptrdiff_t>(y) * Stride();
    // The top byte of an RGB24 word is unused and may hold anything, so it is masked off.
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
}

bool RasterTarget::WritePng(const std::string& fileName) const
{
    return surface_ && cairo_surface_write_to_png(surface_, fileName.c_str()) == CAIRO_STATUS_SUCCESS;
}

} // namespace gp
