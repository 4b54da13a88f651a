/*
 * Turns pairs of hexadecimal digits into bytes, skipping white space, until '>', the end of input
 * or the output bound; the length is -1 on overflow.
 */
#include "htmlengine/reader/streams/StreamDecoders.h"

#include "platform/lex/PdfChars.h"

namespace glean {

void DecodeAsciiHex(CFilterBuffer& output, int32_t* outputLength, const uint8_t* input, int32_t inputLength)
{
    output.Clear();
    int32_t pos = 0;
    auto next = [&](uint8_t* c) {
        while (pos < inputLength && tide::lex::IsPdfWhiteSpace(input[pos])) ++pos;
        if (pos >= inputLength) return false;
        *c = input[pos++];
        return true;
    };
    for (;;) {
        uint8_t high, low;
        if (!next(&high) || high == '>') break;
        int h = tide::lex::HexDigitValue(high);
        // A missing second digit counts as zero, so "4>" yields 0x40, and the data ends there.
        if (!next(&low) || low == '>') {
            output.Push(static_cast<uint8_t>((h * 16) & 0xFF));
            break;
        }
        if (!output.Push(static_cast<uint8_t>((h * 16 + tide::lex::HexDigitValue(low)) & 0xFF))) break;
    }
    *outputLength = output.Overflowed() ? -1 : static_cast<int32_t>(output.Size());
}

} // namespace glean
