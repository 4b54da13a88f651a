#include "engine/api/PageDrivers.h"
#include "engine/api/tests/HelveticaPages.h"
#include "testsupport/TextFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace tideconv;

namespace statement_csv {

namespace fs = std::filesystem;

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The face below sets Helvetica's glyphs this much wider.
constexpr double kScale = 1.144;

// Helvetica's advances, in 1/1000 em.
double HelveticaWidth(const std::string& text)
{
    static const int upper[26] = {667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833,
                                  722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611};
    static const int lower[26] = {556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833,
                                  556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500};
    double width = 0;
    for (char c : text) {
        if (c >= 'A' && c <= 'Z')
            width += upper[c - 'A'];
        else if (c >= 'a' && c <= 'z')
            width += lower[c - 'a'];
        else if (c == '(' || c == ')')
            width += 333;
        else if (c == '.' || c == ',' || c == ' ')
            width += 278;
        else
            width += 556;
    }
    return width / 1000;
}

// A face of a common text font's advances, embedded as a subset: the codes it leaves out carry the
// advance of its missing glyph, which the average width takes in.
std::string SubsetFont()
{
    return "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica " + WidthEntries(0, 255, [](int code) {
               const char c = static_cast<char>(code);
               const bool used = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                 c == '(' || c == ')' || c == '.' || c == ',' || c == ' ';
               return used ? static_cast<int>(1000 * kScale * HelveticaWidth(std::string(1, c)) + 0.5) : 778;
           }) + " >>";
}

std::string Show(double x, double y, const std::string& text)
{
    char at[64];
    std::snprintf(at, sizeof at, "1 0 0 1 %.2f %.2f Tm ", x, y);
    return at + ("(" + text + ") Tj ");
}

// The tables of a one-page document of the given contents, as the CSV export writes them.
std::string CsvOf(const std::string& contents)
{
    const fs::path folder = fs::temp_directory_path() / ("tideconv-statements-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path pdf = folder / "page.pdf", csv = folder / "page.csv";
    std::ofstream(pdf, std::ios::binary) << HelveticaAndSecondFontPdf(contents, SubsetFont());
    CPIPRODUCTINFO info{};
    info.cbSize = CPI_PRODUCTINFO_SIZE;
    const int result = ConvertTablesToCSV(Wide(pdf.string()).c_str(), Wide(csv.string()).c_str(), nullptr, nullptr,
                                          -1, -1, nullptr, info);
    std::string text = result == CPI_OK ? tide_test::ReadWholeFile(csv) : "result " + std::to_string(result);
    fs::remove_all(folder);
    std::string lines;
    for (char c : text)
        if (c != '\r')
            lines += c;
    // (the export closes the page with empty lines)
    while (lines.size() > 1 && lines[lines.size() - 1] == '\n' && lines[lines.size() - 2] == '\n')
        lines.pop_back();
    return lines;
}

} // namespace statement_csv

using statement_csv::CsvOf;
using statement_csv::HelveticaWidth;
using statement_csv::Show;
using statement_csv::kScale;

// A bank statement's dates set flush left, "1 Feb" over "10 Feb": the words after the one-digit
// days start at one x, those after the two-digit days at another, and both gaps are word spaces.
TEST(StatementCsv, DatesOfOneAndTwoDigitDaysStayOneCell)
{
    struct Row {
        const char* date;
        const char* description;
        const char* amount;
        const char* balance;
    };
    struct Case {
        const char* name;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        {"more two-digit days",
         {{"1 Feb", "Opening balance", "", "(265.71)"},
          {"4 Feb", "CASH SANDSTONE", "501.01", "235.30"},
          {"7 Feb", "CASH PIGMENT", "(129.76)", "105.54"},
          {"10 Feb", "TRANSFER MINERAL", "(139.42)", "(33.88)"},
          {"12 Feb", "DIRECT DEBIT", "(824.21)", "(858.09)"},
          {"14 Feb", "CARD PAYMENT", "450.39", "(407.70)"},
          {"16 Feb", "FASTER PAYMENT", "(360.27)", "(767.97)"},
          {"20 Sept", "TRANSFER ANGLE", "(34.63)", "(802.60)"},
          {"28 Sept", "CARD PAYMENT AMBER", "(68.40)", "(871.00)"}}},
        {"more one-digit days",
         {{"1 Sept", "Opening balance", "", "(265.71)"},
          {"2 Sept", "CASH SANDSTONE", "501.01", "235.30"},
          {"3 Sept", "CASH PIGMENT", "(129.76)", "105.54"},
          {"5 Sept", "TRANSFER MINERAL", "(139.42)", "(33.88)"},
          {"8 Sept", "DIRECT DEBIT", "(824.21)", "(858.09)"},
          {"9 Sept", "CARD PAYMENT", "450.39", "(407.70)"},
          {"2 Oct", "FASTER PAYMENT", "(360.27)", "(767.97)"},
          {"6 Oct", "TRANSFER ANGLE", "(34.63)", "(802.60)"},
          {"18 Oct", "CARD PAYMENT AMBER", "(68.40)", "(871.00)"}}},
    };
    const double size = 9, pitch = 14.8, date = 78.0, description = 129.5, amount = 454.4, balance = 534.0;
    const auto flushRight = [&](double right, double y, const std::string& text) {
        return Show(right - kScale * size * HelveticaWidth(text), y, text);
    };
    const auto field = [](const std::string& text) {
        return text.find(',') == std::string::npos ? text : "\"" + text + "\"";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double y = 700;
        std::string contents = "0.8 w 72 " + std::to_string(y - 4) + " m 540 " + std::to_string(y - 4) + " l S BT /F2 9 Tf ";
        contents += Show(date, y, "Date") + Show(description, y, "Description") + flushRight(amount, y, "Amount") +
                    flushRight(balance, y, "Balance");
        std::string expected = "***** Table 1 (Page 1) *****\n\nDate,Description,Amount,Balance\n";
        for (const Row& row : c.rows) {
            y -= pitch;
            contents += Show(date, y, row.date) + Show(description, y, row.description) +
                        (*row.amount ? flushRight(amount, y, row.amount) : "") + flushRight(balance, y, row.balance);
            expected += std::string(row.date) + "," + row.description + "," + field(row.amount) + "," +
                        field(row.balance) + "\n";
        }
        EXPECT_EQ(CsvOf(contents + "ET"), expected);
    }
}

// A statement whose dollar signs are set at one x in each amount column, a little left of the
// column's ordinary amounts: the totals, wider, start left of their signs, which are drawn over
// their first figures, before the amount or after it. Over the header, a heading wider than its
// column is drawn back over the end of the one before.
TEST(StatementCsv, SignsAndHeadingsDrawnOverTheirNeighboursReadApart)
{
    const double size = 9, heading = 12, rights[] = {330, 385, 440};
    const auto width = [](const std::string& text, double at) { return kScale * at * HelveticaWidth(text); };
    const auto flushRight = [&](double right, double y, const std::string& text, double at) {
        return Show(right - width(text, at), y, text);
    };
    const std::vector<std::vector<std::string>> rows = {
        {"Village bridge", "47,390", "(421)", "47,811"},
        {"Merchant cargo", "9,137", "3,044", "6,093"},
        {"Channel inland", "(5,096)", "12,870", "(17,966)"},
        {"Ledger folio", "80,006", "31,142", "48,864"},
        {"Total", "131,437", "46,635", "(184,802)"},
    };
    for (const bool signFirst : {true, false}) {
        SCOPED_TRACE(signFirst ? "sign drawn first" : "sign drawn after its amount");
        std::string contents = "BT /F2 12 Tf " + flushRight(rights[0], 700, "2014", heading) +
                               flushRight(rights[1], 700, "2013", heading) +
                               flushRight(rights[2], 700, "Movement", heading) + "/F2 9 Tf ";
        std::string expected = "***** Table 1 (Page 1) *****\n\n,2014,2013,Movement\n";
        double y = 700;
        for (size_t r = 0; r < rows.size(); ++r) {
            y -= 15;
            contents += Show(100, y, rows[r][0]);
            expected += rows[r][0];
            for (size_t j = 0; j < 3; ++j) {
                const bool sign = r == 0 || r + 1 == rows.size();
                const std::string amount = flushRight(rights[j], y, rows[r][j + 1], size);
                const std::string mark = Show(rights[j] - width("00,000", size) - 2, y, "$");
                contents += !sign ? amount : signFirst ? mark + amount : amount + mark;
                const std::string cell = std::string(sign ? "$" : "") + rows[r][j + 1];
                expected += cell.find(',') == std::string::npos ? "," + cell : ",\"" + cell + "\"";
            }
            expected += "\n";
        }
        EXPECT_EQ(CsvOf(contents + "ET"), expected);
    }
}
