/*
 * Copies a fixed kMaxArity values from input to output on every call, so both buffers must hold
 * that many whatever the caller uses.
 */
#include "engine/page/function/IdentityFunction.h"

IdentityFunction::IdentityFunction()
{
    inputs_ = function_limits::kMaxArity;
    outputs_ = function_limits::kMaxArity;
    for (auto& pair : domain_) {
        pair[0] = 0;
        pair[1] = 1;
    }
    hasRange_ = false;
}

Function* IdentityFunction::Clone() const { return new IdentityFunction(*this); }

void IdentityFunction::Transform(const double* in, double* out) const
{
    for (int i = 0; i < function_limits::kMaxArity; ++i)
        out[i] = in[i];
}
