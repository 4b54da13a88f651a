// The RTF conversion: result codes, what a stopped or failed conversion leaves behind, the
// scratch file and the page words of the document.
#include "engine/api/ExportGuard.h"
#include "engine/api/PageDrivers.h"
#include "engine/api/tests/HelveticaPages.h"
#include "engine/rtf/page/ControlWords.h"
#include "platform/file/SaveFile.h"
#include "testsupport/CorpusFiles.h"
#include "testsupport/PdfBuilder.h"
#include "testsupport/RightToLeftPdf.h"
#include "testsupport/TextFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

using namespace tideconv;

namespace {

namespace fs = std::filesystem;

std::u16string Utf16Of(const std::string& text)
{
    // Paths reach the driver as UTF-16; the test's names are UTF-8.
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        char32_t cp = c;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra)
            cp = c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += 1 + extra;
        if (cp >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

// Pages of the given sizes, each showing "Page N words" near its top and "End N" near its
// bottom in Helvetica.
std::string SizedPagesPdf(const std::vector<std::pair<double, double>>& sizes)
{
    std::vector<HelveticaPage> pages;
    for (size_t i = 0; i < sizes.size(); ++i) {
        const auto [w, h] = sizes[i];
        char content[256];
        std::snprintf(content, sizeof content,
                      "BT /F1 12 Tf 1 0 0 1 72 %.0f Tm (Page %zu harbour words) Tj 1 0 0 1 72 80 Tm (End %zu) Tj ET",
                      h - 72, i + 1, i + 1);
        pages.push_back({w, h, content});
    }
    return HelveticaPagesPdf(pages);
}

std::string LetterPages(int count)
{
    return SizedPagesPdf(std::vector<std::pair<double, double>>(static_cast<size_t>(count), {612, 792}));
}

size_t Occurrences(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

struct StopAt {
    int page;
    int answer;
};

int StoppingMonitor(int page, int, void* data)
{
    const auto* stop = static_cast<const StopAt*>(data);
    return page == stop->page ? stop->answer : 1;
}

class RtfDriverTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("tideconv-rtf-" + std::to_string(::getpid()));
        scratch_ = folder_ / "scratch";
        fs::create_directories(scratch_);
        const char* old = std::getenv("TMPDIR");
        oldTemp_ = old ? old : "";
        hadTemp_ = old != nullptr;
        ::setenv("TMPDIR", scratch_.c_str(), 1);
        info_.cbSize = CPI_PRODUCTINFO_SIZE;
    }
    void TearDown() override
    {
        platform::FailWritesAfterForTesting(-1);
        if (hadTemp_)
            ::setenv("TMPDIR", oldTemp_.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        fs::remove_all(folder_);
    }

    std::u16string Write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
        return Utf16Of((folder_ / name).string());
    }

    // The RTF written to `out` (default folder/out.rtf), or "" when none was left.
    std::string Convert(const std::u16string& pdf, int& result, uint32_t flags = 0, int first = -1, int last = -1,
                        const char* password = nullptr, const CPIMONITOR* monitor = nullptr, void* data = nullptr,
                        fs::path out = {})
    {
        if (out.empty())
            out = folder_ / "out.rtf";
        std::error_code ignored;
        fs::remove(out, ignored);
        CPIRTFOPTIONS options{};
        options.cbSize = CPI_RTFOPTIONS_SIZE;
        options.jpegQuality = 75;
        options.flags = flags;
        const std::u16string output = Utf16Of(out.string());
        result = Guarded([&] {
            return ConvertToRTF(pdf.c_str(), output.c_str(), monitor, data, first, last, password, options, info_);
        });
        return fs::exists(out, ignored) ? tide_test::ReadWholeFile(out) : std::string();
    }

    // Scratch files left anywhere the conversion may put them.
    std::vector<std::string> LeftScratch() const
    {
        std::vector<std::string> left;
        for (const fs::path& dir : {folder_, scratch_})
            for (const auto& entry : fs::directory_iterator(dir))
                if (entry.path().filename().string().rfind("tmq", 0) == 0 ||
                    entry.path().filename().string().find(".tmp") != std::string::npos)
                    left.push_back(entry.path().string());
        return left;
    }

    fs::path folder_;
    fs::path scratch_;
    std::string oldTemp_;
    bool hadTemp_ = false;
    CPIPRODUCTINFO info_{};
};

TEST_F(RtfDriverTest, PageSizesAndTheirSections)
{
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> sizes;
        int result;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {"tall page capped", {{500, 1700}}, CPI_OK_PAGE_CLIPPED, {"\\pgwsxn10000\\pghsxn31680\r\n"}, {"\\lndscpsxn"}},
        {"landscape page", {{792, 612}}, CPI_OK, {"\\pgwsxn15840\\pghsxn12240\\lndscpsxn\r\n"}, {}},
        {"upright page", {{612, 792}}, CPI_OK, {"\\pgwsxn12240\\pghsxn15840\r\n"}, {"\\lndscpsxn"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int result = 0;
        const std::string rtf = Convert(Write("sized.pdf", SizedPagesPdf(c.sizes)), result);
        EXPECT_EQ(result, c.result);
        for (const std::string& word : c.present)
            EXPECT_NE(rtf.find(word), std::string::npos) << word;
        for (const std::string& word : c.absent)
            EXPECT_EQ(rtf.find(word), std::string::npos) << word;
        EXPECT_EQ(rtf.find("\\sect\\sbkpage"), std::string::npos);
    }
    // Every page but the last ends its section with a page break; with option 0x8 each starts
    // with its bookmark.
    int result = 0;
    const std::string rtf = Convert(Write("three.pdf", LetterPages(3)), result, 0x8);
    EXPECT_EQ(result, CPI_OK);
    EXPECT_EQ(Occurrences(rtf, "\\sect\\sbkpage"), 2u);
    for (int page = 1; page <= 3; ++page) {
        const std::string mark = "{\\*\\bkmkstart page" + std::to_string(page) + "}{\\*\\bkmkend page" +
                                 std::to_string(page) + "}";
        EXPECT_NE(rtf.find(mark), std::string::npos) << mark;
    }
    // The first page's bookmark is not at the document's very first position, where a reader
    // may drop it: a paragraph mark goes before it.
    const std::regex mark("\\\\par[^a-z]");
    std::smatch first;
    ASSERT_TRUE(std::regex_search(rtf, first, mark));
    EXPECT_LT(static_cast<size_t>(first.position(0)), rtf.find("{\\*\\bkmkstart page1}"));
}

// A numbered list going on over a page break keeps its definition, and the last word of its
// item carried to the next page's top goes into the item, not a paragraph cutting the list.
TEST_F(RtfDriverTest, AListGoesOnOverAPageBreak)
{
    auto item = [](int y, const char* marker, const char* text) {
        char line[200];
        std::snprintf(line, sizeof line, "1 0 0 1 72 %d Tm (%s) Tj 1 0 0 1 90 %d Tm (%s) Tj ", y, marker, y, text);
        return std::string(line);
    };
    const std::string first = "BT /F1 11 Tf " + item(700, "1.", "Alpha harbour words stand here in a row") +
                              item(680, "2.", "Beta harbour words stand here in a row") +
                              item(660, "3.", "Gamma harbour words stand here and run") + "ET";
    const std::string second = "BT /F1 11 Tf 1 0 0 1 90 720 Tm (onward.) Tj " +
                               item(700, "4.", "Delta harbour words stand here in a row") +
                               item(680, "5.", "Epsilon harbour words stand here in a row") + "ET";
    int result = 0;
    const std::string rtf = Convert(Write("list.pdf", HelveticaPagesPdf({{612, 792, first}, {612, 792, second}})), result);
    ASSERT_EQ(result, CPI_OK);
    EXPECT_EQ(Occurrences(rtf, "\\ls1\\ilvl0"), 5u) << rtf;
    EXPECT_EQ(Occurrences(rtf, "\\ls2"), 0u);
    const size_t carried = rtf.find("onward.");
    EXPECT_LT(carried, rtf.find("\\sect\\sbkpage"));
    EXPECT_LT(rtf.find("and run"), carried);
}

// Text in the Symbol face is written as the characters its glyphs stand for, its codes kept as
// the fallback: a reader without the face showed nothing for them.
TEST_F(RtfDriverTest, SymbolFaceTextIsWrittenAsItsCharacters)
{
    const std::string contents = "BT /F1 11 Tf 1 0 0 1 72 700 Tm (Angles named) Tj /F2 11 Tf (abg) Tj "
                                 "/F1 11 Tf ( in the text) Tj ET";
    int result = 0;
    const std::string rtf = Convert(
        Write("symbol.pdf", HelveticaAndSecondFontPdf(contents, "<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>")),
        result);
    ASSERT_EQ(result, CPI_OK);
    EXPECT_NE(rtf.find("\\u945 a\\u946 b\\u947 g"), std::string::npos) << rtf;
}

// A list marker keeps its own text, whatever the style flags of its font (TeX fonts nearly all
// call themselves symbolic); only a bullet drawn from a symbol face is written as the bullet.
TEST_F(RtfDriverTest, ListMarkersKeepTheirTextInFontsFlaggedSymbolic)
{
    struct Case {
        const char* name;
        std::string font;     // the markers' font, /F2
        const char* marker;   // as the content stream shows it
        std::string written;  // the marker text of each item
    };
    const std::string flagged = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FontDescriptor << /Type "
                                "/FontDescriptor /FontName /Helvetica /Flags 4 /FontBBox [0 -200 1000 900] "
                                "/ItalicAngle 0 /Ascent 718 /Descent -207 /CapHeight 718 /StemV 88 >> >>";
    const Case cases[] = {
        {"dash in a font flagged symbolic", flagged, "-", "\\fs22 - }\\tab}}"},
        {"digit in a font flagged symbolic", flagged, "1", "\\fs22 1 }\\tab}}"},
        {"bullet of the symbol face", "<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>", "\\267",
         "{\\listtext{\\pard\\plain \\'95\\tab}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string contents = "BT ";
        for (int i = 0; i < 4; ++i)
            contents += "/F2 11 Tf 1 0 0 1 72 " + std::to_string(700 - 20 * i) + " Tm (" + c.marker +
                        ") Tj /F1 11 Tf 1 0 0 1 90 " + std::to_string(700 - 20 * i) +
                        " Tm (Harbour words stand here in a row) Tj ";
        contents += "ET";
        int result = 0;
        const std::string rtf = Convert(Write("markers.pdf", HelveticaAndSecondFontPdf(contents, c.font)), result);
        ASSERT_EQ(result, CPI_OK);
        EXPECT_EQ(Occurrences(rtf, "{\\listtext{\\pard\\plain "), 4u) << rtf;
        EXPECT_EQ(Occurrences(rtf, c.written), 4u) << rtf;
    }
}

// A reader sets a list's numbers in its level's font: the level carries the face and size of
// its markers, which may differ from the text's (else the reader takes the document's default
// face, whose wider numbers overrun the hanging indent). A symbol bullet's level keeps the
// default face, in which its ANSI bullet is a bullet.
TEST_F(RtfDriverTest, ListLevelsCarryTheirMarkersFont)
{
    struct Case {
        const char* name;
        std::string font;    // the markers' font, /F2
        int size;            // the markers' size
        const char* markers[3];
        bool carried;        // the level holds the markers' formatting
    };
    const Case cases[] = {
        {"numbers in a narrower face", "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>", 8, {"224", "225", "226"},
         true},
        {"numbers in a larger face", "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>", 14, {"1.", "2.", "3."},
         true},
        {"bullet of the symbol face", "<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>", 11, {"\\267", "\\267", "\\267"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string contents = "BT ";
        for (int i = 0; i < 3; ++i)
            contents += "/F2 " + std::to_string(c.size) + " Tf 1 0 0 1 72 " + std::to_string(700 - 20 * i) + " Tm (" +
                        c.markers[i] + ") Tj /F1 11 Tf 1 0 0 1 100 " + std::to_string(700 - 20 * i) +
                        " Tm (Harbour words stand here in a row) Tj ";
        contents += "ET";
        int result = 0;
        const std::string rtf = Convert(Write("levels.pdf", HelveticaAndSecondFontPdf(contents, c.font)), result);
        ASSERT_EQ(result, CPI_OK);
        ASSERT_EQ(Occurrences(rtf, "{\\listtext{\\pard\\plain "), 3u) << rtf;
        std::smatch level;
        ASSERT_TRUE(std::regex_search(rtf, level, std::regex(R"(\\chcbpat1 ([^\n]*)\\fi-360\\li720)"))) << rtf;
        if (!c.carried) {
            EXPECT_EQ(level[1].str().find("\\f"), std::string::npos) << rtf;
            continue;
        }
        std::smatch marker;
        ASSERT_TRUE(std::regex_search(rtf, marker, std::regex(R"(\{\\listtext\{\\pard\\plain \{([^ ]* ))"))) << rtf;
        EXPECT_EQ(level[1].str(), marker[1].str()) << rtf;
        EXPECT_NE(level[1].str().find("\\fs" + std::to_string(2 * c.size) + " "), std::string::npos) << rtf;
    }
}

// List items whose glyphs stand lower than their face's line (capitals and digits of a face
// whose descriptor gives no descent) take the room up to the item above, and the first item
// that below it: they keep their size instead of being shrunk into their glyphs' box.
TEST_F(RtfDriverTest, ListItemsWithoutDescendersKeepTheirSize)
{
    const char* rows[] = {"A 1 1 1 0", "B 2 1 1 2", "C 1 2 2 2", "D 0 1 1 2"};
    std::string contents = "BT /F1 10 Tf 1 0 0 1 72 720 Tm (Harbour words stand above the listing here) Tj ET BT ";
    for (int i = 0; i < 4; ++i) {
        const std::string y = std::to_string(690 - 12 * i);
        contents += "/F2 10 Tf 1 0 0 1 72 " + y + " Tm (##) Tj 1 0 0 1 110 " + y + " Tm (" + rows[i] + ") Tj ";
    }
    contents += "ET BT /F1 10 Tf 1 0 0 1 72 600 Tm (Closing harbour words under the listing) Tj ET";
    const std::string font = "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /FontDescriptor << /Type "
                             "/FontDescriptor /FontName /Courier /Flags 4 /FontBBox [0 0 600 611] /ItalicAngle 0 "
                             "/Ascent 611 /Descent 0 /CapHeight 611 /StemV 88 >> >>";
    int result = 0;
    const std::string rtf = Convert(Write("codelist.pdf", HelveticaAndSecondFontPdf(contents, font)), result);
    ASSERT_EQ(result, CPI_OK);
    EXPECT_EQ(Occurrences(rtf, "{\\listtext{\\pard\\plain "), 4u) << rtf;
    for (const char* row : rows) {
        SCOPED_TRACE(row);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(rtf, m, std::regex(std::string(R"(\\fs(\d+) )") + row + "\\}"))) << rtf;
        // Ten points, give or take the half point a face's wider measure may take off.
        EXPECT_GE(std::stoi(m[1].str()), 19) << rtf;
    }
}

// Groups of an RTF text: the depth after its last brace (0 when balanced), or -1 when a
// closing brace comes before its opening one; escaped characters are skipped.
int OpenGroups(const std::string& rtf)
{
    int depth = 0;
    for (size_t i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\')
            ++i;
        else if (rtf[i] == '{')
            ++depth;
        else if (rtf[i] == '}' && --depth < 0)
            return -1;
    }
    return depth;
}

// Braces and backslashes of the page are text wherever they stand: a code line that opens
// with a brace is no list item with a brace for its marker, and slanted text keeps its braces
// escaped in its shape.
TEST_F(RtfDriverTest, BracesOfThePageNeverOpenGroups)
{
    const char* code[] = {"int main(void)", "{", "x = a[1];", "y = b[2];", "}"};
    std::string contents = "BT /F1 10 Tf 1 0 0 1 72 720 Tm (Harbour words stand above the listing here) Tj ET BT ";
    for (int i = 0; i < 5; ++i) {
        const std::string y = std::to_string(690 - 12 * i);
        if (i == 2 || i == 3)
            contents += "/F2 10 Tf 1 0 0 1 72 " + y + " Tm ({) Tj 1 0 0 1 110 " + y + " Tm (" + code[i] + ") Tj ";
        else
            contents += "/F2 10 Tf 1 0 0 1 72 " + y + " Tm (" + code[i] + ") Tj ";
    }
    contents += "ET BT /F1 10 Tf 1 0 0 1 72 600 Tm (Closing harbour words under the listing) Tj ET ";
    contents += "BT /F1 14 Tf 0.8944 -0.4472 0.4472 0.8944 100 400 Tm (Slanted {harbour} \\\\line) Tj ET";
    const std::string font = "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>";
    int result = 0;
    const std::string rtf = Convert(Write("braces.pdf", HelveticaAndSecondFontPdf(contents, font)), result);
    ASSERT_EQ(result, CPI_OK);
    EXPECT_EQ(OpenGroups(rtf), 0) << rtf;
    EXPECT_EQ(Occurrences(rtf, "\\listtext"), 0u) << rtf;
    EXPECT_NE(rtf.find("Slanted \\{harbour\\} \\\\line"), std::string::npos) << rtf;
}

// A listing in a typewriter face keeps its line ends: the lines of one block are one
// paragraph at the page's line pitch, parted by line breaks, not reflowed.
TEST_F(RtfDriverTest, AListingKeepsItsLineEndsAndIndents)
{
    const char* code[] = {"int main(void)", "{", "    x = run(1);", "    return x;", "}"};
    std::string contents = "BT /F1 10 Tf 1 0 0 1 72 720 Tm (Harbour words stand above the listing here) Tj ET BT ";
    for (int i = 0; i < 5; ++i) {
        std::string line = code[i];
        const size_t indent = line.find_first_not_of(' ');
        const std::string x = std::to_string(72 + 6 * static_cast<int>(indent));
        contents += "/F2 10 Tf 1 0 0 1 " + x + " " + std::to_string(690 - 12 * i) + " Tm (" + line.substr(indent) +
                    ") Tj ";
    }
    contents += "ET BT /F1 10 Tf 1 0 0 1 72 600 Tm (Closing harbour words under the listing) Tj ET";
    const std::string font = "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>";
    int result = 0;
    const std::string rtf = Convert(Write("listing.pdf", HelveticaAndSecondFontPdf(contents, font)), result);
    ASSERT_EQ(result, CPI_OK);
    EXPECT_NE(rtf.find("x = run(1);\\line return x;"), std::string::npos) << rtf;
    EXPECT_EQ(rtf.find("x = run(1); return"), std::string::npos) << rtf;
}

// A typewriter face whose descriptor does not flag it fixed pitch is still written with a
// monospaced face when all its glyphs advance alike; a proportional face whose figures share
// one width, or a font with too few widths to tell, stays proportional.
TEST_F(RtfDriverTest, AFontOfEvenWidthsIsWrittenMonospaced)
{
    auto even = [](int) { return 525; };
    auto figuresAlike = [](int code) { return code >= '0' && code <= '9' ? 500 : 300 + (code * 37) % 400; };
    auto gaps = [](int code) { return code % 2 ? 0 : 525; };
    struct Case {
        const char* name;
        std::string widths;
        int flags;
        const char* face;  // the face the font table names
    };
    const Case cases[] = {
        {"every width alike, not flagged", WidthEntries(32, 126, even), 4, "Courier New"},
        {"every width alike, nonsymbolic", WidthEntries(32, 126, even), 32, "Courier New"},
        {"flagged fixed pitch", WidthEntries(32, 126, figuresAlike), 33, "Courier New"},
        {"only the figures alike", WidthEntries(32, 126, figuresAlike), 32, "Arial"},
        {"too few widths to tell", WidthEntries(48, 57, even), 32, "Arial"},
        // Codes of no glyph (width 0) leave the others to tell.
        {"alike but for empty codes", WidthEntries(32, 126, gaps), 32, "Courier New"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int result = 0;
        const std::string rtf = Convert(Write("even.pdf", TypewriterFontPdf(c.widths, c.flags)), result);
        ASSERT_EQ(result, CPI_OK);
        const size_t table = rtf.find("{\\fonttbl");
        ASSERT_NE(table, std::string::npos) << rtf;
        const std::string fonts = rtf.substr(table, rtf.find("}}", table) + 2 - table);
        EXPECT_NE(fonts.find(std::string(" ") + c.face + ";}"), std::string::npos) << fonts;
        EXPECT_NE(rtf.find("2468"), std::string::npos) << rtf;
    }
}

// Condensed text keeps its word spaces: the gaps are narrower by its horizontal scaling.
TEST_F(RtfDriverTest, CondensedAndExpandedTextKeepTheirWordSpaces)
{
    for (const char* scaling : {"50", "75", "120"}) {
        SCOPED_TRACE(scaling);
        int result = 0;
        const std::string contents = std::string("BT /F1 12 Tf ") + scaling +
                                     " Tz 72 700 Td (Condensed invoice heading text) Tj ET";
        const std::string rtf = Convert(Write("scaled.pdf", HelveticaPagesPdf({{612, 792, contents}})), result);
        ASSERT_EQ(result, CPI_OK);
        EXPECT_NE(rtf.find("Condensed invoice heading text"), std::string::npos) << rtf;
    }
}

// A reader takes a paragraph's tab stops only from before its first text: each label's value
// stands at its stop only when the stop is written with the paragraph's properties.
TEST_F(RtfDriverTest, TabStopsStandBeforeTheParagraphText)
{
    std::string contents;
    const char* rows[][2] = {{"Full name:", "Ada Marsh"}, {"Harbour:", "North quay"}, {"Cargo types:", "copper"}};
    for (int i = 0; i < 3; ++i)
        contents += "BT /F1 11 Tf 1 0 0 1 72 " + std::to_string(700 - 30 * i) + " Tm (" + rows[i][0] +
                    ") Tj 1 0 0 1 190 " + std::to_string(700 - 30 * i) + " Tm (" + rows[i][1] + ") Tj ET ";
    int result = 0;
    const std::string rtf = Convert(Write("labels.pdf", HelveticaPagesPdf({{612, 792, contents}})), result);
    ASSERT_EQ(result, CPI_OK);
    for (const auto& row : rows) {
        const size_t value = rtf.find(row[1]);
        ASSERT_NE(value, std::string::npos) << rtf;
        const size_t paragraph = rtf.rfind("\\pard", value);
        const size_t label = rtf.find(row[0], paragraph);
        const size_t stop = rtf.find("\\tx", paragraph);
        ASSERT_LT(label, value);
        EXPECT_LT(stop, label) << rtf.substr(paragraph, value - paragraph);
        EXPECT_EQ(Occurrences(rtf.substr(paragraph, value - paragraph), "\\tab"), 1u);
    }
}

// A filled-in form shows its answers where the page does: the chosen radio button's dot, drawn
// in the text line, stands in its circle as a page shape, not among the words as a picture.
TEST_F(RtfDriverTest, AChosenRadioButtonsDotStaysInItsCircle)
{
    const fs::path path = fs::path(testsupport::CorpusPdf("form-acroform.pdf"));
    if (!fs::exists(path))
        GTEST_SKIP() << "no corpus";
    int result = 0;
    const std::string rtf = Convert(Utf16Of(path.string()), result);
    ASSERT_EQ(result, CPI_OK);
    const size_t label = rtf.find("Speed:}");
    ASSERT_NE(label, std::string::npos);
    const size_t start = rtf.rfind("\\pard", label);
    const std::string paragraph = rtf.substr(start, rtf.find("\\par}", label) - start);
    EXPECT_EQ(paragraph.find("\\shppict"), std::string::npos) << paragraph;
    EXPECT_EQ(Occurrences(paragraph, "\\shpbxpage"), 1u);
    EXPECT_NE(paragraph.find("\\tab{\\f2\\fs22  express}"), std::string::npos);
    // The label after the button stands clear of it: its stop (from the left margin) lies right
    // of the dot's shape (from the page's left).
    std::smatch margin, dot, stop;
    ASSERT_TRUE(std::regex_search(rtf, margin, std::regex("\\\\margl(\\d+)")));
    ASSERT_TRUE(std::regex_search(paragraph, dot, std::regex("\\\\shpright(\\d+)")));
    ASSERT_TRUE(std::regex_search(paragraph, stop, std::regex("\\\\tx\\d+\\\\tx(\\d+)")));
    EXPECT_GT(std::stoi(margin[1]) + std::stoi(stop[1]), std::stoi(dot[1]) + 40);
}

// A small picture in the corner of a framed box, in the line of the box's label, does not push
// the label out of the box: the label's stop stays at its own place, not at the box's right.
TEST_F(RtfDriverTest, ALabelAfterAMarkInItsFramedBoxKeepsItsPlace)
{
    auto roundedBox = [](double x, double w) {
        char path[512];
        const double y = 600, h = 30, r = 6, k = 3.3;
        std::snprintf(path, sizeof path,
                      "%g %g m %g %g l %g %g %g %g %g %g c %g %g l %g %g %g %g %g %g c %g %g l %g %g %g %g %g %g c "
                      "%g %g l %g %g %g %g %g %g c S ",
                      x + r, y, x + w - r, y, x + w - r + k, y, x + w, y + r - k, x + w, y + r, x + w, y + h - r, x + w,
                      y + h - r + k, x + w - r + k, y + h, x + w - r, y + h, x + r, y + h, x + r - k, y + h, x,
                      y + h - r + k, x, y + h - r, x, y + r, x, y + r - k, x + r - k, y, x + r, y);
        return std::string(path);
    };
    std::string contents = "0 G 2 w ";
    const std::pair<double, double> boxes[] = {{40, 100}, {160, 100}, {280, 100}, {400, 150}};
    for (const auto& [x, w] : boxes)
        contents += roundedBox(x, w);
    contents += "q 10 0 0 10 425 609 cm BI /W 2 /H 2 /BPC 8 /CS /G ID \x80\x40\x20\x10 EI Q ";
    const std::pair<int, const char*> labels[] = {{60, "plain"}, {180, "wharf"}, {300, "quay"}, {440, "harbourmaster"}};
    for (const auto& [x, label] : labels)
        contents += "BT /F1 11 Tf " + std::to_string(x) + " 610 Td (" + label + ") Tj ET ";
    int result = 0;
    const std::string rtf = Convert(Write("boxes.pdf", HelveticaPagesPdf({{612, 792, contents}})), result);
    ASSERT_EQ(result, CPI_OK);
    const size_t label = rtf.find("harbourmaster");
    ASSERT_NE(label, std::string::npos) << rtf;
    const std::string paragraph = rtf.substr(rtf.rfind("\\pard", label), label - rtf.rfind("\\pard", label));
    std::smatch margin, stop;
    ASSERT_TRUE(std::regex_search(rtf, margin, std::regex("\\\\margl(\\d+)")));
    ASSERT_TRUE(std::regex_search(paragraph, stop, std::regex("\\\\tx\\d+\\\\tx\\d+\\\\tx(\\d+) ")));
    // The label begins at 440 points (8800 twips from the page's left); the box ends at 550.
    EXPECT_NEAR(std::stoi(margin[1]) + std::stoi(stop[1]), 8800, 300) << paragraph;
}

// A paragraph set at a slant is one shape a line, each on its own baseline: three lines give
// three shapes one above the other, none holding another line's words.
TEST_F(RtfDriverTest, SlantedParagraphIsOneShapeALine)
{
    // About 27 degrees down to the right; lines 30 points apart across the text.
    std::string contents = "BT /F1 14 Tf ";
    const char* lines[] = {"First slanted harbour line", "Second slanted harbour line", "Third slanted harbour line"};
    for (int i = 0; i < 3; ++i) {
        const double x = 100 - 30 * 0.4472 * i, y = 600 - 30 * 0.8944 * i;
        char tm[96];
        std::snprintf(tm, sizeof tm, "0.8944 -0.4472 0.4472 0.8944 %.2f %.2f Tm ", x, y);
        contents += tm + std::string("(") + lines[i] + ") Tj ";
    }
    contents += "ET";
    int result = 0;
    const std::string rtf = Convert(Write("slanted.pdf", HelveticaPagesPdf({{612, 792, contents}})), result);
    ASSERT_EQ(result, CPI_OK);
    EXPECT_EQ(Occurrences(rtf, "gtextUNICODE"), 3u) << rtf;
    // Each shape's middle lies on its own line: 30 points (600 twips) from the last one across
    // the text, whatever the line's length.
    std::vector<double> across;
    for (const char* line : lines) {
        const size_t at = rtf.find(std::string("{\\sv ") + line + "}");
        ASSERT_NE(at, std::string::npos) << line;
        const size_t shape = rtf.rfind("\\shpleft", at);
        ASSERT_NE(shape, std::string::npos);
        int left = 0, top = 0, right = 0, bottom = 0;
        ASSERT_EQ(std::sscanf(rtf.c_str() + shape, "\\shpleft%d\\shptop%d\\shpright%d\\shpbottom%d", &left, &top,
                              &right, &bottom),
                  4);
        across.push_back(-0.4472 * (left + right) / 2 + 0.8944 * (top + bottom) / 2);
    }
    EXPECT_NEAR(across[1] - across[0], 600, 40);
    EXPECT_NEAR(across[2] - across[1], 600, 40);
}

// The RTF is seven-bit text: characters of the code page above 127 go as hex escapes, in the
// body and in the font table, so that no reader takes the file for plain text.
TEST_F(RtfDriverTest, NoByteAbove127)
{
    testsupport::PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.Object(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    builder.Object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    builder.Object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Resources << /Font "
                      "<< /F1 3 0 R /F2 6 0 R >> >> >>");
    builder.Stream(5, "", "BT /F1 12 Tf 72 700 Td (Caf\351 au lait \225 na\357ve \251 2024) Tj "
                          "/F2 12 Tf 0 -20 Td (Stra\337e) Tj ET");
    builder.Object(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Sch\303\266nSans /Encoding /WinAnsiEncoding >>");
    int result = 0;
    const std::string rtf = Convert(Write("eight-bit.pdf", builder.Build()), result);
    ASSERT_EQ(result, CPI_OK);
    EXPECT_EQ(std::count_if(rtf.begin(), rtf.end(), [](char c) { return static_cast<unsigned char>(c) > 127; }), 0);
    EXPECT_NE(rtf.find("Caf\\'e9 au lait \\'95 na\\'efve \\'a9 2024"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("Stra\\'dfe"), std::string::npos);
}

TEST_F(RtfDriverTest, RunInLabelsHangLeftOfTheirTextAtTheirOwnSize)
{
    // Two labelled paragraphs (one of three lines, one of a single line) and a plain one.
    const char* contents = "BT /F1 10 Tf 1 0 0 1 72 700 Tm (Harbour) Tj 1 0 0 1 160 700 Tm "
                           "(The harbour master keeps the boats in order every day) Tj "
                           "1 0 0 1 160 688 Tm (and writes the tides into the large book by the door.) Tj "
                           "1 0 0 1 160 676 Tm (Nobody else may touch it.) Tj "
                           "1 0 0 1 72 640 Tm (Quay) Tj 1 0 0 1 160 640 Tm "
                           "(The quay is where the ferries land twice a week.) Tj ET";
    int result = 0;
    const std::string rtf = Convert(Write("labels.pdf", HelveticaPagesPdf({{612, 792, contents}})), result);
    ASSERT_EQ(result, CPI_OK);
    struct Case {
        const char* label;
        const char* text;
    };
    for (const Case& c : {Case{"Harbour", "The harbour master"}, Case{"Quay", "The quay is"}}) {
        SCOPED_TRACE(c.label);
        // The paragraph's edge is the text's (88 points in); the label hangs out to the
        // margin before a tab, at the text's size, which the fitting leaves about 10 points.
        // The tab's stop stands with the paragraph's properties.
        const std::regex paragraph(std::string("\\\\li(\\d+)[^\\r\\n]*\\\\fi-(\\d+) \\\\tx\\d+ \\{\\\\f\\d+\\\\fs(\\d+) ") +
                                   c.label + "\\}\\\\tab\\{\\\\f\\d+\\\\fs(\\d+) " + c.text);
        std::smatch match;
        ASSERT_TRUE(std::regex_search(rtf, match, paragraph)) << rtf;
        EXPECT_EQ(match[1], match[2]);
        EXPECT_NEAR(std::stoi(match[1]), 88 * 20, 20);
        EXPECT_EQ(match[3], match[4]);
        EXPECT_GE(std::stoi(match[3]), 18);
    }
}

TEST_F(RtfDriverTest, TheRunningHeaderKeepsTheSizeItHasInTheBody)
{
    std::vector<HelveticaPage> pages;
    for (int page = 1; page <= 3; ++page) {
        std::string contents = "BT /F1 8 Tf 1 0 0 1 72 760 Tm (Harbour Ledger running header) Tj ET\n";
        for (int line = 0; line < 5; ++line)
            contents += "BT /F1 12 Tf 1 0 0 1 72 " + std::to_string(700 - 16 * line) + " Tm (Body line " +
                        std::to_string(line) + " of page " + std::to_string(page) + " with harbour words) Tj ET\n";
        contents += "BT /F1 10 Tf 1 0 0 1 290 50 Tm (Page " + std::to_string(page) + ") Tj ET";
        pages.push_back({612, 792, contents});
    }
    const std::u16string pdf = Write("header.pdf", HelveticaPagesPdf(pages));
    // The header's font size: its text may fill the room down to the page's foot, as it does
    // in the body, so it is no more shrunk there than here.
    const std::regex header("\\\\fs(\\d+) Harbour Ledger running header");
    int result = 0;
    const std::string body = Convert(pdf, result);
    ASSERT_EQ(result, CPI_OK);
    std::smatch inBody;
    ASSERT_TRUE(std::regex_search(body, inBody, header)) << body;
    const std::string rtf = Convert(pdf, result, 0x10000);
    ASSERT_EQ(result, CPI_OK);
    EXPECT_EQ(Occurrences(rtf, "{\\header "), 3u);
    for (auto it = std::sregex_iterator(rtf.begin(), rtf.end(), header); it != std::sregex_iterator(); ++it)
        EXPECT_EQ((*it)[1], inBody[1]);
    EXPECT_EQ(std::distance(std::sregex_iterator(rtf.begin(), rtf.end(), header), std::sregex_iterator()), 3);
}

TEST_F(RtfDriverTest, LineEndsAreCrLfOnce)
{
    int result = 0;
    const std::string rtf = Convert(Write("three.pdf", LetterPages(3)), result);
    ASSERT_EQ(result, CPI_OK);
    EXPECT_EQ(rtf.find("\r\r"), std::string::npos);
    for (size_t at = rtf.find('\n'); at != std::string::npos; at = rtf.find('\n', at + 1))
        ASSERT_TRUE(at > 0 && rtf[at - 1] == '\r') << at;
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    EXPECT_EQ(rtf.back(), '}');
}

TEST_F(RtfDriverTest, StopsGiveTheWholeDocumentOfThePagesBefore)
{
    const std::u16string pdf = Write("ten.pdf", LetterPages(10));
    struct Case {
        int page;
        int answer;
        int result;
        size_t pages;
    };
    for (const Case& c : {Case{3, 0, CPI_CANCELLED, 2}, Case{3, 2, CPI_STOPPED, 2}, Case{11, 0, CPI_OK, 10}}) {
        SCOPED_TRACE(c.answer);
        StopAt stop{c.page, c.answer};
        CPIMONITOR monitor{};
        monitor.cbSize = CPI_MONITOR_SIZE;
        monitor.callback = StoppingMonitor;
        int result = 0;
        const std::string rtf = Convert(pdf, result, 0, 0, 9, nullptr, &monitor, &stop);
        EXPECT_EQ(result, c.result);
        for (size_t page = 1; page <= 10; ++page)
            EXPECT_EQ(rtf.find("Page " + std::to_string(page) + " harbour") != std::string::npos, page <= c.pages)
                << page;
        EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
        EXPECT_NE(rtf.find("{\\fonttbl"), std::string::npos);
        EXPECT_EQ(rtf.back(), '}');
        // Breaks stand between pages only: a stopped conversion leaves no empty page at its end.
        EXPECT_EQ(Occurrences(rtf, "\\sect\\sbkpage"), c.pages - 1);
        EXPECT_GT(rtf.rfind("Page " + std::to_string(c.pages) + " harbour"), rtf.rfind("\\sect\\sbkpage"));
        EXPECT_EQ(LeftScratch(), std::vector<std::string>{});
    }
    // First -1 converts the whole document whatever the last page.
    int result = 0;
    const std::string rtf = Convert(pdf, result, 0, -1, 5);
    EXPECT_EQ(result, CPI_OK);
    EXPECT_NE(rtf.find("Page 10 harbour"), std::string::npos);
}

TEST_F(RtfDriverTest, FailuresLeaveNeitherOutputNorScratchFile)
{
    const std::u16string pdf = Write("ten.pdf", LetterPages(10));
    std::ofstream(folder_ / "plain-file") << "x";
    struct Case {
        const char* what;
        std::u16string pdf;
        const char* password;
        fs::path out;
        int64_t failAfter;
        int result;
    };
    const Case cases[] = {
        {"wrong password", Utf16Of(fs::path(testsupport::CorpusPdf("enc-rc4-40.pdf")).string()), "wrong", {}, -1, CPI_ERR_PASSWORD},
        {"output under a plain file", pdf, nullptr, folder_ / "plain-file" / "out.rtf", -1, CPI_ERR_OUTPUT},
        {"write failure in the body", pdf, nullptr, {}, 1500, CPI_ERR_OUTPUT},
        {"bad range", pdf, nullptr, {}, -1, CPI_ERR_RANGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.pdf.empty()) // the corpus file is not there
            continue;
        platform::FailWritesAfterForTesting(c.failAfter);
        int result = 0;
        const bool badRange = c.result == CPI_ERR_RANGE;
        const std::string rtf = Convert(c.pdf, result, 0, badRange ? 4 : -1, badRange ? 2 : -1, c.password, nullptr,
                                        nullptr, c.out);
        platform::FailWritesAfterForTesting(-1);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(rtf, "");
        EXPECT_FALSE(fs::exists(folder_ / "out.rtf"));
        EXPECT_EQ(LeftScratch(), std::vector<std::string>{});
    }
}

struct ScratchSeen {
    fs::path folder;
    bool seen = false;
};

int LookForScratch(int, int, void* data)
{
    auto* look = static_cast<ScratchSeen*>(data);
    for (const auto& entry : fs::directory_iterator(look->folder))
        look->seen = look->seen || entry.path().filename().string().rfind("tmq", 0) == 0;
    return 1;
}

TEST_F(RtfDriverTest, ScratchFileBesideTheOutputWithOption0x100)
{
    // A folder name outside Latin-1 must still hold it.
    const fs::path beside = folder_ / "\xce\x8f\xe6\xb8\xaf-out";
    fs::create_directories(beside);
    const std::u16string pdf = Write("three.pdf", LetterPages(3));
    for (const bool option : {true, false}) {
        SCOPED_TRACE(option);
        ScratchSeen look{beside};
        CPIMONITOR monitor{};
        monitor.cbSize = CPI_MONITOR_SIZE;
        monitor.callback = LookForScratch;
        int result = 0;
        const std::string rtf =
            Convert(pdf, result, option ? 0x100 : 0, -1, -1, nullptr, &monitor, &look, beside / "out.rtf");
        EXPECT_EQ(result, CPI_OK);
        EXPECT_NE(rtf.find("Page 3 harbour"), std::string::npos);
        EXPECT_EQ(look.seen, option);
        for (const auto& entry : fs::directory_iterator(beside))
            EXPECT_EQ(entry.path().filename(), "out.rtf");
        EXPECT_EQ(LeftScratch(), std::vector<std::string>{});
    }
}

// A poster larger than RTF holds is written smaller as a whole, at the factor that brings it
// within the capped page but no smaller than 70 %: positions and sizes shrink alike, sizes
// rounded up so that no run falls under 70 % of its size in the PDF, nor under 5 points
// where it was larger. A page within the cap on its width keeps its width.
TEST_F(RtfDriverTest, APageLargerThanRtfHoldsIsWrittenSmallerAsAWhole)
{
    struct Case {
        const char* what;
        double width, height;
        double factor;   // positions are written at this factor
        int pageWidth;   // twips
    };
    const Case cases[] = {
        {"A0 poster", 2400, 3400, 0.7, 31680},
        {"tall page", 500, 1700, 1584.0 / 1700, 10000},
    };
    // Each line: its size, the left of its text and its words.
    struct Line {
        double size, left;
        const char* words;
    };
    const Line lines[] = {{40, 120, "Harbour cranes"},
                          {24, 120, "Pilots guide the vessels"},
                          {10, 120, "Gulls circle the fishing boats"},
                          {6, 120, "Nets come up full"},
                          {4, 120, "Tide tables printed small"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string content = "BT ";
        double y = c.height - 100;
        for (const Line& line : lines) {
            char text[200];
            std::snprintf(text, sizeof text, "/F1 %.0f Tf 1 0 0 1 %.0f %.0f Tm (%s) Tj ", line.size, line.left, y,
                          line.words);
            content += text;
            y -= 2 * line.size;
        }
        content += "ET";
        int result = 0;
        const std::string rtf = Convert(Write("poster.pdf", HelveticaPagesPdf({{c.width, c.height, content}})), result);
        EXPECT_EQ(result, CPI_OK_PAGE_CLIPPED);
        EXPECT_NE(rtf.find("\\pgwsxn" + std::to_string(c.pageWidth) + "\\pghsxn31680"), std::string::npos);
        static const std::regex size(R"(\\fs(\d+))");
        for (const Line& line : lines) {
            SCOPED_TRACE(line.words);
            const size_t at = rtf.find(line.words);
            ASSERT_NE(at, std::string::npos);
            // The size in force where the words stand: the last "\fs" before them.
            int written = 0;
            const std::string before = rtf.substr(0, at);
            for (auto it = std::sregex_iterator(before.begin(), before.end(), size); it != std::sregex_iterator(); ++it)
                written = std::stoi((*it)[1]);
            // Smaller with the page, never under 70 % (the fitting may take it down to that).
            const double scaled = line.size * c.factor;
            EXPECT_GE(written / 2.0, std::max(0.7 * line.size, line.size >= 5 ? 5.0 : 0.0) - 1e-6);
            EXPECT_LE(written / 2.0, std::max(scaled, 5.0) + 0.5);
        }
        // The page's margin stands where the scaled page puts it.
        static const std::regex margin(R"(\\margl(\d+))");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(rtf, m, margin));
        EXPECT_NEAR(std::stoi(m[1]), 120 * c.factor * 20, 40);
    }
}

TEST_F(RtfDriverTest, AHugePageBoxKeepsItsSpacersBounded)
{
    // Text at the top and the bottom of a page a billion points high: the spacers between
    // them stop at the capped page height instead of running for every step of the distance.
    int result = 0;
    const std::string rtf = Convert(Write("huge.pdf", SizedPagesPdf({{612, 1e9}})), result);
    EXPECT_EQ(result, CPI_OK_PAGE_CLIPPED);
    EXPECT_NE(rtf.find("End 1"), std::string::npos);
    EXPECT_LT(rtf.size(), 200000u);
}

TEST_F(RtfDriverTest, AnUndecodableImageOnTheLastPageWarns)
{
    // Page 1 draws a JBIG2 image that cannot be decoded; with a page too large it stays 36.
    for (const double height : {792.0, 2000.0}) {
        SCOPED_TRACE(height);
        testsupport::PdfBuilder builder;
        builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        builder.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        builder.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 " + std::to_string(static_cast<int>(height)) +
                              "] /Contents 4 0 R /Resources << /XObject << /Im1 7 0 R >> >> >>");
        builder.Stream(4, "", "q 100 0 0 50 10 20 cm /Im1 Do Q");
        builder.Stream(7, "/Type /XObject /Subtype /Image /Width 8 /Height 1 /BitsPerComponent 1 "
                          "/ColorSpace /DeviceGray /Filter /JBIG2Decode",
                       "x");
        int result = 0;
        const std::string rtf = Convert(Write("jbig2.pdf", builder.Build()), result);
        EXPECT_EQ(result, CPI_OK_WITH_WARNING);
        EXPECT_EQ(rtf.back(), '}');
    }
}

// Drawings, pictures and slanted text reach the RTF from memory: a picture for the image (with
// its bitmap result under option 0x1), a text shape for the slanted line, and no file left.
TEST_F(RtfDriverTest, PageGraphicsBecomeShapesAndPictures)
{
    std::string contents = "BT /F1 12 Tf 1 0 0 1 72 720 Tm (Harbour words on the first line) Tj ET "
                           "BT /F1 12 Tf 1 0 0 1 72 700 Tm (Cargo words on the second line) Tj ET "
                           "q 120 0 0 60 72 500 cm BI /W 2 /H 2 /BPC 8 /CS /RGB /F /AHx ID "
                           "ff000000ff000000ff000000> EI Q "
                           "BT /F1 12 Tf 0.7071 0.7071 -0.7071 0.7071 300 300 Tm (Slanted stamp words) Tj ET "
                           "BT /F1 12 Tf 1 0 0 1 72 100 Tm (Closing words at the foot) Tj ET";
    const std::u16string pdf = Write("drawn.pdf", HelveticaPagesPdf({{612, 792, contents}}));
    for (const uint32_t flags : {0u, 1u}) {
        SCOPED_TRACE(flags);
        int result = 0;
        const std::string rtf = Convert(pdf, result, flags);
        EXPECT_EQ(result, CPI_OK);
        EXPECT_EQ(Occurrences(rtf, "\\jpegblip"), 1u);
        EXPECT_EQ(Occurrences(rtf, "\\dibitmap0"), flags ? 1u : 0u);
        EXPECT_NE(rtf.find("{\\sp{\\sn rotation}{\\sv 20643840}}"), std::string::npos);
        EXPECT_NE(rtf.find("{\\sp{\\sn fGtext}{\\sv 1}}"), std::string::npos);
        EXPECT_EQ(Occurrences(rtf, "{"), Occurrences(rtf, "}"));
        EXPECT_TRUE(LeftScratch().empty());
    }
}

// Every page ends in a page break: the text area may reach near the page's foot, and a reader
// that sets the last lines a little lower than the page keeps them on it.
TEST_F(RtfDriverTest, TheBottomMarginLeavesRoomBelowTheLastLine)
{
    struct Case {
        int lowest;  // the last line's baseline above the page's foot
        int margin;  // twips
    };
    for (const Case& c : {Case{100, 360}, Case{300, 360}, Case{30, 260}}) {
        SCOPED_TRACE(c.lowest);
        std::string contents = "BT /F1 12 Tf 1 0 0 1 72 720 Tm (Harbour words on the first line) Tj ET ";
        contents += "BT /F1 12 Tf 1 0 0 1 72 " + std::to_string(c.lowest) + " Tm (Closing words at the foot) Tj ET";
        int result = 0;
        const std::string rtf = Convert(Write("foot.pdf", HelveticaPagesPdf({{612, 792, contents}})), result);
        ASSERT_EQ(result, CPI_OK);
        const size_t at = rtf.find("\\margb");
        ASSERT_NE(at, std::string::npos);
        EXPECT_NEAR(std::atoi(rtf.c_str() + at + 6), c.margin, 80);
    }
}

// A reader opens a paragraph of the height in force for a shape it meets between paragraphs;
// every shape stands after its own paragraph's properties, so the page's text keeps its room.
TEST_F(RtfDriverTest, ShapesStandInTheirOwnParagraph)
{
    std::string contents;
    for (int i = 0; i < 12; ++i) {
        const int y = 720 - 40 * i;
        contents += "BT /F1 14 Tf 1 0 0 1 72 " + std::to_string(y) + " Tm (Field label " + std::to_string(i) +
                    ") Tj ET 0.5 w 70 " + std::to_string(y - 8) + " m 540 " + std::to_string(y - 8) + " l S ";
    }
    contents += "q 120 0 0 30 300 100 cm BI /W 2 /H 2 /BPC 8 /CS /RGB /F /AHx ID ff000000ff000000ff000000> EI Q";
    int result = 0;
    const std::string rtf = Convert(Write("ruled.pdf", HelveticaPagesPdf({{612, 792, contents}})), result);
    ASSERT_EQ(result, CPI_OK);
    size_t shapes = 0;
    for (size_t at = rtf.find("{\\shp "); at != std::string::npos; at = rtf.find("{\\shp ", at + 1)) {
        ++shapes;
        // The last paragraph mark before the shape, and the last paragraph opening.
        size_t end = std::string::npos, open = std::string::npos;
        for (size_t k = rtf.rfind("\\par", at); k != std::string::npos && (end == std::string::npos || open == std::string::npos);
             k = k ? rtf.rfind("\\par", k - 1) : std::string::npos) {
            const bool pard = rtf.compare(k, 5, "\\pard") == 0;
            if (pard && open == std::string::npos)
                open = k;
            if (!pard && std::isalpha(static_cast<unsigned char>(rtf[k + 4])) == 0 && end == std::string::npos)
                end = k;
            if (k == 0)
                break;
        }
        ASSERT_NE(open, std::string::npos);
        EXPECT_TRUE(end == std::string::npos || open > end) << rtf.substr(at > 200 ? at - 200 : 0, 260);
    }
    EXPECT_GT(shapes, 0u);
}

// A word processor gives a picture met outside a paragraph a line of its own, pushing the text
// down: every picture's paragraph is closed before the next text paragraph opens.
TEST_F(RtfDriverTest, DrawingsStandInsideTheirParagraph)
{
    std::string contents = "BT /F1 12 Tf 1 0 0 1 72 720 Tm (Harbour words on the first line) Tj ET "
                           "q 120 0 0 60 72 600 cm BI /W 2 /H 2 /BPC 8 /CS /RGB /F /AHx ID "
                           "ff000000ff000000ff000000> EI Q "
                           "BT /F1 12 Tf 1 0 0 1 72 560 Tm (Cargo words under the picture) Tj ET "
                           "BT /F1 12 Tf 1 0 0 1 72 540 Tm (Closing words at the foot) Tj ET";
    int result = 0;
    const std::string rtf = Convert(Write("drawn-in.pdf", HelveticaPagesPdf({{612, 792, contents}})), result);
    EXPECT_EQ(result, CPI_OK);
    size_t shapes = 0;
    for (size_t at = rtf.find("{\\shp "); at != std::string::npos; at = rtf.find("{\\shp ", at + 1)) {
        ++shapes;
        const size_t end = rtf.find("\\par", at), opens = rtf.find("{\\pard\\plain", at);
        EXPECT_LT(end, opens) << rtf.substr(at > 200 ? at - 200 : 0, 400);
    }
    EXPECT_EQ(shapes, 1u);
}

// A filled box behind several lines (a code listing's background) goes behind the text as a
// picture of its colour: readers keep pictures behind the text as asked, but may draw a filled
// shape in front of every paragraph after its anchor.
TEST_F(RtfDriverTest, AFillUnderSeveralLinesStaysBehindTheirText)
{
    std::string contents = "BT /F1 12 Tf 1 0 0 1 72 720 Tm (Harbour words above the listing) Tj ET "
                           "0.9 0.9 0.9 rg 68 590 320 70 re f 0 g ";
    for (int i = 0; i < 4; ++i)
        contents += "BT /F1 12 Tf 1 0 0 1 76 " + std::to_string(644 - 16 * i) + " Tm (listing line " +
                    std::to_string(i) + " of the code) Tj ET ";
    contents += "BT /F1 12 Tf 1 0 0 1 72 540 Tm (Closing words under the listing) Tj ET";
    int result = 0;
    const std::string rtf = Convert(Write("listing.pdf", HelveticaPagesPdf({{612, 792, contents}})), result);
    ASSERT_EQ(result, CPI_OK);
    std::vector<std::string> shapes;
    for (size_t at = rtf.find("{\\shp"); at != std::string::npos; at = rtf.find("{\\shp", at + 1))
        if (rtf.compare(at, 8, "{\\shpinst") != 0 && rtf.compare(at, 8, "{\\shprsl") != 0)
            shapes.push_back(rtf.substr(at, rtf.find("{\\shp", at + 1) - at));
    ASSERT_EQ(shapes.size(), 1u) << rtf;
    const std::string& box = shapes[0];
    EXPECT_NE(box.find("\\shpfblwtxt1"), std::string::npos) << box;
    EXPECT_NE(box.find("{\\sp{\\sn fBehindDocument}{\\sv 1}}"), std::string::npos) << box;
    EXPECT_NE(box.find("{\\sp{\\sn shapeType}{\\sv 75}}"), std::string::npos) << box;
    // The picture is one pixel of the fill's colour (0xE6 grey) stretched over the box.
    std::smatch goal;
    ASSERT_TRUE(std::regex_search(box, goal, std::regex(R"(\\pngblip\\picw1\\pich1\\picwgoal(\d+)\\pichgoal(\d+))"))) << box;
    EXPECT_NEAR(std::stoi(goal[1]), 6400, 2);
    EXPECT_NEAR(std::stoi(goal[2]), 1400, 2);
    EXPECT_NE(box.find("e6e6e6"), std::string::npos) << box;
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(rtf.find("listing line " + std::to_string(i)), std::string::npos);
}

// A right-to-left page is analysed mirrored: its drawings and its slanted text go back to where
// the page has them.
TEST_F(RtfDriverTest, RightToLeftPageKeepsItsDrawingsInPlace)
{
    const std::string bytes = testsupport::RightToLeftPdf(
        {{"ced", 400, 700}, {"cba", 440, 700}, {"ced", 400, 688}, {"cba", 440, 688}}, "", {},
        "0 0 1 rg 72 750 128 1 re f BT /F1 12 Tf 0.7071 0.7071 -0.7071 0.7071 100 300 Tm (cba ced cba ced) Tj ET");
    int result = 0;
    const std::string rtf = Convert(Write("rtl-drawn.pdf", bytes), result);
    EXPECT_EQ(result, CPI_OK);
    EXPECT_EQ(Occurrences(rtf, "\\rtldoc"), 1u);
    EXPECT_EQ(Occurrences(rtf, "\\shpleft1440"), 1u) << rtf;
    EXPECT_EQ(Occurrences(rtf, "\\shpright4000"), 1u);
    // The slanted words stand left of the page's middle, from x 100 up and to the right.
    const size_t shape = rtf.find("{\\sp{\\sn rotation}");
    ASSERT_NE(shape, std::string::npos);
    const size_t left = rtf.rfind("\\shpleft", shape), right = rtf.rfind("\\shpright", shape);
    ASSERT_NE(left, std::string::npos);
    const long middle = (std::stol(rtf.substr(left + 8)) + std::stol(rtf.substr(right + 9))) / 2;
    EXPECT_GT(middle, 100 * 20);
    EXPECT_LT(middle, 306 * 20);
}

// A right-to-left paragraph set in from the column's right says so both by the edge (\\ri) and
// by the start of its lines (\\lin), its other side likewise: a reader that takes \\ri there as
// the indent at the lines' end would otherwise move the text to the left and let it run past
// the column's right edge.
TEST_F(RtfDriverTest, RightToLeftIndentsNameTheirStartAndEnd)
{
    const std::string bytes = testsupport::RightToLeftPdf({{"ced", 400, 700},
                                                           {"cba", 440, 700},
                                                           {"ced", 400, 688},
                                                           {"cba", 440, 688},
                                                           {"cba", 300, 640},
                                                           {"ced", 340, 640}});
    int result = 0;
    const std::string rtf = Convert(Write("rtl-indent.pdf", bytes), result, 1);
    EXPECT_EQ(result, CPI_OK);
    const std::regex indents(R"(\\li(-?\d+)\\ri(-?\d+)\\lin(-?\d+)\\rin(-?\d+))");
    int set = 0;
    for (auto it = std::sregex_iterator(rtf.begin(), rtf.end(), indents); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        EXPECT_EQ(m[2], m[3]) << m[0];
        EXPECT_EQ(m[1], m[4]) << m[0];
        if (std::stoi(m[3]) > 0)
            ++set;
    }
    EXPECT_GE(set, 1) << rtf;
    // No paragraph of the page names an edge alone.
    const std::regex paragraph(R"(\\pard\\plain \\rtlpar[^{]*)");
    for (auto it = std::sregex_iterator(rtf.begin(), rtf.end(), paragraph); it != std::sregex_iterator(); ++it) {
        const std::string words = it->str();
        EXPECT_EQ(words.find("\\ri") != std::string::npos, words.find("\\lin") != std::string::npos) << words;
    }
}

// The bitmap result picture of an RTF's first inline picture: rows from the top, 1 for a dark
// pixel. Empty when there is none.
static std::vector<std::string> FirstInlineBitmap(const std::string& rtf)
{
    const size_t shape = rtf.find("\\shppict");
    const size_t at = shape == std::string::npos ? shape : rtf.find("\\dibitmap0", shape);
    if (at == std::string::npos)
        return {};
    auto number = [&](const char* word) {
        const size_t w = rtf.find(word, at);
        return w == std::string::npos ? 0 : std::stoi(rtf.substr(w + std::strlen(word)));
    };
    const int width = number("\\picw"), height = number("\\pich"), stride = number("\\wbmwidthbytes");
    std::vector<uint8_t> bytes;
    for (size_t i = rtf.find('\n', rtf.find("\\picscaley", at)) + 1; i + 1 < rtf.size() && rtf[i] != '}'; ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(rtf[i])))
            continue;
        bytes.push_back(static_cast<uint8_t>(std::stoi(rtf.substr(i, 2), nullptr, 16)));
        ++i;
    }
    std::vector<std::string> rows;
    for (int y = height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const size_t p = 40 + size_t(y) * stride + size_t(x) * 3;
            row += p + 2 < bytes.size() && bytes[p] + bytes[p + 1] + bytes[p + 2] < 3 * 128 ? '1' : '0';
        }
        rows.push_back(row);
    }
    return rows;
}

// On a right-to-left page a drawing inside a line of text is drawn as the page shows it: a
// wedge pointing right still points right.
TEST_F(RtfDriverTest, RightToLeftInlineDrawingIsNotTurnedRound)
{
    const std::string bytes = testsupport::RightToLeftPdf(
        {{"ced", 400, 700}, {"cba", 460, 700}, {"ced", 400, 688}, {"cba", 440, 688}}, "", {},
        "0 0 0 rg 430 699 m 430 709 l 450 704 l h f");
    int result = 0;
    const std::string rtf = Convert(Write("rtl-inline.pdf", bytes), result, 1);
    EXPECT_EQ(result, CPI_OK);
    const std::vector<std::string> rows = FirstInlineBitmap(rtf);
    ASSERT_FALSE(rows.empty()) << rtf;
    // The wedge's upright edge is its left: the left third holds most of its ink.
    size_t left = 0, right = 0;
    for (const std::string& row : rows) {
        const size_t third = row.size() / 3;
        left += std::count(row.begin(), row.begin() + third, '1');
        right += std::count(row.end() - third, row.end(), '1');
    }
    EXPECT_GT(left, 2 * right) << left << " " << right;
}

// A bar chart under a few lines of text: years along its axis at y 388, values up its side.
static const char* const kChartYears[] = {"1990", "1995", "2000", "2005", "2010"};

static float ChartYearX(int i) { return 110 + 60.0f * static_cast<float>(i); }

static std::vector<testsupport::PlacedWord> ChartWords(const std::vector<std::string>& text)
{
    std::vector<testsupport::PlacedWord> words;
    for (int line = 0; line < 4; ++line) {
        const float y = 720 - 12.0f * static_cast<float>(line);
        for (size_t i = 0; i < text.size(); ++i)
            words.push_back({text[i], 400 + 40.0f * static_cast<float>(i), y});
    }
    for (int i = 0; i < 5; ++i)
        words.push_back({kChartYears[i], ChartYearX(i), 388});
    for (const auto& [label, x, y] : std::vector<std::tuple<const char*, float, float>>{
             {"0", 90, 398}, {"50", 86, 448}, {"100", 82, 498}, {"150", 82, 548}})
        words.push_back({label, x, y});
    return words;
}

static std::string ChartBars()
{
    std::string drawing = "0 0 0 RG 1 w 100 400 m 400 400 l S 0 0 0 rg";
    for (int i = 0; i < 5; ++i)
        drawing += " " + std::to_string(115 + 60 * i) + " 400 10 " + std::to_string(30 * (i + 1)) + " re f";
    return drawing;
}

// The chart in Helvetica on a left-to-right page, with `extra` drawn after it.
static std::string LeftToRightChartPdf(const std::string& extra = "")
{
    std::string content = extra;
    for (const testsupport::PlacedWord& word : ChartWords({"Harbour", "quay", "words"}))
        content += "BT /F1 10 Tf 1 0 0 1 " + std::to_string(word.x) + " " + std::to_string(word.y) + " Tm (" +
                   word.codes + ") Tj ET\n";
    return HelveticaPagesPdf({{612, 792, content + ChartBars()}});
}

// A text box of the RTF: its left and right in twips and its text, control words and groups
// left out.
struct TextBox {
    long left = 0, right = 0;
    std::string text;
};

static std::vector<TextBox> TextBoxes(const std::string& rtf)
{
    std::vector<TextBox> boxes;
    const std::string opening = "{\\shptxt ";
    for (size_t at = rtf.find(opening); at != std::string::npos; at = rtf.find(opening, at + 1)) {
        TextBox box;
        const size_t shape = rtf.rfind("\\shpinst", at);
        if (shape != std::string::npos) {
            box.left = std::atol(rtf.c_str() + rtf.find("\\shpleft", shape) + 8);
            box.right = std::atol(rtf.c_str() + rtf.find("\\shpright", shape) + 9);
        }
        int depth = 0;
        for (size_t i = at; i < rtf.size(); ++i) {
            const char c = rtf[i];
            if (c == '{') {
                ++depth;
            } else if (c == '}') {
                if (--depth == 0)
                    break;
            } else if (c == '\\') {
                size_t j = i + 1;
                while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j])))
                    ++j;
                if (j == i + 1) {
                    if (j < rtf.size())
                        box.text += rtf[j];
                    i = j;
                    continue;
                }
                if (j < rtf.size() && rtf[j] == '-')
                    ++j;
                while (j < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[j])))
                    ++j;
                if (j < rtf.size() && rtf[j] == ' ')
                    ++j;
                i = j - 1;
            } else if (c != '\n') {
                box.text += c;
            }
        }
        while (!box.text.empty() && box.text.back() == ' ')
            box.text.pop_back();
        boxes.push_back(box);
    }
    return boxes;
}

// A chart's level labels are text boxes standing where the page shows them, in front of its
// one picture, which no longer draws them: the rows of the picture below the axis are blank.
TEST_F(RtfDriverTest, ChartLabelsAreTextOverThePicture)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"left to right", LeftToRightChartPdf()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int result = 0;
        const std::string rtf = Convert(Write("chart-labels.pdf", c.bytes), result, 1);
        ASSERT_EQ(result, CPI_OK);
        EXPECT_EQ(Occurrences(rtf, "\\jpegblip"), 1u);
        const std::vector<std::string> rows = FirstInlineBitmap(rtf);
        ASSERT_GT(rows.size(), 10u) << rtf;
        // The picture reaches 12 points below the axis at one pixel a point, down to the years' foot.
        for (size_t row = rows.size() - 9; row < rows.size(); ++row)
            EXPECT_EQ(rows[row].find('1'), std::string::npos) << row << " " << rows[row];
        const std::vector<TextBox> boxes = TextBoxes(rtf);
        // The years' boxes stand as far apart as the years, left to right.
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(kChartYears[i]);
            const auto box = std::find_if(boxes.begin(), boxes.end(),
                                          [&](const TextBox& b) { return b.text == kChartYears[i]; });
            ASSERT_NE(box, boxes.end()) << rtf;
            if (i == 0)
                continue;
            const auto before = std::find_if(boxes.begin(), boxes.end(),
                                             [&](const TextBox& b) { return b.text == kChartYears[i - 1]; });
            const long step = std::lround((ChartYearX(i) - ChartYearX(i - 1)) * 20);
            EXPECT_NEAR(box->left - before->left, step, 20);
            EXPECT_NEAR(box->right - before->right, step, 20);
        }
        for (const char* value : {"0", "50", "100", "150"})
            EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(), [&](const TextBox& b) { return b.text == value; }), 1)
                << value;
    }
}

// A chart's axis title set at a quarter turn, either way, is a text box whose text runs as the
// page's; at a slant it stays drawn in the picture.
TEST_F(RtfDriverTest, ChartTitleTurnedAQuarterIsText)
{
    struct Case {
        const char* name;
        const char* matrix;
        const char* flow;  // empty: no text box
    };
    const Case cases[] = {
        {"up the page", "0 1 -1 0 70 430", "{\\sp{\\sn txflTextFlow}{\\sv 2}}"},
        {"down the page", "0 -1 1 0 60 540", "{\\sp{\\sn txflTextFlow}{\\sv 1}}"},
        {"at a slant", "0.7071 0.7071 -0.7071 0.7071 70 430", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string title = std::string("BT /F1 9 Tf ") + c.matrix + " Tm (Tonnes) Tj ( landed) Tj ET\n";
        int result = 0;
        const std::string rtf = Convert(Write("chart-title.pdf", LeftToRightChartPdf(title)), result, 1);
        ASSERT_EQ(result, CPI_OK);
        ASSERT_EQ(Occurrences(rtf, "\\jpegblip"), 1u) << rtf;
        std::vector<std::string> texts;
        for (const TextBox& box : TextBoxes(rtf))
            texts.push_back(box.text);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "2000"), 1);
        if (*c.flow) {
            EXPECT_EQ(std::count(texts.begin(), texts.end(), "Tonnes landed"), 1) << rtf;
            EXPECT_EQ(Occurrences(rtf, c.flow), 1u) << rtf;
        } else {
            EXPECT_EQ(rtf.find("txflTextFlow"), std::string::npos);
        }
    }
}

// The level labels of a bar chart and of a pie drawn as a whole are text boxes, and so is the
// value axis's title, set at a quarter turn.
TEST_F(RtfDriverTest, CorpusChartLabelsAreTextBoxes)
{
    const fs::path path = fs::path(testsupport::CorpusPdf("layout-charts.pdf"));
    if (!fs::exists(path))
        GTEST_SKIP() << "no corpus";
    int result = 0;
    const std::string rtf = Convert(Utf16Of(path.string()), result, 0);
    ASSERT_EQ(result, CPI_OK);
    std::vector<std::string> texts;
    for (const TextBox& box : TextBoxes(rtf))
        texts.push_back(box.text);
    for (const char* label : {"Archive", "Harbour", "45", "0", "2014", "2018", "Year", "Survey 21%", "Margin 12%",
                              "Timber 33%", "Harvest 34%"})
        EXPECT_EQ(std::count(texts.begin(), texts.end(), label), 1) << label;
    EXPECT_EQ(Occurrences(rtf, "txflTextFlow"), 1u);
    EXPECT_NE(rtf.find("Thousand"), std::string::npos);
}

// A chart on a right-to-left page is one picture drawn as the page shows it: its bars still
// grow from left to right.
TEST_F(RtfDriverTest, RightToLeftChartIsDrawnAsThePageShowsIt)
{
    const std::string bytes = testsupport::RightToLeftPdf(ChartWords({"ced", "cba", "dab"}), "", {}, ChartBars());
    int result = 0;
    const std::string rtf = Convert(Write("rtl-chart.pdf", bytes), result, 1);
    EXPECT_EQ(result, CPI_OK);
    EXPECT_EQ(Occurrences(rtf, "\\rtldoc"), 1u);
    EXPECT_EQ(Occurrences(rtf, "\\jpegblip"), 1u);
    // Its paragraph keeps the chart's indent from the column's right.
    EXPECT_EQ(Occurrences(rtf, "{\\pard\\plain\\rtlpar\\qr\\li0\\ri"), 1u);
    const std::vector<std::string> rows = FirstInlineBitmap(rtf);
    ASSERT_FALSE(rows.empty()) << rtf;
    // The bars grow to the right: the right half of the picture holds most of their ink.
    size_t left = 0, right = 0;
    for (const std::string& row : rows) {
        const size_t half = row.size() / 2;
        left += std::count(row.begin(), row.begin() + half, '1');
        right += std::count(row.begin() + half, row.end(), '1');
    }
    EXPECT_GT(right, left + left / 2) << left << " " << right;
    // Its labels stay drawn in it: a reader would turn label boxes round about the page.
    EXPECT_TRUE(TextBoxes(rtf).empty()) << rtf;
}

// Turned text: a page set 2 degrees askew is written as paragraphs, a line at 45 degrees as one
// shape whose words keep their spaces, a line at 90 degrees as a turned cell of its width.
TEST_F(RtfDriverTest, TurnedTextKeepsItsWordsAndSpaces)
{
    const std::string upright = "BT /F1 12 Tf 1 0 0 1 72 720 Tm (Harbour words on an upright line) Tj ET ";
    const std::string askew = "BT /F1 11 Tf 0.99939 -0.0349 0.0349 0.99939 72 700 Tm "
                              "(The harbour master keeps the boats in order every day and) Tj "
                              "0.99939 -0.0349 0.0349 0.99939 72 686 Tm (writes the tides into the large book by) Tj "
                              "0.99939 -0.0349 0.0349 0.99939 72 672 Tm (the door of the office near the quay.) Tj ET";
    struct Case {
        const char* name;
        std::string contents;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {"askew", askew, {"The harbour master keeps"}, {"fGtext"}},
        {"45 degrees",
         upright + "BT /F1 12 Tf 0.7071 0.7071 -0.7071 0.7071 300 300 Tm (Slanted stamp words) Tj ET",
         {"{\\sp{\\sn gtextUNICODE}{\\sv Slanted stamp words}}"},
         {}},
        {"90 degrees",
         upright + "BT /F1 12 Tf 0 1 -1 0 300 200 Tm (Text rotated ninety degrees) Tj ET",
         {"\\cltxbtlr", "Text rotated ninety degrees"},
         {"fGtext"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int result = 0;
        const std::string rtf = Convert(Write("turned.pdf", HelveticaPagesPdf({{612, 792, c.contents}})), result);
        ASSERT_EQ(result, CPI_OK);
        for (const std::string& text : c.present)
            EXPECT_NE(rtf.find(text), std::string::npos) << text;
        for (const std::string& text : c.absent)
            EXPECT_EQ(rtf.find(text), std::string::npos) << text;
    }
}

TEST_F(RtfDriverTest, CorpusPagesKeepTheirLayoutWords)
{
    struct Case {
        const char* file;
        uint32_t flags;
        std::vector<std::pair<std::string, size_t>> counts;
    };
    const Case cases[] = {
        {"layout-arabic-columns.pdf", 0, {{"\\rtldoc", 1}, {"\\rtlsect", 2}, {"\\margr1146\\margl1126", 1}}},
        // The line numbers stand in frames of their own, one a line.
        {"layout-line-numbers.pdf", 0, {{"{\\phpg\\posx", 56}}},
        // The running header is every section's header, never body text.
        {"text-multipage.pdf", 0x10000, {{"{\\header ", 7}, {"running header", 7}, {"{\\footer ", 7}}},
        {"text-multipage.pdf", 0, {{"{\\header ", 0}, {"running header", 7}}},
        // Tables are rows: 14 on page 1 (two headings spanning two rows, so a spacer cell
        // closes each row's two definitions) and 9 on page 2; a chart's grid is no table.
        {"table-ruled.pdf", 0, {{"\\row ", 23}, {"\\clvmgf", 4}, {"\\clvmrg", 4}, {"\\clwWidth0 ", 28}}},
        {"layout-charts.pdf", 0, {{"\\trowd", 0}}},
        // Outline entries and page marks are bookmarks; the internal link goes to a page mark.
        {"text-multipage.pdf", 0x18, {{"{\\*\\bkmkstart Section_1:_Vessel_market}", 1}, {"{\\*\\bkmkstart page4}", 1},
                                      {"HYPERLINK  \\\\l \"page4\"", 1}, {"\\bkmkstart ", 32}}},
        // Each chart is one picture, never scattered lines, with a text box a label line over
        // it (chart.pdf: a title, 8 + 5 numbers up the sides, 6 years and 6 numbers along the
        // axes); one picture an image.
        {"chart.pdf", 0, {{"\\jpegblip", 2}, {"{\\sp{\\sn shapeType}{\\sv 20}}", 0}, {"{\\shptxt ", 26}}},
        {"layout-charts.pdf", 0, {{"\\jpegblip", 2}, {"{\\sp{\\sn shapeType}{\\sv 20}}", 0}}},
        {"image-png-flate.pdf", 0x1, {{"\\jpegblip", 4}, {"\\dibitmap0", 4}}},
        {"rotated.pdf", 0, {{"{\\sp{\\sn rotation}{\\sv 20643840}}", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path path = fs::path(testsupport::CorpusPdf(c.file));
        if (!fs::exists(path))
            GTEST_SKIP() << "no corpus";
        int result = 0;
        const std::string rtf = Convert(Utf16Of(path.string()), result, c.flags);
        EXPECT_EQ(result, CPI_OK);
        for (const auto& [word, count] : c.counts)
            EXPECT_EQ(Occurrences(rtf, word), count) << word;
        // Bookmarks anchored at one word stand one after another, none opening inside another.
        const std::regex nested("\\\\bkmkstart [^}]*\\}\\{\\\\\\*\\\\bkmkstart ");
        EXPECT_FALSE(std::regex_search(rtf, nested));
        if (c.flags & 0x10000) {
            for (size_t at = rtf.find("running header"); at != std::string::npos; at = rtf.find("running header", at + 1))
                EXPECT_LT(rtf.rfind("{\\header ", at), at);
        }
        // No body paragraph starts with a running line number.
        for (size_t at = rtf.find("{\\pard\\plain "); at != std::string::npos; at = rtf.find("{\\pard\\plain ", at + 1)) {
            const size_t text = rtf.find(' ', rtf.find("\\fs", at));
            ASSERT_NE(text, std::string::npos);
            EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(rtf[text + 1])) &&
                         std::string_view(c.file) == "layout-line-numbers.pdf")
                << rtf.substr(at, 80);
        }
    }
}

// A reader closes a section after its last paragraph: a table row that ends a section would
// stand in the next one, below the rest of the page or on the next page. Every section ending
// after a table row holds a paragraph after it.
TEST_F(RtfDriverTest, NoSectionEndsInATableRow)
{
    for (const char* file : {"ghostscript-ps2pdf.pdf", "layout-bars-table.pdf", "table-ruled.pdf"}) {
        SCOPED_TRACE(file);
        const fs::path path = fs::path(testsupport::CorpusPdf(file));
        if (!fs::exists(path))
            GTEST_SKIP() << "no corpus";
        int result = 0;
        const std::string rtf = Convert(Utf16Of(path.string()), result);
        ASSERT_EQ(result, CPI_OK);
        std::vector<size_t> ends;
        for (size_t at = rtf.find("\\sect"); at != std::string::npos; at = rtf.find("\\sect", at + 1))
            if (!std::isalpha(static_cast<unsigned char>(rtf[at + 5])))
                ends.push_back(at);
        ends.push_back(rtf.size());
        size_t rows = 0;
        for (size_t end : ends) {
            const size_t row = rtf.rfind("\\row", end);
            if (row == std::string::npos)
                continue;
            ++rows;
            size_t par = rtf.find("\\par", row);
            while (par < end && std::isalpha(static_cast<unsigned char>(rtf[par + 4])))
                par = rtf.find("\\par", par + 1);
            EXPECT_LT(par, end) << rtf.substr(row, 120);
        }
        EXPECT_GT(rows, 0u);
    }
}

// Lists are written as list paragraphs: every list number names a list the list table defines,
// no list id repeats, and the corpus's three lists keep their levels and markers.
TEST_F(RtfDriverTest, CorpusListsReferToTheirListTable)
{
    struct Case {
        const char* file;
        std::vector<int> lists;   // the list numbers of the items, each once, in order
        size_t subItems;          // items of the second level
        std::vector<std::string> markers;
    };
    const Case cases[] = {
        {"lists.pdf", {1, 2, 3}, 5, {"3.", "a)", "(iv)", "(vi)"}},
        {"layout-lists-deep.pdf", {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path path = fs::path(testsupport::CorpusPdf(c.file));
        if (!fs::exists(path))
            GTEST_SKIP() << "no corpus";
        int result = 0;
        const std::string rtf = Convert(Utf16Of(path.string()), result);
        EXPECT_EQ(result, CPI_OK);
        const size_t body = rtf.find("{\\*\\listoverridetable");
        ASSERT_NE(body, std::string::npos);
        const size_t defined = Occurrences(rtf, "{\\listoverride\\listid");
        std::vector<int> used;
        const std::regex item(R"(\\ls(\d+)\\ilvl(\d))");
        for (auto it = std::sregex_iterator(rtf.begin() + static_cast<long>(body), rtf.end(), item);
             it != std::sregex_iterator(); ++it) {
            const int n = std::stoi((*it)[1]);
            EXPECT_GE(n, 1);
            EXPECT_LE(static_cast<size_t>(n), defined);
            if (used.empty() || used.back() != n)
                used.push_back(n);
        }
        EXPECT_FALSE(used.empty());
        std::vector<std::string> ids;
        const std::regex id(R"(\{\\listname ;\}\\listid(\d+)\})");
        for (auto it = std::sregex_iterator(rtf.begin(), rtf.end(), id); it != std::sregex_iterator(); ++it)
            ids.push_back((*it)[1]);
        EXPECT_EQ(ids.size(), defined);
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
        if (c.lists.empty())
            continue;
        EXPECT_EQ(used, c.lists);
        EXPECT_EQ(Occurrences(rtf, "\\ilvl1"), c.subItems);
        for (const std::string& marker : c.markers)
            EXPECT_EQ(Occurrences(rtf, " " + marker + " }\\tab}}"), 1u) << marker;
    }
}

TEST(RtfControlWordScanner, ReadsWordsParametersAndSkipsSymbols)
{
    RtfControlWordScanner scanner;
    const std::u16string text = u"\\{x\\li-120 \\b\\'e9\\fi-360 text\\sl240\\slmult1";
    scanner.Attach(text);
    struct Word {
        const char* word;
        bool hasParameter;
        long parameter;
    };
    const Word words[] = {{"li", true, -120}, {"b", false, 0}, {"fi", true, -360}, {"sl", true, 240}, {"slmult", true, 1}};
    for (const Word& w : words) {
        EXPECT_EQ(scanner.Word(), w.word);
        EXPECT_EQ(scanner.HasParameter(), w.hasParameter);
        EXPECT_EQ(scanner.Parameter(), w.parameter);
        scanner.Next();
    }
    EXPECT_EQ(scanner.Word(), "");
    EXPECT_EQ(scanner.FindFromStart("fi"), 0u);
    EXPECT_EQ(scanner.Parameter(), -360);
    EXPECT_EQ(text.substr(scanner.WordEnd(), 4), u"text");
    EXPECT_EQ(scanner.Find("qc"), text.size());
}

} // namespace
