// What a drawing leaves on the page for the writers: vector path records while collection is on,
// clip-path records of images under a shaped clip, and the drawing statistics.
#include "htmlengine/reader/render/tests/DrawnDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

using namespace glean;
using glean::test::DrawnDocument;

namespace {

// A red image of 40 x 40 pixels.
std::pair<std::string, std::string> RedImage()
{
    std::string samples;
    for (int i = 0; i < 40 * 40; ++i)
        samples += std::string("\xFF\x00\x00", 3);
    return {"/Type /XObject /Subtype /Image /Width 40 /Height 40 /ColorSpace /DeviceRGB /BitsPerComponent 8", samples};
}

// A 400 x 300 page naming the image /Im; drawn at one pixel per point.
std::unique_ptr<DrawnDocument> Drawn(const std::string& content)
{
    return std::make_unique<DrawnDocument>(400, 300, "/XObject << /Im 10 0 R >>", content,
                                           std::vector<std::pair<int, std::string>>{},
                                           std::vector<std::pair<int, std::pair<std::string, std::string>>>{
                                               {10, RedImage()}});
}

// A circle of radius r around (x, y) from four Bézier quarters.
std::string Circle(double x, double y, double r)
{
    const double k = 0.5523 * r;
    char text[512];
    std::snprintf(text, sizeof text,
                  "%g %g m %g %g %g %g %g %g c %g %g %g %g %g %g c %g %g %g %g %g %g c %g %g %g %g %g %g c h ",
                  x + r, y, x + r, y + k, x + k, y + r, x, y + r, x - k, y + r, x - r, y + k, x - r, y, x - r, y - k,
                  x - k, y - r, x, y - r, x + k, y - r, x + r, y - k, x + r, y);
    return text;
}

// The subpath numbers of each clip group, in record order.
std::map<int32_t, std::set<int32_t>> Runs(const std::vector<ClipPathRecord>& records)
{
    std::map<int32_t, std::set<int32_t>> runs;
    for (size_t i = 0; i < records.size();) {
        const ClipPathRecord& head = records[i];
        runs[head.group].insert(head.subpath);
        i += 1 + static_cast<size_t>(std::max(0, head.vertexCount));
    }
    return runs;
}

} // namespace

// Two paths of two and four segments, a plain image and one under a circle: two images, six
// path elements, one clipped drawing; the clipped image's item carries the clip's group.
TEST(VectorRecords, StatisticsAndClipGroup)
{
    auto d = Drawn("0 0 1 RG 2 w 10 10 m 100 10 l 100 100 l S 1 0 0 rg 150 150 50 40 re f "
                   "q 100 0 0 100 250 50 cm /Im Do Q q " +
                   Circle(100, 200, 40) + "W n 100 0 0 100 50 150 cm /Im Do Q");
    ASSERT_TRUE(d->document);
    CRenderPage* page = d->source->LoadPage(1);
    EXPECT_EQ(page->statistics.images, -1);
    d->Draw();
    EXPECT_EQ(page->statistics.images, 2);
    EXPECT_EQ(page->statistics.pathElements, 6);
    EXPECT_EQ(page->statistics.clippedDrawings, 1);
    EXPECT_EQ(page->statistics.complexPath, 0);
    EXPECT_TRUE(page->vectorPaths.empty()) << "collection is off";

    const auto& pictures = d->renderer->Pictures();
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].outlineId, -1);
    const int32_t group = pictures[1].outlineId;
    ASSERT_GE(group, 0);
    const auto runs = Runs(page->clipPaths);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs.begin()->first, group);
    EXPECT_EQ(runs.begin()->second.size(), 1u);
    // The item is cropped to the circle's box, 80 points square: the vertices lie on the circle.
    const ClipPathRecord& head = page->clipPaths.front();
    EXPECT_NEAR(head.x, 1600, 2);
    EXPECT_NEAR(head.y, 1600, 2);
    ASSERT_EQ(page->clipPaths.size(), static_cast<size_t>(head.vertexCount) + 1);
    EXPECT_GE(head.vertexCount, 8);
    for (size_t i = 1; i < page->clipPaths.size(); ++i) {
        const ClipPathRecord& v = page->clipPaths[i];
        EXPECT_EQ(v.group, group);
        EXPECT_NEAR(std::hypot(v.x - 800.0, v.y - 800.0), 800.0, 30.0) << v.x << "," << v.y;
    }

    // A second drawing counts again rather than adding up.
    d->Draw();
    EXPECT_EQ(page->statistics.images, 2);
    EXPECT_EQ(page->statistics.pathElements, 6);
}

TEST(VectorRecords, TwoSubpathClipGivesTwoRuns)
{
    auto d = Drawn("q 50 150 m 100 150 l 75 240 l h 110 150 m 150 150 l 130 240 l h W n "
                   "100 0 0 100 50 150 cm /Im Do Q");
    ASSERT_TRUE(d->document);
    d->Draw();
    CRenderPage* page = d->source->LoadPage(1);
    ASSERT_EQ(d->renderer->Pictures().size(), 1u);
    const auto runs = Runs(page->clipPaths);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs.begin()->first, d->renderer->Pictures()[0].outlineId);
    EXPECT_EQ(runs.begin()->second, (std::set<int32_t>{0, 1}));
}

TEST(VectorRecords, ComplexAndClippedPaints)
{
    std::string manyPoints = "0 g 10 10 m ";
    for (int i = 0; i < 1001; ++i)
        manyPoints += std::to_string(20 + i % 300) + " " + std::to_string(20 + (i % 2) * 50) + " l ";
    manyPoints += "f";
    struct Case {
        const char* name;
        std::string content;
        int32_t complex;
        int32_t clipped;
    } cases[] = {
        {"fill with a hole", "0 g 50 50 200 150 re 80 80 50 50 re f*", 1, 0},
        {"two apart", "0 g 50 50 20 20 re 100 100 20 20 re f", 0, 0},
        {"past 1000 points", manyPoints, 1, 0},
        {"stroke with overlapping subpaths", "0 G 50 50 200 150 re 80 80 50 50 re S", 0, 0},
        {"inside a clip rectangle", "q 40 40 300 200 re W n 0 g 50 50 20 20 re f Q", 0, 0},
        {"across a clip rectangle", "q 40 40 30 200 re W n 0 g 50 50 100 20 re f Q", 0, 1},
        {"under a circle", "q " + Circle(100, 100, 50) + "W n 0 g 90 90 20 20 re f Q", 0, 1},
        {"past the page edge", "0 g -50 -50 600 500 re f", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = Drawn(c.content);
        ASSERT_TRUE(d->document);
        d->Draw();
        const DrawingStatistics& s = d->source->LoadPage(1)->statistics;
        EXPECT_EQ(s.complexPath, c.complex);
        EXPECT_EQ(s.clippedDrawings, c.clipped);
    }
}

// Collection on: strokes become one record per segment, fills a polygon per subpath, in page
// twips from the top-left corner; nothing of them is painted.
TEST(VectorRecords, PathRecords)
{
    auto d = Drawn("0 0 1 RG 2 w 10 10 m 100 10 l 100 100 l S 1 0 0 rg 150 150 50 40 re f "
                   "0 G 1 w 2 0 0 2 0 0 cm 10 100 m 10 120 20 120 30 120 c S");
    ASSERT_TRUE(d->document);
    gp::RasterTarget raster(400, 300);
    DrawOptions options;
    options.collectVectors = true;
    d->Draw(&raster, options);
    EXPECT_EQ(raster.GetPixel(175, 130), 0xFFFFFFu) << "the fill is recorded, not painted";
    EXPECT_EQ(raster.GetPixel(50, 290), 0xFFFFFFu) << "the stroke is recorded, not painted";
    const auto& records = d->source->LoadPage(1)->vectorPaths;
    ASSERT_GE(records.size(), 2u + 5u + 3u);
    auto segment = [](int x0, int y0, int x1, int y1, int width, int color) {
        VectorPathRecord r;
        r.startX = x0, r.startY = y0, r.endX = x1, r.endY = y1, r.lineWidth = width, r.kind = 0, r.value = color;
        return r;
    };
    auto vertex = [](int x, int y, int kind, int value) {
        VectorPathRecord r;
        r.startX = r.endX = x, r.startY = r.endY = y, r.kind = kind, r.value = value;
        return r;
    };
    const VectorPathRecord expected[] = {
        segment(200, 5800, 2000, 5800, 25400, 0xFF0000), segment(2000, 5800, 2000, 4000, 25400, 0xFF0000),
        [] {
            VectorPathRecord head;
            head.startX = 3000, head.startY = 2200, head.endX = 4000, head.endY = 3000, head.kind = 1, head.value = 4;
            return head;
        }(),
        vertex(3000, 3000, 2, 0xFF), vertex(4000, 3000, 2, 0xFF), vertex(4000, 2200, 2, 0xFF),
        vertex(3000, 2200, 3, 0xFF),
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const VectorPathRecord& r = records[i];
        const VectorPathRecord& e = expected[i];
        EXPECT_EQ(std::tie(r.startX, r.startY, r.endX, r.endY, r.lineWidth, r.kind, r.value),
                  std::tie(e.startX, e.startY, e.endX, e.endY, e.lineWidth, e.kind, e.value));
    }
    EXPECT_LT(records[1].drawingOrder, records[2].drawingOrder);
    EXPECT_EQ(records[2].drawingOrder, records[6].drawingOrder);
    // The curve, scaled by two, is flattened into several segments of a 2-point pen that join.
    const size_t curve = std::size(expected);
    ASSERT_GE(records.size() - curve, 3u);
    EXPECT_EQ(records[curve].startX, 400);
    EXPECT_EQ(records[curve].startY, 2000);
    for (size_t i = curve; i < records.size(); ++i) {
        EXPECT_EQ(records[i].kind, 0);
        EXPECT_EQ(records[i].lineWidth, 25400);
        if (i > curve) {
            EXPECT_EQ(std::tie(records[i].startX, records[i].startY),
                      std::tie(records[i - 1].endX, records[i - 1].endY));
        }
    }
    EXPECT_EQ(records.back().endX, 1200);
    EXPECT_EQ(records.back().endY, 1200);
}
