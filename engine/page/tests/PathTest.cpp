/*
 * Runs short content strings through the interpreter with handlers that record each paint call,
 * then checks the mode, box and segments the painter was given. Painting leaves the interpreter
 * with an empty current path, so what is examined afterwards is the handlers' record, or the clip
 * path the interpreter keeps. The last test works on path objects directly and pins down what
 * copying, assigning and clearing carry over, which differs from one to the other.
 */
#include "engine/page/content/GraphicsState.h"
#include "engine/page/path/OrelPath.h"
#include "engine/page/tests/RecordingHandlers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::DescribeBox;
using testsupport::InterpreterFixture;

// Gives one letter per segment in path order. A segment of some other type adds no letter, so the
// string would come out shorter than the segment count.
std::string SegmentKinds(const OrelPath& path)
{
    std::string kinds;
    for (const OrelPathSegment* s : path.segments) {
        if (dynamic_cast<const OrelPathMove*>(s))
            kinds += 'm';
        else if (dynamic_cast<const OrelPathLine*>(s))
            kinds += 'l';
        else if (dynamic_cast<const OrelPathCurve*>(s))
            kinds += 'c';
        else if (dynamic_cast<const OrelPathRect*>(s))
            kinds += 'r';
    }
    return kinds;
}

// What the painter receives for short path programs.
TEST(PathTest, PaintedPaths)
{
    // Boxes read left, top, right, bottom. B and b give two calls, the fill first and then the
    // stroke, on the same segments. Closing with b, s or h adds a line segment, so m and l become
    // three segments, but h right after a rectangle adds none. W followed by f reaches the painter
    // as the plain fill call only. In the c case the control points (0 30), (20 -5) and (40 50)
    // stretch the box from (10 10) to {0 50 40 -5}.
    struct Case {
        std::string content;
        std::vector<std::string> calls;
        std::string kinds;  // segments of the last painted path
    } cases[] = {
        {"10 10 m 20 10 l 20 20 l h S", {"PaintPath mode=4 segs=4 box={10 20 20 10} reset=0"}, "mlll"},
        {"0 0 100 50 re h f", {"PaintPath mode=8 segs=1 box={0 50 100 0} reset=0"}, "r"},
        // A path that starts without m includes the origin.
        {"5 5 l S", {"PaintPath mode=4 segs=1 box={0 5 5 0} reset=0"}, "l"},
        {"0 0 10 10 re W f", {"PaintPath mode=8 segs=1 box={0 10 10 0} reset=0"}, "r"},
        {"0 0 10 10 re B",
         {"PaintPath mode=8 segs=1 box={0 10 10 0} reset=0", "PaintPath mode=4 segs=1 box={0 10 10 0} reset=0"},
         "r"},
        {"0 0 10 10 re B*",
         {"PaintPath mode=16 segs=1 box={0 10 10 0} reset=0", "PaintPath mode=4 segs=1 box={0 10 10 0} reset=0"},
         "r"},
        {"1 1 m 5 1 l b",
         {"PaintPath mode=8 segs=3 box={1 1 5 1} reset=0", "PaintPath mode=4 segs=3 box={1 1 5 1} reset=0"},
         "mll"},
        {"1 1 m 5 1 l s", {"PaintPath mode=4 segs=3 box={1 1 5 1} reset=0"}, "mll"},
        {"0 0 m 4 4 l f*", {"PaintPath mode=16 segs=2 box={0 4 4 0} reset=0"}, "ml"},
        {"0 0 m 4 4 l n", {"PaintPath mode=1 segs=2 box={0 4 4 0} reset=0"}, "ml"},
        // A clip with no clip in force before it gets the reset flag.
        {"0 0 10 10 re W n", {"PaintPath mode=32 segs=1 box={0 10 10 0} reset=1"}, "r"},
        {"0 0 10 10 re W* n", {"PaintPath mode=64 segs=1 box={0 10 10 0} reset=1"}, "r"},
        {"0 0 10 10 re W n 2 2 4 4 re W n",
         {"PaintPath mode=32 segs=1 box={0 10 10 0} reset=1", "PaintPath mode=32 segs=1 box={2 6 6 2} reset=0"},
         "r"},
        // Curves: the box is the union of the box so far with the control points.
        {"10 10 m 20 30 40 50 v S", {"PaintPath mode=4 segs=2 box={10 50 40 10} reset=0"}, "mc"},
        {"10 10 m 20 30 40 50 y S", {"PaintPath mode=4 segs=2 box={10 50 40 10} reset=0"}, "mc"},
        {"10 10 m 0 30 20 -5 40 50 c S", {"PaintPath mode=4 segs=2 box={0 50 40 -5} reset=0"}, "mc"},
        // v and y need a current point; too few operands change nothing.
        {"20 30 40 50 v 5 l S", {"PaintPath mode=4 segs=0 box={0 0 0 0} reset=0"}, ""},
        {"20 30 40 50 y S", {"PaintPath mode=4 segs=0 box={0 0 0 0} reset=0"}, ""},
        {"1 2 3 re 7 m 1 2 3 4 5 c S", {"PaintPath mode=4 segs=0 box={0 0 0 0} reset=0"}, ""},
        // re is normalised; negative sizes and a second re widen the box.
        {"10 10 -5 -5 re 20 20 1 1 re f", {"PaintPath mode=8 segs=2 box={5 21 21 5} reset=0"}, "rr"},
        // h after a rectangle and a move closes to the last m, not to the rectangle.
        {"3 4 m 0 0 10 10 re 8 8 l h S", {"PaintPath mode=4 segs=4 box={0 10 10 0} reset=0"}, "mrll"},
        {"h S", {"PaintPath mode=4 segs=0 box={0 0 0 0} reset=0"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        InterpreterFixture f;
        f.Run(c.content);
        EXPECT_EQ(f.handlers.calls, c.calls);
        // Guards the call to back() below, which is undefined on an empty vector.
        ASSERT_FALSE(f.handlers.paths.empty());
        EXPECT_EQ(SegmentKinds(f.handlers.paths.back()), c.kinds);
        // The interpreter must start the next path from nothing, while the recorded path still has
        // its segments; the handlers therefore need a copy, not a reference to the current path.
        EXPECT_EQ(f.interpreter.CurrentPath().SegmentCount(), 0);
        EXPECT_EQ(f.interpreter.CurrentPath().paintMode, kPaintNone);
    }
}

TEST(PathTest, ClosingLineAndCurveStartPoints)
{
    InterpreterFixture f;
    f.Run("10 10 m 20 10 l 20 20 l h 30 30 m 40 40 50 50 v S");
    const OrelPath& p = f.handlers.paths.at(0);
    ASSERT_EQ(p.SegmentCount(), 6);
    // Index 3 is the line that h added. It ends at the subpath's start (10 10), and the later move
    // to (30 30) must not change that.
    auto* close = dynamic_cast<const OrelPathLine*>(p.segments[3]);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->x, 10);
    EXPECT_EQ(close->y, 10);
    // The v operator gives only two points, so the first control point is the current point (30
    // 30) and the operands fill the second control point and the end.
    auto* curve = dynamic_cast<const OrelPathCurve*>(p.segments[5]);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->x1, 30);
    EXPECT_EQ(curve->y1, 30);
    EXPECT_EQ(curve->x3, 50);
}

TEST(PathTest, ClipPathIsKeptAndDeviceBoxFollowsTheCtm)
{
    InterpreterFixture f;
    f.Run("2 0 0 2 10 20 cm 0 0 10 10 re W n 5 5 m");
    const OrelPath& clip = f.interpreter.ClipPath();
    EXPECT_EQ(clip.paintMode, kPaintClipNonZero);
    EXPECT_EQ(clip.SegmentCount(), 1);
    // The matrix doubles and then shifts by (10 20), so (0 0) goes to (10 20) and (10 10) to (30
    // 40).
    EXPECT_EQ(DescribeBox(clip.GetDeviceBox()), "{10 40 30 20}");
    // The current path goes on after the clip was taken.
    EXPECT_EQ(f.interpreter.CurrentPath().SegmentCount(), 1);
    // The reset flag went to the clip that was taken, and the path begun after it starts without
    // the flag.
    EXPECT_EQ(f.interpreter.CurrentPath().clipReset, 0);
}

TEST(PathTest, CopyAssignAndClear)
{
    GraphicsState a;
    GraphicsState b;
    OrelPath source(&a);
    source.MoveTo(1, 2);
    source.LineTo(3, 4);
    source.paintMode = kPaintStroke;
    source.clipReset = 1;
    source.deviceBox = OrelRect(1, 2, 3, 4);

    // Construction takes over the graphics state, the modes and the segments, but not the start of
    // the subpath: the source began at (1 2) and the copy reads 0.
    OrelPath copy(source);
    EXPECT_EQ(copy.graphicsState, &a);
    EXPECT_EQ(copy.SegmentCount(), 2);
    // The segments are duplicated, so neither path depends on the lifetime of the other's.
    EXPECT_NE(copy.segments[0], source.segments[0]);
    EXPECT_EQ(copy.subpathStart.x, 0);
    EXPECT_EQ(copy.paintMode, kPaintStroke);
    EXPECT_EQ(copy.clipReset, 1);

    OrelPath target(&b);
    target.MoveTo(7, 8);
    // Assignment differs from construction: the target keeps its own graphics state and subpath
    // start and takes only the contents. Its old box around (7 8) is replaced, not merged with the
    // new one.
    target = source;
    EXPECT_EQ(target.graphicsState, &b);
    EXPECT_EQ(target.subpathStart.x, 7);  // the target's own
    EXPECT_EQ(target.SegmentCount(), 2);
    EXPECT_EQ(DescribeBox(target.box), "{1 4 3 2}");

    target.Clear();
    EXPECT_EQ(target.SegmentCount(), 0);
    EXPECT_EQ(target.paintMode, kPaintNone);
    EXPECT_EQ(DescribeBox(target.box), "{0 0 0 0}");
    EXPECT_EQ(target.clipReset, 1);                              // stays
    EXPECT_EQ(DescribeBox(target.deviceBox), "{1 2 3 4}");       // stays
}

} // namespace
