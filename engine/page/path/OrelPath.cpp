/*
 * Builds a path segment by segment and grows its user-space box alongside, with top as the larger
 * y. The device box is not kept up to date by construction: ComputeDeviceBox must run after the
 * last segment, and again if the box or the CTM changes. Segments are held by raw pointer and
 * owned by the path, so copying clones them and Clear deletes them.
 */
#include "engine/page/path/OrelPath.h"

#include "engine/page/content/GraphicsState.h"

#include <algorithm>

OrelPath::OrelPath(const OrelPath& other)
    : graphicsState(other.graphicsState),
      paintMode(other.paintMode),
      box(other.box),
      deviceBox(other.deviceBox),
      clipReset(other.clipReset)
{
    // With room reserved, push_back cannot fail and lose a clone that was just made.
    segments.reserve(other.segments.size());
    for (const OrelPathSegment* segment : other.segments)
        segments.push_back(segment->Clone());
}

OrelPath& OrelPath::operator=(const OrelPath& other)
{
    // Without this test, Clear would delete the very segments about to be cloned.
    if (this == &other)
        return *this;
    Clear();
    segments.reserve(other.segments.size());
    for (const OrelPathSegment* segment : other.segments)
        segments.push_back(segment->Clone());
    // Copied after Clear, which resets the box and the paint mode.
    box = other.box;
    deviceBox = other.deviceBox;
    clipReset = other.clipReset;
    paintMode = other.paintMode;
    return *this;
}

OrelPath::~OrelPath()
{
    Clear();
}

void OrelPath::Clear()
{
    for (OrelPathSegment* segment : segments)
        delete segment;
    segments.clear();
    box.SetEmpty();
    paintMode = kPaintNone;
}

// Without a graphics state there is no CTM, so the user-space box is taken unchanged.
void OrelPath::ComputeDeviceBox()
{
    if (graphicsState)
        box.Transform(graphicsState->ctm, deviceBox);
    else
        deviceBox = box;
}

void OrelPath::Include(double x, double y)
{
    box.left = std::min(box.left, x);
    box.right = std::max(box.right, x);
    box.top = std::max(box.top, y);
    box.bottom = std::min(box.bottom, y);
}

// Accepts any two opposite corners, since Normalize orders them; the v and y curves rely on this.
void OrelPath::UnionWith(double l, double t, double r, double b)
{
    OrelRect other(l, t, r, b);
    other.Normalize();
    box.Union(other);
}

void OrelPath::MoveTo(double x, double y)
{
    segments.push_back(new OrelPathMove(x, y));
    // A box that is still a single point is replaced, not extended: moves to (10, 10) and then
    // (50, 60) leave only (50, 60) in it.
    if (box.top == box.bottom && box.left == box.right)
        box = OrelRect(x, y, x, y);
    else
        Include(x, y);
    subpathStart = OrelPoint(x, y);
}

void OrelPath::LineTo(double x, double y)
{
    segments.push_back(new OrelPathLine(x, y));
    Include(x, y);
}

void OrelPath::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3)
{
    segments.push_back(new OrelPathCurve(x1, y1, x2, y2, x3, y3));
    // A Bézier curve stays within the hull of its points, so this bounds it without solving for
    // extremes, though the box may be larger than the curve.
    UnionWith(std::min({x1, x2, x3}), std::max({y1, y2, y3}), std::max({x1, x2, x3}),
              std::min({y1, y2, y3}));
}

bool OrelPath::CurveFromCurrent(double x2, double y2, double x3, double y3)
{
    if (segments.empty())
        return false;
    // Stored as a full curve whose first control point equals its start, so readers of the
    // segments need no special case.
    const OrelPoint start = segments.back()->GetEndPoint();
    segments.push_back(new OrelPathCurve(start.x, start.y, x2, y2, x3, y3));
    UnionWith(x2, y2, x3, y3);
    return true;
}

bool OrelPath::CurveToEnd(double x1, double y1, double x3, double y3)
{
    if (segments.empty())
        return false;
    segments.push_back(new OrelPathCurve(x1, y1, x3, y3, x3, y3));
    UnionWith(x1, y1, x3, y3);
    return true;
}

void OrelPath::Rectangle(double x, double y, double width, double height)
{
    segments.push_back(new OrelPathRect(x, y, width, height));
    // A positive height passes the lower y as top, which Normalize swaps: (10, 20, 30, 40) becomes
    // x 10 to 40, y 20 to 60.
    OrelRect r(x, y, x + width, y + height);
    r.Normalize();
    if (box.IsEmpty())
        box.Set(static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
                static_cast<float>(r.bottom));
    else
        box.Union(r);
}

void OrelPath::ClosePath()
{
    if (segments.empty())
        return;
    // A lone rectangle is already closed and needs no closing line.
    if (segments.size() == 1 && dynamic_cast<const OrelPathRect*>(segments.front()))
        return;
    segments.push_back(new OrelPathLine(subpathStart.x, subpathStart.y));
}
