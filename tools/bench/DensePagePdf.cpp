// dense-page-pdf OUT.pdf [PHRASES]: writes one US Letter page packed with short words in a
// standard font, every word placed by its own show operator, so that extraction makes about
// PHRASES phrases (5000 by default) on the page. The words come from a fixed seed, so every
// run writes the same file.
#include "testsupport/PdfBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: dense-page-pdf OUT.pdf [PHRASES]\n");
        return 2;
    }
    const int phrases = argc == 3 ? std::atoi(argv[2]) : 5000;
    if (phrases <= 0) {
        std::fprintf(stderr, "PHRASES must be a positive number\n");
        return 2;
    }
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

    testsupport::PdfBuilder pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>")
        .Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
        .Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                   "/Resources << /Font << /F1 5 0 R >> >> >>")
        .Stream(4, "", content, {.compress = true})
        .Object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    std::ofstream out(argv[1], std::ios::binary);
    const std::string bytes = pdf.Build();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
