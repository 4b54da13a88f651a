/*
 * Tests the vector-graphics clean-up first step by step and then as a whole through
 * AnalyzeVectorGraphics. Most tests are tables of small sheets that RunPage builds, passes to one
 * step and compares as text, so both the geometry and the list order of the remaining paths are
 * pinned. Corner closing gets a second kind of check: random crowded pages go through the real
 * pass and through a plain double loop kept here, and every coordinate must agree. That loop edits
 * rules as it goes, so its order of visits is part of the expected result.
 */
#include "engine/layout/graphics/VectorGraphics.h"
#include "engine/layout/graphics/tests/PathSheet.h"

#include <functional>
#include <random>
#include <vector>
#include <gtest/gtest.h>

namespace {

using graphics_test::PathSheet;

struct GraphicsCase {
    const char* name;
    std::function<void(PathSheet&)> build;
    const char* expected;
};

// Each case gets a fresh sheet: build fills it, pass works on it, and the text of what remains is
// compared. A step that needs one particular path is called inside build, and pass is then empty.
void RunPage(const GraphicsCase* cases, size_t n, const std::function<void(PathSheet&)>& pass)
{
    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(cases[i].name);
        PathSheet s;
        cases[i].build(s);
        pass(s);
        EXPECT_EQ(s.Text(), cases[i].expected);
    }
}

// Sets the fill only, so a stroked rule needs its strokeColor changed instead.
CEDOCPath* White(CEDOCPath* p)
{
    p->fillColor = 0xFFFFFF;
    return p;
}

// A stroke from x = 10 to 12 at y = 50 with width 6 covers 10 to 12 by 47 to 53. The upright rule
// at x = 11 from 53 to 47 with width 2 covers the same area, but its direction now follows the
// longer side. For thin boxes the limit is more than five times: 3 by 16 becomes a rule, 3 by 15
// stays.
TEST(VectorGraphicsSteps, SinglePathRewrites)
{
    const GraphicsCase cases[] = {
        {"flat vertical curve",
         [](PathSheet& s) {
             CEDOCPath* c = s.Add(s.f.Rule(10, 20, 10, 50));
             c->kind = CEDOCPath::kGeneralPath;
             c->segmentStyle = CEDOCPath::kCurve;
             // These two entries matter for an upright curve: at 10, the x of both ends, the curve
             // is flat and becomes a rule running from top to bottom.
             c->curveControl[0] = c->curveControl[2] = 10;
             EXPECT_TRUE(StraightenFlatCurve(c));
             EXPECT_EQ(c->paintFlags, CEDOCPath::kStroke);
         },
         "R(10,50 10,20 1)"},
        {"curve bending away",
         [](PathSheet& s) {
             CEDOCPath* c = s.Add(s.f.Rule(10, 20, 10, 50));
             c->kind = CEDOCPath::kGeneralPath;
             c->segmentStyle = CEDOCPath::kCurve;
             // One entry 2 points off the line is enough to refuse. The path is then still no
             // straight line, so the text shows its box, 10 plus and minus half the width.
             c->curveControl[0] = 12;
             c->curveControl[2] = 10;
             EXPECT_FALSE(StraightenFlatCurve(c));
         },
         "B(9.5,50,10.5,20)"},
        {"short thick horizontal stroke turns vertical",
         [](PathSheet& s) { TurnShortThickSegment(s.Add(s.f.Rule(10, 50, 12, 50, 6))); },
         "R(11,53 11,47 2)"},
        {"short thick vertical stroke turns horizontal",
         [](PathSheet& s) { TurnShortThickSegment(s.Add(s.f.Rule(10, 50, 10, 52, 6))); },
         "R(7,51 13,51 2)"},
        {"thin tall box becomes a vertical rule",
         [](PathSheet& s) { EXPECT_TRUE(ThinBoxToRule(s.Add(s.f.Box(CEDOCRect(10, 16, 13, 0), true)))); },
         "R(11.5,16 11.5,0 3)"},
        {"box not five times as high stays",
         [](PathSheet& s) { EXPECT_FALSE(ThinBoxToRule(s.Add(s.f.Box(CEDOCRect(10, 15, 13, 0), true)))); },
         "B(10,15,13,0)"},
        {"thin wide box becomes a horizontal rule",
         [](PathSheet& s) { EXPECT_TRUE(ThinBoxToRule(s.Add(s.f.Box(CEDOCRect(0, 52, 100, 50), true)))); },
         "R(0,51 100,51 2)"},
        {"stroked box outline is no thin box",
         [](PathSheet& s) { EXPECT_FALSE(ThinBoxToRule(s.Add(s.f.Box(CEDOCRect(0, 52, 100, 50))))); },
         "B(0,52,100,50)"},
    };
    RunPage(cases, std::size(cases), [](PathSheet&) {});
}

TEST(VectorGraphicsSteps, WhitePathsDroppedUnlessOverSomething)
{
    const GraphicsCase cases[] = {
        {"white box over a grey box",
         [](PathSheet& s) {
             // White on grey can be seen, so the white box must survive here, while on an empty
             // sheet it would go.
             s.Add(s.f.Box(CEDOCRect(0, 50, 50, 0), true))->fillColor = 0x808080;
             s.Add(White(s.f.Box(CEDOCRect(10, 40, 40, 10), true)));
         },
         "B(0,50,50,0) B(10,40,40,10)"},
        {"white box on the empty sheet",
         [](PathSheet& s) { s.Add(White(s.f.Box(CEDOCRect(10, 40, 40, 10), true))); }, ""},
        {"white box over an earlier image",
         [](PathSheet& s) {
             // Paths and images sit in separate lists, and this case differs from the next only in
             // which object the factory makes first. Paint order therefore has to come from the
             // objects themselves, not from list positions.
             s.page.images.AddTail(s.f.Image(CEDOCRect(0, 50, 50, 0)));
             s.Add(White(s.f.Box(CEDOCRect(10, 40, 40, 10), true)));
         },
         "B(10,40,40,10)"},
        {"white box under a later image",
         [](PathSheet& s) {
             s.Add(White(s.f.Box(CEDOCRect(10, 40, 40, 10), true)));
             s.page.images.AddTail(s.f.Image(CEDOCRect(0, 50, 50, 0)));
         },
         ""},
        {"white shading fill stays",
         [](PathSheet& s) {
             s.Add(White(s.f.Box(CEDOCRect(10, 40, 40, 10), true)))->segmentStyle = CEDOCPath::kShadingBand;
         },
         "B(10,40,40,10)"},
        {"white stroke on the empty sheet",
         [](PathSheet& s) { s.Add(s.f.Rule(0, 10, 100, 10))->strokeColor = 0xFFFFFF; }, ""},
    };
    // Images painted before a path are released to the page, which owns its lists.
    RunPage(cases, std::size(cases), [](PathSheet& s) {
        // The cases add images to the page directly, whereas PathSheet::Add releases each path
        // itself.
        for (auto pos = s.page.images.GetHeadPosition(); pos;)
            s.f.Release(s.page.images.GetNext(pos));
        DropInvisibleWhitePaths(s.page.paths, s.page.images);
    });
}

TEST(VectorGraphicsSteps, StrokedPolylineExploded)
{
    PathSheet s;
    // An earlier rule that has to keep its place and its own id when the compound behind it is
    // replaced.
    s.Add(s.f.Rule(0, 100, 50, 100));
    CEDOCPath* p = s.f.CompoundPath({});
    p->paintFlags = CEDOCPath::kStroke;
    p->lineWidth = 2;
    for (auto [x1, y1, x2, y2] : {std::array{0.f, 0.f, 0.f, 20.f}, std::array{0.f, 20.f, 100.f, 20.f},
                                  std::array{100.f, 20.f, 100.f, 0.f}, std::array{100.f, 0.f, 0.f, 0.f}}) {
        // Width 0 here and 2 on the compound: the exploded rules must come out with the compound's
        // width.
        CEDOCPath* part = s.f.Rule(x1, y1, x2, y2, 0);
        s.f.Release(part);
        p->subPaths->AddTail(part);
    }
    s.Add(p);
    // The parts were added straight to the list, so the compound's box is worked out only now,
    // before the step uses it.
    UpdatePathBounds(p);
    // The position is that of the compound itself, whose place the four rules take. It is no
    // longer in the list afterwards, so p is not used again.
    EXPECT_TRUE(ExplodeStrokedPolyline(p, s.page.paths, s.page.paths.GetTailPosition()));
    // Each piece runs downwards or to the right whatever way it was drawn: 0,0 to 0,20 comes out
    // as 0,20 to 0,0.
    EXPECT_EQ(s.Text(), "R(0,100 50,100 1) R(0,20 0,0 2) R(0,20 100,20 2) R(100,20 100,0 2) R(0,0 100,0 2)");
    int tail = static_cast<CEDOCPath*>(s.page.paths.GetTail())->id;
    EXPECT_NE(tail, static_cast<CEDOCPath*>(s.page.paths.GetHead())->id);
    // The pieces of one polyline share a single id, different from that of the rule before it.
    for (auto pos = s.page.paths.GetHeadPosition(); pos;) {
        auto* r = static_cast<CEDOCPath*>(s.page.paths.GetNext(pos));
        if (r != s.page.paths.GetHead()) {
            EXPECT_EQ(r->id, tail);
        }
    }
}

TEST(CutRulesUnderCovers, BoxesAndFieldsWithBackgroundCutRules)
{
    const GraphicsCase cases[] = {
        {"later box of the same height splits a horizontal rule",
         [](PathSheet& s) {
             // At width 2 the rule covers 49 to 51, exactly the height of the box, so equal edges
             // count as covered.
             s.Add(s.f.Rule(0, 50, 100, 50, 2));
             s.Add(s.f.Box(CEDOCRect(40, 51, 60, 49), true));
         },
         "R(0,50 40,50 2) R(60,50 100,50 2) B(40,51,60,49)"},
        {"field with a background splits it",
         [](PathSheet& s) {
             s.Add(s.f.Rule(0, 50, 100, 50, 2));
             // The field is not put on the page; the pass below collects it from the factory's
             // objects.
             s.f.FormField(CEDOCFormField::kTextField, CEDOCRect(40, 55, 60, 45))->backgroundColor = 0xEEEEEE;
         },
         "R(0,50 40,50 2) R(60,50 100,50 2)"},
        {"field without a background leaves it",
         [](PathSheet& s) {
             s.Add(s.f.Rule(0, 50, 100, 50, 2));
             s.f.FormField(CEDOCFormField::kTextField, CEDOCRect(40, 55, 60, 45));
         },
         "R(0,50 100,50 2)"},
        {"vertical rule cut at its lower end",
         [](PathSheet& s) {
             s.Add(s.f.Rule(10, 100, 10, 0, 2));
             s.Add(s.f.Box(CEDOCRect(5, 30, 15, -5), true));
         },
         "R(10,100 10,30 2) B(5,30,15,-5)"},
        {"box before the rule in the list leaves it",
         [](PathSheet& s) {
             s.Add(s.f.Box(CEDOCRect(40, 51, 60, 49), true));
             s.Add(s.f.Rule(0, 50, 100, 50, 2));
         },
         "B(40,51,60,49) R(0,50 100,50 2)"},
        {"three later boxes cut it in four, each piece by the boxes after the rule",
         [](PathSheet& s) {
             // The boxes come in the order 60, 20, 80, yet the pieces must come out from left to
             // right. A piece already cut has to meet the remaining boxes as well, or 30 to 100
             // would keep its later gaps.
             s.Add(s.f.Rule(0, 50, 100, 50, 2));
             s.Add(s.f.Box(CEDOCRect(60, 51, 70, 49), true));
             s.Add(s.f.Box(CEDOCRect(20, 51, 30, 49), true));
             s.Add(s.f.Box(CEDOCRect(80, 51, 90, 49), true));
         },
         "R(0,50 20,50 2) R(30,50 60,50 2) R(70,50 80,50 2) R(90,50 100,50 2) B(60,51,70,49) B(20,51,30,49) "
         "B(80,51,90,49)"},
        {"box between two rules cuts only the first",
         [](PathSheet& s) {
             s.Add(s.f.Rule(0, 50, 100, 50, 2));
             s.Add(s.f.Box(CEDOCRect(40, 51, 60, 49), true));
             s.Add(s.f.Rule(0, 50, 100, 50, 2));
         },
         "R(0,50 40,50 2) R(60,50 100,50 2) B(40,51,60,49) R(0,50 100,50 2)"},
        {"rule inside a field with a background is dropped",
         [](PathSheet& s) {
             s.Add(s.f.Rule(45, 50, 55, 50, 2));
             // Colour 0 is a background like any other, so zero must not be read as "none".
             s.f.FormField(CEDOCFormField::kTextField, CEDOCRect(40, 55, 60, 45))->backgroundColor = 0;
         },
         ""},
    };
    RunPage(cases, std::size(cases), [](PathSheet& s) {
        CEDOCObList fields;
        for (auto pos = s.f.Objects().GetHeadPosition(); pos;) {
            CEDOCObject* o = s.f.Objects().GetNext(pos);
            if (dynamic_cast<CEDOCFormField*>(o))
                fields.AddTail(o);
        }
        CutRulesUnderCovers(s.page.paths, fields);
        // The fields stay with the factory, so the list is emptied before it goes out of scope.
        fields.RemoveAll();
    });
}

TEST(CloseRuleCorners, EndsWithinATenthOfAPointMeet)
{
    struct Gap {
        float gap;
        const char* expected;
    };
    const Gap gaps[] = {
        {0.08f, "R(9.5,100 50,100 1) R(10,100.5 10,50 1) R(109.5,150 150,150 1) R(110,150.5 110,120 1)"},
        {0.12f, "R(10.62,100 50,100 1) R(10,100.5 10,50 1) R(109.5,150 150,150 1) R(110,149.4 110,120 1)"},
    };
    for (const Gap& g : gaps) {
        SCOPED_TRACE(g.gap);
        PathSheet s;
        // A horizontal rule stopping short of a vertical one, and a vertical rule stopping
        // short of a horizontal one.
        s.Add(s.f.Rule(10.5f + g.gap, 100, 50, 100));
        // At width 1 it covers x from 9.5 to 10.5. A start at 10.58 is within reach and moves to
        // the far side, 9.5, which fills the corner; a start at 10.62 stays.
        s.Add(s.f.Rule(10, 100.5f, 10, 50));
        s.Add(s.f.Rule(109.5f, 150, 150, 150));
        // The level rule at 150 covers 149.5 to 150.5. A top at 149.42 is raised to 150.5, while
        // 149.38 stays and prints as 149.4.
        s.Add(s.f.Rule(110, 149.5f - g.gap, 110, 120));
        CloseRuleCorners(s.page.paths);
        EXPECT_EQ(s.Text(), g.expected);
    }
}

// Every level rule against every upright one in list order: the plain statement of the corner
// closing that the indexed pass must match exactly.
void CloseCornersPairByPair(CEDOCObList& paths)
{
    constexpr float t = 0.1f;
    for (auto hp = paths.GetHeadPosition(); hp;) {
        auto* h = static_cast<CEDOCPath*>(paths.GetNext(hp));
        if (h->kind != CEDOCPath::kStraightLine || h->y1 != h->y2 || h->subPaths)
            continue;
        for (auto vp = paths.GetHeadPosition(); vp;) {
            auto* v = static_cast<CEDOCPath*>(paths.GetNext(vp));
            // Uprightness is tested anew for each pair, because an earlier step may have pulled a
            // level rule to a point. Such a point is level and upright at once, which is why a
            // rule must be kept from meeting itself.
            if (v == h || v->kind != CEDOCPath::kStraightLine || v->x1 != v->x2 || v->subPaths ||
                v->strokeColor != h->strokeColor)
                continue;
            // The upright rule has to reach the level rule's thickness without any tolerance; the
            // tenth of a point applies only to the end being moved.
            bool inBand = v->y1 >= h->bottom && v->y2 <= h->top;
            // The end goes to the outer side of the upright rule, not to its middle, so that no
            // notch is left at the corner.
            if (v->left - t <= h->x1 && h->x1 <= v->right + t && inBand)
                h->x1 = h->left = v->left;
            if (v->left - t <= h->x2 && h->x2 <= v->right + t && inBand)
                h->x2 = h->right = v->right;
            // Computed after the ends have moved: a level rule starting at 10.58 misses an upright
            // one covering 9.5 to 10.5, but once pulled to 9.5 it spans it, and the upright end
            // can close too.
            bool spans = v->right >= h->x1 && h->x2 >= v->left;
            if (h->bottom - t <= v->y1 && v->y1 <= h->top + t && spans)
                v->y1 = v->top = h->top;
            if (h->bottom - t <= v->y2 && v->y2 <= h->top + t && spans)
                v->y2 = v->bottom = h->bottom;
        }
    }
}

// Full floats of both ends and the box, since the sheet's text keeps only four digits and would
// hide small differences.
std::vector<float> Coordinates(const CEDOCObList& paths)
{
    std::vector<float> out;
    for (auto pos = paths.GetHeadPosition(); pos;) {
        auto* p = static_cast<const CEDOCPath*>(paths.GetNext(pos));
        out.insert(out.end(), {p->x1, p->y1, p->x2, p->y2, p->left, p->top, p->right, p->bottom});
    }
    return out;
}

TEST(CloseRuleCorners, CrowdedPagesMatchThePairByPairRule)
{
    // Short rules on a fine lattice, so that ends fall within reach of each other often and
    // edited rules move into the reach of later ones; some drawn backwards, some reduced to a
    // point (both level and upright), some of no width, some far off, in two colours.
    {
        SCOPED_TRACE("a level rule pulled to a point by a rule of no width is upright for later ones");
        PathSheet indexed, plain;
        for (PathSheet* s : {&indexed, &plain}) {
            // Both ends lie within 0.1 of x = 10, so the second rule pulls this one to the point
            // 10,10. When the third rule comes up, this one counts as upright: it stretches the
            // third to x = 10 and has its own top raised to 10.125, printed as 10.12.
            s->Add(s->f.Rule(9.9375f, 10, 10.0625f, 10, 0.25f));
            s->Add(s->f.Rule(10, 10.0625f, 10, 9.9375f, 0));
            s->Add(s->f.Rule(9, 10.0625f, 9.9375f, 10.0625f, 0.125f));
        }
        CloseRuleCorners(indexed.page.paths);
        CloseCornersPairByPair(plain.page.paths);
        EXPECT_EQ(Coordinates(indexed.page.paths), Coordinates(plain.page.paths));
        EXPECT_EQ(indexed.Text(), "R(10,10.12 10,10 0.25) R(10,10.12 10,9.875 0) R(9,10.06 10,10.06 0.125)");
    }
    // The fixed seed gives the same pages on each run, so a failing round can be repeated.
    std::mt19937 random(7);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        PathSheet indexed, plain;
        const int rules = 20 + pick(60);
        for (int i = 0; i < rules; ++i) {
            // Positions lie on steps of 0.05, half the reach of 0.1, so near misses and exact
            // limits both turn up.
            const float x = pick(40) * 0.05f, y = pick(40) * 0.05f, length = pick(12) * 0.1f;
            const float width = pick(4) * 0.1f;
            // Shapes 0 to 3 are level, 4 to 7 run down, 8 runs up and 9 is a point; a length of 0
            // also makes points. About a quarter get the second colour, which must not join the
            // first.
            const int shape = pick(10), colour = pick(4) == 0 ? 1 : 0;
            float x1 = x, y1 = y, x2 = x, y2 = y;
            if (shape < 4)
                x2 = x + length;
            else if (shape < 8)
                y2 = y - length;
            else if (shape == 8)
                y2 = y + length;
            // Every tenth round puts the first rule a million points away, while the others stay
            // within a few points of the origin. The pass must cope with that spread and still
            // match.
            if (round % 10 == 9 && i == 0)
                x1 = 1e6f, x2 = 1e6f + 1, y1 = y2 = -1e6f;
            // Both sheets get their own paths from the same numbers, because each pass edits its
            // rules in place.
            for (PathSheet* s : {&indexed, &plain})
                s->Add(s->f.Rule(x1, y1, x2, y2, width))->strokeColor = colour;
        }
        CloseRuleCorners(indexed.page.paths);
        CloseCornersPairByPair(plain.page.paths);
        EXPECT_EQ(Coordinates(indexed.page.paths), Coordinates(plain.page.paths));
    }
}

TEST(AnalyzeVectorGraphics, CleansAPage)
{
    const GraphicsCase cases[] = {
        {"unpainted and clipping paths disappear",
         [](PathSheet& s) {
             // A clip flag alone paints nothing, so this box goes just like the one with no flags.
             s.Add(s.f.Box(CEDOCRect(0, 50, 50, 0)))->paintFlags = CEDOCPath::kClipNonZero;
             s.Add(s.f.Box(CEDOCRect(0, 50, 50, 0)))->paintFlags = 0;
         },
         ""},
        {"single thin filled part replaces its compound in place",
         [](PathSheet& s) {
             // The thin part, 50 to 52, becomes a rule at 51 of width 2. The box added after it
             // shows that the rule takes the compound's place instead of going to the end.
             CEDOCPath* c = s.Compound({s.f.Box(CEDOCRect(0, 52, 100, 50), true)}, CEDOCPath::kFillNonZero);
             s.Add(c);
             s.Add(s.f.Box(CEDOCRect(0, 300, 100, 200)));
         },
         "R(0,51 100,51 2) B(0,300,100,200)"},
        {"touching rules merge after thin boxes became rules",
         [](PathSheet& s) {
             // The boxes meet at x = 40 and turn into two rules at y = 51, which only then can
             // join into one.
             s.Add(s.f.Box(CEDOCRect(0, 52, 40, 50), true));
             s.Add(s.f.Box(CEDOCRect(40, 52, 100, 50), true));
         },
         "R(0,51 100,51 2)"},
        {"stroked rectangle of four segments becomes four rules",
         [](PathSheet& s) {
             CEDOCPath* p = s.Compound({s.f.Rule(0, 0, 0, 20, 0), s.f.Rule(0, 20, 100, 20, 0),
                                        s.f.Rule(100, 20, 100, 0, 0), s.f.Rule(100, 0, 0, 0, 0)},
                                       CEDOCPath::kStroke);
             // Compound sets no width, so it is given here. Half of it, 0.25, carries the corners
             // out to -0.25, 20.25 and 100.25, the last printed as 100.2.
             p->lineWidth = 0.5f;
             s.Add(p);
         },
         // Each rule's box takes half the stroke; the corners are then closed over it.
         "R(0,20.25 0,-0.25 0.5) R(-0.25,20 100.2,20 0.5) R(100,20.25 100,-0.25 0.5) R(-0.25,0 100.2,0 0.5)"},
    };
    RunPage(cases, std::size(cases), [](PathSheet& s) { AnalyzeVectorGraphics(s.page); });
}

} // namespace
