// Colour spaces: parsing, conversion to COLORREF, image pixels and the document's entries.
#include "htmlengine/reader/graphics/ColorSpace.h"
#include "htmlengine/reader/graphics/tests/GraphicsFixture.h"
#include "htmlengine/reader/objects/PdfErrors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

using namespace glean;
using glean::testing::GraphicsDocument;
using glean::testing::ParseText;
using testsupport::PdfBuilder;

namespace {

// COLORREF keeps red in its lowest byte, so 0x0080FF unpacks to (255, 128, 0).
std::tuple<int, int, int> Rgb(COLORREF c) { return {c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF}; }

// Builds a bare 128-byte ICC header with two fields set: the colour space signature at offset 16
// and the "acsp" mark at 36. The signature must have four characters, hence the trailing space in
// "RGB "; three would shorten the header to 127 bytes.
std::string Profile(const char* signature)
{
    std::string bytes(128, '\0');
    bytes.replace(16, 4, signature);
    bytes.replace(36, 4, "acsp");
    return bytes;
}

// A document whose object 20 is the colour space `text` (with the objects `builder` adds).
struct ParsedSpace {
    // The order of these members matters: the cache is built on the document's context, so the
    // document has to be constructed before it and destroyed after it.
    GraphicsDocument doc;
    CColorSpaceCache cache;
    std::unique_ptr<CColorSpace> space;

    // Parsing happens inside the constructor, so a refused space throws out of it. Tests that
    // expect a refusal therefore put the whole declaration in a try block.
    ParsedSpace(PdfBuilder builder, const std::string& text)
        : doc(std::move(builder.Object(20, text))), cache(doc.Context())
    {
        space = cache.Parse(doc.Resolve(20).get());
    }
};

} // namespace

TEST(ColorSpace, ToColorRefByFamily)
{
    CColorSpace lab(kLab);
    lab.whitePoint = {0.9642, 1, 0.8249};
    struct Case {
        const char* name;
        CColorSpace* space;
        int family;
        // Components that a family does not use are mostly given as -1.
        double c[4];
        std::tuple<int, int, int> rgb;
    };
    CColorSpace other(kDeviceGray);
    // CMYK adds black to each ink before subtracting: for (0.2, 0.4, 0.6, 0.1), red is 255 * (1 -
    // 0.3) = 178.5, cut to 178, and green and blue follow as 127 and 76. Results are truncated,
    // not rounded: 0.999 * 255 = 254.7 gives 254. Out-of-range components are clamped first, and
    // NaN comes out as 0. The Lab row with 1000 and -1000 must equal the colour at 100 and -100.
    const Case cases[] = {
        {"CMYK black", &other, kDeviceCmyk, {0, 0, 0, 1}, {0, 0, 0}},
        {"CMYK cyan", &other, kDeviceCmyk, {1, 0, 0, 0}, {0, 255, 255}},
        {"CMYK mixed", &other, kDeviceCmyk, {0.2, 0.4, 0.6, 0.1}, {178, 127, 76}},
        {"RGB clamped and truncated", &other, kDeviceRgb, {1.5, -0.2, 0.999, -1}, {255, 0, 254}},
        {"CalRGB as device RGB", &other, kCalRgb, {0.2, 0.4, 0.6, -1}, {51, 102, 153}},
        {"gray", &other, kDeviceGray, {0.5, -1, -1, -1}, {127, 127, 127}},
        {"CalGray", &other, kCalGray, {1, -1, -1, -1}, {255, 255, 255}},
        {"pattern", &other, kPattern, {0, 0, 0, 0}, {0xDC, 0xDC, 0xDC}},
        {"Lab white", &lab, kLab, {100, 0, 0, -1}, {251, 255, 255}},
        {"Lab mid", &lab, kLab, {50, 0, 0, -1}, {86, 52, 91}},
        {"Lab black", &lab, kLab, {0, 0, 0, -1}, {0, 0, 0}},
        {"Lab beyond a signed byte", &lab, kLab, {100, 1000, -1000, -1}, Rgb(LabToColorRef(lab, 100, 100, -100))},
        {"not a number", &other, kDeviceRgb, {std::nan(""), 1, 1, -1}, {0, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The conversion follows the family set at the time of the call, which lets one object
        // serve many rows.
        c.space->family = c.family;
        EXPECT_EQ(Rgb(c.space->ToColorRef(c.c[0], c.c[1], c.c[2], c.c[3])), c.rgb);
    }
}

TEST(ColorSpace, ParsesNamesAndArrays)
{
    struct Case {
        const char* text;
        int family;
    };
    // Short names work like the long ones, and a null object counts as DeviceGray. A one-element
    // array equals the bare name, while /CalCMYK is taken as DeviceCMYK and its dictionary does
    // not change the family.
    const Case cases[] = {
        {"/DeviceGray", kDeviceGray}, {"/G", kDeviceGray},      {"null", kDeviceGray},
        {"/RGB", kDeviceRgb},         {"/DeviceCMYK", kDeviceCmyk}, {"/Pattern", kPattern},
        {"[/Pattern /DeviceRGB]", kPattern}, {"[/DeviceRGB]", kDeviceRgb}, {"[/CalCMYK << >>]", kDeviceCmyk},
        {"[/CalGray << /WhitePoint [0.9 1 0.8] /Gamma 2.2 >>]", kCalGray},
        {"[/CalRGB << /WhitePoint [0.9 1 0.8] /Matrix [1 2 3 4 5 6 7 8 9] >>]", kCalRgb},
        {"[/Lab << /WhitePoint [0.9642 1 0.8249] /Range [-50 50 -60 60] >>]", kLab},
        {"[/Separation /Spot /DeviceRGB 21 0 R]", kSeparation},
        {"[/DeviceN [/A /B] /DeviceCMYK 21 0 R]", kDeviceN},
        {"[/Indexed /DeviceRGB 1 <000000FF8000>]", kIndexed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Object 21 is a valid function in each round, so the Separation and DeviceN rows can
        // resolve their tint transform; the other rows leave it unused.
        ParsedSpace parsed(PdfBuilder().Object(21, "<< /FunctionType 2 /Domain [0 1] /N 1 >>"), c.text);
        ASSERT_NE(parsed.space, nullptr);
        EXPECT_EQ(parsed.space->family, c.family);
    }
    ParsedSpace calRgb(PdfBuilder(), "[/CalRGB << /WhitePoint [0.9 1 0.8] /Matrix [1 2 3 4 5 6 7 8 9] >>]");
    EXPECT_EQ(calRgb.space->matrix[8], 9);
    EXPECT_DOUBLE_EQ(calRgb.space->whitePoint[0], 0.9);
    ParsedSpace lab(PdfBuilder(), "[/Lab << /WhitePoint [0.9642 1 0.8249] /Range [-50 50 -60 60] >>]");
    // The range is one flat list, minimum and maximum of a and then of b, so index 3 is the upper
    // limit of b.
    EXPECT_EQ(lab.space->labRange[3], 60);
}

TEST(ColorSpace, UnknownFamiliesStopTheConversion)
{
    // The error number tells the two forms apart: 11 for an unknown bare name, 12 for an array
    // whose family is unknown or absent.
    const std::pair<const char*, int> cases[] = {{"/Hexachrome", 11}, {"[/Hexachrome 1]", 12}, {"[]", 12}};
    for (const auto& [text, number] : cases) {
        SCOPED_TRACE(text);
        try {
            ParsedSpace parsed(PdfBuilder(), text);
            ADD_FAILURE() << "parsed";
        } catch (const FatalInternalError& e) {
            EXPECT_EQ(e.number, number);
        }
    }
}

TEST(ColorSpace, Indexed)
{
    // The lookup string holds three bytes for each index: 00 00 00 for index 0 and FF 80 00 for
    // index 1, which is (255, 128, 0).
    ParsedSpace parsed(PdfBuilder(), "[/Indexed /DeviceRGB 1 <000000FF8000>]");
    CColorSpaceEntry entry;
    entry.colorSpace = std::move(parsed.space);
    EXPECT_EQ(Rgb(entry.ToColorRef(1, -1, -1, -1)), std::make_tuple(255, 128, 0));
    // The initial colour is that of index 0, black in this table.
    EXPECT_EQ(entry.DefaultColor(), 0u);
    // An index beyond hival reads an empty entry; one beyond 255 the last.
    EXPECT_EQ(entry.ToColorRef(7, -1, -1, -1), 0u);
    EXPECT_EQ(entry.ToColorRef(1e9, -1, -1, -1), 0u);
    uint8_t b, g, r;
    // For an indexed space the first byte is the index itself and is not scaled to 0..1 as a
    // colour component would be. The results come back in the order blue, green, red, so the
    // tuples below turn them round.
    entry.ConvertPixel(1, 255, 255, 255, 8, &b, &g, &r);
    EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(255, 128, 0));

    // A lookup stream, and a lookup shorter than hival asks for.
    ParsedSpace streamed(PdfBuilder().Stream(21, "", std::string("\x10\x20\x30\x40", 4)),
                         "[/Indexed /DeviceGray 9 21 0 R]");
    // The stream has four bytes for a gray base, so index 3 reads the last one, 0x40. Index 9 is
    // allowed by hival but has no byte behind it, and gives black.
    EXPECT_EQ(Rgb(streamed.space->ToColorRef(3, -1, -1, -1)), std::make_tuple(0x40, 0x40, 0x40));
    EXPECT_EQ(streamed.space->ToColorRef(9, -1, -1, -1), 0u);

    // A base that names the space itself ends at the nesting limit.
    ParsedSpace self(PdfBuilder(), "[/Indexed 20 0 R 1 <0000>]");
    ASSERT_NE(self.space, nullptr);
    // Parsing the self-reference succeeds, and converting through it must also come to an end,
    // with black as the result.
    EXPECT_EQ(self.space->ToColorRef(1, -1, -1, -1), 0u);
}

TEST(ColorSpace, IccBasedReadsTheProfileHeader)
{
    ParsedSpace rgb(PdfBuilder().Stream(21, "/N 3", Profile("RGB ")), "[/ICCBased 21 0 R]");
    // The family stays ICCBased; the signature read from the profile header decides how components
    // are converted.
    EXPECT_EQ(rgb.space->family, kIccBased);
    EXPECT_EQ(rgb.space->profileSignature, kSignatureRgb);
    EXPECT_EQ(rgb.space->componentCount, 3);
    EXPECT_EQ(Rgb(rgb.space->ToColorRef(1, 0, 0, -1)), std::make_tuple(255, 0, 0));

    ParsedSpace cmyk(PdfBuilder().Stream(21, "/N 4", Profile("CMYK")), "[/ICCBased 21 0 R]");
    // Same arithmetic and same result as the mixed DeviceCMYK case above.
    EXPECT_EQ(Rgb(cmyk.space->ToColorRef(0.2, 0.4, 0.6, 0.1)), std::make_tuple(178, 127, 76));
    uint8_t b, g, r;
    CColorSpaceEntry entry;
    entry.colorSpace = std::move(cmyk.space);
    // Full black ink alone must give black, which shows that the fourth byte is used for a CMYK
    // profile.
    entry.ConvertPixel(0, 0, 0, 255, 8, &b, &g, &r);
    EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(0, 0, 0));

    ParsedSpace gray(PdfBuilder().Stream(21, "/N 1", Profile("GRAY")), "[/ICCBased 21 0 R]");
    EXPECT_EQ(Rgb(gray.space->ToColorRef(0.5, -1, -1, -1)), std::make_tuple(127, 127, 127));
    // This asks the space directly, without the entry and its memo, and passes no bit depth. Gray
    // 200 is copied to all three channels.
    gray.space->PixelToBgr(200, 255, 255, 255, &b, &g, &r);
    EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(200, 200, 200));

    // An unreadable profile takes its alternate; without one the space is refused.
    ParsedSpace alternate(PdfBuilder().Stream(21, "/N 3 /Alternate /DeviceRGB", "not a profile"),
                          "[/ICCBased 21 0 R]");
    // The parsed space is the alternate itself, not an ICCBased space that points to it.
    EXPECT_EQ(alternate.space->family, kDeviceRgb);
    try {
        ParsedSpace none(PdfBuilder().Stream(21, "/N 3", "not a profile"), "[/ICCBased 21 0 R]");
        ADD_FAILURE() << "parsed";
    } catch (const C_PDF_Exception& e) {
        // A missing alternate is reported as an ordinary C_PDF_Exception with code -1, unlike the
        // FatalInternalError for unknown families.
        EXPECT_EQ(e.code, -1);
    }
}

TEST(ColorSpace, SeparationThroughItsTintTransform)
{
    struct Case {
        const char* name;
        const char* space;
        const char* function; // object 21
        double tint;
        std::tuple<int, int, int> rgb;
    };
    // At tint 1 an exponential function returns C1 exactly, so the CMYK rows end in the same (178,
    // 127, 76) as the direct conversion.
    const char* toCmyk = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0.2 0.4 0.6 0.1] /N 1 >>";
    // The "no outputs" calculator leaves two values for one Range pair, so its evaluation fails
    // and the colour is black. With an unusable alternate, three function outputs are read as RGB.
    // Without a function the tint darkens white: 255 * (1 - 0.25) = 191.25, cut to 191. The
    // DeviceN calculator keeps its input below the pushed 0 and 1, so 0.5 becomes (0.5, 0, 1),
    // that is (127, 0, 255).
    const Case cases[] = {
        {"CMYK alternate", "[/Separation /Spot /DeviceCMYK 21 0 R]", toCmyk, 1, {178, 127, 76}},
        {"direct function", "[/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [0 0 1] >>]", "null",
         1, {0, 0, 255}},
        {"ICC alternate", "[/Separation /Spot [/ICCBased 22 0 R] 21 0 R]",
         "<< /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0 0 1] /N 1 >>", 1, {0, 0, 255}},
        {"Lab alternate", "[/Separation /Spot [/Lab << /WhitePoint [0.9642 1 0.8249] >>] 21 0 R]",
         "<< /FunctionType 2 /Domain [0 1] /C0 [100 0 0] /C1 [0 0 0] /N 1 >>", 0, {251, 255, 255}},
        {"no outputs", "[/Separation /Spot /DeviceRGB 21 0 R]", "<< /FunctionType 4 /Domain [0 1] /Range [0 1] /Length 7 >>\nstream\n{ dup }\nendstream", 1, {0, 0, 0}},
        {"no usable alternate: the count decides", "[/Separation /Spot /Unheard 21 0 R]",
         "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [0 1 0] /N 1 >>", 1, {0, 255, 0}},
        {"no function: gray by tint", "[/Separation /Spot /DeviceRGB]", "null", 0.25, {191, 191, 191}},
        {"DeviceN through a calculator", "[/DeviceN [/A] /DeviceRGB 21 0 R]",
         "<< /FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1] /Length 7 >>\nstream\n{ 0 1 }\nendstream",
         0.5, {127, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParsedSpace parsed(PdfBuilder().Object(21, c.function).Stream(22, "/N 3", Profile("RGB ")), c.space);
        ASSERT_NE(parsed.space, nullptr);
        // Kept for the check after the loop: converting through the alternate must not leave the
        // space with the alternate's family.
        const int family = parsed.space->family;
        for (int round = 0; round < 2; ++round) // the second time through the alternate memo
            EXPECT_EQ(Rgb(parsed.space->ToColorRef(c.tint, -1, -1, -1)), c.rgb);
        EXPECT_EQ(parsed.space->family, family);
    }
}

TEST(ColorSpace, SeparationPixels)
{
    ParsedSpace parsed(PdfBuilder().Object(21, "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0.2 0.4 0.6 0.1] "
                                               "/N 1 >>"),
                       "[/Separation /Spot /DeviceCMYK 21 0 R]");
    CColorSpaceEntry entry;
    entry.colorSpace = std::move(parsed.space);
    uint8_t b, g, r;
    // Byte 255 is tint 1 and gives C1; byte 0 below is tint 0 and gives C0, which is no ink and so
    // white.
    entry.ConvertPixel(255, 255, 255, 255, 8, &b, &g, &r);
    EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(178, 127, 76));
    entry.ConvertPixel(0, 255, 255, 255, 8, &b, &g, &r);
    EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(255, 255, 255));
    // Converting pixels must leave the family as it was, or the next pixel would be read as a
    // colour of the alternate space.
    EXPECT_EQ(entry.colorSpace->family, kSeparation);
    EXPECT_EQ(Rgb(entry.DefaultColor()), std::make_tuple(178, 127, 76)); // full tint
}

TEST(ColorSpace, PixelsAndTheirMemo)
{
    struct Case {
        const char* name;
        int family;
        uint8_t in[4];
        int bits;
        std::tuple<int, int, int> rgb;
    };
    // Gray samples are stretched to the full byte: with 2 bits the largest value is 3, so 2
    // becomes 2 * 255 / 3 = 170, and with 4 bits 15 becomes 255. In the CMYK row, full magenta and
    // yellow with no cyan or black leave pure red.
    const Case cases[] = {
        {"1-bit black", kDeviceGray, {0, 255, 255, 255}, 1, {0, 0, 0}},
        {"1-bit white", kDeviceGray, {1, 255, 255, 255}, 1, {255, 255, 255}},
        {"2-bit", kDeviceGray, {2, 255, 255, 255}, 2, {170, 170, 170}},
        {"4-bit", kDeviceGray, {15, 255, 255, 255}, 4, {255, 255, 255}},
        {"RGB as it is", kDeviceRgb, {10, 20, 30, 255}, 8, {10, 20, 30}},
        {"CMYK", kDeviceCmyk, {0, 255, 255, 0}, 8, {255, 0, 0}},
        {"separation without transform", kSeparation, {10, 255, 255, 255}, 8, {205, 205, 205}},
        {"pattern", kPattern, {10, 255, 255, 255}, 8, {220, 220, 220}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh entry for each row starts with no remembered pixel, so the first call below has
        // to convert.
        CColorSpaceEntry entry;
        entry.colorSpace = std::make_unique<CColorSpace>(c.family);
        uint8_t b, g, r;
        entry.ConvertPixel(c.in[0], c.in[1], c.in[2], c.in[3], c.bits, &b, &g, &r);
        EXPECT_EQ(std::make_tuple(r, g, b), c.rgb);
        // The memo answers a repeated pixel without converting: prove it by changing the space.
        entry.colorSpace->family = kPattern;
        // A new conversion would now return the pattern gray (220, 220, 220) instead of the row's
        // own colour.
        entry.ConvertPixel(c.in[0], c.in[1], c.in[2], c.in[3], c.bits, &b, &g, &r);
        EXPECT_EQ(std::make_tuple(r, g, b), c.rgb);
    }
}

TEST(ColorSpace, DefaultColors)
{
    const std::pair<int, COLORREF> cases[] = {
        {kDeviceGray, 0}, {kCalGray, 0}, {kDeviceRgb, 0}, {kCalRgb, 0}, {kDeviceCmyk, 0},
        {kLab, 0},        {kIccBased, 0}, {kPattern, 0xDCDCDC}, {kSeparation, 0}, // full tint, no transform
    };
    for (const auto& [family, color] : cases) {
        SCOPED_TRACE(family);
        CColorSpaceEntry entry;
        entry.colorSpace = std::make_unique<CColorSpace>(family);
        EXPECT_EQ(entry.DefaultColor(), color);
    }
    CColorSpaceEntry alternateOnly;
    alternateOnly.colorSpace = std::make_unique<CColorSpace>(kDefaultRgb);
    // kDefaultRgb has no initial colour, so asking for one is an internal error and not a silent
    // black.
    EXPECT_THROW(alternateOnly.DefaultColor(), FatalInternalError);
    CColorSpaceEntry empty;
    // An entry without a colour space must not be dereferenced; it answers black.
    EXPECT_EQ(empty.DefaultColor(), 0u);
}

TEST(ColorSpaceCache, FindsIndirectSpacesOnly)
{
    GraphicsDocument doc(PdfBuilder().Object(20, "[/CalRGB << /WhitePoint [1 1 1] >>]"));
    CColorSpaceCache cache(doc.Context());
    auto ref = GraphicsDocument::Ref(20);
    CColorSpaceEntry* first = cache.Get(ref.get(), nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->colorSpace->family, kCalRgb);
    // The same pointer comes back, so the second request neither parses again nor adds an entry.
    EXPECT_EQ(cache.Get(ref.get(), nullptr), first);
    EXPECT_EQ(cache.Find(20, 0), first);

    // Two direct values share the identity (-1, -1) and must not answer each other.
    auto gray = ParseText("[/CalGray << /WhitePoint [1 1 1] >>]");
    auto cmyk = ParseText("[/DeviceCMYK]");
    CColorSpaceEntry* a = cache.Get(gray.get(), nullptr);
    CColorSpaceEntry* b = cache.Get(cmyk.get(), nullptr);
    EXPECT_EQ(a->colorSpace->family, kCalGray);
    EXPECT_EQ(b->colorSpace->family, kDeviceCmyk);
    // Find goes by object and generation number, which direct values lack, so it must report
    // nothing for their shared identity.
    EXPECT_EQ(cache.Find(-1, -1), nullptr);
    // An image's colour-space object always gets an entry of its own.
    EXPECT_NE(cache.Get(nullptr, ref.get()), first);
    EXPECT_EQ(cache.Get(nullptr, nullptr), nullptr);
    // The four are the indirect space, the two direct arrays and the image's own entry. The call
    // with two nulls added none.
    EXPECT_EQ(cache.Size(), 4u);
    // The same direct value met again (a resource named at every "cs") is parsed once.
    auto grayAgain = ParseText("[/CalGray << /WhitePoint [1 1 1] >>]");
    // This is a separate object with equal content, so the match is made on the value and not on
    // the address. Pointer a must still hold after the later additions.
    EXPECT_EQ(cache.Get(grayAgain.get(), nullptr), a);
    EXPECT_EQ(cache.Size(), 4u);
}
