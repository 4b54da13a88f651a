#include "htmlengine/writers/api/ConversionDriver.h"

#include "htmlengine/reader/fonts/InstalledFonts.h"
#include "htmlengine/reader/objects/PdfErrors.h"
#include "htmlengine/reader/pages/Document.h"
#include "htmlengine/reader/streams/ImageDecoders.h"
#include "htmlengine/writers/api/DrawnDocument.h"
#include "htmlengine/writers/html/HtmlWriter.h"
#include "htmlengine/writers/sheet/ExcelWriter.h"
#include "htmlengine/writers/template/ConversionTemplate.h"

#include <exception>
#include <functional>

namespace glean {

namespace {

char g_conversionFailed[] = "Conversion Failed";

using Opener = std::function<std::unique_ptr<CConvDocument>(const CConversionContext&, CInstalledFonts&)>;

void Fail(ConversionReport* report, std::string text)
{
    if (report && report->failure.empty()) report->failure = std::move(text);
}

// The document's column template as it stands.
void ReportTemplate(const CDocumentBase& document, ConversionReport* report)
{
    if (!report) return;
    report->templateLoaded = document.templateLoaded;
    report->horizontalLines[0] = document.yhLine[0];
    report->horizontalLines[1] = document.yhLine[1];
    report->columnCount = document.columnCount;
    report->columnPositions.clear();
    report->columnTypes.clear();
    for (int32_t i = 0; i < document.columnCount; ++i) {
        report->columnPositions.push_back(document.columnPositions[static_cast<size_t>(i)]);
        report->columnTypes.push_back(document.columnTypes[static_cast<size_t>(i)]);
    }
}

bool RunConversion(const std::string& outputPath, const std::string& templatePath, int32_t kind,
                   ConversionReport* report, const CCancelToken* cancel, const Opener& open)
{
    CConversionContext conversion;
    CConversionOptions& options = conversion.options;
    const bool spreadsheet = kind == kOutputSpreadsheet || kind == kOutputNone;
    options.spreadsheetLayout = options.excelFonts = options.excelSpacing = spreadsheet;
    options.rtfDxfLayout = kind == kOutputRtfDxf;
    options.cancel = cancel;
    PlugImageDecoders(conversion.decoders);
    CInstalledFonts installed = CInstalledFonts::FromSystem();
    std::unique_ptr<CConvDocument> document = open(conversion, installed);
    // An input that cannot be read converts to nothing.
    if (!document) {
        Fail(report, "cannot open the input");
        return false;
    }
    options.useOcr = 3;
    if (!templatePath.empty()) {
        std::string reason;
        document->templateLoaded = ReadConversionTemplate(templatePath, options, *document, &reason);
        ReportTemplate(*document, report);
        // A template that cannot be used ends the conversion before any page.
        if (!document->templateLoaded) {
            Fail(report, reason);
            return false;
        }
        document->templatePath = templatePath;
    }
    CDrawnDocument drawn(*document);
    drawn.DrawAllPages();
    if (options.Cancelled()) {
        Fail(report, "cancelled");
        return false;
    }
    if (kind == kOutputSpreadsheet) {
        SheetPages pages{[&](int32_t n) {
                             HtmlPageBox box;
                             return drawn.PageBox(n, box);
                         },
                         [&](int32_t n) { return drawn.TextPage(n); }};
        CExcelWriter writer(std::move(pages), &document->fonts, options, document.get());
        const bool written = writer.Run(outputPath);
        // A learning run leaves the columns it found in the document's template.
        if (document->templateLoaded) ReportTemplate(*document, report);
        if (written) return true;
        Fail(report, "cannot write the output");
        return false;
    }
    if (kind != kOutputHtml) return true; // no writer of this kind here: nothing is written
    HtmlWriterOptions writerOptions;
    writerOptions.useOcr = options.useOcr;
    writerOptions.imagesToBackground = options.imagesToBackground;
    writerOptions.margin = options.margin;
    writerOptions.cancel = cancel;
    CHtmlWriter writer(drawn, &document->fonts, outputPath, writerOptions);
    if (writer.Write()) return true;
    Fail(report, options.Cancelled() ? "cancelled" : "cannot write the output");
    return false;
}

bool Guarded(bool rethrow, ConversionReport* report, const std::function<bool()>& run)
{
    try {
        if (run()) return true;
    } catch (const C_PDF_Exception& e) {
        Fail(report, "damaged input (C_PDF_Exception " + std::to_string(e.code) + ")");
    } catch (const std::exception& e) {
        Fail(report, e.what());
    } catch (...) {
        Fail(report, "conversion failed");
    }
    if (rethrow) throw static_cast<char*>(g_conversionFailed);
    return false;
}

} // namespace

bool ConvertPdfDocument(const std::string& outputPath, const std::string& templatePath, const std::string& inputPath,
                        int32_t kind, bool rethrow)
{
    return ConvertPdfDocument(outputPath, templatePath, inputPath, kind, rethrow, nullptr);
}

bool ConvertPdfDocument(const std::string& outputPath, const std::string& templatePath, const std::string& inputPath,
                        int32_t kind, bool rethrow, ConversionReport* report, const CCancelToken* cancel)
{
    if (outputPath.empty() && (kind == kOutputHtml || kind == kOutputSpreadsheet)) {
        Fail(report, "no output path");
        return false;
    }
    return Guarded(rethrow, report, [&] {
        return RunConversion(outputPath, templatePath, kind, report, cancel,
                             [&](const CConversionContext& conversion, CInstalledFonts& installed) {
                                 return CConvDocument::Open(inputPath, conversion, installed);
                             });
    });
}

bool ConvertPdfMemory(const std::string& outputPath, const void* data, std::size_t size, int32_t kind)
{
    return Guarded(false, nullptr, [&] {
        return RunConversion(outputPath, std::string(), kind, nullptr, nullptr,
                             [&](const CConversionContext& conversion, CInstalledFonts& installed) {
                                 return CConvDocument::OpenMemory(data, size, conversion, installed);
                             });
    });
}

} // namespace glean
