#pragma once
// HtmlPrint: the one output primitive of the HTML writer. The text sink holds the document as
// UTF-8 bytes; arguments are formatted as printf does, and wide text (UTF-16 strings, for the
// conversions %s, %ls and %S alike) is written as UTF-8. The argument types are checked when
// the call is compiled, so no conversion can fail while a page is written. Throws only on
// allocation failure.
#include <string>
#include <string_view>
#include <type_traits>

namespace html {

using TextSink = std::string;

namespace detail {
// Formats with the platform's formatter; `format` uses only narrow conversions.
void AppendNarrow(TextSink& sink, const char* format, ...);
std::string NarrowFormat(const char* format);
std::string WideToUtf8(std::u16string_view text);

// Wide text is held as UTF-8 for the call; everything else passes as it is.
inline std::string Held(std::u16string_view text) { return WideToUtf8(text); }
inline std::string Held(const char16_t* text) { return text ? WideToUtf8(text) : std::string(); }
inline std::string Held(std::string_view text) { return std::string(text); }
inline const std::string& Held(const std::string& text) { return text; }
inline const char* Held(const char* text) { return text; }
template <typename T>
    requires std::is_arithmetic_v<T>
T Held(T value)
{
    return value;
}

inline const char* Passed(const std::string& value) { return value.c_str(); }
inline const char* Passed(const char* value) { return value; }
template <typename T>
    requires std::is_arithmetic_v<T>
T Passed(T value)
{
    return value;
}
} // namespace detail

// Appends the formatted text; returns the number of bytes appended.
template <typename... Args>
int HtmlPrint(TextSink& sink, const char* format, const Args&... args)
{
    const size_t before = sink.size();
    [&](const auto&... held) { detail::AppendNarrow(sink, detail::NarrowFormat(format).c_str(), detail::Passed(held)...); }(
        detail::Held(args)...);
    return static_cast<int>(sink.size() - before);
}

} // namespace html
