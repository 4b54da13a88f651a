/*
 * Checks how a table is written as CSV and how the plain text of a cell is put together. Most
 * cases go through Csv, which lets the table write to a temporary stream and reads the bytes back
 * for an exact comparison. Separate tests cover the plain text on its own, streams that cannot be
 * written, and a round trip through Python's csv module, which shows that another reader recovers
 * the same fields.
 */
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/tests/kit/TableBuilder.h"
#include "engine/layout/tests/kit/TableChecker.h"
#include "engine/page/model/CEDOCFormField.h"
#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

using namespace layout_test;

namespace {

// Returns the bytes the table writes, or an empty string if no temporary file can be opened.
std::string Csv(const BTable& table)
{
    // The stream is tested by hand because the fatal assertions of GoogleTest work only in
    // functions that return void.
    std::FILE* stream = std::tmpfile();
    EXPECT_NE(stream, nullptr);
    if (!stream)
        return {};
    EXPECT_TRUE(table.WriteCSV(stream));
    // The stream was last written to, and C requires a repositioning before it may be read.
    std::rewind(stream);
    std::string out;
    char buffer[256];
    size_t n;
    // The last block is usually shorter than the buffer, so the count returned by fread decides
    // how much is appended.
    while ((n = std::fread(buffer, 1, sizeof buffer, stream)) > 0)
        out.append(buffer, n);
    std::fclose(stream);
    return out;
}

struct CsvCase {
    const char* name;
    std::vector<std::vector<std::string>> cells;
    // Runs after the texts of the cells are in place, so it can merge them or add phrases at exact
    // positions; null where the texts are enough.
    void (*setUp)(ModelFactory&, TableBuilder&);
    const char* csv;
};

// A field with a comma, a quotation mark or a line break is quoted, and quotation marks inside it
// are doubled: 5" becomes "5""". Cells covered by a merge are written as empty fields, so a title
// over three columns ends in two commas and the rows keep equal field counts.
const CsvCase kCases[] = {
    {"comma", {{"a, b", "c"}}, nullptr, "\"a, b\",c\n"},
    {"quotation mark", {{"5\"", "wide"}}, nullptr, "\"5\"\"\",wide\n"},
    {"line breaks in a cell", {{"", "x"}},
     [](ModelFactory& f, TableBuilder& b) { b.Add(0, 0, f.Phrase(u"two\nlines\r", 2, 682)); },
     "\"two\nlines\r\",x\n"},
    {"a cell of two lines", {{"", "x"}},
     [](ModelFactory& f, TableBuilder& b) {
         // The first two words share the bottom 690 and are joined by a space; the third, at 680,
         // starts a new line within the same field.
         b.Add(0, 0, f.Phrase(u"canal", 2, 690)).Add(0, 0, f.Phrase(u"journal", 30, 690));
         b.Add(0, 0, f.Phrase(u"signal", 2, 680));
     },
     "\"canal journal\nsignal\",x\n"},
    {"words of one line that touch", {{""}},
     [](ModelFactory& f, TableBuilder& b) { b.Add(0, 0, f.Phrase(u"ab", 2, 690)).Add(0, 0, f.Phrase(u"cd", 12, 688)); },
     "abcd\n"},
    {"two-column merged header", {{"Fruit, kind", ""}, {"1", "2"}},
     [](ModelFactory&, TableBuilder& b) { b.Merge(0, 0, 1, 2); }, "\"Fruit, kind\",\n1,2\n"},
    {"cell spanning two rows", {{"Group", "a"}, {"", "b"}}, [](ModelFactory&, TableBuilder& b) { b.Merge(0, 0, 2, 1); },
     "Group,a\n,b\n"},
    // Column splitting leaves a title's words in the cells of its merge; they reach the root.
    {"three-cell merged title row", {{"Quarterly", "sales", "report"}, {"1", "2", "3"}},
     [](ModelFactory&, TableBuilder& b) {
         // The words are moved to the root before writing. The next case leaves them in the
         // covered cells and must give the same CSV, so the writer gathers the words of a merge
         // either way.
         b.Merge(0, 0, 1, 3);
         b.Table().MoveObjectsToLeftPartners();
         EXPECT_EQ(CheckTable(b.Table(), ContentRule::AtRoots), "");
     },
     "Quarterly sales report,,\n1,2,3\n"},
    {"three-cell title left where it was split", {{"Quarterly", "sales", "report"}, {"1", "2", "3"}},
     [](ModelFactory&, TableBuilder& b) { b.Merge(0, 0, 1, 3); }, "Quarterly sales report,,\n1,2,3\n"},
    {"amount joined to its currency sign", {{"$ 1,234"}}, nullptr, "\"$1,234\"\n"},
    {"image between words", {{""}},
     [](ModelFactory& f, TableBuilder& b) {
         // The image ends at 30 and "cd" starts at 30.5, a gap too small for a space, while the
         // wider one before the image gives a space.
         b.Add(0, 0, f.Phrase(u"ab", 2, 682)).Add(0, 0, f.Image(CEDOCRect(20, 690, 30, 682)));
         b.Add(0, 0, f.Phrase(u"cd", 30.5f, 682));
     },
     "ab [INLINE IMAGE]cd\n"},
    {"text beyond ASCII", {{"Größe", "€5", "日本"}}, nullptr, "Größe,€5,日本\n"},
    {"one cell", {{"only"}}, nullptr, "only\n"},
    {"no rows", {}, nullptr, ""},
};

TEST(TableCsv, Fields)
{
    for (const CsvCase& c : kCases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        // The case without rows has no first row to count cells in, so it gets one column. Rows
        // are all 20 high.
        TableBuilder b(f, ColumnEdges(c.cells.empty() ? 1 : c.cells[0].size()), std::vector<float>(c.cells.size(), 20));
        b.Texts(c.cells);
        if (c.setUp)
            c.setUp(f, b);
        EXPECT_EQ(Csv(b.Table()), c.csv);
    }
}

// The flag decides whether the space between a currency sign and its amount is dropped. The form
// field added afterwards appears as a bracketed placeholder, set off by a space.
TEST(TableCsv, PlainTextOfACell)
{
    ModelFactory f;
    TableBuilder b(f, ColumnEdges(1), {20});
    b.Text(0, 0, "$ 1,234");
    EXPECT_TRUE(b.Cell(0, 0)->GetPlainText(false) == "$ 1,234");
    EXPECT_TRUE(b.Cell(0, 0)->GetPlainText(true) == "$1,234");
    b.Add(0, 0, f.FormField(1, CEDOCRect(60, 690, 70, 682)));
    EXPECT_TRUE(b.Cell(0, 0)->GetPlainText(true) == "$1,234 [FORM FIELD]");
}

// Appended after other units, the plain text is what PlainTextOf gives: whether an amount
// joins its currency sign depends on the appended text alone.
TEST(TableCsv, PlainTextAppendedAfterOtherUnits)
{
    struct Word {
        std::u16string text;
        float left;
        float bottom;
    };
    struct Case {
        const char* name;
        std::vector<Word> words;
        bool currency;
        std::u16string expected;
    };
    const Case cases[] = {
        {"an amount after its sign", {{u"$", 100, 700}, {u"1,234", 130, 700}}, true, u"$$1,234"},
        {"an amount after an empty phrase", {{u"", 100, 700}, {u"1,234", 130, 700}}, true, u"$ 1,234"},
        {"words apart", {{u"net", 100, 700}, {u"sales", 140, 700}}, false, u"$net sales"},
        {"a second line", {{u"net", 100, 700}, {u"sales", 100, 680}}, false, u"$net\nsales"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        CEDOCObList objects(10);
        for (const Word& word : c.words)
            objects.AddTail(f.Phrase(word.text, word.left, word.bottom));
        const CEDOCString whole = PlainTextOf(objects, c.currency);
        // The leading "$" stands for text appended earlier and must not be taken for the sign of a
        // following amount. In the case with an empty phrase, "1,234" keeps the space before it,
        // giving "$ 1,234"; had the old "$" counted, the space would be gone.
        std::u16string units = u"$";
        AppendPlainText(units, objects, c.currency);
        // The reference text comes from a call of its own, so both ways of building it are
        // compared before the fixed expectation is.
        EXPECT_EQ(units, u"$" + std::u16string(whole.GetBuffer(), static_cast<size_t>(whole.GetLength())));
        EXPECT_EQ(units, c.expected);
    }
}

// A null stream and a stream that cannot take the bytes must both be reported as failure.
TEST(TableCsv, WriteErrorsAreReported)
{
    ModelFactory f;
    TableBuilder b(f, ColumnEdges(1), {20});
    b.Text(0, 0, "lost");
    EXPECT_FALSE(b.Table().WriteCSV(nullptr));
    // On Linux, writing to /dev/full fails for want of space. The few bytes of this table fit into
    // the stream's buffer, so the error shows only when they are flushed, and WriteCSV has to
    // notice it before it returns.
    std::FILE* full = std::fopen("/dev/full", "w");
    if (!full)
        GTEST_SKIP() << "no /dev/full";
    EXPECT_FALSE(b.Table().WriteCSV(full));
    std::fclose(full);
}

// Each field as its UTF-8 byte count, a colon and the field; rows end in a line feed.
std::string Framed(const std::vector<std::vector<std::string>>& rows)
{
    // The byte count in front keeps fields apart even if they contain commas or line feeds: "one",
    // a line feed and "two" become "7:" and those seven bytes.
    std::string out;
    for (const auto& row : rows) {
        for (const auto& field : row)
            out += std::to_string(field.size()) + ":" + field;
        out += '\n';
    }
    return out;
}

// The table gathers the awkward cases: a comma, quotation marks, letters beyond ASCII, empty
// fields, a line break in a cell and a merged title.
TEST(TableCsv, ReadsBackThroughPythonsCsvModule)
{
    ModelFactory f;
    TableBuilder b(f, ColumnEdges(3), {20, 20, 20});
    b.Texts({{"Quarterly, all", "sales", "report"}, {"5\"", "a \"b\" c", "Größe"}, {"", "x", ""}});
    b.Add(2, 2, f.Phrase(u"one\ntwo", 162, 642));
    b.Merge(0, 0, 1, 3);
    // mkstemp replaces the six X characters in place, so the name must be a writable array.
    char path[] = "/tmp/tablecsvXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    std::FILE* stream = fdopen(fd, "w");
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(b.Table().WriteCSV(stream));
    // Closing flushes the buffered bytes; Python would otherwise find the file empty or cut short.
    std::fclose(stream);

    // The script frames its fields exactly as Framed does. The empty newline argument leaves line
    // ends to the csv module, and writing bytes to the output buffer avoids a second encoding
    // step.
    const std::string command =
        std::string("python3 -c \"import csv,sys\n"
                    "for row in csv.reader(open(sys.argv[1], newline='', encoding='utf-8')):\n"
                    "    sys.stdout.buffer.write(b''.join(str(len(x.encode())).encode() + b':' + x.encode() for x in row) + b'\\n')\" ") +
        path;
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string read;
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        read.append(buffer, n);
    const int status = pclose(pipe);
    // The file is removed before the skip and the checks below, so it does not stay behind when
    // the test is skipped.
    std::remove(path);
    // The shell started by popen exits with 127 when it cannot find the command.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        GTEST_SKIP() << "python3 is not available";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read, Framed({{"Quarterly, all sales report", "", ""}, {"5\"", "a \"b\" c", "Größe"}, {"", "x", "one\ntwo"}}));
}

} // namespace
