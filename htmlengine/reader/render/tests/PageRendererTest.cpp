// Display lists drawn into rasters: state records, paths, clips, colours, painting, the state
// stack across pages, opaque fills and ruling tables collected while drawing.
#include "htmlengine/reader/render/PageRenderer.h"
#include "htmlengine/reader/render/tests/DisplayListBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace glean;
using glean::test::FakeSource;

namespace {

// One device pixel per point.
constexpr double kTwipsPerPoint = 20.0;

// Sizes the drawing from the page's own points, so at the default 20 twips a 200 x 100 page needs
// a 200 x 100 raster. The raster may be null: the page's records still run, and the tests that
// look only at paths, fills, rulings or colours draw that way.
void Draw(CPageRenderer& renderer, FakeSource& source, int32_t number, gp::RasterTarget* raster,
          const DrawOptions& options = {}, double twips = kTwipsPerPoint)
{
    // at() throws for a page number the source does not hold, so the page has to be added first.
    const CRenderPage& page = source.pages.at(number);
    // At 90 or 270 degrees the sides change places: a 200 x 100 page is shown 100 wide and 200
    // high. The rotation is read before drawing, so a turn the renderer makes during the call does
    // not alter the sizes passed to it.
    const bool sideways = page.rotation == 90 || page.rotation == 270;
    const double height = (sideways ? page.width : page.height) * 20.0 / twips;
    const double width = (sideways ? page.height : page.width) * 20.0 / twips;
    // The height goes before the width. Both are doubles, so swapping them would still compile.
    renderer.DrawPage(number, 1, raster, 72.0, twips, height, width, 1.0, options);
}

// Compares the three low bytes one by one and ignores the top byte, so an ARGB pixel can be held
// against a plain RGB value. Each channel may differ by 2: 0x7F is near 0x81 but not 0x82.
bool Near(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 2)
            return false;
    return true;
}

// Raster coordinates with y counted down from the top: on a page 100 points high, user-space y 10
// to 40 covers rows 60 to 90.
struct Pixel {
    int x, y;
    uint32_t rgb;
};

// Keeps the path and world transform as they stand when the page's records are done.
class RecordProbe : public CPageRenderer {
public:
    using CPageRenderer::CPageRenderer;
    std::vector<gp::PointF> points;
    std::vector<uint8_t> types;
    // The linear part comes first and the translation last, the same order as the state's ctm, so
    // a test can compare both with one array.
    float world[6] = {};

protected:
    // Runs while DrawPage is still at work, so the values are copied out for the test to read
    // afterwards. assign() replaces what an earlier page left, which lets one probe draw several
    // pages. The base version is not called.
    void FinishPageText() override
    {
        points.assign(CurrentPath().Points().begin(), CurrentPath().Points().end());
        types.assign(CurrentPath().Types().begin(), CurrentPath().Types().end());
        Graphics()->GetWorldTransform().GetElements(world);
    }
};

} // namespace

// Runs each content string on a fresh 200 x 100 page and reads single pixels back. Where a case
// has two probes, one usually lies where a wrong result would show: inside a hole, beyond a clip,
// or where an unscaled box would land.
TEST(PageRenderer, DrawsDisplayLists)
{
    struct Case {
        const char* name;
        const char* content;
        std::vector<Pixel> probes;
        DrawOptions options;
    };
    // In "cm scales" the box 10..20 doubles to 20..40, which is rows 60 to 80, so (30,70) is red;
    // (15,85) would be red only without the scale. In "B fills then strokes" the 8 wide edge at x
    // 20 covers 16 to 24, so a blue pixel at 20 shows that the stroke lies over the fill.
    const Case cases[] = {
        {"fill", "1 0 0 rg 10 10 50 30 re f", {{35, 75, 0xFF0000}, {100, 50, 0xFFFFFF}}, {}},
        {"stroke", "0 0 1 RG 10 w 0 50 m 200 50 l S", {{100, 50, 0x0000FF}, {100, 40, 0xFFFFFF}}, {}},
        {"gray", "0.5 g 0 0 200 100 re f", {{100, 50, 0x7F7F7F}}, {}},
        {"cmyk", "0 1 1 0 k 0 0 200 100 re f", {{100, 50, 0xFF0000}}, {}},
        {"cm scales", "2 0 0 2 0 0 cm 1 0 0 rg 10 10 10 10 re f", {{30, 70, 0xFF0000}, {15, 85, 0xFFFFFF}}, {}},
        {"W n clips", "0 0 50 100 re W n 0 g 0 0 200 100 re f", {{25, 50, 0x000000}, {150, 50, 0xFFFFFF}}, {}},
        {"W* n clips a frame", "0 0 200 100 re 50 25 100 50 re W* n 0 g 0 0 200 100 re f",
         {{10, 50, 0x000000}, {100, 50, 0xFFFFFF}}, {}},
        {"Q restores colour and clip", "q 1 0 0 rg 0 0 10 10 re W n Q 0 0 200 100 re f", {{100, 50, 0x000000}}, {}},
        {"Q restores the transform", "q 2 0 0 2 0 0 cm Q 0 0 1 rg 10 10 10 10 re f",
         {{15, 85, 0x0000FF}, {30, 70, 0xFFFFFF}}, {}},
        {"Q after a zero cm keeps the clip", "q 0 0 0 0 0 0 cm Q 0 g 0 0 200 100 re f", {{100, 50, 0x000000}}, {}},
        // Only that drawing goes on: what such numbers paint is anyone's guess.
        {"hostile numbers", "1e300 -1e300 m nan inf l 1e39 w S inf 0 0 inf 0 0 cm 0 0 1e300 1e300 re f 0 g 0 0 10 10 re f",
         {}, {}},
        {"extra Q is ignored", "Q Q 0 0 1 rg 0 0 200 100 re f", {{100, 50, 0x0000FF}}, {}},
        {"gs with an undefined name", "/GS1 gs /Missing gs 1 0 0 rg 0 0 200 100 re f", {{100, 50, 0xFF0000}}, {}},
        {"f* leaves the hole", "0 g 0 0 200 100 re 50 25 100 50 re f*", {{10, 50, 0x000000}, {100, 50, 0xFFFFFF}}, {}},
        {"f fills the hole", "0 g 0 0 200 100 re 50 25 100 50 re f", {{100, 50, 0x000000}}, {}},
        {"skipGraphics keeps strokes", "1 0 0 rg 0 0 200 100 re f 0 0 1 RG 10 w 0 50 m 200 50 l S",
         {{100, 10, 0xFFFFFF}, {100, 50, 0x0000FF}}, {false, false, true}},
        {"B fills then strokes", "1 0 0 rg 0 0 1 RG 8 w 20 20 160 60 re B", {{100, 50, 0xFF0000}, {20, 50, 0x0000FF}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new source and renderer for each case, so no colour, clip or saved state can pass from
        // one to the next.
        FakeSource source;
        source.AddPage(1, 200, 100, c.content);
        CPageRenderer renderer(source);
        gp::RasterTarget raster(200, 100);
        Draw(renderer, source, 1, &raster, c.options);
        // A case without probes passes as long as the drawing returns.
        for (const Pixel& p : c.probes) {
            SCOPED_TRACE(::testing::Message() << "pixel " << p.x << "," << p.y);
            EXPECT_PRED2(Near, raster.GetPixel(p.x, p.y), p.rgb) << std::hex << raster.GetPixel(p.x, p.y);
        }
    }
}

// The block moves to another corner with each clockwise quarter turn: lower left, upper left,
// upper right, lower right. At 90 it covers x 0..10 and rows 0..20, so (5,10) is red and (5,25) is
// just past it. A turn in the wrong direction would put it in the opposite corner.
TEST(PageRenderer, RotatedPages)
{
    struct Case {
        int32_t rotation;
        Pixel inside;
        Pixel outside;
    };
    // A 200 x 100 page with a red block in its lower-left corner (user space 0..20 x 0..10).
    const Case cases[] = {
        {0, {10, 95, 0xFF0000}, {10, 85, 0xFFFFFF}},
        {90, {5, 10, 0xFF0000}, {5, 25, 0xFFFFFF}},
        {180, {190, 5, 0xFF0000}, {170, 5, 0xFFFFFF}},
        {270, {95, 190, 0xFF0000}, {95, 175, 0xFFFFFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "rotation " << c.rotation);
        FakeSource source;
        // The line at y 50 halves the page's height, so its position is 50 in all four rotations
        // and one set of expected values serves them all.
        source.AddPage(1, 200, 100, "1 0 0 rg 0 0 20 10 re f 0 50 m 200 50 l S", c.rotation);
        CPageRenderer renderer(source);
        const bool sideways = c.rotation % 180 != 0;
        gp::RasterTarget raster(sideways ? 100 : 200, sideways ? 200 : 100);
        Draw(renderer, source, 1, &raster);
        EXPECT_PRED2(Near, raster.GetPixel(c.inside.x, c.inside.y), c.inside.rgb);
        EXPECT_PRED2(Near, raster.GetPixel(c.outside.x, c.outside.y), c.outside.rgb);
        // The stroke across the page is a ruling of the page as displayed (200 long: a short one).
        const CRenderPage& page = source.pages.at(1);
        // A quarter turn makes the horizontal stroke a vertical one, so it must be looked up in
        // the other table.
        const RulingTable& table = sideways ? page.shortVerticalRulings : page.shortHorizontalRulings;
        ASSERT_EQ(table.count, 1);
        EXPECT_NEAR(table.entries[0].start, 0, 0.01);
        EXPECT_NEAR(table.entries[0].end, 200, 0.01);
        EXPECT_NEAR(table.entries[0].position, 50, 0.01);
    }
}

// One renderer draws three pages in turn, because the subject is what survives between DrawPage
// calls.
TEST(PageRenderer, StateStackStartsEmptyOnEveryPage)
{
    FakeSource source;
    source.AddPage(1, 200, 100, "q q 1 0 0 rg 2 0 0 2 0 0 cm");
    source.AddPage(2, 200, 100, "Q 0 0 200 100 re f");
    RecordProbe renderer(source);
    gp::RasterTarget raster(200, 100);
    Draw(renderer, source, 1, &raster);
    // The two open saves are still counted after the page ends; they go when the next page starts,
    // not when this one finishes.
    EXPECT_EQ(renderer.SavedStates(), 2u);
    Draw(renderer, source, 2, &raster);
    // Page 2's Q finds an empty stack. Had page 1's saves remained, it would have popped one and
    // left a count of 1.
    EXPECT_EQ(renderer.SavedStates(), 0u);
    EXPECT_PRED2(Near, raster.GetPixel(100, 50), 0x000000u) << "page 1's red must not come back";
    EXPECT_FLOAT_EQ(renderer.State()->ctm[0], 1.0f);

    // q, cm, Q: the transform and ctm are those before q.
    source.AddPage(3, 200, 100, "q 2 0 0 2 10 10 cm Q");
    Draw(renderer, source, 3, &raster);
    // The page's base transform at one pixel per point: it flips y and moves it down by the page
    // height, so user point (10,10) lands at (10,90). Both the ctm and the graphics' world
    // transform must return to it, since a restore of only one would let them drift apart.
    const float expected[6] = {1, 0, 0, -1, 0, 100};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(renderer.State()->ctm[i], expected[i]);
        EXPECT_FLOAT_EQ(renderer.world[i], expected[i]);
    }
}

// A form runs inside the page's drawing but must hand back the page's colour, transform and save
// count, whatever its own q and Q do.
TEST(PageRenderer, FormXObjects)
{
    struct Case {
        const char* name;
        const char* page;
        const char* form;
        std::vector<Pixel> probes;
        // The deepest nesting of forms the source should have seen: 0 if no form was found, 1 for
        // a plain form.
        int depth;
    };
    // The form's matrix moves its 10 x 10 box to x 100..110 and y 50..60, which is rows 40 to 50,
    // so (105,45) is red. The probe at (5,95) would be red if the matrix were ignored.
    const Case cases[] = {
        {"drawn through its matrix", "/Fm0 Do", "1 0 0 rg 0 0 10 10 re f", {{105, 45, 0xFF0000}, {5, 95, 0xFFFFFF}}, 1},
        {"its state does not leak", "/Fm0 Do 0 0 200 100 re f", "1 0 0 rg q 0 0 1 rg", {{150, 20, 0x000000}}, 1},
        {"its extra Q restores nothing of the page", "q 0 0 1 rg /Fm0 Do 0 0 200 100 re f Q",
         "Q Q 1 0 0 rg", {{150, 20, 0x0000FF}}, 1},
        {"a form that draws itself stops", "/Fm1 Do", "0 0 1 rg 0 0 5 5 re f /Fm1 Do", {{2, 97, 0x0000FF}},
         CPageRenderer::kMaxFormDepth},
        {"an undefined name draws nothing", "/Missing Do 1 0 0 rg 0 0 200 100 re f", "", {{100, 50, 0xFF0000}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSource source;
        source.AddPage(1, 200, 100, c.page);
        source.AddForm("Fm0", c.form, {1, 0, 0, 1, 100, 50});
        source.AddForm("Fm1", c.form, {1, 0, 0, 1, 100, 50});
        // Fm1 draws itself, and its matrix would apply again at each level. Without the shift all
        // levels paint the same corner box, x 0..5 and rows 95 to 100, where the probe looks.
        source.forms["Fm1"].matrix[4] = 0;
        source.forms["Fm1"].matrix[5] = 0;
        CPageRenderer renderer(source);
        gp::RasterTarget raster(200, 100);
        Draw(renderer, source, 1, &raster);
        for (const Pixel& p : c.probes) {
            SCOPED_TRACE(::testing::Message() << "pixel " << p.x << "," << p.y);
            EXPECT_PRED2(Near, raster.GetPixel(p.x, p.y), p.rgb) << std::hex << raster.GetPixel(p.x, p.y);
        }
        EXPECT_EQ(source.maxFormDepth, c.depth);
        // Holds for the form that leaves a q open as well: its save must not stay on the page's
        // stack.
        EXPECT_EQ(renderer.SavedStates(), 0u);
    }
}

// Checks the path's points and type bytes before anything paints or clears it. A type of 0 starts
// a figure, 1 is a line end, 3 a Bezier point, and 0x80 is added to the point that closes a
// figure, so 0x81 is a closing line.
TEST(PageRenderer, PathConstruction)
{
    struct Case {
        const char* content;
        std::vector<gp::PointF> points;
        std::vector<uint8_t> types;
    };
    // After re the current point is the rectangle's first corner, so the l that follows opens a
    // new figure there: (10,20), then (0,0). For v the current point serves as first control
    // point, for y the end point serves as the second. An h on a lone point closes nothing, and
    // the next line continues from it.
    const Case cases[] = {
        {"1 2 m 3 4 l", {{1, 2}, {3, 4}}, {0, 1}},
        {"10 20 30 40 re 0 0 l", {{10, 20}, {40, 20}, {40, 60}, {10, 60}, {10, 20}, {0, 0}}, {0, 1, 1, 0x81, 0, 1}},
        {"1 1 m 2 2 3 3 4 4 c", {{1, 1}, {2, 2}, {3, 3}, {4, 4}}, {0, 3, 3, 3}},
        {"1 1 m 3 3 4 4 v", {{1, 1}, {1, 1}, {3, 3}, {4, 4}}, {0, 3, 3, 3}},
        {"1 1 m 2 2 4 4 y", {{1, 1}, {2, 2}, {4, 4}, {4, 4}}, {0, 3, 3, 3}},
        {"1 1 m 2 1 l 2 2 l h", {{1, 1}, {2, 1}, {2, 2}}, {0, 1, 0x81}},
        {"1 1 m h 5 5 l", {{1, 1}, {5, 5}}, {0, 1}},
        {"1 1 m 2 1 l 0 0 1 1 re n", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        FakeSource source;
        source.AddPage(1, 200, 100, c.content);
        RecordProbe renderer(source);
        // The expected points are in user space: the page's y flip belongs to the transform and is
        // not applied to the path.
        Draw(renderer, source, 1, nullptr);
        EXPECT_EQ(renderer.points, c.points);
        EXPECT_EQ(renderer.types, c.types);
    }
}

// Opaque fills are gathered while the records run, with no raster needed. A fill counts only if it
// surely hides a box of useful size.
TEST(PageRenderer, OpaqueFills)
{
    struct Case {
        const char* name;
        const char* content;
        size_t fills;
    };
    // The rule decides the frame cases: with f* the inner box is a hole and nothing is recorded,
    // while with f the 100 x 80 and 80 x 60 boxes are both solid and count as two. The 10 x 4 and
    // 10 x 10 boxes fall under the size limits; 50 x 30 passes them.
    const Case cases[] = {
        {"a 100 x 50 rectangle", "0 g 10 10 100 50 re f", 1},
        {"10 x 4 is too low", "0 g 10 10 10 4 re f", 0},
        {"10 x 10 is too small", "0 g 10 10 10 10 re f", 0},
        {"a circle flattens to too many points",
         "0 g 100 50 m 100 77.6 77.6 100 50 100 c 22.4 100 0 77.6 0 50 c 0 22.4 22.4 0 50 0 c 77.6 0 100 22.4 100 "
         "50 c f",
         0},
        {"an even-odd frame hides nothing", "0 g 10 10 100 80 re 20 20 80 60 re f*", 0},
        {"a winding frame: both boxes are opaque", "0 g 10 10 100 80 re 20 20 80 60 re f", 2},
        {"a stroke is no fill", "0 g 10 10 100 50 re S", 0},
        {"two boxes, two fills", "0 g 10 10 50 30 re 100 10 50 30 re f", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSource source;
        source.AddPage(1, 200, 100, c.content);
        CPageRenderer renderer(source);
        Draw(renderer, source, 1, nullptr);
        const CRenderPage& page = source.pages.at(1);
        EXPECT_EQ(page.opaqueFills.size(), c.fills);
    }

    FakeSource source;
    source.AddPage(1, 200, 100, "1 w 0 g 0 0 5 5 re S 10 10 100 50 re f");
    CPageRenderer renderer(source);
    Draw(renderer, source, 1, nullptr);
    const CRenderPage& page = source.pages.at(1);
    ASSERT_EQ(page.opaqueFills.size(), 1u);
    const OpaqueFill& fill = page.opaqueFills[0];
    // Records count from 1: w, g, re, S, re, f makes the fill the sixth. The stroked box before it
    // takes up numbers but adds no fill.
    EXPECT_EQ(fill.recordNumber, 6);
    EXPECT_EQ(page.lastOpaqueFillRecord, 6);
    EXPECT_EQ(fill.left, 10);
    EXPECT_EQ(fill.right, 110);
    // The box is kept in displayed coordinates, y downwards: its upper edge at user y 60 becomes
    // 100 - 60 = 40, its lower edge at 10 becomes 90.
    EXPECT_EQ(fill.top, 40);
    EXPECT_EQ(fill.bottom, 90);
    EXPECT_EQ(fill.lineWidth, 12700);
}

// shapeCount adds up path points over the page, and shapeFlag differs only for the clip turned by
// the cm.
TEST(PageRenderer, ShapesAndClipScans)
{
    struct Case {
        const char* content;
        int32_t shapeCount;
        uint8_t shapeFlag;
    };
    // The closed triangle gives 3 points and the curve 4, so 7: although the curve starts at the
    // triangle's last point, nothing is dropped, as the triangle is closed. In the clip cases the
    // count is 4, one rectangle's corners and not two. The last cm turns the clip by 45 degrees,
    // so its edges no longer run along the axes, and the flag is 1.
    const Case cases[] = {
        // The second figure continues the first, so one point is dropped.
        {"10 10 m 20 10 l 20 10 m 30 10 l S", 3, 0},
        {"10 10 m 20 10 l 25 10 m 30 10 l S", 4, 0},
        {"0 0 m 10 0 l 10 10 l h 10 10 m 20 20 30 30 40 40 c S", 7, 0},
        {"0 0 50 50 re W n 10 10 20 20 re f", 4, 0},
        {"0.7 0.7 -0.7 0.7 100 0 cm 0 0 50 50 re W n 10 10 20 20 re f", 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        FakeSource source;
        source.AddPage(1, 200, 100, c.content);
        CPageRenderer renderer(source);
        Draw(renderer, source, 1, nullptr);
        EXPECT_EQ(source.pages.at(1).shapeCount, c.shapeCount);
        EXPECT_EQ(source.pages.at(1).shapeFlag, c.shapeFlag);
    }
}

// Draws at 22.5 twips per pixel, which is 1440 / 64, yet expects rulings in page points: the scale
// of the drawing must not leak into the stored positions.
TEST(PageRenderer, RulingsOfARuledTable)
{
    // The graphics of a ruled table page (its text left out), drawn at 64 dpi: a shaded head
    // row, then 15 horizontal and 7 vertical rules, one of each spanning only part of the table.
    const char* content = R"(1 0 0 1 0 0 cm q 1 0 0 1 79.37008 481.8898 cm q
        .827451 .827451 .827451 rg n 0 252 436.5354 -36 re f* 0 0 0 rg
        q 1 J 1 j 0 0 0 RG .6 w
        n 0 252 m 436.5354 252 l S n 0 0 m 436.5354 0 l S n 0 0 m 0 252 l S n 436.5354 0 m 436.5354 252 l S
        n 68.0315 234 m 362.8346 234 l S n 0 216 m 436.5354 216 l S n 0 198 m 436.5354 198 l S
        n 0 180 m 436.5354 180 l S n 0 162 m 436.5354 162 l S n 0 144 m 436.5354 144 l S
        n 0 126 m 436.5354 126 l S n 0 108 m 436.5354 108 l S n 0 90 m 436.5354 90 l S
        n 0 72 m 436.5354 72 l S n 0 54 m 436.5354 54 l S n 0 36 m 436.5354 36 l S n 0 18 m 436.5354 18 l S
        n 68.0315 0 m 68.0315 252 l S n 141.7323 0 m 141.7323 234 l S n 215.4331 0 m 215.4331 252 l S
        n 289.1339 0 m 289.1339 234 l S n 362.8346 0 m 362.8346 252 l S Q Q Q)";
    FakeSource source;
    source.AddPage(1, 595, 842, content);
    CPageRenderer renderer(source);
    Draw(renderer, source, 1, nullptr, {}, 22.5);
    const CRenderPage& page = source.pages.at(1);
    // The table's origin as displayed. Its lower edge is 842 - 481.8898 = 360.11 from the top, and
    // the rules lie above it, so their offsets are subtracted.
    const double left = 79.37008, bottom = 842 - 481.8898;

    std::vector<double> rows;
    for (int i = 0; i < page.horizontalRulings.count; ++i)
        rows.push_back(page.horizontalRulings.entries[i].position);
    // The content draws the outer rules first, so the entries are sorted before being compared by
    // index.
    std::sort(rows.begin(), rows.end());
    // The rules lie 18 apart from 0 to 252, which makes 14 gaps and 15 rules. The shaded row's
    // edges at 252 and 216 coincide with two of them and must not add entries.
    ASSERT_EQ(rows.size(), 15u);
    for (int i = 0; i < 15; ++i)
        EXPECT_NEAR(rows[i], bottom - 252 + 18 * i, 0.1);

    const double columnX[] = {0, 68.0315, 141.7323, 215.4331, 289.1339, 362.8346, 436.5354};
    std::vector<double> columns;
    for (int i = 0; i < page.verticalRulings.count; ++i)
        columns.push_back(page.verticalRulings.entries[i].position);
    std::sort(columns.begin(), columns.end());
    ASSERT_EQ(columns.size(), 7u);
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(columns[i], left + columnX[i], 0.1);

    // The partial rule keeps its own extent.
    const Ruling* partial = nullptr;
    // Rows are 18 apart, so a tolerance of 0.1 can match only the rule at 234, near 126.11 from
    // the top.
    for (int i = 0; i < page.horizontalRulings.count; ++i)
        if (std::abs(page.horizontalRulings.entries[i].position - (bottom - 234)) < 0.1)
            partial = &page.horizontalRulings.entries[i];
    ASSERT_NE(partial, nullptr);
    // From 147.40 to 442.20: the rule must not be stretched to the table's full width.
    EXPECT_NEAR(partial->start, left + 68.0315, 0.1);
    EXPECT_NEAR(partial->end, left + 362.8346, 0.1);
}

// Reads the state after the page is done. Colours are compared exactly, alpha byte included,
// unlike the pixels checked with Near.
TEST(PageRenderer, ColourRecords)
{
    struct Case {
        const char* content;
        uint32_t fill, stroke;
        int32_t fillFamily;
    };
    // For 0.2 0.4 0.6 0.1 k, black is added to each ink and the rest is cut to a whole byte: red
    // is 255 x 0.7 = 178.5, so 0xB2, green 127 and blue 76. Choosing a colour space resets the
    // colour to black, also for Pattern. An unknown name acts as gray, so 1 sc gives white.
    const Case cases[] = {
        {"0 0 1 rg", 0xFF0000FF, 0xFF000000, kDeviceRgb},
        {"1 0 0 RG", 0xFF000000, 0xFFFF0000, kDeviceGray},
        {"0.2 0.4 0.6 0.1 k", 0xFFB27F4C, 0xFF000000, kDeviceCmyk},
        {"/CS1 cs", 0xFF000000, 0xFF000000, kDeviceRgb},
        {"/CS1 cs 0 1 0 sc", 0xFF00FF00, 0xFF000000, kDeviceRgb},
        {"/CS1 cs 0 g", 0xFF000000, 0xFF000000, kDeviceGray},
        {"/Unknown cs 1 sc", 0xFFFFFFFF, 0xFF000000, kDeviceGray},
        {"/DeviceRGB CS 0 0 1 SC", 0xFF000000, 0xFF0000FF, kDeviceGray},
        {"0 0 1 rg /Pattern cs", 0xFF000000, 0xFF000000, kDeviceGray},
        {"0 0 1 rg q 1 0 0 rg Q", 0xFF0000FF, 0xFF000000, kDeviceRgb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        FakeSource source;
        auto entry = std::make_unique<CColorSpaceEntry>();
        entry->colorSpace = std::make_unique<CColorSpace>(kDeviceRgb);
        // The map takes ownership, so entry is empty from here on.
        source.colorSpaces["CS1"] = std::move(entry);
        source.AddPage(1, 200, 100, c.content);
        CPageRenderer renderer(source);
        Draw(renderer, source, 1, nullptr);
        const CGraphicsState& state = *renderer.State();
        EXPECT_EQ(state.fillColor, c.fill) << std::hex << state.fillColor;
        EXPECT_EQ(state.strokeColor, c.stroke) << std::hex << state.strokeColor;
        EXPECT_EQ(state.fillColorSpace->colorSpace->family, c.fillFamily);
    }
}

// The turn is decided from the glyph counters after a pass, so a turned page has its display list
// requested a second time within the same DrawPage call. With skipText set, the same counts turn
// nothing.
TEST(PageRenderer, TurnsASidewaysPageOnce)
{
    struct Case {
        int32_t upright, at90, at180, at270;
        uint8_t skipText;
        int32_t rotation, passes;
    };
    const Case cases[] = {
        {5, 60, 0, 0, 0, 90, 2},
        {0, 0, 50, 0, 0, 180, 2},
        {11, 100, 0, 0, 0, 0, 1},
        {0, 40, 0, 40, 0, 0, 1},
        {5, 60, 0, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.upright << " " << c.at90 << " " << c.at180 << " " << c.at270);
        FakeSource source;
        // Counters survive the first pass only on a page whose text is already built.
        CRenderPage& page = source.AddPage(1, 200, 100, "0 50 m 200 50 l S");
        page.textBuilt = 1;
        page.glyphsUpright = c.upright, page.glyphs90 = c.at90, page.glyphs180 = c.at180, page.glyphs270 = c.at270;
        CPageRenderer renderer(source);
        DrawOptions options;
        options.skipText = c.skipText;
        Draw(renderer, source, 1, nullptr, options);
        EXPECT_EQ(page.rotation, c.rotation);
        EXPECT_EQ(page.turnAngle, c.rotation);
        // Checked before the second Draw, which asks for the list again and would raise the count.
        EXPECT_EQ(source.listRequests, c.passes);
        // Never turned twice.
        Draw(renderer, source, 1, nullptr, options);
        EXPECT_EQ(page.rotation, c.rotation);
    }
}

// A few upright glyphs do not stop a turn: 9 against 100 still turns, 11 against 100 does not.
// Equal counts at 90 and 270 leave the page alone, as does a page with no glyphs, while 3 glyphs
// in one direction are enough when there are no others.
TEST(PageRenderer, ChoosesTheTurn)
{
    struct Case {
        int32_t upright, at90, at180, at270, turn;
    };
    const Case cases[] = {
        {5, 60, 0, 0, 90}, {11, 100, 0, 0, 0}, {9, 100, 0, 0, 90}, {0, 40, 0, 40, 0},
        {0, 0, 50, 0, 180}, {0, 0, 0, 3, 270}, {0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.upright << " " << c.at90 << " " << c.at180 << " " << c.at270);
        EXPECT_EQ(ChooseTurn(c.upright, c.at90, c.at180, c.at270), c.turn);
    }
}
