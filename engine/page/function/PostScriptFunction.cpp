/*
 * Compiles the text of a calculator program into a flat array of entries and interprets that array
 * for each evaluation. The constructor checks the dictionary and stream, then ParseCode pulls
 * tokens from the cursor and writes entries through Put, with forward jump targets for conditional
 * blocks. Transform pushes the inputs on a local stack, lets Execute walk the entries from index
 * 0, with Run doing the plain operators, and pops the outputs. The compiled code is not changed
 * after construction, so evaluations share nothing but read-only data.
 */
#include "engine/page/function/PostScriptFunction.h"
#include "engine/page/limits/PageLimits.h"

#include "engine/page/content/StringIterator.h"
#include "engine/page/function/PostScriptStack.h"
#include "platform/lex/PdfChars.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace {

// Sorted by byte comparison; the index is the operator number.
constexpr std::string_view kOperators[] = {
    "abs", "add", "and", "atan", "bitshift", "ceiling", "copy", "cos", "cvi", "cvr",
    "div", "dup", "eq", "exch", "exp", "false", "floor", "ge", "gt", "idiv",
    "index", "le", "ln", "log", "lt", "mod", "mul", "ne", "neg", "not",
    "or", "pop", "roll", "round", "sin", "sqrt", "sub", "true", "truncate", "xor",
};

// Keep these in the same order as kOperators: ParseCode stores an index into that table and Run
// switches on these values. A new operator goes into both at its sorted place, and kOpIf,
// kOpIfElse and kOpReturn must stay above the last number here.
enum Operator {
    kAbs, kAdd, kAnd, kAtan, kBitshift, kCeiling, kCopy, kCos, kCvi, kCvr,
    kDiv, kDup, kEq, kExch, kExp, kFalse, kFloor, kGe, kGt, kIdiv,
    kIndex, kLe, kLn, kLog, kLt, kMod, kMul, kNe, kNeg, kNot,
    kOr, kPop, kRoll, kRound, kSin, kSqrt, kSub, kTrue, kTruncate, kXor,
};

// Multiplying by this turns radians into degrees and dividing turns degrees into radians, so 90 /
// kDegrees is about 1.5708.
constexpr double kDegrees = 180.0 / 3.14159265358979323846;

// The C library's white space, without asking the locale.
bool IsSpace(char c) { return tide::lex::IsObjectWhiteSpace(static_cast<unsigned char>(c)); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlnum(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// ReadToken uses this for later characters of a number too, so "1-2" is one token, while "1e5"
// splits into "1" and "e5", which is then refused as an unknown operator.
bool StartsNumber(char c) { return IsDigit(c) || c == '.' || c == '-'; }

// 32-bit two's complement arithmetic, without signed overflow.
int Wrap(uint32_t value) { return static_cast<int>(value); }
int WrapAdd(int a, int b) { return Wrap(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int WrapSub(int a, int b) { return Wrap(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
// The product is formed in 64 bits, where two ints cannot overflow, and then cut to its low 32
// bits: 65536 times 65536 gives 0.
int WrapMul(int a, int b) { return Wrap(static_cast<uint32_t>(static_cast<int64_t>(a) * b)); }

// The longest number at the start of `token`, as atoi and atof read it but in every locale.
int ParseInt(std::string_view token)
{
    // Parsing into a wider type lets "3000000000" arrive whole, to be clamped to INT_MAX below.
    // Where even that type overflows, from_chars leaves the value alone, so the sign is taken from
    // the first character. A lone "-" gives 0, and "1-2" gives 1.
    long long value = 0;
    auto result = std::from_chars(token.data(), token.data() + token.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        return token[0] == '-' ? INT_MIN : INT_MAX;
    if (result.ec != std::errc())
        return 0;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Parsing stops at the first character that does not fit, so "1.5.2" reads as 1.5 and a lone "."
// as 0.
double ParseReal(std::string_view token)
{
    double value = 0;
    auto result = std::from_chars(token.data(), token.data() + token.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        return token[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    return result.ec == std::errc() ? value : 0.0;
}

// Casting NaN or an out-of-range double to int is undefined behaviour, so those cases are settled
// before the cast. Values in range lose their fraction towards zero: -2.7 becomes -2.
int Truncate(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT_MAX;
    if (value <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(value);
}

// Pops two numbers and pushes a real result.
template <class F>
void RealBinary(PostScriptStack& stack, F f)
{
    // The second operand is on top and comes off first: "7 2 div" pops b = 2, then a = 7, and
    // pushes 3.5.
    double b = stack.PopNumber();
    double a = stack.PopNumber();
    stack.PushReal(f(a, b));
}

// The result is real even for an integer operand, so "4 sqrt" leaves 2.0, not the integer 2.
template <class F>
void RealUnary(PostScriptStack& stack, F f)
{
    stack.PushReal(f(stack.PopNumber()));
}

// Comparisons: two integers as integers, otherwise two numbers as doubles.
template <class F>
void Compare(PostScriptStack& stack, F f)
{
    // A double holds every 32-bit integer exactly, so the conversion cannot change the outcome and
    // one functor serves both branches.
    if (stack.TopTwoInts()) {
        int b = stack.PopInt();
        int a = stack.PopInt();
        stack.PushBool(f(static_cast<double>(a), static_cast<double>(b)));
    } else {
        double b = stack.PopNumber();
        double a = stack.PopNumber();
        stack.PushBool(f(a, b));
    }
}

bool Equal(PostScriptStack& stack)
{
    // Integers are tried first, then any mix of integer and real, so 1 and 1.0 compare equal. What
    // remains is compared as booleans.
    if (stack.TopTwoInts()) {
        int b = stack.PopInt();
        return stack.PopInt() == b;
    }
    if (stack.TopTwoNumbers()) {
        double b = stack.PopNumber();
        return stack.PopNumber() == b;
    }
    bool b = stack.PopBool();
    return stack.PopBool() == b;
}

// Integer bitwise on two integers, logical otherwise.
template <class Bits, class Logic>
void Bitwise(PostScriptStack& stack, Bits bits, Logic logic)
{
    // Two integers work bit by bit, so "6 3 and" gives 2, while two booleans give a boolean.
    if (stack.TopTwoInts()) {
        int b = stack.PopInt();
        int a = stack.PopInt();
        stack.PushInt(bits(a, b));
    } else {
        bool b = stack.PopBool();
        bool a = stack.PopBool();
        stack.PushBool(logic(a, b));
    }
}

// Executes one named operator on the stack. Operands are popped in reverse order of pushing, and
// where integers and reals are treated differently the kind is tested before anything is popped.
// The three control numbers are handled by Execute and do not reach this switch.
void Run(PostScriptStack& stack, int op)
{
    switch (op) {
    case kAbs:
        if (stack.TopIsInt()) {
            int a = stack.PopInt();
            // Negating through WrapSub avoids signed overflow: the smallest integer comes back
            // unchanged.
            stack.PushInt(a < 0 ? WrapSub(0, a) : a);
        } else {
            RealUnary(stack, [](double a) { return std::fabs(a); });
        }
        break;
    case kAdd:
    case kSub:
    case kMul:
        // Two integers stay integers and wrap, so 2147483647 plus 1 gives -2147483648. One real
        // operand moves the whole operation to doubles.
        if (stack.TopTwoInts()) {
            int b = stack.PopInt();
            int a = stack.PopInt();
            stack.PushInt(op == kAdd ? WrapAdd(a, b) : op == kSub ? WrapSub(a, b) : WrapMul(a, b));
        } else {
            double b = stack.PopNumber();
            double a = stack.PopNumber();
            stack.PushReal(op == kAdd ? a + b : op == kSub ? a - b : a * b);
        }
        break;
    case kAnd:
        Bitwise(stack, [](int a, int b) { return a & b; }, [](bool a, bool b) { return a && b; });
        break;
    case kOr:
        Bitwise(stack, [](int a, int b) { return a | b; }, [](bool a, bool b) { return a || b; });
        break;
    case kXor:
        Bitwise(stack, [](int a, int b) { return a ^ b; }, [](bool a, bool b) { return a != b; });
        break;
    case kAtan:
        // atan2 yields -180 to 180 degrees, and negative angles are moved up a full turn: -1 over
        // 0 gives -90, hence 270. A tiny negative angle plus 360 can round to exactly 360, which
        // the last line brings back to 0.
        RealBinary(stack, [](double numerator, double denominator) {
            double angle = std::atan2(numerator, denominator) * kDegrees;
            if (angle < 0)
                angle += 360;
            return angle >= 360 ? angle - 360 : angle;
        });
        break;
    case kBitshift: {
        int shift = stack.PopInt();
        // Unsigned shifting fills with zeros instead of copying the sign: -1 shifted by -28 gives
        // 15.
        uint32_t value = static_cast<uint32_t>(stack.PopInt());
        // C++ leaves shifts by 32 or more undefined for this type, so they are answered with 0
        // here. The test also keeps the negation of shift below from overflowing.
        if (shift >= 32 || shift <= -32)
            value = 0;
        else if (shift > 0)
            value <<= shift;
        else if (shift < 0)
            value >>= -shift;
        stack.PushInt(Wrap(value));
        break;
    }
    case kCeiling:
        if (!stack.TopIsInt())
            RealUnary(stack, [](double a) { return std::ceil(a); });
        break;
    case kFloor:
        if (!stack.TopIsInt())
            RealUnary(stack, [](double a) { return std::floor(a); });
        break;
    case kRound:
        // Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3. Integers are left as they
        // are.
        if (!stack.TopIsInt())
            RealUnary(stack, [](double a) { return a >= 0 ? std::floor(a + 0.5) : std::ceil(a - 0.5); });
        break;
    case kTruncate:
        if (!stack.TopIsInt())
            RealUnary(stack, [](double a) { return a >= 0 ? std::floor(a) : std::ceil(a); });
        break;
    case kCopy:
        // The count is popped before Copy runs, so it is not among the copied entries: "1 2 2
        // copy" leaves 1 2 1 2.
        stack.Copy(stack.PopInt());
        break;
    case kDup:
        stack.Copy(1);
        break;
    case kIndex:
        stack.Index(stack.PopInt());
        break;
    case kRoll: {
        // The shift lies above the count, so it is popped first. "1 2 3 3 1 roll" takes shift 1
        // and count 3 and leaves 3 1 2.
        int shift = stack.PopInt();
        int count = stack.PopInt();
        stack.Roll(count, shift);
        break;
    }
    case kExch:
        stack.Roll(2, 1);
        break;
    case kPop:
        stack.Pop();
        break;
    case kCos:
        // The operand is in degrees, while std::cos expects radians.
        RealUnary(stack, [](double a) { return std::cos(a / kDegrees); });
        break;
    case kSin:
        RealUnary(stack, [](double a) { return std::sin(a / kDegrees); });
        break;
    case kCvi:
        if (!stack.TopIsInt())
            stack.PushInt(Truncate(stack.PopNumber()));
        break;
    case kCvr:
        // An integer is replaced by the equal real. A boolean or an empty stack also passes this
        // test, and then PopNumber takes nothing and 0.0 is pushed.
        if (stack.KindAt(0) != PostScriptStack::kReal)
            stack.PushReal(stack.PopNumber());
        break;
    case kDiv:
        RealBinary(stack, [](double a, double b) { return a / b; });
        break;
    case kExp:
        RealBinary(stack, [](double a, double b) { return std::pow(a, b); });
        break;
    case kLn:
        RealUnary(stack, [](double a) { return std::log(a); });
        break;
    case kLog:
        RealUnary(stack, [](double a) { return std::log10(a); });
        break;
    case kSqrt:
        RealUnary(stack, [](double a) { return std::sqrt(a); });
        break;
    case kIdiv:
    case kMod: {
        // C++ division truncates towards zero and the remainder follows the dividend: -7 and 2
        // give -3 for idiv and -1 for mod.
        int b = stack.PopInt();
        int a = stack.PopInt();
        // Division by zero gives 0; the smallest integer divided by -1 wraps to itself.
        int result = 0;
        if (b == -1)
            result = op == kIdiv ? WrapSub(0, a) : 0;
        else if (b != 0)
            result = op == kIdiv ? a / b : a % b;
        stack.PushInt(result);
        break;
    }
    case kEq:
        stack.PushBool(Equal(stack));
        break;
    case kNe:
        stack.PushBool(!Equal(stack));
        break;
    case kGe:
        Compare(stack, [](double a, double b) { return a >= b; });
        break;
    case kGt:
        Compare(stack, [](double a, double b) { return a > b; });
        break;
    case kLe:
        Compare(stack, [](double a, double b) { return a <= b; });
        break;
    case kLt:
        Compare(stack, [](double a, double b) { return a < b; });
        break;
    case kNeg:
        if (stack.TopIsInt())
            stack.PushInt(WrapSub(0, stack.PopInt()));
        else
            RealUnary(stack, [](double a) { return -a; });
        break;
    case kNot:
        // An integer has all its bits flipped, so 5 becomes -6, and a boolean is negated.
        if (stack.TopIsInt())
            stack.PushInt(~stack.PopInt());
        else
            stack.PushBool(!stack.PopBool());
        break;
    case kFalse:
        stack.PushBool(false);
        break;
    case kTrue:
        stack.PushBool(true);
        break;
    default:
        break;
    }
}

} // namespace

PostScriptFunction::PostScriptFunction(CosObjRef functionObject, CosObjRef dict)
{
    Init(dict);
    // A range is required because Transform clips every output to range_.
    if (!hasRange_)
        Fail("Type 4 function is missing range");
    if (CosGetType(functionObject) != kCosTypeStream)
        Fail("Type 4 function isn't a stream");
    int length = 0;
    const char* data = CosGetStreamData(functionObject, &length);
    // Null data becomes an empty span, so the first ReadToken throws EndOfString instead of
    // reading through the pointer.
    StringIterator cursor(data, data ? data + length : data);
    if (ReadToken(cursor) != "{")
        Fail("Expected '{' at start of PostScript function");
    int position = 0;
    ParseCode(cursor, position, 1);
    // Put grows the array ahead of need. Trimming it to the entries written matters because
    // Execute takes code_.size() as the end of the program.
    code_.resize(static_cast<size_t>(position));
    ok_ = true;
}

bool PostScriptFunction::SkipSpace(StringIterator& cursor)
{
    while (!cursor.AtEnd() && IsSpace(static_cast<char>(cursor.Peek())))
        cursor.Advance();
    return !cursor.AtEnd();
}

// The first character is consumed whatever it is, so parsing moves forward on each call and a
// token is never empty. Braces stand alone, which lets "2{add}" split into "2", "{", "add" and "}"
// without spaces.
std::string PostScriptFunction::ReadToken(StringIterator& cursor)
{
    // Inside a block the caller reports the end first; only the opening token gets here.
    if (!SkipSpace(cursor))
        throw StringIterator::EndOfString();
    const char* start = cursor.cur;
    char first = static_cast<char>(cursor.Peek());
    cursor.Advance();
    if (first != '{' && first != '}') {
        bool number = StartsNumber(first);
        while (!cursor.AtEnd()) {
            char c = static_cast<char>(cursor.Peek());
            if (number ? !StartsNumber(c) : !IsAlnum(c))
                break;
            cursor.Advance();
        }
    }
    return std::string(start, cursor.cur);
}

// Running out of data here means an unclosed block or a missing if/ifelse, reported as an invalid
// function rather than as the EndOfString that ReadToken would throw.
std::string PostScriptFunction::ReadBlockToken(StringIterator& cursor)
{
    if (!SkipSpace(cursor))
        Fail("Unexpected end of PostScript function stream");
    return ReadToken(cursor);
}

// Writes at a given index instead of appending, so ParseCode can go back and fill in a header once
// its blocks are compiled.
void PostScriptFunction::Put(int index, int kind, int integer, double real)
{
    // Checked before any resize, so the limit caps memory as well as program length.
    if (index >= PageLimitsInForce().maxPostScriptCode)
        Fail("PostScript function is too long");
    // The first write makes room for 64 entries, and index 64 then doubles that to 128.
    if (static_cast<size_t>(index) >= code_.size())
        code_.resize(std::max(code_.size() * 2, static_cast<size_t>(index) + 64));
    code_[index].kind = kind;
    code_[index].integer = integer;
    code_[index].real = real;
}

// position is shared through the recursion and names the next free entry. "{ dup 0 lt { neg } if
// }" compiles to dup, 0 and lt at 0 to 2, a header at 3 to 5, neg at 6 and its return at 7, then
// the outer return at 8. Entry 5 holds 8, the place to go on.
void PostScriptFunction::ParseCode(StringIterator& cursor, int& position, int depth)
{
    // This limits the recursion of Execute as well, since it calls itself once per nested block.
    if (depth > PageLimitsInForce().maxPostScriptDepth)
        Fail("PostScript function nests blocks too deeply");
    for (;;) {
        std::string token = ReadBlockToken(cursor);
        if (StartsNumber(token[0])) {
            if (token.find('.') != std::string::npos)
                Put(position++, PostScriptCodeEntry::kReal, 0, ParseReal(token));
            else
                Put(position++, PostScriptCodeEntry::kInteger, ParseInt(token));
        } else if (token == "}") {
            // The return entry stops Execute at the end of a block, which would otherwise run on
            // into the else block or the code that follows.
            Put(position++, PostScriptCodeEntry::kOperator, kOpReturn);
            return;
        } else if (token == "{") {
            int start = position;
            // Writing the last of the three header entries first applies the length check and
            // makes room for all of them. Which operator belongs at start is unknown until the
            // blocks have been read.
            Put(start + 2, PostScriptCodeEntry::kBlock, 0);  // room for the if/ifelse header
            position += 3;
            ParseCode(cursor, position, depth + 1);
            // Stays -1 when there is no second block, which is how the checks below tell "if" from
            // "ifelse".
            int elsePosition = -1;
            token = ReadBlockToken(cursor);
            if (token == "{") {
                elsePosition = position;
                ParseCode(cursor, position, depth + 1);
                token = ReadBlockToken(cursor);
            }
            if (token == "if") {
                if (elsePosition >= 0)
                    Fail("Got 'if' operator with two blocks in PostScript function");
                Put(start, PostScriptCodeEntry::kOperator, kOpIf);
                // By now position is just past the last block, the point where execution resumes
                // whether or not a block ran.
                Put(start + 2, PostScriptCodeEntry::kBlock, position);
            } else if (token == "ifelse") {
                if (elsePosition < 0)
                    Fail("Got 'ifelse' operator with one blocks in PostScript function");
                Put(start, PostScriptCodeEntry::kOperator, kOpIfElse);
                Put(start + 1, PostScriptCodeEntry::kBlock, elsePosition);
                Put(start + 2, PostScriptCodeEntry::kBlock, position);
            } else {
                Fail("Expected if/ifelse operator in PostScript function");
            }
        } else {
            // The binary search depends on kOperators being sorted, and it may land on a
            // neighbour, hence the equality test. "if" and "ifelse" are not in the table, so one
            // without a block before it is refused here.
            auto found = std::lower_bound(std::begin(kOperators), std::end(kOperators), token);
            if (found == std::end(kOperators) || *found != token)
                Fail("Unknown operator '" + token + "' in PostScript function");
            Put(position++, PostScriptCodeEntry::kOperator, static_cast<int>(found - std::begin(kOperators)));
        }
    }
}

Function* PostScriptFunction::Clone() const { return new PostScriptFunction(*this); }

void PostScriptFunction::Transform(const double* in, double* out) const
{
    PostScriptStack stack;
    // The last input ends up on top of the stack.
    for (int i = 0; i < inputs_; ++i)
        stack.PushReal(in[i]);
    Execute(stack, 0);
    // The last output is on top, so outputs are filled backwards. Surplus entries below are
    // ignored, and a missing or boolean result is read as 0.0 before clipping.
    for (int j = outputs_ - 1; j >= 0; --j)
        out[j] = Clip(stack.PopNumber(), range_[j][0], range_[j][1]);
}

// Runs entries from index until a return entry or the end of the code. Blocks run by recursion,
// and the jump targets ParseCode writes lie further on, so there are no loops and the work is
// bounded by the code length.
void PostScriptFunction::Execute(PostScriptStack& stack, int index) const
{
    int size = static_cast<int>(code_.size());
    while (index >= 0 && index < size) {
        const PostScriptCodeEntry& entry = code_[index];
        switch (entry.kind) {
        case PostScriptCodeEntry::kInteger:
            stack.PushInt(entry.integer);
            ++index;
            break;
        case PostScriptCodeEntry::kReal:
            stack.PushReal(entry.real);
            ++index;
            break;
        case PostScriptCodeEntry::kOperator:
            if (entry.integer == kOpReturn)
                return;
            if (entry.integer == kOpIf || entry.integer == kOpIfElse) {
                // The compiler always writes the two header entries after the operator.
                if (index + 2 >= size)
                    return;
                // Anything but a boolean on top counts as false and stays on the stack.
                bool condition = stack.PopBool();
                if (condition)
                    Execute(stack, index + 3);
                else if (entry.integer == kOpIfElse)
                    Execute(stack, code_[index + 1].integer);
                // The nested call returned at the end of its block, so this jump is what carries
                // control past both blocks.
                index = code_[index + 2].integer;
            } else {
                Run(stack, entry.integer);
                ++index;
            }
            break;
        default:
            ++index;
            break;
        }
    }
}
