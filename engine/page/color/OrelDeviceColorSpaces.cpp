/*
 * Converts gray, RGB and CMYK values into one another with plain arithmetic on the arguments
 * alone, so no conversion depends on an earlier one. For gray and RGB the formulas sit in static
 * functions and the virtual methods only forward to them, so a change to a static rule also
 * changes every other space that calls it. CMYK keeps its formulas in the virtual methods
 * themselves.
 */
#include "engine/page/color/OrelDeviceColorSpaces.h"

#include <algorithm>

void OrelDeviceGrayColorSpace::GrayToGray(const double* in, double* gray) { gray[0] = Clamp(in[0]); }

void OrelDeviceGrayColorSpace::GrayToRGB(const double* in, double* rgb)
{
    rgb[0] = rgb[1] = rgb[2] = Clamp(in[0]);
}

void OrelDeviceGrayColorSpace::GrayToCMYK(const double* in, double* cmyk)
{
    // Gray is carried by black alone: 0.25 becomes 0, 0, 0, 0.75.
    cmyk[0] = cmyk[1] = cmyk[2] = 0;
    cmyk[3] = Clamp(1 - in[0]);
}

void OrelDeviceGrayColorSpace::ToGray(const double* in, double* gray) const { GrayToGray(in, gray); }
void OrelDeviceGrayColorSpace::ToRGB(const double* in, double* rgb) const { GrayToRGB(in, rgb); }
void OrelDeviceGrayColorSpace::ToCMYK(const double* in, double* cmyk) const { GrayToCMYK(in, cmyk); }

void OrelDeviceRGBColorSpace::RGBToGray(const double* in, double* gray)
{
    // The weights add up to 1, so a neutral colour keeps its value: 0.5 in all three gives 0.5.
    gray[0] = Clamp(0.299 * in[0] + 0.587 * in[1] + 0.114 * in[2]);
}

void OrelDeviceRGBColorSpace::RGBToRGB(const double* in, double* rgb)
{
    for (int i = 0; i < 3; ++i)
        rgb[i] = Clamp(in[i]);
}

void OrelDeviceRGBColorSpace::RGBToCMYK(const double* in, double* cmyk)
{
    double c = Clamp(1 - in[0]);
    double m = Clamp(1 - in[1]);
    double y = Clamp(1 - in[2]);
    // The part common to all three inks moves into black, which leaves at least one ink at zero.
    // RGB 0.2, 0.5, 0.6 gives inks 0.8, 0.5, 0.4, so k is 0.4 and the result is 0.4, 0.1, 0, 0.4.
    // As k is the smallest, no difference goes below zero.
    double k = std::min({c, m, y});
    cmyk[0] = c - k;
    cmyk[1] = m - k;
    cmyk[2] = y - k;
    cmyk[3] = k;
}

void OrelDeviceRGBColorSpace::ToGray(const double* in, double* gray) const { RGBToGray(in, gray); }
void OrelDeviceRGBColorSpace::ToRGB(const double* in, double* rgb) const { RGBToRGB(in, rgb); }
void OrelDeviceRGBColorSpace::ToCMYK(const double* in, double* cmyk) const { RGBToCMYK(in, cmyk); }

void OrelDeviceCMYKColorSpace::ToGray(const double* in, double* gray) const
{
    // Heavy ink drives the sum below zero (all four at 1 give -1), hence the Clamp.
    gray[0] = Clamp(1 - in[3] - 0.299 * in[0] - 0.587 * in[1] - 0.114 * in[2]);
}

// Each of the eight corners of the ink cube (no ink, one, two or three inks) has a measured
// colour; the result is their blend weighted by how much of each ink is laid down.
void OrelDeviceCMYKColorSpace::ToRGB(const double* in, double* rgb) const
{
    // Black is added to each ink, so the blend needs three dimensions, not four: 0.2, 0, 0, 0.5
    // becomes 0.7, 0.5, 0.5.
    double c = Clamp(in[0] + in[3]);
    double m = Clamp(in[1] + in[3]);
    double y = Clamp(in[2] + in[3]);
    // Black alone has to stay neutral. The blend below would turn k = 0.5 into about 0.49, 0.39,
    // 0.39, where this branch gives 0.5 three times. Being a negated test, it also takes a NaN
    // sum.
    if (!(in[0] + in[1] + in[2] > 0)) {
        rgb[0] = 1 - c;
        rgb[1] = 1 - m;
        rgb[2] = 1 - y;
        return;
    }
    double c1 = 1 - c, m1 = 1 - m, y1 = 1 - y;
    // Each weight is a product of ink and no-ink shares. The eighth, c * m * y, is left out
    // because that corner counts as black and adds nothing to any channel.
    double white = c1 * m1 * y1;
    double cyan = c * m1 * y1;
    double magenta = c1 * m * y1;
    double yellow = c1 * m1 * y;
    double red = c1 * m * y;
    double green = c * m1 * y;
    double blue = c * m * y1;
    // A corner missing from a sum has 0 in that channel. Full cyan alone has weight 1 and gives 0,
    // 0.6196, 0.7804.
    rgb[0] = Clamp(white + 0.9137 * magenta + 0.9961 * yellow + 0.9882 * red);
    rgb[1] = Clamp(white + yellow + 0.6196 * cyan + 0.5176 * green);
    rgb[2] = Clamp(white + 0.7804 * cyan + 0.5412 * magenta + 0.0667 * red + 0.2118 * green + 0.4863 * blue);
}

void OrelDeviceCMYKColorSpace::ToCMYK(const double* in, double* cmyk) const
{
    for (int i = 0; i < 4; ++i)
        cmyk[i] = Clamp(in[i]);
}
