#pragma once
// OrelColorSpace: the colour-space family that turns every colour of a page into RGB (and gray
// and CMYK), with its factory CreateColorSpace. A space owns the spaces and functions it is
// built on and deletes them with itself; Clone copies all of them.
// CreateColorSpace never throws: a space that cannot be built is null. The readers it calls
// throw OrelColorSpace::InvalidColorSpace, which the factory turns into null.
// Conversions never fail, never allocate, and read at most GetComponentCount() values of their
// input; the caller's output holds one value for gray, three for RGB and four for CMYK.
#include "engine/page/geometry/OrelException.h"
#include "engine/reader/CosInterface.h"

#include <cstdint>
#include <string>

class OrelColorSpace {
public:
    class Exception : public OrelException {};
    class InvalidColorSpace : public Exception {
    public:
        explicit InvalidColorSpace(const std::string& text);
        const char* What() const override { return message_.c_str(); }

    private:
        std::string message_;
    };

    // What GetMode answers; ColorSpaceFamilyName gives the family name back.
    enum Mode {
        kDeviceGray = 0,
        kCalGray = 1,
        kDeviceRGB = 2,
        kCalRGB = 3,
        kDeviceCMYK = 4,
        kLab = 5,
        kICCBased = 6,
        kIndexed = 7,
        kSeparation = 8,
        kDeviceN = 9,
        kPattern = 10,
    };

    virtual ~OrelColorSpace() = default;
    // A new, independent deep copy; the caller owns it.
    virtual OrelColorSpace* Clone() const = 0;
    virtual int GetMode() const = 0;
    virtual void ToGray(const double* in, double* gray) const = 0;
    virtual void ToRGB(const double* in, double* rgb) const = 0;
    virtual void ToCMYK(const double* in, double* cmyk) const = 0;
    virtual int GetComponentCount() const = 0;
    // Per component the lower end and the width of the decode range; the buffers hold
    // GetComponentCount() values. Only an Indexed space uses maxIndex.
    virtual void GetDefaultRanges(double* minimum, double* extent, int maxIndex) const;

    OrelColorSpace& operator=(const OrelColorSpace&) = delete;

    // 0 below 0 (and for NaN), 1 above 1.
    static double Clamp(double value);
    // `count` numbers from `array` when it is an array of exactly that many elements; an element
    // that is not a number reads as 0. False, with `out` untouched, otherwise.
    static bool ReadNumbers(CosObjRef array, int count, double* out);

protected:
    OrelColorSpace() = default;
    OrelColorSpace(const OrelColorSpace&) = default;
};

// `spaceObject` is the ColorSpace sub-dictionary of the resources (looked up by `name`), a
// colour-space array, or an empty handle with a device family name. Null when no space can be
// built; the caller owns the result.
OrelColorSpace* CreateColorSpace(std::string name, CosObjRef spaceObject);
// The same for a space that another space is built on; `depth` counts the spaces around it.
OrelColorSpace* CreateNestedColorSpace(const std::string& name, CosObjRef spaceObject, int depth);

// The family name of a mode, or "" for a number that is not one.
const char* ColorSpaceFamilyName(int mode);

// An RGB triple in 0..1 as the document model's 0x00BBGGRR value.
uint32_t PackRGB(const double* rgb);
