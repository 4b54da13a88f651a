// PostScript calculator functions: each operator's arithmetic and typing, the stack's rules for
// misuse, control flow, number reading, and the programs the compiler refuses.
#include "engine/page/tests/FunctionTestDoc.h"

#include "engine/page/content/StringIterator.h"

#include <clocale>
#include <cmath>

namespace {

using namespace function_test;

// A type 4 function of `inputs` inputs in [0 1] whose `outputs` outputs are clipped to ±1e10.
FunctionDoc Program(const std::string& code, int inputs = 1, int outputs = 1)
{
    // Every Range pair makes one output, so the caller's `outputs` decides how many values are
    // taken from the stack. The bounds let any 32-bit integer through unchanged, yet they are
    // finite, so an infinite or undefined result shows up as one of the two ends.
    std::string domain, range;
    for (int i = 0; i < inputs; ++i)
        domain += "0 1 ";
    for (int j = 0; j < outputs; ++j)
        range += "-10000000000.0 10000000000.0 ";
    return StreamDoc("/FunctionType 4 /Domain [" + domain + "] /Range [" + range + "]", code);
}

struct Case {
    std::string code;
    // The length sets the number of Domain pairs; Evaluate fills the rest of its eight-wide input
    // buffer with zeros.
    std::vector<double> in;
    std::vector<double> out;  // the bottom-most first; as many as the function's outputs
};

void ExpectCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Domain gets at least one pair even when `in` is empty; the missing input is then the 0
        // that Evaluate pads with.
        int inputs = std::max<int>(1, static_cast<int>(c.in.size()));
        std::unique_ptr<Function> function = Program(c.code, inputs, static_cast<int>(c.out.size())).Create(10);
        // A failed ASSERT returns from this helper, which is why it must return void. The
        // remaining cases of the table are then skipped.
        ASSERT_TRUE(function);
        std::vector<double> out = Evaluate(*function, c.in, static_cast<int>(c.out.size()));
        // The tolerance absorbs rounding in results such as 30 sin. Near 2^31 neighbouring doubles
        // lie more than 1e-7 apart, so there it amounts to exact equality.
        for (size_t j = 0; j < c.out.size(); ++j)
            EXPECT_NEAR(out[j], c.out[j], 1e-9) << "output " << j;
    }
}

// The inputs are already on the stack when a program starts, so a leading `pop` discards the input
// and leaves the literals alone. Without a pop the input takes part: 0.75 2 mul 1 sub gives 1.5 -
// 1 = 0.5.
TEST(PostScriptFunction, Arithmetic)
{
    // Angles are in degrees and atan answers from 0 up to 360, hence 270 for -1 0 rather than -90.
    // Shifting -16 right by 2 works on 4294967280, which gives 1073741820. Halves round away from
    // zero, so -2.5 becomes -3. idiv truncates toward zero (7 / -2 is -3) and mod takes the sign
    // of the dividend (-7 mod 2 is -1). On integers, and, or, xor and not work bit by bit: 0 not
    // is -1.
    ExpectCases({
        {"{ 2 copy add }", {1, 2}, {1, 2, 3}},
        {"{ pop 30 sin }", {0}, {0.5}},
        {"{ pop 60 cos }", {0}, {0.5}},
        {"{ pop 1 0 atan }", {0}, {90}},
        {"{ pop 0 1 atan }", {0}, {0}},
        {"{ pop -1 0 atan }", {0}, {270}},
        {"{ pop 1 -1 atan }", {0}, {135}},
        {"{ pop 0 0 atan }", {0}, {0}},
        {"{ pop 16 -2 bitshift }", {0}, {4}},
        {"{ pop 1 3 bitshift }", {0}, {8}},
        {"{ pop -16 -2 bitshift }", {0}, {1073741820}},  // shifted as unsigned
        {"{ pop 1 40 bitshift }", {0}, {0}},
        {"{ pop -2.5 round }", {0}, {-3}},
        {"{ pop 2.5 round }", {0}, {3}},
        {"{ pop -2.5 truncate }", {0}, {-2}},
        {"{ pop -2.5 floor }", {0}, {-3}},
        {"{ pop 2.1 ceiling }", {0}, {3}},
        {"{ pop -7 abs 2.5 neg }", {0}, {7, -2.5}},
        {"{ pop 7 -2 idiv -7 2 mod 7 2 div }", {0}, {-3, -1, 3.5}},
        {"{ pop 2 10 exp 100 log 1 ln 16 sqrt }", {0}, {1024, 2, 0, 4}},
        {"{ pop 3.7 cvi -3.7 cvi 2 cvr }", {0}, {3, -3, 2}},
        {"{ pop 5 3 and 5 3 or 5 3 xor 0 not }", {0}, {1, 7, 6, -1}},
        {"{ 2 mul 1 sub }", {0.75}, {0.5}},
    });
}

TEST(PostScriptFunction, IntegersWrapAndNothingTraps)
{
    // Sums and products keep their low 32 bits: 65536 * 65536 is 2^32, which leaves 0. -2147483648
    // has no positive counterpart, so neg and abs return it unchanged, and dividing it by -1 must
    // be handled apart because the native division can trap. An integer division by zero pushes 0.
    // In contrast to add, cvi saturates: 99999999999.0 becomes 2147483647.
    ExpectCases({
        {"{ pop 2147483647 1 add }", {0}, {-2147483648.0}},
        {"{ pop -2147483648 1 sub }", {0}, {2147483647}},
        {"{ pop 65536 65536 mul }", {0}, {0}},
        {"{ pop -2147483648 neg -2147483648 abs }", {0}, {-2147483648.0, -2147483648.0}},
        {"{ pop -2147483648 -1 idiv -2147483648 -1 mod }", {0}, {-2147483648.0, 0}},
        {"{ pop 5 0 idiv 5 0 mod }", {0}, {0, 0}},
        {"{ pop 99999999999.0 cvi }", {0}, {2147483647}},
        {"{ pop 1 0 div }", {0}, {1e10}},   // clipped to the range
        {"{ pop -1 sqrt }", {0}, {-1e10}},  // not a number: the range minimum
    });
}

TEST(PostScriptFunction, StackMisuseIsAbsorbed)
{
    // After the pop the stack is empty, so 0 to 99 fill its 100 places and the pushes of 100 to
    // 119 are dropped. The top is therefore 99; a stack that overwrote its last place would give
    // 119.
    std::string many = "{ pop";
    for (int i = 0; i < 120; ++i)
        many += " " + std::to_string(i);
    many += " }";
    // A positive roll moves entries toward the top: 1 2 3 rolled by 1 is 3 1 2. The amount is
    // reduced by the count, so 4 on three entries acts as 1 and -3 as 0. A roll, copy or index
    // that reaches past the stack loses its own operands and changes nothing else. An operand of
    // the wrong type counts as 0 and stays where it is: true 1 add gives 0 + 1.
    ExpectCases({
        {"{ 0 0 roll }", {0.25, 0.5}, {0.25, 0.5}},
        {"{ pop pop 1 2 3 3 1 roll }", {0, 0}, {3, 1, 2}},
        {"{ pop pop 1 2 3 3 -1 roll }", {0, 0}, {2, 3, 1}},
        {"{ pop pop 1 2 3 3 4 roll }", {0, 0}, {3, 1, 2}},
        {"{ pop pop 1 2 3 3 -3 roll }", {0, 0}, {1, 2, 3}},
        {"{ pop 1 2 9 1 roll }", {0}, {1, 2}},
        {"{ pop 1 2 exch }", {0}, {2, 1}},
        {"{ pop 1 2 5 copy }", {0}, {1, 2}},
        {"{ pop 1 2 -1 copy }", {0}, {1, 2}},
        {"{ pop 1 2 0 copy }", {0}, {1, 2}},
        {"{ pop 1 2 3 2 index }", {0}, {1, 2, 3, 1}},
        {"{ pop 1 7 index -1 index }", {0}, {1}},
        {"{ pop pop pop pop 5 }", {0}, {5}},
        {"{ pop true 1 add }", {0}, {1}},          // the boolean stays below
        {"{ pop 1.5 2 idiv }", {0}, {0}},          // a real is not popped as an integer
        {"{ dup }", {0.5}, {0.5, 0.5}},
        {many, {0}, {99}},                         // pushes onto a full stack are dropped
        {"{ pop 1 2 eq }", {0}, {0}},              // a boolean is not a number: 0
    });
}

TEST(PostScriptFunction, ComparisonsAndControlFlow)
{
    // A comparison consumes its operands, which is why a program that needs the input again starts
    // with dup. In the nested program 0.6 fails the test against 0.5, enters the second block and
    // passes the one against 0.75, giving 3. An integer and a real of equal value compare equal.
    // Reading stops at the brace that closes the program, so the unmatched parenthesis after it
    // causes no error.
    ExpectCases({
        {"{ 0.5 gt { 1 } { 2 } ifelse }", {0.7}, {1}},
        {"{ 0.5 gt { 1 } { 2 } ifelse }", {0.3}, {2}},
        {"{ dup 0.5 lt { pop 0 } if }", {0.3}, {0}},
        {"{ dup 0.5 lt { pop 0 } if }", {0.7}, {0.7}},
        {"{ pop 1 1.0 eq { 5 } { 6 } ifelse }", {0}, {5}},
        {"{ pop 1 2 ne 3 3 ge and 2 3 le and 2 3 lt and { 5 } { 6 } ifelse }", {0}, {5}},
        {"{ pop true false and { 1 } { 0 } ifelse }", {0}, {0}},
        {"{ pop true false xor true not or { 1 } { 0 } ifelse }", {0}, {1}},
        {"{ pop true true eq false true ne and { 1 } { 0 } ifelse }", {0}, {1}},
        {"{ dup 0.5 lt { 0.25 lt { 1 } { 2 } ifelse } { 0.75 lt { 3 } { 4 } ifelse } ifelse }", {0.1}, {1}},
        {"{ dup 0.5 lt { 0.25 lt { 1 } { 2 } ifelse } { 0.75 lt { 3 } { 4 } ifelse } ifelse }", {0.6}, {3}},
        {"{ dup 0.5 lt { 0.25 lt { 1 } { 2 } ifelse } { 0.75 lt { 3 } { 4 } ifelse } ifelse }", {0.9}, {4}},
        {"{ pop 1 { 2 } if 3 }", {0}, {3}},        // no boolean: false
        {"{ pop 7 } trailing text is ignored (", {0}, {7}},
    });
}

TEST(PostScriptFunction, NumbersAreReadAsTheyStart)
{
    // A number ends where its text stops making sense and the rest of the token is swallowed: 1-2
    // pushes 1, not 1 and then -2. A lone point or sign yields 0. Integer literals that are too
    // large saturate rather than wrap. Braces need no white space around them.
    ExpectCases({
        {"{ pop 1.5.5 }", {0}, {1.5}},
        {"{ pop -.5 }", {0}, {-0.5}},
        {"{ pop . - }", {0}, {0, 0}},
        {"{ pop 1-2 }", {0}, {1}},
        {"{ pop 99999999999 }", {0}, {2147483647}},
        {"{ pop 0.25 0.75 add }", {0}, {1}},
        {"{pop 3 4 add}", {0}, {7}},
    });
}

TEST(PostScriptFunction, NumbersIgnoreTheProcessLocale)
{
    // Passing a null locale only queries the current one. The name is copied because a later
    // setlocale call may overwrite the returned string.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = previous ? previous : "C";
    // A failed setlocale leaves the locale as it was, so skipping here has nothing to restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma";
    // The program is compiled while the decimal comma is in force. A conversion that followed the
    // locale would stop at the point and read 0.25 as 0.
    std::unique_ptr<Function> function = Program("{ pop 0.25 }").Create(10);
    // Restored ahead of the assertions, since a failed ASSERT_TRUE returns at once and would leave
    // the comma in force for later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_TRUE(function);
    EXPECT_DOUBLE_EQ(Evaluate(*function, {0}, 1)[0], 0.25);
}

TEST(PostScriptFunction, OutputsAreClippedToRange)
{
    std::unique_ptr<Function> function =
        StreamDoc("/FunctionType 4 /Domain [0 1] /Range [0 1 -1 0]", "{ 5 exch neg }").Create(10);
    ASSERT_TRUE(function);
    // With 0.5 the stack goes from 0.5 5 through 5 0.5 to 5 -0.5. The first Range pair clips 5 to
    // 1 and the second lets -0.5 through.
    EXPECT_EQ(Evaluate(*function, {0.5}, 2), (std::vector<double>{1, -0.5}));
    // Inputs are not clipped to the domain.
    EXPECT_EQ(Evaluate(*function, {3}, 2), (std::vector<double>{1, -1}));
}

TEST(PostScriptFunction, MalformedProgramsAreRefused)
{
    // One hundred blocks inside the outermost braces, one more than NestingUpToTheLimitRuns
    // accepts. The braces balance, so depth is the sole reason for refusal.
    std::string deep = "{ pop";
    for (int i = 0; i < 100; ++i)
        deep += " true {";
    deep += " 1";
    for (int i = 0; i < 100; ++i)
        deep += " } if";
    deep += " }";
    // 2^20 number pushes in well-formed code, so the length alone is at fault.
    std::string longCode = "{";
    for (int i = 0; i < (1 << 20); ++i)
        longCode += " 1";
    longCode += " }";
    // Hides the namespace's Case inside this test: these programs are not evaluated, so a message
    // takes the place of inputs and outputs.
    struct Case {
        const char* name;
        std::string code;
        std::string message;
    };
    // After a block the compiler accepts one further block and then needs if or ifelse, so a third
    // block and a plain number draw the same message. Running out of text once the opening brace
    // has been read is reported as an unexpected end, at whatever depth.
    const Case cases[] = {
        {"no opening brace", "1 2 add }", "Expected '{' at start of PostScript function"},
        {"no closing brace", "{ 1 2", "Unexpected end of PostScript function stream"},
        {"white space at the end", "{ 1 2 \n ", "Unexpected end of PostScript function stream"},
        {"end after a block", "{ { 1 }", "Unexpected end of PostScript function stream"},
        {"end after two blocks", "{ { 1 } { 2 } ", "Unexpected end of PostScript function stream"},
        {"unknown operator", "{ 1 2 fred }", "Unknown operator 'fred' in PostScript function"},
        {"other byte", "{ (x) }", "Unknown operator '(x' in PostScript function"},
        {"block without operator", "{ { 1 } 2 }", "Expected if/ifelse operator in PostScript function"},
        {"three blocks", "{ true { 1 } { 2 } { 3 } ifelse }", "Expected if/ifelse operator in PostScript function"},
        {"if with two blocks", "{ true { 1 } { 2 } if }", "Got 'if' operator with two blocks in PostScript function"},
        {"ifelse with one block", "{ true { 1 } ifelse }", "Got 'ifelse' operator with one blocks in PostScript function"},
        {"internal operator names", "{ return }", "Unknown operator 'return' in PostScript function"},
        {"blocks nested too deeply", deep, "PostScript function nests blocks too deeply"},
        {"code too long", longCode, "PostScript function is too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // BuildError catches InvalidFunction alone; an exception of an unrelated type would escape
        // and fail the test.
        EXPECT_EQ(BuildError(Program(c.code)), "Invalid Function: " + c.message);
    }
    EXPECT_EQ(BuildError(DictDoc("<< /FunctionType 4 /Domain [0 1] /Range [0 1] >>")),
              "Invalid Function: Type 4 function isn't a stream");
    // Range is mandatory here because the number of outputs is taken from it.
    EXPECT_EQ(BuildError(StreamDoc("/FunctionType 4 /Domain [0 1]", "{ }")), "Invalid Function: Type 4 function is missing range");
}

TEST(PostScriptFunction, NestingUpToTheLimitRuns)
{
    // Together with the outermost braces this is 100 levels. Every `true` is consumed by its own
    // `if`, so the innermost 1 is what remains.
    std::string code = "{ pop";
    for (int i = 0; i < 99; ++i)
        code += " true {";
    code += " 1";
    for (int i = 0; i < 99; ++i)
        code += " } if";
    code += " }";
    ExpectCases({{code, {0}, {1}}});
}

TEST(PostScriptFunction, EmptyStreamPassesTheEndOfString)
{
    // Without an opening brace to find, the search runs off the text and the iterator's own
    // exception comes out, so code that builds functions can meet this type besides
    // InvalidFunction.
    for (const char* code : {"", " \n\t "}) {
        SCOPED_TRACE(std::string("\"") + code + "\"");
        EXPECT_THROW(Program(code).Create(10), StringIterator::EndOfString);
    }
}

TEST(PostScriptFunction, CodeLayoutOfIfElse)
{
    std::unique_ptr<Function> function = Program("{ 0.5 gt { 1 } { 2 } ifelse }").Create(10);
    ASSERT_TRUE(function);
    // Clone hands over a raw pointer that the caller owns. The original is destroyed before the
    // copy runs, so the copy must not depend on the original's compiled code.
    std::unique_ptr<Function> copy(function->Clone());
    function.reset();
    // 0.9 takes the first block and 0.1 the second, so both paths through the copied code are run.
    EXPECT_EQ(Evaluate(*copy, {0.9}, 1)[0], 1);
    EXPECT_EQ(Evaluate(*copy, {0.1}, 1)[0], 2);
}

} // namespace
