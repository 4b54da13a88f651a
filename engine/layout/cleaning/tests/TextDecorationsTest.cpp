/*
 * Checks the detection of underlines and strike-throughs on small hand-built lines of text, and
 * the alignment of Type 3 phrase heights. A Sheet owns a line of phrases, the drawn rules near it
 * and the other lists handed to the detection. A case fills the Sheet, DetectTextDecorations
 * changes it in place, and LineText flattens the resulting line into a string to compare. That
 * string shows where a phrase was cut as well as which font flags it carries. The alignment test
 * works without a Sheet and compares phrase boxes directly.
 */
#include "engine/layout/cleaning/TextDecorations.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/page/model/CEDOCFont.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

using layout_test::ModelFactory;

// The line's phrases as "text" with :u for underline and :s for strike-through.
std::string LineText(const CEDOCObList& line)
{
    // Phrases are parted by one space, so a word cut in two reads "unde rline", and a phrase that
    // is itself a space shows as two spaces before its marks.
    std::string out;
    for (ListPosition p = line.GetHeadPosition(); p;) {
        const auto* phrase = static_cast<const CEDOCPhrase*>(line.GetNextValue(p));
        if (!out.empty())
            out += ' ';
        // The cast keeps one byte of each character, which is enough for the ASCII words used
        // here.
        for (int i = 0; i < phrase->text.GetLength(); ++i)
            out += static_cast<char>(phrase->text.GetAt(i));
        if (phrase->font->flags & CEDOCFont::kUnderline)
            out += ":u";
        if (phrase->font->flags & CEDOCFont::kStrikeThrough)
            out += ":s";
    }
    return out;
}

// The factory is the first member and so is destroyed last, after the destructor has emptied the
// lists.
struct Sheet {
    ModelFactory f;
    CEDOCObList line{10};
    CEDOCObList paths{10};
    CEDOCObList fonts{10};
    CEDOCObList taken{10};

    ~Sheet()
    {
        // This relies on an object being in one list at a time: a rule left in both paths and
        // taken would be deleted twice.
        for (CEDOCObList* list : {&line, &paths, &fonts, &taken})
            while (!list->IsEmpty())
                delete list->RemoveHead();
    }
    CEDOCPhrase* Word(const std::u16string& text, float left, int kind = CEDOCPhrase::TYPE_TEXT)
    {
        // "Total" at 100 therefore spans 100 to 125, and "underline" 100 to 145.
        CEDOCPhrase* p = f.Phrase(text, left, 100);  // 5 points a letter, 100 to 110 high
        p->kind = kind;
        // The factory gives the phrase up here because the destructor deletes whatever is in the
        // line.
        f.Release(p);
        line.AddTail(p);
        return p;
    }
    // Makes a horizontal rule and returns it, so that a case can still change it, as the
    // crossed-grid case does with mark.
    CEDOCPath* Rule(float x1, float y, float x2, float width = 0.5f, uint32_t colour = 0)
    {
        CEDOCPath* r = f.Rule(x1, y, x2, y, width);
        r->lineColor = colour;
        f.Release(r);
        paths.AddTail(r);
        return r;
    }
};

TEST(DetectTextDecorations, RulesBecomeFontFlags)
{
    struct Case {
        const char* name;
        std::function<void(Sheet&)> build;
        const char* line;
        int rulesTaken;
    };
    // The text band of a 10-point word at 100 runs from 101 to 109.
    const Case cases[] = {
        {"underline 1 point below the band", [](Sheet& s) { s.Word(u"Total", 100), s.Rule(100, 100, 125); }, "Total:u", 1},
        {"the same line 4 points below", [](Sheet& s) { s.Word(u"Total", 100), s.Rule(100, 97, 125); }, "Total", 0},
        {"rule through the middle", [](Sheet& s) { s.Word(u"Total", 100), s.Rule(100, 105, 125); }, "Total:s", 1},
        {"white rule through the middle",
         [](Sheet& s) { s.Word(u"Total", 100), s.Rule(100, 105, 125, 0.5f, 0xFFFFFF); }, "Total", 0},
        {"rule from the middle of a word",
         [](Sheet& s) { s.Word(u"underline", 100), s.Rule(122, 100, 145); }, "unde rline:u", 1},
        {"rule ending inside a word",
         [](Sheet& s) { s.Word(u"underline", 100), s.Rule(100, 100, 118); }, "unde:u rline", 1},
        {"one rule under two words and the space between",
         [](Sheet& s) {
             // The space fills 125 to 130, so the rule from 100 to 160 runs under three touching
             // phrases; each gets the flag, yet one rule is taken.
             s.Word(u"Total", 100), s.Word(u" ", 125, CEDOCPhrase::TYPE_SPACE), s.Word(u"amount", 130);
             s.Rule(100, 100, 160);
         },
         "Total:u  :u amount:u", 1},
        {"a space drawn back at the start of the underlined words",
         [](Sheet& s) {
             // Here the space lies at 100 to 105, on top of "Total", and 125 to 130 is bare. The
             // result must be the same as with the space in its place.
             s.Word(u"Total", 100), s.Word(u" ", 100, CEDOCPhrase::TYPE_SPACE), s.Word(u"amount", 130);
             s.Rule(100, 100, 160);
         },
         "Total:u  :u amount:u", 1},
        {"underline two widths past the line's end",
         [](Sheet& s) { s.Word(u"Total", 100), s.Rule(100, 100, 135); }, "Total", 0},
        {"rule of a crossed grid", [](Sheet& s) { s.Word(u"Total", 100), s.Rule(100, 100, 125)->mark = 5; }, "Total", 0},
        {"thick rule", [](Sheet& s) { s.Word(u"Total", 100), s.Rule(100, 105, 125, 6); }, "Total", 0},
        {"thin filled box under the word",
         [](Sheet& s) {
             // The box is 25 wide and 1 high, centred on y 100, where the plain underline of the
             // first case runs.
             CEDOCPath* box = s.f.Box(CEDOCRect(100, 100.5f, 125, 99.5f), true);
             s.f.Release(box);
             s.paths.AddTail(box);
             s.Word(u"Total", 100);
         },
         "Total:u", 1},
        {"underline and strike-through on one word",
         [](Sheet& s) { s.Word(u"Total", 100), s.Rule(100, 100, 125), s.Rule(100, 105, 125); }, "Total:u:s", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet s;
        c.build(s);
        // Counted before the call, because a rule that becomes a font flag leaves the path list.
        // Together with the count of taken rules this shows that rules are moved, and that unused
        // ones stay where they were.
        const int paths = s.paths.GetCount();
        DetectTextDecorations(s.line, s.paths, s.fonts, 0, 0.5f, nullptr, nullptr, &s.taken);
        EXPECT_EQ(LineText(s.line), c.line);
        EXPECT_EQ(s.taken.GetCount(), c.rulesTaken);
        EXPECT_EQ(s.paths.GetCount(), paths - c.rulesTaken);
    }
}

TEST(DetectTextDecorations, CallbackLetsARuleStartBeforeTheText)
{
    struct Case {
        bool agree;
        const char* line;
    };
    for (const Case& c : {Case{true, "Total:u"}, Case{false, "Total"}}) {
        SCOPED_TRACE(c.agree);
        Sheet s;
        s.Word(u"Total", 100);
        // The rule starts 10 points before the word, so whether it counts as an underline is left
        // to the callback.
        s.Rule(90, 100, 125);
        // A non-const copy, since the callback's user argument is a plain void pointer and the
        // case is const.
        bool agree = c.agree;
        DetectTextDecorations(
            s.line, s.paths, s.fonts, 0, 0.5f,
            [](uint32_t, int kind, void* user) { return kind == 1 && *static_cast<bool*>(user); }, &agree, nullptr);
        EXPECT_EQ(LineText(s.line), c.line);
    }
}

TEST(DetectTextDecorations, TurnedPageComparesInItsOwnFrame)
{
    // On a page turned by 90 degrees the word runs up the page, its underline beside it; both
    // are made upright in the frame (word at y -110 to -100) and turned onto the page.
    Sheet s;
    CEDOCPhrase* word = s.f.PhraseIn(u"Total", CEDOCRect(100, -100, 125, -110));
    s.f.Release(word);
    s.line.AddTail(word);
    word->Rotate(90);
    for (ListPosition p = word->letters.GetHeadPosition(); p;)
        static_cast<CEDOCConstruct*>(word->letters.GetNextValue(p))->Rotate(90);
    CEDOCPath* rule = s.Rule(100, 100, 125);
    // Rule makes horizontal rules, so the ends are replaced. A frame point (x, y) lands on the
    // page at (-y, x): the word's lower edge at -110 becomes x 110, and its extent from 100 to 125
    // becomes the rule's range in y.
    rule->x1 = 110, rule->y1 = 100, rule->x2 = 110, rule->y2 = 125;
    // Copied after the turn, so that the later comparison shows the word back in page coordinates
    // when the detection returns.
    const CEDOCRect before = *word;
    DetectTextDecorations(s.line, s.paths, s.fonts, 90, 0.5f, nullptr, nullptr, nullptr);
    EXPECT_EQ(LineText(s.line), "Total:u");
    EXPECT_TRUE(word->IsEqual(before));
    EXPECT_TRUE(s.paths.IsEmpty());
}

TEST(AlignType3PhraseHeights, Type3TakesTheExtentOfANeighbour)
{
    ModelFactory f;
    CEDOCFont* type3 = f.Font(0.5f, 0, 0, CEDOCFont::kType3);
    CEDOCFont* plain = f.Font(0.5f);
    struct Case {
        const char* name;
        bool type3First;
        CEDOCRect type3Box;
        CEDOCRect expected;
    };
    // Only top and bottom are expected to change: a box from 114 down to 98 beside a phrase from
    // 110 to 100 takes 110 and 100 but keeps 150 and 170 as its sides. The box from 140 to 120
    // shares no height with the phrase and stays as it is.
    const Case cases[] = {
        {"tall glyph box after a normal phrase", false, CEDOCRect(150, 114, 170, 98), CEDOCRect(150, 110, 170, 100)},
        {"before a normal phrase", true, CEDOCRect(50, 112, 70, 99), CEDOCRect(50, 110, 70, 100)},
        {"no vertical overlap", false, CEDOCRect(150, 140, 170, 120), CEDOCRect(150, 140, 170, 120)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEDOCObList phrases(10);
        // These phrases are not released, so they remain the factory's and nothing here deletes
        // them.
        CEDOCPhrase* normal = f.PhraseIn(u"Normal", CEDOCRect(100, 110, 130, 100), 10, plain);
        CEDOCPhrase* odd = f.PhraseIn(u"x", c.type3Box, 10, type3);
        // Both orders are tried because the neighbour may come before or after the Type 3 phrase.
        if (c.type3First)
            phrases.AddTail(odd), phrases.AddTail(normal);
        else
            phrases.AddTail(normal), phrases.AddTail(odd);
        AlignType3PhraseHeights(phrases);
        EXPECT_TRUE(odd->IsEqual(c.expected)) << odd->top << ' ' << odd->bottom;
    }
}

} // namespace
