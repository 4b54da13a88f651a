// Fuzzes the inline-image reader: the input follows "BI " in a content stream that runs through
// the page painters with page images wanted, so the dictionary, the data up to EI, the inline
// filters and the sample conversion all see it; what follows EI runs as content.
#include "engine/page/content/ContentInterpreter.h"
#include "engine/page/fuzz/FuzzPageFailure.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/extract/PageHandlers.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size buffer, so that a read past the end is caught.
    const std::string content = "BI " + std::string(reinterpret_cast<const char*>(data), size);
    ExtractionContext context(kOptionPageImages, "", 50000);
    context.workingPath.Set(0, 792, 612, 0);
    context.Page()->pageRect.Set(0, 792, 612, 0);
    PageHandlers handlers;
    ContentInterpreter interpreter;
    interpreter.SetHandlers(&handlers);
    interpreter.SetContext(&context);
    try {
        interpreter.Execute(content.data(), static_cast<int>(content.size()), nullptr, 1);
    } catch (...) {
        SwallowPageFailure();
    }
    return 0;
}
