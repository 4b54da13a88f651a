/*
 * Chooses between fill and stroke colour by render mode and packs the choice into one integer.
 */
#include "engine/page/text/RunTextColor.h"

#include "engine/page/color/OrelColorSpace.h"

namespace {

double Grey(const double rgb[3])
{
    return 0.3 * rgb[0] + 0.59 * rgb[1] + 0.11 * rgb[2];
}

}  // namespace

uint32_t RunTextColor(int renderMode, const double fillRGB[3], bool fillSet, const double strokeRGB[3], bool strokeSet)
{
    // One set colour is enough to go on; the mode may still pick the other, used as passed in.
    if (!fillSet && !strokeSet)
        return kNoTextColor;
    switch (renderMode) {
    case 0:
    case 4:
        return PackRGB(fillRGB);
    case 1:
    case 5:
        return PackRGB(strokeRGB);
    case 2:
    case 3:
    case 6:
        // Fill and stroke both show: the darker one carries the glyph's shape.
        return PackRGB(Grey(strokeRGB) < Grey(fillRGB) ? strokeRGB : fillRGB);
    default:
        return 0xFFFFFFu;
    }
}
