/*
 * Checks the clean-up passes over a page's objects: which phrase kinds fall back to plain text,
 * which blank phrases are dropped, and how fonts are gathered into a list without duplicates. The
 * passes work in place on lists of raw pointers, so the tests hold on to a phrase and read its
 * kind and flags afterwards. Lists may mix phrases and paths, and the passes must step over the
 * paths. Each test empties its list with Free, since the objects are made with new.
 */
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/rtf/loader/PhraseKinds.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

CEDOCPhrase* Phrase(const char16_t* text, int kind, int flags = 0, CEDOCFont* font = nullptr)
{
    return new CEDOCPhrase(1, 0, 0, 0xFFFFFF, text, kind, flags, font, 10, CEDOCRect(0, 10, 20, 0), 1);
}

void Free(CEDOCObList& list)
{
    while (!list.IsEmpty())
        delete list.RemoveHead();
}

TEST(PhraseKinds, ShortLeadersBecomeText)
{
    struct Case {
        const char16_t* text;
        int kind;
        int previousFlags;
        int kindAfter;
        int flagsAfter;
    };
    // Kind 1 is text. Dots stay leaders from four on, dashes and underscores from three on, and
    // shorter runs become text. For blanks only a run of exactly two becomes text; one or three
    // keep kind 2. Flag 0x40 is taken over from the phrase before only by two blanks or two
    // underscores that turn to text, so "___" ends with 0.
    const Case cases[] = {
        {u"...", 3, 0, 1, 0},     {u"....", 3, 0, 3, 0},       {u"--", 4, 0, 1, 0},
        {u"---", 4, 0, 4, 0},     {u"__", 5, 0, 1, 0},         {u"__", 5, 0x40, 1, 0x40},
        {u"___", 5, 0x40, 5, 0},  {u"  ", 2, 0x40, 1, 0x40},   {u"  ", 2, 0, 1, 0},
        {u" ", 2, 0x40, 2, 0},    {u"   ", 2, 0x40, 2, 0},     {u"ab", 1, 0x40, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        CEDOCObList phrases(10);
        phrases.AddTail(Phrase(u"x", 1, c.previousFlags));
        CEDOCPhrase* phrase = Phrase(c.text, c.kind);
        phrases.AddTail(phrase);
        NormalizePhraseKinds(phrases);
        EXPECT_EQ(phrase->kind, c.kindAfter);
        EXPECT_EQ(phrase->flags, c.flagsAfter);
        Free(phrases);
    }
}

TEST(PhraseKinds, LoaderTurnsUnderscoresToTextBeforeNormalizing)
{
    // Underscore runs of any length become text without the carried-over flag; the other
    // kinds follow NormalizePhraseKinds, the flag coming from the phrase before as it ends up.
    struct Case {
        const char16_t* text;
        int kind;
        int kindAfter;
        int flagsAfter;
    };
    // The blanks row gets 0x40 although its direct neighbour started without it: "x" passes the
    // flag to the first pair of blanks, and that pair passes it on. Underscores end with 0 because
    // they are already text when the kinds are normalized.
    const Case cases[] = {
        {u"_", 5, 1, 0},  {u"__", 5, 1, 0},  {u"____", 5, 1, 0}, {u"  ", 2, 1, 0x40},
        {u" ", 2, 2, 0},  {u"..", 3, 1, 0},  {u"....", 3, 3, 0}, {u"---", 4, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        CEDOCObList phrases(10);
        // Two blanks after an East Asian phrase: text that takes the flag on, to the phrase after.
        phrases.AddTail(Phrase(u"x", 1, 0x40));
        phrases.AddTail(Phrase(u"  ", 2));
        // A path between two phrases must not break the chain; the phrase before is still the pair
        // of blanks.
        phrases.AddTail(new CEDOCPath());
        CEDOCPhrase* phrase = Phrase(c.text, c.kind);
        phrases.AddTail(phrase);
        UnderscoresToTextAndNormalizeKinds(phrases);
        EXPECT_EQ(phrase->kind, c.kindAfter);
        EXPECT_EQ(phrase->flags, c.flagsAfter);
        Free(phrases);
    }
}

TEST(PhraseKinds, BlankPhrasesWithAFontAreRemoved)
{
    // A local that the phrases only point to, declared first so that it outlives them.
    CEDOCFont font;
    CEDOCObList objects(10);
    objects.AddTail(Phrase(u"", 1, 0, &font));
    objects.AddTail(Phrase(u"   ", 2, 0, &font));
    CEDOCPhrase* word = Phrase(u" a ", 1, 0, &font);
    objects.AddTail(word);
    // Blank as well, but without a font, and therefore kept.
    CEDOCPhrase* fontless = Phrase(u"  ", 2);
    objects.AddTail(fontless);
    auto* path = new CEDOCPath();
    objects.AddTail(path);
    RemoveBlankPhrases(objects);
    ASSERT_EQ(objects.GetCount(), 3);
    EXPECT_EQ(objects.GetAt(objects.FindIndex(0)), word);
    EXPECT_EQ(objects.GetAt(objects.FindIndex(1)), fontless);
    EXPECT_EQ(objects.GetAt(objects.FindIndex(2)), path);
    Free(objects);
}

TEST(PhraseKinds, FontsAreFoundByTheirFontPart)
{
    CEDOCObList fonts(10);
    CEDOCFont arial(1, CEDOCString("Arial"), CEDOCFont::kTrueType, 0, 0.5f, 1, 0.2f, 0, 1);
    CEDOCFont times(2, CEDOCString("Times New Roman"), CEDOCFont::kTrueType, 0, 0.5f, 1, 0.2f, 0, 1);
    CEDOCPhrase phrase(1, 0, 0xFF, 0xFFFFFF, u"a", 1, 0, &arial, 10, CEDOCRect(0, 10, 20, 0), 1);
    CEDOCFontExt format(phrase);
    // The result is the index in the list, from 0. The font is added when no entry matches, so the
    // first call both adds and returns 0.
    EXPECT_EQ(FindOrAddFont(fonts, format), 0);
    EXPECT_EQ(fonts.GetCount(), 1);
    // Size and colour are not compared.
    format.size = 24;
    format.textColor.value = 0xFF0000;
    EXPECT_EQ(FindOrAddFont(fonts, format), 0);
    phrase.font = &times;
    EXPECT_EQ(FindOrAddFont(fonts, CEDOCFontExt(phrase)), 1);
    EXPECT_EQ(FindOrAddFont(fonts, CEDOCFontExt(phrase)), 1);
    EXPECT_EQ(fonts.GetCount(), 2);
    // Deletes the entries, so the list has to hold fonts of its own; pointers to the locals above
    // would be freed wrongly here.
    Free(fonts);
}

} // namespace
