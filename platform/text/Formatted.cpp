#include "platform/text/Formatted.h"

#include <cstdio>

namespace platform {

void AppendFormatted(std::string& out, const char* format, va_list args)
{
    // Most pieces are short: one pass through a stack buffer, a second only for long ones.
    char small[256];
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    if (n > 0) {
        const size_t length = static_cast<size_t>(n);
        if (length < sizeof small) {
            out.append(small, length);
        } else {
            const size_t at = out.size();
            out.resize(at + length + 1);
            std::vsnprintf(out.data() + at, length + 1, format, again);
            out.resize(at + length);
        }
    }
    va_end(again);
}

void AppendPrintf(std::string& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendFormatted(out, format, args);
    va_end(args);
}

} // namespace platform
