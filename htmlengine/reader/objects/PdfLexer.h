#pragma once
// The parser of PDF syntax over one byte source, which it reads but does not own. It is a
// cursor: `position` is the offset of the byte read last (-1 before the first), so a reader
// that wants the next object to start at p sets it to p - 1. Damaged syntax never throws
// from here, except a dictionary key that is not a name: C_PDF_Exception 1, the object that
// holds it is damaged. A dictionary left open ends at "endobj", "stream" or "endstream". Arrays and
// dictionaries nest at most `maxNesting` deep; a deeper one ends as an empty node (type 0).
#include "htmlengine/reader/objects/ByteSource.h"
#include "htmlengine/reader/objects/PdfObject.h"

#include <cstdint>
#include <string>

namespace glean {

bool IsPdfWhiteSpace(char c);
bool IsPdfDelimiter(char c);
bool IsBooleanToken(const char* text);
bool IsNumericToken(const char* text);
bool IsUnsignedIntegerToken(const char* text);
bool IsOctalDigit(char c);

class CPdfLexer {
public:
    explicit CPdfLexer(CByteSource* source, int maxNesting = 256) : source_(source), maxNesting_(maxNesting) {}

    // Reads the next object after the current position into `out`; false only when the data
    // ran out before one began (or inside a string).
    bool ParseObject(CPdfObject* out, bool allowReference, bool tokenMode) { return Parse(out, allowReference, tokenMode, 0); }

    // The byte at `offset` of the source, without moving the cursor.
    bool PeekAt(int32_t offset, char* out) { return Get(offset, out); }
    CByteSource* Source() const { return source_; }

    int32_t position = -1;

private:
    bool Parse(CPdfObject* out, bool allowReference, bool tokenMode, int depth);
    bool Get(int32_t offset, char* out)
    {
        if (offset >= winStart_ && offset < winEnd_ && loads_ == source_->windowLoads) {
            *out = static_cast<char>(win_[offset - winStart_]);
            return true;
        }
        return Refill(offset, out);
    }
    bool Refill(int32_t offset, char* out);
    bool Next()
    {
        char c;
        if (!Get(position + 1, &c)) return false;
        ++position;
        current_ = c;
        return true;
    }
    void PutBack() { --position; }

    void ReadToken(CPdfObject* out);
    void ParseName(CPdfObject* out);
    void ParseArray(CPdfObject* out, int depth);
    void ParseDictionary(CPdfObject* out, int depth);
    bool ParseLiteralString(CPdfObject* out);
    void ParseHexString(CPdfObject* out);
    void SkipComment();
    bool SkipToToken();
    void TryReference(CPdfObject* out);

    CByteSource* source_;
    int maxNesting_;
    char current_ = 0;
    const uint8_t* win_ = nullptr;
    int32_t winStart_ = 0;
    int32_t winEnd_ = 0;
    uint32_t loads_ = 0;
    std::string buffer_;
    CPdfObject scratch_;
};

} // namespace glean
