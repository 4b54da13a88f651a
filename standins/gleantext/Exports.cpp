// PDF_to_Text_VB6 over tideconvlib's engine, linked in: pages loaded and analysed as its text
// conversion does it, written by its document text writer without list markers (the text the
// probe prints), and the same refusals (a password needed, copying forbidden).
#include "standins/gleantext/GleanText.h"

#include "engine/api/ConversionArguments.h"
#include "engine/api/ExportGuard.h"
#include "engine/api/PageDrivers.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/layout/toolbox/BRectGenerator.h"
#include "engine/rtf/words/WordDictionary.h"
#include "platform/memory/ObjectPool.h"
#include "platform/text/CodePages.h"
#include "platform/file/SaveFile.h"
#include "platform/xdg/EngineDataFolder.h"
#include "tideconvlib.h"

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// UTF-8 to UTF-16; false for bytes that are not UTF-8.
bool Utf16(const char* text, std::u16string& out)
{
    out.clear();
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
        char32_t c = *p;
        int more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (more < 0) return false;
        if (more) c &= 0x3F >> more;
        ++p;
        for (int i = 0; i < more; ++i, ++p) {
            if ((*p & 0xC0) != 0x80) return false;
            c = (c << 6) | (*p & 0x3F);
        }
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return true;
}

bool CopyFolder(char16_t (&field)[260], const std::string& folder)
{
    std::u16string wide;
    if (!Utf16(folder.c_str(), wide) || wide.size() >= 260) return false;
    wide.copy(field, wide.size());
    field[wide.size()] = u'\0';
    return true;
}

// The JBIG2 rasteriser sits beside this library.
std::string LibraryFolder()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&PDF_to_Text_VB6), &info) || !info.dli_fname) return std::string();
    return fs::path(info.dli_fname).parent_path().string();
}

// The last conversion's warning: CPI_OK_WITH_WARNING when it left content out. No thread-local
// data: a host loads the library at run time.
std::atomic<int> gLastWarning{0};

int Convert(const char* input, const char* output)
{
    gLastWarning = 0;
    std::u16string in;
    if (!input || !output || !*output || !Utf16(input, in) || in.empty()) return 0;
    CPIPRODUCTINFO info{};
    info.cbSize = CPI_PRODUCTINFO_SIZE;
    const std::string data = platform::EngineDataFolder(LibraryFolder());
    if (!CopyFolder(info.dataFolder, data) || !CopyFolder(info.rasterFolder, LibraryFolder())) return 0;
    const int result = tideconv::Guarded([&] {
        CPIRTFOPTIONS options{};
        options.cbSize = sizeof options;
        options.jpegQuality = 75;
        ConversionSettings settings;
        int status = ApplyConversionOptions(settings, options);
        if (status != CPI_OK) return status;
        CosDocRef document;
        tideconv::PageRange range;
        status = tideconv::OpenForConversion(in.c_str(), nullptr, -1, -1, document, range);
        if (status != CPI_OK) return status;
        // Line-end hyphens go only where the data folder's word list knows the joined word.
        const WordDictionaryOnDemand words(data);
        const DehyphenationLookup lookup = words.Lookup();
        std::string text;
        status = tideconv::WriteDocumentText(document, range, nullptr, nullptr, settings, &lookup, false, info, text);
        // A page whose content did not decode is empty; the others are whole.
        if (status != CPI_OK && status != CPI_OK_WITH_WARNING) return status;
        if (!platform::SaveFile(output, text, platform::LineEnds::kAsGiven)) return CPI_ERR_OUTPUT;
        return status;
    });
    if (result == CPI_OK_WITH_WARNING) gLastWarning = result;
    return result == CPI_OK || result == CPI_OK_WITH_WARNING ? 1 : 0;
}

// What the engine keeps for the next conversion would outlive the library once a host unloads
// it. Made before every other static, so that it is destroyed after them, when nothing of the
// library can run again; the pools go last, once the caches have handed their objects back.
struct ReleaseAtUnload {
    ~ReleaseAtUnload()
    {
        ReleaseKeptGeneratorMemory();
        platform::CloseCodePages();
        ReleaseIdleObjectPools();
    }
};
__attribute__((init_priority(101))) ReleaseAtUnload gReleaseAtUnload;

} // namespace

extern "C" __attribute__((visibility("default"))) int PDF_to_Text_Warning(void) { return gLastWarning.load(); }

extern "C" __attribute__((visibility("default"))) int PDF_to_Text_VB6(const char* input, const char* output)
{
    try {
        return Convert(input, output);
    } catch (...) {
        return 0;
    }
}
