/*
 * Feeds short PDF fragments to the lexer and compares the objects, written back as PDF syntax,
 * with the expected text. Most tests go through ParseAll, whose bars show where one top-level
 * object ends and the next begins. The rest drive the lexer directly, to check token mode and to
 * count how often the source is read. The damaged inputs pin down how far an error spreads: to a
 * null node, to the end of a dictionary, or to an exception.
 */
#include "htmlengine/reader/objects/PdfErrors.h"
#include "htmlengine/reader/objects/PdfLexer.h"
#include "htmlengine/reader/objects/PdfObjectWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace glean;

namespace {

// Every object the text holds, written back in PDF syntax and joined by " | ".
std::string ParseAll(const std::string& text, bool allowReference = true, int maxNesting = 256)
{
    CMemoryByteSource source(text.data(), static_cast<int32_t>(text.size()));
    CPdfLexer lexer(&source, maxNesting);
    std::string out;
    CPdfObject object;
    // The same node is filled on every turn, so each call has to replace what the last one left in
    // it. The loop ends when ParseObject returns false, which is also why "(unterminated" gives an
    // empty result.
    while (lexer.ParseObject(&object, allowReference, false)) {
        if (!out.empty()) out += " | ";
        WritePdfObject(object, out);
    }
    return out;
}

TEST(PdfLexer, Objects)
{
    struct Case {
        std::string input;
        std::string objects;
    };
    // Two numbers and R fold into one reference even with a comment or a stray brace between them,
    // but not across an array, string or dictionary. In "\101\0\18" the octal escapes give 41, 00
    // and 01, since 8 is no octal digit and stays a character, 38. "\777" is 511 and keeps its low
    // byte, FF. A lone hex digit is padded with zero, so <4> is 40, the character @.
    const Case cases[] = {
        {"12 0 R", "12 0 R"},
        {"12 0 obj", "12 | 0 | obj"},
        {"[12 0 R]", "[ 12 0 R ]"},
        {"[1 2 R3]", "[ 1 2 R3 ]"},
        {"1 %c\n0 R", "1 0 R"},
        {"1 } 0 R", "1 0 R"},
        {"1 [0] R", "1 | [ 0 ] | R"},
        {"1 (0) R", "1 | (0) | R"},
        {"1 <<>> R", "1 | << >> | R"},
        {"1 0 obj", "1 | 0 | obj"},
        {"true false null 1.2.3 +- abc", "true | false | null | 1.2.3 | +- | abc"},
        {"/A#20B /#41", "/A#20B | /A"},
        {"/ 1", "/ | 1"},
        {"/A/B", "/A | /B"},
        {"<</>> >>", "<< / >> >>"},
        {"(a\\qb)", "(aqb)"},
        {"(\\101\\0\\18)", "<41000138>"},
        {"(a\r\nb)", "(a\\nb)"},
        {"(a\\\r\nb)", "(ab)"},
        {"(a(b)c)", "(a\\(b\\)c)"},
        {"(\\777)", "<FF>"},
        {"<48656C6C6F>", "(Hello)"},
        {"<4>", "(@)"},
        {"<48 65\n6C 6C\r\n6F>", "(Hello)"},
        {std::string("(\xFE\xFF\x00" "A)", 6), "<FEFF0041>"}, // kept as it is: text readers reduce it
        {"% comment\n42", "42"},
        {"a >b )}{ c", "a | c"},
        {"<< /K [1 2] /D << /X 1 0 R >> >>", "<< /K [ 1 2 ] /D << /X 1 0 R >> >>"},
        {"<< def /B 1 >>", "<< /B 1 >>"},
        {"(unterminated", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(ParseAll(c.input), c.objects);
    }
}

TEST(PdfLexer, TokenModeStopsAtSeparators)
{
    std::string text = " /x";
    CMemoryByteSource source(text.data(), static_cast<int32_t>(text.size()));
    CPdfLexer lexer(&source);
    CPdfObject object;
    // With the last argument true the slash comes back as a name of length 0, instead of the name
    // x.
    ASSERT_TRUE(lexer.ParseObject(&object, false, true));
    EXPECT_EQ(object.type, kPdfName);
    EXPECT_EQ(object.length, 0);
}

TEST(PdfLexer, NestingIsBounded)
{
    std::string deep(100000, '[');
    std::string out = ParseAll(deep, true, 64);
    EXPECT_FALSE(out.empty()); // ends, without exhausting the stack
    // With a limit of 2 the third bracket becomes null and opens nothing. The 1 then lands in the
    // second array, the first two closing brackets end the two open arrays, and the last one is
    // left over as an object.
    EXPECT_EQ(ParseAll("[[[1]]]", true, 2), "[ [ null 1 ] ] | ]"); // the third level is the damaged node
}

// Hands out one byte per window and counts how many it handed out.
class CountingSource : public CMemoryByteSource {
public:
    CountingSource(const std::string& text) : CMemoryByteSource(text.data(), static_cast<int32_t>(text.size())) {}
    const uint8_t* Window(int32_t offset, int32_t* start, int32_t* end) override
    {
        const uint8_t* data = CMemoryByteSource::Window(offset, start, end);
        if (!data) return nullptr;
        // Only windows that are really handed out count; a request answered with null does not.
        ++reads;
        // The pointer belongs to the start of the base window, so it moves on to the requested
        // byte before the window shrinks to that byte alone. The lexer then has to ask again for
        // each further byte.
        data += offset - *start;
        *start = offset;
        *end = offset + 1;
        ++windowLoads;
        return data;
    }
    long reads = 0;
};

TEST(PdfLexer, NumberBeforeNestedArraysIsReadOnce)
{
    // A number may begin a reference, so the lexer must look at what follows it. If an array met
    // that way were read again at each level, the work could double per level, about a million
    // times for 20 levels. The text has 85 bytes, so the bound below allows 255 reads.
    const int depth = 20;
    std::string text, expected = "1 | [ ";
    for (int i = 0; i < depth; ++i) text += "1 [";
    // Starts at 1 because the outermost number is an object of its own and already stands before
    // the bar.
    for (int i = 1; i < depth; ++i) expected += "1 [ ";
    text += "2 0 R" + std::string(depth, ']');
    expected += "2 0 R";
    for (int i = 0; i < depth; ++i) expected += " ]";
    CountingSource source(text);
    CPdfLexer lexer(&source);
    std::string out;
    CPdfObject object;
    while (lexer.ParseObject(&object, true, false)) {
        if (!out.empty()) out += " | ";
        WritePdfObject(object, out);
    }
    EXPECT_EQ(out, expected);
    EXPECT_LE(source.reads, 3 * static_cast<long>(text.size()));
}

TEST(PdfLexer, NumberKeyDamagesItsObjectOnly)
{
    // Stays 0 if nothing is thrown, so a missing exception fails the check as well.
    int code = 0;
    try {
        ParseAll("<< 1 2 >>");
    } catch (const C_PDF_Exception& e) {
        code = e.code;
    }
    EXPECT_EQ(code, 1);
    // A dictionary left open ends with its object or with the data.
    const std::pair<std::string, std::string> open[] = {
        {"<< /A 1", "<< /A 1 >>"},
        {"<< /A << /B 2 >>\nendobj 3", "<< /A << /B 2 >> >> | endobj | 3"},
        {"<< /Length 3 stream", "<< /Length 3 >> | stream"},
        {"<< /A 1 endstream", "<< /A 1 >> | endstream"},
    };
    // The word that ends the dictionary is not swallowed: one endobj closes both nested
    // dictionaries and still comes back as its own object, followed by the 3.
    for (const auto& [input, objects] : open) {
        SCOPED_TRACE(input);
        EXPECT_EQ(ParseAll(input), objects);
    }
}

} // namespace
