#include "engine/page/content/Tokenizer.h"
#include "platform/lex/PdfChars.h"

#include "platform/lex/PdfChars.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

bool IsLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool EndsName(unsigned char c)
{
    return tide::lex::IsObjectWhiteSpace(c) || c == '<' || c == '[' || c == '/';
}

// '+' followed by a digit or a decimal point.
bool StartsPlusNumber(const StringIterator& it)
{
    if (it.end - it.cur < 2 || it.cur[0] != '+')
        return false;
    const unsigned char next = static_cast<unsigned char>(it.cur[1]);
    return (next >= '0' && next <= '9') || next == '.';
}

} // namespace

Tokenizer::InvalidPageContents::InvalidPageContents(const char* p, const char* end)
    : message_("Invalid page stream starting: ")
{
    message_.append(p, static_cast<std::size_t>(std::min<std::ptrdiff_t>(10, end - p)));
}

Tokenizer::Tokenizer(StringIterator& it) : it_(&it)
{
    NextToken();
}

void Tokenizer::SkipWhitespace()
{
    while (!it_->AtEnd() && tide::lex::IsPdfWhiteSpace(static_cast<unsigned char>(*it_->cur)))
        ++it_->cur;
}

void Tokenizer::NextToken()
{
    StringIterator& it = *it_;
    for (;;) {
        SkipWhitespace();
        if (it.AtEnd()) {
            atEnd_ = 1;
            return;
        }
        if (*it.cur != '%')
            break;
        while (!it.AtEnd() && *it.cur != '\r' && *it.cur != '\n')
            ++it.cur;
    }

    const unsigned char c = it.Peek();
    // A fresh token, but the text keeps its room: a page's strings and arrays would otherwise
    // grow it again from nothing, one after another.
    token_.kind = kTokenOperator;
    token_.text.clear();
    token_.number = 0;
    token_.position = it.Position();
    if (c == '/') {
        ReadName();
    } else if ((c >= '0' && c <= '9') || c == '-' || c == '.' || StartsPlusNumber(it)) {
        // A leading '+' is a valid sign in PDF; it changes nothing.
        if (c == '+')
            it.Advance();
        token_.kind = kTokenNumber;
        token_.number = it.ReadNumber();
    } else if (c == '(') {
        token_.kind = kTokenStringOrArray;
        ReadRawLiteral(token_.text);
    } else if (c == '[') {
        ReadArray();
    } else if (IsLetter(c) || c == '\'' || c == '"') {
        ReadOperator();
    } else if (c == '<') {
        if (it.cur + 1 < it.end && it.cur[1] == '<')
            ReadDictionary();
        else
            ReadHexString();
    } else {
        const char* at = it.cur;
        it.Advance();
        throw InvalidPageContents(at, it.end);
    }
}

void Tokenizer::ReadName()
{
    StringIterator& it = *it_;
    token_.kind = kTokenName;
    it.Advance();
    bool escaped = false;
    for (;;) {
        const unsigned char c = it.Peek();
        if (EndsName(c))
            break;
        escaped = escaped || c == '#';
        token_.text.push_back(static_cast<char>(c));
        it.Advance();
    }
    if (!escaped)
        return;
    // A #xx escape is the byte it names, so the name matches its resource key however written.
    std::string& text = token_.text;
    std::size_t out = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int hi = text[i] == '#' && i + 2 < text.size() ? tide::lex::HexDigitValue(text[i + 1]) : -1;
        const int lo = hi >= 0 ? tide::lex::HexDigitValue(text[i + 2]) : -1;
        if (lo >= 0) {
            text[out++] = static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            text[out++] = text[i];
        }
    }
    text.resize(out);
}

namespace {

// The first '(', ')' or '\\' in [p, end), or end: eight bytes at a time, since strings are
// mostly plain bytes.
const char* FindLiteralStop(const char* p, const char* end)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    const auto hasByte = [](uint64_t word, unsigned char byte) {
        const uint64_t x = word ^ (kOnes * byte);
        return (x - kOnes) & ~x & kHighs;
    };
    // The lowest marked byte is a true one (a false mark only follows a true one), and on a
    // little-endian machine it comes first.
    if constexpr (std::endian::native == std::endian::little) {
        for (; end - p >= 8; p += 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            const uint64_t found = hasByte(word, '(') | hasByte(word, ')') | hasByte(word, '\\');
            if (found)
                return p + (std::countr_zero(found) >> 3);
        }
    }
    while (p < end && *p != '(' && *p != ')' && *p != '\\')
        ++p;
    return p;
}

} // namespace

void Tokenizer::ReadRawLiteral(std::string& out)
{
    StringIterator& it = *it_;
    // The string goes over as it stands, so it is found whole and appended in one piece.
    int depth = 0;
    const char* p = it.cur;
    do {
        if (depth >= 1)
            p = FindLiteralStop(p, it.end);
        if (p >= it.end) {
            ReadRawLiteralToEnd(out);
            return;
        }
        const char c = *p++;
        if (c == '\\') {
            if (p >= it.end) {
                ReadRawLiteralToEnd(out);
                return;
            }
            ++p;
        } else if (c == ')') {
            --depth;
        } else if (c == '(') {
            ++depth;
        }
    } while (depth >= 1);
    out.append(it.cur, p);
    it.cur = p;
}

void Tokenizer::ReadRawLiteralToEnd(std::string& out)
{
    StringIterator& it = *it_;
    out.append(it.cur, it.end);
    it.cur = it.end;
    it.Peek();
}

void Tokenizer::ReadArray()
{
    // Nested brackets are not counted: the array ends at the first ']' outside a literal string.
    StringIterator& it = *it_;
    token_.kind = kTokenStringOrArray;
    token_.text.push_back('[');
    it.Advance();
    for (;;) {
        // The bytes between strings go over as they stand, up to the next string or the end.
        const char* p = it.cur;
        while (p < it.end && *p != '(' && *p != ']')
            ++p;
        const bool closed = p < it.end && *p == ']';
        if (closed)
            ++p;
        token_.text.append(it.cur, p);
        it.cur = p;
        if (closed)
            return;
        if (it.Peek() == '(')
            ReadRawLiteral(token_.text);
    }
}

void Tokenizer::ReadOperator()
{
    StringIterator& it = *it_;
    token_.kind = kTokenOperator;
    while (!it.AtEnd()) {
        const unsigned char c = static_cast<unsigned char>(*it.cur);
        if (!IsLetter(c) && c != '*' && c != '\'' && c != '"')
            break;
        token_.text.push_back(static_cast<char>(c));
        ++it.cur;
    }
}

void Tokenizer::ReadDictionary()
{
    StringIterator& it = *it_;
    std::string& text = token_.text;
    token_.kind = kTokenDictionary;
    text = "<<";
    it.Advance();  // onto the second '<'
    int depth = 1;
    int parentheses = 0;
    while (depth > 0) {
        it.Advance();
        unsigned char b = it.Peek();
        if (b == '(') {
            ++parentheses;
        } else if (b == ')') {
            --parentheses;
        } else if (b == '<' && parentheses == 0) {
            text.push_back('<');
            it.Advance();
            if (it.Peek() != '<') {
                // A hexadecimal string: its brackets are not the dictionary's, and counting
                // them would swallow a byte after a string that closes right before ">>".
                for (b = it.Peek(); b != '>'; b = it.Peek()) {
                    text.push_back(static_cast<char>(b));
                    it.Advance();
                }
            } else {
                ++depth;
            }
        } else if (b == '>' && parentheses == 0) {
            text.push_back('>');
            it.Advance();
            --depth;
        } else if (b == '\\') {
            text.push_back('\\');
            it.Advance();
        }
        text.push_back(static_cast<char>(it.Peek()));
    }
    it.Advance();
}

void Tokenizer::ReadHexString()
{
    StringIterator& it = *it_;
    token_.kind = kTokenStringOrArray;
    for (;;) {
        const unsigned char c = it.Peek();
        token_.text.push_back(static_cast<char>(c));
        it.Advance();
        if (c == '>')
            return;
    }
}
