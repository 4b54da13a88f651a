// The image decoders reach the stream pipeline: every DCT, CCITT, JBIG2 and JPEG 2000 image of the corpus
// decodes to the size its dictionary states.
#include "htmlengine/reader/objects/PdfErrors.h"
#include "htmlengine/reader/streams/ImageDecoders.h"
#include "htmlengine/reader/streams/PdfDocument.h"
#include "htmlengine/reader/streams/StreamPipeline.h"

#include "testsupport/CorpusFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace glean;

namespace {

int IntEntry(const CPdfObject* dict, const char* key)
{
    const CPdfObject* value = DictLookup(dict, key);
    return value ? PdfAtoi(value->Text()) : 0;
}

// Compares full names only, so a filter given by its short form is not seen here, and looks
// through a chain item by item.
bool HasFilter(const CPdfObject* dict, const std::string& name)
{
    const CPdfObject* filter = DictLookup(dict, "Filter");
    if (!filter) return false;
    if (filter->type == kPdfName) return filter->text == name;
    for (const CPdfObject* item = filter->child; item; item = item->next)
        if (item->type == kPdfName && item->text == name) return true;
    return false;
}

TEST(ImageDecoders, CorpusImagesDecodeThroughThePipeline)
{
    // Fax, JBIG2 and JPEG 2000 images are counted exactly; for DCT only whether there is one at
    // all.
    struct Case {
        const char* file;
        bool hasDct;
        int faxImages;
        int jbig2Images = 0;
        int jpxImages = 0;
    };
    const Case cases[] = {
        {"image-dct.pdf", true, 0}, {"scan-ccitt-g3.pdf", false, 2}, {"scan-ccitt-g4.pdf", false, 1}, {"filters.pdf", true, 0},
        {"image-jbig2-generic.pdf", false, 0, 1}, {"image-jbig2-mmr.pdf", false, 0, 1},
        {"image-jpx.pdf", false, 0, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = testsupport::CorpusPdf(c.file);
        // The skip leaves the whole test at the first missing file, not just this case.
        if (!std::filesystem::exists(path)) GTEST_SKIP() << "no corpus";
        CConversionContext conversion;
        // Must come before the decode: with empty slots the image steps answer -1.
        PlugImageDecoders(conversion.decoders);
        auto document = CPdfDocument::Open(path, conversion);
        ASSERT_TRUE(document);
        int dct = 0, fax = 0, jbig2 = 0, jpx = 0;
        // Numbers are tried in turn with generation 0; those that cannot be fetched are passed
        // over.
        for (int number = 1; number <= int(document->Table().EntryCount()) + 1; ++number) {
            CPdfObject object;
            try {
                document->Context().FetchObject(&object, number, 0);
            } catch (const C_PDF_Exception&) {
                continue;
            }
            if (object.type != kPdfStream) continue;
            const CPdfObject* dict = &object;
            const int width = IntEntry(dict, "Width"), height = IntEntry(dict, "Height");
            const bool isDct = HasFilter(dict, "DCTDecode"), isFax = HasFilter(dict, "CCITTFaxDecode");
            const bool isJbig2 = HasFilter(dict, "JBIG2Decode"), isJpx = HasFilter(dict, "JPXDecode");
            if (!isDct && !isFax && !isJbig2 && !isJpx) continue;
            std::vector<uint8_t> data;
            const int32_t length = DecodeStream(data, &object, document->Context(), false);
            SCOPED_TRACE(number);
            // Stops at once, since a failed length of -1 would make the size checks below
            // meaningless.
            ASSERT_GT(length, 0);
            if (isJpx) {
                ++jpx;
                // The decoded size must be a whole number of bytes per pixel: a 10 by 10 image
                // with 3 components gives 300, and 300 % 100 = 0.
                EXPECT_EQ(length % (width * height), 0);
            } else if (isDct) {
                ++dct;
                EXPECT_EQ(length % (width * height), 0);
                // At most four components of one byte each.
                EXPECT_LE(length / (width * height), 4);
            } else {
                fax += isFax;
                jbig2 += isJbig2;
                // One bit per pixel with each row padded to a whole byte: a width of 10 gives (10
                // + 7) / 8 = 2 bytes a row.
                EXPECT_EQ(length, height * ((width + 7) / 8));
            }
        }
        EXPECT_EQ(fax, c.faxImages);
        EXPECT_EQ(jbig2, c.jbig2Images);
        EXPECT_EQ(jpx, c.jpxImages);
        EXPECT_EQ(dct > 0, c.hasDct);
    }
}

} // namespace
