#pragma once
// A one-page document whose content runs through the page painters into an extraction context
// set up as page extraction sets it (page and clip rectangle, clip region, phrase grid), and
// short descriptions of the paths that come out.
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/extract/PageHandlers.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/resources/OrelPage.h"
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosHandles.h"
#include "engine/reader/CosInterface.h"
#include "testsupport/MemoryPdf.h"
#include "testsupport/PdfBuilder.h"

#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace paint_test {

class PaintedPage {
public:
    // The page is 612 by 792 points.
    explicit PaintedPage(int options = kOptionPaintPaths, int imageLimit = 50000)
        : context(options, "", imageLimit)
    {
        CEDOCRect page(0, 792, 612, 0);
        context.Page()->pageRect = page;
        context.workingPath.CEDOCRect::operator=(page);
        context.clipRegion = platform::Region::FromRect(0, 792, 612, 0);
        context.grid = std::make_unique<SpatialGrid>(page, 15, 15);
    }

    // Runs `content` as the page's content; `resources` are the entries of its resource
    // dictionary and `objects` further objects from 10 on. The context carries over.
    void Run(const std::string& content, const std::string& resources = "",
             const std::vector<std::pair<int, std::string>>& objects = {})
    {
        testsupport::PdfBuilder builder;
        builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        builder.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        builder.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << " +
                              resources + " >> >>");
        builder.Stream(4, "", content);
        for (const auto& [number, body] : objects)
            builder.Object(number, body);
        bytes_ = builder.Build();
        doc_ = testsupport::OpenPdfBytes(bytes_);
        CosObjRef pageRef;
        CosDocGetPage(pageRef, doc_, 0);
        OrelPage page(pageRef, nullptr, nullptr);
        page.GetPageInterpreter().SetHandlers(&handlers_);
        page.RunContents(&context);
    }

    std::vector<const CEDOCPath*> Paths() const
    {
        std::vector<const CEDOCPath*> paths;
        CEDOCObList& list = context.Page()->paths;
        ListPosition pos = list.GetHeadPosition();
        while (pos)
            paths.push_back(static_cast<const CEDOCPath*>(list.GetNextValue(pos)));
        return paths;
    }

    ExtractionContext context;

private:
    PageHandlers handlers_;
    std::string bytes_;  // the reader borrows them
    CosDocRef doc_;
};

inline std::vector<const CEDOCPath*> Parts(const CEDOCPath& path)
{
    std::vector<const CEDOCPath*> parts;
    if (path.subPaths) {
        ListPosition pos = path.subPaths->GetHeadPosition();
        while (pos)
            parts.push_back(static_cast<const CEDOCPath*>(path.subPaths->GetNextValue(pos)));
    }
    return parts;
}

// "kind 1 flags 0x400 style 0x20000 [10 11 200 9] (10 10)-(200 10)", the ends only for lines
// and curves, then the parts in braces.
inline std::string Describe(const CEDOCPath& path)
{
    std::ostringstream out;
    out << "kind " << path.kind << " flags 0x" << std::hex << path.paintFlags << " style 0x" << path.segmentStyle
        << std::dec << " [" << path.left << ' ' << path.top << ' ' << path.right << ' ' << path.bottom << ']';
    if (path.segmentStyle == CEDOCPath::kLine || path.segmentStyle == CEDOCPath::kCurve)
        out << " (" << path.x1 << ' ' << path.y1 << ")-(" << path.x2 << ' ' << path.y2 << ')';
    const auto parts = Parts(path);
    if (!parts.empty()) {
        out << " {";
        for (size_t i = 0; i < parts.size(); ++i)
            out << (i ? "; " : "") << Describe(*parts[i]);
        out << '}';
    }
    return out.str();
}

inline std::vector<std::string> DescribeAll(const PaintedPage& page)
{
    std::vector<std::string> all;
    for (const CEDOCPath* path : page.Paths())
        all.push_back(Describe(*path));
    return all;
}

} // namespace paint_test
