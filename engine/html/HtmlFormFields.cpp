#include "engine/html/HtmlLeaves.h"

namespace html {

// Not written yet.
void WriteFormFieldStyles(CPXPage&, HTML4ConversionSettings&, HtmlStyleSheet&, TextSink&) {}
void WriteFormField(const CPXFormField&, HTML4ConversionSettings&, TextSink&) {}

} // namespace html
