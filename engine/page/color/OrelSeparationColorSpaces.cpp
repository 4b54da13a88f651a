/*
 * Converts tints by running them through an optional function and handing the result to an
 * alternate space. The conversions of both classes go through ThroughAlternate and differ only in
 * the number of tints and in the alternate's method, passed as a lambda. Both readers check the
 * names, then build the alternate, and build the tint transform last, each held in a unique_ptr
 * until the space takes it over. A bad name or alternate throws, whereas a failed transform gives
 * either a space without one or no space at all.
 */
#include "engine/page/color/OrelSeparationColorSpaces.h"

#include <algorithm>
#include <memory>

using color_limits::kMaxColorants;
using color_limits::kMaxComponents;
using function_limits::kMaxArity;

namespace {

// ThroughAlternate copies up to kMaxColorants tints into an array of kMaxArity, so the copy relies
// on this relation.
static_assert(kMaxColorants <= kMaxArity, "a tint transform takes every tint as an input");

// Tints through the tint transform (or as they are) into a buffer as wide as any space reads,
// so that neither the transform nor the alternate reads past what the caller gave.
template <class Convert>
void ThroughAlternate(const double* in, int count, const Function* tintTransform, Convert convert)
{
    // Inputs that a transform expects beyond `count` read as zero: a single tint of 0.6 reaches a
    // function of two inputs as 0.6, 0.
    double tints[kMaxArity] = {};
    std::copy(in, in + count, tints);
    // Zeroed too, so that components the transform does not write are defined. With no transform
    // and a CMYK alternate, a tint of 0.6 becomes 0.6, 0, 0, 0.
    double values[kMaxComponents] = {};
    if (tintTransform)
        tintTransform->Transform(tints, values);
    else
        std::copy(tints, tints + count, values);
    convert(values);
}

// The tint transform of element 3. A page-model failure leaves the space without one; null
// means the function cannot be evaluated at all.
Function* ReadTintTransform(CosObjRef object, bool& usable)
{
    CosObjRef element;
    CosArrayGet(element, object, 3);
    // Set before the try so that an exception leaves it true. The caller can then tell two null
    // results apart: with `usable` true it builds a space without a transform, with false it
    // returns no space.
    usable = true;
    try {
        Function* function = CreateFunction(element);
        usable = function != nullptr;
        return function;
    } catch (const OrelException&) {
        // Only OrelException is absorbed; any other exception passes through to the reader's
        // caller.
        return nullptr;
    }
}

// Element 2 holds the alternate in both array forms. The result may be null and belongs to the
// caller, which reports the failure with its own message.
OrelColorSpace* ReadAlternate(CosObjRef object, int depth)
{
    CosObjRef element;
    CosArrayGet(element, object, 2);
    std::string name;
    CosGetName(name, element);
    return CreateNestedColorSpace(name, element, depth + 1);
}

} // namespace

OrelSeparationColorSpace::OrelSeparationColorSpace(std::string colorant, OrelColorSpace* alternate, Function* tintTransform)
    : colorant_(std::move(colorant)), alternate_(alternate), tintTransform_(tintTransform)
{
}

OrelSeparationColorSpace::OrelSeparationColorSpace(const OrelSeparationColorSpace& other)
    : OrelColorSpace(other), colorant_(other.colorant_), alternate_(nullptr), tintTransform_(nullptr)
{
    // The clone stays in a unique_ptr while the transform is cloned. If that second step throws,
    // the destructor does not run for the half-built object, and a raw member would leak.
    std::unique_ptr<OrelColorSpace> alternate(other.alternate_->Clone());
    tintTransform_ = other.tintTransform_ ? other.tintTransform_->Clone() : nullptr;
    alternate_ = alternate.release();
}

OrelSeparationColorSpace::~OrelSeparationColorSpace()
{
    delete tintTransform_;
    delete alternate_;
}

OrelColorSpace* OrelSeparationColorSpace::Clone() const { return new OrelSeparationColorSpace(*this); }

void OrelSeparationColorSpace::ToGray(const double* in, double* gray) const
{
    // A Separation space has one component, so only in[0] is read.
    ThroughAlternate(in, 1, tintTransform_, [&](const double* values) { alternate_->ToGray(values, gray); });
}

void OrelSeparationColorSpace::ToRGB(const double* in, double* rgb) const
{
    ThroughAlternate(in, 1, tintTransform_, [&](const double* values) { alternate_->ToRGB(values, rgb); });
}

void OrelSeparationColorSpace::ToCMYK(const double* in, double* cmyk) const
{
    ThroughAlternate(in, 1, tintTransform_, [&](const double* values) { alternate_->ToCMYK(values, cmyk); });
}

OrelDeviceNColorSpace::OrelDeviceNColorSpace(std::vector<std::string> colorants, OrelColorSpace* alternate, Function* tintTransform)
    : count_(std::min(static_cast<int>(colorants.size()), kMaxColorants)), alternate_(alternate), tintTransform_(tintTransform)
{
    // count_ was capped in the initialiser list, which keeps this loop inside the fixed colorants_
    // array. The vector is a by-value parameter, so its strings can be moved out.
    for (int i = 0; i < count_; ++i)
        colorants_[i] = std::move(colorants[static_cast<size_t>(i)]);
}

OrelDeviceNColorSpace::OrelDeviceNColorSpace(const OrelDeviceNColorSpace& other)
    : OrelColorSpace(other), count_(other.count_), alternate_(nullptr), tintTransform_(nullptr)
{
    // Copies the whole array, including the empty strings past count_.
    std::copy(other.colorants_, other.colorants_ + kMaxColorants, colorants_);
    // Same order as in the Separation copy: the alternate is guarded until the transform's clone
    // has succeeded.
    std::unique_ptr<OrelColorSpace> alternate(other.alternate_->Clone());
    tintTransform_ = other.tintTransform_ ? other.tintTransform_->Clone() : nullptr;
    alternate_ = alternate.release();
}

OrelDeviceNColorSpace::~OrelDeviceNColorSpace()
{
    delete tintTransform_;
    delete alternate_;
}

OrelColorSpace* OrelDeviceNColorSpace::Clone() const { return new OrelDeviceNColorSpace(*this); }

void OrelDeviceNColorSpace::ToGray(const double* in, double* gray) const
{
    // All count_ tints are passed together, in the order of the names array.
    ThroughAlternate(in, count_, tintTransform_, [&](const double* values) { alternate_->ToGray(values, gray); });
}

void OrelDeviceNColorSpace::ToRGB(const double* in, double* rgb) const
{
    ThroughAlternate(in, count_, tintTransform_, [&](const double* values) { alternate_->ToRGB(values, rgb); });
}

void OrelDeviceNColorSpace::ToCMYK(const double* in, double* cmyk) const
{
    ThroughAlternate(in, count_, tintTransform_, [&](const double* values) { alternate_->ToCMYK(values, cmyk); });
}

OrelColorSpace* ReadSeparationColorSpace(CosObjRef object, int depth)
{
    if (CosArrayGetCount(object) != 4)
        throw OrelColorSpace::InvalidColorSpace("Bad Separation color space");
    CosObjRef nameObject;
    CosArrayGet(nameObject, object, 1);
    if (CosGetType(nameObject) != kCosTypeName)
        throw OrelColorSpace::InvalidColorSpace("Bad Separation color space (name)");
    std::string colorant;
    CosGetName(colorant, nameObject);

    std::unique_ptr<OrelColorSpace> alternate(ReadAlternate(object, depth));
    if (!alternate)
        throw OrelColorSpace::InvalidColorSpace("Bad Separation color space (alternate color space)");
    bool usable = true;
    std::unique_ptr<Function> tintTransform(ReadTintTransform(object, usable));
    // Null means "no space" and is not reported as malformed; the alternate already built is freed
    // by its unique_ptr.
    if (!usable)
        return nullptr;
    return new OrelSeparationColorSpace(std::move(colorant), alternate.release(), tintTransform.release());
}

OrelColorSpace* ReadDeviceNColorSpace(CosObjRef object, int depth)
{
    int elements = CosArrayGetCount(object);
    // The optional fifth element, the attributes, is accepted but not read.
    if (elements != 4 && elements != 5)
        throw OrelColorSpace::InvalidColorSpace("Bad DeviceN color space");
    CosObjRef names;
    CosArrayGet(names, object, 1);
    // The tints of more colourants than this would not fit a tint transform's inputs.
    int count = CosArrayGetCount(names);
    // Refusing too many names here means the constructor's cap never drops one for a space read
    // from a file. An empty array passes and gives a space with no components.
    if (CosGetType(names) != kCosTypeArray || count > kMaxColorants)
        throw OrelColorSpace::InvalidColorSpace("Bad DeviceN color space (names)");
    std::vector<std::string> colorants;
    for (int i = 0; i < count; ++i) {
        CosObjRef name;
        CosArrayGet(name, names, i);
        if (CosGetType(name) != kCosTypeName)
            throw OrelColorSpace::InvalidColorSpace("Bad DeviceN color space (names)");
        // The string is added first so that CosGetName can write straight into its place in the
        // vector.
        colorants.emplace_back();
        CosGetName(colorants.back(), name);
    }

    std::unique_ptr<OrelColorSpace> alternate(ReadAlternate(object, depth));
    if (!alternate)
        throw OrelColorSpace::InvalidColorSpace("Bad DeviceN color space (alternate color space)");
    bool usable = true;
    std::unique_ptr<Function> tintTransform(ReadTintTransform(object, usable));
    // As for Separation, an unusable function ends in null, not in an exception.
    if (!usable)
        return nullptr;
    // The vector is moved, while the two release calls hand their objects over to the new space.
    return new OrelDeviceNColorSpace(std::move(colorants), alternate.release(), tintTransform.release());
}
