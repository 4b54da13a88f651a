/*
 * Evaluates exponential interpolation between two coefficient arrays. The constructor reads the
 * domain and range through Init, then C0, C1 and N, and settles the output count on the way: Range
 * decides it, else the first coefficient array present, else it is one. Transform relies on those
 * checks and makes none itself.
 */
#include "engine/page/function/ExponentialFunction.h"

#include <cmath>

using function_limits::kMaxArity;

ExponentialFunction::ExponentialFunction(CosObjRef, CosObjRef dict)
{
    Init(dict);
    if (inputs_ != 1)
        Fail("Exponential function with more than one input");
    // Defaults fill every slot because the output count is still unknown. With C0 = [0 0 0] and no
    // C1, three outputs each run from 0 to 1.
    for (int i = 0; i < kMaxArity; ++i) {
        c0_[i] = 0;
        c1_[i] = 1;
    }
    bool fixed = hasRange_;
    ReadCoefficients(dict, "C0", c0_, fixed);
    ReadCoefficients(dict, "C1", c1_, fixed);

    CosObjRef exponent;
    CosDictGet(exponent, dict, "N");
    int type = CosGetType(exponent);
    if (type != kCosTypeInteger && type != kCosTypeReal)
        Fail("Function has missing or invalid N");
    exponent_ = CosGetNumber(exponent);
    if (!fixed)
        outputs_ = 1;
    ok_ = true;
}

void ExponentialFunction::ReadCoefficients(CosObjRef dict, const char* key, double* values, bool& fixed)
{
    CosObjRef array;
    CosDictGet(array, dict, key);
    if (CosGetType(array) != kCosTypeArray)
        return;
    int count = CosArrayGetCount(array);
    if (fixed) {
        if (count != outputs_)
            Fail(std::string("Function's ") + key + " array is wrong length");
    } else {
        // Without "Range" the coefficients give the output count, which the arrays bound.
        if (count > kMaxArity)
            Fail("Functions with more than " + std::to_string(kMaxArity) + " outputs are unsupported");
        outputs_ = count;
        fixed = true;
    }
    for (int j = 0; j < count; ++j)
        if (!NumberAt(array, j, values[j]))
            Fail(std::string("Illegal value in function ") + key + " array");
}

Function* ExponentialFunction::Clone() const { return new ExponentialFunction(*this); }

void ExponentialFunction::Transform(const double* in, double* out) const
{
    double x = Clip(in[0], domain_[0][0], domain_[0][1]);
    double power = std::pow(x, exponent_);
    // With C0 = 0.2, C1 = 1, N = 2 and x = 0.5, the power is 0.25 and the output 0.2 + 0.25 * 0.8
    // = 0.4.
    for (int j = 0; j < outputs_; ++j) {
        out[j] = c0_[j] + power * (c1_[j] - c0_[j]);
        if (hasRange_)
            out[j] = Clip(out[j], range_[j][0], range_[j][1]);
    }
}
