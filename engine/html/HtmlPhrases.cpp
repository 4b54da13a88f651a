#include "engine/html/HtmlLeaves.h"

namespace html {

// Not written yet.
void WriteTextPhrase(TextSink&, HTML4ConversionSettings&, const CPXPhrase&) {}

std::string EscapeHtmlText(std::u16string_view) { return {}; }

} // namespace html
