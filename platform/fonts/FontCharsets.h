#pragma once
// The character sets under which a face is offered, as GDI charset numbers, derived from the
// code-page bits of a font's OS/2 table (ulCodePageRange1). Pure functions; throw nothing.
#include <cstdint>
#include <vector>

namespace platform {

// GDI charset numbers used by the font layer.
enum GdiCharset : int {
    kAnsiCharset = 0,
    kSymbolCharset = 2,
    kShiftJisCharset = 128,
    kHangulCharset = 129,
    kJohabCharset = 130,
    kGb2312Charset = 134,
    kBig5Charset = 136,
    kGreekCharset = 161,
    kTurkishCharset = 162,
    kVietnameseCharset = 163,
    kHebrewCharset = 177,
    kArabicCharset = 178,
    kBalticCharset = 186,
    kRussianCharset = 204,
    kThaiCharset = 222,
    kEastEuropeCharset = 238,
};

// Charsets named by the set bits, in bit order; bits without a charset are ignored.
std::vector<int> CharsetsFromCodePageRange(uint32_t codePageRange1);

} // namespace platform
