// Content parser: operators into records, operands and their limits, inline images, the
// cache of page lists, and a fixture holding every operator against its expected lines.
#include "htmlengine/reader/content/ContentParser.h"
#include "htmlengine/reader/pages/Document.h"

#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

using namespace glean;
using testsupport::PdfBuilder;

namespace {

std::string Lines(const CDisplayRecord* record)
{
    // One line for each record, in chain order, so a whole content stream can be compared as a
    // single string. A null chain gives an empty string.
    std::string out;
    for (; record; record = record->next) out += FormatDisplayRecord(*record) + "\n";
    return out;
}

std::string Interpret(const std::string& content)
{
    // A null document is enough for content that needs no resources or decoding filters. The
    // caller owns the chain, and deleting its first record frees the rest.
    CDisplayRecord* records = ParseContentRecords(nullptr, reinterpret_cast<const uint8_t*>(content.data()),
                                                  static_cast<int32_t>(content.size()));
    std::string out = Lines(records);
    delete records;
    return out;
}

// The space after each number matters: it keeps the last one apart from the operator that is
// appended, as in "60 re".
std::string Numbers(int from, int to)
{
    std::string out;
    for (int i = from; i <= to; ++i) out += std::to_string(i) + " ";
    return out;
}

// Members are destroyed in reverse order, so the document goes first, while the bytes, the
// conversion context and the fonts it was opened with still exist.
struct Opened {
    std::string bytes;
    CConversionContext conversion;
    CInstalledFonts installed{std::vector<platform::InstalledFace>{}};
    std::unique_ptr<CConvDocument> document;

    explicit Opened(const PdfBuilder& pdf) : bytes(pdf.Build())
    {
        // Opened from the member `bytes`, not from a temporary string, so the buffer lasts as long
        // as the document.
        document = CConvDocument::OpenMemory(bytes.data(), bytes.size(), conversion, installed);
    }
};

} // namespace

// Runs short content streams without a document and compares the printed records, which fixes both
// the operand rules and the output format.
TEST(ContentParser, OperatorsBecomeRecords)
{
    struct Case {
        const char* name;
        std::string content;
        const char* lines;
    };
    // With the numbers 1 to 60 before re, the arrival of 51 drops 1 to 50; 51 to 60 remain and re
    // takes the first four, 51 52 53 54. For inline images one white-space byte after ID is
    // skipped and all up to EI counts as data. So "\x01\x02\n" gives 3 bytes, "xEIa\n" gives 5,
    // and after CR the line feed, \x05 and the space give 3.
    const Case cases[] = {
        {"matrix then move", "1 0 0 1 100 200 cm 10 20 m", "203 cm 1 0 0 1 100 200\n301 m 10 20\n"},
        {"unknown word waits as an operand", "1 2 foo h 3 4 m 5 6 foo l", "306 h\n301 m 3 4\n302 l 5 6\n"},
        {"true, false and null are operands", "true false null h true w", "306 h\n101 w 0\n"},
        {"the 51st operand drops the 50 before it", Numbers(1, 60) + "re", "307 re 51 52 53 54\n"},
        {"too few operands make no record", "10 m 1 2 3 c h", "306 h\n"},
        {"Qq is known and makes nothing", "q 7 Qq Q", "201 q\n202 Q\n"},
        {"marked-content aliases", "/A MC /B BML BMD MCD /C <</MCID 1>> BDC EMC",
         "1602 EX\n1602 EX\n1602 EX\n1602 EX\n1504 BDC\n1505 EMC\n"},
        {"text operators", "/F1 12 Tf (a\\000b) Tj [(A) -120 (B)] TJ 1 2 (c) \" () '",
         "705 Tf -1 12 0:/F1\n901 Tj 0:<610062>\n904 TJ [ (A) -120 (B) ]\n903 \" 1 2 2:<63>\n902 ' 0:<>\n"},
        {"colour components and pattern names",
         "0.5 /P0 SCN 0.1 0.2 0.3 /P1 scn 1 2 3 4 SCN 1 2 3 4 /P2 scn /P3 scn -0.5 /P4 scn 0.2 0.4 sc 1 2 3 4 5 SC",
         "1104 SCN 0.5 1:/P0\n1106 scn 0.1 0.2 0.3 3:/P1\n1104 SCN 1 2 3 4\n1106 scn 1 2 3 4 4:/P2\n1106 scn 0\n"
         "1106 scn -0.5 1:/P4\n1105 sc 0.2\n1103 SC 1 2 3 4\n"},
        {"a dictionary key that is no name spoils only its token", "<< 1 2 >> BDC 3 w", "1504 BDC\n101 w 3\n"},
        {"inline image, data ending before white space and EI",
         "q BI /W 2 /H 1 /BPC 8 /CS /G ID \x01\x02\nEI Q",
         "201 q\n1301 BI image 2x1 bpc 8 mask 0 decode 0 bytes 3\n202 Q\n"},
        {"EI inside the data does not end it", "BI /W 5 /H 1 /BPC 8 ID xEIa\nEI 1 w",
         "1301 BI image 5x1 bpc 8 mask 0 decode 0 bytes 5\n101 w 1\n"},
        {"ID then CR LF: the line feed is data", "BI /Width 1 /Height 1 /IM true /D [1 0] ID\r\n\x05 EI",
         "1301 BI image 1x1 bpc 1 mask 1 decode 1 bytes 3\n"},
        {"inline image without ID", "BI /W 1 /H 1", "1301 BI image 1x1 bpc -1 mask 0 decode 0 bytes -1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Interpret(c.content), c.lines);
    }
}

TEST(ContentParser, InlineImageDataIsDecoded)
{
    // The hexadecimal text 0a0B0c mixes upper and lower case and ends at '>', so three bytes are
    // expected. A document is opened here because the samples go through a filter.
    Opened file(PdfBuilder().MinimalDocument({"BI /W 3 /H 1 /BPC 8 /CS /G /F /AHx ID 0a0B0c> EI"}));
    ASSERT_TRUE(file.document);
    CContentParser parser(file.document.get());
    CDisplayList* list = parser.GetPage(1);
    ASSERT_TRUE(list && list->first && list->first->image);
    const CImageRecord& image = *list->first->image;
    EXPECT_EQ(image.sampleBytes, 3);
    EXPECT_EQ(image.samples, (std::vector<uint8_t>{0x0a, 0x0b, 0x0c}));
}

// Follows the cache's linked list through its first and last pointers while pages are asked for
// and released out of page order.
TEST(ContentParser, CachesPageListsUntilReleased)
{
    PdfBuilder pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R 9 0 R] /Count 4 >>");
    // Pages take objects 3, 5 and 7, and their contents 4, 6 and 8. Page n holds "n w", so the
    // printed record tells which page was read.
    for (int i = 0; i < 3; ++i) {
        pdf.Object(3 + 2 * i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                                  std::to_string(4 + 2 * i) + " 0 R >>");
        pdf.Stream(4 + 2 * i, "", std::to_string(i + 1) + " w");
    }
    pdf.Object(9, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    Opened file(pdf);
    ASSERT_TRUE(file.document);
    CContentParser parser(file.document.get());

    CDisplayList* third = parser.GetPage(3);
    ASSERT_TRUE(third);
    EXPECT_EQ(Lines(third->first), "101 w 3\n");
    // Asking again must return the same list, not an equal one, so pointers are compared.
    EXPECT_EQ(parser.GetPage(3), third);
    CDisplayList* first = parser.GetPage(1);
    CDisplayList* second = parser.GetPage(2);
    // The cache is now in order of request: 3, 1, 2. The highest page stays 3 although it was
    // asked for first, and page 2 is last.
    EXPECT_EQ(parser.highestPage, 3u);
    EXPECT_EQ(parser.cacheLast, second);

    // Page 1 sits in the middle, so removing it leaves the head alone. Removing page 2 next moves
    // the tail back to page 3, and removing page 3 clears both ends.
    parser.ReleasePage(1);
    EXPECT_EQ(parser.cacheFirst, third);
    parser.ReleasePage(2);
    EXPECT_EQ(parser.cacheLast, third);
    parser.ReleasePage(7); // never asked for
    EXPECT_EQ(parser.cacheFirst, third);
    parser.ReleasePage(3);
    EXPECT_EQ(parser.cacheFirst, nullptr);
    EXPECT_EQ(parser.cacheLast, nullptr);
    (void)first;

    // A page without content still gets a list, with no records in it. Page 5 lies beyond the four
    // pages and gets null, which must not disturb the end of the cache.
    CDisplayList* empty = parser.GetPage(4); // no Contents
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->first, nullptr);
    EXPECT_EQ(empty->pageNumber, 4);
    EXPECT_EQ(parser.GetPage(5), nullptr);
    EXPECT_EQ(parser.cacheLast, empty);
}

// Every operator once, an inline image whose data holds EI, and 60 operands before re. With
// TIDE_WRITE_FIXTURE set the PDF is written there (glprobe's test reads it).
TEST(ContentParser, EveryOperatorMatchesExpectedFile)
{
    std::string content =
        "1 w 0 J 0 j 10 M [3 1] 0 d /Perceptual ri 1 i /GS1 gs q Q Qq 1 0 0 1 5 6 cm 1 2 m 3 4 l 1 2 3 4 5 6 c "
        "1 2 3 4 v 1 2 3 4 y h 1 2 3 4 re S s f F f* B B* b b* n W W* BT 1 Tc 2 Tw 90 Tz 14 TL /F1 12 Tf 2 Tr 3 Ts "
        "4 5 Td 6 7 TD 1 0 0 1 8 9 Tm T* (Tj) Tj (quote) ' 1 2 (dq) \" [(A) -50 (B)] TJ 500 0 d0 "
        "500 0 0 0 400 600 d1 /DeviceRGB CS /DeviceGray cs 0.5 SC 0.1 0.2 0.3 /P0 SCN 0.25 sc /P1 scn 0.3 G 0.7 g "
        "1 0 0 RG 0 1 0 rg 0 0 0 1 K 1 0 0 0 k /Sh1 sh ";
    // The literal is split after \x01 because E is a hexadecimal digit and would be read as part
    // of the escape. Both EI pairs in the data lack white space on one side or the other, so
    // neither ends the image.
    content += std::string("BI /W 4 /H 1 /BPC 8 /CS /G ID ") + "EI\x01" + "EIx\nEI ";
    content += "/Im1 Do /Tag MP /Tag /P1 DP /Tag BMC /Tag <</MCID 0>> BDC EMC BX EX MC BML BMD MCD ";
    content += Numbers(1, 60) + "re\n";
    PdfBuilder pdf;
    pdf.MinimalDocument({content});
    // Written before the document is opened, so the fixture is produced even when the checks after
    // it fail.
    if (const char* path = std::getenv("TIDE_WRITE_FIXTURE")) std::ofstream(path, std::ios::binary) << pdf.Build();
    Opened file(pdf);
    ASSERT_TRUE(file.document);
    CContentParser parser(file.document.get());
    CDisplayList* list = parser.GetPage(1);
    ASSERT_TRUE(list);
    std::ifstream expected(TIDE_SOURCE_DIR "/tools/glprobe/tests/all-operators.expected");
    // Stops with a clear failure when the expected file cannot be opened, instead of comparing
    // against empty text.
    ASSERT_TRUE(expected);
    std::stringstream text;
    text << expected.rdbuf();
    EXPECT_EQ(Lines(list->first), text.str());
}
