/*
 * Converts colours of the three CIE-based families and builds their space objects from PDF arrays.
 * The two Cal spaces pass their components on to the device conversions, while Lab computes RGB
 * itself and derives gray and CMYK from it. The readers start from an object with default values
 * and overwrite those for which the dictionary has a well-formed entry. Lab's ToRGB depends on the
 * white point and the factors together, so the two must be kept in step.
 */
#include "engine/page/color/OrelCIEColorSpaces.h"

#include "engine/page/color/OrelDeviceColorSpaces.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// XYZ to linear RGB.
constexpr double kXYZToRGB[3][3] = {
    {3.240449, -1.537136, -0.498531},
    {-0.969265, 1.876011, 0.041556},
    {0.055643, -0.204026, 1.057229},
};

// The cube and the straight line meet at f = 6/29, where both give 216/24389, about 0.00886, so
// there is no jump. The line reaches 0 at f = 4/29.
double InverseLabF(double f)
{
    if (f >= 6.0 / 29.0)
        return f * f * f;
    return (f - 4.0 / 29.0) * (108.0 / 841.0);
}

// Element 1 of the space array, which must be its parameter dictionary.
CosObjRef ParameterDict(CosObjRef object, const char* failure)
{
    CosObjRef dict;
    CosArrayGet(dict, object, 1);
    if (CosGetType(dict) != kCosTypeDict)
        throw OrelColorSpace::InvalidColorSpace(failure);
    return dict;
}

// The readers ignore the result: an entry of the wrong type or length leaves `out` as it was, so a
// WhitePoint of two numbers keeps the default 1, 1, 1.
bool ReadEntry(CosObjRef dict, const char* key, int count, double* out)
{
    CosObjRef entry;
    CosDictGet(entry, dict, key);
    return OrelColorSpace::ReadNumbers(entry, count, out);
}

} // namespace

void OrelCalGrayColorSpace::ToGray(const double* in, double* gray) const { OrelDeviceGrayColorSpace::GrayToGray(in, gray); }
void OrelCalGrayColorSpace::ToRGB(const double* in, double* rgb) const { OrelDeviceGrayColorSpace::GrayToRGB(in, rgb); }
void OrelCalGrayColorSpace::ToCMYK(const double* in, double* cmyk) const { OrelDeviceGrayColorSpace::GrayToCMYK(in, cmyk); }

void OrelCalRGBColorSpace::ToGray(const double* in, double* gray) const { OrelDeviceRGBColorSpace::RGBToGray(in, gray); }
void OrelCalRGBColorSpace::ToRGB(const double* in, double* rgb) const { OrelDeviceRGBColorSpace::RGBToRGB(in, rgb); }
void OrelCalRGBColorSpace::ToCMYK(const double* in, double* cmyk) const { OrelDeviceRGBColorSpace::RGBToCMYK(in, cmyk); }

void OrelLabColorSpace::ComputeFactors()
{
    // Each factor is the inverse of the linear value that the white point itself gives. For the
    // default white point the red row sums to 1.204782, so the red factor is about 0.83.
    for (int i = 0; i < 3; ++i)
        factor[i] = 1 / (kXYZToRGB[i][0] * whitePoint[0] + kXYZToRGB[i][1] * whitePoint[1] + kXYZToRGB[i][2] * whitePoint[2]);
}

void OrelLabColorSpace::ToRGB(const double* in, double* rgb) const
{
    double lightness = std::clamp(in[0], 0.0, 100.0);
    // std::clamp hands a NaN back unchanged, because its comparisons are false, so it is replaced
    // here.
    if (std::isnan(in[0]))
        lightness = 0;
    // L = 100 with a = b = 0 makes all three f values 1, so XYZ is the white point and RGB comes
    // out as 1, 1, 1. L = 0 gives 16/116 = 4/29, which InverseLabF turns into 0, black.
    double fy = (lightness + 16) / 116;
    double fx = fy + in[1] / 500;
    double fz = fy - in[2] / 200;
    double xyz[3] = {whitePoint[0] * InverseLabF(fx), whitePoint[1] * InverseLabF(fy), whitePoint[2] * InverseLabF(fz)};
    for (int i = 0; i < 3; ++i) {
        double linear = kXYZToRGB[i][0] * xyz[0] + kXYZToRGB[i][1] * xyz[1] + kXYZToRGB[i][2] * xyz[2];
        // Clamping comes before the root: colours outside the RGB gamut can give negative linear
        // values, whose root would be NaN.
        rgb[i] = std::sqrt(Clamp(linear * factor[i]));
    }
}

void OrelLabColorSpace::ToGray(const double* in, double* gray) const
{
    double rgb[3];
    ToRGB(in, rgb);
    OrelDeviceRGBColorSpace::RGBToGray(rgb, gray);
}

void OrelLabColorSpace::ToCMYK(const double* in, double* cmyk) const
{
    double rgb[3];
    ToRGB(in, rgb);
    OrelDeviceRGBColorSpace::RGBToCMYK(rgb, cmyk);
}

void OrelLabColorSpace::GetDefaultRanges(double* minimum, double* extent, int) const
{
    minimum[0] = 0;
    extent[0] = 100;
    minimum[1] = range[0];
    // The extent is a width and not an upper end: the default -100 to 100 gives minimum -100 and
    // extent 200.
    extent[1] = range[1] - range[0];
    minimum[2] = range[2];
    extent[2] = range[3] - range[2];
}

OrelColorSpace* ReadCalGrayColorSpace(CosObjRef object)
{
    CosObjRef dict = ParameterDict(object, "Bad CalGray color space");
    // The unique_ptr frees the space if a read below throws; release then hands it to the caller.
    auto space = std::make_unique<OrelCalGrayColorSpace>();
    ReadEntry(dict, "WhitePoint", 3, space->whitePoint);
    ReadEntry(dict, "BlackPoint", 3, space->blackPoint);
    CosObjRef gamma;
    CosDictGet(gamma, dict, "Gamma");
    // Gamma is a single number here, not an array as in CalRGB; any other type keeps the default
    // 1.
    if (CosGetType(gamma) == kCosTypeInteger || CosGetType(gamma) == kCosTypeReal)
        space->gamma = CosGetNumber(gamma);
    return space.release();
}

OrelColorSpace* ReadCalRGBColorSpace(CosObjRef object)
{
    CosObjRef dict = ParameterDict(object, "Bad CalRGB color space");
    auto space = std::make_unique<OrelCalRGBColorSpace>();
    ReadEntry(dict, "WhitePoint", 3, space->whitePoint);
    ReadEntry(dict, "BlackPoint", 3, space->blackPoint);
    ReadEntry(dict, "Gamma", 3, space->gamma);
    ReadEntry(dict, "Matrix", 9, space->matrix);
    return space.release();
}

OrelColorSpace* ReadLabColorSpace(CosObjRef object)
{
    CosObjRef dict = ParameterDict(object, "Bad Lab color space");
    auto space = std::make_unique<OrelLabColorSpace>();
    ReadEntry(dict, "WhitePoint", 3, space->whitePoint);
    ReadEntry(dict, "BlackPoint", 3, space->blackPoint);
    ReadEntry(dict, "Range", 4, space->range);
    // Has to follow the WhitePoint read. With the factors left at 1, even the default white would
    // give a linear blue of about 0.909 instead of 1.
    space->ComputeFactors();
    return space.release();
}
