/*
 * Checks how page content is read, from single bytes up to the operands of text operators.
 * StringIterator is the cursor the other readers share: it moves forward through a buffer and
 * throws EndOfString when read past its end. The scanners and the Tokenizer advance it, and
 * OrelText turns a string or array operand into byte strings with an adjustment before each. Most
 * tests are tables that pair an input with its result and, for the cursor readers, the position
 * where reading must stop, since the next read starts there.
 */
#include "engine/page/content/ContentScanners.h"
#include "engine/page/content/OrelText.h"
#include "engine/page/content/StringIterator.h"
#include "engine/page/content/Tokenizer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Tokens written compactly: "op:Tf@7", "num:12@4", "name:F1@0", "str:(a)@0", "dict:<<>>@0".
std::string Describe(const Token& t)
{
    // Indexed by the token's kind, so the order here has to follow the values of the kind
    // enumerators.
    static const char* const kinds[] = {"op", "num", "str", "name", "dict"};
    std::ostringstream out;
    out << kinds[t.kind] << ':';
    // Numbers print their parsed value and not their source text, so ".25" is expected as 0.25 and
    // "7." as 7.
    if (t.kind == kTokenNumber)
        out << t.number;
    else
        out << t.text;
    out << '@' << t.position;
    return out.str();
}

// End means the content ran out between tokens, EndOfString that it ran out inside one, and
// Invalid that a byte was met which can't start a token.
enum class Ending { End, EndOfString, Invalid };

// Runs the tokenizer to its end the way the dispatcher does: any exception ends the content.
std::vector<std::string> Tokenize(const std::string& data, Ending& ending, std::string& message)
{
    // Declared outside the try so that tokens read before an exception are still returned: "q } Q"
    // gives op:q@0 together with Invalid.
    std::vector<std::string> tokens;
    StringIterator it(data.data(), data.size());
    try {
        // The constructor already reads the first token, so it can throw too and has to be inside
        // the try. That is also why the loop takes Current() before it calls NextToken().
        Tokenizer tokenizer(it);
        while (!tokenizer.AtEnd()) {
            tokens.push_back(Describe(tokenizer.Current()));
            tokenizer.NextToken();
        }
        ending = Ending::End;
    } catch (const StringIterator::EndOfString&) {
        ending = Ending::EndOfString;
    } catch (const Tokenizer::InvalidPageContents& e) {
        ending = Ending::Invalid;
        message = e.What();
    }
    return tokens;
}

// Some results are easy to misread. A lone "-" or "." is the number 0, but a lone "+" is invalid.
// "1.2.3" splits into 1.2 and 0.3 at the second point. An operator may end with the data, while a
// name may not: "/A/B" loses B and "/A/B " keeps it. An array ends at the first "]" outside a
// string, without nesting, so "[[1 2] 3]" gives "[[1 2]", then 3, then an invalid "]". Digits end
// an operator, so "d0" becomes d and 0.
TEST(TokenizerTest, Tokens)
{
    struct Case {
        std::string data;
        std::vector<std::string> tokens;
        Ending ending;
    } cases[] = {
        {"/F1 12 Tf", {"name:F1@0", "num:12@4", "op:Tf@7"}, Ending::End},
        {"0.5 -3 .25 -.5 7.", {"num:0.5@0", "num:-3@4", "num:0.25@7", "num:-0.5@11", "num:7@15"}, Ending::End},
        {"- . -. 1.2.3", {"num:0@0", "num:0@2", "num:0@4", "num:1.2@7", "num:0.3@10"}, Ending::End},
        {"/A/B ", {"name:A@0", "name:B@2"}, Ending::End},
        {"/A/B", {"name:A@0"}, Ending::EndOfString},
        {"/A#20b(x) ", {"name:A b(x)@0"}, Ending::End},
        {"/N<</A 1>>", {"name:N@0", "dict:<</A 1>>@2"}, Ending::End},
        {"/P<</MCID 0>>BDC", {"name:P@0", "dict:<</MCID 0>>@2", "op:BDC@13"}, Ending::End},
        {"<</MCID 3>>", {"dict:<</MCID 3>>@0"}, Ending::End},
        {"<</S (a>>b)>>", {"dict:<</S (a>>b)>>@0"}, Ending::End},
        {"<</S (a\\)>>)>>x", {"dict:<</S (a\\)>>)>>@0", "op:x@14"}, Ending::End},
        {"<</A <</B 1>> >> q", {"dict:<</A <</B 1>> >>@0", "op:q@17"}, Ending::End},
        // A hexadecimal string that closes right before ">>" keeps the operator after it whole.
        {"<</ActualText <FEFF0041>>>BDC", {"dict:<</ActualText <FEFF0041>>>@0", "op:BDC@26"}, Ending::End},
        {"<</A <>>>Q", {"dict:<</A <>>>@0", "op:Q@9"}, Ending::End},
        {"<</A 1", {}, Ending::EndOfString},
        {"(a(b)c) Tj", {"str:(a(b)c)@0", "op:Tj@8"}, Ending::End},
        {"(a\\)b) '", {"str:(a\\)b)@0", "op:'@7"}, Ending::End},
        {"(open", {}, Ending::EndOfString},
        {"(a long string with (nested words) and \\) an escape)Tj",
         {"str:(a long string with (nested words) and \\) an escape)@0", "op:Tj@52"}, Ending::End},
        {"(a long string, never ended", {}, Ending::EndOfString},
        {"(two words (and more) end\\\\) Tj", {"str:(two words (and more) end\\\\)@0", "op:Tj@29"}, Ending::End},
        {"(open (nested) words", {}, Ending::EndOfString},
        {"<41 42 5> Tj", {"str:<41 42 5>@0", "op:Tj@10"}, Ending::End},
        {"<41", {}, Ending::EndOfString},
        {"[[1 2] 3]", {"str:[[1 2]@0", "num:3@7"}, Ending::Invalid},
        {"[(a]) 5 (b\\)]) ]TJ", {"str:[(a]) 5 (b\\)]) ]@0", "op:TJ@16"}, Ending::End},
        {"[1 2", {}, Ending::EndOfString},
        {"(a)[(b) 2 (c", {"str:(a)@0"}, Ending::EndOfString},
        {"[(b)", {}, Ending::EndOfString},
        {"(ends in an escape\\", {}, Ending::EndOfString},
        {"d0 T* \" W*n", {"op:d@0", "num:0@1", "op:T*@3", "op:\"@6", "op:W*n@8"}, Ending::End},
        {"q\fQ\0\tcm"s, {"op:q@0", "op:Q@2", "op:cm@5"}, Ending::End},
        {"% only a comment", {}, Ending::End},
        {"q % note\rQ%x\n1", {"op:q@0", "op:Q@9", "num:1@13"}, Ending::End},
        {"", {}, Ending::End},
        {"q } Q", {"op:q@0"}, Ending::Invalid},
        {"+1 +.5", {"num:1@0", "num:0.5@3"}, Ending::End},
        {"+ 1", {}, Ending::Invalid},
        {"\x80", {}, Ending::Invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        Ending ending;
        std::string message;
        // This call fills ending through its reference, so it must come before the check of
        // ending.
        EXPECT_EQ(Tokenize(c.data, ending, message), c.tokens);
        EXPECT_EQ(ending, c.ending);
    }
}

// The message quotes at most ten bytes from the offending one on: for "q ) 0123456789" these are
// the parenthesis, the space and 01234567. Shorter remains are quoted whole, as in "}x".
TEST(TokenizerTest, InvalidPageContentsNamesTenBytes)
{
    struct Case {
        std::string data;
        std::string message;
    } cases[] = {
        {"q ) 0123456789", "Invalid page stream starting: ) 01234567"},
        {"q }x", "Invalid page stream starting: }x"},
        {"{\0ab"s, "Invalid page stream starting: {\0ab"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        Ending ending;
        std::string message;
        Tokenize(c.data, ending, message);
        EXPECT_EQ(ending, Ending::Invalid);
        // The expected text is cut at its first zero byte through c_str(), because the reported
        // message ends there as well. For the third case both sides stop right after "{".
        EXPECT_EQ(message, std::string(c.message.c_str()));
    }
}

TEST(TokenizerTest, CommentOnlyBufferIsAtEndAtOnce)
{
    const std::string data = "%comment";
    StringIterator it(data.data(), data.size());
    Tokenizer tokenizer(it);
    EXPECT_TRUE(tokenizer.AtEnd());
    // With no token read, Current() still has to be usable: an empty operator at position 0.
    EXPECT_EQ(tokenizer.Current().kind, kTokenOperator);
    EXPECT_EQ(tokenizer.Current().text, "");
    EXPECT_EQ(tokenizer.Current().position, 0);
}

TEST(TokenizerTest, LastTokenStaysAfterTheEnd)
{
    const std::string data = "BT ";
    StringIterator it(data.data(), data.size());
    Tokenizer tokenizer(it);
    // The constructor has read BT, so this one step meets the end. The step must not clear the
    // token, which stays readable although AtEnd() is now true.
    tokenizer.NextToken();
    EXPECT_TRUE(tokenizer.AtEnd());
    EXPECT_EQ(tokenizer.Current().text, "BT");
}

TEST(StringIteratorTest, ReadsAndEnds)
{
    const std::string data = "ab";
    StringIterator it(data.data(), data.size());
    EXPECT_EQ(it.Peek(), 'a');
    // Next() returns the position of the byte it passes, not the byte itself, hence 0 and then 1.
    EXPECT_EQ(it.Next(), 0);
    EXPECT_EQ(it.Next(), 1);
    EXPECT_TRUE(it.AtEnd());
    EXPECT_THROW(it.Peek(), StringIterator::EndOfString);
    EXPECT_THROW(it.Advance(), StringIterator::EndOfString);
    EXPECT_THROW(it.Next(), StringIterator::EndOfString);
    // The throw itself is asserted above. Catching by the base type here shows that EndOfString
    // can be handled as an OrelException, and gives access to its text.
    try {
        it.Peek();
    } catch (const OrelException& e) {
        EXPECT_STREQ(e.What(), "Passed end of string");
    }
}

// ReadInteger takes a minus sign but no plus sign or leading space, which leave it at position 0
// with the value 0. It stops at a decimal point, so "-.5" gives 0 with the cursor after the sign.
// Values out of range are clamped to the limits of int, yet their digits are still consumed:
// eleven for 99999999999. ReadNumber knows no exponent, so "-2.5e3" is -2.5. The 400 digits of the
// last case would overflow a double if gathered as one whole number, but the result must still be
// 1/3.
TEST(StringIteratorTest, Numbers)
{
    struct Case {
        std::string data;
        int integer;
        double number;
        int integerStop;  // where ReadInteger leaves the cursor
    } cases[] = {
        {"42 ", 42, 42, 2},
        {"-17x", -17, -17, 3},
        {"-", 0, 0, 1},
        {"+5", 0, 0, 0},
        {" 5", 0, 0, 0},
        {"-.5", 0, -0.5, 1},
        {"3.25", 3, 3.25, 1},
        {"-2.5e3", -2, -2.5, 2},
        {"99999999999", 2147483647, 99999999999.0, 11},
        {"-99999999999", -2147483647 - 1, -99999999999.0, 12},
        {"0." + std::string(400, '3'), 0, 1.0 / 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        StringIterator a(c.data.data(), c.data.size());
        EXPECT_EQ(a.ReadInteger(), c.integer);
        EXPECT_EQ(a.Position(), c.integerStop);
        // Both readers move their cursor, so the second one starts on an iterator of its own.
        StringIterator b(c.data.data(), c.data.size());
        EXPECT_NEAR(b.ReadNumber(), c.number, 1e-12);
    }
}

TEST(ContentScannersTest, HexDigitValue)
{
    EXPECT_EQ(HexDigitValue('0'), 0);
    EXPECT_EQ(HexDigitValue('9'), 9);
    EXPECT_EQ(HexDigitValue('a'), 10);
    EXPECT_EQ(HexDigitValue('F'), 15);
    // '/' comes right before '0' and 'g' right after 'f', so these two catch a range that is one
    // too wide. 0xFF covers bytes above ASCII.
    EXPECT_EQ(HexDigitValue('g'), -1);
    EXPECT_EQ(HexDigitValue('/'), -1);
    EXPECT_EQ(HexDigitValue(0xFF), -1);
}

// Each window is four bytes long. It marks an end either as EI between white space, or as EI, a
// line break and then Q or q. A space instead of the line break, as in "EI Q", is not enough.
TEST(ContentScannersTest, InlineImageEnd)
{
    struct Case {
        const char* bytes;
        bool end;
    } cases[] = {
        {" EI ", true}, {"\nEI\r", true}, {"\rEI\n", true}, {"xEI ", false}, {" EIx", false},
        {"EI\nQ", true}, {"EI\rq", true}, {"EI Q", false}, {"EI\nx", false}, {"ABCD", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(IsInlineImageEnd(c.bytes), c.end);
    }
}

// The cursor must stop right after the keyword: in "x beginbfchar<" that is 13, on the "<". A
// keyword that ends with the data is not found, as at least one byte has to follow it. A failed
// match must not swallow the start of the next one: in "beginbegincidrange " the sixth letter
// continues "beginbfchar" but also begins the real keyword, found with the cursor at 18.
TEST(ContentScannersTest, FindKeyword)
{
    static const char* const keywords[] = {"beginbfchar", "beginbfrange", "begincidrange", ""};
    struct Case {
        std::string data;
        int index;
        int cursor;  // -1: at the end
    } cases[] = {
        {"x beginbfchar<", 0, 13},
        {"x beginbfchar", -1, -1},
        {"1 beginbfrange\n", 1, 14},
        {"beginbegincidrange ", 2, 18},
        {"bbeginbfchar ", 0, 12},
        {"beginbf beginbfrangX beginbfchar!", 0, 32},
        {"nothing here", -1, -1},
        {"", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        StringIterator it(c.data.data(), c.data.size());
        EXPECT_EQ(FindKeyword(it, keywords), c.index);
        EXPECT_EQ(it.Position(), c.cursor < 0 ? static_cast<int>(c.data.size()) : c.cursor);
    }
}

TEST(ContentScannersTest, ReadLine)
{
    std::istringstream in("first\rsecond;third\n" + std::string(20, 'x') + "\nlast");
    char buffer[16];
    std::vector<std::string> lines;
    std::vector<int> taken;
    // ReadLine returns the number of bytes taken from the stream, with the line's terminator
    // included, and 0 at the end of the stream. The ';' is a further terminator besides CR and LF.
    for (int n; (n = ReadLine(in, buffer, sizeof buffer, ';')) != 0;) {
        lines.push_back(buffer);
        taken.push_back(n);
    }
    const std::vector<std::string> want = {"first", "second", "third", std::string(15, 'x'),
                                           "xxxxx", "last"};
    EXPECT_EQ(lines, want);
    // "first" and its CR make 6. The 16-byte buffer holds 15 characters and a closing zero, so the
    // line of 20 comes in two parts: 15 without a terminator, then 5 and the line feed. The counts
    // add up to the 44 bytes of the input.
    EXPECT_EQ(taken, (std::vector<int>{6, 7, 6, 15, 6, 4}));
}

// A last digit without a partner is the high half of its byte, so "5" gives 0x50. Other characters
// between digits are skipped: "<4g1\n>" is the single byte 0x41. The cursor ends after the ">".
TEST(ContentScannersTest, ReadHexBytes)
{
    struct Case {
        std::string data;
        std::string bytes;
        int cursor;
    } cases[] = {
        {"<41 42 5>x", "AB\x50", 9},
        {"<>", "", 2},
        {"<4g1\n>", "A", 6},
        {"<fFfF>", "\xff\xff", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        StringIterator it(c.data.data(), c.data.size());
        std::string out;
        ReadHexBytes(it, out);
        EXPECT_EQ(out, c.bytes);
        EXPECT_EQ(it.Position(), c.cursor);
    }
    // Without a closing ">" the read throws, even though a full byte came before.
    const std::string open = "<414";
    StringIterator it(open.data(), open.size());
    std::string out;
    EXPECT_THROW(ReadHexBytes(it, out), StringIterator::EndOfString);
}

enum class TextOutcome { Ok, EndOfString, Invalid };

// Adjustments are thousandths with the sign reversed, and entry i applies before string i: in
// "[(A) 120 (B) ...]" B gets -0.12. Neighbouring numbers add up, so 100 and -20 give -0.08, while
// a trailing 0 adds no string. Octal escapes take at most three digits, so "\0053" is byte 5 and
// then "3", and "\400" keeps its low eight bits, 0. With preDecoded set, text starting with FEFF
// in either case is read as hexadecimal and loses that mark; other text stays as it is, escapes
// included.
TEST(OrelTextTest, Operands)
{
    struct Case {
        std::string source;
        bool preDecoded;
        TextOutcome outcome;
        std::vector<std::string> strings;
        std::vector<double> adjustments;
        int fromHex;
    } cases[] = {
        {"(a(b)c)", false, TextOutcome::Ok, {"a(b)c"}, {0}, 0},
        {"(x\\101y)", false, TextOutcome::Ok, {"xAy"}, {0}, 0},
        {"(\\0053)", false, TextOutcome::Ok, {"\x05" "3"}, {0}, 0},
        {"(\\q)", false, TextOutcome::Ok, {"q"}, {0}, 0},
        {"(\\400\\7)", false, TextOutcome::Ok, {"\0\x07"s}, {0}, 0},
        {"(\\n\\r\\t\\b\\f\\(\\)\\\\)", false, TextOutcome::Ok, {"\n\r\t\b\f()\\"}, {0}, 0},
        {"(a\\\nb\\\r\nc)", false, TextOutcome::Ok, {"ab\nc"}, {0}, 0},
        {"(\\101", false, TextOutcome::EndOfString, {}, {}, 0},
        {"(a(b)", false, TextOutcome::EndOfString, {}, {}, 0},
        {"(two words (and more) end\\\\)", false, TextOutcome::Ok, {"two words (and more) end\\"}, {0}, 0},
        {"(open (nested) words", false, TextOutcome::EndOfString, {}, {}, 0},
        {"<41 42 5>", false, TextOutcome::Ok, {"AB\x50"}, {0}, 1},
        {"<41\xff>", false, TextOutcome::Invalid, {}, {}, 0},
        // Numbers after the last string come as an empty string of their own: they still move.
        {"[(A) 120 (B) -50 (C) 10]", false, TextOutcome::Ok, {"A", "B", "C", ""}, {0, -0.12, 0.05, -0.01}, 0},
        {"[-4190.5]", false, TextOutcome::Ok, {""}, {4.1905}, 0},
        {"[(A) 0]", false, TextOutcome::Ok, {"A"}, {0}, 0},
        {"[100 -20 (A)<42>]", false, TextOutcome::Ok, {"A", "B"}, {-0.08, 0}, 1},
        {"[ ]", false, TextOutcome::Ok, {}, {}, 0},
        {"[(A) x(B)]", false, TextOutcome::Ok, {"A", "B"}, {0, 0}, 0},
        {"[(A) 5", false, TextOutcome::EndOfString, {}, {}, 0},
        {"", false, TextOutcome::EndOfString, {}, {}, 0},
        {"/Name", false, TextOutcome::Invalid, {}, {}, 0},
        {"12", false, TextOutcome::Invalid, {}, {}, 0},
        // ActualText values.
        {"FEFF00410042", true, TextOutcome::Ok, {"\0A\0B"s}, {0}, 1},
        {"feff0041", true, TextOutcome::Ok, {"\0A"s}, {0}, 1},
        {"Plain \\(text\\)", true, TextOutcome::Ok, {"Plain \\(text\\)"}, {0}, 0},
        {"FEF", true, TextOutcome::Ok, {"FEF"}, {0}, 0},
        {"", true, TextOutcome::Ok, {""}, {0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        try {
            OrelText text(c.source, nullptr, nullptr, c.preDecoded);
            // Reached only when the constructor did not throw, so a case that expects an error
            // fails here if the operand is accepted.
            EXPECT_EQ(c.outcome, TextOutcome::Ok);
            EXPECT_EQ(text.strings, c.strings);
            // The sizes must match before the loop, which indexes both vectors.
            ASSERT_EQ(text.adjustments.size(), c.adjustments.size());
            for (std::size_t i = 0; i < c.adjustments.size(); ++i)
                EXPECT_NEAR(text.adjustments[i], c.adjustments[i], 1e-12);
            EXPECT_EQ(text.fromHex, c.fromHex);
            EXPECT_EQ(text.preDecoded, c.preDecoded ? 1 : 0);
        } catch (const StringIterator::EndOfString&) {
            EXPECT_EQ(c.outcome, TextOutcome::EndOfString);
        } catch (const OrelText::InvalidTextObject& e) {
            EXPECT_EQ(c.outcome, TextOutcome::Invalid);
            EXPECT_STREQ(e.What(), "Invalid text object");
        }
    }
}

// One record reads operand after operand, keeping its buffers: each time it must hold just
// what a record made for that operand holds, whatever came before (longer or shorter arrays,
// hexadecimal strings, operands that failed half read).
TEST(OrelTextTest, RereadMatchesANewRecord)
{
    const std::string sources[] = {
        "[(first long string of the array) -120 (B) 50 <434445> (another long one, past any inline buffer) 7]",
        "(x)",
        "[(a) 100 (b)]",
        "<41 42>",
        "[(partly read) 5 (and",
        "[-250]",
        "[ ]",
        "/Name",
        "[(1) (2) (3) (4) (5) (6) (7) (8) (9) 10]",
        "(one\051 more)",
    };
    // Starts from a hexadecimal ActualText value, so the first Reread has to reset both fromHex
    // and preDecoded.
    OrelText reused("FEFF0041", nullptr, nullptr, true);
    for (const std::string& source : sources) {
        SCOPED_TRACE(source);
        bool fresh = false;
        // Declared outside the try so that it can still be compared after a successful read.
        OrelText expected;
        try {
            expected = OrelText(source, nullptr, nullptr, false);
            fresh = true;
        } catch (const OrelException&) {
        }
        bool reread = false;
        try {
            reused.Reread(source, nullptr, nullptr);
            reread = true;
        } catch (const OrelException&) {
        }
        // Both ways must fail on the same operands. After a failure the contents are not compared,
        // but the record goes on to the next source as it is, so leftovers of "[(partly read) 5
        // (and" would show up in "[-250]".
        ASSERT_EQ(reread, fresh);
        if (!fresh)
            continue;
        EXPECT_EQ(reused.strings, expected.strings);
        ASSERT_EQ(reused.adjustments.size(), expected.adjustments.size());
        // Comparing bits is stricter than comparing values: 0.0 and -0.0 are equal as doubles but
        // differ here.
        for (std::size_t i = 0; i < expected.adjustments.size(); ++i)
            EXPECT_EQ(std::bit_cast<uint64_t>(reused.adjustments[i]), std::bit_cast<uint64_t>(expected.adjustments[i]));
        EXPECT_EQ(reused.fromHex, expected.fromHex);
        EXPECT_EQ(reused.preDecoded, 0);
    }
}

TEST(OrelTextTest, ReadLiteralLeavesCursorAfterTheString)
{
    const std::string data = "(a(b))rest";
    StringIterator it(data.data(), data.size());
    std::string out;
    OrelText::ReadLiteral(it, out);
    EXPECT_EQ(out, "a(b)");
    // Six bytes are consumed, up to and including the outer ")". The inner pair is balanced, so it
    // belongs to the string and does not end it.
    EXPECT_EQ(it.Position(), 6);

    const std::string notLiteral = "<41>";
    StringIterator other(notLiteral.data(), notLiteral.size());
    // A wrong first byte is reported as an invalid object and not as the end of the data.
    EXPECT_THROW(OrelText::ReadLiteral(other, out), OrelText::InvalidTextObject);
}

} // namespace
