/*
 * Decides how the text of a table cell becomes a spreadsheet number: which format it gets, and
 * what value it stands for. The functions work on the cell's UTF-16 text, and some rewrite it in
 * place to a form that the value readers understand, with a leading minus and a dot as decimal
 * separator. Recognising a number is left to the tests from NumberTests.h; the reading itself goes
 * through ReadDecimal, which does not depend on the locale.
 */
#include "htmlengine/writers/sheet/CellFormats.h"

#include "htmlengine/reader/objects/NumberTests.h"

#include <algorithm>
#include <charconv>

namespace glean {

namespace {

bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// Covers ASCII, accented Latin without the multiplication and division signs, and Greek and
// Cyrillic. MoveTrailingMinus uses it to stop its backward search.
bool IsLetterOrDigit(char16_t c)
{
    return IsAsciiDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
           (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x370 && c <= 0x52F);
}

// strtod's reading of a leading decimal number, without the locale: 0 when none.
double ReadDecimal(const std::string& text)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    bool negative = false;
    // The sign is taken by hand because from_chars accepts no plus. It does accept a minus, so a
    // second sign is refused here, or "--5" would read as 5.
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) return 0.0;
    double value = 0.0;
    const auto result = std::from_chars(text.data() + at, text.data() + text.size(), value, std::chars_format::general);
    if (result.ec != std::errc()) return 0.0;
    return negative ? -value : value;
}

std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

} // namespace

// Returns "@" for text, an empty string when no format is to be set, or else a number format. Once
// the text passes as a number, its soft hyphens and dashes are also changed to plain minus signs.
std::string ChooseNumberFormat(std::u16string& text, const std::u16string& columnType, const CellNumberOptions& options)
{
    if (text.empty()) return "";
    if (!columnType.empty() && columnType != u"D") return "@";
    if (!LooksLikeNumber(text.data(), 0, static_cast<int>(text.size()), false, options.europeanNumbers)) return "@";
    int digits = 0, decimals = 0;
    bool comma = false, dot = false, percent = false, currency = false;
    for (char16_t& c : text) {
        if (c == 0x00AD || c == 0x2012 || c == 0x2013) c = u'-';
        if (IsAsciiDigit(c)) {
            ++digits;
            if (dot) ++decimals;
        }
        if (c == u',') comma = true;
        if (c == u'.') dot = true;
        if (c == u'%') percent = true;
        if (IsCurrencySign(c)) currency = true;
    }
    if (currency) return dot ? "$#,##0.00" : "$#,##0";
    // Shows as many decimals as the text has, up to four: "12.5%" gives "0.0%".
    if (percent) return dot && decimals >= 1 ? "0." + std::string(static_cast<std::size_t>(std::min(decimals, 4)), '0') + "%" : "0%";
    // Leading zeros would be lost in a number, so "007" stays text, while "0.50" gets no format.
    if (text[0] == u'0' && digits > 1) return dot ? "" : "@";
    if (!dot) return comma ? "#,##0" : "0";
    // "1,234.50" gives "#,##0.00". With no digit after the dot, or more than three, no format is
    // chosen.
    if (decimals >= 1 && decimals <= 3) return (comma ? "#,##0." : "0.") + std::string(static_cast<std::size_t>(decimals), '0');
    return "";
}

std::u16string PercentToFraction(const std::u16string& text, const std::string& format)
{
    std::string copy;
    for (char16_t c : text) {
        if (c == u' ' || c == u')') continue;
        // An opening bracket marks a negative, so "(5%)" is read as -5. A non-ASCII character
        // becomes a byte at which the reading stops.
        copy.push_back(c == u'(' ? '-' : (c < 0x80 ? static_cast<char>(c) : '\x01'));
    }
    const double value = ReadDecimal(copy) * 0.01;
    // Dividing by 100 moves the point two places, so the precision is the format's decimals plus
    // two: "12.5%" with "0.0%" gives "0.125".
    int precision = 6;
    if (format == "0%") precision = 2;
    else if (format == "0.0%") precision = 3;
    else if (format == "0.00%") precision = 4;
    else if (format == "0.000%") precision = 5;
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    if (result.ec != std::errc()) return u"0";
    return Ascii(std::string(buffer, result.ptr));
}

// Commas are dropped as grouping, so "($1,234.50)" gives -1234.5. Text with a decimal comma has to
// go through SwapEuropeanSeparators first, or "1.234,56" would be read as 1.23456.
double CellNumberValue(const std::u16string& text)
{
    std::string copy;
    for (char16_t c : text) {
        if (IsCurrencySign(c) || c == u' ' || c == u')' || c == u',') continue;
        copy.push_back(c == u'(' ? '-' : static_cast<char>(c & 0xFF));
    }
    return ReadDecimal(copy);
}

bool MoveTrailingMinus(std::u16string& text, const CellNumberOptions& options)
{
    int p = -1;
    // Looks back from the end for a minus and gives up at a letter or digit, so "5-3" does not
    // match. Index 0 is left out because a minus there is already leading.
    for (int i = static_cast<int>(text.size()) - 1; i >= 1; --i) {
        const char16_t c = text[static_cast<std::size_t>(i)];
        if (c == u'-') {
            p = i;
            break;
        }
        if (IsLetterOrDigit(c)) break;
    }
    if (p <= 0) return false;
    std::u16string copy = text;
    copy[static_cast<std::size_t>(p)] = u' ';
    const bool number = LooksLikeNumber(copy.data(), 0, p, false, options.europeanNumbers) ||
                        IsSpaceGroupedNumber(copy.data(), p, false, options.europeanNumbers) ||
                        (options.europeanNumbers && IsEuropeanNumber(copy.data(), p));
    if (!number) return false;
    std::size_t first = 0;
    while (first < static_cast<std::size_t>(p) && text[first] == u' ') ++first;
    // Shifts the number right by one over the old minus and puts the sign in front, after any
    // leading spaces: " 12-" becomes " -12". The length and whatever followed the minus stay the
    // same.
    for (std::size_t i = static_cast<std::size_t>(p); i > first; --i) text[i] = text[i - 1];
    text[first] = u'-';
    return true;
}

bool SwapEuropeanSeparators(std::u16string& text)
{
    if (!IsEuropeanNumber(text.data(), static_cast<int>(text.size()))) return false;
    // Both exchanges happen in one pass, as replacing one sign after the other would merge them.
    // "1.234,56" becomes "1,234.56"; text that fails the test is left untouched.
    for (char16_t& c : text) {
        if (c == u'.') c = u',';
        else if (c == u',') c = u'.';
    }
    return true;
}

} // namespace glean
