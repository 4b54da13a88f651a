/*
 * Scans a decoded CMap for the keywords that open a mapping section and hands the cursor to the
 * reader for that kind of section, which adds to the trie until it meets something that is not an
 * entry. The scan then goes on from where that reader stopped, so a malformed section does not
 * hide the later ones. All readers share one StringIterator, whose EndOfString exception is caught
 * only in ParseEmbeddedCMapData.
 */
#include "engine/page/cmap/EmbeddedCMap.h"
#include "engine/page/limits/PageLimits.h"

#include "engine/page/content/ContentScanners.h"
#include "engine/page/content/StringIterator.h"
#include "engine/reader/CosInterface.h"
#include "platform/lex/PdfChars.h"

#include <algorithm>
#include <string>

namespace {

using tide::lex::IsPdfWhiteSpace;

void SkipWhite(StringIterator& it)
{
    while (!it.AtEnd() && IsPdfWhiteSpace(static_cast<unsigned char>(*it.cur)))
        ++it.cur;
}

// Cursor at '<': UTF-16 units from groups of up to four hexadecimal digits; white space ends a
// group early. The cursor ends after '>'.
std::u16string ReadDestination(StringIterator& it)
{
    std::u16string out;
    it.Advance();
    unsigned value = 0;
    int digits = 0;
    // There is no end test here: data that stops before '>' leaves by EndOfString, and the
    // unfinished mapping is not added.
    for (;;) {
        const unsigned char c = it.Peek();
        it.Advance();
        const int digit = HexDigitValue(c);
        if (digit >= 0) {
            value = value * 16 + static_cast<unsigned>(digit);
            if (++digits == 4) {
                out.push_back(static_cast<char16_t>(value));
                value = 0;
                digits = 0;
            }
            continue;
        }
        // A short group is taken at its plain value, not padded on the right: <41> gives U+0041,
        // and <0041 42> gives U+0041 U+0042. With no digits pending nothing is added, so <> yields
        // an empty string, which the trie ignores.
        if ((c == '>' || IsPdfWhiteSpace(c)) && digits > 0) {
            out.push_back(static_cast<char16_t>(value));
            value = 0;
            digits = 0;
        }
        if (c == '>')
            return out;
    }
}

std::string ReadCode(StringIterator& it)
{
    std::string code;
    ReadHexBytes(it, code);
    return code;
}

bool CodeAbove(const std::string& code, const std::string& high)
{
    // Big-endian values of possibly different lengths.
    const std::size_t n = std::max(code.size(), high.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Aligns both codes at their last byte and reads the missing leading bytes as zero: <41>
        // is compared with <0100> as 00 41, and is not above it.
        const std::size_t ci = i + code.size(), hi = i + high.size();
        const unsigned char a = ci >= n ? static_cast<unsigned char>(code[ci - n]) : 0;
        const unsigned char b = hi >= n ? static_cast<unsigned char>(high[hi - n]) : 0;
        if (a != b)
            return a > b;
    }
    return false;
}

void NextCode(std::string& code)
{
    for (std::size_t i = code.size(); i-- > 0;) {
        unsigned char& byte = reinterpret_cast<unsigned char&>(code[i]);
        if (++byte != 0)
            return;
    }
}

void ReadCharSection(CodeTrie& trie, StringIterator& it)
{
    for (;;) {
        SkipWhite(it);
        // Whatever does not start with '<' ends the section, normally its closing keyword.
        if (it.Peek() != '<')
            return;
        const std::string code = ReadCode(it);
        SkipWhite(it);
        if (it.Peek() != '<')
            return;
        // A single code is a range with equal ends.
        trie.AddStringRange(code, code, ReadDestination(it));
    }
}

void ReadRangeSection(CodeTrie& trie, StringIterator& it)
{
    for (;;) {
        SkipWhite(it);
        if (it.Peek() != '<')
            return;
        const std::string low = ReadCode(it);
        SkipWhite(it);
        if (it.Peek() != '<')
            return;
        const std::string high = ReadCode(it);
        SkipWhite(it);
        const unsigned char c = it.Peek();
        if (c == '<') {
            trie.AddStringRange(low, high, ReadDestination(it));
        } else if (c == '[') {
            it.Advance();
            // In the array form each code takes its own destination: <01> <03> [<0041> <0058>
            // <0059>] maps 01 to "A", 02 to "X" and 03 to "Y". A shorter array leaves the
            // remaining codes unmapped.
            std::string code = low;
            // An array longer than the range fails the ']' test below and ends the section.
            for (int count = 0; count < PageLimitsInForce().maxCodesPerCMapRange && !CodeAbove(code, high); ++count) {
                SkipWhite(it);
                if (it.Peek() != '<')
                    break;
                trie.AddStringRange(code, code, ReadDestination(it));
                NextCode(code);
            }
            SkipWhite(it);
            if (it.Peek() != ']')
                return;
            it.Advance();
        } else if (c >= '0' && c <= '9') {
            // The form of the third operand, not the keyword, tells a CID range from a text range,
            // which is why both keywords can share this reader.
            trie.AddCIDRange(low, high, it.ReadInteger());
        } else {
            return;
        }
    }
}

} // namespace

void ParseEmbeddedCMapData(CodeTrie& trie, const char* data, int length)
{
    // The order matters: index 0 selects the reader of pairs below, the other matches the reader
    // of ranges.
    static const char* const keywords[] = {"beginbfchar", "beginbfrange", "begincidrange", ""};
    if (!data || length <= 0)
        return;
    StringIterator it(data, static_cast<std::size_t>(length));
    try {
        // Checked between sections, because once the trie has used up its visits further parsing
        // could add nothing.
        while (!trie.IsExhausted()) {
            const int keyword = FindKeyword(it, keywords);
            if (keyword < 0)
                return;
            if (keyword == 0)
                ReadCharSection(trie, it);
            else
                ReadRangeSection(trie, it);
        }
    } catch (const StringIterator::EndOfString&) {
        // A CMap that ends early keeps what was read.
    }
}

void ParseEmbeddedCMap(CodeTrie& trie, CosObjRef stream)
{
    if (CosGetType(stream) != kCosTypeStream)
        return;
    int length = 0;
    const char* data = CosGetStreamData(stream, &length);
    // Null data or a length of zero is handled there and leaves the trie as it was.
    ParseEmbeddedCMapData(trie, data, length);
}
