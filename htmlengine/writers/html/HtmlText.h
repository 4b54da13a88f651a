#pragma once
// Text as the HTML writer puts it into its file: UTF-8 with the markup characters escaped, file
// names percent-encoded for a URL, and a font's CSS family and style. Throws nothing but
// allocation failure.
#include <string>
#include <string_view>

namespace glean {

// UTF-16 to UTF-8 with &, < and > escaped, and " too when `attribute` is set; a surrogate
// without its partner becomes U+FFFD.
std::string Utf16ToUtf8Escaped(std::u16string_view text, bool attribute = false);
// &, < and > of 8-bit text escaped for XML.
std::string EscapeXml(std::string_view text);
// A relative file name as a URL path: every byte outside A-Z a-z 0-9 - . _ ~ / as %XX.
std::string PercentEncodePath(std::string_view utf8);
// "Times" for a Times face, "Courier New", "Arial", "Tahoma", "Garamond", "Symbol", else the
// quoted face name; always followed by ",serif".
std::string FontFamilyCss(std::string_view faceName);
// "italic", "oblique" or "normal" by the face name.
std::string FontStyleCss(std::string_view faceName);

} // namespace glean
