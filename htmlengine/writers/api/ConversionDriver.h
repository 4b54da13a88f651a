#pragma once
// One conversion of a PDF file: opens the document, draws every page once (which fills each
// page's text page), hands the drawn document to the writer of the output kind, and frees
// everything. Answers true when the run reached its end; false when the input cannot be opened
// or is refused, when the writer cannot make its files, or when anything throws, unless
// `rethrow` asks for the char* text "Conversion Failed" instead. Not reentrant: the exports
// hold a process-wide lock around it.
#include <cstdint>
#include <string>

namespace glean {

enum OutputKind : int32_t {
    kOutputSpreadsheet = 2,
    kOutputHtml = 3,
    kOutputRtfDxf = 5,
    kOutputRtf = 6,
    kOutputRtfFrames = 7,
    kOutputNone = 8,
};

bool ConvertPdfDocument(const std::string& outputPath, const std::string& templatePath, const std::string& inputPath,
                        int32_t kind, bool rethrow);
// The same over a PDF held in memory (the fuzz target's road).
bool ConvertPdfMemory(const std::string& outputPath, const void* data, std::size_t size, int32_t kind);

} // namespace glean
