// Fuzzes the LZW decoder; the first byte picks EarlyChange.
#include "htmlengine/reader/streams/StreamDecoders.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20)) return 0;
    glean::CFilterBuffer output(1 << 22);
    int32_t length = 0;
    glean::DecodeLzw(output, &length, data + 1, static_cast<int32_t>(size - 1), data[0] & 1);
    return 0;
}
