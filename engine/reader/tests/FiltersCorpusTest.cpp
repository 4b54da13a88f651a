// End-to-end over the corpus files that exercise the stream filters: every page's content stream
// and image decode through the handle interface to the expected size, and the images equal what
// poppler's pdfimages extracts (exactly for lossless filters, within a few levels for DCT and
// lossy JPEG 2000). Files that are absent make the tests skip; the comparison with poppler
// skips when pdfimages is not installed.
#include "engine/reader/CosInterface.h"
#include "platform/text/TextCodec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// kExact asks for equal bytes, kClose allows a difference of 4 per byte, and kSizeOnly stops after
// the length check, before pdfimages is started.
enum class Compare { kExact, kClose, kSizeOnly };

// The geometry is what the decoded image must have; the expected byte count is worked out from it,
// not stored. A new row needs a page whose first XObject is the image.
struct PageCase {
    const char* file;
    int page;  // 0-based
    int width, height, samplesPerPixel, bitsPerSample;
    Compare compare;
};

// One image per page in each of these files.
const PageCase kCases[] = {
    {"filters.pdf", 0, 96, 96, 3, 8, Compare::kExact},               // ASCIIHex
    {"filters.pdf", 1, 96, 96, 3, 8, Compare::kExact},               // ASCII85
    {"filters.pdf", 2, 96, 96, 3, 8, Compare::kExact},               // LZW, TIFF predictor 2
    {"filters.pdf", 3, 96, 96, 3, 8, Compare::kExact},               // LZW, EarlyChange 0
    {"filters.pdf", 4, 96, 96, 3, 8, Compare::kExact},               // ASCII85 then Flate, PNG predictors
    {"filters.pdf", 5, 96, 96, 1, 8, Compare::kExact},               // RunLength
    {"filters.pdf", 6, 96, 96, 3, 8, Compare::kClose},               // ASCII85 then DCT
    {"image-dct.pdf", 0, 640, 420, 3, 8, Compare::kClose},           // baseline
    {"image-dct.pdf", 1, 640, 420, 3, 8, Compare::kClose},           // progressive
    {"image-dct.pdf", 2, 640, 420, 1, 8, Compare::kClose},           // grey
    {"image-dct.pdf", 3, 640, 420, 4, 8, Compare::kSizeOnly},        // CMYK: poppler converts it
    {"image-jpx.pdf", 0, 640, 420, 3, 8, Compare::kClose},           // lossy
    {"image-jpx.pdf", 1, 640, 420, 3, 8, Compare::kExact},           // lossless
    {"scan-ccitt-g3.pdf", 0, 850, 1100, 1, 1, Compare::kExact},      // K 0
    {"scan-ccitt-g3.pdf", 1, 850, 1100, 1, 1, Compare::kExact},      // K 4
    {"scan-ccitt-g4.pdf", 0, 1700, 2200, 1, 1, Compare::kExact},     // K -1
};

std::string CorpusPath(const char* file) { return std::string(TIDE_CORPUS_DIR "/pdf/") + file; }

CosDocRef Open(const std::string& path)
{
    // The path is converted because the open call takes UTF-16. The string is kept in a variable
    // so that its buffer lives through the call.
    std::u16string wide = platform::Utf8ToUtf16(path);
    CosDocRef doc;
    CosOpenDocument(doc, wide.c_str(), "\0");
    return doc;
}

CosObjRef PageImage(CosDocRef doc, int index)
{
    // Walks from the page through Resources to the XObject dictionary and takes an image from
    // there. The callback captures nothing, so the result travels through the untyped pointer to
    // image.
    CosObjRef page, resources, xobjects, image;
    CosDocGetPage(page, doc, index);
    CosDictGet(resources, page, "Resources");
    CosDictGet(xobjects, resources, "XObject");
    CosEnumerate(
        xobjects,
        [](CosObjRef, CosObjRef value, void* out, void*) {
            *static_cast<CosObjRef*>(out) = value;
            // One entry is enough, as these pages hold one image each. With more, the pick would
            // depend on the order of enumeration.
            return false;
        },
        &image, nullptr);
    return image;
}

std::string StreamBytes(CosObjRef stream)
{
    // Copies the bytes into a string. A null pointer becomes an empty string, so callers see a
    // failed read as a wrong length or as empty text.
    int length = 0;
    const char* data = CosGetStreamData(stream, &length);
    return data ? std::string(data, static_cast<size_t>(length)) : std::string();
}

// The samples of a binary netpbm file; for bitmaps (P4, 1 = black) flipped to the PDF's
// default 1 = white.
bool ReadNetpbm(const fs::path& path, std::string& samples, int& channels)
{
    // A missing file reads as no bytes and fails the size check below, which lets the caller try
    // one file name after another.
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 3 || bytes[0] != 'P')
        return false;
    char kind = bytes[1];
    // The count includes the magic number. P4 has width and height after it, the other kinds also
    // a maximum value, so the loop reads two or three numbers.
    int fields = kind == '4' ? 3 : 4;
    size_t at = 2;
    for (int field = 1; field < fields; ++field) {
        while (at < bytes.size() && (isspace(static_cast<unsigned char>(bytes[at])) || bytes[at] == '#')) {
            if (bytes[at] == '#')
                at = bytes.find('\n', at);
            ++at;
        }
        while (at < bytes.size() && isdigit(static_cast<unsigned char>(bytes[at])))
            ++at;
    }
    // Exactly one whitespace byte separates the header from the samples. Skipping more would eat
    // samples whose value happens to be that of a space or newline.
    samples = bytes.substr(at + 1);
    channels = kind == '6' ? 3 : 1;
    // Whole bytes are flipped, padding included. A row of 850 pixels takes 107 bytes with 6
    // padding bits, and the exact comparison covers those too.
    if (kind == '4')
        for (char& c : samples)
            c = static_cast<char>(~c);
    return kind == '4' || kind == '5' || kind == '6';
}

class FiltersCorpus : public testing::TestWithParam<PageCase> {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so the bodies may assume that the file
        // is there.
        if (!fs::exists(CorpusPath(GetParam().file)))
            GTEST_SKIP() << "corpus file absent";
    }
};

TEST_P(FiltersCorpus, ContentStreamDecodes)
{
    const PageCase& c = GetParam();
    CosDocRef doc = Open(CorpusPath(c.file));
    CosObjRef page, contents;
    CosDocGetPage(page, doc, c.page);
    CosDictGet(contents, page, "Contents");
    ASSERT_EQ(CosGetType(contents), kCosTypeStream);
    std::string text = StreamBytes(contents);
    ASSERT_FALSE(text.empty());
    // The other files carry no known text, so a non-empty stream has to do for them. Page numbers
    // in the text start at 1, those in the table at 0.
    if (std::string(c.file) == "filters.pdf") {
        EXPECT_NE(text.find("(Filter test page " + std::to_string(c.page + 1) + ")"), std::string::npos) << text;
    }
}

TEST_P(FiltersCorpus, ImageDecodesLikePoppler)
{
    const PageCase& c = GetParam();
    CosDocRef doc = Open(CorpusPath(c.file));
    CosObjRef image = PageImage(doc, c.page);
    ASSERT_EQ(CosGetType(image), kCosTypeStream);
    std::string ours = StreamBytes(image);
    // Rows are padded to whole bytes: 1700 pixels of 1 bit take (1700 + 7) / 8 = 213 bytes, and
    // 2200 such rows 468600.
    size_t rowBytes = (static_cast<size_t>(c.width) * c.samplesPerPixel * c.bitsPerSample + 7) / 8;
    ASSERT_EQ(ours.size(), rowBytes * static_cast<size_t>(c.height));
    if (c.compare == Compare::kSizeOnly)
        return;

    // The process id keeps test processes that run at the same time out of each other's files.
    fs::path folder = fs::temp_directory_path() / ("filters-corpus-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::string prefix = (folder / "img").string();
    // pdfimages counts pages from 1. First and last page are the same, so the one image gets the
    // number 000. The quotes keep paths with spaces in one piece.
    std::string command = "pdfimages -f " + std::to_string(c.page + 1) + " -l " + std::to_string(c.page + 1) +
                          " '" + CorpusPath(c.file) + "' '" + prefix + "' 2>/dev/null";
    int status = std::system(command.c_str());
    std::string theirs;
    int channels = 0;
    // The extension depends on the kind of image written, so colour, bitmap and grey names are
    // tried in turn. A nonzero status, as from a missing program, skips the reading altogether.
    bool read = status == 0 && ReadNetpbm(fs::path(prefix + "-000.ppm"), theirs, channels);
    if (!read)
        read = status == 0 && (ReadNetpbm(fs::path(prefix + "-000.pbm"), theirs, channels) ||
                               ReadNetpbm(fs::path(prefix + "-000.pgm"), theirs, channels));
    // The samples are in memory by now. The folder has to go before the skip below, which returns
    // from the test.
    fs::remove_all(folder);
    if (!read)
        GTEST_SKIP() << "pdfimages unavailable";
    // Poppler writes grey images as RGB: compare with the first channel.
    if (channels == 3 && c.samplesPerPixel == 1) {
        std::string grey;
        for (size_t i = 0; i < theirs.size(); i += 3)
            grey.push_back(theirs[i]);
        theirs.swap(grey);
    }
    // Equal lengths are required before the loop further down indexes both strings.
    ASSERT_EQ(theirs.size(), ours.size());
    if (c.compare == Compare::kExact) {
        EXPECT_TRUE(theirs == ours);
        return;
    }
    int worst = 0;
    for (size_t i = 0; i < ours.size(); ++i)
        worst = std::max(worst, std::abs(static_cast<unsigned char>(ours[i]) - static_cast<unsigned char>(theirs[i])));
    EXPECT_LE(worst, 4);
}

std::string CaseName(const testing::TestParamInfo<PageCase>& info)
{
    // Test names may hold letters, digits and underscores, and must differ. The file stem and page
    // give that: page 1 of scan-ccitt-g3.pdf becomes scan_ccitt_g3_page2.
    std::string name = fs::path(info.param.file).stem().string() + "_page" + std::to_string(info.param.page + 1);
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

// Both tests run once for each of the 16 table rows.
INSTANTIATE_TEST_SUITE_P(Files, FiltersCorpus, testing::ValuesIn(kCases), CaseName);

} // namespace
