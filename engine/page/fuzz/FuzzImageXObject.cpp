// Fuzzes image XObjects through the page painters: the first line of the input is the image
// dictionary's entries, the rest its stream data. The image is written into a small PDF (object
// 6 is a gray picture that the entries may name as SMask or Mask), read back, and painted twice
// (the second painting finds the stream decoded) with page images wanted.
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/fuzz/FuzzPageFailure.h"
#include "engine/page/extract/PageHandlers.h"
#include "engine/page/fuzz/FuzzPdf.h"
#include "engine/page/image/XObjectNodes.h"
#include "engine/page/resources/OrelPage.h"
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

std::string Pdf(const std::string& entries, const std::string& data)
{
    const std::string content = "q 100 0 0 80 10 10 cm /Im1 Do Q q 0 50 -50 0 300 300 cm /Im1 Do Q";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im1 5 0 R >> >> "
        "/Contents 4 0 R >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /XObject /Subtype /Image " + entries + " /Length " + std::to_string(data.size()) +
            " >>\nstream\n" + data + "\nendstream",
        "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray "
        "/Length 4 >>\nstream\n\x10\x80\xF0\xFF\nendstream",
    };
    return FuzzPdf(objects);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t line = input.find('\n');
    const std::string entries = input.substr(0, line);
    const std::string stream = line == std::string::npos ? std::string() : input.substr(line + 1);
    const std::string pdf = Pdf(entries, stream);
    try {
        CosMemorySource source;
        source.data = pdf.data();
        source.size = static_cast<int>(pdf.size());
        CosDocRef doc(new CosDocContext(new CosDoc(source, "\0")));
        CosObjRef page;
        CosDocGetPage(page, doc, 0);
        ExtractionContext context(kOptionPageImages, "", 50000);
        context.workingPath.Set(0, 792, 612, 0);
        context.Page()->pageRect.Set(0, 792, 612, 0);
        VisitedXObjectSet visited;
        OrelPage orelPage(page, nullptr, &visited);
        PageHandlers handlers;
        orelPage.GetPageInterpreter().SetHandlers(&handlers);
        CollectXObjects(orelPage, context.xobjectNodes);
        orelPage.RunContents(&context);
        FreeXObjectNodes(context.xobjectNodes);
    } catch (...) {
        SwallowPageFailure();
    }
    return 0;
}
