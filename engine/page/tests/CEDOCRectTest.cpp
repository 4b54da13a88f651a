/*
 * Tests the arithmetic of a float rectangle whose normal form has left below right and bottom
 * below top, with y growing upwards. Tables of cases cover rotation about the origin and the
 * union, intersection and containment of pairs, and single checks cover measures and overlap.
 * Operations that exist both as a setter and in place are run on the same input and must agree.
 */
#include "engine/page/model/CEDOCRect.h"

#include <gtest/gtest.h>

namespace {

void ExpectRect(const CEDOCRect& r, float l, float t, float rt, float b)
{
    EXPECT_FLOAT_EQ(r.left, l);
    EXPECT_FLOAT_EQ(r.top, t);
    EXPECT_FLOAT_EQ(r.right, rt);
    EXPECT_FLOAT_EQ(r.bottom, b);
}

TEST(CEDOCRect, Rotate)
{
    struct Case {
        float angle;
        CEDOCRect in;
        CEDOCRect out;
    };
    // At 90 degrees (x, y) becomes (-y, x), so corners (0, 10) and (20, 0) land on (-10, 0) and
    // (0, 20). The result is put back in order as left -10, top 20, right 0, bottom 0.
    const Case cases[] = {
        {0, {0, 10, 20, 0}, {0, 10, 20, 0}},
        {90, {0, 10, 20, 0}, {-10, 20, 0, 0}},
        {180, {0, 10, 20, 0}, {-20, 0, 0, -10}},
        {-90, {0, 10, 20, 0}, {0, 0, 10, -20}},
        {270, {0, 10, 20, 0}, {0, 0, 10, -20}},
        // Other angles turn only the diagonal (left, top)-(right, bottom).
        {45, {0, 10, 10, 0}, {-7.07106f, 7.07108f, 7.07108f, 7.07106f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        CEDOCRect r = c.in;
        r.Rotate(c.angle);
        EXPECT_NEAR(r.left, c.out.left, 1e-4);
        EXPECT_NEAR(r.top, c.out.top, 1e-4);
        EXPECT_NEAR(r.right, c.out.right, 1e-4);
        EXPECT_NEAR(r.bottom, c.out.bottom, 1e-4);
    }
}

// Compares within a few float steps, much tighter than the 1e-4 allowed in the table above.
TEST(CEDOCRect, QuarterTurnsAreExact)
{
    CEDOCRect r(1.5f, 7.25f, 3.5f, 2.0f);
    r.Rotate(90);
    ExpectRect(r, -7.25f, 3.5f, -2.0f, 1.5f);
}

TEST(CEDOCRect, NormalizeAndMeasures)
{
    CEDOCRect r(10, 0, 0, 10);
    r.Normalize();
    ExpectRect(r, 0, 10, 10, 0);
    EXPECT_FLOAT_EQ(CEDOCRect(0, 0, 4, 3).Width(), 4);
    EXPECT_FLOAT_EQ(CEDOCRect(0, 0, 4, 3).Height(), 3);
    // Left and right are swapped here, yet the area is a positive 4 * 3 = 12.
    EXPECT_FLOAT_EQ(CEDOCRect(4, 0, 0, 3).Area(), 12);
    EXPECT_EQ(CEDOCRect(5, 10, 5, 0).IsEmpty(), 1);
    EXPECT_EQ(CEDOCRect(0, 5, 10, 5).IsEmpty(), 1);
    EXPECT_EQ(CEDOCRect(0, 5, 10, 0).IsEmpty(), 0);
    CEDOCRect o(1, 2, 3, 0);
    o.Offset(1, -1);
    ExpectRect(o, 2, 1, 4, -1);
}

TEST(CEDOCRect, UnionIntersectionContainment)
{
    struct Case {
        const char* name;
        CEDOCRect a, b;
        CEDOCRect uni;
        int uniResult;
        CEDOCRect inter;
        int interResult;
        int aContainsB;
    };
    // Rectangles that only touch return 0 from the intersection but keep the shared edge as a
    // zero-width result, while disjoint ones give all zeros. An empty rectangle does not contain
    // an equal empty one.
    const Case cases[] = {
        {"overlapping", {0, 10, 10, 0}, {5, 15, 15, 5}, {0, 15, 15, 0}, 1, {5, 10, 10, 5}, 1, 0},
        {"disjoint", {0, 10, 10, 0}, {20, 30, 30, 20}, {0, 30, 30, 0}, 1, {0, 0, 0, 0}, 0, 0},
        {"inside", {0, 10, 10, 0}, {2, 8, 8, 2}, {0, 10, 10, 0}, 1, {2, 8, 8, 2}, 1, 1},
        {"touching edge", {0, 10, 10, 0}, {10, 10, 20, 0}, {0, 10, 20, 0}, 1, {10, 10, 10, 0}, 0, 0},
        {"both empty", {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, {0, 0, 0, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CEDOCRect u;
        EXPECT_EQ(u.SetUnion(c.a, c.b), c.uniResult);
        EXPECT_EQ(u.IsEqual(c.uni), 1);
        CEDOCRect w = c.a;
        EXPECT_EQ(w.UnionWith(c.b), c.uniResult);
        EXPECT_EQ(w.IsEqual(c.uni), 1);

        CEDOCRect i;
        EXPECT_EQ(i.SetIntersection(c.a, c.b), c.interResult);
        EXPECT_EQ(i.IsEqual(c.inter), 1);
        CEDOCRect j = c.a;
        j &= c.b;
        EXPECT_EQ(j.IsEqual(c.inter), 1);
        EXPECT_EQ(c.a.Contains(c.b), c.aContainsB);
    }
}

TEST(CEDOCRect, Overlaps)
{
    CEDOCRect a(0, 10, 10, 0);
    // The shared part is 5 * 10 = 50 and each rectangle has area 100, a share of 0.5. That passes
    // 0.49 but not 0.5, so the comparison is strict.
    EXPECT_EQ(a.OverlapsMoreThan(CEDOCRect(5, 10, 15, 0), 0.49f), 1);
    EXPECT_EQ(a.OverlapsMoreThan(CEDOCRect(5, 10, 15, 0), 0.5f), 0);
    EXPECT_EQ(a.OverlapsMoreThan(CEDOCRect(5, 5, 5, 5), -1.0f), 0) << "zero-area argument";
    EXPECT_EQ(a.OverlapsHorizontally(nullptr), 0);
    EXPECT_EQ(a.OverlapsVertically(nullptr), 0);
    // Each direction looks at one axis only, and touching does not count. The shifted rectangle
    // shares x from 5 to 10 but lies above a, so it overlaps horizontally and not vertically.
    CEDOCRect right(10, 10, 20, 0), below(0, 0, 10, -5), shifted(5, 20, 15, 12);
    EXPECT_EQ(a.OverlapsHorizontally(&right), 0);
    EXPECT_EQ(a.OverlapsHorizontally(&shifted), 1);
    EXPECT_EQ(a.OverlapsVertically(&below), 0);
    EXPECT_EQ(a.OverlapsVertically(&right), 1);
    EXPECT_EQ(a.OverlapsVertically(&shifted), 0);
}

} // namespace
