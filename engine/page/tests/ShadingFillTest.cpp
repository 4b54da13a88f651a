// Shading and pattern fills: bands of axial and radial shadings, their parameter ranges and
// extensions, the cells of function shadings, shading patterns placed by their matrix, turned
// pages, and the bounds on bands and cells.
#include "engine/page/tests/PathPaintingFixture.h"

#include <gtest/gtest.h>

namespace {

using paint_test::Describe;
using paint_test::PaintedPage;
using paint_test::Parts;

// With /N 1 the function runs in a straight line from c0 at input 0 to c1 at input 1. Both
// arguments are component lists whose length must suit the colour space, three numbers for
// DeviceRGB and one for DeviceGray; equal lists give a constant colour.
std::string Exponential(const char* c0, const char* c1)
{
    return std::string("<< /FunctionType 2 /Domain [0 1] /C0 [") + c0 + "] /C1 [" + c1 + "] /N 1 >>";
}

// Registers the shading under the fixed name Sh0, so the content of a test has to paint it with
// "/Sh0 sh".
std::string Shading(const std::string& entries)
{
    return "/Shading << /Sh0 << " + entries + " >> >>";
}

// Builds the body of an indirect stream object. /Length counts data alone, not the line break
// added before endstream. Nothing in it is particular to shadings: the tests also use it for a
// calculator function and for a tiling pattern.
std::string ShadingStreamBody(const std::string& entries, const std::string& data)
{
    return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// The group of band boundaries a shading left: the page's last path.
const CEDOCPath* Group(const PaintedPage& page)
{
    // An empty page and a page whose last path is something else both give null, so callers must
    // assert on the result before they use it. The path belongs to the page, which has to outlive
    // the returned pointer.
    const auto paths = page.Paths();
    if (paths.empty() || paths.back()->segmentStyle != CEDOCPath::kShadingBand)
        return nullptr;
    return paths.back();
}

TEST(ShadingFill, AxialBandsFollowTheColours)
{
    struct Case {
        const char* name;
        std::string shading;
        const char* area;
        // Edges between bands, counting both outer ones, so one more than the number of bands: 2
        // for a single band, 257 for 256.
        size_t boundaries;
        // Describe text of the outer edges. The brackets hold left, top, right, bottom, followed
        // by the end points of the edge.
        std::string first;
        std::string last;
    };
    const std::string red = Exponential("1 0 0", "1 0 0");
    const std::string ramp = Exponential("0 0 0", "1 1 1");
    // Edges run at right angles to the axis and are cut to the painted area. For the diagonal axis
    // the edge through (0, 0) is the line x + y = 0, which meets the 100 by 100 square in one
    // corner only, so it shrinks to a point; x + y = 200 does the same at (100, 100). Without
    // /Extend the outer edges stay at the axis ends even where the area is larger.
    const Case cases[] = {
        {"alike ends: one band", "/ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function " + red,
         "0 0 100 100 re W n", 2, "kind 0 flags 0x0 style 0x20000 [0 100 0 0] (0 0)-(0 100)",
         "kind 0 flags 0x0 style 0x20000 [100 100 100 0] (100 0)-(100 100)"},
        {"black to white: finest bands", "/ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function " + ramp,
         "0 0 100 100 re W n", 257, "kind 0 flags 0x0 style 0x20000 [0 100 0 0] (0 0)-(0 100)",
         "kind 0 flags 0x0 style 0x20000 [100 100 100 0] (100 0)-(100 100)"},
        {"no extension stops at the axis ends",
         "/ShadingType 2 /ColorSpace /DeviceRGB /Coords [100 0 200 0] /Function " + red, "0 0 300 100 re W n", 2,
         "kind 0 flags 0x0 style 0x20000 [100 100 100 0] (100 0)-(100 100)",
         "kind 0 flags 0x0 style 0x20000 [200 100 200 0] (200 0)-(200 100)"},
        {"extended both ways",
         "/ShadingType 2 /ColorSpace /DeviceRGB /Coords [100 0 200 0] /Extend [true true] /Function " + red,
         "0 0 300 100 re W n", 2, "kind 0 flags 0x0 style 0x20000 [0 100 0 0] (0 0)-(0 100)",
         "kind 0 flags 0x0 style 0x20000 [300 100 300 0] (300 0)-(300 100)"},
        {"vertical axis", "/ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 0 100] /Function " + red,
         "0 0 100 100 re W n", 2, "kind 0 flags 0x0 style 0x20000 [0 0 100 0] (0 0)-(100 0)",
         "kind 0 flags 0x0 style 0x20000 [0 100 100 100] (0 100)-(100 100)"},
        {"diagonal axis cut to the area",
         "/ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 100] /Function " + red, "0 0 100 100 re W n", 2,
         "kind 0 flags 0x0 style 0x20000 [0 0 0 0] (0 0)-(0 0)",
         "kind 0 flags 0x0 style 0x20000 [100 100 100 100] (100 100)-(100 100)"},
        {"BBox narrows the area",
         "/ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 0 100] /BBox [20 0 60 100] /Function " + red,
         "0 0 100 100 re W n", 2, "kind 0 flags 0x0 style 0x20000 [20 0 60 0] (20 0)-(60 0)",
         "kind 0 flags 0x0 style 0x20000 [20 100 60 100] (20 100)-(60 100)"},
        {"no device box: the clip rectangle", "/ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 0 100] /Function " + red,
         "", 2, "kind 0 flags 0x0 style 0x20000 [0 0 612 0] (0 0)-(612 0)",
         "kind 0 flags 0x0 style 0x20000 [0 100 612 100] (0 100)-(612 100)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintedPage page;
        // The area text sets the clip before the shading is painted, since sh has no path of its
        // own and fills whatever the clip leaves.
        page.Run(std::string(c.area) + " /Sh0 sh", Shading(c.shading));
        const CEDOCPath* group = Group(page);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->kind, CEDOCPath::kGeneralPath);
        EXPECT_EQ(group->paintFlags, CEDOCPath::kFillNonZero);
        ASSERT_NE(group->clipPath, nullptr);
        const auto parts = Parts(*group);
        ASSERT_EQ(parts.size(), c.boundaries);
        EXPECT_EQ(Describe(*parts.front()), c.first);
        EXPECT_EQ(Describe(*parts.back()), c.last);
    }
}

TEST(ShadingFill, AxialColoursAreBandMeans)
{
    PaintedPage page;
    page.Run("0 0 100 100 re W n /Sh0 sh",
             Shading("/ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function " +
                     Exponential("0 0 1", "1 0 1")));
    const CEDOCPath* group = Group(page);
    ASSERT_NE(group, nullptr);
    const auto parts = Parts(*group);
    ASSERT_EQ(parts.size(), 257u);
    // Red grows band by band; the first two boundaries share the first band's colour.
    EXPECT_EQ(parts[0]->fillColor, parts[1]->fillColor);
    // Colours keep red in the lowest byte and blue in the highest, so 0xFF0000 is blue. The mask
    // leaves red out because the first band may already hold a little of it.
    EXPECT_EQ(parts[0]->fillColor & 0xFFFF00u, 0xFF0000u);
    EXPECT_EQ(parts.back()->fillColor, 0xFF00FFu);
    // Each boundary after the first carries the colour of the band it closes. Equal neighbours
    // pass, as two close reds can round to the same byte; only a falling red fails.
    for (size_t i = 1; i < parts.size(); ++i)
        EXPECT_GE(parts[i]->fillColor & 0xFF, parts[i - 1]->fillColor & 0xFF);
    // The group's own box has to span all its bands, here the whole clip rectangle.
    EXPECT_EQ(group->IsEqual(CEDOCRect(0, 100, 100, 0)), 1);
}

TEST(ShadingFill, RadialRangeAndCircles)
{
    struct Case {
        const char* name;
        // Start circle and end circle as x0 y0 r0 x1 y1 r1, in user space; the expected radii
        // below are in device space.
        std::string coords;
        const char* extend;
        const char* area;
        float firstRadius;
        float lastRadius;
    };
    // An extension that grows reaches as far as the diagonal of the area: 30 by 40 gives 50, while
    // 3 by 4 gives 5, less than the end radius, so 10 stays. An extension that shrinks stops at
    // radius 0. The scaling CTM turns 10 into 20. The turning one maps (x, y) to (-y, x), which
    // puts the rectangle at 0 to 30 by 0 to 40 and leaves the radius at 10.
    const Case cases[] = {
        {"extension kept within the diagonal", "0 0 0 0 0 10", "[false true]", "0 0 3 4 re W n", 0, 10},
        {"extension out to the diagonal", "0 0 0 0 0 10", "[false true]", "0 0 30 40 re W n", 0, 50},
        {"no extension", "0 0 0 0 0 10", "[false false]", "0 0 30 40 re W n", 0, 10},
        {"extended inward to radius 0", "0 0 5 0 0 10", "[true false]", "0 0 30 40 re W n", 0, 10},
        {"shrinking circles extended outward", "0 0 10 0 0 5", "[true false]", "0 0 30 40 re W n", 50, 5},
        {"scaled by the CTM", "0 0 0 0 0 10", "[false false]", "2 0 0 2 0 0 cm 0 0 30 40 re W n", 0, 20},
        {"turned by the CTM", "0 0 0 0 0 10", "[false false]", "0 1 -1 0 0 0 cm 0 -30 40 30 re W n", 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintedPage page;
        page.Run(std::string(c.area) + " /Sh0 sh",
                 Shading("/ShadingType 3 /ColorSpace /DeviceGray /Coords [" + c.coords + "] /Extend " + c.extend +
                         " /Function " + Exponential("0", "0")));
        const CEDOCPath* group = Group(page);
        ASSERT_NE(group, nullptr);
        const auto parts = Parts(*group);
        // The function is constant, so one band is enough and its two circles are the outer limits
        // of the range.
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_EQ(parts.front()->segmentStyle, CEDOCPath::kCircle);
        EXPECT_FLOAT_EQ(parts.front()->curveControl[2], c.firstRadius);
        EXPECT_FLOAT_EQ(parts.back()->curveControl[2], c.lastRadius);
        EXPECT_FLOAT_EQ(parts.back()->curveControl[3], c.lastRadius);
        // The circle keeps its full box about the origin and is not cut to the clip: radius 50
        // reaches -50 although the area starts at 0.
        EXPECT_EQ(parts.back()->IsEqual(CEDOCRect(-c.lastRadius, c.lastRadius, c.lastRadius, -c.lastRadius)), 1);
    }
}

TEST(ShadingFill, FunctionShadingPaintsCells)
{
    struct Case {
        const char* name;
        // Calculator code that finds x and y on the stack with y on top. Popping both leaves a
        // constant blue, while popping y alone leaves x as the red component.
        const char* program;
        size_t cells;
    };
    // Even a constant colour is split once, into 4 cells. A colour that keeps changing is split
    // until the bound: 4096 is 4 to the sixth power, six halvings of each side, or 64 by 64 cells.
    const Case cases[] = {
        {"constant colour: the four quarters", "{ pop pop 0 0 1 }", 4},
        {"colour along x: cells down to the depth bound", "{ pop 0 0 }", 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintedPage page;
        page.Run("/Sh0 sh",
                 Shading("/ShadingType 1 /ColorSpace /DeviceRGB /Matrix [100 0 0 100 0 0] /Function 10 0 R"),
                 {{10, ShadingStreamBody("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]", c.program)}});
        const auto paths = page.Paths();
        // Cells are separate paths on the page, not parts of one band group, so they are counted
        // directly and Group is not used.
        ASSERT_EQ(paths.size(), c.cells);
        if (c.cells == 4) {
            // The first 40 characters end exactly at the closing bracket of the box, which leaves
            // the points out of the comparison. The quarter covers 0 to 50, and its box reaches
            // one unit further, to 51.
            EXPECT_EQ(Describe(*paths[0]).substr(0, 40), "kind 8 flags 0x100 style 0x0 [0 51 51 0]");
            for (const CEDOCPath* cell : paths) {
                EXPECT_EQ(cell->fillColor, 0xFF0000u);
                EXPECT_EQ(Parts(*cell).size(), 4u);
            }
        }
    }
}

TEST(ShadingFill, ShadingPatternsFillByTheirMatrix)
{
    const std::string pattern = "/Pattern << /P0 << /PatternType 2 /Matrix [1 0 0 1 100 0] /Shading << /ShadingType 2 "
                                "/ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function " +
                                Exponential("1 0 0", "1 0 0") + " >> >> /T0 10 0 R >>";
    // A tiling pattern has to be a stream, so it is supplied as object 10, to which /T0 refers.
    const std::string tiling =
        ShadingStreamBody("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 /Resources << >>",
                   "0 0 5 5 re f");
    struct Case {
        const char* name;
        const char* content;
        std::string first;  // empty: no group
    };
    // The pattern matrix alone puts the axis start at x = 100, whatever the CTM is. The CTM acts
    // on the filled rectangle: scaled by 2 and raised by 50, its height of 100 runs from 50 to
    // 250, and so does the first edge.
    const Case cases[] = {
        {"pattern space placed by the matrix", "/Pattern cs /P0 scn 0 0 400 100 re f",
         "kind 0 flags 0x0 style 0x20000 [100 100 100 0] (100 0)-(100 100)"},
        {"the CTM moves the area, not the pattern", "1 0 0 1 0 50 cm /Pattern cs /P0 scn 0 0 400 100 re f",
         "kind 0 flags 0x0 style 0x20000 [100 150 100 50] (100 50)-(100 150)"},
        {"a scaling CTM neither", "2 0 0 2 0 50 cm /Pattern cs /P0 scn 0 0 200 100 re f",
         "kind 0 flags 0x0 style 0x20000 [100 250 100 50] (100 50)-(100 250)"},
        {"tiling patterns draw nothing", "/Pattern cs /T0 scn 0 0 400 100 re f", ""},
        {"no pattern chosen", "/Pattern cs 0 0 400 100 re f", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintedPage page;
        page.Run(c.content, pattern, {{10, tiling}});
        const CEDOCPath* group = Group(page);
        if (c.first.empty()) {
            // The page must be wholly empty, which also rules out a plain fill painted in place of
            // the pattern.
            EXPECT_TRUE(page.Paths().empty());
            continue;
        }
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(Parts(*group).size(), 2u);
        EXPECT_EQ(Describe(*Parts(*group)[0]), c.first);
    }
}

TEST(ShadingFill, TurnedPageTurnsTheBands)
{
    PaintedPage page;
    // Maps (x, y) to (y, 612 - x). The axis start (0, 0) lands on (0, 612) and its end (100, 0) on
    // (0, 512), so the bands run downwards, and the /BBox height of 50 becomes their width.
    page.context.rotationMatrix = std::make_unique<OrelMatrix>(0, -1, 1, 0, 0, 612);
    page.context.Page()->pageRect = CEDOCRect(0, 612, 792, 0);
    // The qualified call assigns only the rectangle part of the working path. Both boxes are set
    // to the turned 792 by 612 page before Run, because the content is painted against them.
    page.context.workingPath.CEDOCRect::operator=(CEDOCRect(0, 612, 792, 0));
    page.Run("/Sh0 sh", Shading("/ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /BBox [0 0 100 50] "
                                "/Function " + Exponential("1 0 0", "1 0 0")));
    const CEDOCPath* group = Group(page);
    ASSERT_NE(group, nullptr);
    const auto parts = Parts(*group);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(Describe(*parts[0]), "kind 0 flags 0x0 style 0x20000 [0 612 50 612] (0 612)-(50 612)");
    EXPECT_EQ(Describe(*parts[1]), "kind 0 flags 0x0 style 0x20000 [0 512 50 512] (0 512)-(50 512)");
}

TEST(ShadingFill, BandsStopAtThePageAllowance)
{
    const std::string shading = Shading("/ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function " +
                                        Exponential("0 0 0", "1 1 1"));
    PaintedPage page;
    // Enough for one ramp of 257 boundaries but not for two: the first leaves 43, so the second
    // shading is dropped whole and takes nothing from the allowance.
    page.context.paintState.shadingParts = 300;
    page.Run("0 0 100 100 re W n /Sh0 sh /Sh0 sh", shading);
    int groups = 0;
    for (const CEDOCPath* path : page.Paths())
        groups += path->segmentStyle == CEDOCPath::kShadingBand ? 1 : 0;
    EXPECT_EQ(groups, 1);
    EXPECT_EQ(page.context.paintState.shadingParts, 300 - 257);
}

TEST(ShadingFill, DegenerateShadingsDrawNothing)
{
    struct Case {
        const char* content;
        const char* coords;
    };
    // Coinciding axis ends give no direction to place bands along, and an all-zero CTM flattens
    // the shading to a point and cannot be inverted.
    const Case cases[] = {
        {"/Sh0 sh", "[50 50 50 50]"},
        {"0 0 0 0 0 0 cm /Sh0 sh", "[0 0 100 0]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        PaintedPage page;
        page.Run(c.content, Shading(std::string("/ShadingType 2 /ColorSpace /DeviceRGB /Coords ") + c.coords +
                                    " /Function " + Exponential("1 0 0", "0 0 1")));
        EXPECT_TRUE(page.Paths().empty());
    }
}

} // namespace
