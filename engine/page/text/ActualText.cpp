/*
 * Turns replacement bytes into UTF-16 units, then writes such units over already decoded strings;
 * the two steps share no state, only the units passed between them.
 */
#include "engine/page/text/ActualText.h"

#include <cstddef>

namespace {

// Pairs bytes high byte first, so 20 AC gives U+20AC; the unsigned casts keep a byte of 0x80 or
// more from sign-extending over its partner.
void AppendBigEndian(const std::string& bytes, std::size_t from, bool padOddByte, std::u16string& out)
{
    std::size_t i = from;
    for (; i + 1 < bytes.size(); i += 2) {
        out.push_back(static_cast<char16_t>((static_cast<unsigned char>(bytes[i]) << 8) |
                                            static_cast<unsigned char>(bytes[i + 1])));
    }
    if (padOddByte && i < bytes.size())
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) << 8));
}

}  // namespace

std::u16string ActualTextUnits(const std::string& bytes, bool byteOrderMark)
{
    std::u16string units;
    if (byteOrderMark) {
        // Starts at 0, so a mark still in the bytes comes out as U+FEFF.
        AppendBigEndian(bytes, 0, false, units);
    } else if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
               static_cast<unsigned char>(bytes[1]) == 0xFF) {
        AppendBigEndian(bytes, 2, true, units);
    } else {
        for (char byte : bytes)
            units.push_back(static_cast<unsigned char>(byte));
    }
    for (char16_t& unit : units) {
        if (unit == 0)
            unit = u' ';
    }
    return units;
}

void ApplyActualText(const std::u16string& units, std::vector<std::u16string>& texts)
{
    // Runs on across the strings: units AB over texts x and yz give A and Bz.
    std::size_t next = 0;
    for (std::u16string& text : texts) {
        for (char16_t& unit : text) {
            if (next == units.size())
                return;
            const char16_t replacement = units[next++];
            unit = replacement < 0x20 ? u' ' : replacement;
        }
    }
}
