#include "engine/page/text/EffectiveFontSize.h"

#include "engine/page/content/TextState.h"
#include "engine/page/font/OrelFont.h"
#include "engine/page/geometry/OrelMatrix.h"
#include "engine/page/geometry/OrelRect.h"
#include "engine/page/text/TextSpaceMapping.h"

#include <cmath>

double EffectiveFontSize(const TextState& text, const OrelMatrix& ctm, const OrelMatrix* extra)
{
    OrelRect box;
    if (text.font && text.font->subtype == "Type3") {
        // An em as the widths measure it; the glyph box of a subset that holds a few glyphs
        // (one asterisk, one dollar sign) is no measure of the font's size.
        const double em = text.font->Type3EmInGlyphUnits();
        box = MapBoxThreeCorners(em > 0 ? OrelRect(0, em, em, 0) : text.font->GetFontBBox(),
                                 text.font->GetFontMatrix());
    } else {
        // The box of every other font in text space, the same for every run.
        static const OrelRect kStandardBox =
            MapBoxThreeCorners(OrelRect(0, 1000, 1000, 0), OrelMatrix(0.001, 0, 0, 0.001, 0, 0));
        box = kStandardBox;
    }
    box = MapBoxThreeCorners(box, OrelMatrix(text.fontSize, 0, 0, text.fontSize, 0, 0));
    box = MapBoxThreeCorners(box, text.tm);
    box = MapBoxThreeCorners(box, ctm);
    if (extra)
        box = MapBoxThreeCorners(box, *extra);
    return std::fabs(box.top - box.bottom);
}
