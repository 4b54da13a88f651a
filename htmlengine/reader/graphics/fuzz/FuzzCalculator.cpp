// Fuzzes the calculator function: tokenizing arbitrary code and evaluating it. The first byte
// chooses the input and output counts.
#include "htmlengine/reader/graphics/PdfFunction.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 16)) return 0;
    glean::CReaderLimits limits;
    glean::CPostScriptFunction function(limits);
    function.inputCount = 1 + data[0] % 4;
    function.outputCount = 1 + (data[0] >> 4) % 4;
    function.domain.assign(2 * function.inputCount, 0.0);
    function.range.assign(2 * function.outputCount, 1.0);
    function.code.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    if (!function.Tokenize()) return 0;
    const double inputs[][4] = {{0, 0, 0, 0}, {0.5, 0.25, 1, 2}, {-1, 1e300, -1e300, 3}};
    for (const auto& in : inputs) function.Evaluate(in, 4);
    return 0;
}
