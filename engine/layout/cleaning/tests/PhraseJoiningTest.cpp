/*
 * Lays short runs of text at known positions and checks how the clean-up cuts them at currency
 * signs, joins touching ones into words and turns underscores into drawn rules. Results are read
 * back as one string with a bar between phrases, so a single comparison covers text, order and
 * number of pieces. The model factory deletes the phrases it made, while phrases and paths created
 * by the code under test must be deleted by the test itself. An object that the code under test
 * may delete has to be released from the factory first.
 */
#include "engine/layout/cleaning/PhraseJoining.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/page/model/CEDOCFont.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using layout_test::ModelFactory;

// Puts a bar between phrases, so three phrases read "US|$|100" and an empty list gives an empty
// string. Each unit is narrowed to one byte, which callers must allow for when the text is not
// ASCII.
std::string Texts(const CEDOCObList& list)
{
    std::string out;
    for (ListPosition p = list.GetHeadPosition(); p;) {
        const auto* phrase = static_cast<const CEDOCPhrase*>(list.GetNextValue(p));
        if (!out.empty())
            out += '|';
        for (int i = 0; i < phrase->text.GetLength(); ++i)
            out += static_cast<char>(phrase->text.GetAt(i));
    }
    return out;
}

TEST(SplitPhrasesAtCurrency, EverySignStandsAlone)
{
    struct Case {
        std::u16string text;
        float angle;
        const char* expected;
    };
    // A sign with no neighbours stays a single phrase, and text set at 90 degrees is not cut at
    // all, even though it holds a sign.
    const Case cases[] = {
        {u"US$100", 0, "US|$|100"},
        {u"$5", 0, "$|5"},
        {u"\u00A3", 0, "?"},
        {u"US$100", 90, "US$100"},
        {u"plain", 0, "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ModelFactory f;
        CEDOCObList phrases(10);
        CEDOCPhrase* phrase = f.Phrase(c.text, 100, 100);
        phrase->angle = c.angle;
        phrases.AddTail(phrase);
        SplitPhrasesAtCurrency(phrases);
        std::string got = Texts(phrases);
        // The pound sign arrives as the byte 0xA3 and becomes '?'. The cast to unsigned char
        // matters where char is signed: there the byte would be negative and never reach 0x80.
        for (char& ch : got)
            if (static_cast<unsigned char>(ch) >= 0x80)
                ch = '?';
        EXPECT_EQ(got, c.expected);
        // The pieces are new phrases the factory does not know.
        for (ListPosition p = phrases.GetHeadPosition(); p;) {
            CEDOCObject* piece = phrases.GetNextValue(p);
            if (piece != phrase)
                delete piece;
        }
    }
}

// Signs and near misses at every place of texts long and short, so that every lane of the
// quick pre-test and every tail length is met.
TEST(SplitPhrasesAtCurrency, SignsAreFoundAtEveryPlace)
{
    const char16_t signs[] = {u'$', 0xA3, 0x20AC, 0x5143};
    // Each value is close to a sign in some way: 0x23 and 0x25 stand on either side of the
    // dollar's 0x24, 0xA2 is just below 0xA3, 0x20A5 shares its high byte with 0x20AC, and 0x8024
    // has the dollar's low byte. A comparison that looks at part of a unit would fail here.
    const char16_t nearMisses[] = {u'#', u'%', 0xA2, 0x20A5, 0x8024};
    for (int length = 2; length <= 9; ++length) {
        for (int at = 0; at < length; ++at) {
            for (char16_t unit : signs) {
                SCOPED_TRACE(testing::Message() << "length " << length << " at " << at << " unit " << int(unit));
                std::u16string text(length, u'a');
                text[at] = unit;
                // Length 4 with the sign at 1 gives "a|?|aa". At the first or last place the empty
                // side is left out, so no empty piece may be produced there.
                std::string expected;
                if (at > 0)
                    expected = std::string(at, 'a') + '|';
                expected += '?';
                if (at + 1 < length)
                    expected += '|' + std::string(length - at - 1, 'a');
                ModelFactory f;
                CEDOCObList phrases(10);
                CEDOCPhrase* phrase = f.Phrase(text, 100, 100);
                phrases.AddTail(phrase);
                SplitPhrasesAtCurrency(phrases);
                std::string got;
                for (ListPosition p = phrases.GetHeadPosition(); p;) {
                    const auto* piece = static_cast<const CEDOCPhrase*>(phrases.GetNextValue(p));
                    if (!got.empty())
                        got += '|';
                    // Everything but the filler letter is written as '?', so the signs share one
                    // expected string whatever their code.
                    for (int i = 0; i < piece->text.GetLength(); ++i)
                        got += piece->text.GetAt(i) == u'a' ? 'a' : '?';
                }
                EXPECT_EQ(got, expected);
                for (ListPosition p = phrases.GetHeadPosition(); p;) {
                    CEDOCObject* piece = phrases.GetNextValue(p);
                    if (piece != phrase)
                        delete piece;
                }
            }
            for (char16_t unit : nearMisses) {
                std::u16string text(length, u'a');
                text[at] = unit;
                ModelFactory f;
                CEDOCObList phrases(10);
                phrases.AddTail(f.Phrase(text, 100, 100));
                SplitPhrasesAtCurrency(phrases);
                // An uncut text leaves one phrase, the factory's own, so there is nothing to
                // delete in this loop.
                EXPECT_EQ(phrases.GetCount(), 1) << "length " << length << " at " << at << " unit " << int(unit);
            }
        }
    }
}

// One run as drawn. Runs are placed one after another, each measured from the right edge of the
// run before it.
struct TextRun {
    std::u16string text;
    // A negative gap draws the run back over the one before it.
    float gap;  // from the previous run's right edge, in points (5 points a letter)
    int kind = CEDOCPhrase::TYPE_TEXT;
    int font = 0;  // 0 the common font, 1 another
    float size = 10;
};

TEST(JoinTouchingPhrases, TouchingRunsBecomeWords)
{
    struct Case {
        const char* name;
        std::vector<TextRun> runs;
        const char* output;
        const char* left;  // what stays in the input
    };
    // The limit for joining lies between 0.1 and 0.2 letter widths: with letters 5 wide, a gap of
    // 0.5 joins and 1.0 does not. A joined run's text moves into the first run and the second
    // stays in the input, as "ves" does. In the blank case "cd" is drawn 5 back, which puts it
    // right against "ab", yet the blank between them in the list still prevents the join.
    const Case cases[] = {
        {"two halves 0.1 widths apart", {{u"hal", 0}, {u"ves", 0.5f}}, "halves", "ves"},
        {"two halves 0.2 widths apart", {{u"hal", 0}, {u"ves", 1.0f}}, "hal|ves", ""},
        {"ellipsis cut into one and two stops", {{u"end", 0}, {u".", 0}, {u"..", 0}}, "end|.|..", ""},
        {"after a closing parenthesis", {{u"(a)", 0}, {u"b", 0}}, "(a)|b", ""},
        {"a blank run keeps touching runs apart",
         {{u"ab", 0}, {u" ", 0, CEDOCPhrase::TYPE_SPACE}, {u"cd", -5}},
         "ab|cd",
         " "},
        {"stars stick to stars", {{u"***", 0}, {u"**", 0}}, "*****", "**"},
        {"letters then stars", {{u"abc", 0}, {u"**", 0}}, "abc|**", ""},
        {"underscores then letters", {{u"__", 0}, {u"ab", 0}}, "__|ab", ""},
        {"another font", {{u"ab", 0}, {u"cd", 0, CEDOCPhrase::TYPE_TEXT, 1}}, "ab|cd", ""},
        {"another size", {{u"ab", 0}, {u"cd", 0, CEDOCPhrase::TYPE_TEXT, 0, 10.5f}}, "ab|cd", ""},
        {"currency inside a run", {{u"US$100", 0}}, "US|$|100", ""},
        {"hyphen run", {{u"ab", 0}, {u"--", 0}}, "ab|--", ""},
        {"a stop kerned back under its word", {{u"weary", 0}, {u".", -1.2f}}, "weary.", "."},
        {"a heading drawn back over the one before", {{u"2013", 0}, {u"Movement", -4}}, "2013|Movement", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        f.DefaultFont();
        CEDOCFont* other = f.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "Other");
        CEDOCObList input(10), output(10);
        // With "hal" running from 100 to 115 and a gap of 0.5, "ves" starts at 115.5.
        float right = 100;
        for (const TextRun& run : c.runs) {
            CEDOCPhrase* p = f.Phrase(run.text, right + run.gap, 100, run.size, run.font ? other : f.DefaultFont());
            p->kind = run.kind;
            right = p->right;
            input.AddTail(p);
        }
        JoinTouchingPhrases(input, output, nullptr, false);
        EXPECT_EQ(Texts(output), c.output);
        EXPECT_EQ(Texts(input), c.left);
        // Currency pieces are new phrases the factory does not know.
        for (CEDOCObList* list : {&input, &output})
            for (ListPosition p = list->GetHeadPosition(); p;) {
                CEDOCObject* o = list->GetNextValue(p);
                // Objects found in the factory are left to it; deleting them here too would free
                // them twice.
                if (!f.Objects().Find(o))
                    delete o;
            }
    }
}

TEST(JoinTouchingPhrases, JoinedRunGivesUpItsLetters)
{
    ModelFactory f;
    CEDOCObList input(10), output(10), deltas(10);
    CEDOCPhrase* a = f.Phrase(u"hal", 100, 100);
    CEDOCPhrase* b = f.Phrase(u"ves", 115, 100);
    // A lone delta far from the other runs: it must land in the separate list and not in the
    // output, which is why the output holds one phrase.
    CEDOCPhrase* delta = f.Phrase(u"\u0394", 200, 100);
    input.AddTail(a), input.AddTail(b), input.AddTail(delta);
    JoinTouchingPhrases(input, output, &deltas, true);
    ASSERT_EQ(output.GetCount(), 1);
    auto* copy = static_cast<CEDOCPhrase*>(output.GetHead());
    // With the copy flag the copy takes the joined run; the original stays as it was.
    EXPECT_NE(copy, a);
    EXPECT_EQ(copy->letters.GetCount(), 6);
    // Three letters of 5 from 100 end at 115, where the second run starts; the joined run
    // therefore ends at 130.
    EXPECT_FLOAT_EQ(copy->right, 130);
    EXPECT_EQ(a->letters.GetCount(), 3);
    // Even with the copy flag the swallowed run is emptied of letters, so a caller can tell it
    // from a run that still stands for itself.
    EXPECT_EQ(b->letters.GetCount(), 0);
    EXPECT_EQ(deltas.GetCount(), 1);
    // With the copy flag the input keeps its runs, unlike the call without it, where runs that
    // reach the output leave the input.
    EXPECT_EQ(input.GetCount(), 3);
    delete copy;
}

TEST(UnderscoresToRules, FillInLinesBecomeRules)
{
    struct Case {
        const char* name;
        bool overText;
        bool overField;
        uint32_t fieldBackground;
        const char* phrasesLeft;
        int rules;
    };
    // The run needs something beneath it to become a rule: alone on the page it stays text. Over
    // the field with the background 0xFFFFFF it is removed as well, but no rule is drawn in its
    // place.
    const Case cases[] = {
        {"over a form field", false, true, 0x80000000u, "Name", 1},
        {"typed over another run", true, false, 0x80000000u, "Name|xxxxxx", 1},
        {"alone on the page", false, false, 0x80000000u, "Name|______", 0},
        {"inside a field with a background", false, true, 0xFFFFFF, "Name", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        CEDOCFont* font = f.Font(0.5f, 0, -2);
        CEDOCObList phrases(10), fields(10), paths(10);
        phrases.AddTail(f.Phrase(u"Name", 100, 100, 10, font));
        CEDOCPhrase* run = f.Phrase(u"______", 130, 100, 10, font);  // 130 to 160
        run->textColor = 0x0000FF;
        // A run turned into a rule is deleted by the code under test, so the factory must not own
        // it. If the run is still in the list afterwards, the test deletes it below.
        f.Release(run);
        phrases.AddTail(run);
        // Covers 131 to 161, nearly the whole underscore run.
        if (c.overText)
            phrases.AddTail(f.Phrase(u"xxxxxx", 131, 100, 10, font));
        if (c.overField) {
            CEDOCFormField* field = f.FormField(1, CEDOCRect(128, 112, 162, 98));
            field->backgroundColor = c.fieldBackground;
            fields.AddTail(field);
        }
        UnderscoresToRules(phrases, fields, paths);
        EXPECT_EQ(Texts(phrases), c.phrasesLeft);
        ASSERT_EQ(paths.GetCount(), c.rules);
        if (phrases.Find(run))
            delete run;
        if (c.rules) {
            auto* rule = static_cast<CEDOCPath*>(paths.GetHead());
            EXPECT_FLOAT_EQ(rule->x1, 130);
            EXPECT_FLOAT_EQ(rule->x2, 160);
            // The rule's line runs midway between its bottom at 102 and its top at 103, which
            // agrees with its width of 1. Its colour is the run's text colour.
            EXPECT_FLOAT_EQ(rule->y1, 102.5f);
            EXPECT_FLOAT_EQ(rule->top, 103);
            EXPECT_FLOAT_EQ(rule->bottom, 102);
            EXPECT_EQ(rule->strokeColor, 0x0000FFu);
            EXPECT_FLOAT_EQ(rule->lineWidth, 1);
            EXPECT_EQ(rule->kind, CEDOCPath::kStraightLine);
            // The rule was created by the call and the local list is its only holder.
            delete rule;
        }
    }
}

} // namespace
