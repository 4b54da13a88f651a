// Images placed on a page: picture items with their boxes and crops, what the clip and the page
// edges cut, images too small to be pictures, forms holding images, and the pixels drawn.
#include "htmlengine/reader/render/tests/DrawnDocument.h"
#include "htmlengine/reader/text/TextPage.h"

#include "testsupport/CorpusFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace glean;
using glean::test::DrawnDocument;

namespace {

// A red image of `side` x `side` pixels.
std::pair<std::string, std::string> RedImage(int side)
{
    std::string samples;
    for (int i = 0; i < side * side; ++i)
        samples += std::string("\xFF\x00\x00", 3);
    return {"/Type /XObject /Subtype /Image /Width " + std::to_string(side) + " /Height " + std::to_string(side) +
                " /ColorSpace /DeviceRGB /BitsPerComponent 8",
            samples};
}

// A 400 x 300 page naming /Im (40 pixels), /Small (20 pixels) and the form /Fm that draws /Im
// twice.
std::unique_ptr<DrawnDocument> Drawn(const std::string& content)
{
    return std::make_unique<DrawnDocument>(
        400, 300, "/XObject << /Im 10 0 R /Small 11 0 R /Fm 12 0 R >>", content,
        std::vector<std::pair<int, std::string>>{},
        std::vector<std::pair<int, std::pair<std::string, std::string>>>{
            {10, RedImage(40)},
            {11, RedImage(20)},
            {12, {"/Type /XObject /Subtype /Form /BBox [0 0 400 300] /Resources << /XObject << /Im 10 0 R >> >>",
                  "q 100 0 0 100 0 0 cm /Im Do Q q 100 0 0 100 200 0 cm /Im Do Q"}},
        });
}

template <size_t N> std::string Bytes(const char (&text)[N])
{
    return std::string(text, N - 1);
}

struct Picture {
    float left, bottom, width, height;
    float crop[4];
};

} // namespace

TEST(ImageDrawing, PictureItems)
{
    struct Case {
        const char* name;
        std::string content;
        std::vector<Picture> pictures; // boxes in points from the page's top-left, y downward
    };
    const std::string placed = "300 0 0 200 50 50 cm /Im Do";
    const Case cases[] = {
        {"placed image", "q " + placed + " Q", {{50, 250, 300, 200, {0, 0, 1, 1}}}},
        {"clipped to its right half", "q 200 0 200 300 re W n " + placed + " Q", {{200, 250, 150, 200, {0.5f, 0, 0.5f, 1}}}},
        {"clipped to its lower half", "q 0 0 400 150 re W n " + placed + " Q", {{50, 250, 300, 100, {0, 0.5f, 1, 0.5f}}}},
        {"clip starts past 0.99 of the image", "q 349 0 51 300 re W n " + placed + " Q", {}},
        {"sticking out on the left", "q 300 0 0 200 -100 50 cm /Im Do Q", {{0, 250, 200, 200, {1 / 3.0f, 0, 2 / 3.0f, 1}}}},
        // What sticks out above the page is cut from the image's top.
        {"sticking out at the top", "q 300 0 0 200 50 150 cm /Im Do Q", {{50, 150, 300, 150, {0, 0.25f, 1, 0.75f}}}},
        {"20 pixels is no picture", "q 300 0 0 200 50 50 cm /Small Do Q", {}},
        {"20 points is no picture", "q 20 0 0 200 50 50 cm /Im Do Q", {}},
        {"two draws, two pictures", "q " + placed + " Q q 100 0 0 100 0 0 cm /Im Do Q",
         {{50, 250, 300, 200, {0, 0, 1, 1}}, {0, 300, 100, 100, {0, 0, 1, 1}}}},
        {"a form's images share its record: one picture", "/Fm Do", {{0, 300, 100, 100, {0, 0, 1, 1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto drawn = Drawn(c.content);
        ASSERT_TRUE(drawn->document);
        drawn->Draw();
        const auto& pictures = drawn->renderer->Pictures();
        ASSERT_EQ(pictures.size(), c.pictures.size());
        for (size_t i = 0; i < pictures.size(); ++i) {
            const PictureItem& p = pictures[i];
            const Picture& e = c.pictures[i];
            EXPECT_NEAR(p.x, e.left, 0.5);
            EXPECT_NEAR(p.y, e.bottom, 0.5);
            EXPECT_NEAR(p.width, e.width, 0.5);
            EXPECT_NEAR(p.height, e.height, 0.5);
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(p.crop[k], e.crop[k], 0.01) << "crop " << k;
            EXPECT_EQ(p.orientation, 1);
            EXPECT_EQ(p.outlineId, -1);
        }
        // The text page receives the same pictures.
        int items = 0;
        drawn->Text()->ForEachLiveItem([&](const CTextItem& item) { items += item.isPicture; });
        EXPECT_EQ(items, static_cast<int>(c.pictures.size()));
    }
}

TEST(ImageDrawing, Pixels)
{
    struct Case {
        const char* name;
        std::string content;
        bool redAtCentre;
    };
    const Case cases[] = {
        {"image drawn into its square", "q 100 0 0 100 150 100 cm /Im Do Q", true},
        // On the first drawing a small XObject that makes no picture is not drawn.
        {"small XObject", "q 100 0 0 100 150 100 cm /Small Do Q", false},
        {"inline image always drawn",
         Bytes("q 100 0 0 100 150 100 cm BI /W 2 /H 2 /CS /RGB /BPC 8 ID \xFF\x00\x00\xFF\x00\x00\xFF\x00\x00\xFF"
               "\x00\x00 EI Q"),
         true},
        {"stencil mask in the fill colour", Bytes("1 0 0 rg q 100 0 0 100 150 100 cm BI /W 8 /H 1 /IM true ID \x00 EI Q"),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto drawn = Drawn(c.content);
        ASSERT_TRUE(drawn->document);
        gp::RasterTarget raster(400, 300);
        drawn->Draw(&raster);
        EXPECT_EQ(raster.GetPixel(200, 150) == 0xFF0000, c.redAtCentre) << std::hex << raster.GetPixel(200, 150);
    }
}

TEST(ImageDrawing, CorpusPicturesMatchTheirPlacement)
{
    const std::string path = testsupport::CorpusPdf("image-png-flate.pdf");
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no corpus";
    CConversionContext conversion;
    auto document = CConvDocument::Open(path, conversion, test::PinnedInstalledFonts());
    ASSERT_TRUE(document);
    CDocumentRenderSource source(*document);
    for (int32_t n = 1; n <= document->pageCount; ++n) {
        SCOPED_TRACE(n);
        CPageRenderer renderer(source);
        const CRenderPage* page = source.LoadPage(n);
        ASSERT_TRUE(page);
        renderer.DrawPage(n, 1, nullptr, 64.0, 22.5, page->height * 20 / 22.5, page->width * 20 / 22.5, 1.0, {});
        // Each page places its image with "480 0 0 315 0 0 cm" on a page of that size.
        std::vector<const CTextItem*> pictures;
        source.TextPage(n)->ForEachLiveItem([&](const CTextItem& item) {
            if (item.isPicture)
                pictures.push_back(&item);
        });
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_NEAR(pictures[0]->left, 0, 1);
        EXPECT_NEAR(pictures[0]->textRight, 480, 1);
        EXPECT_NEAR(pictures[0]->top, 0, 1);
        EXPECT_NEAR(pictures[0]->bottom, 315, 1);
    }
}

TEST(ImageDrawing, ClipOutlines)
{
    // A triangle clip is many scan rectangles: each image under it gets an outline of its own.
    const std::string triangle = "q 50 50 m 350 50 l 200 250 l h W n 300 0 0 200 50 50 cm /Im Do Q ";
    auto drawn = Drawn(triangle + triangle + "q 300 0 0 200 50 50 cm /Im Do Q");
    ASSERT_TRUE(drawn->document);
    drawn->Draw();
    const auto& pictures = drawn->renderer->Pictures();
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(pictures[0].outlineId, 0);
    EXPECT_EQ(pictures[1].outlineId, 1);
    EXPECT_EQ(pictures[2].outlineId, -1);
    const auto& outline = drawn->source->LoadPage(1)->outline;
    ASSERT_FALSE(outline.empty());
    // Rings start at the box's bottom-right corner (300 x 200 points in twips) and stay in the box.
    EXPECT_EQ(outline.front().x, 6000);
    EXPECT_EQ(outline.front().y, 4000);
    for (const OutlineVertex& v : outline) {
        EXPECT_TRUE(v.x >= 0 && v.x <= 6000 && v.y >= 0 && v.y <= 4000) << v.x << "," << v.y;
        EXPECT_EQ(v.recordNumber, v.outlineId == 0 ? pictures[0].recordNumber : pictures[1].recordNumber);
    }
}
