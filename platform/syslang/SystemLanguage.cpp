/*
 * Reads the locale name from the environment and cuts such a name into language and territory; the
 * two functions are independent, and the caller passes the name on.
 */
#include "platform/syslang/SystemLanguage.h"

#include <cctype>
#include <cstdlib>

namespace platform {

std::string SystemLocaleName()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable set to nothing counts as unset, so the next is tried.
        if (value && *value)
            return value;
    }
    return {};
}

LocaleParts SplitLocaleName(std::string_view name)
{
    LocaleParts parts;
    // Cutting the codeset and modifier first makes "C.UTF-8" count as "C"; with neither present,
    // end is npos and the whole name is kept.
    std::size_t end = name.find_first_of(".@");
    std::string_view head = name.substr(0, end);
    std::size_t underscore = head.find('_');
    std::string_view language = head.substr(0, underscore);
    if (language == "C" || language == "POSIX")
        return parts;
    for (char c : language)
        parts.language += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (underscore != std::string_view::npos)
        for (char c : head.substr(underscore + 1))
            parts.territory += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return parts;
}

} // namespace platform
