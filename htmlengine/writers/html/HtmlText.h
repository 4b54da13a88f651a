#pragma once
// Text as the HTML writer puts it into its file beside the shared escaping and percent-encoding
// routines: 8-bit text escaped for XML, and a font's CSS family and style. Throws nothing but
// allocation failure.
#include <string>
#include <string_view>

namespace glean {

// &, < and > of 8-bit text escaped for XML.
std::string EscapeXml(std::string_view text);
// "Times" for a Times face, "Courier New", "Arial", "Tahoma", "Garamond", "Symbol", else the
// quoted face name; always followed by ",serif".
std::string FontFamilyCss(std::string_view faceName);
// "italic", "oblique" or "normal" by the face name.
std::string FontStyleCss(std::string_view faceName);

} // namespace glean
