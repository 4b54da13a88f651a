// Where a table found on a page begins and ends: the blocks set off above it stay text, its last
// row stays a row of its own, and fills elsewhere on the page draw none of its columns. Where
// the cells of a header of two lines open.
#include "engine/api/PageDrivers.h"
#include "engine/api/tests/HelveticaPages.h"
#include "testsupport/TextFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// Two blocks side by side, four lines at a pitch of 12, then 20 points lower an item table
// whose bold header is ruled above and below, its rows at a pitch of 15.
std::string Invoice()
{
    const char* const blocks[][2] = {{"Bill to:", "Invoice no.: 14966"},
                                     {"Fairbairn Angle Works", "Date: 22 September 2024"},
                                     {"54 Kings Parade", "Due date: 22 October 2024"},
                                     {"Northam M22 4AP", "Order ref.: PO-6960"}};
    std::string content = "0.8 w\n";
    double y = 700;
    for (const auto& block : blocks) {
        content += Text(72, y, block[0]) + Text(380, y, block[1]);
        y -= 12;
    }
    const double top = y - 17;
    content += Rule(72, top, 540, top);
    const char* const rows[][4] = {{"Item", "Description", "Qty", "Amount"},
                                   {"CLA-606", "Vertex pigment", "13", "5,084.95"},
                                   {"SPR-927", "Needle Airflow", "7", "2,598.75"},
                                   {"CIT-764", "Fossil Ratio", "11", "2,810.72"},
                                   {"RAT-789", "Wagon glacier", "21", "11,080.02"}};
    y = top - 11;
    for (const auto& row : rows) {
        const char* font = &row == &rows[0] ? "F2" : "F1";
        content += Text(72, y, row[0], 10, font) + Text(150, y, row[1], 10, font) + Text(380, y, row[2], 10, font) +
                   Text(480, y, row[3], 10, font);
        if (&row == &rows[0])
            content += Rule(72, y - 4, 540, y - 4);
        y -= 15;
    }
    return content;
}

// A title and a subtitle over a timetable's ruled grid: the group names, the column header
// "Stop" and the trip numbers stand on three lines of the two header rows, and the title's
// words straddle the grid's columns.
std::string Timetable()
{
    std::string content = Text(43, 734, "Route 87 Ashbury - Yarmouth", 16, "F2") +
                          Text(43, 716, "Saturdays, from 13 August 2025", 8) + "0.4 w\n";
    const double top = 700;
    std::vector<double> columns = {43, 110};
    for (int trip = 1; trip <= 8; ++trip)
        columns.push_back(110 + 30 * trip);
    std::vector<double> rules = {top, top - 13, top - 26};
    for (int row = 1; row <= 6; ++row)
        rules.push_back(top - 26 - 15.6 * row);
    for (double y : rules)
        content += Rule(y == top - 13 ? columns[1] : columns[0], y, columns.back(), y);
    for (double x : columns)
        content += Rule(x, top, x, rules.back());
    content += Text(49, top - 16, "Stop", 8, "F2") + Text(157, top - 9.5, "Early", 8, "F2") +
               Text(277, top - 9.5, "Midday", 8, "F2");
    for (int trip = 0; trip < 8; ++trip)
        content += Text(columns[1 + trip] + 6, top - 22.5, std::to_string(601 + 2 * trip), 8, "F2");
    const char* const stops[] = {"Belmont Square", "Stanmore", "Yarmouth", "Glenmoor", "Dunholm", "Carrow"};
    for (int stop = 0; stop < 6; ++stop) {
        const double y = top - 26 - 15.6 * stop - 11;
        content += Text(49, y, stops[stop], 8);
        for (int trip = 0; trip < 8; ++trip) {
            char time[8];
            std::snprintf(time, sizeof time, "%02d:%02d", 5 + trip, 10 * stop);
            content += Text(columns[1 + trip] + 5, y, time, 8);
        }
    }
    return content;
}

// A bar chart of filled boxes over a paragraph, then a table ruled above and under its header
// and under its last row, its amounts set flush right; the bars' edges fall inside the table's
// columns.
std::string BarsOverATable()
{
    std::string content = "0.7 0.45 0.35 rg\n";
    for (int bar = 0; bar < 9; ++bar)
        content += Num(87 + 23 * bar) + " 420 16 " + Num(30 + 7 * (bar % 4)) + " re f\n";
    content += "0 g\n" + Text(72, 380, "Figure 1: the yield of each plot over the season.") +
               Text(72, 200, "Table 1: yield per plot.") + "0.8 w\n" + Rule(144, 186, 476, 186);
    const char* const rows[][5] = {{"Condition", "Yield", "n", "SD", "Mean"},
                                   {"Warden slate", "576.720", "511.17", "54.144", "325.6"},
                                   {"Orbit booklet", "122.495", "305.922", "59.3", "201.63"},
                                   {"Marble", "554.443", "381.31", "590.3", "754.10"},
                                   {"Oxide Garden", "693.65", "516.91", "762.8", "317.939"}};
    double y = 176;
    for (const auto& row : rows) {
        content += Text(150, y, row[0]);
        for (int column = 1; column < 5; ++column)
            content += RightText(270 + 50 * column, y, row[column]);
        if (&row == &rows[0])
            content += Rule(144, y - 5, 476, y - 5);
        y -= 15;
    }
    return content + Rule(144, y + 9, 476, y + 9);
}

// A header of two lines ruled above and under: the upper line heads groups of `group` columns
// of amounts set flush right, each heading centred over a rule under its group; the labels of
// the first and the last column stand on the lower line, with no rule over them.
std::string GroupedHeader(int group)
{
    const int groups = 2, columns = 1 + groups * group + 1;
    std::vector<double> edges = {60, 160};
    for (int c = 1; c < columns; ++c)
        edges.push_back(edges.back() + 60);
    const double left = edges.front(), right = edges.back();
    std::string content = "0.8 w\n" + Rule(left, 700, right, 700);
    for (int g = 0; g < groups; ++g) {
        const double from = edges[1 + g * group], to = edges[1 + (g + 1) * group];
        const std::string year = std::to_string(2020 + g);
        content += Text((from + to) / 2 - 11, 690, year, 10, "F2") + "0.4 w\n" + Rule(from + 3, 686, to - 3, 686);
    }
    const char* const subs[] = {"Low", "Mid", "High"};
    content += Text(64, 676, "Sector", 10, "F2") + Text(edges[columns - 1] + 4, 676, "Change", 10, "F2");
    for (int c = 1; c < columns - 1; ++c)
        content += Text(edges[c + 1] - 4 - 5.6 * static_cast<double>(std::string(subs[(c - 1) % group]).size()), 676,
                        subs[(c - 1) % group], 10, "F2");
    content += "0.8 w\n" + Rule(left, 671, right, 671);
    const char* const sectors[] = {"Carrow", "Oakridge", "Marlow", "Fenwick", "Westfield"};
    double y = 658;
    for (int r = 0; r < 5; ++r, y -= 15) {
        content += Text(64, y, sectors[r]);
        for (int c = 1; c < columns - 1; ++c)
            content += RightText(edges[c + 1] - 4, y, std::to_string(1000 + 379 * r + 97 * c));
        content += Text(edges[columns - 1] + 4, y, "+" + std::to_string(r + 2) + ".5%");
    }
    return content + Rule(left, y + 10, right, y + 10);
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

// A long table's caption over the part of it on the next page, set at the margin where the
// rules begin, the header's text and the cells' set in from it; the caption stands 10 points
// over the header, the rows' text 7 points apart between hairlines.
std::string CaptionOverATable()
{
    std::string content = Text(58, 731, "Table 4: Lemon Pigment Quarry (continued)", 8.5, "F2");
    const char* const rows[][5] = {{"No.", "Name", "Department", "Grade", "Salary"},
                                   {"44", "Bruno Varga", "Account", "D4", "86,594"},
                                   {"45", "Nadia Petrov", "Crane", "D2", "72,059"},
                                   {"46", "Farid Okafor", "Cluster", "A3", "31,311"},
                                   {"47", "Priya Ulrich", "Falcon", "A5", "34,960"}};
    double y = 715;
    for (const auto& row : rows) {
        const char* font = &row == &rows[0] ? "F2" : "F1";
        content += Text(64, y, row[0], 8.5, font) + Text(134, y, row[1], 8.5, font) +
                   Text(282, y, row[2], 8.5, font) + Text(402, y, row[3], 8.5, font) +
                   Text(500, y, row[4], 8.5, font);
        content += (&row == &rows[0] ? "0.9 w\n" : "0.2 w\n") + Rule(58, y - 4, 553, y - 4);
        y -= 13.2;
    }
    return content;
}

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

// A block set off above a table by a gap wider than the rows' pitch (and the header's rule) is
// text, not the table's first rows.
TEST_F(CsvTableBoundsTest, BlocksSetOffAboveATableStayText)
{
    EXPECT_EQ(Csv(Invoice()), "***** Table 1 (Page 1) *****\r\n\r\n"
                              "Item,Description,Qty,Amount\r\n"
                              "CLA-606,Vertex pigment,13,\"5,084.95\"\r\n"
                              "SPR-927,Needle Airflow,7,\"2,598.75\"\r\n"
                              "CIT-764,Fossil Ratio,11,\"2,810.72\"\r\n"
                              "RAT-789,Wagon glacier,21,\"11,080.02\"\r\n\r\n\r\n\r\n\r\n\r\n");

    const std::string timetable = Csv(Timetable());
    EXPECT_EQ(timetable.find("Route"), std::string::npos) << timetable;
    EXPECT_EQ(timetable.find("Saturdays"), std::string::npos) << timetable;
    EXPECT_NE(timetable.find("\r\nBelmont Square,05:00,06:00,07:00,08:00,09:00,10:00,11:00,12:00\r\n"),
              std::string::npos)
        << timetable;

    const std::string statement = Csv(Statement(true));
    EXPECT_EQ(statement.find("Account"), std::string::npos) << statement;
    EXPECT_NE(statement.find(std::string("\r\nDate,Description,Amount,Balance\r\n") + kStatementRows), std::string::npos)
        << statement;
}

// A caption set at the margin over a table whose cells are set in from it, further from the
// header than the rows are from each other, is text, not the table's first row.
TEST_F(CsvTableBoundsTest, CaptionOverATableStaysText)
{
    EXPECT_EQ(Csv(CaptionOverATable()), "***** Table 1 (Page 1) *****\r\n\r\n"
                                        "No.,Name,Department,Grade,Salary\r\n"
                                        "44,Bruno Varga,Account,D4,\"86,594\"\r\n"
                                        "45,Nadia Petrov,Crane,D2,\"72,059\"\r\n"
                                        "46,Farid Okafor,Cluster,A3,\"31,311\"\r\n"
                                        "47,Priya Ulrich,Falcon,A5,\"34,960\"\r\n\r\n\r\n\r\n\r\n\r\n");
}

// Filled boxes away from a table (a chart's bars) draw none of its columns.
TEST_F(CsvTableBoundsTest, FillsAwayFromATableDrawNoneOfItsColumns)
{
    EXPECT_EQ(Csv(BarsOverATable()), "***** Table 1 (Page 1) *****\r\n\r\n"
                                     "Condition,Yield,n,SD,Mean\r\n"
                                     "Warden slate,576.720,511.17,54.144,325.6\r\n"
                                     "Orbit booklet,122.495,305.922,59.3,201.63\r\n"
                                     "Marble,554.443,381.31,590.3,754.10\r\n"
                                     "Oxide Garden,693.65,516.91,762.8,317.939\r\n\r\n\r\n\r\n\r\n\r\n");
}

// A header of two lines: the upper line's headings, each centred over its group, open their
// spans in the group's first column; the labels beside the groups, on the lower line with no
// rule over them, head both lines and open their spans in the upper one.
TEST_F(CsvTableBoundsTest, TwoLineHeadersOpenTheirSpansInTheirFirstCells)
{
    const struct {
        int group;
        const char* header;
    } cases[] = {
        {2, "\r\nSector,2020,,2021,,Change\r\n,Low,Mid,Low,Mid,\r\nCarrow,1097,1194,1291,1388,+2.5%\r\n"},
        {3, "\r\nSector,2020,,,2021,,,Change\r\n,Low,Mid,High,Low,Mid,High,\r\n"
            "Carrow,1097,1194,1291,1388,1485,1582,+2.5%\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        const std::string csv = Csv(GroupedHeader(c.group));
        EXPECT_NE(csv.find(c.header), std::string::npos) << csv;
    }
}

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
