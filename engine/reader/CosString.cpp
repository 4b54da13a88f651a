/*
 * Turns the raw text of a string object into bytes. GetBytes picks the literal or the hexadecimal
 * decoder by the first character, decrypts the result in place where that applies, and ends it
 * with a NUL. GetValue wraps that buffer in a std::string, while Write bypasses decoding and puts
 * the raw text out unchanged.
 */
#include "engine/reader/CosString.h"

#include "engine/reader/CosDoc.h"
#include "engine/reader/CosLexer.h"
#include "platform/lex/PdfChars.h"

#include <algorithm>
#include <ostream>

namespace {

// Inside a hexadecimal string any other byte counts as the digit 0.
int HexDigit(char c)
{
    return std::max(0, tide::lex::HexDigitValue(static_cast<unsigned char>(c)));
}

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// Decoded bytes of a literal string; `out` has room for `length` bytes.
int DecodeLiteral(const char* text, int length, char* out)
{
    // The opening parenthesis at index 0 is already counted, so depth starts at 1 and the scan at
    // index 1.
    int n = 0, depth = 1;
    for (int i = 1; i < length; ++i) {
        char c = text[i];
        if (c == '\\') {
            // A backslash as the last byte has nothing to escape and is dropped.
            if (++i >= length)
                break;
            char e = text[i];
            switch (e) {
            case 'n': out[n++] = '\n'; break;
            case 'r': out[n++] = '\r'; break;
            case 't': out[n++] = '\t'; break;
            case 'b': out[n++] = '\b'; break;
            case 'f': out[n++] = '\f'; break;
            // A backslash before a line end continues the string on the next line and gives no
            // byte; CR LF counts as one line end.
            case '\r':
                if (i + 1 < length && text[i + 1] == '\n')
                    ++i;
                break;
            case '\n': break;
            // An escaped NUL ends the string, keeping what was decoded so far.
            case '\0': return n;
            default:
                if (IsOctal(e)) {
                    int value = e - '0';
                    // Takes at most two more octal digits: \101 gives (1 * 8 + 0) * 8 + 1 = 65,
                    // 'A'. Three digits can pass a byte, so \777 = 511 is masked to 255.
                    for (int k = 0; k < 2 && i + 1 < length && IsOctal(text[i + 1]); ++k)
                        value = value * 8 + (text[++i] - '0');
                    out[n++] = static_cast<char>(value & 0xFF);
                } else {
                    out[n++] = e;
                }
            }
            continue;
        }
        // Balanced inner parentheses are part of the value: "(a(b)c)" gives a(b)c. Only the one
        // that brings depth to 0 ends the string, and it is not copied.
        if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            break;
        }
        out[n++] = c;
    }
    return n;
}

int DecodeHex(const char* text, int length, char* out)
{
    int n = 0, pending = -1;
    for (int i = 1; i < length && text[i] != '>' && text[i] != '\0'; ++i) {
        if (IsPdfWhitespace(static_cast<unsigned char>(text[i])))
            continue;
        int digit = HexDigit(text[i]);
        if (pending < 0) {
            pending = digit;
        } else {
            out[n++] = static_cast<char>(pending * 16 + digit);
            pending = -1;
        }
    }
    // An odd last digit is the high half of a byte: <414> gives 0x41, 0x40.
    if (pending >= 0)
        out[n++] = static_cast<char>(pending * 16);
    return n;
}

} // namespace

CosString::CosString(const CosObjSource& source) : CosObj(source, true) {}

char* CosString::GetBytes(int* length) const
{
    const char* text = text_.get();
    if (length_ < 1 || (text[0] != '(' && text[0] != '<'))
        throw CosDoc::InvalidPDFFile();
    // Each decoded byte uses up at least one byte of text after the opening delimiter, so the
    // decoders fit in length_ bytes; the extra one is for the NUL.
    char* bytes = new char[length_ + 1];
    int n = text[0] == '(' ? DecodeLiteral(text, length_, bytes) : DecodeHex(text, length_, bytes);
    // Strings inside an object stream are not encrypted one by one, since the stream as a whole
    // is; decrypting them here would garble them.
    if (!fromObjectStream_ && doc_) {
        unsigned size = static_cast<unsigned>(n);
        try {
            doc_->Decryptor().Decrypt(this, bytes, &size, true);
        } catch (...) {
            // Nothing owns the raw array yet, so it has to be freed before the exception goes on.
            delete[] bytes;
            throw;
        }
        n = static_cast<int>(size);
    }
    bytes[n] = '\0';
    *length = n;
    return bytes;
}

std::string CosString::GetValue() const
{
    int length = 0;
    std::unique_ptr<char[]> bytes(GetBytes(&length));
    // Passing the length keeps NUL bytes inside the value, where a plain C string would stop at
    // the first.
    return std::string(bytes.get(), length);
}

void CosString::Write(std::ostream& out, CosModifier*) const
{
    out.write(text_.get(), length_);
}
