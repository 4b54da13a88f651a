// Fuzzes page extraction end to end: the input is the content stream of a page whose resources
// hold a standard font, a one-glyph Type 3 font, an image, a form that shows text, an axial
// shading and a shading pattern, and whose annotations are a link and a text widget with an
// appearance. Each page is extracted twice, with every option on and with the loader's set,
// so text showing, path painting, clipping, shadings, images, widgets and the clean-up passes
// all see the input.
#include "engine/page/extract/ExtractPage.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/fuzz/FuzzPageFailure.h"
#include "engine/page/fuzz/FuzzPdf.h"
#include "engine/page/geometry/OrelException.h"
#include "engine/page/model/CEDOCDocument.h"
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosException.h"
#include "engine/reader/CosHandles.h"
#include "engine/reader/CosInterface.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace {

std::string Stream(const std::string& dict, const std::string& data)
{
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

std::string Pdf(const std::string& content)
{
    const std::string form = "BT /F1 9 Tf 2 2 Td (form) Tj ET 0 0 5 5 re f";
    const std::string glyph = "500 0 0 0 500 500 d1 0 0 500 500 re f";
    const std::string appearance = "/Tx BMC BT /F1 10 Tf 2 4 Td (field) Tj ET EMC";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [12 0 R] >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [11 0 R 12 0 R] /Resources << "
        "/Font << /F1 5 0 R /F3 6 0 R >> /XObject << /Im1 8 0 R /Fm1 9 0 R >> "
        "/Shading << /Sh1 10 0 R >> /Pattern << /P1 << /PatternType 2 /Shading 10 0 R >> >> >> "
        "/Contents 4 0 R >>",
        Stream("", content),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 500 500] /FontMatrix [0.001 0 0 0.001 0 0] "
        "/CharProcs << /bullet 7 0 R >> /Encoding << /Differences [65 /bullet] >> /FirstChar 65 "
        "/LastChar 65 /Widths [500] /Resources << >> >>",
        Stream("", glyph),
        Stream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray",
               std::string("\x10\x80\xF0\xFF", 4)),
        Stream("/Type /XObject /Subtype /Form /BBox [0 0 50 50] /Resources << /Font << /F1 5 0 R >> >>", form),
        "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function << /FunctionType 2 "
        "/Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> /Extend [true true] >>",
        "<< /Type /Annot /Subtype /Link /Rect [10 10 100 30] /A << /S /URI /URI (https://example.org) >> >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (value) /Rect [200 200 300 220] /P 3 0 R "
        "/AP << /N 13 0 R >> /DA (/F1 10 Tf 0 g) >>",
        Stream("/Type /XObject /Subtype /Form /BBox [0 0 100 20] /Resources << /Font << /F1 5 0 R >> >>",
               appearance),
    };
    return FuzzPdf(objects);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string pdf = Pdf(std::string(reinterpret_cast<const char*>(data), size));
    // Every option, then the options the per-page loader uses.
    for (int options : {0x7FFF, PerPageLoaderOptions(true, true)}) {
        try {
            CosMemorySource source;
            source.data = pdf.data();
            source.size = static_cast<int>(pdf.size());
            CosDocRef doc(new CosDocContext(new CosDoc(source, "\0")));
            CosObjRef page;
            CosDocGetPage(page, doc, 0);
            CosObjRef catalog;
            CosDocGetRoot(catalog, doc);
            CEDOCDocument document;
            int status = 0;
            ExtractPage(page, catalog, &document, options, "", 50000, &status, nullptr);
        } catch (...) {
            SwallowPageFailure();
        }
    }
    return 0;
}
