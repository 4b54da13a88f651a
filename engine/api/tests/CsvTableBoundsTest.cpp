// Where a table found on a page ends: its last row stays a row of its own.
#include "engine/api/PageDrivers.h"
#include "engine/api/tests/HelveticaPages.h"
#include "testsupport/TextFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using namespace tideconv;

namespace {

namespace fs = std::filesystem;

const char* const kBold = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>";

std::string Num(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// /F1 Helvetica, /F2 Helvetica-Bold.
std::string Text(double x, double y, const std::string& text, double size = 10, const char* font = "F1")
{
    return "BT /" + std::string(font) + " " + Num(size) + " Tf 1 0 0 1 " + Num(x) + " " + Num(y) + " Tm (" + text +
           ") Tj ET\n";
}

// Set so that its right edge falls near `right` (digits are 0.556 em wide in Helvetica).
std::string RightText(double right, double y, const std::string& text)
{
    return Text(right - 5.56 * static_cast<double>(text.size()), y, text);
}

std::string Rule(double x0, double y0, double x1, double y1)
{
    return Num(x0) + " " + Num(y0) + " m " + Num(x1) + " " + Num(y1) + " l S\n";
}

// A statement's rows at a pitch of 16, the closing balance row filling fewer cells than the
// row above it; with `blocks`, the holder and account blocks over it and a rule under its
// header.
std::string Statement(bool blocks)
{
    std::string content = "0.8 w\n";
    double y = 700;
    if (blocks) {
        const char* const lines[][2] = {{"LENA KOWALSKI", "Account number: 39846180"},
                                        {"23 Harbour View", "Sort code: 21-45-51"},
                                        {"Oakridge K9 5YA", "Period: 1 June to 28 July 2025"}};
        for (const auto& line : lines) {
            content += Text(62, y, line[0]) + Text(330, y, line[1]);
            y -= 13;
        }
        y -= 20;
    }
    content += Text(62, y, "Date", 10, "F2") + Text(120, y, "Description", 10, "F2") +
               Text(400, y, "Amount", 10, "F2") + Text(480, y, "Balance", 10, "F2");
    if (blocks)
        content += Rule(56, y - 4, 540, y - 4);
    const char* const rows[][4] = {{"1 Jun", "Opening balance", "", "1,251.83"},
                                   {"3 Jun", "STANDING ORDER OASIS", "(664.80)", "586.03"},
                                   {"6 Jun", "CARD PAYMENT NORTHAM", "(12.88)", "573.15"},
                                   {"7 Jun", "FASTER PAYMENT PIPELINE", "(246.16)", "326.99"},
                                   {"18 Jun", "CASH PRAIRIE THORNBURY", "(94.31)", "232.68"},
                                   {"28 Jul", "Closing balance", "", "232.68"}};
    for (const auto& row : rows) {
        y -= 16;
        content += Text(62, y, row[0]) + Text(120, y, row[1]) + RightText(440, y, row[2]) + RightText(530, y, row[3]);
    }
    return content;
}

const char* const kStatementRows = "1 Jun,Opening balance,,\"1,251.83\"\r\n"
                                   "3 Jun,STANDING ORDER OASIS,(664.80),586.03\r\n"
                                   "6 Jun,CARD PAYMENT NORTHAM,(12.88),573.15\r\n"
                                   "7 Jun,FASTER PAYMENT PIPELINE,(246.16),326.99\r\n"
                                   "18 Jun,CASH PRAIRIE THORNBURY,(94.31),232.68\r\n"
                                   "28 Jul,Closing balance,,232.68\r\n";

class CsvTableBoundsTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("tideconv-bounds-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // The CSV file of a one-page document of `content`.
    std::string Csv(const std::string& content)
    {
        const fs::path pdf = folder_ / "page.pdf", csv = folder_ / "page.csv";
        std::ofstream(pdf, std::ios::binary) << HelveticaAndSecondFontPdf(content, kBold);
        CPIPRODUCTINFO info{};
        info.cbSize = CPI_PRODUCTINFO_SIZE;
        const std::string in = pdf.string(), out = csv.string();
        const std::u16string wideIn(in.begin(), in.end()), wideOut(out.begin(), out.end());
        EXPECT_EQ(ConvertTablesToCSV(wideIn.c_str(), wideOut.c_str(), nullptr, nullptr, -1, -1, nullptr, info), CPI_OK);
        return tide_test::ReadWholeFile(csv);
    }

    fs::path folder_;
};

} // namespace

// Rows set at one pitch end in a row that fills fewer cells than the row above: nothing shows it
// to be more lines of those cells, so it is a row of its own.
TEST_F(CsvTableBoundsTest, LastRowAtTheRowsPitchStaysARow)
{
    for (bool blocks : {false, true}) {
        SCOPED_TRACE(blocks);
        const std::string csv = Csv(Statement(blocks));
        EXPECT_NE(csv.find(std::string("\r\n") + kStatementRows + "\r\n\r\n\r\n\r\n\r\n"), std::string::npos) << csv;
    }
}
