#pragma once
// The distinct (face name, size, colour) combinations of a document's text; the writers name
// their style classes by the ids. Ids start at 2 and grow by one per new combination. Throws
// nothing.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace glean {

struct CPdfFont;

struct CFontListEntry {
    int id = 0;
    double size = 0.0;
    uint32_t colour = 0; // red in bits 16-23, green 8-15, blue 0-7
    bool style = false;
    std::string faceName;
    std::array<double, 256> advanceWidths{}; // 0: not measured yet
};

class CFontList {
public:
    // The id of the entry for a run of `font` whose first character is `firstChar`.
    int FindOrAdd(const CPdfFont& font, uint32_t colour, double size, char16_t firstChar);
    const CFontListEntry* FindById(int id) const;
    // The first entry with the same face name as `entry`, or null.
    const CFontListEntry* FindByName(const CFontListEntry& entry) const;
    const std::vector<std::unique_ptr<CFontListEntry>>& Entries() const { return entries_; }
    double LastSize() const { return lastSize_; }

private:
    double lastSize_ = 12.0;
    int counter_ = 1;
    std::vector<std::unique_ptr<CFontListEntry>> entries_;
};

} // namespace glean
