/*
 * Checks how SplitIntoParagraphs breaks a text segment into paragraphs, and what each paragraph
 * takes over from it. Each test lays out lines with a TextBlockBuilder, moves them into a
 * heap-allocated BTextSegment and passes that to the splitter, which fills a list of new segments.
 * Anything needed from the source segment is read before the call, because afterwards the tests
 * look only at the resulting paragraphs, which they delete themselves.
 */
#include "engine/layout/segments/ParagraphSplitting.h"

#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/lines/ParagraphJoin.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/segments/PageAnalysisRecord.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/tests/kit/OwnershipChecker.h"
#include "engine/layout/tests/kit/TextBlocks.h"
#include "engine/page/model/CEDOCPage.h"

#include <gtest/gtest.h>

using namespace layout_test;

// Runs a table of layouts through the splitter and compares line counts, alignment and the total
// number of objects.
TEST(ParagraphSplitting, Breaks)
{
    // What one resulting paragraph must look like, in list order.
    struct Para {
        int lines;
        int flags; // -1 unchecked
    };
    // The build callback fills the block and may add rules or obstacles. It is a plain function
    // pointer, so the lambdas in the table cannot capture anything.
    struct Case {
        const char* name;
        void (*build)(TextBlockBuilder&, ModelFactory&, CEDOCObList& rules, CEDOCObList& obstacles);
        std::vector<Para> expected;
    };
    const Case cases[] = {
        {"one justified paragraph",
         [](TextBlockBuilder& b, ModelFactory&, CEDOCObList&, CEDOCObList&) { b.Paragraph(5, 72, 300, 200); },
         {{5, kAlignLeft | kAlignJustified}}},
        {"a gap of 30 points after a 10 point line",
         [](TextBlockBuilder& b, ModelFactory&, CEDOCObList&, CEDOCObList&) {
             b.Paragraph(3, 72, 300, 200);
             b.Paragraph(3, 72, 300, 200, 28);
         },
         {{3, kAlignLeft | kAlignJustified}, {3, kAlignLeft | kAlignJustified}}},
        {"a gap twice the next one",
         [](TextBlockBuilder& b, ModelFactory&, CEDOCObList&, CEDOCObList&) {
             b.Paragraph(2, 72, 300, 200);
             // The last argument is far smaller than the 28 used above, yet the four lines must
             // still split two and two. Alignment is left unchecked.
             b.Paragraph(2, 72, 300, 300, 6);
         },
         {{2, -1}, {2, -1}}},
        {"a rule across both lines",
         [](TextBlockBuilder& b, ModelFactory& f, CEDOCObList& rules, CEDOCObList&) {
             b.Paragraph(2, 72, 300, 300);
             b.Paragraph(2, 72, 300, 200);
             // The rule runs from x 60 to 320, past both edges of the text at 72 and 300, at the
             // height of y 687.
             rules.AddTail(f.Rule(60, 687, 320, 687));
         },
         {{2, -1}, {2, -1}}},
        {"an obstacle beside the paragraph",
         [](TextBlockBuilder& b, ModelFactory& f, CEDOCObList&, CEDOCObList& obstacles) {
             b.Paragraph(4, 72, 300, 300);
             // The image covers x 150 to 200, inside the segment's 72 to 300, and y 680 down to
             // 660. The four lines are expected as groups of two, one and one.
             obstacles.AddTail(f.Image(CEDOCRect(150, 680, 200, 660)));
         },
         {{2, -1}, {1, -1}, {1, -1}}},
        {"a table of contents gives a paragraph per line",
         [](TextBlockBuilder& b, ModelFactory&, CEDOCObList&, CEDOCObList&) {
             b.Line(u"Introduction ......", 72);
             b.Line(u"Methods ......", 72);
             // This line has no dot leader, but it must still become a paragraph of its own.
             b.Line(u"Results and more results", 72);
         },
         {{1, -1}, {1, -1}, {1, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared first so that it is destroyed last, after the page and the lists that refer to
        // its objects.
        ModelFactory factory;
        PageAnalysisRecord record;
        CEDOCPage page;
        TextBlockBuilder block(factory);
        CEDOCObList rules, obstacles;
        c.build(block, factory, rules, obstacles);
        auto* segment = new BTextSegment(record, 72, 300, 712, 600);
        block.TakeLines(segment->lines);
        // Counted before the split, to be compared with the sum over the paragraphs, so that an
        // object lost or held twice shows up.
        const int objects = segment->GetObjectCount();
        CEDOCObList paragraphs;
        // A case without obstacles passes null, not an empty list.
        SplitIntoParagraphs(segment, paragraphs, 1, rules, page, 0, true, obstacles.IsEmpty() ? nullptr : &obstacles);
        // Must stop the test on a mismatch, since the loop below indexes the expected entries by
        // paragraph.
        ASSERT_EQ(paragraphs.GetCount(), static_cast<int>(c.expected.size()));
        int total = 0;
        size_t i = 0;
        for (ListPosition p = paragraphs.GetHeadPosition(); p; ++i) {
            auto* paragraph = static_cast<BTextSegment*>(paragraphs.GetNextValue(p));
            SCOPED_TRACE(i);
            EXPECT_EQ(paragraph->lines.GetCount(), c.expected[i].lines);
            EXPECT_EQ(paragraph->multiLine != 0, c.expected[i].lines > 1);
            if (c.expected[i].flags >= 0) {
                // Only the left and justified bits are compared, so other alignment bits may be
                // set without failing the case.
                EXPECT_EQ(paragraph->alignFlags & (kAlignLeft | kAlignJustified), c.expected[i].flags);
            }
            total += paragraph->GetObjectCount();
        }
        EXPECT_EQ(total, objects);
        // Has to run while the paragraphs still exist. An empty string means that no problem was
        // reported.
        EXPECT_EQ(CheckSegments(paragraphs, &page), "");
        while (!paragraphs.IsEmpty())
            delete paragraphs.RemoveHead();
        // The factory owns the page objects.
        page.paths.RemoveAll();
        page.images.RemoveAll();
    }
}

// The writers turn a paragraph by its angle: a paragraph of turned lines keeps theirs, one
// whose lines disagree stands upright.
TEST(ParagraphSplitting, ParagraphsKeepTheirLinesAngle)
{
    // In the last row the first line is at 270 and the other two at 0, so the paragraph must end
    // up at 0.
    const struct {
        float first, rest, expected;
    } cases[] = {{270, 270, 270}, {90, 90, 90}, {0, 0, 0}, {270, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        ModelFactory factory;
        PageAnalysisRecord record;
        CEDOCPage page;
        TextBlockBuilder block(factory);
        block.Paragraph(3, 72, 300, 200);
        auto* segment = new BTextSegment(record, 72, 300, 712, 600);
        block.TakeLines(segment->lines);
        bool first = true;
        // The loop step clears the flag, so only the head line gets the first angle.
        for (ListPosition p = segment->lines.GetHeadPosition(); p; first = false) {
            auto* line = LineOf(segment->lines.GetNextValue(p));
            line->angle = first ? c.first : c.rest;
            // The phrases get the angle of their line, so that line and content never disagree in
            // the input.
            for (ListPosition q = line->objects.GetHeadPosition(); q;)
                static_cast<CEDOCPhrase*>(line->objects.GetNextValue(q))->angle = line->angle;
        }
        CEDOCObList paragraphs, rules;
        SplitIntoParagraphs(segment, paragraphs, 1, rules, page, 0, false, nullptr);
        // Lines with differing angles must still stay together in one paragraph.
        ASSERT_EQ(paragraphs.GetCount(), 1);
        auto* paragraph = static_cast<BTextSegment*>(paragraphs.GetHead());
        EXPECT_EQ(paragraph->angle, c.expected);
        delete paragraphs.RemoveHead();
    }
}

// A paragraph takes the backdrops over its lines as boxes cut to its own, with their id and
// tags but none of the source's neighbour links; a backdrop beside the lines stays behind.
TEST(ParagraphSplitting, ParagraphsCopyTheBackdropsOverThem)
{
    ModelFactory factory;
    PageAnalysisRecord record;
    CEDOCPage page;
    TextBlockBuilder block(factory);
    block.Paragraph(3, 72, 300, 200);
    auto* segment = new BTextSegment(record, 72, 300, 712, 600);
    block.TakeLines(segment->lines);
    CEDOCConstruct other(CEDOCRect(400, 700, 500, 650), 9);
    auto* over = new CEDOCConstruct(CEDOCRect(60, 720, 320, 590), 7);
    over->state = 2;
    over->mark = 3;
    over->role = 4;
    over->linkedObject = &other;
    // Gives the source a neighbour link, without which the check for empty neighbour lists at the
    // end would prove nothing.
    over->AddNeighbour(1, &other);
    // Starts at x 400, beyond the right edge of the text at 300, so it overlaps no line.
    auto* beside = new CEDOCConstruct(CEDOCRect(400, 720, 500, 590), 8);
    segment->backdrops.AddTail(over);
    segment->backdrops.AddTail(beside);
    CEDOCRect lines;
    // Taken before the split, while the segment still holds its lines.
    ASSERT_TRUE(UnionLineBounds(segment->lines, lines));
    CEDOCObList paragraphs, rules;
    SplitIntoParagraphs(segment, paragraphs, 1, rules, page, 0, false, nullptr);
    ASSERT_EQ(paragraphs.GetCount(), 1);
    auto* paragraph = static_cast<BTextSegment*>(paragraphs.GetHead());
    ASSERT_EQ(paragraph->backdrops.GetCount(), 1);
    const auto* copy = static_cast<const CEDOCConstruct*>(paragraph->backdrops.GetHead());
    CEDOCRect expected = CEDOCRect(60, 720, 320, 590);
    // The backdrop reaches past the segment on all sides, 60 to 320 against 72 to 300, so the cut
    // matters.
    expected.IntersectWith(lines);
    EXPECT_TRUE(copy->IsEqual(expected));
    EXPECT_EQ(copy->id, 7);
    EXPECT_EQ(copy->state, 2);
    EXPECT_EQ(copy->mark, 3);
    EXPECT_EQ(copy->role, 4);
    // Unlike the neighbour links, the linked object is carried over as the same pointer.
    EXPECT_EQ(copy->linkedObject, &other);
    for (int list = 0; list < CEDOCNode::kNeighbourLists; ++list)
        EXPECT_FALSE(copy->HasNeighbours(list)) << list;
    delete paragraphs.RemoveHead();
}
