#include "platform/fonts/FontAliases.h"

#include "platform/fonts/FontCharsets.h"

namespace platform {

namespace {

constexpr FontAlias kAliases[] = {
    {"Arial", {"Liberation Sans", "Nimbus Sans", nullptr}, -1},
    {"Arial Narrow", {"Liberation Sans Narrow", "Nimbus Sans Narrow", nullptr}, -1},
    {"Times New Roman", {"Liberation Serif", "Nimbus Roman", nullptr}, -1},
    {"Courier New", {"Liberation Mono", "Nimbus Mono PS", nullptr}, -1},
    {"Symbol", {"Standard Symbols PS", nullptr, nullptr}, kSymbolCharset},
    {"Book Antiqua", {"P052", nullptr, nullptr}, -1},
    {"Bookman Old Style", {"URW Bookman", nullptr, nullptr}, -1},
    {"Century Gothic", {"URW Gothic", nullptr, nullptr}, -1},
    {"Century Schoolbook", {"C059", nullptr, nullptr}, -1},
    {"Calibri", {"Carlito", nullptr, nullptr}, -1},
    {"Cambria", {"Caladea", nullptr, nullptr}, -1},
};

} // namespace

std::span<const FontAlias> FontAliases()
{
    return kAliases;
}

} // namespace platform
