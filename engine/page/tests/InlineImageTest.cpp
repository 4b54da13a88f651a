// Inline images in content streams: the dictionary keys, the data read by count or up to the
// end marker, the inline filter chain (ASCIIHex and CCITT decoded, unknown filters dropped with
// status bit 2), the builder's own rules (4-bit padding, masks, indexed), placement, and the
// failures that pass to the interpreter.
#include "engine/page/content/ContentInterpreter.h"
#include "engine/page/image/InlineImageReader.h"
#include "engine/page/image/OrelInlineImage.h"
#include "engine/page/tests/ImageTestPage.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace image_test;

Bytes Grey(std::initializer_list<int> values)
{
    Bytes out;
    for (int v : values)
        out.insert(out.end(), 3, static_cast<uint8_t>(v));
    return out;
}

std::string Deflate(const std::string& data)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
             static_cast<uLong>(data.size()));
    out.resize(size);
    return out;
}

// Runs `content` as a page and gives the context filled by it.
std::unique_ptr<ExtractionContext> RunContent(const std::string& content, int options = kOptionPageImages,
                                       int imageLimit = 50000)
{
    PageDoc doc(content, "<< >>");
    auto context = NewContext(options, imageLimit);
    RunPage(doc.Page(), *context);
    return context;
}

TEST(InlineImage, ReadsDecodesAndPaints)
{
    // G4 rows "11000011" twice (white 2, black 4, white 2).
    const std::string g4 = Raw({0x2E, 0xFC});
    struct Case {
        const char* name;
        std::string content;
        int width, height;
        Bytes pixels;
        uint32_t maskBackground;
    };
    const Case cases[] = {
        {"8 bytes of gray", "BI /W 4 /H 2 /BPC 8 /CS /G ID " + Raw({0, 1, 2, 3, 4, 5, 6, 7}) + " EI", 4, 2,
         Grey({0, 1, 2, 3, 4, 5, 6, 7}), 0x80000000u},
        {"long key names", "BI /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB ID\n" +
                               Raw({255, 0, 0, 0, 0, 255}) + "\nEI",
         2, 1, RGB({0xFF0000, 0x0000FF}), 0x80000000u},
        // Without a filter the length is known: an end marker inside the data is data.
        {"EI inside data read by count", "BI /W 4 /H 1 /BPC 8 /CS /G ID  EI  EI", 4, 1, Grey({' ', 'E', 'I', ' '}),
         0x80000000u},
        {"a non-white byte after ID is data", "BI /W 2 /H 1 /BPC 8 /CS /G ID" + Raw({0x80, 0x40}) + " EI", 2, 1,
         Grey({0x80, 0x40}), 0x80000000u},
        {"missing BPC is 8", "BI /W 2 /H 1 /CS /G ID " + Raw({9, 200}) + " EI", 2, 1, Grey({9, 200}), 0x80000000u},
        // ASCIIHex is decoded; the scan passes "EI" that is not between white space.
        {"ASCIIHex", "BI /W 2 /H 2 /BPC 8 /CS /G /F /AHx ID 00FF8040>EIx\nEI\n", 2, 2, Grey({0, 255, 128, 64}),
         0x80000000u},
        {"ASCIIHex in an array with ASCII85 names", "BI /W 2 /H 1 /BPC 8 /CS /G /F [/AHx] ID 10 20> EI ", 2, 1,
         Grey({0x10, 0x20}), 0x80000000u},
        {"CCITT G4 is decoded", "BI /W 8 /H 2 /BPC 1 /CS /G /F /CCF /DP << /K -1 /Columns 8 >> ID " + g4 + " EI", 8,
         2, Grey({255, 255, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 255, 255}), 0x80000000u},
        {"Flate with a PNG predictor",
         "BI /W 4 /H 1 /BPC 8 /CS /G /F /Fl /DP << /Predictor 15 /Columns 4 >> ID " +
             Deflate(Raw({1, 0x10, 0x10, 0x10, 0x10})) + " EI",
         4, 1, Grey({0x10, 0x20, 0x30, 0x40}), 0x80000000u},
        {"RunLength measured", "BI /W 4 /H 1 /BPC 8 /CS /G /F /RL ID " + Raw({1, 0x10, 0x20, 0xFF, 0x30, 0x80}) +
                                   " EI",
         4, 1, Grey({0x10, 0x20, 0x30, 0x30}), 0x80000000u},
        {"filter array", "BI /W 2 /H 1 /BPC 8 /CS /G /F [/AHx /RL] ID 011020 80> EI", 2, 1, Grey({0x10, 0x20}),
         0x80000000u},
        {"indexed", "BI /W 2 /H 1 /BPC 8 /CS [/I /RGB 1 <FF0000 00FF00>] ID " + Raw({1, 0}) + " EI", 2, 1,
         RGB({0x00FF00, 0xFF0000}), 0x80000000u},
        {"indexed 1-bit", "BI /W 2 /H 1 /BPC 1 /CS [/Indexed /DeviceRGB 1 <FF0000 00FF00>] ID " + Raw({0x40}) + " EI",
         8, 1, RGB({0xFF0000, 0x00FF00, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000}), 0x80000000u},
        {"16 bits", "BI /W 2 /H 1 /BPC 16 /CS /G ID " + Raw({0xFF, 0x00, 0x80, 0x00}) + " EI", 2, 1, Grey({255, 128}),
         0x80000000u},
        // The padding nibble of an odd row repeats the last pixel.
        {"4-bit odd width", "BI /W 3 /H 1 /BPC 4 /CS /G ID " + Raw({0x0F, 0xA0}) + " EI", 4, 1,
         Grey({0x00, 0xFF, 0xAA, 0xAA}), 0x80000000u},
        // 1-bit padding is left as read.
        {"1-bit width 3", "BI /W 3 /H 1 /BPC 1 /CS /G ID " + Raw({0x40}) + " EI", 8, 1,
         Grey({0, 255, 0, 0, 0, 0, 0, 0}), 0x80000000u},
        {"Decode read as integers", "BI /W 2 /H 1 /BPC 8 /CS /G /D [0.5 1] ID " + Raw({0, 255}) + " EI", 2, 1,
         Grey({0, 255}), 0x80000000u},
        {"Decode [1 0] inverts", "BI /W 2 /H 1 /BPC 8 /CS /G /D [1 0] ID " + Raw({0, 255}) + " EI", 2, 1,
         Grey({255, 0}), 0x80000000u},
        // Masks: background per channel 255 where the fill's channel is 0.
        {"mask without BPC is 1 bit, red fill", "1 0 0 rg BI /W 2 /H 1 /IM true ID " + Raw({0x40}) + " EI", 8, 1,
         RGB({0xFF0000, 0x00FFFF, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000}), 0xFFFF00},
        {"mask Decode [1 0]", "BI /W 2 /H 1 /IM true /D [1 0] ID " + Raw({0x40}) + " EI", 8, 1,
         Grey({255, 0, 255, 255, 255, 255, 255, 255}), 0xFFFFFF},
        {"ignored keys", "BI /W 2 /H 1 /BPC 8 /CS /G /I true /Intent /Perceptual /Foo 3 ID " + Raw({1, 2}) + " EI", 2,
         1, Grey({1, 2}), 0x80000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto context = RunContent(c.content);
        EXPECT_EQ(context->status, 0);
        auto images = Images(*context);
        ASSERT_EQ(images.size(), 1u);
        const CEDOCImage& image = *images[0];
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.maskBackground, c.maskBackground);
        EXPECT_EQ(Pixels(image), c.pixels);
    }
}

TEST(InlineImage, DroppedOrNotPainted)
{
    struct Case {
        const char* name;
        std::string content;
        int options;
        int status;
    };
    const Case cases[] = {
        {"unknown filter", "BI /W 2 /H 1 /BPC 8 /CS /G /F /Foo ID 1234 EI", kOptionPageImages, 2},
        {"unknown filter in an array", "BI /W 2 /H 1 /BPC 8 /CS /G /F [/AHx /JPX] ID 1234 EI", kOptionPageImages, 2},
        {"images not wanted", "BI /W 2 /H 1 /BPC 8 /CS /G ID " + Raw({1, 2}) + " EI", 0, 0},
        {"unknown colour space", "BI /W 2 /H 1 /BPC 8 /CS /Nonsense ID " + Raw({1, 2}) + " EI", kOptionPageImages, 0},
        {"indexed base unknown", "BI /W 2 /H 1 /BPC 8 /CS [/I /Nonsense 1 <00>] ID " + Raw({1, 2}) + " EI",
         kOptionPageImages, 0},
        {"damaged CCITT data", "BI /W 8 /H 2 /BPC 1 /CS /G /F /CCF /DP << /K -1 /Columns 8 >> ID \xFF\xFF\xFF EI",
         kOptionPageImages, 0},
        // Sizes from the file are checked before anything is allocated.
        {"size past int, no filter", "BI /W 100000 /H 100000 /BPC 8 /CS /RGB ID xyz EI", kOptionPageImages, 0},
        {"too large to decode", "BI /W 30000 /H 30000 /BPC 8 /CS /RGB /F /AHx ID 00> EI", kOptionPageImages, 0},
        {"3 bits per component", "BI /W 2 /H 1 /BPC 3 /CS /G ID " + Raw({1}) + " EI", kOptionPageImages, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The content goes on after the image: the next inline image is painted.
        auto context = RunContent(c.content + "\nBI /W 2 /H 1 /BPC 8 /CS /G ID " + Raw({1, 2}) + " EI", c.options);
        EXPECT_EQ(context->status, c.status);
        EXPECT_EQ(Images(*context).size(), (c.options & kOptionPageImages) ? 1u : 0u);
    }
}

TEST(InlineImage, PlacementAndTheOperatorAfterEI)
{
    // "EI", a line end and Q: the Q still runs, so the second image is painted at the unit square.
    auto context = RunContent("q 100 0 0 50 10 20 cm BI /W 2 /H 1 /BPC 8 /CS /G /F /AHx ID 00FF>EI\nQ\n"
                       "BI /W 2 /H 1 /BPC 8 /CS /G ID " +
                       Raw({1, 2}) + " EI");
    auto images = Images(*context);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_FLOAT_EQ(images[0]->left, 10);
    EXPECT_FLOAT_EQ(images[0]->right, 110);
    EXPECT_FLOAT_EQ(images[0]->bottom, 20);
    EXPECT_FLOAT_EQ(images[0]->top, 70);
    EXPECT_DOUBLE_EQ(images[0]->matrix[0], 100);
    EXPECT_DOUBLE_EQ(images[0]->matrix[3], 50);
    EXPECT_EQ(images[0]->matrix[4], 0);
    EXPECT_FLOAT_EQ(images[1]->right, 1);
    EXPECT_FLOAT_EQ(images[1]->top, 1);
    EXPECT_NE(images[0]->clipPath, nullptr);
    EXPECT_LT(images[0]->id, images[1]->id);
    // No covering region for inline images.
    EXPECT_EQ(context->regions.GetCount(), 0);

    // The rectangle is cut to the clip box; a turned page turns it.
    PageDoc doc("q 1000 0 0 1000 -10 -10 cm BI /W 2 /H 1 /BPC 8 /CS /G ID " + Raw({1, 2}) + " EI Q", "<< >>");
    auto clipped = NewContext();
    RunPage(doc.Page(), *clipped);
    ASSERT_EQ(Images(*clipped).size(), 1u);
    EXPECT_FLOAT_EQ(Images(*clipped)[0]->left, 0);
    EXPECT_FLOAT_EQ(Images(*clipped)[0]->top, 792);
    PageDoc small("q 100 0 0 50 10 20 cm BI /W 2 /H 1 /BPC 8 /CS /G ID " + Raw({1, 2}) + " EI Q", "<< >>");
    auto turned = NewContext();
    turned->rotationMatrix = std::make_unique<OrelMatrix>(0, 1, -1, 0, 0, 0);
    turned->Page()->pageRect.Set(-792, 612, 0, 0);
    RunPage(small.Page(), *turned);
    ASSERT_EQ(Images(*turned).size(), 1u);
    EXPECT_FLOAT_EQ(Images(*turned)[0]->left, -70);
    EXPECT_FLOAT_EQ(Images(*turned)[0]->right, -20);
    EXPECT_FLOAT_EQ(Images(*turned)[0]->bottom, 10);
    EXPECT_FLOAT_EQ(Images(*turned)[0]->top, 110);

    // One colour: a filled rectangle in the path list.
    auto flat = RunContent("BI /W 4 /H 2 /BPC 8 /CS /G ID " + std::string(8, '\x33') + " EI");
    EXPECT_TRUE(Images(*flat).empty());
    ASSERT_EQ(Paths(*flat).size(), 1u);
    EXPECT_EQ(Paths(*flat)[0]->fillColor, 0x333333u);
}

// A chain of expanding filters cannot turn a few bytes into unbounded work: every step's output,
// and the limit of a step that gave up, is paid from the page's picture bytes.
TEST(InlineImage, ExpandingFilterChainsSpendThePagesPictureBytes)
{
    const std::string bomb = "BI /W 8 /H 2 /BPC 1 /CS /G /F [/CCF /CCF /CCF] /DP << /K -1 >> ID " +
                             Raw({0xFF, 0xFF, 0x00}) + " EI\n";
    PageDoc doc(bomb + bomb + "BI /W 2 /H 1 /BPC 8 /CS /G ID " + Raw({1, 2}) + " EI", "<< >>");
    auto context = NewContext();
    context->imageBytesLeft = 64 << 20;
    RunPage(doc.Page(), *context);
    EXPECT_TRUE(Images(*context).empty());
    EXPECT_LE(context->imageBytesLeft, 0);
    EXPECT_EQ(context->status, 0);
}

// Only the integer and boolean entries of the decode parameters are read; text that is no
// dictionary of them is passed over rather than walked.
TEST(InlineImage, DecodeParametersAreReadForTheirEntries)
{
    const std::string g4 = Raw({0x2E, 0xFC});
    struct Case {
        const char* name;
        std::string parms;
        size_t images;
    };
    const Case cases[] = {
        {"plain", "<< /K -1 /Columns 8 >>", 2},
        {"names, strings and nested dictionaries between", "<< /X /Y /K -1 /S (a>>b) /D << /Z 1 >> /Columns 8 >>", 2},
        {"a keyword among the entries", "<< endobj /K -1 /Columns 8 >>", 1},
        {"an array", "[<< /K -1 /Columns 8 >>]", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto context = RunContent("BI /W 8 /H 2 /BPC 1 /CS /G /F /CCF /DP " + c.parms + " ID " + g4 +
                                  " EI\nBI /W 2 /H 1 /BPC 8 /CS /G ID " + Raw({1, 2}) + " EI");
        EXPECT_EQ(Images(*context).size(), c.images);
    }
}

TEST(InlineImage, ImageLimitIsSharedWithXObjects)
{
    PageDoc doc = ImagePage("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", Raw({0, 255}),
                            "/Im1 Do BI /W 2 /H 1 /BPC 8 /CS /G ID " + Raw({1, 2}) + " EI /Im1 Do");
    auto context = NewContext(kOptionPageImages, 2);
    RunPage(doc.Page(), *context);
    auto images = Images(*context);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[1]->name, "");  // the inline one
}

// Failures while reading pass to the interpreter and end the content there.
// An inline image that cannot be read ends the content it is in: the page keeps what came
// before and says what was left out.
TEST(InlineImage, ReadingFailuresEndTheContent)
{
    struct Case {
        const char* name;
        std::string content;
        std::string message;
    };
    const Case cases[] = {
        {"content ends before ID", "BI /W 2 /H 1", "Passed end of string"},
        {"content ends inside the data", "BI /W 4 /H 1 /BPC 8 /CS /G ID ab", "Passed end of string"},
        {"no EI after the counted data", "BI /W 2 /H 1 /BPC 8 /CS /G ID abcdef", "Passed end of string"},
        {"no end marker", "BI /W 2 /H 1 /CS /G /F /AHx ID 00FF>", "Passed end of string"},
        {"indexed without a base name", "BI /W 2 /H 1 /CS [/I] ID ab EI", "Passed end of string"},
        {"RunLength cut short", "BI /W 4 /H 1 /CS /G /F /RL ID \x05" "ab", "unexpected end of stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtractionContext context(kOptionPageImages, "", 50000);
        PageHandlers handlers;
        ContentInterpreter interpreter;
        interpreter.SetHandlers(&handlers);
        interpreter.SetContext(&context);
        EXPECT_NO_THROW(interpreter.Execute(c.content.data(), static_cast<int>(c.content.size()), nullptr, 1));
        EXPECT_NE(context.status & kStatusContentLeftOut, 0);
        ASSERT_EQ(context.statusNotes.size(), 1u);
        EXPECT_EQ(context.statusNotes[0], "content of object 1 left out from its BI at byte 0: " + c.message);
    }
}

TEST(InlineImage, MeasureRunLength)
{
    struct Case {
        const char* name;
        std::string data;
        int expected;
        int length;  // -1: throws
    };
    const Case cases[] = {
        {"end of data code", Raw({128}), 4, 1},
        {"copy, then the next length byte", Raw({1, 'a', 'b', 128}), 2, 4},
        {"copy, then another code", Raw({1, 'a', 'b', 5}), 2, 4},
        {"content ends after the copy", Raw({1, 'a', 'b'}), 2, 3},
        {"repeat counts 257 - n", Raw({0xFE, 'x', 0xFE, 'y', 128}), 6, 5},
        {"content ends before the size", Raw({0xFE, 'x', 0xFE, 'y'}), 100, 4},
        {"empty", "", 4, 0},
        {"copy past the end", Raw({3, 'a', 'b'}), 4, -1},
        {"repeat without its byte", Raw({0xFF}), 4, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StringIterator it(c.data.data(), c.data.size());
        if (c.length < 0) {
            EXPECT_THROW(MeasureRunLength(it, c.expected), std::runtime_error);
            continue;
        }
        EXPECT_EQ(MeasureRunLength(it, c.expected), c.length);
        EXPECT_EQ(it.cur, c.data.data()) << "the caller's cursor stays";
    }
}

TEST(InlineImage, SizesAndCopies)
{
    OrelInlineImage image;
    EXPECT_EQ(image.colorSpaceName, "DeviceGray");
    image.width = 10;
    image.height = 3;
    image.bitsPerComponent = 1;
    const std::string none;
    StringIterator empty(none.data(), none.size());
    image.SetSizes(3, empty);
    EXPECT_EQ(image.expectedSize, 12);  // 3 x (30 bits -> 4 bytes)
    EXPECT_EQ(image.encodedLength, 12);
    image.filters = {"AHx"};
    image.SetSizes(3, empty);
    EXPECT_EQ(image.encodedLength, 0);
    image.width = 1 << 20;
    image.height = 1 << 20;
    image.bitsPerComponent = 16;
    image.SetSizes(4, empty);
    EXPECT_EQ(image.expectedSize, -1);

    OrelInlineImage::InvalidParameterToDecode error(8);
    EXPECT_STREQ(error.What(), "Image atribute decode parameter 8 out of range");

    OrelInlineImage copy(image);
    copy = image;
    EXPECT_EQ(copy.filters, image.filters);
    EXPECT_EQ(copy.expectedSize, -1);
}

} // namespace
