// Fuzzes the JBIG2 page decoding of rasterkit. An input starting with "G" and a length byte
// gives that many following bytes as the globals; the rest is the embedded stream.
#include "standins/rasterkit/JBIG2PageDecoder.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> globals;
    std::span<const uint8_t> stream(data, size);
    if (size >= 2 && data[0] == 'G' && size_t{data[1]} <= size - 2) {
        globals = stream.subspan(2, data[1]);
        stream = stream.subspan(2 + data[1]);
    }
    try {
        rasterkit::DecodeJBIG2Page(stream, globals);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
