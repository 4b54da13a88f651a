/*
 * Measures and cuts UTF-8 by telling continuation bytes (binary 10xxxxxx) from the bytes that
 * start a character.
 */
#include "frontend/settings/Utf8Text.h"

namespace quillbox {
namespace {

bool Continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

} // namespace

std::size_t CharacterCount(std::string_view text)
{
    std::size_t count = 0;
    for (char c : text)
        count += Continues(c) ? 0 : 1;
    return count;
}

std::string FitOrEmpty(std::string_view text, std::size_t room)
{
    return CharacterCount(text) < room ? std::string(text) : std::string();
}

std::string_view CutToBytes(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    std::size_t end = maxBytes;
    // text[end] is the first byte left out; while it continues a character, that character began
    // earlier and is dropped whole.
    while (end > 0 && Continues(text[end]))
        --end;
    return text.substr(0, end);
}

} // namespace quillbox
