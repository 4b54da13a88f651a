// Pages of a real document drawn through the document's render source: forms found in the
// page's resources and replayed with their own, names no resource defines, damaged XObjects.
#include "htmlengine/reader/render/DocumentRenderSource.h"
#include "htmlengine/reader/pages/Document.h"

#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

using namespace glean;
using testsupport::PdfBuilder;

namespace {

// One page of 200 x 100 points naming the form /Fm (object 5, whose colour space /CS0 is its
// own resource) and the XObject /Bad without a Subtype; drawn at one pixel per point.
uint32_t PixelAfterDrawing(const std::string& content, int x, int y)
{
    PdfBuilder pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] "
                  "/Resources << /XObject << /Fm 5 0 R /Bad 6 0 R >> /ExtGState << /GS0 << /LW 2 >> >> >> "
                  "/Contents 4 0 R >>");
    pdf.Stream(4, "", content);
    pdf.Stream(5, "/Type /XObject /Subtype /Form /BBox [0 0 50 50] /Matrix [1 0 0 1 100 20] "
                  "/Resources << /ColorSpace << /CS0 /DeviceRGB >> >>",
               "/CS0 cs 0 0 1 sc 0 0 50 50 re f");
    pdf.Stream(6, "/Type /XObject", "0 0 1 rg 0 0 200 100 re f");
    const std::string bytes = pdf.Build();
    CConversionContext conversion;
    CInstalledFonts installed{std::vector<platform::InstalledFace>{}};
    auto document = CConvDocument::OpenMemory(bytes.data(), bytes.size(), conversion, installed);
    EXPECT_TRUE(document);
    if (!document)
        return 0;
    CDocumentRenderSource source(*document);
    gp::RasterTarget raster(200, 100);
    CPageRenderer renderer(source);
    renderer.DrawPage(1, 1, &raster, 72.0, 20.0, 100, 200, 1.0, DrawOptions{});
    return raster.GetPixel(x, y);
}

} // namespace

TEST(DocumentRenderSource, DrawsPagesThroughTheDocument)
{
    struct Case {
        const char* name;
        const char* content;
        int x, y;
        uint32_t expected;
    };
    const Case cases[] = {
        // The form's own colour space gives blue; the form's matrix places it.
        {"form with its own resources", "/Fm Do", 125, 55, 0x0000FF},
        {"outside the form", "/Fm Do", 50, 55, 0xFFFFFF},
        {"the form's state does not leak", "/Fm Do 10 10 20 20 re f", 20, 80, 0x000000},
        {"graphics state found", "/GS0 gs 1 0 0 rg 10 10 20 20 re f", 20, 80, 0xFF0000},
        // Undefined names and an XObject that cannot be read draw nothing; the page goes on.
        {"undefined names", "/Nope gs /Nope Do /Nope cs 1 0 0 rg 10 10 20 20 re f", 20, 80, 0xFF0000},
        {"XObject without a subtype", "/Bad Do 1 0 0 rg 10 10 20 20 re f", 20, 80, 0xFF0000},
        {"XObject without a subtype is not drawn", "/Bad Do", 150, 50, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PixelAfterDrawing(c.content, c.x, c.y), c.expected);
    }
}

TEST(DocumentRenderSource, MissingPagesLoadNothing)
{
    PdfBuilder pdf;
    pdf.MinimalDocument({"0 0 10 10 re f"});
    const std::string bytes = pdf.Build();
    CConversionContext conversion;
    CInstalledFonts installed{std::vector<platform::InstalledFace>{}};
    auto document = CConvDocument::OpenMemory(bytes.data(), bytes.size(), conversion, installed);
    ASSERT_TRUE(document);
    CDocumentRenderSource source(*document);
    EXPECT_EQ(source.LoadPage(2), nullptr);
    EXPECT_EQ(source.GetDisplayList(0), nullptr);
    CRenderPage* page = source.LoadPage(1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->width, 612);
    EXPECT_EQ(page->height, 792);
    EXPECT_EQ(source.LoadPage(1), page);
    EXPECT_NE(source.GetDisplayList(1), nullptr);
}
