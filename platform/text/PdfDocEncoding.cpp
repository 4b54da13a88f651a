/*
 * Maps PDFDocEncoding bytes to Unicode and back. PdfDocEncodingUnit holds the whole mapping: two
 * tables for the codes that differ from Latin-1, the byte itself elsewhere. The way back has no
 * table of its own but searches the forward mapping, so a change there serves both.
 * PdfDocEncodedPassword decodes strict UTF-8 and maps each code point, and a single failure makes
 * the whole answer empty.
 */
#include "platform/text/PdfDocEncoding.h"

namespace platform {

namespace {

// 0x18-0x1F: spacing accents.
constexpr char16_t kAccents[8] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};

// 0x80-0xA0; 0x9F is undefined.
constexpr char16_t kHigh[33] = {
    0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
    0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
    0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0x0000, 0x20AC,
};

// The next code point of UTF-8 text, moving `i` past it; false for a malformed sequence.
bool NextUtf8Point(std::string_view text, size_t& i, char32_t& c)
{
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        c = lead & 0x1F;
        extra = 1;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        c = lead & 0x0F;
        extra = 2;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        c = lead & 0x07;
        extra = 3;
        least = 0x10000;
    } else {
        return false;
    }
    ++i;
    for (int k = 0; k < extra; ++k, ++i) {
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return false;
        c = c << 6 | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    // `least` refuses a value written in more bytes than it needs: C1 81 decodes to 0x41, below
    // the 0x80 a two-byte form must reach. Surrogates are refused as well.
    return c >= least && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

// The PDFDocEncoding byte of a code point, or -1 when it has none.
int PdfDocByteOf(char32_t c)
{
    // Undefined bytes map to 0, so a search for 0 would wrongly stop at the first of them.
    if (c == 0)
        return -1;
    for (int byte = 1; byte < 256; ++byte)
        if (PdfDocEncodingUnit(static_cast<unsigned char>(byte)) == c)
            return byte;
    return -1;
}

} // namespace

char16_t PdfDocEncodingUnit(unsigned char byte)
{
    if (byte < 0x18)
        return 0;
    if (byte < 0x20)
        return kAccents[byte - 0x18];
    if (byte < 0x7F)
        return byte;
    if (byte == 0x7F || byte == 0xAD)
        return 0;
    // The table runs one past 0x9F, since 0xA0 is the euro sign here (index 32) and not Latin-1's
    // no-break space. From 0xA1 on, byte and code point agree.
    if (byte <= 0xA0)
        return kHigh[byte - 0x80];
    return byte;
}

std::string PdfDocEncodedPassword(std::string_view utf8)
{
    std::string out;
    bool changed = false;
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        if (!NextUtf8Point(utf8, i, c))
            return std::string();
        // ASCII is its own byte without a search, even a tab, for which PdfDocByteOf would find
        // nothing.
        const int byte = c < 0x80 ? static_cast<int>(c) : PdfDocByteOf(c);
        if (byte < 0)
            return std::string();
        changed = changed || c >= 0x80;
        out.push_back(static_cast<char>(byte));
    }
    return changed ? out : std::string();
}

} // namespace platform
