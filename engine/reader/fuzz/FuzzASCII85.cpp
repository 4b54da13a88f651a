// Fuzzes the ASCII text decoders (base-85 and hexadecimal) on raw stream bytes.
#include "engine/reader/filters/ASCII85Filter.h"
#include "engine/reader/filters/ASCIIHexFilter.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const char> bytes(reinterpret_cast<const char*>(data), size);
    try {
        cos_filters::DecodeASCII85(bytes, 1 << 24);
    } catch (const std::runtime_error&) {
    }
    try {
        cos_filters::DecodeASCIIHex(bytes, 1 << 24);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
