// Fuzzes the PostScript calculator: the compiler on the program text and the evaluator on what
// it compiles. The first byte chooses the counts (low nibble inputs, high nibble outputs, each
// modulo 9); the rest is the program.
#include "engine/page/fuzz/FunctionFuzzDoc.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    int inputs = (data[0] & 0x0F) % 9;
    int outputs = (data[0] >> 4) % 9;
    std::string domain, range;
    for (int i = 0; i < inputs; ++i)
        domain += "0 1 ";
    for (int j = 0; j < outputs; ++j)
        range += "-100 100 ";
    const std::string program(reinterpret_cast<const char*>(data) + 1, size - 1);
    function_fuzz::BuildAndEvaluate("/FunctionType 4 /Domain [" + domain + "] /Range [" + range + "]", program);
    return 0;
}
