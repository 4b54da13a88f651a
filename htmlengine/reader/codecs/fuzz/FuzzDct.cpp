// Fuzzes the DCT decoder with a lowered output limit.
#include "htmlengine/reader/codecs/DctDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> out;
    DecodeDct({data, size}, DctParams{}, out, 1 << 24);
    return 0;
}
