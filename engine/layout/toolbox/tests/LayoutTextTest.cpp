#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/toolbox/LayoutPhrases.h"
#include "engine/layout/toolbox/LayoutText.h"
#include "engine/page/model/CEDOCFormField.h"
#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using layout_test::ModelFactory;

TEST(RomanNumerals, ToNumber)
{
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {
        {"xiv", 14}, {"xl", 40}, {"lxxxix", 89}, {"iiii", -1}, {"c", -1}, {"", 0},   {"i", 1},
        {"iv", 4},   {"ix", 9},  {"xxxix", 39},  {"xc", 90},   {"l", 50}, {"XIV", -1}, {"m", -1},
        {"xli", 41}, {"vi", 6},  {"viii", 8},    {"xxxx", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RomanToNumber(CEDOCString(c.text)), c.value);
    }
}

TEST(RomanNumerals, FromNumberAndBack)
{
    struct Case {
        int value;
        const char* text;
    };
    const Case cases[] = {{1994, "mcmxciv"}, {40, "xl"}, {0, ""}, {3, "iii"}, {48, "xlviii"}, {2026, "mmxxvi"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        CEDOCString roman;
        EXPECT_EQ(NumberToRoman(roman, c.value), c.text);
    }
    // Every numeral the reader handles (below 90) reads back as its number.
    for (int value = 1; value < 90; ++value) {
        CEDOCString roman;
        EXPECT_EQ(RomanToNumber(NumberToRoman(roman, value)), value) << value;
    }
}

TEST(CharacterClasses, Texts)
{
    EXPECT_TRUE(IsGroupedNumber(CEDOCString("123,456.78"), true));
    EXPECT_FALSE(IsGroupedNumber(CEDOCString("1,234.56"), true)); // the comma must follow three digits
    EXPECT_TRUE(IsGroupedNumber(CEDOCString("123,45.67"), true));
    EXPECT_TRUE(IsGroupedNumber(CEDOCString("12.345)"), true) == false);
    EXPECT_TRUE(IsGroupedNumber(CEDOCString(""), false));
    EXPECT_TRUE(IsGroupedNumber(CEDOCString("(12"), false));
    EXPECT_FALSE(IsGroupedNumber(CEDOCString("1 2"), false));
    EXPECT_TRUE(IsAsciiWord(CEDOCString("Harbour")));
    EXPECT_FALSE(IsAsciiWord(CEDOCString("H2O")));
    EXPECT_TRUE(ContainsDigit(CEDOCString("H2O")));
    EXPECT_TRUE(IsAllSpaces(CEDOCString("   ")));
    EXPECT_TRUE(IsPunctuationChar(u'?'));
    EXPECT_FALSE(IsPunctuationChar(u'*'));
}

TEST(CharacterClasses, Phrases)
{
    ModelFactory f;
    struct Case {
        std::u16string text;
        bool punctuation, blank, delta, cjk;
        int ruleKind;
    };
    const Case cases[] = {
        {u"...", true, false, false, false, 0},  {u"---", true, false, false, false, 1},
        {u"|", false, false, false, false, 2},   {u"+", false, false, false, false, 3},
        {u" \u00A0", false, true, false, false, 0}, {u"", true, false, true, false, 0},
        {u"\u0394\u0394", false, false, true, false, 0}, {u"\u6E2F\u53E3a", false, false, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text.size()));
        CEDOCPhrase* p = f.Phrase(c.text, 0, 0);
        EXPECT_EQ(IsPunctuationText(*p), c.punctuation);
        EXPECT_EQ(IsBlankPhrase(*p), c.blank);
        EXPECT_EQ(IsDeltaText(*p), c.delta);
        EXPECT_EQ(IsMostlyCjk(*p), c.cjk);
        EXPECT_EQ(GetRuleCharKind(*p), c.ruleKind);
    }
    CEDOCObList phrases(10);
    phrases.AddTail(f.Phrase(u"caf\u00E9", 0, 0, 10, f.Font(0.5f, 0, 0, CEDOCFont::kType1, 0, "Body")));
    EXPECT_TRUE(HasHighLatinChars(phrases));
    phrases.RemoveAll();
    phrases.AddTail(f.Phrase(u"\u00E9", 0, 0, 10, f.Font(0.5f, 0, 0, CEDOCFont::kType1, 0, "Symbol")));
    EXPECT_FALSE(HasHighLatinChars(phrases));
    EXPECT_TRUE(IsFormFieldOfKind2(f.FormField(2, CEDOCRect(0, 10, 10, 0))));
    EXPECT_FALSE(IsFormFieldOfKind2(f.FormField(1, CEDOCRect(0, 10, 10, 0))));
}

TEST(Phrases, DominantPhraseAndFontEquality)
{
    ModelFactory f;
    CEDOCFont* body = f.Font(0.5f);
    CEDOCFont* bodyCopy = f.Font(0.5f);
    CEDOCFont* heading = f.Font(0.6f);
    CEDOCObList objects(10);
    objects.AddTail(f.Phrase(u"Title", 0, 0, 14, heading));
    CEDOCPhrase* first = f.Phrase(u"one", 0, 0, 10, body);
    objects.AddTail(first);
    objects.AddTail(f.Phrase(u"two", 0, 0, 10, bodyCopy)); // equal font, other object
    EXPECT_EQ(FindDominantPhrase(objects), first);
    // Totals are kept per font and size, whatever order the phrases come in.
    struct Run {
        const char16_t* text;
        float size;
        CEDOCFont* font;
    };
    struct Case {
        const char* what;
        std::vector<Run> runs;
        size_t winner;
    };
    const Case cases[] = {
        {"one font in two sizes, the larger longer", {{u"aa", 10, body}, {u"bbbbb", 12, body}, {u"cc", 10, body}}, 1},
        {"sizes alternating, the first size longer",
         {{u"aaa", 10, body}, {u"b", 12, body}, {u"ccc", 10, bodyCopy}, {u"d", 12, body}}, 0},
        {"equal fonts between others add up",
         {{u"xxxx", 14, heading}, {u"aaa", 10, body}, {u"yy", 14, heading}, {u"bbbb", 10, bodyCopy}}, 1},
        {"more sizes than a line mostly holds",
         {{u"a", 1, body}, {u"a", 2, body}, {u"a", 3, body}, {u"a", 4, body}, {u"a", 5, body}, {u"a", 6, body},
          {u"a", 7, body}, {u"a", 8, body}, {u"a", 9, body}, {u"a", 10, body}, {u"bb", 3, bodyCopy}},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CEDOCObList list(10);
        std::vector<CEDOCPhrase*> made;
        for (const Run& run : c.runs) {
            made.push_back(f.Phrase(run.text, 0, 0, run.size, run.font));
            list.AddTail(made.back());
        }
        EXPECT_EQ(FindDominantPhrase(list), made[c.winner]);
        // Fed in two parts, wherever the cut falls, the tally counts as over the whole list.
        for (size_t cut = 0; cut <= made.size(); ++cut) {
            CEDOCObList head(10), tail(10);
            for (size_t i = 0; i < made.size(); ++i)
                (i < cut ? head : tail).AddTail(made[i]);
            DominantPhraseTally tally;
            tally.Add(head);
            tally.Add(tail);
            EXPECT_EQ(tally.Best(), made[c.winner]) << "cut at " << cut;
        }
    }
    CEDOCObList none(10);
    none.AddTail(f.Image(CEDOCRect(0, 1, 1, 0)));
    none.AddTail(f.Phrase(u"", 0, 0));
    EXPECT_EQ(FindDominantPhrase(none), nullptr);

    CEDOCFont underlined(*body);
    underlined.flags |= CEDOCFont::kUnderline | CEDOCFont::kStrikeThrough;
    EXPECT_TRUE(FontsEqualIgnoringFlags(*body, underlined));
    underlined.flags |= CEDOCFont::kBold;
    EXPECT_FALSE(FontsEqualIgnoringFlags(*body, underlined));
    EXPECT_FALSE(FontsEqualIgnoringFlags(*body, *heading));
}

} // namespace
