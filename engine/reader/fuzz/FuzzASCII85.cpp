// Fuzzes the ASCII base-85 decoder on raw stream bytes.
#include "engine/reader/filters/ASCII85Filter.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        cos_filters::DecodeASCII85({reinterpret_cast<const char*>(data), size}, 1 << 24);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
