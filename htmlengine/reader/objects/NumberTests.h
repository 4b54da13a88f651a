#pragma once
// Small character tests that readers and writers share: hexadecimal digits, currency signs,
// and whether a run of UTF-16 text reads as a number or a slash date. Pure functions;
// `europeanNumbers` is the conversion's setting (a comma is the decimal separator).
#include <cstdint>

namespace glean {

int HexDigitValue(char c);
bool IsCurrencySign(char16_t c);
// Units [start, end) of `text`. Replaces every U+00A0 the walk reaches by a space.
bool LooksLikeNumber(char16_t* text, int start, int end, bool allowTrailingSign, bool europeanNumbers = false);
bool IsSpaceGroupedNumber(const char16_t* text, int length, bool allowTrailingSign, bool europeanNumbers = false);
bool HasThousandsGrouping(const char16_t* text, int length);
bool IsDecimalFraction(const char16_t* text, int start, int end, bool allowTrailingSign, bool europeanNumbers = false);
// 0 not a date, 1 day and month cannot be told apart, 2 the second field is above 12, 3 the
// first field is above 12; only 3 writes the year's digit count into `yearDigits`.
// A number written with "." grouping and "," decimals (1.234,56, 1,5).
bool IsEuropeanNumber(const char16_t* text, int length);
// A number whose comma reads as a decimal comma (12,5 but not 1,234).
bool IsDecimalCommaNumber(const char16_t* text, int length);
int ClassifySlashDate(const char16_t* text, int length, int* yearDigits);
bool IsBetween(double x, double a, double b);

} // namespace glean
