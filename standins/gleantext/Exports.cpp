// PDF_to_Text_VB6 over tideconvlib's own text conversion, linked in: the same reader, page
// loader and layout analyser, and the same refusals (a password needed, copying forbidden).
#include "standins/gleantext/GleanText.h"

#include "tideconvlib.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <system_error>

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

// The word list and CMaps: the data folder scripts/install-cmaps.sh fills.
std::string DataFolder()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    fs::path base = cache && *cache ? fs::path(cache) : fs::path(home ? home : "") / ".cache";
    return (base / "tideway-data").string();
}

// The JBIG2 rasteriser sits beside this library.
std::string LibraryFolder()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&PDF_to_Text_VB6), &info) || !info.dli_fname) return std::string();
    return fs::path(info.dli_fname).parent_path().string();
}

int Convert(const char* input, const char* output)
{
    std::u16string in, out;
    if (!input || !output || !Utf16(input, in) || !Utf16(output, out) || in.empty() || out.empty()) return 0;
    CPIPRODUCTINFO info{};
    info.cbSize = CPI_PRODUCTINFO_SIZE;
    if (!CopyFolder(info.dataFolder, DataFolder()) || !CopyFolder(info.rasterFolder, LibraryFolder())) return 0;
    // The conversion writes a text file for an output name ending in ".txt"; any other name
    // still gets text, written under a ".txt" name first and then moved.
    const bool textName = out.size() >= 4 && (out.substr(out.size() - 4) == u".txt" || out.substr(out.size() - 4) == u".TXT");
    const std::string staged = textName ? std::string(output) : std::string(output) + ".gleantext.txt";
    std::u16string stagedWide;
    if (!Utf16(staged.c_str(), stagedWide)) return 0;
    const int result = CPIConvert(in.c_str(), stagedWide.c_str(), nullptr, nullptr, -1, -1, nullptr, nullptr, &info);
    std::error_code ec;
    const bool done = result == CPI_OK || result == CPI_OK_WITH_WARNING;
    if (!done) {
        fs::remove(fs::u8path(staged), ec);
        return 0;
    }
    if (!textName) {
        fs::rename(fs::u8path(staged), fs::u8path(output), ec);
        if (ec) {
            fs::remove(fs::u8path(staged), ec);
            return 0;
        }
    }
    return 1;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int PDF_to_Text_VB6(const char* input, const char* output)
{
    try {
        return Convert(input, output);
    } catch (...) {
        return 0;
    }
}
