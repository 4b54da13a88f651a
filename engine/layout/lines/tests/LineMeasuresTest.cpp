/*
 * Checks the measures taken over the phrases of a line: how even the gaps are, how many words
 * there are, and what the text looks like. Strings laid out on a one-row grid page turn a number
 * of spaces into a gap width; where exact positions or unusual text matter, phrases are placed by
 * hand through the factory. Some measures are asked of the line and others of a phrase list, and a
 * Row gives both views of the same text.
 */
#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/lines/LineMeasures.h"
#include "engine/layout/tests/kit/GridPage.h"
#include "engine/layout/tests/kit/ModelFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using layout_test::GridPage;
using layout_test::ModelFactory;

// A line of one row of a grid page (6 points per character cell).
struct Row {
    ModelFactory f;
    GridPage page;
    BHybridLine line;

    explicit Row(const char* text) : page(f, {text})
    {
        // The line gets the page's phrases, and page.phrases stays filled, so a test can use
        // either one after this.
        line.objects.AddTailList(page.phrases);
    }
};

TEST(LineMeasures, EvenGaps)
{
    struct Case {
        const char* row;
        bool even;
    };
    // A gap that fails between two words passes after a leading marker, because the marker's own
    // gap is not compared with the rest. A single word has no gaps and counts as even.
    const Case cases[] = {
        {"one two three four", true},
        {"one two            three", false},
        {"- one two three", true},              // a leading marker is skipped
        {"1.            one two three", true},  // even after the marker
        {"a              one two three", true}, // a one-letter start is skipped
        {"word", true},
        {"A B C", true},                        // letter labels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Row r(c.row);
        EXPECT_EQ(r.line.HasEvenGaps(), c.even);
    }
}

TEST(LineMeasures, EvenGapsOfAList)
{
    struct Case {
        const char* row;
        bool even;
    };
    // The allowance after a sentence end is limited: one space after "two." passes, six do not.
    const Case cases[] = {
        {"one two three four", true},
        {"one two         three", false},
        {"one two. Three four", true},    // the wider gap after a sentence end passes
        {"one two.      Three four", false},
        {"1.            one two three", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Row r(c.row);
        EXPECT_EQ(HasEvenGaps(r.page.phrases), c.even);
    }
}

// The flags are switched off one at a time over the same 20-point gap. The first takes the base
// width off each gap, the second halves a gap that follows a sentence end, and the halving comes
// before the subtraction.
TEST(LineMeasures, MeasureGapsHalvesSentenceGaps)
{
    ModelFactory f;
    CEDOCObList objects(10);
    objects.AddTail(f.Phrase(u"End.", 0, 100));   // width 20: u = 5
    objects.AddTail(f.Phrase(u"Next", 40, 100));  // gap 20
    float sum, mean, low, high;
    int count;
    MeasureGaps(objects, sum, mean, low, high, count, true, true, false, 2.0f);
    EXPECT_EQ(count, 1);
    EXPECT_FLOAT_EQ(sum, 5); // 20 / 2 less the base of 5
    MeasureGaps(objects, sum, mean, low, high, count, true, false, false, 2.0f);
    EXPECT_FLOAT_EQ(sum, 15);
    // With both flags off, the sum is the plain distance, 40 - 20 = 20.
    MeasureGaps(objects, sum, mean, low, high, count, false, false, false, 2.0f);
    EXPECT_FLOAT_EQ(sum, 20);
    CEDOCObList empty(10);
    MeasureGaps(empty, sum, mean, low, high, count, true, true, false, 2.0f);
    EXPECT_EQ(count, 0);
    // With no gaps, low comes back as 1000 and not 0, so count has to be looked at before low is
    // used.
    EXPECT_FLOAT_EQ(low, 1000);
}

// Objects without text give no character width, and so no base to measure their gaps against:
// the ratios are 0, never infinite.
TEST(LineMeasures, MeasureGapsWithoutABaseGivesNoRatio)
{
    ModelFactory f;
    CEDOCObList objects(10);
    // Empty text has no width, so the gaps are the distances between left edges: 20 and 30, which
    // makes the sum of 50 below. The sum stays a distance while mean, low and high are ratios to
    // the base.
    for (float left : {0.0f, 20.0f, 50.0f})
        objects.AddTail(f.Phrase(u"", left, 100));
    float sum, mean, low, high;
    int count;
    MeasureGaps(objects, sum, mean, low, high, count, false, false, false, 2.0f);
    EXPECT_EQ(count, 2);
    EXPECT_FLOAT_EQ(sum, 50);
    EXPECT_FLOAT_EQ(mean, 0);
    EXPECT_FLOAT_EQ(low, 0);
    EXPECT_FLOAT_EQ(high, 0);
}

TEST(LineMeasures, MeasureGapsLeavesOutTheGapAfterALabel)
{
    Row numbered("1.     alpha beta gamma delta");
    Row plain("one     alpha beta gamma delta");
    // The two highs need separate variables because the second call overwrites the other results.
    // The count of 4 checked below is therefore that of the plain row: five words, four gaps.
    float sum, mean, low, high, plainHigh;
    int count;
    MeasureGaps(numbered.page.phrases, sum, mean, low, high, count, false, false, false, 2.0f);
    MeasureGaps(plain.page.phrases, sum, mean, low, plainHigh, count, false, false, false, 2.0f);
    EXPECT_EQ(count, 4);
    EXPECT_LT(high, plainHigh); // the label's wide gap is not in the statistics
}

TEST(LineMeasures, EvenGapsByMeasure)
{
    ModelFactory f;
    CEDOCObList single(10);
    single.AddTail(f.Phrase(u"one", 0, 0));
    // A single phrase passes even with every limit at 0, as there is no gap to hold against them.
    EXPECT_TRUE(HasEvenGapsByMeasure(single, 0, 0, false, 0));
    Row even("one two three four");
    Row uneven("one two                three");
    EXPECT_TRUE(HasEvenGapsByMeasure(even.page.phrases, 100, 0, false, 1.25f));
    EXPECT_FALSE(HasEvenGapsByMeasure(uneven.page.phrases, 100, 0, false, 1.25f));
    // The uneven row fails whichever limit is the loose one: above, the second argument is 100 and
    // the last 1.25; here they are 1 and 100.
    EXPECT_FALSE(HasEvenGapsByMeasure(uneven.page.phrases, 1, 0, false, 100));
}

TEST(LineMeasures, WordsAndGaps)
{
    struct Case {
        const char* row;
        int words, plainWords;
        float averageGap;
    };
    // A line of one word gives 0 for CountWords and for the average gap, but 1 for
    // CountPlainWords. The other rows have single spaces throughout, so they share one average
    // whatever their words are.
    const Case cases[] = {
        {"word", 0, 1, 0},
        {"two words", 2, 2, 6.1f},
        {"12 $4.00 and x", 4, 2, 6.1f},
        {"a , b", 3, 2, 6.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Row r(c.row);
        EXPECT_EQ(r.line.CountWords(), c.words);
        EXPECT_EQ(r.line.CountPlainWords(), c.plainWords);
        EXPECT_NEAR(r.line.AverageGap(), c.averageGap, 1e-4);
    }
}

TEST(LineMeasures, LeadingRunWidth)
{
    ModelFactory f;
    CEDOCObList objects(10);
    // Asked before anything is added: an empty list has width 0.
    EXPECT_EQ(LeadingRunWidth(objects), 0);
    objects.AddTail(f.Phrase(u"ab", 0, 0));   // 0..10, w 5
    objects.AddTail(f.Phrase(u"cd", 10.4f, 0)); // within 0.5 of the run
    objects.AddTail(f.Phrase(u"ef", 30, 0));
    // The 0.4 gap after "ab" is bridged and counts towards the width, so the run goes from 0 to
    // 20.4. The 9.6 gap before "ef" ends it.
    EXPECT_FLOAT_EQ(LeadingRunWidth(objects), 20.4f);
    CEDOCObList picture(10);
    picture.AddTail(f.Image(CEDOCRect(5, 10, 12, 0)));
    // Measured from the object's own left edge, 12 - 5 = 7, and a picture can start a run as well
    // as text.
    EXPECT_FLOAT_EQ(LeadingRunWidth(picture), 7);
}

TEST(LineMeasures, TextShape)
{
    struct Case {
        const char* row;
        bool titleCase, upperCase, mostlyNonWords;
    };
    // Small words such as "of" and "the" may stay lower case in a title, but a capital on the
    // first word alone is not enough, and an all-capitals line is not title case. The answers can
    // overlap: "Tables 1 2 3 4" is title case and, with four of five phrases being numbers, mostly
    // non-words. Empty text gets false from all three.
    const Case cases[] = {
        {"The Harbour of the North", true, false, false},
        {"The harbour is north", false, false, false},
        {"HARBOUR OF THE NORTH", false, true, false},
        {"Tables 1 2 3 4", true, false, true},
        {"12 34 ab", false, false, true},
        {"", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Row r(c.row);
        EXPECT_EQ(IsTitleCaseLine(r.page.phrases), c.titleCase);
        EXPECT_EQ(IsUpperCaseLine(r.page.phrases), c.upperCase);
        EXPECT_EQ(HasMostlyNonWordPhrases(r.page.phrases), c.mostlyNonWords);
    }
}

// Words are words in every script; digits and lone letters stay labels.
TEST(LineMeasures, WordsOfEveryScript)
{
    struct Case {
        std::vector<std::u16string> phrases;
        bool mostlyNonWords;
    };
    // Some words carry punctuation at the end, such as the colon in the second case, and still
    // count as words. The digits in the sixth case lie outside ASCII, so comparing with '0' to '9'
    // would not recognise them.
    const Case cases[] = {
        {{u"despr\u00e9s", u"fam\u00edlia", u"posici\u00f3"}, false},
        {{u"\uFEEB\uFEE8\uFEAE", u"\uFB58\uFEAE\uFEA9\uFE8D\uFEB3", u"\uFEEB\uFE8E\uFBFC:"}, false},
        {{u"\u0627\u0644\u0639\u0631\u0628\u064A\u0629\u060C", u"\u05E9\u05DC\u05D5\u05DD"}, false},
        {{u"\u0939\u093F\u0928\u094D\u0926\u0940", u"\u1019\u103C\u1014\u103A", u"\uB370\uBE44\uC548"}, false},
        {{u"\u65E5\u672C\u8A9E", u"\u0395\u03BB\u03BB\u03AC\u03B4\u03B1", u"\u0420\u0443\u0441\u044C"}, false},
        {{u"\u06F1\u06F2", u"\u0661\u0662\u0663", u"\u00D7", u"\u00E9"}, true},
        {{u"12", u"34", u"ab"}, true},
    };
    for (const Case& c : cases) {
        ModelFactory f;
        CEDOCObList phrases(10);
        float x = 0;
        for (const std::u16string& text : c.phrases) {
            phrases.AddTail(f.Phrase(text, x, 0));
            x += 40;
        }
        // The cases have no names, so a failure is reported by its index in the table, counted
        // from 0.
        SCOPED_TRACE(static_cast<int>(&c - cases));
        EXPECT_EQ(HasMostlyNonWordPhrases(phrases), c.mostlyNonWords);
    }
}

} // namespace
