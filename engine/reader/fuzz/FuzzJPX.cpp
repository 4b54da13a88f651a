// Fuzzes the JPEG 2000 decoding of the JPX filter.
#include "engine/reader/filters/JPXFilter.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        cos_filters::DecodeJPX({reinterpret_cast<const char*>(data), size}, 1 << 24);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
