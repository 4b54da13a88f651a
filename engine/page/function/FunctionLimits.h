#pragma once
// Bounds that keep a hostile function object from taking unbounded time, memory or stack while
// it is built or evaluated. A function that goes past one is refused with
// Function::InvalidFunction when it is built; evaluation itself is bounded by construction.
#include <cstdint>

namespace function_limits {

// Inputs and outputs of one function: every fixed array of the function family is this wide,
// and every caller's output buffer must hold this many values.
inline constexpr int kMaxArity = 8;
// Stitching functions inside stitching functions (a function that names itself ends here).
inline constexpr int kMaxNestingDepth = 16;
// Functions built for one top-level function object, its sub-functions included, so that
// shared sub-functions cannot multiply the work.
inline constexpr int kMaxFunctionsPerBuild = 4096;
// Samples (doubles) held by the sampled functions of one top-level function object.
inline constexpr int64_t kMaxSamplesPerBuild = int64_t{1} << 24;
// Nested { } blocks of a PostScript calculator function.
inline constexpr int kMaxPostScriptDepth = 100;
// Compiled code entries of one PostScript calculator function.
inline constexpr int kMaxPostScriptCode = 1 << 20;

} // namespace function_limits
