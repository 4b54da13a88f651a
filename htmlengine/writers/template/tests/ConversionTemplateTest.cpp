/*
 * Checks the template reader through its public functions: which option values are accepted or
 * kept out, how the column lists set the column count, which encodings are read, and that an
 * unusable file changes nothing. Most tests run a table of cases, each with fresh options and a
 * fresh document, so that a rejected value shows up as the default. Wrap supplies the XML around
 * the part under test.
 */
#include "htmlengine/writers/template/ConversionTemplate.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace glean;

namespace {

// Both sections are written even when their content is empty, so these cases also cover sections
// without children.
std::string Wrap(const std::string& options, const std::string& excel = "")
{
    return "<?xml version=\"1.0\"?>\n<Template>\n<ExcelParams>" + excel + "</ExcelParams>\n<Options>" + options +
           "</Options>\n</Template>\n";
}

} // namespace

// Each case pairs an Options fragment with a getter and the value expected after reading. The
// getters return double so that integers, flags and the margin can share one table.
TEST(ConversionTemplate, Options)
{
    using Get = std::function<double(const CConversionOptions&)>;
    const Get useOcr = [](const CConversionOptions& o) { return o.useOcr; };
    const Get margin = [](const CConversionOptions& o) { return o.margin; };
    const Get factor = [](const CConversionOptions& o) { return o.text.continuationPercent; };
    const Get spaces = [](const CConversionOptions& o) { return o.text.forceSpaces; };
    const Get images = [](const CConversionOptions& o) { return o.imagesToBackground; };
    const Get width = [](const CConversionOptions& o) { return o.columnParagraphMinWidth; };
    struct Case {
        const char* options;
        Get get;
        double expected;
    };
    // Both ends of each range are tried along with a value just outside: 29 and 126 are refused
    // for the factor, 30 and 125 taken. The width has no range and stops only at the ends of int.
    // For flags, any number but 0 means on, hence -1 gives 1.
    const Case cases[] = {
        {"<useocr>2</useocr>", useOcr, 2},             // any letter case
        {"<UseOCR>0</UseOCR>", useOcr, 3},             // out of range: kept
        {"<UseOCR>4</UseOCR>", useOcr, 3},
        {"<UseOCR>2x</UseOCR>", useOcr, 2},            // digits up to the first other character
        {"<UseOCR>1</UseOCR><UseOCR>2</UseOCR>", useOcr, 1}, // the first element counts
        {"<UseOCR></UseOCR>", useOcr, 3},
        {"<Margins>1</Margins>", margin, 72},
        {"<Margins>1.0</Margins>", margin, 72},
        {"<Margins>1.01</Margins>", margin, 0},
        {"<Margins>-0.1</Margins>", margin, 0},
        {"<Margins>0.5</Margins>", margin, 36},
        {"<Margins> 5e-1</Margins>", margin, 36},
        {"<Margins>1e999</Margins>", margin, 0},
        {"<DEFAULT_CONVERSION_FACTOR_DX>29</DEFAULT_CONVERSION_FACTOR_DX>", factor, 77},
        {"<DEFAULT_CONVERSION_FACTOR_DX>30</DEFAULT_CONVERSION_FACTOR_DX>", factor, 30},
        {"<DEFAULT_CONVERSION_FACTOR_DX>125</DEFAULT_CONVERSION_FACTOR_DX>", factor, 125},
        {"<DEFAULT_CONVERSION_FACTOR_DX>126</DEFAULT_CONVERSION_FACTOR_DX>", factor, 77},
        {"<bForceSpaces>true</bForceSpaces>", spaces, 0}, // a word reads as 0: off
        {"<BFORCESPACES>0</BFORCESPACES>", spaces, 0},
        {"<bImagesToBkgrnd>-1</bImagesToBkgrnd>", images, 1},
        {"<bImagesToBkgrnd>0</bImagesToBkgrnd>", images, 0},
        {"<Column_Paragraph_Min_Width>-5</Column_Paragraph_Min_Width>", width, -5},
        {"<Column_Paragraph_Min_Width>99999999999</Column_Paragraph_Min_Width>", width, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        CConversionOptions options;
        // A known start value inside the accepted range but equal to none of the cases, so that a
        // refused value can be told from a stored one.
        options.text.continuationPercent = 77;
        CDocumentBase document;
        std::string reason;
        ASSERT_TRUE(ReadConversionTemplateBytes(Wrap(c.options), options, document, &reason)) << reason;
        // Exact comparison works for doubles here: the expected values are whole numbers, and 0.5
        // * 72 has no rounding error.
        EXPECT_EQ(c.get(options), c.expected);
    }
}

// The count is checked first, since it shows where the shorter of the two lists ended; then the
// stored columns are compared one by one.
TEST(ConversionTemplate, ColumnTemplate)
{
    struct Case {
        const char* excel;
        int32_t count;
        std::vector<int32_t> positions;
        std::vector<std::string> types;
    };
    // A count of -1 means the template was not touched, because KVLines was outside 1 to 1000 or
    // no number. A count of 0 means it was accepted but one list gave nothing, as with a leading
    // space or missing types. A double space ends the positions after 100 but does not end the
    // types.
    const Case cases[] = {
        {"<KVLines>3</KVLines><aVLines>100 200 300</aVLines><aVLineTypes>A D -</aVLineTypes>", 3, {100, 200, 300},
         {"A", "D", "-"}},
        {"<kvlines>3</kvlines><AVLINES>100 200 300</AVLINES><avlinetypes>A D -</avlinetypes>", 3, {100, 200, 300},
         {"A", "D", "-"}},
        {"<KVLines>0</KVLines><aVLines>100</aVLines><aVLineTypes>A</aVLineTypes>", -1, {}, {}},
        {"<KVLines>1001</KVLines><aVLines>100</aVLines><aVLineTypes>A</aVLineTypes>", -1, {}, {}},
        {"<KVLines>x</KVLines><aVLines>100</aVLines><aVLineTypes>A</aVLineTypes>", -1, {}, {}},
        {"<KVLines>5</KVLines><aVLines>10 20 30</aVLines><aVLineTypes>A B C</aVLineTypes>", 3, {10, 20, 30},
         {"A", "B", "C"}},
        {"<KVLines>3</KVLines><aVLines>100  200 300</aVLines><aVLineTypes>A B C</aVLineTypes>", 1, {100}, {"A"}},
        {"<KVLines>3</KVLines><aVLines>1 2 3</aVLines><aVLineTypes>A    B C</aVLineTypes>", 3, {1, 2, 3},
         {"A", "B", "C"}},
        {"<KVLines>3</KVLines><aVLines>1 2 3</aVLines><aVLineTypes> A B C</aVLineTypes>", 0, {}, {}},
        {"<KVLines>3</KVLines><aVLines>1 2 3</aVLines>", 0, {}, {}},
        {"<KVLines>2</KVLines><aVLines>1 2 3</aVLines><aVLineTypes>A</aVLineTypes>", 1, {1}, {"A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.excel);
        CConversionOptions options;
        CDocumentBase document;
        ASSERT_TRUE(ReadConversionTemplateBytes(Wrap("", c.excel), options, document));
        ASSERT_EQ(document.columnCount, c.count);
        // Runs over the expected positions, so a case must give as many types as positions.
        for (size_t i = 0; i < c.positions.size(); ++i) {
            EXPECT_EQ(document.columnPositions[i], c.positions[i]);
            EXPECT_EQ(document.columnTypes[i], c.types[i]);
        }
    }
}

// 200 lines pass the range test of 1 to 1000 but exceed what the document can hold, so the count
// has to stop at kMaxColumns.
TEST(ConversionTemplate, MoreLinesThanColumns)
{
    std::string positions, types;
    for (int i = 1; i <= 200; ++i) {
        // No space goes before the first entry, because a leading one would end the list with a
        // count of 0.
        positions += (i > 1 ? " " : "") + std::to_string(i);
        types += (i > 1 ? " T" : "T");
    }
    CConversionOptions options;
    CDocumentBase document;
    const std::string excel = "<KVLines>200</KVLines><aVLines>" + positions + "</aVLines><aVLineTypes>" + types +
                              "</aVLineTypes>";
    ASSERT_TRUE(ReadConversionTemplateBytes(Wrap("", excel), options, document));
    EXPECT_EQ(document.columnCount, CDocumentBase::kMaxColumns);
    // Value i is stored at index i - 1, so index 149 holds 150.
    EXPECT_EQ(document.columnPositions[149], 150);
}

// Either section may be missing: its targets then keep their values while the other section is
// still read.
TEST(ConversionTemplate, SectionsStandAlone)
{
    CConversionOptions options;
    CDocumentBase document;
    ASSERT_TRUE(ReadConversionTemplateBytes("<Template><Options><UseOCR>1</UseOCR></Options></Template>", options,
                                            document));
    EXPECT_EQ(options.useOcr, 1);
    // Without ExcelParams the column count stays at its default.
    EXPECT_EQ(document.columnCount, -1);

    // New options are needed because the first call has already set useOcr to 1; the document can
    // be used again, as that call left it alone.
    CConversionOptions untouched;
    ASSERT_TRUE(ReadConversionTemplateBytes(
        "<Template><ExcelParams><YHLine1>40</YHLine1><YHLine2>700</YHLine2><KVLines>1</KVLines>"
        "<aVLines>72</aVLines><aVLineTypes>D</aVLineTypes></ExcelParams></Template>",
        untouched, document));
    EXPECT_EQ(untouched.useOcr, 3);
    EXPECT_EQ(untouched.margin, 0);
    EXPECT_EQ(document.yhLine[0], 40);
    EXPECT_EQ(document.yhLine[1], 700);
    EXPECT_EQ(document.columnCount, 1);
}

// The same text in four encodings has to give the same option.
TEST(ConversionTemplate, Encodings)
{
    const std::string xml = "<Template><Options><UseOCR>2</UseOCR></Options></Template>";
    // These hold only the byte-order marks; the loop adds the text behind them.
    std::string little = "\xFF\xFE", big = "\xFE\xFF";
    for (char c : xml) {
        // The text is ASCII, so each character is one UTF-16 unit whose high byte is 0: second in
        // little-endian order, first in big-endian.
        little += c;
        little += '\0';
        big += '\0';
        big += c;
    }
    const std::string encodings[] = {xml, "\xEF\xBB\xBF" + xml, little, big};
    for (const std::string& bytes : encodings) {
        // The size names the case in a failure message, as the UTF-16 texts contain zero bytes and
        // would not print well.
        SCOPED_TRACE(bytes.size());
        CConversionOptions options;
        CDocumentBase document;
        std::string reason;
        ASSERT_TRUE(ReadConversionTemplateBytes(bytes, options, document, &reason)) << reason;
        EXPECT_EQ(options.useOcr, 2);
    }
}

// Goes through real files, so that opening and reading are covered as well as parsing. Each case
// must return false, give a reason and leave the defaults in place.
TEST(ConversionTemplate, UnusableFilesChangeNothing)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "glean-template-test";
    std::filesystem::create_directories(folder);
    struct Case {
        const char* name;
        const char* text; // null: no file
    };
    // Two of the cases carry a UseOCR of 2, so a value stored before the failure would show as 2
    // instead of the default 3. In broken.xml the closing tags do not match; text-only.xml has no
    // element at all.
    const Case cases[] = {
        {"missing.xml", nullptr},
        {"empty.xml", ""},
        {"broken.xml", "<Template><Options><UseOCR>2</Options></Template>"},
        {"other-root.xml", "<Options><UseOCR>2</UseOCR></Options>"},
        {"text-only.xml", "UseOCR 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = folder / c.name;
        // Removes what an interrupted run may have left; otherwise missing.xml might exist.
        std::filesystem::remove(path);
        // The stream is a temporary, closed at the end of this statement, so the text is on file
        // before it is read. An empty text still creates the file.
        if (c.text) std::ofstream(path, std::ios::binary) << c.text;
        CConversionOptions options;
        CDocumentBase document;
        std::string reason;
        EXPECT_FALSE(ReadConversionTemplate(path.string(), options, document, &reason));
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(options.useOcr, 3);
        EXPECT_EQ(document.columnCount, -1);
    }
    std::filesystem::remove_all(folder);
}

// Runs both number readers over the same texts to show where they part.
TEST(ConversionTemplate, Numbers)
{
    struct Case {
        const char* text;
        int32_t integer;
        double real;
    };
    // "2e1" is 2 as an integer, which stops at the e, but 20 as a real. "1,5" ends at the comma
    // for both. "+-1" is 0 because only one sign is accepted. Eleven nines stop at the ends of
    // int, while a double holds them exactly.
    const Case cases[] = {
        {"", 0, 0},           {"abc", 0, 0},          {" \t12abc", 12, 12},  {"+7", 7, 7},
        {"-3.5", -3, -3.5},   {".5", 0, 0.5},         {"1,5", 1, 1},         {"2e1", 2, 20},
        {"+-1", 0, 0},        {"-99999999999", INT_MIN, -99999999999.0}, {"99999999999", INT_MAX, 99999999999.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TemplateInteger(c.text), c.integer);
        EXPECT_DOUBLE_EQ(TemplateReal(c.text), c.real);
    }
}
