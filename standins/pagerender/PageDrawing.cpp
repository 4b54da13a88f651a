/*
 * Turns a page number and a resolution into a drawn raster. The box in points gives the pixel
 * size, which is checked before the raster is allocated, and fonts are loaded only for a page that
 * passed. The render source and renderer end with their block, before the caches are purged.
 * Nothing here locks, so the caller holds the engine lock.
 */
#include "standins/pagerender/PageDrawing.h"

#include "standins/pagerender/DocumentTable.h"

#include "htmlengine/reader/render/DocumentRenderSource.h"
#include "htmlengine/reader/render/PageRenderer.h"

#include <cmath>

namespace pagerender {

bool UprightPageBox(glean::CViewerDocument& document, int32_t page, PageBox& box)
{
    return document.PageSize(page, box.width, box.height);
}

bool PictureSize(const PageBox& box, int resolution, int& width, int& height)
{
    if (resolution < 1 || box.width < 1 || box.height < 1) return false;
    // Working in double keeps the product from overflowing an int. A side of 595 points at 96 dpi
    // is 793.33, so 794 pixels.
    const double w = std::ceil(static_cast<double>(box.width) * resolution / 72.0);
    const double h = std::ceil(static_cast<double>(box.height) * resolution / 72.0);
    // Compared before the casts, since converting a double too large for int is undefined.
    if (w > static_cast<double>(kMaxPictureSide) || h > static_cast<double>(kMaxPictureSide)) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

std::unique_ptr<gp::RasterTarget> DrawPage(OpenDocument& document, int32_t page, int resolution)
{
    glean::CConvDocument& doc = document.Document();
    PageBox box;
    int width = 0;
    int height = 0;
    if (!UprightPageBox(*document.viewer, page, box) || !PictureSize(box, resolution, width, height)) return nullptr;
    auto raster = std::make_unique<gp::RasterTarget>(width, height);
    if (!raster->IsValid()) return nullptr;
    raster->Clear(0xFFFFFF);
    LoadFonts(document);
    {
        // One page's display lists and text at a time: memory follows the largest page.
        glean::CDocumentRenderSource source(doc);
        if (!source.LoadPage(page)) return nullptr;
        const double dpi = resolution;
        glean::CPageRenderer renderer(source);
        // The sides passed are the exact ones, not the raster's rounded-up size.
        renderer.DrawPage(page, 1, raster.get(), dpi, 1440.0 / dpi, box.height * dpi / 72.0, box.width * dpi / 72.0,
                          1.0, glean::DrawOptions{});
    }
    // Fonts and images of this page go with it: a long export keeps to the largest page's memory.
    doc.PurgeCaches(true);
    return raster;
}

} // namespace pagerender
