/*
 * Runs the platform's CCITT fax decoder over a whole buffer and collects its output bytes, turning
 * the way it ends into a CodecEnd. Bytes decoded before damage or the limit stay in `out`.
 */
#include "htmlengine/reader/codecs/CcittFaxDecoder.h"

#include "platform/fax/CCITTFaxDecode.h"

#include <climits>
#include <new>

CodecEnd DecodeCcittFax(std::span<const uint8_t> input, const CcittFaxParams& params, std::vector<uint8_t>& out,
                        size_t limit)
{
    out.clear();
    // Change positions are kept in 16 bits.
    if (params.Columns < 1 || params.Columns > CCITTFaxDecode::kMaxColumns || input.size() > size_t{INT_MAX})
        return CodecEnd::kDamaged;
    if (input.empty())
        return CodecEnd::kComplete;
    try {
        CCITTFaxDecode decoder(reinterpret_cast<const char*>(input.data()), static_cast<int>(input.size()), params.K,
                               params.EndOfLine, params.EncodedByteAlign, params.Columns, params.Rows,
                               params.EndOfBlock, params.BlackIs1, CCITTFaxDecode::Damage::kEndImage);
        // DecodeRow hands out one byte per call, and a negative value ends the data.
        for (int byte; (byte = decoder.DecodeRow()) >= 0;) {
            // Tested before the push, so output of exactly `limit` bytes still completes; only one
            // more byte is over the limit.
            if (out.size() >= limit)
                return CodecEnd::kOverLimit;
            out.push_back(static_cast<uint8_t>(byte));
        }
        return decoder.Damaged() ? CodecEnd::kDamaged : CodecEnd::kComplete;
    } catch (const std::bad_alloc&) {
        return CodecEnd::kDamaged;
    }
}
