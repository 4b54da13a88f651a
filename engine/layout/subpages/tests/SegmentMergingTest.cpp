/*
 * Tests how BWSZones moves content between text segments and structure segments: collecting,
 * cutting, merging, joining, absorbing, pruning and converting. The tests share one pattern: the
 * Merging fixture builds segments at known coordinates, one BWSZones call runs on lists of them,
 * and the test then compares list and object counts to see where the phrases went. Segments which
 * outlive the call are handed to the fixture through Own. Those the call may consume stay out of
 * it, and whatever is left of them is deleted by the test.
 */
#include "engine/layout/subpages/BWSZones.h"

#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/segments/PageAnalysisRecord.h"
#include "engine/layout/subpages/BSubpage.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/tests/kit/OwnershipChecker.h"
#include "engine/page/model/CEDOCPage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using layout_test::ModelFactory;

// State for one test or one table row: the factory for phrases and paths, the record and page the
// segments are built against, the zones under test, and the segments to delete at the end.
struct Merging {
    ModelFactory factory;
    PageAnalysisRecord record;
    CEDOCPage page;
    BWSZones zones;
    // Holds segments the code under test leaves alive. A segment that a call consumes must not be
    // in here at the end, or the destructor would delete it a second time.
    CEDOCObList owned{10};

    // Rectangles are given as left, top, right, bottom with y growing upwards, so top is the
    // larger number: the page runs from 792 down to 0.
    Merging() { page.pageRect = CEDOCRect(0, 792, 612, 0); }
    // The body runs before the members are destroyed, so the segments go while the record they
    // were constructed with still exists.
    ~Merging()
    {
        while (!owned.IsEmpty())
            delete owned.RemoveHead();
    }
    // A text segment of one word per line, lines 12 points apart from `top` down.
    BTextSegment* Text(float left, float top, int lines, const char16_t* word = u"word", float width = 60)
    {
        // Each line is 10 high on a 12 point pitch, so the box ends at the bottom of the last
        // line: top 700 with 3 lines gives 700 - 36 + 2 = 666, the same as 700 - 24 - 10.
        auto* s = new BTextSegment(record, left, left + width, top, top - 12.0f * lines + 2);
        for (int i = 0; i < lines; ++i)
            s->AddPhrase(factory.PhraseIn(word, CEDOCRect(left, top - 12.0f * i, left + width, top - 12.0f * i - 10)));
        s->BuildLines(page, page.pageRect);
        s->ComputeStatistics();
        return s;
    }
    // A structure with the given box and a single 20 by 10 phrase in its top left corner. That
    // phrase is the 1 in the object counts expected further down.
    BStructSegment* Struct(const CEDOCRect& box)
    {
        auto* s = new BStructSegment(record, 1);
        s->Set(box.left, box.top, box.right, box.bottom);
        s->AddObjectToLines(factory.PhraseIn(u"cell", CEDOCRect(box.left, box.top, box.left + 20, box.top - 10)));
        return s;
    }
    // Registers a segment for deletion and returns the same pointer, so that it can wrap a
    // construction in place. Use it only where the call under test does not delete the segment.
    template <class T>
    T* Own(T* segment)
    {
        owned.AddTail(segment);
        return segment;
    }
};

int ObjectsIn(const BSegment& s)
{
    return s.GetObjectCount();
}

TEST(SegmentMerging, CollectOverlappingSegments)
{
    Merging m;
    CEDOCObList segments(10);
    segments.AddTail(m.Own(m.Text(10, 700, 2)));
    segments.AddTail(m.Own(m.Text(200, 700, 2)));
    CEDOCObList out(10);
    // The result is true when the area is clear. The strip from 100 to 150 falls between the
    // segments at 10 to 70 and 200 to 260, so nothing is collected here and the count of 2 below
    // comes from the next call alone.
    EXPECT_TRUE(m.zones.CollectOverlappingSegments(CEDOCRect(100, 700, 150, 600), segments, &out));
    EXPECT_FALSE(m.zones.CollectOverlappingSegments(CEDOCRect(0, 800, 612, 0), segments, &out));
    EXPECT_EQ(out.GetCount(), 2);
    // The output list is optional: with null the call still answers whether the area is clear.
    EXPECT_FALSE(m.zones.CollectOverlappingSegments(CEDOCRect(0, 800, 612, 0), segments, nullptr));
}

TEST(SegmentMerging, CutTextAroundStructures)
{
    Merging m;
    CEDOCObList texts(10), structures(10);
    // Wholly inside the structure: all its objects move there and the segment is gone.
    BStructSegment* table = m.Own(m.Struct(CEDOCRect(0, 700, 300, 600)));
    structures.AddTail(table);
    // Neither text goes through Own, because cutting can use up a segment and replace it with
    // pieces. The list is the only record of what remains to be deleted.
    texts.AddTail(m.Text(10, 690, 3));
    // Running from above the structure to below it: the parts outside stay as pieces.
    texts.AddTail(m.Text(100, 724, 11, u"long"));
    m.zones.CutTextAroundStructures(texts, structures, m.page);
    ASSERT_EQ(texts.GetCount(), 2);
    for (ListPosition p = texts.GetHeadPosition(); p;) {
        auto* piece = static_cast<BTextSegment*>(texts.GetNextValue(p));
        // With a threshold of 0, any shared area with the structure counts as a failure.
        EXPECT_FALSE(piece->OverlapsMoreThan(*table, 0));
        EXPECT_GT(ObjectsIn(*piece), 0);
    }
    // One cell, the three lines of the first text, and eight of the second text's eleven. Its line
    // tops run 724, 712, 700 and so on to 604: the lines from 700 to 616 lie wholly between 700
    // and 600, two lie above, and the last, 604 to 594, crosses the lower edge and is not taken.
    EXPECT_EQ(ObjectsIn(*table), 1 + 3 + 8);
    EXPECT_EQ(layout_test::CheckSegments(texts, &m.page), "");
    while (!texts.IsEmpty())
        delete texts.RemoveHead();
}

// A built list whose first marker stands taller than its line: a line of text above the list's
// first line, inside its box beside that marker, stays text of its own; a word beside one of the
// list's lines joins that line in its place, not the list's last line.
TEST(SegmentMerging, CutTextAroundABuiltListKeepsToItsLines)
{
    Merging m;
    auto* list = m.Own(new BStructSegment(m.record, 1));
    // Appends one measured line to the list. The calls have to come from top to bottom, since the
    // assertions find the lines by their position.
    const auto line = [&](std::initializer_list<CEDOCPhrase*> phrases) {
        auto* l = new BHybridLine();
        for (CEDOCPhrase* phrase : phrases)
            l->AddObject(phrase);
        l->SortAndMeasure();
        list->lines.AddTail(l);
    };
    // The marker spans 716 to 694 while the words beside it start at 700. This makes the list's
    // box reach 16 points above its first words, which is where the separate text is placed.
    line({m.factory.PhraseIn(u"\u2022", CEDOCRect(60, 716, 72, 694), 22),
          m.factory.PhraseIn(u"alpha", CEDOCRect(80, 700, 120, 690)),
          m.factory.PhraseIn(u"beta", CEDOCRect(125, 700, 150, 690))});
    line({m.factory.PhraseIn(u"gamma", CEDOCRect(80, 688, 120, 678))});
    line({m.factory.PhraseIn(u"\u2022", CEDOCRect(60, 676, 66, 666)),
          m.factory.PhraseIn(u"delta", CEDOCRect(80, 676, 120, 666))});
    list->Set(60, 716, 300, 666);
    list->BuildList(0, false);
    ASSERT_EQ(list->GetKind(), kSegmentList);

    CEDOCObList texts(10), structures(10);
    structures.AddTail(list);
    // Its words span 711 to 703: inside the list's box and level with the tall marker, yet above
    // the 700 where the first line's words begin.
    auto* above = new BTextSegment(m.record, 80, 290, 712, 702);
    above->AddPhrase(m.factory.PhraseIn(u"above", CEDOCRect(80, 711, 120, 703)));
    above->AddPhrase(m.factory.PhraseIn(u"words", CEDOCRect(125, 711, 160, 703)));
    above->BuildLines(m.page, m.page.pageRect);
    texts.AddTail(above);
    // Spans 688 to 678, exactly the height of the "gamma" line, which is the middle one of three.
    // Appending to the last line instead would show up as "* delta extra".
    auto* beside = new BTextSegment(m.record, 200, 260, 688, 678);
    beside->AddPhrase(m.factory.PhraseIn(u"extra", CEDOCRect(200, 688, 240, 678)));
    beside->BuildLines(m.page, m.page.pageRect);
    texts.AddTail(beside);
    m.zones.CutTextAroundStructures(texts, structures, m.page);

    ASSERT_EQ(texts.GetCount(), 1);
    EXPECT_EQ(ObjectsIn(*static_cast<BSegment*>(texts.GetHead())), 2);
    // Spells a line out in object order, so a phrase in the wrong place fails as well as one in
    // the wrong line. A phrase of one character is written as an asterisk, which keeps the bullet
    // out of the narrowing to char.
    const auto words = [](const BHybridLine& l) {
        std::string out;
        for (ListPosition p = l.objects.GetHeadPosition(); p;) {
            const auto* phrase = static_cast<const CEDOCPhrase*>(l.objects.GetNextValue(p));
            out += (out.empty() ? "" : " ") + std::string(phrase->text.GetLength() == 1 ? "*" : "");
            for (int i = 0; phrase->text.GetLength() > 1 && i < phrase->text.GetLength(); ++i)
                out += static_cast<char>(phrase->text.GetBuffer()[i]);
        }
        return out;
    };
    ASSERT_EQ(list->lines.GetCount(), 3);
    EXPECT_EQ(words(*static_cast<BHybridLine*>(list->lines.GetHead())), "* alpha beta");
    const ListPosition second = list->lines.GetHeadPosition()->next;
    EXPECT_EQ(words(*static_cast<BHybridLine*>(list->lines.GetAt(second))), "gamma extra");
    EXPECT_EQ(words(*static_cast<BHybridLine*>(list->lines.GetTail())), "* delta");
    EXPECT_EQ(layout_test::CheckSegments(texts, &m.page), "");
    while (!texts.IsEmpty())
        delete texts.RemoveHead();
}

TEST(SegmentMerging, MergeOverlappingSegments)
{
    Merging m;
    CEDOCObList segments(10);
    // The first box covers 10 to 70 and 700 to 666, the second 40 to 100 and 690 to 656, so they
    // share 40 to 70 by 690 to 666. The third starts at 300 and has to keep its two objects to
    // itself.
    segments.AddTail(m.Text(10, 700, 3));
    segments.AddTail(m.Text(40, 690, 3, u"more"));
    segments.AddTail(m.Text(300, 700, 2, u"apart"));
    m.zones.MergeOverlappingSegments(segments, m.page, CEDOCRect(0, 792, 612, 0));
    ASSERT_EQ(segments.GetCount(), 2);
    EXPECT_EQ(ObjectsIn(*static_cast<BSegment*>(segments.GetHead())), 6);
    EXPECT_EQ(ObjectsIn(*static_cast<BSegment*>(segments.GetTail())), 2);
    while (!segments.IsEmpty())
        delete segments.RemoveHead();
}

TEST(SegmentMerging, TryMergeStructSegments)
{
    // The upper structure is fixed at 0 to 300 by 700 to 600, so the gap below it is 600 minus the
    // top of `lower`: 560 gives 40, which still merges, and 559 gives 41, which does not unless
    // text lies between.
    struct Case {
        const char* name;
        CEDOCRect lower;
        bool textBetween;
        bool expected;
    };
    const Case cases[] = {
        {"side by side with overlapping rows", {310, 690, 500, 620}, false, true},
        {"one above the other, 40 points apart", {0, 560, 300, 500}, false, true},
        {"one above the other, 41 points apart", {0, 559, 300, 500}, false, false},
        {"41 points apart with a narrow text block between", {0, 559, 300, 500}, true, true},
        {"apart sideways", {400, 560, 600, 500}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Merging m;
        BSubpage subpage;
        subpage.Set(0, 792, 612, 0);
        BStructSegment* upper = m.Own(m.Struct(CEDOCRect(0, 700, 300, 600)));
        BStructSegment* lower = m.Own(m.Struct(c.lower));
        CEDOCObList blockers(10);
        if (c.textBetween)
            blockers.AddTail(m.Own(m.Text(100, 590, 2, u"note", 100)));
        // The second argument receives the objects: a merge leaves it with both cells, a refusal
        // with its own. The first segment is still in the fixture's list afterwards, so merging
        // must not delete it.
        EXPECT_EQ(m.zones.TryMergeStructSegments(lower, upper, subpage, blockers, m.page), c.expected);
        EXPECT_EQ(ObjectsIn(*upper), c.expected ? 2 : 1);
    }
}

TEST(SegmentMerging, MergeTableSegment)
{
    Merging m;
    BSubpage subpage;
    subpage.Set(0, 792, 612, 0);
    BStructSegment* piece = m.Own(m.Struct(CEDOCRect(0, 700, 300, 600)));
    CEDOCObList segments(10), blockers(10);
    // Ten points to the right of the piece, with its rows 690 to 620 inside the piece's 700 to
    // 600.
    BStructSegment* receiver = m.Own(m.Struct(CEDOCRect(310, 690, 500, 620)));
    subpage.structSegments.AddTail(receiver);
    // Not a table yet: nothing is tried.
    EXPECT_FALSE(m.zones.MergeTableSegment(piece, subpage, segments, blockers, m.page));
    // A finished table piece: the subpage's segment beside it takes it, leaves the subpage
    // for the given list and drops its structure.
    piece->structure = new BTable();
    piece->finalised = 1;
    receiver->structure = new BTable();
    EXPECT_TRUE(m.zones.MergeTableSegment(piece, subpage, segments, blockers, m.page));
    EXPECT_TRUE(subpage.structSegments.IsEmpty());
    ASSERT_EQ(segments.GetCount(), 1);
    EXPECT_EQ(segments.GetHead(), receiver);
    EXPECT_EQ(receiver->structure, nullptr);
    EXPECT_EQ(ObjectsIn(*receiver), 2);
}

TEST(SegmentMerging, TryAbsorbTextIntoStructure)
{
    // The table is 500 wide, from 100 to 600, so three quarters is 375 and the 400 wide text is
    // over the limit. Rows that leave out the last two values describe an ordinary table with the
    // switch on.
    struct Case {
        const char* name;
        float left, width;
        bool expected;
        bool chart = false;
        bool chartKeepsToItsDrawing = true;
    };
    const Case cases[] = {
        {"a narrow note below the table at the right", 420, 80, true},
        {"a text wider than three quarters of the table", 120, 400, false},
        {"a narrow note below the table at the left margin", 10, 80, false},
        {"a chart keeps to its drawing: the note is its caption", 420, 80, false, true},
        {"switched off, a chart takes the note as a table does", 420, 80, true, true, false},
        {"a chart takes no paragraph level with it", 620, 80, false, true},
        {"switched off, a chart takes the paragraph level with it", 620, 80, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Merging m;
        m.zones.additions.graphicsLeaveNearbyText = c.chartKeepsToItsDrawing;
        BSubpage subpage;
        subpage.Set(0, 792, 600, 0);
        BStructSegment* table = m.Own(m.Struct(CEDOCRect(100, 700, 600, 600)));
        table->graphicRegion = c.chart;
        // Left of 600: a note of one line under the table; else a paragraph beside it.
        BTextSegment* note = c.left < 600 ? m.Text(c.left, 590, 1, u"note", c.width)
                                          : m.Text(c.left, 700, 5, u"paragraph", c.width);
        CEDOCObList blockers(10);
        const bool absorbed = m.zones.TryAbsorbTextIntoStructure(note, table, subpage, blockers);
        EXPECT_EQ(absorbed, c.expected);
        // A successful call takes over the note, so only a refused one is deleted here.
        if (!absorbed)
            delete note;
    }
}

TEST(SegmentMerging, JoinTextSegments)
{
    // The left and right end of a horizontal rule at height 665. Equal ends mean that no rule is
    // drawn.
    struct Case {
        const char* name;
        float ruleLeft, ruleRight;
        bool expected;
    };
    const Case cases[] = {
        {"nothing between the paragraphs", 0, 0, true},
        {"a rule across both", 0, 300, false},
        {"a rule that reaches only one of them", 0, 50, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Merging m;
        BSubpage subpage;
        subpage.Set(0, 792, 612, 0);
        // Wide segments: the left one 10..200, the right one 60..250.
        BTextSegment* a = m.Text(10, 700, 3, u"upper", 190);
        // The first segment ends at 666 and this one starts at 660, so the rule at 665 runs
        // through the gap. A rule from 0 to 50 passes under the first, which starts at 10, but
        // stops short of this one at 60.
        BTextSegment* b = m.Text(60, 660, 3, u"lower", 190);
        subpage.orderedSegments.AddTail(a);
        subpage.orderedSegments.AddTail(b);
        if (c.ruleRight > c.ruleLeft) {
            CEDOCPath* rule = m.factory.Rule(c.ruleLeft, 665, c.ruleRight, 665);
            m.factory.Release(rule);
            m.page.paths.AddTail(rule);
        }
        // The result is true even when the rule keeps the two apart, so the count is what tells
        // whether they were joined.
        EXPECT_TRUE(m.zones.JoinTextSegments(subpage, true, m.page));
        EXPECT_EQ(subpage.orderedSegments.GetCount(), c.expected ? 1 : 2);
        if (c.expected) {
            // The earlier segment in the order is the one that survives and takes the other's
            // three lines.
            EXPECT_EQ(ObjectsIn(*a), 6);
        }
        while (!subpage.orderedSegments.IsEmpty())
            delete subpage.orderedSegments.RemoveHead();
    }
}

TEST(SegmentMerging, PruneEmptySegments)
{
    Merging m;
    CEDOCObList segments(10);
    segments.AddTail(m.Text(10, 700, 2));
    // It has a box of 100 by 100 but no phrases: a segment counts as empty by its content, not by
    // its size.
    segments.AddTail(new BTextSegment(m.record, 100, 200, 500, 400));
    EXPECT_TRUE(m.zones.PruneEmptySegments(segments));
    ASSERT_EQ(segments.GetCount(), 1);
    EXPECT_FLOAT_EQ(static_cast<BSegment*>(segments.GetHead())->top, 700);
    while (!segments.IsEmpty())
        delete segments.RemoveHead();
}

TEST(SegmentMerging, AbsorbStructureNeighbours)
{
    Merging m;
    BSubpage subpage;
    subpage.Set(0, 792, 612, 0);
    BStructSegment* table = m.Own(m.Struct(CEDOCRect(0, 700, 200, 640)));
    subpage.structSegments.AddTail(table);
    // Beside the table on its rows, and a paragraph well below it.
    subpage.textSegments.AddTail(m.Text(300, 698, 4, u"amount"));
    BTextSegment* below = m.Own(m.Text(0, 500, 3, u"prose"));
    subpage.textSegments.AddTail(below);
    EXPECT_TRUE(m.zones.AbsorbStructureNeighbours(subpage, nullptr, m.page));
    EXPECT_EQ(subpage.textSegments.GetCount(), 1);
    EXPECT_EQ(subpage.textSegments.GetHead(), below);
    // The table's own cell plus four lines. Its right edge also moves from 200 to 360, the right
    // edge of the absorbed text.
    EXPECT_EQ(ObjectsIn(*table), 5);
    EXPECT_FLOAT_EQ(table->right, 360);
    // Nothing left beside it.
    EXPECT_FALSE(m.zones.AbsorbStructureNeighbours(subpage, nullptr, m.page));
}

TEST(SegmentMerging, AChartTakesItsLabelsButNotTheParagraphBesideIt)
{
    for (const bool keepsOut : {true, false}) {
        SCOPED_TRACE(keepsOut ? "running text stays text" : "with the switch off the chart takes it");
        Merging m;
        m.zones.additions.graphicsLeaveNearbyText = keepsOut;
        BSubpage subpage;
        subpage.Set(0, 792, 612, 0);
        BStructSegment* chart = m.Own(m.Struct(CEDOCRect(0, 700, 250, 500)));
        chart->graphicRegion = 1;
        subpage.structSegments.AddTail(chart);
        // A paragraph of five lines of three words level with the chart, and an axis value beside it.
        auto* paragraph = new BTextSegment(m.record, 300, 500, 690, 630);
        const char16_t* words[] = {u"harbour", u"ledger", u"morning"};
        for (int line = 0; line < 5; ++line)
            for (int w = 0; w < 3; ++w)
                paragraph->AddPhrase(m.factory.PhraseIn(
                    words[w], CEDOCRect(300 + 65.0f * w, 690 - 12.0f * line, 355 + 65.0f * w, 680 - 12.0f * line)));
        paragraph->BuildLines(m.page, m.page.pageRect);
        paragraph->ComputeStatistics();
        subpage.textSegments.AddTail(m.Own(paragraph));
        // Five points right of the chart and within its height. The chart takes it under both
        // settings, so it never enters the fixture's list.
        BTextSegment* label = m.Text(255, 600, 1, u"45", 12);
        subpage.textSegments.AddTail(label);
        EXPECT_TRUE(m.zones.AbsorbStructureNeighbours(subpage, nullptr, m.page));
        EXPECT_EQ(subpage.textSegments.Find(paragraph) != nullptr, keepsOut);
        // The chart's cell and the label make 2. With the switch off, the paragraph's 5 lines of 3
        // words add 15, giving 17.
        EXPECT_EQ(ObjectsIn(*chart), keepsOut ? 2 : 17);
        // The chart has consumed the paragraph in this case, so its pointer must leave the list
        // before the destructor runs. Find only looks for the pointer value.
        if (!keepsOut)
            m.owned.RemoveAt(m.owned.Find(paragraph));
    }
}

TEST(SegmentMerging, ReadoptGraphicsDownTheTree)
{
    Merging m;
    BSubpage root;
    auto* child = new BSubpage(&root);
    root.children.AddTail(child);
    BStructSegment* table = m.Own(m.Struct(CEDOCRect(0, 700, 200, 600)));
    // The table hangs on the child while the call below gets the root, so it is found only if the
    // search goes down into the children.
    child->structSegments.AddTail(table);
    CEDOCObList first(10), second(10);
    // The first box lies inside the table and the second far outside it, which is why one graphic
    // is adopted out of the two lists.
    first.AddTail(m.factory.Box(CEDOCRect(20, 680, 60, 650)));
    second.AddTail(m.factory.Box(CEDOCRect(400, 300, 500, 200)));
    EXPECT_TRUE(m.zones.ReadoptGraphics(first, second, root));
    EXPECT_EQ(table->graphics.GetCount(), 1);
    EXPECT_TRUE(m.zones.ReadoptGraphics(first, second, root));
    EXPECT_EQ(table->graphics.GetCount(), 1) << "graphics are dropped before they are adopted again";
}

} // namespace

namespace {

TEST(SegmentMerging, ConvertTextLikeStructures)
{
    Merging m;
    BSubpage subpage;
    subpage.Set(0, 792, 612, 0);
    // Justified prose taken for a structure.
    const char16_t* words[4][6] = {{u"the", u"river", u"runs", u"down", u"to", u"sea"},
                                   {u"and", u"boats", u"wait", u"in", u"the", u"bay"},
                                   {u"for", u"early", u"tides", u"to", u"lift", u"them"},
                                   {u"off", u"the", u"mud", u"and", u"out", u"again"}};
    // Not given to Own: a successful conversion removes it from the list of structures, and the
    // failure branch deletes it by hand.
    auto* structure = new BStructSegment(m.record, 1);
    structure->Set(50, 700, 350, 652);
    for (int row = 0; row < 4; ++row)
        for (int i = 0; i < 6; ++i) {
            // Words are 40 wide on a pitch of 52, so every row has its gaps at the same places,
            // the first from 90 to 102, much as table columns would. The last word ends at 50 +
            // 260 + 40 = 350, the right edge of the box.
            const float left = 50 + 52.0f * i;
            structure->AddObjectToLines(
                m.factory.PhraseIn(words[row][i], CEDOCRect(left, 700 - 12.0f * row, left + 40, 690 - 12.0f * row)));
        }
    CEDOCObList phrases(10), paths(10), images(10), fields(10);
    // The phrases are taken out again and put through the line builder, so the conversion sees
    // lines made by BuildHybridLines and not the ones AddObjectToLines left. The box is then set
    // once more to the same values.
    structure->TakeObjectsByType(phrases, paths, images, fields);
    structure->Set(50, 700, 350, 652);
    BuildHybridLines(phrases, structure->lines, false, false, nullptr, false, false, false, false);
    CEDOCObList structures(10);
    structures.AddTail(structure);
    EXPECT_TRUE(m.zones.ConvertTextLikeStructures(subpage, structures, nullptr, m.page, 0));
    if (structures.IsEmpty()) {
        ASSERT_EQ(subpage.textSegments.GetCount(), 1);
        // All 4 rows of 6 words have to arrive in the single text segment, so none is lost on the
        // way.
        EXPECT_EQ(static_cast<BSegment*>(subpage.textSegments.GetHead())->GetObjectCount(), 24);
    } else {
        ADD_FAILURE() << "the prose stayed a structure";
        delete structures.RemoveHead();
    }
    subpage.ReleaseSegments();
}

} // namespace
