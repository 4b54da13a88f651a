#pragma once
// Text as the writers put it into their files, for both engines: HTML text and attribute values,
// percent-encoded URL paths and RTF field targets, and face names fit for an RTF font table.
// Throws nothing but allocation failure.
#include <bitset>
#include <string>
#include <string_view>

namespace platform {

// The bytes a percent-encoding keeps as they are; every other byte becomes %XX.
using KeptBytes = std::bitset<256>;

// A - Z a - z 0 - 9 - . _ ~ /: a relative file name as a URL path.
const KeptBytes& UrlPathBytes();
// Printable ASCII but the blank, '"', '\', '{' and '}': nothing in an RTF field instruction's
// quoted target can end the quote, the group or the instruction.
const KeptBytes& FieldTargetBytes();

// How a surrogate without its partner is written: as U+FFFD, or as a numeric character
// reference to the unit ("&#55296;"), which a browser reads as U+FFFD too.
enum class LoneSurrogate { Replace, Reference };

// UTF-16 to UTF-8 with &, < and > escaped, and " too when `attribute` is set; a surrogate pair
// becomes one character; a NUL unit ends the text.
std::string Utf16ToUtf8Escaped(std::u16string_view text, bool attribute = false,
                               LoneSurrogate lone = LoneSurrogate::Replace);

// Each byte outside `kept` as %XX (upper-case hex digits).
std::string PercentEncodePath(std::string_view bytes, const KeptBytes& kept);

// An RTF field instruction's target: quoted, with the bytes outside FieldTargetBytes()
// percent-encoded, so text from a page cannot change the instruction.
std::string LinkTarget(std::string_view target);

// A face name as it may stand in an RTF font table: without "\", "{", "}" and ";".
std::string RtfFaceName(std::string_view face);

} // namespace platform
