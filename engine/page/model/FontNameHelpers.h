#pragma once
// Small helpers shared by the two installed-font tables: big-endian reads from a font's
// 'name' table, the key form of a face name, and the order in which styles are asked for.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace font_names {

inline uint16_t U16(std::span<const uint8_t> t, size_t at)
{
    return static_cast<uint16_t>(t[at] << 8 | t[at + 1]);
}

inline std::string WithoutSpaces(const std::string& s)
{
    std::string out;
    for (char c : s)
        if (c != ' ')
            out += c;
    return out;
}

// The styles are asked for in this order; the first key inserted for a name wins.
struct StyleRequest {
    bool italic;
    bool bold;
};
inline constexpr StyleRequest kStyles[] = {{true, true}, {true, false}, {false, true}, {false, false}};

} // namespace font_names
