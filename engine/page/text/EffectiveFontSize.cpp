#include "engine/page/text/EffectiveFontSize.h"

#include "engine/page/content/TextState.h"
#include "engine/page/font/OrelFont.h"
#include "engine/page/geometry/OrelMatrix.h"
#include "engine/page/geometry/OrelRect.h"

#include <algorithm>
#include <cmath>

namespace {

// The bounding box of the images of three corners; a turned box keeps its extent this way.
OrelRect MapBox(const OrelRect& box, const OrelMatrix& m)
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

}  // namespace

double EffectiveFontSize(const TextState& text, const OrelMatrix& ctm, const OrelMatrix* extra)
{
    OrelRect box(0, 1000, 1000, 0);
    OrelMatrix fontMatrix(0.001, 0, 0, 0.001, 0, 0);
    if (text.font && text.font->subtype == "Type3") {
        box = text.font->GetFontBBox();
        fontMatrix = text.font->GetFontMatrix();
    }
    box = MapBox(box, fontMatrix);
    box = MapBox(box, OrelMatrix(text.fontSize, 0, 0, text.fontSize, 0, 0));
    box = MapBox(box, text.tm);
    box = MapBox(box, ctm);
    if (extra)
        box = MapBox(box, *extra);
    return std::fabs(box.top - box.bottom);
}
