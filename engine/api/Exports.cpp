// The exported functions: each checks its arguments in the documented order and runs its body
// inside the one guard (ExportGuard.h). The HTML 3 family answers CPI_NOT_AVAILABLE after its
// checks.
#include "engine/api/ConversionArguments.h"
#include "engine/api/ExportGuard.h"
#include "engine/api/Html3Preferences.h"
#include "engine/api/HtmlDrivers.h"
#include "engine/api/OutputNames.h"
#include "engine/api/PageDrivers.h"
#include "engine/reader/CosInterface.h"
#include "tideconvlib.h"

#include <cstdlib>

using namespace tideconv;

namespace {

// The checks of the HTML 3 family (which converts nothing).
int CheckHtml3Call(const CPIMONITOR* monitor, const HTML3PREFS* prefs, const CPIPRODUCTINFO* info)
{
    // A null info fails, while a null prefs or monitor passes.
    if (!ValidInfo(info) || !ValidHtml3Prefs(prefs) || !ValidMonitor(monitor)) return CPI_ERR_ARGUMENT;
    return CPI_OK;
}

// The checks of the HTML 4 family, then the driver's own refusal of a block without flag 0x1.
// The memory drivers clear the caller's result before that refusal, so `result`, when given,
// is cleared once the records pass.
int CheckHtml4Call(const CPIMONITOR* monitor, const CPIHTML4OPTIONS* options, const CPIPRODUCTINFO* info,
                   HtmlMemoryResult** result = nullptr)
{
    // A bad record returns before `result` is touched, so the caller's pointer then keeps its old
    // value.
    if (!ValidInfo(info) || !ValidMonitor(monitor)) return CPI_ERR_ARGUMENT;
    if (result) *result = nullptr;
    // A null block is refused here as well: CopyHtml4Options turns it into defaults whose flags
    // are 0. The same happens when cbSize is too small to reach the flags.
    if ((CopyHtml4Options(options).flags & 0x1) == 0) return CPI_ERR_HTML4_OPTIONS;
    return CPI_OK;
}

} // namespace

extern "C" {

int CPIConvert(const char16_t* pdfPath, const char16_t* outputPath, const CPIMONITOR* monitor,
               void* monitorData, int first, int last, const char* password,
               const CPIRTFOPTIONS* options, const CPIPRODUCTINFO* info)
{
    return Guarded([&] {
        if (!ValidInfo(info) || !ValidMonitor(monitor)) return CPI_ERR_ARGUMENT;
        // Null paths are looked at only after the records, so a call with both faults reports
        // CPI_ERR_ARGUMENT.
        if (!pdfPath || !outputPath) return CPI_ERR_RANGE;
        // Any option block is accepted: its first min(cbSize, 276) bytes count.
        const CPIRTFOPTIONS block = CopyRtfOptions(options);
        // The output name alone picks the driver: "report.TXT" goes to the text driver, and any
        // name without that ending, such as "report.doc", goes to the RTF driver.
        if (IsTextOutput(outputPath))
            return ConvertToText(pdfPath, outputPath, monitor, monitorData, first, last, password, block, *info);
        return ConvertToRTF(pdfPath, outputPath, monitor, monitorData, first, last, password, block, *info);
    });
}

// Hands out the constant itself and not a malloc copy, so the caller must not pass it to
// CPIReleaseString, which would call free on it.
const char16_t* CPIInputFilespecs(void)
{
    // The cast gives GuardedValue its Value type. A bare nullptr would make that type
    // std::nullptr_t, to which the body's pointer does not convert.
    return GuardedValue([] { return kInputFilter; }, static_cast<const char16_t*>(nullptr));
}

// Each call makes a new copy that the caller owns and gives back through CPIReleaseString.
char16_t* CPIOutputFilespecs(void)
{
    return GuardedValue([] { return CopyToMalloc(kOutputFilter); }, static_cast<char16_t*>(nullptr));
}

char16_t* CPISuggestedOutputFileName(const char16_t* pdfPath)
{
    // Null comes back both for a null path and when the body throws, so the caller cannot tell the
    // two apart. Any other result is the caller's to release with CPIReleaseString.
    return GuardedValue(
        [&]() -> char16_t* { return pdfPath ? CopyToMalloc(SuggestedOutputName(pdfPath)) : nullptr; },
        static_cast<char16_t*>(nullptr));
}

void CPIReleaseString(char16_t* text)
{
    // Null may be passed, since free ignores it.
    GuardedVoid([&] { std::free(text); });
}

int CPIGetNumPages(const char16_t* pdfPath, const char* password, const CPIPRODUCTINFO* info, int* count)
{
    return Guarded([&] {
        if (!ValidInfo(info)) return CPI_ERR_ARGUMENT;
        if (!pdfPath || !count) return CPI_ERR_RANGE;
        CosDocRef document;
        // Opens directly and not through OpenForConversion, so pages can be counted even in a
        // document that forbids extraction. When opening throws, Guarded supplies the code and
        // *count is left as it was.
        OpenDocument(pdfPath, password, document);
        *count = CosDocGetPageCount(document);
        return CPI_OK;
    });
}

int CPIConvertHTML(const char16_t* /*pdfPath*/, const char16_t* /*outputPath*/, const CPIMONITOR* monitor,
                   void* /*monitorData*/, int /*first*/, int /*last*/, const char* /*password*/,
                   const HTML3PREFS* prefs, const CPIPRODUCTINFO* info)
{
    return Guarded([&] {
        // The paths are not looked at: valid records give CPI_NOT_AVAILABLE even with a null
        // pdfPath, unlike in CPIConvertHTMLRange.
        int result = CheckHtml3Call(monitor, prefs, info);
        return result != CPI_OK ? result : CPI_NOT_AVAILABLE;
    });
}

int CPIConvertHTML4(const char16_t* pdfPath, const char16_t* outputPath, const CPIMONITOR* monitor,
                    void* monitorData, int first, int last, const char* password,
                    const CPIHTML4OPTIONS* options, const CPIPRODUCTINFO* info)
{
    return Guarded([&] {
        int result = CheckHtml4Call(monitor, options, info);
        // The flag refusal comes before the path test, so a call with no options and no paths
        // answers CPI_ERR_HTML4_OPTIONS.
        if (result != CPI_OK) return result;
        if (!pdfPath || !outputPath) return CPI_ERR_RANGE;
        // The driver gets a full copy of the options, so it can read each field without regard to
        // the caller's cbSize.
        return ConvertToHTML4File(pdfPath, outputPath, monitor, monitorData, first, last, password,
                                  CopyHtml4Options(options), *info);
    });
}

// On success the caller owns the block and returns it through CPIReleaseHTML3Prefs.
int CPIGetDefaultHTML3Prefs(HTML3PREFS** prefs)
{
    return Guarded([&] {
        if (!prefs) return CPI_ERR_RANGE;
        *prefs = NewDefaultHtml3Prefs();
        // NewDefaultHtml3Prefs reports lack of memory by a null return and not by throwing, so it
        // has to be turned into a code here.
        return *prefs ? CPI_OK : CPI_ERR_UNKNOWN;
    });
}

int CPIReleaseHTML3Prefs(HTML3PREFS* prefs)
{
    return Guarded([&] {
        if (!prefs) return CPI_OK;
        // The stamp is read before anything is freed. A host that changed cbSize gets an error and
        // the block stays allocated, so the stamp must be left as it was handed out.
        if (prefs->cbSize != CPI_HTML3PREFS_SIZE) return CPI_ERR_ARGUMENT;
        FreeHtml3Prefs(prefs);
        return CPI_OK;
    });
}

int CPIZoneOnly(const char16_t* /*pdfPath*/, const char16_t* /*outputPath*/, const CPIMONITOR* monitor,
                void* /*monitorData*/, int /*first*/, int /*last*/, const char* /*password*/,
                const HTML3PREFS* prefs, const CPIPRODUCTINFO* info)
{
    return Guarded([&] {
        int result = CheckHtml3Call(monitor, prefs, info);
        return result != CPI_OK ? result : CPI_NOT_AVAILABLE;
    });
}

int CPIConvertCSVTables(const char16_t* pdfPath, const char16_t* outputPath, const CPIMONITOR* monitor,
                        void* monitorData, int first, int last, const char* password,
                        const CPIPRODUCTINFO* info)
{
    return Guarded([&] {
        if (!ValidInfo(info) || !ValidMonitor(monitor)) return CPI_ERR_ARGUMENT;
        if (!pdfPath || !outputPath) return CPI_ERR_RANGE;
        return ConvertTablesToCSV(pdfPath, outputPath, monitor, monitorData, first, last, password, *info);
    });
}

int CPIGetZonesRTF(const char16_t* pdfPath, const CPIMONITOR* monitor, void* monitorData, int first,
                   int last, const char* password, const CPIRTFOPTIONS* options, const CPIPRODUCTINFO* info,
                   CPIZONE** zones, int* count)
{
    return Guarded([&] {
        if (!ValidInfo(info)) return CPI_ERR_ARGUMENT;
        // Stricter than CPIConvert: a block that is given must have the exact size here, while
        // CPIConvert takes any cbSize.
        if (options && options->cbSize != CPI_RTFOPTIONS_SIZE) return CPI_ERR_ARGUMENT;
        if (!ValidMonitor(monitor)) return CPI_ERR_ARGUMENT;
        if (!zones || !count) return CPI_ERR_RANGE;
        *zones = nullptr;
        *count = 0;
        // The path is tested only after the two outputs are cleared, so a null path still leaves a
        // null array and a count of 0. Failures returned above this leave both outputs untouched.
        if (!pdfPath) return CPI_ERR_RANGE;
        // No block: the defaults.
        const CPIRTFOPTIONS block = CopyRtfOptions(options);
        return CollectPageZones(pdfPath, monitor, monitorData, first, last, password, block, *info, zones, count);
    });
}

int CPIFreeZones(CPIZONE* zones)
{
    return Guarded([&] {
        // One free releases the whole array, which is why no count is asked for; null is accepted.
        std::free(zones);
        return CPI_OK;
    });
}

int CPIConvertHTML4Mem2(const char16_t* pdfPath, const CPIMONITOR* monitor, void* monitorData, int first,
                        int last, const char* password, const CPIHTML4OPTIONS* options,
                        const CPIPRODUCTINFO* info, HtmlMemoryResult** result)
{
    return Guarded([&] {
        // Passing `result` lets the check clear it before it refuses the options, so a host that
        // releases the result after that refusal passes null.
        int checked = CheckHtml4Call(monitor, options, info, result);
        if (checked != CPI_OK) return checked;
        // CheckHtml4Call skips a null `result`, so it must be caught here before the driver writes
        // through it.
        if (!result || !pdfPath) return CPI_ERR_RANGE;
        return ConvertToHTML4Memory(pdfPath, monitor, monitorData, first, last, password, CopyHtml4Options(options),
                                    *info, result);
    });
}

int CPIConvertHTML4Mem3(const void* pdfData, int pdfSize, const CPIMONITOR* monitor, void* monitorData,
                        int first, int last, const char* password, const CPIHTML4OPTIONS* options,
                        const CPIPRODUCTINFO* info, HtmlMemoryResult** result)
{
    return Guarded([&] {
        int checked = CheckHtml4Call(monitor, options, info, result);
        if (checked != CPI_OK) return checked;
        if (!result || !pdfData) return CPI_ERR_RANGE;
        // The PDF bytes stay the caller's and must remain readable until this call returns.
        return ConvertMemoryPdfToHTML4Memory(pdfData, pdfSize, monitor, monitorData, first, last, password,
                                             CopyHtml4Options(options), *info, result);
    });
}

int CPIReleaseHtmlStruct(HtmlMemoryResult* result)
{
    return Guarded([&] {
        // A null result is accepted and also answers CPI_OK.
        ReleaseHtmlMemoryResult(result);
        return CPI_OK;
    });
}

int CPIConvertHTMLRange(const char16_t* pdfPath, const char16_t* /*outputPath*/, const CPIMONITOR* monitor,
                        void* /*monitorData*/, const char* /*range*/, const char* /*password*/,
                        const HTML3PREFS* prefs, const CPIPRODUCTINFO* info)
{
    return Guarded([&] {
        int result = CheckHtml3Call(monitor, prefs, info);
        if (result != CPI_OK) return result;
        // This export does test the path, but after the records: null gives CPI_ERR_RANGE,
        // anything else CPI_NOT_AVAILABLE.
        return pdfPath ? CPI_NOT_AVAILABLE : CPI_ERR_RANGE;
    });
}

} // extern "C"
