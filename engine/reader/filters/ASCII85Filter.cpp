#include "engine/reader/filters/ASCII85Filter.h"

#include "platform/lex/PdfChars.h"

#include <cstdint>

namespace cos_filters {

std::vector<char> DecodeASCII85(std::span<const char> data, int64_t limit)
{
    // Whatever follows the last end marker is not part of the encoded text.
    size_t end = data.size();
    while (end >= 2 && !(data[end - 2] == '~' && data[end - 1] == '>'))
        --end;
    std::vector<char> out;
    if (end < 2)
        return out;
    end -= 2;
    out.reserve(end);

    // Every white-space byte is filler, inside a group too: writers put spaces and tabs
    // between groups as freely as line breaks.
    auto isFiller = [](char c) { return tide::lex::IsPdfWhiteSpace(static_cast<unsigned char>(c)); };
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    size_t pos = 0;
    for (;;) {
        // A whole group of five bytes above the space, none a group-starting 'z', holds no filler:
        // it is read at once. The sums wrap as the byte-by-byte reading below does.
        while (pos + 5 <= end && bytes[pos] > ' ' && bytes[pos] != 'z' && bytes[pos + 1] > ' ' &&
               bytes[pos + 2] > ' ' && bytes[pos + 3] > ' ' && bytes[pos + 4] > ' ') {
            CheckDecodedSize(static_cast<int64_t>(out.size()) + 4, limit);
            uint32_t value = bytes[pos] - 33u;
            for (int i = 1; i < 5; ++i)
                value = value * 85 + (bytes[pos + i] - 33u);
            const char group[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                                   static_cast<char>(value >> 8), static_cast<char>(value)};
            out.insert(out.end(), group, group + 4);
            pos += 5;
        }
        while (pos < end && isFiller(data[pos]))
            ++pos;
        if (pos >= end)
            break;
        CheckDecodedSize(static_cast<int64_t>(out.size()) + 4, limit);
        if (data[pos] == 'z') {
            out.insert(out.end(), 4, '\0');
            ++pos;
            continue;
        }
        // Unsigned arithmetic: characters outside '!'..'u' make values past 32 bits (or below
        // zero), which wrap as the historic 32-bit decoder did.
        uint32_t value = 0;
        int count = 0;
        while (count < 5 && pos < end) {
            char c = data[pos++];
            if (isFiller(c))
                continue;
            value = value * 85 + static_cast<uint32_t>(static_cast<unsigned char>(c) - 33);
            ++count;
        }
        if (count == 0)
            break;
        for (int i = count; i < 5; ++i)
            value = value * 85 + 84;
        for (int i = 0; i < count - 1; ++i)
            out.push_back(static_cast<char>(value >> (24 - 8 * i)));
        if (count < 5)
            break;
    }
    return out;
}

} // namespace cos_filters
