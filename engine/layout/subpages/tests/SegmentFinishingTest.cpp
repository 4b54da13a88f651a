#include "engine/layout/subpages/BWSZones.h"

#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/segments/PageAnalysisRecord.h"
#include "engine/layout/subpages/BSubpage.h"
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/tests/kit/ColumnarText.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/tests/kit/OwnershipChecker.h"
#include "engine/layout/tests/kit/TableBuilder.h"
#include "engine/layout/tests/kit/TableChecker.h"
#include "engine/layout/tests/kit/TablePrinter.h"
#include "engine/layout/tests/kit/TextBlocks.h"
#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"

#include <gtest/gtest.h>

#include <utility>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace layout_test;

namespace {

BTextSegment* TextOf(PageAnalysisRecord& record, TextBlockBuilder& block)
{
    auto* segment = new BTextSegment(record);
    block.TakeLines(segment->lines);
    CEDOCRect bounds;
    UnionLineBounds(segment->lines, bounds);
    segment->CEDOCRect::CopyFrom(bounds);
    return segment;
}

BStructSegment* StructOf(PageAnalysisRecord& record, const CEDOCObList& lines)
{
    auto* segment = new BStructSegment(record, 1);
    for (ListPosition p = lines.GetHeadPosition(); p;)
        segment->lines.AddTail(new BHybridLine(*static_cast<BHybridLine*>(lines.GetNextValue(p))));
    CEDOCRect bounds;
    UnionLineBounds(segment->lines, bounds);
    segment->CEDOCRect::CopyFrom(bounds);
    return segment;
}

// Hands every object made so far over to the code under test.
void HandOverAll(ModelFactory& factory)
{
    for (ListPosition p = factory.Objects().GetHeadPosition(); p;)
        factory.Release(factory.Objects().GetNextValue(p));
}

std::string Names(const CEDOCObList& list, const std::vector<const CEDOCObject*>& named)
{
    std::string out;
    for (ListPosition p = list.GetHeadPosition(); p;) {
        const CEDOCObject* element = list.GetNextValue(p);
        for (size_t i = 0; i < named.size(); ++i)
            if (named[i] == element)
                out += static_cast<char>('A' + i);
    }
    return out;
}

} // namespace

TEST(SegmentFinishing, OrderSegments)
{
    struct Box {
        bool structure;
        CEDOCRect rect;
    };
    struct Case {
        const char* name;
        std::vector<Box> boxes; // named A, B, ... in this order
        const char* expected;
    };
    const Case cases[] = {
        {"side by side at one height: left first", {{false, {300, 600, 400, 500}}, {false, {100, 600, 200, 500}}}, "BA"},
        {"wholly above goes first wherever it lies",
         {{false, {0, 400, 100, 350}}, {false, {300, 600, 400, 550}}}, "BA"},
        {"identical rectangles: the structure first", {{false, {0, 600, 100, 500}}, {true, {0, 600, 100, 500}}}, "BA"},
        {"identical text rectangles keep their order", {{false, {0, 600, 100, 500}}, {false, {0, 600, 100, 500}}}, "AB"},
        {"a title over two columns",
         {{false, {210, 650, 400, 400}}, {false, {0, 700, 400, 680}}, {false, {0, 650, 190, 400}}}, "BCA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageAnalysisRecord record;
        BSubpage node;
        std::vector<const CEDOCObject*> named;
        for (const Box& b : c.boxes) {
            BSegment* s = b.structure ? static_cast<BSegment*>(new BStructSegment(record, 1))
                                      : new BTextSegment(record);
            s->CEDOCRect::operator=(b.rect);
            (b.structure ? node.structSegments : node.textSegments).AddTail(s);
            named.push_back(s);
        }
        EXPECT_TRUE(BWSZones().OrderSegments(node, true));
        EXPECT_TRUE(node.textSegments.IsEmpty() && node.structSegments.IsEmpty());
        EXPECT_EQ(Names(node.orderedSegments, named), c.expected);
        while (!node.orderedSegments.IsEmpty())
            delete node.orderedSegments.RemoveHead();
    }
}

TEST(SegmentFinishing, GroupInlineGraphics)
{
    ModelFactory factory;
    BHybridLine* line = new BHybridLine();
    CEDOCPhrase* before = factory.Phrase(u"see", 0, 100);
    CEDOCImage* picture = factory.Image({20, 110, 30, 100});
    CEDOCPath* overlapping = factory.Rule(28, 105, 40, 105); // starts left of the picture's right
    CEDOCPhrase* middle = factory.Phrase(u"and", 45, 100);
    CEDOCPath* apart = factory.Rule(70, 105, 80, 105);
    for (CEDOCObject* o : std::initializer_list<CEDOCObject*>{before, picture, overlapping, middle, apart})
        line->AddObject(o);
    for (CEDOCObject* o : std::initializer_list<CEDOCObject*>{picture, overlapping, apart})
        factory.Release(o); // the groups own them now
    BHybridLineList lines(true);
    lines.AddTail(line);
    BWSZones::GroupInlineGraphics(lines);

    ASSERT_EQ(line->objects.GetCount(), 4);
    EXPECT_EQ(line->objects.GetHead(), before);
    auto* first = static_cast<CEDOCPath*>(line->objects.GetAt(line->objects.FindIndex(1)));
    auto* second = static_cast<CEDOCPath*>(line->objects.GetTail());
    EXPECT_EQ(line->objects.GetAt(line->objects.FindIndex(2)), middle);
    ASSERT_NE(first->subPaths, nullptr);
    ASSERT_EQ(first->subPaths->GetCount(), 2);
    EXPECT_EQ(first->segmentStyle, 0x80000);
    EXPECT_EQ(first->kind, CEDOCPath::kGeneralPath);
    auto* wrapper = static_cast<CEDOCPath*>(first->subPaths->GetHead());
    EXPECT_EQ(wrapper->linkedImage, picture);
    EXPECT_EQ(wrapper->paintFlags, 0x2000);
    EXPECT_EQ(first->subPaths->GetTail(), overlapping); // ids ascending
    EXPECT_FLOAT_EQ(first->left, 20);
    EXPECT_FLOAT_EQ(first->right, overlapping->right);
    ASSERT_NE(second->subPaths, nullptr);
    EXPECT_EQ(second->subPaths->GetCount(), 1);
    EXPECT_EQ(second->subPaths->GetHead(), apart);
    delete first;
    delete second;
    line->objects.RemoveAll();
}

TEST(SegmentFinishing, InheritAlignment)
{
    // Content 0..400 wide (centre 200). P is the segment under test, D the finished one before it.
    struct Case {
        const char* name;
        int dLines, dFlags;
        CEDOCRect d;
        int pLines, pFlags;
        CEDOCRect p;
        int expectedP, expectedD;
    };
    const Case cases[] = {
        {"two lines under a justified block with the same edges", 3, 8, {50, 700, 350, 660}, 2, 1,
         {50, 650, 350, 630}, 8, 8},
        {"two lines under a justified block, other edges", 3, 8, {50, 700, 350, 660}, 2, 1, {60, 650, 350, 630}, 1, 8},
        {"two lines under a right-aligned block ending alike", 3, 2, {50, 700, 350, 660}, 2, 1,
         {100, 650, 350.5f, 630}, 8, 2},
        {"one line right of centre under another one line ending alike", 1, 1, {250, 700, 380, 690}, 1, 1,
         {300, 650, 380.5f, 640}, 2, 2},
        {"one line left of centre under another one line", 1, 1, {150, 700, 380, 690}, 1, 1, {300, 650, 380.5f, 640},
         1, 1},
        {"one line reaching the content's right", 3, 1, {0, 700, 400, 660}, 1, 1, {100, 650, 400, 640}, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        PageAnalysisRecord record;
        auto fill = [&](BTextSegment& s, int lines, const CEDOCRect& r) {
            s.CEDOCRect::operator=(r);
            for (int i = 0; i < lines; ++i)
                s.lines.AddTail(new BHybridLine(factory.Phrase(u"word", r.left, r.top - 10 - 12.0f * i)));
        };
        BTextSegment d(record), p(record);
        fill(d, c.dLines, c.d);
        fill(p, c.pLines, c.p);
        d.alignFlags = c.dFlags;
        p.alignFlags = c.pFlags;
        CEDOCObList finished;
        finished.AddTail(&d);
        BWSZones().InheritAlignment(p, finished, CEDOCRect(0, 800, 400, 0));
        EXPECT_EQ(p.alignFlags, c.expectedP);
        EXPECT_EQ(d.alignFlags, c.expectedD);
    }
}

TEST(SegmentFinishing, FinalKindsOfALeaf)
{
    ModelFactory factory;
    PageAnalysisRecord record;
    CEDOCPage page;
    BSubpage leaf;
    leaf.CEDOCRect::operator=(CEDOCRect(0, 800, 600, 0));
    // A short title-case heading in a wide leaf stands alone.
    TextBlockBuilder heading(factory, 14, 16);
    heading.Line(u"Annual Report Summary", 72);
    BTextSegment* title = TextOf(record, heading);
    // Running text stays running text.
    TextBlockBuilder body(factory);
    body.Paragraph(4, 72, 540, 300, 60);
    BTextSegment* prose = TextOf(record, body);
    // A structured block that found no structure becomes standalone text.
    TextBlockBuilder loose(factory);
    loose.Line(u"note kept aside", 72, -1, 200);
    CEDOCObList looseLines;
    loose.TakeLines(looseLines);
    BStructSegment* unstructured = StructOf(record, looseLines);
    while (!looseLines.IsEmpty())
        delete looseLines.RemoveHead();
    // A graphic region on a page whose graphic regions are not analysed is drawn.
    TextBlockBuilder chart(factory);
    chart.Line(u"Q1 Q2 Q3", 400, -1, 220);
    CEDOCObList chartLines;
    chart.TakeLines(chartLines);
    BStructSegment* drawing = StructOf(record, chartLines);
    drawing->graphicRegion = 1;
    while (!chartLines.IsEmpty())
        delete chartLines.RemoveHead();
    leaf.textSegments.AddTail(title);
    leaf.textSegments.AddTail(prose);
    leaf.structSegments.AddTail(unstructured);
    leaf.structSegments.AddTail(drawing);
    HandOverAll(factory); // finished segments own their objects; drawn phrases belong to their paths

    BWSZones zones;
    zones.mode = 1;
    zones.analyseGraphicRegions = false;
    zones.FinishSubpageTree(leaf, page, 0, nullptr);
    std::vector<int> kinds;
    for (ListPosition p = leaf.orderedSegments.GetHeadPosition(); p;)
        kinds.push_back(static_cast<BSegment*>(leaf.orderedSegments.GetNextValue(p))->GetKind());
    EXPECT_EQ(kinds, (std::vector<int>{kSegmentStandalone, kSegmentText, kSegmentStandalone}));
    for (ListPosition p = leaf.textSegments.GetHeadPosition(); p;)
        EXPECT_EQ(static_cast<BTextSegment*>(leaf.textSegments.GetNextValue(p))->ownsObjects, 1);
    ASSERT_EQ(page.paths.GetCount(), 1);
    auto* parent = static_cast<CEDOCPath*>(page.paths.GetHead());
    EXPECT_EQ(parent->paintFlags, 0x1000);
    EXPECT_EQ(parent->segmentStyle, 0x80000);
    ASSERT_NE(parent->subPaths, nullptr);
    EXPECT_EQ(parent->subPaths->GetCount(), 3);
    EXPECT_NE(static_cast<CEDOCPath*>(parent->subPaths->GetHead())->linkedText, nullptr);
    EXPECT_EQ(CheckSegments(leaf.orderedSegments, &page), "");
    leaf.ReleaseSegments();
}

// Chart labels that make no table belong to the chart's picture even when graphic regions are
// analysed: they are drawn, not set loose as paragraphs.
TEST(SegmentFinishing, ChartLabelsWithoutTableAreDrawn)
{
    ModelFactory factory;
    PageAnalysisRecord record;
    CEDOCPage page;
    BSubpage leaf;
    leaf.CEDOCRect::operator=(CEDOCRect(0, 800, 600, 0));
    TextBlockBuilder chart(factory);
    chart.Line(u"Survey Margin Timber", 400, -1, 220);
    CEDOCObList chartLines;
    chart.TakeLines(chartLines);
    BStructSegment* pie = StructOf(record, chartLines);
    pie->graphicRegion = 1;
    while (!chartLines.IsEmpty())
        delete chartLines.RemoveHead();
    leaf.structSegments.AddTail(pie);
    HandOverAll(factory);

    BWSZones zones;
    zones.mode = 1;
    zones.analyseGraphicRegions = true;
    zones.FinishSubpageTree(leaf, page, 0, nullptr);
    EXPECT_EQ(leaf.orderedSegments.GetCount(), 0);
    ASSERT_EQ(page.paths.GetCount(), 1);
    const auto* parent = static_cast<const CEDOCPath*>(page.paths.GetHead());
    ASSERT_NE(parent->subPaths, nullptr);
    EXPECT_EQ(parent->subPaths->GetCount(), 3);
    leaf.ReleaseSegments();
}

namespace {

const std::vector<ColumnAnchor> kColumns = {{72, 'L'}, {250, 'R'}, {350, 'R'}};
const std::vector<std::string> kRows = {"Rent|1,200.00|1,150.00", "Power|310.50|298.20", "Water|88.10|79.95",
                                         "Phone|45.00|45.00", "Total|1,643.60|1,573.15"};

} // namespace

TEST(SegmentFinishing, TablesFinishedAgainstTheirRulings)
{
    struct Case {
        const char* name;
        bool strikeThrough;
        bool gridBuilt;
    };
    const Case cases[] = {
        {"rules between the columns make the grid", false, true},
        {"rules striking through every row make none", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        PageAnalysisRecord record;
        CEDOCPage page;
        ColumnarText text(factory, kColumns);
        text.Rows(kRows);
        BSubpage leaf;
        leaf.CEDOCRect::operator=(CEDOCRect(0, 800, 600, 0));
        BStructSegment* segment = StructOf(record, text.Lines());
        segment->BuildTable(false, nullptr, page);
        ASSERT_NE(dynamic_cast<BTable*>(segment->structure), nullptr);
        leaf.structSegments.AddTail(segment);
        std::vector<CEDOCPath*> rules;
        if (c.strikeThrough) {
            for (int row = 0; row < 5; ++row)
                rules.push_back(factory.Rule(60, 695 - 14.0f * row, 360, 695 - 14.0f * row, 2));
        } else {
            rules.push_back(factory.Rule(200, 702, 200, 630, 1));
            rules.push_back(factory.Rule(300, 702, 300, 630, 1));
        }
        for (CEDOCPath* rule : rules) {
            factory.Release(rule);
            page.paths.AddTail(rule);
        }
        const int before = page.paths.GetCount();
        CEDOCObList objects;
        BWSZones zones;
        zones.mode = 1;
        zones.FinishTables(leaf, leaf, objects, page.paths, 1, page);
        auto* table = static_cast<BTable*>(segment->structure);
        EXPECT_EQ(table->gridBuilt != 0, c.gridBuilt);
        EXPECT_EQ(page.paths.GetCount() < before, c.gridBuilt); // rulings used up
        EXPECT_LE(segment->left, table->GetLeft());
        EXPECT_GE(segment->right, table->GetRight());
        leaf.ReleaseSegments();
    }
}

TEST(SegmentFinishing, PictureBelowATableEndsItsRulingRoom)
{
    struct Case {
        const char* name;
        bool picture;
        bool ruleTaken;
    };
    const Case cases[] = {
        {"nothing between: a rule below the rows is the table's", false, true},
        {"a picture between: the rule below it is the drawing's", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        PageAnalysisRecord record;
        CEDOCPage page;
        ColumnarText text(factory, kColumns);
        text.Rows(kRows);
        BSubpage leaf;
        leaf.CEDOCRect::operator=(CEDOCRect(0, 800, 600, 0));
        BStructSegment* segment = StructOf(record, text.Lines());
        segment->BuildTable(false, nullptr, page);
        ASSERT_NE(dynamic_cast<BTable*>(segment->structure), nullptr);
        leaf.structSegments.AddTail(segment);
        if (c.picture) {
            CEDOCImage* image = factory.Image(CEDOCRect(100, 600, 300, 520));
            factory.Release(image);
            page.images.AddTail(image);
        }
        CEDOCPath* rule = factory.Rule(60, 500, 360, 500, 1);
        factory.Release(rule);
        page.paths.AddTail(rule);
        CEDOCObList objects;
        BWSZones zones;
        zones.mode = 1;
        zones.FinishTables(leaf, leaf, objects, page.paths, 1, page);
        EXPECT_EQ(page.paths.IsEmpty(), c.ruleTaken);
        leaf.ReleaseSegments();
    }
}

TEST(SegmentFinishing, GivenZonesFilledAndRefused)
{
    struct Case {
        const char* name;
        int secondKind; // kind of the second zone's segment
        int result;
        int zoneSegmentsLeft;
    };
    const Case cases[] = {
        {"a text zone and a table zone", kSegmentTable, 1, 2},
        {"a zone given as a list that holds prose", kSegmentList, 34, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        PageAnalysisRecord record;
        CEDOCPage page;
        page.pageRect = CEDOCRect(0, 800, 600, 0);
        TextBlockBuilder prose(factory);
        prose.Paragraph(3, 72, 400, 300);
        ColumnarText amounts(factory, kColumns, 600);
        amounts.Rows(kRows);
        CEDOCObList objects;
        objects.AddTailList(factory.Objects());
        const int total = objects.GetCount();

        GivenZone zone;
        zone.rect = CEDOCRect(60, 720, 420, 500);
        auto* textZone = new BTextSegment(record, 60, 420, 720, 660);
        auto* other = new BStructSegment(record, 1);
        other->CEDOCRect::operator=(CEDOCRect(60, 610, 420, 520));
        other->kind = c.secondKind;
        zone.segments.AddTail(textZone);
        zone.segments.AddTail(other);
        BWSZones zones;
        zones.mode = 1;
        if (c.result == 1)
            HandOverAll(factory); // the built zones own their objects
        EXPECT_EQ(zones.BuildGivenZoneSegments(zone, objects, page), c.result);
        if (c.result == 1) {
            EXPECT_EQ(zone.segments.GetCount(), c.zoneSegmentsLeft);
            EXPECT_TRUE(objects.IsEmpty());
            EXPECT_NE(dynamic_cast<BTable*>(static_cast<BSegment*>(zone.segments.GetTail())->GetStructure()), nullptr);
            EXPECT_EQ(static_cast<BTextSegment*>(zone.segments.GetHead())->ownsObjects, 1);
            EXPECT_LE(zone.rect.top, 720);
            EXPECT_GE(zone.rect.bottom, 500);
        } else {
            // Nothing of the refused zone survives, and every object it took is back.
            EXPECT_TRUE(zone.segments.IsEmpty());
            EXPECT_EQ(objects.GetCount(), total);
        }
    }
}

TEST(SegmentFinishing, GivenZoneTakesOnlyGraphicsAtItsEdge)
{
    // The zone's text starts at 72 on a line from 700 to 710; the zone's left edge is 70.
    struct Case {
        const char* name;
        float imageLeft;
        bool taken;
    };
    const Case cases[] = {
        {"a picture 10 pt outside the zone stays out", 60, false},
        {"a picture 0.5 pt outside the zone is inline", 69.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        PageAnalysisRecord record;
        CEDOCPage page;
        page.pageRect = CEDOCRect(0, 800, 600, 0);
        TextBlockBuilder prose(factory);
        prose.Paragraph(3, 72, 400, 300);
        CEDOCObList objects;
        objects.AddTailList(factory.Objects());
        CEDOCImage* image = factory.Image(CEDOCRect(c.imageLeft, 709, 71.5f, 701));
        HandOverAll(factory);
        page.images.AddTail(image);

        GivenZone zone;
        zone.rect = CEDOCRect(70, 712, 420, 660);
        zone.segments.AddTail(new BTextSegment(record, 70, 420, 712, 660));
        BWSZones zones;
        zones.mode = 1;
        EXPECT_EQ(zones.BuildGivenZoneSegments(zone, objects, page), 1);
        EXPECT_EQ(page.images.IsEmpty(), c.taken);
        EXPECT_EQ(zone.rect.left <= c.imageLeft, c.taken);
    }
}

TEST(SegmentFinishing, GivenZoneRowsStopAtTheFirstRefusal)
{
    struct Case {
        const char* name;
        bool refuseSecondRow;
        int result;
    };
    const Case cases[] = {
        {"every zone usable", false, 1},
        {"a list zone without a list in the second row", true, 34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        PageAnalysisRecord record;
        CEDOCPage page;
        page.pageRect = CEDOCRect(0, 800, 600, 0);
        TextBlockBuilder top(factory), bottom(factory);
        top.Paragraph(2, 72, 300, 250);
        const int topCount = factory.Objects().GetCount();
        bottom.Paragraph(2, 72, 300, 250, 300);
        CEDOCObList objects;
        objects.AddTailList(factory.Objects());
        const int total = objects.GetCount();
        if (!c.refuseSecondRow)
            HandOverAll(factory);
        CEDOCObList rows;
        const CEDOCRect rects[] = {{60, 720, 320, 670}, {60, 420, 320, 370}};
        for (int i = 0; i < 2; ++i) {
            auto* row = new GivenZoneRow();
            auto* zone = new GivenZone();
            zone->rect = rects[i];
            BSegment* segment = nullptr;
            if (i == 1 && c.refuseSecondRow) {
                auto* list = new BStructSegment(record, 1);
                list->kind = kSegmentList;
                segment = list;
            } else {
                segment = new BTextSegment(record);
            }
            segment->CEDOCRect::operator=(rects[i]);
            zone->segments.AddTail(segment);
            row->zones.AddTail(zone);
            rows.AddTail(row);
        }
        CEDOCObList zoneTexts; // no separate text zones here
        CEDOCObList graphicLines;
        BWSZones zones;
        zones.mode = 1;
        EXPECT_EQ(zones.FillGivenZones(rows, zoneTexts, objects, page, graphicLines), c.result);
        const auto* first = static_cast<GivenZoneRow*>(rows.GetHead());
        const auto* second = static_cast<GivenZoneRow*>(rows.GetTail());
        // The first row is built either way; its rectangle is its zone's.
        EXPECT_FALSE(static_cast<GivenZone*>(first->zones.GetHead())->segments.IsEmpty());
        EXPECT_FLOAT_EQ(first->rect.left, static_cast<GivenZone*>(first->zones.GetHead())->rect.left);
        const auto* secondZone = static_cast<GivenZone*>(second->zones.GetHead());
        EXPECT_EQ(secondZone->segments.IsEmpty(), c.refuseSecondRow);
        // What the refused zone took is back in the object list.
        EXPECT_EQ(objects.GetCount(), c.refuseSecondRow ? total - topCount : 0);
        if (c.refuseSecondRow) {
            // The objects of the first (built) zone now belong to it; release them from the
            // factory, the rest stay the factory's.
            const auto* firstZone = static_cast<GivenZone*>(first->zones.GetHead());
            for (ListPosition p = firstZone->segments.GetHeadPosition(); p;) {
                CEDOCObList owned;
                static_cast<BSegment*>(firstZone->segments.GetNextValue(p))->CollectObjectsByType(&owned, &owned, &owned, &owned);
                for (ListPosition q = owned.GetHeadPosition(); q;)
                    factory.Release(owned.GetNextValue(q));
            }
        }
        while (!rows.IsEmpty())
            delete rows.RemoveHead();
    }
}

TEST(SegmentFinishing, GivenZoneBoundsAndTrim)
{
    ModelFactory factory;
    PageAnalysisRecord record;
    CEDOCObList rows;
    auto* row = new GivenZoneRow();
    auto* zone = new GivenZone();
    zone->rect = CEDOCRect(0, 800, 600, 0);
    auto* segment = new BTextSegment(record);
    CEDOCPhrase* right = factory.PhraseIn(u"x", {400, 630, 410, 620});
    segment->AddPhrase(right);
    zone->segments.AddTail(segment);
    row->zones.AddTail(zone);
    rows.AddTail(row);
    BWSZones zones;
    CEDOCRect limit(-100, 900, 700, -100);
    int sides = 0;
    zones.ForEachGivenZoneBounds(rows, CEDOCRect(300, 650, 350, 600), limit, sides);
    EXPECT_EQ(sides, 2);
    EXPECT_FLOAT_EQ(limit.right, 399);
    EXPECT_EQ(zone->segments.GetCount(), 1); // the record keeps its segments
    CEDOCRect range(0, 630, 600, 620);
    zones.ForEachGivenZoneTrim(rows, range, 200);
    EXPECT_FLOAT_EQ(range.right, 399);
    while (!rows.IsEmpty())
        delete rows.RemoveHead();
}

TEST(SegmentFinishing, FinishIntoKeepsZoneExportTextWhole)
{
    struct Case {
        const char* name;
        bool zoneExport;
        int segments;
    };
    const Case cases[] = {
        {"split into its paragraphs", false, 2},
        {"kept whole for the zone export", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        PageAnalysisRecord record;
        CEDOCPage page;
        TextBlockBuilder block(factory);
        block.Paragraph(3, 72, 400, 250);
        block.Paragraph(3, 72, 400, 300, 24);
        BSubpage leaf;
        leaf.CEDOCRect::operator=(CEDOCRect(0, 800, 600, 0));
        leaf.textSegments.AddTail(TextOf(record, block));
        HandOverAll(factory);
        BWSZones zones;
        zones.mode = 1;
        zones.zoneExport = c.zoneExport;
        CEDOCObList output;
        zones.FinishSegments(leaf, output, page, nullptr, nullptr);
        EXPECT_EQ(output.GetCount(), c.segments);
        EXPECT_TRUE(leaf.textSegments.IsEmpty() && leaf.orderedSegments.IsEmpty());
        EXPECT_EQ(CheckSegments(output, &page), "");
        while (!output.IsEmpty())
            delete output.RemoveHead();
    }
}

TEST(SegmentFinishing, CsvTablesCollectedFromTheLeaves)
{
    struct Case {
        const char* name;
        bool amounts;
        int tables;
    };
    const Case cases[] = {
        {"a table of amounts", true, 1},
        {"no table", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        PageAnalysisRecord record;
        CEDOCPage page;
        page.pageRect = CEDOCRect(0, 800, 600, 0);
        BSubpage root;
        root.CEDOCRect::operator=(page.pageRect);
        auto* leaf = new BSubpage(&root);
        leaf->CEDOCRect::operator=(page.pageRect);
        root.children.AddTail(leaf);
        ColumnarText text(factory, kColumns);
        TextBlockBuilder prose(factory);
        if (c.amounts) {
            text.Rows(kRows);
            BStructSegment* segment = StructOf(record, text.Lines());
            segment->BuildTable(false, nullptr, page);
            leaf->structSegments.AddTail(segment);
        } else {
            prose.Paragraph(3, 72, 400, 250);
            leaf->textSegments.AddTail(TextOf(record, prose));
        }
        CEDOCObList tables, extraRules;
        BWSZones zones;
        zones.mode = 4;
        zones.CollectCsvTables(root, tables, page, extraRules);
        EXPECT_EQ(tables.GetCount(), c.tables);
        EXPECT_TRUE(leaf->orderedSegments.IsEmpty());
        // A collected table is final: its objects are the caller's now.
        for (ListPosition p = tables.GetHeadPosition(); p;) {
            CEDOCObList owned;
            static_cast<BSegment*>(tables.GetNextValue(p))->CollectObjectsByType(&owned, &owned, &owned, &owned);
            for (ListPosition q = owned.GetHeadPosition(); q;)
                factory.Release(owned.GetNextValue(q));
        }
        while (!tables.IsEmpty())
            delete tables.RemoveHead();
        root.ReleaseSegments();
    }
}

// A two-row header ruled under its group headings and again under the sub-headings, with the
// outer labels spanning both rows: text alignment cut it into slices of which only some hold
// text. The grid of texts keeps both rules as the header rows' bottom edges, and the labels
// their spans, whether a label's text was put in the first slice or in a middle one.
TEST(SegmentFinishing, CsvGridKeepsTheRulesOfATwoRowHeader)
{
    struct Case {
        const char* name;
        std::function<void(TableBuilder&)> set;
    } cases[] = {
        {"labels in the first slice, sub-headings reaching up into an empty one",
         [](TableBuilder& b) {
             b.Texts({{"Month", "Imports", "", "Balance"}, {}, {}, {"", "Tonnes", "Value", ""}});
             b.Merge(0, 0, 4, 1).Merge(0, 3, 4, 1).Merge(0, 1, 2, 1).Merge(3, 1, 2, 1).Merge(3, 2, 2, 1);
         }},
        {"labels between the header rows",
         [](TableBuilder& b) {
             b.Texts({{}, {"", "Imports", "", ""}, {"Month", "", "", "Balance"}, {}, {"", "Tonnes", "Value", ""}});
             b.Merge(2, 0, 2, 1).Merge(2, 3, 2, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        // Slices: group headings, the rest down to the short rule, a sliver under it, the
        // sub-headings, the rest down to the full rule; then a body row.
        TableBuilder b(factory, ColumnEdges(4), {6, 7, 6, 3.3f, 9, 6, 18});
        c.set(b);
        b.Text(6, 0, "Jan").Text(6, 1, "1").Text(6, 2, "2").Text(6, 3, "3");
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 4; ++column) {
                int flags = BCell::kRightBorder | (column == 0 ? BCell::kLeftBorder : 0) |
                            (row == 0 ? BCell::kTopBorder : 0);
                // The short rule's row marks the labels' cells too, inside their spans.
                if (row == 2 || row >= 5)
                    flags |= BCell::kBottomBorder;
                b.Borders(row, column, flags);
            }
        BWSZones::PrepareCsvTable(b.Table());
        EXPECT_EQ(CheckTable(b.Table()), "");
        EXPECT_EQ(PrintTable(b.Table()), "Month|Imports||Balance\n^|Tonnes|Value|^\nJan|1|2|3");
        ASSERT_EQ(b.Table().GetRowCount(), 3);
        const bool ruled[2][4] = {{false, true, true, false}, {true, true, true, true}};
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 4; ++column)
                EXPECT_EQ((b.Cell(row, column)->borders & BCell::kBottomBorder) != 0, ruled[row][column])
                    << row << "," << column;
    }
}

// An empty column joined to the text beside it hands over the rule on its right (a label
// spanning two rows keeps the column from going as blank spacing first).
TEST(SegmentFinishing, CsvGridKeepsTheRuleRightOfAJoinedColumn)
{
    ModelFactory factory;
    TableBuilder b(factory, {0, 60, 80, 160}, {18, 18, 18});
    b.Texts({{"a", "", "b"}, {"", "", "d"}, {"c", "", "e"}});
    b.Merge(0, 0, 2, 1);
    for (int row = 0; row < 3; ++row) {
        const int under = row > 0 ? BCell::kBottomBorder : 0;
        b.Borders(row, 0, BCell::kLeftBorder | under);
        b.Borders(row, 1, BCell::kRightBorder | BCell::kBottomBorder);
        b.Borders(row, 2, BCell::kRightBorder | BCell::kBottomBorder);
    }
    BWSZones::PrepareCsvTable(b.Table());
    EXPECT_EQ(PrintTable(b.Table()), "a|b\n^|d\nc|e");
    ASSERT_EQ(b.Table().GetColumnCount(), 2);
    for (int row = 0; row < 3; ++row)
        EXPECT_NE(b.Cell(row, 0)->borders & BCell::kRightBorder, 0) << row;
}

// A heading centred over two drawn columns: its left edge cut a sliver off the first one's text,
// with no rule between them, and the heading's span opens in the sliver. The sliver goes back to
// its column and the span opens there.
TEST(SegmentFinishing, CsvGridJoinsASliverOpeningASpan)
{
    ModelFactory factory;
    TableBuilder b(factory, {0, 60, 100, 106, 160}, {14, 14, 14});
    b.Texts({{"", "", "Folio", ""}, {"", "Tariff", "", "Measure"}, {"Printer", "5,482", "", "8,672"}});
    b.Merge(0, 2, 1, 2);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            b.Borders(row, column, (column != 1 ? BCell::kRightBorder : 0) | (column == 0 ? BCell::kLeftBorder : 0) |
                                       BCell::kTopBorder | BCell::kBottomBorder);
    BWSZones::PrepareCsvTable(b.Table());
    EXPECT_EQ(CheckTable(b.Table()), "");
    EXPECT_EQ(PrintTable(b.Table()), "|Folio|<\n|Tariff|Measure\nPrinter|5,482|8,672");
}

// A cell of two lines centred in a drawn row of one-line cells: its first line stands above the
// row's other text, in a row of its own with no rule under it. It is part of the row below.
TEST(SegmentFinishing, CsvGridJoinsTheFirstLineOfACentredCell)
{
    ModelFactory factory;
    TableBuilder b(factory, ColumnEdges(3), {18, 10, 10, 18});
    b.Texts({{"Route", "Notes", "Hose"}, {"", "Lantern copper", ""}, {"River", "measure", "4"}, {"Tariff", "cargo", "5"}});
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            b.Borders(row, column, BCell::kRightBorder | (column == 0 ? BCell::kLeftBorder : 0) |
                                       (row == 0 ? BCell::kTopBorder : 0) | (row != 1 ? BCell::kBottomBorder : 0));
    BWSZones::PrepareCsvTable(b.Table());
    EXPECT_EQ(CheckTable(b.Table()), "");
    EXPECT_EQ(PrintTable(b.Table()), "Route|Notes|Hose\nRiver|Lantern copper\nmeasure|4\nTariff|cargo|5");
}

// Rows ruled apart across the table, with or without rules between the columns, cells of two
// lines: the lines between two rules are one row, the first and the last group too.
TEST(SegmentFinishing, CsvGridJoinsTheLinesBetweenTwoRowRules)
{
    for (const auto& [join, grid] : {std::pair{true, false}, std::pair{true, true}, std::pair{false, false}}) {
        SCOPED_TRACE(!join ? "with the wrapped-line join off" : grid ? "a full grid" : "row rules only");
        ModelFactory factory;
        TableBuilder b(factory, ColumnEdges(3), {12, 12, 12, 12, 12, 12, 12});
        b.Texts({{"Ref", "Description", "Owner"},
                 {"R01", "Lever schedule", "Marco"},
                 {"", "tunnel mortar", "Jaramillo"},
                 {"R02", "Grid ballast", "Amara"},
                 {"", "socket", "Whitlock"},
                 {"R03", "Quarry", "Una"},
                 {"", "flannel", "Varga"}});
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 3; ++column)
                b.Borders(row, column, (row == 0 ? BCell::kTopBorder : 0) | (row % 2 == 0 ? BCell::kBottomBorder : 0) |
                                           (grid ? BCell::kLeftBorder | BCell::kRightBorder : 0));
        BWSZones::PrepareCsvTable(b.Table(), join);
        EXPECT_EQ(CheckTable(b.Table()), "");
        EXPECT_EQ(PrintTable(b.Table()),
                  join ? "Ref|Description|Owner\nR01|Lever schedule\ntunnel mortar|Marco\nJaramillo\n"
                         "R02|Grid ballast\nsocket|Amara\nWhitlock\nR03|Quarry\nflannel|Una\nVarga"
                       : "Ref|Description|Owner\nR01|Lever schedule|Marco\n|tunnel mortar|Jaramillo\n"
                         "R02|Grid ballast|Amara\n|socket|Whitlock\nR03|Quarry|Una\n|flannel|Varga");
    }
}

// The same in a grid whose last drawn column text alignment cut in two, a cell of a row's first
// line spanning both halves, the line under it going on in another column only: the lines are
// still one row.
TEST(SegmentFinishing, CsvGridJoinsTheLinesBetweenTwoRowRulesBesideASpan)
{
    ModelFactory factory;
    TableBuilder b(factory, ColumnEdges(3), {12, 12, 12, 12, 12, 12, 12});
    b.Texts({{"Ref", "Description", "Owner"},
             {"R01", "Lever schedule", ""},
             {"north", "", ""},
             {"R02", "Grid", "Amara"},
             {"south", "", ""},
             {"R03", "Quarry", "Una"},
             {"east", "", ""}});
    b.Merge(1, 1, 1, 2);
    for (int row = 0; row < 7; ++row)
        for (int column = 0; column < 3; ++column)
            b.Borders(row, column, (row == 0 ? BCell::kTopBorder : 0) | (row % 2 == 0 ? BCell::kBottomBorder : 0) |
                                       (column != 2 ? BCell::kLeftBorder : 0) | (column != 1 ? BCell::kRightBorder : 0));
    BWSZones::PrepareCsvTable(b.Table());
    EXPECT_EQ(CheckTable(b.Table()), "");
    EXPECT_EQ(PrintTable(b.Table()), "Ref|Description|Owner\nR01\nnorth|Lever schedule|<\nR02\nsouth|Grid|Amara\n"
                                     "R03\neast|Quarry|Una");
}

// A grid ruled between its columns whose drawn rows hold a label of several lines beside
// settings ruled apart under it: the label's lines are one cell over the settings' rows.
TEST(SegmentFinishing, CsvGridSpansALabelOfSeveralLinesBesideItsSettings)
{
    for (const auto& [join, breaks] : {std::pair{true, true}, std::pair{false, true}, std::pair{true, false}}) {
        SCOPED_TRACE(!join ? "with the wrapped-line join off" : breaks ? "joined" : "for a writer of one paragraph a cell");
        ModelFactory factory;
        TableBuilder b(factory, ColumnEdges(2), {12, 12, 12, 12, 12, 12});
        b.Texts({{"Name", "Setting"},
                 {"Filled dots", "0=False"},
                 {"(U+1036,", ""},
                 {"U+AA7B)", "1=True"},
                 {"Tear drop", "0=False"},
                 {"(U+1010)", "1=True"}});
        for (int row = 0; row < 6; ++row)
            for (int column = 0; column < 2; ++column) {
                const bool across = row == 0 || row == 3 || row == 5;
                const bool under = across || (column == 1 && (row == 2 || row == 4));
                b.Borders(row, column, (row == 0 ? BCell::kTopBorder : 0) | (under ? BCell::kBottomBorder : 0) |
                                           BCell::kLeftBorder | BCell::kRightBorder);
            }
        BWSZones::PrepareCsvTable(b.Table(), join, true, breaks);
        EXPECT_EQ(CheckTable(b.Table()), "");
        EXPECT_EQ(PrintTable(b.Table()),
                  join && breaks ? "Name|Setting\nFilled dots\n(U+1036,\nU+AA7B)|0=False\n^|1=True\nTear drop\n(U+1010)|0=False\n^|1=True"
                       : "Name|Setting\nFilled dots\n(U+1036,|0=False\nU+AA7B)|1=True\nTear drop|0=False\n(U+1010)|1=True");
    }
}

// A timetable's head, shaded: a label centred down two header rows beside group headings
// whose column rules start under their row, the fill drawn through the rules' gaps. The
// label's line, set between the rows, belongs to the first; each heading opens its span in
// the group's first column, bounded by the rules that reach its row.
TEST(SegmentFinishing, CsvGridOpensGroupHeadingsAtTheirRules)
{
    constexpr int kFill = 0xEBE0D9;
    ModelFactory factory;
    TableBuilder b(factory, ColumnEdges(8), {12, 8, 12, 12, 12});
    b.Texts({{"", "", "", "", "", "", "Late", ""},
             {"Stop", "", "", "", "", "", "", ""},
             {"", "601", "603", "605", "607", "609", "611", "613"},
             {"Carrow", "05:32", "06:13", "06:35", "-", "11:32", "12:05", "13:11"},
             {"Dunholm", "05:24", "06:07", "06:30", "06:47", "11:25", "12:02", "13:05"}});
    b.Text(0, 2, "Early").Merge(0, 2, 1, 2);
    const auto walled = [](int column) { return column == 0 || column == 4 || column == 7; };
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 8; ++column) {
            int flags = BCell::kRightBorder | (column == 0 ? BCell::kLeftBorder : 0) | (row >= 2 ? BCell::kBottomBorder : 0) |
                        (row == 0 ? BCell::kTopBorder : 0);
            // The rule under the headings starts at the first group; the rules between a group's
            // columns start there too, the fill showing through above.
            if (row == 1)
                flags |= BCell::kBottomBorder;
            b.Borders(row, column, flags);
            BCell* cell = b.Cell(row, column);
            if (row < 3)
                b.Shade(row, column, kFill);
            if (row == 0 && !walled(column))
                cell->rightBorderColour = kFill;
            // Under the label the fill goes on to the header's foot.
            if (row == 1 && column == 0)
                cell->bottomBorderColour = kFill;
        }
    BWSZones::PrepareCsvTable(b.Table());
    EXPECT_EQ(CheckTable(b.Table()), "");
    EXPECT_EQ(PrintTable(b.Table()), "Stop|Early|<|<|<|Late|<|<\n|601|603|605|607|609|611|613\n"
                                     "Carrow|05:32|06:13|06:35|-|11:32|12:05|13:11\n"
                                     "Dunholm|05:24|06:07|06:30|06:47|11:25|12:02|13:05");
}

// A drawn grid with no rule between two of its columns over its whole height: a word set apart
// from its cell's first line by a wide gap made a column of its own. It ends that line.
TEST(SegmentFinishing, CsvGridJoinsAWordSetApartInADrawnCell)
{
    ModelFactory factory;
    TableBuilder b(factory, ColumnEdges(3), {14, 24, 14});
    b.Texts({{"Route", "", "Hose"}, {"", "", "4"}, {"Tariff", "", "5"}});
    b.Add(1, 0, factory.Phrase(u"Summary", 2, 675));
    b.Add(1, 0, factory.Phrase(u"survey", 2, 664));
    b.Add(1, 1, factory.Phrase(u"current", 90, 675));
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            b.Borders(row, column, BCell::kTopBorder | BCell::kBottomBorder |
                                       (column != 0 ? BCell::kRightBorder : 0) | (column == 0 ? BCell::kLeftBorder : 0));
    BWSZones::PrepareCsvTable(b.Table());
    EXPECT_EQ(CheckTable(b.Table()), "");
    EXPECT_EQ(PrintTable(b.Table()), "Route|Hose\nSummary current\nsurvey|4\nTariff|5");
}

// A label spanning two columns over empty slices of its drawn row: the slices go, and the
// short rule under them stays under the label, in its colour, the row reaching down to it.
TEST(SegmentFinishing, CsvGridKeepsTheRuleUnderDroppedSlices)
{
    constexpr int kGrey = 0xC0C0C0;
    ModelFactory factory;
    // Slices: the label, the rest of its span, a sliver down to the short rule; the
    // sub-headings; a body row.
    TableBuilder b(factory, ColumnEdges(3), {7, 6, 5, 18, 18});
    b.Texts({{"Route", "Tonnage", ""}, {}, {}, {"", "In", "Out"}, {"a", "1", "2"}});
    b.Merge(0, 0, 4, 1).Merge(0, 1, 2, 2);
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 3; ++column) {
            const bool under = row >= 3 || (row == 2 && column > 0);
            b.Borders(row, column, BCell::kRightBorder | (column == 0 ? BCell::kLeftBorder : 0) |
                                       (row == 0 ? BCell::kTopBorder : 0) | (under ? BCell::kBottomBorder : 0));
            if (row == 2)
                b.Cell(row, column)->bottomBorderColour = kGrey;
        }
    BWSZones::PrepareCsvTable(b.Table());
    EXPECT_EQ(CheckTable(b.Table()), "");
    EXPECT_EQ(PrintTable(b.Table()), "Route|Tonnage|<\n^|In|Out\na|1|2");
    ASSERT_EQ(b.Table().GetRowCount(), 3);
    const BCell* label = b.Cell(0, 1);
    EXPECT_NE(label->borders & BCell::kBottomBorder, 0);
    EXPECT_EQ(label->bottomBorderColour, kGrey);
    EXPECT_EQ(b.Cell(0, 0)->borders & BCell::kBottomBorder, 0);
    EXPECT_FLOAT_EQ(b.Row(0)->GetBottom(), b.Row(1)->GetTop());
}

// A definition list read as a table: each definition spans the narrow columns that a raised
// sign over one of them cut and the wide one it runs on in. The empty column goes, but the
// spans keep their right edge: written narrower, every definition wraps in a cell a few
// points wide.
TEST(SegmentFinishing, CsvGridKeepsTheWidthOfSpannedEmptyColumns)
{
    ModelFactory factory;
    TableBuilder b(factory, {0, 60, 80, 90, 300}, {14, 8, 14, 14});
    b.Texts({{"abs(x)", "|x|, absolute value of x", "", ""},
             {"", "\u221a", "", ""},
             {"sqrt(x)", "", "x, non-negative square root", ""},
             {"card(X)", "|X|, cardinality of set X", "", ""}});
    b.Merge(0, 1, 1, 3).Merge(2, 2, 1, 2).Merge(3, 1, 1, 3);
    // The root sign's bar over the square root's argument, which stands in the wide column.
    b.Borders(1, 3, BCell::kBottomBorder);
    BWSZones::PrepareCsvTable(b.Table());
    EXPECT_EQ(CheckTable(b.Table()), "");
    float right = 0;
    for (ListPosition p = b.Table().columns.GetHeadPosition(); p;)
        if (const auto* column = dynamic_cast<const BColumn*>(b.Table().columns.GetNextValue(p)))
            right = std::max(right, column->GetRight());
    EXPECT_FLOAT_EQ(right, 300) << PrintTable(b.Table());
}
