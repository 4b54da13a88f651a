// dense-page-pdf OUT.pdf [PHRASES]: writes one US Letter page packed with short words in a
// standard font, every word placed by its own show operator, so that extraction makes about
// PHRASES phrases (5000 by default) on the page. The words come from a fixed seed, so every
// run writes the same file.
#include "tools/bench/OnePagePdf.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

int main(int argc, char** argv)
{
    const int phrases = bench::CountArgument(argc, argv, "dense-page-pdf", "PHRASES", 5000);
    if (phrases == 0) return 2;
    constexpr int kPerLine = 25;
    const int lines = (phrases + kPerLine - 1) / kPerLine;
    // Rows fill the page's height whatever the count; the size follows the row pitch.
    const double pitch = 756.0 / lines;
    const double size = pitch * 0.8;
    const double column = 600.0 / kPerLine;

    std::mt19937 random(15);
    std::uniform_int_distribution<int> length(2, 5);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::string content = "BT /F1 " + std::to_string(size) + " Tf\n";
    int made = 0;
    for (int row = 0; row < lines && made < phrases; ++row) {
        for (int col = 0; col < kPerLine && made < phrases; ++col, ++made) {
            std::string word;
            for (int n = length(random); n > 0; --n)
                word.push_back(static_cast<char>(letter(random)));
            char place[96];
            std::snprintf(place, sizeof place, "1 0 0 1 %.2f %.2f Tm (", 6 + col * column, 774 - row * pitch);
            content += place + word + ") Tj\n";
        }
    }
    content += "ET\n";

    return bench::WriteOnePage(argv[1], 612, 792, content, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
}
