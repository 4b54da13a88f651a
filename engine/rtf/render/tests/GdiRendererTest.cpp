/*
 * Builds small trees of page objects, has GdiRenderer draw or encode them, and checks picture
 * sizes, single pixels and encoded bytes. The helpers allocate segments and images and hang them
 * into a group, whose rectangle is the page area shown. Some tests let RenderPicture choose the
 * resolution; others call DrawObjectList on a raster they cleared themselves, which fixes it at
 * one pixel a point. Page y grows upward and rows grow downward, so in a group ten points high
 * page y = 8 is row 2. Object colours hold red in the low byte, while probes are 0xRRGGBB.
 */
#include "engine/rtf/render/GdiRenderer.h"

#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "platform/tests/PinnedFonts.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace gdi_renderer_test {

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0;

// Sets only the end points; the object's rectangle is left as constructed. The pointer has no
// owner until the caller hands it to Add.
CEDOCPath* Line(float x1, float y1, float x2, float y2)
{
    auto* s = new CEDOCPath;
    s->segmentStyle = CEDOCPath::kLine;
    s->x1 = x1, s->y1 = y1, s->x2 = x2, s->y2 = y2;
    return s;
}

// Takes left, top, right, bottom in page coordinates, so the top is the larger y: Box(2, 8, 6, 4)
// is four points wide and four high.
CEDOCPath* Box(float l, float t, float r, float b)
{
    auto* s = new CEDOCPath;
    s->segmentStyle = CEDOCPath::kRectangleSegment;
    s->Set(l, t, r, b);
    return s;
}

// Creates the member list on first use. Members are appended, and the order counts: a later one
// paints over an earlier one.
void Add(CEDOCPath& path, CEDOCPath* member)
{
    if (!path.subPaths)
        path.subPaths = new CEDOCObList;
    path.subPaths->AddTail(member);
}

// Makes an empty group with nothing painted of its own. Its rectangle decides the size of the
// picture, so the tests can work out pixels from these four numbers.
std::unique_ptr<CEDOCPath> Group(float l, float t, float r, float b)
{
    auto g = std::make_unique<CEDOCPath>();
    g->segmentStyle = 0x80000;
    g->kind = CEDOCPath::kGeneralPath;
    g->Set(l, t, r, b);
    return g;
}

// Gives fill and stroke the same colour, so one helper serves whichever the flags select. A line
// width of 0 still draws one pixel wide, which the line cases rely on.
CEDOCPath* Painted(CEDOCPath* segment, int flags, uint32_t colour)
{
    segment->paintFlags = flags;
    segment->fillColor = segment->strokeColor = colour;
    segment->lineWidth = 0;
    return segment;
}

// An image object showing `w` x `h` pixels upright in the rectangle.
CEDOCPath* ImageObject(float l, float t, float r, float b, int w, int h, std::vector<uint8_t> rgb, int model = 1)
{
    auto* image = new CEDOCImage;
    image->width = w, image->height = h;
    image->bitsPerComponent = 8;
    // In these tests model 1 takes three bytes a pixel, model 0 one grey byte and model 2 four
    // bytes.
    image->colorModel = model;
    // The matrix holds the width and height in points. A positive matrix[3] puts the first row at
    // the top; cases that turn the image over negate it.
    image->matrix[0] = r - l, image->matrix[3] = t - b;
    image->Set(l, t, r, b);
    // The length is not checked against w and h here, and some cases pass too few bytes to see
    // what is drawn for the rest.
    image->TakeData(std::move(rgb));
    auto* object = new CEDOCPath;
    object->kind = CEDOCPath::kGeneralPath;
    object->paintFlags = 0x2000;
    object->Set(l, t, r, b);
    // Image and object share one rectangle. Cases that need a mask, a clip or another matrix reach
    // the image through this link.
    object->linkedImage = image;
    return object;
}

struct Probe {
    int x, y;
    uint32_t rgb;  // 0xRRGGBB
};

// The case name goes into the message because the loops that call this set no trace of their own.
void ExpectPixels(const gp::RasterTarget& raster, const std::vector<Probe>& probes, const char* name)
{
    for (const Probe& p : probes)
        EXPECT_EQ(raster.GetPixel(p.x, p.y), p.rgb) << name << " at " << p.x << "," << p.y;
}

// A group's picture size: at the scale, at its images' own resolution when they cover at
// least half of it, and held to the pixel budget.
TEST(GdiRenderer, PictureSize)
{
    struct Case {
        const char* name;
        // A factory, so a tree is built only when its case runs.
        std::function<std::unique_ptr<CEDOCPath>()> make;
        PictureFileKind kind;
        float scale;
        int width, height;
    };
    // The first group is 72 * 4/3 = 96 by 36 * 4/3 = 48 pixels. For JPEG at quality 75 the scale
    // is multiplied by 75 * 3 / 100 = 2.25, giving 3 pixels a point and 216 x 108. A group of no
    // height still gets one row.
    const Case cases[] = {
        {"a 72 x 36 point group at 4/3", [] { return Group(0, 36, 72, 0); }, PictureFileKind::Bmp, 4.0f / 3, 96, 48},
        {"JPEG pictures are drawn larger by the quality", [] { return Group(0, 36, 72, 0); }, PictureFileKind::Jpeg,
         4.0f / 3, 216, 108},
        {"an image covering the group sets its resolution",
         [] {
             auto g = Group(0, 36, 72, 0);
             // The image fills the group, so its own 30 x 20 pixels become the size and neither
             // the scale nor the JPEG factor counts.
             Add(*g, ImageObject(0, 36, 72, 0, 30, 20, std::vector<uint8_t>(30 * 20 * 3, 0)));
             return g;
         },
         PictureFileKind::Jpeg, 4.0f / 3, 30, 20},
        {"an image covering less than half does not",
         [] {
             auto g = Group(0, 36, 72, 0);
             // This covers 100 of 2592 square points, far below half, so the scale of 1 stands.
             Add(*g, ImageObject(0, 10, 10, 0, 30, 20, std::vector<uint8_t>(30 * 20 * 3, 0)));
             return g;
         },
         PictureFileKind::Bmp, 1, 72, 36},
        {"images of two resolutions are mixed",
         [] {
             auto g = Group(0, 36, 72, 0);
             // Both halves are 36 points wide but hold 30 and 10 pixels across. No single
             // resolution fits both, so the scale of 2 decides: 144 x 72.
             Add(*g, ImageObject(0, 36, 36, 0, 30, 20, std::vector<uint8_t>(30 * 20 * 3, 0)));
             Add(*g, ImageObject(36, 36, 72, 0, 10, 20, std::vector<uint8_t>(10 * 20 * 3, 0)));
             return g;
         },
         PictureFileKind::Bmp, 2, 144, 72},
        {"a flat group keeps one row", [] { return Group(0, 5, 72, 5); }, PictureFileKind::Bmp, 1, 72, 1},
    };
    for (const Case& c : cases) {
        auto object = c.make();
        GdiRenderer renderer;
        RenderedPicture picture = renderer.RenderPicture(*object, 75, c.scale, c.kind, false);
        ASSERT_TRUE(picture.raster) << c.name;
        EXPECT_EQ(picture.raster->Width(), c.width) << c.name;
        EXPECT_EQ(picture.raster->Height(), c.height) << c.name;
    }
    // A page-sized drawing at a large scale shrinks until it fits the budget.
    auto page = Group(0, 792, 612, 0);
    GdiRenderer renderer;
    // At 4/3 * 2.25 = 3 pixels a point the page comes to 1836 x 2376 = 4,362,336 pixels. The
    // checks below accept what lies above 4,266,666 and not above 5,333,333, so a picture made
    // much too small fails as well.
    RenderedPicture picture = renderer.RenderPicture(*page, 75, 4.0f / 3, PictureFileKind::Jpeg, false);
    ASSERT_TRUE(picture.raster);
    EXPECT_LE(int64_t(picture.raster->Width()) * picture.raster->Height(), kPicturePixelBudget);
    EXPECT_GT(int64_t(picture.raster->Width()) * picture.raster->Height(), kPicturePixelBudget * 0.8);
}

// Drawing rules on a 20 x 10 point group drawn at one pixel a point.
TEST(GdiRenderer, DrawingRules)
{
    struct Case {
        const char* name;
        std::function<void(CEDOCPath&)> fill;
        bool imagesOnly;
        std::vector<Probe> probes;
    };
    // Page y lands on row 10 - y. The bottom edge would be row 10 and the right edge column 20,
    // both just outside the picture, so lines there are pulled in to row 9 and column 19. The
    // filled Box(2, 8, 6, 4) covers columns 2 to 5 and rows 2 to 5, without its right and bottom
    // edges.
    const Case cases[] = {
        {"a line on the bottom edge is drawn one row above it",
         [](CEDOCPath& g) { Add(g, Painted(Line(2, 0, 12, 0), 0x400, 0)); }, false,
         {{5, 9, kBlack}, {5, 8, kWhite}}},
        {"a line on the right edge is drawn one column left of it",
         [](CEDOCPath& g) { Add(g, Painted(Line(20, 2, 20, 8), 0x400, 0)); }, false, {{19, 4, kBlack}, {18, 4, kWhite}}},
        {"a rectangle outline on the border stays inside",
         [](CEDOCPath& g) { Add(g, Painted(Box(0, 10, 20, 0), 0x400, 0)); }, false,
         {{0, 5, kBlack}, {19, 5, kBlack}, {10, 1, kBlack}, {10, 9, kBlack}, {10, 5, kWhite}}},
        {"a filled rectangle of no height covers one row",
         [](CEDOCPath& g) { Add(g, Painted(Box(4, 5, 10, 5), 0x100, 0x0000FF)); }, false,
         {{4, 5, 0xFF0000}, {9, 5, 0xFF0000}, {4, 4, kWhite}, {4, 6, kWhite}, {10, 5, kWhite}}},
        {"a filled rectangle covers its points",
         [](CEDOCPath& g) { Add(g, Painted(Box(2, 8, 6, 4), 0x100, 0)); }, false,
         {{2, 2, kBlack}, {5, 5, kBlack}, {6, 3, kWhite}, {2, 6, kWhite}, {1, 3, kWhite}}},
        {"only images, white on the background's complement, with strokes and fills left out",
         [](CEDOCPath& g) {
             // This fill must leave no trace: (2, 5) shows black, the complement of the group's
             // white.
             Add(g, Painted(Box(0, 10, 20, 0), 0x100, 0x00FF00));
             // The image's pixels are all black yet must appear white, since only its shape is
             // drawn. Ten pixels over ten points also keep the picture at one pixel a point, even
             // if the image sets the resolution.
             Add(g, ImageObject(10, 10, 20, 0, 10, 10, std::vector<uint8_t>(300, 0)));
         },
         true, {{2, 5, kBlack}, {15, 5, kWhite}}},
        {"a clip met in the list restricts nothing after its object",
         [](CEDOCPath& g) {
             // The clip spans columns 0 to 4 only, yet both fills after it must reach column 15.
             CEDOCPath* clip = Painted(Box(0, 10, 5, 0), 0x800, 0);
             clip->id = 1;
             Add(g, clip);
             CEDOCPath* first = Painted(Box(0, 10, 20, 5), 0x100, 0);
             first->id = 2;
             Add(g, first);
             Add(g, Painted(Box(0, 5, 20, 0), 0x100, 0x0000FF));
         },
         false, {{15, 2, kBlack}, {15, 7, 0xFF0000}}},
        {"an object's own clip restricts it",
         [](CEDOCPath& g) {
             CEDOCPath* fill = Painted(Box(0, 10, 20, 0), 0x100, 0);
             // Here the clip hangs on the fill itself, inside a path of its own. The black fill
             // has to stop at column 5, and the red box added next must be free of the clip again.
             fill->clipPath = new CEDOCPath;
             Add(*fill->clipPath, Painted(Box(0, 10, 5, 0), 0x800, 0));
             Add(g, fill);
             Add(g, Painted(Box(10, 3, 20, 0), 0x100, 0x0000FF));
         },
         false, {{2, 5, kBlack}, {8, 5, kWhite}, {15, 5, kWhite}, {15, 8, 0xFF0000}}},
        {"axial shading bands take the later item's colour",
         [](CEDOCPath& g) {
             CEDOCPath* shading = Painted(new CEDOCPath, 0x100, 0);
             shading->segmentStyle = CEDOCPath::kShadingBand;
             // Three lines at x = 0, 10 and 20 bound two bands. The first band takes item 1's red
             // and the second item 2's blue, so the colour of item 0 does not show.
             for (int i = 0; i <= 2; ++i) {
                 CEDOCPath* item = Line(float(i * 10), 10, float(i * 10), 0);
                 item->fillColor = i == 1 ? 0x0000FF : 0xFF0000;
                 Add(*shading, item);
             }
             Add(g, shading);
         },
         false, {{5, 5, 0xFF0000}, {15, 5, 0x0000FF}}},
    };
    for (const Case& c : cases) {
        auto group = Group(0, 10, 20, 0);
        // The group's colour is the background the picture starts from; the white probes and the
        // images-only case depend on it.
        group->color = kWhite;
        c.fill(*group);
        GdiRenderer renderer;
        // BMP keeps the scale at 1, so the picture is 20 x 10 and probes read as points. JPEG at
        // this quality would be 2.25 times larger.
        RenderedPicture picture = renderer.RenderPicture(*group, 75, 1, PictureFileKind::Bmp, c.imagesOnly);
        ASSERT_TRUE(picture.raster) << c.name;
        ExpectPixels(*picture.raster, c.probes, c.name);
    }
}

// Image pixels in every colour model, and data, masks and rectangles that do not fit.
TEST(GdiRenderer, Images)
{
    struct Case {
        const char* name;
        std::function<CEDOCPath*()> make;
        std::vector<Probe> probes;
    };
    // Four-byte pixels subtract black and one ink from 255 for each channel, stopping at 0. In
    // {100, 0, 0, 200} red is 255 - 100 - 200, so 0, while green and blue are 155 = 0x9B. Where
    // data runs short, the pixels without bytes stay white: six bytes fill just the top row of a 2
    // x 2 RGB image.
    const Case cases[] = {
        {"RGB rows top first",
         [] { return ImageObject(0, 10, 20, 0, 2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0}); },
         {{5, 2, 0xFF0000}, {15, 2, 0x00FF00}, {5, 7, 0x0000FF}, {15, 7, kBlack}}},
        {"grey", [] { return ImageObject(0, 10, 20, 0, 2, 1, {0x40, 0xC0}, 0); }, {{5, 5, 0x404040}, {15, 5, 0xC0C0C0}}},
        {"four bytes with black first",
         [] { return ImageObject(0, 10, 20, 0, 2, 1, {0, 255, 0, 0, 100, 0, 0, 200}, 2); },
         {{5, 5, 0xFFFF00}, {15, 5, 0x009B9B}}},
        {"short data draws what it has",
         [] { return ImageObject(0, 10, 20, 0, 2, 2, {0, 0, 0, 0, 0, 0}); },
         {{5, 2, kBlack}, {15, 2, kBlack}, {5, 7, kWhite}, {15, 7, kWhite}}},
        {"short data drawn in two bands leaves the second white",
         [] { return ImageObject(0, 10, 20, 0, 1500, 4000, std::vector<uint8_t>(1500 * 2000, 0), 0); },
         {{5, 2, kBlack}, {15, 2, kBlack}, {5, 7, kWhite}, {15, 7, kWhite}}},
        {"a picture turned upside down",
         [] {
             CEDOCPath* o = ImageObject(0, 10, 20, 0, 1, 2, {255, 0, 0, 0, 0, 255});
             // The height is the same with the sign turned, so the red first row ends up at the
             // bottom.
             o->linkedImage->matrix[3] = -10;
             return o;
         },
         {{5, 2, 0x0000FF}, {5, 7, 0xFF0000}}},
        {"a mask of another size weighs each pixel",
         [] {
             CEDOCPath* o = ImageObject(0, 10, 20, 0, 2, 2, std::vector<uint8_t>(12, 0));
             auto* mask = new CEDOCImage;
             mask->width = 1, mask->height = 2, mask->bitsPerComponent = 8, mask->colorModel = 0;
             // One mask pixel covers a whole row of the image: 255 lets the black through and 0
             // leaves the white below.
             mask->TakeData({255, 0});
             o->linkedImage->maskImage = mask;
             return o;
         },
         {{5, 2, kBlack}, {15, 2, kBlack}, {5, 7, kWhite}, {15, 7, kWhite}}},
        {"a masked image reaching past the picture touches only its pixels",
         [] {
             // The image spans columns 10 to 29 and rows -5 to 14 of a 20 x 10 picture, so it
             // overhangs on three sides. The corner probes at column 19 check that the part inside
             // is still drawn right up to the edge.
             CEDOCPath* o = ImageObject(10, 15, 30, -5, 2, 2, std::vector<uint8_t>(12, 0));
             auto* mask = new CEDOCImage;
             mask->width = 2, mask->height = 2, mask->bitsPerComponent = 8, mask->colorModel = 0;
             mask->TakeData({255, 255, 255, 255});
             o->linkedImage->maskImage = mask;
             return o;
         },
         {{5, 5, kWhite}, {15, 5, kBlack}, {19, 0, kBlack}, {19, 9, kBlack}}},
    };
    for (const Case& c : cases) {
        // Drawn at one pixel a point, not at the image's own resolution.
        auto group = Group(0, 10, 20, 0);
        Add(*group, c.make());
        gp::RasterTarget raster(20, 10);
        // The probes expect white wherever nothing is drawn, so the raster is cleared before the
        // call.
        raster.Clear(kWhite);
        GdiRenderer renderer;
        // The group serves twice, as the object to draw and, through its rectangle, as the area
        // shown.
        renderer.DrawObjectList(*group, raster, *group, 1, 1, false);
        ExpectPixels(raster, c.probes, c.name);
    }
}

// A picture that is one image laid pixel for pixel over all of it is encoded from the image's
// rows: the same bytes as the drawn picture. Any other picture is left to drawing.
TEST(GdiRenderer, WholeImagesEncodeAsDrawn)
{
    constexpr int kWidth = 21, kHeight = 10;
    // Red grows by 12 a column up to 240 and green by 25 a row up to 225, both within a byte.
    // Neighbouring pixels therefore differ, and a shifted or flipped image would not encode to the
    // same bytes.
    std::vector<uint8_t> rgb;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            rgb.insert(rgb.end(), {uint8_t(12 * x), uint8_t(25 * y), uint8_t(x == y ? 255 : 60)});
    const auto image = [&] { return ImageObject(0, 10, 21, 0, kWidth, kHeight, rgb); };
    // Puts the clip on the image itself, not on the object around it. A box reaching past the
    // picture on every side hides nothing and still allows direct encoding; one inside it does
    // not.
    const auto clipped = [&](float l, float t, float r, float b) {
        CEDOCPath* o = image();
        o->linkedImage->clipPath = new CEDOCPath;
        Add(*o->linkedImage->clipPath, Painted(Box(l, t, r, b), CEDOCPath::kClipNonZero, 0));
        return o;
    };
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CEDOCPath>()> make;
        // Whether EncodeWholeImage has to return bytes; where false it must return nothing.
        bool whole;
    };
    const auto grouped = [](CEDOCPath* member) {
        auto group = Group(0, 10, 21, 0);
        Add(*group, member);
        return group;
    };
    // The smaller image would need scaling, and the moved one leaves column 0 uncovered, so
    // neither is a plain copy. Short data still counts as whole, which means its missing pixels
    // must come out white, as on the cleared raster.
    const Case cases[] = {
        {"one image in a group", [&] { return grouped(image()); }, true},
        {"a bare image", [&] { return std::unique_ptr<CEDOCPath>(image()); }, true},
        {"grey", [&] { return grouped(ImageObject(0, 10, 21, 0, kWidth, kHeight, std::vector<uint8_t>(210, 0x70), 0)); },
         true},
        {"short data", [&] { return grouped(ImageObject(0, 10, 21, 0, kWidth, kHeight, {1, 2, 3, 4, 5, 6})); }, true},
        {"a clip around the picture", [&] { return grouped(clipped(-5, 15, 26, -5)); }, true},
        {"a clip inside the picture", [&] { return grouped(clipped(2, 8, 18, 2)); }, false},
        {"a smaller image", [&] { return grouped(ImageObject(0, 10, 21, 0, 7, 5, std::vector<uint8_t>(105, 9))); }, false},
        {"an image moved right", [&] { return grouped(ImageObject(1, 10, 22, 0, kWidth, kHeight, rgb)); }, false},
        {"an image upside down",
         [&] {
             CEDOCPath* o = image();
             o->linkedImage->matrix[3] = -10;
             return grouped(o);
         },
         false},
        {"a masked image",
         [&] {
             CEDOCPath* o = image();
             auto* mask = new CEDOCImage;
             mask->width = 1, mask->height = 1, mask->bitsPerComponent = 8, mask->colorModel = 0;
             // This mask hides nothing, but having a mask at all is enough to leave the picture to
             // drawing.
             mask->TakeData({255});
             o->linkedImage->maskImage = mask;
             return grouped(o);
         },
         false},
        {"an image under a line",
         [&] {
             auto group = grouped(image());
             // The line is a second object in the group, so the picture is no longer the image
             // alone.
             Add(*group, Painted(Line(0, 5, 21, 5), CEDOCPath::kStroke, kBlack));
             return group;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Equal bytes can be asked for even of lossy JPEG, because both routes encode the same
        // pixels at the same quality.
        for (const gp::PictureKind kind : {gp::PictureKind::Jpeg, gp::PictureKind::Png}) {
            const std::unique_ptr<CEDOCPath> object = c.make();
            CEDOCRect area = *object;
            // Both routes get this same area, so a difference in the bytes can only come from the
            // pixels.
            area.Normalize();
            GdiRenderer renderer;
            const auto whole = renderer.EncodeWholeImage(*object, area, 1, 1, kWidth, kHeight, 75, kind);
            ASSERT_EQ(whole.has_value(), c.whole);
            if (!whole)
                continue;
            // The reference is drawn the ordinary way on a white raster and then encoded with the
            // same settings.
            gp::RasterTarget raster(kWidth, kHeight);
            raster.Clear(kWhite);
            renderer.DrawObjectList(*object, raster, area, 1, 1, false);
            EXPECT_TRUE(*whole == gp::EncodeBitmapImage(raster, 75, kind));
        }
    }
}

// A text object: letters drawn on their baseline, text too small to read as a grey block, and
// the bounds a turned phrase needs.
TEST(GdiRenderer, Text)
{
    testfonts::PinTestFonts();
    CEDOCFont font(1, CEDOCString(u"Arial"), CEDOCFont::kTrueType, 0, 10, 20, 4, 0, 0);
    // These two extents are the 4s in the bounds expected at the end of the test.
    font.extentAbove = 4, font.extentBelow = 4;
    CEDOCFont bold = font;
    bold.flags = CEDOCFont::kBold;
    // Builds a phrase of one letter in a box from (10, 10) to (24, 24). The objects point at the
    // fonts declared above, which therefore have to outlive them. The baseline at page y = 10 is
    // row 30 of a 40-row raster.
    auto phraseObject = [&](float size, float angle, CEDOCFont* face = nullptr) {
        face = face ? face : &font;
        auto* object = new CEDOCPath;
        object->paintFlags = 0x1000;
        object->linkedText = new CEDOCPhrase(1, angle, 0, kWhite, u"H", 0, 0, face, size, CEDOCRect(10, 24, 24, 10), 1);
        auto* letter = new CEDOCLetter(1, angle, 0, kWhite, 'H', face, size, CEDOCRect(10, 24, 24, 10), 2);
        letter->baselineStart = {10, 10};
        letter->baselineEnd = {24, 10};
        object->linkedText->letters.AddTail(letter);
        return object;
    };
    auto draw = [&](CEDOCPath* object) {
        auto group = Group(0, 40, 40, 0);
        Add(*group, object);
        auto raster = std::make_unique<gp::RasterTarget>(40, 40);
        raster->Clear(kWhite);
        GdiRenderer renderer;
        renderer.DrawObjectList(*group, *raster, *group, 1, 1, false);
        return raster;
    };
    // Counts the pixels that are not white, blended edges included, in columns l to rt - 1 and
    // rows t to b - 1.
    auto dark = [](const gp::RasterTarget& r, int l, int t, int rt, int b) {
        int n = 0;
        for (int y = t; y < b; ++y)
            for (int x = l; x < rt; ++x)
                n += r.GetPixel(x, y) != kWhite;
        return n;
    };
    auto big = draw(phraseObject(20, 0));
    // The letter stands on the baseline (row 30) within its advance.
    EXPECT_GT(dark(*big, 10, 14, 25, 30), 40);
    // The three areas overlap, which does no harm because their sum must be 0. Row 30, right at
    // the baseline, is left out of both checks.
    EXPECT_EQ(dark(*big, 0, 31, 40, 40) + dark(*big, 0, 0, 40, 10) + dark(*big, 26, 0, 40, 40), 0);
    // A bold font's face is the family's bold one: its stems are thicker.
    auto heavy = draw(phraseObject(20, 0, &bold));
    // Asks for over a quarter more dark pixels than the regular face, so small differences in
    // blending do not pass as bold.
    EXPECT_GT(dark(*heavy, 10, 14, 25, 30), dark(*big, 10, 14, 25, 30) * 5 / 4);
    // At size 4 the phrase's box is filled with grey in place of the letter: (15, 20) is inside it
    // and (5, 20) to its left.
    auto small = draw(phraseObject(4, 0));
    EXPECT_EQ(small->GetPixel(15, 20), 0x808080u);
    EXPECT_EQ(small->GetPixel(5, 20), kWhite);

    // This object is not added to a group, so the test has to own it.
    std::unique_ptr<CEDOCPath> turned(phraseObject(20, 90));
    CEDOCRect bounds(10, 24, 24, 10);
    ExtendBoundsForText(bounds, *turned);
    // Turned a quarter, the descent reaches left by 4 and the ascent right by 4, plus half the size.
    EXPECT_FLOAT_EQ(bounds.left, 10 - 4 - 10);
    // The box's right edge at 24 moves out by the extent of 4 and half of size 20, to 38; the left
    // edge goes from 10 to -4 in the same way.
    EXPECT_FLOAT_EQ(bounds.right, 24 + 4 + 10);
}

TEST(GdiRenderer, PixelConversions)
{
    const uint8_t cmyk[] = {0, 0, 0, 0, 100, 155, 10, 200, 255, 0, 0, 0};
    // The second pixel has black 100, so green is 255 - 100 - 10 = 145, while red (200) and blue
    // (155) reach 0. The last has full black, which gives 0 in every channel without other ink.
    EXPECT_EQ(CmykToRgb(cmyk, 3), (std::vector<uint8_t>{255, 255, 255, 0, 145, 0, 0, 0, 0}));
    const uint8_t grey[] = {7, 250};
    EXPECT_EQ(GrayToRgb(grey, 2), (std::vector<uint8_t>{7, 7, 7, 250, 250, 250}));
}

TEST(GdiRenderer, PictureBytes)
{
    auto group = Group(0, 36, 72, 0);
    GdiRenderer renderer;
    // The quality of -1 plays no part for a BMP, neither in its size nor in its scale.
    const std::vector<uint8_t> bmp = renderer.RenderToPicture(*group, -1, 1, PictureFileKind::Bmp, false);
    // A BMP starts with a 14-byte file header and a 40-byte info header, so anything longer than
    // 54 bytes holds pixel data too.
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ(bmp[0], 'B');
    // Width and height are little-endian fields at offsets 18 and 22. Both values are below 256,
    // so the low byte is enough.
    EXPECT_EQ(bmp[18], 72);  // width
    EXPECT_EQ(bmp[22], 36);  // height
    const std::vector<uint8_t> jpeg = renderer.RenderToPicture(*group, 75, 4.0f / 3, PictureFileKind::Jpeg, false);
    ASSERT_GT(jpeg.size(), 4u);
    // The bytes FF D8 are the marker that opens a JPEG stream.
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
}

} // namespace gdi_renderer_test
