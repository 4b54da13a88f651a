/*
 * Checks the segment that holds running text: its numbering, its judgement of what reads as prose,
 * its measurements, and the ways it gives up or takes in objects. Blocks are built with the kit,
 * one phrase to a word, and moved into a segment; measured fields are read after
 * ComputeStatistics. The tests on moving objects compare counts, order or owners before and after,
 * because splitting, merging or handing back must leave each object in one place.
 */
#include "engine/layout/segments/BTextSegment.h"

#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/lines/ParagraphJoin.h"
#include "engine/layout/segments/PageAnalysisRecord.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/tests/kit/OwnershipChecker.h"
#include "engine/layout/tests/kit/TextBlocks.h"
#include "engine/page/model/CEDOCPage.h"

#include <gtest/gtest.h>

#include <vector>

using namespace layout_test;

namespace {

// A text segment holding the builder's lines, its rectangle their union.
BTextSegment* SegmentOf(PageAnalysisRecord& record, TextBlockBuilder& block)
{
    // The builder gives its lines up to the new segment, which the caller then owns. A builder
    // without lines is allowed too; the angle test uses one.
    auto* segment = new BTextSegment(record);
    block.TakeLines(segment->lines);
    CEDOCRect bounds;
    UnionLineBounds(segment->lines, bounds);
    segment->CEDOCRect::CopyFrom(bounds);
    return segment;
}

} // namespace

TEST(TextSegment, IdsComeFromThePageRecord)
{
    ModelFactory factory;
    PageAnalysisRecord first;
    PageAnalysisRecord second;
    BTextSegment a(first), b(first), c(second);
    EXPECT_EQ(a.id, 1);
    EXPECT_EQ(b.id, 2);
    EXPECT_EQ(c.id, 1);
    // The reset starts the count again while `a`, which has the same id, still exists: ids are
    // distinct between two resets of one record, not beyond.
    first.ResetSegmentIds();
    BTextSegment d(first);
    EXPECT_EQ(d.id, 1);
    EXPECT_EQ(a.GetKind(), kSegmentText);
    // Before any statistics are computed, all alignments are still open.
    EXPECT_EQ(a.alignFlags, kAlignAll);
}

// An answer of 2 means that the lines read as running prose, 1 that they do not. Many cases sit on
// both sides of a limit: four words against five for a lone sentence, and three phrases a line for
// longer blocks, where twelve on four lines pass and eleven fail.
TEST(TextSegment, ClassifyLineGroup)
{
    struct Case {
        const char* name;
        std::vector<std::u16string> lines;
        int flags;
        int expected;
    };
    // The flags matter as much as the words: twelve words on four lines pass as flush left, fail
    // as centred, and pass as flush right when their letters run from right to left.
    const Case cases[] = {
        {"four phrases ending a sentence", {u"it ends right here."}, 15, 1},
        {"five phrases ending a sentence", {u"it ends right over here."}, 15, 2},
        {"five title case words", {u"It Ends Right Over Here."}, 15, 1},
        {"no sentence end", {u"it ends right over here"}, 15, 1},
        {"prose of 12 objects with the left bit",
         {u"one two three", u"four five six", u"seven eight nine", u"ten eleven twelve"}, kAlignLeft, 2},
        {"prose of 11 objects", {u"one two three", u"four five six", u"seven eight nine", u"ten eleven"},
         kAlignLeft, 1},
        {"prose without left or justified", {u"one two three", u"four five six", u"seven eight nine",
                                             u"ten eleven twelve"}, kAlignCentred, 1},
        {"amounts outnumber words", {u"1.00 2.00 word"}, 15, 1},
        {"flush-right prose", {u"one two three", u"four five six", u"seven eight nine", u"ten eleven twelve"},
         kAlignRight, 1},
        {"flush-right right-to-left prose",
         {u"\u0645\u0637\u0631 \u0628\u062d\u0631 \u0633\u0648\u0642", u"\u062c\u0633\u0631 \u0646\u0647\u0631 \u0628\u062d\u0631",
          u"\u0633\u0648\u0642 \u0645\u0637\u0631 \u062c\u0633\u0631", u"\u0646\u0647\u0631 \u0645\u0637\u0631 \u0628\u062d\u0631"},
         kAlignRight, 2},
        {"flush-right right-to-left words, too few a line",
         {u"\u0645\u0637\u0631 \u0628\u062d\u0631", u"\u062c\u0633\u0631 \u0646\u0647\u0631"}, kAlignRight, 1},
        // A mostly CJK phrase counts its characters: nine reach three a line, eight do not.
        {"CJK prose of nine characters", {u"\u4e2d\u6587\u5b57", u"\u4e2d\u6587\u5b57", u"\u4e2d\u6587\u5b57"},
         kAlignLeft, 2},
        {"CJK prose of eight characters", {u"\u4e2d\u6587", u"\u4e2d\u6587\u5b57", u"\u4e2d\u6587\u5b57"},
         kAlignLeft, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        TextBlockBuilder block(factory);
        for (const auto& text : c.lines)
            block.Line(text, 72);
        // The function takes lines and flags directly, so no segment, page record or statistics
        // are needed here.
        EXPECT_EQ(BTextSegment::ClassifyLineGroup(block.Lines(), c.flags), c.expected);
    }
}

TEST(TextSegment, StatisticsAndAlignment)
{
    ModelFactory factory;
    PageAnalysisRecord record;
    TextBlockBuilder block(factory);
    block.Paragraph(5, 72, 300, 200);
    std::unique_ptr<BTextSegment> segment(SegmentOf(record, block));
    // Fills the fields read below. The alignment flags start out as all alignments and come out
    // narrowed to left and justified for this block.
    segment->ComputeStatistics();
    EXPECT_EQ(segment->lineCount, 5);
    EXPECT_FLOAT_EQ(segment->maxFontSize, 10);
    EXPECT_GT(segment->paragraphArea, 0);
    // A justified paragraph with a short last line.
    EXPECT_EQ(segment->alignFlags, kAlignLeft | kAlignJustified);
    segment->ComputeAlignmentFlags();
    EXPECT_FALSE(segment->alignFlags & kAlignRight);
    EXPECT_FLOAT_EQ(segment->firstLineIndent, 0);

    // Phrases at 0 and 90 degrees in equal numbers: the first phrase's angle stays.
    TextBlockBuilder turned(factory);
    // The two words become two phrases, so turning the tail one leaves one phrase to each angle, a
    // tie.
    BHybridLine* line = turned.Line(u"up right", 72);
    static_cast<CEDOCPhrase*>(line->objects.GetTail())->angle = 90;
    std::unique_ptr<BTextSegment> mixed(SegmentOf(record, turned));
    mixed->ComputeStatistics();
    EXPECT_EQ(mixed->angle, 0);
}

// One phrase that differs is enough to bring the answer to 0, so 0 stands for level text, for
// mixed angles and for a segment without lines alike.
TEST(TextSegment, TextAngleIsTheAngleAllItsPhrasesShare)
{
    // Each line's words take the angles given, in order; a rule drawn in the first line goes
    // before its words.
    struct Case {
        const char* name;
        std::vector<std::vector<float>> lines;
        bool ruleFirst;
        float expected;
    };
    const Case cases[] = {
        {"all level", {{0, 0}, {0}}, false, 0},
        {"all turned, over two lines", {{90, 90}, {90}}, false, 90},
        {"turned, after a rule", {{90, 90}}, true, 90},
        {"one turned the other way on the second line", {{90, 90}, {90, 270}}, false, 0},
        {"one level among turned ones", {{90, 0, 90}}, false, 0},
        {"level first, turned after", {{0, 90}, {90}}, false, 0},
        {"no lines", {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        PageAnalysisRecord record;
        TextBlockBuilder block(factory);
        // Keeps the line pointers, since the angles are set after the builder has made the lines,
        // and SegmentOf later moves these same lines on.
        std::vector<BHybridLine*> made;
        for (const std::vector<float>& angles : c.lines) {
            // One word for each angle: {90, 0, 90} becomes "word word word", and the i-th object
            // of the line takes the i-th angle.
            std::u16string text;
            for (size_t i = 0; i < angles.size(); ++i)
                text += i ? u" word" : u"word";
            made.push_back(block.Line(text, 72));
        }
        for (size_t l = 0; l < made.size(); ++l) {
            size_t i = 0;
            for (ListPosition p = made[l]->objects.GetHeadPosition(); p; ++i)
                static_cast<CEDOCPhrase*>(made[l]->objects.GetNextValue(p))->angle = c.lines[l][i];
        }
        // The rule goes in after the angles are set, because the loop above casts every object of
        // the line to a phrase, which a path is not.
        if (c.ruleFirst)
            made[0]->objects.AddHead(factory.Rule(72, 700, 200, 700));
        std::unique_ptr<BTextSegment> segment(SegmentOf(record, block));
        EXPECT_EQ(segment->GetTextAngle(), c.expected);
    }
}

TEST(TextSegment, SplitAtEdgeMovesObjectsOnce)
{
    ModelFactory factory;
    PageAnalysisRecord record;
    CEDOCPage page;
    TextBlockBuilder block(factory);
    block.Line(u"upper words here", 72);
    block.Line(u"lower words here", 72, -1, 10);
    std::unique_ptr<BTextSegment> segment(SegmentOf(record, block));
    const float value = 690;
    // A phrase straddling the cut with most of its area above it.
    CEDOCPhrase* straddler = factory.PhraseIn(u"tall", CEDOCRect(250, 698, 270, 687));
    // The phrase stands from 687 to 698, 11 high, with 8 of that above the cut at 690. The
    // rectangle is widened to it, so that the split sees a segment whose bounds cover all it
    // holds.
    segment->AddPhrase(straddler);
    segment->UnionWith(*straddler);
    const int objects = segment->GetObjectCount();

    // This edge number gives null. The count taken above is still used afterwards, so the refused
    // call must not have moved anything.
    EXPECT_EQ(segment->SplitAtEdge(7, value, page), nullptr);
    // The part above the cut comes back as a new segment that the caller owns; this segment keeps
    // the part below.
    std::unique_ptr<BTextSegment> upper(segment->SplitAtEdge(2, value, page));
    ASSERT_NE(upper, nullptr);
    EXPECT_GT(upper->id, segment->id);
    EXPECT_GE(upper->bottom, value);
    EXPECT_LE(segment->top, value);
    EXPECT_EQ(upper->GetObjectCount() + segment->GetObjectCount(), objects);
    // The straddler went up and was clipped to the cut.
    CEDOCObList upperObjects;
    upper->CollectObjects(upperObjects);
    EXPECT_TRUE(upperObjects.Find(straddler));
    EXPECT_FLOAT_EQ(straddler->bottom, value);
    CEDOCObList segments;
    segments.AddTail(upper.get());
    segments.AddTail(segment.get());
    EXPECT_EQ(CheckSegments(segments, &page), "");
}

TEST(TextSegment, TakeObjectsBackAppendsEachKindInOrder)
{
    // Phrases in line order, then fields, after what the list held; graphics after the page's.
    ModelFactory f;
    PageAnalysisRecord record;
    CEDOCPage page;
    BTextSegment segment(record);
    CEDOCObject* field = f.FormField(1, CEDOCRect(0, 110, 10, 100));
    CEDOCObject* path = f.Rule(0, 95, 50, 95);
    CEDOCObject* image = f.Image(CEDOCRect(60, 110, 70, 100));
    CEDOCObject* one = f.Phrase(u"one", 20, 100);
    CEDOCObject* two = f.Phrase(u"two", 0, 80);
    CEDOCObject* three = f.Phrase(u"three", 30, 80);
    // The field is put first in its line although the expected order has it last: fields follow
    // the phrases of both lines, wherever they stood.
    auto* first = new BHybridLine(field);
    for (CEDOCObject* object : {one, path, image})
        first->AddObject(object);
    auto* second = new BHybridLine(two);
    second->AddObject(three);
    segment.lines.AddTail(first);
    segment.lines.AddTail(second);
    CEDOCObject* held = f.Phrase(u"held", 0, 200);
    CEDOCObject* pagePath = f.Rule(0, 300, 50, 300);
    CEDOCObject* pageImage = f.Image(CEDOCRect(0, 320, 10, 310));
    CEDOCObList texts(10);
    texts.AddTail(held);
    page.paths.AddTail(pagePath);
    page.images.AddTail(pageImage);
    // The three target lists already hold one entry each, which shows that the objects go behind
    // it and replace nothing.
    segment.TakeObjectsBack(texts, page);
    const auto listed = [](const CEDOCObList& list) {
        std::vector<CEDOCObject*> out;
        for (ListPosition p = list.GetHeadPosition(); p;)
            out.push_back(list.GetNextValue(p));
        return out;
    };
    EXPECT_EQ(listed(texts), (std::vector<CEDOCObject*>{held, one, two, three, field}));
    EXPECT_EQ(listed(page.paths), (std::vector<CEDOCObject*>{pagePath, path}));
    EXPECT_EQ(listed(page.images), (std::vector<CEDOCObject*>{pageImage, image}));
    EXPECT_TRUE(segment.lines.IsEmpty());
    // The factory deletes the objects, not the page.
    page.paths.RemoveAll();
    page.images.RemoveAll();
}

TEST(TextSegment, MergeFromTakesEverythingOnce)
{
    ModelFactory factory;
    PageAnalysisRecord record;
    CEDOCPage page;
    TextBlockBuilder a(factory), b(factory);
    a.Line(u"first block", 72);
    b.Line(u"second block", 72, -1, 30);
    std::unique_ptr<BTextSegment> one(SegmentOf(record, a));
    auto* two = SegmentOf(record, b);
    // The backdrop belongs to `two` until the merge moves it. `two` must end up empty, since it is
    // deleted below while `one` goes on using what it took: four words, two from each block, and
    // this backdrop.
    two->backdrops.AddTail(new CEDOCConstruct(*two, 0));
    one->MergeFrom(*two, page);
    EXPECT_EQ(two->GetObjectCount(), 0);
    EXPECT_EQ(two->backdrops.GetCount(), 0);
    delete two;
    EXPECT_EQ(one->GetObjectCount(), 4);
    EXPECT_EQ(one->backdrops.GetCount(), 1);
    CEDOCObList segments;
    segments.AddTail(one.get());
    EXPECT_EQ(CheckSegments(segments, &page), "");
}
