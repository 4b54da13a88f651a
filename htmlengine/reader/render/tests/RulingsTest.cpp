// Ruling lines from the runs of painted paths: merging, the long and short tables, box cutting.
#include "htmlengine/reader/render/Rulings.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace glean;

namespace {

// With this matrix and the scale of 1.0, path coordinates reach the tables unchanged, so a case
// can expect the very numbers it paints.
const float kIdentity[6] = {1, 0, 0, 1, 0, 0};

// Holds one page across calls, so rulings pile up and a later shape can merge with or cut what an
// earlier one left.
struct Painter {
    CRenderPage page;
    void Line(float x1, float y1, float x2, float y2, bool fill = false)
    {
        const gp::PointF points[] = {{x1, y1}, {x2, y2}};
        const uint8_t types[] = {gp::PointType::kStart, gp::PointType::kLine};
        Paint(points, types, fill);
    }
    void Rect(float x, float y, float w, float h, bool fill = true)
    {
        const gp::PointF points[] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
        // Four corners suffice: the close flag on the last one supplies the edge back to the
        // start.
        const uint8_t types[] = {gp::PointType::kStart, gp::PointType::kLine, gp::PointType::kLine,
                                 gp::PointType::kLine | gp::PointType::kCloseFlag};
        Paint(points, types, fill);
    }
    void Paint(std::span<const gp::PointF> points, std::span<const uint8_t> types, bool fill)
    {
        // Both collectors get the same path, so each case also shows what the other direction
        // makes of it.
        CollectHorizontalRulings(page, points, types, kIdentity, 1.0, fill);
        CollectVerticalRulings(page, points, types, kIdentity, 1.0, fill);
    }
};

std::vector<std::vector<double>> Entries(const RulingTable& table)
{
    std::vector<std::vector<double>> out;
    // Only the first count entries are compared, and in table order, so expected rows must follow
    // the order in which the collectors leave them.
    for (int32_t i = 0; i < table.count; ++i) {
        const Ruling& r = table.entries[static_cast<size_t>(i)];
        out.push_back({r.start, r.end, r.position});
    }
    return out;
}

using Rows = std::vector<std::vector<double>>;

} // namespace

TEST(Rulings, Collectors)
{
    struct Case {
        const char* name;
        std::function<void(Painter&)> paint;
        // Each row is start, end, position: x, x, y for horizontal rulings and y, y, x for
        // vertical ones.
        Rows longHorizontal, shortHorizontal, longVertical, shortVertical;
    };
    const Case cases[] = {
        {"a long stroke", [](Painter& p) { p.Line(100, 500, 400, 500); }, {{100, 400, 500}}, {}, {}, {}},
        {"a short stroke continued",
         [](Painter& p) {
             // The second stroke starts 1 past the first and lies 1 off it, yet joins it; the
             // merged row keeps the first position, 500. In the next case a gap of 2 keeps them
             // apart.
             p.Line(100, 500, 180, 500);
             p.Line(181, 501, 250, 501);
         },
         {}, {{100, 250, 500}}, {}, {}},
        {"a short stroke not reached",
         [](Painter& p) {
             p.Line(100, 500, 180, 500);
             p.Line(182, 501, 250, 501);
         },
         {}, {{100, 180, 500}, {182, 250, 501}}, {}, {}},
        {"a run of 5 is dropped", [](Painter& p) { p.Line(100, 500, 105, 500); }, {}, {}, {}, {}},
        {"short runs merging past 200 go long",
         [](Painter& p) {
             // Each run is 150 long and so short; joined they reach 300, and the row then stands
             // in both tables.
             p.Line(100, 500, 250, 500);
             p.Line(250, 500, 400, 500);
         },
         {{100, 400, 500}}, {{100, 400, 500}}, {}, {}},
        {"a vertical stroke", [](Painter& p) { p.Line(50, 100, 50, 400); }, {}, {}, {{100, 400, 50}}, {}},
        {"a filled box splits a ruling",
         [](Painter& p) {
             // The ruling must come first for the box to cut it. The box spans x 150 to 450 and y
             // 150 to 250, so 50 to 600 at y 200 leaves 50 to 150 and 450 to 600. Its sides, 100
             // tall, become short vertical rows, the right one first.
             p.Line(50, 200, 600, 200);
             p.Rect(150, 150, 300, 100);
         },
         {{50, 150, 200}, {450, 600, 200}}, {}, {}, {{150, 250, 450}, {150, 250, 150}}},
        {"a filled box removes a ruling inside it",
         [](Painter& p) {
             p.Line(160, 200, 440, 200);
             p.Rect(150, 150, 300, 100);
         },
         {}, {}, {}, {{150, 250, 450}, {150, 250, 150}}},
        {"a thin filled rectangle is one ruling", [](Painter& p) { p.Rect(100, 300, 300, 2); },
         {{100, 400, 300}}, {}, {}, {}},
        {"a thin filled column is one ruling", [](Painter& p) { p.Rect(70, 100, 2, 300); },
         {}, {}, {{100, 400, 72}}, {}},
        {"a text-built page collects nothing",
         [](Painter& p) {
             // Must be set before painting, since the collectors run inside Line.
             p.page.textBuilt = 1;
             p.Line(100, 500, 400, 500);
         },
         {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Painter painter;
        c.paint(painter);
        EXPECT_EQ(Entries(painter.page.horizontalRulings), c.longHorizontal);
        EXPECT_EQ(Entries(painter.page.shortHorizontalRulings), c.shortHorizontal);
        EXPECT_EQ(Entries(painter.page.verticalRulings), c.longVertical);
        EXPECT_EQ(Entries(painter.page.shortVerticalRulings), c.shortVertical);
    }
}

TEST(Rulings, TablesStopAtTheirCapacity)
{
    Painter painter;
    // One path of many long figures: the long table's entry test alone would let it overrun.
    std::vector<gp::PointF> points;
    std::vector<uint8_t> types;
    for (int i = 0; i < 1200; ++i) {
        // Steps of 10 keep neighbouring figures from merging, so each one asks for its own entry.
        const float y = 10.0f * static_cast<float>(i);
        points.insert(points.end(), {{0, y}, {300, y}});
        types.insert(types.end(), {gp::PointType::kStart, gp::PointType::kLine});
    }
    for (int pass = 0; pass < 2; ++pass)
        CollectHorizontalRulings(painter.page, points, types, kIdentity, 1.0, false);
    EXPECT_EQ(painter.page.horizontalRulings.count, RulingTable::kCapacity);
    // A fresh page, so the short table is counted from empty.
    painter = Painter();
    for (int i = 0; i < 1100; ++i)
        painter.Line(0, 10.0f * static_cast<float>(i), 100, 10.0f * static_cast<float>(i));
    // Of 1100 separate strokes, each 100 long, the short table keeps 999.
    EXPECT_EQ(painter.page.shortHorizontalRulings.count, 999);
}
