/*
 * Turns the raw text of a string or array operand into byte strings, paired by index with position
 * adjustments. The first byte picks the reader: '(' leads to literal decoding, '<' to hexadecimal,
 * '[' to a loop that uses both. Except for ActualText values, the bytes go straight into a buffer
 * handed out by NextString, and the matching adjustment is pushed next to it. A reread refills
 * those buffers from the front and sets the surplus aside.
 */
#include "engine/page/content/OrelText.h"

#include "engine/page/content/ContentScanners.h"

#include <utility>

namespace {

bool IsOctal(unsigned char c)
{
    return c >= '0' && c <= '7';
}

} // namespace

OrelText::OrelText(const std::string& source, TextState* textState_, GraphicsState* graphicsState_,
                   bool preDecoded_)
    : textState(textState_), graphicsState(graphicsState_), preDecoded(preDecoded_ ? 1 : 0)
{
    if (preDecoded_) {
        if (source.size() >= 4 && HexDigitValue(source[0]) == 0xF && HexDigitValue(source[1]) == 0xE &&
            HexDigitValue(source[2]) == 0xF && HexDigitValue(source[3]) == 0xF) {
            // ReadHex works on a bracketed string, so the digits after FEFF get a pair of
            // brackets; "FEFF0041" yields the bytes 00 and 41.
            const std::string hex = "<" + source.substr(4) + ">";
            StringIterator it(hex.data(), hex.size());
            std::string decoded;
            ReadHex(it, decoded);
            strings.push_back(std::move(decoded));
            fromHex = 1;
        } else {
            strings.push_back(source);
        }
        adjustments.push_back(0);
        return;
    }
    Read(source);
}

void OrelText::Reread(const std::string& source, TextState* textState_, GraphicsState* graphicsState_)
{
    textState = textState_;
    graphicsState = graphicsState_;
    adjustments.clear();
    fromHex = 0;
    preDecoded = 0;
    // The strings are not cleared here: NextString empties each one as it is reused, which keeps
    // its allocated buffer.
    used_ = 0;
    Read(source);
    // The strings past this operand's wait, buffers and all, for a longer one.
    for (; strings.size() > used_; strings.pop_back())
        spare_.push_back(std::move(strings.back()));
}

// The reference holds only until the next call, which may grow the vector and move its elements.
// Callers finish decoding into one string before asking for another.
std::string& OrelText::NextString()
{
    if (used_ == strings.size()) {
        if (spare_.empty()) {
            strings.emplace_back();
        } else {
            strings.push_back(std::move(spare_.back()));
            spare_.pop_back();
        }
    }
    std::string& next = strings[used_++];
    next.clear();
    return next;
}

void OrelText::Read(const std::string& source)
{
    StringIterator it(source.data(), source.size());
    const unsigned char first = it.Peek();
    if (first == '(') {
        ReadLiteral(it, NextString());
    } else if (first == '<') {
        ReadHex(it, NextString());
        fromHex = 1;
    } else if (first == '[') {
        ReadArray(it);
        return;
    } else {
        throw InvalidTextObject();
    }
    adjustments.push_back(0);
}

void OrelText::ReadArray(StringIterator& it)
{
    // Numbers wait until the next string; those after the last string still move the text
    // position, carried by an empty string. Their sum so far, added in order as a sum over
    // the list of them would be:
    double pending = 0;
    it.Advance();
    for (;;) {
        const unsigned char c = it.Peek();
        if (c == '(' || c == '<') {
            if (c == '(') {
                ReadLiteral(it, NextString());
            } else {
                ReadHex(it, NextString());
                fromHex = 1;
            }
            // Pairs the string with the numbers read since the one before: in [(A) 120 -20 (B)], A
            // gets 0 and B gets -0.12 + 0.02 = -0.1.
            adjustments.push_back(pending);
            pending = 0;
            while (it.Peek() == ' ')
                it.Advance();
            if (it.Peek() == ']')
                return;
        } else if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
            pending += -it.ReadNumber() / 1000;
        } else if (c == ']') {
            const double rest = pending;
            // Trailing numbers that cancel out add no empty string, and [] yields no string at
            // all.
            if (rest != 0) {
                NextString();
                adjustments.push_back(rest);
            }
            return;
        } else {
            // Blanks and other bytes are passed over, a '+' included, so +5 counts as 5.
            it.Advance();
        }
    }
}

void OrelText::ReadLiteral(StringIterator& it, std::string& out)
{
    if (it.Peek() != '(')
        throw InvalidTextObject();
    it.Advance();
    // Open parentheses so far. Balanced inner ones are kept as text; only the one that brings the
    // count to 0 ends the string.
    int depth = 1;
    for (;;) {
        // Bytes that neither escape nor bracket go over in one piece.
        const char* plain = it.cur;
        while (plain < it.end && *plain != '\\' && *plain != '(' && *plain != ')')
            ++plain;
        out.append(it.cur, plain);
        it.cur = plain;
        // Throws EndOfString when the data stops before the closing parenthesis.
        unsigned char c = it.Peek();
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0) {
                it.Advance();
                return;
            }
        } else if (c == '\\') {
            it.Advance();
            c = it.Peek();
            switch (c) {
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case '(': case ')': case '\\': out.push_back(static_cast<char>(c)); break;
            case '\r': case '\n': break;  // a line continuation
            default:
                if (IsOctal(c)) {
                    int value = 0;
                    for (int digits = 0; digits < 3 && IsOctal(it.Peek()); ++digits) {
                        // \053 gives 5 * 8 + 3 = 43, a '+'; \777 gives 511, which the mask below
                        // cuts to 255.
                        value = value * 8 + (it.Peek() - '0');
                        it.Advance();
                    }
                    out.push_back(static_cast<char>(value & 0xFF));
                    // The digits are already passed; the Advance after the switch would swallow
                    // the byte behind them.
                    continue;
                }
                // An unknown escape: the backslash is dropped and the byte kept.
                out.push_back(static_cast<char>(c));
                break;
            }
            it.Advance();
            continue;
        }
        out.push_back(static_cast<char>(c));
        it.Advance();
    }
}

void OrelText::ReadHex(StringIterator& it, std::string& out)
{
    // Checked before decoding, so a refused string leaves `out` untouched. Without a '>' the scan
    // runs to the end and ReadHexBytes then throws EndOfString.
    for (const char* p = it.cur + 1; p < it.end && *p != '>'; ++p) {
        if (static_cast<unsigned char>(*p) == 0xFF)
            throw InvalidTextObject();
    }
    ReadHexBytes(it, out);
}
