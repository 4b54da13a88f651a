/*
 * Checks the decision whether a line continues the paragraph above it, and the small character and
 * phrase tests that belong to it. TryJoin feeds a block of lines to CanLineJoinParagraph in
 * reading order and reports the answer for the last line together with the alignment flags left
 * over. It does so with and without a JoinDominantMemo, since the memo may save work but must not
 * change an answer. A separate test hands in memos naming various lines to pin down when one is
 * used.
 */
#include "engine/layout/lines/ParagraphJoin.h"

#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/tests/kit/TextBlocks.h"

#include <gtest/gtest.h>

using namespace layout_test;

namespace {

// Builds a paragraph from all lines but the last, then asks whether the last joins it.
struct JoinRun {
    bool joins;
    int flags;
};

// The block needs at least one line, because the last is taken off as the candidate. With fewer
// than three, no join is tried before the candidate's own.
JoinRun TryJoin(TextBlockBuilder& block, int flags, float left, float right)
{
    CEDOCObList lines;
    block.TakeLines(lines);
    auto* candidate = static_cast<BHybridLine*>(lines.RemoveTail());
    // Paragraph splitting lends the tests the dominant phrase of the line tested last: the
    // answers are the same with it as without.
    JoinRun runs[2];
    for (int lent = 0; lent < 2; ++lent) {
        JoinDominantMemo memo;
        JoinDominantMemo* dominants = lent ? &memo : nullptr;
        // Edges and flags start afresh in each run, so that nothing the first run changed can
        // reach the second and hide a difference.
        float l1 = left, l2 = left, r1 = right, r2 = right;
        CEDOCObList paragraph;
        bool joined = true;
        int bits = flags;
        // Earlier lines join one by one, as paragraph splitting feeds them.
        for (ListPosition p = lines.GetHeadPosition(); p;) {
            auto* line = static_cast<BHybridLine*>(lines.GetNextValue(p));
            // The first line has no paragraph to join yet and is simply added.
            if (!paragraph.IsEmpty())
                joined = joined &&
                         CanLineJoinParagraph(paragraph, *line, bits, l1, r1, l2, r2, -1, left, right, dominants);
            paragraph.AddTail(line);
        }
        EXPECT_TRUE(joined) << "the paragraph itself should hold together";
        // A braced initialiser is evaluated left to right, so bits is read after the call has
        // updated it. Swapping the two fields of JoinRun would record the flags from before the
        // call.
        runs[lent] = {CanLineJoinParagraph(paragraph, *candidate, bits, l1, r1, l2, r2, -1, left, right, dominants),
                      bits};
    }
    EXPECT_EQ(runs[1].joins, runs[0].joins);
    EXPECT_EQ(runs[1].flags, runs[0].flags);
    // The candidate goes back into the list so that the one loop below deletes it with the others.
    lines.AddTail(candidate);
    while (!lines.IsEmpty())
        delete lines.RemoveHead();
    return runs[0];
}

} // namespace

TEST(ParagraphJoin, Decisions)
{
    struct Case {
        const char* name;
        void (*build)(TextBlockBuilder&);
        bool joins;
        int flagsAfter; // -1: not checked
    };
    const Case cases[] = {
        {"two amounts in a column stay apart",
         [](TextBlockBuilder& b) {
             b.Line(u"1,234.00", 100);
             b.Line(u"567.00", 100);
         },
         false, -1},
        {"flush lines keep every alignment",
         [](TextBlockBuilder& b) { b.Paragraph(4, 72, 300, 300); },
         true, kAlignAll},
        {"lower case after a slightly short line continues",
         [](TextBlockBuilder& b) {
             // The column ends at 300 and the short line at 280. The next line opens with a word
             // too long for the 20 units left, so the early end is a normal wrap.
             b.Paragraph(3, 72, 300, 300);
             b.Line(u"words that stop a little early", 72, 280);
             b.Line(u"extraordinarily long words follow", 72, 300);
         },
         true, -1},
        {"a capital after a short line ending a sentence starts anew",
         [](TextBlockBuilder& b) {
             // This has the same geometry as the case before, but the full stop followed by a
             // capital turns the answer round.
             b.Paragraph(3, 72, 300, 300);
             b.Line(u"a sentence ends right here.", 72, 280);
             b.Line(u"Extraordinarily long words follow", 72, 300);
         },
         false, -1},
        {"a ragged left edge clears left and justified",
         [](TextBlockBuilder& b) {
             // The three lines span 100 to 250, 115 to 235 and 108 to 242. Their middles are all
             // 175 while both edges move, so centred is the one alignment left.
             b.Line(u"centred words of a heading line", 100, 250);
             b.Line(u"centred words of a heading", 115, 235);
             b.Line(u"centred words of the heading", 108, 242);
         },
         true, kAlignCentred},
        {"a bullet phrase never continues",
         [](TextBlockBuilder& b) {
             b.Paragraph(2, 72, 300, 300);
             b.Line(u"\u2022 item text follows here", 72, 300);
         },
         false, -1},
        {"a font change at a sentence start",
         [](TextBlockBuilder&) {},
         false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        TextBlockBuilder block(factory);
        // This case needs a second font from the factory, which a build function cannot reach: it
        // is a plain function pointer and is given the builder alone. The case is therefore picked
        // out by its name, which must match the table entry exactly.
        if (std::string(c.name) == "a font change at a sentence start") {
            CEDOCFont* other = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "Other");
            block.Paragraph(2, 72, 300, 300);
            block.Line(u"New words in another face here", 72, 300, 0, other);
        } else {
            c.build(block);
        }
        JoinRun run = TryJoin(block, kAlignAll, 72, 300);
        EXPECT_EQ(run.joins, c.joins);
        // Flags are compared just for joining lines, and -1 in the table leaves them unchecked.
        if (c.joins && c.flagsAfter >= 0) {
            EXPECT_EQ(run.flags, c.flagsAfter);
        }
    }
}

TEST(ParagraphJoin, DominantMemoOnlyForTheParagraphsLastLine)
{
    // A memo names the line its phrase belongs to: one left by another line is passed over,
    // while one for the paragraph's last line is taken as it stands.
    ModelFactory factory;
    TextBlockBuilder block(factory);
    block.Paragraph(3, 72, 300, 300);
    CEDOCObList lines;
    block.TakeLines(lines);
    auto* candidate = static_cast<BHybridLine*>(lines.RemoveTail());
    const BHybridLine* first = LineAt(lines, lines.GetHeadPosition());
    const BHybridLine* last = LineAt(lines, lines.GetTailPosition());
    // The phrase is far larger than the block's text, so a join is refused if the memo is
    // believed. That makes the use of the memo visible in the result.
    const CEDOCPhrase* large = factory.Phrase(u"Large", 72, 500, 30);
    struct Case {
        const char* name;
        const BHybridLine* line;
        bool joins;
    };
    for (const Case& c : {Case{"no line yet", nullptr, true}, Case{"an earlier line", first, true},
                          Case{"the candidate itself", candidate, true},
                          Case{"the last line, with a phrase far larger than the candidate's", last, false}}) {
        SCOPED_TRACE(c.name);
        JoinDominantMemo memo{c.line, large};
        int bits = kAlignAll;
        float l1 = 72, l2 = 72, r1 = 300, r2 = 300;
        EXPECT_EQ(CanLineJoinParagraph(lines, *candidate, bits, l1, r1, l2, r2, -1, 72, 300, &memo), c.joins);
        // After the call the memo names the candidate whether it joined or not, which readies it
        // for the line that follows.
        EXPECT_EQ(memo.line, candidate);
    }
    lines.AddTail(candidate);
    while (!lines.IsEmpty())
        delete lines.RemoveHead();
}

TEST(ParagraphJoin, CharacterTests)
{
    for (char16_t u : {u'.', u'!', u'?', u':', u')', u'"', char16_t(0x3002), char16_t(0xFF1F)})
        EXPECT_TRUE(IsSentenceEnd(u)) << int(u);
    for (char16_t u : {u',', u'a', u';'})
        EXPECT_FALSE(IsSentenceEnd(u)) << int(u);
    for (char16_t u : {u'a', u'z', u'$', char16_t(0xFF41), char16_t(0xFE69)})
        EXPECT_FALSE(CanBeginSentence(u)) << int(u);
    // The last value is a lower-case e with an acute accent: it is accepted, so the test is not a
    // general check for upper case.
    for (char16_t u : {u'A', u'1', u'(', char16_t(0xE9)})
        EXPECT_TRUE(CanBeginSentence(u)) << int(u);

    ModelFactory factory;
    struct Bullet {
        std::u16string text;
        bool bullet;
    };
    for (const Bullet& b : {Bullet{u"(a)", true}, Bullet{u"\u2022", true}, Bullet{u"#", true},
                            Bullet{u"(ab", false}, Bullet{u"a", false}, Bullet{u"--", false}})
        EXPECT_EQ(IsBulletPhrase(*factory.Phrase(b.text, 0, 0)), b.bullet);

    struct Run {
        std::vector<std::u16string> words;
        bool fromEnd;
        bool run;
    };
    // The flag picks the end the run is read from: "text" before "..." passes from the end. Mixed
    // symbols as in "*-*" fail, while a letter after a row of equal symbols, as in "*x", does not.
    for (const Run& r : {Run{{u"***", u"text"}, false, true}, Run{{u"*", u"*", u"*x"}, false, true},
                         Run{{u"*-*"}, false, false}, Run{{u"text", u"..."}, true, true},
                         Run{{u"a1"}, false, false}, Run{{u"--"}, false, true}}) {
        CEDOCObList objects;
        float x = 0;
        for (const auto& w : r.words) {
            CEDOCPhrase* phrase = factory.Phrase(w, x, 0);
            objects.AddTail(phrase);
            // A gap of 5 keeps the phrases in order from left to right without touching.
            x = phrase->right + 5;
        }
        EXPECT_EQ(IsSymbolRun(objects, r.fromEnd), r.run);
    }
}
