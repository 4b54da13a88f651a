// The colour-space factory and readers: which objects give which space, which give none, and
// the failure texts of the readers.
#include "engine/page/color/ColorLimits.h"
#include "engine/page/limits/PageLimits.h"
#include "engine/page/color/OrelCIEColorSpaces.h"
#include "engine/page/color/OrelColorSpace.h"
#include "engine/page/color/OrelICCBasedColorSpace.h"
#include "engine/page/color/OrelIndexedColorSpace.h"
#include "engine/page/color/OrelPatternColorSpace.h"
#include "engine/page/color/OrelSeparationColorSpaces.h"
#include "engine/page/tests/ColorTestDoc.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using color_test::MakeDoc;
using color_test::Space;

// The modes run from 0 to 10, so -1 can stand for a null result and one comparison covers both
// outcomes.
constexpr int kNull = -1;
// A function of one input. It is also used with DeviceN arrays of two and more colorants, where
// the space is built all the same.
const char* const kTint = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] /N 1 >>";

TEST(ColorSpaceFactory, NamesAndResourceEntries)
{
    struct Case {
        const char* name;
        const char* resources;  // object 10, the ColorSpace sub-dictionary; "" for an empty handle
        int mode;
    };
    // Device spaces and Pattern can be named without resources, G, RGB and CMYK being short forms,
    // and case matters. The calibrated families need a parameter dictionary, so a bare /CalRGB
    // gives no space, whether as the name or as a resource value. A resource value may itself be a
    // name, as CS0 leading to /G shows, but a string is not taken for one.
    const Case cases[] = {
        {"G", "", OrelColorSpace::kDeviceGray},
        {"RGB", "", OrelColorSpace::kDeviceRGB},
        {"CMYK", "", OrelColorSpace::kDeviceCMYK},
        {"DeviceCMYK", "", OrelColorSpace::kDeviceCMYK},
        {"Pattern", "", OrelColorSpace::kPattern},
        {"CalRGB", "", kNull},
        {"deviceRGB", "", kNull},
        // The device names are taken before the dictionary is looked at.
        {"DeviceGray", "<< /DeviceGray /DeviceRGB >>", OrelColorSpace::kDeviceGray},
        {"CS0", "<< /CS1 /DeviceRGB >>", kNull},
        {"CS0", "<< /CS0 /DeviceCMYK >>", OrelColorSpace::kDeviceCMYK},
        {"CS0", "<< /CS0 /G >>", OrelColorSpace::kDeviceGray},
        {"CS0", "<< /CS0 [/CalRGB << >>] >>", OrelColorSpace::kCalRGB},
        {"CS0", "<< /CS0 [/CalRGB] >>", kNull},
        {"CS0", "<< /CS0 /CalRGB >>", kNull},
        {"CS0", "<< /CS0 [/Lab << /WhitePoint [0.95 1 1.09] >>] >>", OrelColorSpace::kLab},
        {"CS0", "<< /CS0 [/CalGray << /Gamma 2.2 >>] >>", OrelColorSpace::kCalGray},
        {"CS0", "<< /CS0 [/Foo] >>", kNull},
        {"CS0", "<< /CS0 [1 2] >>", kNull},
        {"CS0", "<< /CS0 (DeviceRGB) >>", kNull},
        {"CS0", "<< /CS0 [/Pattern] >>", OrelColorSpace::kPattern},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in " + c.resources);
        std::unique_ptr<OrelColorSpace> space;
        if (*c.resources) {
            // The document ends with this block while the space is still used below, so GetMode
            // must not depend on the document.
            color_test::Doc doc = MakeDoc(c.resources);
            space.reset(CreateColorSpace(c.name, doc.Object(10)));
        } else {
            space.reset(CreateColorSpace(c.name, CosObjRef()));
        }
        EXPECT_EQ(space ? space->GetMode() : kNull, c.mode);
    }
}

TEST(ColorSpaceFactory, ArraysGiveTheirFamilies)
{
    struct Case {
        std::string space;
        int mode;
        int components;
    };
    std::string tint = kTint;
    // A table for hival 1 over DeviceRGB needs (1 + 1) * 3 = 6 bytes: 3 bytes are refused, while 8
    // are accepted. hival must be an integer, so 1.0 is refused. DeviceN allows at most eight
    // colorants and may carry one attributes dictionary after the tint transform, but nothing
    // beyond it. A Pattern space reports no components even when it has an underlying space.
    const Case cases[] = {
        {"[/DeviceRGB]", OrelColorSpace::kDeviceRGB, 3},
        {"[/ICCBased 11 0 R]", OrelColorSpace::kICCBased, 3},
        {"[/Indexed /DeviceRGB 1 <FF00000000FF>]", OrelColorSpace::kIndexed, 1},
        {"[/I /RGB 1 <FF00000000FF>]", OrelColorSpace::kIndexed, 1},
        {"[/Indexed /DeviceRGB 1 <FF0000>]", kNull, 0},
        {"[/Indexed /DeviceRGB 1 <FF00000000FF000000>]", OrelColorSpace::kIndexed, 1},
        {"[/Indexed /CalRGB 1 <FF00000000FF>]", kNull, 0},
        {"[/Indexed [/CalRGB << >>] 1 <FF00000000FF>]", OrelColorSpace::kIndexed, 1},
        {"[/Indexed /DeviceRGB 1.0 <FF00000000FF>]", kNull, 0},
        {"[/Indexed /DeviceRGB 1 /Foo]", kNull, 0},
        {"[/Indexed /DeviceRGB 1]", kNull, 0},
        {"[/Separation /Spot /DeviceCMYK " + tint + "]", OrelColorSpace::kSeparation, 1},
        {"[/Separation (Spot) /DeviceCMYK " + tint + "]", kNull, 0},
        {"[/Separation /Spot /Foo " + tint + "]", kNull, 0},
        {"[/Separation /Spot /DeviceCMYK]", kNull, 0},
        {"[/DeviceN [/Cyan /Magenta] /DeviceCMYK " + tint + "]", OrelColorSpace::kDeviceN, 2},
        {"[/DeviceN [/Cyan /Magenta] /DeviceCMYK " + tint + " << >>]", OrelColorSpace::kDeviceN, 2},
        {"[/DeviceN [/Cyan /Magenta] /DeviceCMYK " + tint + " << >> 1]", kNull, 0},
        {"[/DeviceN [/Cyan 1] /DeviceCMYK " + tint + "]", kNull, 0},
        {"[/DeviceN /Cyan /DeviceCMYK " + tint + "]", kNull, 0},
        {"[/DeviceN [/A /B /C /D /E /F /G /H] /DeviceCMYK " + tint + "]", OrelColorSpace::kDeviceN, 8},
        {"[/DeviceN [/A /B /C /D /E /F /G /H /I] /DeviceCMYK " + tint + "]", kNull, 0},
        {"[/Pattern /DeviceRGB]", OrelColorSpace::kPattern, 0},
        {"[/Pattern [/Indexed /DeviceGray 0 <00>]]", OrelColorSpace::kPattern, 0},
        {"[/Pattern /Foo]", kNull, 0},
        {"[/Pattern /DeviceRGB /DeviceRGB]", kNull, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.space);
        auto space = Space(MakeDoc(c.space, {{11, "/N 3", "profile"}}));
        // An ASSERT, so that the first mismatch ends the test. When null was expected and found,
        // the component check below is skipped.
        ASSERT_EQ(space ? space->GetMode() : kNull, c.mode);
        if (space) {
            EXPECT_EQ(space->GetComponentCount(), c.components);
        }
    }
}

TEST(ColorSpaceFactory, ICCBasedAlternates)
{
    struct Case {
        const char* entries;
        int mode;  // of the alternate
        int components;
    };
    // Without a usable Alternate, N picks the device space: 1 gray, 3 RGB, 4 CMYK. N 2 has no such
    // default and needs an Alternate. A given Alternate wins even if its width differs from N, and
    // the space still reports N components, so /N 4 with DeviceRGB has four. N must be an integer,
    // which rules out 3.0.
    const Case cases[] = {
        {"/N 1", OrelColorSpace::kDeviceGray, 1},
        {"/N 3", OrelColorSpace::kDeviceRGB, 3},
        {"/N 4", OrelColorSpace::kDeviceCMYK, 4},
        {"/N 2", kNull, 0},
        {"/N 2 /Alternate /DeviceRGB", OrelColorSpace::kDeviceRGB, 2},
        {"/N 4 /Alternate /DeviceRGB", OrelColorSpace::kDeviceRGB, 4},
        {"/N 3 /Alternate /CalRGB", OrelColorSpace::kDeviceRGB, 3},
        {"/N 3 /Alternate [/CalRGB << >>]", OrelColorSpace::kCalRGB, 3},
        {"/N 3 /Alternate [/Lab << >>]", OrelColorSpace::kLab, 3},
        {"/N 3.0", kNull, 0},
        {"/Alternate /DeviceRGB", kNull, 0},
        {"/N 15 /Alternate /DeviceCMYK", OrelColorSpace::kDeviceCMYK, 15},
        // No colour has no components, and none has more than any temporary can hold.
        {"/N 0 /Alternate /DeviceRGB", kNull, 0},
        {"/N -3 /Alternate /DeviceRGB", kNull, 0},
        {"/N 1000000 /Alternate /DeviceRGB", kNull, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        auto space = Space(MakeDoc("[/ICCBased 11 0 R]", {{11, c.entries, "profile"}}));
        // The cast holds because the array under test is ICCBased, so a space that was built can
        // only be of that class.
        ASSERT_EQ(space ? static_cast<const OrelICCBasedColorSpace&>(*space).Alternate().GetMode() : kNull, c.mode);
        if (space) {
            EXPECT_EQ(space->GetComponentCount(), c.components);
        }
    }
    // The profile has to be a stream; a plain dictionary is refused even with a valid N.
    EXPECT_FALSE(Space("[/ICCBased << /N 3 >>]"));
}

// A space that names itself, directly or through another object, ends instead of recursing.
TEST(ColorSpaceFactory, SelfReferenceEnds)
{
    // The text under test becomes object 10, so 10 0 R points back at the space being built. When
    // the inner space is refused the outer one has no base or alternate, and the whole build gives
    // null.
    const char* cases[] = {
        "[/Indexed 10 0 R 1 <00FF>]",
        "[/Pattern 10 0 R]",
        "[/Separation /Spot 10 0 R /Identity]",
        "[/DeviceN [/A] 10 0 R /Identity]",
    };
    for (const char* body : cases) {
        SCOPED_TRACE(body);
        EXPECT_FALSE(Space(body));
    }
    // An ICCBased space falls back to its device space when the alternate cannot be built.
    EXPECT_TRUE(Space(MakeDoc("[/ICCBased 11 0 R]", {{11, "/N 3 /Alternate 10 0 R", ""}})));

    // Two objects that name each other.
    EXPECT_FALSE(Space(MakeDoc("[/Pattern 11 0 R]", {}, {{11, "[/Indexed 10 0 R 0 <00>]"}})));

    // A chain within the depth cap builds; a longer one is refused.
    auto chain = [](int links) {
        // Wraps DeviceRGB in the given number of Pattern arrays: one link gives [/Pattern
        // /DeviceRGB], two give [/Pattern [/Pattern /DeviceRGB]].
        std::string body = "/DeviceRGB";
        for (int i = 0; i < links; ++i)
            body = "[/Pattern " + body + "]";
        return body;
    };
    // The cap is read from the limits in force, so the test follows a changed setting. A chain of
    // exactly that many links must build, and one with two more must not.
    EXPECT_TRUE(Space(chain(PageLimitsInForce().maxColorSpaceNesting)));
    EXPECT_FALSE(Space(chain(PageLimitsInForce().maxColorSpaceNesting + 2)));
}

// The reader of each family raises its own text; the factory turns all of them into null.
TEST(ColorSpaceReaders, FailureTexts)
{
    using Reader = std::function<OrelColorSpace*(CosObjRef)>;
    // These readers take a nesting depth as well, and the lambdas fix it at 0, the outermost
    // level. The CalGray, CalRGB and Lab readers take just the object and fit the Reader type
    // directly.
    Reader indexed = [](CosObjRef o) { return ReadIndexedColorSpace(o, 0); };
    Reader separation = [](CosObjRef o) { return ReadSeparationColorSpace(o, 0); };
    Reader deviceN = [](CosObjRef o) { return ReadDeviceNColorSpace(o, 0); };
    Reader pattern = [](CosObjRef o) { return ReadPatternColorSpace(o, 0); };
    Reader icc = [](CosObjRef o) { return ReadICCBasedColorSpace(o, 0); };
    struct Case {
        Reader reader;
        std::string space;
        std::string text;
    };
    std::string tint = kTint;
    // Each array fails at one particular check, and the text tells which. Object 11 has a name
    // where N should be a number, object 12 has an N of 2 without an alternate, and object 13
    // holds five bytes where hival 1 over DeviceRGB needs six. The nine DeviceN names are one
    // above the limit and are reported as a fault in the names.
    const Case cases[] = {
        {ReadCalGrayColorSpace, "[/CalGray]", "Bad CalGray color space"},
        {ReadCalRGBColorSpace, "[/CalRGB /Foo]", "Bad CalRGB color space"},
        {ReadLabColorSpace, "[/Lab [1 1 1]]", "Bad Lab color space"},
        {icc, "[/ICCBased << /N 3 >>]", "Bad ICCBased color space (stream)"},
        {icc, "[/ICCBased 11 0 R]", "Bad ICCBased color space (N)"},
        {icc, "[/ICCBased 12 0 R]", "Bad ICCBased color space - invalid N"},
        {indexed, "[/Indexed /DeviceRGB 1]", "Bad Indexed color space"},
        {indexed, "[/Indexed /Foo 1 <00>]", "Bad Indexed color space (base color space)"},
        {indexed, "[/Indexed /DeviceRGB /One <00>]", "Bad Indexed color space (hival)"},
        {indexed, "[/Indexed /DeviceRGB 1 [0 0 0]]", "Bad Indexed color space (lookup table)"},
        {indexed, "[/Indexed /DeviceRGB 1 <0000000000>]", "Bad Indexed color space (lookup table string too short)"},
        {indexed, "[/Indexed /DeviceRGB 1 13 0 R]", "Bad Indexed color space (lookup table stream too short)"},
        {separation, "[/Separation /Spot /DeviceGray]", "Bad Separation color space"},
        {separation, "[/Separation 1 /DeviceGray " + tint + "]", "Bad Separation color space (name)"},
        {separation, "[/Separation /Spot /Foo " + tint + "]", "Bad Separation color space (alternate color space)"},
        {deviceN, "[/DeviceN [/A] /DeviceGray]", "Bad DeviceN color space"},
        {deviceN, "[/DeviceN [/A (B)] /DeviceGray " + tint + "]", "Bad DeviceN color space (names)"},
        {deviceN, "[/DeviceN [/A /B /C /D /E /F /G /H /I] /DeviceCMYK " + tint + "]", "Bad DeviceN color space (names)"},
        {deviceN, "[/DeviceN [/A] [/Foo] " + tint + "]", "Bad DeviceN color space (alternate color space)"},
        {pattern, "[/Pattern /DeviceRGB /DeviceRGB]", "Bad Pattern color space"},
        {pattern, "[/Pattern /CalRGB]", "Bad Pattern color space (underlying color space)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.space);
        color_test::Doc doc = MakeDoc(c.space, {{11, "/N /Three", ""}, {12, "/N 2", ""}, {13, "", "12345"}});
        try {
            // The reader is expected to throw before delete gets a pointer. If it returns a space
            // instead, the space is freed and the next line records the failure.
            delete c.reader(doc.Object(10));
            ADD_FAILURE() << "no exception";
        } catch (const OrelColorSpace::InvalidColorSpace& e) {
            // The readers supply just the text after the prefix, which InvalidColorSpace puts in
            // front.
            EXPECT_EQ(std::string(e.What()), "Unhandled color space: " + c.text);
        }
        // The same object through the factory: the exception must not escape and the result is
        // null.
        EXPECT_FALSE(Space(doc));
    }
    EXPECT_STREQ(OrelColorSpace::InvalidColorSpace("Foo").What(), "Unhandled color space: Foo");
}

TEST(ColorSpaceFactory, FamilyNames)
{
    // The order must match the values of the mode constants, since the loop uses the mode as the
    // index.
    const char* expected[] = {"DeviceGray", "CalGray", "DeviceRGB", "CalRGB", "DeviceCMYK", "Lab",
                              "ICCBased", "Indexed", "Separation", "DeviceN", "Pattern"};
    for (int mode = 0; mode < 11; ++mode)
        EXPECT_STREQ(ColorSpaceFamilyName(mode), expected[mode]);
    // Modes just outside either end give an empty string and not a null pointer, which
    // EXPECT_STREQ would tell apart.
    EXPECT_STREQ(ColorSpaceFamilyName(11), "");
    EXPECT_STREQ(ColorSpaceFamilyName(-1), "");
}

TEST(ColorSpaceReaders, ParametersAreKept)
{
    // Range holds the limits of a and then those of b, so element 3 is the upper limit of b, 60.
    auto lab = Space("[/Lab << /WhitePoint [0.9505 1 1.089] /BlackPoint [0.1 0.2 0.3] /Range [-128 127 -50 60] >>]");
    ASSERT_TRUE(lab);
    // The casts in this test rely on the family named in the array, and the ASSERT before each one
    // rules out a null space.
    const auto& labSpace = static_cast<const OrelLabColorSpace&>(*lab);
    EXPECT_DOUBLE_EQ(labSpace.whitePoint[0], 0.9505);
    EXPECT_DOUBLE_EQ(labSpace.blackPoint[2], 0.3);
    EXPECT_DOUBLE_EQ(labSpace.range[3], 60);

    // Entries of the wrong shape leave the defaults.
    auto cal = Space("[/CalRGB << /Gamma [2.2 2.2] /Matrix [1 2 3 4 5 6 7 8 9] /WhitePoint [0.9 (x) 1.1] >>]");
    ASSERT_TRUE(cal);
    const auto& calSpace = static_cast<const OrelCalRGBColorSpace&>(*cal);
    // A Gamma of two numbers is not the three that CalRGB needs, so it is dropped as a whole and
    // the first value is 1, not 2.2. The Matrix has its nine numbers and is kept, whatever is
    // wrong with the other entries.
    EXPECT_DOUBLE_EQ(calSpace.gamma[0], 1);
    EXPECT_DOUBLE_EQ(calSpace.matrix[8], 9);
    EXPECT_DOUBLE_EQ(calSpace.whitePoint[1], 0);

    auto deviceN = Space(std::string("[/DeviceN [/Cyan /Spot] /DeviceCMYK ") + kTint + "]");
    ASSERT_TRUE(deviceN);
    const auto& n = static_cast<const OrelDeviceNColorSpace&>(*deviceN);
    // Colorants keep the order of the names array, which is also the order of the input
    // components.
    EXPECT_EQ(n.Colorant(0), "Cyan");
    EXPECT_EQ(n.Colorant(1), "Spot");
    EXPECT_TRUE(n.TintTransform());

    // A tint transform that cannot be built is dropped, the space is kept.
    auto separation = Space("[/Separation /All /DeviceGray << /FunctionType 7 >>]");
    // The space must survive without its function. The colorant name is kept, and TintTransform()
    // is empty, so users of the space have to check it before a call.
    ASSERT_TRUE(separation);
    EXPECT_EQ(static_cast<const OrelSeparationColorSpace&>(*separation).Colorant(), "All");
    EXPECT_FALSE(static_cast<const OrelSeparationColorSpace&>(*separation).TintTransform());
}

} // namespace
