#pragma once
// OrelPathSegment and its four kinds: one operator's worth of the current path, in user space.
// A segment owns nothing; Clone returns a new copy that the caller owns. Throws nothing but
// std::bad_alloc.
#include "engine/page/geometry/OrelPoint.h"

class OrelPathSegment {
public:
    OrelPathSegment() = default;
    OrelPathSegment(const OrelPathSegment&) = default;
    OrelPathSegment& operator=(const OrelPathSegment&) = default;
    virtual ~OrelPathSegment() = default;

    virtual OrelPoint GetEndPoint() const = 0;
    virtual OrelPathSegment* Clone() const = 0;
};

class OrelPathMove : public OrelPathSegment {
public:
    OrelPathMove(double x_, double y_) : x(x_), y(y_) {}
    OrelPoint GetEndPoint() const override { return OrelPoint(x, y); }
    OrelPathSegment* Clone() const override { return new OrelPathMove(*this); }

    double x;
    double y;
};

class OrelPathLine : public OrelPathSegment {
public:
    OrelPathLine(double x_, double y_) : x(x_), y(y_) {}
    OrelPoint GetEndPoint() const override { return OrelPoint(x, y); }
    OrelPathSegment* Clone() const override { return new OrelPathLine(*this); }

    double x;
    double y;
};

// Two control points and the end point; the start is the previous segment's end.
class OrelPathCurve : public OrelPathSegment {
public:
    OrelPathCurve(double x1_, double y1_, double x2_, double y2_, double x3_, double y3_)
        : x1(x1_), y1(y1_), x2(x2_), y2(y2_), x3(x3_), y3(y3_)
    {
    }
    OrelPoint GetEndPoint() const override { return OrelPoint(x3, y3); }
    OrelPathSegment* Clone() const override { return new OrelPathCurve(*this); }

    double x1;
    double y1;
    double x2;
    double y2;
    double x3;
    double y3;
};

// The operands of re as written: the width and height may be negative.
class OrelPathRect : public OrelPathSegment {
public:
    OrelPathRect(double x_, double y_, double width_, double height_)
        : x(x_), y(y_), width(width_), height(height_)
    {
    }
    OrelPoint GetEndPoint() const override { return OrelPoint(x, y); }
    OrelPathSegment* Clone() const override { return new OrelPathRect(*this); }

    double x;
    double y;
    double width;
    double height;
};
