// Image records as bitmaps: sample depths, masks, missing colour spaces, reduction and the
// limits; image XObjects shared by pages are read once; names found through resource sets.
#include "htmlengine/reader/content/ContentParser.h"
#include "htmlengine/reader/content/ResourceSet.h"
#include "htmlengine/reader/content/XObjectCache.h"
#include "htmlengine/reader/objects/PdfErrors.h"
#include "htmlengine/reader/graphics/ColorSpace.h"
#include "htmlengine/reader/pages/Document.h"
#include "platform/gp/Bitmap.h"

#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

using namespace glean;
using testsupport::PdfBuilder;

namespace {

// Static because image records keep only a plain pointer to the entry, so it has to outlive every
// record in these tests. Cmyk and Rgb below follow the same pattern.
CColorSpaceEntry* Gray()
{
    static CColorSpaceEntry gray = [] {
        CColorSpaceEntry entry;
        entry.colorSpace = std::make_unique<CColorSpace>(kDeviceGray);
        return entry;
    }();
    return &gray;
}

CColorSpaceEntry* Cmyk()
{
    static CColorSpaceEntry cmyk = [] {
        CColorSpaceEntry entry;
        entry.colorSpace = std::make_unique<CColorSpace>(kDeviceCmyk);
        return entry;
    }();
    return &cmyk;
}

CColorSpaceEntry* Rgb()
{
    static CColorSpaceEntry rgb = [] {
        CColorSpaceEntry entry;
        entry.colorSpace = std::make_unique<CColorSpace>(kDeviceRgb);
        return entry;
    }();
    return &rgb;
}

} // namespace

// Builds each image by hand and compares the first row of the bitmap, so depth, inversion, masks
// and colour conversion are checked without any file.
TEST(ImageRecord, ToBitmapPixels)
{
    struct Case {
        const char* name;
        int32_t width, height, bits;
        CColorSpaceEntry* space;
        bool mask, inverted;
        std::vector<uint8_t> samples;
        std::vector<uint32_t> pixels; // first row, 0xAARRGGBB
    };
    // Pixels are packed from the high bits down: 0x0F at 4 bits is 0 then 15, black then white.
    // The mask byte 0xB0 begins 1011, so only the second pixel is painted. Inversion comes before
    // conversion: CMYK 255 0 0 255 becomes 0 255 255 0, which is red, and at 4 bits 0, 15, 0
    // becomes 15, 0, 15, which is magenta. With one sample for two pixels, the second reads as 0
    // and is black.
    const Case cases[] = {
        {"8-bit gray", 3, 1, 8, Gray(), false, false, {0, 128, 255}, {0xFF000000, 0xFF808080, 0xFFFFFFFF}},
        {"8-bit gray, decode inverted", 2, 1, 8, Gray(), false, true, {0, 255}, {0xFFFFFFFF, 0xFF000000}},
        {"16-bit gray reads the high byte", 2, 1, 16, Gray(), false, false, {0x12, 0x34, 0xAB, 0xCD},
         {0xFF121212, 0xFFABABAB}},
        {"4-bit gray", 2, 1, 4, Gray(), false, false, {0x0F}, {0xFF000000, 0xFFFFFFFF}},
        {"no colour space keeps red, green, blue", 1, 1, 8, nullptr, false, false, {0x11, 0x22, 0x33}, {0xFF112233}},
        {"mask 0b1011: only the 0 paints", 4, 1, 1, Gray(), true, false, {0xB0},
         {0x00FFFFFF, 0xFF0000FF, 0x00FFFFFF, 0x00FFFFFF}},
        {"inverted mask paints the 1s", 2, 1, 1, Gray(), true, true, {0x80}, {0xFF0000FF, 0x00FFFFFF}},
        // Decode [1 0 ...] turns the components of a colour image over before conversion.
        {"CMYK, decode inverted", 2, 1, 8, Cmyk(), false, true, {255, 255, 255, 255, 255, 0, 0, 255},
         {0xFFFFFFFF, 0xFFFF0000}},
        {"CMYK", 1, 1, 8, Cmyk(), false, false, {0, 255, 255, 0}, {0xFFFF0000}},
        {"RGB, decode inverted", 1, 1, 8, Rgb(), false, true, {0x11, 0x22, 0x33}, {0xFFEEDDCC}},
        {"4-bit RGB, decode inverted", 1, 1, 4, Rgb(), false, true, {0x0F, 0x00}, {0xFFFF00FF}},
        {"short data reads 0", 2, 1, 8, Gray(), false, false, {200}, {0xFFC8C8C8, 0xFF000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImageRecord image;
        image.width = c.width;
        image.height = c.height;
        image.bitsPerComponent = c.bits;
        image.colorSpace = c.space;
        image.imageMask = c.mask;
        image.decodeInverted = c.inverted;
        image.samples = c.samples;
        image.sampleBytes = static_cast<int32_t>(c.samples.size());
        // The paint colour has blue in its high byte while the bitmap's pixels have red there, so
        // 0x00FF0000 shows up as 0xFF0000FF in the mask cases. The other cases do not use it.
        auto bitmap = CImageRecord::ToBitmap(nullptr, image, false, 0x00FF0000, false); // blue
        ASSERT_TRUE(bitmap);
        ASSERT_EQ(bitmap->Width(), c.width);
        // Only the first row is copied, which is the whole picture because every case is one pixel
        // high.
        std::vector<uint32_t> row(bitmap->Pixels().begin(), bitmap->Pixels().begin() + c.width);
        EXPECT_EQ(row, c.pixels);
    }
}

// Fixes when a picture is reduced and when no bitmap is made at all.
TEST(ImageRecord, ToBitmapSizes)
{
    struct Case {
        int32_t width, height;
        bool forceReduce;
        int outWidth, outHeight; // 0: no bitmap
    };
    // A width of 6600 is kept and 6601 is reduced to 1660, with the height unchanged.
    // `forceReduce` brings 2000 down to 1200, below the width at which reduction starts by itself.
    // Zero or negative sides give nothing, and neither does 100000 x 100000.
    const Case cases[] = {
        {5, 3, false, 5, 3},        {6600, 2, false, 6600, 2},  {6601, 300, false, 1660, 300},
        {2000, 1111, true, 1200, 1111}, {0, 5, false, 0, 0},   {-1, -1, false, 0, 0},
        {100000, 100000, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        CImageRecord image;
        image.width = c.width;
        image.height = c.height;
        image.bitsPerComponent = 8;
        image.colorSpace = Gray();
        // One byte is enough, since samples beyond the data read as 0. It cannot be left out,
        // because an image with no sample bytes gives no bitmap whatever its size.
        image.samples = {0};
        image.sampleBytes = 1;
        auto bitmap = CImageRecord::ToBitmap(nullptr, image, c.forceReduce, 0, false);
        if (c.outWidth == 0) {
            EXPECT_FALSE(bitmap);
            continue;
        }
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->Width(), c.outWidth);
        EXPECT_EQ(bitmap->Height(), c.outHeight);
    }
}

TEST(XObjectCache, ImageSharedByTwoPagesIsReadOnce)
{
    // Both pages refer to object 7 under different names, A and B, so only the object's identity
    // can tell that they share it.
    PdfBuilder pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Resources << /XObject << /A 7 0 R >> >> "
                  "/Contents 4 0 R >>");
    pdf.Stream(4, "", "/A Do");
    pdf.Object(5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Resources << /XObject << /B 7 0 R >> >> "
                  "/Contents 6 0 R >>");
    pdf.Stream(6, "", "/B Do");
    pdf.Stream(7, "/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray",
               std::string("\x10\x20", 2));
    // No page names this form; it is loaded further down through a reference made by hand.
    pdf.Stream(8, "/Subtype /Form /BBox [0 0 1 2.5] /Matrix [2 0 0 2 5 6] /Ref << >> /Metadata 1 0 R /PieceInfo << >>",
               "1 w");
    std::string bytes = pdf.Build();
    CConversionContext conversion;
    CInstalledFonts installed{std::vector<platform::InstalledFace>{}};
    auto document = CConvDocument::OpenMemory(bytes.data(), bytes.size(), conversion, installed);
    ASSERT_TRUE(document);
    CXObjectCache& cache = CXObjectCache::Of(*document);
    const CImageRecord* seen[2] = {};
    for (int n = 1; n <= 2; ++n) {
        CPdfPage* page = document->LoadPage(n, false);
        ASSERT_TRUE(page);
        // The resources are written directly in the page, so the category can be read without
        // resolving. Its first entry's value is the reference 7 0 R.
        CPdfObject* names = DictLookup(page->resources.get(), "XObject");
        ASSERT_TRUE(names && names->entries);
        seen[n - 1] = cache.Load(names->entries->value, page->resources);
    }
    ASSERT_TRUE(seen[0]);
    // Equal pointers and a size of 1 together show that the second page was given the first page's
    // record, not a copy.
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(cache.Size(), 1u);
    EXPECT_TRUE(IsImageXObject(*seen[0]));
    EXPECT_EQ(seen[0]->samples, (std::vector<uint8_t>{0x10, 0x20}));
    // The name DeviceGray leads to the document's stock entry, so the address can be compared.
    EXPECT_EQ(seen[0]->colorSpace, &document->Caches().defaultGray);

    // A form, Ref, Metadata and PieceInfo together, comes with its records; a purge empties the cache.
    CPdfObject form;
    // A reference needs just its type, number and generation to be loaded. The null resources do
    // no harm, as the form's content names nothing.
    form.type = kPdfReference;
    form.objNum = 8;
    form.genNum = 0;
    const CImageRecord* record = cache.Load(&form, nullptr);
    ASSERT_TRUE(record);
    EXPECT_FALSE(IsImageXObject(*record));
    ASSERT_TRUE(record->formRecords);
    EXPECT_EQ(FormatDisplayRecord(*record->formRecords), "101 w 1");
    EXPECT_EQ(record->bbox, (std::array<double, 4>{0, 0, 1, 2.5}));
    EXPECT_EQ(record->matrix, (std::array<double, 6>{2, 0, 0, 2, 5, 6}));
    // The purge destroys the records, so `record` and the pointers in `seen` must not be followed
    // after this line. The cache object itself stays and can be asked for its size.
    EXPECT_TRUE(document->PurgeCaches(true));
    EXPECT_EQ(cache.Size(), 0u);
}

// Loads one set with names that clash, nest and refer to themselves, then looks them up with
// different flags.
TEST(ResourceSet, FindsNamesByCategoryAndOneLevelDown)
{
    PdfBuilder pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Resources 4 0 R >>");
    // F1 is both a font and an image, to test the order of entries and `xObjectOnly`. CS0 is an
    // indexed space, so it cannot be mistaken for a stock one.
    pdf.Object(4, "<< /Font << /F1 5 0 R >> /XObject << /F1 6 0 R /Fm 7 0 R >> /ColorSpace << /CS0 [/Indexed "
                  "/DeviceRGB 0 <000000>] >> /ExtGState << /GS0 << /LW 2 >> >> >>");
    pdf.Object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.Stream(6, "/Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", "x");
    // Fm lists itself among its own XObjects. Loading ends because the record is in the cache
    // before its resources are read, so the inner Fm finds it.
    pdf.Stream(7, "/Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /Inner 8 0 R /Fm 7 0 R >> >>",
               "/Inner Do");
    // Two levels below the page: Deep is reachable only through Fm and then Inner. The inline
    // image names Cs1, which only this form defines.
    pdf.Stream(8,
               "/Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /Deep 6 0 R >> /ColorSpace << /Cs1 "
               "[/Indexed /DeviceRGB 0 <000000>] >> >>",
               "BI /W 1 /H 1 /BPC 8 /CS /Cs1 ID x EI");
    std::string bytes = pdf.Build();
    CConversionContext conversion;
    CInstalledFonts installed{std::vector<platform::InstalledFace>{}};
    auto document = CConvDocument::OpenMemory(bytes.data(), bytes.size(), conversion, installed);
    ASSERT_TRUE(document);
    CPdfPage* page = document->LoadPage(1, false);
    ASSERT_TRUE(page);
    CResourceSet set;
    set.Load(page->resources, *document);
    CResourceCaches& caches = document->Caches();

    EXPECT_TRUE(std::holds_alternative<CPdfFont*>(set.FindResource("F1", false, false, false)));
    // Same name as the line before, but with fonts passed over, so the image answers.
    CResourceValue image = set.FindResource("F1", false, false, true);
    ASSERT_TRUE(std::holds_alternative<CImageRecord*>(image));
    EXPECT_TRUE(IsImageXObject(*std::get<CImageRecord*>(image)));
    EXPECT_TRUE(std::holds_alternative<CExtGState*>(set.FindResource("GS0", false, false, false)));
    // Stock names map to their entries, with Pattern mapped to gray. Unknown is in no category and
    // falls back to gray as well.
    const std::pair<const char*, CColorSpaceEntry*> spaces[] = {
        {"Pattern", &caches.defaultGray}, {"G", &caches.defaultGray}, {"Unknown", &caches.defaultGray},
        {"RGB", &caches.defaultRgb},      {"DeviceCMYK", &caches.defaultCmyk}};
    for (const auto& [name, entry] : spaces) {
        SCOPED_TRACE(name);
        CResourceValue found = set.FindResource(name, true, false, false);
        ASSERT_TRUE(std::holds_alternative<CColorSpaceEntry*>(found));
        EXPECT_EQ(std::get<CColorSpaceEntry*>(found), entry);
    }
    // A name that the dictionary does define must still be found when device names are mapped,
    // instead of ending in the gray fallback.
    CResourceValue indexed = set.FindResource("CS0", true, false, false);
    ASSERT_TRUE(std::holds_alternative<CColorSpaceEntry*>(indexed));
    EXPECT_NE(std::get<CColorSpaceEntry*>(indexed), &caches.defaultGray);

    // The form that names itself was read once; its own names are found one level down only.
    CResourceValue inner = set.FindResource("Inner", false, false, false);
    ASSERT_TRUE(std::holds_alternative<CImageRecord*>(inner));
    // Its inline image takes its colour space from the form's own resources.
    const CDisplayRecord* records = std::get<CImageRecord*>(inner)->formRecords.get();
    // A null colour space or the gray entry here would mean that Cs1 was looked up in the wrong
    // dictionary.
    ASSERT_TRUE(records && records->image && records->image->colorSpace);
    EXPECT_NE(records->image->colorSpace, &caches.defaultGray);
    // The same name misses once `noDeeper` is set, which shows that the earlier hit came from the
    // nested set of Fm.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(set.FindResource("Inner", false, true, false)));
    // Two levels down is not looked at: nothing answers, and nothing stops.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(set.FindResource("Deep", false, false, false)));
}

// Samples that could not be decoded give no bitmap, so the image's area stays as it was instead
// of turning black.
TEST(ImageRecord, UndecodedSamplesDrawNothing)
{
    // -1 is what a record holds when its samples were not decoded, 0 when decoding gave no bytes.
    // The size, depth and colour space are all valid, so the byte count alone decides.
    for (const int32_t sampleBytes : {-1, 0}) {
        SCOPED_TRACE(sampleBytes);
        CImageRecord image;
        image.width = 4;
        image.height = 4;
        image.bitsPerComponent = 8;
        image.colorSpace = Gray();
        image.sampleBytes = sampleBytes;
        EXPECT_FALSE(CImageRecord::ToBitmap(nullptr, image, false, 0, false));
    }
}

// A soft mask stretched over a picture of another size takes, for each pixel, the nearest of
// its own whole (reduced) picture, also when it is far larger than the picture it masks.
TEST(ImageRecord, ToBitmapStretchedTakesNearestPixels)
{
    struct Case {
        const char* name;
        int32_t width, height, bits;
        int32_t toWidth, toHeight;
    };
    // The last two widths, 7000 and 6700, lie above the 6600 limit, so the whole picture is
    // reduced before the nearest pixels are taken. The others cover equal size, enlarging and
    // shrinking.
    const Case cases[] = {
        {"8-bit, same size", 5, 3, 8, 5, 3},
        {"8-bit, stretched", 3, 2, 8, 7, 5},
        {"8-bit, shrunk", 9, 7, 8, 2, 3},
        {"1-bit, reduced and shrunk to 2 x 2", 7000, 40, 1, 2, 2},
        {"1-bit, reduced, stretched across", 6700, 3, 1, 13, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImageRecord mask;
        mask.width = c.width;
        mask.height = c.height;
        mask.bitsPerComponent = c.bits;
        mask.colorSpace = Gray();
        // Rows are padded to whole bytes: 6700 pixels of 1 bit take 6707 / 8 = 838 bytes, rounded
        // down. The product is made in 64 bits.
        const int64_t rowBytes = (int64_t(c.width) * c.bits + 7) / 8;
        // Gives neighbouring bytes different values, so a pixel taken from the wrong place is
        // likely to show. Byte 1 is 37, and byte 11 is 407 + 1 = 408, stored as 152.
        for (int64_t i = 0; i < rowBytes * c.height; ++i)
            mask.samples.push_back(static_cast<uint8_t>(i * 37 + i / 11));
        mask.sampleBytes = static_cast<int32_t>(mask.samples.size());
        // The reference picture: the full conversion with the same colour and flag, against which
        // the stretched one is compared pixel by pixel.
        auto whole = CImageRecord::ToBitmap(nullptr, mask, false, 0, true);
        auto stretched = CImageRecord::ToBitmapStretched(mask, 0, true, c.toWidth, c.toHeight);
        ASSERT_TRUE(whole);
        ASSERT_TRUE(stretched);
        ASSERT_EQ(stretched->Width(), c.toWidth);
        ASSERT_EQ(stretched->Height(), c.toHeight);
        // Positions are mapped with the width and height of `whole`, not of the record, because a
        // reduced picture is narrower than the image it came from.
        for (int y = 0; y < c.toHeight; ++y)
            for (int x = 0; x < c.toWidth; ++x)
                EXPECT_EQ(stretched->GetPixel(x, y),
                          whole->GetPixel(gp::NearestSample(x, c.toWidth, whole->Width()),
                                          gp::NearestSample(y, c.toHeight, whole->Height())))
                    << x << ", " << y;
    }
    // A record with nothing filled in must give no bitmap, even though the target size is valid.
    CImageRecord empty;
    EXPECT_FALSE(CImageRecord::ToBitmapStretched(empty, 0, true, 2, 2));
}
