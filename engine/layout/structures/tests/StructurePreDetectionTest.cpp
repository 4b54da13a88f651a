/*
 * Builds small synthetic pages out of phrases and drawn paths, runs the structure search on them,
 * and checks which table, list and line-number segments come out and which words stay in the text.
 * Some tests run the whole page pass through the Page fixture; others call a single stage, such as
 * the ruled region search or the list building, with input made by hand. Most loop over a table of
 * cases and make a fresh Page for each one, because the passes move words out of the lists they
 * are given. Coordinates grow upwards, so a rectangle's top is larger than its bottom.
 */
#include "engine/layout/structures/StructurePreDetection.h"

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

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace layout_test;

namespace {

// Order is left, top, right, bottom with one decimal, so expected boxes can be written as text and
// float noise in later decimals does not matter.
std::string Rect(const CEDOCRect& r)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%.1f %.1f %.1f %.1f", static_cast<double>(r.left),
                  static_cast<double>(r.top), static_cast<double>(r.right), static_cast<double>(r.bottom));
    return buffer;
}

// Narrows each UTF-16 unit to one char, so only ASCII survives. An object that is no phrase gives
// an empty string, whose [0] is the null character and so no digit.
std::string Text(const CEDOCObject* object)
{
    std::string out;
    if (const auto* phrase = dynamic_cast<const CEDOCPhrase*>(object))
        for (int i = 0; i < phrase->text.GetLength(); ++i)
            out += static_cast<char>(phrase->text.GetAt(i));
    return out;
}

// A page for the pass: the text list, the drawings (owned by the page once the pass runs),
// the structure segments found.
struct Page {
    // Members are destroyed in reverse order, so the factory and the record outlive the page, the
    // lists and the segments that were built with the record.
    ModelFactory factory;
    PageAnalysisRecord record;
    CEDOCPage page;
    CEDOCObList text{10};
    CEDOCObList drawings{10};
    CEDOCObList structs{10};
    // Left, top, right, bottom: a content box 468 wide and 688 high inside the 612 x 792 page.
    // Tests that need another box overwrite it before the run.
    CEDOCRect box{72, 760, 540, 72};

    Page() { page.pageRect.Set(0, 792, 612, 0); }
    // The segments in structs belong to the fixture, so tests that fill it need no cleanup of
    // their own.
    ~Page()
    {
        while (!structs.IsEmpty())
            delete structs.RemoveHead();
    }
    // The path leaves the factory before it joins the page's list, so that it has one owner;
    // drawings is a second list of the same pointers, the one the pass reads. The pointer is
    // returned so that a case can still change its kind or stroke colour before the run.
    CEDOCPath* Draw(CEDOCPath* path)
    {
        factory.Release(path);
        page.paths.AddTail(path);
        drawings.AddTail(path);
        return path;
    }
    // Appends the loose objects of the lines, not the lines themselves, so the pass gets no
    // ready-made line structure.
    void Words(const CEDOCObList& lines)
    {
        for (ListPosition p = lines.GetHeadPosition(); p;) {
            CEDOCObList objects;
            static_cast<const BHybridLine*>(lines.GetNextValue(p))->ListObjects(objects);
            text.AddTailList(objects);
        }
    }
    // Words that end up in a segment of structs are gone from text afterwards, so counts meant for
    // comparison have to be taken before this call.
    void Run() { DetectPageStructures(text, drawings, box, structs, page, 1, record); }
    int Count(const std::function<bool(const BStructSegment&)>& test) const
    {
        int n = 0;
        for (ListPosition p = structs.GetHeadPosition(); p;)
            n += test(*static_cast<const BStructSegment*>(structs.GetNextValue(p))) ? 1 : 0;
        return n;
    }
};

} // namespace

TEST(StructurePreDetection, RuledRegionsFromRuleStacksAndBoxes)
{
    struct Case {
        const char* name;
        std::function<void(Page&)> draw;
        std::vector<std::string> regions;
    };
    // Neighbouring cases differ in one property, to pin down a limit: the filled boxes are both 10
    // high and only the width, 30 against 40, decides. The box of 468 x 660 covers about 96
    // percent of the content box and is refused for that size.
    const Case cases[] = {
        {"two equal rules 20 apart",
         [](Page& p) {
             p.Draw(p.factory.Rule(100, 600, 300, 600));
             p.Draw(p.factory.Rule(100, 580, 300, 580));
         },
         {"99.9 600.1 300.1 579.9"}},
        {"40 apart without vertical rules",
         [](Page& p) {
             p.Draw(p.factory.Rule(100, 600, 300, 600));
             p.Draw(p.factory.Rule(100, 560, 300, 560));
         },
         {}},
        {"40 apart joined by two vertical rules",
         [](Page& p) {
             p.Draw(p.factory.Rule(100, 600, 300, 600));
             p.Draw(p.factory.Rule(100, 560, 300, 560));
             // The vertical rules stand inside the ends of the horizontal ones, at 150 and 250,
             // and span the full 40 between them. The region still reaches from 100 to 300.
             p.Draw(p.factory.Rule(150, 600, 150, 560));
             p.Draw(p.factory.Rule(250, 600, 250, 560));
         },
         {"99.9 600.1 300.1 559.9"}},
        {"ends that differ never stack",
         [](Page& p) {
             p.Draw(p.factory.Rule(100, 600, 300, 600));
             // The distance of 20 would be enough to stack; the left end that is half a unit off
             // is the sole reason for no region.
             p.Draw(p.factory.Rule(100.5f, 580, 300, 580));
         },
         {}},
        {"stroked rectangle",
         [](Page& p) { p.Draw(p.factory.Box(CEDOCRect(100, 600, 130, 400))); },
         {"99.9 600.1 130.1 399.9"}},
        {"filled box 30 x 10", [](Page& p) { p.Draw(p.factory.Box(CEDOCRect(100, 600, 130, 590), true)); }, {}},
        {"filled box 40 x 10",
         [](Page& p) { p.Draw(p.factory.Box(CEDOCRect(100, 600, 140, 590), true)); },
         {"99.9 600.1 140.1 589.9"}},
        {"box of most of the content box",
         [](Page& p) { p.Draw(p.factory.Box(CEDOCRect(72, 760, 540, 100))); },
         {}},
        {"region over a curve outline",
         [](Page& p) {
             p.Draw(p.factory.Rule(100, 600, 300, 600));
             p.Draw(p.factory.Rule(100, 580, 300, 580));
             // Drawn as a box and then turned into a general path. It lies within the two rules
             // that give a region in the first case, so the missing region is due to the curve.
             CEDOCPath* curve = p.Draw(p.factory.Box(CEDOCRect(150, 595, 200, 585)));
             curve->kind = CEDOCPath::kGeneralPath;
         },
         {}},
        {"overlapping regions unite",
         [](Page& p) {
             // The boxes share the square from 150 to 200 and 500 to 550. One region comes out,
             // the bounding box of both, which also covers corners that neither box fills.
             p.Draw(p.factory.Box(CEDOCRect(100, 600, 200, 500)));
             p.Draw(p.factory.Box(CEDOCRect(150, 550, 250, 450)));
         },
         {"99.9 600.1 250.1 449.9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page p;
        // Gives the search some text to look at. At 700 it lies above the drawn shapes, except for
        // the large box, which encloses it.
        p.text.AddTail(p.factory.Phrase(u"words", 100, 700, 10));
        c.draw(p);
        CEDOCObList regions;
        FindRuledRegions(p.drawings, regions, p.box, p.text, p.record);
        std::vector<std::string> got;
        // The regions found belong to the caller, so each is taken off the list, noted and
        // deleted.
        while (!regions.IsEmpty()) {
            auto* region = static_cast<BTextSegment*>(regions.RemoveHead());
            got.push_back(Rect(*region));
            delete region;
        }
        EXPECT_EQ(got, c.regions);
    }
}

namespace {

// A table of three columns between horizontal rules from x 100 to 360, one rule above each
// row and one under the last.
void RuledTable(Page& p, ColumnarText& table)
{
    table.Rows({"Item|Qty|Price", "Paper|12|4.50", "Pens|40|12.00", "Ink|3|31.90", "Tape|8|6.40", "Glue|5|2.75"});
    // Seven rules for six rows, 14 apart: the first at 702, the last at 702 - 6 * 14 = 618. The
    // step has to match the row pitch of the text, and side rules drawn by callers use the same
    // two ends.
    for (int i = 0; i <= 6; ++i)
        p.Draw(p.factory.Rule(100, 702 - 14.0f * static_cast<float>(i), 360, 702 - 14.0f * static_cast<float>(i)));
    p.Words(table.Lines());
}

} // namespace

// The table is found in each case with the same three columns and six rows; the side rules decide
// only whether it counts as framed.
TEST(StructurePreDetection, RuledTablesAndTheirFrames)
{
    struct Case {
        const char* name;
        float leftRule;  // x of a vertical rule along the left edge, 0 for none
        float rightRule; // likewise along the right edge
        uint32_t colour;
        bool framed;
    };
    // The tolerance is not the same on both sides: a left rule at 99.2 lies 0.8 outside the
    // table's edge at 100 and is accepted, while a right rule at 360.2, just 0.2 outside 360, is
    // refused.
    const Case cases[] = {
        {"no side rules", 0, 0, 0, false},
        {"rules along all four edges", 100, 360, 0, true},
        {"left rule 0.8 away still counts", 99.2f, 360, 0, true},
        {"right rule 0.2 away does not", 100, 360.2f, 0, false},
        {"white rules never count", 100, 360, 0xFFFFFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page p;
        ColumnarText table(p.factory, {{110, 'L'}, {250, 'R'}, {350, 'R'}});
        RuledTable(p, table);
        // An x of 0 draws nothing. The others run from the top rule at 702 to the bottom rule at
        // 618, and only they get the case's colour; the horizontal rules keep theirs.
        for (float x : {c.leftRule, c.rightRule})
            if (x > 0)
                p.Draw(p.factory.Rule(x, 702, x, 618))->strokeColor = c.colour;
        // Stands above the top rule at 702, outside the region, and goes to the head of the list
        // to keep the text in order from top to bottom.
        CEDOCPhrase* title = p.factory.Phrase(u"Supplies", 100, 740, 12);
        p.text.AddHead(title);
        // Counted before the run, title included, to check at the end that no word was lost.
        const int objects = p.text.GetCount();
        p.Run();
        // Asserted rather than expected, because the next lines read the head of the list.
        ASSERT_EQ(p.structs.GetCount(), 1);
        const auto* segment = static_cast<const BStructSegment*>(p.structs.GetHead());
        const auto* found = dynamic_cast<const BTable*>(segment->GetStructure());
        // Null if the segment holds no structure or one that is not a table; the checks below
        // dereference it.
        ASSERT_NE(found, nullptr);
        EXPECT_TRUE(found->fromRuledRegion);
        EXPECT_EQ(found->GetColumnCount(), 3);
        EXPECT_EQ(found->GetRowCount(), 6);
        EXPECT_EQ(segment->GetKind(), kSegmentTable);
        EXPECT_EQ(segment->framedTable != 0, c.framed);
        // The title stays text; everything else went into the table.
        EXPECT_EQ(p.text.GetCount(), 1);
        // The one added is the title, so the segment must hold exactly the words of the table.
        EXPECT_EQ(segment->GetObjectCount() + 1, objects);
    }
}

// A ruled region may turn out to hold no table. Then no table segment may appear and the words
// have to be somewhere still, in the text or in a segment of another kind.
TEST(StructurePreDetection, RuledRegionsThatAreNoTablesGiveTheirTextBack)
{
    struct Case {
        const char* name;
        std::function<void(Page&)> build;
    };
    const Case cases[] = {
        {"running text between rules",
         [](Page& p) {
             TextBlockBuilder prose(p.factory);
             prose.Paragraph(5, 102, 358, 300);
             p.Words(prose.Lines());
             p.Draw(p.factory.Rule(100, 712, 360, 712));
             p.Draw(p.factory.Rule(100, 650, 360, 650));
         }},
        {"a phrase half inside the region dissolves it",
         [](Page& p) {
             ColumnarText table(p.factory, {{110, 'L'}, {250, 'R'}, {350, 'R'}});
             RuledTable(p, table);
             // Starts at 612, below the lowest rule at 618, and reaches up across it, so the lower
             // edge of the region cuts through the phrase. The same table without it is recognised
             // in the test above.
             p.text.AddTail(p.factory.Phrase(u"Note", 110, 612, 10));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page p;
        c.build(p);
        const int objects = p.text.GetCount();
        p.Run();
        EXPECT_EQ(p.Count([](const BStructSegment& s) { return s.GetKind() == kSegmentTable; }), 0);
        // Segments of other kinds are allowed here, so their objects are added to those left in
        // the text; the sum must equal the count before the run.
        int taken = 0;
        for (ListPosition q = p.structs.GetHeadPosition(); q;)
            taken += static_cast<const BStructSegment*>(p.structs.GetNextValue(q))->GetObjectCount();
        EXPECT_EQ(p.text.GetCount() + taken, objects);
    }
}

// Numbers stand at x 80, the words of the lines start at 100 and the rule runs between them at 94.
// A column is found only with the rule present and with numbers down the page.
TEST(StructurePreDetection, RuledLineNumberColumn)
{
    struct Case {
        const char* name;
        int numbers;
        bool rule;
        bool column;
    };
    const Case cases[] = {
        {"numbers 1 to 28 beside a vertical rule", 28, true, true},
        {"the same numbers without the rule", 28, false, false},
        {"too few numbers for the page", 10, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page p;
        // With a pitch of 24, 28 lines reach from 740 down to 740 - 27 * 24 = 92 and fill the
        // content box, while 10 lines stop at 524.
        const float pitch = 24;
        for (int i = 0; i < c.numbers; ++i) {
            const float bottom = 740 - pitch * static_cast<float>(i);
            const std::string number = std::to_string(i + 1);
            p.text.AddTail(p.factory.Phrase(std::u16string(number.begin(), number.end()), 80, bottom, 10));
            float x = 100;
            for (const char16_t* word : {u"the", u"witness", u"said", u"that", u"he", u"saw", u"nothing"}) {
                CEDOCPhrase* phrase = p.factory.Phrase(word, x, bottom, 10);
                p.text.AddTail(phrase);
                // Measured from the real right edge of the word, so the gaps stay at 5 whatever
                // the word widths are.
                x = phrase->right + 5;
            }
        }
        if (c.rule)
            p.Draw(p.factory.Rule(94, 752, 94, 72));
        // The top drops from 760 to 752, so that the vertical rule from 752 to 72 spans the full
        // height of the box.
        p.box = CEDOCRect(72, 752, 540, 72);
        p.Run();
        const int columns = p.Count([](const BStructSegment& s) { return s.lineNumberColumn != 0; });
        EXPECT_EQ(columns, c.column ? 1 : 0);
        // Without a column structs may be empty, and the checks below read its head.
        if (!c.column)
            continue;
        const auto* segment = static_cast<const BStructSegment*>(p.structs.GetHead());
        // The segment takes the numbers alone; the seven words beside each number stay in the
        // text.
        EXPECT_EQ(segment->GetObjectCount(), c.numbers);
        // No line of the text left starts with a number.
        for (ListPosition q = p.text.GetHeadPosition(); q;)
            EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(Text(p.text.GetNextValue(q))[0])));
    }
}

namespace {

// Bulleted items from x 72 whose text runs to `right`.
void Items(Page& p, TextBlockBuilder& block, float right, int count = 4)
{
    const char16_t* words[] = {u"apples", u"and", u"pears", u"from", u"the", u"market", u"stall"};
    for (int i = 0; i < count; ++i) {
        std::u16string text;
        // Estimates 5 units per character and adds whole words until the estimated end is within
        // 40 of the right edge. For right = 500 it stops at the first length of 74 or more, as 90
        // + 5 * 74 = 460. The word index is shifted by the item number, so consecutive items start
        // with different words.
        for (int w = 0; 90 + 5.0f * static_cast<float>(text.size()) < right - 40; ++w)
            text += std::u16string(text.empty() ? u"" : u" ") + words[(w + i) % 7];
        block.Item(u"\u2022", 72, 90, text);
    }
    p.Words(block.Lines());
}

} // namespace

// The page pass takes a list only if it is wide enough: with a box 468 wide, a list whose right
// edge is aimed at 493.2 is taken and one aimed at 399.6 is left. The subpage pass takes both.
TEST(StructurePreDetection, WideListsInThePagePassOnly)
{
    struct Case {
        const char* name;
        float span; // of the content box's width
        bool pageList;
    };
    const Case cases[] = {
        {"list across 0.9 of the width", 0.9f, true},
        {"list across 0.7 of the width", 0.7f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Kept in a block of its own because the page pass may take the words out of the text;
            // the subpage pass below needs an untouched set.
            Page p;
            TextBlockBuilder block(p.factory);
            Items(p, block, 72 + c.span * p.box.Width());
            p.Run();
            EXPECT_EQ(p.Count([](const BStructSegment& s) { return s.GetKind() == kSegmentList; }), c.pageList ? 1 : 0);
        }
        // The subpage pass finds the list in the node that holds it whatever its width.
        Page p;
        TextBlockBuilder block(p.factory);
        Items(p, block, 72 + c.span * p.box.Width());
        BSubpage root;
        root.CEDOCRect::CopyFrom(p.box);
        auto* segment = new BTextSegment(p.record);
        segment->CEDOCRect::CopyFrom(p.box);
        // Words left over from the list search are given back by backdrop, so the segment gets one
        // that covers its whole area.
        segment->backdrops.AddTail(new CEDOCConstruct(p.box, 0));
        for (ListPosition q = p.text.GetHeadPosition(); q;)
            segment->AddPhrase(p.text.GetNextValue(q));
        root.textSegments.AddTail(segment);
        DetectSubpageLists(root, p.page, 1, p.record);
        EXPECT_EQ(root.structSegments.GetCount(), 1);
        // A plain check instead of an assertion, which would leave the test before the segments
        // are released.
        if (!root.structSegments.IsEmpty()) {
            EXPECT_EQ(static_cast<const BStructSegment*>(root.structSegments.GetHead())->GetKind(), kSegmentList);
        }
        // Since the list took all the words, the emptied text segment must be gone from the node
        // as well.
        EXPECT_TRUE(root.textSegments.IsEmpty());
        root.ReleaseSegments();
    }
}

// Markers of size 14 stand before words of size 10, 1.4 times as large. At that ratio a number is
// not accepted as the start of a list, but a bullet is.
TEST(StructurePreDetection, LargeMarkerOpensACandidateOnlyWhenItIsABullet)
{
    struct Case {
        const char* marker;
        int candidates;
    };
    // The second marker is the UTF-8 form of the bullet U+2022. The strings serve as trace names
    // and to select the marker below by their first character.
    const Case cases[] = {{"1.", 0}, {"\xE2\x80\xA2", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        Page p;
        CEDOCObList phrases;
        for (int i = 0; i < 3; ++i) {
            const float bottom = 700 - 20.0f * static_cast<float>(i);
            // Numbers count up as 1., 2., 3. over the three lines, as in a real list, so the
            // numbered case fails on marker size and not on its sequence.
            std::u16string marker = c.marker[0] == '1' ? std::u16string(1, char16_t(u'1' + i)) + u"." : u"\u2022";
            phrases.AddTail(p.factory.Phrase(marker, 72, bottom, 14));
            phrases.AddTail(p.factory.Phrase(u"first", 100, bottom, 10));
            phrases.AddTail(p.factory.Phrase(u"item", 130, bottom, 10));
        }
        BHybridLineList lines(true);
        BuildHybridLines(phrases, lines, false, false, nullptr, false, false, false, true);
        CEDOCObList candidates;
        FindWideListCandidates(lines, candidates, p.box, false, 1.25f, 0, 1, p.record);
        EXPECT_EQ(candidates.GetCount(), c.candidates);
        // The candidates and the lines built above are both owned by the test and are freed one by
        // one.
        while (!candidates.IsEmpty())
            delete candidates.RemoveHead();
        while (!lines.IsEmpty())
            delete lines.RemoveHead();
    }
}

// After the list search each word of a node goes back to the first text segment one of whose
// backdrops it overlaps, even where an earlier segment's backdrops surround it without touching it.
TEST(StructurePreDetection, SubpageWordsReturnToTheFirstSegmentWhoseBackdropTheyMeet)
{
    struct Case {
        const char* word;
        CEDOCRect box;
        int owner; // 0 first segment, 1 second, -1 none
    };
    // The first segment's backdrops are two corners of the node and a tall narrow strip; the
    // second's a band across the gap between the corners that also covers part of the lower one
    // and the top of the strip.
    const Case cases[] = {
        {"corner", CEDOCRect(100, 690, 140, 680), 0},
        {"between", CEDOCRect(350, 590, 390, 580), 1},
        {"strip", CEDOCRect(322, 600, 338, 590), 0},
        {"shared", CEDOCRect(420, 540, 460, 530), 0},
        {"touching", CEDOCRect(300, 690, 340, 680), 1},
        {"outside", CEDOCRect(100, 300, 140, 290), -1},
    };
    Page p;
    BSubpage root;
    root.CEDOCRect::CopyFrom(p.box);
    // This constructor takes left, right, top, bottom, unlike CEDOCRect with left, top, right,
    // bottom. The segment's own box encloses the word "between", which none of its backdrops
    // touches, so that word shows that backdrops decide.
    auto* first = new BTextSegment(p.record, 72, 540, 700, 500);
    // Ends at x 300, exactly where the word "touching" begins. A shared edge is no overlap, so
    // that word goes to the second segment.
    first->backdrops.AddTail(new CEDOCConstruct(CEDOCRect(72, 700, 300, 650), 0));
    first->backdrops.AddTail(new CEDOCConstruct(CEDOCRect(400, 550, 540, 500), 0));
    // Reaches down to 300, far below the segment's own bottom at 500. The word "strip" overlaps
    // both this and the band of the second segment, and the first segment wins.
    first->backdrops.AddTail(new CEDOCConstruct(CEDOCRect(320, 640, 340, 300), 0));
    auto* second = new BTextSegment(p.record, 250, 540, 700, 520);
    second->backdrops.AddTail(new CEDOCConstruct(CEDOCRect(250, 700, 540, 520), 0));
    std::vector<const CEDOCObject*> words;
    for (const Case& c : cases) {
        std::u16string text(c.word, c.word + std::char_traits<char>::length(c.word));
        CEDOCPhrase* word = p.factory.PhraseIn(text, c.box, 10);
        // Kept in the order of the cases, so that the same index finds word and expected owner
        // after the pass. The word "outside" starts in the first segment although it meets no
        // backdrop, and must be in neither at the end.
        words.push_back(word);
        (c.owner == 1 ? second : first)->AddPhrase(word);
    }
    root.textSegments.AddTail(first);
    root.textSegments.AddTail(second);
    DetectSubpageLists(root, p.page, 1, p.record);
    EXPECT_TRUE(root.structSegments.IsEmpty());
    std::vector<CEDOCObList> held(2);
    ASSERT_EQ(root.textSegments.GetCount(), 2);
    int s = 0;
    for (ListPosition q = root.textSegments.GetHeadPosition(); q; ++s) {
        const auto* segment = static_cast<const BTextSegment*>(root.textSegments.GetNextValue(q));
        segment->CollectObjects(held[static_cast<size_t>(s)]);
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].word);
        // The loop does not stop at a hit, so a word held by both segments reports 1; the cases
        // that expect 0 therefore also fail on a duplicate.
        int owner = -1;
        for (int k = 0; k < 2; ++k)
            if (held[static_cast<size_t>(k)].Find(const_cast<CEDOCObject*>(words[i])))
                owner = k;
        EXPECT_EQ(owner, cases[i].owner);
    }
    root.ReleaseSegments();
}

// Each word goes to the first list candidate it overlaps; a candidate left without words is
// dropped, and a word outside every candidate stays in the text.
TEST(StructurePreDetection, ListCandidatesTakeTheWordsTheyOverlapInTheirOrder)
{
    struct Case {
        const char* name;
        bool emptyFirst; // a candidate far from the list comes before the one over it
        bool twice;      // a second candidate over the same list follows
    };
    const Case cases[] = {
        {"one candidate over the list", false, false},
        {"an empty candidate before it", true, false},
        {"a second candidate over the same list", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page p;
        TextBlockBuilder block(p.factory);
        Items(p, block, 500);
        // Counted before the stray word is added, so it covers just the bullets and the words of
        // the items.
        const int listWords = p.text.GetCount();
        // Starts from the first word's box and grows to the bounds of the list; meeting the first
        // word again in the loop changes nothing.
        CEDOCRect over = *static_cast<const CEDOCConstruct*>(p.text.GetHead());
        for (ListPosition q = p.text.GetHeadPosition(); q;)
            over.UnionWith(*static_cast<const CEDOCConstruct*>(p.text.GetNextValue(q)));
        CEDOCPhrase* stray = p.factory.Phrase(u"stray", 300, 150, 10);
        p.text.AddTail(stray);
        CEDOCObList candidates;
        // The box from 400 to 500 and 120 to 100 meets neither the list nor the stray word, so
        // this candidate gets no words and must leave no segment.
        if (c.emptyFirst)
            candidates.AddTail(new BTextSegment(p.record, 400, 500, 120, 100));
        // One unit larger than the list on each side. When there are two, they are identical, so
        // the first takes the words and the second is left without any.
        for (int k = 0; k < (c.twice ? 2 : 1); ++k)
            candidates.AddTail(
                new BTextSegment(p.record, over.left - 1, over.right + 1, over.top + 1, over.bottom - 1));
        // Empties the candidate list whether or not a candidate became a segment, and moves the
        // words of the list from the text to structs.
        BuildListSegments(candidates, p.text, p.box, p.structs, p.page, 1);
        EXPECT_TRUE(candidates.IsEmpty());
        ASSERT_EQ(p.structs.GetCount(), 1);
        const auto* list = static_cast<const BStructSegment*>(p.structs.GetHead());
        EXPECT_EQ(list->GetKind(), kSegmentList);
        CEDOCObList phrases;
        list->CollectObjectsByType(&phrases, nullptr, nullptr, nullptr);
        EXPECT_EQ(phrases.GetCount(), listWords);
        ASSERT_EQ(p.text.GetCount(), 1);
        EXPECT_EQ(p.text.GetHead(), stray);
    }
}

// A code table set as column groups side by side, each row a number and its cells: the
// numbers are the table's first cells, never a list's markers, even where the groups' row
// pitches drift apart. The same numbered column beside prose, or alone, stays a list.
TEST(StructurePreDetection, NumberedColumnBesideNumberedRowsIsNoList)
{
    struct Case {
        const char* name;
        bool numberedBeside; // false: prose beside
        bool sibling;
        bool list;
    };
    const Case cases[] = {
        {"beside a numbered column group", true, true, false},
        {"beside prose", false, true, true},
        {"alone", false, false, true},
    };
    const auto digits = [](int n) {
        std::u16string s;
        for (char c : std::to_string(n))
            s += static_cast<char16_t>(c);
        return s;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page p;
        BSubpage root;
        root.CEDOCRect::CopyFrom(p.box);
        using Row = std::function<void(BTextSegment&, int, float)>;
        // Adds a child node with one text segment and ten rows, going down from 700 by the given
        // pitch. The row callback fills in the phrases, so both groups share the same frame and
        // differ only in content and pitch.
        const auto addGroup = [&](float left, float right, float pitch, const Row& row) {
            auto* node = new BSubpage(&root);
            node->CEDOCRect::CopyFrom(CEDOCRect(left, 720, right, 500));
            root.children.AddTail(node);
            auto* segment = new BTextSegment(p.record);
            segment->CEDOCRect::CopyFrom(*node);
            segment->backdrops.AddTail(new CEDOCConstruct(*node, 0));
            for (int i = 0; i < 10; ++i)
                row(*segment, i, 700 - pitch * static_cast<float>(i));
            node->textSegments.AddTail(segment);
        };
        if (c.sibling)
            addGroup(72, 250, 12.0f, [&](BTextSegment& group, int i, float bottom) {
                // Gives xCA to xCJ for the ten rows, used only when the neighbour is a numbered
                // group.
                const std::u16string code = std::u16string(u"xC") + static_cast<char16_t>(u'A' + i);
                group.AddPhrase(p.factory.Phrase(c.numberedBeside ? digits(1 + i) : u"apples", 72, bottom, 11));
                group.AddPhrase(p.factory.Phrase(c.numberedBeside ? code : u"and", 110, bottom, 11));
                group.AddPhrase(p.factory.Phrase(c.numberedBeside ? u"A" : u"pears", 134, bottom, 11));
            });
        // Rows start 0.4 above those of the left group and drift by 0.1 a row: the offset is 0.4
        // at the first, 0 at the fifth and -0.5 at the tenth. The numbers 11 to 20 continue the 1
        // to 10 of the left group.
        addGroup(300, 400, 12.1f, [&](BTextSegment& group, int i, float bottom) {
            group.AddPhrase(p.factory.Phrase(digits(11 + i), 300, bottom + 0.4f, 10));
            group.AddPhrase(p.factory.Phrase(u"apples", 318, bottom + 0.4f, 10));
            group.AddPhrase(p.factory.Phrase(u"and", 353, bottom + 0.4f, 10));
            group.AddPhrase(p.factory.Phrase(u"pears", 373, bottom + 0.4f, 10));
        });
        DetectSubpageLists(root, p.page, 1, p.record);
        // Counted over both children, so a prose neighbour wrongly taken for a list would also
        // break the expected total of one.
        int lists = 0;
        for (ListPosition q = root.children.GetHeadPosition(); q;) {
            const auto* node = static_cast<const BSubpage*>(root.children.GetNextValue(q));
            for (ListPosition s = node->structSegments.GetHeadPosition(); s;) {
                const auto* segment = static_cast<const BStructSegment*>(node->structSegments.GetNextValue(s));
                lists += segment->GetKind() == kSegmentList ? 1 : 0;
            }
        }
        EXPECT_EQ(lists, c.list ? 1 : 0);
        root.ReleaseSegments();
    }
}
