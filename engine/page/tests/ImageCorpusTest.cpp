// Images of the corpus through page extraction: every image of each file reaches the page
// (option 0x0004) in the order the peer tool lists them; lossless ones carry exactly the peer's
// pixels, lossy ones come close; both JBIG2 files decode through the rasteriser to the
// reference bitmap bit for bit. Files, the peer tool or the rasteriser being absent make the
// tests skip.
#include "engine/page/extract/ExtractPage.h"
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/tests/ImageTestPage.h"
#include "engine/reader/filters/FlateFilter.h"
#include "engine/reader/filters/Predictors.h"
#include "platform/text/TextCodec.h"
#include "testsupport/TextFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using tide_test::ReadWholeFile;

namespace fs = std::filesystem;
using namespace image_test;

fs::path CorpusFile(const std::string& name) { return fs::path(TIDE_CORPUS_DIR) / "pdf" / name; }

// A picture as the peer writes it: RGB bytes (a 1-bit PBM is expanded, 1 being black).
struct Picture {
    // Pixel (x, y) starts at (y * width + x) * 3; rows carry no padding, whatever the source
    // format.
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// Accepts binary colour (P6) and binary bitmap (P4) files and returns false for other kinds, a bad
// header or too little data. On false the picture may be partly filled, so callers must not use
// it.
bool ReadPnm(const fs::path& path, Picture& picture)
{
    const std::string bytes = ReadWholeFile(path);
    std::istringstream header(bytes);
    std::string magic;
    header >> magic >> picture.width >> picture.height;
    // A P4 header has no maximum value, so 1 stays in place and the check below can serve both
    // formats.
    int maxValue = 1;
    if (magic == "P6")
        header >> maxValue;
    if (!header || (magic != "P6" && magic != "P4") || maxValue != (magic == "P6" ? 255 : 1))
        return false;
    // One whitespace byte separates the header from the samples. Skipping more would lose data,
    // since a sample may itself look like whitespace.
    const size_t start = static_cast<size_t>(header.tellg()) + 1;
    const size_t pixels = static_cast<size_t>(picture.width) * picture.height;
    picture.rgb.resize(pixels * 3);
    if (magic == "P6") {
        // Checked before copying, because the size comes from the header and the file may be
        // shorter.
        if (bytes.size() < start + pixels * 3)
            return false;
        std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                  bytes.begin() + static_cast<std::ptrdiff_t>(start + pixels * 3), picture.rgb.begin());
        return true;
    }
    // Bitmap rows are padded to whole bytes: 10 pixels take (10 + 7) / 8 = 2 bytes.
    const size_t rowBytes = (static_cast<size_t>(picture.width) + 7) / 8;
    if (bytes.size() < start + rowBytes * picture.height)
        return false;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            // The leftmost pixel is the highest bit. For x = 9 this reads byte 1 of the row with
            // mask 0x80 >> 1 = 0x40.
            const auto byte = static_cast<uint8_t>(bytes[start + y * rowBytes + x / 8]);
            const uint8_t value = (byte & (0x80 >> (x % 8))) ? 0 : 255;
            std::fill_n(&picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3], 3, value);
        }
    return true;
}

// A non-interlaced grey PNG of 1 or 8 bits through the reader's inflater and PNG predictor.
bool ReadGreyPng(const fs::path& path, int* width, int* height, int* bits, std::vector<char>* rows)
{
    const std::string bytes = ReadWholeFile(path);
    // PNG numbers are big-endian. The cast to uint8_t comes first because char may be signed, and
    // a byte such as 0x80 would otherwise spread its sign over the upper bits.
    auto be32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8 | static_cast<uint8_t>(bytes[at + 3]);
    };
    std::string idat;
    // Chunks begin after the 8-byte signature. Each has 4 bytes of length, 4 of type, the data and
    // a 4-byte checksum, so the 13-byte IHDR at 8 puts the next chunk at 8 + 12 + 13 = 33.
    for (size_t at = 8; at + 8 <= bytes.size();) {
        const uint32_t length = be32(at);
        const std::string type = bytes.substr(at + 4, 4);
        if (at + 12 + length > bytes.size())
            return false;
        if (type == "IHDR") {
            *width = static_cast<int>(be32(at + 8));
            *height = static_cast<int>(be32(at + 12));
            *bits = static_cast<uint8_t>(bytes[at + 16]);
            if (bytes[at + 17] != 0 || bytes[at + 20] != 0)
                return false;  // not grey, or interlaced
        } else if (type == "IDAT") {
            // The compressed stream may be split over several IDAT chunks at arbitrary points, so
            // they are joined before inflating.
            idat += bytes.substr(at + 8, length);
        }
        at += 12 + length;
    }
    *rows = InflateData(idat.data(), static_cast<int>(idat.size()));
    // Each inflated row still starts with its filter byte. Undoing the filters needs the row
    // layout from IHDR, and afterwards the rows are plain packed samples.
    PredictorParams params;
    params.predictor = 15;
    params.columns = *width;
    params.colors = 1;
    params.bitsPerComponent = *bits;
    ApplyPredictor(*rows, params);
    return true;
}

bool HavePeer()
{
    // The shell returns a non-zero status when the program cannot be found, and that makes the
    // test skip instead of fail.
    return std::system("pdfimages -v >/dev/null 2>&1") == 0;
}

// A private folder for the peer's output, removed with the test.
class PeerFolder {
public:
    // The process id keeps test processes running at the same time apart. Two of these objects
    // alive in one process would share a folder, and the first destroyed would empty it for the
    // other.
    PeerFolder() : path_(fs::temp_directory_path() / ("image-corpus-" + std::to_string(getpid())))
    {
        // An earlier process with the same id may have left files behind, which would be mistaken
        // for the peer's new output.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    // Runs on a failed ASSERT too, since that returns from the test body.
    ~PeerFolder() { fs::remove_all(path_); }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// Colour and encoding decide how strictly the pixels of an image are compared.
struct PeerImage {
    std::string color;
    std::string encoding;
};

// What the peer lists, one entry per image in page and drawing order.
std::vector<PeerImage> PeerList(const fs::path& file)
{
    std::vector<PeerImage> encodings;
    // The quotes keep a path with spaces as one argument.
    const std::string command = "pdfimages -list '" + file.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return encodings;
    char line[512];
    int lineNumber = 0;
    while (fgets(line, sizeof line, pipe)) {
        // The first two lines are the column titles and a rule of dashes.
        if (++lineNumber <= 2)
            continue;
        std::istringstream fields(line);
        std::string field;
        PeerImage image;
        // Columns count from 0: colour is the sixth and encoding the ninth. A line with fewer
        // fields still gives an entry, with the missing strings empty, so the count stays one per
        // line.
        for (int i = 0; i < 9 && fields >> field; ++i) {
            if (i == 5)
                image.color = field;
            if (i == 8)
                image.encoding = field;
        }
        encodings.push_back(image);
    }
    pclose(pipe);
    return encodings;
}

// Every image of every page through the extraction driver, in order; the document keeps them.
std::vector<CEDOCImage*> PageImages(const fs::path& file, const std::u16string& rasteriser, CEDOCDocument& document)
{
    // The pointers stay valid only while the document lives, so callers declare the document
    // first.
    std::vector<CEDOCImage*> images;
    CosDocRef doc;
    const std::u16string path = platform::Utf8ToUtf16(file.string());
    CosOpenDocument(doc, path.c_str(), "\0");
    CosObjRef catalog;
    CosDocGetRoot(catalog, doc);
    for (int i = 0; i < CosDocGetPageCount(doc); ++i) {
        CosObjRef page;
        CosDocGetPage(page, doc, i);
        // Starts at a value that is not success, so a call that never sets it is noticed. The
        // checks are EXPECT because ASSERT cannot be used in a function that returns a value.
        int status = -1;
        // Pictures under invisible text (scans with OCR text) are kept.
        EXPECT_EQ(ExtractPage(page, catalog, &document, kOptionPageImages | kOptionKeepPicturesUnderText, "", 50000,
                              &status, rasteriser.empty() ? nullptr : rasteriser.c_str()),
                  0);
        EXPECT_EQ(status, 0) << "page " << i + 1;
    }
    // Walked once all pages are extracted. List order is what pairs each image with the peer's
    // numbering, as nothing else identifies them.
    for (auto at = document.pages.GetHeadPosition(); at;) {
        auto* page = static_cast<CEDOCPage*>(document.pages.GetNextValue(at));
        for (CEDOCImage* image : Objects<CEDOCImage>(page->images))
            images.push_back(image);
    }
    return images;
}

class ImageCorpus : public testing::TestWithParam<const char*> {};

TEST_P(ImageCorpus, EveryImageReachesThePageWithThePeersPixels)
{
    const fs::path file = CorpusFile(GetParam());
    if (!fs::exists(file))
        GTEST_SKIP() << "corpus absent";
    if (!HavePeer())
        GTEST_SKIP() << "pdfimages not found";
    PeerFolder folder;
    const std::string command =
        "pdfimages '" + file.string() + "' '" + (folder.Path() / "img").string() + "' >/dev/null 2>&1";
    // Writing the pictures and listing them are two separate runs; both number the images in the
    // same order, which lets the loop below pair them by index.
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::vector<PeerImage> list = PeerList(file);

    CEDOCDocument document;
    std::vector<CEDOCImage*> images = PageImages(file, u"", document);
    // Stops the test here, because one missing or extra image would shift all later pairs.
    ASSERT_EQ(images.size(), list.size());
    for (size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE("image " + std::to_string(i) + " (" + list[i].color + ", " + list[i].encoding + ")");
        char name[32];
        // The peer numbers its files with at least three digits: image 7 is img-007.
        std::snprintf(name, sizeof name, "img-%03zu", i);
        Picture peer;
        const fs::path ppm = folder.Path() / (std::string(name) + ".ppm");
        // Monochrome pictures are written as .pbm and others as .ppm, so the extension is found by
        // looking.
        ASSERT_TRUE(ReadPnm(fs::exists(ppm) ? ppm : folder.Path() / (std::string(name) + ".pbm"), peer));
        const CEDOCImage& image = *images[i];
        // 1-bit rows are padded to whole bytes in the model.
        EXPECT_GE(image.width, peer.width);
        // Padding adds at most 7 columns: a peer width of 10 may appear as 16 but not as 18.
        EXPECT_LT(image.width, peer.width + 8);
        ASSERT_EQ(image.height, peer.height);
        const std::vector<uint8_t> pixels = Pixels(image);
        // Guards the indexing below, since Pixels gives an empty vector when the image has no
        // data.
        ASSERT_EQ(pixels.size(), static_cast<size_t>(image.width) * image.height * 3);
        long long differing = 0;
        long long totalDifference = 0;
        for (int y = 0; y < peer.height; ++y)
            for (int x = 0; x < peer.width; ++x)
                for (int c = 0; c < 3; ++c) {
                    // The two buffers have different row lengths when ours is padded, so each
                    // index uses its own width. The loop ends at the peer's width and padding
                    // columns are not compared.
                    const int ours = pixels[(static_cast<size_t>(y) * image.width + x) * 3 + c];
                    const int theirs = peer.rgb[(static_cast<size_t>(y) * peer.width + x) * 3 + c];
                    // Counts colour components, not pixels, so one wrong pixel can add up to 3.
                    differing += ours != theirs;
                    totalDifference += std::abs(ours - theirs);
                }
        const bool lossy = list[i].encoding == "jpeg" || list[i].encoding == "jpx";
        // Mean difference per component on the 0 to 255 scale: a total of 12 over a 2 x 1 picture
        // is 12 / 6 = 2.
        const double mean = static_cast<double>(totalDifference) / (peer.width * peer.height * 3.0);
        if (!lossy)
            EXPECT_EQ(differing, 0);
        else if (list[i].color == "cmyk")
            EXPECT_LT(mean, 24.0) << "CMYK takes the model's own conversion to RGB";
        else
            EXPECT_LT(mean, 4.0) << "decoders of lossy data may round differently";
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ImageCorpus,
                         testing::Values("image-png-flate.pdf", "filters.pdf", "image-dct.pdf", "image-jpx.pdf",
                                         "scan-ccitt-g3.pdf", "scan-ccitt-g4.pdf"),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // names must be unique: "image-png-flate.pdf" becomes
                             // "imagepngflate".
                             std::string name = info.param;
                             name = name.substr(0, name.find('.'));
                             std::erase(name, '-');
                             return name;
                         });

// The rasteriser is built beside this test, in the build tree's standins folder (or where
// TIDE_RASTERKIT_DIR says, for a test binary run from elsewhere).
fs::path RasterkitFolder()
{
    if (const char* folder = std::getenv("TIDE_RASTERKIT_DIR"))
        return folder;
    // With an error_code the call reports failure instead of throwing, and an empty path is
    // returned.
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    // The first step drops the binary's name and the next two climb two folders: /b/x/y/test leads
    // to /b/standins/rasterkit.
    return self.parent_path().parent_path().parent_path() / "standins" / "rasterkit";
}

class ImageJBIG2Corpus : public testing::TestWithParam<const char*> {};

TEST_P(ImageJBIG2Corpus, DecodesToTheReferenceBitmapThroughThePage)
{
    const fs::path file = CorpusFile(GetParam());
    const fs::path reference = fs::path(TIDE_CORPUS_DIR) / "truth" / "image-jbig2.reference.png";
    const fs::path rasterkit = RasterkitFolder();
    if (!fs::exists(file) || !fs::exists(reference))
        GTEST_SKIP() << "corpus absent";
    if (!fs::exists(rasterkit / "librasterkit.so"))
        GTEST_SKIP() << "rasterkit not built";
    int width = 0, height = 0, bits = 0;
    std::vector<char> rows;
    ASSERT_TRUE(ReadGreyPng(reference, &width, &height, &bits, &rows));
    // The comparison below reads single bits, so a reference of another depth would be misread.
    ASSERT_EQ(bits, 1);

    CEDOCDocument document;
    std::vector<CEDOCImage*> images = PageImages(file, platform::Utf8ToUtf16(rasterkit.string()), document);
    ASSERT_EQ(images.size(), 1u);
    const CEDOCImage& image = *images[0];
    ASSERT_EQ(image.width, width);
    ASSERT_EQ(image.height, height);
    const std::vector<uint8_t> pixels = Pixels(image);
    const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
    // Confirms that one filter byte per row is gone and the rows are complete before they are
    // indexed.
    ASSERT_EQ(rows.size(), rowBytes * height);
    long long differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // In a grey PNG a set bit is white, the opposite of the bitmap format read by ReadPnm.
            const bool white = rows[y * rowBytes + x / 8] & (0x80 >> (x % 8));
            const uint8_t* rgb = &pixels[(static_cast<size_t>(y) * width + x) * 3];
            const uint8_t expected = white ? 255 : 0;
            // Adds 1 for a pixel however many of its components differ.
            differing += rgb[0] != expected || rgb[1] != expected || rgb[2] != expected;
        }
    EXPECT_EQ(differing, 0);
}

// The names go by position, so a third file would need its own name here; a second "Mmr" would
// clash.
INSTANTIATE_TEST_SUITE_P(Files, ImageJBIG2Corpus, testing::Values("image-jbig2-generic.pdf", "image-jbig2-mmr.pdf"),
                         [](const auto& info) { return std::string(info.index == 0 ? "Generic" : "Mmr"); });

} // namespace
