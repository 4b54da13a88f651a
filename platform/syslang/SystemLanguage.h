#pragma once
// The user's message language as the POSIX locale environment names it. Throws nothing but
// allocation failure.
#include <string>
#include <string_view>

namespace platform {

// The first non-empty of LC_ALL, LC_MESSAGES and LANG ("" when none is set), e.g. "de_DE.UTF-8".
std::string SystemLocaleName();

struct LocaleParts {
    std::string language; // "zh", lower case; "" for "C", "POSIX" or nothing
    std::string territory; // "CN", upper case; "" when none
};

// Splits language[_territory][.codeset][@modifier].
LocaleParts SplitLocaleName(std::string_view name);

} // namespace platform
