#pragma once
// Tokenizer: cuts a content buffer into tokens for the interpreter's dispatcher. Strings, arrays
// and dictionaries are not decoded: their token keeps the raw source text. It borrows the
// StringIterator and reads the first token when it is built. NextToken throws
// StringIterator::EndOfString when the data ends inside a name, string, array or dictionary, and
// Tokenizer::InvalidPageContents for a byte that starts no token (consumed before the throw);
// the caller treats either as the end of the content.
#include "engine/page/content/StringIterator.h"

#include <string>

enum TokenKind {
    kTokenOperator = 0,
    kTokenNumber = 1,
    kTokenStringOrArray = 2,  // literal string, hexadecimal string or array, as raw text
    kTokenName = 3,           // without the slash; #xx escapes kept
    kTokenDictionary = 4,
};

struct Token {
    int kind = kTokenOperator;
    std::string text;   // empty for numbers
    double number = 0;  // 0 for every other kind
    int position = 0;   // offset of the token's first byte from the buffer start
};

class Tokenizer {
public:
    class Exception : public OrelException {};
    class InvalidPageContents : public Exception {
    public:
        // The message names the (up to) ten bytes of the buffer from p on.
        InvalidPageContents(const char* p, const char* end);
        const char* What() const override { return message_.c_str(); }

    private:
        std::string message_;
    };

    explicit Tokenizer(StringIterator& it);

    // The next token into Current(), or AtEnd() once only white space and comments are left
    // (the current token then keeps its previous value).
    void NextToken();
    void SkipWhitespace();
    // Cursor at '(': the literal string's source, both parentheses and escapes as written.
    void ReadRawLiteral(std::string& out);

    const Token& Current() const { return token_; }
    bool AtEnd() const { return atEnd_ != 0; }
    StringIterator& Iterator() { return *it_; }

private:
    void ReadName();
    // An unended literal string: takes the rest of the input, then fails as reading past it does.
    void ReadRawLiteralToEnd(std::string& out);
    void ReadArray();
    void ReadOperator();
    void ReadDictionary();
    void ReadHexString();

    StringIterator* it_;
    unsigned char atEnd_ = 0;
    Token token_;
};
