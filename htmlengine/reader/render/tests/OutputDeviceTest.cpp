// The first drawing of a page fills its text page: glyphs become items, pictures picture
// items, and text painted over later by opaque fills or pictures is dropped.
#include "htmlengine/reader/render/DocumentRenderSource.h"
#include "htmlengine/reader/render/OutputDevice.h"
#include "htmlengine/reader/pages/Document.h"

#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace glean;
using testsupport::PdfBuilder;

namespace {

struct Filed {
    std::vector<std::string> texts;
    std::vector<std::array<float, 5>> pictureBoxes; // left, top, right, bottom, crop left
    // The cases below expect 2 for a page with only a picture and 3 for one with a picture and
    // text.
    uint8_t classification = 0;
    // Taken from the document rather than the page, after the device has been asked to judge it.
    bool mostlyNonText = false;
};

// One page of 200 x 100 points with Helvetica as /F1 and a 40 x 40 grey image /Im (a stencil
// mask as /Mask), drawn once by the output device.
Filed FileText(const std::string& content)
{
    PdfBuilder pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] "
                  "/Resources << /Font << /F1 5 0 R >> /XObject << /Im 6 0 R /Mask 7 0 R >> >> /Contents 4 0 R >>");
    pdf.Stream(4, "", content);
    pdf.Object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    // 40 x 40 samples of one byte each make the 1600 bytes.
    pdf.Stream(6, "/Type /XObject /Subtype /Image /Width 40 /Height 40 /ColorSpace /DeviceGray /BitsPerComponent 8",
               std::string(1600, '\x80'));
    // One bit per pixel gives 5 bytes a row and 200 for 40 rows. The alternating bits of 0x55
    // leave every other pixel unpainted, so text below shows through.
    pdf.Stream(7, "/Type /XObject /Subtype /Image /Width 40 /Height 40 /ImageMask true", std::string(200, '\x55'));
    const std::string bytes = pdf.Build();
    CConversionContext conversion;
    // An empty face list keeps the result independent of the fonts on the machine running the
    // test.
    CInstalledFonts installed{std::vector<platform::InstalledFace>{}};
    auto document = CConvDocument::OpenMemory(bytes.data(), bytes.size(), conversion, installed);
    Filed filed;
    // ASSERT_TRUE needs a function returning void, so a failed open is recorded here and the empty
    // result returned by hand.
    EXPECT_TRUE(document);
    if (!document)
        return filed;
    // Locals are destroyed in reverse order, so the device goes before the source, and the source
    // before the document they were made from.
    CDocumentRenderSource source(*document);
    COutputDevice device(source, document.get());
    // This drawing is what fills the text page, so the items, the classification and the
    // document's flag are read only afterwards.
    device.ProcessPages({{true, 1}}, false);
    const CTextPage& page = *device.TextPage(1);
    EXPECT_EQ(page.built, 1);
    // Only the first count entries of an item's text are taken, each becoming one char, which is
    // enough for the ASCII words used here.
    page.ForEachLiveItem([&](const CTextItem& item) {
        if (item.isPicture)
            filed.pictureBoxes.push_back({item.left, item.top, item.textRight, item.bottom, item.crop[0]});
        else
            filed.texts.push_back(std::string(item.text.begin(), item.text.begin() + item.count));
    });
    filed.classification = page.classification;
    // Sets the flag read on the next line, so the order of the two matters.
    device.MarkMostlyNonText();
    filed.mostlyNonText = document->mostlyNonText;
    return filed;
}

using Texts = std::vector<std::string>;

TEST(OutputDevice, TextUnderLaterPaint)
{
    struct Case {
        const char* name;
        const char* content;
        Texts expected;
    };
    // The text starts at (20, 50). The fill covers x 10 to 110 and y 40 to 70, the picture the
    // same x range and y 30 to 90, so both enclose "Hidden". The fill is white on a white page:
    // what counts is that it is opaque and comes later, not that it can be seen.
    const Case cases[] = {
        {"plain text", "BT /F1 12 Tf 20 50 Td (Hidden) Tj ET BT /F1 12 Tf 20 20 Td (Shown) Tj ET",
         {"Hidden", "Shown"}},
        {"under a later opaque fill",
         "BT /F1 12 Tf 20 50 Td (Hidden) Tj ET 1 1 1 rg 10 40 100 30 re f BT /F1 12 Tf 20 20 Td (Shown) Tj ET",
         {"Shown"}},
        {"over an earlier fill", "1 1 1 rg 10 40 100 30 re f 0 g BT /F1 12 Tf 20 50 Td (Hidden) Tj ET", {"Hidden"}},
        {"under a later opaque picture", "BT /F1 12 Tf 20 50 Td (Hidden) Tj ET q 100 0 0 60 10 30 cm /Im Do Q",
         {}},
        {"under a later stencil mask", "BT /F1 12 Tf 20 50 Td (Hidden) Tj ET q 100 0 0 60 10 30 cm /Mask Do Q",
         {"Hidden"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileText(c.content).texts, c.expected);
    }
}

TEST(OutputDevice, PictureItems)
{
    struct Case {
        const char* name;
        const char* content;
        std::array<float, 5> box; // left, top, right, bottom, crop left
        uint8_t classification;
    };
    // The matrix puts the image at x 50 to 150 and y 20 to 80, which measured down from the top of
    // the 100-point page is again 20 to 80. The clip starts at x 100, cutting (100 - 50) / 100 =
    // 0.5 from the left. The caption's baseline at y 5 lies below the picture.
    const Case cases[] = {
        {"whole image", "q 100 0 0 60 50 20 cm /Im Do Q", {50, 20, 150, 80, 0}, 2},
        {"clipped to its right half", "q 100 20 50 60 re W n 100 0 0 60 50 20 cm /Im Do Q", {100, 20, 150, 80, 0.5f},
         2},
        {"with text", "q 100 0 0 60 50 20 cm /Im Do Q BT /F1 12 Tf 20 5 Td (Caption) Tj ET", {50, 20, 150, 80, 0},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Filed filed = FileText(c.content);
        // Ends the test when the picture is absent, before pictureBoxes[0] is read.
        ASSERT_EQ(filed.pictureBoxes.size(), 1u);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(filed.pictureBoxes[0][static_cast<size_t>(i)], c.box[static_cast<size_t>(i)], 1.0) << i;
        // The crop is a fraction of the image's width, so the 1-point tolerance used for the edges
        // would let a wrong crop pass.
        EXPECT_NEAR(filed.pictureBoxes[0][4], c.box[4], 0.01);
        EXPECT_EQ(filed.classification, c.classification);
    }
}

TEST(OutputDevice, MostlyNonTextDocuments)
{
    // Words alone clear the flag, while a picture with only a short caption sets it, and so does a
    // page with no content at all.
    EXPECT_FALSE(FileText("BT /F1 12 Tf 20 50 Td (Words) Tj ET").mostlyNonText);
    EXPECT_TRUE(FileText("q 100 0 0 60 50 20 cm /Im Do Q BT /F1 12 Tf 20 5 Td (Caption) Tj ET").mostlyNonText);
    EXPECT_TRUE(FileText("").mostlyNonText);
}

TEST(OutputDevice, LinkRangesOfGlyphsInsideALink)
{
    PdfBuilder pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    // The link rectangle spans x 18 to 31 and y 45 to 62. It encloses the start of the text at
    // (20, 50) but ends well before the text does, so the range must not cover the whole item.
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Resources << /Font << /F1 5 0 R >> >> "
                  "/Annots [<< /Type /Annot /Subtype /Link /Rect [18 45 31 62] "
                  "/A << /S /URI /URI (http://example.com/) >> >>] /Contents 4 0 R >>");
    pdf.Stream(4, "", "BT /F1 12 Tf 20 50 Td (Link here) Tj ET");
    pdf.Object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const std::string bytes = pdf.Build();
    CConversionContext conversion;
    CInstalledFonts installed{std::vector<platform::InstalledFace>{}};
    auto document = CConvDocument::OpenMemory(bytes.data(), bytes.size(), conversion, installed);
    ASSERT_TRUE(document);
    CDocumentRenderSource source(*document);
    COutputDevice device(source, document.get());
    device.ProcessPages({{true, 1}}, false);
    const CTextItem* item = device.TextPage(1)->firstItem;
    ASSERT_NE(item, nullptr);
    // Must hold before links[0] is read, so a missing link stops the test here.
    ASSERT_EQ(item->linkCount, 1);
    EXPECT_EQ(item->links[0].target, "http://example.com/");
    // Glyphs counted from 1: only the first letter lies inside the link.
    EXPECT_EQ(item->links[0].firstGlyph, 1);
    EXPECT_EQ(item->links[0].lastGlyph, 1);
    // The recorded range stays in links, while the item must have no current link left once the
    // page is done.
    EXPECT_EQ(item->currentLink, -1);
}

} // namespace
