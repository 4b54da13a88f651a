#pragma once
// The replacement text of a marked-content span (ActualText) while the span's content is shown,
// for both engines: the span reads as that text alone. Each unit a glyph shows takes the next
// unit of the text, string after string of the span; once it is used up, a shown unit reads as
// no text (U+FFFF), and the glyph keeps its room. Throws only std::bad_alloc.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// The units of a replacement text's bytes: big-endian units after a leading FE FF (an odd
// last byte dropped), else one unit a byte; a unit 0 as a space.
inline std::u16string SpanTextUnits(std::string_view bytes)
{
    std::u16string units;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE && static_cast<unsigned char>(bytes[1]) == 0xFF) {
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) << 8 |
                                                  static_cast<unsigned char>(bytes[i + 1])));
    } else {
        for (char byte : bytes)
            units.push_back(static_cast<unsigned char>(byte));
    }
    for (char16_t& unit : units)
        if (unit == 0)
            unit = u' ';
    return units;
}

class SpanText {
public:
    // A span with replacement text begins (an earlier one ends).
    void Start(std::u16string units)
    {
        units_ = std::move(units);
        used_ = 0;
        open_ = true;
    }
    void End()
    {
        units_.clear();
        used_ = 0;
        open_ = false;
    }
    bool Open() const { return open_; }
    // What takes the place of `count` shown units: as many units of the text, one more where
    // the last is the first half of a surrogate pair (a character is never split between
    // glyphs), each U+FFFF once the text is used up.
    std::u16string Take(std::size_t count)
    {
        std::u16string taken;
        for (std::size_t i = 0; i < count; ++i)
            taken.push_back(Next());
        if (!taken.empty() && taken.back() >= 0xD800 && taken.back() <= 0xDBFF && used_ < units_.size() &&
            units_[used_] >= 0xDC00 && units_[used_] <= 0xDFFF)
            taken.push_back(Next());
        return taken;
    }
    // Takes the units no shown glyph has taken yet: they are used up.
    std::u16string TakeRest()
    {
        std::u16string rest;
        while (used_ < units_.size())
            rest.push_back(Next());
        return rest;
    }
    // The units no shown glyph has taken yet.
    std::u16string_view Rest() const { return std::u16string_view(units_).substr(std::min(used_, units_.size())); }
    // What takes the place of the next unit shown in the span: its text's next unit (units
    // below U+0020 as spaces), or U+FFFF once the text is used up.
    char16_t Next()
    {
        if (used_ >= units_.size())
            return 0xFFFF;
        const char16_t unit = units_[used_++];
        return unit < 0x20 ? u' ' : unit;
    }

private:
    std::u16string units_;
    std::size_t used_ = 0;
    bool open_ = false;
};

} // namespace platform
