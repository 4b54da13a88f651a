#pragma once
// The built-in glyph-name tables: (name, 16-bit code) pairs grouped by first character, each
// group closed by a separator, with an index by first character. The lists of names to Unicode
// are the platform's; the Symbol list and the encodings are gleanhtml's own. Fixed data built on first
// use and never changed; throws nothing.
#include "platform/text/GlyphList.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>

namespace glean {

using GlyphNameEntry = platform::GlyphListEntry;

class GlyphNameTable {
public:
    explicit GlyphNameTable(std::span<const GlyphNameEntry> entries);
    // The code of the first exact match within the name's group; false when absent.
    bool NameToCode(const char* name, uint16_t* code) const;
    // The first name in table order with that code, or null.
    const char* CodeToName(uint16_t code) const;
    // Every name NameToCode finds, with the code it answers.
    const std::unordered_map<std::string_view, uint16_t>& Names() const { return reachable_; }

private:
    std::span<const GlyphNameEntry> entries_;
    std::array<int32_t, 256> firstIndex_;
    // Every name a look-up can reach, with the code of its first match in its group.
    std::unordered_map<std::string_view, uint16_t> reachable_;
};

const GlyphNameTable& GlyphListTable();            // glyph name to Unicode
const GlyphNameTable& ZapfDingbatsListTable();     // dingbat names to Unicode
const GlyphNameTable& SymbolListTable();           // Symbol glyph names to U+F000 + code
const GlyphNameTable& FurtherNamesTable();         // math, Arabic and Hebrew names to Unicode
const GlyphNameTable& MathVariantsTable();         // stretchy math parts
const GlyphNameTable& StandardEncodingTable();
const GlyphNameTable& MacRomanEncodingTable();
const GlyphNameTable& WinAnsiEncodingTable();
const GlyphNameTable& MacExpertEncodingTable();
const GlyphNameTable& ZapfDingbatsEncodingTable();
const GlyphNameTable& ZapfDingbatsSubstituteTable(); // codes of ZAPFDING.TTF's character map
const GlyphNameTable& SymbolEncodingTable();
const GlyphNameTable& MacOsRomanTable();

} // namespace glean
