#include "platform/gp/Graphics.h"

#include <cairo.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/gp/CairoPath.h"

namespace gp {
namespace {

void SetSource(cairo_t* cr, uint32_t argb)
{
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                          (argb >> 24) / 255.0);
}

cairo_matrix_t ToCairo(const Matrix& m)
{
    cairo_matrix_t c;
    cairo_matrix_init(&c, m.M11(), m.M12(), m.M21(), m.M22(), m.Dx(), m.Dy());
    return c;
}

// For each of `out` pixels, the part of each of `in` pixels that it covers when `in` pixels are
// spread evenly over `out`; the parts of one output pixel add up to 1.
struct AreaTaps {
    std::vector<int> first, count;
    std::vector<size_t> offset;
    std::vector<float> weight;
};

AreaTaps MakeAreaTaps(int in, int out)
{
    AreaTaps taps;
    const double step = double(in) / out;
    for (int j = 0; j < out; ++j) {
        const double a = j * step, b = std::min((j + 1) * step, double(in));
        const int k0 = std::min(int(a), in - 1), k1 = std::max(k0 + 1, std::min(int(std::ceil(b)), in));
        taps.first.push_back(k0);
        taps.count.push_back(k1 - k0);
        taps.offset.push_back(taps.weight.size());
        for (int k = k0; k < k1; ++k)
            taps.weight.push_back(float(std::max(0.0, std::min(b, k + 1.0) - std::max(a, double(k))) / step));
    }
    return taps;
}

// `source` (premultiplied ARGB32) shrunk to width x height, each pixel the mean of the source
// area it covers; null when cairo cannot make the surface.
cairo_surface_t* AreaReduce(cairo_surface_t* source, int width, int height)
{
    cairo_surface_flush(source);
    const int inW = cairo_image_surface_get_width(source), inH = cairo_image_surface_get_height(source);
    const int inStride = cairo_image_surface_get_stride(source);
    const unsigned char* in = cairo_image_surface_get_data(source);
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(out) != CAIRO_STATUS_SUCCESS || !in) {
        cairo_surface_destroy(out);
        return nullptr;
    }
    const AreaTaps across = MakeAreaTaps(inW, width), down = MakeAreaTaps(inH, height);
    std::vector<float> row(size_t(width) * 4), sum(size_t(width) * 4);
    int rowIndex = -1;
    auto reduceRow = [&](int y) {
        const auto* pixels = reinterpret_cast<const uint32_t*>(in + ptrdiff_t(y) * inStride);
        for (int j = 0; j < width; ++j) {
            float c[4] = {0, 0, 0, 0};
            const float* w = &across.weight[across.offset[j]];
            for (int t = 0; t < across.count[j]; ++t) {
                const uint32_t p = pixels[across.first[j] + t];
                for (int ch = 0; ch < 4; ++ch)
                    c[ch] += w[t] * float((p >> (8 * ch)) & 0xFF);
            }
            std::copy(c, c + 4, &row[size_t(j) * 4]);
        }
        rowIndex = y;
    };
    unsigned char* data = cairo_image_surface_get_data(out);
    const int outStride = cairo_image_surface_get_stride(out);
    for (int i = 0; i < height; ++i) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        const float* w = &down.weight[down.offset[i]];
        for (int t = 0; t < down.count[i]; ++t) {
            if (rowIndex != down.first[i] + t)
                reduceRow(down.first[i] + t);
            for (size_t k = 0; k < sum.size(); ++k)
                sum[k] += w[t] * row[k];
        }
        auto* pixels = reinterpret_cast<uint32_t*>(data + ptrdiff_t(i) * outStride);
        for (int j = 0; j < width; ++j) {
            const float* c = &sum[size_t(j) * 4];
            const uint32_t alpha = uint32_t(std::clamp(std::lround(c[3]), 0L, 255L));
            uint32_t p = alpha << 24;
            // Premultiplied colour never exceeds its alpha.
            for (int ch = 0; ch < 3; ++ch)
                p |= uint32_t(std::clamp(std::lround(c[ch]), 0L, long(alpha))) << (8 * ch);
            pixels[j] = p;
        }
    }
    cairo_surface_mark_dirty(out);
    return out;
}

} // namespace

Graphics::Graphics(RasterTarget& target)
{
    if (!target.IsValid()) {
        status_ = Status::InvalidParameter;
        return;
    }
    surface_ = target.Surface();
    cr_ = cairo_create(surface_);
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr_);
        cr_ = nullptr;
        status_ = Status::OutOfMemory;
    }
}

Graphics::Graphics(const GeometryTarget&) {}

Graphics::~Graphics()
{
    if (clipMask_)
        cairo_surface_destroy(clipMask_);
    if (cr_)
        cairo_destroy(cr_);
}

void Graphics::SetWorldTransform(const Matrix& matrix)
{
    world_ = matrix;
    status_ = Status::Ok;
}

void Graphics::MultiplyWorldTransform(const Matrix& matrix, MatrixOrder order)
{
    world_.Multiply(matrix, order);
    status_ = Status::Ok;
}

void Graphics::ClipChanged(CombineMode mode)
{
    if (mode == CombineMode::Replace)
        clipReset_ = true;
    clipScansValid_ = false;
    status_ = Status::Ok;
}

void Graphics::SetClip(const Region& region, CombineMode mode)
{
    Region device = region;
    device.Transform(world_);
    if (mode == CombineMode::Intersect && clip_.Parts().size() + device.Parts().size() > kMaxClipParts) {
        // The scans as a path of rectangles: under the winding rule it holds the same pixels.
        Path scans(FillMode::Winding);
        for (const Rect& r : GetClipScans()) {
            scans.StartFigure();
            scans.AddLine(float(r.X), float(r.Y), float(r.X + r.Width), float(r.Y));
            scans.AddLine(float(r.X + r.Width), float(r.Y), float(r.X + r.Width), float(r.Y + r.Height));
            scans.AddLine(float(r.X + r.Width), float(r.Y + r.Height), float(r.X), float(r.Y + r.Height));
            scans.CloseFigure();
        }
        clip_ = Region(scans);
        clip_.Combine(device, CombineMode::Intersect);
        ClipChanged(CombineMode::Replace);
        return;
    }
    clip_.Combine(device, mode);
    ClipChanged(mode);
}

void Graphics::SetClip(const Path& path, CombineMode mode) { SetClip(Region(path), mode); }

const std::vector<Rect>& Graphics::GetClipScans()
{
    if (clipScansValid_)
        return clipScans_;
    constexpr size_t kMemoSize = 8;
    for (const ScansMemo& memo : scansMemo_) {
        if (memo.clip.SameGeometry(clip_)) {
            clipScans_ = memo.scans;
            clipScansValid_ = true;
            return clipScans_;
        }
    }
    clipScans_ = clip_.GetScans(Matrix());
    clipScansValid_ = true;
    if (scansMemo_.size() < kMemoSize)
        scansMemo_.push_back({clip_, clipScans_});
    else
        scansMemo_[scansMemoNext_++ % kMemoSize] = {clip_, clipScans_};
    return clipScans_;
}

void Graphics::SetClip(const RectF& rect, CombineMode mode) { SetClip(Region(rect), mode); }

void Graphics::ResetClip()
{
    clip_.MakeInfinite();
    ClipChanged(CombineMode::Replace);
}

Region Graphics::GetClip()
{
    Matrix inverse = world_;
    if (inverse.Invert() != Status::Ok) {
        status_ = Status::NotInvertible;
        return Region(RectF{});
    }
    Region world = clip_;
    world.Transform(inverse);
    status_ = Status::Ok;
    return world;
}

// Brings cairo's clip up to date; false when there is nothing to draw on.
bool Graphics::Prepare()
{
    if (!cr_)
        return false;
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
        // A cairo context stays in error once it fails; a fresh one lets the page go on.
        cairo_destroy(cr_);
        cr_ = cairo_create(surface_);
        clipReset_ = true;
        cairoClipKnown_ = false;
    }
    cairo_identity_matrix(cr_);
    cairo_new_path(cr_);
    if (clipReset_) {
        // A clip put back as it was (a restore after a save) is what cairo holds already:
        // setting it again would rasterise it again for every fill.
        if (!cairoClipKnown_ || !cairoClip_.SameGeometry(clip_)) {
            cairo_reset_clip(cr_);
            clipPartsApplied_ = 0;
        }
        clipReset_ = false;
    }
    if (clipPartsApplied_ < clip_.Parts().size()) {
        // The clip is a set of whole pixels, as the scans give it.
        cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
        for (size_t i = clipPartsApplied_; i < clip_.Parts().size(); ++i) {
            const Region::Part& part = clip_.Parts()[i];
            if (const RectF* r = std::get_if<RectF>(&part)) {
                cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
                detail::AppendRect(cr_, *r, Matrix());
            } else {
                const Path& p = std::get<Path>(part);
                cairo_set_fill_rule(cr_, p.GetFillMode() == FillMode::Winding ? CAIRO_FILL_RULE_WINDING
                                                                              : CAIRO_FILL_RULE_EVEN_ODD);
                detail::AppendPath(cr_, p, Matrix());
            }
            cairo_clip(cr_);
        }
        clipPartsApplied_ = clip_.Parts().size();
        cairoClip_ = clip_;
        cairoClipKnown_ = true;
    } else if (clipPartsApplied_ == 0 && clip_.Parts().empty()) {
        cairoClip_.MakeInfinite();
        cairoClipKnown_ = true;
    }
    cairo_set_antialias(cr_, antialias_ ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    return true;
}

// The clip's pixels over its box within the surface, made anew only when the clip differs from the
// one the mask was made for (a restore after a save puts the same clip back).
bool Graphics::MakeClipMask()
{
    if (clipMask_ && clipMaskOf_.SameGeometry(clip_))
        return true;
    if (clipMask_)
        cairo_surface_destroy(clipMask_);
    clipMask_ = nullptr;
    const int width = cairo_image_surface_get_width(surface_), height = cairo_image_surface_get_height(surface_);
    const RectF bounds = clip_.GetBounds();
    const double left = std::clamp(std::floor(double(bounds.X)), 0.0, double(width));
    const double top = std::clamp(std::floor(double(bounds.Y)), 0.0, double(height));
    const double right = std::clamp(std::ceil(double(bounds.X) + bounds.Width), left, double(width));
    const double bottom = std::clamp(std::ceil(double(bounds.Y) + bounds.Height), top, double(height));
    clipMaskBox_ = Rect{int(left), int(top), int(right - left), int(bottom - top)};
    clipMask_ = cairo_image_surface_create(CAIRO_FORMAT_A8, std::max(1, clipMaskBox_.Width),
                                           std::max(1, clipMaskBox_.Height));
    if (cairo_surface_status(clipMask_) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(clipMask_);
        clipMask_ = nullptr;
        return false;
    }
    cairo_t* cr = cairo_create(clipMask_);
    // Whole pixels, as cairo's own clip takes them in Prepare.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_translate(cr, -left, -top);
    for (const Region::Part& part : clip_.Parts()) {
        if (const RectF* r = std::get_if<RectF>(&part)) {
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            detail::AppendRect(cr, *r, Matrix());
        } else {
            const Path& p = std::get<Path>(part);
            cairo_set_fill_rule(cr, p.GetFillMode() == FillMode::Winding ? CAIRO_FILL_RULE_WINDING
                                                                         : CAIRO_FILL_RULE_EVEN_ODD);
            detail::AppendPath(cr, p, Matrix());
        }
        cairo_clip(cr);
    }
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(clipMask_);
    clipMaskOf_ = clip_;
    return true;
}

// Strokes or fills the path cairo holds, with the source and settings in force.
void Graphics::Paint(bool stroke)
{
    size_t points = 0;
    for (const Region::Part& part : clip_.Parts())
        if (const Path* p = std::get_if<Path>(&part))
            points += size_t(p->PointCount());
    if (points <= kMaskedClipPoints || !MakeClipMask()) {
        stroke ? cairo_stroke(cr_) : cairo_fill(cr_);
        return;
    }
    double x[4], y[4];
    if (stroke)
        cairo_stroke_extents(cr_, &x[0], &y[0], &x[3], &y[3]);
    else
        cairo_fill_extents(cr_, &x[0], &y[0], &x[3], &y[3]);
    x[1] = x[3], y[1] = y[0], x[2] = x[0], y[2] = y[3];
    for (int i = 0; i < 4; ++i)
        cairo_user_to_device(cr_, &x[i], &y[i]);
    // The paint's box in whole pixels, within the mask's.
    const double left = std::max(std::floor(*std::min_element(x, x + 4)) - 1, double(clipMaskBox_.X));
    const double top = std::max(std::floor(*std::min_element(y, y + 4)) - 1, double(clipMaskBox_.Y));
    const double right =
        std::min(std::ceil(*std::max_element(x, x + 4)) + 1, double(clipMaskBox_.X + clipMaskBox_.Width));
    const double bottom =
        std::min(std::ceil(*std::max_element(y, y + 4)) + 1, double(clipMaskBox_.Y + clipMaskBox_.Height));
    if (!(right > left && bottom > top)) {
        cairo_new_path(cr_);
        return;
    }
    cairo_path_t* path = cairo_copy_path(cr_);
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    cairo_new_path(cr_);
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_reset_clip(cr_);
    cairo_rectangle(cr_, left, top, right - left, bottom - top);
    cairo_clip(cr_);
    cairo_push_group(cr_);
    cairo_set_matrix(cr_, &m);
    cairo_append_path(cr_, path);
    cairo_path_destroy(path);
    stroke ? cairo_stroke(cr_) : cairo_fill(cr_);
    cairo_pop_group_to_source(cr_);
    cairo_identity_matrix(cr_);
    cairo_mask_surface(cr_, clipMask_, clipMaskBox_.X, clipMaskBox_.Y);
    cairo_restore(cr_);
}

void Graphics::DrawPath(const Pen& pen, const Path& path)
{
    status_ = Status::Ok;
    if (!Prepare() || path.PointCount() == 0)
        return;
    detail::AppendPath(cr_, path, world_);
    // The path is held in device space; the pen takes its shape from the matrix in force when
    // stroking, so a world pen under a squeezing transform strokes as the page expects.
    if (pen.width > 0) {
        if (!world_.IsInvertible()) {
            cairo_new_path(cr_);
            status_ = Status::NotInvertible;
            return;
        }
        cairo_matrix_t m = ToCairo(world_);
        cairo_set_matrix(cr_, &m);
        // A pen wider than the coordinate range only overflows the stroker.
        double scale = std::sqrt(std::abs(double(world_.M11()) * world_.M22() - double(world_.M12()) * world_.M21()));
        cairo_set_line_width(cr_, std::min(double(pen.width), 2 * kMaxCoordinate / scale));
    } else {
        cairo_set_line_width(cr_, 1.0);
    }
    cairo_set_line_cap(cr_, pen.cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                            : pen.cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                         : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr_, pen.join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                             : pen.join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                           : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr_, pen.miterLimit >= 1 ? pen.miterLimit : 1.0);
    // Lengths in the space the pen is measured in: device pixels for a one-pixel pen, else
    // the world.
    if (pen.dash == DashStyle::Dash) {
        const double unit = pen.width > 0 ? double(pen.width) : 1.0;
        const double dashes[2] = {pen.width > 0 ? 3 * unit : 18.0, pen.width > 0 ? unit : 6.0};
        cairo_set_dash(cr_, dashes, 2, 0);
    } else {
        cairo_set_dash(cr_, nullptr, 0, 0);
    }
    SetSource(cr_, pen.color);
    Paint(true);
    cairo_identity_matrix(cr_);
}

void Graphics::FillPath(uint32_t argb, const Path& path)
{
    status_ = Status::Ok;
    if (!Prepare() || path.PointCount() == 0)
        return;
    detail::AppendPath(cr_, path, world_);
    cairo_set_fill_rule(cr_, path.GetFillMode() == FillMode::Winding ? CAIRO_FILL_RULE_WINDING
                                                                     : CAIRO_FILL_RULE_EVEN_ODD);
    SetSource(cr_, argb);
    Paint(false);
}

void Graphics::DrawImage(const Bitmap& bitmap, const RectF& destination)
{
    DrawImage(bitmap, destination, {0, 0, float(bitmap.Width()), float(bitmap.Height())});
}

void Graphics::DrawImage(const Bitmap& bitmap, const RectF& dst, const RectF& src)
{
    status_ = Status::Ok;
    if (bitmap.IsEmpty() || !(src.Width > 0) || !(src.Height > 0) || dst.Width == 0 || dst.Height == 0 ||
        !std::isfinite(dst.Width) || !std::isfinite(dst.Height)) {
        status_ = Status::InvalidParameter;
        return;
    }
    if (!Prepare())
        return;
    if (!world_.IsInvertible()) {
        status_ = Status::NotInvertible;
        return;
    }
    cairo_surface_t* surface = bitmap.CairoSurface();
    if (!surface) {
        status_ = Status::OutOfMemory;
        return;
    }
    // World to bitmap pixels: the destination rectangle onto the source rectangle.
    cairo_matrix_t toSource;
    cairo_matrix_init(&toSource, src.Width / double(dst.Width), 0, 0, src.Height / double(dst.Height),
                      src.X - dst.X * (src.Width / double(dst.Width)), src.Y - dst.Y * (src.Height / double(dst.Height)));
    // A shrunk picture is first averaged over the area each device pixel covers: sampling it
    // would drop detail unevenly (moire on dithered or hatched pictures) and shift its
    // brightness, and cairo's own filter stops averaging at a sixteenth.
    cairo_surface_t* reduced = nullptr;
    if (interpolation_ == Interpolation::Smooth) {
        const double perX = dst.Width / double(src.Width), perY = dst.Height / double(src.Height);
        const double sx = std::hypot(world_.M11() * perX, world_.M12() * perX);
        const double sy = std::hypot(world_.M21() * perY, world_.M22() * perY);
        auto side = [](int pixels, double scale) {
            return std::isfinite(scale) && scale < 1.0 ? std::max(1, int(std::ceil(pixels * scale))) : pixels;
        };
        const int width = side(bitmap.Width(), sx), height = side(bitmap.Height(), sy);
        if (width < bitmap.Width() || height < bitmap.Height()) {
            reduced = AreaReduce(surface, width, height);
            if (reduced) {
                cairo_matrix_t toReduced;
                cairo_matrix_init_scale(&toReduced, double(width) / bitmap.Width(), double(height) / bitmap.Height());
                cairo_matrix_multiply(&toSource, &toSource, &toReduced);
                surface = reduced;
            }
        }
    }
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    if (reduced)
        cairo_surface_destroy(reduced); // the pattern holds it now
    cairo_pattern_set_matrix(pattern, &toSource);
    if (cairo_pattern_status(pattern) != CAIRO_STATUS_SUCCESS) {
        cairo_pattern_destroy(pattern);
        status_ = Status::InvalidParameter;
        return;
    }
    cairo_pattern_set_filter(pattern, interpolation_ == Interpolation::NearestNeighbor ? CAIRO_FILTER_NEAREST
                                                                                       : CAIRO_FILTER_GOOD);
    // Edge pixels repeat outward, so smoothing does not fade the picture's border into nothing;
    // the rectangle filled below cuts it to the destination.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    detail::AppendRect(cr_, dst, world_);
    cairo_matrix_t m = ToCairo(world_);
    cairo_set_matrix(cr_, &m);
    cairo_set_source(cr_, pattern);
    cairo_fill(cr_);
    cairo_identity_matrix(cr_);
    cairo_pattern_destroy(pattern);
}

} // namespace gp
