/*
 * Judges short runs of UTF-16 text, mostly by walking them once, noting where separators and
 * digits stand and comparing those positions at the end. LooksLikeNumber is the test that limits
 * which characters may occur. The grouping and decimal tests look mainly at separators and let
 * other symbols through, so their true answer alone does not make a text a number.
 */
#include "htmlengine/reader/objects/NumberTests.h"

#include "platform/lex/PdfChars.h"

#include <algorithm>
#include <string>

namespace glean {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7); }
// The figure and en dashes a page sets for a minus sign count as one.
bool IsMinus(char16_t c) { return c == u'-' || c == 0x00AD || c == 0x2012 || c == 0x2013; }

bool OnlySpacesAfter(const char16_t* text, int from, int end)
{
    // An empty range answers true, so a minus in the very last place counts as trailing.
    for (int i = from; i < end; ++i)
        if (text[i] != u' ') return false;
    return true;
}

} // namespace

int HexDigitValue(char c) { return tide::lex::HexDigitValue(static_cast<unsigned char>(c)); }

bool IsCurrencySign(char16_t c)
{
    return c == u'$' || (c >= 0x00A2 && c <= 0x00A5) || (c >= 0x20A0 && c <= 0x20B5);
}

bool LooksLikeNumber(char16_t* text, int start, int end, bool allowTrailingSign, bool europeanNumbers)
{
    if (end <= start) return false;
    // Refuses "05" and "007", while "05.3" goes on to the walk because its third character is no
    // digit.
    if (text[start] == u'0' && end - start >= 2 && IsDigit(text[start + 1])) {
        if (end - start == 2 || IsDigit(text[start + 2])) return false;
    }
    int digits = 0;
    bool sawDot = false, afterDigit = false, afterOpen = false, afterCloseOrPercent = false;
    bool trailingMinus = false;
    for (int i = start; i < end; ++i) {
        // Has to come before the character test, which knows only the plain space. The change
        // stays in the caller's text even when the answer is false.
        if (text[i] == 0x00A0) text[i] = u' ';
        char16_t c = text[i];
        bool digit = IsDigit(c);
        if (!(digit || c == u'%' || c == u' ' || IsMinus(c) || c == u'.' || c == u',' || IsCurrencySign(c) ||
              c == u'(' || c == u')'))
            return false;
        if (IsMinus(c)) trailingMinus = OnlySpacesAfter(text, i + 1, end);
        if ((digit || c == u'(') && afterCloseOrPercent) return false;
        // A sign, currency mark or opening parenthesis may not follow a digit or an open
        // parenthesis. Two exceptions exist: a currency mark at index 1, as in "($5)", and a minus
        // with only spaces after it when allowTrailingSign is set, as in "5-".
        if ((IsMinus(c) || IsCurrencySign(c) || c == u'(') && (afterDigit || afterOpen)) {
            bool currencyInParens = IsCurrencySign(c) && i == 1 && afterOpen;
            if (!currencyInParens && !(allowTrailingSign && trailingMinus)) return false;
        }
        if (c == u'.') {
            if (sawDot && !europeanNumbers) return false;
            sawDot = true;
        }
        if (digit) {
            ++digits;
            afterDigit = true;
            afterOpen = false;
        } else if (c == u'(') {
            afterOpen = true;
            afterDigit = false;
        } else if (c == u')' || c == u'%') {
            afterCloseOrPercent = true;
        }
    }
    // Sixteen or more digits pass only if a dot occurs among them.
    if (digits > 15 && !sawDot) return false;
    return digits > 0;
}

// Drops the spaces and tests what is left, so "1 234" is judged as "1234". It works on a copy
// because LooksLikeNumber may write to its text. At least one plain space is required; U+00A0 does
// not count as one.
bool IsSpaceGroupedNumber(const char16_t* text, int length, bool allowTrailingSign, bool europeanNumbers)
{
    std::u16string copy;
    bool sawSpace = false;
    int dots = 0;
    for (int i = 0; i < length; ++i) {
        if (text[i] == u' ') {
            sawSpace = true;
            continue;
        }
        if (text[i] == u'.' && ++dots > 1) return false;
        copy.push_back(text[i]);
    }
    if (!sawSpace) return false;
    return LooksLikeNumber(copy.data(), 0, static_cast<int>(copy.size()), allowTrailingSign, europeanNumbers);
}

bool HasThousandsGrouping(const char16_t* text, int length)
{
    int lastComma = -1, dot = -1, lastDigit = -1;
    for (int i = 0; i < length; ++i) {
        char16_t c = text[i];
        if (IsLetter(c)) return false;
        if (c == u',') lastComma = i;
        if (c == u'.') {
            if (dot > 0) return false;
            dot = i;
        }
        if (IsDigit(c)) lastDigit = i;
    }
    if (lastDigit < 0) return false;
    // "1,234" passes with the comma at 1 and the last digit at 4; "12,34" fails. Text without a
    // comma passes too.
    if (dot < 0) return lastComma <= 0 || lastDigit == lastComma + 3;
    // In "1,234.5" the comma is at 1 and the dot at 5, leaving room for exactly three characters
    // between them.
    return dot == 0 || lastComma <= 0 || dot == lastComma + 4;
}

bool IsDecimalFraction(const char16_t* text, int start, int end, bool allowTrailingSign, bool europeanNumbers)
{
    if (end <= start) return false;
    char16_t separator = europeanNumbers ? u',' : u'.';
    int first = -1;
    for (int i = start; i < end; ++i) {
        char16_t c = text[i];
        // Without allowTrailingSign a minus must be one of the first two characters and have
        // something other than spaces after it.
        if (IsMinus(c) && !allowTrailingSign && (i > start + 1 || OnlySpacesAfter(text, i + 1, end))) return false;
        if (c == separator) {
            if (first >= 0 && first != start) return false;
            if (first < 0) first = i;
        }
    }
    return first >= 0;
}

bool IsEuropeanNumber(const char16_t* text, int length)
{
    int firstComma = -1, lastDot = -1, lastDigit = -1;
    for (int i = 0; i < length; ++i) {
        const char16_t c = text[i];
        if (IsLetter(c)) return false;
        if (c == u',') {
            if (firstComma > 0) return false;
            if (firstComma < 0) firstComma = i;
        }
        if (c == u'.') lastDot = i;
        if (IsDigit(c)) lastDigit = i;
    }
    if (lastDigit < 0) return false;
    // "1.234" passes with three places from dot to last digit, "1.5" does not.
    if (firstComma < 0) return lastDot <= 0 || lastDigit - lastDot == 3;
    return firstComma == 0 || lastDot <= 0 || firstComma == lastDot + 4;
}

bool IsDecimalCommaNumber(const char16_t* text, int length)
{
    int commas = 0, lastComma = -1, lastDigit = -1;
    bool dot = false;
    for (int i = 0; i < length; ++i) {
        const char16_t c = text[i];
        if (IsLetter(c)) return false;
        if (c == u',') ++commas, lastComma = i;
        if (c == u'.') dot = true;
        if (IsDigit(c)) lastDigit = i;
    }
    // Three places after the last comma read as a thousands group, so "1,234" is refused and
    // "12,5" goes on.
    if (lastDigit < 0 || lastDigit - lastComma == 3) return false;
    return !dot && commas % 2 == 1;
}

int ClassifySlashDate(const char16_t* text, int length, int* yearDigits)
{
    while (length > 0 && text[length - 1] == u' ') --length;
    // Runs from "1/1/24" to "12/31/2024"; the lower bound also keeps the fixed indices below
    // inside the text.
    if (length < 6 || length > 10) return 0;
    int first = length > 2 && text[2] == u'/' ? 2 : (text[1] == u'/' ? 1 : -1);
    if (first < 0) return 0;
    int second = first + 3 < length && text[first + 3] == u'/' ? first + 3 : (text[first + 2] == u'/' ? first + 2 : -1);
    if (second < 0) return 0;
    int yearLength = length - second - 1;
    if (yearLength != 2 && yearLength != 4) return 0;
    // Must precede the arithmetic below, which takes the characters for digits.
    for (int i = 0; i < length; ++i)
        if (i != first && i != second && !IsDigit(text[i])) return 0;
    int answer = 1;
    if (first == 2) {
        int value = (text[0] - u'0') * 10 + (text[1] - u'0');
        if (value > 31) return 0;
        if (value >= 13) answer = 3;
    }
    // Only a two-digit field can exceed 12. "3/14/2024" answers 2 here, while "25/12/24" falls
    // through with 3 and a year length of 2.
    if (second - first - 1 == 2) {
        int value = (text[first + 1] - u'0') * 10 + (text[first + 2] - u'0');
        if (value > 31) return 0;
        if (value >= 13) return 2;
    }
    if (answer == 3 && yearDigits) *yearDigits = yearLength;
    return answer;
}

bool IsBetween(double x, double a, double b) { return std::min(a, b) <= x && x <= std::max(a, b); }

} // namespace glean
