#include "htmlengine/reader/content/ImageRecord.h"
#include "htmlengine/reader/render/PageRenderer.h"
#include "htmlengine/reader/render/RenderGeometry.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace glean {

namespace {

// An image whose own soft mask lets what lies beneath show through.
bool HasSoftMask(const CImageRecord& image)
{
    const CPdfObject* mask = image.streamObject ? DictLookup(image.streamObject.get(), "SMask") : nullptr;
    return mask && !(mask->type == kPdfName && mask->text == "None");
}

// Multiplies each pixel's alpha by the soft mask's grey level at the same place (the mask
// stretched over the picture, as tideconvlib's pictures take it).
void ApplySoftMask(gp::Bitmap& bitmap, const CImageRecord& mask)
{
    const int w = bitmap.Width(), h = bitmap.Height();
    std::unique_ptr<gp::Bitmap> levels = CImageRecord::ToBitmapStretched(mask, 0, true, w, h);
    if (!levels || levels->Width() != w || levels->Height() != h)
        return;
    std::span<uint32_t> pixels = bitmap.MutablePixels();
    std::span<const uint32_t> grey = levels->Pixels();
    for (size_t i = 0; i < pixels.size() && i < grey.size(); ++i) {
        const uint32_t level = grey[i] & 0xFFu;
        uint32_t& pixel = pixels[i];
        pixel = (pixel & 0x00FFFFFFu) | ((pixel >> 24) * level / 255) << 24;
    }
}

} // namespace

void CPageRenderer::DrawImage(const CImageRecord& image, bool inlineImage)
{
    if (collectImages_ && page_)
        page_->imageCount = page_->imageCount < 0 ? 1 : page_->imageCount + 1;
    if (image.width == -1)
        return;
    if (page_) {
        ++page_->statistics.images;
        // The image fills the unit square of its space.
        gp::Path square;
        square.AddLine(0, 0, 1, 0);
        square.AddLine(1, 0, 1, 1);
        square.AddLine(1, 1, 0, 1);
        square.CloseFigure();
        square.Transform(graphics_->GetWorldTransform());
        CountClippedPaint(square.Bounds());
    }
    // Past the cache's end a bitmap is made for this one drawing.
    std::unique_ptr<gp::Bitmap> uncached;
    const size_t slot = bitmapCacheNext_;
    gp::Bitmap* bitmap = nullptr;
    if (slot < kBitmapSlots && slot < bitmapCache_.size() && bitmapCache_[slot]) {
        bitmap = bitmapCache_[slot].get();
    } else if (!geometryTarget_) {
        // A drawing without pixels never reads the samples: a later drawing in pixels makes them.
        std::unique_ptr<gp::Bitmap> made =
            CImageRecord::ToBitmap(nullptr, image, cachedMode_ != 0, ColorRefOfArgb(state_->fillColor), false);
        if (made && !image.imageMask)
            if (const CImageRecord* mask = source_.SoftMaskOf(image))
                ApplySoftMask(*made, *mask);
        // Image space runs y upward while the sample rows run top to bottom.
        if (made)
            made->FlipTopToBottom();
        if (slot < kBitmapSlots) {
            if (bitmapCache_.size() <= slot)
                bitmapCache_.resize(slot + 1);
            bitmapCache_[slot] = std::move(made);
            bitmap = bitmapCache_[slot].get();
        } else {
            uncached = std::move(made);
            bitmap = uncached.get();
        }
    }
    bool draw = true;
    // Placed on every pass of the first drawing, so a page turned upright places its pictures
    // where the turned page shows them.
    if (page_ && !page_->textBuilt) {
        const size_t before = pictures_.size();
        if (!PlacePicture(image)) {
            ++bitmapCacheNext_;
            return;
        }
        // On the first drawing an image XObject is drawn only when it became a picture.
        draw = inlineImage || pictures_.size() > before;
    }
    if (draw && !skipImages_ && bitmap) {
        // A translucent image is drawn as faint as its constant alpha says.
        std::unique_ptr<gp::Bitmap> faint;
        if (state_->fillAlpha < 1.0) {
            const auto scale = static_cast<uint32_t>(std::lround(std::clamp(state_->fillAlpha, 0.0, 1.0) * 256));
            std::vector<uint32_t> pixels(bitmap->Pixels().begin(), bitmap->Pixels().end());
            for (uint32_t& pixel : pixels)
                pixel = (pixel & 0x00FFFFFFu) | (((pixel >> 24) * scale) >> 8) << 24;
            faint = std::make_unique<gp::Bitmap>(bitmap->Width(), bitmap->Height(), std::move(pixels));
        }
        const gp::Bitmap& drawn = faint ? *faint : *bitmap;
        graphics_->DrawImage(drawn, gp::RectF{0, 0, 1, 1},
                             gp::RectF{0, 0, static_cast<float>(drawn.Width()), static_cast<float>(drawn.Height())});
    }
    ++bitmapCacheNext_;
}

// The image's box on the page and the part the clip leaves visible; a picture item when it is
// large enough. False when the clip leaves (almost) nothing of the image.
bool CPageRenderer::PlacePicture(const CImageRecord& image)
{
    const float* m = state_->ctm;
    const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5];
    double x, y, w, h;
    int32_t orientation;
    if (d == 0) {
        x = e + c, y = f + b, w = -c, h = -b, orientation = 2;
    } else if (d < 0) {
        x = e, y = f + d, w = a, h = -d, orientation = 1;
    } else {
        x = e, y = f, w = a, h = d, orientation = 3;
    }
    // The world transform maps the unit square onto the image: the clip's box is in fractions.
    const gp::RectF clip = graphics_->GetClip().GetBounds();
    if (clip.X > 0.99f || clip.Y > 0.99f)
        return false;
    // A clip that starts before the image ends where it ends, not its width further on.
    double cropLeft = std::max<double>(clip.X, 0);
    double cropWidth = std::min<double>(1.0, double(clip.X) + clip.Width) - cropLeft;
    const double t = std::max<double>(clip.Y, 0);
    double cropHeight = std::min<double>(1.0, double(clip.Y) + clip.Height) - t;
    // Counted from the top of the image, whose rows run downward.
    double cropTop = std::max(0.0, 1 - t - cropHeight);
    const double scale = drawingScale_ > 0 ? drawingScale_ : 1.0;
    x /= scale, y /= scale, w /= scale, h /= scale;
    const double fullW = w, fullH = h;
    x += w * cropLeft;
    w *= cropWidth;
    y += h * cropTop;
    h *= cropHeight;
    if (x < 0 && fullW != 0) {
        cropLeft += -x / fullW;
        cropWidth -= -x / fullW;
        w += x;
        x = 0;
    }
    // What sticks out above the page is cut from the image's top, what sticks out below from
    // its bottom.
    if (y < 0 && fullH != 0) {
        cropTop += -y / fullH;
        cropHeight -= -y / fullH;
        h += y;
        y = 0;
    }
    if (x + w > pageWidth_ && fullW != 0) {
        const double over = x + w - pageWidth_;
        cropWidth -= over / fullW;
        w = pageWidth_ - x;
    }
    if (y + h > pageHeight_ && fullH != 0) {
        const double over = y + h - pageHeight_;
        cropHeight -= over / fullH;
        h -= over;
    }
    if (static_cast<int64_t>(std::trunc(std::clamp(y + h, -1e18, 1e18))) == 0 && h < 0) {
        h = pageHeight_;
        y = 0;
    }
    const int32_t outlineId = AddClipOutline(x, y, w, h);
    const double ppp = pixelsPerPoint_;
    if (type3Depth_ > 0 || pageRecordNumber_ == lastPictureRecord_ || image.width <= 20 || image.height <= 20 ||
        !(ppp > 0) || !(std::fabs(w) / ppp > 20.0) || !(std::fabs(h) / ppp > 20.0))
        return true;
    PictureItem item;
    item.coversText = state_->FillIsOpaque() && !HasSoftMask(image);
    if (page_ && item.coversText)
        page_->lastPictureRecordOnPage = std::max(page_->lastPictureRecordOnPage, recordNumber_);
    item.x = ToFloat(x / ppp);
    item.y = ToFloat((y + h) / ppp);
    item.width = ToFloat(w / ppp);
    item.height = ToFloat(h / ppp);
    item.image = &image;
    item.color = image.imageMask ? state_->fillColor & 0x00FFFFFFu : state_->fillColor;
    item.orientation = orientation;
    item.recordNumber = recordNumber_;
    item.crop[0] = ToFloat(cropLeft);
    item.crop[1] = ToFloat(cropTop);
    item.crop[2] = ToFloat(cropWidth);
    item.crop[3] = ToFloat(cropHeight);
    item.outlineId = outlineId;
    pictures_.push_back(item);
    if (outlineId >= 0)
        AddClipRecords(outlineId, x, y, w, h);
    lastPictureRecord_ = pageRecordNumber_;
    return true;
}

// Under a clip of more than one scan rectangle, the rectangles that shape the image (x, y, w,
// h: its box in pixels at scale 1) become rings of outline vertices on the page; answers their
// outline id, -1 for a plain rectangular clip.
int32_t CPageRenderer::AddClipOutline(double x, double y, double w, double h)
{
    if (!page_)
        return -1;
    const std::vector<gp::Rect>& scans = graphics_->GetClipScans();
    if (scans.size() <= 1)
        return -1;
    const gp::Matrix& world = graphics_->GetWorldTransform();
    const double A = std::max(std::fabs(world.M11()), std::fabs(world.M22()));
    const double B = std::max(std::fabs(world.M12()), std::fabs(world.M21()));
    const bool slanted = std::min(A, B) > 0.03 * std::max(A, B);
    const double scale = drawingScale_ > 0 ? drawingScale_ : 1.0;
    std::vector<Contour> contours;
    const int32_t capacity = static_cast<int32_t>(scans.size());
    for (const gp::Rect& r : scans) {
        const bool touches = r.X <= (x + w) * scale && r.Y <= (y + h) * scale && r.X + r.Width >= x * scale &&
                             r.Y + r.Height >= y * scale;
        if (slanted || touches)
            BuildContours(contours, capacity, r.X, r.Y, r.Width, r.Height);
    }
    if (contours.empty())
        return -1;
    const int32_t id = page_->outline.empty() ? 0 : page_->outline.back().outlineId + 1;
    const double ppp = pixelsPerPoint_ > 0 ? pixelsPerPoint_ : 1.0;
    auto twips = [&](double device, double origin) {
        const double v = (device / scale - origin) / ppp * 20.0;
        return static_cast<int32_t>(std::lround(std::clamp(v, 0.0, 2e9)));
    };
    const int32_t boxW = twips(x * scale + w * scale, x), boxH = twips(y * scale + h * scale, y);
    for (size_t k = 0; k < contours.size(); ++k) {
        const Contour& contour = contours[k];
        const int32_t size = static_cast<int32_t>(contour.rects.size()) * 4 + 4;
        auto add = [&](int32_t vx, int32_t vy) {
            page_->outline.push_back({vx, vy, id, static_cast<int32_t>(k), size, recordNumber_});
        };
        struct Corner {
            int32_t x, y;
        };
        auto first = [&](const ContourRect& r) { return Corner{twips(r.x, x), twips(r.y, y)}; };
        auto opposite = [&](const ContourRect& r) { return Corner{twips(r.x + r.w, x), twips(r.y + r.h, y)}; };
        // The corners nearest to the box's top-left and bottom-right corners.
        auto distance = [](const Corner& c, double tx, double ty) {
            return (c.x - tx) * (c.x - tx) + (c.y - ty) * (c.y - ty);
        };
        size_t nearTopLeft = 0, nearBottomRight = 0; // rectangle index x 2 + (0 first, 1 opposite)
        for (size_t i = 0; i < contour.rects.size() * 2; ++i) {
            const ContourRect& r = contour.rects[i / 2];
            const Corner c = i % 2 ? opposite(r) : first(r);
            const ContourRect& tl = contour.rects[nearTopLeft / 2];
            const ContourRect& br = contour.rects[nearBottomRight / 2];
            if (distance(c, 0, 0) < distance(nearTopLeft % 2 ? opposite(tl) : first(tl), 0, 0))
                nearTopLeft = i;
            if (distance(c, boxW, boxH) < distance(nearBottomRight % 2 ? opposite(br) : first(br), boxW, boxH))
                nearBottomRight = i;
        }
        auto corner = [&](size_t index, const Corner& c) {
            add(c.x, c.y);
            if (index == nearTopLeft) {
                add(0, 0);
                add(c.x, c.y);
            }
            if (index == nearBottomRight) {
                add(boxW, boxH);
                add(c.x, c.y);
            }
        };
        add(boxW, boxH);
        for (size_t i = 0; i < contour.rects.size(); ++i) {
            const ContourRect& r = contour.rects[i];
            corner(i * 2, first(r));
            if (contour.side == 0)
                add(twips(r.x, x), twips(r.y + r.h, y));
            else
                add(twips(r.x + r.w, x), twips(r.y, y));
        }
        for (size_t i = contour.rects.size(); i-- > 0;) {
            const ContourRect& r = contour.rects[i];
            corner(i * 2 + 1, opposite(r));
            if (contour.side == 0)
                add(twips(r.x + r.w, x), twips(r.y, y));
            else
                add(twips(r.x, x), twips(r.y + r.h, y));
        }
    }
    return id;
}

} // namespace glean

namespace glean {

// The clip's outline relative to the image box (x, y, w, h: pixels at scale 1) as clip-path
// records of `group`: from the clip's last path that is not an upright rectangle, or, when the
// clip has none (a clip of many parts is kept as its scans), from the scan outline of the group.
void CPageRenderer::AddClipRecords(int32_t group, double x, double y, double w, double h)
{
    if (!page_)
        return;
    const double scale = drawingScale_ > 0 ? drawingScale_ : 1.0;
    const double ppp = pixelsPerPoint_ > 0 ? pixelsPerPoint_ : 1.0;
    const int32_t boxW = static_cast<int32_t>(std::lround(std::clamp(std::fabs(w) / ppp * 20.0, 0.0, 2e9)));
    const int32_t boxH = static_cast<int32_t>(std::lround(std::clamp(std::fabs(h) / ppp * 20.0, 0.0, 2e9)));
    auto relative = [&](double device, double origin, int32_t limit) {
        const double v = (device / scale - origin) / ppp * 20.0;
        return static_cast<int32_t>(std::lround(std::clamp(v, 0.0, double(limit))));
    };
    std::vector<std::vector<std::pair<int32_t, int32_t>>> subpaths;
    const auto& parts = graphics_->DeviceClip().Parts();
    for (auto part = parts.rbegin(); part != parts.rend() && subpaths.empty(); ++part) {
        const gp::Path* path = std::get_if<gp::Path>(&*part);
        if (!path)
            continue;
        gp::Path flat = *path;
        flat.Flatten(nullptr, 0.25f);
        const gp::RectF box = flat.Bounds();
        bool upright = true;
        for (const gp::PointF& p : flat.Points())
            upright = upright && (std::fabs(p.X - box.X) < 0.01f || std::fabs(p.X - box.X - box.Width) < 0.01f) &&
                      (std::fabs(p.Y - box.Y) < 0.01f || std::fabs(p.Y - box.Y - box.Height) < 0.01f);
        if (upright && flat.PointCount() <= 5)
            continue;
        const auto points = flat.Points();
        const auto types = flat.Types();
        for (size_t i = 0; i < points.size(); ++i) {
            if ((types[i] & gp::PointType::kMask) == gp::PointType::kStart || subpaths.empty())
                subpaths.emplace_back();
            const std::pair<int32_t, int32_t> v{relative(points[i].X, x, boxW), relative(points[i].Y, y, boxH)};
            if (subpaths.back().empty() || subpaths.back().back() != v)
                subpaths.back().push_back(v);
        }
        std::erase_if(subpaths, [](const auto& s) { return s.size() < 3; });
    }
    if (subpaths.empty()) {
        int32_t contour = -1;
        for (const OutlineVertex& v : page_->outline) {
            if (v.outlineId != group)
                continue;
            if (v.contourIndex != contour || subpaths.empty()) {
                contour = v.contourIndex;
                subpaths.emplace_back();
            }
            subpaths.back().emplace_back(v.x, v.y);
        }
    }
    int32_t number = 0;
    for (const auto& subpath : subpaths) {
        const int32_t n = static_cast<int32_t>(subpath.size());
        page_->clipPaths.push_back({boxW, boxH, group, number, n});
        for (const auto& [vx, vy] : subpath)
            page_->clipPaths.push_back({vx, vy, group, number, n});
        ++number;
    }
}

} // namespace glean
