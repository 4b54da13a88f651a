// Whole documents drawn as the driver draws them: unbalanced q and Q across pages, a form that
// draws itself, an even-odd frame around text, a page of many image draws. With
// TIDE_WRITE_FIXTURES set to a folder the documents are written there; glprobe's tests draw
// them and compare the pictures with another renderer's.
#include "htmlengine/reader/render/DocumentRenderSource.h"
#include "htmlengine/reader/pages/Document.h"
#include "htmlengine/reader/pages/tests/OpenedDocument.h"

#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

using namespace glean;
using testsupport::PdfBuilder;
using Opened = glean::testing::OpenedDocument;

namespace {

constexpr double kDpi = 64.0;

void WriteFixture(const PdfBuilder& pdf, const char* name)
{
    if (const char* folder = std::getenv("TIDE_WRITE_FIXTURES"))
        std::ofstream(std::string(folder) + "/" + name, std::ios::binary) << pdf.Build();
}

// Pages of 612 x 792 points. Page 1 ends with one Q too many, page 2 leaves a q open after
// a scaling cm, page 3 has a Q with nothing to restore first and in the middle: it must not
// restore page 2's state, and the drawing goes on after it.
PdfBuilder UnbalancedPages()
{
    PdfBuilder pdf;
    pdf.MinimalDocument({
        "0 0 1 rg 72 500 200 100 re f 1 0 0 rg q 2 0 0 2 0 0 cm 150 100 50 50 re f Q "
        "0 g 4 w 72 400 m 540 400 l S 0 1 0 rg 400 100 100 100 re f Q",
        "1 0 0 rg 2 0 0 2 0 0 cm q 0 1 0 rg 0.5 0 0 0.5 0 0 cm 100 100 200 200 re f "
        "0 0 1 RG 6 w 50 700 m 500 700 l S",
        "Q 0 0 1 rg 100 100 100 100 re f Q 0 g 2 w 100 600 m 500 650 l S 1 0 0 rg 400 300 50 50 re f",
    });
    return pdf;
}

// A form XObject whose content draws a box and then itself.
PdfBuilder FormDrawingItself()
{
    PdfBuilder pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Fm 5 0 R >> >> "
                  "/Contents 4 0 R >>");
    pdf.Stream(4, "", "q 1 0 0 1 100 300 cm /Fm Do Q 0 g 100 100 200 50 re f");
    pdf.Stream(5, "/Type /XObject /Subtype /Form /BBox [0 0 300 300] /Resources << /XObject << /Fm 5 0 R >> >>",
               "0 0 1 rg 0 0 150 150 re f 1 0 0 1 10 10 cm /Fm Do");
    return pdf;
}

// A black even-odd frame with a line of text inside, then (on page 2) the same frame filled
// with the non-zero rule, which does hide what lies under it.
PdfBuilder FrameAroundText()
{
    PdfBuilder pdf;
    const std::string frame = "0 g 72 500 300 150 re 82 510 280 130 re ";
    const std::string text = "BT /F1 14 Tf 100 570 Td (Inside the frame) Tj ET ";
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 7 0 R >> >> "
                  "/Contents 4 0 R >>");
    pdf.Stream(4, "", text + frame + "f*");
    pdf.Object(5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 7 0 R >> >> "
                  "/Contents 6 0 R >>");
    pdf.Stream(6, "", text + frame + "f");
    pdf.Object(7, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    return pdf;
}

// kImages different one-pixel images drawn kRepeats times each across the page, then a box.
constexpr int kImages = 40;
constexpr int kRepeats = 15;

PdfBuilder ManyImageDraws()
{
    PdfBuilder pdf;
    std::string names, content;
    for (int i = 0; i < kImages; ++i) {
        names += "/Im" + std::to_string(i) + " " + std::to_string(10 + i) + " 0 R ";
        pdf.Stream(10 + i,
                   "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray",
                   std::string(1, static_cast<char>(i * 5)));
    }
    for (int r = 0; r < kRepeats; ++r)
        for (int i = 0; i < kImages; ++i)
            content += "q 12 0 0 12 " + std::to_string(20 + i * 14) + " " + std::to_string(700 - r * 14) +
                       " cm /Im" + std::to_string(i) + " Do Q ";
    content += "0 0 1 rg 100 100 200 100 re f";
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << " + names +
                      ">> >> /Contents 4 0 R >>");
    pdf.Stream(4, "", content);
    return pdf;
}

struct DrawnPage {
    std::unique_ptr<gp::RasterTarget> raster;
    CRenderPage* page = nullptr;
};

// Draws page n as the driver does (all options off) at 64 dpi.
DrawnPage DrawAt64(CDocumentRenderSource& source, CPageRenderer& renderer, int32_t n)
{
    DrawnPage drawn;
    drawn.page = source.LoadPage(n);
    if (!drawn.page)
        return drawn;
    const double width = drawn.page->width * kDpi / 72.0, height = drawn.page->height * kDpi / 72.0;
    drawn.raster = std::make_unique<gp::RasterTarget>(static_cast<int>(width + 0.5), static_cast<int>(height + 0.5));
    renderer.DrawPage(n, 1, drawn.raster.get(), kDpi, 1440.0 / kDpi, height, width, 1.0, DrawOptions{});
    return drawn;
}

// The pixel under the page point (x, y), y upward.
uint32_t PixelAt(const DrawnPage& drawn, double x, double y)
{
    return drawn.raster->GetPixel(static_cast<int>(x * kDpi / 72.0),
                                  static_cast<int>((drawn.page->height - y) * kDpi / 72.0));
}

struct Probe {
    int32_t page;
    double x, y;
    uint32_t expected;
};

} // namespace

TEST(PageFixtures, UnbalancedSavesAndRestoresDrawEveryPage)
{
    const PdfBuilder pdf = UnbalancedPages();
    WriteFixture(pdf, "unbalanced-q.pdf");
    Opened file(pdf);
    ASSERT_TRUE(file.document);
    CDocumentRenderSource source(*file.document);
    CPageRenderer renderer(source);
    const Probe probes[] = {
        {1, 150, 550, 0x0000FF},
        {1, 350, 250, 0xFF0000}, // scaled by 2 inside q ... Q
        {1, 450, 150, 0x00FF00},
        {2, 200, 200, 0x00FF00}, // the open q's scale 2 x 0.5
        {2, 500, 1300 / 2.0, 0xFFFFFF},
        {3, 150, 150, 0x0000FF}, // page 3's Q restores nothing of page 2: not scaled by 2
        {3, 250, 250, 0xFFFFFF},
        {3, 425, 325, 0xFF0000}, // the drawing goes on after the second Q
    };
    std::map<int32_t, DrawnPage> pages;
    for (int32_t n = 1; n <= 3; ++n) {
        pages[n] = DrawAt64(source, renderer, n);
        ASSERT_TRUE(pages[n].raster);
    }
    for (const Probe& p : probes) {
        SCOPED_TRACE("page " + std::to_string(p.page) + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(PixelAt(pages[p.page], p.x, p.y) & 0xFFFFFF, p.expected);
    }
}

TEST(PageFixtures, FormDrawingItselfStops)
{
    const PdfBuilder pdf = FormDrawingItself();
    WriteFixture(pdf, "form-draws-itself.pdf");
    Opened file(pdf);
    ASSERT_TRUE(file.document);
    CDocumentRenderSource source(*file.document);
    CPageRenderer renderer(source);
    DrawnPage drawn = DrawAt64(source, renderer, 1);
    ASSERT_TRUE(drawn.raster);
    EXPECT_EQ(PixelAt(drawn, 120, 320) & 0xFFFFFF, 0x0000FFu); // the form's own box
    EXPECT_EQ(PixelAt(drawn, 150, 120) & 0xFFFFFF, 0x000000u); // the page goes on after it
    EXPECT_EQ(renderer.SavedStates(), 0u);
}

TEST(PageFixtures, EvenOddFrameAroundTextIsNoOpaqueFill)
{
    const PdfBuilder pdf = FrameAroundText();
    WriteFixture(pdf, "frame-around-text.pdf");
    Opened file(pdf);
    ASSERT_TRUE(file.document);
    CDocumentRenderSource source(*file.document);
    CPageRenderer renderer(source);
    const std::pair<int32_t, size_t> cases[] = {{1, 0u}, {2, 2u}}; // f*: none; f: frame and hole both hide
    for (const auto& [n, fills] : cases) {
        SCOPED_TRACE(n);
        DrawnPage drawn = DrawAt64(source, renderer, n);
        ASSERT_TRUE(drawn.page);
        EXPECT_EQ(drawn.page->opaqueFills.size(), fills);
        EXPECT_EQ(PixelAt(drawn, 77, 575) & 0xFFFFFF, 0x000000u);
    }
}

TEST(PageFixtures, MoreImageDrawsThanTheCacheHoldsDraw)
{
    const PdfBuilder pdf = ManyImageDraws();
    WriteFixture(pdf, "many-image-draws.pdf");
    Opened file(pdf);
    ASSERT_TRUE(file.document);
    CDocumentRenderSource source(*file.document);
    CPageRenderer renderer(source);
    for (int pass = 0; pass < 2; ++pass) { // the second drawing finds the page's images cached
        SCOPED_TRACE(pass);
        DrawnPage drawn = DrawAt64(source, renderer, 1);
        ASSERT_TRUE(drawn.raster);
        EXPECT_EQ(PixelAt(drawn, 200, 150) & 0xFFFFFF, 0x0000FFu);
        EXPECT_EQ(renderer.SavedStates(), 0u);
    }
}
