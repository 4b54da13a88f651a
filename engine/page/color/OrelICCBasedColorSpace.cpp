/*
 * Builds a space from an ICCBased array and answers each conversion by passing the padded input to
 * the alternate space. The reader settles N first, because both the fallback alternate and the
 * expected length of Range depend on it. The stored ranges serve GetDefaultRanges only; the
 * conversions do not clip to them. Each conversion pads into a local buffer, so converting changes
 * nothing in the object.
 */
#include "engine/page/color/OrelICCBasedColorSpace.h"

#include "engine/page/color/ColorLimits.h"
#include "engine/page/color/OrelDeviceColorSpaces.h"

#include <algorithm>
#include <memory>

using color_limits::kMaxComponents;

// The count is not checked here, yet AlternateInput copies that many values into a buffer of
// kMaxComponents; ReadICCBasedColorSpace enforces the limit before it calls this.
OrelICCBasedColorSpace::OrelICCBasedColorSpace(int componentCount, OrelColorSpace* alternate)
    : componentCount_(componentCount), alternate_(alternate)
{
}

// The alternate is cloned because each object deletes its own; a shared pointer value would be
// deleted twice.
OrelICCBasedColorSpace::OrelICCBasedColorSpace(const OrelICCBasedColorSpace& other)
    : OrelColorSpace(other), componentCount_(other.componentCount_), alternate_(other.alternate_->Clone())
{
    // Without these copies the clone would fall back to the 0..1 defaults of the member
    // initialisers.
    std::copy(other.rangeMin_, other.rangeMin_ + kRangeComponents, rangeMin_);
    std::copy(other.rangeMax_, other.rangeMax_ + kRangeComponents, rangeMax_);
}

OrelICCBasedColorSpace::~OrelICCBasedColorSpace() { delete alternate_; }

OrelColorSpace* OrelICCBasedColorSpace::Clone() const { return new OrelICCBasedColorSpace(*this); }

void OrelICCBasedColorSpace::SetRange(int index, double minimum, double maximum)
{
    if (index < 0 || index >= kRangeComponents)
        return;
    rangeMin_[index] = minimum;
    rangeMax_[index] = maximum;
}

void OrelICCBasedColorSpace::AlternateInput(const double* in, double* buffer) const
{
    // The callers pass an uninitialised array, so it is cleared in full before the values go in.
    // With N = 1 and an RGB alternate, 0.7 arrives as 0.7, 0, 0.
    std::fill(buffer, buffer + kMaxComponents, 0.0);
    std::copy(in, in + componentCount_, buffer);
}

void OrelICCBasedColorSpace::ToGray(const double* in, double* gray) const
{
    double buffer[kMaxComponents];
    AlternateInput(in, buffer);
    alternate_->ToGray(buffer, gray);
}

void OrelICCBasedColorSpace::ToRGB(const double* in, double* rgb) const
{
    double buffer[kMaxComponents];
    AlternateInput(in, buffer);
    alternate_->ToRGB(buffer, rgb);
}

void OrelICCBasedColorSpace::ToCMYK(const double* in, double* cmyk) const
{
    double buffer[kMaxComponents];
    AlternateInput(in, buffer);
    alternate_->ToCMYK(buffer, cmyk);
}

void OrelICCBasedColorSpace::GetDefaultRanges(double* minimum, double* extent, int) const
{
    // The second output is a width, not an upper bound: a range of -128..127 gives minimum -128
    // and extent 255.
    for (int i = 0; i < componentCount_; ++i) {
        minimum[i] = i < kRangeComponents ? rangeMin_[i] : 0;
        extent[i] = i < kRangeComponents ? rangeMax_[i] - rangeMin_[i] : 1;
    }
}

OrelColorSpace* ReadICCBasedColorSpace(CosObjRef object, int depth)
{
    CosObjRef stream;
    CosArrayGet(stream, object, 1);
    if (CosGetType(stream) != kCosTypeStream)
        throw OrelColorSpace::InvalidColorSpace("Bad ICCBased color space (stream)");
    CosObjRef dict;
    CosStreamGetDict(dict, stream);

    CosObjRef n;
    CosDictGet(n, dict, "N");
    if (CosGetType(n) != kCosTypeInteger)
        throw OrelColorSpace::InvalidColorSpace("Bad ICCBased color space (N)");
    int count = CosGetInt(n);
    // A colour needs at least one component, and every temporary of a conversion is sized for
    // the most an ICC profile can carry.
    if (count < 1 || count > kMaxComponents)
        throw OrelColorSpace::InvalidColorSpace("Bad ICCBased color space (N)");

    // Held in a unique_ptr until the space takes it over, so that the throw below loses nothing.
    std::unique_ptr<OrelColorSpace> alternate;
    CosObjRef entry;
    CosDictGet(entry, dict, "Alternate");
    if (CosGetType(entry) != kCosTypeNone) {
        std::string name;
        CosGetName(name, entry);
        alternate.reset(CreateNestedColorSpace(name, entry, depth + 1));
    }
    // An Alternate that yields no space is not an error; it is treated like an absent one, and N
    // picks the device space. Counts such as 2, with no device space to match, are valid only with
    // a usable Alternate.
    if (!alternate) {
        switch (count) {
        case 1: alternate = std::make_unique<OrelDeviceGrayColorSpace>(); break;
        case 3: alternate = std::make_unique<OrelDeviceRGBColorSpace>(); break;
        case 4: alternate = std::make_unique<OrelDeviceCMYKColorSpace>(); break;
        default: throw OrelColorSpace::InvalidColorSpace("Bad ICCBased color space - invalid N");
        }
    }

    auto space = std::make_unique<OrelICCBasedColorSpace>(count, alternate.release());
    CosObjRef range;
    CosDictGet(range, dict, "Range");
    // A Range of any other length is ignored as a whole and 0..1 stays in force; N = 3 needs
    // exactly 6 numbers.
    if (CosGetType(range) == kCosTypeArray && CosArrayGetCount(range) == 2 * count) {
        // Pairs after the fourth are not stored, since the arrays hold kRangeComponents entries.
        for (int i = 0; i < std::min(count, OrelICCBasedColorSpace::kRangeComponents); ++i) {
            CosObjRef low, high;
            CosArrayGet(low, range, 2 * i);
            CosArrayGet(high, range, 2 * i + 1);
            space->SetRange(i, CosGetNumber(low), CosGetNumber(high));
        }
    }
    // The caller owns the returned space.
    return space.release();
}
