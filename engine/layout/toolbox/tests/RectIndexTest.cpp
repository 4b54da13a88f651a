#include "engine/layout/toolbox/RectIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

namespace {

bool Meets(const CEDOCRect& a, const CEDOCRect& b)
{
    return a.left <= b.right && a.right >= b.left && a.bottom <= b.top && a.top >= b.bottom;
}

// `count` rectangles at random in a square of side `span`, every `longEvery`th one long and
// every `flatEvery`th one flat (0: none flat); then `queries` random queries after `fixed`.
struct RandomScene {
    std::vector<CEDOCRect> rects;
    std::vector<CEDOCRect> queries;
};

RandomScene MakeScene(unsigned seed, int count, float span, float maxSize, float longWidth, int longEvery,
                      int flatEvery, std::vector<CEDOCRect> fixed, int queries)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> position(0, span), size(0, maxSize);
    RandomScene scene;
    for (int i = 0; i < count; ++i) {
        const float x = position(random), y = position(random);
        const float w = i % longEvery == 0 ? longWidth : size(random);
        const float h = flatEvery > 0 && i % flatEvery == 0 ? 0 : size(random);
        scene.rects.emplace_back(x, y + h, x + w, y);
    }
    scene.queries = std::move(fixed);
    for (int i = 0; i < queries; ++i) {
        const float x = position(random), y = position(random), w = size(random), h = size(random);
        scene.queries.emplace_back(x, y + h, x + w, y);
    }
    return scene;
}

} // namespace

// Every rectangle that meets a query is visited, once, whatever the mix of sizes.
TEST(RectIndex, VisitsEveryRectangleThatMeetsTheQueryOnce)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto [rects, queries] = MakeScene(
        7, 2000, 600, 40, 500, 50, 70, {{0, 600, 600, 0}, {100, 100, 100, 100}, {-50, -10, -20, -40}, {nan, 1, 2, 0}},
        300);
    rects.emplace_back(nan, 10, 20, 0);   // never placed: visited by every query
    rects.emplace_back(30, 10, 20, 0);    // inverted
    rects.emplace_back(100, 100, 100, 100); // a point
    RectIndex index(rects);
    for (const CEDOCRect& query : queries) {
        std::multiset<int> seen;
        index.ForEachNear(query, [&](int i) { seen.insert(i); });
        for (size_t i = 0; i < rects.size(); ++i) {
            if (!Meets(rects[i], query))
                continue;
            ASSERT_EQ(seen.count(static_cast<int>(i)), 1u) << "rectangle " << i;
        }
        for (int i : seen)
            ASSERT_EQ(seen.count(i), 1u);
    }
}

// An index with no grid (nothing, or nothing with a plain extent) still answers each query.
TEST(RectIndex, IndexWithoutGridVisitsWhatItHolds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<CEDOCRect> rects;
        size_t visits;
    };
    const Case cases[] = {
        {"no rectangles", {}, 0},
        {"only rectangles without a plain extent", {{nan, 10, 20, 0}, {30, 10, 20, 0}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RectIndex index(c.rects);
        for (const CEDOCRect& query : {CEDOCRect(0, 50, 50, 0), CEDOCRect(nan, 1, 2, 0)}) {
            std::multiset<int> seen;
            index.ForEachNear(query, [&](int i) { seen.insert(i); });
            EXPECT_EQ(seen.size(), c.visits);
            for (int i : seen)
                EXPECT_EQ(seen.count(i), 1u);
        }
    }
}

// First gives the lowest accepted index, as a scan of every rectangle would, whether the
// winner lies in a cell or among the long ones, or there is none.
TEST(RectIndex, FirstIsTheLowestAcceptedRectangleThatMeetsTheQuery)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto [rects, queries] =
        MakeScene(11, 600, 400, 60, 390, 40, 0, {{0, 400, 400, 0}, {nan, 1, 2, 0}, {-50, -10, -20, -40}}, 200);
    rects.emplace_back(nan, 10, 20, 0);
    RectIndex index(rects);
    struct Case {
        const char* name;
        bool (*accept)(int);
    };
    const Case cases[] = {
        {"every rectangle", [](int) { return true; }},
        {"every third", [](int i) { return i % 3 == 2; }},
        {"only the long and the unplaced", [](int i) { return i % 40 == 0 || i == 600; }},
        {"none", [](int) { return false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const CEDOCRect& query : queries) {
            // Callers accept only what truly meets the query; the index may offer more.
            auto accept = [&](int i) { return Meets(rects[static_cast<size_t>(i)], query) && c.accept(i); };
            int expected = -1;
            for (int i = 0; i < static_cast<int>(rects.size()) && expected < 0; ++i)
                if (accept(i))
                    expected = i;
            ASSERT_EQ(index.First(query, accept), expected);
        }
    }
}
