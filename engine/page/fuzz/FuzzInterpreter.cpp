// Fuzzes the content interpreter: the input runs twice through one interpreter (the state of the
// first run carries into the second), with painters that read every path and text they get.
#include "engine/page/content/ContentHandlers.h"
#include "engine/page/content/ContentInterpreter.h"
#include "engine/page/content/OrelText.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/path/OrelPath.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

class TouchingHandlers : public ContentHandlers {
public:
    void ShowText(OrelText& text, ExtractionContext&, OrelText* actualText) override
    {
        for (const std::string& s : text.strings)
            sum += static_cast<double>(s.size());
        if (actualText)
            sum += static_cast<double>(actualText->strings.size());
    }
    void PaintPath(OrelPath& path, ExtractionContext&) override { Touch(path); }
    void RestoreClip(OrelPath& clip, ExtractionContext&) override { Touch(clip); }

    double sum = 0;

private:
    void Touch(OrelPath& path)
    {
        path.ComputeDeviceBox();
        for (const OrelPathSegment* segment : path.segments)
            sum += segment->GetEndPoint().x;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so that a read past the end is caught.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ExtractionContext context(kOptionMarkedContent, "", 50000);
    TouchingHandlers handlers;
    ContentInterpreter interpreter;
    interpreter.SetHandlers(&handlers);
    interpreter.SetContext(&context);
    for (int run = 0; run < 2; ++run) {
        try {
            interpreter.Execute(bytes.data(), static_cast<int>(bytes.size()), nullptr, 7);
        } catch (const OrelException&) {
        }
    }
    interpreter.GetTextColor();
    return 0;
}
