// Fuzzes the JPEG decoding of the DCT filter.
#include "engine/reader/filters/DCTFilter.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        cos_filters::DecodeDCT({reinterpret_cast<const char*>(data), size}, 1 << 24);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
