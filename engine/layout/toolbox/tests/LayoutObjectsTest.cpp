#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using layout_test::ModelFactory;

// Words of a 10 pt face whose letters are 5 pt wide on average: a quarter letter is 1.25 pt.
TEST(LineWordGaps, TheNarrowestRoomBetweenWordsOfAFaceOnItsBaseline)
{
    ModelFactory factory;
    CEDOCFont* text = factory.Font(0.5f);
    CEDOCFont* other = factory.Font(0.5f);
    CEDOCPhrase* a = factory.Phrase(u"tight", 100, 500, 10, text);
    CEDOCPhrase* blank = factory.Phrase(u" ", a->right, 500, 10, text);
    blank->right = blank->left + 1;
    // A drawn blank makes even narrow room a word gap.
    CEDOCPhrase* b = factory.Phrase(u"line", a->right + 1, 500, 10, text);
    // Bare room under a quarter letter is a kern; over it, a word gap.
    CEDOCPhrase* c = factory.Phrase(u"ke", b->right + 1, 500, 10, text);
    CEDOCPhrase* d = factory.Phrase(u"rned", c->right + 2, 500, 10, text);
    // Another face, and the same face on the next line, have gaps of their own.
    CEDOCPhrase* e = factory.Phrase(u"other", d->right + 3, 500, 10, other);
    CEDOCPhrase* f = factory.Phrase(u"face", e->right + 3, 500, 10, other);
    CEDOCPhrase* g = factory.Phrase(u"next", 100, 488, 10, text);
    CEDOCPhrase* h = factory.Phrase(u"line", g->right + 4, 488, 10, text);

    const std::vector<FaceWordGap> gaps = LineWordGaps({a, blank, b, c, d, e, f, nullptr, g, h});
    ASSERT_EQ(gaps.size(), 3u);
    EXPECT_EQ(gaps[0].font, text);
    EXPECT_FLOAT_EQ(gaps[0].gap, 1);
    EXPECT_EQ(gaps[1].font, other);
    EXPECT_FLOAT_EQ(gaps[1].gap, 3);
    EXPECT_FLOAT_EQ(gaps[2].baseline, 488);
    EXPECT_FLOAT_EQ(gaps[2].gap, 4);
}

// A one-glyph run of a face of wide glyphs (a map's county) in a justified line whose words are
// 2 pt apart, then the word of the text face after it.
TEST(WordGapByFaceAfter, TheWordAfterAGlyphOfAnotherFaceKeepsTheLinesWordGap)
{
    struct Case {
        const char* what;
        float gap;
        const char16_t* word;
        float raise;     // of the word's baseline
        int wordFlags;   // of the word
        bool sameFace;   // the glyph in the text face
        bool lettersEnd; // the run is of the text face but ends in a glyph of the wide face
        bool space;
    };
    const Case cases[] = {
        {"as wide as the line's word gaps", 2, u"se", 0, 0, false, false, true},
        {"a word that begins with a letter beyond ASCII", 2, u"\u00eenvecineaz\u0103", 0, 0, false, false, true},
        {"a digit", 2, u"42", 0, 0, false, false, true},
        {"half the line's word gap (a thin space after a bracket)", 1, u"se", 0, 0, false, false, false},
        {"one face: its own rules judge the gap", 2, u"se", 0, 0, true, false, false},
        {"a raised script after the glyph", 2, u"se", 3, CEDOCPhrase::kRaisedScript, false, false, false},
        {"a word on another baseline", 2, u"se", 3, 0, false, false, false},
        {"punctuation after the glyph", 2, u")", 0, 0, false, false, false},
        {"a relation sign after the glyph", 2, u"\u2265", 0, 0, false, false, false},
        {"a joined run ending in the wide face", 2, u"se", 0, 0, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelFactory factory;
        CEDOCFont* text = factory.Font(0.5f);
        CEDOCFont* wide = factory.Font(1.2f);
        CEDOCPhrase* name = factory.Phrase(u"Judetul", 40, 500, 10, text);
        CEDOCPhrase* town = factory.Phrase(u"Iasi", name->right + 2, 500, 10, text);
        CEDOCPhrase* glyph = factory.Phrase(u"\u00be", town->right + 3, 500, 10, c.sameFace ? text : wide);
        if (c.lettersEnd)
            glyph->letters.AddTail(new CEDOCLetter(1, 0, 0, 0xFFFFFF, 0xBE, wide, 10, *glyph, 1));
        CEDOCPhrase* word = factory.Phrase(c.word, glyph->right + c.gap, 500 + c.raise, 10, text);
        word->flags = c.wordFlags;
        const std::vector<FaceWordGap> gaps = LineWordGaps({name, town, glyph, word});
        EXPECT_EQ(WordGapByFaceAfter(*glyph, *word, c.gap, gaps), c.space);
    }
}

} // namespace
