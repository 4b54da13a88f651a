#include "platform/gp/Path.h"

#include <algorithm>
#include <cmath>

#include "platform/gp/Matrix.h"

namespace gp {
namespace {

// Deep enough for any curve on a page at a sane flatness; the bound keeps a hostile curve (huge
// or not-a-number coordinates) from producing millions of points.
constexpr int kMaxSubdivision = 10;

double DistanceFromChord(PointF p, PointF a, PointF b)
{
    double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
    double len = std::hypot(dx, dy);
    if (len == 0)
        return std::hypot(double(p.X) - a.X, double(p.Y) - a.Y);
    return std::abs((double(p.X) - a.X) * dy - (double(p.Y) - a.Y) * dx) / len;
}

PointF Mid(PointF a, PointF b) { return {(a.X + b.X) / 2, (a.Y + b.Y) / 2}; }

// The curve stays inside the hull of its control points, so once both control points are within
// the flatness of the chord, the chord is close enough.
void FlattenBezier(PointF p0, PointF p1, PointF p2, PointF p3, float flatness, int depth, std::vector<PointF>& out)
{
    bool flat = !(DistanceFromChord(p1, p0, p3) > flatness) && !(DistanceFromChord(p2, p0, p3) > flatness);
    if (flat || depth >= kMaxSubdivision) {
        out.push_back(p3);
        return;
    }
    PointF p01 = Mid(p0, p1), p12 = Mid(p1, p2), p23 = Mid(p2, p3);
    PointF p012 = Mid(p01, p12), p123 = Mid(p12, p23), m = Mid(p012, p123);
    FlattenBezier(p0, p01, p012, m, flatness, depth + 1, out);
    FlattenBezier(m, p123, p23, p3, flatness, depth + 1, out);
}

// Each type a known kind, and every Bézier with its three points inside one figure.
bool ValidTypes(std::span<const uint8_t> types)
{
    for (size_t i = 0; i < types.size(); ++i) {
        uint8_t kind = types[i] & PointType::kMask;
        if (kind == PointType::kBezier) {
            if (i + 2 >= types.size() || (types[i] & PointType::kCloseFlag) || (types[i + 1] & PointType::kCloseFlag) ||
                (types[i + 1] & PointType::kMask) != PointType::kBezier ||
                (types[i + 2] & PointType::kMask) != PointType::kBezier)
                return false;
            i += 2;
        } else if (kind != PointType::kStart && kind != PointType::kLine) {
            return false;
        }
    }
    return true;
}

} // namespace

Path::Path(std::span<const PointF> points, std::span<const uint8_t> types, FillMode mode) : fillMode_(mode)
{
    if (points.size() != types.size() || !ValidTypes(types)) {
        status_ = Status::InvalidParameter;
        return;
    }
    points_.assign(points.begin(), points.end());
    types_.assign(types.begin(), types.end());
    // A figure needs a start: a line point first or after a closed figure begins one. Dropping
    // a start point that repeats the point before (figure joining) leaves such paths.
    for (size_t i = 0; i < types_.size(); ++i) {
        if ((i == 0 || (types_[i - 1] & PointType::kCloseFlag)) && (types_[i] & PointType::kMask) == PointType::kLine)
            types_[i] = PointType::kStart | (types_[i] & PointType::kCloseFlag);
    }
    newFigure_ = types_.empty() || (types_.back() & PointType::kCloseFlag);
}

void Path::AddJoinedPoint(float x, float y)
{
    if (newFigure_ || points_.empty()) {
        points_.push_back({x, y});
        types_.push_back(PointType::kStart);
        newFigure_ = false;
    } else if (!(points_.back() == PointF{x, y})) {
        points_.push_back({x, y});
        types_.push_back(PointType::kLine);
    }
}

void Path::AddLine(float x1, float y1, float x2, float y2)
{
    AddJoinedPoint(x1, y1);
    points_.push_back({x2, y2});
    types_.push_back(PointType::kLine);
    status_ = Status::Ok;
}

void Path::AddBezier(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4)
{
    AddJoinedPoint(x1, y1);
    points_.insert(points_.end(), {{x2, y2}, {x3, y3}, {x4, y4}});
    types_.insert(types_.end(), 3, PointType::kBezier);
    status_ = Status::Ok;
}

void Path::AddArc(const RectF& box, PointF start, PointF end, bool clockwise)
{
    const double rx = std::abs(double(box.Width)) / 2, ry = std::abs(double(box.Height)) / 2;
    const double cx = double(box.X) + double(box.Width) / 2, cy = double(box.Y) + double(box.Height) / 2;
    if (!(rx > 0) || !(ry > 0) || !std::isfinite(cx + cy + rx + ry) || !std::isfinite(double(start.X) + start.Y) ||
        !std::isfinite(double(end.X) + end.Y))
        return;
    // The parameter of the ellipse point on the ray through p, counted counter-clockwise on
    // screen (y down), so that the point is (cx + rx cos t, cy - ry sin t).
    auto parameter = [&](PointF p) {
        const double dx = double(p.X) - cx, dy = cy - double(p.Y);
        return dx == 0 && dy == 0 ? 0.0 : std::atan2(dy / ry, dx / rx);
    };
    constexpr double kTurn = 2 * 3.14159265358979323846;
    const double t0 = parameter(start), t1 = parameter(end);
    double sweep = std::fmod(clockwise ? t0 - t1 : t1 - t0, kTurn);
    if (sweep < 0)
        sweep += kTurn;
    if (sweep == 0)
        sweep = kTurn;
    if (clockwise)
        sweep = -sweep;
    const int pieces = std::max(1, int(std::ceil(std::abs(sweep) / (kTurn / 4) - 1e-9)));
    const double step = sweep / pieces, k = 4.0 / 3.0 * std::tan(step / 4);
    auto at = [&](double t) { return PointF{float(cx + rx * std::cos(t)), float(cy - ry * std::sin(t))}; };
    StartFigure();
    for (int i = 0; i < pieces; ++i) {
        const double a = t0 + step * i, b = a + step;
        const PointF p0 = at(a), p3 = at(b);
        const PointF p1{float(p0.X - k * rx * std::sin(a)), float(p0.Y - k * ry * std::cos(a))};
        const PointF p2{float(p3.X + k * rx * std::sin(b)), float(p3.Y + k * ry * std::cos(b))};
        AddBezier(p0.X, p0.Y, p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y);
    }
}

void Path::CloseFigure()
{
    // A figure that was only started has no point of its own: the last point belongs to the
    // figure before, which must stay as it was.
    if (!newFigure_ && !types_.empty()) {
        types_.back() |= PointType::kCloseFlag;
        newFigure_ = true;
    }
    status_ = Status::Ok;
}

void Path::Reset()
{
    points_.clear();
    types_.clear();
    fillMode_ = FillMode::Alternate;
    newFigure_ = true;
    status_ = Status::Ok;
}

void Path::Transform(const Matrix& matrix)
{
    for (PointF& p : points_)
        p = matrix.Transform(p);
}

Status Path::Flatten(const Matrix* matrix, float flatness)
{
    if (!(flatness > 0))
        return status_ = Status::InvalidParameter;
    if (matrix)
        Transform(*matrix);
    std::vector<PointF> points;
    std::vector<uint8_t> types;
    points.reserve(points_.size());
    types.reserve(types_.size());
    for (size_t i = 0; i < points_.size(); ++i) {
        uint8_t kind = types_[i] & PointType::kMask;
        if (kind == PointType::kBezier && i + 2 < points_.size() && !points.empty()) {
            size_t before = points.size();
            FlattenBezier(points.back(), points_[i], points_[i + 1], points_[i + 2], flatness, 0, points);
            types.insert(types.end(), points.size() - before, PointType::kLine);
            types.back() |= types_[i + 2] & PointType::kCloseFlag;
            i += 2;
        } else {
            points.push_back(points_[i]);
            types.push_back(kind == PointType::kBezier ? uint8_t(PointType::kLine | (types_[i] & PointType::kCloseFlag))
                                                       : types_[i]);
        }
    }
    points_ = std::move(points);
    types_ = std::move(types);
    return status_ = Status::Ok;
}

RectF Path::Bounds() const
{
    if (points_.empty())
        return {};
    float minX = points_[0].X, maxX = minX, minY = points_[0].Y, maxY = minY;
    for (const PointF& p : points_) {
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace gp
