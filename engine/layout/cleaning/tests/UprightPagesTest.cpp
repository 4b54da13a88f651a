/*
 * Checks that a page whose text mostly runs sideways is turned upright together with its phrases,
 * letters, rules, circles and images, and that phrases compare by position along their text
 * direction. SidewaysPage builds a page with a chosen share of turned phrases;
 * RotatePageToDominantAngle then changes that page in place and returns the rotation it applied,
 * or 0 when it left the page alone. Expected coordinates are the original ones mapped by hand onto
 * the turned page.
 */
#include "engine/layout/cleaning/UprightPages.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCPage.h"

#include <gtest/gtest.h>

namespace {

using layout_test::ModelFactory;

// A 612 x 792 page with `turned` of ten phrases at `angle` (the rest upright), a vertical rule
// and an image.
struct SidewaysPage {
    ModelFactory f;
    CEDOCPage page;
    CEDOCPhrase* first = nullptr;
    CEDOCPath* rule = nullptr;
    CEDOCImage* image = nullptr;

    SidewaysPage(int turned, float angle)
    {
        page.pageRect = CEDOCRect(0, 792, 612, 0);
        // The turned phrases come first, so the head of the list is a turned one, and the tail is
        // upright as long as fewer than ten are turned.
        for (int i = 0; i < 10; ++i) {
            // Text running down the page: a box 10 wide and 100 high.
            CEDOCPhrase* p = f.PhraseIn(u"word", CEDOCRect(100 + 20 * i, 500, 110 + 20 * i, 400));
            p->angle = i < turned ? angle : 0;
            // Letters carry an angle of their own, which has to agree with the phrase's before and
            // after the turn.
            for (ListPosition q = p->letters.GetHeadPosition(); q;)
                static_cast<CEDOCLetter*>(p->letters.GetNextValue(q))->angle = p->angle;
            f.Release(p);
            page.phrases.AddTail(p);
        }
        first = static_cast<CEDOCPhrase*>(page.phrases.GetHead());
        // The rule runs along the left edge of the first phrase, so after the turn it must still
        // lie on that phrase's edge.
        rule = f.Rule(100, 500, 100, 400);
        f.Release(rule);
        page.paths.AddTail(rule);
        image = f.Image(CEDOCRect(300, 300, 400, 200));
        image->matrix[0] = 100, image->matrix[3] = 100;
        f.Release(image);
        page.images.AddTail(image);
    }
};

TEST(RotatePageToDominantAngle, SidewaysPagesTurnUpright)
{
    struct Case {
        const char* name;
        int turned;
        float angle;
        bool scanned;
        int result;
        CEDOCRect pageRect;
        CEDOCRect phrase;
        float x1, y1, x2, y2;  // the rule
    };
    // A result of -90 maps (x, y) to (792 - y, x): the first phrase's 500 to 400 in y becomes 292
    // to 392 in x. A result of -270 maps (x, y) to (y, 612 - x), so x 100 becomes y 512. The
    // rule's ends then fall at 500 and 400, and are expected in left-to-right order.
    const Case cases[] = {
        {"8 of 10 at 90 degrees", 8, 90, false, -90, CEDOCRect(0, 612, 792, 0), CEDOCRect(292, 110, 392, 100),
         292, 100, 392, 100},
        {"8 of 10 at 270 degrees", 8, 270, false, -270, CEDOCRect(0, 612, 792, 0), CEDOCRect(400, 512, 500, 502),
         400, 512, 500, 512},
        {"7 of 10 at 90 degrees", 7, 90, false, 0, CEDOCRect(0, 792, 612, 0), CEDOCRect(100, 500, 110, 400),
         100, 500, 100, 400},
        {"page with invisible text over its images", 8, 90, true, 0, CEDOCRect(0, 792, 612, 0),
         CEDOCRect(100, 500, 110, 400), 100, 500, 100, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SidewaysPage s(c.turned, c.angle);
        s.page.scanned = c.scanned;
        // With a threshold of 0.75, eight turned phrases of ten (0.8) turn the page and seven
        // (0.7) do not.
        EXPECT_EQ(RotatePageToDominantAngle(s.page, 0.75f), c.result);
        EXPECT_EQ(s.page.rotation, c.result);
        EXPECT_TRUE(s.page.pageRect.IsEqual(c.pageRect));
        EXPECT_TRUE(s.first->IsEqual(c.phrase)) << s.first->left << ' ' << s.first->top << ' ' << s.first->right << ' '
                                                << s.first->bottom;
        EXPECT_FLOAT_EQ(s.first->angle, c.result ? 0 : c.angle);
        EXPECT_FLOAT_EQ(s.rule->x1, c.x1);
        EXPECT_FLOAT_EQ(s.rule->y1, c.y1);
        EXPECT_FLOAT_EQ(s.rule->x2, c.x2);
        EXPECT_FLOAT_EQ(s.rule->y2, c.y2);
        const auto* letter = static_cast<const CEDOCLetter*>(s.first->letters.GetHead());
        EXPECT_FLOAT_EQ(letter->angle, s.first->angle);
        // Upright phrases end up on their side.
        const auto* last = static_cast<const CEDOCPhrase*>(s.page.phrases.GetTail());
        // Angles wrap into 0 to 360: 0 - 90 gives 270, and 0 - 270 gives 90.
        EXPECT_FLOAT_EQ(last->angle, c.result == -90 ? 270 : c.result == -270 ? 90 : 0);
    }
}

TEST(RotatePageToDominantAngle, ImagesAndCirclesTurnWithThePage)
{
    SidewaysPage s(10, 90);
    CEDOCPath* circle = s.f.Box(CEDOCRect(280, 320, 320, 280));
    circle->segmentStyle = CEDOCPath::kCircle;
    circle->x1 = 280, circle->y1 = 300, circle->x2 = 320, circle->y2 = 300;
    // The values are the centre (300, 300) followed by the two radii of 20.
    circle->curveControl[0] = 300, circle->curveControl[1] = 300, circle->curveControl[2] = 20, circle->curveControl[3] = 20;
    s.f.Release(circle);
    s.page.paths.AddTail(circle);
    ASSERT_EQ(RotatePageToDominantAngle(s.page, 0.75f), -90);
    // The centre moves to 792 - 300 = 492 and keeps 300 in y; the radii must not be treated as a
    // point and moved too.
    EXPECT_FLOAT_EQ(circle->curveControl[0], 492);
    EXPECT_FLOAT_EQ(circle->curveControl[1], 300);
    EXPECT_FLOAT_EQ(circle->curveControl[2], 20);
    EXPECT_FLOAT_EQ(circle->curveControl[3], 20);
    EXPECT_TRUE(circle->IsEqual(CEDOCRect(472, 320, 512, 280)));
    // The scale of 100 on the diagonal moves to the other two entries, with a sign change in one.
    // The tolerance allows for a computed zero that is not exact.
    EXPECT_NEAR(s.image->matrix[0], 0, 1e-9);
    EXPECT_NEAR(s.image->matrix[1], 100, 1e-9);
    EXPECT_NEAR(s.image->matrix[2], -100, 1e-9);
    EXPECT_NEAR(s.image->matrix[3], 0, 1e-9);
    EXPECT_TRUE(s.image->IsEqual(CEDOCRect(492, 400, 592, 300)));
}

TEST(CompareByBaselinePosition, OrdersAlongTheTextDirection)
{
    ModelFactory f;
    struct Case {
        float ax, ay, bx, by, angle;
        int expected;
    };
    // At angle 0 x alone decides: 200 sorts after 100 whatever the heights, and equal x compares
    // as 0 even with y 500 against 400.
    const Case cases[] = {
        {100, 500, 200, 500, 0, -1},
        {200, 500, 100, 100, 0, 1},
        {100, 500, 100, 400, 0, 0},
        // At 90 degrees the key is -y: the higher phrase comes first.
        {100, 500, 100, 400, 90, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ax << ',' << c.ay << ' ' << c.bx << ',' << c.by << ' ' << c.angle);
        CEDOCPhrase* a = f.Phrase(u"a", c.ax, c.ay);
        CEDOCPhrase* b = f.Phrase(u"b", c.bx, c.by);
        a->angle = b->angle = c.angle;
        EXPECT_EQ(CompareByBaselinePosition(*a, *b), c.expected);
        // Swapping the arguments must flip the sign, which a sort needs from its comparison.
        EXPECT_EQ(CompareByBaselinePosition(*b, *a), -c.expected);
    }
}

} // namespace
