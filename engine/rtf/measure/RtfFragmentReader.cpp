/*
 * Splits UTF-16 RTF text into tokens, one for each Next call, with at_ as the only state carried
 * between calls. The first unit selects the token kind, and each branch moves at_ past what it
 * consumed, so successive tokens cover the text without gaps. A false return marks the end and
 * leaves the caller's token untouched.
 */
#include "engine/rtf/measure/RtfFragmentReader.h"

#include "engine/rtf/measure/MeasureContext.h"

namespace AdjustPhrase {

namespace {

// Numbers beyond this are cut off; no font table or size comes near it.
constexpr long kNumberLimit = 100000000;

bool IsHighSurrogate(char16_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}

bool IsLowSurrogate(char16_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

} // namespace

bool RtfFragmentReader::Next(RtfToken& token)
{
    if (at_ >= text_.size())
        return false;
    token = RtfToken();
    token.start = at_;
    const char16_t u = text_[at_];
    if (u == u'{' || u == u'}') {
        token.kind = u == u'{' ? RtfToken::kOpenGroup : RtfToken::kCloseGroup;
        at_ += 1;
    } else if (u == u'\\') {
        const char16_t next = at_ + 1 < text_.size() ? text_[at_ + 1] : 0;
        if (next == u'\\' || next == u'{' || next == u'}') {
            token.kind = RtfToken::kEscape;
            at_ += 2;
        } else if (next == u'*') {
            token.kind = RtfToken::kControlWord;
            at_ += 2;
        } else {
            token.kind = RtfToken::kControlWord;
            size_t i = at_ + 1;
            while (i < text_.size() && IsAsciiLetter(text_[i]))
                ++i;
            // The name is a view into the caller's text, which must outlive the token.
            token.name = text_.substr(at_ + 1, i - at_ - 1);
            bool negative = false;
            if (i < text_.size() && text_[i] == u'-') {
                negative = true;
                ++i;
            }
            long value = 0;
            while (i < text_.size() && IsAsciiDigit(text_[i])) {
                token.hasNumber = true;
                // The check comes before the multiplication, so value peaks at 999999999 and fits
                // a 32-bit long. Further digits are consumed but dropped.
                if (value < kNumberLimit)
                    value = value * 10 + (text_[i] - u'0');
                ++i;
            }
            token.number = negative ? -value : value;
            at_ = i;
        }
    } else {
        token.kind = RtfToken::kCharacter;
        token.character = u;
        at_ += 1;
        if (IsHighSurrogate(u) && at_ < text_.size() && IsLowSurrogate(text_[at_])) {
            // For example, D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            token.character = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text_[at_] - 0xDC00);
            at_ += 1;
        }
    }
    token.length = at_ - token.start;
    return true;
}

} // namespace AdjustPhrase
