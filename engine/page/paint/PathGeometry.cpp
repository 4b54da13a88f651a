/*
 * Computes the numbers that path painting works with: matrices from user space to the page, boxes
 * and line widths taken through them, and points held inside a rectangle. PathBoxOnPage chains the
 * width helpers, scaling the line width first and then replacing a vanishing one. The functions
 * keep no state, and page boxes here have top as the larger y.
 */
#include "engine/page/paint/PathGeometry.h"

#include "engine/page/content/GraphicsState.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/path/OrelPath.h"

#include <algorithm>
#include <cmath>
#include <limits>

float ToFloat(double value)
{
    // NaN has to go first, since std::clamp would hand it on; the clamp then keeps the cast from
    // double inside float's range.
    if (std::isnan(value))
        return 0;
    constexpr double kMax = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(value, -kMax, kMax));
}

float TransformWidth(double width, const OrelMatrix& m)
{
    if (width < 0)
        return 0;
    // With a quarter turn scaled by 2, a is 0 and b is 2, so a width of 3 becomes 6.
    return ToFloat(std::max(std::fabs(m.a * width), std::fabs(m.b * width)));
}

float StoredWidth(float width)
{
    // The hundredfold truncating to 0, written so that NaN counts too.
    const float hundredfold = width * 100;
    // 0.005 gives 0.5 and is stored as 1, while 0.02 gives 2 and stays 0.02.
    return hundredfold > -1 && hundredfold < 1 ? 1.0f : (std::isnan(hundredfold) ? 1.0f : width);
}

CEDOCRect PathBoxOnPage(const OrelMatrix& m, const OrelPath& path)
{
    OrelRect box;
    path.box.Transform(m, box);
    CEDOCRect r(ToFloat(box.left), ToFloat(box.top), ToFloat(box.right), ToFloat(box.bottom));
    r.Normalize();
    if (path.paintMode != kPaintClipNonZero && path.paintMode != kPaintClipEvenOdd) {
        const float w = StoredWidth(TransformWidth(path.graphicsState ? path.graphicsState->lineWidth : 0, m));
        r.Set(r.left - w, r.top + w, r.right + w, r.bottom - w);
    }
    return r;
}

void ClampPoints(OrelPoint* points, int count, const CEDOCRect& q)
{
    for (int i = 0; i < count; ++i) {
        // Written out rather than std::clamp: q may be inverted or hold NaN, and the result
        // must still be one of the values at hand.
        double& x = points[i].x;
        double& y = points[i].y;
        if (x < q.left)
            x = q.left;
        if (x > q.right)
            x = q.right;
        if (y < q.bottom)
            y = q.bottom;
        if (y > q.top)
            y = q.top;
    }
}

bool IsAxisRectangle(const OrelPoint* c)
{
    // The first side may run along y or along x: (0,0), (0,5), (9,5), (9,0) meets the first test,
    // and (0,0), (9,0), (9,5), (0,5) the second.
    const bool oneThenThree = c[1].x == c[0].x && c[1].y == c[2].y && c[3].y == c[0].y && c[3].x == c[2].x;
    const bool threeThenOne = c[3].x == c[0].x && c[3].y == c[2].y && c[1].y == c[0].y && c[1].x == c[2].x;
    return oneThenThree || threeThenOne;
}

OrelMatrix AfterCtmMatrix(const ExtractionContext& context)
{
    OrelMatrix m;
    if (context.appearanceMatrix)
        m.Multiply(*context.appearanceMatrix, m);
    if (context.rotationMatrix)
        m.Multiply(*context.rotationMatrix, m);
    return m;
}

OrelMatrix PageMatrix(const OrelMatrix& ctm, const ExtractionContext& context)
{
    OrelMatrix m = ctm;
    if (context.appearanceMatrix)
        m.Multiply(*context.appearanceMatrix, m);
    if (context.rotationMatrix)
        m.Multiply(*context.rotationMatrix, m);
    return m;
}
