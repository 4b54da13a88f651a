// A C++ host of the library: only the public header, only libtideconvlib.so.
#include "tideconvlib.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Checks the exported functions from the outside, by their result codes, the pointers they fill
// and the files they leave behind. Each test gets its own temporary folder with a generated
// three-page PDF, which is enough for the record and page-range checks; tests that need real files
// skip when the corpus is absent. Paths go to the library as UTF-16 and its texts come back the
// same way, converted here one byte to one unit, which holds for ASCII only. What the library
// allocates goes back through its matching release function.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A null text reads as an empty string, so a missing result shows up as a failed comparison and
// not as a crash. It also means that null and empty look alike here; tests that care compare the
// pointer itself. Only the low byte of each unit is kept.
std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text) out += static_cast<char>(*text);
    return out;
}

fs::path Corpus(const char* name) { return fs::path(TIDE_CORPUS_DIR) / "pdf" / name; }

// Stamps the size and leaves every other field zero, so the data folder is empty in all these
// tests.
CPIPRODUCTINFO Info()
{
    CPIPRODUCTINFO info{};
    info.cbSize = CPI_PRODUCTINFO_SIZE;
    return info;
}

// A document of `pages` empty pages with a correct cross-reference table.
std::string EmptyPagesPdf(int pages)
{
    std::vector<std::string> objects;
    std::string kids;
    // Object 1 is the catalog and 2 the page tree, so pages are numbered from 3: three pages give
    // the kids 3, 4 and 5. The order of the push_back calls below must match, since an object's
    // number is its index plus one.
    for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    for (int i = 0; i < pages; ++i) objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it points at the first digit of its number. The
        // first offset is 9, the length of the header line.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    // Goes into startxref at the end, so it must be read before the table's first byte is added.
    std::size_t xref = pdf.size();
    // The count includes entry 0, the head of the free list, so five objects give a table of 6,
    // and the same number is the trailer's /Size.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char line[32];
        // A cross-reference entry is exactly 20 bytes, because readers find entry n by
        // multiplying: ten digits, a space, five digits, a space, the letter, a space and the line
        // feed. Dropping the blank before the line feed would shift every later entry.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// googletest builds a new fixture for each test, so the folder, the PDF and the info record start
// fresh and no test sees another's output.
class EmbedderTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time apart; within one process
        // the tests run in turn and each removes the folder when it ends.
        folder_ = fs::temp_directory_path() / ("tideconv-embedder-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        // The folder has to exist by now, since Write does not create it.
        threePages_ = Write("three.pdf", EmptyPagesPdf(3));
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::u16string Write(const std::string& name, const std::string& bytes)
    {
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before its path is returned. Binary mode keeps the byte offsets in a generated
        // PDF true.
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
        return Wide((folder_ / name).string());
    }
    // Only builds the path. Nothing is created, so a file found there later came from the library.
    std::u16string Output(const std::string& name) const { return Wide((folder_ / name).string()); }

    fs::path folder_;
    std::u16string threePages_;
    CPIPRODUCTINFO info_ = Info();
};

// Each call gets one wrong or absent argument, sometimes two to show which is reported first. With
// no info record and no input, for example, the HTML range call gives the argument error, while
// with info present the same null input gives the range error.
TEST_F(EmbedderTest, RecordChecksComeFirst)
{
    CPIMONITOR monitor{CPI_MONITOR_SIZE, nullptr, 0};
    CPIMONITOR badMonitor{12, nullptr, 0};
    CPIRTFOPTIONS shortOptions{};
    shortOptions.cbSize = 12;
    CPIRTFOPTIONS longOptions{};
    longOptions.cbSize = 280;
    CPIPRODUCTINFO badInfo = Info();
    // One byte less than the record's size of 2140, so the size has to match exactly and not just
    // roughly.
    badInfo.cbSize = 2139;
    CPIHTML4OPTIONS html4{};
    html4.cbSize = CPI_HTML4OPTIONS_SIZE;
    // The HTML 4 calls accept the block only with this flag set; the copy below differs in nothing
    // else.
    html4.flags = 0x1;
    CPIHTML4OPTIONS html4NoFile = html4;
    html4NoFile.flags = 0;
    HTML3PREFS* prefs = nullptr;
    ASSERT_EQ(CPIGetDefaultHTML3Prefs(&prefs), CPI_OK);
    HTML3PREFS badPrefs{};
    badPrefs.cbSize = 8424;
    std::u16string out = Output("out.rtf");
    const char16_t* pdf = threePages_.c_str();
    CPIZONE* zones = nullptr;
    int count = 0;
    // Two pointers keep the outcomes apart: `converted` takes the one conversion to memory that
    // succeeds, `memory` is passed to failing ones and has to stay null.
    HtmlMemoryResult* memory = nullptr;
    HtmlMemoryResult* converted = nullptr;

    struct Case {
        const char* what;
        int result;
        int expected;
    };
    // The calls run while this array is being filled, in the order written, and the loop below
    // only compares stored results. They share the output names and out pointers, so a new case
    // can affect the checks after the loop. Option blocks of 12 and 280 bytes are accepted by
    // CPIConvert but refused by CPIGetZonesRTF, which takes a null block or one of the right size.
    const Case cases[] = {
        {"convert, option block of 12", CPIConvert(pdf, Output("short.txt").c_str(), &monitor, nullptr, -1, -1, nullptr, &shortOptions, &info_), CPI_OK},
        {"convert to rtf, option block of 12", CPIConvert(pdf, out.c_str(), &monitor, nullptr, -1, -1, nullptr, &shortOptions, &info_), CPI_OK},
        {"convert, option block of 280", CPIConvert(pdf, out.c_str(), nullptr, nullptr, -1, -1, nullptr, &longOptions, &info_), CPI_OK},
        {"convert, no option block", CPIConvert(pdf, out.c_str(), nullptr, nullptr, -1, -1, nullptr, nullptr, &info_), CPI_OK},
        {"convert, text output", CPIConvert(pdf, Output("out.TXT").c_str(), nullptr, nullptr, -1, -1, nullptr, nullptr, &info_), CPI_OK},
        {"convert, no info", CPIConvert(pdf, out.c_str(), nullptr, nullptr, -1, -1, nullptr, nullptr, nullptr), CPI_ERR_ARGUMENT},
        {"convert, bad info", CPIConvert(pdf, out.c_str(), nullptr, nullptr, -1, -1, nullptr, nullptr, &badInfo), CPI_ERR_ARGUMENT},
        {"convert, bad monitor", CPIConvert(pdf, out.c_str(), &badMonitor, nullptr, -1, -1, nullptr, nullptr, &info_), CPI_ERR_ARGUMENT},
        {"convert, no input", CPIConvert(nullptr, out.c_str(), nullptr, nullptr, -1, -1, nullptr, nullptr, &info_), CPI_ERR_RANGE},
        {"convert, no output", CPIConvert(pdf, nullptr, nullptr, nullptr, -1, -1, nullptr, nullptr, &info_), CPI_ERR_RANGE},
        {"zones, option block of 280", CPIGetZonesRTF(pdf, nullptr, nullptr, -1, -1, nullptr, &longOptions, &info_, &zones, &count), CPI_ERR_ARGUMENT},
        {"zones, option block of 12", CPIGetZonesRTF(pdf, nullptr, nullptr, -1, -1, nullptr, &shortOptions, &info_, &zones, &count), CPI_ERR_ARGUMENT},
        {"zones, no option block", CPIGetZonesRTF(pdf, nullptr, nullptr, -1, -1, nullptr, nullptr, &info_, &zones, &count), CPI_OK},
        {"zones, no array pointer", CPIGetZonesRTF(pdf, nullptr, nullptr, -1, -1, nullptr, nullptr, &info_, nullptr, &count), CPI_ERR_RANGE},
        {"zones, no count pointer", CPIGetZonesRTF(pdf, nullptr, nullptr, -1, -1, nullptr, nullptr, &info_, &zones, nullptr), CPI_ERR_RANGE},
        {"zones, no input", CPIGetZonesRTF(nullptr, nullptr, nullptr, -1, -1, nullptr, nullptr, &info_, &zones, &count), CPI_ERR_RANGE},
        {"csv", CPIConvertCSVTables(pdf, Output("out.csv").c_str(), &monitor, nullptr, -1, -1, nullptr, &info_), CPI_OK},
        {"csv, bad monitor", CPIConvertCSVTables(pdf, Output("out.csv").c_str(), &badMonitor, nullptr, -1, -1, nullptr, &info_), CPI_ERR_ARGUMENT},
        {"csv, no output", CPIConvertCSVTables(pdf, nullptr, nullptr, nullptr, -1, -1, nullptr, &info_), CPI_ERR_RANGE},
        {"html 3", CPIConvertHTML(pdf, out.c_str(), &monitor, nullptr, 0, 0, nullptr, prefs, &info_), CPI_NOT_AVAILABLE},
        {"html 3, no prefs", CPIConvertHTML(pdf, out.c_str(), nullptr, nullptr, 0, 0, nullptr, nullptr, &info_), CPI_NOT_AVAILABLE},
        {"html 3, no info", CPIConvertHTML(pdf, out.c_str(), nullptr, nullptr, 0, 0, nullptr, prefs, nullptr), CPI_ERR_ARGUMENT},
        {"html 3, prefs of another layout", CPIConvertHTML(pdf, out.c_str(), nullptr, nullptr, 0, 0, nullptr, &badPrefs, &info_), CPI_ERR_ARGUMENT},
        {"html 3, bad monitor", CPIConvertHTML(pdf, out.c_str(), &badMonitor, nullptr, 0, 0, nullptr, prefs, &info_), CPI_ERR_ARGUMENT},
        {"zone only", CPIZoneOnly(pdf, out.c_str(), nullptr, nullptr, 0, 0, nullptr, prefs, &info_), CPI_NOT_AVAILABLE},
        {"zone only, no info", CPIZoneOnly(pdf, out.c_str(), nullptr, nullptr, 0, 0, nullptr, prefs, nullptr), CPI_ERR_ARGUMENT},
        {"html range", CPIConvertHTMLRange(pdf, out.c_str(), nullptr, nullptr, "1-2", nullptr, prefs, &info_), CPI_NOT_AVAILABLE},
        {"html range, no input", CPIConvertHTMLRange(nullptr, out.c_str(), &monitor, nullptr, "1-2", nullptr, prefs, &info_), CPI_ERR_RANGE},
        {"html range, no info", CPIConvertHTMLRange(nullptr, out.c_str(), nullptr, nullptr, "1-2", nullptr, prefs, nullptr), CPI_ERR_ARGUMENT},
        {"html 4", CPIConvertHTML4(pdf, Output("out.html").c_str(), &monitor, nullptr, -1, -1, nullptr, &html4, &info_), CPI_OK},
        {"html 4, no option block", CPIConvertHTML4(pdf, out.c_str(), nullptr, nullptr, -1, -1, nullptr, nullptr, &info_), CPI_ERR_HTML4_OPTIONS},
        {"html 4, flag 0x1 clear", CPIConvertHTML4(pdf, out.c_str(), nullptr, nullptr, -1, -1, nullptr, &html4NoFile, &info_), CPI_ERR_HTML4_OPTIONS},
        {"html 4, no info", CPIConvertHTML4(pdf, out.c_str(), nullptr, nullptr, -1, -1, nullptr, &html4, nullptr), CPI_ERR_ARGUMENT},
        {"html 4 to memory", CPIConvertHTML4Mem2(pdf, nullptr, nullptr, -1, -1, nullptr, &html4, &info_, &converted), CPI_OK},
        {"html 4 to memory, flag 0x1 clear", CPIConvertHTML4Mem2(pdf, nullptr, nullptr, -1, -1, nullptr, &html4NoFile, &info_, &memory), CPI_ERR_HTML4_OPTIONS},
        {"html 4 to memory, no result pointer", CPIConvertHTML4Mem2(pdf, nullptr, nullptr, -1, -1, nullptr, &html4, &info_, nullptr), CPI_ERR_RANGE},
        {"html 4 from memory, no bytes", CPIConvertHTML4Mem3(nullptr, 10, nullptr, nullptr, -1, -1, nullptr, &html4, &info_, &memory), CPI_ERR_RANGE},
        {"html 4 from memory, bad monitor", CPIConvertHTML4Mem3("%PDF", 4, &badMonitor, nullptr, -1, -1, nullptr, &html4, &info_, &memory), CPI_ERR_ARGUMENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.result, c.expected);
    }
    // The one zone call that succeeds finds nothing on the empty pages, so there is no array to
    // free here.
    EXPECT_EQ(zones, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(memory, nullptr);
    // Stops the test on null, because the next lines read through the pointer.
    ASSERT_NE(converted, nullptr);
    EXPECT_NE(std::strstr(converted->html, "</BODY>\r\n</HTML>\r\n"), nullptr) << converted->html;
    EXPECT_EQ(CPIReleaseHtmlStruct(converted), CPI_OK);
    EXPECT_TRUE(fs::exists(folder_ / "out.html"));
    // The image folder takes its name from the output, out.html giving out_images, and is there
    // even though the pages hold no images.
    EXPECT_TRUE(fs::is_directory(folder_ / "out_images"));
    // Released only now because the HTML 3 cases above pass this block.
    EXPECT_EQ(CPIReleaseHTML3Prefs(prefs), CPI_OK);
    // Only the RTF conversions that ran wrote it.
    EXPECT_TRUE(fs::exists(folder_ / "out.rtf"));
}

TEST_F(EmbedderTest, PageRanges)
{
    struct Case {
        int first, last, expected;
    };
    // Page numbers count from 0, so three pages end at 2: 0..2 passes and 0..3 does not, nor does
    // the reversed 2..1. A first page of -1 lets -1..5 pass although there is no page 5, and -1 is
    // also accepted as the last page after a real first one.
    const Case cases[] = {
        {2, 1, CPI_ERR_RANGE}, {0, 3, CPI_ERR_RANGE}, {-1, 5, CPI_OK}, {-1, -1, CPI_OK},
        {1, -1, CPI_OK},       {0, 2, CPI_OK},        {2, 2, CPI_OK},
    };
    std::u16string out = Output("out.csv");
    CPIZONE* zones = nullptr;
    int count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        EXPECT_EQ(CPIConvert(threePages_.c_str(), out.c_str(), nullptr, nullptr, c.first, c.last, nullptr, nullptr, &info_), c.expected);
        // Pages without content give 1.
        const int driven = c.expected;
        EXPECT_EQ(CPIConvertCSVTables(threePages_.c_str(), out.c_str(), nullptr, nullptr, c.first, c.last, nullptr, &info_), driven);
        EXPECT_EQ(CPIGetZonesRTF(threePages_.c_str(), nullptr, nullptr, c.first, c.last, nullptr, nullptr, &info_, &zones, &count), driven);
        // Even a successful call leaves null and 0 for pages without content, so the same two
        // variables can serve every case with nothing to free in between.
        EXPECT_EQ(zones, nullptr);
        EXPECT_EQ(count, 0);
    }
}

// Pins the default values one by one, then follows the block's ownership: made by the library,
// changed by the host, handed back once.
TEST_F(EmbedderTest, Html3PreferencesWithTheirEntities)
{
    HTML3PREFS* prefs = nullptr;
    ASSERT_EQ(CPIGetDefaultHTML3Prefs(&prefs), CPI_OK);
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(prefs->cbSize, CPI_HTML3PREFS_SIZE);
    // Ties the constant to the struct, so a field added to one without the other fails here.
    EXPECT_EQ(CPI_HTML3PREFS_SIZE, static_cast<int32_t>(sizeof(HTML3PREFS)));
    // Each pair is the value found, then the value expected.
    const int32_t values[][2] = {{prefs->setting4, 62},     {prefs->setting12, 0x114902}, {prefs->setting16, 2113},
                                 {prefs->setting20, 2},     {prefs->setting24, 0},        {prefs->setting28, 0},
                                 {prefs->setting1188, 0},   {prefs->setting2216, 75},     {prefs->setting2220, 72},
                                 {prefs->setting2224, 2},   {prefs->setting2236, 1},      {prefs->setting2240, 0},
                                 {prefs->setting2244, 1}};
    for (const auto& value : values) EXPECT_EQ(value[0], value[1]);
    // 0.5 has an exact binary form, so plain equality is right for this float.
    EXPECT_EQ(prefs->setting6372, 0.5f);
    EXPECT_EQ(prefs->buffer824, nullptr);
    EXPECT_EQ(prefs->buffer6360, nullptr);

    // The loop compares by index, so the order counts as well; the rows rise by the number in the
    // reference. That number is the character's Windows-1252 byte, as with the euro sign, 8364,
    // written as 128. The bullet, 8226, is the exception: it has 127 here, not 149.
    const std::pair<int32_t, const char*> entities[] = {
        {8226, "&#127;"}, {8364, "&#128;"}, {8218, "&#130;"}, {402, "&#131;"},  {8222, "&#132;"},
        {8230, "&#133;"}, {8224, "&#134;"}, {8225, "&#135;"}, {710, "&#136;"},  {8240, "&#137;"},
        {352, "&#138;"},  {8249, "&#139;"}, {338, "&#140;"},  {8216, "&#145;"}, {8217, "&#146;"},
        {8220, "&#147;"}, {8221, "&#148;"}, {8211, "&#150;"}, {8212, "&#151;"}, {732, "&#152;"},
        {8482, "&#153;"}, {353, "&#154;"},  {8250, "&#155;"}, {339, "&#156;"},  {376, "&#159;"},
    };
    // An assertion and not an expectation, since the loop below reads 25 entries whatever the
    // count says.
    ASSERT_EQ(prefs->entityCount, 25);
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(prefs->entities[i].codePoint, entities[i].first);
        EXPECT_STREQ(prefs->entities[i].text, entities[i].second);
    }

    // A block of another size is refused and left whole; a host's own buffer is freed with it.
    prefs->cbSize = 8424;
    // A refused release frees nothing. The last entry can still be read on the next line, and the
    // right size must be put back before the block can really be released.
    EXPECT_EQ(CPIReleaseHTML3Prefs(prefs), CPI_ERR_ARGUMENT);
    EXPECT_STREQ(prefs->entities[24].text, "&#159;");
    prefs->cbSize = CPI_HTML3PREFS_SIZE;
    // The release below takes this buffer over, so it comes from malloc and the test must not free
    // it. After that call neither the buffer nor `prefs` may be used.
    prefs->buffer1184 = static_cast<char*>(std::malloc(16));
    EXPECT_EQ(CPIReleaseHTML3Prefs(prefs), CPI_OK);
    EXPECT_EQ(CPIReleaseHTML3Prefs(nullptr), CPI_OK);
    EXPECT_EQ(CPIGetDefaultHTML3Prefs(nullptr), CPI_ERR_RANGE);
}

TEST_F(EmbedderTest, SuggestedOutputNames)
{
    // Longer than the 255 bytes common file systems allow for a name, so a result cut to a fixed
    // buffer would show.
    const std::string longName(300, 'n');
    struct Case {
        std::string path, suggested;
    };
    // Only a dot in the last path component starts an extension: /home/my.dir/file keeps its
    // folder and gains .rtf, and report.v2.pdf loses just its final part. An empty path gives the
    // bare extension.
    const Case cases[] = {
        {"/home/user/report.v2.pdf", "/home/user/report.v2.rtf"},
        {"/home/my.dir/file", "/home/my.dir/file.rtf"},
        {"report.pdf", "report.rtf"},
        {"report", "report.rtf"},
        {"/data/" + longName, "/data/" + longName + ".rtf"},
        {"", ".rtf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The converted path is gone after this statement while the name is read on the next, so
        // the result must not point into its input. Each name is released before the next case.
        char16_t* name = CPISuggestedOutputFileName(Wide(c.path).c_str());
        EXPECT_EQ(Narrow(name), c.suggested);
        CPIReleaseString(name);
    }
    // Null is not treated like the empty path above, which gives a name.
    EXPECT_EQ(CPISuggestedOutputFileName(nullptr), nullptr);
}

TEST_F(EmbedderTest, FilterTexts)
{
    EXPECT_EQ(Narrow(CPIInputFilespecs()), "Acrobat (*.pdf)|*.pdf");
    // Both calls return the same pointer: the input filter is one shared text and is not released,
    // unlike the output filter below.
    EXPECT_EQ(CPIInputFilespecs(), CPIInputFilespecs());
    char16_t* output = CPIOutputFilespecs();
    EXPECT_EQ(Narrow(output), "RTF Files (*.rtf)|*.rtf|TXT Files (*.txt)|*.txt||");
    CPIReleaseString(output);
    CPIReleaseString(nullptr);
}

// A count is written only on success. Each call starts from -1, and a failed one must leave it
// there.
TEST_F(EmbedderTest, PageCountsOfRealFiles)
{
    if (!fs::exists(Corpus("text-multipage.pdf"))) GTEST_SKIP() << "no corpus at " << TIDE_CORPUS_DIR;
    // The first 60,000 bytes of a long document: no cross-reference table, no trailer.
    std::string truncated;
    {
        std::ifstream in(Corpus("text-long.pdf"), std::ios::binary);
        truncated.assign(std::istreambuf_iterator<char>(in), {});
        // The file must hold at least this many bytes for this to be a cut; resize would pad a
        // shorter one with zeros.
        truncated.resize(60000);
    }
    std::u16string cut = Write("cut.pdf", truncated);
    struct Case {
        std::u16string path;
        const char* password;
        int result, pages;
    };
    auto corpus = [](const char* name) { return Wide(Corpus(name).string()); };
    // A password is its bytes up to the first NUL, whatever lies behind them.
    static const char wrongBeforeRight[] = "wrong\0rc4-40-user\0";
    // The user and the owner password both open the encrypted file. The owner-only file opens for
    // counting without any password, although converting it needs the owner's.
    const Case cases[] = {
        {corpus("text-multipage.pdf"), nullptr, CPI_OK, 7},
        {corpus("text-long.pdf"), nullptr, CPI_OK, 56},
        {corpus("two-column.pdf"), "", CPI_OK, 1},
        {corpus("xref-stream-objstm.pdf"), nullptr, CPI_OK, 7},
        {corpus("enc-rc4-40.pdf"), nullptr, CPI_ERR_PASSWORD, -1},
        {corpus("enc-rc4-40.pdf"), "wrong", CPI_ERR_PASSWORD, -1},
        {corpus("enc-rc4-40.pdf"), wrongBeforeRight, CPI_ERR_PASSWORD, -1},
        {corpus("enc-rc4-40.pdf"), "rc4-40-user", CPI_OK, 7},
        {corpus("enc-rc4-40.pdf"), "rc4-40-owner", CPI_OK, 7},
        {corpus("enc-owner-only-rc4-128.pdf"), nullptr, CPI_OK, 7},
        {corpus("broken-xref.pdf"), nullptr, CPI_ERR_PDF, -1},
        {corpus("no-such-file.pdf"), nullptr, CPI_ERR_PDF, -1},
        {cut, nullptr, CPI_ERR_PDF, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.path.c_str()) + " / " + (c.password ? c.password : "(none)"));
        // Set anew for each case, so a count left by the case before cannot pass for this one's.
        int count = -1;
        EXPECT_EQ(CPIGetNumPages(c.path.c_str(), c.password, &info_, &count), c.result);
        EXPECT_EQ(count, c.pages);
    }
    int count = -1;
    EXPECT_EQ(CPIGetNumPages(nullptr, nullptr, &info_, &count), CPI_ERR_RANGE);
    EXPECT_EQ(CPIGetNumPages(corpus("text-multipage.pdf").c_str(), nullptr, &info_, nullptr), CPI_ERR_RANGE);
    EXPECT_EQ(CPIGetNumPages(corpus("text-multipage.pdf").c_str(), nullptr, nullptr, &count), CPI_ERR_ARGUMENT);
    // None of the three refused calls touched the count, not even those that were given a valid
    // pointer to it.
    EXPECT_EQ(count, -1);
}

TEST_F(EmbedderTest, ConversionsOpenTheDocumentFirst)
{
    if (!fs::exists(Corpus("enc-rc4-40.pdf"))) GTEST_SKIP() << "no corpus at " << TIDE_CORPUS_DIR;
    std::u16string out = Output("out.rtf");
    std::u16string csv = Output("out.csv");
    struct Case {
        const char* file;
        const char* password;
        int result;
    };
    // The owner-only file accepts the empty password but does not permit extraction, so it gives a
    // different error from the file that cannot be opened without one. With the owner password the
    // same file converts.
    const Case cases[] = {
        {"enc-rc4-40.pdf", nullptr, CPI_ERR_PASSWORD},
        {"enc-rc4-40.pdf", "rc4-40-user", CPI_OK},
        {"enc-owner-only-rc4-128.pdf", "", CPI_ERR_NOT_PERMITTED},
        {"enc-owner-only-rc4-128.pdf", "rc4-owner-only", CPI_OK},
        {"broken-xref.pdf", nullptr, CPI_ERR_PDF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::u16string pdf = Wide(Corpus(c.file).string());
        EXPECT_EQ(CPIConvert(pdf.c_str(), out.c_str(), nullptr, nullptr, -1, -1, c.password, nullptr, &info_), c.result);
        // Checked in both directions: a success must leave the file and an error must not.
        EXPECT_EQ(fs::exists(folder_ / "out.rtf"), c.result == CPI_OK);
        // Without this, the output of a successful case would still be there when the next one
        // fails. Removing a file that does not exist is no error.
        fs::remove(folder_ / "out.rtf");
        // The table driver runs once the document opens; an error leaves no file.
        const int tables = c.result;
        EXPECT_EQ(CPIConvertCSVTables(pdf.c_str(), csv.c_str(), nullptr, nullptr, -1, -1, c.password, &info_), tables);
        EXPECT_EQ(fs::exists(folder_ / "out.csv"), tables == CPI_OK);
        fs::remove(folder_ / "out.csv");
    }
    EXPECT_FALSE(fs::exists(folder_ / "out.rtf"));
}

// Plain text: a whole file of the pages done, or no file at all.
TEST_F(EmbedderTest, TextConversion)
{
    if (!fs::exists(Corpus("text-multipage.pdf"))) GTEST_SKIP() << "no corpus at " << TIDE_CORPUS_DIR;
    const std::u16string pdf = Wide(Corpus("text-multipage.pdf").string());
    const std::u16string out = Output("out.txt");
    // A missing file reads as an empty string, because a stream that failed to open is at its end
    // at once.
    auto read = [this] {
        std::ifstream in(folder_ / "out.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    ASSERT_EQ(CPIConvert(pdf.c_str(), out.c_str(), nullptr, nullptr, -1, -1, nullptr, nullptr, &info_), CPI_OK);
    const std::string whole = read();
    // UTF-8 without a byte-order mark, LF line ends, a form feed between the 7 pages.
    EXPECT_EQ(std::count(whole.begin(), whole.end(), '\f'), 6);
    EXPECT_EQ(whole.find('\r'), std::string::npos);
    // The 200 is the last position at which a match may start, so the heading has to stand near
    // the top and not just somewhere in the text.
    EXPECT_NE(whole.rfind("The Harbour Ledger", 200), std::string::npos);
    EXPECT_NE(whole.compare(0, 3, "\xEF\xBB\xBF"), 0);
    // The inner search finds the first form feed and the outer one the second. The cut falls
    // before the second, which leaves pages 1 and 2 with one form feed between them and none at
    // the end.
    const std::string twoPages = whole.substr(0, whole.find('\f', whole.find('\f') + 1));

    // A stop asked before page 3 keeps pages 1 and 2, whole.
    struct Stop {
        int answer, result;
    };
    // The callback's answer decides the result: 1 goes on, 0 cancels and 2 stops. Both endings
    // keep the finished pages and differ only in the code returned.
    for (const Stop stop : {Stop{0, CPI_CANCELLED}, Stop{2, CPI_STOPPED}}) {
        SCOPED_TRACE(stop.answer);
        // Makes sure the text read below was written by this run and not by the one before.
        fs::remove(folder_ / "out.txt");
        // A plain function pointer cannot capture, so the answer travels through the data
        // argument. The page passed in counts from 1, unlike the range arguments, so 3 is the page
        // after the two that are kept.
        CPIMONITOR monitor{CPI_MONITOR_SIZE, [](int page, int, void* data) { return page == 3 ? *static_cast<int*>(data) : 1; }, 0};
        // A copy, because the data argument is a pointer to non-const; it has to live until the
        // conversion returns.
        int answer = stop.answer;
        EXPECT_EQ(CPIConvert(pdf.c_str(), out.c_str(), &monitor, &answer, -1, -1, nullptr, nullptr, &info_), stop.result);
        EXPECT_EQ(read(), twoPages);
    }

    // Failures leave nothing under the output's name or beside it.
    fs::remove(folder_ / "out.txt");
    struct Failure {
        std::u16string input, output;
        const char* password;
        int result;
    };
    // The last two cases fail on the output side: one names a folder that does not exist, the
    // other uses the file three.pdf as a folder.
    const Failure failures[] = {
        {Wide(Corpus("enc-rc4-40.pdf").string()), out, nullptr, CPI_ERR_PASSWORD},
        {Wide(Corpus("enc-rc4-40.pdf").string()), out, "wrong", CPI_ERR_PASSWORD},
        {Wide(Corpus("enc-owner-only-rc4-128.pdf").string()), out, "", CPI_ERR_NOT_PERMITTED},
        {Wide(Corpus("broken-xref.pdf").string()), out, nullptr, CPI_ERR_PDF},
        {Output("missing.pdf"), out, nullptr, CPI_ERR_PDF},
        {pdf, Output("missing/out.txt"), nullptr, CPI_ERR_OUTPUT},
        {pdf, Output("three.pdf/out.txt"), nullptr, CPI_ERR_OUTPUT},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(Narrow(failure.input.c_str()) + " -> " + Narrow(failure.output.c_str()));
        EXPECT_EQ(CPIConvert(failure.input.c_str(), failure.output.c_str(), nullptr, nullptr, -1, -1, failure.password,
                             nullptr, &info_),
                  failure.result);
        std::vector<std::string> left;
        // Listing the whole folder also catches a temporary or partial file under some other name.
        // It works only because the earlier out.txt was removed first and three.pdf is all the
        // fixture puts there.
        for (const auto& entry : fs::directory_iterator(folder_)) left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"three.pdf"});
    }
    // With their passwords the encrypted files convert (their first page is enough to show it).
    EXPECT_EQ(CPIConvert(Wide(Corpus("enc-rc4-40.pdf").string()).c_str(), out.c_str(), nullptr, nullptr, 0, 0,
                         "rc4-40-user", nullptr, &info_),
              CPI_OK);
    EXPECT_EQ(CPIConvert(Wide(Corpus("enc-owner-only-rc4-128.pdf").string()).c_str(), out.c_str(), nullptr, nullptr, 0,
                         0, "rc4-owner-only", nullptr, &info_),
              CPI_OK);
}

} // namespace
