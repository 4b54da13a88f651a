/*
 * Turns a PDF, from a path or from memory, into a spreadsheet, RTF or HTML output. The public
 * functions wrap the work in Guarded, which turns exceptions into a failure text and a false
 * result, or into a throw if asked. RunConversion sets the options, opens the document, reads the
 * optional template, draws all pages and only then hands them to the writer for the requested
 * kind. The optional report is filled along the way, so it can hold results even when the
 * conversion fails.
 */
#include "htmlengine/writers/api/ConversionDriver.h"

#include "htmlengine/reader/fonts/FontFiles.h"
#include "htmlengine/reader/fonts/InstalledFonts.h"
#include "htmlengine/reader/objects/PdfErrors.h"
#include "htmlengine/reader/pages/Document.h"
#include "htmlengine/reader/streams/ImageDecoders.h"
#include "htmlengine/writers/api/DrawnDocument.h"
#include "htmlengine/writers/html/HtmlWriter.h"
#include "htmlengine/writers/rtf/RtfDxfWriter.h"
#include "htmlengine/writers/rtfframes/RtfWriter.h"
#include "htmlengine/writers/sheet/ExcelWriter.h"
#include "htmlengine/writers/template/ConversionTemplate.h"

#include <exception>
#include <functional>

namespace glean {

namespace {

// Thrown as char*, so it has to outlive the unwinding; static storage sees to that. Handlers must
// catch a character pointer, not std::exception.
char g_conversionFailed[] = "Conversion Failed";

using Opener = std::function<std::unique_ptr<CConvDocument>(const CConversionContext&, CInstalledFonts&)>;

// The first reason wins: a precise one recorded deep in the conversion is not replaced by a
// general one from an outer level. A null report is ignored.
void Fail(ConversionReport* report, std::string text)
{
    if (report && report->failure.empty()) report->failure = std::move(text);
}

// Combines two sources: the request holds what is special to this output, and the options hold the
// common settings, copied here after any template has been read.
bool WriteRtfDxf(CDrawnDocument& drawn, CConvDocument& document, const CConversionOptions& options,
                 const std::string& outputPath, const RtfDxfRequest& request, ConversionReport* report)
{
    RtfDxfParameters parameters;
    parameters.dxfVersion = request.dxfVersion;
    parameters.dxfTemplateFolder = request.dxfTemplateFolder;
    parameters.tableMode = request.tableMode;
    parameters.absolute = request.absolute;
    parameters.fixedFont = request.fixedFont;
    parameters.useOcr = options.useOcr;
    parameters.margin = options.margin;
    parameters.vectorGraphics = options.vectorGraphics;
    parameters.smartVectors = options.smartVectors;
    parameters.imagesToBackground = options.imagesToBackground;
    parameters.columnMinWidth = options.columnParagraphMinWidth;
    parameters.cancel = options.cancel;
    CRtfDxfWriter writer(drawn, &document.fonts, outputPath, parameters);
    const bool written = writer.Run();
    // Taken before the result is checked, so a run that fails also reports its skipped pages.
    if (report) report->overlapSkippedPages = writer.Statistics().overlapSkipped;
    if (!written) Fail(report, writer.Failure());
    return written;
}

// The document's column template as it stands.
void ReportTemplate(const CDocumentBase& document, ConversionReport* report)
{
    if (!report) return;
    report->templateLoaded = document.templateLoaded;
    report->horizontalLines[0] = document.yhLine[0];
    report->horizontalLines[1] = document.yhLine[1];
    report->columnCount = document.columnCount;
    // A spreadsheet run can report twice, after reading the template and again after writing, so
    // the lists are emptied first and not appended to.
    report->columnPositions.clear();
    report->columnTypes.clear();
    for (int32_t i = 0; i < document.columnCount; ++i) {
        report->columnPositions.push_back(document.columnPositions[static_cast<size_t>(i)]);
        report->columnTypes.push_back(document.columnTypes[static_cast<size_t>(i)]);
    }
}

// The order is fixed: options before opening, template before drawing, drawing before writing.
// Returning false leaves a reason in the report if there is one.
bool RunConversion(const std::string& outputPath, const std::string& templatePath, int32_t kind,
                   ConversionReport* report, const CCancelToken* cancel, const Opener& open,
                   const RtfDxfRequest& rtf = RtfDxfRequest())
{
    CConversionContext conversion;
    CConversionOptions& options = conversion.options;
    // kOutputNone shares the spreadsheet settings and is drawn like one, but it reaches no writer
    // and ends as a success.
    const bool spreadsheet = kind == kOutputSpreadsheet || kind == kOutputNone;
    options.spreadsheetLayout = options.excelFonts = options.excelSpacing = spreadsheet;
    options.rtfDxfLayout = kind == kOutputRtfDxf;
    // The spreadsheet writers place no pictures: the first drawing, which draws no pixels, is
    // all that reads the images.
    options.imageSamples = !spreadsheet;
    // Null when the caller offers no way to cancel, as in ConvertPdfMemory. Otherwise the token
    // must live until the conversion returns.
    options.cancel = cancel;
    PlugImageDecoders(conversion.decoders);
    CInstalledFonts installed = CInstalledFonts::FromSystem();
    // conversion and installed are declared before the document, so they are destroyed after it
    // and after the drawing and the writer. Keep that order, as the opener receives both by
    // reference.
    std::unique_ptr<CConvDocument> document = open(conversion, installed);
    // An input that cannot be read converts to nothing.
    if (!document) {
        Fail(report, "cannot open the input");
        return false;
    }
    // Set ahead of the template, which is read with these same options, and ahead of the writers,
    // which get the value from here.
    options.useOcr = 3;
    if (!templatePath.empty()) {
        std::string reason;
        document->templateLoaded = ReadConversionTemplate(templatePath, options, *document, &reason);
        // Comes before the check, so a template that was refused also shows in the report, with
        // templateLoaded false.
        ReportTemplate(*document, report);
        // A template that cannot be used ends the conversion before any page.
        if (!document->templateLoaded) {
            Fail(report, reason);
            return false;
        }
        document->templatePath = templatePath;
    }
    CDrawnDocument drawn(*document);
    // Each writer below takes its pages from drawn, so drawing has to be finished first.
    drawn.DrawAllPages();
    if (report) {
        report->contentLeftOutPages.clear();
        // Pages count from 1, and only those actually drawn are looked at. One that does not load
        // is passed over.
        for (int32_t n = 1; n <= drawn.DrawnPages(); ++n) {
            const CPdfPage* page = document->LoadPage(n, false);
            if (page && page->contentLeftOut) report->contentLeftOutPages.push_back(n);
        }
    }
    // The RTF writer ends on the token itself, after the page it is writing: the document
    // then holds the pages written so far.
    if (options.Cancelled() && (kind != kOutputRtfDxf || drawn.DrawnPages() == 0)) {
        // For kOutputRtfDxf this is reached only if no page was drawn. With 3 of 10 pages drawn,
        // that kind goes on and writes the 3.
        Fail(report, "cancelled");
        return false;
    }
    if (kind == kOutputSpreadsheet) {
        // The callbacks hold drawn by reference, so the writer must not outlive it. The first
        // returns only the result of PageBox and drops the box it fills.
        SheetPages pages{[&](int32_t n) {
                             HtmlPageBox box;
                             return drawn.PageBox(n, box);
                         },
                         [&](int32_t n) { return drawn.TextPage(n); }};
        CExcelWriter writer(std::move(pages), &document->fonts, options, document.get());
        // The result is kept rather than returned at once, because the learned columns are
        // reported whether or not the writing succeeded.
        const bool written = writer.Run(outputPath);
        // A learning run leaves the columns it found in the document's template.
        if (document->templateLoaded) ReportTemplate(*document, report);
        if (written) return true;
        Fail(report, "cannot write the output");
        return false;
    }
    if (kind == kOutputRtfFrames || kind == kOutputRtfRows) {
        RtfWriterOptions rtfOptions;
        // Frames and rows share one writer, and this flag is all that tells them apart.
        rtfOptions.tableMode = kind == kOutputRtfRows;
        rtfOptions.useOcr = options.useOcr;
        rtfOptions.imagesToBackground = options.imagesToBackground;
        rtfOptions.vectorGraphics = options.vectorGraphics;
        rtfOptions.margin = options.margin;
        rtfOptions.cancel = cancel;
        CRtfWriter writer(drawn, &document->fonts, outputPath, rtfOptions);
        if (writer.Write()) return true;
        Fail(report, "cannot write the output");
        return false;
    }
    if (kind == kOutputRtfDxf) return WriteRtfDxf(drawn, *document, options, outputPath, rtf, report);
    if (kind != kOutputHtml) return true; // no writer of this kind here: nothing is written
    HtmlWriterOptions writerOptions;
    writerOptions.useOcr = options.useOcr;
    writerOptions.imagesToBackground = options.imagesToBackground;
    writerOptions.margin = options.margin;
    writerOptions.vectorGraphics = options.vectorGraphics;
    // The name is appended as it is, so the folder must end with its separator.
    writerOptions.drawingLibrary = ExecutableFolder() + "linework.js";
    writerOptions.cancel = cancel;
    CHtmlWriter writer(drawn, &document->fonts, outputPath, writerOptions);
    if (writer.Write()) return true;
    // A cancel during writing comes after the check above, so the token is asked again to give the
    // right reason.
    Fail(report, options.Cancelled() ? "cancelled" : "cannot write the output");
    return false;
}

// A false result and an exception end the same way: false, or a throw if rethrow is set. Handlers
// are tried in order, so the PDF exception comes first and its code gets into the text.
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
    // Stands outside the try block, as the catch-all above would otherwise swallow it.
    if (rethrow) throw static_cast<char*>(g_conversionFailed);
    return false;
}

} // namespace

bool ConvertPdfDocument(const std::string& outputPath, const std::string& templatePath, const std::string& inputPath,
                        int32_t kind, bool rethrow)
{
    // The sixth argument, a null report, selects the longer overload, so this does not call
    // itself. The remaining arguments take their defaults.
    return ConvertPdfDocument(outputPath, templatePath, inputPath, kind, rethrow, nullptr);
}

bool ConvertPdfDocument(const std::string& outputPath, const std::string& templatePath, const std::string& inputPath,
                        int32_t kind, bool rethrow, ConversionReport* report, const CCancelToken* cancel,
                        const RtfDxfRequest* rtf)
{
    // Checked ahead of Guarded, so an empty path returns false even when rethrow is set. Only the
    // HTML and spreadsheet kinds are tested.
    if (outputPath.empty() && (kind == kOutputHtml || kind == kOutputSpreadsheet)) {
        Fail(report, "no output path");
        return false;
    }
    // Capturing by reference works because Guarded runs the function before it returns.
    return Guarded(rethrow, report, [&] {
        return RunConversion(outputPath, templatePath, kind, report, cancel,
                             [&](const CConversionContext& conversion, CInstalledFonts& installed) {
                                 return CConvDocument::Open(inputPath, conversion, installed);
                             },
                             rtf ? *rtf : RtfDxfRequest());
    });
}

// Takes no template, report or cancel token, so a failure shows only as false. The bytes must stay
// valid until the call returns.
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
