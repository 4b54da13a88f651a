#pragma once
// One conversion of a PDF file: opens the document, reads the conversion template when a path
// is given, draws every page once (which fills each page's text page), hands the drawn document
// to the writer of the output kind, and frees everything. Answers true when the run reached its
// end; false when the input cannot be opened or is refused, when the template cannot be used
// (before any page is drawn), when the writer cannot make its files, when the run was cancelled
// (kind 5 instead saves the pages written up to the cancel once a page was drawn) or when
// anything throws, unless `rethrow` asks for the char* text "Conversion Failed" instead.
// Every option lives for this one conversion. Not reentrant: the exports hold a process-wide
// lock around it.
#include "htmlengine/reader/objects/ConversionContext.h"

#include <cstdint>
#include <string>
#include <vector>

namespace glean {

enum OutputKind : int32_t {
    kOutputSpreadsheet = 2,
    kOutputHtml = 3,
    kOutputRtfDxf = 5,
    kOutputRtfFrames = 6, // text in frames at its place
    kOutputRtfRows = 7,   // text as table rows and plain paragraphs
    kOutputNone = 8,
};

// What a conversion tells beside its answer.
struct ConversionReport {
    std::string failure; // why the answer is false, when known
    bool templateLoaded = false;
    // The document's column template after the template was read, and after a spreadsheet
    // run (which may have learned its columns).
    int32_t horizontalLines[2] = {12, 12};
    int32_t columnCount = -1;
    std::vector<int32_t> columnPositions;
    std::vector<std::string> columnTypes;
    // Kind 5: pages whose text the overlap rule left out.
    std::vector<int32_t> overlapSkippedPages;
    // Pages whose contents did not decode, whole or in part: what they held is missing.
    std::vector<int32_t> contentLeftOutPages;
};

// Settings of the RTF and DXF writer (kind 5) that no export passes; all off by default.
struct RtfDxfRequest {
    int32_t dxfVersion = 0; // nonzero: one DXF drawing per page
    std::string dxfTemplateFolder; // empty: DXF/ beside the program
    bool tableMode = false;
    bool absolute = false;
    int32_t fixedFont = 0;
};

bool ConvertPdfDocument(const std::string& outputPath, const std::string& templatePath, const std::string& inputPath,
                        int32_t kind, bool rethrow);
bool ConvertPdfDocument(const std::string& outputPath, const std::string& templatePath, const std::string& inputPath,
                        int32_t kind, bool rethrow, ConversionReport* report, const CCancelToken* cancel = nullptr,
                        const RtfDxfRequest* rtf = nullptr);
// The same over a PDF held in memory (the fuzz target's road).
bool ConvertPdfMemory(const std::string& outputPath, const void* data, std::size_t size, int32_t kind);

} // namespace glean
