// Free spans beside obstacles, drops below them, and whole-pixel boxes.
#include "engine/page/model/CEDOCConstruct.h"
#include "engine/rtf/fitting/FlowGeometry.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace AdjustPhrase;

// The constructs belong to owned_, and list holds bare pointers to them, so an Obstacles has to
// outlive each call that reads its list.
class Obstacles {
public:
    explicit Obstacles(const std::vector<CEDOCRect>& rects)
    {
        for (const CEDOCRect& r : rects) {
            owned_.push_back(std::make_unique<CEDOCConstruct>(r, 0));
            list.AddTail(owned_.back().get());
        }
    }
    CEDOCObList list{10};

private:
    std::vector<std::unique_ptr<CEDOCConstruct>> owned_;
};

// An obstacle cuts the span when it reaches into the band. One over an end takes that end away: up
// to 30 covered leaves 70. One in the middle leaves two pieces and the wider counts: 60 to 70
// leaves 60 and 30, giving 60. Boxes that merely touch the band at 50 or 40 take nothing.
TEST(FlowGeometry, FreeSpanWidth)
{
    struct Case {
        const char* name;
        std::vector<CEDOCRect> obstacles;
        float expected;
    };
    // The span is [0, 100] in the band from 50 down to 40.
    const std::vector<Case> cases = {
        {"none", {}, 100},
        {"covers the start", {{-10, 60, 30, 30}}, 70},
        {"covers the end", {{80, 45, 120, 20}}, 80},
        {"inside, wider left kept", {{60, 48, 70, 42}}, 60},
        {"inside, wider right kept", {{10, 48, 20, 42}}, 80},
        {"above the band", {{0, 80, 100, 50}}, 100},
        {"below the band", {{0, 40, 100, 0}}, 100},
        {"covers all", {{-5, 100, 105, 0}}, 0},
        {"both sides", {{-5, 45, 10, 44}, {90, 45, 105, 44}}, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Obstacles obstacles(c.obstacles);
        EXPECT_FLOAT_EQ(FreeSpanWidth(0, 100, 50, 40, &obstacles.list), c.expected);
    }
    // No list at all means the same as an empty one: the whole span is free.
    EXPECT_FLOAT_EQ(FreeSpanWidth(0, 100, 50, 40, nullptr), 100);
}

// The result is the distance to move down, not a position. In "below two in turn" the band 100 to
// 90 meets the first box, which leaves 40 of the 60 needed, so the line drops to its bottom at 80.
// There the second box is in the way, and the line ends at 70, a drop of 30. List order must not
// change that.
TEST(FlowGeometry, DropBelowObstacles)
{
    struct Case {
        const char* name;
        std::vector<CEDOCRect> obstacles;
        float needed;
        float expected;
    };
    // A line 10 high at top 100 over [0, 100].
    const std::vector<Case> cases = {
        {"room enough", {{0, 105, 30, 80}}, 60, 0},
        {"below one", {{0, 105, 60, 80}}, 60, 20},
        {"below two in turn", {{0, 105, 60, 80}, {0, 78, 60, 70}}, 60, 30},
        {"the highest first", {{0, 78, 60, 70}, {0, 105, 60, 80}}, 60, 30},
        {"wider than the span", {}, 150, 0},
        {"aside does not count", {{200, 105, 260, 80}}, 150, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Obstacles obstacles(c.obstacles);
        EXPECT_FLOAT_EQ(DropBelowObstacles(0, 100, c.needed, 100, 10, &obstacles.list), c.expected);
    }
}

// A word wider than its frame never fits: the band passes every obstacle once and stops, also
// where the line's top less the drop rounds above the obstacle's bottom (153.494 - 144.394 gives
// 9.1000061 for 9.1).
TEST(FlowGeometry, DropBelowObstaclesEndsWhenNothingFits)
{
    Obstacles obstacles({{0, 160, 35.53f, 9.1f}, {0, 9.0f, 35.53f, 2.0f}});
    EXPECT_FLOAT_EQ(DropBelowObstacles(0, 35.53f, 41.55f, 153.494003f, 12.65f, &obstacles.list), 153.494003f - 2.0f);
}

TEST(FlowGeometry, PixelBoxes)
{
    // 30 points are 40 pixels; 30.5 points 40.67 pixels.
    CEDOCRect field(10, 100, 40.5f, 69.5f);
    AlignFieldBoxToPixels(field);
    EXPECT_FLOAT_EQ(field.right, 10 + 40 * 0.75f);
    EXPECT_FLOAT_EQ(field.bottom, 100 - 41 * 0.75f);

    CEDOCRect shrunk(10, 100, 40, 70);
    ShrinkFieldWidthToPixels(shrunk);
    EXPECT_FLOAT_EQ(shrunk.right, 10 + 39 * 0.75f);

    CEDOCRect picture(0, 100, 50, 70);
    SnapHeightToPixels(picture);
    EXPECT_FLOAT_EQ(picture.bottom, 100 - 39 * 0.75f);

    // Two thirds of a pixel ends as an empty box, not as one turned inside out.
    CEDOCRect sliver(0, 100, 0.5f, 99.5f);
    ShrinkFieldWidthToPixels(sliver);
    SnapHeightToPixels(sliver);
    EXPECT_FLOAT_EQ(sliver.right, 0);
    EXPECT_FLOAT_EQ(sliver.bottom, 100);
}

} // namespace
