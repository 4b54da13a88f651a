/*
 * Turns one conversion request into engine calls and the engine's answer into an HRESULT.
 * ConvertToRtf widens the UTF-8 paths, stores the two folders in the engine's product record, asks
 * for the page count, maps the 1-based range against it and only then converts. A folder that
 * cannot be stored gives kFail; the other outcomes pass through MapEngineResult. No state is kept
 * between calls.
 */
#include "standins/tidecom/WordServer.h"

#include "tideconvlib.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace tidecom {

namespace {

// UTF-8 to UTF-16; false for bytes that are not UTF-8, so that a damaged path never reaches
// the engine as some other file's name.
bool ToUtf16(const char* text, std::u16string& out) {
    out.clear();
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
        char32_t c = *p;
        // The lead byte's top bits give the number of continuation bytes: 0xE2 >> 4 is 14, so two
        // follow, and the mask 0x3F >> 2 keeps its low four bits. A stray continuation byte
        // matches no form and gives -1.
        const int more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (more < 0) return false;
        if (more) c &= 0x3F >> more;
        ++p;
        for (int i = 0; i < more; ++i, ++p) {
            // The terminating zero fails this test too, so a sequence cut short is refused before
            // the loop can step past the end.
            if ((*p & 0xC0) != 0x80) return false;
            c = (c << 6) | (*p & 0x3F);
        }
        static const char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (c < kSmallest[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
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

bool CopyFolder(char16_t (&field)[260], const char* folder) {
    std::u16string wide;
    // A null folder is stored as an empty one. At most 259 units fit, since the field also holds
    // the terminator.
    if (!ToUtf16(folder ? folder : "", wide) || wide.size() >= 260) return false;
    std::copy(wide.begin(), wide.end(), field);
    field[wide.size()] = u'\0';
    return true;
}

bool EndsWithText(const char* path) {
    const size_t length = std::strlen(path);
    if (length < 4) return false;
    const char* end = path + length - 4;
    return end[0] == '.' && std::tolower(static_cast<unsigned char>(end[1])) == 't' &&
           std::tolower(static_cast<unsigned char>(end[2])) == 'x' && std::tolower(static_cast<unsigned char>(end[3])) == 't';
}

bool IsSuccess(int code) { return code == CPI_OK || code == CPI_OK_PAGE_CLIPPED || code == CPI_OK_WITH_WARNING; }

// Outline to RTF bookmarks, and the word list for line-end hyphens.
constexpr uint32_t kRtfFlags = 0x10 | 0x20;

}  // namespace

EngineRange MapPageRange(int first, int last, int count) {
    const int first0 = std::max(first, 1) - 1;
    // The count replaces an open or too large last page: 3 to 0 of 7 gives {2, 6}, and 2 to 12
    // gives {1, 6}.
    const int last0 = (last > 0 ? std::min(last, count) : count) - 1;
    if (first0 == 0 && last0 == count - 1) return {-1, -1};
    return {first0, last0};
}

int32_t MapEngineResult(int code) {
    if (IsSuccess(code)) return kOk;
    if (code == CPI_ERR_PASSWORD) return kAccessDenied;
    return static_cast<int32_t>(kEngineErrorBase + static_cast<uint32_t>(code));
}

int32_t ConvertToRtf(const char* input, const char* output, const char* password, int first, int last,
                     const char* dataFolder, const char* rasterFolder, int* warning) {
    if (warning) *warning = 0;
    std::u16string in, out;
    if (!input || !output || !ToUtf16(input, in) || !ToUtf16(output, out) || in.empty() || out.empty())
        return MapEngineResult(CPI_ERR_RANGE);
    CPIPRODUCTINFO info{};
    info.cbSize = CPI_PRODUCTINFO_SIZE;
    if (!CopyFolder(info.dataFolder, dataFolder) || !CopyFolder(info.rasterFolder, rasterFolder)) return kFail;
    const char* key = password && *password ? password : nullptr;

    int count = 0;
    // The count must come before the range can be mapped, so a document that does not open, or a
    // wrong password, already ends the call here.
    const int counted = CPIGetNumPages(in.c_str(), key, &info, &count);
    if (counted != CPI_OK) return MapEngineResult(counted);
    const EngineRange range = MapPageRange(first, last, count);

    CPIRTFOPTIONS options{};
    options.cbSize = CPI_RTFOPTIONS_SIZE;
    options.jpegQuality = 75;
    options.flags = kRtfFlags;
    // The engine writes plain text under a ".txt" name; a Word server writes RTF under any name,
    // so such a name is written aside first.
    const bool textName = EndsWithText(output);
    // The same suffix goes on the UTF-8 name for rename and the UTF-16 name for the engine, so
    // both mean one file, in the output's own folder.
    const std::string aside = std::string(output) + ".part";
    if (textName) out += u".part";
    const int result = CPIConvert(in.c_str(), out.c_str(), nullptr, nullptr, range.first0, range.last0, key,
                                  &options, &info);
    if (textName && IsSuccess(result) && std::rename(aside.c_str(), output) != 0) {
        std::remove(aside.c_str());
        return MapEngineResult(CPI_ERR_OUTPUT);
    }
    // A clipped page also counts as success but leaves the warning at 0.
    if (warning && result == CPI_OK_WITH_WARNING) *warning = result;
    return MapEngineResult(result);
}

}  // namespace tidecom
