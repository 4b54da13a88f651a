// Each stand-in export, and each gleanhtml export the front end calls, has exactly the type the
// converter manager looks it up with; a drifted signature would be called through the wrong
// type after dlsym, so the mismatch must stop the build.
#include <type_traits>

#include "frontend/converters/ConverterTypes.h"
#include "htmlengine/writers/api/GleanHtml.h"
#include "standins/gleantext/GleanText.h"
#include "standins/pagerender/PageRender.h"
#include "standins/tidecom/TideCom.h"

namespace {

template <typename Declared, typename Exported>
constexpr bool kSame = std::is_same_v<Declared, Exported>;

static_assert(kSame<PdfToHtmlExport, decltype(&PDF_to_HTML_VB6)>);
static_assert(kSame<PdfToTextExport, decltype(&PDF_to_Text_VB6)>);
static_assert(kSame<OpenPdfExport, decltype(&OpenPDF)>);
static_assert(kSame<ClosePdfExport, decltype(&ClosePDF)>);
static_assert(kSame<GetPageNumExport, decltype(&GetPageNum)>);
static_assert(kSame<GetPageSizeExport, decltype(&GetPageWidth)>);
static_assert(kSame<GetPageSizeExport, decltype(&GetPageHeight)>);
static_assert(kSame<ExportImgExport, decltype(&ExportIMG)>);
static_assert(kSame<DllRegisterServerExport, decltype(&DllRegisterServer)>);
static_assert(kSame<Pdf2WordCreateExport, decltype(&PDF2Word_Create)>);
static_assert(kSame<Pdf2WordSetModeExport, decltype(&PDF2Word_SetMode)>);
static_assert(kSame<Pdf2WordConvertFileExport, decltype(&PDF2Word_ConvertFile)>);
static_assert(kSame<Pdf2WordReleaseExport, decltype(&PDF2Word_Release)>);

}  // namespace
