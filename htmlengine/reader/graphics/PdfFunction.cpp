/*
 * Builds PDF functions from their dictionaries and evaluates them. CFunctionCache::LoadFunction
 * resolves an object, picks the subclass from its FunctionType, decodes the stream for types 0 and
 * 4, and files the function once its Parse has succeeded. CFunctionCache::Evaluate finds it again
 * by key and copies its results out. A stitching function owns a cache of its own, so loading and
 * evaluating both recurse, with one CFunctionBudget shared by the whole tree while it is built.
 * Evaluate relies on the counts and tables that Parse settled, so it needs a Parse that returned
 * true. Results and the calculator's stack are members, so evaluations of one function must not
 * overlap.
 */
#include "htmlengine/reader/graphics/PdfFunction.h"

#include "htmlengine/reader/objects/ByteSource.h"
#include "htmlengine/reader/objects/PdfErrors.h"
#include "htmlengine/reader/objects/PdfLexer.h"
#include "htmlengine/reader/objects/XrefContext.h"
#include "htmlengine/reader/streams/StreamPipeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace glean {

namespace {

// Reads one number per child element. A null pointer or an object without children gives an empty
// vector, which callers notice by its size.
std::vector<double> Numbers(const CPdfObject* array)
{
    std::vector<double> out;
    for (const CPdfObject* e = array ? array->child : nullptr; e; e = e->next) out.push_back(PdfAtof(e->Text()));
    return out;
}

double Clip(double v, double low, double high)
{
    // NaN fails both comparisons below and would come through unchanged. Turning it into the lower
    // bound keeps it out of the table index computed from a clipped value.
    if (std::isnan(v)) return low;
    return v < low ? low : (v > high ? high : v);
}

// Truncation toward zero that stays defined for values outside the int range and NaN.
int64_t ToInteger(double v)
{
    if (std::isnan(v)) return 0;
    // The limit lies just under 2^63, about 9.223e18. Converting a double outside the int64_t
    // range is undefined, so the ends are answered before the cast.
    if (v >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (v <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

double Input(const double* inputs, int32_t count, int32_t i) { return i < count ? inputs[i] : 0.0; }

} // namespace

// The base class stands for a function without outputs: 0 is a success with nothing in `results`,
// unlike the -1 of a failed evaluation.
int32_t CPdfFunction::Evaluate(const double*, int32_t) { return 0; }

bool CPdfFunction::Parse(const CPdfDictEntry*, const uint8_t*, int32_t) { return true; }

// Subclasses offer their keys here and treat true as handled. The counts come from whole pairs, so
// an odd trailing number adds nothing: five Domain numbers make two inputs.
bool CPdfFunction::ParseCommon(const std::string& key, const CPdfObject* value)
{
    if (key == "Domain") {
        domain = Numbers(value);
        inputCount = static_cast<int32_t>(domain.size() / 2);
        return true;
    }
    if (key == "Range") {
        range = Numbers(value);
        outputCount = static_cast<int32_t>(range.size() / 2);
        return true;
    }
    return false;
}

// --- sampled ---

bool CSampledFunction::Parse(const CPdfDictEntry* entries, const uint8_t* bytes, int32_t count)
{
    // The defaults for Encode and Decode depend on Size and Range, which may come later in the
    // dictionary. The flags put off that choice until every entry has been read.
    bool hasEncode = false, hasDecode = false;
    for (const CPdfDictEntry* e = entries; e; e = e->next) {
        if (!e->key || !e->value) continue;
        std::string key = e->key->text;
        if (ParseCommon(key, e->value)) continue;
        if (key == "Size") {
            for (const CPdfObject* s = e->value->child; s; s = s->next) {
                int32_t v = PdfAtoi(s->Text());
                size.push_back(v);
                // A non-positive size or a table beyond any limit builds nothing.
                if (v <= 0 || sampleCount > (int64_t(1) << 40) / v) return false;
                // The division test above has already shown that the product stays within 2^40, so
                // this multiplication cannot overflow.
                sampleCount *= v;
            }
        } else if (key == "BitsPerSample") {
            bitsPerSample = PdfAtoi(e->value->Text());
        } else if (key == "Encode") {
            encode = Numbers(e->value);
            hasEncode = true;
        } else if (key == "Decode") {
            decode = Numbers(e->value);
            hasDecode = true;
        }
    }
    if (!hasEncode)
        for (int32_t s : size) {
            // The default maps each input onto its whole sample axis: Size [4 3] gives Encode [0 3
            // 0 2].
            encode.push_back(0);
            encode.push_back(s - 1);
        }
    // Without Decode the samples spread over Range, which has the same layout of one low and high
    // pair per output.
    if (!hasDecode) decode = range;
    // Null means that no stream data could be had. A stream that decoded to nothing arrives as a
    // non-null pointer with a count of 0 and goes on to a table of zeros.
    if (!bytes) return false;
    switch (bitsPerSample) {
    case 1: case 2: case 4: case 8: case 12: case 16: case 24: case 32: break;
    default: return false;
    }
    // Every input needs a size and an encode pair, every output a decode pair.
    if (inputCount <= 0 || outputCount <= 0 || size.size() < std::size_t(inputCount) ||
        encode.size() < std::size_t(2 * inputCount) || decode.size() < std::size_t(2 * outputCount))
        return false;
    // Floating point, because 32 bits times a large output count times 2^40 samples can pass the
    // int64_t range before the limit is tested.
    const long double bits = static_cast<long double>(bitsPerSample) * outputCount * sampleCount;
    // Samples are packed without padding, so only the end of the table is rounded up: 3 samples of
    // 3 outputs at 1 bit are 9 bits, which take 2 bytes.
    const long double tableBytes = std::ceil(bits / 8);
    if (tableBytes > static_cast<long double>(maxTableBytes_)) return false;
    // The table gets its full computed size, filled with zeros. A short stream leaves the tail at
    // zero, and surplus stream bytes are not copied.
    samples.assign(static_cast<std::size_t>(tableBytes), 0);
    std::memcpy(samples.data(), bytes, std::min<std::size_t>(samples.size(), count > 0 ? std::size_t(count) : 0));
    return true;
}

// Turns the inputs into one sample position, then reads that sample for each output. The encoded
// coordinates are truncated, so one table entry decides the result and neighbours are not blended.
int32_t CSampledFunction::Evaluate(const double* inputs, int32_t count)
{
    int64_t index = 0, stride = 1;
    for (int32_t i = 0; i < inputCount; ++i) {
        const double d0 = domain[2 * i], d1 = domain[2 * i + 1];
        // Domain may be given high to low, and Clip needs its bounds in order, hence min and max.
        const double x = Clip(Input(inputs, count, i), std::min(d0, d1), std::max(d0, d1));
        double e = encode[2 * i];
        // With Domain [0 1] and Encode [0 255], 0.5 becomes 127.5 and selects entry 127. A Domain
        // of zero width would divide by zero, so it keeps the start of Encode.
        if (d1 != d0) e += (x - d0) * (encode[2 * i + 1] - encode[2 * i]) / (d1 - d0);
        // Encode may point outside the table. Clipping to 0 and size - 1 keeps every coordinate on
        // its own axis, which the index below depends on.
        e = Clip(e, 0, size[i] - 1);
        // The first input varies fastest. With Size [4 3] and coordinates 2 and 1, the index is 2
        // + 4 * 1 = 6.
        index += stride * static_cast<int64_t>(e);
        stride *= size[i];
    }
    results.assign(outputCount, 0.0);
    // The largest value a sample can hold, 255 for 8 bits. Computed as a double, it also works for
    // 32 bits, where shifting an int would not.
    const double maxSample = std::ldexp(1.0, bitsPerSample) - 1;
    for (int32_t j = 0; j < outputCount; ++j) {
        // The outputs of one sample lie side by side. For index 6, 3 outputs and 8 bits, output 1
        // is value 19 and starts at bit 152, which is byte 19.
        uint64_t bit = static_cast<uint64_t>(index * outputCount + j) * static_cast<uint64_t>(bitsPerSample);
        uint64_t s = 0;
        // Bits are gathered one at a time, highest first, so a 12-bit sample may begin in the
        // middle of a byte and run into the next. Bits past the table read as 0.
        for (int32_t b = 0; b < bitsPerSample; ++b, ++bit) {
            const uint64_t byte = bit >> 3;
            const int value = byte < samples.size() ? (samples[byte] >> (7 - (bit & 7))) & 1 : 0;
            s = (s << 1) | static_cast<uint64_t>(value);
        }
        // Maps 0..maxSample linearly onto the Decode pair: sample 127 of 255 with Decode [0 1]
        // gives about 0.498. The result is then held within Range.
        double r = decode[2 * j] + static_cast<double>(s) * (decode[2 * j + 1] - decode[2 * j]) / maxSample;
        results[j] = Clip(r, range[2 * j], range[2 * j + 1]);
    }
    return outputCount;
}

// --- exponential ---

bool CExponentialFunction::Parse(const CPdfDictEntry* entries, const uint8_t*, int32_t)
{
    bool hasC0 = false, hasC1 = false;
    for (const CPdfDictEntry* e = entries; e; e = e->next) {
        if (!e->key || !e->value) continue;
        std::string key = e->key->text;
        // Range is taken here, ahead of ParseCommon, so that it does not set outputCount. For this
        // type the lengths of C0 and C1 decide the number of outputs.
        if (key == "Range") {
            range = Numbers(e->value);
        } else if (ParseCommon(key, e->value)) {
        } else if (key == "C0") {
            c0 = Numbers(e->value);
            outputCount = static_cast<int32_t>(c0.size());
            hasC0 = true;
        } else if (key == "C1") {
            c1 = Numbers(e->value);
            outputCount = static_cast<int32_t>(c1.size());
            hasC1 = true;
        } else if (key == "N") {
            exponent = PdfAtof(e->value->Text());
        }
    }
    // A missing C0 counts as [0] and a missing C1 as [1], so a function that gives neither returns
    // the input raised to the exponent as its single output.
    if (!hasC0) {
        c0 = {0.0};
        outputCount = 1;
    }
    if (!hasC1) {
        c1 = {1.0};
        outputCount = 1;
    }
    // C0 and C1 of different lengths: only the pairs both give.
    outputCount = static_cast<int32_t>(std::min<std::size_t>(outputCount, std::min(c0.size(), c1.size())));
    return true;
}

// Moves each output from C0 to C1 by the input raised to the exponent. With C0 0, C1 0.8, exponent
// 2 and input 0.5, the output is 0 + 0.25 * 0.8 = 0.2.
int32_t CExponentialFunction::Evaluate(const double* inputs, int32_t count)
{
    const double x = Input(inputs, count, 0);
    const double p = std::pow(x, exponent);
    results.assign(outputCount, 0.0);
    for (int32_t j = 0; j < outputCount; ++j) results[j] = c0[j] + p * (c1[j] - c0[j]);
    return outputCount;
}

// --- stitching ---

bool CStitchingFunction::Parse(const CPdfDictEntry* entries, const uint8_t*, int32_t)
{
    const CPdfObject* functionsValue = nullptr;
    for (const CPdfDictEntry* e = entries; e; e = e->next) {
        if (!e->key || !e->value) continue;
        std::string key = e->key->text;
        if (ParseCommon(key, e->value)) continue;
        if (key == "Functions")
            functionsValue = e->value;
        else if (key == "Bounds")
            bounds = Numbers(e->value);
        else if (key == "Encode")
            encode = Numbers(e->value);
    }
    // Owns the resolved array. functionsValue and the elements walked below point into it, so it
    // has to live until both loops are done.
    std::unique_ptr<CPdfObject> resolvedFunctions;
    if (functionsValue && functionsValue->type == kPdfReference && budget_) {
        try {
            resolvedFunctions = context_.Resolve(functionsValue);
            functionsValue = resolvedFunctions.get();
        } catch (const C_PDF_Exception&) {
            // An array that cannot be fetched leaves functionCount at 0. Parse still succeeds, and
            // Evaluate then answers -1.
            functionsValue = nullptr;
        }
    }
    if (functionsValue && budget_) {
        // Direct sub-functions all carry (-1, -1); each gets an identity of its own from its
        // place, so that the second is not answered by the first.
        int32_t i = 0;
        for (const CPdfObject* f = functionsValue->child; f; f = f->next, ++i) {
            // Numbering starts at -2 because the pair (-1, -1) already has a meaning in
            // CFunctionCache::Evaluate. Element 0 becomes (-2, -1) and element 2 becomes (-4, -1).
            // The loading loop below must use the same formula, or the lookup misses.
            const int32_t direct = -2 - i;
            subFunctions.emplace_back(f->type == kPdfReference ? f->objNum : direct,
                                      f->type == kPdfReference ? f->genNum : -1);
        }
        functionCount = i;
        // Sub-functions count as one level deeper. LoadFunction compares this depth with the
        // nesting limit, which is what ends a stitching function that refers back to itself.
        ++budget_->depth;
        i = 0;
        for (const CPdfObject* f = functionsValue->child; f; f = f->next, ++i) {
            CPdfObject single;
            single.CopyFrom(f, false); // the element alone: a failure must not move on to the next one
            cache.LoadFunction(&single, context_, *budget_, -2 - i);
        }
        --budget_->depth;
        // Range is optional here: the sub-functions say how many outputs there are.
        if (range.empty()) {
            // The first sub-function that was built and has outputs sets the count. Evaluate fails
            // for an interval whose sub-function gives a different number.
            for (const auto& [number, generation] : subFunctions) {
                auto found = cache.functions.find(CFunctionCache::Key(number, generation));
                if (found != cache.functions.end() && found->second && found->second->outputCount > 0) {
                    outputCount = found->second->outputCount;
                    break;
                }
            }
        }
    }
    // The budget is a local of the outermost LoadFunction and is gone once that returns, so the
    // pointer must not outlive this call.
    budget_ = nullptr;
    return true;
}

// Finds the interval holding the input, maps the input into that interval's Encode pair and hands
// it to the matching sub-function. An input outside Domain is not clipped; it finds no interval
// and gives -1.
int32_t CStitchingFunction::Evaluate(const double* inputs, int32_t count)
{
    results.clear();
    const double x = Input(inputs, count, 0);
    const int32_t k = functionCount;
    if (k <= 0 || domain.size() < 2 || bounds.size() < std::size_t(k - 1) || encode.size() < std::size_t(2 * k))
        return -1;
    // Interval i runs from bound(i - 1) to bound(i), with Domain supplying the two outer ends.
    // That is why k functions need only k - 1 Bounds.
    auto bound = [&](int32_t i) { return i < 0 ? domain[0] : (i == k - 1 ? domain[1] : bounds[i]); };
    int32_t interval = -1;
    for (int32_t i = 0; i < k; ++i) {
        // Intervals are closed below and open above, except the last, which includes the end of
        // Domain. With Domain [0 1] and Bounds [0.5], 0.5 belongs to interval 1, and so does 1.
        if (bound(i - 1) <= x && (x < bound(i) || (i == k - 1 && x == domain[1]))) {
            interval = i;
            break;
        }
    }
    if (interval < 0) return -1;
    const double lo = bound(interval - 1), hi = bound(interval);
    double e = encode[2 * interval];
    // With the interval 0.5 to 1 and Encode [0 1], an input of 0.75 becomes 0.5. An interval of
    // zero width keeps the start of its Encode pair, avoiding a division by zero.
    if (hi != lo) e += (x - lo) * (encode[2 * interval + 1] - encode[2 * interval]) / (hi - lo);
    const auto [number, generation] = subFunctions[interval];
    // If the sub-function was never filed, the cache returns a non-negative input as it stands.
    // That passes the count test below only when one output is expected.
    const int32_t got = cache.Evaluate(number, generation, &e, 1);
    if (got != outputCount) return -1;
    results.assign(cache.results.begin(), cache.results.begin() + got);
    return outputCount;
}

// --- calculator ---

bool CPostScriptFunction::Parse(const CPdfDictEntry* entries, const uint8_t* bytes, int32_t count)
{
    for (const CPdfDictEntry* e = entries; e; e = e->next)
        if (e->key && e->value) ParseCommon(e->key->text, e->value);
    if (!bytes) return false;
    code.assign(reinterpret_cast<const char*>(bytes), count > 0 ? std::size_t(count) : 0);
    return Tokenize();
}

// Flattens the program into a token list in which nesting is recorded as a depth. For "{ 2 mul }"
// the block token has depth 0, and both "2" and "mul" have depth 1.
bool CPostScriptFunction::Tokenize()
{
    tokens.Init();
    if (code.size() > std::size_t(std::numeric_limits<int32_t>::max())) return false;
    CMemoryByteSource source(code.data(), static_cast<int32_t>(code.size()));
    CPdfLexer lexer(&source, 16);
    CPdfObject node;
    int32_t depth = 0;
    try {
        for (;;) {
            char c;
            // lexer.position is the last character consumed, so the next one is at position + 1.
            // Peeking leaves it for ParseObject when it begins a number or a name.
            const int32_t p = lexer.position + 1;
            if (!lexer.PeekAt(p, &c)) break;
            if (IsPdfWhiteSpace(c)) {
                lexer.position = p;
            } else if (c == '%') {
                // The lexer would skip a brace that follows a comment; skip the comment here.
                int32_t q = p;
                while (lexer.PeekAt(q + 1, &c) && c != '\r' && c != '\n') ++q;
                // Stops on the last character of the comment. The line end after it is taken as
                // white space on the next turn.
                lexer.position = q;
            } else if (c == '{') {
                // The block token carries the depth outside the brace, and what follows is one
                // deeper. Run relies on this when it enters a block at its depth + 1.
                tokens.Append(kCalcBlock, "{", 1, depth);
                if (++depth > limits_.maxCalcBlockDepth) return false;
                lexer.position = p;
            } else if (c == '}') {
                if (depth > 0) --depth; // a stray closing brace closes nothing
                lexer.position = p;
            } else {
                // When no further object can be read, the program ends here, and the tokens
                // collected so far are kept.
                if (!lexer.ParseObject(&node, false, false)) break;
                tokens.Append(node.type, node.Text(), node.length, depth);
            }
        }
    } catch (const FatalInternalError&) {
        return false;
    } catch (const C_PDF_Exception&) {
        return false;
    }
    return true;
}

// Enforces the stack limit for one value. False makes the running program fail.
bool CPostScriptFunction::Push(double value)
{
    if (stack.size() >= std::size_t(limits_.maxCalcStack)) return false;
    stack.push_back(value);
    return true;
}

namespace {

enum class Op {
    None, Abs, Add, Atan, Ceiling, Cos, Cvi, Cvr, Div, Exp, Floor, Idiv, Ln, Log, Mod, Mul, Neg, Round, Sin, Sqrt,
    Sub, Truncate, And, Bitshift, Eq, False, Ge, Gt, Le, Lt, Ne, Not, Or, True, Xor, If, IfElse, Copy, Dup, Exch,
    Index, Pop, Roll
};

Op OperatorOf(const std::string& t)
{
    static const std::map<std::string, Op> names = {
        {"abs", Op::Abs}, {"add", Op::Add}, {"atan", Op::Atan}, {"ceiling", Op::Ceiling}, {"cos", Op::Cos},
        {"cvi", Op::Cvi}, {"cvr", Op::Cvr}, {"div", Op::Div}, {"exp", Op::Exp}, {"floor", Op::Floor},
        {"idiv", Op::Idiv}, {"ln", Op::Ln}, {"log", Op::Log}, {"mod", Op::Mod}, {"mul", Op::Mul}, {"neg", Op::Neg},
        {"round", Op::Round}, {"sin", Op::Sin}, {"sqrt", Op::Sqrt}, {"sub", Op::Sub}, {"truncate", Op::Truncate},
        {"and", Op::And}, {"bitshift", Op::Bitshift}, {"eq", Op::Eq}, {"false", Op::False}, {"ge", Op::Ge},
        {"gt", Op::Gt}, {"le", Op::Le}, {"lt", Op::Lt}, {"ne", Op::Ne}, {"not", Op::Not}, {"or", Op::Or},
        {"true", Op::True}, {"xor", Op::Xor}, {"if", Op::If}, {"ifelse", Op::IfElse}, {"copy", Op::Copy},
        {"dup", Op::Dup}, {"exch", Op::Exch}, {"index", Op::Index}, {"pop", Op::Pop}, {"roll", Op::Roll},
    };
    auto it = names.find(t);
    // A word that is not in the table gives Op::None, which Run passes over without failing.
    return it == names.end() ? Op::None : it->second;
}

// Degrees in one radian, about 57.3. Calculator angles are in degrees, so Sin and Cos divide by
// this and Atan multiplies by it.
constexpr double kDegrees = 180.0 / 3.14159265358979323846;

} // namespace

int32_t CPostScriptFunction::Evaluate(const double* inputs, int32_t count)
{
    results.clear();
    stack.clear();
    // Inputs are pushed in order, leaving the last one on top when the program starts.
    for (int32_t i = 0; i < inputCount; ++i)
        if (!Push(Input(inputs, count, i))) return -1;
    const CalcToken* first = tokens.first;
    bool ok = true;
    // Normally the whole program stands in one outer brace, and its contents run at depth 1.
    // Tokens without that brace run directly at depth 0.
    if (first && first->type == kCalcBlock && first->depth == 0)
        ok = Run(first->block, 1);
    else if (first)
        ok = Run(first, 0);
    // The program has to leave exactly outputCount values. Any surplus or shortage counts as a
    // failure.
    if (!ok || stack.size() != std::size_t(outputCount)) return -1;
    results = stack;
    return outputCount;
}

// Runs the tokens standing at `depth` from `from` on, up to the end of their block. Blocks met
// on the way wait for the "if" or "ifelse" that takes them.
bool CPostScriptFunction::Run(const CalcToken* from, int32_t depth)
{
    std::vector<const CalcToken*> blocks;
    auto need = [&](std::size_t n) { return stack.size() >= n; };
    auto pop = [&]() {
        double v = stack.back();
        stack.pop_back();
        return v;
    };
    // A token shallower than `depth` means the block has ended. Deeper tokens belong to blocks
    // noted in `blocks` and run only through the recursive call of If or IfElse.
    for (const CalcToken* t = from; t && t->depth >= depth; t = t->next) {
        if (t->depth > depth) continue; // inside a waiting block
        if (t->type == kCalcBlock) {
            blocks.push_back(t);
            continue;
        }
        if (t->type == kPdfNumber) {
            if (!Push(PdfAtof(t->text.c_str()))) return false;
            continue;
        }
        const Op op = OperatorOf(t->text);
        switch (op) {
        case Op::None: break;
        case Op::True:
        case Op::False:
            // The stack holds doubles only, so truth values are 1.0 and 0.0. Conditions treat
            // whatever is not 0 as true.
            if (!Push(op == Op::True ? 1.0 : 0.0)) return false;
            break;
        case Op::If: {
            if (blocks.empty() || !need(1)) return false;
            const CalcToken* block = blocks.back();
            blocks.pop_back();
            // The block's tokens are one deeper than the block token itself. The condition is
            // popped before the block runs, so the block sees only the values beneath it.
            if (pop() != 0 && !Run(block->block, block->depth + 1)) return false;
            break;
        }
        case Op::IfElse: {
            if (blocks.size() < 2 || !need(1)) return false;
            // The block met last is on top of `blocks`, so the "false" branch comes off first: "1
            // { 10 } { 20 } ifelse" leaves 10.
            const CalcToken* second = blocks.back();
            blocks.pop_back();
            const CalcToken* firstBlock = blocks.back();
            blocks.pop_back();
            const CalcToken* chosen = pop() != 0 ? firstBlock : second;
            if (!Run(chosen->block, chosen->depth + 1)) return false;
            break;
        }
        case Op::Abs: case Op::Ceiling: case Op::Cos: case Op::Cvi: case Op::Cvr: case Op::Floor: case Op::Ln:
        case Op::Log: case Op::Neg: case Op::Round: case Op::Sin: case Op::Sqrt: case Op::Truncate: case Op::Not: {
            if (!need(1)) return false;
            // A reference to the top of the stack: the result replaces the operand in place, and
            // nothing may be pushed while it is held. Cvr reaches the default branch, since the
            // value is a double already.
            double& v = stack.back();
            switch (op) {
            case Op::Abs: v = std::fabs(v); break;
            case Op::Ceiling: v = std::ceil(v); break;
            case Op::Cos: v = std::cos(v / kDegrees); break;
            case Op::Cvi: v = static_cast<double>(ToInteger(v)); break;
            case Op::Floor: v = std::floor(v); break;
            case Op::Ln: v = std::log(v); break;
            case Op::Log: v = std::log10(v); break;
            case Op::Neg: v = -v; break;
            // Halves go up, also below zero: 6.5 becomes 7 and -6.5 becomes -6. std::round would
            // give -7 for the latter.
            case Op::Round: v = std::floor(v + 0.5); break;
            case Op::Sin: v = std::sin(v / kDegrees); break;
            case Op::Sqrt: v = std::sqrt(v); break;
            case Op::Truncate: v = std::trunc(v); break;
            case Op::Not: v = v == 0 ? 1.0 : 0.0; break;
            default: break;
            }
            break;
        }
        case Op::Add: case Op::Atan: case Op::Div: case Op::Exp: case Op::Idiv: case Op::Mod: case Op::Mul:
        case Op::Sub: case Op::And: case Op::Bitshift: case Op::Eq: case Op::Ge: case Op::Gt: case Op::Le:
        case Op::Lt: case Op::Ne: case Op::Or: case Op::Xor: {
            if (!need(2)) return false;
            // The right operand is on top and leaves the stack. The left one stays and is
            // overwritten, so "7 2 sub" turns 7 into 5.
            const double b = pop();
            double& a = stack.back();
            const int64_t ia = ToInteger(a), ib = ToInteger(b);
            switch (op) {
            case Op::Add: a = a + b; break;
            case Op::Atan: {
                // atan2 answers between -180 and 180 degrees once scaled, and negative angles are
                // moved up a full turn: "-1 0 atan" gives -90, then 270.
                double angle = std::atan2(a, b) * kDegrees;
                a = angle < 0 ? angle + 360.0 : angle;
                break;
            }
            case Op::Div:
                if (b == 0) return false;
                a = a / b;
                break;
            case Op::Exp: a = std::pow(a, b); break;
            case Op::Idiv:
            case Op::Mod:
                // Besides zero, the lowest int64_t divided by -1 is refused, because the quotient
                // does not fit and the division would be undefined. Otherwise C++ truncation
                // applies: -7 and 2 give -3 for Idiv and -1 for Mod.
                if (ib == 0 || (ib == -1 && ia == std::numeric_limits<int64_t>::min())) return false;
                a = static_cast<double>(op == Op::Idiv ? ia / ib : ia % ib);
                break;
            case Op::Mul: a = a * b; break;
            case Op::Sub: a = a - b; break;
            case Op::And: a = static_cast<double>(ia & ib); break;
            case Op::Or: a = static_cast<double>(ia | ib); break;
            case Op::Xor: a = static_cast<double>(ia ^ ib); break;
            case Op::Bitshift: {
                // Only the low 32 bits take part. They are shifted unsigned, so a right shift
                // fills with zeros: "7 3 bitshift" gives 56 and "142 -3 bitshift" gives 17.
                const auto v = static_cast<uint32_t>(static_cast<int32_t>(ia));
                // Shifting a 32-bit value by 32 or more is undefined in C++, so such counts give 0
                // directly.
                a = ib >= 32 || ib <= -32 ? 0.0
                    : ib >= 0 ? static_cast<double>(static_cast<int32_t>(v << ib))
                              : static_cast<double>(static_cast<int32_t>(v >> -ib));
                break;
            }
            case Op::Eq: a = a == b; break;
            case Op::Ge: a = a >= b; break;
            case Op::Gt: a = a > b; break;
            case Op::Le: a = a <= b; break;
            case Op::Lt: a = a < b; break;
            case Op::Ne: a = a != b; break;
            default: break;
            }
            break;
        }
        case Op::Dup:
            // Push takes its argument by value, so the top is read before the vector may
            // reallocate.
            if (!need(1) || !Push(stack.back())) return false;
            break;
        case Op::Pop:
            if (!need(1)) return false;
            stack.pop_back();
            break;
        case Op::Exch:
            if (!need(2)) return false;
            std::swap(stack[stack.size() - 1], stack[stack.size() - 2]);
            break;
        case Op::Copy: {
            if (!need(1)) return false;
            const int64_t n = ToInteger(pop());
            if (n < 0 || !need(static_cast<std::size_t>(n))) return false;
            if (stack.size() + static_cast<std::size_t>(n) > std::size_t(limits_.maxCalcStack)) return false;
            stack.insert(stack.end(), stack.end() - n, stack.end());
            break;
        }
        case Op::Index: {
            if (!need(1)) return false;
            const int64_t n = ToInteger(pop());
            if (n < 0 || !need(static_cast<std::size_t>(n) + 1)) return false;
            // Popping n has just freed a place, so Push cannot hit the limit and its answer is not
            // needed. n counts down from the top: "10 20 30 2 index" pushes 10.
            Push(stack[stack.size() - 1 - static_cast<std::size_t>(n)]);
            break;
        }
        case Op::Roll: {
            if (!need(2)) return false;
            // The shift amount is on top and the element count lies under it, so they are popped
            // in that order.
            const int64_t j = ToInteger(pop());
            const int64_t n = ToInteger(pop());
            if (n < 0 || !need(static_cast<std::size_t>(n))) return false;
            // Has to come before the modulo, which would divide by zero.
            if (n == 0) break;
            // Brings any shift into 0..n-1. With 1 2 3 on the stack, "3 1 roll" gives 3 1 2; for
            // "3 -1 roll" the shift becomes 2 and the result is 2 3 1.
            int64_t shift = j % n;
            if (shift < 0) shift += n;
            // Positive j moves the top elements down: a right rotation of the last n.
            std::rotate(stack.end() - n, stack.end() - shift, stack.end());
            break;
        }
        }
    }
    return true;
}

// --- the cache ---

std::string CFunctionCache::Key(int32_t objectNumber, int32_t generation)
{
    // Two ints take at most 11 characters each, so with the underscore and the terminator 24 bytes
    // are enough.
    char key[32];
    std::snprintf(key, sizeof key, "%d_%d", generation, objectNumber);
    return key;
}

bool CFunctionCache::LoadFunction(const CPdfObject* candidate, CXrefContext& xref)
{
    // Starts a fresh budget, so the limits on nesting and number apply to each top-level function
    // and all it contains.
    CFunctionBudget budget;
    return LoadFunction(candidate, xref, budget);
}

bool CFunctionCache::LoadFunction(const CPdfObject* candidate, CXrefContext& xref, CFunctionBudget& budget,
                                  int32_t directIdentity)
{
    context = &xref;
    const CReaderLimits& limits = xref.conversion.limits;
    if (!candidate || budget.depth > limits.maxFunctionNesting || budget.built >= limits.maxFunctionsBuilt)
        return false;
    try {
        std::unique_ptr<CPdfObject> resolved = xref.Resolve(candidate);
        std::unique_ptr<CPdfObject> before;
        const CPdfObject* element = candidate;
        // Walks along the array until an element resolves to something with dictionary entries.
        // `before` keeps the element just passed over.
        while (!resolved->entries) {
            element = element->next;
            if (!element) return false;
            before = std::move(resolved);
            resolved = xref.Resolve(element);
        }
        // Set before the function is examined, so it stays in place even if loading fails below.
        // When the first candidate already fits, the earlier value remains.
        if (before) preceding = std::move(before);

        const CPdfObject* type = DictLookup(resolved.get(), "FunctionType");
        if (!type) return false;
        std::unique_ptr<CPdfFunction> function;
        const std::string kind = type->text;
        if (kind == "0")
            function = std::make_unique<CSampledFunction>(limits.maxDecodedSize);
        else if (kind == "2")
            function = std::make_unique<CExponentialFunction>();
        else if (kind == "3")
            function = std::make_unique<CStitchingFunction>(xref, budget);
        else if (kind == "4")
            function = std::make_unique<CPostScriptFunction>(limits);
        else
            return false;
        // Counted before Parse, so a function that then fails has still used its share, and a
        // stitching function is counted ahead of its sub-functions.
        ++budget.built;

        std::vector<uint8_t> bytes;
        bool haveBytes = false;
        if (kind == "0" || kind == "4") {
            if (resolved->type == kPdfStream) haveBytes = DecodeStream(bytes, resolved.get(), xref, false) >= 0;
        }
        function->objectNumber = resolved->objNum;
        function->generation = resolved->genNum;
        // Only an object with no identity of its own takes the one handed in. The generation stays
        // -1, matching the pair that the stitching function recorded.
        if (function->objectNumber == -1 && function->generation == -1 && directIdentity != -1)
            function->objectNumber = directIdentity;
        // Parse tells missing data from empty data by the pointer alone, so a decoded stream of
        // zero bytes must still arrive as non-null.
        const uint8_t* data = haveBytes ? (bytes.empty() ? reinterpret_cast<const uint8_t*>("") : bytes.data()) : nullptr;
        if (!function->Parse(resolved->entries, data, static_cast<int32_t>(bytes.size()))) return false;
        // emplace does not replace an existing entry. If the same object is loaded twice, the
        // first function stays, the new one is destroyed, and the call still reports success.
        functions.emplace(Key(function->objectNumber, function->generation), std::move(function));
        return true;
    } catch (const C_PDF_Exception&) {
        // A function that cannot be fetched is not filed; its owner passes colours through.
        return false;
    }
}

int32_t CFunctionCache::Evaluate(int32_t objectNumber, int32_t generation, const double* inputs, int32_t count)
{
    // Cleared before the inputs are read, so `inputs` must not point into this cache's own
    // results.
    results.clear();
    CPdfFunction* function = nullptr;
    if (objectNumber == -1 && generation == -1) {
        // The map is ordered by key text, so this is the entry with the lowest key. In a cache
        // that holds one function, it is that function.
        if (!functions.empty()) function = functions.begin()->second.get();
    } else {
        auto it = functions.find(Key(objectNumber, generation));
        if (it != functions.end()) function = it->second.get();
    }
    if (!function) {
        for (int32_t i = 0; i < count && inputs[i] >= 0; ++i) results.push_back(inputs[i]);
        return static_cast<int32_t>(results.size());
    }
    const int32_t got = function->Evaluate(inputs, count);
    // On -1 the results stay empty. The copy keeps the values here when the function itself is
    // evaluated again.
    if (got >= 0) results.assign(function->results.begin(), function->results.begin() + got);
    return got;
}

} // namespace glean
