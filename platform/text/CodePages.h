#pragma once
// The Windows code pages of text that the writers and the font layer meet: 1250 to 1258, 874,
// and the East Asian double-byte pages 932, 936, 949, 950 and 1361. Converted through the C
// library's iconv, with one pair of converters per code page opened on first use and kept
// for the life of the process; each pair is used under its own lock, so the functions are
// safe to call from several threads. Throw nothing.
#include <string>
#include <string_view>

namespace platform {

bool IsSupportedCodePage(int codePage);

// Characters the code page lacks, invalid UTF-16 or UTF-8, and any text in a code page
// that is not supported become the default character "?"; usedDefault, when given, is set
// to whether any did.
std::string Utf16ToCodePage(int codePage, std::u16string_view text, bool* usedDefault = nullptr);
std::string Utf8ToCodePage(int codePage, std::string_view text, bool* usedDefault = nullptr);

// Bytes the code page leaves undefined, a double-byte character cut off at the end, and
// every byte of an unsupported code page become U+FFFD; usedDefault as above.
std::u16string CodePageToUtf16(int codePage, std::string_view bytes, bool* usedDefault = nullptr);
std::string CodePageToUtf8(int codePage, std::string_view bytes, bool* usedDefault = nullptr);

// Closes the converters opened so far; a later conversion opens them again. For a library about
// to be unloaded.
void CloseCodePages() noexcept;

} // namespace platform
