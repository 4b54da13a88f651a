#pragma once
// OrelPath: the interpreter's current path or clip path: its segments (owned), the paint mode
// that a painting or clip operator gave it, its user-space box and the box through the CTM.
// The CTM is read through the graphics state the path is bound to, which the caller keeps
// alive for the path's life. The construction operations follow the path operators and do
// nothing when given too little (v and y need a current point). Throws nothing but
// std::bad_alloc.
#include "engine/page/geometry/OrelPoint.h"
#include "engine/page/geometry/OrelRect.h"
#include "engine/page/path/OrelPathSegment.h"

#include <vector>

class GraphicsState;

enum PaintMode {
    kPaintNone = 1,
    kPaintStroke = 4,
    kPaintFillNonZero = 8,
    kPaintFillEvenOdd = 16,
    kPaintClipNonZero = 32,
    kPaintClipEvenOdd = 64,
};

class OrelPath {
public:
    explicit OrelPath(GraphicsState* state = nullptr) : graphicsState(state) {}
    // Clones the segments; the copy's subpath start is (0, 0).
    OrelPath(const OrelPath& other);
    // Keeps this path's graphics state and subpath start.
    OrelPath& operator=(const OrelPath& other);
    ~OrelPath();

    // Deletes the segments, empties the box and sets mode 1; the device box, the clip-reset
    // flag and the subpath start stay.
    void Clear();
    void ComputeDeviceBox();
    OrelRect GetDeviceBox() const { return deviceBox; }
    int SegmentCount() const { return static_cast<int>(segments.size()); }

    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3);
    // v: the first control point is the current point. False (and no change) without one.
    bool CurveFromCurrent(double x2, double y2, double x3, double y3);
    // y: the curve ends at its second control point. False (and no change) without a current point.
    bool CurveToEnd(double x1, double y1, double x3, double y3);
    void Rectangle(double x, double y, double width, double height);
    void ClosePath();

    GraphicsState* graphicsState;
    int paintMode = kPaintNone;
    OrelRect box;
    OrelRect deviceBox;
    unsigned char clipReset = 0;
    OrelPoint subpathStart;
    std::vector<OrelPathSegment*> segments;

private:
    void Include(double x, double y);
    void UnionWith(double l, double t, double r, double b);
};
