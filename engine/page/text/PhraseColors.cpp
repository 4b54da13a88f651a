/*
 * Settles a run's text and background colours, then tests whether the two can be told apart. Over
 * a filled area, a missing colour becomes black or white by the grey of the other. The comparison
 * comes last, so it sees the substituted colours.
 */
#include "engine/page/text/PhraseColors.h"

#include "engine/page/text/RunTextColor.h"

#include <cmath>
#include <initializer_list>

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0;

double Channel(uint32_t color, int shift)
{
    return static_cast<double>((color >> shift) & 0xFFu);
}

double Distance(uint32_t a, uint32_t b)
{
    double sum = 0;
    for (int shift : {0, 8, 16}) {
        const double d = Channel(a, shift) - Channel(b, shift);
        sum += d * d;
    }
    return std::sqrt(sum);
}

}  // namespace

double ColorGrey(uint32_t color)
{
    return (0.3 * Channel(color, 0) + 0.59 * Channel(color, 8) + 0.11 * Channel(color, 16)) / 255;
}

PhraseColors ResolvePhraseColors(uint32_t textColor, bool areaFound, uint32_t areaColor, bool keepSameColor)
{
    PhraseColors colors;
    colors.text = textColor;
    if (areaFound) {
        if (areaColor == kNoTextColor) {
            if (textColor == kNoTextColor) {
                colors.text = kBlack;
                colors.background = kWhite;
            } else {
                colors.background = ColorGrey(textColor) > 0.9 ? kBlack : kWhite;
            }
        } else {
            colors.background = areaColor;
            if (textColor == kNoTextColor)
                colors.text = ColorGrey(areaColor) < 0.1 ? kWhite : kBlack;
        }
    }
    // With no area the background is still the default white, so white text is dropped here or,
    // under keepSameColor, put on black. Channels each 5 apart give 8.66 and match; 6 apart give
    // 10.39 and do not.
    if (Distance(colors.text, colors.background) < 10) {
        if (keepSameColor)
            colors.background = ColorGrey(colors.text) > 0.9 ? kBlack : kWhite;
        else
            colors.dropped = true;
    }
    return colors;
}
