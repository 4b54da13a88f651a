/*
 * Converts text between UTF-16, UTF-8 and code page 1252. On the way to UTF-8, NextCodePoint joins
 * surrogate pairs and AppendUtf8 chooses the number of bytes, while runs of ASCII are copied past
 * both. Bad input does not stop a conversion: a lone surrogate or a byte that starts no whole
 * sequence becomes U+FFFD, and the scan goes on behind it. Only NextCodePoint reports such a case,
 * through its flag.
 */
#include "platform/text/TextCodec.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

namespace {

// Code points of bytes 0x80-0x9F in code page 1252; 0 marks the five undefined bytes.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // The lead byte takes the top four bits and each following byte six: U+20AC becomes E2 82
        // AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t c)
{
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
        return;
    }
    // What is left fits in 20 bits, ten for each half: U+1F600 leaves 0xF600, which gives D83D and
    // DE00.
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
}

char32_t NextCodePoint(std::u16string_view text, size_t& i, bool& invalid)
{
    // `i` must be below text.size() on entry; it moves by at least one, so a caller's loop always
    // advances.
    char32_t c = text[i++];
    if (c >= 0xD800 && c <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
        return 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
    // A surrogate that gets here has no partner. Only this one unit is consumed, and the next is
    // read afresh. `invalid` is set but not cleared, so one flag can gather the result over a
    // whole text.
    if (c >= 0xD800 && c <= 0xDFFF) {
        invalid = true;
        return 0xFFFD;
    }
    return c;
}

void AppendUtf16AsUtf8(std::string& out, std::u16string_view text)
{
    // Most text is ASCII, also between quotes and dashes: each run of ASCII units is copied as
    // it is, a buffer at a time.
    bool invalid = false;
    for (size_t i = 0; i < text.size();) {
        if (text[i] >= 0x80) {
            AppendUtf8(out, NextCodePoint(text, i, invalid));
            continue;
        }
        char chunk[64];
        size_t n = 0;
        // Stops at 64 units, at the end or at the first unit that is not ASCII; the outer loop
        // then picks up from `i`.
        while (n < sizeof chunk && i < text.size() && text[i] < 0x80)
            chunk[n++] = static_cast<char>(text[i++]);
        out.append(chunk, n);
    }
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    AppendUtf16AsUtf8(out, text);
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    // Enough for any input, as no sequence gives more UTF-16 units than it has bytes.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<uint8_t>(text[i]);
        // -1 marks a byte that cannot lead a sequence: a stray continuation byte, or 0xF8 and
        // above.
        int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        // Also keeps text[i + k] inside the text when the last sequence is cut short.
        bool ok = extra >= 0 && i + extra < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            auto t = static_cast<uint8_t>(text[i + k]);
            if ((t & 0xC0) != 0x80)
                ok = false;
            else
                c = (c << 6) | (t & 0x3F);
        }
        if (!ok || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out += u'\uFFFD';
            // Skips the lead byte alone, so the bytes after it are tried again: E2 41 gives U+FFFD
            // and "A", and a cut-off E2 82 gives U+FFFD twice.
            ++i;
            continue;
        }
        i += extra + 1;
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::string Utf16ToCp1252(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        // U+0080 to U+009F may not pass through, because code page 1252 has other characters at
        // those bytes.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        // U+2122 stands at index 25 and becomes 0x99. Units are looked up singly, so a surrogate
        // pair gives two question marks.
        char mapped = '?';
        for (size_t k = 0; k < kCp1252High.size(); ++k)
            if (kCp1252High[k] == c && c != 0)
                mapped = static_cast<char>(0x80 + k);
        out += mapped;
    }
    return out;
}

std::u16string_view Utf16View(const char16_t* text)
{
    return text ? std::u16string_view(text) : std::u16string_view();
}

} // namespace platform
