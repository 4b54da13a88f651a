#include "engine/page/text/EffectiveFontSize.h"

#include "engine/page/content/TextState.h"
#include "engine/page/font/OrelFont.h"
#include "engine/page/geometry/OrelMatrix.h"
#include "engine/page/geometry/OrelRect.h"
#include "engine/page/text/TextSpaceMapping.h"

#include <algorithm>
#include <cmath>

double EffectiveFontSize(const TextState& text, const OrelMatrix& ctm, const OrelMatrix* extra)
{
    OrelRect glyphs;
    OrelMatrix fontMatrix;
    if (text.font && text.font->subtype == "Type3") {
        // An em as the widths measure it; the glyph box of a subset that holds a few glyphs
        // (one asterisk, one dollar sign) is no measure of the font's size.
        const double em = text.font->Type3EmInGlyphUnits();
        glyphs = em > 0 ? OrelRect(0, em, em, 0) : text.font->GetFontBBox();
        fontMatrix = text.font->GetFontMatrix();
    } else {
        glyphs = OrelRect(0, 1000, 1000, 0);
        fontMatrix = OrelMatrix(0.001, 0, 0, 0.001, 0, 0);
    }
    OrelMatrix whole;
    fontMatrix.Multiply(OrelMatrix(text.fontSize, 0, 0, text.fontSize, 0, 0), whole);
    whole.Multiply(text.tm, whole);
    whole.Multiply(ctm, whole);
    if (extra)
        whole.Multiply(*extra, whole);
    // Text at a slant of its own (a watermark across the page) is as tall as its em reaches
    // across its baseline; the page's vertical would see a share of it.
    const double alongX = std::fabs(whole.a), alongY = std::fabs(whole.b);
    const double baseline = std::hypot(whole.a, whole.b);
    if (std::isfinite(baseline) && baseline > 0 && std::min(alongX, alongY) > 0.02 * std::max(alongX, alongY))
        return std::fabs(glyphs.top - glyphs.bottom) * std::fabs(whole.a * whole.d - whole.b * whole.c) / baseline;
    OrelRect box = MapBoxThreeCorners(glyphs, fontMatrix);
    box = MapBoxThreeCorners(box, OrelMatrix(text.fontSize, 0, 0, text.fontSize, 0, 0));
    box = MapBoxThreeCorners(box, text.tm);
    box = MapBoxThreeCorners(box, ctm);
    if (extra)
        box = MapBoxThreeCorners(box, *extra);
    return std::fabs(box.top - box.bottom);
}
