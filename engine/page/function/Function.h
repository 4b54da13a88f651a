#pragma once
// Function: the PDF function family (sampled, exponential, stitching, PostScript calculator and
// the named "Identity"), which maps up to eight inputs to up to eight outputs. Every check
// happens while a function is built by CreateFunction; Transform never fails or throws.
// Building throws Function::InvalidFunction for a malformed function object and passes on the
// reader's exceptions (a damaged referenced object, a stream that does not decode).
// The caller owns what CreateFunction returns. Transform reads InputCount() values (eight for the
// identity function) and writes at most function_limits::kMaxArity values, so every output
// buffer must hold eight doubles.
#include "engine/page/function/FunctionLimits.h"
#include "engine/page/geometry/OrelException.h"
#include "engine/reader/CosInterface.h"

#include <cstdint>
#include <string>

// What one top-level CreateFunction call has spent so far; shared with its sub-functions.
struct FunctionBuild {
    int depth = 0;         // stitching functions currently being built around this one
    int functions = 0;     // functions built, sub-functions included
    int64_t samples = 0;   // samples held by the sampled functions built
};

class Function {
public:
    class Exception : public OrelException {};
    class InvalidFunction : public Exception {
    public:
        explicit InvalidFunction(const std::string& message);
        const char* What() const override { return message_.c_str(); }

    private:
        std::string message_;
    };

    virtual ~Function() = default;
    // A complete, independent copy; the caller owns it.
    virtual Function* Clone() const = 0;
    virtual void Transform(const double* in, double* out) const = 0;
    virtual bool IsOk() const = 0;

    int InputCount() const { return inputs_; }
    // 0 when the function had no "Range" (an exponential function counts its C0/C1 instead).
    int OutputCount() const { return outputs_; }
    bool HasRange() const { return hasRange_; }
    double DomainMin(int i) const { return domain_[i][0]; }
    double DomainMax(int i) const { return domain_[i][1]; }
    double RangeMin(int j) const { return range_[j][0]; }
    double RangeMax(int j) const { return range_[j][1]; }

protected:
    Function() = default;
    Function(const Function&) = default;
    Function& operator=(const Function&) = default;

    // The common header: "Domain" and "Range".
    void Init(CosObjRef dict);

    // `value` clipped to [low, high]; a value that is not a number becomes `low`, so that no
    // caller turns it into a colour.
    static double Clip(double value, double low, double high);
    // Element `index` of `array` when it is an integer or a real.
    static bool NumberAt(CosObjRef array, int index, double& value);
    [[noreturn]] static void Fail(const std::string& message);

    int inputs_ = 0;
    int outputs_ = 0;
    double domain_[function_limits::kMaxArity][2] = {};
    double range_[function_limits::kMaxArity][2] = {};
    bool hasRange_ = false;
};

// Builds a function from a function dictionary, a function stream or the name "Identity".
// Returns null when the object describes a function that cannot be evaluated (a stitching
// function with such a sub-function); throws Function::InvalidFunction for a malformed one.
Function* CreateFunction(CosObjRef functionObject);
// The same inside a build already under way (the sub-functions of a stitching function).
Function* CreateFunction(CosObjRef functionObject, FunctionBuild& build);
