#pragma once
// The CIE-based spaces CalGray, CalRGB and Lab. No colour management is done: CalGray and
// CalRGB convert like DeviceGray and DeviceRGB and keep their parameters only to be complete;
// Lab goes to RGB through a fixed XYZ matrix scaled so that its white point is white.
// The readers throw OrelColorSpace::InvalidColorSpace for an array without its dictionary.
#include "engine/page/color/OrelColorSpace.h"

class OrelCalGrayColorSpace : public OrelColorSpace {
public:
    OrelColorSpace* Clone() const override { return new OrelCalGrayColorSpace(*this); }
    int GetMode() const override { return kCalGray; }
    void ToGray(const double* in, double* gray) const override;
    void ToRGB(const double* in, double* rgb) const override;
    void ToCMYK(const double* in, double* cmyk) const override;
    int GetComponentCount() const override { return 1; }

    double whitePoint[3] = {1, 1, 1};
    double blackPoint[3] = {0, 0, 0};
    double gamma = 1;
};

class OrelCalRGBColorSpace : public OrelColorSpace {
public:
    OrelColorSpace* Clone() const override { return new OrelCalRGBColorSpace(*this); }
    int GetMode() const override { return kCalRGB; }
    void ToGray(const double* in, double* gray) const override;
    void ToRGB(const double* in, double* rgb) const override;
    void ToCMYK(const double* in, double* cmyk) const override;
    int GetComponentCount() const override { return 3; }

    double whitePoint[3] = {1, 1, 1};
    double blackPoint[3] = {0, 0, 0};
    double gamma[3] = {1, 1, 1};
    double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

class OrelLabColorSpace : public OrelColorSpace {
public:
    OrelColorSpace* Clone() const override { return new OrelLabColorSpace(*this); }
    int GetMode() const override { return kLab; }
    void ToGray(const double* in, double* gray) const override;
    // L is taken within 0..100; a and b as they are.
    void ToRGB(const double* in, double* rgb) const override;
    void ToCMYK(const double* in, double* cmyk) const override;
    int GetComponentCount() const override { return 3; }
    // L 0..100, then a and b over the space's Range.
    void GetDefaultRanges(double* minimum, double* extent, int maxIndex) const override;

    // The factors that map the white point to RGB 1, 1, 1; call after setting the white point.
    void ComputeFactors();

    double whitePoint[3] = {1, 1, 1};
    double blackPoint[3] = {0, 0, 0};
    double range[4] = {-100, 100, -100, 100};  // amin, amax, bmin, bmax
    double factor[3] = {1, 1, 1};              // red, green, blue
};

// [/CalGray dict], [/CalRGB dict], [/Lab dict].
OrelColorSpace* ReadCalGrayColorSpace(CosObjRef object);
OrelColorSpace* ReadCalRGBColorSpace(CosObjRef object);
OrelColorSpace* ReadLabColorSpace(CosObjRef object);
