#include "engine/layout/subpages/CutTests.h"
#include "engine/layout/subpages/tests/CutFixture.h"

#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/segments/BStructSegment.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using cut_test::GridCut;
using cut_test::Restyle;
using cut_test::SegmentWith;

struct Node : GridCut {
    explicit Node(const std::vector<std::string>& rows) : GridCut(rows) { root.CEDOCRect::operator=(Area()); }
    // The full-height strip over grid columns [from, to).
    CEDOCRect Strip(int from, int to) const { return CEDOCRect(ColumnLeft(from), root.top, ColumnLeft(to), root.bottom); }
    bool Accept(CEDOCRect& strip, bool relaxed)
    {
        const CEDOCObList none(10);
        return root.AcceptColumnCut(strip, segments, structures, none, root.top - root.bottom, relaxed, none, page,
                                    root);
    }
};

const std::vector<std::string> kProse = {
    "the river runs down to the sea      and the tide comes in over the",
    "and the boats wait in the harbour   sand where the boats lie in a",
    "for the morning tide to lift them   long row waiting for the ships",
    "off the mud and out to the sea.     to come and carry the fish out.",
};

TEST(ColumnCutTest, AcceptColumnCut)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int from, to;
        bool relaxed;
        bool expected;
    };
    const Case cases[] = {
        {"two prose columns", kProse, 33, 36, true, true},
        {"two prose columns inside a column", kProse, 33, 36, false, true},
        {"a line reaching across the strip",
         {"the river runs down to the sea      and the tide comes in over the",
          "and the boats wait in the harbour and the sand where the boats lie",
          "for the morning tide to lift them   long row waiting for the ships"},
         33, 36, true, false},
        {"a table across the gutter",
         {"Harbour dues          12.50     14.00", "Mooring fees          30.00     32.50",
          "Pilot service         45.00     47.25", "Crane hire            80.00     85.00",
          "Storage shed          22.00     24.00", "Water supply           5.00      5.50"},
         14, 22, true, false},
        {"two one-line segments side by side: one line with a wide space",
         {"the river runs down to the sea      and the tide comes in over the"}, 30, 36, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node node(c.rows);
        CEDOCRect strip = node.Strip(c.from, c.to);
        EXPECT_EQ(node.Accept(strip, c.relaxed), c.expected);
    }
}

// A left column whose one wide segment is a heading line (no paragraph) still counts as
// filling its column when the two sides are weighed.
// Lines that end in dot leaders make the left side a contents list, weighed apart from a
// plain block of the same rows.
TEST(ColumnCutTest, DotLeadersOnTheLeft)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        bool expected;
    };
    const Case cases[] = {
        {"leaders",
         {"the harbour and the quay ......     and the tide comes in over the",
          "the boats in the harbour .......    sand where the boats lie in a",
          "the morning tide on the mud ....    long row waiting for the ships",
          "the sea and the gulls over it ..    to come and carry the fish out."},
         false},
        {"no leaders",
         {"the harbour and the quay near        and the tide comes in over the",
          "the boats in the harbour wait       sand where the boats lie in a",
          "the morning tide on the mud lies    long row waiting for the ships",
          "the sea and the gulls over it go    to come and carry the fish out."},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node node(c.rows);
        CEDOCRect strip = node.Strip(33, 36);
        EXPECT_EQ(node.Accept(strip, false), c.expected);
    }
}

TEST(ColumnCutTest, HeadingLineFillsItsColumn)
{
    Node node({
        "The harbour ledger of the year    and the tide comes in over the",
        "                                  sand where the boats lie in a",
        "    the river runs down to        long row waiting for the ships",
        "    the sea and the boats         to come and carry the fish out",
        "    wait in the harbour for       over the water to the market",
        "    the tide to lift them.        where the traders wait for it",
    });
    CEDOCRect strip = node.Strip(30, 34);
    EXPECT_TRUE(node.Accept(strip, false));
}

TEST(ColumnCutTest, NarrowsTheStripToTheGap)
{
    Node node(kProse);
    CEDOCRect strip = node.Strip(30, 36);
    EXPECT_TRUE(node.Accept(strip, true));
    EXPECT_FLOAT_EQ(strip.left, node.ColumnLeft(33));
    EXPECT_FLOAT_EQ(strip.right, node.ColumnLeft(36));
}

TEST(ColumnCutTest, ShortStripOutsideAColumnIsRefused)
{
    // Not relaxed: a strip lower than a tenth of the analysed height.
    Node node(kProse);
    CEDOCRect strip = node.Strip(33, 36);
    const CEDOCObList none(10);
    EXPECT_FALSE(node.root.AcceptColumnCut(strip, node.segments, node.structures, none, 20 * (node.root.top - node.root.bottom),
                                           false, none, node.page, node.root));
}

TEST(ColumnCutTest, LineNumberColumnIsCutOff)
{
    Node node({"1     the river runs down to the sea and the boats wait",
               "2     in the harbour for the morning tide to lift them",
               "3     off the mud and out to the sea while the gulls call",
               "4     over the water and the nets are mended on the quay."});
    // The numbers as a structure segment marked as a line-number column.
    auto* numbers = new BStructSegment(node.record, 1);
    BSegment* text = SegmentWith(node.segments, u"1");
    numbers->Set(text->left, text->top, text->right, text->bottom);
    numbers->lineNumberColumn = 1;
    node.segments.RemoveAt(node.segments.Find(text));
    delete text;
    node.structures.AddTail(numbers);
    CEDOCRect strip = node.Strip(1, 6);
    EXPECT_TRUE(node.Accept(strip, false));
    numbers->lineNumberColumn = 0;
    strip = node.Strip(1, 6);
    EXPECT_FALSE(node.Accept(strip, false));
}

// Narrow justified columns: two words a line, spread to both edges. Too few words a line to read
// as prose, but no table: the gutter between them is a column cut, even in a low band of a tall
// page.
TEST(ColumnCutTest, NarrowJustifiedColumns)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        bool expected;
    };
    const Case cases[] = {
        {"justified beside justified",
         {"harbour market    river canalled", "ledger signals    orchard ferry",
          "weather copper    season timbers", "clerk seasoned    meadow coppers",
          "margin steadys    inland parcels"},
         true},
        {"justified beside ragged",
         {"harbour market    river", "ledger signals    orchard ferry", "weather copper    season",
          "clerk seasoned    meadow", "margin steadys    inland"},
         true},
        {"ragged beside ragged",
         {"harbour market    river", "ledger            orchard ferry", "weather copper    season",
          "clerk             meadow", "margin            inland"},
         false},
        {"labels beside table rows of codes and amounts",
         {"harbour market    N19 canal  7,031", "ledger signal     A12 river  9,826", "weather cop       W21 ferry  6,726",
          "clerk season      B22 folio  9,346", "margin steady     S90 quays  5,483"},
         false},
        {"two-word labels, half of them as wide as the widest, beside codes and amounts",
         {"harbour market    N19 canal  7,031", "canal river       A12 river  9,826", "ledger signals    W21 ferry  6,726",
          "signal quay       B22 folio  9,346", "weather copper    S90 quays  5,483", "clerk tariff      N11 canal  2,118",
          "clerk seasoned    C23 ferry  3,055", "parcel copy       S13 river  8,058"},
         false},
        {"labels beside rows of decimal amounts, each line holding three points or more",
         {"harbour mark      454.00 531.74 433.41", "canal             197.81 336.04 639.10",
          "ledger signals    440.90 569.15 822.98", "weather cop       774.80 545.10 847.35",
          "clerk season      764.33 164.13 186.26"},
         false},
        {"two-word labels, every one as wide as the widest, beside rows of amounts",
         {"harbour market    (59,482) (4,419) (55,063)", "ledger signals    (67,770) 86,876  19,106",
          "weather copper    (72,827) (8,138) 15,311", "clerk seasoned    (1,648)  92,885  91,237"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node node(c.rows);
        CEDOCRect strip = node.Strip(14, 18);
        const CEDOCObList none(10);
        const float areaHeight = 3 * (node.root.top - node.root.bottom);
        EXPECT_EQ(node.root.AcceptColumnCut(strip, node.segments, node.structures, none, areaHeight, true, none,
                                            node.page, node.root),
                  c.expected);
    }
}

// Two short columns of running text on common baselines, each line keeping its words while the
// next line's first would not fit, are columns (the foot of a run of columns carried over to a
// page). Lines as short beside lines as long are a table's: a status wrapped over two lines
// beside a note over three, keys beside their descriptions; and lines led by numbers are no
// running text.
TEST(ColumnCutTest, ShortColumnsOfRunningText)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int from, to;
        bool expected;
    };
    const Case cases[] = {
        {"three lines beside three",
         {"the clerks keep the harbour      and the tide runs over the",
          "ledger by the quay where the     sand bar while the ferry", "boats come in late               waits for the light"},
         28, 33, true},
        {"a status over two lines beside a note over three",
         {"Awaiting the    canal timber parcel meadow orchard", "review          harbour ledger lantern quay survey",
          "                village copper timbers harbour"},
         12, 16, false},
        {"keys beside their descriptions",
         {"load file        load the variables of a file", "disp value       display a value on the screen"}, 10, 17,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node node(c.rows);
        CEDOCRect strip = node.Strip(c.from, c.to);
        EXPECT_EQ(node.Accept(strip, false), c.expected);
    }
}

TEST(ColumnCutTest, FormFieldColumn)
{
    layout_test::ModelFactory factory;
    PageAnalysisRecord record;
    auto* column = new BTextSegment(record, 100, 200, 700, 600);
    for (int row = 0; row < 3; ++row) {
        const float bottom = 690 - 20.0f * row;
        column->AddPhrase(factory.FormField(2, CEDOCRect(100, bottom + 10, 110, bottom)));
        column->AddPhrase(factory.Phrase(u"Yes", 114, bottom));
    }
    CEDOCObList segments(10);
    segments.AddTail(column);
    EXPECT_TRUE(IsFormFieldColumn(segments, 10));
    EXPECT_FALSE(IsFormFieldColumn(segments, 4)) << "the strip must be wider than the field's gap";
    auto* uneven = new BTextSegment(record, 100, 200, 600, 540);
    uneven->AddPhrase(factory.FormField(2, CEDOCRect(100, 590, 110, 580)));
    uneven->AddPhrase(factory.Phrase(u"No", 130, 580));
    CEDOCObList one(10);
    one.AddTail(uneven);
    EXPECT_FALSE(IsFormFieldColumn(one, 100));
    delete column;
    delete uneven;
}

TEST(ColumnCutTest, FormFieldsBesideTheirQuestionsAreNoColumn)
{
    Node node({"Do you hold a licence for the boat?", "Is the boat moored in the harbour?",
               "Has the hull been surveyed this year?", "Do you carry a radio on board?"});
    // A check box and its answer on every question's line.
    auto* answers = new BTextSegment(node.record);
    for (int row = 0; row < 4; ++row) {
        const float top = node.RowTop(row);
        answers->AddPhrase(node.factory.FormField(2, CEDOCRect(300, top - 1, 310, top - 11)));
        answers->AddPhrase(node.factory.PhraseIn(u"Yes", CEDOCRect(316, top, 334, top - 12), 12));
    }
    answers->Set(300, node.RowTop(0), 334, node.RowTop(4));
    answers->BuildLines(node.page, node.page.pageRect);
    answers->ComputeStatistics();
    node.segments.AddTail(answers);
    node.root.CEDOCRect::operator=(node.Area());
    CEDOCObList column(10);
    column.AddTail(answers);
    EXPECT_TRUE(IsFormFieldColumn(column, 60));
    CEDOCRect strip(node.ColumnLeft(37), node.root.top, 300, node.root.bottom);
    EXPECT_FALSE(node.Accept(strip, true));
}

TEST(ColumnCutTest, TokensAndMarkers)
{
    struct Case {
        const char16_t* text;
        bool numeric;
    };
    const Case cases[] = {{u"12.50", true},  {u"(1,200)", true}, {u"$ 14", true}, {u"-", true},
                          {u"%", false},     {u"12a", false},    {u"", false},    {u"\u2014", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        EXPECT_EQ(IsNumericToken(CEDOCString(c.text)), c.numeric);
    }

    layout_test::ModelFactory factory;
    CEDOCObList bullets(10), mixed(10);
    bullets.AddTail(factory.Phrase(u"\u2022", 10, 100));
    bullets.AddTail(factory.Phrase(u"\u25A0\u25CF", 10, 80));
    bullets.AddTail(factory.FormField(2, CEDOCRect(10, 70, 20, 60)));
    EXPECT_TRUE(IsBulletOnlyPhraseList(bullets));
    mixed.AddTail(factory.Phrase(u"\u2022 a", 10, 100));
    EXPECT_FALSE(IsBulletOnlyPhraseList(mixed));

    auto markerLines = [&](std::initializer_list<const char16_t*> texts, BHybridLineList& lines) {
        float bottom = 500;
        for (const char16_t* t : texts) {
            lines.AddTail(new BHybridLine(factory.Phrase(t, 10, bottom)));
            bottom -= 14;
        }
    };
    BHybridLineList numbered(true), bare(true), bulleted(true);
    markerLines({u"1.", u"2.", u"3."}, numbered);
    markerLines({u"1", u"2", u"3"}, bare);
    EXPECT_TRUE(IsMarkerColumn(numbered));
    EXPECT_FALSE(IsMarkerColumn(bare)) << "decimal markers need a full stop";
}

TEST(ColumnCutTest, LinesOfTwoColumns)
{
    layout_test::ModelFactory factory;
    // Lines level with each other, and lines set half a line apart.
    auto lines = [&](float left, float offset, int count, BHybridLineList& out) {
        for (int i = 0; i < count; ++i) {
            auto* line = new BHybridLine(factory.Phrase(u"word", left, 700 - 14.0f * i + (i % 2) * offset));
            line->top = 710 - 14.0f * i + (i % 2) * offset;
            line->bottom = 700 - 14.0f * i + (i % 2) * offset;
            out.AddTail(line);
        }
    };
    BHybridLineList left(true), level(true), staggered(true);
    lines(10, 0, 6, left);
    lines(200, 0, 6, level);
    lines(200, 5, 6, staggered);
    EXPECT_FLOAT_EQ(MinLineOffsetSpread(left, level), 0);
    EXPECT_FLOAT_EQ(MinLineOffsetSpread(left, staggered), 2.5f);
    BHybridLineList none(true);
    EXPECT_FLOAT_EQ(MinLineOffsetSpread(left, none), 0);

    // A raised script at the end of a line does not anchor it.
    CEDOCObList objects(10);
    CEDOCPhrase* word = factory.Phrase(u"word", 10, 700, 10);
    CEDOCPhrase* script = factory.Phrase(u"2", 31, 706, 6);
    objects.AddTail(word);
    objects.AddTail(script);
    EXPECT_EQ(PickLineAnchor(objects, false), word);
    EXPECT_EQ(PickLineAnchor(objects, true), word);
}

// The spread over every pair of level lines, whatever the order, height or sanity of the lines
// of the right column.
TEST(ColumnCutTest, LineOffsetSpreadOverAnyColumn)
{
    layout_test::ModelFactory factory;
    struct Line {
        float bottom, top;
    };
    auto column = [&](float left, const std::vector<Line>& spans, BHybridLineList& out) {
        for (const Line& s : spans) {
            auto* line = new BHybridLine(factory.Phrase(u"word", left, s.bottom));
            line->bottom = s.bottom;
            line->top = s.top;
            out.AddTail(line);
        }
    };
    std::vector<Line> even;
    for (int i = 0; i < 40; ++i)
        even.push_back({700 - 14.0f * i, 710 - 14.0f * i});
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::vector<Line> right;
        float spread;
    };
    const Case cases[] = {
        {"level", even, 0},
        {"bottom up, some lower", {{697, 707}, {686, 696}, {669, 679}}, 4.0f / 3},
        {"one tall line beside many", {{600, 712}, {672, 682}, {700, 710}}, 22.4f},
        {"an upside-down line", {{710, 700}, {686, 696}}, 0},
        {"a line without end", {{700, inf}, {686, 696}}, 0},
    };
    BHybridLineList left(true);
    column(10, even, left);
    for (const Case& c : cases) {
        BHybridLineList right(true);
        column(200, c.right, right);
        EXPECT_NEAR(MinLineOffsetSpread(left, right), c.spread, 1e-4f) << c.name;
    }
}

TEST(ColumnCutTest, CompareColumnLines)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        bool leaders;
        int expected;
    };
    const Case cases[] = {
        {"labels and numbers on the same lines",
         {"Harbour dues        12.50", "Mooring fees        30.00", "Pilot service       45.00",
          "Crane hire          80.00", "Storage shed        22.00", "Water supply         5.00"},
         false, 0},
        {"too few lines to say", {"Harbour dues        12.50", "Mooring fees        30.00"}, false, 0},
        {"entries ending in page numbers beside text, with leaders",
         {"Harbour dues 12     the river runs down", "Mooring fees 30     to the sea and the",
          "Pilot service 45    boats wait in the", "Crane hire 80       harbour for the tide",
          "Storage shed 22     to lift them off", "Water supply 5      the mud at dawn"},
         true, 1},
        {"one left line beside many right lines",
         {"Harbour dues 12     the river runs down", "                    to the sea and the",
          "                    boats wait in the", "                    harbour for the tide",
          "                    to lift them off", "                    the mud at dawn"},
         true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridCut cut(c.rows);
        CEDOCObList leftColumn(10), rightColumn(10);
        for (ListPosition p = cut.segments.GetHeadPosition(); p;) {
            auto* s = static_cast<BSegment*>(cut.segments.GetNextValue(p));
            (s->left < cut.ColumnLeft(18) ? leftColumn : rightColumn).AddTail(s);
        }
        // Alone, then keeping the columns' lines, then comparing the kept lines.
        ColumnCutMemo memo;
        for (ColumnCutMemo* m : {static_cast<ColumnCutMemo*>(nullptr), &memo, &memo})
            EXPECT_EQ(CompareColumnLines(leftColumn, rightColumn, c.leaders, m), c.expected);
    }
}

// The dominant phrase of each list of segments, asked in turn with one memo: a list that
// starts like another has its own answer.
TEST(ColumnCutTest, DominantPhraseOfSegments)
{
    GridCut cut({"Harbour Ledger", "", "the river runs down to the sea and the boats wait",
                 "in the harbour for the morning tide to lift them off"});
    BSegment* heading = SegmentWith(cut.segments, u"Harbour");
    Restyle(heading, nullptr, 18);
    CEDOCObList headingOnly(10), all(10);
    headingOnly.AddTail(heading);
    all.AddTail(heading);
    for (ListPosition p = cut.segments.GetHeadPosition(); p;)
        if (CEDOCObject* s = cut.segments.GetNextValue(p); s != heading)
            all.AddTail(s);
    ASSERT_GT(all.GetCount(), 1);
    const CEDOCPhrase* alone = FindDominantPhraseOfSegments(headingOnly);
    const CEDOCPhrase* together = FindDominantPhraseOfSegments(all);
    ASSERT_TRUE(alone && together);
    EXPECT_FLOAT_EQ(alone->size, 18);
    EXPECT_NE(together->size, 18);
    ColumnCutMemo memo;
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(FindDominantPhraseOfSegments(headingOnly, &memo), alone);
        EXPECT_EQ(FindDominantPhraseOfSegments(all, &memo), together);
    }
}

// Rows of a table whose cells right of the strip are set larger (sample glyphs beside their
// names) sit a little below the names beside them, by the same amount in every row: each name
// stands between two lines across as an index's entries do, but the rows pair across and the
// strip is no gutter. The same lines in one size, offset half a line, are interleaved columns.
TEST(ColumnCutTest, LargerCellsBesideTheirNamesAreNoColumns)
{
    const std::vector<std::string> rows = {
        "Jha alternate one    set 1    zhzh zhzhzh zhzhzh zhzh zhzhzh", "", "Jha alternate two    set 2    zhzh zhzhzh zhzhzh zhzh zhzhzh", "",
        "Kra alternate        set 3    krkr krkrkr krkrkr krkr krkrkr", "", "Tra alternate        set 4    trtr trtrtr trtrtr trtr trtrtr", "",
        "Shra alternate       set 5    shsh shshsh shshsh shsh shshsh", "", "Ukar position        set 6    ukuk ukukuk ukukuk ukuk ukukuk", "",
        "Ekar position        set 7    ekek ekekek ekekek ekek ekekek", "", "Digit five           set 8    fvfv fvfvfv fvfvfv fvfv fvfvfv"};
    struct Case {
        const char* name;
        float scale;  // the right side's size over the left's
        float lower;  // its lines' bottoms below the left's, in points
        bool expected;
    };
    const Case cases[] = {
        {"cells set larger, their lines a little lower", 1.8f, 6, false},
        {"the same size, half a line lower", 1.0f, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node node(rows);
        const float gutter = node.ColumnLeft(30);
        for (ListPosition p = node.segments.GetHeadPosition(); p;) {
            auto* s = static_cast<BSegment*>(node.segments.GetNextValue(p));
            if (s->left < gutter)
                continue;
            CEDOCObList phrases(10);
            s->CollectObjectsByType(&phrases, nullptr, nullptr, nullptr);
            for (ListPosition q = phrases.GetHeadPosition(); q;) {
                auto* phrase = static_cast<CEDOCPhrase*>(phrases.GetNextValue(q));
                const float height = phrase->top - phrase->bottom;
                phrase->bottom -= c.lower;
                phrase->top = phrase->bottom + c.scale * height;
                phrase->size *= c.scale;
            }
            if (auto* text = dynamic_cast<BTextSegment*>(s)) {
                for (ListPosition q = text->lines.GetHeadPosition(); q;) {
                    auto* line = static_cast<BHybridLine*>(text->lines.GetNextValue(q));
                    const float height = line->top - line->bottom;
                    line->bottom -= c.lower;
                    line->top = line->bottom + c.scale * height;
                }
                text->bottom -= c.lower;
                text->ComputeStatistics();
            }
        }
        node.root.CEDOCRect::operator=(node.Area());
        CEDOCRect strip = node.Strip(26, 30);
        EXPECT_EQ(node.Accept(strip, false), c.expected);
    }
}

TEST(ColumnCutTest, TableAcrossTheGap)
{
    GridCut cut({"Harbour dues          12.50", "Mooring fees          30.00", "Pilot service         45.00",
                 "Crane hire            80.00", "Storage shed          22.00", "Water supply           5.00"});
    CEDOCObList labels(10), numbers(10);
    for (ListPosition p = cut.segments.GetHeadPosition(); p;) {
        auto* s = static_cast<BSegment*>(cut.segments.GetNextValue(p));
        (s->left < cut.ColumnLeft(18) ? labels : numbers).AddTail(s);
    }
    EXPECT_TRUE(LooksLikeTableAcross(labels, numbers, false, -1, cut.page));
    EXPECT_TRUE(IsAlignedTextBlock(labels));
    EXPECT_FALSE(IsAlignedTextBlock(numbers)) << "one object per line";
}

} // namespace
// Where the two sides share at most half the taller side's height, the cut holds when the
// taller side reaches beyond the shared band by the four font sizes: the short side's lines
// starting with numbers are not weighed as rows of a table running across the strip. (The
// rules take the band's top and bottom off the height one by one, which in page coordinates
// never leaves enough.)
TEST(ColumnCutTest, ShortSideBesideATallOneIsAColumn)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        bool expected;
    };
    const Case cases[] = {
        {"two lines beside six",
         {"the river runs down to the sea      12 and the tide comes in over",
          "and the boats wait in the harbour   14 sand where the boats lie in",
          "for the morning tide to lift them", "off the mud and out to the sea and",
          "the gulls over the water wait for", "the fish to come in on the tide."},
         true},
        {"four lines beside six: the table test weighs them",
         {"the river runs down to the sea      12 and the tide comes in over",
          "and the boats wait in the harbour   14 sand where the boats lie in",
          "for the morning tide to lift them   16 long row waiting for ships",
          "off the mud and out to the sea and  18 to come and carry the fish",
          "the gulls over the water wait for", "the fish to come in on the tide."},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node node(c.rows);
        CEDOCRect strip = node.Strip(33, 36);
        EXPECT_EQ(node.Accept(strip, true), c.expected);
    }
}

// Names beside their descriptions on shared baselines, in blocks of a few rows broken at other
// rows on either side (as uneven leading breaks them), the longest name closer to its
// description than an em: the strip is a gap inside the lines, not a gutter.
TEST(ColumnCutTest, GapNarrowerThanAnEmInsideLines)
{
    Node node({"plot (x, y)     plot with linear axes", "line (x, y)     draw a line in 2D",
               "bar (x, y)      plot the bar charts", "hist (y, x)     plot the histograms",
               "contour (x, y)  plot a contour map", "name (s, n)     set the plot title",
               "axis (a, b)     set the axis ranges", "xlab (s, n)     set an x-axis label"});
    ASSERT_EQ(node.segments.GetCount(), 2);
    CEDOCObList blocks(10);
    auto breakAt = [&](BSegment* segment, std::initializer_list<int> rows) {
        auto* text = dynamic_cast<BTextSegment*>(segment);
        ASSERT_NE(text, nullptr);
        blocks.AddTail(text);
        for (int row : rows)
            if (BTextSegment* lower = text->SplitAtEdge(3, node.RowTop(row), node.page)) {
                blocks.AddTail(lower);
                text = lower;
            }
    };
    breakAt(SegmentWith(node.segments, u"plot"), {1, 3});
    breakAt(SegmentWith(node.segments, u"linear"), {2, 3});
    node.segments.RemoveAll();
    node.segments.AddTailList(blocks);
    // Set in 16 points, the 2-cell gap (12 points) is under an em.
    for (ListPosition p = node.segments.GetHeadPosition(); p;)
        Restyle(static_cast<BSegment*>(node.segments.GetNextValue(p)), nullptr, 16);
    CEDOCRect strip = node.Strip(14, 16);
    EXPECT_FALSE(node.Accept(strip, true));
}

// Columns under an em apart that are columns stay columns: an index's two columns keep their
// order down the page, and justified columns meet the gutter line after line.
TEST(ColumnCutTest, ColumnsUnderAnEmApartStayColumns)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int stripFrom, stripTo; // the strip's grid columns
    };
    const Case cases[] = {
        {"index columns",
         {"anchor, 12, 40   lantern, 8",
          "barrel, 3        ledger, 19, 33",
          "canal, 5, 9      meadow, 2",
          "copper, 17       orchard, 61",
          "harbour, 14, 21  parcel, 4, 7",
          "inlet, 30        quay, 11",
          "jetty, 6         survey, 25",
          "keel, 44, 52     timber, 9"},
         15, 17},
        {"justified columns",
         {"the river runs down to the  and the tide comes in over",
          "sea and the boats wait for  the sand where the boats lie",
          "the morning tide that will  in a long row waiting for a",
          "lift them off the mud and   ship to come and carry the",
          "take them out to the open   fish out to the market on",
          "sea where the gulls call.   the far side of the bay."},
         26, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node node(c.rows);
        for (ListPosition p = node.segments.GetHeadPosition(); p;)
            Restyle(static_cast<BSegment*>(node.segments.GetNextValue(p)), nullptr, 16);
        CEDOCRect strip = node.Strip(c.stripFrom, c.stripTo);
        EXPECT_TRUE(node.Accept(strip, true));
    }
}
