// Fuzzes the run-length decoder on raw stream bytes.
#include "engine/reader/filters/RunLengthFilter.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        cos_filters::DecodeRunLength({reinterpret_cast<const char*>(data), size}, 1 << 24);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
