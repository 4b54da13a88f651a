// probe function: builds function object N of a document and prints its outputs for the
// inputs given on the command line, one line of numbers separated by spaces.
#include "tools/probe/ProbeCommand.h"

#include "engine/page/function/Function.h"
#include "engine/page/function/StitchingFunction.h"
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosHandles.h"
#include "engine/reader/CosInterface.h"
#include "platform/text/TextCodec.h"

#include <charconv>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Accepts the text only if all of it is one number: from_chars must report no error and stop
// exactly at the end. "0.5" passes, while "0.5x", "" and " 1" throw. The parse does not depend on
// the locale.
double ParseInput(const std::string& text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end)
        throw std::invalid_argument("not a number: " + text);
    return value;
}

// Gives the shortest text that reads back as the same double, so 0.1 prints as "0.1". to_chars
// writes no terminator, hence the string is built from the start and end pointers.
std::string FormatFunction(double value)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// What Transform writes: a stitching function without "Range" passes on its pieces' outputs.
int ValuesWritten(const Function& function)
{
    // Follows the first piece only, and recurses because that piece may itself be a stitching
    // function without a range.
    if (auto* stitching = dynamic_cast<const StitchingFunction*>(&function))
        if (!function.HasRange() && stitching->SubFunctionCount() > 0)
            return ValuesWritten(stitching->SubFunction(0));
    return function.OutputCount();
}

int RunFunction(const ProbeArgs& args)
{
    if (args.positional.size() < 2)
        throw std::invalid_argument("usage: function N FILE INPUTS...");
    int number = std::stoi(args.positional[0]);
    std::u16string path = platform::Utf8ToUtf16(args.positional[1]);
    std::string password = ProbePasswordList(args);
    CosDocRef doc;
    CosOpenDocument(doc, path.c_str(), password.data());
    CosObjRef object(new CosObjectContainer(doc.Context()->doc->GetObject(number).release(), doc));

    std::unique_ptr<Function> function(CreateFunction(object));
    if (!function) {
        std::fprintf(stderr, "function %d cannot be evaluated\n", number);
        return kProbeFailure;
    }

    // The first two positionals are the object number and the file, so "7 a.pdf 0.5 1" gives 2
    // inputs. The size check above keeps this subtraction from wrapping.
    size_t given = args.positional.size() - 2;
    if (given != static_cast<size_t>(function->InputCount())) {
        std::fprintf(stderr, "function %d takes %d inputs, %zu given\n", number, function->InputCount(), given);
        return kProbeUsage;
    }
    // Both arrays have the fixed arity limit as their size and start at zero, so an output that
    // Transform leaves alone prints as 0.
    double in[function_limits::kMaxArity] = {};
    double out[function_limits::kMaxArity] = {};
    for (size_t i = 0; i < given; ++i)
        in[i] = ParseInput(args.positional[i + 2]);
    function->Transform(in, out);

    std::string line;
    // The separator goes before each value but the first, so the line has no trailing blank.
    for (int j = 0; j < ValuesWritten(*function); ++j)
        line += (j ? " " : "") + FormatFunction(out[j]);
    std::printf("%s\n", line.c_str());
    return kProbeOk;
}

ProbeRegistration probeFunctionRegistration("function", "N FILE INPUTS... [--password P]", &RunFunction);

} // namespace
