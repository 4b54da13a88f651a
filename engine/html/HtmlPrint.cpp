#include "engine/html/HtmlPrint.h"

#include "platform/text/Formatted.h"
#include "platform/text/TextCodec.h"

#include <cstdarg>
#include <cstring>

namespace html::detail {

void AppendNarrow(TextSink& sink, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    platform::AppendFormatted(sink, format, args);
    va_end(args);
}

// The wide-string conversions (%ls, %lS, %ws, %S) take the UTF-8 form of their argument, so they
// become %s; everything else stays.
std::string NarrowFormat(const char* format)
{
    std::string out;
    for (const char* p = format; *p;) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        out += *p++;
        if (*p == '%') {
            out += *p++;
            continue;
        }
        while (*p && std::strchr(" #+-0", *p))
            out += *p++;
        while (*p && (std::strchr("0123456789.*", *p)))
            out += *p++;
        if ((*p == 'l' || *p == 'w') && (p[1] == 's' || p[1] == 'S')) {
            out += 's';
            p += 2;
        } else if (*p == 'S') {
            out += 's';
            ++p;
        }
    }
    return out;
}

std::string WideToUtf8(std::u16string_view text)
{
    return platform::Utf16ToUtf8(text);
}

} // namespace html::detail
