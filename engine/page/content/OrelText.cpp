#include "engine/page/content/OrelText.h"

#include "engine/page/content/ContentScanners.h"

#include <numeric>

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

    StringIterator it(source.data(), source.size());
    const unsigned char first = it.Peek();
    std::string decoded;
    if (first == '(') {
        ReadLiteral(it, decoded);
    } else if (first == '<') {
        ReadHex(it, decoded);
        fromHex = 1;
    } else if (first == '[') {
        ReadArray(it);
        return;
    } else {
        throw InvalidTextObject();
    }
    strings.push_back(std::move(decoded));
    adjustments.push_back(0);
}

void OrelText::ReadArray(StringIterator& it)
{
    // Numbers wait until the next string; those after the last string still move the text
    // position, carried by an empty string.
    std::vector<double> pending{0};
    it.Advance();
    for (;;) {
        const unsigned char c = it.Peek();
        if (c == '(' || c == '<') {
            std::string decoded;
            if (c == '(') {
                ReadLiteral(it, decoded);
            } else {
                ReadHex(it, decoded);
                fromHex = 1;
            }
            strings.push_back(std::move(decoded));
            adjustments.push_back(std::accumulate(pending.begin(), pending.end(), 0.0));
            pending.clear();
            while (it.Peek() == ' ')
                it.Advance();
            if (it.Peek() == ']')
                return;
        } else if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
            pending.push_back(-it.ReadNumber() / 1000);
        } else if (c == ']') {
            const double rest = std::accumulate(pending.begin(), pending.end(), 0.0);
            if (rest != 0) {
                strings.emplace_back();
                adjustments.push_back(rest);
            }
            return;
        } else {
            it.Advance();
        }
    }
}

void OrelText::ReadLiteral(StringIterator& it, std::string& out)
{
    if (it.Peek() != '(')
        throw InvalidTextObject();
    it.Advance();
    int depth = 1;
    for (;;) {
        // Bytes that neither escape nor bracket go over in one piece.
        const char* plain = it.cur;
        while (plain < it.end && *plain != '\\' && *plain != '(' && *plain != ')')
            ++plain;
        out.append(it.cur, plain);
        it.cur = plain;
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
                        value = value * 8 + (it.Peek() - '0');
                        it.Advance();
                    }
                    out.push_back(static_cast<char>(value & 0xFF));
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
    for (const char* p = it.cur + 1; p < it.end && *p != '>'; ++p) {
        if (static_cast<unsigned char>(*p) == 0xFF)
            throw InvalidTextObject();
    }
    ReadHexBytes(it, out);
}
