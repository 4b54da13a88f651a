// The JBIG2 road end to end: both corpus images decode through rasterkit to the reference
// bitmap bit for bit, also from an encrypted copy; the stream takes the bitmap as its decoded
// data once; the private temporary folder is gone after success and after failures; the BMP
// reader and the JBIG2 filter test.
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosInterface.h"
#include "engine/reader/CosStream.h"
#include "engine/reader/jbig2/JBIG2Rasterizer.h"
#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::PdfBuilder;

// Each byte of the path becomes one UTF-16 unit, so the folder has to be an ASCII path.
const std::u16string kRasterkitDir = [] {
    std::string dir = TIDE_RASTERKIT_DIR;
    return std::u16string(dir.begin(), dir.end());
}();

fs::path Corpus(const char* name) { return fs::path(TIDE_CORPUS_DIR) / "pdf" / name; }

std::u16string Wide(const fs::path& path)
{
    std::string text = path.string();
    return std::u16string(text.begin(), text.end());
}

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<char> rows;  // (width + 7) / 8 bytes a row, a set bit is white
    bool Pixel(int x, int y) const
    {
        // Bits run from the high end of each byte. With width 12 a row takes 2 bytes, and pixel
        // (10, 1) is read from byte 1 * 2 + 10 / 8 = 3 with mask 0x80 >> 2 = 0x20.
        return rows[static_cast<size_t>(y) * ((width + 7) / 8) + x / 8] & (0x80 >> (x % 8));
    }
};

Bitmap ReadPng(const fs::path& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Bitmap bitmap;
    // A failed read returns the bitmap with width 0, which is how a caller can tell it from a real
    // image.
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return bitmap;
    // Asking for 8-bit grey makes libpng convert whatever the file holds, so the loop below can
    // count on one byte a pixel and rows without padding.
    image.format = PNG_FORMAT_GRAY;
    std::vector<png_byte> grey(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr))
        return bitmap;
    bitmap.width = static_cast<int>(image.width);
    bitmap.height = static_cast<int>(image.height);
    const int rowBytes = (bitmap.width + 7) / 8;
    bitmap.rows.assign(static_cast<size_t>(rowBytes) * bitmap.height, 0);
    // Packs the grey bytes into the layout of Bitmap: 128 and above sets the bit (white), 127 and
    // below leaves it clear. The rows start out as zeros, so only white pixels need a write.
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x)
            if (grey[static_cast<size_t>(y) * bitmap.width + x] >= 128)
                bitmap.rows[static_cast<size_t>(y) * rowBytes + x / 8] |= static_cast<char>(0x80 >> (x % 8));
    return bitmap;
}

// Counts differing pixels, so that a failure says how far off the decode is.
int DifferingPixels(const Bitmap& a, const Bitmap& b)
{
    // Bitmaps of unequal size give -1, which can't be mistaken for the 0 of a perfect match.
    if (a.width != b.width || a.height != b.height)
        return -1;
    int count = 0;
    // Going pixel by pixel leaves the unused bits at the end of a row out of the comparison;
    // comparing whole bytes would count them.
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            count += a.Pixel(x, y) != b.Pixel(x, y);
    return count;
}

// Points the system temporary folder at a fresh folder for one test, so that what the road
// leaves behind shows.
class ScopedTempDir {
public:
    ScopedTempDir()
    {
        // The path has to be worked out before TMPDIR changes, as temp_directory_path() reads that
        // variable. A folder left by an earlier process with the same id is cleared first, or
        // IsEmpty() would report its files.
        path_ = fs::temp_directory_path() / ("jbig2-road-" + std::to_string(getpid()));
        fs::remove_all(path_);
        fs::create_directories(path_);
        // The old value is copied into a string before setenv, because the pointer from getenv may
        // no longer hold it afterwards.
        const char* old = std::getenv("TMPDIR");
        if (old)
            old_ = old;
        // Kept apart from old_ so that the destructor can tell a variable that was unset from one
        // set to an empty string.
        hadOld_ = old != nullptr;
        setenv("TMPDIR", path_.c_str(), 1);
    }
    ~ScopedTempDir()
    {
        if (hadOld_)
            setenv("TMPDIR", old_.c_str(), 1);
        else
            unsetenv("TMPDIR");
        fs::remove_all(path_);
    }
    bool IsEmpty() const { return fs::is_empty(path_); }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
    std::string old_;
    bool hadOld_ = false;
};

// The document's first stream whose filter names JBIG2Decode.
int FindJBIG2Image(CosDoc& doc)
{
    // Object 0 heads the free list in a PDF, so the search starts at 1 and 0 is left to mean that
    // no such image was found.
    for (int number = 1; number < doc.GetTableSize(); ++number) {
        CosObjOwner object = doc.GetObject(number);
        if (auto* stream = CosAs<CosStream>(object); stream && IsJBIG2(*stream))
            return number;
    }
    return 0;
}

// Runs the body and turns its exception into text, so that a test can compare messages with
// EXPECT_EQ. If nothing is thrown, the marker text makes the comparison fail readably. Exceptions
// not derived from std::exception pass through.
std::string Message(const std::function<void()>& body)
{
    try {
        body();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

// The bytes must outlive the document.
std::unique_ptr<CosDoc> OpenMemory(const std::string& bytes)
{
    CosMemorySource source;
    source.data = bytes.data();
    source.size = static_cast<int>(bytes.size());
    return std::make_unique<CosDoc>(source, "\0");
}

// The parameter is a file name in the corpus's pdf folder. Every file is compared with the same
// reference picture.
class JBIG2Corpus : public testing::TestWithParam<const char*> {};

TEST_P(JBIG2Corpus, DecodesToTheReferenceBitmap)
{
    const fs::path file = Corpus(GetParam());
    const fs::path reference = fs::path(TIDE_CORPUS_DIR) / "truth" / "image-jbig2.reference.png";
    if (!fs::exists(file) || !fs::exists(reference))
        GTEST_SKIP() << "corpus absent";
    Bitmap expected = ReadPng(reference);
    // Stops here if the PNG could not be read, so that a broken reference isn't reported as a
    // wrong decode.
    ASSERT_GT(expected.width, 0);

    // Has to exist before the decode, so that temporary files made through TMPDIR land in the
    // folder checked at the end.
    ScopedTempDir temp;
    const std::u16string path = Wide(file);
    CosDoc doc(path.c_str(), "\0");
    int image = FindJBIG2Image(doc);
    ASSERT_GT(image, 0);
    Bitmap decoded;
    RasterizeJBIG2Image(doc, image, kRasterkitDir.c_str(), &decoded.width, &decoded.height, &decoded.rows);
    EXPECT_EQ(DifferingPixels(decoded, expected), 0);
    // The pixel comparison can't see surplus bytes, so the size is checked too: the rows must be
    // packed without any padding of the BMP kind.
    EXPECT_EQ(decoded.rows.size(), static_cast<size_t>((decoded.width + 7) / 8) * decoded.height);
    EXPECT_TRUE(temp.IsEmpty());
}

// The image of an encrypted copy is decrypted into the one-page file and still decodes.
TEST_P(JBIG2Corpus, EncryptedCopyDecodesToo)
{
#ifndef TIDE_QPDF
    GTEST_SKIP() << "qpdf not found";
#else
    const fs::path file = Corpus(GetParam());
    const fs::path reference = fs::path(TIDE_CORPUS_DIR) / "truth" / "image-jbig2.reference.png";
    if (!fs::exists(file) || !fs::exists(reference))
        GTEST_SKIP() << "corpus absent";
    ScopedTempDir temp;
    struct Cipher {
        const char* name;
        const char* options;
    };
    // Both runs use 128-bit keys and differ only in the cipher, so each way of decrypting the
    // image data is covered.
    for (const Cipher& cipher : {Cipher{"rc4-128", "128 --use-aes=n"}, Cipher{"aes-128", "128 --use-aes=y"}}) {
        SCOPED_TRACE(cipher.name);
        // TMPDIR already points at the scoped folder here. The copy goes into its parent, since
        // inside the folder it would be in the way of the IsEmpty() check.
        const fs::path encrypted = fs::temp_directory_path().parent_path() /
                                   ("jbig2-enc-" + std::to_string(getpid()) + "-" + cipher.name + ".pdf");
        // qpdf takes the user password, then the owner password, then the key length and its
        // options, closed by "--". It wants --allow-weak-crypto before it will write RC4.
        std::string command = std::string(TIDE_QPDF) + " --allow-weak-crypto --encrypt secret owner " +
                              cipher.options + " -- " + file.string() + " " + encrypted.string();
        ASSERT_EQ(std::system(command.c_str()), 0);
        const std::u16string path = Wide(encrypted);
        // Declared outside the inner block because the block closes the document before the
        // encrypted file is removed, while the bitmap is still needed after that.
        Bitmap decoded;
        {
            CosDoc doc(path.c_str(), "secret\0");
            // Without this check a copy that came out unencrypted would decode just as well, and
            // the test would prove nothing.
            ASSERT_TRUE(doc.Decryptor().IsEncrypted());
            int image = FindJBIG2Image(doc);
            ASSERT_GT(image, 0);
            RasterizeJBIG2Image(doc, image, kRasterkitDir.c_str(), &decoded.width, &decoded.height,
                                &decoded.rows);
        }
        fs::remove(encrypted);
        EXPECT_EQ(DifferingPixels(decoded, ReadPng(reference)), 0);
    }
    EXPECT_TRUE(temp.IsEmpty());
#endif
}

// The name generator goes by position: index 0 is "Generic" and any other is "Mmr". A third file
// needs a name of its own here, since GoogleTest demands unique test names.
INSTANTIATE_TEST_SUITE_P(Files, JBIG2Corpus, testing::Values("image-jbig2-generic.pdf", "image-jbig2-mmr.pdf"),
                         [](const auto& info) { return std::string(info.index == 0 ? "Generic" : "Mmr"); });

// Through the handle interface: the bitmap becomes the stream's decoded data, once.
TEST(JBIG2Road, StreamTakesTheBitmapOnce)
{
    const fs::path file = Corpus("image-jbig2-mmr.pdf");
    if (!fs::exists(file))
        GTEST_SKIP() << "corpus absent";
    ScopedTempDir temp;
    CosDocRef doc;
    const std::u16string path = Wide(file);
    CosOpenDocument(doc, path.c_str(), "\0");
    // The handles walk from page 0 through Resources and XObject to the image named Im1. The cast
    // below gives null if the walk ends at something other than a stream.
    CosObjRef page, resources, xobjects, image;
    CosDocGetPage(page, doc, 0);
    CosDictGet(resources, page, "Resources");
    CosDictGet(xobjects, resources, "XObject");
    CosDictGet(image, xobjects, "Im1");
    auto* stream = dynamic_cast<CosStream*>(image.Object());
    ASSERT_NE(stream, nullptr);

    const char* bits = LoadJBIG2Bitmap(*stream, kRasterkitDir.c_str());
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(stream->imageWidth, 1240);
    EXPECT_EQ(stream->imageHeight, 1754);
    int length = 0;
    // The pointers are compared, not the contents: the stream must hand out the very buffer that
    // LoadJBIG2Bitmap returned.
    EXPECT_EQ(CosGetStreamData(image, &length), bits);
    // A row of 1240 pixels takes (1240 + 7) / 8 = 155 bytes, so the whole bitmap is 155 * 1754 =
    // 271870 bytes.
    EXPECT_EQ(length, 155 * 1754);
    // Once the stream holds its decoded data, a further call returns null without throwing, so
    // here null doesn't mean failure.
    EXPECT_EQ(LoadJBIG2Bitmap(*stream, kRasterkitDir.c_str()), nullptr);
    EXPECT_TRUE(temp.IsEmpty());
}

TEST(JBIG2Road, FailuresLeaveNothingBehind)
{
    PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>")
        .Object(2, "<< /Type /Pages /Kids [] /Count 0 >>")
        .Stream(3, "/Type /XObject /Subtype /Image /Width 16 /Height 4 /BitsPerComponent 1 /Filter /JBIG2Decode",
                "not JBIG2 data at all");
    const std::string pdf = builder.Build();
    // This is the system temporary folder, read before any ScopedTempDir changes TMPDIR. It
    // needn't be empty; the case only relies on there being no rasterkit in it. The string must
    // outlive the cases, which keep a pointer into it.
    const std::u16string emptyFolder = Wide(fs::temp_directory_path());
    struct Case {
        const char* name;
        const char16_t* folder;
        int image;
        const char* message;
    };
    // Three different causes share one message. Only the last case gets another, because object 1
    // is the catalog, a plain dictionary and not an image stream.
    const Case cases[] = {
        {"no rasterkit in the folder", emptyFolder.c_str(), 3, "Failed to rasterize PDF"},
        {"no folder", u"", 3, "Failed to rasterize PDF"},
        {"data rasterkit cannot decode", kRasterkitDir.c_str(), 3, "Failed to rasterize PDF"},
        {"not an image", kRasterkitDir.c_str(), 1, "Invalid PDF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case pins leftovers on the case that made them. Being declared
        // before the document, it is also destroyed after it.
        ScopedTempDir temp;
        auto doc = OpenMemory(pdf);
        int width = 0, height = 0;
        std::vector<char> data;
        EXPECT_EQ(Message([&] { RasterizeJBIG2Image(*doc, c.image, c.folder, &width, &height, &data); }),
                  c.message);
        EXPECT_TRUE(temp.IsEmpty());
    }

    // A failed round trip leaves the stream undecoded, so a later call tries again.
    auto doc = OpenMemory(pdf);
    CosObjOwner object = doc->GetObject(3);
    auto* stream = CosAs<CosStream>(object);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(Message([&] { LoadJBIG2Bitmap(*stream, u""); }), "Failed to rasterize PDF");
    EXPECT_FALSE(stream->IsDecoded());
}

// With a rasteriser that gives an empty bitmap: the files lived in a private folder while the
// call ran, the stream is marked failed, and later decodes say so.
TEST(JBIG2Road, EmptyBitmapMarksTheStreamFailed)
{
    PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>")
        .Object(2, "<< /Type /Pages /Kids [] /Count 0 >>")
        .Stream(3, "/Type /XObject /Subtype /Image /Width 8 /Height 1 /Filter /JBIG2Decode", "data");
    const std::string pdf = builder.Build();
    ScopedTempDir temp;
    // The log lies beside the scoped folder, not in it, so that it doesn't spoil the IsEmpty()
    // check at the end.
    const fs::path log = temp.Path().parent_path() / ("fake-rasterkit-" + std::to_string(getpid()) + ".log");
    // LoadJBIG2Bitmap takes only a stream and a folder, so the environment carries the log path to
    // the fake rasteriser.
    setenv("FAKE_RASTERKIT_LOG", log.c_str(), 1);
    const std::string fakeDir = TIDE_FAKE_RASTERKIT_DIR;
    const std::u16string fake(fakeDir.begin(), fakeDir.end());

    auto doc = OpenMemory(pdf);
    CosObjOwner object = doc->GetObject(3);
    auto* stream = CosAs<CosStream>(object);
    ASSERT_NE(stream, nullptr);
    // The first call reports the empty bitmap by returning null, not by throwing. The stream then
    // counts as both decoded and failed, and it is this state that makes the later calls throw.
    EXPECT_EQ(LoadJBIG2Bitmap(*stream, fake.c_str()), nullptr);
    EXPECT_TRUE(stream->IsDecoded());
    EXPECT_TRUE(stream->HasFailed());
    EXPECT_EQ(Message([&] { LoadJBIG2Bitmap(*stream, fake.c_str()); }), "load stream failed");
    EXPECT_EQ(Message([&] { stream->GetDecodedData(); }), "load stream failed");
    unsetenv("FAKE_RASTERKIT_LOG");

    std::ifstream in(log);
    std::string modes;
    std::getline(in, modes);
    fs::remove(log);
    // These are octal permission modes. Neither 700 nor 600 gives group or others any access. They
    // have to be logged during the call, because the temporary files are gone once it returns.
    EXPECT_EQ(modes, "700 600");
    EXPECT_TRUE(temp.IsEmpty());
}

TEST(JBIG2Road, IsJBIG2)
{
    struct Case {
        const char* filter;
        bool expected;
    };
    // The filter may be a single name or an array that contains it. A string in parentheses with
    // the same letters isn't a name and doesn't count, nor does a shorter name or a missing
    // filter.
    const Case cases[] = {
        {"/Filter /JBIG2Decode", true},
        {"/Filter [/FlateDecode /JBIG2Decode]", true},
        {"/Filter /JBIG2DecodeX", true},  // only the first 11 bytes count
        {"/Filter /JBIG2", false},
        {"/Filter /FlateDecode", false},
        {"/Filter (JBIG2Decode)", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        PdfBuilder builder;
        builder.Object(1, "<< /Type /Catalog >>").Stream(2, c.filter, "x");
        const std::string pdf = builder.Build();
        auto doc = OpenMemory(pdf);
        CosObjOwner object = doc->GetObject(2);
        auto* stream = CosAs<CosStream>(object);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(IsJBIG2(*stream), c.expected);
    }
}

// A 1-bit BMP as rasterkit writes it: rows bottom-up, padded to 4 bytes.
std::string Bmp(int width, int height, int planes, const std::vector<std::string>& rowsBottomUp)
{
    // Writes the lowest byte first, as BMP fields need: le(62, 4) gives 3E 00 00 00.
    auto le = [](uint32_t value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>(value >> (8 * i));
        return out;
    };
    // The pixels start at byte 62: 14 bytes of file header, 40 of info header and 8 of palette.
    // The file size field stays 0, so the cases that succeed also show that the reader doesn't
    // depend on it.
    std::string bmp = "BM" + le(0, 4) + le(0, 4) + le(62, 4);
    bmp += le(40, 4) + le(width, 4) + le(height, 4) + le(planes, 2) + le(1, 2) + std::string(24, '\0');
    // Palette entry 0 is black and entry 1 is white, which agrees with a set bit being white in
    // Bitmap.
    bmp += le(0, 4) + le(0xFFFFFF, 4);
    // Rows are added just as given, so the caller supplies the padding. That also lets a case pass
    // fewer rows than the height claims.
    for (const std::string& row : rowsBottomUp)
        bmp += row;
    return bmp;
}

TEST(JBIG2Road, ReadBmpFile)
{
    struct Case {
        const char* name;
        std::string bmp;
        bool ok;
        int width, height;
        std::string rows;  // top row first
    };
    // The length is given because a plain C string would end at the first zero byte.
    const std::string pad3("\0\0\0", 3);
    // Ten pixels need 2 bytes, padded to 4 in the file. The reader drops the padding and turns the
    // rows over, so AA C0 and 55 40 come out as 55 40 AA C0. A width of 100 needs 13 bytes, stored
    // as 16. The bad files have two planes, one row where two are declared, 30 of the 62 header
    // bytes, or a height of -1, which in a BMP means rows stored top-down.
    const Case cases[] = {
        {"two rows of 10 pixels", Bmp(10, 2, 1, {"\xAA\xC0" + pad3.substr(0, 2), "\x55\x40" + pad3.substr(0, 2)}),
         true, 10, 2, "\x55\x40\xAA\xC0"},
        {"100 x 50 keeps 13 bytes a row", Bmp(100, 50, 1, std::vector<std::string>(50, std::string(16, 'z'))), true,
         100, 50, std::string(13 * 50, 'z')},
        {"two planes", Bmp(8, 1, 2, {"\xFF" + pad3}), false, 0, 0, ""},
        {"rows cut short", Bmp(8, 2, 1, {"\xFF" + pad3}), false, 0, 0, ""},
        {"header cut short", Bmp(8, 1, 1, {}).substr(0, 30), false, 0, 0, ""},
        {"negative height", Bmp(8, -1, 1, {"\xFF" + pad3}), false, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.bmp);
        int width = 0, height = 0;
        std::vector<char> data;
        ASSERT_EQ(ReadBmpFile(&width, in, &height, &data), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(std::string(data.begin(), data.end()), c.rows);
    }
}

} // namespace
