#include "engine/layout/segments/BFontMapper.h"

#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/segments/PageAnalysisRecord.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <gtest/gtest.h>

#include <string>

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
        enum { kSame, kBold, kOtherFontSameFace, kOtherFace, kOtherFaceResolvedAlike } secondFont;
        int areas;
    };
    const Case cases[] = {
        {"one face and size, 5 points apart", 5, 10, Case::kSame, 1},
        {"15 points apart: beyond 30 glyph widths", 15, 10, Case::kSame, 2},
        {"bold beside regular", 5, 10, Case::kBold, 2},
        {"10 beside 10.5 points", 5, 10.5f, Case::kSame, 2},
        {"another font of the same face", 5, 10, Case::kOtherFontSameFace, 1},
        {"another face", 5, 10, Case::kOtherFace, 2},
        // Face resolution may give two faces of the PDF one installed face; they stay two.
        {"another face resolved to the same installed face", 5, 10, Case::kOtherFaceResolvedAlike, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        CEDOCFont* regular = factory.Font(0.5f);
        CEDOCFont* resolvedAlike = factory.Font();
        resolvedAlike->pdfFaceName = u"Typewriter";
        CEDOCFont* const fonts[] = {regular, factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, CEDOCFont::kBold),
                                    factory.Font(), factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "Other"),
                                    resolvedAlike};
        CEDOCPhrase* first = factory.Phrase(u"alpha", 10, 100, 10, regular);
        CEDOCPhrase* second = factory.Phrase(u"beta", first->right + c.gap, 100, c.secondSize, fonts[c.secondFont]);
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

// An area whose text is mostly ideographs (U+4E00 to U+FA2D) takes its mean unit width as its
// word gap; another, ten glyph widths. Units are read four at a time, then one by one.
TEST(BFontMapper, MostlyIdeographicAreasTakeTheirMeanUnitWidthAsWordGap)
{
    struct Case {
        const char* name;
        std::u16string text;
        bool ideographic;
    };
    const Case cases[] = {
        {"Latin", u"alphabet", false},
        {"ideographs in the first four and after", u"ab\u4E00\u4E01\u4E02", true},
        {"ideographs after the first four only", u"abcd\u4E00\u4E01\u4E02\u4E03\u4E04", true},
        {"fewer ideographs than others", u"abc\u4E00\u4E01", false},
        {"the last ideograph", u"\uFA2D\uFA2D\u0041", true},
        {"just past the ideographs", u"\uFA2E\uFA2E\u0041", false},
        {"just before them", u"\u4DFF\u4DFF\u4DFF\u4DFF\u4DFF", false},
        {"units from U+4000 with one ideograph", u"\u4000\u4E00", false},
        {"no text", u"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        CEDOCFont* font = factory.Font(0.5f);
        CEDOCPhrase* phrase = factory.Phrase(c.text, 10, 100, 12, font);
        CEDOCObList phrases(10);
        phrases.AddTail(phrase);
        BFontMapper mapper(phrases);
        ASSERT_EQ(mapper.GetAreaCount(), 1);
        const float expected =
            c.ideographic ? phrase->Width() / static_cast<float>(c.text.size()) : 10 * font->avgCharWidth;
        EXPECT_FLOAT_EQ(mapper.Area(0)->GetWordGap(), expected);
    }
}

// A link down that reaches farther than a link beside it on the same line crosses another
// line's text and is cut; the line's side links may even close in a loop.
TEST(BFontMapper, CutsLinksDownThatReachFartherThanTheirNeighbours)
{
    struct Case {
        const char* name;
        float middleBottom; // of the middle phrase below
        bool loop;
        bool middleCut;
    };
    const Case cases[] = {
        {"lines evenly apart", 88, false, false},
        {"the middle link reaches farther", 76, false, true},
        {"evenly apart, side links in a loop", 88, true, false},
        {"the middle link reaches farther, side links in a loop", 76, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        CEDOCFont* font = factory.Font(0.5f);
        CEDOCPhrase* upper[3];
        CEDOCPhrase* lower[3];
        CEDOCObList phrases(10);
        for (int i = 0; i < 3; ++i) {
            const float left = 10 + 25 * static_cast<float>(i);
            upper[i] = factory.Phrase(u"word", left, 100, 10, font);
            lower[i] = factory.Phrase(u"word", left, i == 1 ? c.middleBottom : 88, 10, font);
            upper[i]->AddNeighbour(3, lower[i]);
            lower[i]->AddNeighbour(0, upper[i]);
            if (i > 0)
                LinkSideBySide(*upper[i - 1], *upper[i]);
            phrases.AddTail(upper[i]);
            phrases.AddTail(lower[i]);
        }
        if (c.loop)
            LinkSideBySide(*upper[2], *upper[0]);
        BFontMapper mapper(phrases);
        for (int i = 0; i < 3; ++i) {
            const bool cut = i == 1 && c.middleCut;
            EXPECT_EQ(upper[i]->HasNeighbours(3), !cut) << i;
            EXPECT_EQ(lower[i]->HasNeighbours(0), !cut) << i;
        }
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

TEST(BFontMapper, AGapsWordGapIsThatOfTheAreaMostOfItsNeighboursBelongTo)
{
    // Two areas: words 3 points apart in 10-point type, 8 points apart in 12-point type. A gap
    // 5 points wide with neighbours on its left only is a word gap for the wide-spaced area
    // alone; of areas with as many neighbours, the first met in the list decides, with a few
    // neighbours or many.
    ModelFactory factory;
    CEDOCFont* font = factory.Font(0.5f);
    CEDOCPhrase* a1 = factory.Phrase(u"alpha", 10, 100, 10, font);
    CEDOCPhrase* a2 = factory.Phrase(u"beta", a1->right + 3, 100, 10, font);
    CEDOCPhrase* b1 = factory.Phrase(u"gamma", 10, 50, 12, font);
    CEDOCPhrase* b2 = factory.Phrase(u"delta", b1->right + 8, 50, 12, font);
    LinkSideBySide(*a1, *a2);
    LinkSideBySide(*b1, *b2);
    CEDOCObList phrases(10);
    for (CEDOCPhrase* p : {a1, a2, b1, b2})
        phrases.AddTail(p);
    BFontMapper mapper(phrases);
    ASSERT_EQ(mapper.GetAreaCount(), 2);
    ASSERT_NE(a1->mark, b1->mark);

    struct Case {
        const char* name;
        std::vector<std::pair<CEDOCPhrase*, int>> lefts; // phrase, times in a row
        bool wordGap;
    };
    const Case cases[] = {
        {"one narrow-spaced neighbour", {{a1, 1}}, false},
        {"one wide-spaced neighbour", {{b1, 1}}, true},
        {"one of each, narrow first", {{a1, 1}, {b1, 1}}, false},
        {"one of each, wide first", {{b1, 1}, {a1, 1}}, true},
        {"more wide-spaced ones, after a narrow one", {{a1, 1}, {b1, 1}, {b2, 1}}, true},
        {"more narrow-spaced ones, after a wide one", {{b1, 1}, {a1, 1}, {a2, 1}}, false},
        {"many of each, wide first", {{b1, 9}, {a1, 9}}, true},
        {"many of each, narrow first", {{a1, 9}, {b2, 9}}, false},
        {"many, more wide-spaced ones after the narrow ones", {{a1, 8}, {b1, 5}, {a2, 1}, {b2, 5}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEDOCConstruct gap(CEDOCRect(200, 110, 205, 100), 0);
        for (const auto& [phrase, times] : c.lefts)
            for (int i = 0; i < times; ++i)
                gap.AddNeighbour(4, phrase);
        EXPECT_EQ(mapper.IsWithinWordGap(&gap), c.wordGap);
    }
}

// A line of a few words in one face that goes on in another face of its size (a word in a
// typewriter face inside prose): the few words' own threshold comes from a handful of gaps, so
// the space before the other face is measured by that face's threshold. Two areas with gaps
// enough each keep their own (index entries and their page numbers stay apart).
TEST(BFontMapper, AFewWordsBesideAnotherFaceTakeItsWordGap)
{
    struct Case {
        const char* name;
        int proseWords; // each 3 points after the one before
        float otherSize;
        bool wordGap;   // whether the 4-point space before the other face is a word gap
    };
    const Case cases[] = {
        {"a few words, then a face spaced 5 points", 5, 10, true},
        {"words enough to measure their own spaces", 14, 10, false},
        {"a few words beside a face of another size", 5, 11, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        CEDOCFont* prose = factory.Font(0.5f);
        CEDOCFont* code = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "Typewriter");
        CEDOCObList phrases(10);
        CEDOCPhrase* last = nullptr;
        float x = 10;
        for (int i = 0; i < c.proseWords; ++i) {
            CEDOCPhrase* word = factory.Phrase(u"of", x, 100, 10, prose);
            if (last)
                LinkSideBySide(*last, *word);
            phrases.AddTail(word);
            last = word;
            x = word->right + 3;
        }
        CEDOCPhrase* const lastProse = last;
        x = last->right + 4;
        CEDOCPhrase* firstCode = nullptr;
        for (int i = 0; i < 13; ++i) {
            CEDOCPhrase* word = factory.Phrase(u"xtable", x, 100, c.otherSize, code);
            LinkSideBySide(*last, *word);
            phrases.AddTail(word);
            firstCode = firstCode ? firstCode : word;
            last = word;
            x = word->right + 5;
        }
        BFontMapper mapper(phrases);
        ASSERT_EQ(mapper.GetAreaCount(), 2);
        CEDOCConstruct gap(CEDOCRect(lastProse->right, 110, firstCode->left, 100), 0);
        gap.AddNeighbour(4, lastProse);
        gap.AddNeighbour(1, firstCode);
        EXPECT_EQ(mapper.IsWithinWordGap(&gap), c.wordGap);
    }
}

// Two lines of one size set in two faces, each face on that line alone (a list of type samples):
// neither area has a line gap of its own, so the page's holds for the gap between them, as it
// would for one line of a face above many of another.
TEST(BFontMapper, LinesOfTwoFacesOfALineEachTakeThePagesLineGap)
{
    struct Case {
        const char* name;
        float gap;     // between the two lines
        bool lineGap;
    };
    const Case cases[] = {
        {"set at the page's leading", 2, true},
        {"set well apart", 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        CEDOCFont* serif = factory.Font(0.5f);
        CEDOCFont* symbol = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "Symbol");
        CEDOCPhrase* a = factory.Phrase(u"alpha", 10, 100, 10, serif);
        CEDOCPhrase* b = factory.Phrase(u"beta", a->right + 3, 100, 10, serif);
        CEDOCPhrase* c1 = factory.Phrase(u"gamma", 10, 100 - 10 - c.gap, 10, symbol);
        CEDOCPhrase* d = factory.Phrase(u"delta", c1->right + 3, 100 - 10 - c.gap, 10, symbol);
        LinkSideBySide(*a, *b);
        LinkSideBySide(*c1, *d);
        a->AddNeighbour(3, c1);
        c1->AddNeighbour(0, a);
        CEDOCObList phrases(10);
        for (CEDOCPhrase* p : {a, b, c1, d})
            phrases.AddTail(p);
        BFontMapper mapper(phrases);
        ASSERT_EQ(mapper.GetAreaCount(), 2);
        CEDOCConstruct gap(CEDOCRect(10, a->bottom, 60, c1->top), 0);
        gap.AddNeighbour(0, a);
        gap.AddNeighbour(3, c1);
        EXPECT_EQ(mapper.IsWithinLineGap(&gap), c.lineGap) << mapper.pageLineGap;
        // A gap with text on one side only is never a line gap.
        CEDOCConstruct open(CEDOCRect(10, a->bottom, 60, c1->top), 0);
        open.AddNeighbour(0, a);
        EXPECT_FALSE(mapper.IsWithinLineGap(&open));
    }
}

TEST(BFontMapper, MergesStackedTextRectsWithinTheLineGap)
{
    // Two lines of one font, each its own text rect; the font's line gap is 5 points. A tiny
    // phrase of another font beside the upper line brings a much smaller line gap of its own.
    struct Case {
        const char* name;
        float gap; // between the upper line's bottom and the lower line's top
        bool lowerFirst;
        bool tiny;
        int rects;
    };
    const Case cases[] = {
        {"2 points apart: joined", 2, false, false, 1},
        {"2 points apart, the lower rect first: joined", 2, true, false, 1},
        {"just under the line gap: joined", 4.9f, false, false, 1},
        {"at the line gap: apart", 5, false, false, 2},
        {"far apart, the lower rect first: apart", 60, true, false, 2},
        {"a smaller line gap of another font beside does not part them", 2, false, true, 1},
        {"nor in the lower rect", 2, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        CEDOCFont* font = factory.Font(0.5f);
        CEDOCFont* small = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "Small");
        const float lowerBottom = 100 - c.gap - 10;
        CEDOCPhrase* a = factory.Phrase(u"alpha", 10, 100, 10, font);
        CEDOCPhrase* b = factory.Phrase(u"beta", a->right + 3, 100, 10, font);
        CEDOCPhrase* d = factory.Phrase(u"gamma", 10, lowerBottom, 10, font);
        CEDOCPhrase* e = factory.Phrase(u"delta", d->right + 3, lowerBottom, 10, font);
        CEDOCPhrase* tiny = factory.Phrase(u"x", 200, c.lowerFirst ? lowerBottom + 4 : 104, 2, small);
        LinkSideBySide(*a, *b);
        LinkSideBySide(*d, *e);
        a->AddNeighbour(3, d);
        d->AddNeighbour(0, a);
        b->AddNeighbour(3, e);
        e->AddNeighbour(0, b);
        CEDOCObList phrases(10);
        for (CEDOCPhrase* p : {a, b, d, e})
            phrases.AddTail(p);
        if (c.tiny)
            phrases.AddTail(tiny);
        BFontMapper mapper(phrases);
        PageAnalysisRecord record;
        auto* upper = new BTextSegment(record, 10, 210, 110, 100);
        auto* lower = new BTextSegment(record, 10, 210, lowerBottom + 10, lowerBottom);
        upper->AddPhrase(a);
        upper->AddPhrase(b);
        lower->AddPhrase(d);
        lower->AddPhrase(e);
        if (c.tiny)
            (c.lowerFirst ? lower : upper)->AddPhrase(tiny);
        CEDOCObList rects(10);
        rects.AddTail(c.lowerFirst ? lower : upper);
        rects.AddTail(c.lowerFirst ? upper : lower);
        CEDOCPage page;
        page.pageRect = CEDOCRect(0, 200, 300, 0);
        mapper.MergeTextRects(rects, page);
        EXPECT_EQ(rects.GetCount(), c.rects);
        while (!rects.IsEmpty())
            delete rects.RemoveHead();
    }
}

} // namespace
