#pragma once
// GridPage: a page drawn as ASCII art. Each character cell is `cellWidth` x `cellHeight`
// points, row 0 at the top of the page; every run of non-space characters becomes one
// phrase of size `cellHeight` in a font whose average width fills one cell per character.
// The phrases are made by (and belong to) the given factory.
#include "engine/page/model/CEDOCObList.h"

#include <string>
#include <vector>

namespace layout_test {

class ModelFactory;

struct GridPage {
    float cellWidth = 6;
    float cellHeight = 12;
    float pageTop = 792;
    // Phrases in row order, left to right.
    CEDOCObList phrases{10};

    GridPage(ModelFactory& factory, const std::vector<std::string>& rows, float cellWidth = 6,
             float cellHeight = 12);
};

} // namespace layout_test
