#pragma once
// The 14 standard fonts: their names, the built-in widths of their codes, and the mapping of the
// common Windows family names (Arial, TimesNewRoman, CourierNew) onto them. Fixed tables; throws
// nothing.
#include <string>

inline constexpr int kStandardFontCount = 14;

struct StandardFontWidthRow {
    const char* name;  // empty in the row that ends the table
    int width[256];    // thousandths of text space, by character code
};

// 14 rows in search order, then one with an empty name.
extern const StandardFontWidthRow StandardFontWidths[kStandardFontCount + 1];

// The row whose name equals `name` exactly (case-sensitive); null when none does.
const StandardFontWidthRow* FindStandardFontWidths(const std::string& name);

// Whether `name` is one of the 14 names, exactly.
bool IsStandardFontName(const std::string& name);

// Arial..., TimesNewRoman..., CourierNew... become the standard name of their style (a prefix
// test on the name, the style words searched in the rest); any other name comes back unchanged.
std::string MapToStandardFontName(const std::string& baseFont);

// The name without a subset tag: when it is longer than 7 characters and its 7th is '+', the
// first 7 are dropped.
std::string RemoveSubsetTag(const std::string& name);
