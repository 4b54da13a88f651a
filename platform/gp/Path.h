#pragma once
// A path of figures kept as its points and one type byte per point, so that painting code can
// read back what was built: kStart begins a figure, kLine and kBezier continue it (a Bézier takes
// three points: two control points and its end), kCloseFlag on a figure's last point closes it.
// Points are in the coordinates they were given in (world coordinates); the graphics applies its
// transform when the path is drawn. Nothing throws except allocation failure.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/gp/Geometry.h"

namespace gp {

class Matrix;

namespace PointType {
inline constexpr uint8_t kStart = 0;
inline constexpr uint8_t kLine = 1;
inline constexpr uint8_t kBezier = 3;
inline constexpr uint8_t kMask = 0x07;
inline constexpr uint8_t kCloseFlag = 0x80;
} // namespace PointType

class Path {
public:
    explicit Path(FillMode mode = FillMode::Alternate) : fillMode_(mode) {}
    // A path from stored points and types. The types must pair with the points, be of the three
    // kinds and give every Bézier its three points; otherwise the path stays empty and records
    // InvalidParameter. A line point that would begin a figure (first, or after a close) is
    // stored as a figure start.
    Path(std::span<const PointF> points, std::span<const uint8_t> types, FillMode mode = FillMode::Alternate);

    FillMode GetFillMode() const { return fillMode_; }
    void SetFillMode(FillMode mode) { fillMode_ = mode; }

    // The next point added begins a new figure.
    void StartFigure() { newFigure_ = true; }
    // Adds (x1, y1) only when the figure is empty or ends elsewhere, then (x2, y2).
    void AddLine(float x1, float y1, float x2, float y2);
    void AddBezier(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
    // A new figure along the ellipse inscribed in `box`, as screen arcs are given: from where
    // the ray from the centre through `start` meets it to where the ray through `end` does,
    // counter-clockwise as seen with y growing downward unless `clockwise`; equal rays give the
    // whole ellipse. Drawn as Bézier curves of at most a quarter turn each.
    void AddArc(const RectF& box, PointF start, PointF end, bool clockwise);
    // Closes the current figure; nothing when it has no point yet.
    void CloseFigure();
    // Empty again, fill mode alternate.
    void Reset();

    // Replaces every Bézier by lines that stay within `flatness` path units of the curve;
    // with a matrix the points are transformed first. Close flags stay on their figures.
    Status Flatten(const Matrix* matrix = nullptr, float flatness = 0.25f);
    void Transform(const Matrix& matrix);

    int PointCount() const { return static_cast<int>(points_.size()); }
    std::span<const PointF> Points() const { return points_; }
    std::span<const uint8_t> Types() const { return types_; }
    // Bounds of the points (control points included); all zero for an empty path.
    RectF Bounds() const;

    Status LastStatus() const { return status_; }

private:
    void AddJoinedPoint(float x, float y);

    std::vector<PointF> points_;
    std::vector<uint8_t> types_;
    FillMode fillMode_;
    bool newFigure_ = true;
    Status status_ = Status::Ok;
};

} // namespace gp
