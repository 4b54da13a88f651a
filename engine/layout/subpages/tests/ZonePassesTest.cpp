/*
 * Checks the passes that move segments between the lists of a subpage: tables growing over
 * neighbouring text, labels merging with their values, text turning into structure candidates, and
 * the finishing walk over a tree. Each case sets its lines with a text builder, copies them into
 * segments, puts these on a leaf and runs one pass with zones.mode set beforehand. Results are
 * read from the lists and from the table, whose pointer has to stay valid across the pass.
 * ExtendTables needs a table that BuildTable has already made, and graphics go back to the page
 * before the segments are released.
 */
#include "engine/layout/subpages/BWSZones.h"

#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/segments/PageAnalysisRecord.h"
#include "engine/layout/subpages/BSubpage.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/tests/kit/ColumnarText.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/tests/kit/TextBlocks.h"
#include "engine/page/model/CEDOCPage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace layout_test;

namespace {

// Fills a new segment with copies of the lines, so the builder or list they come from stays intact
// and can be freed on its own. Being a template, it returns the type it was given, which lets
// callers use a BStructSegment without a cast.
template <class Segment>
Segment* SegmentOf(Segment* segment, const CEDOCObList& lines)
{
    for (ListPosition p = lines.GetHeadPosition(); p;)
        segment->lines.AddTail(new BHybridLine(*static_cast<BHybridLine*>(lines.GetNextValue(p))));
    CEDOCRect bounds;
    UnionLineBounds(segment->lines, bounds);
    segment->CEDOCRect::CopyFrom(bounds);
    return segment;
}

// Segments hand the paths and images in their lines back to the page before they go.
void ReturnGraphics(CEDOCObList& segments, CEDOCPage& page)
{
    for (ListPosition p = segments.GetHeadPosition(); p;) {
        // The call sorts the contents into four lists, but only paths and images are put back on
        // the page; the phrases and fields are not the page's here.
        CEDOCObList phrases, paths, images, fields;
        static_cast<BSegment*>(segments.GetNextValue(p))->TakeObjectsByType(phrases, paths, images, fields);
        page.paths.AddTailList(paths);
        page.images.AddTailList(images);
    }
}

// L gives the left edge of a column and R the right edge, so the amounts end at 250 and 350
// however long they are.
const std::vector<ColumnAnchor> kColumns = {{72, 'L'}, {250, 'R'}, {350, 'R'}};
const std::vector<std::string> kRows = {"Rent|1,200.00|1,150.00", "Power|310.50|298.20", "Water|88.10|79.95",
                                         "Phone|45.00|45.00", "Total|1,643.60|1,573.15"};

} // namespace

TEST(ZonePasses, TablesExtendOverLinesThatContinueTheirColumns)
{
    struct Case {
        const char* name;
        int below; // 0 rows continuing the columns, 1 a prose line, 2 one segment per row, 3 a row with prose
                   // just beyond it
        float gap;
        // One such region on the leaf is enough to stop the growth, wherever it lies.
        bool graphicRegion;
        bool grown;
        int rows;
    };
    // The table starts with 5 rows, so growing over both added rows gives 7. The first two cases
    // differ only in their distance from the table, the first and the fourth only in the region.
    const Case cases[] = {
        {"two rows continuing the columns", 0, 0, false, true, 7},
        {"the same rows beyond the reach of 40", 0, 45, false, false, 5},
        {"a sentence across the columns", 1, 0, false, false, 5},
        {"a graphic region anywhere in the leaf", 0, 0, true, false, 5},
        {"row segments taken one after another", 2, 0, false, true, 7},
        {"a row with prose within three quarters of its gap beyond it", 3, 16, false, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        PageAnalysisRecord record;
        CEDOCPage page;
        ColumnarText table(factory, kColumns);
        table.Rows(kRows);
        // The second builder starts 14 below the first, one row further down, and 6 more when it
        // holds prose. With a gap of 16 the row stands at 614 and the prose at 594, 20 apart.
        ColumnarText more(factory, kColumns, 630 - c.gap), last(factory, kColumns, 616 - c.gap - (c.below == 3 ? 6 : 0));
        if (c.below == 0)
            more.Rows({"Gas|61.00|58.00", "Tax|12.00|11.00"});
        else if (c.below == 1)
            more.Text("this plain sentence runs on across all of the columns here", 72);
        else
            more.Rows({"Gas|61.00|58.00"});
        if (c.below == 2)
            last.Rows({"Tax|12.00|11.00"});
        if (c.below == 3)
            last.Text("this plain sentence runs on across all of the columns here", 72);
        BSubpage leaf;
        leaf.CEDOCRect::operator=(CEDOCRect(0, 800, 600, 0));
        // The lower segment goes into the list before the upper one, so list order does not match
        // the distance from the table. In the case with one segment per row the pass has to take
        // the nearer row first and then reach the other from the grown table.
        if (c.below >= 2)
            leaf.textSegments.AddTail(SegmentOf(new BTextSegment(record), last.Lines()));
        auto* t = SegmentOf(new BStructSegment(record, 1), table.Lines());
        ASSERT_EQ(t->BuildTable(false, nullptr, page), 0);
        leaf.structSegments.AddTail(t);
        leaf.textSegments.AddTail(SegmentOf(new BTextSegment(record), more.Lines()));
        if (c.graphicRegion) {
            auto* region = new BStructSegment(record, 1);
            // Lies at a height of 200 to 300, hundreds of points below the table and its added
            // rows, so nearness cannot be the reason the growth stops.
            region->CEDOCRect::operator=(CEDOCRect(400, 300, 500, 200));
            region->graphicRegion = 1;
            leaf.structSegments.AddTail(region);
        }
        BWSZones zones;
        zones.mode = 1;
        CEDOCObList graphicLines;
        EXPECT_EQ(zones.ExtendTables(leaf.structSegments, leaf.textSegments, leaf.assignedObjects, leaf, graphicLines,
                                     page.paths, true, page),
                  c.grown);
        // Segments taken into the table leave the list, so growth leaves it empty. Without growth
        // the list still holds what the case put there: two segments when below is 2 or 3,
        // otherwise one.
        EXPECT_EQ(leaf.textSegments.GetCount(), c.grown ? 0 : c.below >= 2 ? 2 : 1);
        ASSERT_NE(dynamic_cast<BTable*>(t->structure), nullptr);
        EXPECT_EQ(t->structure->GetRowCount(), c.rows);
        leaf.ReleaseSegments();
    }
}

TEST(ZonePasses, ListingsGrowOverCodeButNotOverTheParagraphAbove)
{
    // A listing of code output in a monospaced face, its "##" marks a column of their own.
    const std::vector<ColumnAnchor> columns = {{72, 'L'}, {90, 'L'}};
    const std::vector<std::vector<std::string>> listing = {
        {"##", "\\begin{tabular}{rrl}"}, {"##", "1 & 6 & M \\\\"}, {"##", "2 & 7 & F \\\\"},
        {"##", "3 & 5 & M \\\\"}, {"##", "\\end{tabular}"}};
    struct Case {
        const char* name;
        bool proseFace; // the lines above are set in a proportional face
        bool onePhrase; // each column's words of a line come as one phrase
        bool grown;
    };
    // The first and the last case have the same words in the same places and differ only in the
    // face of the lines above, so position alone cannot decide the result.
    const Case cases[] = {
        {"a justified paragraph in a proportional face", true, false, false},
        {"the same paragraph with its words run together in phrases", true, true, false},
        {"the same lines of code in the listing's face", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        PageAnalysisRecord record;
        CEDOCPage page;
        CEDOCFont* body = factory.Font();
        // Differs from body in its name, its width and the fixed-pitch flag, and the flag is what
        // states that the face is monospaced.
        CEDOCFont* code = factory.Font(0.5f, 0, 0, CEDOCFont::kType1, CEDOCFont::kFixedPitch, "Code");
        // Both lines of the paragraph run out to the same right edge, as justified lines do.
        const std::vector<std::vector<std::string>> paragraph = {
            {"By", "default the print method will print the output and also return"},
            {"of", "the character strings invisibly unless told not to do so at all"}};
        ColumnarText above(factory, columns, 700);
        // A second form of the same two lines, with one phrase for each column instead of separate
        // words. It is built in each case but used only where onePhrase is set, and it is always
        // set in the body face.
        CEDOCObList joined;
        for (size_t i = 0; i < paragraph.size(); ++i) {
            // The first word goes to 72 and the rest to 90, so even the prose lines up with the
            // columns of the listing below it.
            above.Row(paragraph[i], 0, 0, c.proseFace ? body : code);
            // The hand-made lines use the same starting height and the same step of 14: baselines
            // at 700 and 686.
            const float baseline = 700 - 14.0f * static_cast<float>(i);
            auto* line = new BHybridLine();
            line->SetTop(baseline + 10);
            line->SetBottom(baseline);
            for (size_t k = 0; k < columns.size(); ++k) {
                const std::u16string text(paragraph[i][k].begin(), paragraph[i][k].end());
                line->AddObject(factory.Phrase(text, columns[k].x, baseline, 10, body));
            }
            joined.AddTail(line);
        }
        ColumnarText below(factory, columns, 676);
        for (const auto& row : listing)
            below.Row(row, 0, 0, code);
        auto* t = SegmentOf(new BStructSegment(record, 1), below.Lines());
        ASSERT_EQ(t->BuildTable(false, nullptr, page), 0);
        BSubpage leaf;
        leaf.CEDOCRect::operator=(CEDOCRect(0, 800, 600, 0));
        leaf.structSegments.AddTail(t);
        leaf.textSegments.AddTail(SegmentOf(new BTextSegment(record), c.onePhrase ? joined : above.Lines()));
        // SegmentOf() copied the lines and the list does not free them, so they are deleted here
        // in each case, used or not.
        while (!joined.IsEmpty())
            delete joined.RemoveHead();
        BWSZones zones;
        zones.mode = 1;
        CEDOCObList graphicLines;
        EXPECT_EQ(zones.ExtendTables(leaf.structSegments, leaf.textSegments, leaf.assignedObjects, leaf, graphicLines,
                                     page.paths, true, page),
                  c.grown);
        EXPECT_EQ(leaf.textSegments.GetCount(), c.grown ? 0 : 1);
        ASSERT_NE(dynamic_cast<BTable*>(t->structure), nullptr);
        // The 5 rows of the listing plus the 2 lines above it make 7.
        EXPECT_EQ(t->structure->GetRowCount(), c.grown ? 7 : 5);
        leaf.ReleaseSegments();
    }
}

TEST(ZonePasses, SideBySideLabelsAndValues)
{
    struct Case {
        const char* name;
        bool checkBoxes;
        bool merged;
        bool scanned = false;
    };
    // The texts are the same in all three cases. Boxes in the gap are enough to merge the two
    // segments, and so is a scanned page; with neither, they stay apart.
    const Case cases[] = {
        {"with check boxes between them", true, true},
        {"plain text on a page without invisible text", false, false},
        {"plain text on a scanned page", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        PageAnalysisRecord record;
        CEDOCPage page;
        page.scanned = c.scanned;
        TextBlockBuilder labels(factory), values(factory);
        for (const char16_t* label : {u"Name", u"City", u"Town"})
            labels.Line(label, 72);
        for (const char16_t* value : {u"John", u"Rome", u"Bath"})
            values.Line(value, 106);
        BSubpage leaf;
        leaf.CEDOCRect::operator=(CEDOCRect(0, 800, 600, 0));
        leaf.textSegments.AddTail(SegmentOf(new BTextSegment(record), labels.Lines()));
        leaf.textSegments.AddTail(SegmentOf(new BTextSegment(record), values.Lines()));
        if (c.checkBoxes)
            for (int i = 0; i < 3; ++i) {
                // One box for each line, 6 points square, with tops at 708, 696 and 684. They
                // stand between 96 and 102, just before the values at 106.
                CEDOCPath* box = factory.Box({96, 708 - 12.0f * i, 102, 702 - 12.0f * i});
                // The factory has to let go of the box before the page takes it, or both would
                // hold it as their own.
                factory.Release(box);
                page.paths.AddTail(box);
            }
        BWSZones zones;
        zones.mode = 1;
        zones.MergeSideBySideSegments(leaf, page);
        EXPECT_EQ(leaf.textSegments.GetCount(), c.merged ? 1 : 2);
        if (c.merged) {
            const auto* merged = static_cast<BTextSegment*>(leaf.textSegments.GetHead());
            // Three lines and not six: each label shares its line with the value beside it.
            EXPECT_EQ(merged->lines.GetCount(), 3);
            EXPECT_FLOAT_EQ(merged->left, 72);
        }
        // Must run before ReleaseSegments, since the merged lines may hold boxes that belong to
        // the page.
        ReturnGraphics(leaf.textSegments, page);
        leaf.ReleaseSegments();
    }
}

TEST(ZonePasses, PromoteStructureCandidates)
{
    ModelFactory factory;
    PageAnalysisRecord record;
    CEDOCPage page;
    TextBlockBuilder prose(factory), dotted(factory);
    prose.Paragraph(4, 72, 300, 300);
    // The row of dots is what sets this line apart from the prose: a run of four full stops
    // already rules out a plain paragraph.
    dotted.Line(u"Contents ........ 4", 72);
    CEDOCObList segments;
    segments.AddTail(SegmentOf(new BTextSegment(record), prose.Lines()));
    segments.AddTail(SegmentOf(new BTextSegment(record), dotted.Lines()));
    // Has a rectangle but nothing in it. Of the three segments one stays and one becomes a
    // candidate, so this one ends up in neither list.
    segments.AddTail(new BTextSegment(record, 0, 10, 10, 0)); // no objects
    CEDOCObList candidates;
    BWSZones zones;
    zones.mode = 1;
    zones.PromoteStructureCandidates(segments, candidates, nullptr, 0, page);
    EXPECT_EQ(segments.GetCount(), 1);
    ASSERT_EQ(candidates.GetCount(), 1);
    // The new candidate is a BStructSegment, and its mode equals the one set on zones above.
    EXPECT_EQ(static_cast<BStructSegment*>(candidates.GetHead())->mode, 1);
    // Neither list frees its segments, so both are emptied by hand, the candidates as well.
    for (CEDOCObList* list : {&segments, &candidates})
        while (!list->IsEmpty())
            delete list->RemoveHead();
}

TEST(ZonePasses, LineNumberBandGoesToTheNextChild)
{
    struct Case {
        const char* name;
        bool lineNumbers;
        int kind;
    };
    // Both cases have the same numbers, text and frames; only the flag on the left column differs.
    // That flag sits on a segment of the left child, while its effect shows in the right child.
    const Case cases[] = {
        {"beside a line-number column the text stands alone", true, kSegmentStandalone},
        {"without one it runs on", false, kSegmentText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        PageAnalysisRecord record;
        CEDOCPage page;
        TextBlockBuilder numbers(factory), body(factory);
        for (const char16_t* n : {u"1", u"2", u"3", u"4"})
            numbers.Line(n, 40);
        body.Paragraph(3, 72, 400, 300);
        BSubpage root;
        root.CEDOCRect::operator=(CEDOCRect(30, 720, 410, 650));
        auto* left = new BSubpage(&root);
        left->CEDOCRect::operator=(CEDOCRect(30, 720, 60, 650));
        auto* right = new BSubpage(&root);
        right->CEDOCRect::operator=(CEDOCRect(72, 712, 400, 670));
        root.children.AddTail(left);
        root.children.AddTail(right);
        auto* column = SegmentOf(new BStructSegment(record, 1), numbers.Lines());
        column->lineNumberColumn = c.lineNumbers ? 1 : 0;
        // Replaces the bounds taken from the digits with the whole frame of the left child, 30 to
        // 60 across and 650 to 720 in height. Only the rectangle part of the subpage is copied.
        column->CEDOCRect::operator=(*left);
        left->structSegments.AddTail(column);
        right->textSegments.AddTail(SegmentOf(new BTextSegment(record), body.Lines()));
        for (ListPosition p = factory.Objects().GetHeadPosition(); p;)
            factory.Release(factory.Objects().GetNextValue(p));
        BWSZones zones;
        zones.mode = 3;
        zones.FinishSubpageTree(root, page, 0, nullptr);
        // The test puts nothing in orderedSegments itself, so the call has to fill it. The
        // assertion guards the GetHead() below, whose result is used without a check.
        ASSERT_FALSE(right->orderedSegments.IsEmpty());
        EXPECT_EQ(static_cast<BSegment*>(right->orderedSegments.GetHead())->GetKind(), c.kind);
        root.ReleaseSegments();
    }
}
