// Parses the input as ToUnicode and CID CMap text and looks up codes from the input itself.
#include "htmlengine/reader/fonts/CMap.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    for (bool toUnicode : {true, false}) {
        glean::CCMap cmap;
        glean::ParseCMapText(cmap, data, size, toUnicode);
        char16_t units[glean::kCMapUnitBufferSize];
        for (size_t i = 0; i < size && i < 256; ++i) {
            auto left = static_cast<int32_t>(size - i);
            int32_t length = 0, count = 0;
            uint16_t cid = 0;
            glean::CodeLength(cmap, data + i, left);
            glean::CodeToCid(cmap, data + i, left, &length, &cid);
            length = 0;
            glean::CodeToUnicode(cmap, data + i, left, &length, units, &count);
        }
    }
    return 0;
}
