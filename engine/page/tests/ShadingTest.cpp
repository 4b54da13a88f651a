// Shading dictionaries: which give which shading, the failure texts, the values read, the
// evaluation of their colour functions and independent clones.
#include "engine/page/pattern/OrelShading.h"
#include "engine/page/tests/ColorTestDoc.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using color_test::MakeDoc;

// Three one-output functions and one three-output function of t.
const char* const kRed = "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>";
// Both ends are 0.5, so the result is 0.5 for whatever t. Next to it kRed gives t and kFall gives
// 1 - t, so at t = 0.25 the three in a row give 0.25, 0.5 and 0.75, three values that cannot be
// mistaken for one another.
const char* const kHalf = "<< /FunctionType 2 /Domain [0 1] /C0 [0.5] /C1 [0.5] /N 1 >>";
const char* const kFall = "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>";
// With /N 1 the outputs run in a straight line from C0 to C1: t = 0.5 gives 0.5, 0.25 and 0.125.
// The three ends differ so that swapped components show.
const char* const kRgb = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 0.5 0.25] /N 1 >>";

// `extra` is pasted in as raw dictionary text behind the function, so it can carry several entries
// at once; `function` may be a dictionary or an array, since it is pasted in the same way.
std::string Axial(const std::string& extra, const std::string& function = kRgb)
{
    return "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function " + function + " " + extra + " >>";
}

// The shading is read from object 10, the number the stream case below also uses. CreateShading
// hands over a raw pointer; wrapping it at once frees it on each way out of a test, and a null
// result stays a null pointer that callers can test.
std::unique_ptr<OrelShading> Build(const color_test::Doc& doc)
{
    return std::unique_ptr<OrelShading>(CreateShading(doc.Object(10)));
}

// Object 11: a function of (x, y) giving three times (x + y) / 2.
const color_test::StreamObject kMean{11, "/FunctionType 4 /Domain [0 2 0 4] /Range [0 1 0 1 0 1]", "{ add 2 div dup dup }"};

// Folds the possible endings into one string, so a table row can expect a shading, a null result
// or a failure text in the same field.
std::string Outcome(const std::string& body)
{
    // kMean goes into each document, so a body can name `11 0 R` without further setup. The
    // document is made outside the try block: a failure while making it is not turned into an
    // outcome but leaves the function and fails the test.
    color_test::Doc doc = MakeDoc(body, {kMean});
    try {
        auto shading = Build(doc);
        // The pointer is tested before shadingType is read, because a null result is a legal
        // outcome here and has its own text.
        return shading ? "type " + std::to_string(shading->shadingType) : "<null>";
    } catch (const OrelShading::InvalidShading& e) {
        // This handler stands before the general one so that a shading's own failure comes back as
        // its bare text, without the "other: " prefix.
        return e.What();
    } catch (const OrelException& e) {
        // The prefix marks failures that did not start in the shading code, such as that of a
        // function of unknown type.
        return std::string("other: ") + e.What();
    }
}

TEST(Shading, WhatEachDictionaryGives)
{
    struct Case {
        std::string body;
        std::string outcome;
    };
    // A std::string is needed because the rows join it to string literals with +, which does not
    // work between two character pointers.
    std::string rgb = kRgb;
    // There is no blank after the colon: the message follows it directly, and the comparison is
    // exact.
    const std::string bad = "Error in OrelShading:";
    // A ShadingType of 2.9 counts as 2 and a name counts as 0, while a missing one has its own
    // text. Coords must fit the type: four numbers fail for type 3 and three fail for type 2. A
    // Background of three numbers fails with DeviceGray, which has one component, and passes with
    // DeviceRGB. A BBox array of three numbers is an error, but a BBox that is a name is passed
    // over. Three functions in an array are accepted and nine are refused.
    const Case cases[] = {
        {Axial(""), "type 2"},
        {"<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [0 0 0 0 0 10] /Function " + rgb + " >>", "type 3"},
        {"<< /ShadingType 1 /ColorSpace /DeviceRGB /Function 11 0 R >>", "type 1"},
        {"<< /ShadingType 2.9 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function " + rgb + " >>", "type 2"},
        {"<< /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function " + rgb + " >>",
         bad + "Invalid ShadingType in shading dictionary"},
        {"<< /ShadingType 4 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function " + rgb + " >>",
         bad + "Unimplemented shading type 4"},
        {"<< /ShadingType /Axial /ColorSpace /DeviceRGB >>", bad + "Unimplemented shading type 0"},
        {"<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100] /Function " + rgb + " >>",
         bad + "Missing or invalid Coords in shading dictionary"},
        {"<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function " + rgb + " >>",
         bad + "Missing or invalid Coords in shading dictionary"},
        {"<< /ShadingType 2 /ColorSpace /CalRGB /Coords [0 0 100 0] /Function " + rgb + " >>",
         bad + "Bad color space in shading dictionary"},
        {"<< /ShadingType 2 /Coords [0 0 100 0] /Function " + rgb + " >>", bad + "Bad color space in shading dictionary"},
        {"<< /ShadingType 2 /ColorSpace /DeviceGray /Background [1 0 0] /Coords [0 0 100 0] /Function " + rgb + " >>",
         bad + "Bad Background in shading dictionary"},
        {Axial("/Background [1 0 0]"), "type 2"},
        {Axial("/BBox [0 0 10]"), bad + "Bad BBox in shading dictionary"},
        {Axial("/BBox /Foo"), "type 2"},
        {Axial("", std::string("[") + kRed + kHalf + kFall + "]"), "type 2"},
        {Axial("", "[" + rgb + rgb + rgb + rgb + rgb + rgb + rgb + rgb + rgb + "]"),
         bad + "Invalid Function array in shading dictionary"},
        // The functions' own failures travel on.
        {Axial("", "<< /FunctionType 7 >>"), "other: Invalid Function: Unimplemented function type: 7"},
        {"[/ShadingType 2]", "<null>"},
    };
    // A wrong outcome does not end the loop, so one run reports all the rows that differ, with the
    // body of each.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(Outcome(c.body), c.outcome);
    }
    // A type 4 shading is a stream: no shading and no exception.
    color_test::Doc doc = function_test::FunctionDoc(function_test::Document().Stream(
        10, "/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 "
            "/Decode [0 1 0 1 0 1 0 1 0 1]",
        ""));
    // Build is called directly, not through Outcome, so an exception would fail the test instead
    // of being turned into text.
    EXPECT_FALSE(Build(doc));
}

TEST(Shading, AxialAndRadialGeometry)
{
    // All the optional entries are given, with values that differ from the defaults tested further
    // down. The BBox has its corners in falling order, 10 to -5 and 20 to -6, to show what becomes
    // of that order.
    color_test::Doc doc = MakeDoc(Axial("/Extend [true false] /Domain [0.25 0.75] /Background [0.1 0.2 0.3] /BBox [10 20 -5 -6]"));
    auto shading = Build(doc);
    ASSERT_TRUE(shading);
    // The cast to a reference also checks the type: another kind of shading throws std::bad_cast
    // and fails the test. It needs the null check above it.
    auto& axial = dynamic_cast<OrelAxialShading&>(*shading);
    EXPECT_EQ(axial.colorSpace->GetMode(), OrelColorSpace::kDeviceRGB);
    EXPECT_EQ(std::vector<double>({axial.x0, axial.y0, axial.x1, axial.y1}), std::vector<double>({0, 0, 100, 0}));
    EXPECT_EQ(axial.t0, 0.25);
    EXPECT_EQ(axial.t1, 0.75);
    EXPECT_TRUE(axial.extendStart);
    EXPECT_FALSE(axial.extendEnd);
    EXPECT_TRUE(axial.hasBackground);
    EXPECT_EQ(axial.background, std::vector<double>({0.1, 0.2, 0.3}));
    EXPECT_TRUE(axial.hasBBox);
    // The four numbers are kept as written; the corners are not sorted into lower and upper ones.
    EXPECT_EQ(std::vector<double>(axial.bbox, axial.bbox + 4), std::vector<double>({10, 20, -5, -6}));
    EXPECT_EQ(axial.functions.Count(), 1);
    EXPECT_TRUE(axial.name.empty());

    // The Extend array has three entries and starts with a number, and the Domain has one number.
    // Neither is an error: t runs from 0 to 1, the 2 is not taken as t0, and neither end is
    // extended.
    color_test::Doc plain = MakeDoc(Axial("/Extend [1 true true] /Domain [2]"));
    auto defaults = Build(plain);
    auto& d = dynamic_cast<OrelAxialShading&>(*defaults);
    EXPECT_EQ(d.t0, 0);
    EXPECT_EQ(d.t1, 1);
    EXPECT_FALSE(d.extendStart || d.extendEnd);
    EXPECT_FALSE(d.hasBackground || d.hasBBox);

    // Six different numbers, so that a radius read in the place of a coordinate shows. The order
    // is x0, y0, r0, x1, y1, r1.
    color_test::Doc radialDoc = MakeDoc(std::string("<< /ShadingType 3 /ColorSpace /DeviceGray /Coords [1 2 3 4 5 6] "
                                                    "/Extend [true true] /Function ") + kRed + " >>");
    auto radialShading = Build(radialDoc);
    auto& radial = dynamic_cast<OrelRadialShading&>(*radialShading);
    EXPECT_EQ(std::vector<double>({radial.x0, radial.y0, radial.r0, radial.x1, radial.y1, radial.r1}),
              std::vector<double>({1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(radial.extendStart && radial.extendEnd);

    // The string in third place stands where ymin is read and counts as 0, while the 4 behind it
    // still arrives as ymax. So a wrong entry does not discard the whole Domain, whose order is
    // xmin, xmax, ymin, ymax.
    color_test::Doc functionDoc =
        MakeDoc("<< /ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 2 (x) 4] /Matrix [2 0 0 2 5 6] /Function 11 0 R >>", {kMean});
    auto functionShading = Build(functionDoc);
    auto& f = dynamic_cast<OrelFunctionShading&>(*functionShading);
    EXPECT_EQ(std::vector<double>({f.xmin, f.xmax, f.ymin, f.ymax}), std::vector<double>({0, 2, 0, 4}));
    EXPECT_EQ(std::vector<double>(f.matrix, f.matrix + 6), std::vector<double>({2, 0, 0, 2, 5, 6}));
}

// The values each shading's functions give, one function for all components or one per
// component; `out` is sized to the colour space and must not be written past.
TEST(Shading, EvaluateFillsTheColourComponents)
{
    struct Case {
        std::string body;
        double t;
        std::vector<double> out;
    };
    std::string red = kRed, half = kHalf, fall = kFall;
    const Case cases[] = {
        {Axial(""), 1, {1, 0.5, 0.25}},
        {Axial(""), 0.5, {0.5, 0.25, 0.125}},
        {Axial("", "[" + red + half + fall + "]"), 0.25, {0.25, 0.5, 0.75}},
        // One function for a four-component space writes only what it has.
        {"<< /ShadingType 2 /ColorSpace /DeviceCMYK /Coords [0 0 1 0] /Function " + red + " >>", 1, {1, 0, 0, 0}},
        // Three-output functions side by side for a gray space: only the first component.
        {"<< /ShadingType 3 /ColorSpace /DeviceGray /Coords [0 0 0 0 0 1] /Function [" + std::string(kRgb) + kRgb + "] >>",
         1, {1}},
        // A function of two inputs under an axial shading reads its second input as 0.
        {"<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0] /Function 12 0 R >>", 0.5, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // `exch pop` drops the first input and leaves the second. The expected 0 at t = 0.5
        // therefore shows that the second input is 0 and not a copy of t, which would give 0.5.
        color_test::Doc doc = MakeDoc(c.body, {{12, "/FunctionType 4 /Domain [0 1 0 1] /Range [-9 9]", "{ exch pop }"}});
        auto shading = Build(doc);
        ASSERT_TRUE(shading);
        // Four spare places follow the colour, and the whole buffer starts at -7, a value that no
        // row expects. For a three-component space that makes seven places, of which the last four
        // must stay as they are.
        std::vector<double> out(c.out.size() + 4, -7);
        if (auto* axial = dynamic_cast<OrelAxialShading*>(shading.get()))
            axial->Evaluate(c.t, out.data());
        else
            dynamic_cast<OrelRadialShading&>(*shading).Evaluate(c.t, out.data());
        // As the buffer starts at -7, the zeros expected for the last three CMYK components must
        // really be written by Evaluate.
        for (size_t i = 0; i < c.out.size(); ++i)
            EXPECT_NEAR(out[i], c.out[i], 1e-12) << "component " << i;
        for (size_t i = c.out.size(); i < out.size(); ++i)
            EXPECT_EQ(out[i], -7) << "written past the colour at " << i;
    }

    color_test::Doc doc = MakeDoc("<< /ShadingType 1 /ColorSpace /DeviceRGB /Function 11 0 R >>", {kMean});
    auto shading = Build(doc);
    ASSERT_TRUE(shading);
    double out[3] = {};
    // The inputs differ so that using one of them twice would show: (0.5 + 0.9) / 2 = 0.7, where
    // 0.5 twice would give 0.5 and 0.9 twice 0.9.
    dynamic_cast<OrelFunctionShading&>(*shading).Evaluate(0.5, 0.9, out);
    for (double v : out)
        EXPECT_NEAR(v, 0.7, 1e-12);
}

TEST(Shading, ClonesAreIndependent)
{
    std::string red = kRed, half = kHalf, fall = kFall;
    color_test::Doc doc = MakeDoc(Axial("/Extend [false true] /Background [0 0 1] /BBox [0 0 5 5]",
                                        "[" + red + half + fall + "]"));
    auto shading = Build(doc);
    ASSERT_TRUE(shading);
    // The name is set before cloning, so the empty name found below means that Clone leaves it
    // out.
    shading->name = "Sh1";
    std::unique_ptr<OrelShading> clone(shading->Clone());
    // The original is destroyed before the clone is read, so the clone must own its functions,
    // colour space and arrays. The document stays alive to the end of the test.
    shading.reset();

    auto& axial = dynamic_cast<OrelAxialShading&>(*clone);
    EXPECT_TRUE(axial.name.empty());
    EXPECT_EQ(axial.shadingType, 2);
    EXPECT_EQ(axial.x1, 100);
    EXPECT_TRUE(axial.extendEnd && !axial.extendStart);
    EXPECT_EQ(axial.background, std::vector<double>({0, 0, 1}));
    EXPECT_TRUE(axial.hasBBox);
    EXPECT_EQ(axial.bbox[2], 5);
    double out[3];
    // At t = 1 the three functions give 1, 0.5 and 0. `out` has no starting values, so all three
    // must be written.
    axial.Evaluate(1, out);
    double rgb[3];
    axial.colorSpace->ToRGB(out, rgb);
    EXPECT_EQ(std::vector<double>(rgb, rgb + 3), std::vector<double>({1, 0.5, 0}));
}

} // namespace
