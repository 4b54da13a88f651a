// Exponential and stitching functions: output counts from Range or C0/C1, interval choice at
// the bounds, and the sub-function graphs a hostile file can build (self-reference, fan-out).
#include "engine/page/tests/FunctionTestDoc.h"

#include "engine/page/function/StitchingFunction.h"

#include <cmath>

namespace {

using namespace function_test;

struct Point {
    double in;
    // The length decides how many outputs are compared.
    std::vector<double> out;
};

void ExpectPoints(const Function& function, const std::vector<Point>& points)
{
    for (const Point& p : points) {
        std::vector<double> out = Evaluate(function, {p.in}, static_cast<int>(p.out.size()));
        // The tolerance absorbs rounding in the computed values. Outputs beyond those listed go
        // unchecked, so the output count needs a test of its own.
        for (size_t j = 0; j < p.out.size(); ++j)
            EXPECT_NEAR(out[j], p.out[j], 1e-12) << "input " << p.in << ", output " << j;
    }
}

TEST(ExponentialFunction, Evaluates)
{
    struct Case {
        const char* name;
        std::string dict;
        int outputs;
        std::vector<Point> points;
    };
    // The result is C0 + x^N * (C1 - C0), with C0 taken as zeros and C1 as ones when absent. In
    // the second row x = 0.25 gives 0 + 0.25, 1 - 0.25 and a constant 0.5. In the row where Range
    // clips, 0.5 * 4 = 2 is cut to 1, while 0.1 * 4 = 0.4 passes unchanged.
    const Case cases[] = {
        {"no Range, C0 or C1: x^N", "/Domain [0 1] /N 2", 1, {{0.5, {0.25}}, {2, {1}}, {-1, {0}}}},
        {"C0 and C1 give the count", "/Domain [0 1] /C0 [0 1 0.5] /C1 [1 0 0.5] /N 1", 3, {{0.25, {0.25, 0.75, 0.5}}}},
        {"Range gives the count", "/Domain [0 1] /Range [0 1 0 1] /N 1", 2, {{0.5, {0.5, 0.5}}}},
        {"Range clips", "/Domain [0 2] /Range [0 1] /C1 [4] /N 1", 1, {{0.5, {1}}, {0.1, {0.4}}}},
        {"domain clips the input", "/Domain [0.5 1] /C0 [0] /C1 [1] /N 1", 1, {{0, {0.5}}}},
        {"real exponent", "/Domain [0 4] /N 0.5", 1, {{4, {2}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The DictDoc temporary is destroyed at the end of this statement, so the function has to
        // stay usable without it.
        std::unique_ptr<Function> function = DictDoc("<< /FunctionType 2 " + c.dict + " >>").Create(10);
        ASSERT_TRUE(function);
        EXPECT_EQ(function->OutputCount(), c.outputs);
        ExpectPoints(*function, c.points);
    }
}

TEST(ExponentialFunction, MalformedDictionariesAreRefused)
{
    struct Case {
        const char* name;
        std::string dict;
        std::string message;
    };
    // The input count must be exactly one, so an empty Domain gets the same message as two inputs.
    // Range, when present, sets the length C0 must have: three pairs against two values fail.
    // Without Range, C0 sets the length that C1 is checked against.
    const Case cases[] = {
        {"two inputs", "/Domain [0 1 0 1] /N 1", "Exponential function with more than one input"},
        {"no inputs", "/Domain [] /N 1", "Exponential function with more than one input"},
        {"C0 shorter than Range", "/Domain [0 1] /Range [0 1 0 1 0 1] /C0 [0 0] /N 1", "Function's C0 array is wrong length"},
        {"C1 differs from C0", "/Domain [0 1] /C0 [0 0] /C1 [1] /N 1", "Function's C1 array is wrong length"},
        {"C0 name", "/Domain [0 1] /C0 [/Zero] /N 1", "Illegal value in function C0 array"},
        {"C1 bool", "/Domain [0 1] /C1 [true] /N 1", "Illegal value in function C1 array"},
        {"no N", "/Domain [0 1]", "Function has missing or invalid N"},
        {"N name", "/Domain [0 1] /N /Two", "Function has missing or invalid N"},
        // The output buffers are eight wide.
        {"nine coefficients", "/Domain [0 1] /C0 [0 0 0 0 0 0 0 0 0] /N 1", "Functions with more than 8 outputs are unsupported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole message is compared, so rewording an error in the function code means changing
        // these rows.
        EXPECT_EQ(BuildError(DictDoc("<< /FunctionType 2 " + c.dict + " >>")), "Invalid Function: " + c.message);
    }
}

// Object 10 stitches objects 11 (0 + x) and 12 (10 + x) at 0.5.
testsupport::PdfBuilder TwoPieces(const std::string& bounds, const std::string& encode)
{
    // The two pieces give results ten apart, so the value alone shows which one ran: 0 to 1 comes
    // from object 11 and 10 to 11 from object 12.
    return Document()
        .Object(10, "<< /FunctionType 3 /Domain [0 1] /Functions [11 0 R 12 0 R] /Bounds " + bounds +
                        " /Encode " + encode + " >>")
        .Object(11, "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>")
        .Object(12, "<< /FunctionType 2 /Domain [0 1] /C0 [10] /C1 [11] /N 1 >>");
}

TEST(StitchingFunction, ChoosesTheIntervalAndEncodesIntoIt)
{
    // The position inside the interval is scaled onto that piece's Encode pair. For example 0.75
    // lies halfway through 0.5 to 1, encodes to 0.5, and object 12 returns 10.5.
    std::unique_ptr<Function> function = FunctionDoc(TwoPieces("[0.5]", "[0 1 0 1]")).Create(10);
    ASSERT_TRUE(function);
    // A value on a bound belongs to the next interval; outside the domain it is clipped.
    ExpectPoints(*function, {{0.4999, {0.9998}}, {0.5, {10}}, {0.75, {10.5}}, {1, {11}}, {-3, {0}}, {7, {11}}});

    // An Encode pair may run downwards: with 1 0 the first piece sees 1 at input 0, and 0.5 at
    // input 0.25, halfway through its interval.
    std::unique_ptr<Function> reversed = FunctionDoc(TwoPieces("[0.5]", "[1 0 0 1]")).Create(10);
    ASSERT_TRUE(reversed);
    ExpectPoints(*reversed, {{0, {1}}, {0.25, {0.5}}});

    // The source function is destroyed before the copy is evaluated, so a clone that still pointed
    // at the source's pieces would be caught.
    std::unique_ptr<Function> copy(function->Clone());
    function.reset();
    ExpectPoints(*copy, {{0.75, {10.5}}});
}

TEST(StitchingFunction, ZeroWidthLastIntervalGivesItsEncodeStart)
{
    // With the bound at 1 the second interval runs from 1 to 1, and scaling by its width would
    // divide by zero. Input 1 lies on the bound and so goes to the second piece, which must get
    // its Encode start: 10 + 0.25 = 10.25.
    std::unique_ptr<Function> function = FunctionDoc(TwoPieces("[1]", "[0 1 0.25 1]")).Create(10);
    ASSERT_TRUE(function);
    std::vector<double> out = Evaluate(*function, {1}, 1);
    EXPECT_DOUBLE_EQ(out[0], 10.25);
}

TEST(StitchingFunction, IdentityAsFirstPieceGetsAFullInputVector)
{
    std::unique_ptr<Function> function =
        DictDoc("<< /FunctionType 3 /Domain [0 1] /Functions [/Identity] /Bounds [] /Encode [0 2] >>").Create(10);
    ASSERT_TRUE(function);
    // Eight outputs are compared because Identity passes its input through. The first is 0.5
    // encoded onto 0 to 2, which is 1; the rest must be zeros and not leftover values.
    EXPECT_EQ(Evaluate(*function, {0.5}, 8), (std::vector<double>{1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(StitchingFunction, MalformedDictionariesAreRefused)
{
    const std::string piece = "<< /FunctionType 2 /Domain [0 1] /N 1 >>";
    const std::string twoOutputs = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0] /N 1 >>";
    struct Case {
        const char* name;
        std::string dict;
        std::string message;
    };
    // Pieces set the other lengths: k pieces need k - 1 bounds and 2k Encode numbers. Two pieces
    // therefore refuse two bounds, and also refuse an Encode of two numbers. An empty Functions
    // array can have no valid bound count, so it is reported through Bounds.
    const Case cases[] = {
        {"two inputs", "/Domain [0 1 0 1] /Functions [" + piece + "] /Bounds [] /Encode [0 1]",
         "Stitching function with more than one input"},
        {"no Functions", "/Domain [0 1] /Bounds [] /Encode [0 1]", "Missing 'Functions' entry in stitching function"},
        {"Functions a dictionary", "/Domain [0 1] /Functions " + piece + " /Bounds [] /Encode [0 1]",
         "Missing 'Functions' entry in stitching function"},
        {"output counts differ", "/Domain [0 1] /Functions [" + piece + twoOutputs + "] /Bounds [0.5] /Encode [0 1 0 1]",
         "Incompatible subfunctions in stitching function"},
        {"empty Functions", "/Domain [0 1] /Functions [] /Bounds [] /Encode []",
         "Missing or invalid 'Bounds' entry in stitching function"},
        {"Bounds too long", "/Domain [0 1] /Functions [" + piece + piece + "] /Bounds [0.3 0.6] /Encode [0 1 0 1]",
         "Missing or invalid 'Bounds' entry in stitching function"},
        {"Bounds name", "/Domain [0 1] /Functions [" + piece + piece + "] /Bounds [/Half] /Encode [0 1 0 1]",
         "Invalid type in 'Bounds' array in stitching function"},
        {"Encode too short", "/Domain [0 1] /Functions [" + piece + piece + "] /Bounds [0.5] /Encode [0 1]",
         "Missing or invalid 'Encode' entry in stitching function"},
        {"Encode string", "/Domain [0 1] /Functions [" + piece + "] /Bounds [] /Encode [0 (1)]",
         "Invalid type in 'Encode' array in stitching function"},
        {"piece not a function", "/Domain [0 1] /Functions [5] /Bounds [] /Encode [0 1]",
         "Expected function dictionary or stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuildError(DictDoc("<< /FunctionType 3 " + c.dict + " >>")), "Invalid Function: " + c.message);
    }
}

TEST(StitchingFunction, PiecesWithOtherInputCountsAreRefused)
{
    // Both pieces have one output, so the two inputs of the stream in object 12 are what makes
    // them incompatible.
    FunctionDoc doc(Document()
                        .Object(10, "<< /FunctionType 3 /Domain [0 1] /Functions [11 0 R 12 0 R] /Bounds [0.5] "
                                    "/Encode [0 1 0 1] >>")
                        .Object(11, "<< /FunctionType 2 /Domain [0 1] /N 1 >>")
                        .Stream(12, "/FunctionType 4 /Domain [0 1 0 1] /Range [0 1]", "{ add }"));
    EXPECT_EQ(BuildError(doc), "Invalid Function: Incompatible subfunctions in stitching function");
}

TEST(StitchingFunction, SelfReferenceAndFanOutEnd)
{
    // A single piece needs no bounds and one Encode pair, so these dictionaries are well formed
    // apart from their references.
    const std::string tail = " /Bounds [] /Encode [0 1] >>";
    struct Case {
        const char* name;
        testsupport::PdfBuilder builder;
        std::string message;
    };
    std::vector<Case> cases = {
        {"names itself", Document().Object(10, "<< /FunctionType 3 /Domain [0 1] /Functions [10 0 R]" + tail),
         "Stitching functions nest too deeply"},
        {"two name each other",
         Document()
             .Object(10, "<< /FunctionType 3 /Domain [0 1] /Functions [11 0 R]" + tail)
             .Object(11, "<< /FunctionType 3 /Domain [0 1] /Functions [10 0 R]" + tail),
         "Stitching functions nest too deeply"},
    };
    // Ten levels of four shared pieces each: about a million functions if nothing stopped it.
    testsupport::PdfBuilder fan = Document();
    // Objects 10 to 19 each name the next object four times, giving 4^10 = 1048576 leaves from
    // eleven small objects. Ten levels are within the nesting that the last test accepts, so a
    // limit on the total number of functions has to stop this case.
    for (int level = 10; level < 20; ++level) {
        std::string next = std::to_string(level + 1) + " 0 R ";
        fan.Object(level, "<< /FunctionType 3 /Domain [0 1] /Functions [" + next + next + next + next +
                              "] /Bounds [0.25 0.5 0.75] /Encode [0 1 0 1 0 1 0 1] >>");
    }
    fan.Object(20, "<< /FunctionType 2 /Domain [0 1] /N 1 >>");
    cases.push_back({"shared pieces fan out", fan, "Function has too many subfunctions"});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuildError(FunctionDoc(c.builder)), "Invalid Function: " + c.message);
    }
}

TEST(StitchingFunction, NestingWithinTheLimitIsBuilt)
{
    // Sixteen stitching levels around one exponential piece.
    testsupport::PdfBuilder builder = Document();
    // Objects 10 to 25 are the sixteen stitching levels, and object 26 is the piece at the bottom.
    // Lowering the nesting limit below this depth would break the test.
    for (int level = 10; level < 26; ++level)
        builder.Object(level, "<< /FunctionType 3 /Domain [0 1] /Functions [" + std::to_string(level + 1) +
                                  " 0 R] /Bounds [] /Encode [0 1] >>");
    builder.Object(26, "<< /FunctionType 2 /Domain [0 1] /N 2 >>");
    std::unique_ptr<Function> function = FunctionDoc(builder).Create(10);
    ASSERT_TRUE(function);
    // Each level maps 0 to 1 onto itself, so 0.5 reaches the bottom unchanged and is squared there
    // to 0.25.
    EXPECT_DOUBLE_EQ(Evaluate(*function, {0.5}, 1)[0], 0.25);
}

} // namespace
