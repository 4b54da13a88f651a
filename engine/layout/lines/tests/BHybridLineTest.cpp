#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/tests/kit/LinePrinter.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCLetter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using layout_test::ModelFactory;
using layout_test::PrintLine;

TEST(BHybridLine, CopySharesObjectsButNotOwnership)
{
    ModelFactory f;
    auto* line = new BHybridLine(f.Phrase(u"word", 0, 100));
    line->ownedObjects.AddTail(new CEDOCPhrase());
    line->listDepth = 2;
    auto* copy = new BHybridLine(*line);
    EXPECT_EQ(PrintLine(*copy), "[word]");
    EXPECT_EQ(copy->listDepth, 2);
    EXPECT_TRUE(copy->ownedObjects.IsEmpty());
    // Each deletes what it owns once; the sanitizer build catches a second delete.
    delete line;
    delete copy;
}

TEST(BHybridLine, ConstructionAndAccessors)
{
    ModelFactory f;
    CEDOCPhrase* turned = f.Phrase(u"up", 0, 100);
    turned->angle = 90;
    BHybridLine line(turned);
    EXPECT_FLOAT_EQ(line.angle, 90);
    EXPECT_FLOAT_EQ(line.top, 110);
    line.AddObject(f.Phrase(u"flat", 20, 95));
    EXPECT_FLOAT_EQ(line.angle, 0);
    EXPECT_FLOAT_EQ(line.ComputeTop(), 110);
    EXPECT_FLOAT_EQ(line.ComputeBottom(), 95);
    EXPECT_EQ(line.GetFirstChar(), u'u');
    EXPECT_EQ(line.GetLastChar(), u't');
    EXPECT_EQ(line.MaxPhraseLength(), 4);

    BHybridLine empty;
    CEDOCRect bounds;
    EXPECT_FLOAT_EQ(empty.GetFirstObjectLeft(), -1);
    EXPECT_FLOAT_EQ(empty.GetLastObjectRight(), -1);
    EXPECT_FALSE(empty.GetBounds(bounds));
    EXPECT_EQ(empty.GetFirstPhrase(), nullptr);
    EXPECT_TRUE(empty.IsUnderscoreLine());
    EXPECT_EQ(empty.preset, 240);
    EXPECT_EQ(empty.listKind, -1);
}

TEST(BHybridLine, DominantExtentFollowsMostOfTheText)
{
    ModelFactory f;
    BHybridLine line(f.Phrase(u"body text here", 0, 100));
    line.AddObject(f.Phrase(u"B", 80, 96, 20)); // a tall initial
    line.SortAndMeasure();
    EXPECT_FLOAT_EQ(line.top, 110);
    EXPECT_FLOAT_EQ(line.bottom, 100);
    line.AddObject(f.Phrase(u"more body", 100, 100, 10));
    line.AddObject(f.Phrase(u"TALLER TEXT", 150, 98, 16));
    line.SortAndMeasure();
    EXPECT_FLOAT_EQ(line.top, 114); // two thirds of the text reach into the taller phrase
    EXPECT_EQ(PrintLine(line), "[body text here][B][more body][TALLER TEXT]");
}

TEST(BHybridLine, DominantExtentTakesTheLaterOfEqualObjects)
{
    // Weights 10, 3 and 3 (total 16, target 11): the long phrase and one of the two equal
    // short ones count, the later one in the line.
    struct Case {
        float firstBottom, secondBottom, bottom;
    };
    for (const Case& c : {Case{100, 95, 95}, Case{95, 100, 100}}) {
        SCOPED_TRACE(c.firstBottom);
        ModelFactory f;
        BHybridLine line(f.Phrase(u"abcdefghij", 0, 100));
        line.AddObject(f.Phrase(u"abc", 60, c.firstBottom));
        line.AddObject(f.Phrase(u"abc", 80, c.secondBottom));
        line.SortAndMeasure();
        EXPECT_FLOAT_EQ(line.top, 110);
        EXPECT_FLOAT_EQ(line.bottom, c.bottom);
    }
}

TEST(BHybridLine, DominantExtentAfterTheFactMatchesTheOneKeptWhileGrowing)
{
    // Short lines are ranked by insertion, long ones by a sort; both must put the later of
    // equal objects first, as appending them one at a time does. Equal objects differ in
    // their bottoms, so taking the wrong one of them moves the extent.
    for (int count : {7, 20, 40, 80}) {
        SCOPED_TRACE(count);
        ModelFactory f;
        BHybridLine line(f.Phrase(u"abcd", 0, 100));
        for (int i = 1; i < count; ++i)
            line.AddObject(f.Phrase(i % 3 ? u"ab" : u"abc", 10.0f * static_cast<float>(i),
                                    90.0f + 0.25f * static_cast<float>(i), i % 5 ? 10.0f : 12.0f));
        line.ComputeDominantExtent();
        const float top = line.top, bottom = line.bottom;
        line.top = line.bottom = 0;
        line.SortAndMeasure();
        EXPECT_FLOAT_EQ(line.top, top);
        EXPECT_FLOAT_EQ(line.bottom, bottom);
    }
}

TEST(BHybridLine, DominantExtentCountsTheFirstObjectTwice)
{
    ModelFactory f;
    // Weights 6 and six times 2 (total 18, target 13): the count reaches 14 after two more
    // objects, both of height 10, so the taller ones stay out.
    BHybridLine line(f.Phrase(u"abcdef", 0, 100));
    float x = 40;
    for (float size : {14.0f, 10.0f, 12.0f, 14.0f, 10.0f, 14.0f}) {
        line.AddObject(f.Phrase(u"ab", x, 100, size));
        x += 30;
    }
    line.ComputeDominantExtent();
    EXPECT_FLOAT_EQ(line.top, 110);
    EXPECT_FLOAT_EQ(line.bottom, 100);
}

TEST(DominantOrder, BottomAboveALevelSettledByItsBounds)
{
    // The measured bottom lies between the lowest bottom and that of the first object taken
    // (the one of most text): a level at or above the latter is never below the bottom, one
    // under the lowest always is; between them, or with a bottom that is no number, only
    // measuring tells.
    struct Case {
        float bottoms[3]; // of "abcdef" (taken first), "ab" and "a"
        float level;
        int settled;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {{100, 100, 100}, 100, 0},  {{100, 100, 100}, 99.9f, 1}, {{100, 90, 95}, 100, 0},
        {{100, 90, 95}, 89, 1},     {{100, 90, 95}, 92, -1},     {{90, 100, 95}, 95, 0},
        {{100, nan, 95}, 50, -1},   {{100, 100, 100}, nan, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bottoms[0] << " " << c.bottoms[1] << " " << c.bottoms[2] << " level "
                                        << c.level);
        ModelFactory f;
        DominantOrder order;
        const char16_t* texts[] = {u"abcdef", u"ab", u"a"};
        for (int i = 0; i < 3; ++i)
            order.Append(f.PhraseIn(texts[i], CEDOCRect(10.0f * static_cast<float>(i), c.bottoms[i] + 10,
                                                          10.0f * static_cast<float>(i) + 8, c.bottoms[i])));
        EXPECT_EQ(order.BottomAbove(c.level), c.settled);
        float top = 0, bottom = 0;
        order.Measure(top, bottom);
        if (c.settled >= 0) {
            EXPECT_EQ(bottom > c.level, c.settled == 1);
        }
    }
}

TEST(DominantOrder, MeasuredBetweenAppendsAsIfRankedAtEachAppend)
{
    // The rule the order keeps: each object goes before the first one of equal or lower rank
    // at the time it is appended. Lines are measured at any point while they grow, short and
    // long stretches apart, with ties of weight and height, Type 3 phrases and images.
    struct Ranked {
        const CEDOCConstruct* object;
        int weight;
        float height;
        bool type3;
    };
    auto before = [](const Ranked& a, const Ranked& b) {
        if (a.type3 != b.type3)
            return !a.type3;
        if (a.weight != b.weight)
            return a.weight > b.weight;
        return a.height < b.height;
    };
    auto measure = [](const std::vector<Ranked>& ranked, int total, float& top, float& bottom) {
        const int target = static_cast<int>(2.0f * static_cast<float>(total) / 3.0f) + 1;
        top = ranked[0].object->top;
        bottom = ranked[0].object->bottom;
        int covered = ranked[0].weight;
        for (size_t i = 1; covered < target && i < ranked.size(); ++i) {
            covered += ranked[i - 1].weight;
            top = std::max(top, ranked[i].object->top);
            bottom = std::min(bottom, ranked[i].object->bottom);
        }
    };
    struct Case {
        unsigned seed;
        int count;
        int measureEvery; // at most this many appends between two measures
    };
    const Case cases[] = {{1, 12, 1}, {2, 30, 5}, {3, 90, 3}, {4, 120, 60}, {5, 200, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        std::mt19937 random(c.seed);
        auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        ModelFactory f;
        f.DefaultFont(); // made first, so that the Type 3 font is not the default
        CEDOCFont* type3 = f.Font(0.5f, 0, 0, CEDOCFont::kType3);
        const char16_t* texts[] = {u"a", u"ab", u"abc", u"", u"abcdefghijklmnopqrstuvwxyz"};
        DominantOrder order;
        std::vector<Ranked> ranked;
        int total = 0;
        int untilMeasure = 1 + pick(c.measureEvery);
        for (int i = 0; i < c.count; ++i) {
            const float left = 10.0f * static_cast<float>(i);
            const float bottom = 100.0f + static_cast<float>(pick(5));
            const float height = pick(2) ? 10.0f : 12.0f;
            const CEDOCRect box(left, bottom + height, left + 8, bottom);
            CEDOCConstruct* object = nullptr;
            const int kind = pick(8);
            if (kind == 0)
                object = f.Image(box);
            else
                object = f.PhraseIn(texts[pick(5)], box, height, kind == 1 ? type3 : nullptr);
            const CEDOCPhrase* phrase = AsPhrase(object);
            const Ranked entry{object, phrase ? phrase->text.GetLength() : 1, height, kind == 1};
            ranked.insert(std::lower_bound(ranked.begin(), ranked.end(), entry, before), entry);
            total += entry.weight;
            order.Append(object);
            const float level = bottom + static_cast<float>(pick(7)) - 3.0f;
            const int settled = order.BottomAbove(level);
            float wantTop = 0, wantBottom = 0;
            measure(ranked, total, wantTop, wantBottom);
            if (settled >= 0) {
                EXPECT_EQ(wantBottom > level, settled == 1) << i;
            }
            if (--untilMeasure > 0 && i + 1 < c.count)
                continue;
            untilMeasure = 1 + pick(c.measureEvery);
            float top = 0, bottom2 = 0;
            order.Measure(top, bottom2);
            EXPECT_EQ(top, wantTop) << i;
            EXPECT_EQ(bottom2, wantBottom) << i;
        }
    }
}

TEST(BHybridLine, SortObjectsByReadingDirection)
{
    struct Case {
        float angle;
        const char* order;
    };
    const Case cases[] = {{0, "[a][b][c]"}, {90, "[c][b][a]"}, {270, "[a][b][c]"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        ModelFactory f;
        BHybridLine line;
        // Placed so that left-to-right and bottom-to-top agree.
        for (int i : {2, 0, 1}) {
            CEDOCPhrase* p = f.Phrase(std::u16string(1, static_cast<char16_t>(u'a' + i)), 10.0f * i, 10.0f * i);
            p->angle = c.angle;
            if (line.objects.IsEmpty())
                line.angle = c.angle;
            line.AddObject(p);
        }
        line.SortObjects(true);
        EXPECT_EQ(PrintLine(line), c.order);
    }
}

TEST(BHybridLine, TakeAndCollectByType)
{
    ModelFactory f;
    BHybridLine line(f.Phrase(u"a", 0, 0));
    line.AddObject(f.Rule(10, 5, 20, 5));
    line.AddObject(f.Image(CEDOCRect(30, 10, 40, 0)));
    line.AddObject(f.FormField(1, CEDOCRect(50, 10, 60, 0)));
    CEDOCObList phrases(10), paths(10), images(10), fields(10);
    line.CollectObjectsByType(&phrases, nullptr, &images, nullptr);
    EXPECT_EQ(phrases.GetCount() + images.GetCount(), 2);
    EXPECT_EQ(line.objects.GetCount(), 4);
    CEDOCObList graphicPaths(10), graphicImages(10);
    line.TakeGraphics(graphicPaths, graphicImages);
    EXPECT_EQ(PrintLine(line), "[a][#field]");
    phrases.RemoveAll();
    line.TakeObjectsByType(phrases, paths, images, fields);
    EXPECT_TRUE(line.objects.IsEmpty());
    EXPECT_EQ(phrases.GetCount(), 1);
    EXPECT_EQ(fields.GetCount(), 1);
}

TEST(BLineBase, CollectPhrasesAlone)
{
    // A line of phrases alone: they follow what the list held, in line order; without a
    // phrase list nothing is collected.
    ModelFactory f;
    BHybridLine line(f.Phrase(u"a", 0, 0));
    for (const char16_t* text : {u"b", u"c", u"d"})
        line.AddObject(f.Phrase(text, 10, 0));
    for (const bool withList : {true, false}) {
        SCOPED_TRACE(withList);
        CEDOCObList phrases(10), fields(10);
        phrases.AddTail(f.Phrase(u"z", 0, 50));
        line.CollectObjectsByType(withList ? &phrases : nullptr, nullptr, nullptr, &fields);
        std::u16string collected;
        for (ListPosition p = phrases.GetHeadPosition(); p;)
            collected += static_cast<const CEDOCPhrase*>(phrases.GetNextValue(p))->text.GetAt(0);
        EXPECT_EQ(collected, withList ? u"zabcd" : u"z");
        EXPECT_TRUE(fields.IsEmpty());
        EXPECT_EQ(line.objects.GetCount(), 4);
    }
}

TEST(BLineBase, MergeFirstPhrases)
{
    ModelFactory f;
    CEDOCPhrase* one = f.Phrase(u"1", 0, 100);
    CEDOCPhrase* stop = f.Phrase(u".", 5, 100);
    f.Release(one); // the merge deletes the second and hands back the first
    f.Release(stop);
    BHybridLine line(one);
    line.AddObject(stop);
    line.AddObject(f.Phrase(u"Item", 15, 100));
    EXPECT_EQ(line.MergeFirstPhrases(4), nullptr);
    EXPECT_EQ(line.MergeFirstPhrases(0), nullptr);
    CEDOCPhrase* marker = line.MergeFirstPhrases(2);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->text, "1.");
    EXPECT_EQ(marker->letters.GetCount(), 2);
    EXPECT_FLOAT_EQ(marker->right, 10);
    EXPECT_EQ(PrintLine(line), "[Item]");
    delete marker;
}

} // namespace
