#include "engine/page/text/TextSpaceMapping.h"

#include <algorithm>

OrelRect MapBoxThreeCorners(const OrelRect& box, const OrelMatrix& m)
{
    const double xs[3] = {box.left, box.left, box.right};
    const double ys[3] = {box.top, box.bottom, box.bottom};
    double mx[3];
    double my[3];
    for (int i = 0; i < 3; ++i) {
        mx[i] = m.a * xs[i] + m.c * ys[i] + m.e;
        my[i] = m.b * xs[i] + m.d * ys[i] + m.f;
    }
    return OrelRect(std::min({mx[0], mx[1], mx[2]}), std::max({my[0], my[1], my[2]}), std::max({mx[0], mx[1], mx[2]}),
                    std::min({my[0], my[1], my[2]}));
}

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
}

OrelRect TextSpaceMapping::MapBox(const OrelRect& box) const
{
    OrelRect mapped = box;
    for (int i = 0; i < stepCount_; ++i)
        mapped = MapBoxThreeCorners(mapped, steps_[i]);
    if (rotation_)
        mapped = MapBoxThreeCorners(mapped, *rotation_);
    return mapped;
}

OrelPoint TextSpaceMapping::MapPoint(double x, double y) const
{
    OrelPoint p(x, y);
    p.TransformInPlace(product_);
    return p;
}
