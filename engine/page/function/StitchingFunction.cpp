/*
 * Splits a one-input domain into intervals and hands each input to the sub-function of its
 * interval. The constructor builds the sub-functions through CreateFunction, passing on the same
 * FunctionBuild so that nesting is counted across levels, then reads the bounds and encode pairs.
 * Transform finds the interval, rescales the input with that interval's encode pair and delegates.
 * Transform needs a fully built object, so IsOk has to be checked first.
 */
#include "engine/page/function/StitchingFunction.h"
#include "engine/page/limits/PageLimits.h"

using function_limits::kMaxArity;

namespace {

// Keeps the build's nesting depth right however the constructor ends.
class DepthGuard {
public:
    explicit DepthGuard(FunctionBuild& build) : build_(build) { ++build_.depth; }
    ~DepthGuard() { --build_.depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    FunctionBuild& build_;
};

} // namespace

StitchingFunction::StitchingFunction(CosObjRef, CosObjRef dict, FunctionBuild& build)
{
    Init(dict);
    if (inputs_ != 1)
        Fail("Stitching function with more than one input");
    CosObjRef functions;
    CosDictGet(functions, dict, "Functions");
    if (CosGetType(functions) != kCosTypeArray)
        Fail("Missing 'Functions' entry in stitching function");
    int count = CosArrayGetCount(functions);

    {
        // A stitching function that reaches itself through "Functions" ends here.
        DepthGuard guard(build);
        // The guard has already counted this function. Its destructor restores the depth on a
        // throw or an early return too.
        if (build.depth > PageLimitsInForce().maxFunctionNesting)
            Fail("Stitching functions nest too deeply");
        for (int i = 0; i < count; ++i) {
            CosObjRef element;
            CosArrayGet(element, functions, i);
            std::unique_ptr<Function> function(CreateFunction(element, build));
            // Leaves without throwing, with ok_ still false and bounds_ and encode_ empty.
            if (!function)
                return;
            // All sub-functions must agree with the first on the output count, since any of them
            // may fill the caller's buffer.
            if (i > 0 && (function->InputCount() != 1 ||
                          function->OutputCount() != functions_[0]->OutputCount()))
                Fail("Incompatible subfunctions in stitching function");
            functions_.push_back(std::move(function));
        }
    }

    CosObjRef bounds;
    CosDictGet(bounds, dict, "Bounds");
    // An empty "Functions" array is refused here too, because no array has -1 entries.
    if (CosGetType(bounds) != kCosTypeArray || CosArrayGetCount(bounds) != count - 1)
        Fail("Missing or invalid 'Bounds' entry in stitching function");
    // The domain ends are stored around the given bounds, so interval i runs from bounds_[i] to
    // bounds_[i + 1] without special cases at either end.
    bounds_.assign(static_cast<size_t>(count) + 1, 0.0);
    bounds_[0] = domain_[0][0];
    for (int i = 0; i < count - 1; ++i)
        if (!NumberAt(bounds, i, bounds_[i + 1]))
            Fail("Invalid type in 'Bounds' array in stitching function");
    bounds_[count] = domain_[0][1];

    CosObjRef encode;
    CosDictGet(encode, dict, "Encode");
    if (CosGetType(encode) != kCosTypeArray || CosArrayGetCount(encode) != 2 * count)
        Fail("Missing or invalid 'Encode' entry in stitching function");
    encode_.assign(2 * static_cast<size_t>(count), 0.0);
    for (int i = 0; i < 2 * count; ++i)
        if (!NumberAt(encode, i, encode_[i]))
            Fail("Invalid type in 'Encode' array in stitching function");
    ok_ = true;
}

// Written out because unique_ptr members cannot be copied. Cloning gives the copy sub-functions of
// its own.
StitchingFunction::StitchingFunction(const StitchingFunction& other)
    : Function(other), bounds_(other.bounds_), encode_(other.encode_), ok_(other.ok_)
{
    functions_.reserve(other.functions_.size());
    for (const auto& function : other.functions_)
        functions_.emplace_back(function->Clone());
}

Function* StitchingFunction::Clone() const { return new StitchingFunction(*this); }

void StitchingFunction::Transform(const double* in, double* out) const
{
    if (functions_.empty())
        return;
    int k = static_cast<int>(functions_.size());
    double x = Clip(in[0], domain_[0][0], domain_[0][1]);
    int i = 0;
    // An input equal to a bound belongs to the interval above it: with one bound at 0.5, 0.5
    // selects interval 1. Stopping at k - 1 keeps the domain maximum in the last interval.
    while (i < k - 1 && !(x < bounds_[i + 1]))
        ++i;
    double width = bounds_[i + 1] - bounds_[i];
    // Only the last interval can have zero width (a bound on the domain maximum).
    double t = encode_[2 * i];
    // For x = 0.75 in the interval 0.5 to 1 with encode 1 to 0, t is 1 + 0.5 * (0 - 1) = 0.5. The
    // width test avoids a division by zero and leaves t at the first encode value.
    if (width != 0)
        t += (x - bounds_[i]) / width * (encode_[2 * i + 1] - encode_[2 * i]);
    // The first sub-function's input count is not checked, so it gets a full input vector.
    double inputs[kMaxArity] = {t};
    functions_[i]->Transform(inputs, out);
}
