/*
 * Tests the writer that turns laid-out text pages into a worksheet and an OpenDocument
 * spreadsheet. Pages built in memory are handed over through two callbacks, Fill() places their
 * text in sheet rows, and the tests then read the cells back or let WriteFiles() put both files in
 * a temporary folder; Run() goes from pages to files in one call. What steers a run, such as the
 * row limit, the cancel token or a template document, is in place before Fill() is called. Sheet
 * rows count from 0, and the first page's text starts in row 2.
 */
#include "htmlengine/writers/sheet/ExcelWriter.h"

#include "htmlengine/writers/layout/tests/TextPageFixture.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace glean {
namespace {

using testing::MakeTextPage;
using testing::TextRun;

// Owns the pages and serves them to a writer. The callbacks from Source() hold a pointer to this
// object, so it must stay where it is and outlive the writer that uses them.
struct Pages {
    std::vector<std::unique_ptr<CTextPage>> pages;
    std::function<void(int32_t)> onPage;

    SheetPages Source()
    {
        // Page numbers start at 1 while the vector starts at 0: with two pages, 1 and 2 exist, 0
        // and 3 do not.
        return SheetPages{[this](int32_t n) { return n >= 1 && n <= static_cast<int32_t>(pages.size()); },
                          [this](int32_t n) {
                              // The hook runs before the page is handed out, so a test can change
                              // state while the writer is still waiting for that page.
                              if (onPage) onPage(n);
                              return pages[static_cast<std::size_t>(n - 1)].get();
                          }};
    }
};

std::u16string Lines(int32_t count)
{
    return std::u16string(static_cast<std::size_t>(count), u'x');
}

struct TempDir {
    std::filesystem::path path;
    TempDir()
    {
        // mkdtemp overwrites the X characters in place, so the name has to be a writable array and
        // not a string literal.
        char name[] = "/tmp/sheettestXXXXXX";
        path = mkdtemp(name);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

std::vector<char> Bytes(const std::filesystem::path& path)
{
    // A file that cannot be opened reads as an empty vector, so two absent files would compare
    // equal; the caller therefore asserts first that both conversions succeeded.
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

TEST(ExcelWriterTest, PagesAreFiveRowsApart)
{
    Pages p;
    p.pages.push_back(MakeTextPage({{u"first", 10, 40, 100}}));
    p.pages.push_back(MakeTextPage({{u"second", 10, 40, 100}}));
    CExcelWriter writer(p.Source(), nullptr, CConversionOptions());
    writer.Fill();
    const auto& rows = writer.Sheet().Rows();
    // Row 2 holds the first page and rows 3 to 7 stay empty, so the second page lands in row 8 and
    // the sheet has nine rows.
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[2][0].text, u"first");
    EXPECT_EQ(rows[8][0].text, u"second");
}

TEST(ExcelWriterTest, CellsNumbersAndWidths)
{
    Pages p;
    // The runs at 100 form sheet row 2 and those at 130 form row 3. A percentage is stored divided
    // by 100, brackets make an amount negative, and 007 stays text, as the number 7 would lose its
    // zeros.
    p.pages.push_back(MakeTextPage({{u"Rate", 10, 40, 100}, {u"12.5%", 200, 230, 100}, {u"$1,234.50", 300, 340, 100},
                                    {Lines(60), 10, 180, 130}, {u"007", 200, 230, 130}, {u"(1,234)", 300, 340, 130}}));
    CExcelWriter writer(p.Source(), nullptr, CConversionOptions());
    writer.Fill();
    CBiffSheet& sheet = writer.Sheet();
    struct Expect {
        int row, column;
        uint8_t kind;
        double value;
        std::string format;
    };
    // Only the first entry names its type; the compiler takes the element type from it and builds
    // the bare braces to match.
    for (const Expect& e : {Expect{2, 1, kBiffNumber, 0.125, "0.0%"}, {2, 2, kBiffNumber, 1234.5, "$#,##0.00"},
                            {3, 1, kBiffText, 0, "General"}, {3, 2, kBiffNumber, -1234, "#,##0"}}) {
        SCOPED_TRACE(std::to_string(e.row) + "," + std::to_string(e.column));
        const CBiffCell& cell = sheet.GetCell(e.row, e.column);
        EXPECT_EQ(cell.kind, e.kind);
        if (e.kind == kBiffNumber) {
            EXPECT_DOUBLE_EQ(cell.value, e.value);
        }
        // A cell stores an index into the sheet's format list, so the test compares the string
        // found there and not the index.
        EXPECT_EQ(sheet.Formats()[static_cast<std::size_t>(cell.format)], e.format);
    }
    EXPECT_EQ(sheet.GetCell(3, 1).text, u"007");
    TempDir dir;
    ASSERT_TRUE(writer.WriteFiles(dir.path / "t.xls"));
    // 60 characters at 10 points reach the 30-character cap; a column as wide as "Rate"
    // keeps the 160 it starts from.
    ASSERT_EQ(sheet.columnWidths.size(), 3u);
    EXPECT_EQ(sheet.columnWidths[0], 7800);
    EXPECT_EQ(sheet.columnWidths[2], 20 * 10 * 13);
}

TEST(ExcelWriterTest, RowLimitMessageOnce)
{
    Pages p;
    // Page 1 fills rows 2 to 4 and page 2 starts at row 10. The limit is the last row still
    // written: with 10, the second and third line of page 2 fall out and a message takes their
    // place.
    for (int page = 0; page < 3; ++page)
        p.pages.push_back(MakeTextPage({{u"a", 10, 40, 100}, {u"b", 10, 40, 120}, {u"c", 10, 40, 140}}));
    CExcelWriter writer(p.Source(), nullptr, CConversionOptions());
    writer.rowLimit = 10;
    writer.Fill();
    const auto& rows = writer.Sheet().Rows();
    ASSERT_EQ(rows.size(), 14u);
    EXPECT_EQ(rows[13][0].text, u"Amount of rows exceeds the limit (page #2)");
    // Counting the text cells shows that page 3 adds neither its own lines nor a second message.
    int texts = 0;
    for (const auto& row : rows)
        for (const CBiffCell& cell : row) texts += cell.kind == kBiffText;
    EXPECT_EQ(texts, 3 + 1 + 1); // page 1, the first row of page 2 (row 10), the message
}

TEST(ExcelWriterTest, CancelAfterTheFirstPage)
{
    // The token is declared ahead of the writer because the options hold only its address.
    CCancelToken cancel{false};
    Pages p;
    p.pages.push_back(MakeTextPage({{u"one", 10, 40, 100}}));
    p.pages.push_back(MakeTextPage({{u"two", 10, 40, 100}}));
    p.onPage = [&](int32_t n) {
        if (n == 1) cancel = true;
    };
    CConversionOptions options;
    options.cancel = &cancel;
    CExcelWriter writer(p.Source(), nullptr, options);
    writer.Fill();
    // Cancelling while page 1 is being fetched still lets that page be written to row 2, which
    // gives three rows; page 2 would have brought the count to nine.
    EXPECT_EQ(writer.Sheet().Rows().size(), 3u);
}

TEST(ExcelWriterTest, OutputPathsAndFailures)
{
    // The pair is worksheet first, spreadsheet second. An .ods ending is recognised in upper case
    // too and kept as typed, and a name without an ending is used unchanged for the worksheet.
    EXPECT_EQ(CExcelWriter::OutputPaths("/a/b.xls"), std::make_pair(std::filesystem::path("/a/b.xls"), std::filesystem::path("/a/b.ods")));
    EXPECT_EQ(CExcelWriter::OutputPaths("/a/b.ODS"), std::make_pair(std::filesystem::path("/a/b.xls"), std::filesystem::path("/a/b.ODS")));
    EXPECT_EQ(CExcelWriter::OutputPaths("b"), std::make_pair(std::filesystem::path("b"), std::filesystem::path("b.ods")));

    TempDir dir;
    std::ofstream(dir.path / "file") << "x";
    Pages p;
    p.pages.push_back(MakeTextPage({{u"one", 10, 40, 100}}));
    CExcelWriter writer(p.Source(), nullptr, CConversionOptions());
    // A regular file stands where a folder is needed, so the output cannot be created below it.
    EXPECT_FALSE(writer.Run(dir.path / "file" / "out.xls"));
    EXPECT_FALSE(writer.WriteFiles(dir.path / "missing" / "out.xls"));
    // A folder where the spreadsheet should go makes the worksheet fail too.
    std::filesystem::create_directory(dir.path / "out.ods");
    EXPECT_FALSE(writer.WriteFiles(dir.path / "out.xls"));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "out.xls"));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path)) ++entries;
    EXPECT_EQ(entries, 2u); // "file" and the folder, no temporary left
}

TEST(ExcelWriterTest, TemplateColumnsAndLines)
{
    struct Case {
        const char* name;
        int32_t upper, lower;
        std::vector<std::vector<std::u16string>> rows; // from sheet row 2, up to the sheet's end
    };
    const Case cases[] = {
        // "-" drops the second column; the third is written in the second sheet column; pages
        // are one empty row apart and start at the page's first written row.
        {"both pages", 0, 800, {{u"a1", u"12.5"}, {u"a2", u"7"}, {}, {u"b1", u"3"}}},
        // The lower line leaves out what stands below it.
        {"lower line", 0, 108, {{u"a1", u"12.5"}, {}, {u"b1", u"3"}}},
        // The upper line only takes effect after the first page that wrote.
        {"upper line", 105, 800, {{u"a1", u"12.5"}, {u"a2", u"7"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pages p;
        // Columns start at 0, 100 and 200, so the three runs of a line fall in one column each.
        // With the lower line at 108 the line at 120 goes. With the upper line at 105 the first
        // page keeps its line at 100, while the second page loses the one it has at the same
        // height.
        p.pages.push_back(MakeTextPage({{u"a1", 10, 40, 100}, {u"x", 110, 130, 100}, {u"12.5", 210, 240, 100},
                                        {u"a2", 10, 40, 120}, {u"y", 110, 130, 120}, {u"7", 210, 240, 120}}));
        p.pages.push_back(MakeTextPage({{u"b1", 10, 40, 100}, {u"3", 210, 240, 100}}));
        CDocumentBase document;
        document.templateLoaded = true;
        document.yhLine[0] = c.upper;
        document.yhLine[1] = c.lower;
        document.columnCount = 3;
        document.columnPositions[1] = 100;
        document.columnPositions[2] = 200;
        document.columnTypes = {"D", "-", "D"};
        CExcelWriter writer(p.Source(), nullptr, CConversionOptions(), &document);
        writer.Fill();
        const auto& rows = writer.Sheet().Rows();
        // The 2 stands for the empty rows above the first page's text. Checking the exact size
        // also proves that nothing follows the last expected row.
        ASSERT_EQ(rows.size(), c.rows.size() + 2);
        for (std::size_t r = 0; r < c.rows.size(); ++r) {
            SCOPED_TRACE(r);
            const auto& row = rows[r + 2];
            std::vector<std::u16string> texts;
            // A number cell is reduced to "n", and so is an expected text that starts with a
            // digit, so 12.5 passes only as a number cell. A blank cell would add an empty text,
            // so a row expected to be empty must hold no cells.
            for (const CBiffCell& cell : row)
                texts.push_back(cell.kind == kBiffNumber ? std::u16string(u"n") : cell.text);
            std::vector<std::u16string> expected;
            for (const std::u16string& text : c.rows[r]) expected.push_back(text[0] >= u'0' && text[0] <= u'9' ? u"n" : text);
            EXPECT_EQ(texts, expected);
        }
    }
}

TEST(ExcelWriterTest, LocaleDoesNotChangeTheFiles)
{
    // Each call builds its own pages and writer, so nothing formed under one locale is carried
    // into the next conversion.
    auto convert = [](const std::filesystem::path& out) {
        Pages p;
        p.pages.push_back(MakeTextPage({{u"1,234.50", 10, 60, 100}, {u"12.5%", 100, 140, 100}, {Lines(7), 10, 60, 120}}));
        CExcelWriter writer(p.Source(), nullptr, CConversionOptions());
        return writer.Run(out);
    };
    TempDir dir;
    ASSERT_TRUE(convert(dir.path / "c.xls"));
    // The name is copied because a later setlocale call may overwrite the string returned here.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        // Without the locale installed, compile one for this test.
        const std::string command = "localedef -i de_DE -f UTF-8 " + (dir.path / "de_DE.UTF-8").string() + " >/dev/null 2>&1";
        // LOCPATH tells the C library where to look for compiled locales, so the next setlocale
        // can find the one just built in the temporary folder.
        if (std::system(command.c_str()) == 0) setenv("LOCPATH", dir.path.c_str(), 1);
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no decimal-comma locale";
    }
    ASSERT_EQ(std::localeconv()->decimal_point, std::string(","));
    // The result is only stored here: a failing ASSERT leaves the test at once, and the locale
    // would not be put back.
    const bool converted = convert(dir.path / "d.xls");
    std::setlocale(LC_ALL, saved.c_str());
    unsetenv("LOCPATH");
    ASSERT_TRUE(converted);
    // Run() wrote an .ods beside each .xls. A decimal comma printed into either one would make the
    // bytes differ.
    EXPECT_EQ(Bytes(dir.path / "c.xls"), Bytes(dir.path / "d.xls"));
    EXPECT_EQ(Bytes(dir.path / "c.ods"), Bytes(dir.path / "d.ods"));
}

} // namespace
} // namespace glean
