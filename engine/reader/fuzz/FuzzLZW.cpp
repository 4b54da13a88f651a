// Fuzzes the LZW decoder; the first byte picks the early-change setting.
#include "engine/reader/filters/LZWDecode.h"
#include "engine/reader/fuzz/FuzzFailure.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    try {
        cos_filters::DecodeLZW({reinterpret_cast<const char*>(data) + 1, size - 1}, data[0] & 1, 1 << 24);
    } catch (...) {
        SwallowReaderFailure();
    }
    return 0;
}
