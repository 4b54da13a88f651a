/*
 * Checks that the plain-text export keeps the labels and values of a ruled two-column form
 * together on one line. The test draws six rows as raw PDF content, has the shared page helper
 * wrap them in a document and passes the bytes to TextOf, which converts them through real files
 * in a temporary folder and returns the text. Each row is then looked for as four cells joined by
 * tabs. A failed conversion also comes back as text, holding its result code, so it shows up as a
 * missing row.
 */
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

namespace form_field_rows {

namespace fs = std::filesystem;

// Widens byte by byte without decoding UTF-8, so a path must be ASCII to come out right.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::string TextOf(const std::string& pdfBytes)
{
    const fs::path folder = fs::temp_directory_path() / ("tideconv-form-rows-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path pdf = folder / "form.pdf", out = folder / "form.txt";
    // The unnamed stream is destroyed at the semicolon, which flushes and closes the PDF before
    // the converter opens it.
    std::ofstream(pdf, std::ios::binary) << pdfBytes;
    CPIRTFOPTIONS options{};
    options.cbSize = CPI_RTFOPTIONS_SIZE;
    options.jpegQuality = 75;
    CPIPRODUCTINFO info{};
    info.cbSize = CPI_PRODUCTINFO_SIZE;
    const int result = ConvertToText(Wide(pdf.string()).c_str(), Wide(out.string()).c_str(), nullptr, nullptr, -1, -1,
                                     nullptr, options, info);
    std::string text = result == CPI_OK ? tide_test::ReadWholeFile(out) : "result " + std::to_string(result);
    fs::remove_all(folder);
    std::string lines;
    // Dropping carriage returns lets the test match rows that end in a bare line feed.
    for (char c : text)
        if (c != '\r')
            lines += c;
    return lines;
}

} // namespace form_field_rows

using form_field_rows::TextOf;

// A form of two columns of bold labels, each value at a tab stop over its field's line: the
// line drawn just under a value lies in the gap above the next label and value, and must not
// part them into two rows.
TEST(FormFieldRows, AFieldLineUnderAValueClosesItsRow)
{
    const char* const rows[][4] = {{"Telephone:", "01984 804177", "Account holder:", "Farid Rasmussen"},
                                   {"Signature date:", "14/10/1992", "Town:", "Penrith"},
                                   {"Purpose:", "Maple", "Date of birth:", "08/08/1970"},
                                   {"Full name:", "Una Jaramillo", "Reference:", "Plateau Mustard"},
                                   {"Occupation:", "Orbit Junction", "Telephone:", "01659 287752"},
                                   {"Category:", "Porcelain budget", "Category:", "Venture"}};
    const double labels[2] = {64, 321}, values[2] = {159, 416}, ends[2] = {291, 548};
    std::string contents;
    double baseline = 660;
    for (const auto& row : rows) {
        char part[256];
        for (int side = 0; side < 2; ++side) {
            std::snprintf(part, sizeof part, "BT /F2 9.5 Tf 1 0 0 1 %.1f %.1f Tm (%s) Tj ET ", labels[side], baseline,
                          row[2 * side]);
            contents += part;
            std::snprintf(part, sizeof part, "BT /F1 9.5 Tf 1 0 0 1 %.1f %.1f Tm (%s) Tj ET ", values[side], baseline,
                          row[2 * side + 1]);
            contents += part;
            // The rule lies 3 points below the baseline: the first row's is at 657, between its
            // own text at 660 and the next baseline at 642.9.
            std::snprintf(part, sizeof part, "0.5 G 0.3 w %.1f %.1f m %.1f %.1f l S ", values[side] - 2,
                          baseline - 3, ends[side], baseline - 3);
            contents += part;
        }
        baseline -= 17.1;
    }
    const std::string text =
        TextOf(HelveticaAndSecondFontPdf(contents, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>"));
    for (const auto& row : rows) {
        const std::string line = std::string(row[0]) + "\t" + row[1] + "\t" + row[2] + "\t" + row[3] + "\n";
        EXPECT_NE(text.find(line), std::string::npos) << line << "in\n" << text;
    }
}
