#pragma once
// Reads an RTF fragment token by token: group braces, control words with their number,
// escaped \ { } and the characters between them (a surrogate pair is one character). Never
// reads past the text; a backslash at its end is a control word without a name.
#include <cstddef>
#include <string_view>

namespace AdjustPhrase {

struct RtfToken {
    enum Kind { kCharacter, kControlWord, kEscape, kOpenGroup, kCloseGroup };
    Kind kind = kCharacter;
    size_t start = 0;
    size_t length = 0;
    std::u16string_view name;  // a control word's letters
    bool hasNumber = false;
    long number = 0;
    char32_t character = 0;    // a character's code point
};

class RtfFragmentReader {
public:
    explicit RtfFragmentReader(std::u16string_view text) : text_(text) {}

    bool Next(RtfToken& token);
    size_t Position() const { return at_; }

private:
    std::u16string_view text_;
    size_t at_ = 0;
};

} // namespace AdjustPhrase
