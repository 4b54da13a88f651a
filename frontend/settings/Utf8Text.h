#pragma once
// UTF-8 text measured and cut by characters, never inside one. Throws nothing but allocation
// failure.
#include <cstddef>
#include <string>
#include <string_view>

namespace quillbox {

// The number of characters of UTF-8 `text` (bytes that do not continue a character).
std::size_t CharacterCount(std::string_view text);

// `text` when it has fewer characters than `room`, else "": a text that does not fit a fixed
// buffer is dropped whole, not cut.
std::string FitOrEmpty(std::string_view text, std::size_t room);

// At most `maxBytes` of `text`, ending on a character boundary.
std::string_view CutToBytes(std::string_view text, std::size_t maxBytes);

} // namespace quillbox
