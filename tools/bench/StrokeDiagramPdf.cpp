// stroke-diagram-pdf OUT.pdf [STROKES]: writes one slide page (720 x 540 points): a ruled table
// of ten rows and four columns of words on the left, boxes with labels on the right, and a
// diagram of STROKES short horizontal and vertical strokes (3,000 by default), each its own
// path, most of them around the boxes and some across the table, from a fixed seed, so that
// every run writes the same file. The rulings of the table meet thousands of strokes it might
// take for its own.
#include "tools/bench/OnePagePdf.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

int main(int argc, char** argv)
{
    const int strokes = bench::CountArgument(argc, argv, "stroke-diagram-pdf", "STROKES", 3000);
    if (strokes == 0) return 2;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    std::string content = "BT /F1 20 Tf 40 500 Td (Parsing with feature structures) Tj ET\n";
    char buffer[160];
    const double left = 40, bottom = 120, columnWidth = 70, rowHeight = 28;
    const int columns = 4, rows = 10;
    for (int r = 0; r <= rows; ++r) {
        std::snprintf(buffer, sizeof buffer, "0.5 w %g %g m %g %g l S\n", left, bottom + r * rowHeight,
                      left + columns * columnWidth, bottom + r * rowHeight);
        content += buffer;
    }
    for (int c = 0; c <= columns; ++c) {
        std::snprintf(buffer, sizeof buffer, "0.5 w %g %g m %g %g l S\n", left + c * columnWidth, bottom,
                      left + c * columnWidth, bottom + rows * rowHeight);
        content += buffer;
    }
    const char* words[] = {"NP", "VP", "Det", "Noun", "Verb", "PP", "agr", "sg", "pl", "head", "subj", "obj"};
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            std::snprintf(buffer, sizeof buffer, "BT /F1 10 Tf %g %g Td (%s%d) Tj ET\n", left + c * columnWidth + 6,
                          bottom + r * rowHeight + 9, words[(r * columns + c) % 12], r);
            content += buffer;
        }
    for (int i = 0; i < strokes; ++i) {
        const double x = unit(random) < 0.9 ? 330 + 370 * unit(random) : 40 + 280 * unit(random);
        const double y = 60 + 420 * unit(random), length = 2 + 10 * unit(random);
        const bool across = unit(random) < 0.5;
        const double widths[] = {0.3, 0.5, 1};
        std::snprintf(buffer, sizeof buffer, "%g w %.2f %.2f m %.2f %.2f l S\n", widths[i % 3], x, y,
                      across ? x + length : x, across ? y : y + length);
        content += buffer;
    }
    for (int i = 0; i < 6; ++i) {
        const double x = 380 + (i % 2) * 160, y = 140 + (i / 2) * 100;
        std::snprintf(buffer, sizeof buffer, "1 w %g %g 120 40 re S BT /F1 11 Tf %g %g Td (Node %d attr) Tj ET\n", x,
                      y, x + 10, y + 15, i);
        content += buffer;
    }

    return bench::WriteOnePage(argv[1], 720, 540, content, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
}
