#pragma once
// Reading the control words of an RTF fragment (the runs' text) and short formatted prints.
// Nothing here throws but on allocation failure.
#include <string>
#include <string_view>

// Walks the control words of a fragment: a backslash followed by lower-case letters a-z, an
// optional signed decimal parameter and one blank that belongs to the word. Other backslashes
// (escaped characters, control symbols) are passed over.
class RtfControlWordScanner {
public:
    // Cursor at the start; reads the first control word.
    void Attach(std::u16string_view text);
    // Moves to the next control word; false at the end (then Word() is empty).
    bool Next();
    // Moves on until the current word is `word`: 0, or the text's length when none is left.
    size_t Find(std::string_view word);
    // The same from the start of the text.
    size_t FindFromStart(std::string_view word);

    const std::string& Word() const { return word_; }
    bool HasParameter() const { return hasParameter_; }
    long Parameter() const { return parameter_; }
    size_t WordStart() const { return wordStart_; }   // the backslash
    size_t LettersEnd() const { return lettersEnd_; }
    size_t WordEnd() const { return wordEnd_; }       // after parameter and blank

private:
    std::u16string_view text_;
    size_t cursor_ = 0;
    std::string word_;
    bool hasParameter_ = false;
    long parameter_ = 0;
    size_t wordStart_ = 0;
    size_t lettersEnd_ = 0;
    size_t wordEnd_ = 0;
};

// printf into a buffer of 50 bytes (cut there, always terminated); the length written.
int FormatShort(char (&buffer)[50], const char* format, ...) __attribute__((format(printf, 2, 3)));

// Appends the indents of a right-to-left paragraph, in twips: `start` from its right edge, where
// its lines begin, `end` from its left. The words for the left and right edges come first, then
// those for the start and the end, which say the same: some readers take the first ones as the
// start and end indents there, and each of the later words settles its side.
void AppendRightToLeftIndents(std::string& out, int start, int end);
