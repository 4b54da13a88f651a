#pragma once
// A one-page document made for a test and drawn through the document's render source at one
// device pixel per point, with the pinned test fonts installed.
#include "htmlengine/reader/pages/Document.h"
#include "htmlengine/reader/render/DocumentRenderSource.h"

#include "platform/tests/PinnedFonts.h"
#include "testsupport/PdfBuilder.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace glean::test {

inline CInstalledFonts& PinnedInstalledFonts()
{
    static CInstalledFonts installed = [] {
        testfonts::PinTestFonts();
        return CInstalledFonts::FromSystem();
    }();
    return installed;
}

// Keeps a copy of the glyph boxes that the text page takes over at the page's end.
class BoxKeepingRenderer : public CPageRenderer {
public:
    using CPageRenderer::CPageRenderer;
    std::vector<GlyphBox> boxes;

protected:
    void FinishPageText() override
    {
        boxes = Glyphs().boxes;
        CPageRenderer::FinishPageText();
    }
};

struct DrawnDocument {
    std::string bytes;
    CConversionContext conversion;
    std::unique_ptr<CConvDocument> document;
    std::unique_ptr<CDocumentRenderSource> source;
    std::unique_ptr<BoxKeepingRenderer> renderer;

    // Page 3 of `width` x `height` points with `resources` (the dictionary's inside) and
    // `content`; `extra` objects from number 10 on.
    DrawnDocument(int width, int height, const std::string& resources, const std::string& content,
                  const std::vector<std::pair<int, std::string>>& extra = {},
                  const std::vector<std::pair<int, std::pair<std::string, std::string>>>& streams = {})
    {
        testsupport::PdfBuilder pdf;
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " +
                          std::to_string(height) + "] /Resources << " + resources + " >> /Contents 4 0 R >>");
        pdf.Stream(4, "", content);
        for (const auto& [number, body] : extra)
            pdf.Object(number, body);
        for (const auto& [number, stream] : streams)
            pdf.Stream(number, stream.first, stream.second);
        bytes = pdf.Build();
        document = CConvDocument::OpenMemory(bytes.data(), bytes.size(), conversion, PinnedInstalledFonts());
        if (!document)
            return;
        source = std::make_unique<CDocumentRenderSource>(*document);
        renderer = std::make_unique<BoxKeepingRenderer>(*source);
    }

    void Draw(gp::RasterTarget* raster = nullptr, const DrawOptions& options = {})
    {
        const CRenderPage* page = source->LoadPage(1);
        renderer->DrawPage(1, 1, raster, 72.0, 20.0, page->height, page->width, 1.0, options);
    }

    CTextPage* Text() { return source->TextPage(1); }
};

} // namespace glean::test
