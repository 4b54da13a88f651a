/*
 * Checks which compound paths CompoundPathToBox reduces to a box or a rule and which it leaves
 * alone. Each case builds one path on a fresh PathSheet, converts it and compares the sheet's text
 * with the expected one. In that text B(left,top,right,bottom) is a box, R(x1,y1 x2,y2 width) is a
 * rule, and C with a number is a compound that still has that many parts. Filled paths, stroked
 * paths and a tall thin union are covered in turn.
 */
#include "engine/layout/graphics/CompoundRegions.h"
#include "engine/layout/graphics/VectorGraphics.h"
#include "engine/layout/graphics/tests/PathSheet.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

using graphics_test::PathSheet;

CEDOCPath* Tile(PathSheet& s, float l, float t, float r, float b)
{
    CEDOCPath* p = s.f.Box(CEDOCRect(l, t, r, b), true);
    return p;
}

// A closed outline traced segment by segment through the given corners.
std::vector<CEDOCPath*> Trace(PathSheet& s, std::initializer_list<std::pair<float, float>> corners)
{
    std::vector<std::pair<float, float>> c(corners);
    std::vector<CEDOCPath*> parts;
    for (size_t i = 0; i < c.size(); ++i) {
        auto [x1, y1] = c[i];
        // The modulo joins the last corner back to the first, which closes the outline.
        auto [x2, y2] = c[(i + 1) % c.size()];
        parts.push_back(s.f.Rule(x1, y1, x2, y2, 0));
    }
    return parts;
}

// Builds a filled compound whose rect is the union of its parts' rects, the box that the parts are
// expected to cover.
CEDOCPath* Filled(PathSheet& s, const std::vector<CEDOCPath*>& parts, int flags)
{
    CEDOCPath* p = s.f.CompoundPath({});
    p->paintFlags = flags;
    p->fillColor = 0x336699;
    bool first = true;
    for (CEDOCPath* part : parts) {
        s.f.Release(part);
        p->subPaths->AddTail(part);
        // The first part sets the rect, so whatever rect the new compound began with does not
        // enter the union.
        if (first)
            p->CopyFrom(*part);
        else
            p->UnionWith(*part);
        first = false;
    }
    return s.Add(p);
}

// The builder returns a path that is already on the sheet, so the test can look at the same object
// after the conversion.
struct Case {
    const char* name;
    std::function<CEDOCPath*(PathSheet&)> build;
    const char* expected;  // what is left of the path
};

TEST(CompoundPathToBox, FilledPathsCoveringTheirBox)
{
    constexpr int nonZero = CEDOCPath::kFillNonZero;
    constexpr int evenOdd = CEDOCPath::kFillEvenOdd;
    const Case cases[] = {
        {"three tiles, non-zero",
         [](PathSheet& s) {
             return Filled(s, {Tile(s, 0, 20, 30, 0), Tile(s, 30, 20, 70, 0), Tile(s, 70, 20, 100, 0)}, nonZero);
         },
         "B(0,20,100,0)"},
        {"three tiles, even-odd",
         [](PathSheet& s) {
             return Filled(s, {Tile(s, 0, 20, 30, 0), Tile(s, 30, 20, 70, 0), Tile(s, 70, 20, 100, 0)}, evenOdd);
         },
         "B(0,20,100,0)"},
        {"a gap of 3 between tiles",
         [](PathSheet& s) {
             // The second tile starts at 33 while the first ends at 30, so a strip 3 wide stays
             // unpainted.
             return Filled(s, {Tile(s, 0, 20, 30, 0), Tile(s, 33, 20, 70, 0), Tile(s, 70, 20, 100, 0)}, nonZero);
         },
         "C3"},
        {"overlapping tiles, even-odd leaves the overlap unpainted",
         [](PathSheet& s) {
             // x 0 to 10 and x 40 to 60 are each painted twice, which even-odd turns into holes.
             // The small third tile also lifts the count above two, the number that the last case
             // shows is not considered.
             return Filled(s, {Tile(s, 0, 20, 60, 0), Tile(s, 40, 20, 100, 0), Tile(s, 0, 20, 10, 0)}, evenOdd);
         },
         "C3"},
        {"outline traced one way, non-zero",
         [](PathSheet& s) { return Filled(s, Trace(s, {{0, 0}, {0, 20}, {100, 20}, {100, 0}}), nonZero); },
         "B(0,20,100,0)"},
        {"outline traced the other way, non-zero",
         [](PathSheet& s) { return Filled(s, Trace(s, {{0, 0}, {100, 0}, {100, 20}, {0, 20}}), nonZero); },
         "B(0,20,100,0)"},
        {"outline, even-odd",
         [](PathSheet& s) { return Filled(s, Trace(s, {{0, 0}, {0, 20}, {100, 20}, {100, 0}}), evenOdd); },
         "B(0,20,100,0)"},
        {"L-shaped outline does not cover its box",
         [](PathSheet& s) {
             // The outline leaves out x 50 to 100 above y 10, a quarter of its 100 x 20 box.
             return Filled(s, Trace(s, {{0, 0}, {0, 20}, {50, 20}, {50, 10}, {100, 10}, {100, 0}}), nonZero);
         },
         "C6"},
        {"thin traced bar becomes a rule",
         [](PathSheet& s) { return Filled(s, Trace(s, {{0, 0}, {0, 3}, {100, 3}, {100, 0}}), nonZero); },
         "R(0,1.5 100,1.5 3)"},
        {"a curve among the parts",
         [](PathSheet& s) {
             std::vector<CEDOCPath*> parts = Trace(s, {{0, 0}, {0, 20}, {100, 20}, {100, 0}});
             // The corners still form a full rectangle, so the curve style alone must prevent the
             // conversion.
             parts[1]->segmentStyle = CEDOCPath::kCurve;
             return Filled(s, parts, nonZero);
         },
         "C4"},
        {"two filled parts are not considered",
         [](PathSheet& s) { return Filled(s, {Tile(s, 0, 20, 50, 0), Tile(s, 50, 20, 100, 0)}, nonZero); },
         "C2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathSheet s;
        CEDOCPath* p = c.build(s);
        bool converted = CompoundPathToBox(p);
        EXPECT_EQ(s.Text(), c.expected);
        // The return value has to agree with the path itself: converted means that the sub-paths
        // are gone.
        EXPECT_EQ(converted, p->subPaths == nullptr);
        if (converted && p->kind == CEDOCPath::kRectangle) {
            EXPECT_EQ(p->fillColor, 0x336699u);
            // Even-odd sources are expected to end up with the non-zero fill as well.
            EXPECT_EQ(p->paintFlags, CEDOCPath::kFillNonZero);
        }
    }
}

// Horizontal strokes from x 0 to 50 at the given heights, all of one width.
CEDOCPath* Strokes(PathSheet& s, std::initializer_list<float> ys, float width, float x1 = 0, float x2 = 50)
{
    std::vector<CEDOCPath*> parts;
    for (float y : ys)
        parts.push_back(s.f.Rule(x1, y, x2, y, width));
    CEDOCPath* p = s.f.CompoundPath({});
    p->paintFlags = CEDOCPath::kStroke;
    p->strokeColor = 0x112233;
    p->lineWidth = width;
    for (CEDOCPath* part : parts) {
        s.f.Release(part);
        p->subPaths->AddTail(part);
    }
    // Widens every stroke's rect by half its width, so it has to run before the union below is
    // taken.
    UpdatePathBounds(p);
    bool first = true;
    for (auto pos = p->subPaths->GetHeadPosition(); pos; first = false) {
        auto* part = static_cast<CEDOCPath*>(p->subPaths->GetNext(pos));
        if (first)
            p->CopyFrom(*part);
        else
            p->UnionWith(*part);
    }
    return s.Add(p);
}

TEST(CompoundPathToBox, StrokedPathsCoveringTheirBox)
{
    const Case cases[] = {
        {"ten overlapping thick strokes make a 4-point rule",
         [](PathSheet& s) {
             // Neighbouring strokes are at most 0.4 apart and 0.8 wide, so they overlap. Together
             // they reach from y 0 to 4, which gives a rule at y 2 with width 4.
             return Strokes(s, {0.4f, 0.75f, 1.1f, 1.45f, 1.8f, 2.2f, 2.55f, 2.9f, 3.25f, 3.6f}, 0.8f);
         },
         "R(0,2 50,2 4)"},
        {"strokes leaving a gap",
         [](PathSheet& s) { return Strokes(s, {0.4f, 3.6f}, 0.8f); },
         "C2"},
        {"outline of a rectangle drawn with a thin line",
         [](PathSheet& s) {
             CEDOCPath* p = s.f.CompoundPath({});
             p->paintFlags = CEDOCPath::kStroke;
             for (CEDOCPath* part : Trace(s, {{0, 0}, {0, 20}, {100, 20}, {100, 0}})) {
                 part->lineWidth = 1;
                 s.f.Release(part);
                 p->subPaths->AddTail(part);
             }
             UpdatePathBounds(p);
             // The outline with a line width of 1 reaches half a unit beyond each side, while its
             // inside stays unpainted.
             p->Set(-0.5f, 20.5f, 100.5f, -0.5f);
             return s.Add(p);
         },
         "C4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathSheet s;
        CEDOCPath* p = c.build(s);
        CompoundPathToBox(p);
        EXPECT_EQ(s.Text(), c.expected);
    }
}

TEST(CompoundPathToBox, ThinVerticalUnionIgnoresItsEnds)
{
    // Strokes 3 wide from y 0.5 to 39.5 inside a union that runs from 0 to 40.
    PathSheet s;
    CEDOCPath* p = s.f.CompoundPath({});
    p->paintFlags = CEDOCPath::kStroke;
    p->strokeColor = 0;
    // Each stroke is 1.5 wide, so together they cover x 0 to 3 without a gap.
    for (float x : {0.75f, 1.5f, 2.25f}) {
        CEDOCPath* part = s.f.Rule(x, 39.5f, x, 0.5f, 1.5f);
        s.f.Release(part);
        p->subPaths->AddTail(part);
    }
    // This hairline alone reaches y 0 and y 40, so the last 0.5 at each end of the union is almost
    // unpainted.
    CEDOCPath* end = s.f.Rule(1.5f, 40, 1.5f, 0, 0.01f);
    s.f.Release(end);
    p->subPaths->AddTail(end);
    UpdatePathBounds(p);
    p->Set(0, 40, 3, 0);
    s.Add(p);
    EXPECT_TRUE(CompoundPathToBox(p));
    // The rule still gets the union's full height and its full width of 3, centred on x 1.5.
    EXPECT_EQ(s.Text(), "R(1.5,40 1.5,0 3)");
}

} // namespace
