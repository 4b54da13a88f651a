// Conversions of every colour-space family to RGB, gray and CMYK, with the expected values
// worked out by hand from the conversion rules.
#include "engine/page/color/OrelColorSpace.h"
#include "engine/page/color/OrelIndexedColorSpace.h"
#include "engine/page/tests/ColorTestDoc.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace {

using color_test::MakeDoc;
using color_test::Space;

// Inputs are padded with a value no conversion may use: a space reads only its own components.
std::vector<double> Padded(std::vector<double> in)
{
    // The longest colour in these tables has four components, so 40 slots leave plenty of 1e6
    // behind it, and a stray read shows up as a wildly wrong result. A Pattern case with no
    // components still gets a valid pointer from data().
    in.resize(40, 1e6);
    return in;
}

// The vector is taken by value, so the padding stays in this copy and the caller's table entry
// keeps its real width.
std::vector<double> RGB(const OrelColorSpace& space, std::vector<double> in)
{
    in = Padded(in);
    // Starting at -1, which no expected colour contains, makes a component that ToRGB leaves
    // unwritten fail the comparison.
    std::vector<double> out(3, -1);
    space.ToRGB(in.data(), out.data());
    return out;
}

// Compares component by component. The size check must come first and must be an ASSERT, since the
// loop indexes both vectors by the length of actual. A failed ASSERT returns from this helper, and
// its caller carries on.
void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance = 1e-9)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

struct Case {
    std::string space;  // object 10; objects 11 (an N 3 profile) and 12 (a lookup stream) exist
    std::vector<double> in;
    std::vector<double> rgb;
};

// With N 1 the function is linear between C0 and C1, so a tint t becomes (0, 0, 0, t), pure black
// ink. A tint of 0.25 thus gives K 0.25 and an RGB of 0.75 in each channel.
const char* const kCmykTint = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] /N 1 >>";
// PDF defines no function type 7, so no transform can be built from this dictionary. The cases
// that use it check what a space does without one.
const char* const kBadTint = "<< /FunctionType 7 /Domain [0 1] >>";

// Builds a fresh document for each case, with the space under test as object 10 and the same set
// of helper objects around it, then compares the RGB result. Cases may refer to objects 11 to 14,
// whether or not the others use them.
void RunToRGB(const std::vector<Case>& cases, double tolerance = 1e-9)
{
    std::string lookup;
    // Byte i holds 255 - i, so index 51 gives 204, which is 204/255 = 0.8 in DeviceGray. A
    // descending table also tells a lookup apart from a conversion that passes the index through.
    for (int i = 0; i < 256; ++i)
        lookup += static_cast<char>(255 - i);
    for (const Case& c : cases) {
        std::string input;
        for (double v : c.in)
            input += " " + std::to_string(v);
        SCOPED_TRACE(c.space + " <-" + input);
        // Object 13 declares one component but has an alternate of three. Object 14 is a
        // PostScript calculator that leaves its two inputs on the stack and pushes two zeros,
        // giving four outputs.
        auto space = Space(MakeDoc(c.space, {{11, "/N 3", "profile"}, {12, "", lookup}, {13, "/N 1 /Alternate /DeviceRGB", ""},
                                            {14, "/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1]", "{ 0 0 }"}}));
        // A space that was not built ends the whole run here, since the next line dereferences it.
        // The cases after it are then not tried.
        ASSERT_TRUE(space);
        ExpectNear(RGB(*space, c.in), c.rgb, tolerance);
    }
}

TEST(ColorConvert, DeviceAndCalibratedToRGB)
{
    // Values outside 0..1 are clamped, so -1 gives 0 and 7 gives 1. The CalGray case pins that
    // Gamma has no effect on the result: 0.5 stays 0.5 with a gamma of 2.2. A Pattern space has no
    // colour of its own and gives a fixed 0.8 gray, with or without an underlying space.
    RunToRGB({
        {"/DeviceGray", {0.25}, {0.25, 0.25, 0.25}},
        {"/DeviceGray", {-1}, {0, 0, 0}},
        {"/DeviceGray", {7}, {1, 1, 1}},
        {"[/CalGray << /Gamma 2.2 >>]", {0.5}, {0.5, 0.5, 0.5}},
        {"/DeviceRGB", {0.2, 0.4, 0.6}, {0.2, 0.4, 0.6}},
        {"[/CalRGB << >>]", {0.2, 2, -1}, {0.2, 1, 0}},
        {"[/Pattern]", {}, {0.8, 0.8, 0.8}},
        {"[/Pattern /DeviceRGB]", {0, 0, 0}, {0.8, 0.8, 0.8}},
    });
}

TEST(ColorConvert, DeviceCMYKThroughTheInkTable)
{
    // The tolerance is 1e-4 because the expected values are rounded to four digits. Half cyan lies
    // midway between white and cyan: green is (1 + 0.6196) / 2 = 0.8098. With inks (0.5, 0, 0,
    // 0.5) the sums are (1, 0.5, 0.5), so the four mixtures containing full cyan weigh 0.25 each.
    // In the last case no ink is positive, and the channels are 1 minus ink plus black: 1 - (-0.5
    // + 0.25) = 1.25, clamped to 1, then 0.75 twice.
    RunToRGB({
        {"/DeviceCMYK", {0, 0, 0, 0}, {1, 1, 1}},
        {"/DeviceCMYK", {0, 0, 0, 1}, {0, 0, 0}},
        {"/DeviceCMYK", {0, 0, 0, 0.5}, {0.5, 0.5, 0.5}},
        {"/DeviceCMYK", {1, 0, 0, 0}, {0, 0.6196, 0.7804}},
        {"/DeviceCMYK", {0, 1, 0, 0}, {0.9137, 0, 0.5412}},
        {"/DeviceCMYK", {0, 0, 1, 0}, {0.9961, 1, 0}},
        {"/DeviceCMYK", {1, 1, 0, 0}, {0, 0, 0.4863}},
        {"/DeviceCMYK", {0, 1, 1, 0}, {0.9882, 0, 0.0667}},
        {"/DeviceCMYK", {1, 0, 1, 0}, {0, 0.5176, 0.2118}},
        {"/DeviceCMYK", {1, 1, 1, 0}, {0, 0, 0}},
        {"/DeviceCMYK", {0.5, 0, 0, 0}, {0.5, 0.8098, 0.8902}},
        // Black is added to every ink before the blend.
        {"/DeviceCMYK", {0.5, 0, 0, 0.5}, {0, 0.25 * (0.6196 + 0.5176), 0.25 * (0.7804 + 0.2118 + 0.4863)}},
        // Inks out of range are clamped; no ink at all takes the plain branch.
        {"/DeviceCMYK", {2, -0.5, 0, 0}, {0, 0.6196, 0.7804}},
        {"/DeviceCMYK", {-0.5, 0, 0, 0.25}, {1, 0.75, 0.75}},
    }, 1e-4);
}

TEST(ColorConvert, LabWithTheDefaultWhitePoint)
{
    // L is held to 0..100, so 150 gives the same white as 100 and -20 the same black as 0. White
    // must come out as exactly (1, 1, 1) for both white points.
    RunToRGB({
        {"[/Lab << >>]", {100, 0, 0}, {1, 1, 1}},
        {"[/Lab << >>]", {0, 0, 0}, {0, 0, 0}},
        {"[/Lab << >>]", {150, 0, 0}, {1, 1, 1}},
        {"[/Lab << >>]", {-20, 0, 0}, {0, 0, 0}},
        {"[/Lab << /WhitePoint [0.9505 1 1.089] >>]", {100, 0, 0}, {1, 1, 1}},
    }, 1e-9);
    // A mid gray: fy = 66/116, Y = fy^3, and every channel is sqrt(Y) since X = Y = Z.
    double fy = 66.0 / 116.0;
    // The 66 is L + 16 for L = 50. Worked through, fy is about 0.569, Y about 0.184 and the
    // channel value about 0.429.
    RunToRGB({{"[/Lab << >>]", {50, 0, 0}, std::vector<double>(3, std::sqrt(fy * fy * fy))}}, 1e-9);
}

TEST(ColorConvert, ICCBasedThroughItsAlternate)
{
    // Object 11 names no alternate, so its N of 3 selects DeviceRGB and the components come back
    // unchanged.
    RunToRGB({
        {"[/ICCBased 11 0 R]", {0.1, 0.2, 0.3}, {0.1, 0.2, 0.3}},
        // One component declared, an alternate that reads three: the others are zero, never
        // read from past the caller's colour.
        {"[/ICCBased 13 0 R]", {0.5}, {0.5, 0, 0}},
    });
    // The opposite mismatch: four components are declared and the alternate reads three, so the
    // fourth value, 0.9, must have no influence.
    auto space = Space(MakeDoc("[/ICCBased 11 0 R]", {{11, "/N 4 /Alternate /DeviceRGB", ""}}));
    ASSERT_TRUE(space);
    ExpectNear(RGB(*space, {0.1, 0.2, 0.3, 0.9}), {0.1, 0.2, 0.3});
}

TEST(ColorConvert, IndexedLooksUpItsTable)
{
    // An index is rounded to the nearest entry, so 0.6 reads entry 1 and 0.4 entry 0, then clamped
    // to 0..hival. The 1e300 case needs the clamp before any conversion to int, which would be
    // undefined for such a value. The wide tolerance is for the Lab case: byte 7F maps to -100 +
    // 200 * 127 / 255, about -0.39 instead of 0, so the result is only close to white.
    RunToRGB({
        {"[/Indexed /DeviceRGB 1 <FF0000 0000FF>]", {0}, {1, 0, 0}},
        {"[/Indexed /DeviceRGB 1 <FF0000 0000FF>]", {1}, {0, 0, 1}},
        {"[/Indexed /DeviceRGB 1 <FF0000 0000FF>]", {0.6}, {0, 0, 1}},
        {"[/Indexed /DeviceRGB 1 <FF0000 0000FF>]", {0.4}, {1, 0, 0}},
        // Outside the table: the nearest entry.
        {"[/Indexed /DeviceRGB 1 <FF0000 0000FF>]", {5}, {0, 0, 1}},
        {"[/Indexed /DeviceRGB 1 <FF0000 0000FF>]", {-3}, {1, 0, 0}},
        {"[/Indexed /DeviceRGB 1 <FF0000 0000FF>]", {1e300}, {0, 0, 1}},
        {"[/Indexed /DeviceRGB 1 <FF0000 0000FF 00FF00>]", {2}, {0, 0, 1}},
        // A table given as a stream works like one given as a string (entry i is 255 - i).
        {"[/Indexed /DeviceGray 255 12 0 R]", {0}, {1, 1, 1}},
        {"[/Indexed /DeviceGray 255 12 0 R]", {255}, {0, 0, 0}},
        {"[/Indexed /DeviceGray 255 12 0 R]", {51}, {0.8, 0.8, 0.8}},
        // hival above 255 is taken as 255; 256 entries suffice.
        {"[/Indexed /DeviceGray 4000 12 0 R]", {4000}, {0, 0, 0}},
        {"[/Indexed /DeviceCMYK 0 <00000000>]", {0}, {1, 1, 1}},
        {"[/Indexed [/CalRGB << >>] 1 <000000 FFFFFF>]", {1}, {1, 1, 1}},
        // Entries are scaled to the base's ranges: L 0..100, then a and b over Range.
        {"[/Indexed [/Lab << /Range [-100 100 -100 100] >>] 0 <FF 7F 7F>]", {0}, {1, 1, 1}},
        // An empty table: no entry to read, the base's lowest values.
        {"[/Indexed /DeviceRGB -1 <>]", {0}, {0, 0, 0}},
    }, 0.02);
}

TEST(ColorConvert, SeparationAndDeviceNThroughTheTintTransform)
{
    // The copies are std::string because two C strings cannot be joined with +.
    std::string cmyk = kCmykTint;
    std::string bad = kBadTint;
    // With a working transform the tint goes through the function into the alternate space. Tint
    // 0.25 becomes K 0.25 and then 0.75 gray. With Identity the tints are used directly as the
    // alternate's components. Object 14 turns (0, 1) into (0, 1, 0, 0), which is plain magenta.
    RunToRGB({
        {"[/Separation /Spot /DeviceCMYK " + cmyk + "]", {1}, {0, 0, 0}},
        {"[/Separation /Spot /DeviceCMYK " + cmyk + "]", {0}, {1, 1, 1}},
        {"[/Separation /Spot /DeviceCMYK " + cmyk + "]", {0.25}, {0.75, 0.75, 0.75}},
        {"[/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [1 0 0] /N 1 >>]",
         {1}, {1, 0, 0}},
        // Without its tint transform the tint is the alternate's first component, zeros after.
        {"[/Separation /Spot /DeviceGray " + bad + "]", {0.3}, {0.3, 0.3, 0.3}},
        {"[/Separation /Spot /DeviceRGB " + bad + "]", {0.3}, {0.3, 0, 0}},
        {"[/Separation /Spot /DeviceCMYK " + bad + "]", {1}, {0, 0.6196, 0.7804}},
        {"[/DeviceN [/Cyan /Magenta /Yellow /Black] /DeviceCMYK /Identity]", {0, 0, 0, 1}, {0, 0, 0}},
        {"[/DeviceN [/Cyan /Magenta /Yellow /Black] /DeviceCMYK /Identity]", {1, 0, 0, 0}, {0, 0.6196, 0.7804}},
        {"[/DeviceN [/Red /Blue] /DeviceRGB " + bad + "]", {0.5, 0.25}, {0.5, 0.25, 0}},
        // A two-input PostScript transform: (c, m) -> (c, m, 0, 0).
        {"[/DeviceN [/Cyan /Magenta] /DeviceCMYK 14 0 R]", {0, 1}, {0.9137, 0, 0.5412}},
    }, 1e-4);
}

TEST(ColorConvert, ToGrayAndToCMYK)
{
    struct GrayCase {
        std::string space;
        std::vector<double> in;
        double gray;
    };
    // The RGB cases show the luma weights: pure red gives 0.299, and the pure green table entry
    // gives 0.587. Pattern gives 0 here, although its RGB is 0.8, so gray is not derived from that
    // placeholder colour.
    const GrayCase grays[] = {
        {"/DeviceGray", {0.4}, 0.4},
        {"/DeviceRGB", {1, 0, 0}, 0.299},
        {"/DeviceRGB", {1, 1, 1}, 1},
        {"/DeviceCMYK", {0, 0, 0, 0.25}, 0.75},
        {"/DeviceCMYK", {1, 1, 1, 1}, 0},
        {"[/Lab << >>]", {100, 0, 0}, 1},
        {"[/Pattern]", {}, 0},
        {"[/Indexed /DeviceRGB 0 <00FF00>]", {0}, 0.587},
        {"[/Separation /Spot /DeviceCMYK " + std::string(kCmykTint) + "]", {0.5}, 0.5},
    };
    for (const GrayCase& c : grays) {
        SCOPED_TRACE(c.space);
        // None of these spaces refers to another object, so the overload that takes just the space
        // text is enough.
        auto space = Space(c.space);
        ASSERT_TRUE(space);
        std::vector<double> in = Padded(c.in);
        double gray = -1;
        space->ToGray(in.data(), &gray);
        EXPECT_NEAR(gray, c.gray, 1e-9);
    }

    struct CmykCase {
        std::string space;
        std::vector<double> in;
        std::vector<double> cmyk;
    };
    // For RGB the black part is the smallest of the three complements and is taken out of the
    // others. (0.2, 0.2, 0.2) has complements of 0.8, giving K 0.8 and no other ink, while (0.5,
    // 0.75, 1) has 0.5, 0.25 and 0, so K is 0. DeviceCMYK input is clamped and otherwise kept.
    // Pattern gives full black, in line with its gray of 0.
    const CmykCase cmyks[] = {
        {"/DeviceRGB", {1, 0, 0}, {0, 1, 1, 0}},
        {"/DeviceRGB", {0.2, 0.2, 0.2}, {0, 0, 0, 0.8}},
        {"/DeviceRGB", {0.5, 0.75, 1}, {0.5, 0.25, 0, 0}},
        {"/DeviceGray", {0.25}, {0, 0, 0, 0.75}},
        {"/DeviceCMYK", {1.5, 0.2, -1, 0.4}, {1, 0.2, 0, 0.4}},
        {"[/Lab << >>]", {0, 0, 0}, {0, 0, 0, 1}},
        {"[/Pattern /DeviceRGB]", {}, {0, 0, 0, 1}},
        {"[/Separation /Spot /DeviceCMYK " + std::string(kCmykTint) + "]", {0.5}, {0, 0, 0, 0.5}},
    };
    for (const CmykCase& c : cmyks) {
        SCOPED_TRACE(c.space);
        auto space = Space(c.space);
        ASSERT_TRUE(space);
        std::vector<double> in = Padded(c.in);
        std::vector<double> out(4, -1);
        space->ToCMYK(in.data(), out.data());
        ExpectNear(out, c.cmyk);
    }
}

TEST(ColorConvert, PackingIntoTheDocumentModel)
{
    struct Case {
        std::vector<double> rgb;
        uint32_t packed;
    };
    // Red sits in the low byte and blue in the third. Channels are scaled by 255 and rounded: 0.5
    // becomes 127.5 and then 0x80, 0.002 becomes 0.51 and then 1, 0.998 becomes 254.49 and then
    // 0xFE. Values out of range are clamped, and NaN packs as 0.
    const Case cases[] = {
        {{1, 0.5, 0}, 0x0080FFu},
        {{0, 0, 0}, 0x000000u},
        {{1, 1, 1}, 0xFFFFFFu},
        {{0.001, 0.002, 0.998}, 0xFE0100u},
        {{-1, 2, std::nan("")}, 0x00FF00u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PackRGB(c.rgb.data()), c.packed);

    // DeviceCMYK cyan and yellow as the document model stores them.
    auto cmyk = Space("/DeviceCMYK");
    std::vector<double> cyan = RGB(*cmyk, {1, 0, 0, 0});
    // The blue value 0.7804 is 199/255 and the green value 0.6196 is 158/255, so packing gives
    // back whole bytes.
    EXPECT_EQ(PackRGB(cyan.data()), 0u + 158u * 256u + 199u * 65536u);
    std::vector<double> yellow = RGB(*cmyk, {0, 0, 1, 0});
    EXPECT_EQ(PackRGB(yellow.data()), 254u + 255u * 256u);
}

TEST(ColorConvert, DefaultRanges)
{
    struct Case {
        std::string space;
        int maxIndex;
        std::vector<double> minimum;
        std::vector<double> extent;
    };
    // The extent is maximum minus minimum, so a Lab range of -128..127 has an extent of 255. For
    // Indexed the extent is the maxIndex passed in, here 15, and not hival. The ICCBased case has
    // five components: the first four take their pairs from Range, while the fifth gets 0..1 in
    // spite of the pair -9 9.
    const Case cases[] = {
        {"/DeviceCMYK", 0, {0, 0, 0, 0}, {1, 1, 1, 1}},
        {"[/Lab << /Range [-128 127 -128 127] >>]", 0, {0, -128, -128}, {100, 255, 255}},
        {"[/Lab << >>]", 0, {0, -100, -100}, {100, 200, 200}},
        {"[/Indexed /DeviceRGB 1 <FF0000 0000FF>]", 15, {0}, {15}},
        {"[/ICCBased 11 0 R]", 0, {0, -1, 0, 0.5, 0}, {1, 2, 100, 0.5, 1}},
        {"[/DeviceN [/A /B] /DeviceCMYK /Identity]", 0, {0, 0}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.space);
        auto space = Space(MakeDoc(c.space, {{11, "/N 5 /Alternate /DeviceCMYK /Range [0 1 -1 1 0 100 0.5 1 -9 9]", ""}}));
        ASSERT_TRUE(space);
        // The output arrays are exactly as wide as the space, and -7 marks slots that were not
        // written.
        std::vector<double> minimum(c.minimum.size(), -7), extent(c.extent.size(), -7);
        space->GetDefaultRanges(minimum.data(), extent.data(), c.maxIndex);
        ExpectNear(minimum, c.minimum);
        ExpectNear(extent, c.extent);
    }
}

// A clone converts like its original after the original is gone: nothing is shared.
TEST(ColorConvert, ClonesAreIndependent)
{
    std::string tint = kCmykTint;
    const char* profile = "/N 4 /Alternate [/Indexed /DeviceRGB 1 <FF0000 0000FF>]";
    // The nested cases check that inner spaces are cloned too. In Indexed over Indexed, index 0
    // reads byte FF, the top of the base's index range, which selects blue. In the DeviceN case
    // tint 0.5 becomes (0, 0, 0, 0.5), whose first component is index 0 of the profile's
    // alternate, red.
    const Case cases[] = {
        {"/DeviceCMYK", {0, 1, 0, 0}, {0.9137, 0, 0.5412}},
        {"[/CalGray << >>]", {0.5}, {0.5, 0.5, 0.5}},
        {"[/Lab << >>]", {100, 0, 0}, {1, 1, 1}},
        {"[/ICCBased 11 0 R]", {1, 0, 0, 0}, {0, 0, 1}},
        {"[/Indexed [/Indexed /DeviceRGB 1 <FF0000 0000FF>] 1 <FF 00>]", {0}, {0, 0, 1}},
        {"[/Separation /Spot /DeviceCMYK " + tint + "]", {1}, {0, 0, 0}},
        {"[/DeviceN [/A] [/ICCBased 11 0 R] " + tint + "]", {0.5}, {1, 0, 0}},
        {"[/Pattern [/Separation /Spot /DeviceCMYK " + tint + "]]", {}, {0.8, 0.8, 0.8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.space);
        auto space = Space(MakeDoc(c.space, {{11, profile, ""}}));
        ASSERT_TRUE(space);
        std::unique_ptr<OrelColorSpace> clone(space->Clone());
        // Mode and count are read now because the original is destroyed before the clone is
        // checked.
        int mode = space->GetMode();
        int count = space->GetComponentCount();
        // Must come before the conversion below: a base space, table or function still owned by
        // the original would be gone by then.
        space.reset();
        EXPECT_EQ(clone->GetMode(), mode);
        EXPECT_EQ(clone->GetComponentCount(), count);
        ExpectNear(RGB(*clone, c.in), c.rgb, 1e-4);
    }
}

TEST(ColorConvert, IndexedSpaceBuiltDirectly)
{
    // release() gives up the pointer, so the test relies on the indexed space to delete its base.
    OrelIndexedColorSpace space(Space("/DeviceRGB").release(), 1);
    // Two entries (hival 1) of three components each make 6 bytes. SetLookupTable wants exactly
    // that length, so both 3 and 7 bytes are refused.
    EXPECT_EQ(space.TableSize(), 6);
    EXPECT_FALSE(space.SetLookupTable("\xFF\x00\x00", 3));
    EXPECT_FALSE(space.SetLookupTable("\xFF\x00\x00\x00\x00\xFF\x00", 7));
    ExpectNear(RGB(space, {1}), {0, 0, 0});  // the table stays as it was
    // The temporary string lives until the end of this call, so the conversion on the next line
    // works only if the space copied the bytes.
    EXPECT_TRUE(space.SetLookupTable(std::string("\xFF\x00\x00\x00\x00\xFF", 6).data(), 6));
    ExpectNear(RGB(space, {1}), {0, 0, 1});
    double rgb[3];
    double in[1] = {0};
    // LookUp writes the components of the base space, three for DeviceRGB, so the array must be as
    // wide as the base.
    space.LookUp(in, rgb);
    ExpectNear({rgb[0], rgb[1], rgb[2]}, {1, 0, 0});

    // The cap applies in the constructor as well, so the table is (255 + 1) * 1 bytes and not
    // 1001.
    OrelIndexedColorSpace capped(Space("/DeviceGray").release(), 1000);
    EXPECT_EQ(capped.Hival(), 255);
    EXPECT_EQ(capped.TableSize(), 256);
}

} // namespace
