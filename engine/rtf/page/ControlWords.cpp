/*
 * Walks the control words of an RTF text one at a time and formats short pieces of output. The
 * scanner keeps a view of the text and a cursor; a step forward fills in the word, its parameter
 * and its positions, and the searches are built on that step. The text must outlive the scanner's
 * use of it.
 */
#include "engine/rtf/page/ControlWords.h"

#include <climits>
#include <cstdarg>
#include <cstdio>

namespace {

// Control words hold at most this many letters; a longer run is read as cut there.
constexpr size_t kMaxWordLetters = 128;

bool IsLower(char16_t c) { return c >= u'a' && c <= u'z'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

} // namespace

void RtfControlWordScanner::Attach(std::u16string_view text)
{
    text_ = text;
    cursor_ = 0;
    Next();
}

bool RtfControlWordScanner::Next()
{
    word_.clear();
    hasParameter_ = false;
    parameter_ = 0;
    while (cursor_ < text_.size()) {
        const size_t at = cursor_;
        if (text_[at] != u'\\') {
            ++cursor_;
            continue;
        }
        if (at + 1 >= text_.size()) {
            cursor_ = text_.size();
            break;
        }
        // Both characters are skipped together, so in "\\par" the second backslash does not start
        // a word.
        if (!IsLower(text_[at + 1])) {
            // An escaped character or control symbol: its second character is not a word.
            cursor_ = at + 2;
            continue;
        }
        wordStart_ = at;
        size_t i = at + 1;
        while (i < text_.size() && IsLower(text_[i]) && word_.size() < kMaxWordLetters)
            word_ += static_cast<char>(text_[i++]);
        lettersEnd_ = i;
        bool negative = false;
        // A hyphen without a digit behind it is text and stays outside the word.
        if (i < text_.size() && text_[i] == u'-' && i + 1 < text_.size() && IsDigit(text_[i + 1])) {
            negative = true;
            ++i;
        }
        long value = 0;
        while (i < text_.size() && IsDigit(text_[i])) {
            hasParameter_ = true;
            // A hostile number stays in range.
            if (value < LONG_MAX / 10 - 10)
                value = value * 10 + (text_[i] - u'0');
            // Digits beyond the limit are still consumed, so they do not turn into text behind the
            // word.
            ++i;
        }
        parameter_ = negative ? -value : value;
        if (i < text_.size() && text_[i] == u' ')
            ++i;
        wordEnd_ = i;
        cursor_ = i;
        return true;
    }
    return false;
}

size_t RtfControlWordScanner::Find(std::string_view word)
{
    for (;;) {
        // The current word is tested before moving on, so a repeated search for the same word
        // stays put until Next() is called.
        if (!word_.empty() && word_ == word)
            return 0;
        if (!Next())
            return text_.size();
    }
}

size_t RtfControlWordScanner::FindFromStart(std::string_view word)
{
    cursor_ = 0;
    Next();
    return Find(word);
}

int FormatShort(char (&buffer)[50], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, so a cut print is reported as 49.
    return n < 0 ? 0 : (n >= static_cast<int>(sizeof buffer) ? static_cast<int>(sizeof buffer) - 1 : n);
}

void AppendRightToLeftIndents(std::string& out, int start, int end)
{
    out += "\\li" + std::to_string(end) + "\\ri" + std::to_string(start) + "\\lin" + std::to_string(start) +
           "\\rin" + std::to_string(end);
}
