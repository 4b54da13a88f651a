#pragma once
// OrelICCBasedColorSpace: a space described by an ICC profile, converted through its alternate
// space; the profile data is never read. It owns the alternate, which is never null.
// N and the alternate's component count may differ: the conversions hand the alternate N values
// followed by zeros, never more than the caller gave.
// The reader throws OrelColorSpace::InvalidColorSpace for a malformed space.
#include "engine/page/color/OrelColorSpace.h"

class OrelICCBasedColorSpace : public OrelColorSpace {
public:
    // Takes ownership of `alternate`; 1 <= componentCount <= color_limits::kMaxComponents.
    OrelICCBasedColorSpace(int componentCount, OrelColorSpace* alternate);
    ~OrelICCBasedColorSpace() override;

    OrelColorSpace* Clone() const override;
    int GetMode() const override { return kICCBased; }
    void ToGray(const double* in, double* gray) const override;
    void ToRGB(const double* in, double* rgb) const override;
    void ToCMYK(const double* in, double* cmyk) const override;
    int GetComponentCount() const override { return componentCount_; }
    // The declared Range of the first four components; 0..1 beyond them.
    void GetDefaultRanges(double* minimum, double* extent, int maxIndex) const override;

    const OrelColorSpace& Alternate() const { return *alternate_; }
    // Range of component `index` below 4.
    void SetRange(int index, double minimum, double maximum);

    static constexpr int kRangeComponents = 4;

private:
    OrelICCBasedColorSpace(const OrelICCBasedColorSpace& other);
    // The caller's N values, then zeros up to what the alternate reads.
    void AlternateInput(const double* in, double* buffer) const;

    int componentCount_;
    OrelColorSpace* alternate_;
    double rangeMin_[kRangeComponents] = {0, 0, 0, 0};
    double rangeMax_[kRangeComponents] = {1, 1, 1, 1};
};

// [/ICCBased stream]; `depth` counts the spaces around this one.
OrelColorSpace* ReadICCBasedColorSpace(CosObjRef object, int depth);
