#pragma once
// Conversions between the text forms that meet at the library's edges: UTF-16 inside,
// UTF-8 at the file system, and the Windows-1252 code page in a few messages.
#include <string>
#include <string_view>

namespace platform {

// One code point (at most U+10FFFF) appended as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// One code point appended as UTF-16: a pair of surrogates past U+FFFF.
void AppendUtf16(std::u16string& out, char32_t c);

// The code point of the UTF-16 unit at `i` (and its pair), moving `i` past them; a lone
// surrogate gives U+FFFD and sets `invalid`.
char32_t NextCodePoint(std::u16string_view text, size_t& i, bool& invalid);

// Invalid sequences become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
// Utf16ToUtf8's bytes appended to `out`, without a string of their own.
void AppendUtf16AsUtf8(std::string& out, std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

// Characters outside code page 1252 become its default character "?".
std::string Utf16ToCp1252(std::u16string_view text);

// A NUL-terminated UTF-16 text (null gives an empty view).
std::u16string_view Utf16View(const char16_t* text);

} // namespace platform
