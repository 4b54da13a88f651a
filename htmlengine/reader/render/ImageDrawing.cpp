#include "htmlengine/reader/content/ImageRecord.h"
#include "htmlengine/reader/render/PageRenderer.h"
#include "htmlengine/reader/render/RenderGeometry.h"

#include <algorithm>
#include <cmath>

namespace glean {

namespace {

// 0x00BBGGRR of an ARGB colour.
uint32_t ColorRefOf(uint32_t argb)
{
    return (argb >> 16 & 0xFFu) | (argb & 0xFF00u) | (argb & 0xFFu) << 16;
}

} // namespace

void CPageRenderer::DrawImage(const CImageRecord& image, bool inlineImage)
{
    if (collectImages_ && page_)
        page_->imageCount = page_->imageCount < 0 ? 1 : page_->imageCount + 1;
    if (image.width == -1)
        return;
    // Past the cache's end a bitmap is made for this one drawing.
    std::unique_ptr<gp::Bitmap> uncached;
    const size_t slot = bitmapCacheNext_;
    gp::Bitmap* bitmap = nullptr;
    bool fresh = false;
    if (slot < kBitmapSlots && slot < bitmapCache_.size() && bitmapCache_[slot]) {
        bitmap = bitmapCache_[slot].get();
    } else {
        std::unique_ptr<gp::Bitmap> made =
            CImageRecord::ToBitmap(nullptr, image, cachedMode_ != 0, ColorRefOf(state_->fillColor), false);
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
        fresh = true;
    }
    bool draw = true;
    if (fresh && page_ && !page_->textBuilt) {
        const size_t before = pictures_.size();
        if (!PlacePicture(image)) {
            ++bitmapCacheNext_;
            return;
        }
        // On the first drawing an image XObject is drawn only when it became a picture.
        draw = inlineImage || pictures_.size() > before;
    }
    if (draw && !skipImages_ && bitmap)
        graphics_->DrawImage(*bitmap, gp::RectF{0, 0, 1, 1},
                             gp::RectF{0, 0, static_cast<float>(bitmap->Width()), static_cast<float>(bitmap->Height())});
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
    double cropLeft = std::max<double>(clip.X, 0);
    double cropWidth = std::min<double>(1 - cropLeft, clip.Width);
    const double t = std::max<double>(clip.Y, 0);
    double cropHeight = std::min<double>(1 - t, clip.Height);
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
    const double ppp = pixelsPerPoint_;
    if (type3Depth_ > 0 || recordNumber_ == lastPictureRecord_ || image.width <= 20 || image.height <= 20 ||
        !(ppp > 0) || !(std::fabs(w) / ppp > 20.0) || !(std::fabs(h) / ppp > 20.0))
        return true;
    if (page_)
        page_->lastPictureRecordOnPage = std::max(page_->lastPictureRecordOnPage, recordNumber_);
    PictureItem item;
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
    item.outlineId = -1;
    pictures_.push_back(item);
    lastPictureRecord_ = recordNumber_;
    return true;
}

} // namespace glean
