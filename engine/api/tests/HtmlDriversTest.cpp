// The HTML 4 exports: the file, the memory and the memory-PDF roads give the same document and
// pictures; failures leave no HTML file and no picture folder; the memory result's layout.
#include "engine/api/HtmlDrivers.h"
#include "engine/api/tests/HelveticaPages.h"
#include "platform/file/SaveFile.h"
#include "platform/text/TextCodec.h"
#include "testsupport/CorpusFiles.h"
#include "testsupport/PdfBuilder.h"
#include "testsupport/TextFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

using namespace tideconv;

namespace {

namespace fs = std::filesystem;

// Decodes UTF-8, so the é of the test names becomes one UTF-16 unit instead of two widened bytes.
std::u16string HtmlTestWide(const std::string& text) { return platform::Utf8ToUtf16(text); }

// Fills a fixed array of an options block, terminator included. N is deduced from the field but
// not compared with the text, so a caller must pass a text of at most N - 1 UTF-16 units.
template <size_t N>
void HtmlTestCopy(char16_t (&field)[N], const std::string& text)
{
    const std::u16string wide = HtmlTestWide(text);
    std::memcpy(field, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
}

// Gives each test a fresh folder holding a three-page PDF, with option and product blocks ready to
// pass. The folder name depends only on the process id, so tests of one process use the same path
// in turn and rely on TearDown to empty it; separate processes running at once stay apart.
class HtmlDriversTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("tide-html-drivers-" + std::to_string(getpid()));
        fs::create_directories(folder_);
        info_.cbSize = CPI_PRODUCTINFO_SIZE;
        options_.cbSize = CPI_HTML4OPTIONS_SIZE;
        // Flag 0x1 is needed for any conversion here: the drivers refuse a block without it with
        // CPI_ERR_HTML4_OPTIONS, as the failure test checks.
        options_.flags = 0x1;
        options_.jpegQuality = 75;
        options_.resolution = 96;
        pdf_ = Write("three.pdf", HelveticaPagesPdf({{612, 792, "BT /F1 12 Tf 72 700 Td (First page) Tj ET"},
                                                    {612, 792, "BT /F1 12 Tf 72 700 Td (Second page) Tj ET"},
                                                    {612, 792, "BT /F1 12 Tf 72 700 Td (Third page) Tj ET"}}));
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        // The temporary stream closes at the end of this statement, so the file is complete when
        // its path is returned.
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
        return (folder_ / name).string();
    }
    // Names directly inside the test folder, without descending into subfolders. Tests compare the
    // list before and after a call to see whether anything was left behind.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no fixed order; sorting makes two snapshots comparable with ==.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder_;
    std::string pdf_;
    CPIPRODUCTINFO info_{};
    CPIHTML4OPTIONS options_{};
};

// Every file of a folder by name.
std::map<std::string, std::string> FolderFiles(const fs::path& folder)
{
    // A missing folder gives an empty map instead of an exception, so a caller that needs the
    // folder to exist has to check that separately.
    std::map<std::string, std::string> files;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            files[entry.path().filename().string()] = tide_test::ReadWholeFile(entry.path());
    return files;
}

// Puts the pictures of a memory result into the same name-to-bytes form as FolderFiles, so the two
// roads can be compared with one ==. The bytes are copied, so the map outlives the release of the
// result. Two pictures of the same name would fold into one entry.
std::map<std::string, std::string> ResultPictures(const HtmlMemoryResult& result)
{
    std::map<std::string, std::string> files;
    for (int i = 0; i < result.imageCount; ++i)
        files[result.images[i].name] =
            std::string(reinterpret_cast<const char*>(result.images[i].data), static_cast<size_t>(result.images[i].size));
    return files;
}

// A page with a text field without a background colour: its rule needs the blank picture.
std::string TransparentFieldPdf()
{
    testsupport::PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>");
    builder.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    builder.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] /Contents 5 0 R "
                      "/Resources << /Font << /F1 6 0 R >> >> >>");
    // The widget has no /MK dictionary, which is where a /BG background colour would stand. It is
    // listed both in the form's /Fields and in the page's /Annots.
    builder.Object(4, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Ada) /Rect [72 600 300 624] "
                      "/DA (/F1 12 Tf 0 g) /P 3 0 R >>");
    builder.Stream(5, "", "BT /F1 12 Tf 72 700 Td (Name) Tj ET");
    builder.Object(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    return builder.Build();
}

// Takes the file driver's output as the reference, then expects the path and byte-buffer memory
// drivers to match it exactly in HTML text, picture names and picture bytes.
TEST_F(HtmlDriversTest, MemoryRoadsGiveTheFileDriversDocumentAndPictures)
{
    const std::string field = Write("field.pdf", TransparentFieldPdf());
    std::vector<std::pair<std::string, uint32_t>> cases = {{field, 0x1u}, {field, 0x1u | 0x2u | 0x4u}};
    // The corpus cases join in only when the file is found; the generated field PDF keeps the test
    // meaningful without a corpus.
    if (const std::string corpus = testsupport::CorpusPdf("image-dct.pdf"); !corpus.empty())
        cases.insert(cases.end(), {{corpus, 0x1u}, {corpus, 0x1u | 0x4u}});
    for (const auto& [source, flags] : cases) {
        SCOPED_TRACE(source + " " + std::to_string(flags));
        options_.flags = flags;
        // The space and the é make the base name differ between its UTF-8 form on disk and its
        // percent-encoded form in links. The base name also decides the picture folder: the output
        // is doc.html, yet the folder is "my café_images".
        HtmlTestCopy(options_.baseName, "my café");
        const std::string output = (folder_ / "doc.html").string();
        ASSERT_EQ(CPIConvertHTML4(HtmlTestWide(source).c_str(), HtmlTestWide(output).c_str(), nullptr, nullptr, -1, -1,
                                  nullptr, &options_, &info_),
                  CPI_OK);
        const std::string html = tide_test::ReadWholeFile(output);
        const auto pictures = FolderFiles(folder_ / "my café_images");
        // FolderFiles hides a missing folder, so without this check a run that made none could
        // still match a memory result with no pictures.
        ASSERT_TRUE(fs::is_directory(folder_ / "my café_images"));

        // In memory the caller names the folder the file driver would have made.
        CPIHTML4OPTIONS memory = options_;
        memory.flags |= 0x8;
        HtmlTestCopy(memory.imageFolder, "my café_images/");
        const std::string bytes = tide_test::ReadWholeFile(source);
        HtmlMemoryResult* fromPath = nullptr;
        HtmlMemoryResult* fromBytes = nullptr;
        ASSERT_EQ(CPIConvertHTML4Mem2(HtmlTestWide(source).c_str(), nullptr, nullptr, -1, -1, nullptr, &memory, &info_,
                                      &fromPath),
                  CPI_OK);
        ASSERT_EQ(CPIConvertHTML4Mem3(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, -1, -1, nullptr,
                                      &memory, &info_, &fromBytes),
                  CPI_OK);
        for (const HtmlMemoryResult* result : {fromPath, fromBytes}) {
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(std::string(result->html), html);
            EXPECT_EQ(ResultPictures(*result), pictures);
            // The picture array is null exactly when the count is 0.
            EXPECT_EQ(result->images == nullptr, result->imageCount == 0);
        }
        EXPECT_EQ(CPIReleaseHtmlStruct(fromPath), CPI_OK);
        EXPECT_EQ(CPIReleaseHtmlStruct(fromBytes), CPI_OK);
        // Links percent-encode the UTF-8 names.
        const std::string base = "my caf\xC3\xA9";
        for (const auto& [name, data] : pictures) {
            // Only the base-name prefix needs encoding here: "my café" followed by a suffix turns
            // into "my%20caf%C3%A9" and the same suffix, while a name such as blank.gif does not
            // start with the base and stays as it is.
            const std::string rest = name.rfind(base, 0) == 0 ? "my%20caf%C3%A9" + name.substr(base.size()) : name;
            EXPECT_NE(html.find("my%20caf%C3%A9_images/" + rest), std::string::npos) << name;
        }
        // The next case writes to the same folder, and pictures left from this one would be
        // counted among its own.
        fs::remove_all(folder_ / "my café_images");
    }
}

// The file driver keeps the pages' rules and body in scratch files of TMPDIR until the head is
// complete, and in memory when none can be made: either way the same document, pages in order,
// and no scratch file left.
TEST_F(HtmlDriversTest, PagesWaitInScratchFilesOrInMemory)
{
    HtmlMemoryResult* inMemory = nullptr;
    ASSERT_EQ(CPIConvertHTML4Mem2(HtmlTestWide(pdf_).c_str(), nullptr, nullptr, -1, -1, nullptr, &options_, &info_,
                                  &inMemory),
              CPI_OK);
    // The text is copied out before the release, because html belongs to the result block.
    const std::string expected = inMemory->html;
    EXPECT_EQ(CPIReleaseHtmlStruct(inMemory), CPI_OK);
    // Page order is established once on the memory document; the file runs below then only have to
    // equal it.
    const size_t first = expected.find("First page");
    const size_t second = expected.find("Second page");
    ASSERT_NE(first, std::string::npos);
    ASSERT_LT(first, second);
    ASSERT_LT(second, expected.find("Third page"));

    const char* old = std::getenv("TMPDIR");
    // Copies the value now, since a later setenv may invalidate the pointer getenv returned. After
    // that, old serves only to tell whether the variable was set at all.
    const std::string oldTemp = old ? old : "";
    const fs::path scratch = folder_ / "scratch";
    fs::create_directory(scratch);
    const struct {
        const char* what;
        fs::path temp;
    } cases[] = {{"scratch folder", scratch}, {"missing scratch folder", folder_ / "missing"}};
    // The first case offers a usable scratch folder, the second a path that does not exist, which
    // forces the in-memory fallback. The output file is removed after each case so that the second
    // cannot pass on the first one's document.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::setenv("TMPDIR", c.temp.c_str(), 1);
        const fs::path output = folder_ / "out.html";
        const int result = CPIConvertHTML4(HtmlTestWide(pdf_).c_str(), HtmlTestWide(output.string()).c_str(), nullptr,
                                           nullptr, -1, -1, nullptr, &options_, &info_);
        EXPECT_EQ(result, CPI_OK);
        EXPECT_EQ(tide_test::ReadWholeFile(output), expected);
        EXPECT_TRUE(fs::is_empty(scratch));
        fs::remove(output);
    }
    // The fixture finds its own folder through temp_directory_path, which reads TMPDIR. Leaving
    // the changed value would send later tests to a folder that TearDown deletes, and an unset
    // variable must become unset again, not empty.
    if (old)
        ::setenv("TMPDIR", oldTemp.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

TEST_F(HtmlDriversTest, FailuresLeaveNoDocumentAndNoPictureFolder)
{
    // A regular file standing where a folder is needed makes any path below it impossible to
    // create, without relying on permissions.
    Write("plain-file", "not a folder");
    const std::string encrypted = testsupport::CorpusPdf("enc-rc4-40.pdf");
    const std::string broken = testsupport::CorpusPdf("broken-xref.pdf");
    const struct {
        const char* what;
        std::string pdf;
        const char* password;
        std::string output;
        const char* imageFolder; // with option 0x8
        // Page numbers count from 0 and both ends are included, with -1 and -1 for the whole
        // document. The range case passes 1 and 3 while the three pages are 0 to 2, so its end
        // lies one past the last page.
        int first, last;
        int result;
    } cases[] = {
        {"wrong password", encrypted, "wrong", "out.html", nullptr, -1, -1, CPI_ERR_PASSWORD},
        {"output under a plain file", pdf_, nullptr, "plain-file/out.html", nullptr, -1, -1, CPI_ERR_OUTPUT},
        {"image folder under a plain file", pdf_, nullptr, "out.html", "plain-file/pictures/", -1, -1, CPI_ERR_OUTPUT},
        {"missing file", (folder_ / "missing.pdf").string(), nullptr, "out.html", nullptr, -1, -1, CPI_ERR_PDF},
        {"broken cross-reference data", broken, nullptr, "out.html", nullptr, -1, -1, CPI_ERR_PDF},
        {"pages 2 to 4 of 3", pdf_, nullptr, "out.html", nullptr, 1, 3, CPI_ERR_RANGE},
    };
    // Taken after plain-file is written, so that file counts as part of the expected state for
    // every case.
    const std::vector<std::string> before = Entries();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A corpus file that was not found has an empty path; its case is passed over.
        if (c.pdf.empty())
            continue;
        // A copy for each case, so that the 0x8 flag and folder name of one do not carry over to
        // the next.
        CPIHTML4OPTIONS options = options_;
        if (c.imageFolder) {
            options.flags |= 0x8;
            HtmlTestCopy(options.imageFolder, c.imageFolder);
        }
        const std::u16string pdf = HtmlTestWide(c.pdf);
        EXPECT_EQ(CPIConvertHTML4(pdf.c_str(), HtmlTestWide((folder_ / c.output).string()).c_str(), nullptr, nullptr,
                                  c.first, c.last, c.password, &options, &info_),
                  c.result);
        EXPECT_EQ(Entries(), before);
        // Any non-null address will do: it is never dereferenced, and finding null afterwards
        // proves that the driver itself cleared the pointer.
        HtmlMemoryResult* result = reinterpret_cast<HtmlMemoryResult*>(&options);
        // The output errors come from paths on disk that the file driver has to create, so those
        // cases are not put to the memory driver.
        if (c.result != CPI_ERR_OUTPUT) {
            EXPECT_EQ(CPIConvertHTML4Mem2(pdf.c_str(), nullptr, nullptr, c.first, c.last, c.password, &options, &info_,
                                          &result),
                      c.result);
            EXPECT_EQ(result, nullptr);
        }
    }
    // Without flag 0x1 nothing is even opened.
    CPIHTML4OPTIONS none = options_;
    none.flags = 0x8;
    EXPECT_EQ(CPIConvertHTML4(HtmlTestWide(pdf_).c_str(), HtmlTestWide((folder_ / "out.html").string()).c_str(), nullptr,
                              nullptr, -1, -1, nullptr, &none, &info_),
              CPI_ERR_HTML4_OPTIONS);
    EXPECT_EQ(Entries(), before);
    // The memory drivers clear the caller's result before they refuse such a block.
    const std::string bytes = tide_test::ReadWholeFile(pdf_);
    HtmlMemoryResult* stale = reinterpret_cast<HtmlMemoryResult*>(&none);
    EXPECT_EQ(CPIConvertHTML4Mem2(HtmlTestWide(pdf_).c_str(), nullptr, nullptr, -1, -1, nullptr, &none, &info_, &stale),
              CPI_ERR_HTML4_OPTIONS);
    EXPECT_EQ(stale, nullptr);
    // The call before has just set this to null; without a new non-null value the next check would
    // pass even if the byte-buffer driver never touched it.
    stale = reinterpret_cast<HtmlMemoryResult*>(&none);
    EXPECT_EQ(CPIConvertHTML4Mem3(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, -1, -1, nullptr,
                                  &none, &info_, &stale),
              CPI_ERR_HTML4_OPTIONS);
    EXPECT_EQ(stale, nullptr);
}

TEST_F(HtmlDriversTest, PictureFolderOfOption0x8AndPicturesThatCannotBeWritten)
{
    const std::u16string pdf = HtmlTestWide(Write("field.pdf", TransparentFieldPdf()));
    const std::u16string output = HtmlTestWide((folder_ / "out.html").string());
    // A folder inside a folder: each name encoded, the separators kept.
    fs::create_directory(folder_ / "pics dir");
    options_.flags |= 0x8;
    HtmlTestCopy(options_.imageFolder, "pics dir/sub/");
    ASSERT_EQ(CPIConvertHTML4(pdf.c_str(), output.c_str(), nullptr, nullptr, -1, -1, nullptr, &options_, &info_), CPI_OK);
    // The space becomes %20 while both slashes stay, so the link still walks down two folders; on
    // disk the folder keeps its plain name.
    EXPECT_NE(tide_test::ReadWholeFile(folder_ / "out.html").find("url(pics%20dir/sub/blank.gif)"), std::string::npos);
    EXPECT_TRUE(fs::exists(folder_ / "pics dir" / "sub" / "blank.gif"));
    // Clears what the first half made, so that the snapshot below holds only the input files.
    fs::remove_all(folder_ / "pics dir");
    fs::remove(folder_ / "out.html");

    // A picture that cannot be written: no document, and the folder made for it is gone.
    const std::vector<std::string> before = Entries();
    // Without 0x8 the folder name still in the block is not used, and the driver makes its own
    // picture folder beside the output.
    options_.flags = 0x1;
    platform::FailWritesAfterForTesting(0);
    const int result =
        CPIConvertHTML4(pdf.c_str(), output.c_str(), nullptr, nullptr, -1, -1, nullptr, &options_, &info_);
    // The failure switch is reset before any check, so it covers this one conversion and does not
    // reach file writes in later tests.
    platform::FailWritesAfterForTesting(-1);
    EXPECT_EQ(result, CPI_ERR_OUTPUT);
    EXPECT_EQ(Entries(), before);
}

// Only the RTF export takes a font of even widths that is not flagged fixed pitch as
// monospaced: the HTML keeps the face the descriptor's flags give.
// Glyphs that all advance alike are set monospaced, as the RTF sets them, though the font's
// flags and name say nothing of it.
TEST_F(HtmlDriversTest, AFontOfEvenWidthsIsSetMonospaced)
{
    // All 95 codes from 32 to 126 advance by 525, while the flags value 32 leaves the fixed-pitch
    // bit (value 1) clear and the font name gives no hint. The equal widths are thus the only sign
    // that can lead to Courier New.
    const std::string pdf =
        Write("even.pdf", TypewriterFontPdf(WidthEntries(32, 126, [](int) { return 525; }), 32));
    const std::u16string output = HtmlTestWide((folder_ / "out.html").string());
    ASSERT_EQ(CPIConvertHTML4(HtmlTestWide(pdf).c_str(), output.c_str(), nullptr, nullptr, -1, -1, nullptr, &options_,
                              &info_),
              CPI_OK);
    const std::string html = tide_test::ReadWholeFile(folder_ / "out.html");
    EXPECT_NE(html.find("2468"), std::string::npos) << html;
    EXPECT_NE(html.find("'Courier New'"), std::string::npos) << html;
    // The proportional face must be absent altogether, not merely listed next to the monospaced
    // one.
    EXPECT_EQ(html.find("'Arial'"), std::string::npos) << html;
}

// Monitor callback that answers 1 until it is called for page 2, where its answer of 2 makes the
// conversion end with CPI_STOPPED.
int StopAtSecondPage(int page, int, void*) { return page == 2 ? 2 : 1; }

// A stop differs from a failure: the file driver still closes the document and keeps it with its
// picture folder, while the memory driver hands back nothing.
TEST_F(HtmlDriversTest, StopKeepsTheDocumentOfThePagesBefore)
{
    const CPIMONITOR monitor{CPI_MONITOR_SIZE, StopAtSecondPage, 0};
    const fs::path output = folder_ / "stopped.html";
    EXPECT_EQ(CPIConvertHTML4(HtmlTestWide(pdf_).c_str(), HtmlTestWide(output.string()).c_str(), &monitor, nullptr, -1,
                              -1, nullptr, &options_, &info_),
              CPI_STOPPED);
    const std::string html = tide_test::ReadWholeFile(output);
    // Eighteen bytes are the two closing tags of seven characters, each followed by a carriage
    // return and line feed.
    EXPECT_EQ(html.substr(html.size() - 18), "</BODY>\r\n</HTML>\r\n");
    // The folder takes its name from the output file when no base name is given, and it is there
    // even though these pages hold only text.
    EXPECT_TRUE(fs::is_directory(folder_ / "stopped_images"));
    // In memory a stop gives no result.
    HtmlMemoryResult* result = nullptr;
    EXPECT_EQ(CPIConvertHTML4Mem2(HtmlTestWide(pdf_).c_str(), &monitor, nullptr, -1, -1, nullptr, &options_, &info_,
                                  &result),
              CPI_STOPPED);
    EXPECT_EQ(result, nullptr);
}

// Builds results directly, without a PDF, to pin down the layout callers read: line ends, UTF-8
// names, and what stands in for empty data.
TEST(HtmlMemoryResult, LineEndsZeroByteAndPictures)
{
    std::vector<HTML4ConversionSettings::MemoryPicture> pictures(2);
    pictures[0].name = u"caf\u00e9 1x1.jpg";
    pictures[0].bytes = {1, 2, 3};
    // This picture gets a name but no bytes, to show that it keeps its place in the array.
    pictures[1].name = u"blank.gif";
    HtmlMemoryResult* result = BuildHtmlMemoryResult("<HTML>\n<BODY>\n</HTML>\n", pictures);
    ASSERT_NE(result, nullptr);
    // The comparison runs up to a zero byte, so it also shows that the text is terminated right
    // after the last line end.
    EXPECT_STREQ(result->html, "<HTML>\r\n<BODY>\r\n</HTML>\r\n");
    ASSERT_EQ(result->imageCount, 2);
    EXPECT_STREQ(result->images[0].name, "caf\xC3\xA9 1x1.jpg");
    EXPECT_EQ(result->images[0].size, 3);
    EXPECT_EQ(result->images[0].data[2], 3);
    // An empty picture is still counted, with size 0 and a null data pointer; a reader must go by
    // size before touching data.
    EXPECT_EQ(result->images[1].size, 0);
    EXPECT_EQ(result->images[1].data, nullptr);
    ReleaseHtmlMemoryResult(result);

    // With nothing to hold, the block itself still comes back but its pointers are null, so html
    // has to be tested before it is used as a string.
    result = BuildHtmlMemoryResult("", {});
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->html, nullptr);
    EXPECT_EQ(result->images, nullptr);
    EXPECT_EQ(result->imageCount, 0);
    ReleaseHtmlMemoryResult(result);
    // Releasing null must be harmless.
    ReleaseHtmlMemoryResult(nullptr);
}

} // namespace

namespace {

// Supplies the paths for the corpus suite while tests are being registered, before any of them
// runs. When nothing is found, one empty path keeps a single case in the suite, and that case
// reports itself as skipped.
std::vector<std::string> HtmlCorpusFiles()
{
    std::vector<std::string> files = testsupport::OpenableCorpusFiles();
    // Keeps only paths that begin with TIDE_CORPUS_DIR; rfind with position 0 tests the prefix
    // alone.
    std::erase_if(files, [](const std::string& file) { return file.rfind(TIDE_CORPUS_DIR, 0) != 0; });
    if (files.empty())
        files.push_back("");
    return files;
}

class HtmlCorpus : public testing::TestWithParam<std::string> {};

// Each file once through each export, each with other options: the file's pictures are all
// there, and the memory results (of the first pages) are whole documents.
TEST_P(HtmlCorpus, ConvertsThroughEveryExport)
{
    if (GetParam().empty())
        GTEST_SKIP() << "no corpus folder";
    const fs::path folder = fs::temp_directory_path() / ("tide-html-corpus-" + std::to_string(getpid()));
    fs::create_directories(folder);
    CPIPRODUCTINFO info{};
    info.cbSize = CPI_PRODUCTINFO_SIZE;
    CPIHTML4OPTIONS options{};
    options.cbSize = CPI_HTML4OPTIONS_SIZE;
    options.jpegQuality = 60;
    options.resolution = 48;
    const std::u16string pdf = HtmlTestWide(GetParam());
    // Corpus files may convert with a warning, which counts as success here.
    auto good = [](int result) { return result == CPI_OK || result == CPI_OK_WITH_WARNING; };

    options.flags = 0x1 | 0x2;
    const fs::path output = folder / "out.html";
    EXPECT_TRUE(good(CPIConvertHTML4(pdf.c_str(), HtmlTestWide(output.string()).c_str(), nullptr, nullptr, -1, -1,
                                     nullptr, &options, &info)));
    const std::string html = tide_test::ReadWholeFile(output);
    // Taking at most the file's own length keeps substr in range, so an empty output fails the
    // comparison instead of throwing.
    EXPECT_EQ(html.substr(html.size() - std::min<size_t>(html.size(), 9)), "</HTML>\r\n");
    for (size_t at = html.find("<IMG src=\"out_images/"); at != std::string::npos;
         at = html.find("<IMG src=\"out_images/", at + 1)) {
        // Skips the ten characters of the tag up to and including the opening quote, so the link
        // starts at "out_images/" and runs to the closing quote. It is used undecoded as a path
        // relative to the folder.
        const size_t start = at + 10;
        const std::string link = html.substr(start, html.find('"', start) - start);
        EXPECT_TRUE(fs::exists(folder / link)) << link;
    }

    // The memory roads share the pages' writing with the file's: their first pages are enough.
    int pages = 0;
    ASSERT_EQ(CPIGetNumPages(pdf.c_str(), nullptr, &info, &pages), CPI_OK);
    // The last page is counted from 0 and included: a file of five pages gives 1, a file of one
    // page gives 0.
    const int last = std::min(pages, 2) - 1;
    for (const bool fromBytes : {false, true}) {
        // The byte road runs with flags 0x35 and the path road with 0x21, so the two do not repeat
        // each other's options.
        options.flags = fromBytes ? 0x1 | 0x4 | 0x10 | 0x20 : 0x1 | 0x20;
        HtmlMemoryResult* result = nullptr;
        const std::string bytes = fromBytes ? tide_test::ReadWholeFile(GetParam()) : std::string();
        const int code = fromBytes ? CPIConvertHTML4Mem3(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                                         0, last, nullptr, &options, &info, &result)
                                   : CPIConvertHTML4Mem2(pdf.c_str(), nullptr, nullptr, 0, last, nullptr, &options,
                                                         &info, &result);
        EXPECT_TRUE(good(code)) << code;
        ASSERT_NE(result, nullptr);
        ASSERT_NE(result->html, nullptr);
        EXPECT_NE(std::strstr(result->html, "</BODY>\r\n</HTML>\r\n"), nullptr);
        // Each returned picture must be referred to in the HTML under its plain name, so none may
        // be handed over without a use.
        for (int i = 0; i < result->imageCount; ++i)
            EXPECT_NE(std::strstr(result->html, result->images[i].name), nullptr) << result->images[i].name;
        // Each round gets a block of its own, released before the next one starts.
        CPIReleaseHtmlStruct(result);
    }
    // The folder name is the same for every case in this process, so it is removed to let the next
    // file start empty.
    fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Corpus, HtmlCorpus, testing::ValuesIn(HtmlCorpusFiles()), testsupport::CorpusCaseName);

} // namespace
