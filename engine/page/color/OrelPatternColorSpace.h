#pragma once
// OrelPatternColorSpace: painting with a pattern. It has no components of its own and converts
// every colour to fixed values (a light gray); the underlying space of an uncoloured pattern is
// owned and kept but not used. The reader throws OrelColorSpace::InvalidColorSpace.
#include "engine/page/color/OrelColorSpace.h"

class OrelPatternColorSpace : public OrelColorSpace {
public:
    // Takes ownership of `underlying`, which may be null (a coloured pattern).
    explicit OrelPatternColorSpace(OrelColorSpace* underlying = nullptr);
    ~OrelPatternColorSpace() override;

    OrelColorSpace* Clone() const override;
    int GetMode() const override { return kPattern; }
    void ToGray(const double* in, double* gray) const override;
    void ToRGB(const double* in, double* rgb) const override;
    void ToCMYK(const double* in, double* cmyk) const override;
    int GetComponentCount() const override { return 0; }

    const OrelColorSpace* Underlying() const { return underlying_; }

private:
    OrelPatternColorSpace(const OrelPatternColorSpace& other);

    OrelColorSpace* underlying_;
};

// [/Pattern] or [/Pattern underlying]; `depth` counts the spaces around this one.
OrelColorSpace* ReadPatternColorSpace(CosObjRef object, int depth);
