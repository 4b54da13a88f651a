/*
 * Turns bytes into CPdfObject trees with a cursor that looks one byte ahead. Parse() picks a
 * reader by the first significant byte, and arrays and dictionaries call Parse() again with depth
 * + 1. Next() moves position and loads current_, while PutBack() only steps position back, so
 * current_ still holds the byte that ended a token. The readers share buffer_, so each copies it
 * into its node before another read starts. Bare words are classified last, once an "n g R"
 * reference has been ruled out.
 */
#include "htmlengine/reader/objects/PdfLexer.h"

#include "htmlengine/reader/objects/PdfErrors.h"
#include "platform/lex/PdfChars.h"

#include <cstring>
#include <memory>

namespace glean {

bool IsPdfWhiteSpace(char c) { return tide::lex::IsPdfWhiteSpace(static_cast<unsigned char>(c)); }
bool IsPdfDelimiter(char c) { return tide::lex::IsPdfDelimiter(static_cast<unsigned char>(c)); }
bool IsOctalDigit(char c) { return c >= '0' && c <= '7'; }

bool IsBooleanToken(const char* text) { return std::strcmp(text, "true") == 0 || std::strcmp(text, "false") == 0; }

// Looks at the characters only, not at their order: "." and "4-5" pass too, and the value is left
// to PdfAtoi() and PdfAtof().
bool IsNumericToken(const char* text)
{
    if (!*text) return false;
    for (; *text; ++text)
        if (!((*text >= '0' && *text <= '9') || *text == '.' || *text == '+' || *text == '-')) return false;
    return true;
}

// Stricter than IsNumericToken(): a sign or a point disqualifies the token, so "+1" cannot begin a
// reference. The range is not checked.
bool IsUnsignedIntegerToken(const char* text)
{
    if (!*text) return false;
    for (; *text; ++text)
        if (*text < '0' || *text > '9') return false;
    return true;
}

namespace {

bool IsTokenEnd(char c) { return IsPdfWhiteSpace(c) || IsPdfDelimiter(c); }

// Token mode's answer when no token starts right at the cursor: a name of length 0, which its type
// tells apart from an empty node.
void MakeEmptyName(CPdfObject* out)
{
    out->SetText("", 0);
    out->type = kPdfName;
}

} // namespace

// Called when Get() misses the remembered window. Storing windowLoads lets Get() notice that the
// source has loaded a window since, after which win_ must not be used. When no window is found,
// the remembered one is left as it was.
bool CPdfLexer::Refill(int32_t offset, char* out)
{
    int32_t start = 0, end = 0;
    const uint8_t* data = source_->Window(offset, &start, &end);
    if (!data) return false;
    win_ = data;
    winStart_ = start;
    winEnd_ = end;
    loads_ = source_->windowLoads;
    *out = static_cast<char>(data[offset - start]);
    return true;
}

// Loops until some byte begins an object. Clear() leaves the old text in `out`, so after a false
// return, or with an empty node, test the type before the text.
bool CPdfLexer::Parse(CPdfObject* out, bool allowReference, bool tokenMode, int depth)
{
    out->Clear();
    if (!Next()) return false;
    for (;;) {
        char c = current_;
        if (IsPdfWhiteSpace(c)) {
            // Token mode wants the token at the very next byte. White space there is consumed,
            // whereas '/' and '>' are put back for the next read.
            if (tokenMode) {
                MakeEmptyName(out);
                return true;
            }
            if (!Next()) return false;
            continue;
        }
        switch (c) {
        case '%':
            SkipComment();
            if (!Next()) return false;
            continue;
        case '/':
            if (tokenMode) {
                MakeEmptyName(out);
                PutBack();
                return true;
            }
            ParseName(out);
            return true;
        case '(':
            return ParseLiteralString(out);
        case '[':
            ParseArray(out, depth);
            return true;
        case '<':
            if (!Next()) return false;
            if (current_ == '<') {
                ParseDictionary(out, depth);
            } else {
                // The byte after '<' was read only to tell "<<" from a hex string.
                // ParseHexString() starts with Next(), so without this step the first digit would
                // be lost.
                PutBack();
                ParseHexString(out);
            }
            return true;
        case '>':
            if (tokenMode) {
                MakeEmptyName(out);
                PutBack();
                return true;
            }
            if (!Next()) return false;
            if (current_ == '>') {
                out->type = kPdfDictionaryEnd;
                return true;
            }
            // A lone '>' goes together with the byte after it.
            if (!Next()) return false;
            continue;
        case ']':
            out->type = kPdfArrayEnd;
            return true;
        case ')':
        case '{':
        case '}':
            // A stray closer begins nothing, so reading goes on with the byte after it.
            if (!Next()) return false;
            continue;
        default:
            break;
        }
        ReadToken(out);
        // Runs before the classification because a reference starts out as a plain number: with
        // "12 0 R", `out` holds "12" at this point.
        if (allowReference && IsUnsignedIntegerToken(out->Text())) TryReference(out);
        if (out->type != kPdfReference) {
            const char* text = out->Text();
            if (IsBooleanToken(text))
                out->type = kPdfBoolean;
            else if (IsNumericToken(text))
                out->type = kPdfNumber;
            else if (std::strcmp(text, "null") == 0)
                out->type = kPdfNull;
            else
                out->type = kPdfKeyword;
        }
        return true;
    }
}

// Expects current_ to be the token's first byte already. At the end of the data the token simply
// ends there, with nothing to put back.
void CPdfLexer::ReadToken(CPdfObject* out)
{
    buffer_.clear();
    buffer_.push_back(current_);
    while (Next()) {
        if (IsTokenEnd(current_)) {
            // The ending byte may open the next object, as in "12[", so it has to be read again.
            PutBack();
            break;
        }
        buffer_.push_back(current_);
    }
    out->SetText(buffer_.data(), buffer_.size());
}

// Passes over the same filler as Parse(), but stops with current_ on the first byte of a bare
// token. It answers false at any other delimiter and at the end of the data. It does not restore
// position; TryReference() does that.
bool CPdfLexer::SkipToToken()
{
    if (!Next()) return false;
    for (;;) {
        char c = current_;
        if (IsPdfWhiteSpace(c) || c == ')' || c == '{' || c == '}') {
            if (!Next()) return false;
        } else if (c == '%') {
            SkipComment();
            if (!Next()) return false;
        } else if (c == '>') {
            // ">>" ends a dictionary; a lone '>' is dropped with the byte after it.
            if (!Next() || current_ == '>' || !Next()) return false;
        } else {
            return !IsPdfDelimiter(c);
        }
    }
}

// Tries to extend the number in `out` to "n g R". For "12 0 R" the scratch node receives "0", the
// spaces are passed, and 'R' followed by white space, a delimiter or the end of the data settles
// it: objNum 12, genNum 0. In "1 0 RG" the byte after 'R' is a regular one, so the 1 stays a
// number.
void CPdfLexer::TryReference(CPdfObject* out)
{
    // Only a bare token can be the generation number: nothing after the first number is parsed
    // as a whole object, or every nested array would be read twice per level.
    int32_t remembered = position;
    bool isReference = false;
    if (SkipToToken()) {
        ReadToken(&scratch_);
        // ReadToken() has put the ending byte back, but current_ still holds it, so this tests
        // what follows the generation number. At the end of the data current_ is still a digit and
        // the test fails.
        if (IsUnsignedIntegerToken(scratch_.Text()) && IsPdfWhiteSpace(current_)) {
            bool more = true;
            while ((more = Next()) && IsPdfWhiteSpace(current_)) {
            }
            if (more && current_ == 'R') {
                if (Next()) {
                    char lookAhead = current_;
                    // A delimiter belongs to the next object, as in "5 0 R/Name"; white space can
                    // stay consumed.
                    if (IsPdfDelimiter(lookAhead)) PutBack();
                    isReference = IsPdfWhiteSpace(lookAhead) || IsPdfDelimiter(lookAhead);
                } else {
                    // "n g R" closing the data is still a reference.
                    isReference = true;
                }
            }
            if (isReference) {
                out->type = kPdfReference;
                out->objNum = PdfAtoi(out->Text());
                out->genNum = PdfAtoi(scratch_.Text());
            }
        }
    }
    // Rewinds to the last digit of the first number, so that the following tokens are read as
    // objects of their own. current_ is stale now, which is harmless because each read begins with
    // Next().
    if (!isReference) position = remembered;
}

// Stops on the line end itself; the caller's Next() then steps past it. If the data ends first,
// that Next() fails as well.
void CPdfLexer::SkipComment()
{
    while (current_ != '\r' && current_ != '\n') {
        if (!Next()) return;
    }
}

// Starts with current_ on the '/', which is not stored. A '/' followed directly by white space or
// a delimiter gives a name of length 0.
void CPdfLexer::ParseName(CPdfObject* out)
{
    buffer_.clear();
    while (Next()) {
        if (IsTokenEnd(current_)) {
            PutBack();
            break;
        }
        buffer_.push_back(current_);
    }
    std::string decoded;
    decoded.reserve(buffer_.size());
    for (std::size_t i = 0; i < buffer_.size(); ++i) {
        // "A#20B" becomes "A B", since 16 * 2 + 0 is 32, a space. A '#' with fewer than two
        // characters after it is kept as it stands.
        if (buffer_[i] == '#' && i + 2 < buffer_.size()) {
            int high = tide::lex::HexDigitValue(static_cast<unsigned char>(buffer_[i + 1]));
            int low = tide::lex::HexDigitValue(static_cast<unsigned char>(buffer_[i + 2]));
            decoded.push_back(static_cast<char>((16 * high + low) & 0xFF));
            i += 2;
        } else {
            decoded.push_back(buffer_[i]);
        }
    }
    out->SetText(decoded.data(), decoded.size());
    out->type = kPdfName;
}

void CPdfLexer::ParseArray(CPdfObject* out, int depth)
{
    if (depth >= maxNesting_) return; // too deep: stays an empty node, the damaged object
    out->type = kPdfArray;
    CPdfObject* tail = nullptr;
    for (;;) {
        auto element = std::make_unique<CPdfObject>();
        // The end of the data closes the array like ']' does, and the elements read so far are
        // kept. Elements may be references, hence the true.
        if (!Parse(element.get(), true, false, depth + 1) || element->type == kPdfArrayEnd) return;
        if (element->length < 0) element->text.clear();
        CPdfObject* node = element.release();
        if (tail)
            tail->next = node;
        else
            out->child = node;
        tail = node;
    }
}

// Reads key and value pairs and links each entry to `out` as soon as it is complete. If a later
// key throws, the finished entries are freed with `out` and the pending nodes by their unique_ptr.
// Duplicate keys are all kept in file order, and DictLookup() finds the first.
void CPdfLexer::ParseDictionary(CPdfObject* out, int depth)
{
    if (depth >= maxNesting_) return;
    out->type = kPdfDictionary;
    CPdfDictEntry* tail = nullptr;
    for (;;) {
        auto key = std::make_unique<CPdfObject>();
        // Remembered before each key, so that a keyword closing the surrounding object can be
        // handed back unread.
        int32_t before = position;
        bool read = Parse(key.get(), false, false, depth + 1);
        // The word "def" between entries is skipped, as if it were not there.
        while (read && key->type == kPdfKeyword && key->text == "def") {
            before = position;
            read = Parse(key.get(), false, false, depth + 1);
        }
        if (key->type == kPdfDictionaryEnd) return;
        // A dictionary left open ends where its object or the data does.
        if (!read) return;
        if (key->type == kPdfKeyword && (key->text == "endobj" || key->text == "stream" || key->text == "endstream")) {
            // Leaves the keyword for the caller: ReadSectionAtStartxref(), for one, expects to
            // read "stream" itself after the dictionary.
            position = before;
            return;
        }
        // Any other key that is not a name damages the object that holds it, and only that one.
        if (key->type != kPdfName) throw C_PDF_Exception(1);
        auto value = std::make_unique<CPdfObject>();
        // The result is not tested: if the data ends here, the key is stored with an empty node as
        // its value.
        Parse(value.get(), true, false, depth + 1);
        auto* entry = new CPdfDictEntry;
        entry->key = key.release();
        entry->value = value.release();
        if (tail)
            tail->next = entry;
        else
            out->entries = entry;
        tail = entry;
    }
}

// Unescaped parentheses may nest, so "(a(b)c)" yields "a(b)c" and only the outermost ')' ends the
// string. If the data runs out first, the bytes collected are dropped and `out` stays an empty
// node.
bool CPdfLexer::ParseLiteralString(CPdfObject* out)
{
    buffer_.clear();
    int nesting = 1;
    for (;;) {
        if (!Next()) return false;
        char c = current_;
        if (c == '\\') {
            if (!Next()) return false;
            char e = current_;
            switch (e) {
            case 'n': buffer_.push_back('\n'); break;
            case 'r': buffer_.push_back('\r'); break;
            case 't': buffer_.push_back('\t'); break;
            case 'b': buffer_.push_back('\b'); break;
            case 'f': buffer_.push_back('\f'); break;
            case '\r': {
                char after;
                // A backslash before a line end joins the lines and stores nothing. CR LF counts
                // as one line end, so the LF has to be consumed too.
                if (Get(position + 1, &after) && after == '\n') Next();
                break;
            }
            case '\n': break;
            default:
                if (IsOctalDigit(e)) {
                    int value = e - '0';
                    char d1 = 0, d2 = 0;
                    // Both digits are peeked at before either is consumed, because Next() would
                    // shift the offsets. "\53" gives 5 * 8 + 3 = 43, a '+'; "\400" gives 256,
                    // which the mask cuts to 0.
                    bool has1 = Get(position + 1, &d1) && IsOctalDigit(d1);
                    bool has2 = has1 && Get(position + 2, &d2) && IsOctalDigit(d2);
                    if (has1) {
                        value = value * 8 + (d1 - '0');
                        Next();
                    }
                    if (has2) {
                        value = value * 8 + (d2 - '0');
                        Next();
                    }
                    buffer_.push_back(static_cast<char>(value & 0xFF));
                } else {
                    buffer_.push_back(e); // \( \) \\ and unknown escapes keep the character
                }
            }
            continue;
        }
        if (c == '(') {
            ++nesting;
        } else if (c == ')') {
            if (--nesting == 0) break;
        } else if (c == '\r') {
            char after;
            // An unescaped CR or CR LF inside the string is stored as a single LF.
            if (Get(position + 1, &after) && after == '\n') Next();
            c = '\n';
        }
        buffer_.push_back(c);
    }
    out->SetText(buffer_.data(), buffer_.size());
    out->type = kPdfString;
    return true;
}

// Pairs up digits, ignoring white space between them, until '>' or the end of the data; either way
// the result is a string.
void CPdfLexer::ParseHexString(CPdfObject* out)
{
    buffer_.clear();
    auto nextDigit = [this](char* digit) {
        while (Next()) {
            if (!IsPdfWhiteSpace(current_)) {
                *digit = current_;
                return true;
            }
        }
        return false;
    };
    for (;;) {
        char high = 0, low = 0;
        if (!nextDigit(&high) || high == '>') break;
        int h = tide::lex::HexDigitValue(static_cast<unsigned char>(high));
        // A last digit without a partner counts as the high half of a byte: "<414>" gives 0x41 and
        // 0x40.
        if (!nextDigit(&low) || low == '>') {
            buffer_.push_back(static_cast<char>((16 * h) & 0xFF));
            break;
        }
        int l = tide::lex::HexDigitValue(static_cast<unsigned char>(low));
        buffer_.push_back(static_cast<char>((16 * h + l) & 0xFF));
    }
    out->SetText(buffer_.data(), buffer_.size());
    out->type = kPdfString;
}

} // namespace glean
