// PDF functions built from a small document and evaluated through their cache.
#include "htmlengine/reader/graphics/PdfFunction.h"
#include "htmlengine/reader/graphics/tests/GraphicsFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using namespace glean;
using glean::testing::GraphicsDocument;
using testsupport::PdfBuilder;

namespace {

// One evaluation and what it should give. An expected count of -1 means the evaluation fails, and
// then the expected list is empty.
struct Case {
    const char* name;
    std::vector<double> inputs;
    int expectedCount;
    std::vector<double> expected;
};

// Loads object 10 of `builder` into a cache and checks each case against it.
void Check(PdfBuilder builder, const std::vector<Case>& cases)
{
    // A failed ASSERT leaves only this helper, so the calling test still goes on to its next
    // function.
    GraphicsDocument doc(std::move(builder));
    CFunctionCache cache;
    auto ref = GraphicsDocument::Ref(10);
    ASSERT_TRUE(cache.LoadFunction(ref.get(), doc.Context()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Evaluate returns the number of outputs and leaves the values in cache.results; 10 and 0
        // are the object and generation number under which the function was filed.
        const int count = cache.Evaluate(10, 0, c.inputs.data(), static_cast<int32_t>(c.inputs.size()));
        ASSERT_EQ(count, c.expectedCount);
        // The size is checked after failures too. One cache serves all cases in turn, so a failed
        // evaluation must not leave the results of the one before it.
        ASSERT_EQ(cache.results.size(), c.expected.size());
        for (std::size_t j = 0; j < c.expected.size(); ++j) EXPECT_NEAR(cache.results[j], c.expected[j], 1e-9);
    }
}

// Wraps calculator code as object 10, the number that the tests load. Domain and Range are left to
// the caller because the number of Range pairs has to match the values left on the stack.
PdfBuilder Calculator(const std::string& domainRange, const std::string& code)
{
    return PdfBuilder().Stream(10, "/FunctionType 4 " + domainRange, code);
}

} // namespace

TEST(PdfFunction, Exponential)
{
    // Each output is C0 + x^N * (C1 - C0). The input 2 lies outside Domain and still gives 2, so
    // nothing is clipped here.
    Check(PdfBuilder().Object(10, "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>"),
          {{"identity", {0.3}, 1, {0.3}}, {"no clipping to Domain", {2}, 1, {2}}});
    // C0 and C1 are absent and count as 0 and 1, which leaves 0.5^2 = 0.25.
    Check(PdfBuilder().Object(10, "<< /FunctionType 2 /Domain [0 1] /N 2 >>"), {{"square", {0.5}, 1, {0.25}}});
    // With three values in C0 and two in C1, the shorter list sets the output count. At 0.5 the
    // pairs give 1 + 0.5 * (0 - 1) = 0.5 and 0 + 0.5 * (1 - 0) = 0.5.
    Check(PdfBuilder().Object(10, "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 1] /N 1 >>"),
          {{"pairs both give", {0.5}, 2, {0.5, 0.5}}});
}

// No interpolation takes place between samples. In the last function the byte 0x3c holds samples 3
// and 12, and position 3 lies past the end of the data, so it reads 0.
TEST(PdfFunction, SampledTakesTheSampleAtTheTruncatedPosition)
{
    // Two samples give positions 0 and 1. Input 0.6 lands at 0.6 and is cut to 0, so the result is
    // 0 where interpolation would give 0.6. Input -3 is first clipped to the lower end of Domain.
    Check(PdfBuilder().Stream(10, "/FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8",
                              std::string("\x00\xff", 2)),
          {{"0.6", {0.6}, 1, {0.0}}, {"1.0", {1.0}, 1, {1.0}}, {"clipped below", {-3}, 1, {0.0}}});
    // The first input varies fastest: k = (1, 2) is sample 1 + 2 * 2 = 5.
    Check(PdfBuilder().Stream(10,
                              "/FunctionType 0 /Domain [0 1 0 2] /Range [0 255] /Decode [0 255] /Size [2 3] "
                              "/BitsPerSample 8",
                              std::string("\x00\x01\x02\x03\x04\x05", 6)),
          {{"(1, 2)", {1, 2}, 1, {5}}, {"(0, 1)", {0, 1}, 1, {2}}});
    // 4-bit samples, most significant bits first; a short stream leaves zeros.
    Check(PdfBuilder().Stream(10, "/FunctionType 0 /Domain [0 3] /Range [0 15] /Decode [0 15] /Size [4] "
                                  "/BitsPerSample 4",
                              "\x3c"),
          {{"high nibble", {0}, 1, {3}}, {"low nibble", {1}, 1, {12}}, {"missing", {3}, 1, {0}}});
}

TEST(PdfFunction, SampledRefusesWhatItCannotHold)
{
    // The refusals are, in order: an unsupported sample width, two inputs with a Size for just
    // one, a sample table far too large to hold, and a dimension with no samples.
    const char* dicts[] = {
        "/FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 3",
        "/FunctionType 0 /Domain [0 1 0 1] /Range [0 1] /Size [2] /BitsPerSample 8",
        "/FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2000000000] /BitsPerSample 32",
        "/FunctionType 0 /Domain [0 1] /Range [0 1] /Size [0] /BitsPerSample 8",
    };
    for (const char* dict : dicts) {
        SCOPED_TRACE(dict);
        GraphicsDocument doc(PdfBuilder().Stream(10, dict, "ab"));
        CFunctionCache cache;
        auto ref = GraphicsDocument::Ref(10);
        EXPECT_FALSE(cache.LoadFunction(ref.get(), doc.Context()));
        // Not filed: the inputs pass through, up to the first negative one.
        const double in[3] = {0.5, -1, 0.7};
        // The pass-through takes 0.5, stops at -1 and so never reaches 0.7, which makes the count
        // 1. This fits the use of -1 for components that are not there.
        EXPECT_EQ(cache.Evaluate(10, 0, in, 3), 1);
    }
}

// Covers the choice of interval, the ways of giving the sub-functions, and the output count. In
// the last check 0.75 falls in the second piece and is encoded to 0.5, halfway from (1, 0, 0, 0)
// to (1, 1, 0, 0), hence 1, 0.5, 0, 0. The check before it has two Range pairs but a sub-function
// with one output, so it fails.
TEST(PdfFunction, Stitching)
{
    // Input 0.25 is halfway through the first interval, is encoded to 0.5 and gives 0.2 * 0.5 =
    // 0.1. At the bound 0.5 the second piece starts from its C0, 0.5; the first would have given
    // 0.2. The input is not clipped to Domain, so 1.5 finds no interval and fails.
    const std::vector<Case> cases = {
        {"first interval", {0.25}, 1, {0.1}},
        {"bound goes to the second", {0.5}, 1, {0.5}},
        {"end of the domain", {1.0}, 1, {1.0}},
        {"outside every interval", {1.5}, -1, {}},
    };
    // Sub-functions by reference, and the same as direct dictionaries: the second must not be
    // answered by the first.
    Check(PdfBuilder()
              .Object(10, "<< /FunctionType 3 /Domain [0 1] /Range [0 1] /Functions [11 0 R 12 0 R] /Bounds [0.5] "
                          "/Encode [0 1 0 1] >>")
              .Object(11, "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0.2] /N 1 >>")
              .Object(12, "<< /FunctionType 2 /Domain [0 1] /C0 [0.5] /C1 [1] /N 1 >>"),
          cases);
    Check(PdfBuilder().Object(10, "<< /FunctionType 3 /Domain [0 1] /Range [0 1] /Bounds [0.5] /Encode [0 1 0 1] "
                                  "/Functions [<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0.2] /N 1 >> "
                                  "<< /FunctionType 2 /Domain [0 1] /C0 [0.5] /C1 [1] /N 1 >>] >>"),
          cases);
    // The sub-function array as an indirect object.
    Check(PdfBuilder()
              .Object(10, "<< /FunctionType 3 /Domain [0 1] /Range [0 1] /Functions 13 0 R /Bounds [0.5] "
                          "/Encode [0 1 0 1] >>")
              .Object(11, "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0.2] /N 1 >>")
              .Object(12, "<< /FunctionType 2 /Domain [0 1] /C0 [0.5] /C1 [1] /N 1 >>")
              .Object(13, "[11 0 R 12 0 R]"),
          cases);
    // A sub-function with another output count fails the evaluation.
    Check(PdfBuilder().Object(10, "<< /FunctionType 3 /Domain [0 1] /Range [0 1 0 1] /Bounds [] /Encode [0 1] "
                                  "/Functions [<< /FunctionType 2 /Domain [0 1] /N 1 >>] >>"),
          {{"count differs", {0.5}, -1, {}}});
    // Without Range the sub-functions give the output count (a CMYK tint through two pieces).
    Check(PdfBuilder().Object(10, "<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] "
                                  "/Functions [<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 0 0 0] /N 1 >> "
                                  "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0 0] /C1 [1 1 0 0] /N 1 >>] >>"),
          {{"no Range, four outputs", {0.75}, 4, {1, 0.5, 0, 0}}});
}

TEST(PdfFunction, StitchingThatRefersToItselfStops)
{
    // Ten references to itself: without limits this builds 10^depth functions.
    GraphicsDocument doc(PdfBuilder().Object(
        10, "<< /FunctionType 3 /Domain [0 1] /Range [0 1] /Bounds [0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9] "
            "/Encode [0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1] "
            "/Functions [10 0 R 10 0 R 10 0 R 10 0 R 10 0 R 10 0 R 10 0 R 10 0 R 10 0 R 10 0 R] >>"));
    // The clock starts before loading, because both building the nested functions and evaluating
    // them could grow without bound.
    const auto start = std::chrono::steady_clock::now();
    CFunctionCache cache;
    auto ref = GraphicsDocument::Ref(10);
    ASSERT_TRUE(cache.LoadFunction(ref.get(), doc.Context()));
    const double in = 0.55;
    // Only the count is checked: the evaluation has to end with one output, whatever its value.
    // Input 0.55 lies between the bounds 0.5 and 0.6, so it enters one of the nested references.
    EXPECT_EQ(cache.Evaluate(10, 0, &in, 1), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(PdfFunction, Calculator)
{
    struct CalcCase {
        const char* code;
        const char* domainRange;
        std::vector<double> inputs;
        int expectedCount;
        std::vector<double> expected;
    };
    const char* one = "/Domain [0 1] /Range [0 1]";
    // The values left on the stack, bottom first, are the outputs, and their number must equal the
    // Range pairs. So "3 1 roll" turns 1 2 3 into 3 1 2, and -1 turns it the other way into 2 3 1.
    // Angles are in degrees, mod keeps the sign of the dividend (-7 mod 2 is -1), cvi cuts toward
    // zero and round takes 2.5 to 3. Booleans come out as 1 and 0, and a plain number such as 1
    // can serve as a condition.
    const CalcCase cases[] = {
        {"{ 1 exch sub }", one, {0.25}, 1, {0.75}},
        {"{ dup 0.5 gt { pop 1 } { pop 0 } ifelse }", one, {0.7}, 1, {1}},
        {"{ dup 0.5 gt { pop 1 } { pop 0 } ifelse }", one, {0.3}, 1, {0}},
        {"{ pop 90 sin }", one, {0.4}, 1, {1}},
        {"{ dup 0.5 lt { pop 0.25 } if }", one, {0.3}, 1, {0.25}},
        {"{ dup 0.5 lt { pop 0.25 } if }", one, {0.6}, 1, {0.6}},
        {"{ dup 0.5 gt { } { pop 0 } ifelse }", one, {0.7}, 1, {0.7}},
        {"{ 0.5 gt { 1 { 2 } if } { 3 } ifelse }", one, {0.7}, 1, {2}},
        {"{ dup }", one, {0.5}, -1, {}},                 // two values, one Range pair
        {"{ add }", one, {0.5}, -1, {}},                 // underflow
        {"{ 0 div }", one, {0.5}, -1, {}},               // division by zero
        {"{ pop 1 2 3 3 1 roll }", "/Domain [0 1] /Range [0 1 0 1 0 1]", {0}, 3, {3, 1, 2}},
        {"{ pop 1 2 3 3 -1 roll }", "/Domain [0 1] /Range [0 1 0 1 0 1]", {0}, 3, {2, 3, 1}},
        {"{ pop 1 2 1 index }", "/Domain [0 1] /Range [0 1 0 1 0 1]", {0}, 3, {1, 2, 1}},
        {"{ pop 1 2 2 copy }", "/Domain [0 1] /Range [0 1 0 1 0 1 0 1]", {0}, 4, {1, 2, 1, 2}},
        {"{ pop 7 2 idiv -7 2 mod 6 3 and 1 4 bitshift }", "/Domain [0 1] /Range [0 1 0 1 0 1 0 1]", {0}, 4,
         {3, -1, 2, 16}},
        {"{ pop 0 1 atan -2.5 cvi 2.5 round 4 sqrt }", "/Domain [0 1] /Range [0 1 0 1 0 1 0 1]", {0}, 4,
         {0, -2, 3, 2}},
        {"{ 1 true false or not }", "/Domain [0 1] /Range [0 1 0 1 0 1]", {0.5}, 3, {0.5, 1, 0}},
        {"{ pop 1 1000000 copy }", one, {0}, -1, {}}, // beyond the stack
        {"{ pop 1 -1 index }", one, {0}, -1, {}},
        {"{ 5 index }", one, {0}, -1, {}},
        {"{ 1 2 3 1000 1 roll }", one, {0}, -1, {}},
        {"{ unknown }", one, {0.4}, 1, {0.4}}, // ignored
    };
    for (const CalcCase& c : cases) {
        SCOPED_TRACE(c.code);
        // The same code appears with different inputs, so the trace needs the input to tell the
        // rows apart.
        SCOPED_TRACE(c.inputs.front());
        GraphicsDocument doc(Calculator(c.domainRange, c.code));
        CFunctionCache cache;
        auto ref = GraphicsDocument::Ref(10);
        ASSERT_TRUE(cache.LoadFunction(ref.get(), doc.Context()));
        // The identity (-1, -1) reaches the function just loaded, although that was loaded as
        // object 10.
        ASSERT_EQ(cache.Evaluate(-1, -1, c.inputs.data(), static_cast<int32_t>(c.inputs.size())), c.expectedCount);
        ASSERT_EQ(cache.results.size(), c.expected.size());
        for (std::size_t j = 0; j < c.expected.size(); ++j) EXPECT_NEAR(cache.results[j], c.expected[j], 1e-9);
    }
}

TEST(PdfFunction, CalculatorStackIsBounded)
{
    // The pushes and pops balance, so without a limit the code would end with just its input and
    // return 1. The result -1 therefore shows that the stack limit stops it midway.
    std::string code = "{";
    for (int i = 0; i < 150; ++i) code += " 1";
    for (int i = 0; i < 150; ++i) code += " pop";
    code += " }";
    GraphicsDocument doc(Calculator("/Domain [0 1] /Range [0 1]", code));
    CFunctionCache cache;
    auto ref = GraphicsDocument::Ref(10);
    ASSERT_TRUE(cache.LoadFunction(ref.get(), doc.Context()));
    const double in = 0.5;
    EXPECT_EQ(cache.Evaluate(-1, -1, &in, 1), -1);

    // Braces nested beyond the limit are refused when the code is read.
    GraphicsDocument deep(Calculator("/Domain [0 1] /Range [0 1]", std::string(100, '{') + std::string(100, '}')));
    // The cache still holds object 10 of the first document, yet loading must fail: the earlier
    // function may not answer for this one.
    EXPECT_FALSE(cache.LoadFunction(ref.get(), deep.Context()));
}

TEST(PdfFunction, CacheFilingAndKeys)
{
    // The generation comes first in the key and the object number second.
    EXPECT_EQ(CFunctionCache::Key(7, 2), "2_7");
    EXPECT_EQ(CFunctionCache::Key(12, 0), "0_12");

    // The candidate has no entries: the next element is used and the candidate is kept as
    // the preceding object (a tint transform's alternate space).
    GraphicsDocument doc(PdfBuilder().Object(10, "<< /FunctionType 2 /Domain [0 1] /N 1 >>"));
    auto array = glean::testing::ParseText("[/Separation /Spot /DeviceRGB 10 0 R]");
    CFunctionCache cache;
    // The third element of the array, the name /DeviceRGB, is handed in as the candidate; the
    // reference that follows it is the function.
    ASSERT_TRUE(cache.LoadFunction(array->child->next->next, doc.Context()));
    ASSERT_NE(cache.preceding, nullptr);
    EXPECT_EQ(cache.preceding->text, "DeviceRGB");
    // The function is filed under the reference that was actually loaded, not under the name given
    // as the candidate.
    EXPECT_EQ(cache.functions.count("0_10"), 1u);

    // Unknown or missing FunctionType, missing objects: nothing filed.
    GraphicsDocument bad(PdfBuilder().Object(10, "<< /FunctionType 7 >>").Object(11, "<< /Domain [0 1] >>"));
    // Object 10 has an unknown type, 11 has no type and 99 does not exist. Each gets a new cache,
    // so no attempt can affect the next.
    for (int number : {10, 11, 99}) {
        CFunctionCache other;
        auto ref = GraphicsDocument::Ref(number);
        EXPECT_FALSE(other.LoadFunction(ref.get(), bad.Context())) << number;
    }
}
