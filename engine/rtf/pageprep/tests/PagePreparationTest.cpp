/*
 * Tests the steps that ready a loaded page for RTF output, first one by one on hand-made zones and
 * graphics, then together through PreparePage on small PDFs built in memory. Many tests run a
 * table of cases: build the input, call the function, compare with numbers worked out by hand.
 * Page coordinates grow upward, so a rectangle's top is greater than its bottom, while the margins
 * and bounds in PageContext are measured down from the page top. The whole-page tests load first
 * and change flags afterwards, so those changes steer PreparePage and not the loading.
 */
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/segments/PageAnalysisRecord.h"
#include "engine/page/model/CEDOCBookmark.h"
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCObGroup.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/loader/PageContext.h"
#include "engine/rtf/loader/PdfConverter.h"
#include "engine/rtf/pageprep/PagePreparation.h"
#include "engine/rtf/zones/PageZones.h"
#include "testsupport/MemoryPdf.h"
#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

#include <iterator>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace {

// Zone groups with the given boxes (left, top, right, bottom), deleted with the holder.
struct Groups {
    // Only the bounds are filled in; tests that need columns push them into a group afterwards.
    // The list keeps the order of the boxes, so callers give them from the top of the page down.
    explicit Groups(const std::vector<CEDOCRect>& boxes)
    {
        for (const CEDOCRect& box : boxes) {
            auto* group = new CEDOCObGroupList();
            group->bounds = box;
            list.push_back(group);
        }
    }
    ~Groups()
    {
        for (CEDOCObGroupList* group : list)
            delete group;
    }
    std::list<CEDOCObGroupList*> list;
};

// Copies the text unit by unit into chars, so it suits plain ASCII only. An object that is not a
// phrase, or a null pointer, gives "?", which makes a comparison fail with a readable value
// instead of crashing.
std::string Narrow(const CEDOCObject* object)
{
    const auto* phrase = dynamic_cast<const CEDOCPhrase*>(object);
    if (!phrase)
        return "?";
    return std::string(phrase->text.GetBuffer(), phrase->text.GetBuffer() + phrase->text.GetLength());
}

std::unique_ptr<CEDOCPage> Letter()
{
    auto page = std::make_unique<CEDOCPage>();
    // Set takes left, top, right, bottom: 612 by 792 points with the origin in the lower left
    // corner.
    page->pageRect.Set(0, 792, 612, 0);
    return page;
}

// Left and right are the outermost group edges, held to the page. The top margin is the distance
// from the page top to the highest group, but at most 72. The bottom bound is the distance from
// the page top to the lowest group edge, at least 720 and at most 792 on this page.
TEST(ComputeMargins, MeasuresFromLeftAndTopWithinLimits)
{
    struct Case {
        const char* name;
        std::vector<CEDOCRect> groups;
        float left, right, top, bottom;
    };
    // In the second case the highest top is 750, giving 792 - 750 = 42, and the lowest bottom is
    // 60, giving 792 - 60 = 732. In the fourth the top would be 792 - 700 = 92 but is cut to 72,
    // and the bottom would be 192 but is raised to 720.
    const Case cases[] = {
        {"one group", {{72, 720, 540, 100}}, 72, 540, 72, 720},
        {"two groups take the extremes", {{90, 750, 300, 400}, {60, 380, 560, 60}}, 60, 560, 42, 732},
        {"outside the page", {{-5, 800, 700, -20}}, 0, 612, 0, 792},
        {"bottom held to the last inch", {{72, 700, 540, 600}}, 72, 540, 72, 720},
        {"no groups", {}, 0, 612, 72, 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Groups groups(c.groups);
        auto page = Letter();
        PageContext context;
        // A null header list means the page has no header, so hasHeader has to stay false.
        ComputeMargins(groups.list, context, *page, nullptr);
        EXPECT_FLOAT_EQ(context.leftMargin, c.left);
        EXPECT_FLOAT_EQ(context.rightBound, c.right);
        EXPECT_FLOAT_EQ(context.topMargin, c.top);
        EXPECT_FLOAT_EQ(context.bottomBound, c.bottom);
        EXPECT_FALSE(context.hasHeader);
    }
}

// The distance is the page top minus the band's top, never below zero: 792 - 770 = 22, and 892 -
// 870 = 22 when the page box starts at 100. A band top of 800 on a page ending at 792 would give
// -8 and counts as 0.
TEST(ComputeMargins, HeaderDistanceIsMeasuredDownFromThePageTop)
{
    struct Case {
        const char* name;
        float pageBottom, pageTop, bandTop, distance;
    };
    const Case cases[] = {
        {"page box at the origin", 0, 792, 770, 22},
        {"page box offset upward", 100, 892, 870, 22},
        {"band reaching above the page", 0, 792, 800, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = std::make_unique<CEDOCPage>();
        page->pageRect.Set(0, c.pageTop, 612, c.pageBottom);
        // Tied to the page bottom, so the group's top lies 792 - 740 = 52 under the page top in
        // each case, and an offset page box must not change the top margin.
        Groups groups({{72, c.pageBottom + 740, 540, c.pageBottom + 100}});
        CEDOCImage band;
        band.Set(72, c.bandTop, 540, c.bandTop - 10);
        CEDOCObList header;
        PageContext context;
        // An empty header list counts as no header. The same context is then passed again with the
        // band in the list, so the second call has to turn hasHeader on.
        ComputeMargins(groups.list, context, *page, &header);
        EXPECT_FALSE(context.hasHeader);
        header.AddTail(&band);
        ComputeMargins(groups.list, context, *page, &header);
        EXPECT_TRUE(context.hasHeader);
        EXPECT_FLOAT_EQ(context.headerDistance, c.distance);
        EXPECT_FLOAT_EQ(context.topMargin, 52);
    }
}

// The page bottom must lie at least 10 under the bottom of the last group; otherwise it moves down
// to that value. A bottom of 10 just fits and leaves the page at 0, while 4 gives 4 - 10 = -6 and
// -3 gives -13. The page top must not move.
TEST(KeepRoomBelowLastGroup, LowersThePageBottomOnlyWhenTheLastGroupIsClose)
{
    struct Case {
        float groupBottom, pageBottom;
    };
    const Case cases[] = {{50, 0}, {10, 0}, {4, -6}, {-3, -13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.groupBottom);
        Groups groups({{72, 700, 540, 400}, {72, 380, 540, c.groupBottom}});
        auto page = Letter();
        KeepRoomBelowLastGroup(groups.list, *page);
        EXPECT_FLOAT_EQ(page->pageRect.bottom, c.pageBottom);
        EXPECT_FLOAT_EQ(page->pageRect.top, 792);
    }
}

// Objects leave the working list from its head, and each goes to the head of the page list for its
// type. Taking 5, 6, 7 that way yields 7, 6, 5 ahead of the path 1 that was already on the page.
TEST(ReturnGraphicsToPage, PutsThemInReverseOrderAheadOfThePageLists)
{
    auto page = Letter();
    auto* kept = new CEDOCPath();
    kept->id = 1;
    page->paths.AddTail(kept);
    CEDOCObList working;
    const int ids[] = {5, 6, 7};
    for (int id : ids) {
        auto* path = new CEDOCPath();
        path->id = id;
        working.AddTail(path);
    }
    // The image shares the working list with the paths but has to land in the page's images, so
    // the split goes by object type and not by list position.
    auto* image = new CEDOCImage();
    image->id = 9;
    working.AddTail(image);
    ReturnGraphicsToPage(working, *page);
    EXPECT_TRUE(working.IsEmpty());
    std::vector<int> paths;
    for (auto position = page->paths.GetHeadPosition(); position;)
        paths.push_back(static_cast<CEDOCPath*>(page->paths.GetNext(position))->id);
    EXPECT_EQ(paths, (std::vector<int>{7, 6, 5, 1}));
    ASSERT_EQ(page->images.GetCount(), 1);
    EXPECT_EQ(page->images.GetHead(), image);
}

// The sort must be stable: a and c both have id 3, and a has to stay ahead of c. The order of
// equal ids carries the order in which the objects stood before, which an unstable sort would
// lose.
TEST(SortObjectsById, KeepsEqualIdsInOrder)
{
    CEDOCPath a, b, c, d;
    a.id = 3;
    b.id = 1;
    c.id = 3;
    d.id = 2;
    CEDOCObList list;
    for (CEDOCPath* path : {&a, &b, &c, &d})
        list.AddTail(path);
    SortObjectsById(list);
    std::vector<CEDOCObject*> order;
    for (auto position = list.GetHeadPosition(); position;)
        order.push_back(list.GetNext(position));
    EXPECT_EQ(order, (std::vector<CEDOCObject*>{&b, &d, &a, &c}));
}

// A graphic is taken when its left and top lie within the region, its top is not under the lower
// limit and its centre is not past the right boundary. One that fails this is still taken if it
// overlaps a taken graphic and has a lower id. Here 4 and 6 qualify by themselves, and 2 comes
// along because it overlaps 4.
TEST(AssignGraphicsToSegment, TakesTheRegionAndWhatOverlapsIt)
{
    struct Graphic {
        int id;
        CEDOCRect box;
    };
    // Region: left 70, top 700; lower limit 500; right boundary 300.
    const Graphic graphics[] = {
        {4, {80, 690, 200, 600}},          // inside
        {2, {60, 690, 100, 600}},          // starts left of the region, but under 4 and older
        {9, {150, 750, 250, 650}},         // over 4 but newer, and its top above the region
        {7, {80, 720, 200, 600}},          // top above the region
        {3, {80, 490, 200, 400}},          // top below the lower limit
        {5, {280, 690, 400, 600}},         // centre right of the boundary
        {1, {20, 690, 50, 600}},           // left of the region, apart from everything
        {6, {100, 520, 180, 505}},         // inside, apart
    };
    // Owns every path while the two lists hold bare pointers. Being declared first, it is
    // destroyed after them.
    std::vector<std::unique_ptr<CEDOCPath>> owned;
    CEDOCObList working;
    for (const Graphic& g : graphics) {
        owned.push_back(std::make_unique<CEDOCPath>());
        owned.back()->id = g.id;
        owned.back()->CopyFrom(g.box);
        working.AddTail(owned.back().get());
    }
    CEDOCObList target;
    // Already in the target before the call. The result has to be in id order as a whole, so 8
    // ends up behind the newly added 2, 4 and 6 instead of staying in front.
    auto* earlier = new CEDOCPath();
    earlier->id = 8;
    owned.emplace_back(earlier);
    target.AddTail(earlier);
    AssignGraphicsToSegment(working, 300, 500, CEDOCRect(70, 700, 612, 0), target);
    std::vector<int> ids;
    for (auto position = target.GetHeadPosition(); position;)
        ids.push_back(static_cast<CEDOCPath*>(target.GetNext(position))->id);
    // Graphics 9 and 7 overlap 4 too, but their ids are higher, so they stay behind with 3, 5 and
    // 1. Taken graphics must leave the working list: 8 - 3 = 5 remain.
    EXPECT_EQ(ids, (std::vector<int>{2, 4, 6, 8}));
    EXPECT_EQ(working.GetCount(), 5);
}

// A column holding stand-in segments with the given boxes; the group owns them.
CEDOCObGroup* Column(const std::vector<CEDOCRect>& segments)
{
    auto* column = new CEDOCObGroup();
    for (const CEDOCRect& box : segments) {
        // Plain paths serve as segments because the band tests compare positions only.
        auto* segment = new CEDOCPath();
        segment->CopyFrom(box);
        column->objects.AddTail(segment);
    }
    return column;
}

// A band is the vertical room a segment may use, over the full page width. Each side ends at the
// neighbouring segment in the column; without one, at the neighbouring group's edge; without that,
// at the page edge. Bands come back in the order of groups, then columns, then segments.
TEST(SegmentBands, ReachToTheNeighboursInTheColumnElseTheGroupsElseThePage)
{
    Groups groups({{72, 700, 540, 500}, {72, 480, 540, 100}});
    groups.list.front()->groups.push_back(Column({{72, 700, 300, 650}, {72, 600, 300, 500}}));
    groups.list.front()->groups.push_back(Column({{320, 690, 540, 520}}));
    groups.list.back()->groups.push_back(Column({{72, 470, 540, 100}}));
    const std::vector<CEDOCRect> bands = SegmentBands(groups.list, CEDOCRect(0, 792, 612, 0));
    // The second segment has 650 above it, the foot of the first, and nothing below in its column,
    // so it ends at 480, the top of the next group. The second column's only segment takes the
    // page top 792 and the same 480.
    const float expected[][2] = {{792, 600}, {650, 480}, {792, 480}, {500, 0}};
    ASSERT_EQ(bands.size(), std::size(expected));
    for (size_t i = 0; i < bands.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(bands[i].top, expected[i][0]);
        EXPECT_FLOAT_EQ(bands[i].bottom, expected[i][1]);
        EXPECT_FLOAT_EQ(bands[i].left, 0);
        EXPECT_FLOAT_EQ(bands[i].right, 612);
    }
}

TEST(SegmentBands, ANeighbourBesideTheSegmentBoundsNothing)
{
    // One column holding two stacks one after the other: the left stack's foot (600..500)
    // comes before the right stack's top (700..550), which stands beside it.
    Groups groups({{72, 760, 540, 400}, {72, 380, 540, 100}});
    // The second and third segments follow each other in the list but overlap in height. Taking
    // 700, the third's top, as the second's lower edge would turn the band upside down, since its
    // upper edge is 650.
    groups.list.front()->groups.push_back(
        Column({{72, 760, 300, 650}, {72, 600, 300, 500}, {320, 700, 540, 550}, {320, 540, 540, 450}}));
    groups.list.back()->groups.push_back(Column({{72, 370, 540, 100}}));
    const std::vector<CEDOCRect> bands = SegmentBands(groups.list, CEDOCRect(0, 792, 612, 0));
    // The second segment therefore falls back to the next group's top, 380, and the third to the
    // page top, 792. The third and fourth still bound each other at 540 and 550.
    const float expected[][2] = {{792, 600}, {650, 380}, {792, 540}, {550, 380}, {400, 0}};
    ASSERT_EQ(bands.size(), std::size(expected));
    for (size_t i = 0; i < bands.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(bands[i].top, expected[i][0]);
        EXPECT_FLOAT_EQ(bands[i].bottom, expected[i][1]);
    }
}

// Both functions cut the band one unit clear of a block that lies wholly above or below the
// segment and shares its width: a block top of 480 gives a bottom of 481. They differ when the
// block overlaps the segment's edge: the assembly band stays as it is, while the fitting band is
// cut even into the segment, to 549 under a block ending at 550.
TEST(KeepBandOffBlocks, AssemblyAndFittingRules)
{
    struct Case {
        const char* name;
        CEDOCRect block;
        float assemblyTop, assemblyBottom, fittingTop, fittingBottom;
    };
    // Segment 100..300 across, 600 down to 500, in the band 700 down to 400.
    const Case cases[] = {
        {"below", {150, 480, 250, 450}, 700, 481, 700, 481},
        {"above", {150, 660, 250, 640}, 639, 400, 639, 400},
        {"beside", {350, 660, 450, 450}, 700, 400, 700, 400},
        {"over the top edge", {150, 650, 250, 550}, 700, 400, 549, 400},
        {"over the bottom edge", {150, 550, 250, 450}, 700, 400, 700, 551},
    };
    const CEDOCRect segment(100, 600, 300, 500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEDOCPath block;
        block.CopyFrom(c.block);
        CEDOCObList positioned;
        positioned.AddTail(&block);
        // Two separate bands from the same start, because both functions change the rectangle they
        // are given.
        CEDOCRect assembly(0, 700, 612, 400), fitting(0, 700, 612, 400);
        KeepBandOffBlocks(assembly, segment, positioned);
        KeepFittingBandOffBlocks(fitting, segment, positioned);
        EXPECT_FLOAT_EQ(assembly.top, c.assemblyTop);
        EXPECT_FLOAT_EQ(assembly.bottom, c.assemblyBottom);
        EXPECT_FLOAT_EQ(fitting.top, c.fittingTop);
        EXPECT_FLOAT_EQ(fitting.bottom, c.fittingBottom);
    }
}

// The limit is set on the side towards which text grows: right for left-aligned, unaligned and
// justified text, left for right-aligned text. It is the nearest rule or box edge beside the
// segment, or else the column's edge. -1 means no limit, as for centred text, positioned segments
// and graphics.
TEST(ComputeSegmentLimits, HoldsTextToItsColumnAndTheRulesBesideIt)
{
    struct Case {
        const char* name;
        CEDOCRect box;
        int align, kind;
        uint8_t positioned;
        float left, right;
    };
    // Column 50 to 560; a rule at x 400 from y 700 down to 500; a box 40 to 500, 480 down to 300.
    const Case cases[] = {
        {"left-aligned stops at the rule", {60, 690, 350, 600}, 1, kSegmentText, 0, -1, 400},
        {"right-aligned takes the column's left", {200, 690, 550, 600}, 2, kSegmentText, 0, 50, -1},
        {"centred is free", {60, 690, 350, 600}, 4, kSegmentText, 0, -1, -1},
        {"justified inside the box", {60, 470, 450, 320}, 8, kSegmentText, 0, -1, 500},
        {"unaligned counts as left", {60, 690, 350, 600}, 0, kSegmentText, 0, -1, 400},
        {"left-aligned beside no rule", {60, 290, 350, 200}, 1, kSegmentText, 0, -1, 560},
        {"positioned is free", {60, 690, 350, 600}, 1, kSegmentText, 1, -1, -1},
        {"graphic segment is free", {60, 690, 350, 600}, 1, kSegmentGraphic, 0, -1, -1},
    };
    PageAnalysisRecord record;
    Groups groups({{50, 700, 560, 200}});
    auto* column = new CEDOCObGroup();
    column->bounds.Set(50, 700, 560, 200);
    groups.list.front()->groups.push_back(column);
    for (const Case& c : cases) {
        // The constructor takes left, right, top, bottom, unlike CEDOCRect, which takes left, top,
        // right, bottom.
        auto* segment = new BTextSegment(record, c.box.left, c.box.right, c.box.top, c.box.bottom);
        segment->alignFlags = c.align;
        segment->kind = c.kind;
        // A nonzero value here marks the segment as positioned, which frees it from both limits.
        segment->reserved = c.positioned;
        column->objects.AddTail(segment);
    }
    CEDOCPath rule, box;
    rule.kind = CEDOCPath::kStraightLine;
    rule.x1 = rule.x2 = 400;
    rule.y1 = 700;
    rule.y2 = 500;
    rule.Set(400, 700, 401, 500);
    box.kind = CEDOCPath::kRectangle;
    box.Set(40, 480, 500, 300);
    CEDOCObList graphics;
    graphics.AddTail(&rule);
    graphics.AddTail(&box);
    // Limits come back in segment order, so they can be matched to the cases by index. The rule at
    // 400 spans 700 to 500 and thus bounds the segments from 690 to 600, but not the one from 290
    // to 200, which gets the column's 560.
    const auto limits = ComputeSegmentLimits(groups.list, graphics);
    ASSERT_EQ(limits.size(), std::size(cases));
    for (size_t i = 0; i < limits.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_FLOAT_EQ(limits[i].first, cases[i].left);
        EXPECT_FLOAT_EQ(limits[i].second, cases[i].right);
    }
}

// kNoColor counts as white on either side: it cannot be seen on white, but it can on black.
// Otherwise two colours are visible on each other when they differ.
TEST(IsColorVisibleOn, Table)
{
    struct Case {
        uint32_t a, b;
        bool visible;
    };
    const Case cases[] = {
        {kNoColor, 0xFFFFFF, false}, {kNoColor, 0x000000, true}, {0x000000, 0xFFFFFF, true},
        {0xFFFFFF, kNoColor, false}, {0xFFFFFF, 0xFFFFFF, false}, {0xFFFFFF, 0x123456, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsColorVisibleOn(c.a, c.b), c.visible) << std::hex << c.a << " on " << c.b;
}

// The answer depends on how the end points are ordered, not on the slope alone: a line running
// from left to right gives false, and the same line drawn from right to left gives true. A
// vertical line, with x1 equal to x2, gives true, and a null path gives false.
TEST(PathCrossesBox, Table)
{
    struct Case {
        float x1, y1, x2, y2;
        bool crosses;
    };
    // Each line spans its own box, so only the direction decides.
    const Case cases[] = {
        {0, 0, 10, 10, false}, {10, 10, 0, 0, true}, {0, 10, 10, 0, false},
        {10, 0, 0, 10, true},  {5, 0, 5, 10, true},
    };
    for (const Case& c : cases) {
        CEDOCPath path;
        path.x1 = c.x1;
        path.y1 = c.y1;
        path.x2 = c.x2;
        path.y2 = c.y2;
        path.Set(std::min(c.x1, c.x2), std::max(c.y1, c.y2), std::max(c.x1, c.x2), std::min(c.y1, c.y2));
        EXPECT_EQ(PathCrossesBox(&path), c.crosses) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
    }
    EXPECT_FALSE(PathCrossesBox(nullptr));
}

// Each Tm sets an absolute position, so the baselines lie at 700, 688 and 676. The bookmark
// targets further down are chosen to fall between these values.
const char* const kThreeLines = "BT /F1 10 Tf 1 0 0 1 72 700 Tm (Harbour cranes lift the cargo onto the trucks) Tj "
                                "1 0 0 1 72 688 Tm (each morning before the tide comes in again.) Tj "
                                "1 0 0 1 72 676 Tm (Pilots guide the vessels past the lighthouse.) Tj ET";

// One loaded page of text, by default between x 72 and 400, from y 700 down to 676.
class LoadedPage {
public:
    // Builds a one-page PDF in memory and runs it through the real loader, so PreparePage gets
    // phrases as the converter makes them. The content must use the font name F1, the only one in
    // the page's resources.
    explicit LoadedPage(const char* content = kThreeLines)
    {
        testsupport::PdfBuilder builder;
        builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        builder.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        builder.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                          "/Resources << /Font << /F1 5 0 R >> >> >>");
        builder.Stream(4, "", content);
        builder.Object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        // Held as a member so that the buffer outlives the document opened on it. Members are
        // destroyed in reverse order: document_ first, then converter_, doc_ and bytes_.
        bytes_ = builder.Build();
        doc_ = testsupport::OpenPdfBytes(bytes_);
        document_ = converter_.LoadPage(doc_, 0, settings, "", nullptr, u"", nullptr);
    }
    // Needs a load that gave at least one page.
    CEDOCPage& Page() { return *static_cast<CEDOCPage*>(document_->pages.GetHead()); }
    ConversionSettings settings;

private:
    std::string bytes_;
    CosDocRef doc_;
    PdfConverter converter_;
    std::unique_ptr<CEDOCDocument> document_;
};

// PreparePage needs both flags. With either one cleared it still returns 1, but groups nothing,
// keeps the phrase count and leaves the context's page box empty.
TEST(PreparePage, WithoutTheFlagsLeavesThePageAlone)
{
    for (uint32_t cleared : {kConvPostProcess, kConvPreparePage}) {
        LoadedPage loaded;
        ASSERT_NO_FATAL_FAILURE(loaded.Page());
        loaded.settings.flags &= ~cleared;
        const int phrases = loaded.Page().phrases.GetCount();
        PageContext context;
        PageZones zones;
        EXPECT_EQ(PreparePage(loaded.Page(), loaded.settings, context, zones, false, nullptr), 1);
        EXPECT_TRUE(zones.groups.empty());
        EXPECT_EQ(loaded.Page().phrases.GetCount(), phrases);
        EXPECT_TRUE(context.pageBox.IsEmpty());
    }
}

TEST(PreparePage, FillsTheContextFromTheZones)
{
    LoadedPage loaded;
    loaded.settings.flags |= kConvPreparePage;
    PageContext context;
    PageZones zones;
    CEDOCBookmark outline(-1, "", 0, -1, 0, 0);
    // Its page number is 0, the page being prepared; the next entry points to page 1 and must not
    // yield an anchor.
    auto* here = new CEDOCBookmark(1, "here", 1, 0, 72, 697);
    outline.children.AddTail(here);
    outline.children.AddTail(new CEDOCBookmark(2, "elsewhere", 1, 1, 72, 697));
    BookmarkAnchors anchors;
    // With an outline and an anchors vector, PreparePage gathers the page's bookmarks and anchors
    // them in one go, which is why context.bookmarks is empty again afterwards.
    ASSERT_EQ(PreparePage(loaded.Page(), loaded.settings, context, zones, true, nullptr, &outline, &anchors), 1);
    ASSERT_FALSE(zones.groups.empty());
    ASSERT_EQ(anchors.size(), 1u);
    EXPECT_EQ(anchors[0].second, here);
    EXPECT_TRUE(context.bookmarks.IsEmpty());
    EXPECT_TRUE(context.rightToLeft);
    EXPECT_FLOAT_EQ(context.pageBox.right, 612);
    EXPECT_FLOAT_EQ(context.pageBox.bottom, 792);
    // The first baseline is 92 under the page top, so the margin is expected at its cap of 72; the
    // comparison leaves one unit of slack.
    EXPECT_GT(context.topMargin, 72 - 1);
    EXPECT_GT(context.rightBound, context.leftMargin);
    EXPECT_LE(context.rightBound, 612);
    EXPECT_FLOAT_EQ(context.bottomBound, 720);
    EXPECT_FALSE(context.hasHeader);
}

// A small running header over the body: only the header-band flag takes it out of the groups.
TEST(PreparePage, HeaderBandOnlyWithItsFlag)
{
    // The header's baseline lies 792 - 760 = 32 under the page top. The body has twenty lines, 12
    // apart, from 700 down to 472.
    std::string content = "BT /F1 8 Tf 1 0 0 1 72 760 Tm (Harbour Ledger) Tj ET BT /F1 10 Tf";
    for (int line = 0; line < 20; ++line)
        content += " 1 0 0 1 72 " + std::to_string(700 - 12 * line) +
                   " Tm (Harbour cranes lift the cargo onto the trucks each morning.) Tj";
    content += " ET";
    for (const bool flag : {true, false}) {
        SCOPED_TRACE(flag ? "with the flag" : "without");
        LoadedPage loaded(content.c_str());
        loaded.settings.flags |= kConvPreparePage;
        // The flag is set or cleared outright, so the test does not depend on the default
        // settings.
        if (flag)
            loaded.settings.flags |= kConvHeaderBand;
        else
            loaded.settings.flags &= ~kConvHeaderBand;
        PageContext context;
        PageZones zones;
        ASSERT_EQ(PreparePage(loaded.Page(), loaded.settings, context, zones, false, nullptr), 1);
        EXPECT_EQ(zones.headerBand.GetCount(), flag ? 1 : 0);
        // Left among the groups, the header puts the top margin at 32 or less; once it is taken
        // out, the body's first line gives a margin well above 40. The limit of 40 separates the
        // two outcomes.
        EXPECT_EQ(context.hasHeader, flag);
        // The header no longer sets the top margin: the body's first line does.
        EXPECT_EQ(context.topMargin > 40, flag) << context.topMargin;
        if (flag) {
            CEDOCObList phrases;
            static_cast<const BSegment*>(zones.headerBand.GetHead())
                ->CollectObjectsByType(&phrases, nullptr, nullptr, nullptr);
            ASSERT_FALSE(phrases.IsEmpty());
            // rfind with position 0 can match only at the start, so this is a test for a prefix.
            EXPECT_EQ(Narrow(phrases.GetHead()).rfind("Harbour", 0), 0u);
        }
    }
}

} // namespace

namespace {

// Page numbers count from 0 and the root carries -1, so it matches no page. A parent comes before
// its children, and a child is looked at whatever page its parent is on: for page 1 the walk takes
// a, skips a1, then takes a2 and b.
TEST(CollectPageBookmarks, TakesEntriesOfThePageAtAnyDepthInOutlineOrder)
{
    CEDOCBookmark root(-1, "", 0, -1, 0, 0);
    auto* a = new CEDOCBookmark(1, "a", 1, 1, 0, 0);
    auto* a1 = new CEDOCBookmark(2, "a1", 2, 0, 0, 0);
    auto* a2 = new CEDOCBookmark(3, "a2", 2, 1, 0, 0);
    auto* b = new CEDOCBookmark(4, "b", 1, 1, 0, 0);
    a->children.AddTail(a1);
    a->children.AddTail(a2);
    root.children.AddTail(a);
    root.children.AddTail(b);
    CEDOCObList into;
    CollectPageBookmarks(root, 1, into);
    std::vector<int> ids;
    for (auto position = into.GetHeadPosition(); position;)
        ids.push_back(static_cast<CEDOCBookmark*>(into.GetNext(position))->id);
    EXPECT_EQ(ids, (std::vector<int>{1, 3, 4}));
}

TEST(AnchorPageBookmarks, PicksTheObjectTheTargetReaches)
{
    struct Case {
        const char* name;
        double left, top;
        const char* startsWith;
    };
    // A target of 0, 0 means the top of the page, not its lower left corner. 697 lies below the
    // first baseline at 700 and so picks the line at 688; 685 likewise picks the one at 676. With
    // left at 600, past the end of the text, the last word of the line is taken.
    const Case cases[] = {
        {"page top", 0, 0, "Harbour"},
        {"second line", 72, 697, "each"},
        {"third line", 72, 685, "Pilots"},
        {"right of every line: the nearest word", 600, 697, "again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedPage loaded;
        loaded.settings.flags |= kConvPreparePage;
        PageContext context;
        PageZones zones;
        ASSERT_EQ(PreparePage(loaded.Page(), loaded.settings, context, zones, false, nullptr), 1);
        CEDOCBookmark bookmark(1, "b", 1, 0, c.left, c.top);
        // PreparePage ran without an outline, so the list is empty until this bookmark goes in by
        // hand.
        context.bookmarks.AddTail(&bookmark);
        const auto anchors = AnchorPageBookmarks(zones.groups, loaded.Page(), context);
        ASSERT_EQ(anchors.size(), 1u);
        EXPECT_EQ(anchors[0].second, &bookmark);
        EXPECT_EQ(Narrow(anchors[0].first).rfind(c.startsWith, 0), 0u) << Narrow(anchors[0].first);
        EXPECT_TRUE(context.bookmarks.IsEmpty());
    }
}

// Without a segment there is no object to tie the bookmark to. It must stay in the context's list
// and not be dropped, so that it is not lost to the page.
TEST(AnchorPageBookmarks, WithoutSegmentsTheBookmarkStaysWithThePage)
{
    auto page = Letter();
    PageContext context;
    CEDOCBookmark bookmark(1, "b", 1, 0, 0, 0);
    context.bookmarks.AddTail(&bookmark);
    EXPECT_TRUE(AnchorPageBookmarks({}, *page, context).empty());
    EXPECT_EQ(context.bookmarks.GetCount(), 1);
}

} // namespace
