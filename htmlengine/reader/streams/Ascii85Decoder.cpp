#include "htmlengine/reader/streams/StreamDecoders.h"

#include "platform/lex/PdfChars.h"

namespace glean {

namespace {

// Writers put tabs, form feeds and NULs between groups as well as line ends and spaces.
bool Skipped(uint8_t c) { return tide::lex::IsPdfWhiteSpace(c); }

} // namespace

void DecodeAscii85(CFilterBuffer& output, int32_t* outputLength, const uint8_t* input, int32_t inputLength)
{
    output.Clear();
    int32_t pos = 0;
    auto next = [&](uint8_t* c) {
        while (pos < inputLength && Skipped(input[pos])) ++pos;
        if (pos >= inputLength) return false;
        *c = input[pos++];
        return true;
    };
    for (;;) {
        uint8_t c;
        if (!next(&c) || c == '~') break;
        if (c == 'z') {
            static const uint8_t kZeros[4] = {0, 0, 0, 0};
            if (!output.Append(kZeros, 4)) break;
            continue;
        }
        uint8_t group[5] = {c, 'u', 'u', 'u', 'u'};
        int count = 1;
        bool ended = false;
        while (count < 5) {
            if (!next(&group[count]) || group[count] == '~') {
                group[count] = 'u';
                ended = true;
                break;
            }
            ++count;
        }
        uint32_t value = 0;
        for (uint8_t g : group) value = value * 85u + uint32_t(g - 33u);
        uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
        // A group of k characters yields k - 1 bytes; a lone last character yields one.
        int yield = count == 1 ? 1 : count - 1;
        if (!output.Append(bytes, std::size_t(yield))) break;
        if (ended) break;
    }
    *outputLength = output.Overflowed() ? -1 : static_cast<int32_t>(output.Size());
}

} // namespace glean
