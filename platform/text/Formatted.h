#pragma once
// printf-style output appended to a text the writers build in memory.
#include <cstdarg>
#include <string>

namespace platform {

// A format error appends nothing. `args` is used up, as by vsnprintf.
void AppendFormatted(std::string& out, const char* format, va_list args);
// The same with the arguments given directly.
void AppendPrintf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace platform
