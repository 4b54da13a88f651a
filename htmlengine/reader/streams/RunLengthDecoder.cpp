/*
 * Expands run-length data, where a length byte introduces either literal bytes or one byte to
 * repeat. Cut-off input keeps what was decoded; a full output gives -1. RunLengthDecode appends,
 * and DecodeRunLength clears first.
 */
#include "htmlengine/reader/streams/StreamDecoders.h"

#include <cstring>

namespace glean {

bool RunLengthDecode(CFilterBuffer& output, const uint8_t* input, int32_t inputLength)
{
    int32_t pos = 0;
    while (pos < inputLength) {
        int n = input[pos++];
        if (n == 128) break;
        if (n < 128) {
            int32_t count = n + 1;
            if (pos + count > inputLength) break; // a run cut off by the end ends the data
            if (!output.Append(input + pos, std::size_t(count))) return false;
            pos += count;
        } else {
            if (pos >= inputLength) break;
            uint8_t run[128];
            std::memset(run, input[pos++], sizeof run);
            // Here n is 129 to 255, giving 128 down to 2 copies: 254 followed by 7 writes three
            // 7s.
            if (!output.Append(run, std::size_t(257 - n))) return false;
        }
    }
    return true;
}

void DecodeRunLength(CFilterBuffer& output, int32_t* outputLength, const uint8_t* input, int32_t inputLength)
{
    output.Clear();
    *outputLength = RunLengthDecode(output, input, inputLength) ? static_cast<int32_t>(output.Size()) : -1;
}

} // namespace glean
