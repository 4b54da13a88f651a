#pragma once
// The Separation and DeviceN spaces: tints of named colourants that a tint transform (a PDF
// function) turns into colours of an alternate space. Each owns its alternate (never null) and
// its tint transform (null when the transform could not be built: the tints then go to the
// alternate as its components, zeros after them).
// A DeviceN space has at most color_limits::kMaxColorants colourants.
// The readers throw OrelColorSpace::InvalidColorSpace for a malformed space.
#include "engine/page/color/ColorLimits.h"
#include "engine/page/color/OrelColorSpace.h"
#include "engine/page/function/Function.h"

#include <string>
#include <vector>

class OrelSeparationColorSpace : public OrelColorSpace {
public:
    // Takes ownership of `alternate` and `tintTransform`.
    OrelSeparationColorSpace(std::string colorant, OrelColorSpace* alternate, Function* tintTransform);
    ~OrelSeparationColorSpace() override;

    OrelColorSpace* Clone() const override;
    int GetMode() const override { return kSeparation; }
    void ToGray(const double* in, double* gray) const override;
    void ToRGB(const double* in, double* rgb) const override;
    void ToCMYK(const double* in, double* cmyk) const override;
    int GetComponentCount() const override { return 1; }

    const std::string& Colorant() const { return colorant_; }
    const OrelColorSpace& Alternate() const { return *alternate_; }
    const Function* TintTransform() const { return tintTransform_; }

private:
    OrelSeparationColorSpace(const OrelSeparationColorSpace& other);

    std::string colorant_;
    OrelColorSpace* alternate_;
    Function* tintTransform_;
};

class OrelDeviceNColorSpace : public OrelColorSpace {
public:
    // Takes ownership of `alternate` and `tintTransform`; names past kMaxColorants are dropped.
    OrelDeviceNColorSpace(std::vector<std::string> colorants, OrelColorSpace* alternate, Function* tintTransform);
    ~OrelDeviceNColorSpace() override;

    OrelColorSpace* Clone() const override;
    int GetMode() const override { return kDeviceN; }
    void ToGray(const double* in, double* gray) const override;
    void ToRGB(const double* in, double* rgb) const override;
    void ToCMYK(const double* in, double* cmyk) const override;
    int GetComponentCount() const override { return count_; }

    const std::string& Colorant(int index) const { return colorants_[index]; }
    const OrelColorSpace& Alternate() const { return *alternate_; }
    const Function* TintTransform() const { return tintTransform_; }

private:
    OrelDeviceNColorSpace(const OrelDeviceNColorSpace& other);

    int count_;
    std::string colorants_[color_limits::kMaxColorants];
    OrelColorSpace* alternate_;
    Function* tintTransform_;
};

// [/Separation name alternate tintTransform] and [/DeviceN names alternate tintTransform
// attributes?]; `depth` counts the spaces around this one. Null when the tint transform
// describes a function that cannot be evaluated.
OrelColorSpace* ReadSeparationColorSpace(CosObjRef object, int depth);
OrelColorSpace* ReadDeviceNColorSpace(CosObjRef object, int depth);
