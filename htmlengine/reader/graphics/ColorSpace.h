#pragma once
// Colour spaces and the conversion of colours into RGB. CColorSpaceCache parses a colour-space
// object (a name or an array) into a CColorSpace and keeps the document's entries;
// CColorSpace::ToColorRef turns component values into a COLORREF (0x00BBGGRR), and
// CColorSpaceEntry::ConvertPixel turns image samples into blue, green, red bytes through a
// one-pixel memo.
//
// Parsing throws C_PDF_Exception -1 for an ICC profile that cannot be read and has no usable
// "Alternate", passes on the fetch's C_PDF_Exception, and stops through the fatal-error stop
// for an unknown family name (11 for a name, 12 for an array head). Converting never throws:
// a failing tint transform gives black. ICC profiles are read from memory; nothing is written
// to disk.
#include "htmlengine/reader/graphics/PdfFunction.h"
#include "htmlengine/reader/objects/PdfObject.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace glean {

class CXrefContext;

enum ColorSpaceFamily : int32_t {
    kCalCmyk = 1,
    kCalRgb = 10,
    kCalGray = 11,
    kLab = 12,
    kIccBased = 13,
    kDeviceRgb = 20,
    kDeviceCmyk = 21,
    kDeviceGray = 22,
    kDefaultRgb = 23,
    kDefaultCmyk = 24,
    kDefaultGray = 25,
    kSeparation = 30,
    kDeviceN = 31,
    kIndexed = 32,
    kPattern = 33,
};

using COLORREF = uint32_t;

constexpr uint32_t kSignatureRgb = 0x52474220;  // 'RGB '
constexpr uint32_t kSignatureCmyk = 0x434D594B; // 'CMYK'
constexpr uint32_t kSignatureLab = 0x4C616220;  // 'Lab '
constexpr uint32_t kSignatureXyz = 0x58595A20;  // 'XYZ '
constexpr uint32_t kSignatureGray = 0x47524159; // 'GRAY'

class CColorSpace {
public:
    explicit CColorSpace(int32_t family = kDeviceGray) : family(family) {}

    COLORREF ToColorRef(double c0, double c1, double c2, double c3);
    // Image samples already scaled to bytes; an Indexed space takes the index in `a`.
    void PixelToBgr(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint8_t* blue, uint8_t* green, uint8_t* red);
    void Release();

    int32_t componentCount = 0;
    std::unique_ptr<CFunctionCache> tintFunctions;
    uint32_t profileSignature = 0;
    int32_t family;
    std::array<double, 3> whitePoint{-1.0, 1.0, -1.0};
    std::array<double, 3> blackPoint{0, 0, 0};
    std::array<double, 3> gamma{1, 1, 1};
    std::array<double, 9> matrix{1, 0, 0, 1, 0, 0, 1, 0, 0};
    std::array<int32_t, 4> labRange{-100, 100, -100, 100};
    int32_t hival = 0;
    std::unique_ptr<CColorSpace> base;
    std::vector<uint8_t> palette; // 1,024 bytes for Indexed, else empty

private:
    // A Separation or DeviceN array that held neither a transform nor an alternate has none.
    bool HasTint() const { return tintFunctions && (!tintFunctions->functions.empty() || tintFunctions->preceding); }
    // The tint transform and its alternate; false when it gave no outputs or failed.
    bool Tint(double c0, double c1, double c2, double c3, COLORREF* out);
};

// The number of components of a family (ICCBased: its N); fatal-error stop 21 for the
// families that only ever stand as an alternate.
int32_t ColorSpaceComponentCount(const CColorSpace& space);

struct CColorSpaceEntry {
    COLORREF DefaultColor();
    COLORREF ToColorRef(double c0, double c1, double c2, double c3)
    {
        return colorSpace ? colorSpace->ToColorRef(c0, c1, c2, c3) : 0;
    }
    void ConvertPixel(uint8_t a, uint8_t b, uint8_t c, uint8_t d, int32_t bits, uint8_t* blue, uint8_t* green,
                      uint8_t* red);
    void Release()
    {
        colorSpace.reset();
        resolved.reset();
    }

    int32_t objectNumber = -1;
    int32_t generation = -1;
    std::unique_ptr<CPdfObject> resolved;
    std::unique_ptr<CColorSpace> colorSpace;
    std::array<uint8_t, 4> lastInput{};
    int32_t lastBits = -1; // no pixel yet
    std::array<uint8_t, 3> lastOutput{};
};

class CColorSpaceCache {
public:
    explicit CColorSpaceCache(CXrefContext& context) : context_(context) {}

    // A new colour space for a resolved colour-space object, or null for a null one.
    std::unique_ptr<CColorSpace> Parse(const CPdfObject* object) { return Parse(object, 0); }

    // The entry for a resource dictionary's value `entryValue` (found again when it is a
    // reference to an object parsed before, or a direct value written the same as one parsed
    // before) or for a colour-space object `object` (always a new entry); null when neither
    // is given.
    CColorSpaceEntry* Get(const CPdfObject* entryValue, const CPdfObject* object);
    // The entry made for the indirect object (objectNumber, generation); never for (-1, -1),
    // the identity that every direct value shares.
    CColorSpaceEntry* Find(int32_t objectNumber, int32_t generation) const;
    void Clear()
    {
        direct_.clear();
        entries_.clear();
    }
    std::size_t Size() const { return entries_.size(); }

private:
    std::unique_ptr<CColorSpace> Parse(const CPdfObject* object, int depth);
    std::unique_ptr<CColorSpace> ParseIccBased(const CPdfObject* array, int depth);

    CXrefContext& context_;
    std::vector<std::unique_ptr<CColorSpaceEntry>> entries_;
    std::unordered_map<std::string, CColorSpaceEntry*> direct_; // direct values by their text
};

COLORREF RgbToColorRef(double r, double g, double b);
COLORREF CmykToColorRef(double c, double m, double y, double k);
COLORREF CalRgbToColorRef(const CColorSpace& space, double a, double b, double c);
COLORREF LabToColorRef(const CColorSpace& space, int32_t L, int32_t a, int32_t b);
void XyzPreCurve(double* xyz);
void XyzToLinearRgb(double* xyz);
void RgbPostCurve(double* rgb);
COLORREF XyzToColorRef(double x, double y, double z);

// The data colour space of an ICC profile's header, or 0 when the bytes are no profile.
uint32_t IccDataColorSpace(const uint8_t* bytes, std::size_t size);

} // namespace glean
