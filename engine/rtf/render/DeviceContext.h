#pragma once
// A screen-style device context over the drawing layer, for rendering page objects into a
// picture: integer device pixels with y growing downward, colours as 0x00BBGGRR words, and the
// selected pen, brush, font, clip, world transform, text colour and background mode. Drawing is
// aliased, as on a screen, and keeps the screen's pixel rules:
// - a one-pixel line lights its first pixel and not its last; a wider pen is centred on the
//   pixels it passes through;
// - a filled path or a path clip covers the pixels whose centres lie inside it, so a rectangle
//   added to a path as (l, t, r, b) covers columns l to r - 2 and rows t to b - 2 (its figure
//   runs to r - 1 and b - 1), and one widened by a pixel each way covers l..r - 1, t..b - 1;
// - the world transform applies to bitmap blits only.
// Between BeginPath and EndPath the figure calls add to the path instead of drawing. Nothing
// throws; the target must outlive the context.
#include "platform/fonts/LogicalFont.h"
#include "platform/gp/Bitmap.h"
#include "platform/gp/Graphics.h"
#include "platform/gp/Path.h"
#include "platform/gp/Targets.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

struct DevicePoint {
    int x = 0;
    int y = 0;
};

struct DevicePen {
    uint32_t colour = 0;  // 0x00BBGGRR
    int width = 1;        // pixels
    bool cosmetic = true; // one pixel wide whatever the width, with the square ends of a screen line
    bool dashed = false;
    gp::LineCap cap = gp::LineCap::Round;
    gp::LineJoin join = gp::LineJoin::Round;
};

enum class BackgroundMode : uint8_t { Transparent, Opaque };

class DeviceContext {
public:
    explicit DeviceContext(gp::RasterTarget& target);

    int Width() const { return width_; }
    int Height() const { return height_; }

    void SelectPen(const DevicePen& pen) { pen_ = pen; }
    void SelectBrush(uint32_t colour) { brush_ = colour; }
    void SelectFont(std::shared_ptr<const platform::LogicalFont> font) { font_ = std::move(font); }
    const platform::LogicalFont* Font() const { return font_.get(); }
    void SetTextColour(uint32_t colour) { textColour_ = colour; }
    void SetBackgroundColour(uint32_t colour) { backgroundColour_ = colour; }
    void SetBackgroundMode(BackgroundMode mode) { backgroundMode_ = mode; }
    void SetPolyFillMode(gp::FillMode mode) { fillMode_ = mode; }
    gp::FillMode PolyFillMode() const { return fillMode_; }
    void SetArcClockwise(bool clockwise) { arcClockwise_ = clockwise; }
    bool ArcClockwise() const { return arcClockwise_; }
    void SetWorldTransform(const gp::Matrix& world) { world_ = world; }
    const gp::Matrix& WorldTransform() const { return world_; }

    // Figures: drawn with the pen, or added to the open path.
    void MoveTo(DevicePoint p);
    void LineTo(DevicePoint p);
    // From the current position through two control points to the end.
    void PolyBezierTo(DevicePoint c1, DevicePoint c2, DevicePoint end);
    // The inside (l..r - 1, t..b - 1) filled with the brush and its border pixels outlined with
    // the pen; in a path, a closed figure of its own to (right - 1, bottom - 1).
    void Rectangle(int left, int top, int right, int bottom);
    // The arc of the ellipse in the box between the rays through start and end, in the arc
    // direction; in a path, a figure of its own.
    void Arc(int left, int top, int right, int bottom, DevicePoint start, DevicePoint end);
    void CloseFigure();

    void BeginPath();
    // False when no path is open.
    bool EndPath();
    // Fills the closed path with the brush under the fill mode and discards it.
    bool FillPath();
    // The closed path, under the fill mode, replaces the clip or intersects with it; discarded.
    bool SelectClipPath(gp::CombineMode mode);
    // Polygons (their point counts in `counts`) under the fill rule as the clip or within it.
    void SelectClipPolygons(std::span<const DevicePoint> points, std::span<const int> counts, gp::FillMode rule,
                            gp::CombineMode mode);
    void ResetClip();

    // Fills the pixels l..r - 1, t..b - 1 with the colour; the clip applies.
    void FillRect(int left, int top, int right, int bottom, uint32_t colour);
    // One UTF-16 unit of text in the selected font and the text colour, its cell hanging from
    // the box's top-left corner; with an opaque background the box is filled first.
    void DrawTextUnit(char16_t unit, int left, int top, int right, int bottom);
    // Width and height of the text in the selected font (zero without one).
    void MeasureText(std::u16string_view text, int& width, int& height) const;
    // Pixels of `source` (x, y, w, h) copied, nearest pixel, to the rectangle of the same size
    // at (x, y) of world space; transparent source pixels are left out, so a bitmap keyed out
    // once (gp::Bitmap::KeyOut) blits as a key-colour blit band after band.
    void BitBlt(int x, int y, int w, int h, const gp::Bitmap& source);

private:
    void Stroke(const gp::Path& path, bool line);
    gp::PointF Centre(DevicePoint p) const { return {float(p.x) + 0.5f, float(p.y) + 0.5f}; }

    gp::Graphics graphics_;
    int width_ = 0;
    int height_ = 0;
    DevicePen pen_;
    uint32_t brush_ = 0xFFFFFF;
    std::shared_ptr<const platform::LogicalFont> font_;
    uint32_t textColour_ = 0;
    uint32_t backgroundColour_ = 0xFFFFFF;
    BackgroundMode backgroundMode_ = BackgroundMode::Opaque;
    gp::FillMode fillMode_ = gp::FillMode::Alternate;
    bool arcClockwise_ = false;
    gp::Matrix world_;
    DevicePoint position_;
    std::optional<gp::Path> path_;  // open between BeginPath and EndPath
    bool pathClosed_ = false;       // EndPath done, the path waits for its use
};
