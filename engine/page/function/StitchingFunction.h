#pragma once
// StitchingFunction: FunctionType 3, one input split by "Bounds" into k intervals, each mapped
// through "Encode" onto its own sub-function. Owns its sub-functions. The constructor throws
// Function::InvalidFunction for a malformed dictionary, incompatible sub-functions, or nesting
// deeper (or wider) than the build allows, which is how a function naming itself ends.
#include "engine/page/function/Function.h"

#include <memory>
#include <vector>

class StitchingFunction : public Function {
public:
    StitchingFunction(CosObjRef functionObject, CosObjRef dict, FunctionBuild& build);
    StitchingFunction(const StitchingFunction& other);
    StitchingFunction& operator=(const StitchingFunction&) = delete;
    Function* Clone() const override;
    void Transform(const double* in, double* out) const override;
    bool IsOk() const override { return ok_; }

    int SubFunctionCount() const { return static_cast<int>(functions_.size()); }
    const Function& SubFunction(int index) const { return *functions_[index]; }

private:
    std::vector<std::unique_ptr<Function>> functions_;
    std::vector<double> bounds_;  // domain minimum, the "Bounds", domain maximum
    std::vector<double> encode_;  // two per sub-function
    bool ok_ = false;
};
