#pragma once
// IdentityFunction: the function named "Identity". Eight inputs in (0, 1) each, copied to eight
// outputs without clipping. Throws nothing.
#include "engine/page/function/Function.h"

class IdentityFunction : public Function {
public:
    IdentityFunction();
    Function* Clone() const override;
    void Transform(const double* in, double* out) const override;
    bool IsOk() const override { return true; }
};
