/*
 * Builds the glyph-name tables and searches them in both directions. The constructor notes where
 * the first group of each initial character starts and gathers the names reachable from there into
 * a hash map; NameToCode answers from that map, while CodeToName walks the entries in order. The
 * entries and the map's keys are views, so the source arrays must outlive the table.
 */
#include "htmlengine/reader/fonts/GlyphNameTable.h"

#include <cstring>

namespace glean {

namespace {
#include "htmlengine/reader/fonts/GlyphTableData.inc"
} // namespace

GlyphNameTable::GlyphNameTable(std::span<const GlyphNameEntry> entries) : entries_(entries)
{
    firstIndex_.fill(-1);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const char* name = entries_[i].name;
        if (!name) continue;
        auto first = static_cast<unsigned char>(name[0]);
        // Only the first entry for an initial character is noted, so a later group with the same
        // initial is not indexed.
        if (first != 0 && firstIndex_[first] < 0) firstIndex_[first] = static_cast<int32_t>(i);
    }
    // Text drawing looks names up glyph after glyph: a walk of the group costs too much.
    for (std::size_t first = 1; first < 128; ++first) {
        if (firstIndex_[first] < 0) continue;
        // The walk ends at the group's separator, an entry with a null name. emplace leaves an
        // existing key alone, so of two equal names the first one's code is kept.
        for (std::size_t i = static_cast<std::size_t>(firstIndex_[first]); i < entries_.size() && entries_[i].name; ++i)
            if (static_cast<unsigned char>(entries_[i].name[0]) == first)
                reachable_.emplace(entries_[i].name, entries_[i].code);
    }
}

bool GlyphNameTable::NameToCode(const char* name, uint16_t* code) const
{
    *code = 0;
    if (!name || entries_.empty()) return false;
    // As a plain char, a byte above 127 could be negative and index before the array.
    auto first = static_cast<unsigned char>(name[0]);
    if (first == 0 || first > 127 || firstIndex_[first] < 0) return false;
    const auto found = reachable_.find(std::string_view(name));
    if (found == reachable_.end()) return false;
    *code = found->second;
    return true;
}

const char* GlyphNameTable::CodeToName(uint16_t code) const
{
    for (const auto& entry : entries_) {
        if (!entry.name) {
            // A null name with code 0 ends the table for this search; with any other code it
            // merely separates two groups.
            if (entry.code == 0) break;
            continue;
        }
        if (entry.code == code) return entry.name;
    }
    return nullptr;
}

// The table is a function-local static: the language builds it once, even when threads make the
// first call together, and the returned reference stays valid until the program exits.
#define GLEAN_TABLE(function, data)                                                                                    \
    const GlyphNameTable& function()                                                                                   \
    {                                                                                                                  \
        static const GlyphNameTable table(data);                                                                       \
        return table;                                                                                                  \
    }

GLEAN_TABLE(GlyphListTable, platform::PublishedGlyphList())
GLEAN_TABLE(ZapfDingbatsListTable, platform::DingbatGlyphList())
GLEAN_TABLE(SymbolListTable, kSymbolListEntries)
GLEAN_TABLE(FurtherNamesTable, platform::FurtherGlyphNames())
GLEAN_TABLE(MathVariantsTable, platform::MathVariantGlyphList())
GLEAN_TABLE(StandardEncodingTable, kStandardEncodingEntries)
GLEAN_TABLE(MacRomanEncodingTable, kMacRomanEncodingEntries)
GLEAN_TABLE(WinAnsiEncodingTable, kWinAnsiEncodingEntries)
GLEAN_TABLE(MacExpertEncodingTable, kMacExpertEncodingEntries)
GLEAN_TABLE(ZapfDingbatsEncodingTable, kZapfDingbatsEncodingEntries)
GLEAN_TABLE(ZapfDingbatsSubstituteTable, kZapfDingbatsSubstituteEntries)
GLEAN_TABLE(SymbolEncodingTable, kSymbolEncodingEntries)
GLEAN_TABLE(MacOsRomanTable, kMacOsRomanEntries)

#undef GLEAN_TABLE

} // namespace glean
