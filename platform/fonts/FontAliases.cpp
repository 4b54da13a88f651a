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
    {"Verdana", {"DejaVu Sans", nullptr, nullptr}, -1},
    {"Tahoma", {"DejaVu Sans", nullptr, nullptr}, -1},
    // The wide-coverage face that text no other face can show falls back to.
    {"Arial Unicode MS", {"DejaVu Sans", "WenQuanYi Micro Hei", nullptr}, -1},
    // The East Asian faces all stand on one CJK family; the fixed-pitch ones on its
    // monospaced cut when it is there.
    {"SimSun", {"WenQuanYi Micro Hei", nullptr, nullptr}, -1},
    {"NSimSun", {"WenQuanYi Micro Hei Mono", "WenQuanYi Micro Hei", nullptr}, -1},
    {"SimHei", {"WenQuanYi Micro Hei", nullptr, nullptr}, -1},
    {"MingLiU", {"WenQuanYi Micro Hei Mono", "WenQuanYi Micro Hei", nullptr}, -1},
    {"PMingLiU", {"WenQuanYi Micro Hei", nullptr, nullptr}, -1},
    {"MS Gothic", {"WenQuanYi Micro Hei Mono", "WenQuanYi Micro Hei", nullptr}, -1},
    {"MS PGothic", {"WenQuanYi Micro Hei", nullptr, nullptr}, -1},
    {"MS Mincho", {"WenQuanYi Micro Hei Mono", "WenQuanYi Micro Hei", nullptr}, -1},
    // The dingbats that documents name ZapfDingbats reach the writers as Wingdings.
    {"Wingdings", {"D050000L", nullptr, nullptr}, kSymbolCharset},
};

} // namespace

std::span<const FontAlias> FontAliases()
{
    return kAliases;
}

} // namespace platform
