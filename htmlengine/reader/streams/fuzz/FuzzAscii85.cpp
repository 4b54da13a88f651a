// Fuzzes DecodeAscii85 with a small output bound.
#include "htmlengine/reader/streams/StreamDecoders.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Larger inputs are skipped, which also keeps the casts of `size` to int32_t and the run time
    // within bounds.
    if (size > (1u << 20)) return 0;
    glean::CFilterBuffer output(1 << 22);
    int32_t length = 0;
    glean::DecodeAscii85(output, &length, data, static_cast<int32_t>(size));
    return 0;
}
