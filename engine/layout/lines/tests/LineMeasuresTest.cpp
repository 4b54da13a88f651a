#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/lines/LineMeasures.h"
#include "engine/layout/tests/kit/GridPage.h"
#include "engine/layout/tests/kit/ModelFactory.h"

#include <gtest/gtest.h>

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
        line.objects.AddTailList(page.phrases);
    }
};

TEST(LineMeasures, EvenGaps)
{
    struct Case {
        const char* row;
        bool even;
    };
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
    MeasureGaps(objects, sum, mean, low, high, count, false, false, false, 2.0f);
    EXPECT_FLOAT_EQ(sum, 20);
    CEDOCObList empty(10);
    MeasureGaps(empty, sum, mean, low, high, count, true, true, false, 2.0f);
    EXPECT_EQ(count, 0);
    EXPECT_FLOAT_EQ(low, 1000);
}

// Objects without text give no character width, and so no base to measure their gaps against:
// the ratios are 0, never infinite.
TEST(LineMeasures, MeasureGapsWithoutABaseGivesNoRatio)
{
    ModelFactory f;
    CEDOCObList objects(10);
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
    EXPECT_TRUE(HasEvenGapsByMeasure(single, 0, 0, false, 0));
    Row even("one two three four");
    Row uneven("one two                three");
    EXPECT_TRUE(HasEvenGapsByMeasure(even.page.phrases, 100, 0, false, 1.25f));
    EXPECT_FALSE(HasEvenGapsByMeasure(uneven.page.phrases, 100, 0, false, 1.25f));
    EXPECT_FALSE(HasEvenGapsByMeasure(uneven.page.phrases, 1, 0, false, 100));
}

TEST(LineMeasures, WordsAndGaps)
{
    struct Case {
        const char* row;
        int words, plainWords;
        float averageGap;
    };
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
    EXPECT_EQ(LeadingRunWidth(objects), 0);
    objects.AddTail(f.Phrase(u"ab", 0, 0));   // 0..10, w 5
    objects.AddTail(f.Phrase(u"cd", 10.4f, 0)); // within 0.5 of the run
    objects.AddTail(f.Phrase(u"ef", 30, 0));
    EXPECT_FLOAT_EQ(LeadingRunWidth(objects), 20.4f);
    CEDOCObList picture(10);
    picture.AddTail(f.Image(CEDOCRect(5, 10, 12, 0)));
    EXPECT_FLOAT_EQ(LeadingRunWidth(picture), 7);
}

TEST(LineMeasures, TextShape)
{
    struct Case {
        const char* row;
        bool titleCase, upperCase, mostlyNonWords;
    };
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

} // namespace
