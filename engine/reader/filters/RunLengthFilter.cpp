/*
 * Expands run-length data in one pass, where each length byte announces either a literal copy or a
 * repeated byte; the limit is checked before the output grows.
 */
#include "engine/reader/filters/RunLengthFilter.h"

namespace cos_filters {

std::vector<char> DecodeRunLength(std::span<const char> data, int64_t limit)
{
    std::vector<char> out;
    size_t pos = 0;
    while (pos < data.size()) {
        // Read as unsigned: a negative char would be taken for a copy length.
        int length = static_cast<unsigned char>(data[pos++]);
        if (length == 128)
            break;
        if (length < 128) {
            // Lengths 0 to 127 copy 1 to 128 bytes.
            size_t count = static_cast<size_t>(length) + 1;
            if (data.size() - pos < count)
                throw std::runtime_error("unexpected end of stream");
            CheckDecodedSize(static_cast<int64_t>(out.size() + count), limit);
            out.insert(out.end(), data.begin() + pos, data.begin() + pos + count);
            pos += count;
        } else {
            if (pos >= data.size())
                throw std::runtime_error("unexpected end of stream");
            // Lengths 129 to 255 repeat the next byte 128 down to 2 times.
            size_t count = static_cast<size_t>(257 - length);
            CheckDecodedSize(static_cast<int64_t>(out.size() + count), limit);
            out.insert(out.end(), count, data[pos++]);
        }
    }
    return out;
}

} // namespace cos_filters
