// Fuzzes the JBIG2 decoder. The first byte chooses how many of the following bytes are globals,
// so that segments stored by the globals meet the page stream's regions.
#include "htmlengine/reader/jbig2/Jbig2Decoder.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::span<const uint8_t> rest(data + 1, size - 1);
    const size_t globalsSize = std::min<size_t>(data[0] == 0xFF ? 0 : data[0], rest.size());
    ImageDecodeInput input;
    // A small limit keeps each run short; the decoder's bounds scale with it.
    Jbig2Decode(input, rest.subspan(globalsSize), rest.first(globalsSize), 1 << 16);
    return 0;
}
