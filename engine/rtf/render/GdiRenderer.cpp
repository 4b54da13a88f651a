/*
 * Draws a tree of page objects (lines, curves, fills, text and pictures) into a pixel raster and
 * encodes the result as picture bytes. RenderPicture settles scale and size, DrawObjectList wraps
 * them in a Context, and Draw walks the tree and hands an object to the stroke, fill, text or
 * image routine. Page y rises while raster rows run down; X and Y do that conversion for path
 * geometry. Images are placed by PlaceImage and drawn by BlitImage in bands of rows, so a large
 * image is not expanded at once. EncodeWholeImage bypasses the raster for a lone unscaled image
 * and must agree with the drawing route. The font cache and the list of pending clips are the
 * renderer's own state.
 */
#include "engine/rtf/render/GdiRenderer.h"

#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "platform/gp/PictureEncoding.h"
#include "platform/text/RtfUnits.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

namespace {

// Tested in segmentStyle. An object carrying it is a container: its members are drawn and it
// paints nothing itself.
constexpr int kGroup = 0x80000;
constexpr int kFillFlags = CEDOCPath::kFillNonZero | CEDOCPath::kFillEvenOdd;
// Tested in paintFlags, and by Draw only after the stroke, clip, fill and text flags.
constexpr int kImageFlag = 0x2000;
// Past this many pixels a picture shrinks whatever its images: beyond it one picture alone
// would hold more memory than a page's worth of pictures should.
constexpr int64_t kHardPixelLimit = 16000000;
// Pixels of one image band handed to the drawing layer at a time.
constexpr int64_t kBandPixels = 3000000;

// Adds a half before truncating, so 2.4 becomes 2 and 2.5 becomes 3.
int Nearest(double v) { return platform::TruncToInt32(v + 0.5); }
int Trunc(double v) { return platform::TruncToInt32(v); }

// 0x00BBGGRR as the raster's 0x00RRGGBB.
uint32_t RasterRgb(uint32_t colour)
{
    // Swaps the first and third bytes and drops the top one: 0x112233 becomes 0x332211. Applying
    // it twice gives the colour back.
    return (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}

template <class F>
void ForEachMember(const CEDOCPath& path, F&& f)
{
    // A path without a sub-list has no members, which is different from ForEachSegment, where such
    // a path stands for itself.
    if (!path.subPaths)
        return;
    // GetNextValue moves the position on as it returns the entry, so entries that are not paths
    // are passed over without stalling the loop.
    for (ListPosition p = path.subPaths->GetHeadPosition(); p;)
        if (auto* member = dynamic_cast<const CEDOCPath*>(path.subPaths->GetNextValue(p)))
            f(*member);
}

// The segments of a path: its sub-list, or the path itself.
template <class F>
void ForEachSegment(const CEDOCPath& path, F&& f)
{
    if (path.subPaths)
        ForEachMember(path, f);
    else
        f(path);
}

// Gives the pixel count of the largest single image in the tree, not the sum. RenderPicture takes
// it off its pixel budget. The product is formed in 64 bits, and a negative width or height counts
// as zero.
int64_t LargestImagePixels(const CEDOCPath& object, int depth = 0)
{
    int64_t largest = 0;
    if (object.linkedImage)
        largest = int64_t(std::max(object.linkedImage->width, 0)) * std::max(object.linkedImage->height, 0);
    // Stops a very deep tree from exhausting the stack; an object at depth 64 is still measured
    // itself, but its members are not.
    if (depth < 64)
        ForEachMember(object, [&](const CEDOCPath& m) { largest = std::max(largest, LargestImagePixels(m, depth + 1)); });
    return largest;
}

// Rows an image not yet holding its pixels makes for the band alone, as words, or else written
// as R, G, B into the band's own words and widened in place from the end; false when the
// source can do neither.
bool ConvertedRows(const CEDOCImage& image, int firstRow, int rows, std::vector<uint32_t>& pixels)
{
    // The caller must already have sized the buffer to width times rows, as both conversions write
    // straight into it.
    if (image.colorModel != 1 || pixels.empty())
        return false;
    auto* bytes = reinterpret_cast<uint8_t*>(pixels.data());
    try {
        if (image.MakeWordRows(firstRow, rows, pixels.data()))
            return true;
        if (!image.MakeRows(firstRow, rows, bytes))
            return false;
    } catch (...) {
        // A conversion that throws yields a white band and still reports success, so the caller
        // neither tries the raw samples nor abandons the picture.
        std::fill(pixels.begin(), pixels.end(), 0xFFFFFFFFu);
        return true;
    }
    // Pixel i is read from byte 3i and written at byte 4i, so working from the end never
    // overwrites samples still to be read. Pixel 2 comes from bytes 6 to 8 and goes to bytes 8 to
    // 11, leaving pixel 1 in bytes 3 to 5 untouched.
    for (size_t i = pixels.size(); i-- > 0;) {
        const uint8_t* s = bytes + 3 * i;
        pixels[i] = 0xFF000000u | uint32_t(s[0]) << 16 | uint32_t(s[1]) << 8 | s[2];
    }
    return true;
}

// Image rows as opaque pixels: RGB as it is, four bytes with black first, or grey; a pixel the
// data does not reach stays white.
gp::Bitmap ImageRows(const CEDOCImage& image, int firstRow, int rows, std::vector<uint32_t> pixels)
{
    const int w = image.width;
    // Samples are decoded before the band is made: their packed data is gone by then.
    try {
        // Asks for zero rows, so nothing is written through the null pointer. A failure here is
        // ignored because the steps below have their own fallback to white.
        image.MakeRows(firstRow, 0, nullptr);
    } catch (...) {
    }
    // The vector may arrive with the previous band's pixels in it; resizing keeps them, which is
    // why the raw sample route fills it with white first.
    pixels.resize(size_t(w) * rows);
    // Every pixel made here is opaque.
    auto opaque = [](gp::Bitmap band) {
        band.MarkOpaque();
        return band;
    };
    if (ConvertedRows(image, firstRow, rows, pixels))
        return opaque(gp::Bitmap(w, rows, std::move(pixels)));
    std::fill(pixels.begin(), pixels.end(), 0xFFFFFFFFu);
    int size = 0;
    const uint8_t* data = image.bitsPerComponent == 8 ? image.GetData(&size) : nullptr;
    // Bytes per pixel for the raw samples. Any other colour model gives 0, and the band stays
    // white.
    const int components = image.colorModel == 1 ? 3 : image.colorModel == 2 ? 4 : image.colorModel == 0 ? 1 : 0;
    if (data && components > 0 && size > 0) {
        // Rows are taken as packed with no padding between them. The offsets are 64-bit because
        // row number times row length can pass the int range.
        const int64_t rowBytes = int64_t(w) * components;
        for (int r = 0; r < rows; ++r) {
            const int64_t start = (int64_t(firstRow) + r) * rowBytes;
            if (start >= size)
                break;
            // Counts whole pixels left in a truncated row: with 10 bytes remaining and 3
            // components, 3 pixels are read and the odd byte is left alone.
            const int have = int(std::min<int64_t>(w, (size - start) / components));
            const uint8_t* s = data + start;
            uint32_t* out = pixels.data() + size_t(r) * w;
            for (int x = 0; x < have; ++x, s += components) {
                uint32_t red, green, blue;
                if (components == 3) {
                    red = s[0], green = s[1], blue = s[2];
                } else if (components == 4) {
                    // Black is s[0] and the other inks follow in reverse, so s[3] darkens red,
                    // s[2] green and s[1] blue. CmykToRgb expects black last, so the two loops are
                    // not interchangeable. Ink sums above 255 are cut there, giving 0.
                    red = 255 - std::min(255, s[0] + s[3]);
                    green = 255 - std::min(255, s[0] + s[2]);
                    blue = 255 - std::min(255, s[0] + s[1]);
                } else {
                    red = green = blue = s[0];
                }
                out[x] = 0xFF000000u | red << 16 | green << 8 | blue;
            }
        }
    }
    return opaque(gp::Bitmap(w, rows, std::move(pixels)));
}

// Narrows a face name for the font request. Characters outside ASCII become question marks, text
// past 31 characters is cut, and a null string gives an empty name.
std::string EightBit(const CEDOCString& text)
{
    std::string out;
    if (const char16_t* p = text.GetData())
        for (; *p && out.size() < 31; ++p)
            out += *p < 0x80 ? char(*p) : '?';
    return out;
}

// Where BlitImage puts an image's pixels (its matrix scaled to the raster, moved so that the
// whole image lands inside) and how many rows each of its bands holds.
struct ImagePlacement {
    double m11, m12, m21, m22, dx, dy;
    int rows;
};

// Needs an image with positive width and height, since it divides by both. BlitImage and
// EncodeWholeImage share it, so a change here affects drawing and the shortcut test alike.
ImagePlacement PlaceImage(const CEDOCImage& image, const CEDOCRect& rect, const CEDOCRect& area, float sx, float sy)
{
    const int w = image.width, h = image.height;
    const double* t = image.matrix;
    ImagePlacement p;
    // Maps image pixels to raster pixels. The matrix is per whole image, hence the division by
    // width and height; the two cross terms change sign because raster rows run downwards.
    p.m11 = sx * t[0] / w, p.m12 = -(sy * t[1] / w), p.m21 = -(sx * t[2] / h), p.m22 = sy * t[3] / h;
    // The x of the image's four corners, in the order origin, bottom left, top right, bottom
    // right; ys uses the same order.
    const double xs[] = {t[4], t[4] + h * p.m21, t[4] + w * p.m11, t[4] + w * p.m11 + h * p.m21};
    const double ys[] = {t[5], t[5] + h * p.m22, t[5] + w * p.m12, t[5] + w * p.m12 + h * p.m22};
    // A turned or mirrored image has corners left of or above its origin. Subtracting the negative
    // minimum shifts it back: with t[4] zero, t[2] 50 and sx 2, a corner falls at -100 and dx
    // grows by 100.
    const double minX = std::min(0.0, *std::min_element(xs, xs + 4));
    const double minY = std::min(0.0, *std::min_element(ys, ys + 4));
    p.dx = Trunc((rect.left - area.left) * sx) - minX;
    p.dy = Trunc((area.top - std::max(rect.top, rect.bottom)) * sy) - minY;
    const int bw = Trunc(*std::max_element(xs, xs + 4) - *std::min_element(xs, xs + 4));
    // How far a single image row climbs or falls across its width when the image is turned; it is
    // taken off the height here and off the band's rows below.
    const int skew = Trunc(std::fabs(ys[2] - ys[0]));
    const int bh = Trunc(*std::max_element(ys, ys + 4) - *std::min_element(ys, ys + 4)) - skew;
    int rows = h;
    // Turns the pixel budget into image rows. With bw 999 the budget covers 3000 raster rows; an
    // image drawn at half height gets 6000 of its own rows for that. If it is 2000 pixels wide,
    // the cap below then brings this down to 1500.
    if (double(bh) / h > 0)
        rows = Trunc(double(kBandPixels / (int64_t(bw) + 1)) / (double(bh) / h)) - skew;
    // Each band's pixels are made for it alone; a band is held to a few million of them.
    p.rows = int(std::clamp<int64_t>(rows, 1, std::max<int64_t>(1, kBandPixels / w)));
    return p;
}

} // namespace

// Expects four bytes per pixel with black last, so data must hold 4 * pixels bytes. Black is added
// to each ink and the sum capped: ink 200 with black 100 gives 0, not a wrapped value.
std::vector<uint8_t> CmykToRgb(const uint8_t* data, size_t pixels)
{
    std::vector<uint8_t> out(pixels * 3);
    for (size_t i = 0; i < pixels; ++i, data += 4) {
        out[3 * i] = uint8_t(255 - std::min(255, data[0] + data[3]));
        out[3 * i + 1] = uint8_t(255 - std::min(255, data[0] + data[2]));
        out[3 * i + 2] = uint8_t(255 - std::min(255, data[0] + data[1]));
    }
    return out;
}

// Repeats each grey byte three times; data must hold one byte per pixel.
std::vector<uint8_t> GrayToRgb(const uint8_t* data, size_t pixels)
{
    std::vector<uint8_t> out(pixels * 3);
    for (size_t i = 0; i < pixels; ++i)
        out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = data[i];
    return out;
}

// Tells how far glyphs reach beyond the phrase's rectangle on its four sides once turned. At 0
// degrees the font's ascent goes above and its descent below; at 90 the ascent goes right and the
// descent left; at 180 the first two trade places. The branches on the signs of c and s keep the
// results from going negative when both extents are positive. Without a font they are zero.
TextExtents GetRotatedTextExtents(const CEDOCPhrase& phrase)
{
    TextExtents e;
    const double theta = phrase.angle * 3.1415926535 / 180;
    const float c = float(std::cos(theta)), s = float(std::sin(theta));
    const float a = phrase.font ? phrase.font->extentAbove : 0;
    const float d = phrase.font ? phrase.font->extentBelow : 0;
    if (c > 0)
        e.above = c * a, e.below = c * d;
    else
        e.above = -c * d, e.below = -c * a;
    if (s > 0)
        e.right = s * a, e.left = s * d;
    else
        e.right = -s * d, e.left = -s * a;
    return e;
}

// Grows bounds so that text in the tree is not cut off; bounds never shrinks. Top is the larger y
// here and bottom the smaller.
void ExtendBoundsForText(CEDOCRect& bounds, const CEDOCPath& object)
{
    ForEachMember(object, [&](const CEDOCPath& m) { ExtendBoundsForText(bounds, m); });
    if (!object.linkedText)
        return;
    const CEDOCPhrase& phrase = *object.linkedText;
    const TextExtents e = GetRotatedTextExtents(phrase);
    // Half the text size is added as a margin, but only on sides the glyphs reach. Upright text of
    // size 12 with an ascent of 9 raises the top by 15 and leaves left and right alone.
    const float m = phrase.size * 0.5f;
    if (e.left > 0)
        bounds.left = std::min(bounds.left, phrase.left - e.left - m);
    if (e.right > 0)
        bounds.right = std::max(bounds.right, phrase.right + e.right + m);
    if (e.above > 0)
        bounds.top = std::max(bounds.top, phrase.top + e.above + m);
    if (e.below > 0)
        bounds.bottom = std::min(bounds.bottom, phrase.bottom - e.below - m);
}

// Returns a picture with a null raster when no raster could be made, so callers must test for that
// before using it.
RenderedPicture GdiRenderer::RenderPicture(const CEDOCPath& object, int quality, float scale, PictureFileKind kind,
                                           bool imagesOnly)
{
    RenderedPicture picture;
    // JPEG quality also sets resolution: quality 50 multiplies the scale by 1.5, and quality 0 or
    // less counts as 1.
    if (kind == PictureFileKind::Jpeg)
        scale *= float(std::max(quality, 1)) * 3 / 100;
    // Written as a negated comparison so that NaN also falls back to 1.
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1;

    // Images covering half the picture at one resolution set the picture's own.
    double imageArea = 0;
    bool mixed = false;
    float nx = 0, ny = 0;
    // Looks at direct members only; images nested deeper do not influence the scale, though
    // LargestImagePixels does count them.
    ForEachMember(object, [&](const CEDOCPath& m) {
        const CEDOCImage* image = m.linkedImage;
        if (mixed || !image)
            return;
        const double* t = image->matrix;
        const float rw = std::fabs(m.Width()), rh = std::fabs(m.Height());
        float x = 0, y = 0;
        // The image lies upright, so its pixels are divided by the object's own sides: 600 pixels
        // across 200 page units give 3 pixels per unit.
        if (std::fabs(t[1]) < 1e-6 && std::fabs(t[2]) < 1e-6) {
            x = image->width / rw, y = image->height / rh;
        } else if (std::fabs(t[0]) < 1e-6 && std::fabs(t[3]) < 1e-6) {
            // The image is turned by a quarter, so its width runs along the object's height.
            x = image->width / rh, y = image->height / rw;
        } else {
            const double xs[] = {t[4], t[4] + t[0], t[4] - t[2]}, ys[] = {t[5], t[5] + t[3], t[5] - t[1]};
            x = float((*std::max_element(xs, xs + 3) - *std::min_element(xs, xs + 3)) / rw);
            y = float((*std::max_element(ys, ys + 3) - *std::min_element(ys, ys + 3)) / rh);
        }
        // An area of zero means no image has been counted yet, so this one sets the resolution.
        // Later images must match it exactly; one that differs sets mixed and the search is over.
        if (imageArea == 0)
            nx = x, ny = y;
        else if (x != nx || y != ny)
            mixed = true;
        if (!mixed)
            imageArea += double(rw) * rh;
    });
    CEDOCRect area = object;
    area.Normalize();
    float sx = scale, sy = scale;
    // A 200 by 100 page area needs images covering at least 10000 square units. The finite test
    // catches objects with a zero side, where the division above gave infinity.
    if (!mixed && imageArea > 0 && double(area.Width()) * area.Height() * 0.5 <= imageArea && std::isfinite(nx) &&
        std::isfinite(ny) && nx > 0 && ny > 0)
        sx = nx, sy = ny;

    int w = 1, h = 1;
    // Must run again after each change of sx or sy, since the loops below test w and h. Both stay
    // at least 1, so a thin picture still has a raster.
    auto size = [&] {
        w = std::max(1, Nearest(area.Width() * sx));
        h = std::max(1, Nearest(area.Height() * sy));
    };
    size();
    const int64_t largest = LargestImagePixels(object);
    // The largest image's pixels are charged against the same budget as the raster. This loop
    // gives up once either scale reaches 1, and an image that uses up the whole budget skips it;
    // the hard limit then applies alone.
    if (largest < kPicturePixelBudget)
        while (int64_t(w) * h > kPicturePixelBudget - largest && sx > 1 && sy > 1)
            sx *= 0.95f, sy *= 0.95f, size();
    // Each step leaves about 90 percent of the pixels, and no lower bound on the scale applies
    // here. A 5000 by 5000 picture takes five steps to reach about 3869 by 3869.
    while (int64_t(w) * h > kHardPixelLimit)
        sx *= 0.95f, sy *= 0.95f, size();

    auto raster = std::make_unique<gp::RasterTarget>(w, h);
    // When the raster cannot be created, tries again 5 percent smaller per side until it succeeds
    // or a scale is down to 1.
    while (!raster->IsValid() && sx > 1 && sy > 1) {
        sx *= 0.95f, sy *= 0.95f, size();
        raster = std::make_unique<gp::RasterTarget>(w, h);
    }
    if (!raster->IsValid())
        return picture;

    uint32_t background = object.color == kNoColor ? 0xFFFFFF : object.color & 0xFFFFFF;
    // For a white page this gives black, against which DrawImage paints images as solid white
    // shapes.
    if (imagesOnly)
        background = 0xFFFFFF - background > background ? 0xFFFFFF - background : 0;
    raster->Clear(RasterRgb(background));
    DrawObjectList(object, *raster, area, sx, sy, imagesOnly);
    picture.raster = std::move(raster);
    picture.area = area;
    // These are the scales after any shrinking, which can differ from the one asked for; mapping
    // page positions onto the raster needs these.
    picture.sx = sx;
    picture.sy = sy;
    return picture;
}

std::vector<uint8_t> GdiRenderer::RenderToPicture(const CEDOCPath& object, int quality, float scale,
                                                  PictureFileKind kind, bool imagesOnly)
{
    RenderedPicture picture = RenderPicture(object, quality, scale, kind, imagesOnly);
    // An empty result stands for a picture that could not be rendered.
    if (!picture.raster)
        return {};
    // Quality plays no part in BMP encoding. Kinds other than Bmp are encoded as JPEG.
    if (kind == PictureFileKind::Bmp)
        return gp::EncodeBitmapAsBmp(*picture.raster);
    return gp::EncodeBitmapImage(*picture.raster, quality, gp::PictureKind::Jpeg);
}

int GdiRenderer::X(const Context& c, float x) const { return Nearest((x - c.area.left) * c.sx); }
// Counts up from the bottom edge: with height 100 and sy 2, a point 10 units above the bottom
// lands on row 80. The bottom edge itself maps to row 100, one past the last row, which StrokePath
// corrects for.
int GdiRenderer::Y(const Context& c, float y) const { return c.height - Nearest((y - c.area.bottom) * c.sy); }

void GdiRenderer::DrawObjectList(const CEDOCPath& object, gp::RasterTarget& target, const CEDOCRect& area, float sx,
                                 float sy, bool imagesOnly)
{
    DeviceContext dc(target);
    Context c;
    c.dc = &dc;
    c.raster = &target;
    c.area = area;
    c.sx = sx;
    c.sy = sy;
    // Same formula as in RenderPicture and EncodeWholeImage. The three must stay equal, or Y would
    // place things against a height the raster does not have.
    c.width = std::max(1, Nearest(area.Width() * sx));
    c.height = std::max(1, Nearest(area.Height() * sy));
    c.imagesOnly = imagesOnly;
    Draw(c, object, 0);
    // A clip at the end of the list has no object after it to clear it; without this its pointer
    // would stay in the renderer after the call.
    clips_.clear();
}

// Picks one way of painting per object. The flags are tested in a fixed order and the first match
// wins, so an object flagged for both stroke and fill is stroked and not filled. In imagesOnly
// mode strokes, fills and text are skipped but still end a pending clip.
void GdiRenderer::Draw(const Context& c, const CEDOCPath& object, int depth)
{
    if (object.segmentStyle & kGroup) {
        // Members past 64 levels of nesting are dropped, which bounds the recursion.
        if (depth < 64)
            ForEachMember(object, [&](const CEDOCPath& m) { Draw(c, m, depth + 1); });
        return;
    }
    const int flags = object.paintFlags;
    if (flags & CEDOCPath::kStroke) {
        if (!c.imagesOnly) {
            SetObjectClip(c, object.clipPath);
            StrokePath(c, object);
        }
    } else if (flags & (CEDOCPath::kClipNonZero | CEDOCPath::kClipEvenOdd)) {
        // Returns before the reset at the end, since that would discard the clip just remembered.
        clips_.push_back(&object);
        return;
    } else if (flags & kFillFlags) {
        if (!c.imagesOnly) {
            SetObjectClip(c, object.clipPath);
            FillPath(c, object);
        }
    } else if (flags & CEDOCPath::kCarriesText) {
        if (!c.imagesOnly && object.linkedText) {
            SetObjectClip(c, object.clipPath);
            DrawPhrase(c, *object.linkedText);
        }
    } else if (flags & kImageFlag) {
        if (object.linkedImage) {
            // Images carry their clip themselves, so the object's own clipPath is not consulted.
            SetObjectClip(c, object.linkedImage->clipPath);
            DrawImage(c, *object.linkedImage, object);
        }
    } else {
        return;
    }
    // A clip met in the list belongs to the object after it and ends with it.
    clips_.clear();
    c.dc->ResetClip();
}

// The first clip member replaces whatever region was set and later ones narrow it, so the result
// is their common area. A null clip, or one without members, leaves the current region unchanged.
void GdiRenderer::SetObjectClip(const Context& c, const CEDOCPath* ownClip)
{
    if (!ownClip)
        return;
    bool first = true;
    ForEachMember(*ownClip, [&](const CEDOCPath& clip) {
        SelectPathClip(c, clip, first);
        first = false;
    });
}

// Adds a path's segments to the path being recorded, so it must run between BeginPath and EndPath.
void GdiRenderer::AddSegments(const Context& c, const CEDOCPath& path)
{
    DeviceContext& dc = *c.dc;
    bool first = true;
    DevicePoint last;
    auto moveIfApart = [&](DevicePoint start) {
        // Compares in device pixels, so segments that meet after rounding continue one figure. A
        // needless move would split an outline into separate figures that are filled and closed on
        // their own.
        if (first || start.x != last.x || start.y != last.y)
            dc.MoveTo(start);
        first = false;
    };
    ForEachSegment(path, [&](const CEDOCPath& s) {
        if (s.segmentStyle & CEDOCPath::kLine) {
            moveIfApart({X(c, s.x1), Y(c, s.y1)});
            last = {X(c, s.x2), Y(c, s.y2)};
            dc.LineTo(last);
        } else if (s.segmentStyle & CEDOCPath::kCurve) {
            moveIfApart({X(c, s.x1), Y(c, s.y1)});
            last = {X(c, s.x2), Y(c, s.y2)};
            dc.PolyBezierTo({X(c, s.curveControl[0]), Y(c, s.curveControl[1])},
                            {X(c, s.curveControl[2]), Y(c, s.curveControl[3])}, last);
        } else if (s.segmentStyle & CEDOCPath::kRectangleSegment) {
            int l = X(c, std::min(s.left, s.right)), r = X(c, std::max(s.left, s.right));
            int t = Y(c, std::max(s.top, s.bottom)), b = Y(c, std::min(s.top, s.bottom));
            // Flat rectangles keep one row or column.
            if (t == b)
                ++b;
            if (l == r)
                ++r;
            // EncodeWholeImage uses the same r + 1 and b + 1 to decide whether a clip covers the
            // whole picture, so the two must change together.
            dc.Rectangle(l, t, r + 1, b + 1);
            // The rectangle is a figure of its own; a segment after it has to start with a move.
            first = true;
        }
    });
}

void GdiRenderer::SelectPathClip(const Context& c, const CEDOCPath& path, bool replace)
{
    DeviceContext& dc = *c.dc;
    dc.SetPolyFillMode((path.paintFlags & CEDOCPath::kClipEvenOdd) ? gp::FillMode::Alternate : gp::FillMode::Winding);
    dc.BeginPath();
    AddSegments(c, path);
    dc.CloseFigure();
    // If the path cannot be finished the earlier clip stays in force.
    if (dc.EndPath())
        dc.SelectClipPath(replace ? gp::CombineMode::Replace : gp::CombineMode::Intersect);
}

void GdiRenderer::StrokePath(const Context& c, const CEDOCPath& path)
{
    DeviceContext& dc = *c.dc;
    DevicePen pen;
    pen.colour = path.strokeColor;
    // The pen has one width for both directions, so the two scales are averaged: a width of 3 at
    // scales 2 and 1 gives 4.5, rounded to 5.
    const int n = Nearest(path.lineWidth * 0.5 * (c.sx + c.sy));
    // A line thinner than half a pixel is drawn one pixel wide, with dash, cap and join left at
    // the pen's defaults. A width of exactly zero takes the other branch and keeps its dashes.
    if (path.lineWidth > 0 && n < 1) {
        pen.width = 1;
    } else {
        pen.width = std::max(n, 1);
        pen.cosmetic = n < 2;
        pen.dashed = path.lineStyle & CEDOCLine::kDashed;
        const int style = path.lineStyle;
        pen.cap = (style & CEDOCLine::kCapButt) ? gp::LineCap::Flat
                  : (style & CEDOCLine::kCapRound) ? gp::LineCap::Round
                                                   : gp::LineCap::Square;
        pen.join = (style & CEDOCLine::kJoinMiter) ? gp::LineJoin::Miter
                   : (style & CEDOCLine::kJoinRound) ? gp::LineJoin::Round
                                                     : gp::LineJoin::Bevel;
    }
    dc.SelectPen(pen);
    const int w = c.width, h = c.height;
    ForEachSegment(path, [&](const CEDOCPath& s) {
        if (s.segmentStyle & CEDOCPath::kLine) {
            int x0 = X(c, s.x1), x1 = X(c, s.x2);
            const int r0 = Nearest((s.y1 - c.area.bottom) * c.sy), r1 = Nearest((s.y2 - c.area.bottom) * c.sy);
            // Lines on the bottom and right edges are drawn just inside the picture.
            int y0 = r0 == 0 ? h - 1 : h - r0;
            int y1 = r1 == 0 ? h - 1 : h - r1;
            // X maps the right edge to column w, one past the last, so a line running along it is
            // moved in by one.
            if (x0 == w && x1 == w)
                --x0, --x1;
            // Keeps the end points apart after rounding: a line from x 10.2 to 10.4 would run from
            // column 10 to column 10, and ends at 11 instead. A strictly vertical line gets the
            // same treatment in y.
            if (s.x1 != s.x2 && x0 == x1)
                ++x1;
            else if (s.x1 == s.x2 && y0 == y1)
                ++y1;
            dc.MoveTo({x0, y0});
            dc.LineTo({x1, y1});
        } else if (s.segmentStyle & CEDOCPath::kCurve) {
            dc.MoveTo({X(c, s.x1), Y(c, s.y1)});
            dc.PolyBezierTo({X(c, s.curveControl[0]), Y(c, s.curveControl[1])},
                            {X(c, s.curveControl[2]), Y(c, s.curveControl[3])}, {X(c, s.x2), Y(c, s.y2)});
        } else if (s.segmentStyle & CEDOCPath::kRectangleSegment) {
            int vt = Nearest((std::max(s.top, s.bottom) - c.area.bottom) * c.sy);
            int vb = Nearest((std::min(s.top, s.bottom) - c.area.bottom) * c.sy);
            // Rows are counted from the bottom here. With h 100, a value of 0 becomes 1 and is
            // drawn on row 99, while 100 becomes 99 and is drawn on row 1, so the border stays
            // inside the raster.
            vt = vt == h ? h - 1 : vt < 1 ? vt + 1 : vt;
            vb = vb == h ? h - 1 : vb < 1 ? vb + 1 : vb;
            int xl = X(c, std::min(s.left, s.right)), xr = X(c, std::max(s.left, s.right));
            if (xl == w)
                --xl;
            if (xr == w)
                --xr;
            dc.MoveTo({xl, h - vt});
            dc.LineTo({xl, h - vb});
            dc.LineTo({xr, h - vb});
            dc.LineTo({xr, h - vt});
            dc.LineTo({xl, h - vt});
        }
    });
}

// Returns false when the path could not be finished or filled; Draw does not act on the result.
bool GdiRenderer::FillPath(const Context& c, const CEDOCPath& path)
{
    if (path.segmentStyle == CEDOCPath::kShadingBand)
        return FillShadingBands(c, path);
    DeviceContext& dc = *c.dc;
    // Drops the clip that Draw has just set, for paths that ask to be painted without it.
    if (path.clipReset)
        dc.ResetClip();
    dc.SelectBrush(path.fillColor);
    dc.BeginPath();
    AddSegments(c, path);
    dc.CloseFigure();
    if (!dc.EndPath())
        return false;
    // Set after the path is recorded but before the fill, which is the step that depends on it.
    dc.SetPolyFillMode((path.paintFlags & CEDOCPath::kFillEvenOdd) ? gp::FillMode::Alternate : gp::FillMode::Winding);
    return dc.FillPath();
}

// Paints a shading as strips between neighbouring members: n members give n - 1 bands, each in the
// colour of its later member. The first member lends its outline but not its colour.
bool GdiRenderer::FillShadingBands(const Context& c, const CEDOCPath& path)
{
    if (!path.subPaths || path.subPaths->GetCount() < 2)
        return false;
    std::vector<const CEDOCPath*> items;
    ForEachMember(path, [&](const CEDOCPath& m) { items.push_back(&m); });
    // The count above includes entries that are not paths, so the collected ones are checked again
    // before items[0] is read.
    if (items.size() < 2)
        return false;
    // The first member decides for all: the rest are read as circles or as lines without checking
    // their own style.
    const bool circles = items[0]->segmentStyle == CEDOCPath::kCircle;
    if (!circles && items[0]->segmentStyle != CEDOCPath::kLine)
        return false;
    DeviceContext& dc = *c.dc;
    if (path.clipReset)
        dc.ResetClip();
    const gp::FillMode rule =
        (path.paintFlags & CEDOCPath::kFillEvenOdd) ? gp::FillMode::Alternate : gp::FillMode::Winding;
    // The arc direction is changed for every circle, so it is saved here and put back after the
    // loop, also when the loop stops early.
    const bool direction = dc.ArcClockwise();
    auto circle = [&](const CEDOCPath& item, bool clockwise) {
        const int x = X(c, item.curveControl[0]), y = Y(c, item.curveControl[1]);
        // The radius is scaled separately in each direction, so unequal scales give an ellipse.
        const int rx = Nearest(item.curveControl[2] * c.sx), ry = Nearest(item.curveControl[2] * c.sy);
        dc.SetArcClockwise(clockwise);
        // Equal start and end points make GDI's Arc draw the full ellipse.
        dc.Arc(x - rx, y - ry, x + rx, y + ry, {x - rx, y + ry}, {x - rx, y + ry});
    };
    bool ok = true;
    for (size_t i = 1; i < items.size() && ok; ++i) {
        const CEDOCPath& previous = *items[i - 1];
        const CEDOCPath& item = *items[i];
        dc.SelectBrush(item.fillColor);
        dc.BeginPath();
        if (circles) {
            // The two circles run in opposite directions, so under the winding rule they cancel
            // where they overlap and only the ring between them is filled.
            circle(previous, false);
            circle(item, true);
        } else {
            // Goes along the earlier line, then back along the later one, so lines running the
            // same way give a four-sided strip that does not cross itself.
            dc.MoveTo({X(c, previous.x1), Y(c, previous.y1)});
            dc.LineTo({X(c, previous.x2), Y(c, previous.y2)});
            dc.LineTo({X(c, item.x2), Y(c, item.y2)});
            dc.LineTo({X(c, item.x1), Y(c, item.y1)});
        }
        dc.CloseFigure();
        if (!dc.EndPath()) {
            // Bands already painted remain; the false result means the shading is incomplete.
            ok = false;
            break;
        }
        dc.SetPolyFillMode(rule);
        dc.FillPath();
    }
    dc.SetArcClockwise(direction);
    return ok;
}

// Returns the cached font for a request, creating it on first use. A null result is cached too, so
// a font that failed is not tried again.
std::shared_ptr<const platform::LogicalFont> GdiRenderer::Font(const platform::LogicalFontRequest& request)
{
    // Any further request field that callers set must be added here, or two different requests
    // would share one font.
    auto key = std::make_tuple(request.face, request.height, request.width, request.escapement, request.charset,
                               request.pitchAndFamily, request.weight, request.italic);
    auto found = fonts_.find(key);
    if (found != fonts_.end())
        return found->second;
    auto font = platform::CreateLogicalFont(request);
    fonts_.emplace(std::move(key), font);
    return font;
}

void GdiRenderer::DrawPhrase(const Context& c, const CEDOCPhrase& phrase)
{
    DeviceContext& dc = *c.dc;
    dc.ResetClip();
    dc.SetPolyFillMode(gp::FillMode::Winding);
    if (phrase.kind == 2)
        return;
    const CEDOCFont* font = phrase.font;
    const float ascent = font ? font->extentAbove : 0, descent = font ? font->extentBelow : 0;
    // The comparison is negated so that a NaN size also takes this branch.
    if (!(phrase.size * c.sy > 5)) {
        // Text too small to read stands as a grey block.
        const int angle = Nearest(phrase.angle);
        CEDOCRect r = phrase;
        r.Normalize();
        // Measured up from the area's bottom. The phrase's rectangle leaves out ascent and
        // descent, so the block is moved to where the glyphs begin, using the same directions as
        // GetRotatedTextExtents. Angles other than 90, 180 and 270 are treated as upright.
        float x = r.left - c.area.left, y = r.top - c.area.bottom;
        if (angle == 90)
            x -= descent;
        else if (angle == 180)
            y += descent;
        else if (angle == 270)
            x -= ascent;
        else
            y += ascent;
        const int top = Trunc((c.area.Height() - y) * c.sy), left = Trunc(x * c.sx);
        int right, bottom;
        if (angle == 90 || angle == 270) {
            right = Trunc((r.Width() + ascent + descent) * c.sx + x * c.sx);
            bottom = Trunc(r.Height() * c.sy + top);
        } else {
            right = Trunc(r.Width() * c.sx + x * c.sx);
            // With a rectangle of no height, ascent 8, descent 2 and sy 0.4, the block is 4 pixels
            // tall.
            bottom = Trunc((r.Height() + ascent + descent) * c.sy + top);
        }
        dc.FillRect(left, top, right, bottom, 0x808080);
        return;
    }

    platform::LogicalFontRequest request;
    int codePage = 1252;
    // Symbolic fonts are not asked for a code page and keep 1252.
    if (font && (font->flags & CEDOCFont::kNonSymbolic))
        codePage = font->GetCodePage(1252);
    request.charset = codePage == 932 ? 128 : codePage == 1252 ? 0 : 1;
    const bool fixed = font && (font->flags & CEDOCFont::kFixedPitch);
    int pitch = fixed ? 1 : 2;
    // Family bits are left out for Type 0 fonts unless their code page is 932. Among the rest,
    // charsetRow takes precedence over the serif flag.
    if (!font || font->kind != CEDOCFont::kType0 || codePage == 932) {
        if (font && (font->charsetRow == 2 || font->charsetRow == 3))
            pitch |= 0x50;
        else if (font && (font->flags & CEDOCFont::kSerif))
            pitch |= fixed ? 0x30 : 0x10;
        else
            pitch |= fixed || codePage == 932 ? 0x30 : 0x20;
    }
    request.face = font ? EightBit(font->faceName) : std::string();
    // The pitch and family worked out above are dropped along with the old name, so they cannot
    // steer the choice away from the replacement face.
    if (request.face == "ZapfDingbats")
        request.face = "Wingdings", pitch = 0;
    request.pitchAndFamily = pitch;
    // The loader named the face by its family alone, so the style must be asked for: a bold
    // title drawn regular reads as another font.
    if (font && (font->flags & CEDOCFont::kBold))
        request.weight = 700;
    request.italic = font && (font->flags & CEDOCFont::kItalic);
    // The em of the text at the picture's scale.
    request.height = -std::max(1, Nearest(phrase.size * c.sy));
    if (phrase.angle != 0) {
        // Escapement is in tenths of a degree and turns opposite to the phrase's angle: 90 gives
        // 2700. An angle above 360 gives a negative remainder, which the next line brings back
        // into range.
        int escapement = Nearest((360 - phrase.angle) * 10) % 3600;
        request.escapement = escapement < 0 ? escapement + 3600 : escapement;
    }
    // Uses the rounded escapement, not the phrase's angle, so the offsets below match the
    // direction the font is really turned.
    const double theta = request.escapement / 10.0 * 3.14159265358979323846 / 180;
    const double cs = std::cos(theta), sn = std::sin(theta);
    auto base = Font(request);
    if (!base)
        return;
    dc.SetBackgroundColour(phrase.backgroundColor);
    dc.SetBackgroundMode(BackgroundMode::Transparent);
    dc.SetTextColour(phrase.textColor);
    // Letters are placed one at a time from their own baselines, so spacing follows the page and
    // not the substitute font's widths.
    for (ListPosition p = phrase.letters.GetHeadPosition(); p;) {
        const auto* letter = dynamic_cast<const CEDOCLetter*>(phrase.letters.GetNextValue(p));
        if (!letter || letter->charCode <= 0)
            continue;
        const char16_t unit = char16_t(letter->charCode & 0xFFFF);
        // The glyph's baseline as the page has it, in pixels.
        const double bx = (letter->baselineStart.x - c.area.left) * c.sx;
        const double by = (c.area.top - letter->baselineStart.y) * c.sy;
        const double ex = (letter->baselineEnd.x - c.area.left) * c.sx;
        const double ey = (c.area.top - letter->baselineEnd.y) * c.sy;
        // The distance between the baseline's ends, which is the advance at any rotation.
        const double advance = std::hypot(ex - bx, ey - by);
        std::shared_ptr<const platform::LogicalFont> used = base;
        int measured = 0;
        const std::u16string_view text(&unit, 1);
        // The glyph narrowed or widened to the advance the page gives it.
        if (advance >= 1 && base->TextExtent(text, measured) && measured > 0 && std::fabs(measured - advance) >= 1 &&
            base->Metrics().aveCharWidth > 0) {
            platform::LogicalFontRequest fitted = request;
            // Scales the font's average width by wanted over measured: average 10, measured 12 and
            // advance 9 give 7.5, rounded to 8. The lower bound keeps the width from becoming 0.
            fitted.width = std::clamp(Nearest(base->Metrics().aveCharWidth * advance / measured), 1,
                                      0xFFFF);
            // If the fitted font cannot be made, the letter is drawn with the unfitted one.
            if (auto narrowed = Font(fitted))
                used = narrowed;
        }
        dc.SelectFont(used);
        const double a = used->Metrics().ascent;
        // Steps from the baseline up to the top of the glyph cell along the text's own up
        // direction. Upright text moves by the ascent in y alone; at escapement 900 the shift is
        // entirely to the left.
        const int left = Nearest(bx - a * sn), top = Nearest(by - a * cs);
        dc.DrawTextUnit(unit, left, top, left + std::max(1, Nearest(advance)), top + used->Metrics().height);
    }
    dc.SelectFont(nullptr);
}

void GdiRenderer::BlitImage(DeviceContext& dc, const CEDOCImage& image, const CEDOCRect& rect, const CEDOCRect& area,
                            float sx, float sy, const RowSource& rowsOf, bool keyed)
{
    const int w = image.width, h = image.height;
    if (w <= 0 || h <= 0)
        return;
    const ImagePlacement p = PlaceImage(image, rect, area, sx, sy);
    const int rows = p.rows;
    // The key is converted because band pixels hold red in the high byte while maskBackground
    // holds it in the low one.
    const uint32_t key = RasterRgb(image.maskBackground);
    const gp::Matrix world{float(p.m11), float(p.m12), float(p.m21), float(p.m22), float(p.dx), float(p.dy)};
    // Each band is made in the last one's memory: fresh memory costs more to touch than to fill.
    std::vector<uint32_t> storage;
    for (int y = 0; y < h; y += rows) {
        // The last band is shorter when the height is not a multiple of the band size.
        const int n = std::min(rows, h - y);
        gp::Bitmap band = rowsOf(y, n, std::move(storage));
        if (band.IsEmpty())
            return;
        if (keyed)
            band.KeyOut(key);
        gp::Matrix placed = world;
        // Prepended, so the shift by y happens in image rows before scaling and turning. The
        // band's first row thus lands where row y of the whole image belongs.
        placed.Multiply(gp::Matrix(1, 0, 0, 1, 0, float(y)), gp::MatrixOrder::Prepend);
        dc.SetWorldTransform(placed);
        dc.BitBlt(0, 0, w, n, band);
        storage = band.TakePixels();
    }
    // The other routines draw in plain device pixels, so the transform must not stay set.
    dc.SetWorldTransform(gp::Matrix());
}

// Encodes an image directly, without a raster, when drawing it would reproduce its pixels
// unchanged. Returns nullopt if any condition fails, and the caller then has to render in the
// usual way.
std::optional<std::vector<uint8_t>> GdiRenderer::EncodeWholeImage(const CEDOCPath& object, const CEDOCRect& area,
                                                                   float sx, float sy, int width, int height,
                                                                   int quality, gp::PictureKind kind)
{
    // The one object Draw would draw.
    const CEDOCPath* drawn = &object;
    if (object.segmentStyle & kGroup) {
        int members = 0;
        ForEachMember(object, [&](const CEDOCPath& m) { drawn = &m, ++members; });
        if (members != 1)
            return std::nullopt;
    }
    // Draw tests these flags before the image flag, so any one of them would make it paint
    // something other than the image.
    constexpr int kOther = CEDOCPath::kStroke | CEDOCPath::kClipNonZero | CEDOCPath::kClipEvenOdd | kFillFlags | CEDOCPath::kCarriesText;
    if ((drawn->segmentStyle & kGroup) || (drawn->paintFlags & kOther) || !(drawn->paintFlags & kImageFlag) ||
        !drawn->linkedImage)
        return std::nullopt;
    const CEDOCImage& image = *drawn->linkedImage;
    const int w = image.width, h = image.height;
    if (w != width || h != height || image.maskImage || image.maskFlag)
        return std::nullopt;
    // Holds no device or raster, which is enough for X and Y: they read just the area, the scales
    // and the height.
    Context c;
    c.area = area;
    c.sx = sx;
    c.sy = sy;
    c.width = std::max(1, Nearest(area.Width() * sx));
    c.height = std::max(1, Nearest(area.Height() * sy));
    if (c.width != width || c.height != height)
        return std::nullopt;
    // Each clip a rectangle around the whole picture (as AddSegments draws it), clipping nothing.
    bool clipsNothing = true;
    if (image.clipPath)
        ForEachMember(*image.clipPath, [&](const CEDOCPath& clip) {
            const CEDOCPath* segment = nullptr;
            int segments = 0;
            ForEachSegment(clip, [&](const CEDOCPath& s) { segment = &s, ++segments; });
            // The count is tested first, so segment is not read while still null. Line and curve
            // bits rule the segment out because AddSegments would draw it as one of those, not as
            // a rectangle.
            if (segments != 1 || !(segment->segmentStyle & CEDOCPath::kRectangleSegment) ||
                (segment->segmentStyle & (CEDOCPath::kLine | CEDOCPath::kCurve))) {
                clipsNothing = false;
                return;
            }
            const int l = X(c, std::min(segment->left, segment->right)), r = X(c, std::max(segment->left, segment->right));
            const int t = Y(c, std::max(segment->top, segment->bottom)), b = Y(c, std::min(segment->top, segment->bottom));
            // For a width of 100, the clip must start at column 0 or before and reach at least
            // column 99.
            clipsNothing = clipsNothing && l <= 0 && t <= 0 && r + 1 >= width && b + 1 >= height;
        });
    if (!clipsNothing)
        return std::nullopt;
    // BlitImage's placement, which must come out as the identity.
    CEDOCRect rect = *drawn;
    rect.Normalize();
    const ImagePlacement p = PlaceImage(image, rect, area, sx, sy);
    // Compared as floats because BlitImage converts to float before drawing, so tiny double errors
    // that vanish there do not count.
    if (float(p.m11) != 1 || float(p.m12) != 0 || float(p.m21) != 0 || float(p.m22) != 1 || float(p.dx) != 0 ||
        float(p.dy) != 0)
        return std::nullopt;
    // The rows in BlitImage's bands.
    const int64_t rows = p.rows;
    std::vector<uint32_t> band;
    int bandStart = 0, bandRows = 0;
    // What making a band throws (allocation failure) is thrown once the encoder is done: it must
    // not pass through the encoding library.
    std::exception_ptr failure;
    std::vector<uint8_t> bytes = gp::EncodeWordImage(w, h, [&](int y, uint32_t* out) {
        try {
            if (!failure && (y < bandStart || y >= bandStart + bandRows)) {
                // Rounds down to the start of the band holding the row: with 1500 rows per band,
                // row 1700 loads the band from 1500.
                bandStart = int(y / rows * rows);
                bandRows = int(std::min<int64_t>(rows, h - bandStart));
                band = ImageRows(image, bandStart, bandRows, std::move(band)).TakePixels();
            }
        } catch (...) {
            // By now bandStart is already updated and the old band's memory has been given away,
            // so the failure test below keeps rows from being copied out of it.
            failure = std::current_exception();
        }
        if (failure)
            std::fill_n(out, w, 0xFFFFFFFFu);
        else
            std::copy_n(band.data() + size_t(y - bandStart) * w, w, out);
    }, quality, kind);
    if (failure)
        std::rethrow_exception(failure);
    return bytes;
}

// Returns false when nothing is painted. Images without a mask go straight to the raster; one with
// a mask is drawn apart and blended in by hand.
bool GdiRenderer::DrawImage(const Context& c, const CEDOCImage& image, const CEDOCRect& objectRect)
{
    if (image.width <= 0 || image.height <= 0)
        return false;
    CEDOCRect rect = objectRect;
    rect.Normalize();
    const int w = image.width;
    const bool keyed = image.maskFlag && image.maskBackground != kNoColor;
    // Paints the image's shape in solid white at its usual place, ignoring its samples, mask and
    // key colour.
    if (c.imagesOnly) {
        BlitImage(*c.dc, image, rect, c.area, c.sx, c.sy,
                  [w](int, int n, std::vector<uint32_t> pixels) {
                      pixels.assign(size_t(w) * n, 0xFFFFFFFFu);
                      return gp::Bitmap(w, n, std::move(pixels));
                  },
                  false);
        return true;
    }
    const RowSource imageRows = [&image](int y, int n, std::vector<uint32_t> pixels) {
        return ImageRows(image, y, n, std::move(pixels));
    };
    if (!image.maskImage) {
        BlitImage(*c.dc, image, rect, c.area, c.sx, c.sy, imageRows, keyed);
        return true;
    }
    // A soft mask weighs the image against what lies under it.
    CEDOCRect clipped;
    if (!clipped.SetIntersection(rect, c.area))
        return false;
    clipped.Normalize();
    const int w2 = Nearest(clipped.Width() * c.sx), h2 = Nearest(clipped.Height() * c.sy);
    if (w2 < 1 || h2 < 1)
        return false;
    // Two scratch rasters cover just the visible part: one for the image, one for its weights. The
    // weights start at 0, so where the mask is not drawn the target keeps its colour.
    gp::RasterTarget picture(w2, h2), weights(w2, h2);
    if (!picture.IsValid() || !weights.IsValid())
        return false;
    picture.Clear(0xFFFFFF);
    weights.Clear(0);
    {
        DeviceContext pdc(picture);
        // The visible part is passed as the area, so positions are relative to the scratch raster
        // and not to the page.
        BlitImage(pdc, image, rect, clipped, c.sx, c.sy, imageRows, keyed);
    }
    {
        // The mask drawn where the image is, its pixels stretched to the image's.
        const CEDOCImage& mask = *image.maskImage;
        const gp::Bitmap source = mask.width > 0 && mask.height > 0 ? ImageRows(mask, 0, mask.height, {}) : gp::Bitmap(1, 1);
        const int h = image.height;
        const RowSource maskRows = [&](int y, int n, std::vector<uint32_t> pixels) {
            // Starts from full weight, so a mask without usable size shows the image unweakened.
            pixels.assign(size_t(w) * n, 0xFFFFFFFFu);
            if (!source.IsEmpty() && mask.width > 0 && mask.height > 0)
                for (int r = 0; r < n; ++r) {
                    const int my = gp::NearestSample(y + r, h, mask.height);
                    for (int x = 0; x < w; ++x)
                        pixels[size_t(r) * w + x] = source.GetPixel(gp::NearestSample(x, w, mask.width), my);
                }
            return gp::Bitmap(w, n, std::move(pixels));
        };
        DeviceContext mdc(weights);
        // Passes the image, not the mask, so the weights get the image's matrix and size and line
        // up with it pixel for pixel.
        BlitImage(mdc, image, rect, clipped, c.sx, c.sy, maskRows, false);
    }
    // Only pixels both pictures hold are touched.
    gp::RasterTarget& target = *c.raster;
    const int wt = c.width, ht = c.height;
    // The number of raster rows between the bottom of the picture and the bottom of the visible
    // part; the blend counts rows upwards from there.
    const int s = Nearest((clipped.bottom - c.area.bottom) * c.sy);
    const int x0 = std::max(0, Nearest((clipped.left - c.area.left) * c.sx));
    const int n = std::min(ht - s, h2);
    const int columns = std::min({wt - x0, w2, target.Width() - x0});
    uint8_t* data = target.MutableData();
    const uint8_t* ip = picture.Data();
    const uint8_t* mp = weights.Data();
    if (!data || !ip || !mp)
        return false;
    for (int r = 0; r < n; ++r) {
        // With ht 100, s 10 and h2 40, the first pass blends scratch row 39 into target row 89.
        const int ty = ht - 1 - (s + r), sy = h2 - 1 - r;
        if (ty < 0 || ty >= target.Height() || sy < 0)
            continue;
        auto* trow = reinterpret_cast<uint32_t*>(data + ptrdiff_t(ty) * target.Stride());
        const auto* irow = reinterpret_cast<const uint32_t*>(ip + ptrdiff_t(sy) * picture.Stride());
        const auto* mrow = reinterpret_cast<const uint32_t*>(mp + ptrdiff_t(sy) * weights.Stride());
        for (int x = 0; x < columns; ++x) {
            uint32_t out = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t tv = trow[x0 + x] >> shift & 0xFF, iv = irow[x] >> shift & 0xFF,
                               m = mrow[x] >> shift & 0xFF;
                // Weighs each channel by the mask's value in that channel. Target 100, image 200
                // and weight 51 give (204 * 100 + 200 * 51) / 255 = 120. The top byte is left at
                // zero.
                out |= (((255 - m) * tv + iv * m) / 255) << shift;
            }
            trow[x0 + x] = out;
        }
    }
    // The pixels were changed directly in memory and not through a drawing call, so the raster has
    // to be told.
    target.MarkDirty();
    return true;
}
