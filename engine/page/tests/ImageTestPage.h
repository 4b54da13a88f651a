#pragma once
// Pages for the image tests: a one-page PDF written by the test builder (catalog 1, page tree
// 2, page 3 with the given resources, contents 4, further objects from 10 on), opened from
// memory, and run through the page painters with a context whose clip box is the page and
// whose XObject node list is filled, as the extraction driver sets them up.
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/extract/PageHandlers.h"
#include "engine/page/image/XObjectNodes.h"
#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/resources/OrelPage.h"
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosHandles.h"
#include "engine/reader/CosInterface.h"
#include "testsupport/MemoryPdf.h"
#include "testsupport/PdfBuilder.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace image_test {

using Bytes = std::vector<uint8_t>;

// A byte string from byte values.
inline std::string Raw(std::initializer_list<int> bytes)
{
    std::string out;
    for (int b : bytes)
        out.push_back(static_cast<char>(b));
    return out;
}

// RGB pixels from 0xRRGGBB colours.
inline Bytes RGB(std::initializer_list<uint32_t> colours)
{
    Bytes out;
    for (uint32_t c : colours) {
        out.push_back(static_cast<uint8_t>(c >> 16));
        out.push_back(static_cast<uint8_t>(c >> 8));
        out.push_back(static_cast<uint8_t>(c));
    }
    return out;
}

struct StreamObject {
    int number;
    std::string entries;
    std::string data;
};

class PageDoc {
public:
    PageDoc(const std::string& content, const std::string& resources, const std::vector<StreamObject>& streams = {},
            const std::vector<std::pair<int, std::string>>& objects = {})
    {
        testsupport::PdfBuilder builder;
        builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>")
            .Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
            .Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources " + resources +
                           " /Contents 4 0 R >>")
            .Stream(4, "", content);
        for (const StreamObject& stream : streams)
            builder.Stream(stream.number, stream.entries, stream.data);
        for (const auto& [number, text] : objects)
            builder.Object(number, text);
        bytes_ = builder.Build();
        doc_ = testsupport::OpenPdfBytes(bytes_);
    }

    CosObjRef Page() const
    {
        CosObjRef page;
        CosDocGetPage(page, doc_, 0);
        return page;
    }

    CosObjRef Object(int number) const
    {
        return CosObjRef(new CosObjectContainer(doc_.Context()->doc->GetObject(number).release(), doc_));
    }

private:
    std::string bytes_;  // the reader borrows them
    CosDocRef doc_;
};

// A context as the driver makes it: the page rectangle is the media box (the painters start
// the clip box from it), images wanted unless told.
inline std::unique_ptr<ExtractionContext> NewContext(int options = kOptionPageImages, int imageLimit = 50000)
{
    auto context = std::make_unique<ExtractionContext>(options, "", imageLimit);
    context->Page()->pageRect.Set(0, 792, 612, 0);
    return context;
}

// Runs the page's content into the context; the page's objects end up in context.Page().
inline void RunPage(CosObjRef page, ExtractionContext& context)
{
    VisitedXObjectSet visited;
    OrelPage orelPage(page, nullptr, &visited);
    PageHandlers handlers;
    orelPage.GetPageInterpreter().SetHandlers(&handlers);
    CollectXObjects(orelPage, context.xobjectNodes);
    orelPage.RunContents(&context);
    // The nodes point into the page's XObjects, which die here.
    FreeXObjectNodes(context.xobjectNodes);
}

template <class T>
std::vector<T*> Objects(CEDOCObList& list)
{
    std::vector<T*> out;
    for (auto at = list.GetHeadPosition(); at;)
        out.push_back(dynamic_cast<T*>(list.GetNextValue(at)));
    return out;
}

inline std::vector<CEDOCImage*> Images(ExtractionContext& context) { return Objects<CEDOCImage>(context.Page()->images); }
inline std::vector<CEDOCPath*> Paths(ExtractionContext& context) { return Objects<CEDOCPath>(context.Page()->paths); }

inline std::vector<uint8_t> Pixels(const CEDOCImage& image)
{
    int size = 0;
    const uint8_t* data = image.GetData(&size);
    return data ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
}

// An image XObject named Im1 as object 10, painted by `content`.
inline PageDoc ImagePage(const std::string& entries, const std::string& data,
                         const std::string& content = "q 100 0 0 50 10 20 cm /Im1 Do Q",
                         const std::vector<StreamObject>& more = {})
{
    std::vector<StreamObject> streams{{10, "/Type /XObject /Subtype /Image " + entries, data}};
    streams.insert(streams.end(), more.begin(), more.end());
    return PageDoc(content, "<< /XObject << /Im1 10 0 R >> >>", streams);
}

} // namespace image_test
