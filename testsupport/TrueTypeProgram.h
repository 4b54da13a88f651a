#pragma once
// A TrueType program small enough to build in a test: only the tables a reader of character
// maps and glyph names looks at (cmap with a symbol map and a Unicode map, post of format 2).
// No outlines: it is for text, not for drawing.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct TrueTypeProgramSpec {
    std::map<uint32_t, uint16_t> symbolMap;   // (3,0): code (U+F0xx) -> glyph
    std::map<uint32_t, uint16_t> unicodeMap;  // (3,1): character -> glyph
    std::vector<std::string> glyphNames;      // post names by glyph (empty: no post table)
};

inline std::string TrueTypeProgram(const TrueTypeProgramSpec& spec)
{
    auto u16 = [](std::string& out, uint32_t v) {
        out += static_cast<char>((v >> 8) & 0xFF);
        out += static_cast<char>(v & 0xFF);
    };
    auto u32 = [&](std::string& out, uint32_t v) {
        u16(out, v >> 16);
        u16(out, v & 0xFFFF);
    };
    // Format 4, one segment per character, then the closing one.
    auto format4 = [&](const std::map<uint32_t, uint16_t>& map) {
        std::vector<std::pair<uint32_t, uint16_t>> segments(map.begin(), map.end());
        segments.emplace_back(0xFFFF, 0);
        const auto n = static_cast<uint32_t>(segments.size());
        std::string t;
        u16(t, 4);
        u16(t, 16 + 8 * n);
        u16(t, 0);
        u16(t, 2 * n);
        u16(t, 0);
        u16(t, 0);
        u16(t, 0);
        for (const auto& [c, g] : segments)
            u16(t, c);
        u16(t, 0);
        for (const auto& [c, g] : segments)
            u16(t, c);
        for (const auto& [c, g] : segments)
            u16(t, c == 0xFFFF ? 1 : (g - c) & 0xFFFF);
        for (std::size_t i = 0; i < segments.size(); ++i)
            u16(t, 0);
        return t;
    };
    std::string cmap;
    const std::string symbol = format4(spec.symbolMap), unicode = format4(spec.unicodeMap);
    u16(cmap, 0);
    u16(cmap, 2);
    u16(cmap, 3);
    u16(cmap, 0);
    u32(cmap, 20);
    u16(cmap, 3);
    u16(cmap, 1);
    u32(cmap, 20 + static_cast<uint32_t>(symbol.size()));
    cmap += symbol + unicode;
    std::vector<std::pair<std::string, std::string>> tables = {{"cmap", cmap}};
    if (!spec.glyphNames.empty()) {
        std::string post;
        u32(post, 0x00020000);
        post += std::string(28, '\0');
        u16(post, static_cast<uint32_t>(spec.glyphNames.size()));
        for (std::size_t g = 0; g < spec.glyphNames.size(); ++g)
            u16(post, g == 0 ? 0 : static_cast<uint32_t>(258 + g - 1));
        for (std::size_t g = 1; g < spec.glyphNames.size(); ++g) {
            post += static_cast<char>(spec.glyphNames[g].size());
            post += spec.glyphNames[g];
        }
        tables.emplace_back("post", post);
    }
    std::string font;
    u32(font, 0x00010000);
    u16(font, static_cast<uint32_t>(tables.size()));
    u16(font, 0);
    u16(font, 0);
    u16(font, 0);
    uint32_t offset = 12 + 16 * static_cast<uint32_t>(tables.size());
    for (const auto& [tag, data] : tables) {
        font += tag;
        u32(font, 0);
        u32(font, offset);
        u32(font, static_cast<uint32_t>(data.size()));
        offset += static_cast<uint32_t>((data.size() + 3) & ~std::size_t{3});
    }
    for (const auto& [tag, data] : tables) {
        font += data;
        font += std::string((4 - data.size() % 4) % 4, '\0');
    }
    return font;
}

} // namespace testsupport
