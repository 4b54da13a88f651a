// Fuzzes the word list loader, the stemmer and the line-end decision. The first byte splits
// the rest: the bytes before the split are the word list file, those after it a line end and
// the next line's start (UTF-16, split again at their middle), also stemmed as 8-bit text.
#include "engine/rtf/words/Dehyphenation.h"
#include "engine/rtf/words/PorterStem.h"
#include "engine/rtf/words/WordDictionary.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t split = 1 + std::min<size_t>(size - 1, size_t{data[0]} * 16);
    std::vector<uint8_t> list(data + 1, data + split);
    WordDictionary dictionary;
    if (!list.empty()) {
        if (std::FILE* file = fmemopen(list.data(), list.size(), "rb")) {
            dictionary.Load(file, 4096);
            std::fclose(file);
        }
    }
    const std::string rest(reinterpret_cast<const char*>(data + split), size - split);
    std::u16string text;
    for (size_t i = 0; i + 1 < rest.size(); i += 2)
        text += static_cast<char16_t>(static_cast<uint8_t>(rest[i]) | static_cast<uint8_t>(rest[i + 1]) << 8);
    const DehyphenationLookup lookup{&DictionaryWordCallback, &dictionary};
    const std::u16string_view view(text);
    ShouldDehyphenate(view.substr(0, view.size() / 2), view.substr(view.size() / 2), lookup);
    std::string word = rest;
    PorterStem(word);
    dictionary.Lookup(rest);
    return 0;
}
