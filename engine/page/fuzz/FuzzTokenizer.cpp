// Fuzzes the content tokenizer and the text-operand decoders: every token until the end, and
// every string or array token decoded as a text operand and as an ActualText value.
#include "engine/page/content/ContentScanners.h"
#include "engine/page/content/OrelText.h"
#include "engine/page/content/StringIterator.h"
#include "engine/page/content/Tokenizer.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void DecodeOperand(const std::string& source, bool preDecoded)
{
    try {
        OrelText text(source, nullptr, nullptr, preDecoded);
    } catch (const OrelException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so that a read past the end is caught.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    StringIterator it(bytes.data(), bytes.size());
    try {
        Tokenizer tokenizer(it);
        while (!tokenizer.AtEnd()) {
            const Token& token = tokenizer.Current();
            if (token.kind == kTokenStringOrArray) {
                DecodeOperand(token.text, false);
                DecodeOperand(token.text, true);
            }
            tokenizer.NextToken();
        }
    } catch (const OrelException&) {
    }

    static const char* const keywords[] = {"beginbfchar", "beginbfrange", "begincidrange", ""};
    StringIterator scan(bytes.data(), bytes.size());
    try {
        while (FindKeyword(scan, keywords) >= 0) {
            if (!scan.AtEnd() && *scan.cur == '<') {
                std::string out;
                ReadHexBytes(scan, out);
            }
        }
    } catch (const OrelException&) {
    }
    if (size >= 4)
        IsInlineImageEnd(bytes.data() + size - 4);
    return 0;
}
