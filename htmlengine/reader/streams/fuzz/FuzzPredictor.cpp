// Fuzzes the predictor step: the first bytes choose Predictor, Colors, BitsPerComponent and
// Columns, the rest is the data.
#include "htmlengine/reader/objects/PdfLexer.h"
#include "htmlengine/reader/streams/StreamPipeline.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > (1u << 20)) return 0;
    // 3 and 0 are depths that ApplyPredictor turns down, so its early return is reached too.
    static const int kBits[] = {1, 2, 4, 8, 16, 3, 0, 8};
    // An odd first byte gives predictor 2, an even one a PNG value: 8 gives 10 + 8 % 6 = 12.
    // Colors and Columns can come out as 0.
    std::string text = "<< /Predictor " + std::to_string(data[0] % 2 ? 2 : 10 + data[0] % 6) + " /Colors " +
                       std::to_string(data[1] % 5) + " /BitsPerComponent " + std::to_string(kBits[data[2] % 8]) +
                       " /Columns " + std::to_string(data[3]) + " >>";
    glean::CMemoryByteSource source(text.data(), static_cast<int32_t>(text.size()));
    glean::CPdfLexer lexer(&source);
    glean::CPdfObject parameters;
    lexer.ParseObject(&parameters, false, false);
    // A copy, since the predictor writes in place and `data` is const.
    std::vector<uint8_t> buffer(data + 4, data + size);
    int32_t length = static_cast<int32_t>(buffer.size());
    glean::ApplyPredictor(buffer.data(), &length, &parameters);
    return 0;
}
