#pragma once
// Bounds that keep a hostile function object from taking unbounded time, memory or stack while
// it is built or evaluated. A function that goes past one is refused with
// Function::InvalidFunction when it is built; evaluation itself is bounded by construction.
#include <cstdint>

namespace function_limits {

// Inputs and outputs of one function: every fixed array of the function family is this wide,
// and every caller's output buffer must hold this many values.
inline constexpr int kMaxArity = 8;
// The other bounds of functions are in PageLimits.

} // namespace function_limits
