/*
 * Decodes scalar objects in their constructors and writes them back from the decoded value, so
 * output may differ from the source bytes in escapes, digits or spacing. Integers and references
 * go through the lexer's scanners, whose exceptions leave the constructor. Names, reals and
 * booleans are read by hand here, within the source's length.
 */
#include "engine/reader/CosScalars.h"

#include "engine/reader/CosLexer.h"
#include "platform/lex/PdfChars.h"

#include <charconv>
#include <cstdint>
#include <ostream>
#include <string>

namespace {

using tide::lex::HexDigitValue;

// Applied to raw bytes only: a space written as #20 becomes part of the name, while a plain space
// ends it.
bool EndsDecodedName(char c)
{
    return c == 0 || c == ' ' || c == '(' || c == '/' || c == '<' || c == '[';
}

} // namespace

CosName::CosName(const CosObjSource& source) : CosObj(source, false)
{
    int n = 0;
    bool escapes = true;
    // Starts at 1 to pass the slash. The bound on n leaves room for the closing zero; a longer
    // name is cut.
    for (int i = 1; i < source.length && !EndsDecodedName(source.text[i]) && n < kMaxNameLength; ++i) {
        char c = source.text[i];
        // "#41" gives 4 * 16 + 1 = 65, the letter A. A # without two hex digits stays as it is and
        // turns escapes off for the rest of the name, so "A#G#41" is kept unchanged.
        if (c == '#' && escapes) {
            int hi = i + 1 < source.length ? HexDigitValue(source.text[i + 1]) : -1;
            int lo = i + 2 < source.length ? HexDigitValue(source.text[i + 2]) : -1;
            if (hi >= 0 && lo >= 0) {
                name_[n++] = static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
            escapes = false;
        }
        name_[n++] = c;
    }
    name_[n] = '\0';
}

void CosName::Write(std::ostream& out, CosModifier*) const
{
    static const char kHex[] = "0123456789abcdef";
    out << '/';
    for (const char* p = name_; *p; ++p) {
        // Unsigned, because a negative char shifted right would index before kHex. Whatever is not
        // a letter, digit or hyphen is escaped: "A B" is written as /A#20B.
        auto c = static_cast<unsigned char>(*p);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')
            out << static_cast<char>(c);
        else
            out << '#' << kHex[c >> 4] << kHex[c & 15];
    }
}

CosInteger::CosInteger(const CosObjSource& source) : CosObj(source, false)
{
    value_ = ScanInteger(source.text, source.length);
}

void CosInteger::Write(std::ostream& out, CosModifier*) const { out << value_; }

CosFixed::CosFixed(const CosObjSource& source) : CosObj(source, false)
{
    const char* t = source.text;
    int n = source.length, i = 0;
    bool negative = i < n && t[i] == '-';
    if (negative)
        ++i;
    double value = 0;
    while (i < n && t[i] >= '0' && t[i] <= '9')
        value = value * 10 + (t[i++] - '0');
    // Needs a character after the point, so "5." stays 5; ".5" gives 0.5 because the integer loop
    // may take no digits.
    if (i + 1 < n && t[i] == '.') {
        ++i;
        // Fraction digits as one integer, divided once: more exact than summing tenths.
        uint64_t fraction = 0;
        double scale = 1;
        for (; i < n && t[i] >= '0' && t[i] <= '9'; ++i) {
            // After 18 digits scale is 1e18 and later digits are passed over; without this bound
            // the fraction could overflow 64 bits. For "3.14" the fraction is 14 and the scale
            // 100.
            if (scale < 1e18) {
                fraction = fraction * 10 + static_cast<uint64_t>(t[i] - '0');
                scale *= 10;
            }
        }
        value += static_cast<double>(fraction) / scale;
    }
    value_ = negative ? -value : value;
}

void CosFixed::Write(std::ostream& out, CosModifier*) const
{
    char buffer[64];
    // Four decimals, then trailing zeros go: 1.5 passes through "1.5000" and 2 through "2.0000". A
    // value too long for the buffer leaves the text empty, which is written as 0.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value_, std::chars_format::fixed, 4);
    std::string text(buffer, result.ec == std::errc() ? result.ptr : buffer);
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    // A tiny negative value such as -0.00001 rounds to "-0.0000" and is trimmed to "-0".
    if (text == "-0" || text.empty())
        text.assign(1, '0');
    out << text;
}

// Only the first four bytes are compared, and text that does not start with "true" gives false.
CosBoolean::CosBoolean(const CosObjSource& source)
    : CosObj(source, false), value_(source.length >= 4 && std::string(source.text, 4) == "true")
{
}

void CosBoolean::Write(std::ostream& out, CosModifier*) const { out << (value_ ? "true" : "false"); }

CosNull::CosNull(const CosObjSource& source) : CosObj(source, false) {}

void CosNull::Write(std::ostream& out, CosModifier*) const { out << "null"; }

CosRef::CosRef(const CosObjSource& source)
    : CosObj(source, false),
      number_(ScanInteger(source.text, source.length)),
      refGeneration_(ScanSecondInteger(source.text, source.length))
{
}

void CosRef::Write(std::ostream& out, CosModifier*) const { out << number_ << ' ' << refGeneration_ << " R"; }
