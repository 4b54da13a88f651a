/*
 * Checks the arithmetic of the matrix, point and rectangle types against hand-computed values,
 * mostly as tables of cases run through one loop. Two helpers compare whole matrices and
 * rectangles member by member. Operations that write to an output argument are run both into a
 * fresh object and back onto an operand, because the results must agree when input and output are
 * the same object. The last test takes its rectangles from arrays in a small PDF built in memory,
 * so it also passes through the document reader.
 */
#include "engine/page/geometry/OrelMatrix.h"
#include "engine/page/geometry/OrelPoint.h"
#include "engine/page/geometry/OrelRect.h"
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosHandles.h"
#include "engine/reader/CosInterface.h"
#include "testsupport/MemoryPdf.h"
#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Each entry gets its own check, so a failure shows which one is off. EXPECT_DOUBLE_EQ allows a
// few units of rounding in the last place.
void ExpectMatrix(const OrelMatrix& m, const OrelMatrix& want)
{
    EXPECT_DOUBLE_EQ(m.a, want.a);
    EXPECT_DOUBLE_EQ(m.b, want.b);
    EXPECT_DOUBLE_EQ(m.c, want.c);
    EXPECT_DOUBLE_EQ(m.d, want.d);
    EXPECT_DOUBLE_EQ(m.e, want.e);
    EXPECT_DOUBLE_EQ(m.f, want.f);
}

// Compared exactly, so expected values have to be ones that survive storage in single precision,
// such as whole numbers and 2.5.
void ExpectRect(const OrelRect& r, const OrelRect& want)
{
    EXPECT_EQ(r.left, want.left);
    EXPECT_EQ(r.top, want.top);
    EXPECT_EQ(r.right, want.right);
    EXPECT_EQ(r.bottom, want.bottom);
}

TEST(GeometryTest, MatrixMultiply)
{
    // The left matrix applies first. In "scale then translate" e is 10 * 1 + 20 * 0 + 5 = 15; with
    // the operands swapped it is 5 * 2 + 5 * 0 + 10 = 20.
    struct Case {
        const char* name;
        OrelMatrix left, right, want;
    } cases[] = {
        {"identity first", {}, {2, 3, 4, 5, 6, 7}, {2, 3, 4, 5, 6, 7}},
        {"identity second", {2, 3, 4, 5, 6, 7}, {}, {2, 3, 4, 5, 6, 7}},
        {"scale then translate", {2, 0, 0, 2, 10, 20}, {1, 0, 0, 1, 5, 5}, {2, 0, 0, 2, 15, 25}},
        // Order matters: translating first moves the origin before the scale doubles it.
        {"translate then scale", {1, 0, 0, 1, 5, 5}, {2, 0, 0, 2, 10, 20}, {2, 0, 0, 2, 20, 30}},
        {"general", {1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12},
         {1 * 7 + 2 * 9, 1 * 8 + 2 * 10, 3 * 7 + 4 * 9, 3 * 8 + 4 * 10, 5 * 7 + 6 * 9 + 11,
          5 * 8 + 6 * 10 + 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from zeros, not the default identity, so an entry that Multiply leaves unwritten
        // shows up.
        OrelMatrix out(0, 0, 0, 0, 0, 0);
        c.left.Multiply(c.right, out);
        ExpectMatrix(out, c.want);

        // Callers write the product back over an operand.
        OrelMatrix self = c.left;
        // Storing a before b is computed would break this: in the general case a becomes 25, and b
        // would be 25 * 8 + 2 * 10 = 220 instead of 28.
        self.Multiply(c.right, self);
        ExpectMatrix(self, c.want);
        OrelMatrix other = c.right;
        c.left.Multiply(other, other);
        ExpectMatrix(other, c.want);
    }
}

TEST(GeometryTest, MatrixInvertUndoesTheMatrix)
{
    // The determinants are 8, 1 and -2, so each of these has an inverse.
    const OrelMatrix cases[] = {{2, 0, 0, 4, 10, -6}, {0, 1, -1, 0, 3, 7}, {1, 2, 3, 4, 5, 6}};
    for (const OrelMatrix& m : cases) {
        OrelMatrix inverse = m;
        inverse.Invert();
        OrelMatrix product;
        m.Multiply(inverse, product);
        // The inverse involves a division, so the product equals the identity only up to rounding.
        EXPECT_NEAR(product.a, 1, 1e-12);
        EXPECT_NEAR(product.b, 0, 1e-12);
        EXPECT_NEAR(product.c, 0, 1e-12);
        EXPECT_NEAR(product.d, 1, 1e-12);
        EXPECT_NEAR(product.e, 0, 1e-12);
        EXPECT_NEAR(product.f, 0, 1e-12);
    }
    // The determinant is 1 * 4 - 2 * 2 = 0. Invert returns normally and the result shows in a
    // non-finite entry.
    OrelMatrix singular(1, 2, 2, 4, 0, 0);
    singular.Invert();
    EXPECT_FALSE(std::isfinite(singular.a));
}

TEST(GeometryTest, PointTransform)
{
    OrelPoint p(3, 4);
    OrelPoint out;
    p.Transform(OrelMatrix(1, 2, 3, 4, 5, 6), out);
    EXPECT_EQ(out.x, 1 * 3 + 3 * 4 + 5);
    EXPECT_EQ(out.y, 2 * 3 + 4 * 4 + 6);
    // In place, y has to come from the old x: 1 * 3 = 3. Reading the new x would give -4.
    p.Transform(OrelMatrix(0, 1, -1, 0, 0, 0), p);
    EXPECT_EQ(p.x, -4);
    EXPECT_EQ(p.y, 3);
    EXPECT_EQ(OrelPoint().x, 0);
}

TEST(GeometryTest, RectTransformMapsOnlyTheStoredCorners)
{
    // Only (0, 10) and (20, 0) are mapped, to (-10, 0) and (0, 20), so top ends up below bottom
    // until Normalize swaps them.
    OrelRect r(0, 10, 20, 0);
    OrelRect out;
    r.Transform(OrelMatrix(0, 1, -1, 0, 0, 0), out);
    ExpectRect(out, {-10, 0, 0, 20});
    r.Transform(OrelMatrix(0, 1, -1, 0, 0, 0), r);
    ExpectRect(r, {-10, 0, 0, 20});
    r.Normalize();
    ExpectRect(r, {-10, 20, 0, 0});
}

TEST(GeometryTest, RectEmptiness)
{
    // A box is empty when its width or its height is zero; the order of the edges does not count.
    struct Case {
        OrelRect r;
        int empty;
    } cases[] = {
        {{}, 1},
        {{5, 10, 5, 0}, 1},  // a vertical line's box
        {{0, 3, 8, 3}, 1},
        {{0, 1, 1, 0}, 0},
        {{1, 0, 0, 1}, 0},   // not normalised, still not empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r.left << " " << c.r.top << " " << c.r.right << " " << c.r.bottom);
        EXPECT_EQ(c.r.IsEmpty(), c.empty);
    }
    OrelRect r(1, 2, 3, 4);
    r.SetEmpty();
    ExpectRect(r, {});
}

TEST(GeometryTest, SetRoundsToSinglePrecision)
{
    OrelRect r;
    r.Set(0.1f, 0, 0, 0);
    EXPECT_EQ(r.left, static_cast<double>(0.1f));
    EXPECT_NE(r.left, 0.1);

    // Union and Intersect store through Set.
    OrelRect u;
    // The smaller left, 0.1, comes back as the nearest float, so a union can differ slightly from
    // the operand it took the edge from.
    u.Union(OrelRect(0.1, 1, 1, 0), OrelRect(0.5, 1, 1, 0));
    EXPECT_EQ(u.left, static_cast<double>(0.1f));
}

TEST(GeometryTest, UnionAndIntersect)
{
    // The result flag and the stored rectangle are separate answers. Touching boxes intersect with
    // result 0 yet store the shared edge {10, 10, 10, 0}, while disjoint ones store an empty
    // rectangle.
    struct Case {
        const char* name;
        OrelRect a, b;
        OrelRect unionWant;
        int unionResult;
        OrelRect intersectWant;
        int intersectResult;
    } cases[] = {
        {"overlap", {0, 10, 10, 0}, {5, 20, 30, 5}, {0, 20, 30, 0}, 1, {5, 10, 10, 5}, 1},
        {"touching edge", {0, 10, 10, 0}, {10, 10, 20, 0}, {0, 10, 20, 0}, 1, {10, 10, 10, 0}, 0},
        {"disjoint", {0, 10, 10, 0}, {20, 30, 30, 20}, {0, 30, 30, 0}, 1, {}, 0},
        {"inside", {0, 10, 10, 0}, {2, 8, 4, 6}, {0, 10, 10, 0}, 1, {2, 8, 4, 6}, 1},
        {"empty with empty", {}, {}, {}, 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrelRect u;
        EXPECT_EQ(u.Union(c.a, c.b), c.unionResult);
        ExpectRect(u, c.unionWant);
        OrelRect u1 = c.a;
        EXPECT_EQ(u1.Union(c.b), c.unionResult);
        ExpectRect(u1, c.unionWant);

        OrelRect i;
        EXPECT_EQ(i.Intersect(c.a, c.b), c.intersectResult);
        ExpectRect(i, c.intersectWant);
        OrelRect i1 = c.a;
        EXPECT_EQ(i1.Intersect(c.b), c.intersectResult);
        ExpectRect(i1, c.intersectWant);
    }
}

TEST(GeometryTest, SetFromArray)
{
    testsupport::PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R /Full [1 2.5 -3 4] /Short [7 8] "
                      "/Mixed [1 /N 3 (s)] /NotArray 5 /Unnormal [10 0 0 10] >>")
        .Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    // The reader borrows these bytes, so they are declared before the document and outlive it.
    const std::string bytes = builder.Build();
    const CosDocRef doc = testsupport::OpenPdfBytes(bytes);
    CosObjRef root;
    CosDocGetRoot(root, doc);

    struct Case {
        const char* key;
        OrelRect want;
    } cases[] = {
        {"Full", {1, 2.5, -3, 4}},
        {"Short", {7, 8, 0, 0}},
        {"Mixed", {1, 0, 3, 0}},
        {"NotArray", {}},
        {"Missing", {}},
        {"Unnormal", {10, 0, 0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        CosObjRef array;
        CosDictGet(array, root, c.key);
        // The nines expose a member left untouched: absent or non-numeric elements must become 0
        // at their own position, and a value that is no array must clear the whole rectangle.
        OrelRect r(9, 9, 9, 9);
        r.SetFromArray(array);
        ExpectRect(r, c.want);
    }
}

} // namespace
