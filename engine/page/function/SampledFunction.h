#pragma once
// SampledFunction: FunctionType 0, a grid of samples read from the function stream and
// interpolated multilinearly. Owns its samples, already scaled to 0..1. The constructor throws
// Function::InvalidFunction for a malformed dictionary, a grid the stream cannot back or one
// larger than the build allows; it passes on the reader's exceptions for undecodable data.
#include "engine/page/function/Function.h"

#include <vector>

class SampledFunction : public Function {
public:
    SampledFunction(CosObjRef functionObject, CosObjRef dict, FunctionBuild& build);
    Function* Clone() const override;
    void Transform(const double* in, double* out) const override;
    bool IsOk() const override { return ok_; }

private:
    void ReadSamples(const unsigned char* data, int bitsPerSample, double scale, int64_t count);

    int size_[function_limits::kMaxArity] = {};
    double encode_[function_limits::kMaxArity][2] = {};
    double decode_[function_limits::kMaxArity][2] = {};
    std::vector<double> samples_;
    bool ok_ = false;
};
