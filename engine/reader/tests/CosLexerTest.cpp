// The lexer over raw text: where the first object ends and what kind it is.
#include "engine/reader/CosLexer.h"
#include "engine/reader/CosObj.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kInvalid = -1;

int Extent(const std::string& text) { return ScanObjectExtent(text.data(), static_cast<int>(text.size())); }
int Kind(const std::string& text) { return ClassifyToken(text.data(), static_cast<int>(text.size())); }

TEST(CosLexerTest, ObjectExtent)
{
    struct Case {
        std::string text;
        int extent;  // kInvalid: throws CosObj::InvalidCosObject
    };
    const Case cases[] = {
        // literal strings: balanced parentheses, a backslash escapes the next byte
        {"(a(b)c) rest", 7},
        {"(a\\)b) rest", 6},
        {"(a\\\\) rest", 5},
        {"(open", kInvalid},
        {"(a\\)", kInvalid},
        // dictionaries: ">>" inside strings does not count, hex strings are skipped
        {"<< /A << /B 1 >> >> tail", 19},
        {"<< /A (>>) >>x", 13},
        {"<< /A (\\)>>) >>x", 15},
        {"<< /A <4142> >>x", 15},
        {"<< /A 1", kInvalid},
        // hexadecimal strings end at the first ">"
        {"<41 42>x", 7},
        {"<4142", kInvalid},
        // arrays: brackets inside strings do not count
        {"[1 [2 3] (]) /N]x", 16},
        {"[1 2", kInvalid},
        // names end at a delimiter
        {"/Name/Next", 5},
        {"/A#20B (x)", 6},
        {"/N%comment", 2},
        // keywords have fixed lengths; the letters are not checked
        {"false>>", 5},
        {"true ", 4},
        {"null]", 4},
        {"nulx", 4},
        // numbers and references
        {"12 0 R>>", 6},
        {"12\n\n0\r\nR", 8},
        {"12 0 5", 2},
        {"1 2 3 R", 1},
        {"-3.25 ", 5},
        {".5]", 2},
        {"1.5e3", 3},
        // what precedes the object belongs to its extent
        {"  % note\n 42 ", 12},
        {"endobj", 0},
        {" \r\nendobj", 3},
        {"+5", kInvalid},
        {"}", kInvalid},
        {"", kInvalid},
        {"   % only a comment", kInvalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.extent == kInvalid)
            EXPECT_THROW(Extent(c.text), CosObj::InvalidCosObject);
        else
            EXPECT_EQ(Extent(c.text), c.extent);
    }
}

TEST(CosLexerTest, ClassifyToken)
{
    struct Case {
        std::string text;
        int kind;
    };
    const Case cases[] = {
        {"<< /A 1 >>", kCosDict},
        {"<4142>", kCosStringKind},
        {"(x)", kCosStringKind},
        {"/N", kCosNameKind},
        {"[1]", kCosArrayKind},
        {"true", kCosBooleanKind},
        {"f", kCosBooleanKind},
        {"null", kCosNullKind},
        {"12", kCosIntegerKind},
        {"-7 ", kCosIntegerKind},
        {"12 0 R", kCosRefKind},
        {"12 0 obj", kCosIntegerKind},
        {"1 2 3 R", kCosIntegerKind},
        {"3.5", kCosRealKind},
        {".5", kCosRealKind},
        {"-0.25]", kCosRealKind},
        {"1.5e3", kCosRealKind},
        // Decided by the token itself: a real later in an array does not make the integer
        // before it a real.
        {"0 0 612.5 792]", kCosIntegerKind},
        {"612 792.0]", kCosIntegerKind},
        {"% comment\n/N", kCosNameKind},
        // nothing between "obj" and "endobj": an empty object
        {"\n endobj", kCosNullKind},
        {"nulx", kInvalid},
        {"nul", kInvalid},
        {"+5", kInvalid},
        {"", kInvalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.kind == kInvalid)
            EXPECT_THROW(Kind(c.text), CosObj::InvalidCosObject);
        else
            EXPECT_EQ(Kind(c.text), c.kind);
    }
}

TEST(CosLexerTest, ClassifyIndirectObject)
{
    struct Case {
        std::string text;  // as the reader hands it over: up to and including "endobj"
        int kind;
    };
    const std::string data(20, 'x');
    const Case cases[] = {
        {"4 0 obj\n<< /Length 20 >>\nstream\n" + data + "\nendstream\nendobj", kCosStreamKind},
        {"4 0 obj\r\n<< /Length 20 >>stream\r\n" + data + "\r\nendstream\r\n\r\nendobj", kCosStreamKind},
        // "endstream" too far from the end: a plain dictionary
        {"4 0 obj\n<< /Length 20 >>\nstream\n" + data + "\nendstream\n% a long trailing comment\nendobj", kCosDict},
        {"4 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj", kCosDict},
        {"4 0 obj 5 0 R endobj", kCosRefKind},
        {"4 0 obj\n[0 0 612.5 792]\nendobj", kCosArrayKind},
        {"4 0 obj\nendobj", kCosNullKind},
        {"4 0 obj\n\nendobj", kCosNullKind},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ClassifyIndirectObject(c.text.data(), static_cast<int>(c.text.size())), c.kind);
    }
}

TEST(CosLexerTest, HeaderNumbersAndBody)
{
    struct Case {
        std::string text;
        int number;
        int generation;
        int body;  // offset of the body after "obj" and its line ends
    };
    const Case cases[] = {
        {"12 0 obj\n<<>>", 12, 0, 9},
        {"  7 3 obj\r\n(x)", 7, 3, 11},
        {"2147483648 65535 obj 1", -2147483647 - 1, 65535, 20},
        {"4294967297 0 obj", 1, 0, 16},
        {"no header", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const int length = static_cast<int>(c.text.size());
        EXPECT_EQ(ScanInteger(c.text.data(), length), c.number);
        EXPECT_EQ(ScanSecondInteger(c.text.data(), length), c.generation);
        EXPECT_EQ(SkipToObjectBody(c.text.data(), length), c.body);
    }
}

TEST(CosLexerTest, SkipWhitespaceAndComments)
{
    struct Case {
        std::string text;
        int skipped;
    };
    const Case cases[] = {
        {" \t\r\n\f\v/A", 6},
        {"% one\r% two\n  1", 14},
        {"%to the end", 11},
        {"\x80 ", 0},  // bytes above 0x7F are never white space
        {std::string("\0 ", 2), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SkipWhitespaceAndComments(c.text.data(), static_cast<int>(c.text.size())), c.skipped);
    }
}

} // namespace
