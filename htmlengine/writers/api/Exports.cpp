#include "htmlengine/writers/api/GleanHtml.h"

#include "htmlengine/writers/api/ConversionDriver.h"

#include <atomic>
#include <mutex>
#include <string>

namespace {

using glean::ConvertPdfDocument;
using glean::kOutputHtml;

// The conversion keeps process-wide state (decoder buffers, the installed-font table): one
// conversion at a time.
std::mutex g_conversionLock;

char g_unablePdf[] = "Unable to convert PDF document";
char g_unable[] = "Unable to convert document";
char g_testThrow[] = "Test throw from DLL!";

std::string PathOf(const char* path) { return path ? std::string(path) : std::string(); }

// The last conversion's warning: 36 when it left content out. Set under the conversion lock;
// no thread-local data (a host loads the library at run time).
std::atomic<int> g_lastWarning{0};
constexpr int kContentLeftOut = 36;

// The R variants: any failure is a false answer.
bool ConvertQuietly(const char* input, const char* output)
{
    try {
        std::lock_guard<std::mutex> lock(g_conversionLock);
        g_lastWarning = 0;
        glean::ConversionReport report;
        const bool converted =
            ConvertPdfDocument(PathOf(output), std::string(), PathOf(input), kOutputHtml, false, &report);
        if (converted && !report.contentLeftOutPages.empty()) g_lastWarning = kContentLeftOut;
        return converted;
    } catch (...) {
        return false;
    }
}

// The T variants: a failed conversion throws `text`.
bool ConvertOrThrow(const char* input, const char* output, char* text)
{
    bool converted = false;
    try {
        std::lock_guard<std::mutex> lock(g_conversionLock);
        converted = ConvertPdfDocument(PathOf(output), std::string(), PathOf(input), kOutputHtml, true);
    } catch (...) {
        throw text;
    }
    if (!converted) throw text;
    return true;
}

} // namespace

extern "C" {

bool PDF_to_HTML_CBR(const char* input, const char* output) { return ConvertQuietly(input, output); }
bool PDF_to_HTML_CBT(const char* input, const char* output) { return ConvertOrThrow(input, output, g_unablePdf); }
bool PDF_to_HTML_CLR(const char* input, const char* output) { return ConvertQuietly(input, output); }
bool PDF_to_HTML_CLT(const char* input, const char* output) { return ConvertOrThrow(input, output, g_unablePdf); }
int PDF_to_HTML_SBR(const char* input, const char* output) { return ConvertQuietly(input, output) ? 1 : 0; }
int PDF_to_HTML_SBT(const char* input, const char* output) { return ConvertOrThrow(input, output, g_unable) ? 1 : 0; }
int PDF_to_HTML_SLR(const char* input, const char* output) { return ConvertQuietly(input, output) ? 1 : 0; }
int PDF_to_HTML_SLT(const char* input, const char* output) { return ConvertOrThrow(input, output, g_unablePdf) ? 1 : 0; }
int PDF_to_HTML_VB6(const char* input, const char* output) { return PDF_to_HTML_SBR(input, output); }

int PDF_to_HTML_Warning(void) { return g_lastWarning.load(); }

const char* gleanhtml_IDString(void) { return "gleanhtml " GLEANHTML_VERSION; }

void Test_JustThrowException(void) { throw static_cast<char*>(g_testThrow); }

int32_t DllGetClassObject(const void*, const void*, void** object)
{
    if (object) *object = nullptr;
    return static_cast<int32_t>(0x80040111u); // no class is available
}

int32_t DllCanUnloadNow(void) { return 0; }

// No type library is carried, so registration stops at its first step.
int32_t DllRegisterServer(void) { return static_cast<int32_t>(0x80040200u); }
int32_t DllUnregisterServer(void) { return static_cast<int32_t>(0x80040200u); }

} // extern "C"
