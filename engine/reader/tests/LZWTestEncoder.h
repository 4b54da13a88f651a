#pragma once
// LZW data for tests: codes packed most significant bit first, and an encoder that writes
// literal codes only while tracking the code width as a decoder's table grows.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace lzw_test {

// Packs codes of the given widths most significant bit first, padding the last byte with 0.
inline std::string PackCodes(const std::vector<std::pair<int, int>>& codes)
{
    std::string out;
    uint32_t buffer = 0;
    int count = 0;
    for (auto [code, width] : codes) {
        buffer = (buffer << width) | static_cast<uint32_t>(code);
        count += width;
        while (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>(buffer >> count));
        }
    }
    if (count > 0)
        out.push_back(static_cast<char>(buffer << (8 - count)));
    return out;
}

// Writes `text` as literal codes only, tracking the code width the way a decoder learns its
// table, with a clear code every `clearEvery` bytes: long inputs cross every width change.
inline std::string EncodeLiterals(const std::string& text, int earlyChange, size_t clearEvery)
{
    std::vector<std::pair<int, int>> codes{{256, 9}};
    int nextCode = 258, width = 9;
    bool previous = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && i % clearEvery == 0) {
            codes.push_back({256, width});
            nextCode = 258, width = 9, previous = false;
        }
        codes.push_back({static_cast<unsigned char>(text[i]), width});
        if (previous && nextCode < 4096) {
            ++nextCode;
            if (nextCode + earlyChange == (1 << width) && width < 12)
                ++width;
        }
        previous = true;
    }
    codes.push_back({257, width});
    return PackCodes(codes);
}

} // namespace lzw_test
