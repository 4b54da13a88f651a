// box-page-pdf OUT.pdf [BOXES]: writes one US Letter page of BOXES small stroked rectangles
// (20000 by default), each painted by its own path, in a grid with a little random play from
// a fixed seed, so that every run writes the same file. Each box becomes four rules, which is
// what the rule passes of the page analysis are measured on.
#include "tools/bench/OnePagePdf.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

int main(int argc, char** argv)
{
    const int boxes = bench::CountArgument(argc, argv, "box-page-pdf", "BOXES", 20000);
    if (boxes == 0) return 2;
    // A grid about as tall in cells as the page is tall in proportion.
    const int columns = std::max(1, static_cast<int>(std::lround(std::sqrt(boxes * 576.0 / 756.0))));
    const int rows = (boxes + columns - 1) / columns;
    const double cellWidth = 576.0 / columns, cellHeight = 756.0 / rows;

    std::mt19937 random(20);
    std::uniform_real_distribution<double> play(0.1, 0.25);
    std::string content = "0.2 w\n";
    int made = 0;
    for (int row = 0; row < rows && made < boxes; ++row) {
        for (int col = 0; col < columns && made < boxes; ++col, ++made) {
            const double left = play(random) * cellWidth, right = play(random) * cellWidth;
            const double bottom = play(random) * cellHeight, top = play(random) * cellHeight;
            char box[128];
            std::snprintf(box, sizeof box, "%.2f %.2f %.2f %.2f re S\n", 18 + col * cellWidth + left,
                          18 + row * cellHeight + bottom, cellWidth - left - right, cellHeight - bottom - top);
            content += box;
        }
    }

    return bench::WriteOnePage(argv[1], 612, 792, content, "");
}
