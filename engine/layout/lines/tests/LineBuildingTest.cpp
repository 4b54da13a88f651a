#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/tests/kit/GridPage.h"
#include "engine/layout/tests/kit/LinePrinter.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCLetter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using layout_test::GridPage;
using layout_test::ModelFactory;
using layout_test::PrintLeaders;
using layout_test::PrintLine;
using layout_test::PrintLines;

// Lines as the page analysis builds them (downward, rotated text on), optionally with leaders
// and underscore merging.
int Build(const CEDOCObList& phrases, BHybridLineList& lines, bool leaders = false, bool underscores = false,
          int* leaderCount = nullptr)
{
    return BuildHybridLines(phrases, lines, false, leaders, leaderCount, false, false, underscores, true);
}

const BHybridLine& LineAt(const BHybridLineList& lines, int index)
{
    return *static_cast<const BHybridLine*>(lines.GetAtValue(lines.FindIndex(index)));
}

TEST(BuildHybridLines, GridPageGivesOneLinePerRow)
{
    ModelFactory f;
    GridPage page(f, {
                         "Hello world",
                         "",
                         "Second line   here",
                     });
    BHybridLineList lines(true);
    EXPECT_EQ(Build(page.phrases, lines), 2);
    EXPECT_EQ(PrintLines(lines), "[Hello][world]\n[Second][line][here]");
    EXPECT_FLOAT_EQ(LineAt(lines, 0).top, page.pageTop);
    BHybridLineList none(true);
    EXPECT_EQ(Build(CEDOCObList(10), none), 0);
}

TEST(JoinPhrasesIntoLines, HowFarBelowAPhraseMayStartAndStillJoin)
{
    struct Case {
        float raise; // the phrase's top above the line's bottom, in its heights
        int lines;
    };
    const Case cases[] = {{0.4f, 1}, {0.3f, 2}, {1.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raise);
        ModelFactory f;
        CEDOCObList phrases(10);
        phrases.AddTail(f.Phrase(u"first", 0, 100));
        phrases.AddTail(f.Phrase(u"next", 40, 100 + 10 * c.raise - 10));
        BHybridLineList lines(true);
        JoinPhrasesIntoLines(phrases, lines, false, false);
        EXPECT_EQ(lines.GetCount(), c.lines);
    }
}

TEST(JoinPhrasesIntoLines, OverlappingPhrasesOfLittleVerticalOverlapCollide)
{
    struct Case {
        float shift; // horizontal overlap with the line's phrase, in points
        float drop;  // how far the second phrase lies below the first
        int lines;
    };
    // Character width 5: an overlap of more than 2.5 counts; vertical overlap under 7.5 of 10.
    const Case cases[] = {{4, 3, 2}, {2, 3, 1}, {4, 2, 1}, {0, 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shift << " " << c.drop);
        ModelFactory f;
        CEDOCObList phrases(10);
        phrases.AddTail(f.Phrase(u"word", 0, 100));
        phrases.AddTail(f.Phrase(u"over", 20 - c.shift, 100 - c.drop));
        BHybridLineList lines(true);
        JoinPhrasesIntoLines(phrases, lines, false, false);
        EXPECT_EQ(lines.GetCount(), c.lines);
    }
}

TEST(JoinPhrasesIntoLines, APhraseWaitingAtTheSameHeightThatClashesOpensTheNextLine)
{
    // A row of phrases 3 below a line's phrase: each would join the line, unless one of the row
    // clashes with it (a horizontal overlap of more than half a character), and then the whole
    // row starts the next line. The row is taken from its first phrase on, so the others wait.
    // Lines list their phrases in the order they joined.
    struct Case {
        float word;                    // left edge of the line's phrase, 20 wide
        std::vector<float> row;        // left edges of the row's phrases, 20 wide each
        const char* lines;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {0, {16, 60}, "[word]\n[a][b]"},          // the first of the row clashes
        {0, {40, 60}, "[word][a][b]"},             // the row beside the line, on its right
        {100, {10, 130}, "[word][a][b]"},          // a waiting phrase beside it, on its left
        {100, {84, 130}, "[word]\n[a][b]"},        // ... and over its left end
        {100, {10, 40, 84, 130}, "[word]\n[a][b][c][d]"}, // a clash deep in the row
        {0, {nan, 60}, "[word]\n[a][b]"},          // an edge that is no number clashes
        {0, {-20, 20, 60}, "[word][a][b][c]"},     // touching on either side
        {0, {60, 16, 90}, "[word]\n[a][b][c]"},     // a row out of order: the clash is not at its ends
        {0, {60, 16, 40, 130}, "[word]\n[a][b][c][d]"}, // ... out of order only past its start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        ModelFactory f;
        CEDOCObList phrases(10);
        phrases.AddTail(f.PhraseIn(u"word", CEDOCRect(c.word, 110, c.word + 20, 100)));
        std::u16string name = u"a";
        for (float left : c.row) {
            phrases.AddTail(f.PhraseIn(name, CEDOCRect(left, 107, std::isnan(left) ? 20 : left + 20, 97)));
            ++name[0];
        }
        BHybridLineList lines(true);
        JoinPhrasesIntoLines(phrases, lines, false, false);
        EXPECT_EQ(PrintLines(lines), c.lines);
    }
}

TEST(JoinPhrasesIntoLines, PhrasesAreTakenFromTheHighestTopAndEqualTopsInListOrder)
{
    // Phrases side by side, 10 high, their tops as given; a line lists its phrases in the
    // order they joined. The two zeros are one top, and a top that is no number is the
    // highest of all. Longer lists run down the page in stretches, rise, or mix rows.
    struct Case {
        std::vector<float> tops;
        const char* lines;
    };
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {{0, 0, 0}, "[a][b][c]"},
        {{0, -0.0f, 0}, "[a][b][c]"},
        {{-0.0f, 0, -0.0f}, "[a][b][c]"},
        {{0, 1, 0}, "[b][a][c]"},
        {{-1, 0, -2}, "[b][a][c]"},
        {{nan, 0, 0}, "[a][b][c]"},
        {{0, nan, inf}, "[b][c][a]"},
        {{inf, nan, 0}, "[a][b][c]"},
        {{5, 5, 0, 5, 5, 0}, "[a][b][d][e][c][f]"},
        {{0, 1, 2, 3, 4, 5}, "[f][e][d][c][b][a]"},
        {{3, 0, 4, 1, 5, 2}, "[e][c][a][f][d][b]"},
        {{2, 1, 2, 1, 2, 1}, "[a][c][e][b][d][f]"},
        {{4, 4, 1, 2, 2, 0, 3}, "[a][b][g][d][e][c][f]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        ModelFactory f;
        CEDOCObList phrases(10);
        for (size_t i = 0; i < c.tops.size(); ++i) {
            const float left = 30.0f * static_cast<float>(i);
            phrases.AddTail(f.PhraseIn(std::u16string(1, static_cast<char16_t>(u'a' + i)),
                                       CEDOCRect(left, c.tops[i], left + 20, -10)));
        }
        BHybridLineList lines(true);
        JoinPhrasesIntoLines(phrases, lines, false, false);
        EXPECT_EQ(PrintLines(lines), c.lines);
    }
}

TEST(JoinPhrasesIntoLines, ALineSpansTheHeightOfMostOfItsText)
{
    // The line starts at the highest phrase, a short one; the longer one that joins it sets
    // its extent, whether a line follows it or not.
    for (bool below : {false, true}) {
        SCOPED_TRACE(below);
        ModelFactory f;
        CEDOCObList phrases(10);
        phrases.AddTail(f.PhraseIn(u"a", CEDOCRect(0, 112, 5, 100)));
        phrases.AddTail(f.PhraseIn(u"abcdefgh", CEDOCRect(20, 111, 60, 101)));
        if (below)
            phrases.AddTail(f.PhraseIn(u"below", CEDOCRect(0, 80, 25, 70)));
        BHybridLineList built(true);
        JoinPhrasesIntoLines(phrases, built, false, false);
        ASSERT_EQ(built.GetCount(), below ? 2 : 1);
        const BHybridLine& line = LineAt(built, 0);
        EXPECT_EQ(PrintLine(line), "[a][abcdefgh]");
        EXPECT_FLOAT_EQ(line.top, 111);
        EXPECT_FLOAT_EQ(line.bottom, 101);
    }
}

TEST(JoinPhrasesIntoLines, SkewedLinesKeepTheirWords)
{
    // Three lines of wide words set at a skew: over the line's length one end rises or falls
    // by more than the distance between lines.
    struct Case {
        float angle;
    };
    for (const Case c : {Case{358}, Case{2}, Case{355}, Case{5}}) {
        SCOPED_TRACE(c.angle);
        ModelFactory f;
        const double a = c.angle * 3.14159265358979323846 / 180;
        const double dx = std::cos(a), dy = -std::sin(a);
        const char16_t* words[3][6] = {{u"a1", u"a2", u"a3", u"a4", u"a5", u"a6"},
                                       {u"b1", u"b2", u"b3", u"b4", u"b5", u"b6"},
                                       {u"c1", u"c2", u"c3", u"c4", u"c5", u"c6"}};
        CEDOCObList phrases(10);
        for (int row = 0; row < 3; ++row)
            for (int i = 0; i < 6; ++i) {
                const double t = 75.0 * i, w = 70, h = 10;
                const double x = 50 + t * dx, y = 700 - 14.0 * row + t * dy;
                const double xs[] = {x, x + w * dx, x - h * dy, x + w * dx - h * dy};
                const double ys[] = {y, y + w * dy, y + h * dx, y + w * dy + h * dx};
                const CEDOCRect box(static_cast<float>(*std::min_element(xs, xs + 4)),
                                    static_cast<float>(*std::max_element(ys, ys + 4)),
                                    static_cast<float>(*std::max_element(xs, xs + 4)),
                                    static_cast<float>(*std::min_element(ys, ys + 4)));
                CEDOCPhrase* phrase = f.PhraseIn(words[row][i], box);
                phrase->angle = c.angle;
                phrases.AddTail(phrase);
            }
        const CEDOCRect first = *AsConstruct(phrases.GetHead());
        BHybridLineList lines(true);
        EXPECT_EQ(Build(phrases, lines), 3);
        EXPECT_EQ(PrintLines(lines), "[a1][a2][a3][a4][a5][a6]\n[b1][b2][b3][b4][b5][b6]\n[c1][c2][c3][c4][c5][c6]");
        // The boxes are the page's again.
        EXPECT_EQ(AsConstruct(phrases.GetHead())->top, first.top);
        EXPECT_EQ(AsConstruct(phrases.GetHead())->left, first.left);
    }
}

TEST(JoinPhrasesIntoLines, SteeplySlantedWordsFormOneLine)
{
    // Words along a diagonal (a label set at 45 degrees): their boxes overlap along it, yet
    // they read as one line, beside a level line elsewhere on the page.
    for (float angle : {315.0f, 45.0f, 300.0f}) {
        SCOPED_TRACE(angle);
        ModelFactory f;
        const double a = -angle * 3.14159265358979323846 / 180;
        const double dx = std::cos(a), dy = std::sin(a), h = 10;
        CEDOCObList phrases(10);
        double t = 0;
        for (const char16_t* word : {u"Text", u"set", u"on", u"slant"}) {
            const double length = 6.0 * static_cast<double>(std::char_traits<char16_t>::length(word));
            const double x = 100 + t * dx, y = 400 + t * dy;
            const double xs[] = {x, x + length * dx, x - h * dy, x + length * dx - h * dy};
            const double ys[] = {y, y + length * dy, y + h * dx, y + length * dy + h * dx};
            const CEDOCRect box(static_cast<float>(*std::min_element(xs, xs + 4)),
                                static_cast<float>(*std::max_element(ys, ys + 4)),
                                static_cast<float>(*std::max_element(xs, xs + 4)),
                                static_cast<float>(*std::min_element(ys, ys + 4)));
            CEDOCPhrase* phrase = f.PhraseIn(word, box);
            phrase->angle = angle;
            auto* letter = new CEDOCLetter();
            letter->baselineStart = {static_cast<float>(x), static_cast<float>(y)};
            letter->baselineEnd = {static_cast<float>(x + length * dx), static_cast<float>(y + length * dy)};
            phrase->letters.AddTail(letter);
            phrases.AddTail(phrase);
            t += length + 4;
        }
        phrases.AddTail(f.Phrase(u"level", 300, 700));
        phrases.AddTail(f.Phrase(u"line", 340, 700));
        const CEDOCRect first = *AsConstruct(phrases.GetHead());
        BHybridLineList lines(true);
        EXPECT_EQ(Build(phrases, lines), 2);
        const std::string printed = PrintLines(lines);
        EXPECT_NE(printed.find("[Text][set][on][slant]"), std::string::npos) << printed;
        EXPECT_NE(printed.find("[level][line]"), std::string::npos) << printed;
        EXPECT_EQ(AsConstruct(phrases.GetHead())->top, first.top);
        EXPECT_EQ(AsConstruct(phrases.GetHead())->left, first.left);
    }
}

TEST(JoinPhrasesIntoLines, UprightModeJoinsByBaseline)
{
    ModelFactory f;
    CEDOCFont* font = f.Font(0.5f, 2, -2);
    CEDOCObList phrases(10);
    CEDOCPhrase* low = f.Phrase(u"low", 0, 100, 10, font);
    phrases.AddTail(low);
    phrases.AddTail(f.Phrase(u"same", 30, 100.1f, 10, font));
    phrases.AddTail(f.Phrase(u"upper", 0, 115, 10, font));
    const CEDOCRect before = *low;
    BHybridLineList lines(true);
    JoinPhrasesIntoLines(phrases, lines, false, true);
    EXPECT_EQ(PrintLines(lines), "[upper]\n[low][same]");
    EXPECT_TRUE(low->IsEqual(before)); // widening undone
}

TEST(ExtractLeaders, Runs)
{
    struct Case {
        const char* name;
        std::u16string before; // text before the dots, empty for none
        std::u16string dots;
        float gap;
        int moved;
    };
    const Case cases[] = {
        {"ten dots after text", u"Intro", u"..........", 2, 10},
        {"five dots right after text", u"Intro", u".....", 2, 5},
        {"five dots far from text", u"Intro", u".....", 8, 0},
        {"five dots alone", u"", u".....", 0, 0},
        {"six dots alone", u"", u"......", 0, 6},
        {"after a comma", u"and,", u"..........", 2, 0},
        {"a single dot", u"end", u".", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        BHybridLine line;
        float x = 10;
        if (!c.before.empty()) {
            CEDOCPhrase* word = f.Phrase(c.before, x, 100);
            line.AddObject(word);
            x = word->right + c.gap;
        }
        CEDOCPhrase* dots = f.Phrase(c.dots, x, 100);
        line.AddObject(dots);
        line.AddObject(f.Phrase(u"7", dots->right + 2, 100));
        EXPECT_EQ(line.ExtractLeaders(u'.'), c.moved);
        EXPECT_EQ(line.leaders.GetCount(), c.moved > 0 ? 1 : 0);
    }
}

TEST(ExtractLeadersFromLines, TheFirstUnitWithARunIsTaken)
{
    // Dots are looked for first, then dashes, then replacement characters; a line gives up
    // the runs of one unit at most.
    struct Case {
        std::vector<std::u16string> texts; // after "Entry", 2 apart, ending in "7"
        int moved;
        const char* leaders;
    };
    const Case cases[] = {
        {{u"------"}, 6, "[------]"},
        {{u"..........", u"------"}, 10, "[..........]"},
        {{u"------", u"......"}, 6, "[......]"},
        {{u"\xFFFD\xFFFD\xFFFD\xFFFD\xFFFD\xFFFD"}, 6, "[\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD]"},
        {{u"--"}, 2, "[--]"},
        {{u"-.-.-.-"}, 0, ""},
        {{u"", u"------"}, 6, "[][------]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leaders);
        ModelFactory f;
        auto* line = new BHybridLine(f.Phrase(u"Entry", 10, 100));
        float x = AsConstruct(line->objects.GetHead())->right + 2;
        for (const std::u16string& text : c.texts) {
            CEDOCPhrase* phrase = f.Phrase(text, x, 100);
            line->AddObject(phrase);
            x = phrase->right + 2;
        }
        line->AddObject(f.Phrase(u"7", x, 100));
        CEDOCObList phrases(10);
        for (ListPosition p = line->objects.GetHeadPosition(); p;)
            phrases.AddTail(line->objects.GetNextValue(p));
        BHybridLineList lines(true);
        lines.AddTail(line);
        int count = 0;
        ExtractLeadersFromLines(lines, count);
        EXPECT_EQ(count, c.moved);
        EXPECT_EQ(PrintLeaders(*line), c.leaders);

        // A build finds the same runs from what its join read of the phrases, and keeps them
        // when there are three for the one line.
        BHybridLineList built(true);
        int builtCount = -1;
        Build(phrases, built, true, false, &builtCount);
        ASSERT_EQ(built.GetCount(), 1);
        const bool kept = c.moved >= 3;
        EXPECT_EQ(builtCount, kept ? c.moved : 0);
        EXPECT_EQ(PrintLeaders(LineAt(built, 0)), kept ? c.leaders : "");
    }
}

TEST(BuildHybridLines, TurnedObjectsInOnePlaceKeepTheirOrder)
{
    // Two phrases in one place (text drawn twice, or a plot mark's fill and outline) and one
    // beyond, turned or level: the line runs up the page at 90 degrees and down it at 270. The
    // two read in the order drawn: the join takes the earlier first, and each sort of a line
    // running up turns the two round, but the line is sorted twice.
    struct Case {
        float angle;
        bool leaders;
        const char* lines;
    };
    const Case cases[] = {
        {90, false, "[c][a][b]"},  {270, false, "[a][b][c]"}, {0, false, "[a][b][c]"},
        {90, true, "[c][a][b]"},   {270, true, "[a][b][c]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " " << c.leaders);
        ModelFactory f;
        CEDOCObList phrases(10);
        const bool level = c.angle == 0;
        for (const auto& [text, at] : {std::pair{u"a", 0.0f}, std::pair{u"b", 0.0f}, std::pair{u"c", 25.0f}}) {
            CEDOCPhrase* phrase = level ? f.PhraseIn(text, CEDOCRect(at, 110, at + 20, 100))
                                        : f.PhraseIn(text, CEDOCRect(100, at + 20, 110, at));
            phrase->angle = c.angle;
            phrases.AddTail(phrase);
        }
        BHybridLineList lines(true);
        Build(phrases, lines, c.leaders);
        EXPECT_EQ(PrintLines(lines), c.lines);
    }
}

TEST(BuildHybridLines, ASpaceDrawnWhereAWordStartsFollowsTheWord)
{
    // "E", a space and "en" in the order drawn, the space and "en" starting at one place (an
    // accented letter's word drawn after its space): the space reads after the word, not inside
    // the name. Drawn after the word, it stays there.
    for (const bool spaceFirst : {true, false}) {
        SCOPED_TRACE(spaceFirst);
        ModelFactory f;
        CEDOCObList phrases(10);
        phrases.AddTail(f.PhraseIn(u"E", CEDOCRect(0, 110, 7, 100)));
        CEDOCPhrase* space = f.PhraseIn(u" ", CEDOCRect(7, 110, 12, 100));
        space->kind = CEDOCPhrase::TYPE_SPACE;
        CEDOCPhrase* word = f.PhraseIn(u"en", CEDOCRect(7, 110, 18, 100));
        phrases.AddTail(spaceFirst ? space : word);
        phrases.AddTail(spaceFirst ? word : space);
        BHybridLineList lines(true);
        Build(phrases, lines);
        EXPECT_EQ(PrintLines(lines), "[E][en][ ]");
    }
}

TEST(BuildHybridLines, LeadersKeptOnlyWhenThereAreEnough)
{
    struct Case {
        int lines;
        int leaderLines;
        int kept; // leader characters reported
    };
    // Ten dots per leader line: kept with at least three per line of the page.
    const Case cases[] = {{3, 3, 30}, {20, 4, 0}, {10, 3, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lines << " lines, " << c.leaderLines << " with leaders");
        ModelFactory f;
        CEDOCObList phrases(10);
        for (int i = 0; i < c.lines; ++i) {
            const float bottom = 700 - 20 * static_cast<float>(i);
            CEDOCPhrase* word = f.Phrase(u"Entry", 50, bottom);
            phrases.AddTail(word);
            float x = word->right + 2;
            if (i < c.leaderLines) {
                CEDOCPhrase* dots = f.Phrase(u"..........", x, bottom);
                phrases.AddTail(dots);
                x = dots->right + 2;
            }
            phrases.AddTail(f.Phrase(u"12", x, bottom));
        }
        BHybridLineList lines(true);
        int count = -1;
        Build(phrases, lines, true, false, &count);
        EXPECT_EQ(count, c.kept);
        const BHybridLine& first = LineAt(lines, 0);
        if (c.kept > 0) {
            EXPECT_EQ(PrintLine(first), "[Entry][12]");
            EXPECT_EQ(PrintLeaders(first), "[..........]");
        } else {
            EXPECT_EQ(PrintLine(first), "[Entry][..........][12]");
        }
    }
}

TEST(BuildHybridLines, UnderscoreLinesJoinTheTextAbove)
{
    ModelFactory f;
    CEDOCObList phrases(10);
    phrases.AddTail(f.Phrase(u"Name:", 50, 700));
    phrases.AddTail(f.Phrase(u"_____", 80, 688));
    BHybridLineList lines(true);
    Build(phrases, lines, false, true);
    EXPECT_EQ(PrintLines(lines), "[Name:][_____]");

    // As the first line there is nothing to join: the line is dropped.
    CEDOCObList first(10);
    first.AddTail(f.Phrase(u"_____", 80, 720));
    first.AddTail(f.Phrase(u"Name:", 50, 700));
    BHybridLineList dropped(true);
    Build(first, dropped, false, true);
    EXPECT_EQ(PrintLines(dropped), "[Name:]");
    // Without the merge both stay.
    BHybridLineList kept(true);
    Build(phrases, kept, false, false);
    EXPECT_EQ(kept.GetCount(), 2);
}

TEST(BuildHybridLines, RaisedAndLoweredScriptsStayInTheirLine)
{
    ModelFactory f;
    CEDOCObList phrases(10);
    CEDOCPhrase* word = f.Phrase(u"margin", 50, 700);
    CEDOCPhrase* footnote = f.Phrase(u"1", word->right, 704.5f, 6);
    CEDOCPhrase* h = f.Phrase(u"H", 200, 700);
    CEDOCPhrase* two = f.Phrase(u"2", h->right, 697, 6);
    CEDOCPhrase* o = f.Phrase(u"O", two->right, 700);
    for (CEDOCPhrase* p : {word, footnote, h, two, o})
        phrases.AddTail(p);
    BHybridLineList lines(true);
    ASSERT_EQ(Build(phrases, lines), 1);
    BHybridLine& line = *static_cast<BHybridLine*>(lines.GetHead());
    EXPECT_EQ(PrintLine(line), "[margin][1][H][2][O]");
    line.MarkScripts();
    EXPECT_EQ(footnote->flags & (CEDOCPhrase::kRaisedScript | CEDOCPhrase::kLoweredScript), CEDOCPhrase::kRaisedScript);
    EXPECT_GT(footnote->scriptOffset, 0);
    EXPECT_EQ(two->flags & (CEDOCPhrase::kRaisedScript | CEDOCPhrase::kLoweredScript), CEDOCPhrase::kLoweredScript);
    EXPECT_LT(two->scriptOffset, 0);
    EXPECT_EQ(word->flags, 0);
    EXPECT_EQ(o->flags, 0);
}

// TeX's logo sets its E lowered a fifth of an em and tucked a sixth of an em under the T: in a
// face whose average letter is narrow that is more than half a letter, and the E still belongs
// to its word rather than to a line of its own.
TEST(BuildHybridLines, ALetterTuckedUnderItsNeighbourStaysInItsLine)
{
    ModelFactory f;
    CEDOCFont* narrow = f.Font(0.324f);
    const float size = 9, ascent = 7.2f, drop = 1.9f;
    auto letter = [&](const char16_t* text, float left, float right, float bottom) {
        return f.PhraseIn(text, CEDOCRect(left, bottom + ascent, right, bottom), size, narrow);
    };
    CEDOCObList phrases(10);
    phrases.AddTail(letter(u"Other", 165.2f, 188.7f, 229.1f));
    phrases.AddTail(letter(u"T", 199.0f, 205.6f, 229.1f));
    phrases.AddTail(letter(u"E", 204.1f, 210.4f, 229.1f - drop));
    phrases.AddTail(letter(u"X", 209.3f, 216.2f, 229.1f));
    phrases.AddTail(letter(u"packages", 219.9f, 255.3f, 229.1f));
    phrases.AddTail(letter(u"emscol", 151.7f, 176.0f, 218.2f));
    BHybridLineList lines(true);
    ASSERT_EQ(Build(phrases, lines), 2) << PrintLines(lines);
    EXPECT_EQ(PrintLine(LineAt(lines, 0)), "[Other][T][E][X][packages]");
}

TEST(GroupIntoLines, SameLinesAsTheBuildWithoutTheMeasure)
{
    // A raised script and a taller phrase beside the words of the first line.
    ModelFactory f;
    GridPage page(f, {
                         "first line   of text",
                         "",
                         "second line",
                     });
    CEDOCPhrase* script = f.Phrase(u"1", 200, page.pageTop - 5.5f, 6);
    CEDOCPhrase* tall = f.Phrase(u"Big", 230, page.pageTop - 10, 20);
    page.phrases.AddTail(script);
    page.phrases.AddTail(tall);
    BHybridLineList built(true), grouped(true);
    const int count = Build(page.phrases, built);
    EXPECT_EQ(GroupIntoLines(page.phrases, grouped, true), count);
    EXPECT_EQ(PrintLines(grouped), PrintLines(built));
    EXPECT_EQ(PrintLines(grouped), "[first][line][of][text][1][Big]\n[second][line]");
    for (ListPosition p = built.GetHeadPosition(), q = grouped.GetHeadPosition(); p && q;)
        EXPECT_EQ(static_cast<const BHybridLine*>(built.GetNextValue(p))->angle,
                  static_cast<const BHybridLine*>(grouped.GetNextValue(q))->angle);
}

// The build orders and measures most lines as it joins them; it must give what joining, sorting,
// merging and measuring one after the other give.
TEST(BuildHybridLines, SameLinesAsTheStepsOneByOne)
{
    struct Spec {
        const char16_t* text;
        float left, bottom, size;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<Spec> phrases;
    };
    const Case cases[] = {
        // Equal weights and heights at four heights: the measure takes three of the four.
        {"steps of equal rank", {{u"aa", 0, 100, 10}, {u"bb", 30, 101, 10}, {u"cc", 60, 102, 10}, {u"dd", 90, 103, 10}}},
        {"the same, rising", {{u"aa", 90, 100, 10}, {u"bb", 60, 101, 10}, {u"cc", 30, 102, 10}, {u"dd", 0, 103, 10}}},
        {"level words", {{u"one", 0, 100, 10}, {u"two", 40, 100, 10}, {u"three", 80, 100, 10}, {u"four", 140, 100, 10}}},
        {"equal left edges", {{u"x", 10, 100, 10}, {u"y", 10, 100.5f, 10}, {u"zz", 40, 101, 10}, {u"w", 70, 101.5f, 10}}},
        {"equal left edges, unordered", {{u"x", 10, 100, 10}, {u"y", 10, 100.5f, 10}, {u"zz", 40, 100, 10}, {u"w", 70, 101, 10}}},
        {"a left edge that is no number", {{u"p", 0, 100, 10}, {u"q", nan, 100, 10}, {u"r", 60, 101, 10}}},
        // A raised script merged into its line, and a second line.
        {"merged script",
         {{u"text", 0, 100, 10}, {u"more", 50, 100, 10}, {u"1", 71, 108, 5}, {u"below", 0, 80, 10}, {u"it", 60, 80, 10}}},
    };
    auto same = [](const BHybridLineList& a, const BHybridLineList& b) {
        ASSERT_EQ(a.GetCount(), b.GetCount());
        for (ListPosition p = a.GetHeadPosition(), q = b.GetHeadPosition(); p && q;) {
            const auto* x = static_cast<const BHybridLine*>(a.GetNextValue(p));
            const auto* y = static_cast<const BHybridLine*>(b.GetNextValue(q));
            EXPECT_EQ(PrintLine(*x), PrintLine(*y));
            ASSERT_EQ(x->objects.GetCount(), y->objects.GetCount());
            for (ListPosition i = x->objects.GetHeadPosition(), j = y->objects.GetHeadPosition(); i && j;)
                EXPECT_EQ(x->objects.GetNextValue(i), y->objects.GetNextValue(j));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(x->top), std::bit_cast<std::uint32_t>(y->top));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(x->bottom), std::bit_cast<std::uint32_t>(y->bottom));
        }
    };
    auto steps = [](const CEDOCObList& phrases, BHybridLineList& lines) {
        BHybridLineList joined(false);
        JoinPhrasesIntoLines(phrases, joined, true, false);
        SortLinesObjects(joined, true);
        MergeLines(joined, lines, true, false, true);
        for (ListPosition p = lines.GetHeadPosition(); p;)
            static_cast<BHybridLine*>(lines.GetNextValue(p))->SortAndMeasure();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        CEDOCObList phrases(10);
        for (const Spec& spec : c.phrases)
            phrases.AddTail(f.Phrase(spec.text, spec.left, spec.bottom, spec.size));
        BHybridLineList built(true), stepped(true);
        Build(phrases, built);
        steps(phrases, stepped);
        same(built, stepped);
        // Lines already in the list take part in merging and are measured again.
        Build(phrases, built);
        steps(phrases, stepped);
        same(built, stepped);
    }
}

TEST(MarkScripts, BaselineFromTheFontsDescent)
{
    ModelFactory f;
    CEDOCFont* font = f.Font(0.5f, 0, -2);
    BHybridLine line;
    line.AddObject(f.Phrase(u"deep", 0, 98, 10, font)); // baseline 100
    CEDOCPhrase* level = f.Phrase(u"flat", 30, 100);    // no descent: baseline 100
    line.AddObject(level);
    line.MarkScripts();
    EXPECT_EQ(level->flags, 0);
    BHybridLine turned;
    CEDOCPhrase* rotated = f.Phrase(u"up", 0, 110);
    rotated->angle = 90;
    turned.AddObject(f.Phrase(u"base", 0, 100));
    turned.AddObject(rotated);
    turned.MarkScripts();
    EXPECT_EQ(rotated->flags, 0); // lines of turned text are not marked
}

TEST(MarkScripts, AFifthOfThePhrasesOwnHeightDecides)
{
    // A long phrase sets the base; a short one sits `shift` above it (below when negative).
    // A small phrase close to the base and lines far up the page still count.
    struct Case {
        float bottom, shift, size;
        int expected;
    };
    const Case cases[] = {
        {100, 2.5f, 10, CEDOCPhrase::kRaisedScript}, {100, 1.5f, 10, 0},
        {100, 1.0f, 4, CEDOCPhrase::kRaisedScript},  {100, -1.0f, 4, CEDOCPhrase::kLoweredScript},
        {100, 0.5f, 4, 0},                           {9000, 2.5f, 10, CEDOCPhrase::kRaisedScript},
        {9000, 1.5f, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bottom << " " << c.shift << " " << c.size);
        ModelFactory f;
        BHybridLine line;
        CEDOCPhrase* text = f.Phrase(u"the line itself", 0, c.bottom);
        CEDOCPhrase* small = f.Phrase(u"a", text->right, c.bottom + c.shift, c.size);
        line.AddObject(text);
        line.AddObject(small);
        line.MarkScripts();
        EXPECT_EQ(text->flags, 0);
        EXPECT_EQ(small->flags & (CEDOCPhrase::kRaisedScript | CEDOCPhrase::kLoweredScript), c.expected);
        if (c.expected) {
            EXPECT_NEAR(small->scriptOffset, c.shift, 0.01f);
        }
    }
}

TEST(EvenOutScriptSizes, TheSmallerTakesTheLargerSize)
{
    ModelFactory f;
    CEDOCObList objects(10);
    CEDOCPhrase* word = f.Phrase(u"x", 0, 100);
    CEDOCPhrase* power = f.Phrase(u"2", word->right, 105, 6);
    objects.AddTail(word);
    objects.AddTail(power);
    EvenOutScriptSizes(objects);
    EXPECT_FLOAT_EQ(power->size, 10);
    EXPECT_TRUE(power->flags & CEDOCPhrase::kRaisedScript);
    EXPECT_FLOAT_EQ(static_cast<CEDOCLetter*>(power->letters.GetHead())->size, 10);
}

TEST(LinesInterlock, ScriptsAndClashes)
{
    struct Case {
        const char* name;
        float upperLeft, upperBottom, upperSize;
        bool expected;
        int flags = 0;
    };
    // The lower line holds "base" from 50 to 70 at bottom 100, size 10.
    const Case cases[] = {
        {"a raised script right after the word", 70, 106, 6, true},
        {"a raised script far to the right", 120, 106, 6, false},
        {"a word of a line above, overlapping", 55, 106, 10, false},
        {"a raised script before the word", 44, 106, 6, true},
        {"a raised script with its baseline just under the word's top", 70, 109.5f, 6, true},
        {"a small word standing on the word's top", 70, 110, 6, false},
        // The lines of a segment are built again after the page's marked its scripts.
        {"a script marked raised when the page's lines were built", 70, 106, 6, true, CEDOCPhrase::kRaisedScript},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        CEDOCPhrase* script = f.Phrase(u"2", c.upperLeft, c.upperBottom, c.upperSize);
        script->flags |= c.flags;
        BHybridLine upper(script);
        BHybridLine lower(f.Phrase(u"base", 50, 100));
        EXPECT_EQ(LinesInterlock(upper, lower), c.expected);
    }
    ModelFactory f;
    const BHybridLine above(f.Phrase(u"word", 50, 120));
    const BHybridLine empty;
    EXPECT_TRUE(LinesInterlock(above, empty));
}

TEST(IsScriptOf, SidesAndFlags)
{
    ModelFactory f;
    CEDOCPhrase* word = f.Phrase(u"word", 50, 100);
    CEDOCPhrase* after = f.Phrase(u"1", 70.5f, 105, 6);
    CEDOCPhrase* before = f.Phrase(u"1", 46, 105, 6);
    EXPECT_TRUE(IsScriptOf(after, word, 0, 1.0f));
    EXPECT_FALSE(IsScriptOf(after, word, 1, 1.0f));
    EXPECT_TRUE(IsScriptOf(before, word, 1, 1.0f));
    EXPECT_FALSE(IsScriptOf(after, word, 2, 1.0f));
    EXPECT_FALSE(IsScriptOf(nullptr, word, 0, 1.0f));
    after->flags |= CEDOCPhrase::kRaisedScript; // already marked
    EXPECT_FALSE(IsScriptOf(after, word, 0, 1.0f));
    CEDOCPhrase* level = f.Phrase(u"1", 70.5f, 100, 6);
    EXPECT_FALSE(IsScriptOf(level, word, 0, 1.0f)); // on the baseline
}

TEST(ShouldMergeLines, SideBySideLinesAndVerticalText)
{
    ModelFactory f;
    // A taller phrase beside a line: lines that do not overlap horizontally and overlap well
    // vertically merge.
    BHybridLine earlier(f.Phrase(u"Big", 0, 100, 20));
    BHybridLine beside(f.Phrase(u"small", 40, 104));
    EXPECT_TRUE(ShouldMergeLines(beside, earlier, nullptr, true, false));
    BHybridLine below(f.Phrase(u"small", 40, 70));
    EXPECT_FALSE(ShouldMergeLines(below, earlier, nullptr, true, false));
    BHybridLine turned(f.Phrase(u"up", 0, 60));
    turned.angle = 90;
    EXPECT_FALSE(ShouldMergeLines(turned, earlier, nullptr, true, false)); // other angle
    BHybridLine empty;
    EXPECT_TRUE(ShouldMergeLines(below, empty, nullptr, true, false));
}

TEST(LineLists, Measures)
{
    ModelFactory f;
    BHybridLineList lines(true);
    lines.AddTail(new BHybridLine(f.Phrase(u"abc", 10, 100)));
    lines.AddTail(new BHybridLine(f.Phrase(u"abcdef", 5, 80)));
    EXPECT_FLOAT_EQ(LeftmostLineStart(lines), 5);
    EXPECT_FLOAT_EQ(RightmostLineEnd(lines), 35);
    CEDOCRect bounds;
    ASSERT_TRUE(UnionLineBounds(lines, bounds));
    EXPECT_TRUE(bounds.IsEqual(CEDOCRect(5, 110, 35, 80)));
    BHybridLineList none(true);
    EXPECT_EQ(LeftmostLineStart(none), -1);
    EXPECT_FALSE(UnionLineBounds(none, bounds));
    CEDOCObList objects(10);
    CEDOCPhrase* turned = f.Phrase(u"a", 0, 0);
    turned->angle = 90;
    objects.AddTail(f.Image(CEDOCRect(0, 1, 1, 0)));
    objects.AddTail(turned);
    EXPECT_FLOAT_EQ(CommonAngle(objects), 90);
    objects.AddTail(f.Phrase(u"b", 0, 0));
    EXPECT_FLOAT_EQ(CommonAngle(objects), 0);
}

} // namespace
