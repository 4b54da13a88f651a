// Fuzzes building and evaluating PDF functions of every type. The input is the function's
// dictionary entries, a newline, then its stream data; sub-functions of a stitching function
// can be written inline or name the function itself (3 0 R).
#include "engine/page/fuzz/FunctionFuzzDoc.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    size_t newline = bytes.find('\n');
    if (newline == std::string::npos)
        function_fuzz::BuildAndEvaluate(bytes, "");
    else
        function_fuzz::BuildAndEvaluate(bytes.substr(0, newline), bytes.substr(newline + 1));
    return 0;
}
