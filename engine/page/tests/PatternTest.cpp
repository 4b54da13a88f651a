// Pattern objects: tiling streams and shading dictionaries, the failure texts, the values read,
// and clones.
#include "engine/page/pattern/OrelPattern.h"
#include "engine/page/pattern/OrelShading.h"
#include "engine/page/tests/ColorTestDoc.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// An axial shading that runs from black at 0 to white at 1, so evaluating it at 1 has a known
// result.
const char* const kShading =
    "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] "
    "/Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 1 >> >>";
// Written without the outer brackets so that it can serve as the entries of a stream or be wrapped
// into a plain dictionary. Each entry is later cut out by its exact text, so a change of spelling
// here has to be repeated in the cases.
const char* const kTiling = "/PatternType 1 /PaintType 1 /TilingType 2 /BBox [0 0 10 20] /XStep 10 /YStep 20 /Resources << >>";

// Works on its own copy and cuts the first occurrence. The part must be present, since erasing at
// a position that was not found throws std::out_of_range.
std::string Remove(std::string text, const std::string& part)
{
    return text.erase(text.find(part), part.size());
}

// Makes object 10 a stream with the given entries, the number the tests then look up. The content
// is fixed so that it can be recognised again in a clone.
color_test::Doc StreamDoc(const std::string& entries)
{
    return function_test::FunctionDoc(function_test::Document().Stream(10, entries, "0 0 10 20 re f"));
}

// Turns the three possible ends, a pattern, a null result or a failure, into one string that the
// table can compare. The unique_ptr frees the pattern on return, and an exception of another type
// would fail the test.
std::string Outcome(const color_test::Doc& doc)
{
    try {
        std::unique_ptr<OrelPattern> pattern(CreatePattern(doc.Object(10)));
        return pattern ? "type " + std::to_string(pattern->patternType) : "<null>";
    } catch (const OrelPattern::InvalidPattern& e) {
        return e.What();
    } catch (const OrelShading::InvalidShading& e) {
        return e.What();
    }
}

TEST(Pattern, WhatEachObjectGives)
{
    struct Case {
        std::string entries;  // of a stream when `stream`, else the body of a dictionary
        bool stream;
        std::string outcome;
    };
    const std::string tiling = kTiling;
    const std::string shading = kShading;
    const std::string bad = "Unhandled color space: ";
    // A tiling pattern needs a stream, while a shading pattern may be either. The type has to be
    // an integer, so 1.0 and 2.0 give null. A missing or null shading also gives null, but a
    // missing tiling entry throws with the name of that entry. PaintType 7 still passes: its
    // presence is checked here, not its range.
    const Case cases[] = {
        {tiling, true, "type 1"},
        {"<<" + tiling + ">>", false, "<null>"},
        {"<< /PatternType 2 /Shading " + shading + " >>", false, "type 2"},
        {"/PatternType 2 /Shading " + shading, true, "type 2"},
        {"<< /PatternType 2 >>", false, "<null>"},
        {"<< /PatternType 2 /Shading 11 0 R >>", false, "<null>"},
        {"<< /PatternType 2.0 /Shading " + shading + " >>", false, "<null>"},
        {"<< /PatternType 3 >>", false, "<null>"},
        {"/PatternType 3", true, "<null>"},
        {"/PatternType 1.0", true, "<null>"},
        {"[/PatternType 2]", false, "<null>"},
        {Remove(tiling, "/PaintType 1"), true, bad + "Invalid or missing PaintType in pattern"},
        {Remove(tiling, "/TilingType 2"), true, bad + "Invalid or missing TilingType in pattern"},
        {Remove(tiling, "/BBox [0 0 10 20]"), true, bad + "Invalid or missing BBox in pattern"},
        {Remove(tiling, "/BBox [0 0 10 20]") + " /BBox [0 0 10]", true, bad + "Invalid or missing BBox in pattern"},
        {Remove(tiling, "/XStep 10"), true, bad + "Invalid or missing XStep in pattern"},
        {Remove(tiling, "/YStep 20") + " /YStep /Twenty", true, bad + "Invalid or missing YStep in pattern"},
        {Remove(tiling, "/Resources << >>"), true, bad + "Invalid or missing Resources in pattern"},
        {Remove(tiling, "/PaintType 1") + " /PaintType 7", true, "type 1"},
        // The shading's own failure travels through the pattern.
        {"<< /PatternType 2 /Shading << /ColorSpace /DeviceRGB >> >>", false,
         "Error in OrelShading:Invalid ShadingType in shading dictionary"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        // Object 11 exists but is null, so the case that refers to it tests a reference leading to
        // nothing.
        color_test::Doc doc = c.stream ? StreamDoc(c.entries) : color_test::MakeDoc(c.entries, {}, {{11, "null"}});
        EXPECT_EQ(Outcome(doc), c.outcome);
    }
}

TEST(Pattern, TilingValues)
{
    // The matrix holds a string in fifth place, which is expected to read as 0 while the 7 after
    // it is still taken. The second BBox repeats a key that the common entries already hold.
    color_test::Doc doc = StreamDoc(std::string(kTiling) + " /Matrix [2 0 0 2 (x) 7] /BBox [1 (y) 3 4]");
    std::unique_ptr<OrelPattern> pattern(CreatePattern(doc.Object(10)));
    ASSERT_TRUE(pattern);
    auto& tiling = dynamic_cast<OrelTilingPattern&>(*pattern);
    EXPECT_EQ(tiling.paintType, 1);
    EXPECT_EQ(tiling.tilingType, 2);
    EXPECT_EQ(tiling.xStep, 10);
    EXPECT_EQ(tiling.yStep, 20);
    EXPECT_EQ(CosGetType(tiling.resources), kCosTypeDict);
    EXPECT_EQ(CosGetType(tiling.content), kCosTypeStream);
    EXPECT_EQ(std::vector<double>(tiling.matrix, tiling.matrix + 6), std::vector<double>({2, 0, 0, 2, 0, 7}));

    // The clone keeps its own handles and the name.
    tiling.name = "P0";
    std::unique_ptr<OrelPattern> clone(pattern->Clone());
    // The original goes first, so the checks below would fail if the clone still leaned on it.
    pattern.reset();
    auto& copy = dynamic_cast<OrelTilingPattern&>(*clone);
    EXPECT_EQ(copy.name, "P0");
    EXPECT_EQ(copy.patternType, 1);
    // The first BBox wins over the repeated one, so the box is 0 0 10 20 and not the values from
    // the appended entry.
    EXPECT_EQ(std::vector<double>(copy.bbox, copy.bbox + 4), std::vector<double>({0, 0, 10, 20}));
    int length = 0;
    // The length comes back separately, so the string is built from pointer and length and does
    // not count on a closing zero.
    const char* data = CosGetStreamData(copy.content, &length);
    EXPECT_EQ(std::string(data, static_cast<size_t>(length)), "0 0 10 20 re f");
}

TEST(Pattern, ShadingPatternValuesAndClone)
{
    color_test::Doc doc = color_test::MakeDoc(std::string("<< /PatternType 2 /Matrix [1 0 0 -1 0 792] /Shading ") +
                                              kShading + " >>");
    std::unique_ptr<OrelPattern> pattern(CreatePattern(doc.Object(10)));
    ASSERT_TRUE(pattern);
    auto& shadingPattern = dynamic_cast<OrelShadingPattern&>(*pattern);
    EXPECT_EQ(std::vector<double>(shadingPattern.matrix, shadingPattern.matrix + 6),
              std::vector<double>({1, 0, 0, -1, 0, 792}));
    ASSERT_TRUE(shadingPattern.shading);
    EXPECT_EQ(shadingPattern.shading->shadingType, 2);

    pattern->name = "P1";
    std::unique_ptr<OrelPattern> clone(pattern->Clone());
    pattern.reset();
    auto& copy = dynamic_cast<OrelShadingPattern&>(*clone);
    // Unlike the tiling clone, this one comes back without the name, although its type, matrix and
    // shading are carried over.
    EXPECT_TRUE(copy.name.empty());
    EXPECT_EQ(copy.patternType, 2);
    EXPECT_EQ(copy.matrix[5], 792);
    double out[3];
    // Evaluating at the far end gives white, which shows that the clone's shading and its function
    // still work once the original pattern is gone.
    dynamic_cast<OrelAxialShading&>(*copy.shading).Evaluate(1, out);
    EXPECT_EQ(std::vector<double>(out, out + 3), std::vector<double>({1, 1, 1}));

    color_test::Doc stream = StreamDoc("/PatternType 2");
    // Called directly, the function reports a stream without a Shading entry by a null result, not
    // by an exception.
    EXPECT_FALSE(CreateShadingPattern(stream.Object(10)));
}

} // namespace
