/*
 * Checks the tests and limits that decide what may join a zone: whether a segment is a plain
 * paragraph, how far a zone may reach before it meets other content, which segment lies nearest,
 * and whether a row fits a table. The input is built by hand from phrases and rectangles, mostly
 * as tables of cases that each get a fresh factory and record. Heights grow upwards, so a top is
 * larger than its bottom. Sides come back as bits in an int that the caller sets to 0 first: 1
 * left, 2 right, 4 above, 8 below.
 */
#include "engine/layout/subpages/BWSZones.h"

#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/segments/PageAnalysisRecord.h"
#include "engine/layout/subpages/BSubpage.h"
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/tests/kit/ColumnarText.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/tests/kit/TableBuilder.h"
#include "engine/page/model/CEDOCPage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace layout_test;

namespace {

struct Word {
    const char16_t* text;
    float left;
};

// A line of words at the given lefts (10-point words, 5 points a character).
BHybridLine* WordsLine(ModelFactory& factory, const std::vector<Word>& words, float bottom)
{
    auto* line = new BHybridLine();
    for (const Word& w : words)
        line->AddObject(factory.Phrase(w.text, w.left, bottom));
    // The height is set by hand to match 10-point words: a bottom of 700 gives a top of 710.
    // TextOf() builds the segment's bounds from these values.
    line->SetTop(bottom + 10);
    line->SetBottom(bottom);
    return line;
}

BTextSegment* TextOf(PageAnalysisRecord& record, const std::vector<BHybridLine*>& lines)
{
    // The segment gets the very lines passed in, not copies, and the caller has to free the
    // segment.
    auto* segment = new BTextSegment(record);
    for (BHybridLine* line : lines)
        segment->lines.AddTail(line);
    CEDOCRect bounds;
    UnionLineBounds(segment->lines, bounds);
    // The qualified call copies the four sides only and leaves the segment's other members alone.
    segment->CEDOCRect::CopyFrom(bounds);
    return segment;
}

// A text segment over one object, for the limit passes.
BTextSegment* Around(PageAnalysisRecord& record, CEDOCObject* object)
{
    auto* segment = new BTextSegment(record);
    segment->AddPhrase(object);
    // The cast is unchecked, so the object passed in has to be a CEDOCConstruct.
    segment->CEDOCRect::CopyFrom(*static_cast<CEDOCConstruct*>(object));
    return segment;
}

// Full lines from 72 to 300: "aaaaa" words 30 apart.
std::vector<Word> FullLine()
{
    // A word is 25 points wide, so "aaaaa" ends at 97 and the next starts at 102, a gap of 5. The
    // last word starts at 275 instead of 282 so that the line ends at exactly 300.
    return {{u"aaaaa", 72}, {u"bbbbb", 102}, {u"ccccc", 132}, {u"ddddd", 162}, {u"eeeee", 192},
            {u"fffff", 222}, {u"ggggg", 252}, {u"hhhhh", 275}};
}

// The same words with one gap of 60 points in the middle.
std::vector<Word> GappedLine()
{
    // "ccccc" ends at 157 and "ddddd" starts at 222. The line still runs from 72 to 300, so it
    // differs from FullLine() in its inside and not in its extent.
    return {{u"aaaaa", 72}, {u"bbbbb", 102}, {u"ccccc", 132}, {u"ddddd", 222}, {u"eeeee", 252}, {u"fffff", 275}};
}

} // namespace

TEST(ZoneLimits, IsNotPlainParagraph)
{
    struct Case {
        const char* name;
        int gappedLine; // -1 none
        const char16_t* stops; // the fourth word of the third line, when set
        bool overlappingRect;
        bool expected;
        // A second gapped line. It stands last with a default so that the cases with one gapped
        // line or none can leave it out; -1 matches no line.
        int alsoGapped = -1;
    };
    // The cases pin down where a gap counts: in the first or the last line one is enough, while in
    // the middle a single gapped line is not and two are. For full stops it is the unbroken run
    // that matters: "..x.." holds four of them but no run longer than two, so it stays a plain
    // paragraph.
    const Case cases[] = {
        {"four even lines", -1, nullptr, false, false},
        {"wide gaps in both middle lines", 1, nullptr, false, true, 2},
        {"wide gaps in both middle lines and four full stops after them", 1, u"x....", false, true, 2},
        {"a wide gap in a full second line", 1, nullptr, false, false},
        {"a wide gap in the first line", 0, nullptr, false, true},
        {"a wide gap in the last line", 3, nullptr, false, true},
        {"four full stops in a row", -1, u"x....", false, true},
        {"four full stops in a row first", -1, u"....x", false, true},
        {"three full stops in a row", -1, u"x...y", false, false},
        {"full stops apart", -1, u"..x..", false, false},
        {"a graphic line across it", -1, nullptr, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        PageAnalysisRecord record;
        CEDOCPage page;
        std::vector<BHybridLine*> lines;
        for (int i = 0; i < 4; ++i) {
            std::vector<Word> words = i == c.gappedLine || i == c.alsoGapped ? GappedLine() : FullLine();
            // Each replacement text has five characters like the word it replaces, so the spacing
            // stays the same. In a gapped line the fourth word is the one right after the gap.
            if (c.stops && i == 2)
                words[3].text = c.stops;
            // Bottoms fall at 700, 688, 676 and 664, which leaves 2 points between one line and
            // the next.
            lines.push_back(WordsLine(factory, words, 700 - 12.0f * i));
        }
        std::unique_ptr<BTextSegment> segment(TextOf(record, lines));
        CEDOCObList rects;
        CEDOCConstruct rule(CEDOCRect(60, 690, 320, 688), 0);
        rects.AddTail(&rule);
        BWSZones zones;
        EXPECT_EQ(zones.IsNotPlainParagraph(*segment, c.overlappingRect ? &rects : nullptr, 0, page), c.expected);
    }
}

TEST(ZoneLimits, HasAlignedFormFields)
{
    struct Case {
        const char* name;
        CEDOCRect second;
        bool expected;
    };
    // The first field is always 100 to 200 across with its bottom at 670. A top of 650 leaves 20
    // between the two, and one equal edge, left or right, is then enough. A top of 600 leaves 70,
    // and both edges being equal no longer helps. An edge that is off by 1 does not count as
    // equal.
    const Case cases[] = {
        {"left edges equal, 20 apart", {100, 650, 160, 640}, true},
        {"right edges equal", {120, 650, 200, 640}, true},
        {"edges 1 apart", {101, 650, 161, 640}, false},
        {"more than 50 apart", {100, 600, 200, 590}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        PageAnalysisRecord record;
        BTextSegment segment(record);
        segment.AddPhrase(factory.FormField(1, {100, 680, 200, 670}));
        segment.AddPhrase(factory.FormField(1, c.second));
        BWSZones zones;
        EXPECT_EQ(zones.HasAlignedFormFields(segment), c.expected);
        // The same fields on lines of their own, which nothing else marks as no plain paragraph.
        std::vector<BHybridLine*> lines;
        // Each line holds one field and no words, so neither gaps nor full stops can influence the
        // answer; it has to agree with HasAlignedFormFields.
        for (const CEDOCRect& box : {CEDOCRect(100, 680, 200, 670), c.second}) {
            auto* line = new BHybridLine();
            line->AddObject(factory.FormField(1, box));
            line->SetTop(box.top);
            line->SetBottom(box.bottom);
            lines.push_back(line);
        }
        std::unique_ptr<BTextSegment> fieldLines(TextOf(record, lines));
        CEDOCPage page;
        EXPECT_EQ(zones.IsNotPlainParagraph(*fieldLines, nullptr, 0, page), c.expected);
    }
}

TEST(ZoneLimits, FrameLimitsAndSides)
{
    // Zone 300..350 x 600..650 in a frame 0..600 x 0..800: reach 200, so the limit may
    // reach right to 400 and left to 200 at most when something lies beside the zone. The
    // frame's own sides are taken first; its top and bottom are not.
    const CEDOCRect frame(0, 800, 600, 0), zone(300, 650, 350, 600);
    struct Case {
        const char* name;
        std::vector<CEDOCRect> objects;
        // The expected bits for the sides where an object lies. A side taken from the frame alone
        // sets no bit, as the first case shows.
        int sides;
        CEDOCRect limit;
    };
    // Beside the zone the limit stops 1 short of the object: 400 gives 399 on the right, and 260
    // gives 261 on the left. Above and below it keeps 2.5 away: 690 gives 687.5, and 500 gives
    // 502.5. The caps apply to far objects: one at 500 would allow 499 but is cut to 400, and one
    // ending at 40 would allow 41 but is raised to 200.
    const Case cases[] = {
        {"nothing around: only the frame's sides", {}, 0, {0, 900, 600, -100}},
        {"an object right of the zone", {{400, 630, 410, 620}}, 2, {0, 900, 399, -100}},
        {"an object far right: the cap", {{500, 630, 510, 620}}, 2, {0, 900, 400, -100}},
        {"an object left of the zone", {{250, 630, 260, 620}}, 1, {261, 900, 600, -100}},
        {"an object far left: the cap", {{20, 630, 40, 620}}, 1, {200, 900, 600, -100}},
        {"an object straight above", {{310, 700, 340, 690}}, 4, {0, 687.5f, 600, -100}},
        {"an object straight below", {{310, 500, 340, 490}}, 8, {0, 900, 600, 502.5f}},
        {"a diagonal object limits nothing", {{500, 700, 510, 690}}, 0, {0, 900, 600, -100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        PageAnalysisRecord record;
        CEDOCObList segments;
        std::vector<std::unique_ptr<BTextSegment>> owned;
        for (const CEDOCRect& r : c.objects) {
            // owned keeps the segments alive and frees them; the list only borrows them.
            // ComputeFrameLimits empties the list it is given, so each case fills a new one.
            owned.emplace_back(Around(record, factory.PhraseIn(u"x", r)));
            segments.AddTail(owned.back().get());
        }
        // Starts 100 outside the frame on all four sides, which makes it visible which sides the
        // call pulls in and which it leaves at 900 and -100.
        CEDOCRect limit(-100, 900, 700, -100);
        int sides = 0;
        BWSZones zones;
        zones.ComputeFrameLimits(segments, frame, limit, zone, sides);
        EXPECT_TRUE(segments.IsEmpty());
        EXPECT_EQ(sides, c.sides);
        EXPECT_FLOAT_EQ(limit.left, c.limit.left);
        EXPECT_FLOAT_EQ(limit.top, c.limit.top);
        EXPECT_FLOAT_EQ(limit.right, c.limit.right);
        EXPECT_FLOAT_EQ(limit.bottom, c.limit.bottom);
    }
}

TEST(ZoneLimits, RightCapOfANarrowFrame)
{
    // A frame 150 wide: the cap is the larger of the zone's right and the frame's right - 75.
    ModelFactory factory;
    PageAnalysisRecord record;
    const CEDOCRect frame(0, 800, 150, 0), zone(10, 650, 50, 600);
    std::unique_ptr<BTextSegment> far(Around(record, factory.PhraseIn(u"x", {140, 630, 145, 620})));
    CEDOCObList segments;
    segments.AddTail(far.get());
    CEDOCRect limit = frame;
    int sides = 0;
    BWSZones().ComputeFrameLimits(segments, frame, limit, zone, sides);
    EXPECT_EQ(sides, 2);
    // The object at 140 alone would allow 139. The cap is the larger of 50 and 150 - 75, which is
    // 75, and that is the tighter of the two.
    EXPECT_FLOAT_EQ(limit.right, 75);
}

TEST(ZoneLimits, ExtensionLimitsAndRangesOverTheTree)
{
    ModelFactory factory;
    PageAnalysisRecord record;
    BSubpage root;
    root.CEDOCRect::operator=(CEDOCRect(0, 800, 600, 0));
    auto* left = new BSubpage(&root);
    left->CEDOCRect::operator=(CEDOCRect(0, 800, 290, 0));
    auto* right = new BSubpage(&root);
    right->CEDOCRect::operator=(CEDOCRect(310, 800, 600, 0));
    root.children.AddTail(left);
    root.children.AddTail(right);
    left->textSegments.AddTail(Around(record, factory.PhraseIn(u"left", {50, 630, 100, 620})));
    right->textSegments.AddTail(Around(record, factory.PhraseIn(u"right", {400, 630, 450, 620})));
    // This phrase is held by the right leaf although it lies left of that leaf's frame, straight
    // below the zone used further down. It must still limit the zone's bottom, so the walk cannot
    // skip a leaf just because its frame lies elsewhere.
    right->textSegments.AddTail(Around(record, factory.PhraseIn(u"below", {150, 500, 250, 490})));

    BWSZones zones;
    CEDOCRect limit(0, 800, 600, 0);
    int sides = 0;
    zones.ComputeExtensionLimits(root, limit, CEDOCRect(150, 650, 250, 600), sides);
    // Something lies to the left, to the right and below, but nothing above, so bit 4 stays clear.
    EXPECT_EQ(sides, 1 | 2 | 8);
    EXPECT_FLOAT_EQ(limit.left, 101);
    EXPECT_FLOAT_EQ(limit.right, 290); // the left leaf's frame edge
    EXPECT_FLOAT_EQ(limit.bottom, 502.5f);

    // The range is narrowed around x = 200, to 1 past the phrase that ends at 100 and 1 short of
    // the one that starts at 400. The phrase "below" spans 200 as well, but at a height of 490 to
    // 500 it lies outside the range's 620 to 630 and does not count.
    CEDOCRect range(0, 630, 600, 620);
    zones.ClipRangeAround(root, range, 200);
    EXPECT_FLOAT_EQ(range.left, 101);
    EXPECT_FLOAT_EQ(range.right, 399);
    root.ReleaseSegments();
}

TEST(ZoneLimits, LongestFreeSpan)
{
    struct Case {
        const char* name;
        float a, b;
        std::vector<std::pair<float, float>> objects;
        float length, middle;
    };
    // An object from 40 to 60 leaves 40 on both sides, and the right part, 60 to 100, gives the
    // middle 80. Objects at 10 to 20 and 70 to 80 leave 20 to 70 as the longest part: length 50,
    // middle 45. When nothing is free the length is 0 and the middle is that of the whole span.
    const Case cases[] = {
        {"one object in the middle: the right part wins a tie", 0, 100, {{40, 60}}, 40, 80},
        {"nothing", 0, 100, {}, 100, 50},
        {"an empty span", 10, 10, {}, 0, 10},
        {"covering the start", 0, 100, {{-5, 30}}, 70, 65},
        {"covering the end", 0, 100, {{70, 120}}, 70, 35},
        {"covering it all", 0, 100, {{-5, 120}}, 0, 50},
        {"outside", 0, 100, {{150, 160}}, 100, 50},
        {"two objects", 0, 100, {{10, 20}, {70, 80}}, 50, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<CEDOCConstruct>> owned;
        CEDOCObList objects;
        for (const auto& [l, r] : c.objects) {
            owned.push_back(std::make_unique<CEDOCConstruct>(CEDOCRect(l, 10, r, 0), 0));
            objects.AddTail(owned.back().get());
        }
        // No case expects -1, so a call that leaves the middle unset fails.
        float middle = -1;
        EXPECT_FLOAT_EQ(LongestFreeSpan(objects, c.a, c.b, &middle), c.length);
        EXPECT_FLOAT_EQ(middle, c.middle);
    }
}

TEST(ZoneLimits, TakeNearestSegmentAndUnion)
{
    ModelFactory factory;
    PageAnalysisRecord record;
    // This constructor takes left, right, top, bottom, while CEDOCRect takes left, top, right,
    // bottom. The base therefore spans 100 to 200 across and 450 to 500 in height.
    BTextSegment base(record, 100, 200, 500, 450);
    std::vector<std::unique_ptr<BTextSegment>> owned;
    auto add = [&](float l, float r, float t, float b) {
        owned.push_back(std::make_unique<BTextSegment>(record, l, r, t, b));
        return owned.back().get();
    };
    BTextSegment* farAbove = add(100, 200, 700, 650);
    BTextSegment* nearAbove = add(150, 300, 560, 520);
    BTextSegment* besideAbove = add(250, 300, 540, 510); // no horizontal overlap
    BTextSegment* nearBelow = add(50, 120, 440, 400);
    BTextSegment* overlapping = add(100, 200, 470, 430); // neither above nor below
    CEDOCObList list;
    for (auto& s : owned)
        list.AddTail(s.get());
    BWSZones zones;
    // Direction 2 looks above the base and 3 below it. A segment that is found also leaves the
    // list, which is why the same call next returns the farther one and then null. nearAbove wins
    // with its bottom at 520, 20 above the base, against 650 for farAbove.
    EXPECT_EQ(zones.TakeNearestSegment(base, list, 2), nearAbove);
    EXPECT_EQ(zones.TakeNearestSegment(base, list, 2), farAbove);
    EXPECT_EQ(zones.TakeNearestSegment(base, list, 2), nullptr);
    EXPECT_EQ(zones.TakeNearestSegment(base, list, 3), nearBelow);
    EXPECT_EQ(zones.TakeNearestSegment(base, list, 3), nullptr);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_TRUE(list.Find(besideAbove) && list.Find(overlapping));

    CEDOCRect rect;
    UnionObjectRects(rect, list);
    // Only besideAbove and overlapping are left by now: the left side and the bottom come from
    // overlapping, the right side and the top from besideAbove.
    EXPECT_FLOAT_EQ(rect.left, 100);
    EXPECT_FLOAT_EQ(rect.right, 300);
    EXPECT_FLOAT_EQ(rect.top, 540);
    EXPECT_FLOAT_EQ(rect.bottom, 430);
}

TEST(ZoneLimits, RowTests)
{
    // Two columns: labels at 0..80, amounts right-aligned at 160.
    ModelFactory factory;
    PageAnalysisRecord record;
    TableBuilder builder(factory, {0, 80, 160}, {12, 12, 12});
    builder.Texts({{"Rent", ""}, {"Power", ""}, {"Water", ""}});
    // The amounts were left empty above and are filled in here, set against the column's right
    // edge at 160.
    builder.TextRight(0, 1, "1200").TextRight(1, 1, "310").TextRight(2, 1, "88");
    const BRow& row = *builder.Row(2);

    struct Case {
        const char* name;
        std::vector<CEDOCRect> objects;
        bool columnGaps;
        int pieces;
        bool cellAlignment;
    };
    // In these cases the piece count is one more than the number of phrases, so it is 1 and not 0
    // when there are none. The phrase across the gap breaks the column gaps but still passes the
    // cell alignment test, as does an empty list.
    const Case cases[] = {
        {"a label and an amount in the columns", {{0, 655, 20, 645}, {140, 655, 160, 645}}, true, 3, true},
        {"one phrase across the gap", {{0, 655, 160, 645}}, false, 2, true},
        {"nothing", {}, false, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEDOCObList objects;
        for (const CEDOCRect& r : c.objects)
            objects.AddTail(factory.PhraseIn(u"xxxx", r));
        int pieces = -1;
        BWSZones zones;
        EXPECT_EQ(zones.FollowsColumnGaps(row, objects, pieces), c.columnGaps);
        EXPECT_EQ(pieces, c.pieces);
        EXPECT_EQ(zones.FollowsCellAlignment(row, objects), c.cellAlignment);
    }

    BStructSegment table(record, 1);
    BWSZones zones;
    // BuildTable has not been called on this segment, so there is no table to compare the row
    // with.
    EXPECT_FALSE(zones.RowFitsTable(table, row)); // no structure
    CEDOCObList phrases;
    phrases.AddTail(factory.Phrase(u"other", 0, 0));
    std::unique_ptr<BTextSegment> mine(Around(record, factory.Phrase(u"mine", 0, 0)));
    EXPECT_TRUE(zones.SharesFont(*mine, phrases));
    BTextSegment text(record);
    text.kind = kSegmentStandalone;
    // A text segment keeps its own kind here; the test sets an unusual one so that a fixed return
    // value would show.
    EXPECT_EQ(zones.MarkEdgeRow(text, 3), kSegmentStandalone);
}

TEST(ZoneLimits, TableRowFitAndEdgeRow)
{
    ModelFactory factory;
    PageAnalysisRecord record;
    CEDOCPage page;
    ColumnarText text(factory, {{72, 'L'}, {250, 'R'}, {350, 'R'}});
    text.Rows({"Rent|1,200.00|1,150.00", "Power|310.50|298.20", "Water|88.10|79.95", "Phone|45.00|45.00"});
    BStructSegment segment(record, 1);
    // The lines are copied because the builder keeps its own.
    for (ListPosition p = text.Lines().GetHeadPosition(); p;)
        segment.lines.AddTail(new BHybridLine(*static_cast<BHybridLine*>(text.Lines().GetNextValue(p))));
    CEDOCRect bounds;
    UnionLineBounds(segment.lines, bounds);
    segment.CEDOCRect::CopyFrom(bounds);
    // Has to succeed before anything below: it creates the structure that is then cast to BTable
    // without a check. A return of 0 means success.
    ASSERT_EQ(segment.BuildTable(false, nullptr, page), 0);
    auto* table = static_cast<BTable*>(segment.structure);
    const auto* last = static_cast<const BRow*>(table->rows.GetTail());
    BWSZones zones;
    EXPECT_TRUE(zones.RowFitsTable(segment, *last));
    EXPECT_EQ(zones.MarkEdgeRow(segment, 3), kSegmentTable);
    // The amounts of the rows above line up with the last row's on the right.
    ListPosition p;
    const BCell* amount = last->FirstCell(p);
    // FirstCell sets p and NextCell moves it on, so amount ends up as the second cell, the one
    // whose text ends at 250.
    amount = last->NextCell(p);
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->rightAligned, 1);
}
