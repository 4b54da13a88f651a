#include "engine/reader/filters/FlateFilter.h"

#include "engine/reader/CosLimits.h"

#include <stdexcept>
#include <zlib.h>

std::vector<char> InflateData(const char* data, int size)
{
    std::vector<char> out;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        throw std::runtime_error("inflate failed");
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    zs.avail_in = static_cast<uInt>(size);
    size_t produced = 0;
    // Output grows geometrically; a stream that stops early keeps what it gave.
    size_t chunk = std::max<size_t>(256, static_cast<size_t>(size) * 2);
    for (;;) {
        if (produced + chunk > static_cast<size_t>(ReaderLimitsInForce().maxDecodedStreamSize)) {
            chunk = static_cast<size_t>(ReaderLimitsInForce().maxDecodedStreamSize) - produced;
            if (chunk == 0) {
                inflateEnd(&zs);
                throw std::runtime_error("decoded stream too large");
            }
        }
        out.resize(produced + chunk);
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        zs.avail_out = static_cast<uInt>(chunk);
        int result = inflate(&zs, Z_SYNC_FLUSH);
        produced += chunk - zs.avail_out;
        if (result != Z_OK || zs.avail_out != 0)
            break;
        chunk = std::min<size_t>(produced, 64u << 20);
    }
    inflateEnd(&zs);
    out.resize(produced);
    return out;
}
