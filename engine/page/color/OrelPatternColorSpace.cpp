/*
 * Stands in for pattern colours with constants: the conversions never read their input, which fits
 * a component count of zero. The constants differ by target, with 0.8 in each RGB channel but 0
 * for gray and full black for CMYK. The underlying space is only built, cloned and deleted here.
 */
#include "engine/page/color/OrelPatternColorSpace.h"

#include <memory>

OrelPatternColorSpace::OrelPatternColorSpace(OrelColorSpace* underlying) : underlying_(underlying) {}

// A null underlying space stays null in the copy; any other is cloned, because both destructors
// delete theirs.
OrelPatternColorSpace::OrelPatternColorSpace(const OrelPatternColorSpace& other)
    : OrelColorSpace(other), underlying_(other.underlying_ ? other.underlying_->Clone() : nullptr)
{
}

OrelPatternColorSpace::~OrelPatternColorSpace() { delete underlying_; }

OrelColorSpace* OrelPatternColorSpace::Clone() const { return new OrelPatternColorSpace(*this); }

void OrelPatternColorSpace::ToGray(const double*, double* gray) const { gray[0] = 0; }

void OrelPatternColorSpace::ToRGB(const double*, double* rgb) const { rgb[0] = rgb[1] = rgb[2] = 0.8; }

void OrelPatternColorSpace::ToCMYK(const double*, double* cmyk) const
{
    cmyk[0] = cmyk[1] = cmyk[2] = 0;
    cmyk[3] = 1;
}

OrelColorSpace* ReadPatternColorSpace(CosObjRef object, int depth)
{
    int elements = CosArrayGetCount(object);
    if (elements != 1 && elements != 2)
        throw OrelColorSpace::InvalidColorSpace("Bad Pattern color space");
    std::unique_ptr<OrelColorSpace> underlying;
    if (elements == 2) {
        CosObjRef element;
        CosArrayGet(element, object, 1);
        std::string name;
        CosGetName(name, element);
        underlying.reset(CreateNestedColorSpace(name, element, depth + 1));
        // A second element must yield a space. Null is accepted only when the element is absent,
        // so a broken entry is not taken for a coloured pattern.
        if (!underlying)
            throw OrelColorSpace::InvalidColorSpace("Bad Pattern color space (underlying color space)");
    }
    return new OrelPatternColorSpace(underlying.release());
}
