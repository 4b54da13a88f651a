#pragma once
// The device spaces DeviceGray, DeviceRGB and DeviceCMYK: no parameters, fixed conversions
// (CMYK to RGB through a table of ink colours). They own nothing and throw nothing.
#include "engine/page/color/OrelColorSpace.h"

class OrelDeviceGrayColorSpace : public OrelColorSpace {
public:
    OrelColorSpace* Clone() const override { return new OrelDeviceGrayColorSpace; }
    int GetMode() const override { return kDeviceGray; }
    void ToGray(const double* in, double* gray) const override;
    void ToRGB(const double* in, double* rgb) const override;
    void ToCMYK(const double* in, double* cmyk) const override;
    int GetComponentCount() const override { return 1; }

    // The gray rules, shared with CalGray.
    static void GrayToGray(const double* in, double* gray);
    static void GrayToRGB(const double* in, double* rgb);
    static void GrayToCMYK(const double* in, double* cmyk);
};

class OrelDeviceRGBColorSpace : public OrelColorSpace {
public:
    OrelColorSpace* Clone() const override { return new OrelDeviceRGBColorSpace; }
    int GetMode() const override { return kDeviceRGB; }
    void ToGray(const double* in, double* gray) const override;
    void ToRGB(const double* in, double* rgb) const override;
    void ToCMYK(const double* in, double* cmyk) const override;
    int GetComponentCount() const override { return 3; }

    // The RGB rules, shared with CalRGB and Lab.
    static void RGBToGray(const double* in, double* gray);
    static void RGBToRGB(const double* in, double* rgb);
    static void RGBToCMYK(const double* in, double* cmyk);
};

class OrelDeviceCMYKColorSpace : public OrelColorSpace {
public:
    OrelColorSpace* Clone() const override { return new OrelDeviceCMYKColorSpace; }
    int GetMode() const override { return kDeviceCMYK; }
    void ToGray(const double* in, double* gray) const override;
    void ToRGB(const double* in, double* rgb) const override;
    void ToCMYK(const double* in, double* cmyk) const override;
    int GetComponentCount() const override { return 4; }
};
