/*
 * Tests the writer that turns a filled sheet into OpenDocument content and packs it as a ZIP
 * archive. Each sheet is built by hand through GetCell() and the font and format setters, then
 * Content() gives the XML as one string, which the tests search for exact fragments and count.
 * Archive() gives the bytes of the whole file. Because fragments are compared literally, tabs,
 * line breaks and attribute order in the output are part of what is checked.
 */
#include "htmlengine/writers/sheet/OdsWriter.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace glean {
namespace {

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    // The search resumes one character after the last hit, so overlapping occurrences count
    // separately.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Every data style a cell style names is declared in the document.
void ExpectDataStylesDeclared(const std::string& content)
{
    const std::regex used("style:data-style-name=\"([^\"]+)\"");
    // The pattern accepts any kind of data style, such as number, percentage, currency or text,
    // because a cell style refers to it by name alone.
    const std::regex declared("<number:[a-z-]+-style style:name=\"([^\"]+)\"");
    std::set<std::string> names;
    // Declared names are gathered before the used ones are looked up, so the order of the two in
    // the document does not matter. A declared style that no cell uses is not reported.
    for (auto it = std::sregex_iterator(content.begin(), content.end(), declared); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
    for (auto it = std::sregex_iterator(content.begin(), content.end(), used); it != std::sregex_iterator(); ++it)
        EXPECT_TRUE(names.count((*it)[1])) << (*it)[1];
}

TEST(OdsWriterTest, CellsRowsAndRepeats)
{
    CBiffSheet sheet;
    // One text covers the hard characters: markup signs are escaped, the accented letter becomes
    // two UTF-8 bytes and the emoji, a surrogate pair in UTF-16, becomes four. The control
    // character U+0001 is dropped, as XML 1.0 does not allow it.
    sheet.GetCell(2, 3).SetText(u"a<b & c\u00E9\U0001F600\u0001");
    // The value is left at its initial 0 and only the kind is set, to show that a zero counts as
    // content and not as an empty cell.
    CBiffCell& zero = sheet.GetCell(2, 5);
    zero.kind = kBiffNumber;
    CBiffCell& n = sheet.GetCell(2, 7);
    n.kind = kBiffNumber;
    n.value = 0.1;
    sheet.columnWidths = {2080, 7800};
    COdsWriter writer(sheet);
    const std::string content = writer.Content();
    // Two empty rows (each with one cell), then three cells skipped before the text.
    EXPECT_EQ(Count(content, "<table:table-row "), 3);
    // Only the two empty rows use the bare cell element; the gaps in the third row are written
    // with a repeat count.
    EXPECT_EQ(Count(content, "<table:table-cell/>"), 2);
    EXPECT_NE(content.find("table:number-columns-repeated=\"3\"/>\n\t\t<table:table-cell table:style-name=\"ce0\" "
                           "office:value-type=\"string\"><text:p>a&lt;b &amp; c\xC3\xA9\xF0\x9F\x98\x80</text:p>"),
              std::string::npos)
        << content;
    // The 0 is written; the next cell follows it directly.
    EXPECT_NE(content.find("office:value=\"0\"><text:p>0</text:p>"), std::string::npos);
    EXPECT_NE(content.find("table:number-columns-repeated=\"1\"/>\n\t\t<table:table-cell table:style-name=\"ce0\" "
                           "office:value-type=\"float\" office:value=\"0.1\"><text:p>0.1</text:p>"),
              std::string::npos);
    // Widths do not scale in proportion: 2080 gives 1.04 inches, which is 2080 / 2000, while 7800
    // gives 2.2 and not 3.9.
    EXPECT_NE(content.find("style:column-width=\"1.040000in\""), std::string::npos);
    EXPECT_NE(content.find("style:column-width=\"2.200000in\""), std::string::npos);
}

TEST(OdsWriterTest, StylesFontsAndDataStyles)
{
    CBiffSheet sheet;
    struct CellSpec {
        int column;
        const char* face;
        int height;
        int style;
        uint32_t colour;
        const char* format;
    };
    // Heights are in twentieths of a point: 120 is 6 points, 140 is 7, 200 is 10 and 240 is 12.
    // The five formats that are not empty each ask for a different data style.
    const CellSpec specs[] = {
        {0, "Arial", 120, 0, 0, ""},           {1, "Arial", 140, 0, 0, ""},
        {2, "Arial", 200, 0, 0, ""},           {3, "Arial", 240, 0, 0, ""},
        {4, "Arial Bold", 200, 1, 0xFF0000, "#,##0.00"}, {5, "A&\"B\"", 200, 2, 0, "0.0%"},
        {6, "Arial", 200, 0, 0, "$#,##0"},     {7, "Arial", 200, 0, 0, "@"},
        {8, "Arial", 200, 0, 0, "#,##0"},
    };
    for (const CellSpec& s : specs) {
        sheet.GetCell(0, s.column).kind = kBiffNumber;
        sheet.GetCell(0, s.column).value = 1;
        sheet.SetCellFont(0, s.column, s.face, s.height, s.style, s.colour);
        sheet.SetCellFormat(0, s.column, s.format);
    }
    COdsWriter writer(sheet);
    const std::string content = writer.Content();
    // Fonts under 8 points share one style at 8 points.
    EXPECT_EQ(Count(content, "fo:font-size=\"8pt\""), 1);
    EXPECT_EQ(Count(content, "fo:font-size=\"12pt\""), 1);
    // The word Bold leaves the face name and comes back as a weight. The colour is read with red
    // in the highest byte, so 0xFF0000 becomes #ff0000.
    EXPECT_NE(content.find("style:font-name=\"Arial\" fo:font-size=\"10pt\" style:font-size-asian=\"10pt\" "
                           "style:font-size-complex=\"10pt\"  fo:color=\"#ff0000\"  fo:font-weight=\"bold\""),
              std::string::npos)
        << content;
    EXPECT_NE(content.find("style:name=\"A&amp;&quot;B&quot;\""), std::string::npos);
    // Data styles are numbered in the order their formats first appear in the row, so the format
    // of column 4 is N1 and that of column 8 is N5. Reordering the specs changes these names.
    EXPECT_NE(content.find("<number:number-style style:name=\"N1\"><number:number number:decimal-places=\"2\" "
                           "number:min-integer-digits=\"1\" number:grouping=\"true\"/>"),
              std::string::npos);
    EXPECT_NE(content.find("<number:percentage-style style:name=\"N2\"><number:number number:decimal-places=\"1\""),
              std::string::npos);
    EXPECT_NE(content.find("<number:currency-style style:name=\"N3\"><number:currency-symbol>$"), std::string::npos);
    EXPECT_NE(content.find("<number:text-style style:name=\"N4\"><number:text-content/>"), std::string::npos);
    EXPECT_NE(content.find("<number:number-style style:name=\"N5\"><number:number number:decimal-places=\"0\""),
              std::string::npos);
    ExpectDataStylesDeclared(content);
}

TEST(OdsWriterTest, ArchiveStartsWithStoredMimetype)
{
    CBiffSheet sheet;
    sheet.GetCell(0, 0).SetText(u"x");
    COdsWriter writer(sheet);
    const auto zip = writer.Archive();
    // This guards the iterator arithmetic below, which would run past the end of a shorter
    // archive.
    ASSERT_GT(zip.size(), 38u + 46u);
    EXPECT_EQ(std::string(zip.begin(), zip.begin() + 4), "PK\x03\x04");
    EXPECT_EQ(zip[8], 0); // stored
    EXPECT_EQ(zip[9], 0);
    // A ZIP local header has 30 fixed bytes, then the name. With 8 characters of name and no extra
    // field, the data starts at 38, where its 46 bytes can be read as plain text because they are
    // stored uncompressed.
    EXPECT_EQ(std::string(zip.begin() + 30, zip.begin() + 38), "mimetype");
    EXPECT_EQ(std::string(zip.begin() + 38, zip.begin() + 38 + 46), "application/vnd.oasis.opendocument.spreadsheet");
    EXPECT_EQ(writer.Archive(), zip); // no time stamp of the moment
}

TEST(OdsWriterTest, HelperTexts)
{
    EXPECT_EQ(PlainFontName("Arial Bold"), "Arial");
    EXPECT_EQ(PlainFontName("Times BoldItalic"), "Times");
    EXPECT_EQ(ShortestNumber(1234.5), "1234.5");
    // The sum needs 17 digits to read back as the same double, while 1234.5 is exact with five.
    // Negative zero loses its sign.
    EXPECT_EQ(ShortestNumber(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(ShortestNumber(-0.0), "0");
    EXPECT_EQ(ShortestNumber(1e21), "1e+21");
    // The string is built from single units because a literal cannot spell a lone surrogate. That
    // unit and U+FFFF are not valid in XML and are dropped; the apostrophe passes unescaped.
    EXPECT_EQ(EscapeXmlText(std::u16string{u'\'', char16_t(0xD800), u'x', char16_t(0xFFFF)}), "'x");
}

} // namespace
} // namespace glean
