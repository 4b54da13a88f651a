/*
 * Finds where a PDF object ends and what kind it is from its raw bytes, without building it. The
 * functions take a pointer and a length, keep no state and return offsets counted from that
 * pointer. ScanObjectExtent gives the end of a token or a whole composite, ClassifyToken its kind,
 * and ClassifyIndirectObject first steps past the "obj" header. The extent and kind functions
 * share the same number scan, so they agree on what is a reference. Input that fits no rule throws
 * InvalidCosObject.
 */
#include "engine/reader/CosLexer.h"

#include "engine/reader/CosObj.h"

#include <cstdint>
#include <cstring>

namespace {

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsWith(const char* text, int length, int at, const char* word)
{
    int n = static_cast<int>(std::strlen(word));
    // The room left is checked before the bytes are compared, so a word cut off by the end of the
    // text does not match and nothing past it is read.
    return at >= 0 && length - at >= n && std::memcmp(text + at, word, n) == 0;
}

bool Contains(const char* text, int length, const char* word)
{
    int n = static_cast<int>(std::strlen(word));
    if (length < n)
        return false;
    return memmem(text, length, word, n) != nullptr;
}

bool EndsName(unsigned char c)
{
    return tide::lex::IsPdfWhiteSpace(c) || tide::lex::IsPdfDelimiter(c);
}

// Being marked noreturn, it can end a function that has a result without a return statement.
[[noreturn]] void Invalid() { throw CosObj::InvalidCosObject(); }

// Numbers and references: digits and white-space runs past a leading "-". Two runs and an "R"
// make a reference; a third run can no longer, so the scan stops there.
struct NumberScan {
    int end;   // where the scan stopped
    int runs;  // white-space runs passed
};

// For "12 0 R" it stops at the R, offset 5, with 2 runs. For "1 2 3 R" it stops at the space after
// the 3, which is no R, so the caller takes a plain number.
NumberScan ScanDigitsAndRuns(const char* text, int length, int start)
{
    int j = start;
    if (j < length && text[j] == '-')
        ++j;
    int runs = 0;
    while (j < length) {
        if (IsDecimalDigit(text[j])) {
            ++j;
        } else if (IsPdfWhitespace(static_cast<unsigned char>(text[j]))) {
            if (runs == 2)
                break;
            ++runs;
            while (j < length && IsPdfWhitespace(static_cast<unsigned char>(text[j])))
                ++j;
        } else {
            break;
        }
    }
    return {j, runs};
}

int NumberTokenEnd(const char* text, int length, int start)
{
    int k = start;
    while (k < length && (IsDecimalDigit(text[k]) || text[k] == '.' || text[k] == '-'))
        ++k;
    return k;
}

} // namespace

int SkipWhitespaceAndComments(const char* text, int length)
{
    int i = 0;
    while (i < length) {
        auto c = static_cast<unsigned char>(text[i]);
        if (IsPdfWhitespace(c)) {
            ++i;
        } else if (c == '%') {
            // The line end is left for the next turn of the loop, which skips it as white space.
            while (i < length && text[i] != '\r' && text[i] != '\n')
                ++i;
        } else {
            break;
        }
    }
    return i;
}

// Returns the offset one past the object, with leading white space and comments counted in. A
// string, array or dictionary that is not closed within the length throws.
int ScanObjectExtent(const char* text, int length)
{
    int i = SkipWhitespaceAndComments(text, length);
    if (i >= length)
        Invalid();
    char b = text[i];
    if (b == '(') {
        int depth = 1;
        for (int j = i + 1; j < length; ++j) {
            char c = text[j];
            // The escaped character is passed over, so in "(a\)b)" the first ")" does not close
            // the string and the result is 6.
            if (c == '\\')
                ++j;
            else if (c == '(')
                ++depth;
            else if (c == ')' && --depth == 0)
                return j + 1;
        }
        Invalid();
    }
    if (b == '<' && i + 1 < length && text[i + 1] == '<') {
        int dictDepth = 1, stringDepth = 0;
        int j = i + 2;
        while (j < length) {
            char c = text[j];
            // A backslash escapes inside a string alone, and brackets found there do not count.
            if (stringDepth > 0 && c == '\\') {
                j += 2;
                continue;
            }
            if (c == '(') {
                ++stringDepth;
            } else if (c == ')') {
                --stringDepth;
            } else if (stringDepth == 0 && (c == '<' || c == '>')) {
                // Doubled brackets move the depth by one pair. "<</K<</A 1>>>>" goes to 2 at the
                // inner "<<", back to 1, then to 0 at offset 14.
                if (j + 1 < length && text[j + 1] == c) {
                    dictDepth += c == '<' ? 1 : -1;
                    j += 2;
                    if (dictDepth == 0)
                        return j;
                    continue;
                }
                if (c == '<') {
                    // A hexadecimal string's ">" must not pair with a ">" that follows it:
                    // "<0805>>>" is the string and then the end of a dictionary.
                    const void* end = std::memchr(text + j + 1, '>', length - j - 1);
                    if (!end)
                        Invalid();
                    j = static_cast<int>(static_cast<const char*>(end) - text) + 1;
                    continue;
                }
            }
            ++j;
        }
        Invalid();
    }
    if (b == '<') {
        const void* end = std::memchr(text + i + 1, '>', length - i - 1);
        if (!end)
            Invalid();
        return static_cast<int>(static_cast<const char*>(end) - text) + 1;
    }
    if (b == '[') {
        // Depth starts at 0 because the loop begins on the opening bracket itself. Brackets inside
        // strings are ignored: "[(])]" ends at 5.
        int depth = 0, stringDepth = 0;
        for (int j = i; j < length; ++j) {
            char c = text[j];
            if (stringDepth > 0 && c == '\\') {
                ++j;
                continue;
            }
            if (c == '(')
                ++stringDepth;
            else if (c == ')')
                --stringDepth;
            else if (stringDepth == 0 && c == '[')
                ++depth;
            else if (stringDepth == 0 && c == ']' && --depth == 0)
                return j + 1;
        }
        Invalid();
    }
    if (b == '/') {
        // The ending character is not part of the name: "/Type/Page" gives 5.
        int j = i + 1;
        while (j < length && !EndsName(static_cast<unsigned char>(text[j])))
            ++j;
        return j;
    }
    if (b == 'f')
        return i + 5 < length ? i + 5 : length;
    if (b == 'n' || b == 't')
        return i + 4 < length ? i + 4 : length;
    if (IsDecimalDigit(b) || b == '.' || b == '-') {
        // The whole reference is tried first: "12 0 R" gives 6, while "12 0 5" falls back to its
        // first number and gives 2.
        NumberScan scan = ScanDigitsAndRuns(text, length, i);
        if (scan.runs == 2 && scan.end < length && text[scan.end] == 'R')
            return scan.end + 1;
        return NumberTokenEnd(text, length, i);
    }
    // An object with an empty body has no bytes of its own, so the scan ends before the keyword;
    // ClassifyToken calls such an object null.
    if (StartsWith(text, length, i, "endobj"))
        return i;
    Invalid();
}

int ClassifyToken(const char* text, int length)
{
    int i = SkipWhitespaceAndComments(text, length);
    if (i < length) {
        char b = text[i];
        if (b == '(')
            return kCosStringKind;
        if (b == '<')
            return i + 1 < length && text[i + 1] == '<' ? kCosDict : kCosStringKind;
        if (b == '/')
            return kCosNameKind;
        if (b == '[')
            return kCosArrayKind;
        if (b == 'f' || b == 't')
            return kCosBooleanKind;
        if (StartsWith(text, length, i, "null"))
            return kCosNullKind;
        if (IsDecimalDigit(b) || b == '.' || b == '-') {
            NumberScan scan = ScanDigitsAndRuns(text, length, i);
            if (scan.runs == 2 && scan.end < length && text[scan.end] == 'R')
                return kCosRefKind;
            // Real or integer by the token's own bytes: a later number in the same array
            // must not turn this one into a real.
            int end = NumberTokenEnd(text, length, i);
            // In "1 2.5" the search covers the "1" alone, so the kind is integer.
            return std::memchr(text + i, '.', end - i) ? kCosRealKind : kCosIntegerKind;
        }
    }
    if (Contains(text + i, length - i, "endobj"))
        return kCosNullKind;
    Invalid();
}

// For "7 0 obj" and a line feed the result is 8. Without "obj" it is 0, so text that starts with
// the body works too. Spaces are left to the scanners, which skip them.
int SkipToObjectBody(const char* text, int length)
{
    const void* found = length >= 3 ? memmem(text, length, "obj", 3) : nullptr;
    if (!found)
        return 0;
    int j = static_cast<int>(static_cast<const char*>(found) - text) + 3;
    while (j < length && (text[j] == '\r' || text[j] == '\n'))
        ++j;
    return j;
}

int ClassifyIndirectObject(const char* text, int length)
{
    int body = SkipToObjectBody(text, length);
    int kind = ClassifyToken(text + body, length - body);
    if (kind == kCosDict && length > 32) {
        // A stream is told from a dictionary by "endstream" near the end, so the length must stop
        // close behind the object. With a line feed and "endobj" after it, the word starts at
        // length - 16, inside the window. The length test above keeps the offsets positive.
        for (int at = length - 19; at <= length - 12; ++at)
            if (StartsWith(text, length, at, "endstream"))
                return kCosStreamKind;
    }
    return kind;
}

namespace {

// Wraps like 32-bit arithmetic without signed overflow.
int ReadDecimal(const char* text, int length, int* at)
{
    // Leaves *at behind the last digit; without a digit the value is 0. 4294967297 wraps to 1.
    uint32_t value = 0;
    while (*at < length && IsDecimalDigit(text[*at]))
        value = value * 10u + static_cast<uint32_t>(text[(*at)++] - '0');
    return static_cast<int>(value);
}

} // namespace

int ScanInteger(const char* text, int length)
{
    int at = 0;
    while (at < length && IsPdfWhitespace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = at < length && text[at] == '-';
    if (negative)
        ++at;
    int value = ReadDecimal(text, length, &at);
    // Negating as unsigned lets "-2147483648" come out exactly, where negating the int would
    // overflow.
    return negative ? static_cast<int>(0u - static_cast<uint32_t>(value)) : value;
}

// Steps over the first number, sign included, to read the one after it: "12 5 R" gives 5. A
// missing second number gives 0.
int ScanSecondInteger(const char* text, int length)
{
    int at = 0;
    while (at < length && IsPdfWhitespace(static_cast<unsigned char>(text[at])))
        ++at;
    if (at < length && text[at] == '-')
        ++at;
    while (at < length && IsDecimalDigit(text[at]))
        ++at;
    while (at < length && IsPdfWhitespace(static_cast<unsigned char>(text[at])))
        ++at;
    return ReadDecimal(text, length, &at);
}
