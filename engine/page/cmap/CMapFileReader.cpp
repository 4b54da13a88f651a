/*
 * Low-level readers for line-oriented CMap text, working directly on a stream: whole lines,
 * hexadecimal fields between angle brackets, and the integer a line starts with. ReadHexField and
 * SkipRestOfLine move the stream forward byte by byte, so callers mix them in the order the file
 * is laid out.
 */
#include "engine/page/cmap/CMapFileReader.h"

#include "engine/page/content/ContentScanners.h"
#include "platform/lex/PdfChars.h"

#include <climits>

bool ReadCMapLine(std::istream& in, char (&line)[kCMapLineSize])
{
    return ReadLine(in, line, kCMapLineSize, '\n') > 0;
}

bool ReadHexField(std::istream& in, uint32_t& value, int& digits)
{
    constexpr int eof = std::char_traits<char>::eof();
    // An int, not a char, so that the byte 0xFF stays distinct from the end of the stream.
    int c;
    while ((c = in.get()) != '<') {
        if (c == eof)
            return false;
    }
    value = 0;
    digits = 0;
    bool inNumber = true;
    while ((c = in.get()) != '>') {
        if (c == eof)
            return false;
        if (digits == 0 && inNumber && (c == ' ' || c == '\t'))
            continue;  // as "%x" skips leading blanks
        // After the first byte that is no digit, the rest up to '>' is consumed but ignored: <12
        // 34> gives 0x12 with two digits.
        const int digit = inNumber ? HexDigitValue(static_cast<unsigned char>(c)) : -1;
        if (digit < 0) {
            inNumber = false;
            continue;
        }
        value = value * 16 + static_cast<uint32_t>(digit);
        ++digits;
    }
    return true;
}

void SkipRestOfLine(std::istream& in)
{
    constexpr int eof = std::char_traits<char>::eof();
    for (int c = in.get(); c != eof && c != '\n' && c != '\r'; c = in.get()) {
    }
}

int LeadingInteger(const char* text)
{
    while (tide::lex::IsObjectWhiteSpace(static_cast<unsigned char>(*text)))
        ++text;
    bool negative = false;
    if (*text == '-' || *text == '+')
        negative = *text++ == '-';
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // Capped one above INT_MAX so that "-2147483648" still comes out exact; the positive case
        // is cut back below.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(value);
}

std::string ResourcePath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    std::string path = folder;
    if (path.back() == '\\')
        path.back() = '/';
    else if (path.back() != '/')
        path.push_back('/');
    return path + name;
}
