/*
 * Checks the decisions on whether a horizontal gap may cut a node into rows: the footer and header
 * tests, the general row cut with its score, and the pairing of form fields with captions. Most
 * tests draw a page as rows of text, let the fixture turn it into segments, restyle some of them
 * or add rules, and ask the node about the strip between two grid rows. The general test is also
 * run with a memo that is first filled and then read back, and its verdict must not change. Rows
 * count from 0 at the top, and a gap includes its first row but not its last.
 */
#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/subpages/CutTests.h"
#include "engine/layout/subpages/tests/CutFixture.h"

#include <gtest/gtest.h>

namespace {

using cut_test::GridCut;
using cut_test::Restyle;
using cut_test::RowGap;
using cut_test::SegmentWith;

// All three rows are 64 characters long, so they form one column with straight edges.
const std::vector<std::string> kBody = {
    "the river runs down to the sea and the boats wait in the harbour",
    "for the morning tide to lift them off the mud and out to the sea",
    "and the gulls call over the water while the nets are mended now.",
};

// Takes the head by value and extends that copy, so shared rows such as kBody are not changed.
// Calls can be nested to stack several blocks with blank rows between them.
std::vector<std::string> Page(std::vector<std::string> head, const std::vector<std::string>& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Gives the root the box around all segments, which the fixture sets only when it runs a whole
// cut. RowGap reads the root's left and right, so the box must be there before a strip is made.
struct CutNode : GridCut {
    explicit CutNode(const std::vector<std::string>& rows) : GridCut(rows) { root.CEDOCRect::operator=(Area()); }
};

TEST(RowCutTests, FooterCut)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int gapFrom, gapTo;
        bool italicFooter;
        bool verticalRuling;
        bool expected;
    };
    // The body fills rows 0 to 2, so the gap starts at 3. Four blank rows put the footer in row 7
    // and give the gap 3 to 7; two put it in row 5. The pairs differ in one thing each: italics
    // turn a refused footer into an accepted one, and a vertical ruling does the reverse.
    const Case cases[] = {
        {"a page number under a tall gap", Page(kBody, {"", "", "", "", "                               12"}), 3, 7,
         false, false, true},
        {"a page number under a short gap", Page(kBody, {"", "", "                               12"}), 3, 5, false,
         false, true},
        {"a footer line in the text's size that touches the gap",
         Page(kBody, {"", "", "Harbour Ledger notes"}), 3, 5, false, false, false},
        {"the same footer all in italics", Page(kBody, {"", "", "Harbour Ledger notes"}), 3, 5, true, false, true},
        {"a vertical ruling through the gap", Page(kBody, {"", "", "", "", "                               12"}), 3, 7,
         false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CutNode node(c.rows);
        if (c.italicFooter)
            Restyle(SegmentWith(node.segments, u"Harbour"),
                    node.factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, CEDOCFont::kItalic), 0);
        CEDOCObList rulings(10);
        // The ruling runs the full height of the grid, so it passes through the gap whatever its
        // rows.
        if (c.verticalRuling)
            rulings.AddTail(node.factory.Rule(200, node.RowTop(0), 200, node.RowTop(static_cast<int>(c.rows.size()))));
        EXPECT_EQ(node.root.AcceptFooterCut(RowGap(node, c.gapFrom, c.gapTo), node.segments, node.structures, rulings),
                  c.expected);
    }
}

TEST(RowCutTests, HeaderCut)
{
    const std::vector<std::string> twoColumns = {
        "the river runs down to the sea     and the tide comes in over the",
        "and the boats wait in the harbour  sand where the boats lie in a",
        "for the morning tide to lift them  long row waiting for the ships",
    };
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        float headerSize;
        bool ruled;
        // Whether the cut is accepted, and whether the upper part counts as a running header. The
        // two are separate: a large title is cut off but is no running header.
        bool expected;
        bool isHeader;
    };
    const Case cases[] = {
        // The header's smallest phrase is compared with the first row beside the highest body
        // segment: over one column nothing is gathered. Only a header smaller than the body's
        // text is a running header.
        {"a small running header over one column", Page({"Harbour Ledger", "", ""}, kBody), 10, false, true, true},
        {"a small running header over two columns", Page({"Harbour Ledger", "", ""}, twoColumns), 10, false, false,
         false},
        {"a large title over two columns", Page({"Harbour Ledger", "", ""}, twoColumns), 18, false, true, false},
        {"a ruled header reaching the node's right edge",
         Page({"Harbour Ledger                                  Chapter One", "", ""}, twoColumns), 10, true, true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CutNode node(c.rows);
        // The null font keeps the typeface, so the header differs from the body in size alone.
        Restyle(SegmentWith(node.segments, u"Harbour"), nullptr, c.headerSize);
        CEDOCObList rulings(10);
        if (c.ruled)
            rulings.AddTail(node.factory.Rule(node.root.left, node.RowTop(2) + 1, node.root.right, node.RowTop(2) + 1));
        // Starts as true, so the cases that expect false show that the call wrote the flag.
        bool isHeader = true;
        const CEDOCObList none(10);
        EXPECT_EQ(node.root.AcceptHeaderCut(RowGap(node, 1, 3), node.segments, node.structures, none, node.page,
                                            isHeader, rulings),
                  c.expected);
        EXPECT_EQ(isHeader, c.isHeader);
    }
}

TEST(RowCutTests, HeaderWithItsGraphicsWiderThanTheBodyIsAPageHeader)
{
    CutNode node(Page({"   Harbour Ledger", "", ""}, kBody));
    // The middle of the gap. The image below ends one point above it and so stays on the header's
    // side.
    const float mid = (node.RowTop(1) + node.RowTop(3)) / 2;
    // The heading text is narrower than the body, but the image reaches 20 points past the node on
    // both sides. It goes into the page's images and not into the node's structures, so the header
    // test has to find it through the page. The node's box was set earlier and does not grow with
    // it.
    node.Give(node.factory.Image(CEDOCRect(node.root.left - 20, node.RowTop(0) + 10, node.root.right + 20, mid + 1)),
              node.page.images);
    // Starts as false here, the opposite of the value the call must set.
    bool isHeader = false;
    const CEDOCObList none(10);
    EXPECT_TRUE(node.root.AcceptHeaderCut(RowGap(node, 1, 3), node.segments, node.structures, none, node.page,
                                          isHeader, none));
    EXPECT_TRUE(isHeader);
}

TEST(RowCutTests, EvaluateRowCut)
{
    const std::vector<std::string> columns = {
        "the river runs down to the sea     and the tide comes in over the",
        "and the boats wait in the harbour  sand where the boats lie in a",
        "for the morning tide to lift them  long row waiting for the ships",
    };
    // The right column starts at character 35, as in the block above, so the two blocks line up as
    // columns that run on. "Tides" and "Nets" occur in this block alone and serve to find its left
    // and right segments.
    const std::vector<std::string> lower = {
        "Tides rise and fall in the bay     Nets are mended on the quay",
        "and the boats wait in the harbour  sand where the boats lie in a",
        "for the morning tide to lift them  long row waiting for the ships",
    };
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int gapFrom, gapTo;
        // The size given to the text below the gap; 0 leaves it alone.
        float lowerSize;
        bool verticalRuling;
        bool fullRule;
        bool pass;
        int score;
    };
    const std::vector<std::string> body = Page(kBody, Page({""}, kBody));
    // In the first case six blank rows lie above a single row of text, more than twice its height,
    // which scores 2. The heading cases have the heading in row 0, body in rows 2 to 4 and 6 to 8,
    // and gaps at rows 1 and 5. The last three share one page whose columns run on below the gap:
    // it fails as it stands, passes with score 1 when a full-width rule lies in the gap, and with
    // score 2 when the text below is 14 points.
    const Case cases[] = {
        {"a gap taller than twice what lies below it", Page(kBody, {"", "", "", "", "", "", "the end"}), 3, 9, 0,
         false, false, true, 2},
        {"a heading over the paragraph that spans it", Page({"        Harbour Ledger Notes", ""}, body), 1, 2, 0,
         false, false, true, 1},
        {"a paragraph gap in one column", Page({"        Harbour Ledger Notes", ""}, body), 5, 6, 0, false, false,
         true, 1},
        {"a vertical ruling through the gap", Page({"        Harbour Ledger Notes", ""}, body), 5, 6, 0, true,
         false, false, -1},
        {"two columns continuing below the gap", Page(columns, Page({"", ""}, lower)), 3, 5, 0, false, false, false,
         0},
        {"the same with a full-width rule in the gap", Page(columns, Page({"", ""}, lower)), 3, 5, 0, false, true,
         true, 1},
        {"clearly larger text below", Page(columns, Page({"", ""}, lower)), 3, 5, 14, false, false, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CutNode node(c.rows);
        if (c.lowerSize > 0)
            for (const char16_t* word : {u"Tides", u"Nets"})
                Restyle(SegmentWith(node.segments, word), nullptr, c.lowerSize);
        CEDOCObList rulings(10), horizontal(10);
        if (c.verticalRuling)
            rulings.AddTail(node.factory.Rule(200, node.RowTop(0), 200, node.RowTop(static_cast<int>(c.rows.size()))));
        // Halfway down the gap, so the rule touches neither block.
        const float middle = (node.RowTop(c.gapFrom) + node.RowTop(c.gapTo)) / 2;
        if (c.fullRule)
            horizontal.AddTail(node.factory.Rule(node.root.left, middle, node.root.right, middle));
        const CEDOCObList none(10);
        // Alone, then filling the segments' notes in, then reading them back: the same verdict.
        BSubpage::SegmentMemo notes;
        // The cast gives all three entries one pointer type, which the braced list needs. The
        // second and third rounds share the same notes.
        for (BSubpage::SegmentMemo* memo : {static_cast<BSubpage::SegmentMemo*>(nullptr), &notes, &notes}) {
            // No case expects 99, so a call that left the score unset would fail. It is set again
            // for every round, which keeps one round's score from passing for the next.
            int score = 99;
            EXPECT_EQ(node.root.EvaluateRowCut(RowGap(node, c.gapFrom, c.gapTo), node.segments, node.structures,
                                               rulings, 0, horizontal, score, none, nullptr, memo),
                      c.pass);
            EXPECT_EQ(score, c.score);
        }
    }
}

// The styles weighed across a strip are those of the first row under it: an italic row over a
// roman block is no continuation of roman columns above, whatever follows it, but continues
// italic ones.
TEST(RowCutTests, StylesBelowComeFromTheFirstRow)
{
    // The blank row 6 sets the row under the gap apart from the block below it, so that row can be
    // made italic while the rest stays roman.
    const std::vector<std::string> rows = {
        "the river runs down to the sea     and the tide comes in over the",
        "and the boats wait in the harbour  sand where the boats lie in a",
        "for the morning tide to lift them  long row waiting for the ships",
        "",
        "",
        "Tides rise and fall in the bay     Nets are mended on the quay",
        "",
        "and the boats wait in the harbour  sand where the boats lie in a",
        "for the morning tide to lift them  long row waiting for the ships",
    };
    struct Case {
        const char* name;
        bool italicRow;
        bool italicColumns;
        bool pass;
    };
    const Case cases[] = {
        {"a roman row continues the roman columns", false, false, false},
        {"an italic row starts something new", true, false, true},
        {"an italic row continues italic columns", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CutNode node(rows);
        CEDOCFont* italic = node.factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, CEDOCFont::kItalic);
        // The size 0 keeps the rows equal in size, so style is the one difference being weighed.
        if (c.italicRow)
            for (const char16_t* word : {u"Tides", u"Nets"})
                Restyle(SegmentWith(node.segments, word), italic, 0);
        if (c.italicColumns)
            for (const char16_t* word : {u"river", u"comes"})
                Restyle(SegmentWith(node.segments, word), italic, 0);
        const CEDOCObList none(10);
        // Alone, then noting the segments' styles, then reading the notes back.
        BSubpage::SegmentMemo notes;
        for (BSubpage::SegmentMemo* memo : {static_cast<BSubpage::SegmentMemo*>(nullptr), &notes, &notes}) {
            int score = 99;
            // Only the verdict is compared here; the score is left unchecked.
            EXPECT_EQ(node.root.EvaluateRowCut(RowGap(node, 3, 5), node.segments, node.structures, none, 0, none,
                                               score, none, nullptr, memo),
                      c.pass);
        }
    }
}

// A gap beside a column of line numbers is a row cut whatever else the rows say.
TEST(RowCutTests, LineNumberColumnAcrossTheGap)
{
    const std::vector<std::string> rows = {
        "12      the river runs down to the sea     and the tide comes in over the",
        "13      and the boats wait in the harbour  sand where the boats lie in a",
        "14      for the morning tide to lift them  long row waiting for the ships",
        "",
        "",
        "15      Tides rise and fall in the bay     Nets are mended on the quay",
        "16      and the boats wait in the harbour  sand where the boats lie in a",
        "17      for the morning tide to lift them  long row waiting for the ships",
    };
    // Both rounds use the same page and the same boxes. Without the flag the columns run on across
    // the gap and the cut fails; with it the cut passes, so the flag alone decides.
    for (const bool lineNumbers : {false, true}) {
        SCOPED_TRACE(lineNumbers ? "line numbers" : "plain structures");
        CutNode node(rows);
        // The numbers over and under the gap as structure segments.
        for (const char16_t* first : {u"12", u"15"}) {
            // "12" finds the numbers above the gap and "15" those below it.
            BSegment* text = SegmentWith(node.segments, first);
            auto* numbers = new BStructSegment(node.record, 1);
            numbers->Set(text->left, text->top, text->right, text->bottom);
            numbers->lineNumberColumn = lineNumbers ? 1 : 0;
            // The text segment leaves the list before it is deleted, since the fixture deletes
            // whatever is still listed. The structure that replaces it has the same box and goes
            // into the fixture's other list, which is emptied in the same way.
            node.segments.RemoveAt(node.segments.Find(text));
            delete text;
            node.structures.AddTail(numbers);
        }
        const CEDOCObList none(10);
        BSubpage::SegmentMemo notes;
        for (BSubpage::SegmentMemo* memo : {static_cast<BSubpage::SegmentMemo*>(nullptr), &notes, &notes}) {
            int score = 99;
            EXPECT_EQ(node.root.EvaluateRowCut(RowGap(node, 3, 5), node.segments, node.structures, none, 0, none,
                                               score, none, nullptr, memo),
                      lineNumbers);
        }
    }
}

TEST(RowCutTests, FieldsOverTheirCaptions)
{
    layout_test::ModelFactory factory;
    // Phrases are 5 points a character, so "Name" covers 20 to 40 under the field from 10 to 110,
    // and "Date" 150 to 170 under the one from 130 to 230. "Signed" starts at 300, past both
    // fields, and spoils the match.
    CEDOCObList fields(10), captions(10), words(10);
    fields.AddTail(factory.FormField(2, CEDOCRect(10, 100, 110, 88)));
    fields.AddTail(factory.FormField(2, CEDOCRect(130, 100, 230, 88)));
    captions.AddTail(factory.Phrase(u"Name", 20, 74));
    captions.AddTail(factory.Phrase(u"Date", 150, 74));
    words.AddTail(factory.Phrase(u"Name", 20, 74));
    words.AddTail(factory.Phrase(u"Signed", 300, 74));
    EXPECT_TRUE(MatchFieldCaptions(fields, captions));
    EXPECT_FALSE(MatchFieldCaptions(fields, words));
    // The fields have to come first: the same two lists swapped do not match.
    EXPECT_FALSE(MatchFieldCaptions(captions, fields));
    CEDOCObList single(10);
    single.AddTail(fields.GetHead());
    // One field against two captions is no match either.
    EXPECT_FALSE(MatchFieldCaptions(single, captions));

    // The same rows as segments: a row gap between them fails the cut.
    PageAnalysisRecord record;
    CEDOCPage page;
    page.pageRect = CEDOCRect(0, 792, 612, 0);
    // This constructor takes left, right, top, bottom, unlike CEDOCRect, which takes left, top,
    // right, bottom.
    auto* upper = new BTextSegment(record, 10, 230, 100, 88);
    auto* lower = new BTextSegment(record, 20, 170, 84, 74);
    for (ListPosition p = fields.GetHeadPosition(); p;)
        upper->AddPhrase(fields.GetNextValue(p));
    for (ListPosition p = captions.GetHeadPosition(); p;)
        lower->AddPhrase(captions.GetNextValue(p));
    CEDOCObList above(10), below(10);
    above.AddTail(upper);
    below.AddTail(lower);
    EXPECT_TRUE(AreFieldCaptionRows(above, below));
    // Unlike the matching of the plain lists, this test accepts the two rows in either order.
    EXPECT_TRUE(AreFieldCaptionRows(below, above));
    BSubpage node;
    node.Set(0, 100, 240, 50);
    auto* more = new BTextSegment(record, 20, 170, 60, 50);
    more->AddPhrase(factory.Phrase(u"notes", 20, 50));
    CEDOCObList segments(10);
    segments.AddTail(upper);
    segments.AddTail(lower);
    segments.AddTail(more);
    for (ListPosition p = segments.GetHeadPosition(); p;) {
        auto* s = static_cast<BTextSegment*>(segments.GetNextValue(p));
        // These segments are put together by hand and not by the fixture, so the test builds their
        // lines and statistics itself before asking about the cut.
        s->BuildLines(page, page.pageRect);
        s->ComputeStatistics();
    }
    const CEDOCObList none(10);
    // Alone, then noting which segments hold fields, then reading the notes back.
    BSubpage::SegmentMemo notes;
    for (BSubpage::SegmentMemo* memo : {static_cast<BSubpage::SegmentMemo*>(nullptr), &notes, &notes}) {
        int score = 0;
        // The strip from 88 to 84 is exactly the space between the bottom of the fields and the
        // top of the captions.
        EXPECT_FALSE(node.EvaluateRowCut(CEDOCRect(0, 88, 240, 84), segments, none, none, 0, none, score, none,
                                         nullptr, memo));
    }
    // There is no fixture here to delete the segments. The lists above and below point to two of
    // the same segments, so they are deleted through this list alone.
    while (!segments.IsEmpty())
        delete segments.RemoveHead();
}

} // namespace
