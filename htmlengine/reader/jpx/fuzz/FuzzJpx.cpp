// Fuzzes the JPEG 2000 decoder over JP2 files and bare codestreams.
#include "htmlengine/reader/jpx/JpxDecoder.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ImageDecodeInput input;
    // A small limit keeps each run short; the decoder's working memory scales with it.
    JpxDecode(input, std::span<const uint8_t>(data, size), 1 << 18);
    return 0;
}
