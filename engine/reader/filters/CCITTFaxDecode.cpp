#include "engine/reader/filters/CCITTFaxDecode.h"

namespace cos_filters {

std::vector<char> DecodeCCITTFax(std::span<const char> data, const CCITTFaxParams& params, int64_t limit)
{
    if (data.empty())
        return {};
    if (data.size() > static_cast<size_t>(INT32_MAX))
        throw std::runtime_error("decoded stream too large");
    auto makeDecoder = [&] {
        return CCITTFaxDecode(data.data(), static_cast<int>(data.size()), params.K, params.EndOfLine,
                              params.EncodedByteAlign, params.Columns, params.Rows, params.EndOfBlock,
                              params.BlackIs1);
    };
    CCITTFaxDecode counter = makeDecoder();
    int64_t count = 0;
    while (counter.DecodeRow() >= 0)
        CheckDecodedSize(++count, limit);
    std::vector<char> out(static_cast<size_t>(count));
    CCITTFaxDecode filler = makeDecoder();
    for (char& byte : out)
        byte = static_cast<char>(filler.DecodeRow());
    return out;
}

} // namespace cos_filters
