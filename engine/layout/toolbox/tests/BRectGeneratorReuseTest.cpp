/*
 * Compares one long-lived BRectGenerator with a newly built one, search by search, through the
 * text Answer makes of their results. Answer builds its own obstacles on each call, so no links on
 * them carry over from the call before. The order of the searches matters: small and empty ones
 * follow a dense one, and the whole list then runs a second time on the same shared generator.
 */
#include "engine/layout/toolbox/BRectGenerator.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

// The subpage cut keeps one generator for all its strip searches: each search must answer, and
// link, as a fresh generator would, whatever the searches before it left in its pool.
namespace generator_reuse_test {

struct Box {
    float l, t, r, b;
};

struct Search {
    const char* name;
    std::vector<Box> obstacles;
    Box region;
    int kind; // 0, 1: strips of that flag; 2: white rectangles
};

std::vector<Box> Grid(int columns, int rows, float width, float height, float gap)
{
    std::vector<Box> boxes;
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) {
            // Rows are shifted by 0, 4 or 8, so neighbouring columns may leave no straight gap: at
            // width 70 and gap 6, column 0 reaches right to 98 in row 2, past the 96 where column
            // 1 starts in row 0.
            const float l = 20 + i * (width + gap) + (j % 3) * 4.0f;
            const float t = 780 - j * (height + gap);
            boxes.push_back({l, t, l + width, t - height});
        }
    return boxes;
}

// The rects found, in order, and the neighbour lists the search left on the obstacles.
std::string Answer(BRectGenerator& generator, const Search& search)
{
    // Keeps the obstacles alive until their links are read; the list holds bare pointers.
    std::vector<std::unique_ptr<CEDOCConstruct>> owned;
    CEDOCObList obstacles(10);
    for (const Box& b : search.obstacles) {
        owned.push_back(std::make_unique<CEDOCConstruct>(CEDOCRect(b.l, b.t, b.r, b.b), 0));
        obstacles.AddTail(owned.back().get());
    }
    const CEDOCRect region(search.region.l, search.region.t, search.region.r, search.region.b);
    CEDOCObList out(10);
    if (search.kind == 2)
        generator.GenerateWhiteRects(&obstacles, &out, &region);
    else
        generator.GenerateStrips(&obstacles, &out, &region, search.kind);
    std::ostringstream text;
    // Nine digits tell any two different floats apart, so equal texts mean equal coordinates.
    text.precision(9);
    while (!out.IsEmpty()) {
        auto* r = static_cast<CEDOCConstruct*>(out.RemoveHead());
        text << "[" << r->left << " " << r->top << " " << r->right << " " << r->bottom << "]";
        delete r;
    }
    // Links are written as obstacle indexes, since the addresses differ between the two calls.
    for (size_t i = 0; i < owned.size(); ++i)
        for (int list : {0, 1, 3, 4}) {
            const CEDOCObList* neighbours = owned[i]->NeighbourList(list);
            for (ListPosition p = neighbours->GetHeadPosition(); p;) {
                const CEDOCObject* n = neighbours->GetNextValue(p);
                for (size_t k = 0; k < owned.size(); ++k)
                    if (owned[k].get() == n)
                        text << " " << i << ">" << list << ">" << k;
            }
        }
    return text.str();
}

TEST(BRectGeneratorReuse, EachSearchAnswersAsAFreshGenerator)
{
    const std::vector<Search> searches = {
        {"a dense grid of columns", Grid(6, 40, 70, 12, 6), {0, 800, 600, 0}, 0},
        {"two boxes", {{50, 700, 150, 650}, {300, 500, 400, 450}}, {0, 800, 600, 0}, 0},
        {"rows of the dense grid", Grid(6, 40, 70, 12, 6), {0, 800, 600, 0}, 1},
        {"overlapping boxes", {{100, 500, 300, 300}, {200, 400, 400, 200}, {250, 600, 270, 100}}, {0, 800, 600, 0}, 1},
        {"no obstacles", {}, {0, 800, 600, 0}, 0},
        {"white rects of a small grid", Grid(3, 5, 60, 20, 15), {0, 800, 400, 600}, 2},
        {"columns in a narrow region", Grid(4, 8, 30, 10, 4), {10, 790, 200, 500}, 0},
    };
    BRectGenerator shared;
    // In the second pass the first search follows the last one, an order the first pass does not
    // reach.
    for (int pass = 0; pass < 2; ++pass)
        for (const Search& search : searches) {
            SCOPED_TRACE(std::string(search.name) + (pass ? ", again" : ""));
            BRectGenerator fresh;
            const std::string expected = Answer(fresh, search);
            EXPECT_EQ(Answer(shared, search), expected);
        }
}

} // namespace generator_reuse_test
