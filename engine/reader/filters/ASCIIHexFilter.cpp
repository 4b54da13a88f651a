/*
 * Decodes hexadecimal text to bytes by holding each first digit in `pending` until its partner
 * arrives.
 */
#include "engine/reader/filters/ASCIIHexFilter.h"

#include "engine/reader/CosLexer.h"
#include "platform/lex/PdfChars.h"

namespace cos_filters {

namespace {

using tide::lex::HexDigitValue;

} // namespace

std::vector<char> DecodeASCIIHex(std::span<const char> data, int64_t limit)
{
    // Checks an upper bound once instead of each byte: n input bytes hold at most n / 2 pairs plus
    // one odd digit. White space counts towards it too.
    CheckDecodedSize(static_cast<int64_t>(data.size() / 2 + 1), limit);
    std::vector<char> out;
    out.reserve(data.size() / 2 + 1);
    int pending = -1;
    for (char c : data) {
        if (IsPdfWhitespace(static_cast<unsigned char>(c)))
            continue;
        int digit = HexDigitValue(c);
        // The end marker '>' is no digit either, so it leaves through here.
        if (digit < 0)
            break;
        if (pending < 0) {
            pending = digit;
        } else {
            out.push_back(static_cast<char>(pending * 16 + digit));
            pending = -1;
        }
    }
    if (pending >= 0)
        out.push_back(static_cast<char>(pending * 16));
    return out;
}

} // namespace cos_filters
