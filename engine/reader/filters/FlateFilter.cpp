/*
 * Inflates zlib data whose output size may be unknown, known in advance, or needed only in part.
 * InflateData sets up the zlib state and passes it to InflateExpected when all the data is wanted
 * and a usable size is given; otherwise it grows a buffer of its own. Both loops stop at the
 * decoded size limit, keep the output made before damaged or cut-off input, and must call
 * inflateEnd on every way out, since z_stream has no destructor.
 */
#include "engine/reader/filters/FlateFilter.h"

#include "engine/reader/CosLimits.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <zlib.h>

namespace {

// The whole data made in one buffer of the expected size and a byte more (telling whether the
// data goes on), grown as needed: when the size was right, the buffer is the result as it is.
std::vector<char> InflateExpected(z_stream& zs, int64_t expected)
{
    const auto limit = static_cast<size_t>(ReaderLimitsInForce().maxDecodedStreamSize);
    std::vector<char> out;
    size_t produced = 0;
    // For an expected 1000 bytes the room is 1001: a right guess leaves one byte unused, which
    // ends the loop after a single pass.
    size_t chunk = static_cast<size_t>(expected) + 1;
    for (;;) {
        // The last chunk is cut to what the limit still allows; an output that has filled the
        // limit and still goes on is refused.
        if (produced + chunk > limit) {
            chunk = limit - produced;
            if (chunk == 0) {
                inflateEnd(&zs);
                throw std::runtime_error("decoded stream too large");
            }
        }
        try {
            // Reserving first asks for just this size, where resize alone might grow the capacity
            // by more.
            out.reserve(produced + chunk);
            out.resize(produced + chunk);
        } catch (...) {
            inflateEnd(&zs);
            throw;
        }
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        zs.avail_out = static_cast<uInt>(chunk);
        const int result = inflate(&zs, Z_SYNC_FLUSH);
        produced += chunk - zs.avail_out;
        // Room left over means the input has run out; any result but Z_OK is the stream's end or
        // damage. Neither is raised as an error.
        if (result != Z_OK || zs.avail_out != 0)
            break;
        // Adding as much as was already made doubles the buffer, in steps of at most 64 MiB.
        chunk = std::min<size_t>(produced, 64u << 20);
    }
    inflateEnd(&zs);
    out.resize(produced);
    // Shrinking may copy everything, so it is done only for real waste: with 80000 bytes produced,
    // more than 10000 + 4096 spare.
    if (out.capacity() - produced > produced / 8 + 4096)
        out.shrink_to_fit();
    return out;
}

} // namespace

std::vector<char> InflateData(const char* data, int size, int64_t enough, int64_t expected)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        throw std::runtime_error("inflate failed");
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    zs.avail_in = static_cast<uInt>(size);
    // Being below the limit also leaves room for the extra byte InflateExpected adds.
    if (enough < 0 && expected > 0 && expected < ReaderLimitsInForce().maxDecodedStreamSize)
        return InflateExpected(zs, expected);
    // Output grows geometrically in a buffer that is not cleared first (clearing cost more than
    // inflating); a stream that stops early keeps what it gave.
    std::unique_ptr<char[]> buffer;
    size_t capacity = 0;
    size_t produced = 0;
    // Starts at twice the input, at least 256 bytes. With `enough` = 100 the first chunk is at
    // most 101 bytes, so a short request does not inflate a large block.
    size_t chunk = std::max<size_t>(256, static_cast<size_t>(size) * 2);
    if (enough >= 0)
        chunk = std::min(chunk, static_cast<size_t>(enough) + 1);
    for (;;) {
        if (produced + chunk > static_cast<size_t>(ReaderLimitsInForce().maxDecodedStreamSize)) {
            chunk = static_cast<size_t>(ReaderLimitsInForce().maxDecodedStreamSize) - produced;
            if (chunk == 0) {
                inflateEnd(&zs);
                throw std::runtime_error("decoded stream too large");
            }
        }
        if (produced + chunk > capacity) {
            std::unique_ptr<char[]> grown;
            try {
                grown.reset(new char[produced + chunk]);
            } catch (...) {
                inflateEnd(&zs);
                throw;
            }
            if (produced > 0)
                std::memcpy(grown.get(), buffer.get(), produced);
            buffer = std::move(grown);
            capacity = produced + chunk;
        }
        // Set anew each round, because growing has moved the output to another buffer.
        zs.next_out = reinterpret_cast<Bytef*>(buffer.get() + produced);
        zs.avail_out = static_cast<uInt>(chunk);
        int result = inflate(&zs, Z_SYNC_FLUSH);
        produced += chunk - zs.avail_out;
        // `enough` is a point to stop at, not an exact size: the result can hold more bytes than
        // asked for, or fewer if the data ends first.
        if (result != Z_OK || zs.avail_out != 0 || (enough >= 0 && produced >= static_cast<size_t>(enough)))
            break;
        chunk = std::min<size_t>(produced, 64u << 20);
    }
    inflateEnd(&zs);
    return produced > 0 ? std::vector<char>(buffer.get(), buffer.get() + produced) : std::vector<char>();
}
