/*
 * Cuts each row into runs of non-space characters and has the factory make one phrase per run,
 * placed by its row and starting column.
 */
#include "engine/layout/tests/kit/GridPage.h"

#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/page/model/CEDOCPhrase.h"

namespace layout_test {

GridPage::GridPage(ModelFactory& factory, const std::vector<std::string>& rows, float cellWidth, float cellHeight)
    : cellWidth(cellWidth), cellHeight(cellHeight)
{
    // A phrase is length x size x average width wide, so with 6 x 12 cells the font gets 0.5 and
    // each character takes 0.5 x 12 = 6 points.
    CEDOCFont* font = factory.Font(cellWidth / cellHeight);
    for (size_t row = 0; row < rows.size(); ++row) {
        const std::string& text = rows[row];
        // With the default sizes, row 0 has its bottom at 792 - 12 = 780 and row 1 at 768.
        const float bottom = pageTop - static_cast<float>(row + 1) * cellHeight;
        for (size_t column = 0; column < text.size();) {
            if (text[column] == ' ') {
                ++column;
                continue;
            }
            const size_t start = column;
            while (column < text.size() && text[column] != ' ')
                ++column;
            std::u16string word(text.begin() + static_cast<std::ptrdiff_t>(start),
                                text.begin() + static_cast<std::ptrdiff_t>(column));
            phrases.AddTail(factory.Phrase(word, static_cast<float>(start) * cellWidth, bottom, cellHeight, font));
        }
    }
}

} // namespace layout_test
