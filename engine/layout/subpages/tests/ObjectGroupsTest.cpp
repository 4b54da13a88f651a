/*
 * Builds small subpage trees by hand and checks what the zones object makes of them: lists of
 * object groups, one joined header line, or a header band taken out of the groups. The helpers
 * hang leaves under a parent and fill them with text segments, and the tests then run the zones
 * object with mode 1 on the top node. Where groups are built, the factory gives up its objects
 * first, because the groups own what they hold and the holder struct deletes the lists. Segments
 * still in the tree are released through its top node after the checks.
 */
#include "engine/layout/subpages/BWSZones.h"

#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/segments/PageAnalysisRecord.h"
#include "engine/layout/subpages/BSubpage.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/tests/kit/TextBlocks.h"
#include "engine/page/model/CEDOCObGroup.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

using namespace layout_test;

namespace {

// Appends the new node to the parent's children, so the order of calls is the order of the
// children. A null parent gives an unlinked node. The node may become a parent itself, as the
// column cases do by hanging more nodes under it.
BSubpage* Leaf(BSubpage* parent, const CEDOCRect& rect)
{
    auto* leaf = new BSubpage(parent);
    leaf->CEDOCRect::operator=(rect);
    if (parent)
        parent->children.AddTail(leaf);
    return leaf;
}

// A text segment of the block's lines, in `leaf`.
BTextSegment* AddText(BSubpage* leaf, PageAnalysisRecord& record, TextBlockBuilder& block)
{
    auto* segment = new BTextSegment(record);
    block.TakeLines(segment->lines);
    CEDOCRect bounds;
    // The segment's box is the union of its lines, not the leaf's box, which the tests make larger
    // than the text.
    UnionLineBounds(segment->lines, bounds);
    segment->CEDOCRect::CopyFrom(bounds);
    leaf->textSegments.AddTail(segment);
    return segment;
}

// Makes the factory give up every object it holds, so that it and the groups do not both own them.
// It has to run after the last object is made and before the groups are built.
void ReleaseAll(ModelFactory& factory)
{
    // GetNextValue moves p on before Release is entered, so the walk no longer stands on the entry
    // being released.
    for (ListPosition p = factory.Objects().GetHeadPosition(); p;)
        factory.Release(factory.Objects().GetNextValue(p));
}

// Owns the group lists that BuildObjectGroups adds and deletes them when a case ends, also when a
// check has failed.
struct Groups {
    ~Groups()
    {
        for (CEDOCObGroupList* list : lists)
            delete list;
    }
    // One line per group list: the number of groups and their left edges.
    std::string Shape() const
    {
        std::string out;
        for (const CEDOCObGroupList* list : lists) {
            out += std::to_string(list->groups.size()) + ":";
            // The left edge is cut to a whole number, so 72.4 would print as 72. Two groups
            // starting at 72 and 320 give the line "2: 72 320".
            for (const CEDOCObGroup* group : list->groups)
                out += " " + std::to_string(static_cast<int>(group->bounds.left));
            out += "\n";
        }
        return out;
    }
    std::list<CEDOCObGroupList*> lists;
};

} // namespace

TEST(ObjectGroups, OneGroupPerColumnBand)
{
    struct Case {
        const char* name;
        // 0 title over two columns, 1 two columns only, 2 a title over two empty columns, 3 a
        // title over two columns, the left one cut again into two rows
        int shape;
        // One text line for each expected list, in list order: "1: 72" is the title's list and "2:
        // 72 320" the list of the two columns.
        const char* expected;
        size_t leftObjects = 1; // what the left column's group holds
    };
    const Case cases[] = {
        {"a two-column page under a title", 0, "1: 72\n2: 72 320\n"},
        {"side by side children make one band", 1, "2: 72 320\n"},
        {"a band whose children hold nothing gives no list", 2, "1: 72\n"},
        // The rules finish a band's child as a leaf: a child cut again holds no segments of its
        // own, and its leaves' text was lost.
        {"a column cut into rows keeps the text of its rows", 3, "1: 72\n2: 72 320\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        PageAnalysisRecord record;
        CEDOCPage page;
        BSubpage root;
        root.CEDOCRect::operator=(CEDOCRect(0, 800, 600, 0));
        // Without a title the columns hang directly under the root; with one they get a node of
        // their own below the title, so the root is cut into rows and that node into columns.
        BSubpage* columnsParent = &root;
        if (c.shape != 1) {
            TextBlockBuilder title(factory, 18, 20);
            title.Line(u"A Title Over Both Columns", 72);
            AddText(Leaf(&root, {60, 760, 540, 720}), record, title);
            columnsParent = Leaf(&root, {60, 700, 540, 400});
        }
        BSubpage* left = Leaf(columnsParent, {60, 700, 290, 400});
        BSubpage* right = Leaf(columnsParent, {310, 700, 540, 400});
        if (c.shape != 2) {
            TextBlockBuilder leftText(factory), rightText(factory), lowerText(factory);
            // The left edges 72 and 320 given here are the ones the expected shapes show.
            leftText.Paragraph(6, 72, 280, 200);
            rightText.Paragraph(6, 320, 530, 450);
            if (c.shape == 3) {
                lowerText.Paragraph(3, 72, 280, 150, 100);
                // In this shape the left column holds no segment itself. Its text sits in two
                // leaves below it, and both parts must turn up in the column's one group, hence
                // the expected count of 2.
                AddText(Leaf(left, {60, 700, 290, 560}), record, leftText);
                AddText(Leaf(left, {60, 540, 290, 400}), record, lowerText);
            } else {
                AddText(left, record, leftText);
            }
            AddText(right, record, rightText);
        }
        ReleaseAll(factory); // the groups own what they hold
        BWSZones zones;
        zones.mode = 1;
        CEDOCObList textBoxes;
        Groups groups;
        zones.BuildObjectGroups(root, groups.lists, page, textBoxes);
        EXPECT_EQ(groups.Shape(), c.expected);
        // The columns' list is the last one, and its first group is the left column. With empty
        // columns the last list would be the title's, so that case is left out, and the test for
        // an empty result keeps back() from being called on nothing.
        if (c.shape != 2 && !groups.lists.empty()) {
            EXPECT_EQ(static_cast<size_t>(groups.lists.back()->groups.front()->objects.GetCount()), c.leftObjects);
        }
        for (const CEDOCObGroupList* list : groups.lists)
            for (const CEDOCObGroup* group : list->groups) {
                // A list must reach at least as far left and right as its groups; heights are not
                // compared.
                EXPECT_GE(list->bounds.right, group->bounds.right);
                EXPECT_LE(list->bounds.left, group->bounds.left);
            }
        root.ReleaseSegments();
    }
}

TEST(ObjectGroups, SingleLineHeaderBecomesOneSegment)
{
    struct Case {
        const char* name;
        bool structure;
        int holding; // segments holding the header's words
    };
    const Case cases[] = {
        {"two pieces on one baseline", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        PageAnalysisRecord record;
        CEDOCPage page;
        BSubpage leaf;
        leaf.CEDOCRect::operator=(CEDOCRect(0, 800, 600, 760));
        // The leaf is marked fixed, as the header row is in the running header test, and is passed
        // as the whole tree.
        leaf.fixed = true;
        TextBlockBuilder a(factory), b(factory);
        // The two pieces start at 72 and 480 and go in as separate segments, so the leaf holds two
        // segments before the call.
        a.Line(u"Annual report", 72);
        b.Line(u"page 4", 480);
        AddText(&leaf, record, a);
        AddText(&leaf, record, b);
        if (c.structure) {
            // A drawn block between the pieces.
            auto* block = new BStructSegment(record, 1);
            block->CEDOCRect::operator=(CEDOCRect(250, 795, 300, 785));
            block->graphicRegion = 1;
            leaf.structSegments.AddTail(block);
        }
        BWSZones zones;
        zones.mode = 1;
        CEDOCObList graphicLines;
        zones.ProcessSubpageTree(leaf, page, graphicLines, 1);
        int holding = 0;
        // Segments without objects are not counted, so an emptied one may stay in its list. Both
        // lists are searched because the joined line may end up in either kind.
        for (const CEDOCObList* list : {&leaf.textSegments, &leaf.structSegments})
            for (ListPosition p = list->GetHeadPosition(); p;)
                if (static_cast<const BSegment*>(list->GetNextValue(p))->GetObjectCount() > 0)
                    ++holding;
        EXPECT_EQ(holding, c.holding);
        leaf.ReleaseSegments();
    }
}

// Only a fixed first row of a page cut into rows is its running header; a fixed last row is
// a footer, and a page not cut into rows has no header band.
TEST(ObjectGroups, RunningHeaderTakenOutOnlyWhenAsked)
{
    struct Case {
        const char* name;
        bool ask;
        bool headerFixed;
        bool sideBySide;
        // The number of segments expected in the band, followed by the number of group lists left.
        // Stacked cases have three rows: header, body and footer. Taking the header out leaves 2
        // lists, which also shows that the fixed footer stays.
        int bandSegments;
        size_t groupLists;
    };
    const Case cases[] = {
        {"asked: the header leaves the groups", true, true, false, 1, 2},
        {"not asked: the header stays a group", false, true, false, 0, 3},
        {"a top row not marked stays a group", true, false, false, 0, 3},
        {"a fixed leaf beside others is no header", true, true, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        PageAnalysisRecord record;
        CEDOCPage page;
        BSubpage root;
        root.CEDOCRect::operator=(CEDOCRect(0, 800, 600, 0));
        // Makes a child of the root holding one line of text. Calls append, so the header has to
        // be made before the body to be the first row.
        const auto leaf = [&](const CEDOCRect& rect, const std::u16string& text, float left) {
            TextBlockBuilder block(factory, 8);
            block.Line(text, left);
            BSubpage* made = Leaf(&root, rect);
            AddText(made, record, block);
            return made;
        };
        BSubpage* header = c.sideBySide ? leaf({60, 700, 200, 680}, u"Running header", 60)
                                        : leaf({60, 790, 540, 770}, u"Running header", 60);
        header->fixed = c.headerFixed;
        TextBlockBuilder body(factory);
        body.Paragraph(6, 72, 280, 200);
        // Side by side, the header and body share the top edge 700 and differ in x, so the root is
        // cut into columns and gives one list for both.
        AddText(c.sideBySide ? Leaf(&root, {220, 700, 540, 400}) : Leaf(&root, {60, 700, 540, 400}), record, body);
        if (!c.sideBySide)
            leaf({500, 60, 540, 40}, u"page 4", 500)->fixed = true;
        ReleaseAll(factory);
        BWSZones zones;
        zones.mode = 1;
        CEDOCObList textBoxes, band;
        Groups groups;
        // A null band is how the caller says that the header should stay among the groups.
        zones.BuildObjectGroups(root, groups.lists, page, textBoxes, c.ask ? &band : nullptr);
        EXPECT_EQ(band.GetCount(), c.bandSegments);
        EXPECT_EQ(groups.lists.size(), c.groupLists);
        for (ListPosition p = band.GetHeadPosition(); p;) {
            const auto* segment = static_cast<const BSegment*>(band.GetNextValue(p));
            CEDOCObList phrases;
            segment->CollectObjectsByType(&phrases, nullptr, nullptr, nullptr);
            // Stops before GetHead is called on an empty list.
            ASSERT_FALSE(phrases.IsEmpty());
            EXPECT_EQ(static_cast<const CEDOCPhrase*>(phrases.GetHead())->text.Compare(u"Running"), 0);
        }
        // Segments moved to the band are deleted here; those still in the tree are released
        // through the root.
        while (!band.IsEmpty())
            delete band.RemoveHead();
        root.ReleaseSegments();
    }
}
