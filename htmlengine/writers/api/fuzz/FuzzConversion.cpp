// Converts a whole document held in memory to HTML (pictures included) and to spreadsheets, in a
// folder of its own.
#include "htmlengine/writers/api/ConversionDriver.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("glean-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    glean::ConvertPdfMemory((folder / "doc.html").string(), data, size, glean::kOutputHtml);
    std::error_code error;
    std::filesystem::remove(folder / "doc.html", error);
    std::filesystem::remove_all(folder / "doc_files", error);
    glean::ConvertPdfMemory((folder / "doc.xls").string(), data, size, glean::kOutputSpreadsheet);
    std::filesystem::remove(folder / "doc.xls", error);
    std::filesystem::remove(folder / "doc.ods", error);
    return 0;
}
