#pragma once
// The position in language.xml that the user's system language starts with. Throws nothing but
// allocation failure.
#include <string_view>

namespace quillbox {

// From a locale name such as "de_DE.UTF-8": Simplified Chinese (zh_CN) 2, other Chinese 3,
// Croatian, Serbian and Bosnian 11, and so on; 1 for any language without a translation.
int MapSystemLanguage(std::string_view localeName);
// From LC_ALL, LC_MESSAGES or LANG.
int MapSystemLanguage();

} // namespace quillbox
