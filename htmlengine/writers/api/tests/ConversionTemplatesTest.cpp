/*
 * Runs whole conversions through ConvertPdfDocument with small XML templates and checks the files
 * they leave and the report they fill. The fixture gives each test a folder of its own, where
 * Write puts the inputs and Convert gathers the output as a map from relative name to bytes. The
 * PDFs are built in code or taken from the corpus folder; the spreadsheet test is skipped without
 * its corpus file, while the others can run on built pages.
 */
#include "htmlengine/writers/api/ConversionDriver.h"

#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace {

namespace fs = std::filesystem;

// One US Letter page with a line of text and, far below, a run of asterisks.
std::string StarsPdf()
{
    testsupport::PdfBuilder pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
                  " /Resources << /Font << /F1 5 0 R >> >> >>");
    // Td moves relative to the start of the current line, so the asterisks land at x 72, y 500,
    // 200 points below the greeting.
    pdf.Stream(4, "", "BT /F1 12 Tf 72 700 Td (Hello there) Tj 0 -200 Td (*****) Tj ET");
    pdf.Object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    return pdf.Build();
}

std::string Read(const fs::path& path)
{
    // Binary mode keeps the \r\n pairs that a check below looks for. A file that cannot be opened
    // reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Width and height of a baseline or progressive JPEG; (0, 0) when none is found.
std::pair<int, int> JpegSize(const std::string& bytes)
{
    // Starts behind the two-byte start-of-image marker. The bound keeps the furthest byte read, i
    // + 8, inside the data, so a truncated file ends the loop instead of overrunning.
    for (size_t i = 2; i + 9 < bytes.size();) {
        if (static_cast<uint8_t>(bytes[i]) != 0xFF) return {0, 0};
        const auto marker = static_cast<uint8_t>(bytes[i + 1]);
        const size_t length = static_cast<uint8_t>(bytes[i + 2]) << 8 | static_cast<uint8_t>(bytes[i + 3]);
        // In a frame header the sample precision sits at i + 4, then the height, then the width,
        // high byte first: width bytes 03 04 give 3 * 256 + 4 = 772. The pair is answered width
        // first.
        if (marker == 0xC0 || marker == 0xC2)
            return {static_cast<uint8_t>(bytes[i + 7]) << 8 | static_cast<uint8_t>(bytes[i + 8]),
                    static_cast<uint8_t>(bytes[i + 5]) << 8 | static_cast<uint8_t>(bytes[i + 6])};
        // The length counts its own two bytes but not the marker's two: a segment of length 17 is
        // followed by the next marker at i + 19.
        i += 2 + length;
    }
    return {0, 0};
}

class ConversionTemplatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep test processes running side by side out of each
        // other's folders.
        dir = fs::path(::testing::TempDir()) /
              ("gleanhtml-" + std::to_string(::getpid()) + "-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that died before TearDown may have left a folder of the same name.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Only the path is set here; the out folder itself is not made, and Convert creates it
        // before each run.
        output = (dir / "out" / "out.html").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before the path is handed to a conversion.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }
    // Converts into a fresh output folder and answers every file written, by relative name.
    std::map<std::string, std::string> Convert(const std::string& input, const std::string& templatePath,
                                               bool expected = true)
    {
        // Emptied each time, so a file left by an earlier conversion in the same test cannot pass
        // for output of this one.
        fs::remove_all(dir / "out");
        fs::create_directories(dir / "out");
        glean::ConversionReport report;
        // A wrong answer is recorded but does not stop the helper, which still returns whatever
        // was written. Callers that then use at() on an absent file get an exception, which fails
        // the test.
        EXPECT_EQ(glean::ConvertPdfDocument(output, templatePath, input, glean::kOutputHtml, false, &report), expected)
            << report.failure;
        std::map<std::string, std::string> files;
        // Names are relative to out, subfolder included, as in out_files/image001.jpg.
        for (const auto& entry : fs::recursive_directory_iterator(dir / "out"))
            if (entry.is_regular_file()) files[fs::relative(entry.path(), dir / "out").string()] = Read(entry.path());
        return files;
    }
    fs::path dir;
    std::string output;
};

} // namespace

TEST_F(ConversionTemplatesTest, UnusableTemplatesWriteNothing)
{
    const std::string pdf = Write("in.pdf", StarsPdf());
    struct Case {
        const char* name;
        const char* text; // null: no file
    };
    const Case cases[] = {
        {"missing.xml", nullptr},
        {"empty.xml", ""},
        {"broken.xml", "<Template><Options></Template>"},
        {"other-root.xml", "<Settings><Options/></Settings>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null text writes nothing, so the path names a file that does not exist; an empty text
        // does make a file, of zero bytes.
        const std::string path = c.text ? Write(c.name, c.text) : (dir / c.name).string();
        glean::ConversionReport report;
        // Removed and not made again: if the folder exists after the call, the conversion itself
        // created it before refusing the template.
        fs::remove_all(dir / "out");
        EXPECT_FALSE(glean::ConvertPdfDocument(output, path, pdf, glean::kOutputHtml, false, &report));
        EXPECT_FALSE(report.failure.empty());
        EXPECT_FALSE(fs::exists(dir / "out"));
    }
    // The next conversion in the process is not touched by them.
    const auto files = Convert(pdf, Write("good.xml", "<Template><Options><UseOCR>3</UseOCR></Options></Template>"));
    EXPECT_EQ(files.count("out.html"), 1u);
}

TEST_F(ConversionTemplatesTest, OptionsLastOneConversion)
{
    const fs::path corpus = fs::path(TIDE_CORPUS_DIR) / "pdf" / "text-multipage.pdf";
    // The corpus document is preferred, but the test still runs on the built page where the corpus
    // is absent.
    const std::string pdf = fs::exists(corpus) ? corpus.string() : Write("in.pdf", StarsPdf());
    // Sets many options and a column template at once, so that any of them outliving its
    // conversion and affecting HTML output would show in the third run.
    const std::string everything = Write(
        "all.xml", "<Template><ExcelParams><YHLine1>1</YHLine1><KVLines>2</KVLines><aVLines>10 20</aVLines>"
                   "<aVLineTypes>A B</aVLineTypes></ExcelParams><Options><UseOCR>1</UseOCR><Margins>0.5</Margins>"
                   "<VectorGraphicsToRTF>1</VectorGraphicsToRTF><bTrailMinusesExcel>1</bTrailMinusesExcel>"
                   "<SmartVectGr>0</SmartVectGr><bImagesToBkgrnd>0</bImagesToBkgrnd><bEuropNumbers>1</bEuropNumbers>"
                   "<bForceSpaces>0</bForceSpaces><bEliminateRepeatedChars>0</bEliminateRepeatedChars>"
                   "<bKeepSeparateUSD>1</bKeepSeparateUSD>"
                   "<DEFAULT_CONVERSION_FACTOR_DX>30</DEFAULT_CONVERSION_FACTOR_DX>"
                   "<Column_Paragraph_Min_Width>10</Column_Paragraph_Min_Width><Excel_Fonts>1</Excel_Fonts>"
                   "<Excel_Spacing>1</Excel_Spacing><Excel_Single_Worksheet>0</Excel_Single_Worksheet>"
                   "</Options></Template>");
    const auto before = Convert(pdf, "");
    const auto tuned = Convert(pdf, everything);
    const auto after = Convert(pdf, "");
    // The tuned run has to differ, or the equality below would hold even for a template that was
    // ignored.
    EXPECT_NE(tuned, before);
    // Compares names and bytes of all files, pictures included. Written with EXPECT_TRUE so that a
    // failure does not print both maps.
    EXPECT_TRUE(after == before);
}

TEST_F(ConversionTemplatesTest, PicturesAndText)
{
    const std::string pdf = Write("in.pdf", StarsPdf());
    const auto plain = Convert(pdf, "");
    // With no template the run of five asterisks is dropped from the text.
    EXPECT_EQ(plain.at("out.html").find("*****"), std::string::npos);
    // The page is 544 by 704 pixels at 64 dpi and is scaled to a height of 1000: 544 * 1000 / 704
    // = 772.7, cut to 772.
    EXPECT_EQ(JpegSize(plain.at("out_files/image001.jpg")), std::make_pair(772, 1000));

    const auto stars = Convert(pdf, Write("stars.xml", "<Template><Options><bEliminateRepeatedChars>0"
                                                       "</bEliminateRepeatedChars></Options></Template>"));
    EXPECT_NE(stars.at("out.html").find("*****"), std::string::npos);

    // With this value the page gets neither an img tag nor a picture file, so both are checked.
    const auto noPictures = Convert(pdf, Write("ocr2.xml", "<Template><Options><UseOCR>2</UseOCR></Options></Template>"));
    EXPECT_EQ(noPictures.at("out.html").find("<img"), std::string::npos);
    EXPECT_EQ(noPictures.count("out_files/image001.jpg"), 0u);

    // Half an inch: 36 points, 45 pixels of a picture drawn at 1000 / 704 pixels per 64-dpi pixel.
    const auto margins = Convert(pdf, Write("margins.xml", "<Template><Options><Margins>0.5</Margins></Options></Template>"));
    // 36 points are 32 pixels at 64 dpi, and 32 * 1000 / 704 = 45.45, cut to 45: the picture
    // shrinks to 727 by 955.
    EXPECT_EQ(JpegSize(margins.at("out_files/image001.jpg")), std::make_pair(772 - 45, 1000 - 45));
    // The margin trims the picture only; the page size in the HTML stays at the full 612 by 792
    // points.
    EXPECT_NE(margins.at("out.html").find("width=612 height=792"), std::string::npos);
}

TEST_F(ConversionTemplatesTest, ImagesToFilesOfTheirOwn)
{
    testsupport::PdfBuilder pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
                  " /Resources << /XObject << /Im1 5 0 R >> >> >>");
    // The matrix stretches the unit square of the image to 200 by 100 points with its lower left
    // corner at (72, 600).
    pdf.Stream(4, "", "q 200 0 0 100 72 600 cm /Im1 Do Q");
    // Pictures of 20 samples or less on a side are not filed; this one is 32 by 24.
    std::string samples;
    // Three bytes for each pixel, 32 * 24 * 3 = 2304 in all. The casts keep the low byte, so the
    // first two channels wrap around and vary across the picture.
    for (int i = 0; i < 32 * 24; ++i) samples += {static_cast<char>(i * 7), static_cast<char>(i), '\x80'};
    pdf.Stream(5, "/Type /XObject /Subtype /Image /Width 32 /Height 24 /ColorSpace /DeviceRGB /BitsPerComponent 8",
               samples);
    const std::string input = Write("in.pdf", pdf.Build());
    const auto background = Convert(input, "");
    // By default the image is part of the page picture and gets no second file.
    EXPECT_EQ(background.count("out_files/image002.jpg"), 0u);

    const auto own = Convert(input, Write("own.xml", "<Template><Options><bImagesToBkgrnd>0</bImagesToBkgrnd>"
                                                     "</Options></Template>"));
    // Stops the test here, since the at() call below would throw if the file were absent.
    ASSERT_EQ(own.count("out_files/image002.jpg"), 1u);
    // The file keeps the image's own 32 by 24 samples, whatever size the page shows it at.
    EXPECT_EQ(JpegSize(own.at("out_files/image002.jpg")), std::make_pair(32, 24));
    EXPECT_NE(own.at("out_files/filelist.xml").find("<output_file>out_files/image002.jpg</output_file>"),
              std::string::npos);
    const std::string& html = own.at("out.html");
    // PDF measures up from the bottom and HTML down from the top: 792 - 600 - 100 = 92. Width and
    // height are the placed size in points, not the sample counts.
    EXPECT_NE(html.find("<div style=\"position:absolute;left:72.00px;top:92.00px\">\r\n"
                        "<img src=\"out_files/image002.jpg\" width=200.00 height=100.00></div>"),
              std::string::npos)
        << html;
}

TEST_F(ConversionTemplatesTest, SpreadsheetColumnTemplates)
{
    const fs::path pdf = fs::path(TIDE_CORPUS_DIR) / "pdf" / "layout-stacked-tables.pdf";
    // The positions and words below belong to this one document, so no built page can stand in for
    // it.
    if (!fs::exists(pdf)) GTEST_SKIP() << "no corpus";
    // The two tables share five columns; the upper ends above y 170, the lower starts below 210.
    auto convert = [&](const std::string& excelParams, glean::ConversionReport& report) {
        fs::remove_all(dir / "out");
        fs::create_directories(dir / "out");
        const std::string path = Write("t.xml", "<Template><ExcelParams>" + excelParams + "</ExcelParams></Template>");
        EXPECT_TRUE(glean::ConvertPdfDocument((dir / "out" / "t.xls").string(), path, pdf.string(),
                                              glean::kOutputSpreadsheet, false, &report))
            << report.failure;
        // Reads as empty when no sheet was written, which the learning run at the end relies on.
        return Read(dir / "out" / "t.xls");
    };
    // One type for each position: the dash leaves out the second column, from 170 to 215, and the
    // D columns are kept.
    const std::string columns = "<KVLines>5</KVLines><aVLines>0 170 215 280 335</aVLines>"
                                "<aVLineTypes>D - D D D</aVLineTypes><YHLine1>0</YHLine1>";
    struct Case {
        const char* name;
        std::string lower;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // YHLine2 is the lower limit: 800 takes in both tables, while 180 falls in the space between
    // 170 and 210 and so cuts off the lower one.
    const Case cases[] = {
        {"both tables without their second column", "800", {"Cargo", "Valley", "Timber"}, {"Quay", "C16", "A10"}},
        {"a lower line between the tables", "180", {"Cargo", "Valley"}, {"Quay", "Timber", "Meadow"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glean::ConversionReport report;
        const std::string sheet = convert(columns + "<YHLine2>" + c.lower + "</YHLine2>", report);
        for (const std::string& text : c.present) EXPECT_NE(sheet.find(text), std::string::npos) << text;
        for (const std::string& text : c.absent) EXPECT_EQ(sheet.find(text), std::string::npos) << text;
    }

    // Without columns the run learns them and writes nothing; every boundary falls between two
    // neighbouring columns of the tables.
    glean::ConversionReport report;
    convert("<YHLine1>0</YHLine1><YHLine2>800</YHLine2>", report);
    EXPECT_TRUE(fs::is_empty(dir / "out"));
    // Has to stop the test on a mismatch, because the checks below index the positions and types.
    ASSERT_EQ(report.columnCount, 5);
    // Entry i holds the right edge of column i - 1 and the left edge of column i. The hand-set
    // positions above fit too: 170 lies between 142.79 and 175.54, and 215 between 198.88 and
    // 222.71.
    const std::pair<double, double> gaps[] = {{0, 70.87}, {142.79, 175.54}, {198.88, 222.71}, {258.81, 286.53}, {317.65, 340.94}};
    EXPECT_EQ(report.columnPositions[0], 0);
    // Starts at 1 because the first boundary is not searched for between columns; it must be
    // exactly 0, as checked above.
    for (std::size_t i = 1; i < 5; ++i) {
        EXPECT_GT(report.columnPositions[i], gaps[i].first) << i;
        EXPECT_LT(report.columnPositions[i], gaps[i].second) << i;
        EXPECT_EQ(report.columnTypes[i], "D");
    }
}
