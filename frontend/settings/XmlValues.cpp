/*
 * Turns attribute text into integers and strings, with a fallback for absent or unusable values.
 * The int readers all end in ScanInt64, and a null element is treated like a missing attribute.
 */
#include "frontend/settings/XmlValues.h"

#include <tinyxml2.h>

#include <cctype>
#include <climits>

namespace quillbox {

std::int64_t ScanInt64(const char* text, std::int64_t fallback)
{
    if (!text)
        return fallback;
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    // At least one digit must follow the sign, so "-" or "abc" gives the fallback. Later text only
    // ends the number: "12abc" gives 12.
    if (!std::isdigit(static_cast<unsigned char>(*text)))
        return fallback;
    std::uint64_t value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        value = value * 10 + static_cast<unsigned>(*text - '0');
        if (value > static_cast<std::uint64_t>(INT64_MAX))
            return fallback;
    }
    return negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
}

int ScanInt(const char* text, int fallback)
{
    // INT64_MIN can mark failure because a successful scan has a magnitude of at most INT64_MAX.
    std::int64_t value = ScanInt64(text, INT64_MIN);
    if (value == INT64_MIN || value < INT_MIN || value > INT_MAX)
        return fallback;
    return static_cast<int>(value);
}

int IntAttribute(const tinyxml2::XMLElement* element, const char* name, int fallback)
{
    return ScanInt(element ? element->Attribute(name) : nullptr, fallback);
}

std::string TextAttribute(const tinyxml2::XMLElement* element, const char* name)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    return text ? text : "";
}

} // namespace quillbox
