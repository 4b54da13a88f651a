#pragma once
// The replacement text of a marked-content span (ActualText) as it overwrites the decoded text
// of shown strings: its bytes as UTF-16 units, then those units laid over the strings' units
// position by position. Pure functions; throw only std::bad_alloc.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// `byteOrderMark`: the text was seen with a byte-order mark already, so its bytes are big-endian
// units (an odd last byte is dropped). Otherwise a leading FE FF marks big-endian units (an odd
// last byte is padded with 0), and without it each byte is one unit. A unit 0 becomes a space.
std::u16string ActualTextUnits(const std::string& bytes, bool byteOrderMark);

// Overwrites the units of `texts`, string after string, until `units` are used up; units below
// U+0020 become spaces. The strings keep their lengths, so glyph records stay aligned.
void ApplyActualText(const std::u16string& units, std::vector<std::u16string>& texts);

// What is left of a span's replacement text while its content is shown: the span reads as that
// text alone, so later strings of the span take the rest of it, and the glyphs beyond it read as
// no text (U+FFFF) while still taking their room.
struct ActualTextSpan {
    bool open = false;
    std::u16string units;
    std::size_t used = 0;

    void Start(std::u16string text)
    {
        open = true;
        units = std::move(text);
        used = 0;
    }
    void End()
    {
        open = false;
        units.clear();
        used = 0;
    }
    // Overwrites `texts` as ApplyActualText does, going on from where the span's last strings left.
    void Apply(std::vector<std::u16string>& texts);
};
