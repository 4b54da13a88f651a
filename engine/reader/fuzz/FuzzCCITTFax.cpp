// Fuzzes the CCITT fax decoder. The first four bytes choose the parameters: K (-1, 0 or a small
// positive value), Columns (1..2048), Rows, and the flags.
#include "engine/reader/filters/CCITTFaxDecode.h"
#include "engine/reader/fuzz/FuzzFailure.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    CCITTFaxParams params;
    params.K = static_cast<int>(data[0] % 6) - 1;
    params.Columns = 1 + ((data[1] | (data[2] & 7) << 8));
    params.Rows = data[3] & 0x1F;
    params.EncodedByteAlign = data[2] & 0x10;
    params.EndOfBlock = !(data[2] & 0x20);
    params.BlackIs1 = data[2] & 0x40;
    try {
        cos_filters::DecodeCCITTFax({reinterpret_cast<const char*>(data) + 4, size - 4}, params, 1 << 22);
    } catch (...) {
        SwallowReaderFailure();
    }
    return 0;
}
