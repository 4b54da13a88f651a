#pragma once
// TextSpaceMapping: takes boxes and points of a text run from text space divided by the font
// size to the page: by the font size, the text matrix, the CTM, the appearance matrix when a
// widget appearance runs, and last the page rotation matrix on a turned page. Boxes go step by
// step through the three-corner rule (the box of the images of three corners), points through
// the product. Holds copies of the matrices; throws nothing.
#include "engine/page/geometry/OrelMatrix.h"
#include "engine/page/geometry/OrelPoint.h"
#include "engine/page/geometry/OrelRect.h"

#include <cmath>
#include <optional>

namespace text_space {

// std::min and std::max of three, taken by value: (b < a ? b : a), then with c the same way.
inline double Least(double a, double b, double c)
{
    const double ab = b < a ? b : a;
    return c < ab ? c : ab;
}

inline double Greatest(double a, double b, double c)
{
    const double ab = a < b ? b : a;
    return ab < c ? c : ab;
}

}  // namespace text_space

// The box of the images of (left, top), (left, bottom) and (right, bottom) under m, with
// left = least x, top = greatest y, right = greatest x, bottom = least y. Every text run maps
// its size box by it several times: kept where callers can inline it.
inline OrelRect MapBoxThreeCorners(const OrelRect& box, const OrelMatrix& m)
{
    using text_space::Greatest;
    using text_space::Least;
    const double x0 = m.a * box.left + m.c * box.top + m.e;
    const double y0 = m.b * box.left + m.d * box.top + m.f;
    const double x1 = m.a * box.left + m.c * box.bottom + m.e;
    const double y1 = m.b * box.left + m.d * box.bottom + m.f;
    const double x2 = m.a * box.right + m.c * box.bottom + m.e;
    const double y2 = m.b * box.right + m.d * box.bottom + m.f;
    return OrelRect(Least(x0, x1, x2), Greatest(y0, y1, y2), Greatest(x0, x1, x2), Least(y0, y1, y2));
}

class TextSpaceMapping {
public:
    TextSpaceMapping(double fontSize, const OrelMatrix& tm, const OrelMatrix& ctm, const OrelMatrix* appearance,
                     const OrelMatrix* rotation);

    OrelRect MapBox(const OrelRect& box) const;
    // When no step turns or skews, a box's x extent maps apart from its y extent, so a run's
    // glyphs, which share their y extent, map it once. Each gives MapBox's sides bit for bit,
    // or false (leaving its arguments unspecified) when the mapping turns or skews or a value
    // stops being finite on the way: then MapBox answers.
    // Asked for every glyph: kept where callers can inline it.
    bool MapXExtent(double& left, double& right) const
    {
        if (!separable_)
            return false;
        double l = left, r = right;
        const auto step = [&l, &r, this](int i) {
            if (!std::isfinite(l + r))
                return false;
            const double x0 = xScale_[i] * l + xShift_[i];
            const double x2 = xScale_[i] * r + xShift_[i];
            l = x2 < x0 ? x2 : x0;
            r = x0 < x2 ? x2 : x0;
            return true;
        };
        // Most runs take two steps, the font size and the text matrix: spelled out, without
        // the loop's count.
        if (xStepCount_ == 2) {
            if (!step(0) || !step(1))
                return false;
        } else {
            for (int i = 0; i < xStepCount_; ++i)
                if (!step(i))
                    return false;
        }
        if (!std::isfinite(l + r))
            return false;
        left = l;
        right = r;
        return true;
    }
    bool MapYExtent(double& top, double& bottom) const;
    OrelPoint MapPoint(double x, double y) const;
    // MapPoint of (left, top), (right, top), (left, bottom) and (right, bottom), bit for bit.
    void MapCorners(double left, double top, double right, double bottom, OrelPoint (&out)[4]) const
    {
        const OrelMatrix& m = product_;
        const double al = m.a * left, ar = m.a * right, bl = m.b * left, br = m.b * right;
        const double ct = m.c * top, cb = m.c * bottom, dt = m.d * top, db = m.d * bottom;
        out[0] = OrelPoint(al + ct + m.e, bl + dt + m.f);
        out[1] = OrelPoint(ar + ct + m.e, br + dt + m.f);
        out[2] = OrelPoint(al + cb + m.e, bl + db + m.f);
        out[3] = OrelPoint(ar + cb + m.e, br + db + m.f);
    }

    // The terms MapCorners adds for `top` and `bottom` (c and d times each), for MapCornersAt.
    struct YTerms {
        double ct, cb, dt, db;
    };
    YTerms TermsOf(double top, double bottom) const
    {
        const OrelMatrix& m = product_;
        return {m.c * top, m.c * bottom, m.d * top, m.d * bottom};
    }
    // MapCorners for the top and bottom `terms` were worked out of, bit for bit.
    void MapCornersAt(double left, double right, const YTerms& terms, OrelPoint (&out)[4]) const
    {
        const OrelMatrix& m = product_;
        const double al = m.a * left, ar = m.a * right, bl = m.b * left, br = m.b * right;
        out[0] = OrelPoint(al + terms.ct + m.e, bl + terms.dt + m.f);
        out[1] = OrelPoint(ar + terms.ct + m.e, br + terms.dt + m.f);
        out[2] = OrelPoint(al + terms.cb + m.e, bl + terms.db + m.f);
        out[3] = OrelPoint(ar + terms.cb + m.e, br + terms.db + m.f);
    }

private:
    OrelMatrix steps_[4];
    int stepCount_ = 0;
    bool plain_[4] = {};  // the step neither turns nor skews
    std::optional<OrelMatrix> rotation_;
    bool plainRotation_ = false;
    OrelMatrix product_;  // all steps and the rotation
    bool separable_ = false;  // every step and the rotation plain
    // The a and e of each step, the rotation last, for MapXExtent.
    double xScale_[5] = {};
    double xShift_[5] = {};
    int xStepCount_ = 0;
};
