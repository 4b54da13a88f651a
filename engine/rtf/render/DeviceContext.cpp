/*
 * Turns integer pixel calls into paths for the drawing layer, using the selected pen, brush, font
 * and modes. While path_ is empty, the figure calls draw at once; after BeginPath they add to it
 * instead. EndPath then marks the path as closed, and FillPath or SelectClipPath uses it up, so a
 * path serves for one fill or one clip. MoveTo, LineTo and PolyBezierTo share position_, which
 * Rectangle and Arc leave alone.
 */
#include "engine/rtf/render/DeviceContext.h"

#include "platform/gp/GlyphPath.h"

#include <cmath>

namespace {

// Swaps red and blue and makes the colour opaque: 0x00FF0000, blue here, becomes 0xFF0000FF. The
// top byte of the input is dropped.
uint32_t Argb(uint32_t colour)
{
    return 0xFF000000u | (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}

gp::Path RectanglePath(float left, float top, float right, float bottom)
{
    gp::Path p;
    p.AddLine(left, top, right, top);
    p.AddLine(right, top, right, bottom);
    p.AddLine(right, bottom, left, bottom);
    // Closing the figure supplies the left side, so the outline has no loose ends there.
    p.CloseFigure();
    return p;
}

} // namespace

DeviceContext::DeviceContext(gp::RasterTarget& target)
    : graphics_(target), width_(target.IsValid() ? target.Width() : 0), height_(target.IsValid() ? target.Height() : 0)
{
    // Without smoothing a pixel is either painted whole or left alone, which the pixel rules of
    // this class depend on.
    graphics_.SetSmoothing(false);
    graphics_.SetInterpolation(gp::Interpolation::NearestNeighbor);
}

// A one-pixel line runs through pixel centres and stops short of its last pixel: moved back
// half a pixel along itself, its flat ends take in the first pixel's centre and leave the last
// one's. A wider pen is centred on the pixels as they are.
void DeviceContext::Stroke(const gp::Path& path, bool line)
{
    gp::Pen pen{.color = Argb(pen_.colour)};
    pen.dash = pen_.dashed ? gp::DashStyle::Dash : gp::DashStyle::Solid;
    if (pen_.cosmetic || pen_.width <= 1) {
        pen.width = 0;
        pen.cap = gp::LineCap::Flat;
        // Only LineTo passes `line` as true; curves and arcs are drawn where they are.
        if (line && path.PointCount() == 2) {
            const gp::PointF a = path.Points()[0], b = path.Points()[1];
            const double length = std::hypot(double(b.X) - a.X, double(b.Y) - a.Y);
            // A line without length lights no pixel, and the return also keeps the division below
            // from dividing by zero.
            if (length == 0)
                return;
            // For a line from (0,0) to (4,0) the centres run from 0.5 to 4.5 and dx is 0.5, so the
            // stroke covers 0 to 4, which is pixels 0 to 3. In a chain of lines the next one
            // lights the pixel left out.
            const float dx = float((b.X - a.X) / length / 2), dy = float((b.Y - a.Y) / length / 2);
            gp::Path shifted;
            shifted.AddLine(a.X - dx, a.Y - dy, b.X - dx, b.Y - dy);
            graphics_.DrawPath(pen, shifted);
            return;
        }
    } else {
        pen.width = float(pen_.width);
        pen.cap = pen_.cap;
        pen.join = pen_.join;
    }
    graphics_.DrawPath(pen, path);
}

void DeviceContext::MoveTo(DevicePoint p)
{
    // A new figure keeps the next line from being joined to the one before the move.
    if (path_)
        path_->StartFigure();
    position_ = p;
}

void DeviceContext::LineTo(DevicePoint p)
{
    if (path_) {
        // In a path the coordinates go in as they are, without the half pixel that Centre adds for
        // direct drawing. The path is later filled or used as a clip, where edges count and not
        // pixel centres.
        path_->AddLine(float(position_.x), float(position_.y), float(p.x), float(p.y));
    } else {
        gp::Path line;
        const gp::PointF a = Centre(position_), b = Centre(p);
        line.AddLine(a.X, a.Y, b.X, b.Y);
        Stroke(line, true);
    }
    position_ = p;
}

void DeviceContext::PolyBezierTo(DevicePoint c1, DevicePoint c2, DevicePoint end)
{
    if (path_) {
        path_->AddBezier(float(position_.x), float(position_.y), float(c1.x), float(c1.y), float(c2.x), float(c2.y),
                         float(end.x), float(end.y));
    } else {
        gp::Path curve;
        const gp::PointF p0 = Centre(position_), p1 = Centre(c1), p2 = Centre(c2), p3 = Centre(end);
        curve.AddBezier(p0.X, p0.Y, p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y);
        Stroke(curve, false);
    }
    position_ = end;
}

void DeviceContext::Rectangle(int left, int top, int right, int bottom)
{
    // Sums in floating point: a hostile coordinate must not overflow.
    const float l = float(left), t = float(top), r = float(double(right) - 1), b = float(double(bottom) - 1);
    if (path_) {
        path_->StartFigure();
        path_->AddLine(l, t, r, t);
        path_->AddLine(r, t, r, b);
        path_->AddLine(r, b, l, b);
        path_->CloseFigure();
        return;
    }
    // The fill comes first so that the outline lies on top of it. For (0,0,4,3) it covers columns
    // 0 to 3 and rows 0 to 2, and the outline runs from (0.5,0.5) to (3.5,2.5), through the
    // centres of the border pixels.
    FillRect(left, top, right, bottom, brush_);
    gp::Path outline = RectanglePath(l + 0.5f, t + 0.5f, r + 0.5f, b + 0.5f);
    gp::Pen pen{.color = Argb(pen_.colour), .width = 0};
    graphics_.DrawPath(pen, outline);
}

void DeviceContext::Arc(int left, int top, int right, int bottom, DevicePoint start, DevicePoint end)
{
    const gp::RectF box{float(left), float(top), float(double(right) - left), float(double(bottom) - top)};
    const gp::PointF from{float(start.x), float(start.y)}, to{float(end.x), float(end.y)};
    if (path_) {
        path_->AddArc(box, from, to, arcClockwise_);
        return;
    }
    // Outside a path the arc runs through the pixel centres.
    gp::Path arc;
    arc.AddArc(gp::RectF{box.X + 0.5f, box.Y + 0.5f, box.Width, box.Height}, {from.X + 0.5f, from.Y + 0.5f},
               {to.X + 0.5f, to.Y + 0.5f}, arcClockwise_);
    Stroke(arc, false);
}

void DeviceContext::CloseFigure()
{
    if (path_)
        path_->CloseFigure();
}

void DeviceContext::BeginPath()
{
    // Drops a path that was not used yet. position_ is kept, so a LineTo right after this starts
    // from the old position.
    path_.emplace();
    pathClosed_ = false;
}

bool DeviceContext::EndPath()
{
    if (!path_ || pathClosed_)
        return false;
    pathClosed_ = true;
    return true;
}

bool DeviceContext::FillPath()
{
    if (!path_ || !pathClosed_)
        return false;
    // The fill mode is read here and not at BeginPath, so a change made while the path was being
    // built still counts.
    path_->SetFillMode(fillMode_);
    graphics_.FillPath(Argb(brush_), *path_);
    path_.reset();
    return true;
}

bool DeviceContext::SelectClipPath(gp::CombineMode mode)
{
    if (!path_ || !pathClosed_)
        return false;
    path_->SetFillMode(fillMode_);
    graphics_.SetClip(*path_, mode);
    path_.reset();
    return true;
}

void DeviceContext::SelectClipPolygons(std::span<const DevicePoint> points, std::span<const int> counts,
                                       gp::FillMode rule, gp::CombineMode mode)
{
    gp::Path polygons(rule);
    size_t next = 0;
    for (int count : counts) {
        // `next` never passes points.size(), so the subtraction can't wrap. A count that doesn't
        // fit ends the loop, but the polygons before it still form the clip: with 5 points and
        // counts 3 and 4, only the triangle is used.
        if (count < 0 || size_t(count) > points.size() - next)
            break;
        polygons.StartFigure();
        for (int i = 1; i < count; ++i) {
            const DevicePoint a = points[next + i - 1], b = points[next + i];
            polygons.AddLine(float(a.x), float(a.y), float(b.x), float(b.y));
        }
        polygons.CloseFigure();
        next += size_t(count);
    }
    graphics_.SetClip(polygons, mode);
}

void DeviceContext::ResetClip() { graphics_.ResetClip(); }

void DeviceContext::FillRect(int left, int top, int right, int bottom, uint32_t colour)
{
    if (right <= left || bottom <= top)
        return;
    // The edges lie on pixel borders, so left 2 and right 5 take in the centres 2.5, 3.5 and 4.5,
    // which is columns 2 to 4.
    graphics_.FillPath(Argb(colour), RectanglePath(float(left), float(top), float(right), float(bottom)));
}

void DeviceContext::DrawTextUnit(char16_t unit, int left, int top, int right, int bottom)
{
    // The background has to go first or it would cover the glyph. The box bounds only this fill;
    // the glyph is placed by left and top alone and is not cut off at the box.
    if (backgroundMode_ == BackgroundMode::Opaque)
        FillRect(left, top, right, bottom, backgroundColour_);
    if (font_)
        graphics_.FillPath(Argb(textColour_), gp::GlyphPath(*font_, unit, gp::PointF{float(left), float(top)}));
}

void DeviceContext::MeasureText(std::u16string_view text, int& width, int& height) const
{
    width = height = 0;
    if (!font_ || !font_->TextExtent(text, width))
        return;
    height = font_->Metrics().height;
}

void DeviceContext::BitBlt(int x, int y, int w, int h, const gp::Bitmap& source)
{
    if (w <= 0 || h <= 0 || source.IsEmpty())
        return;
    // One rectangle serves as source and destination, so a band of the bitmap lands at its own
    // coordinates before the world transform moves it.
    const gp::RectF rect{float(x), float(y), float(w), float(h)};
    graphics_.SetWorldTransform(world_);
    graphics_.DrawImage(source, rect, rect);
    // Without the reset, later strokes, fills and text would be transformed too.
    graphics_.ResetWorldTransform();
}
