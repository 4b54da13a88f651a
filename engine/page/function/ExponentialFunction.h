#pragma once
// ExponentialFunction: FunctionType 2, C0 + x^N * (C1 - C0) for each output, one input.
// The constructor throws Function::InvalidFunction for a malformed dictionary.
#include "engine/page/function/Function.h"

class ExponentialFunction : public Function {
public:
    ExponentialFunction(CosObjRef functionObject, CosObjRef dict);
    Function* Clone() const override;
    void Transform(const double* in, double* out) const override;
    bool IsOk() const override { return ok_; }

private:
    // Reads "C0" or "C1" into `values`; `fixed` tells whether the output count is known yet.
    void ReadCoefficients(CosObjRef dict, const char* key, double* values, bool& fixed);

    double c0_[function_limits::kMaxArity] = {};
    double c1_[function_limits::kMaxArity] = {};
    double exponent_ = 1;
    bool ok_ = false;
};
