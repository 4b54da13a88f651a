#include "htmlengine/writers/api/ConversionDriver.h"

#include "htmlengine/reader/fonts/InstalledFonts.h"
#include "htmlengine/reader/pages/Document.h"
#include "htmlengine/reader/streams/ImageDecoders.h"
#include "htmlengine/writers/api/DrawnDocument.h"
#include "htmlengine/writers/html/HtmlWriter.h"

#include <exception>
#include <functional>

namespace glean {

namespace {

char g_conversionFailed[] = "Conversion Failed";

bool RunConversion(const std::string& outputPath, int32_t kind,
                   const std::function<std::unique_ptr<CConvDocument>(const CConversionContext&, CInstalledFonts&)>& open)
{
    CConversionContext conversion;
    PlugImageDecoders(conversion.decoders);
    CInstalledFonts installed = CInstalledFonts::FromSystem();
    std::unique_ptr<CConvDocument> document = open(conversion, installed);
    // An input that cannot be read converts to nothing.
    if (!document) return false;
    document->useOCR = 3;
    CDrawnDocument drawn(*document);
    drawn.DrawAllPages();
    if (kind != kOutputHtml) return true; // no writer of this kind here: nothing is written
    HtmlWriterOptions options;
    options.useOcr = document->useOCR;
    CHtmlWriter writer(drawn, &document->fonts, outputPath, options);
    return writer.Write();
}

bool Guarded(bool rethrow, const std::function<bool()>& run)
{
    try {
        if (run()) return true;
    } catch (...) {
    }
    if (rethrow) throw static_cast<char*>(g_conversionFailed);
    return false;
}

} // namespace

bool ConvertPdfDocument(const std::string& outputPath, const std::string& /*templatePath*/,
                        const std::string& inputPath, int32_t kind, bool rethrow)
{
    if (outputPath.empty() && kind == kOutputHtml) return false;
    return Guarded(rethrow, [&] {
        return RunConversion(outputPath, kind, [&](const CConversionContext& conversion, CInstalledFonts& installed) {
            return CConvDocument::Open(inputPath, conversion, installed);
        });
    });
}

bool ConvertPdfMemory(const std::string& outputPath, const void* data, std::size_t size, int32_t kind)
{
    return Guarded(false, [&] {
        return RunConversion(outputPath, kind, [&](const CConversionContext& conversion, CInstalledFonts& installed) {
            return CConvDocument::OpenMemory(data, size, conversion, installed);
        });
    });
}

} // namespace glean
