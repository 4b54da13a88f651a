#pragma once
// Page objects (paths, shadings, text and images, nested in groups) drawn into a picture the
// document embeds. Page coordinates are points with y growing upward; the picture's pixels grow
// downward. A picture of an object shows the object's rectangle at a scale in pixels per point,
// or at the images' own resolution when images cover most of it. Everything stays in memory:
// the bitmap and its encoded bytes are handed back to the caller. Nothing throws but
// allocation failure.
#include "engine/page/model/CEDOCRect.h"
#include "engine/rtf/render/DeviceContext.h"
#include "platform/gp/PictureEncoding.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

class CEDOCImage;
class CEDOCPath;
class CEDOCPhrase;

enum class PictureFileKind : uint8_t { Bmp = 0, Jpeg = 1 };

// A rendered picture: its pixels and the page area they show at sx, sy pixels per point.
struct RenderedPicture {
    std::unique_ptr<gp::RasterTarget> raster;
    CEDOCRect area;
    float sx = 1;
    float sy = 1;
};

// The picture budget: pixels of a picture less those of its largest image.
constexpr int64_t kPicturePixelBudget = 5333333;

class GdiRenderer {
public:
    // The object as picture bytes (a BMP file or JPEG at the quality); empty when the picture
    // cannot be made or encoded. JPEG pictures are drawn at max(quality, 1) * 3 / 100 times the
    // scale.
    std::vector<uint8_t> RenderToPicture(const CEDOCPath& object, int quality, float scale, PictureFileKind kind,
                                         bool imagesOnly);
    // The bitmap RenderToPicture encodes; no raster when it cannot be made.
    RenderedPicture RenderPicture(const CEDOCPath& object, int quality, float scale, PictureFileKind kind,
                                  bool imagesOnly);
    // Draws the object (groups member by member) into the device context showing `area` at
    // sx, sy pixels per point. With `imagesOnly` only images are drawn, as white shapes.
    void DrawObjectList(const CEDOCPath& object, gp::RasterTarget& target, const CEDOCRect& area, float sx, float sy,
                        bool imagesOnly);

    // A picture of `width` x `height` pixels showing `area` at sx, sy that is one opaque image
    // laid pixel for pixel over all of it, and nothing else, encoded from the image's rows as
    // the drawn picture would be: drawing would only copy them. Nothing for any other picture.
    std::optional<std::vector<uint8_t>> EncodeWholeImage(const CEDOCPath& object, const CEDOCRect& area, float sx,
                                                         float sy, int width, int height, int quality,
                                                         gp::PictureKind kind);

private:
    struct Context {
        DeviceContext* dc = nullptr;
        gp::RasterTarget* raster = nullptr;
        CEDOCRect area;
        float sx = 1;
        float sy = 1;
        int width = 1;   // pixels the area takes
        int height = 1;
        bool imagesOnly = false;
    };

    // Rows [y, y + n) of an image as opaque pixels, made in `storage` (pixels of an earlier band,
    // whose values do not count).
    using RowSource = std::function<gp::Bitmap(int y, int n, std::vector<uint32_t> storage)>;

    void Draw(const Context& c, const CEDOCPath& object, int depth);
    int X(const Context& c, float x) const;
    int Y(const Context& c, float y) const;
    void SetObjectClip(const Context& c, const CEDOCPath* ownClip);
    void AddSegments(const Context& c, const CEDOCPath& path);
    void SelectPathClip(const Context& c, const CEDOCPath& path, bool replace);
    void StrokePath(const Context& c, const CEDOCPath& path);
    bool FillPath(const Context& c, const CEDOCPath& path);
    bool FillShadingBands(const Context& c, const CEDOCPath& path);
    void DrawPhrase(const Context& c, const CEDOCPhrase& phrase);
    bool DrawImage(const Context& c, const CEDOCImage& image, const CEDOCRect& rect);
    // The image's rows placed by its matrix at `rect` in a picture of `area`, band by band;
    // `keyed`: its key colour left out.
    void BlitImage(DeviceContext& dc, const CEDOCImage& image, const CEDOCRect& rect, const CEDOCRect& area, float sx,
                   float sy, const RowSource& rowsOf, bool keyed);
    std::shared_ptr<const platform::LogicalFont> Font(const platform::LogicalFontRequest& request);

    std::deque<const CEDOCPath*> clips_;  // clip objects waiting for the object they belong to
    std::map<std::tuple<std::string, int, int, int, int, int, int, bool>, std::shared_ptr<const platform::LogicalFont>>
        fonts_;
};

// The four extents of rotated text: how far the glyphs reach left of, above, right of and
// below the phrase's box, for the phrase's angle and its font's ascent and descent.
struct TextExtents {
    float left = 0, above = 0, right = 0, below = 0;
};
TextExtents GetRotatedTextExtents(const CEDOCPhrase& phrase);

// Grows `bounds` to hold the rotated text of the object and of its members, with half the
// text size to spare.
void ExtendBoundsForText(CEDOCRect& bounds, const CEDOCPath& object);

// Pixel conversions into 3-byte RGB: four-byte pixels with black in byte 0, and grey.
std::vector<uint8_t> CmykToRgb(const uint8_t* data, size_t pixels);
std::vector<uint8_t> GrayToRgb(const uint8_t* data, size_t pixels);
