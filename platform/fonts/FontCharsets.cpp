/*
 * Turns the code-page bits of an OS/2 table into GDI charset numbers by walking one fixed table of
 * pairs.
 */
#include "platform/fonts/FontCharsets.h"

namespace platform {

namespace {

struct CodePageBit {
    int bit;
    int charset;
};

// OS/2 ulCodePageRange1 bits and the Windows charsets that offer the same code pages.
constexpr CodePageBit kCodePageBits[] = {
    {0, kAnsiCharset},         // 1252 Latin 1
    {1, kEastEuropeCharset},   // 1250 Latin 2
    {2, kRussianCharset},      // 1251 Cyrillic
    {3, kGreekCharset},        // 1253
    {4, kTurkishCharset},      // 1254
    {5, kHebrewCharset},       // 1255
    {6, kArabicCharset},       // 1256
    {7, kBalticCharset},       // 1257
    {8, kVietnameseCharset},   // 1258
    {16, kThaiCharset},        // 874
    {17, kShiftJisCharset},    // 932
    {18, kGb2312Charset},      // 936
    {19, kHangulCharset},      // 949 Wansung
    {20, kBig5Charset},        // 950
    {21, kJohabCharset},       // 1361
    {31, kSymbolCharset},
};

} // namespace

// For example 0x80000001 gives Ansi and Symbol, and 0 gives an empty list.
std::vector<int> CharsetsFromCodePageRange(uint32_t codePageRange1)
{
    std::vector<int> charsets;
    // The table's rising bit order makes the order of the result. The shift is unsigned because
    // bit 31 is the sign bit of an int.
    for (const auto& entry : kCodePageBits)
        if (codePageRange1 & (1u << entry.bit))
            charsets.push_back(entry.charset);
    return charsets;
}

} // namespace platform
