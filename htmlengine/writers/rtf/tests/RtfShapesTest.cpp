/*
 * Checks how one page's drawing is divided between vector shapes and a page picture. A fake page
 * source returns two fixed vector records and notes the flags its drawing call receives. Each case
 * sets the page's statistics and the writer's parameters, calls WritePagePicture, and then
 * inspects the writer's mode, its stored records and the body text. Where vector mode stays on,
 * two calls to WriteVectorShapes use the records up in drawing order.
 */
#include "htmlengine/writers/rtf/RtfShapes.h"

#include "htmlengine/writers/layout/tests/TextPageFixture.h"
#include "htmlengine/writers/rtf/RtfDxfWriter.h"
#include "testsupport/TextFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace glean;

namespace {

using tide_test::CountOf;

// One page whose drawing leaves two vector records.
class OnePage : public CHtmlPageSource {
public:
    bool PageBox(int32_t, HtmlPageBox&) override { return false; }
    CTextPage* TextPage(int32_t) override { return nullptr; }
    void DrawPicture(int32_t, gp::RasterTarget&, double, double, double, bool skip, bool collect) override
    {
        skipImages = skip;
        collected = collect;
    }
    std::vector<VectorPathRecord> TakeVectorPaths(int32_t) override
    {
        // The last numbers, 5 and 9, lie on either side of the order 7 given to the item below, so
        // one shape goes before that item and the other is left for the page's end.
        return {{100, 200, 100, 100, 12700, 0, 0xFF, 5}, {300, 400, 500, 500, 12700, 0, 0xFF, 9}};
    }
    bool PictureNeeded() const override { return needed; }
    bool skipImages = false;
    bool collected = false;
    bool needed = false; // the drawing showed what only a picture shows
};

// The page's drawing statistics choose between vector shapes and the page picture; the page
// is drawn in either case, and what only a picture shows (turned text) brings the picture in.
TEST(RtfShapesTest, PagePictureOrVectorShapes)
{
    struct Case {
        const char* name;
        DrawingStatistics stats;
        bool smart;
        bool vectorMode;
        bool picture;
        bool needed = false;
    };
    // The four statistics follow the case names: images, path elements, shaped clips, complex
    // fills. One image or 5000 path elements is enough to leave vector mode, while turned text
    // adds the picture and leaves the mode as it was.
    const std::vector<Case> cases = {
        {"paths only: vector shapes", {0, 12, 0, 0}, true, true, false},
        {"an image: the page picture", {1, 12, 0, 0}, true, false, true},
        {"5000 path elements: the page picture", {0, 5000, 0, 0}, true, false, true},
        {"a shaped clip: the page picture", {0, 12, 1, 0}, true, false, true},
        {"a complex fill: the page picture", {0, 12, 0, 1}, true, false, true},
        {"nothing drawn: no picture", {0, 0, 0, 0}, true, true, false},
        {"smart choice off, images in the picture", {1, 12, 0, 0}, false, false, true},
        {"turned text on a page of text: the page picture", {0, 0, 0, 0}, true, true, true, true},
        {"turned text beside vector shapes: both", {0, 12, 0, 0}, true, true, true, true},
        {"turned text, smart choice off: the page picture", {0, 0, 0, 0}, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnePage source;
        source.needed = c.needed;
        RtfDxfParameters parameters;
        parameters.smartVectors = c.smart;
        CRtfDxfWriter writer(source, nullptr, "", parameters);
        auto page = glean::testing::MakeTextPage({{u"text", 72, 100, 100}});
        CRenderPage record;
        record.statistics = c.stats;
        page->page = &record;
        writer.textPage = page.get();
        writer.pageNumber = 1;
        writer.pageWidth = 612;
        writer.pageHeight = 792;
        writer.pagePictureMode = true;
        // The checks read only the text behind this position, so whatever the body held before
        // does not count.
        const size_t from = writer.document.Position();
        EXPECT_EQ(WritePagePicture(writer), c.picture);
        EXPECT_EQ(writer.vectorMode, c.vectorMode);
        const bool drawn = c.vectorMode;
        EXPECT_EQ(source.collected, drawn);
        EXPECT_EQ(writer.vectorRecords.size(), drawn ? 2u : 0u);
        const std::string body = writer.document.Body().substr(from);
        EXPECT_EQ(CountOf(body, "\\shpz-10000"), c.picture ? 1u : 0u);
        if (!drawn) continue;
        // The shapes drawn below an item of drawing order 7 go first, the rest at the page's end.
        auto items = glean::testing::MakeTextPage({{u"", 0, 10, 10}});
        items->firstItem->recordNumber = 7;
        WriteVectorShapes(writer, items->firstItem);
        EXPECT_EQ(writer.vectorRecords.size(), 1u);
        EXPECT_TRUE(HasVectorShapesLeft(writer));
        WriteVectorShapes(writer, nullptr);
        EXPECT_FALSE(HasVectorShapesLeft(writer));
        // One such entry per record over both calls: no shape was lost at the split or written
        // twice.
        EXPECT_EQ(CountOf(writer.document.Body().substr(from), "{\\sv 20}}"), 2u);
    }
}

} // namespace
