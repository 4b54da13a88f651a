#pragma once
// How an image decoder of the stream pipeline ended. The decoders report no errors: whatever
// they end with, their output holds the bytes decoded up to that point. The pipeline treats
// kOverLimit as a failed step, the other two as the output's length.
#include <cstddef>
#include <cstdint>

enum class CodecEnd {
    kComplete,   // the image ended where its data says
    kDamaged,    // damaged or unsupported data stopped the image early (possibly with no bytes)
    kOverLimit,  // the output would pass the caller's limit; the output stops short of it
};

// The largest output of one pipeline step.
inline constexpr size_t kStreamOutputLimit = 157286400;
