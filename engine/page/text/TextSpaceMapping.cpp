#include "engine/page/text/TextSpaceMapping.h"

#include <algorithm>
#include <cmath>

namespace {

using text_space::Greatest;
using text_space::Least;

// A step without rotation or skew whose offsets are not negative zero: on finite corners the
// terms it multiplies by zero add nothing, not even the sign of a zero, so the short form
// below gives the three-corner rule's result bit for bit.
bool IsPlainStep(const OrelMatrix& m)
{
    return m.b == 0 && m.c == 0 && !(m.e == 0 && std::signbit(m.e)) && !(m.f == 0 && std::signbit(m.f));
}

inline OrelRect MapStep(const OrelRect& box, const OrelMatrix& m, bool plain)
{
    // The sum is finite only when every corner is (an overflow just takes the long way).
    if (!plain || !std::isfinite(box.left + box.top + box.right + box.bottom))
        return MapBoxThreeCorners(box, m);
    const double x0 = m.a * box.left + m.e;
    const double x2 = m.a * box.right + m.e;
    const double y0 = m.d * box.top + m.f;
    const double y1 = m.d * box.bottom + m.f;
    return OrelRect(Least(x0, x0, x2), Greatest(y0, y1, y1), Greatest(x0, x0, x2), Least(y0, y1, y1));
}

} // namespace

TextSpaceMapping::TextSpaceMapping(double fontSize, const OrelMatrix& tm, const OrelMatrix& ctm,
                                   const OrelMatrix* appearance, const OrelMatrix* rotation)
{
    steps_[stepCount_++] = OrelMatrix(fontSize, 0, 0, fontSize, 0, 0);
    steps_[stepCount_++] = tm;
    steps_[stepCount_++] = ctm;
    if (appearance)
        steps_[stepCount_++] = *appearance;
    product_ = steps_[0];
    for (int i = 1; i < stepCount_; ++i)
        product_.Multiply(steps_[i], product_);
    if (rotation) {
        rotation_ = *rotation;
        product_.Multiply(*rotation, product_);
    }
    for (int i = 0; i < stepCount_; ++i)
        plain_[i] = IsPlainStep(steps_[i]);
    plainRotation_ = rotation_ && IsPlainStep(*rotation_);
    separable_ = std::all_of(plain_, plain_ + stepCount_, [](bool plain) { return plain; }) &&
                 (!rotation_ || plainRotation_);
    for (int i = 0; i < stepCount_; ++i) {
        // After the first step an x extent is in order and holds no negative zero (each step
        // adds an offset that is not one), so a step that scales by one and adds zero keeps it
        // bit for bit: most CTMs are such, and every glyph goes through the steps.
        if (i > 0 && steps_[i].a == 1 && steps_[i].e == 0 && !std::signbit(steps_[i].e))
            continue;
        xScale_[xStepCount_] = steps_[i].a;
        xShift_[xStepCount_++] = steps_[i].e;
    }
    if (rotation_) {
        xScale_[xStepCount_] = rotation_->a;
        xShift_[xStepCount_++] = rotation_->e;
    }
}

bool TextSpaceMapping::MapYExtent(double& top, double& bottom) const
{
    if (!separable_)
        return false;
    double t = top, b = bottom;
    const auto step = [&t, &b](const OrelMatrix& m) {
        if (!std::isfinite(t + b))
            return false;
        const double y0 = m.d * t + m.f;
        const double y1 = m.d * b + m.f;
        t = Greatest(y0, y1, y1);
        b = Least(y0, y1, y1);
        return true;
    };
    bool mapped = true;
    for (int i = 0; i < stepCount_ && mapped; ++i)
        mapped = step(steps_[i]);
    mapped = mapped && (!rotation_ || step(*rotation_)) && std::isfinite(t + b);
    top = t;
    bottom = b;
    return mapped;
}

OrelRect TextSpaceMapping::MapBox(const OrelRect& box) const
{
    OrelRect mapped = box;
    for (int i = 0; i < stepCount_; ++i)
        mapped = MapStep(mapped, steps_[i], plain_[i]);
    if (rotation_)
        mapped = MapStep(mapped, *rotation_, plainRotation_);
    return mapped;
}

OrelPoint TextSpaceMapping::MapPoint(double x, double y) const
{
    OrelPoint p(x, y);
    p.TransformInPlace(product_);
    return p;
}
