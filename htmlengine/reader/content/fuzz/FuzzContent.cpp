// Fuzzes the content interpreter: any bytes as a content stream, with no document behind it.
#include "htmlengine/reader/content/ContentParser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16)) return 0;
    delete glean::ParseContentRecords(nullptr, data, static_cast<int32_t>(size));
    return 0;
}
