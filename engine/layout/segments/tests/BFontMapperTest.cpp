#include "engine/layout/segments/BFontMapper.h"

#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <gtest/gtest.h>

namespace {

using layout_test::ModelFactory;

void LinkSideBySide(CEDOCConstruct& left, CEDOCConstruct& right)
{
    left.AddNeighbour(1, &right);
    right.AddNeighbour(4, &left);
}

TEST(BFontMapper, AreasJoinNeighboursOfOneFont)
{
    struct Case {
        const char* name;
        float gap;
        float secondSize;
        bool secondBold;
        int areas;
    };
    const Case cases[] = {
        {"one face and size, 5 points apart", 5, 10, false, 1},
        {"15 points apart: beyond 30 glyph widths", 15, 10, false, 2},
        {"bold beside regular", 5, 10, true, 2},
        {"10 beside 10.5 points", 5, 10.5f, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        CEDOCFont* regular = factory.Font(0.5f);
        CEDOCFont* bold = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, CEDOCFont::kBold);
        CEDOCPhrase* first = factory.Phrase(u"alpha", 10, 100, 10, regular);
        CEDOCPhrase* second = factory.Phrase(u"beta", first->right + c.gap, 100, c.secondSize, c.secondBold ? bold : regular);
        LinkSideBySide(*first, *second);
        CEDOCObList phrases(10);
        phrases.AddTail(first);
        phrases.AddTail(second);
        {
            BFontMapper mapper(phrases);
            EXPECT_EQ(mapper.GetAreaCount(), c.areas);
            EXPECT_EQ(first->mark, 0);
            EXPECT_EQ(second->mark, c.areas - 1);
        }
        EXPECT_EQ(first->mark, 0); // deleting the areas resets the marks
    }
}

TEST(BFontMapper, GapTests)
{
    ModelFactory factory;
    CEDOCFont* font = factory.Font(0.5f);
    // Two lines of two words each, 12 points apart.
    CEDOCPhrase* a = factory.Phrase(u"alpha", 10, 100, 10, font);
    CEDOCPhrase* b = factory.Phrase(u"beta", a->right + 3, 100, 10, font);
    CEDOCPhrase* c = factory.Phrase(u"gamma", 10, 88, 10, font);
    CEDOCPhrase* d = factory.Phrase(u"delta", c->right + 3, 88, 10, font);
    LinkSideBySide(*a, *b);
    LinkSideBySide(*c, *d);
    a->AddNeighbour(3, c);
    c->AddNeighbour(0, a);
    b->AddNeighbour(3, d);
    d->AddNeighbour(0, b);
    CEDOCObList phrases(10);
    for (CEDOCPhrase* p : {a, b, c, d})
        phrases.AddTail(p);
    BFontMapper mapper(phrases);
    ASSERT_EQ(mapper.GetAreaCount(), 1);
    const BFontArea* area = mapper.Area(0);
    EXPECT_EQ(area->GetPhraseCount(), 4);
    EXPECT_FLOAT_EQ(area->GetLineGap(), 5); // fewer than 11 gaps and no jump: half the size
    EXPECT_FLOAT_EQ(area->GetWordGap(), 3 * 1.01f);

    struct Case {
        const char* name;
        CEDOCRect gap;
        bool lineGap;
        bool wordGap;
    };
    const Case cases[] = {
        {"the space between two words", {a->right, 110, b->left, 100}, false, true},
        {"a wide gap between the words", {a->right, 110, a->right + 20, 100}, false, false},
        {"the gap between the lines", {10, 100, 60, 98}, true, false},
        {"a tall gap between the lines", {10, 100, 60, 90}, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CEDOCConstruct gap(k.gap, 0);
        gap.AddNeighbour(4, a);
        gap.AddNeighbour(1, b);
        gap.AddNeighbour(0, a);
        gap.AddNeighbour(3, c);
        EXPECT_EQ(mapper.IsWithinLineGap(&gap), k.lineGap);
        EXPECT_EQ(mapper.IsWithinWordGap(&gap), k.wordGap);
    }
    EXPECT_FALSE(mapper.IsWithinLineGap(nullptr));
    EXPECT_FALSE(mapper.IsWithinWordGap(nullptr));
}

} // namespace
