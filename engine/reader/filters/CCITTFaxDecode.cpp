/*
 * Runs the fax decoder over a whole stream and collects its output byte by byte, holding the size
 * to the limit as it grows.
 */
#include "engine/reader/filters/CCITTFaxDecode.h"

#include <algorithm>

namespace cos_filters {

std::vector<char> DecodeCCITTFax(std::span<const char> data, const CCITTFaxParams& params, int64_t limit)
{
    if (data.empty())
        return {};
    // The decoder takes its length as an int, so a longer input is refused before the cast.
    if (data.size() > static_cast<size_t>(INT32_MAX))
        throw std::runtime_error("decoded stream too large");
    CCITTFaxDecode decoder(data.data(), static_cast<int>(data.size()), params.K, params.EndOfLine,
                           params.EncodedByteAlign, params.Columns, params.Rows, params.EndOfBlock, params.BlackIs1);
    std::vector<char> out;
    // The declared rows tell the size ahead; the file may lie, so only up to a bound.
    constexpr int64_t kMaxReserve = int64_t{64} << 20;
    // Rows are padded to whole bytes: 1728 columns take (1728 + 7) / 8 = 216 bytes each. The
    // reservation only saves reallocations; the limit is enforced in the loop.
    if (params.Rows > 0 && params.Columns > 0)
        out.reserve(static_cast<size_t>(std::min({(static_cast<int64_t>(params.Columns) + 7) / 8 * params.Rows,
                                                  std::max<int64_t>(limit, 0), kMaxReserve})));
    // Despite its name, DecodeRow hands over one byte per call here; a negative value ends the
    // data.
    for (int byte; (byte = decoder.DecodeRow()) >= 0;) {
        CheckDecodedSize(static_cast<int64_t>(out.size()) + 1, limit);
        out.push_back(static_cast<char>(byte));
    }
    return out;
}

} // namespace cos_filters
