/*
 * Picks keywords, inline image ends, lines and hexadecimal strings out of raw bytes. The scanners
 * keep no state between calls: what they consumed shows only in the caller's cursor or stream. The
 * inline image test consumes nothing and merely looks at four bytes.
 */
#include "engine/page/content/ContentScanners.h"

#include <cstring>
#include <vector>

namespace {

bool IsSpaceOrLineEnd(char c)
{
    return c == '\n' || c == '\r' || c == ' ';
}

} // namespace

bool IsInlineImageEnd(const char* p)
{
    if (IsSpaceOrLineEnd(p[0]) && p[1] == 'E' && p[2] == 'I' && IsSpaceOrLineEnd(p[3]))
        return true;
    return p[0] == 'E' && p[1] == 'I' && (p[2] == '\n' || p[2] == '\r') && (p[3] == 'Q' || p[3] == 'q');
}

int FindKeyword(StringIterator& it, const char* const* keywords)
{
    struct Partial {
        int index;
        std::size_t matched;
    };
    std::vector<std::size_t> lengths;
    for (int i = 0; keywords[i][0] != '\0'; ++i)
        lengths.push_back(std::strlen(keywords[i]));

    std::vector<Partial> partials;
    while (!it.AtEnd()) {
        const char c = *it.cur;
        // A finished match is noticed before the current byte is compared, so the cursor stays on
        // the byte after the keyword. Partials stand in order of their start, then of the table,
        // so the earliest start wins when several are complete.
        for (Partial& p : partials) {
            if (p.matched == lengths[p.index])
                return p.index;
            p.matched = keywords[p.index][p.matched] == c ? p.matched + 1 : 0;
        }
        std::erase_if(partials, [](const Partial& p) { return p.matched == 0; });
        for (int i = 0; i < static_cast<int>(lengths.size()); ++i) {
            if (keywords[i][0] == c)
                partials.push_back({i, 1});
        }
        it.Advance();
    }
    return -1;
}

int ReadLine(std::istream& in, char* buffer, int n, char delimiter)
{
    int stored = 0;
    int taken = 0;
    while (stored < n - 1) {
        const int c = in.get();
        if (c == std::char_traits<char>::eof())
            break;
        // Counting the line end makes a blank line answer 1, not 0. After CR LF the LF stays in
        // the stream and reads as a blank line.
        ++taken;
        if (c == delimiter || c == '\n' || c == '\r')
            break;
        buffer[stored++] = static_cast<char>(c);
    }
    if (n > 0)
        buffer[stored] = '\0';
    return taken;
}

void ReadHexBytes(StringIterator& it, std::string& out)
{
    it.Advance();
    int high = -1;
    for (;;) {
        const unsigned char c = it.Peek();
        it.Advance();
        if (c == '>')
            break;
        const int digit = HexDigitValue(c);
        if (digit < 0)
            continue;
        if (high < 0) {
            high = digit;
        } else {
            out.push_back(static_cast<char>(high * 16 + digit));
            high = -1;
        }
    }
    // In hexadecimal, <48656> gives the bytes 48, 65 and 60.
    if (high >= 0)
        out.push_back(static_cast<char>(high * 16));
}
