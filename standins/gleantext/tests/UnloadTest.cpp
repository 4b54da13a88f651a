// The library loaded, used and unloaded as a host does it, apart from the tests that link it.
#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <malloc.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with this macro, Clang through __has_feature. That test sits in
// an #if of its own because a compiler without __has_feature could not parse the call.
#define TIDE_ASAN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TIDE_ASAN_HEAP 1
#endif
#endif
#ifdef TIDE_ASAN_HEAP
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#else
// g++ 12 ships the runtime's entry without its header.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif
#endif

namespace {

namespace fs = std::filesystem;

// AddressSanitizer replaces malloc, so the C library's own statistics would miss its blocks and
// the sanitizer's allocator is asked instead.
std::size_t HeapInUse()
{
#ifdef TIDE_ASAN_HEAP
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// A page of short lines in two columns, which the layout cuts into blocks.
std::string ColumnsPage()
{
    // Tm sets an absolute position for each string: the columns start at x 72 and 332, and the
    // lines go down from y 720 to 314 in steps of 14.
    std::string content = "BT /F1 10 Tf\n";
    for (int line = 0; line < 30; ++line)
        for (int column = 0; column < 2; ++column)
            content += "1 0 0 1 " + std::to_string(72 + 260 * column) + " " + std::to_string(720 - 14 * line) +
                       " Tm (Words of line " + std::to_string(line) + " in column " + std::to_string(column) +
                       ") Tj\n";
    content += "ET";
    testsupport::PdfBuilder pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                  "/Resources << /Font << /F1 5 0 R >> >> >>");
    pdf.Stream(4, "", content);
    pdf.Object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    return pdf.Build();
}

TEST(GleanTextUnload, GivesBackWhatItKept)
{
    const fs::path folder = fs::temp_directory_path() / ("gleantext-unload-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string in = (folder / "columns.pdf").string();
    const std::string out = (folder / "columns.txt").string();
    std::ofstream(in, std::ios::binary) << ColumnsPage();
    // The first round also fills the C library's own caches (locales, converters).
    std::size_t kept = 0;
    for (int round = 0; round < 3; ++round) {
        const std::size_t before = HeapInUse();
        // RTLD_NOW resolves every function at load, so an unresolved one fails here and not in the
        // middle of a conversion. RTLD_LOCAL keeps the library's symbols from serving other
        // libraries.
        void* library = dlopen(GLEANTEXT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        auto convert = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(library, "PDF_to_Text_VB6"));
        ASSERT_NE(convert, nullptr);
        EXPECT_EQ(convert(in.c_str(), out.c_str()), 1);
        // `convert` points into the library and must not be called after this. The heap is read
        // only afterwards, so that what the library frees while unloading counts as given back.
        dlclose(library);
        const std::size_t after = HeapInUse();
        // The sizes are unsigned, so a heap that shrank would wrap to a huge number without this
        // test. Each round overwrites `kept`, which leaves the last round's growth to be judged.
        kept = after > before ? after - before : 0;
    }
    fs::remove_all(folder);
    // The limit is 16384 bytes for one round of load, convert and unload.
    EXPECT_LT(kept, std::size_t{16} << 10);
}

} // namespace
