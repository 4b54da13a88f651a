/*
 * Inflates zlib data through a stack buffer into the bounded output. Output decoded before damage
 * or a premature end is kept; only a failed setup or a full output reports -1.
 */
#include "htmlengine/reader/streams/StreamDecoders.h"

#include <zlib.h>

namespace glean {

void DecodeFlate(CFilterBuffer& output, int32_t* outputLength, const uint8_t* input, int32_t inputLength,
                 bool* damaged)
{
    if (damaged) *damaged = false;
    output.Clear();
    *outputLength = 0;
    if (inputLength <= 0) return;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        *outputLength = -1;
        return;
    }
    zs.next_in = const_cast<Bytef*>(input);
    zs.avail_in = static_cast<uInt>(inputLength);
    uint8_t chunk[65536];
    bool overflow = false;
    for (;;) {
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        int status = inflate(&zs, Z_NO_FLUSH);
        std::size_t produced = sizeof chunk - zs.avail_out;
        // Append before looking at the status, since the call that reports the end or damage can
        // also have produced bytes.
        if (produced && !output.Append(chunk, produced)) {
            overflow = true;
            break;
        }
        // The end of the data, damage, or input that ran out: what decoded so far stands.
        if (status != Z_OK) {
            if (damaged && status == Z_DATA_ERROR) *damaged = true;
            break;
        }
        // A completely filled chunk may leave output pending inside zlib even with no input left,
        // so only a partly filled one ends the loop.
        if (zs.avail_in == 0 && produced < sizeof chunk) break;
    }
    inflateEnd(&zs);
    *outputLength = overflow ? -1 : static_cast<int32_t>(output.Size());
}

} // namespace glean
