#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/subpages/BSubpage.h"
#include "engine/layout/subpages/BWSZones.h"
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/tests/kit/SubpagePrinter.h"
#include "engine/layout/tests/kit/TablePrinter.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCObGroup.h"
#include "engine/page/model/CEDOCPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <list>
#include <memory>
#include <string>
#include <vector>

using namespace layout_test;

namespace {

const char16_t* const kWords[] = {u"harbour", u"meadow", u"lantern", u"copper", u"village", u"canal",
                                  u"ledger",  u"survey", u"orchard", u"parcel", u"timber",  u"quay"};

std::string Narrow(const CEDOCString& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += static_cast<char>(text.GetBuffer()[i]);
    return out;
}

// A page of 612 x 792 points; the factory hands its objects over to the page.
struct TestPage {
    ModelFactory factory;
    std::unique_ptr<CEDOCPage> page = std::make_unique<CEDOCPage>();

    TestPage() { page->pageRect = CEDOCRect(0, 792, 612, 0); }

    void Phrase(const std::u16string& text, float left, float bottom, float size = 10)
    {
        CEDOCPhrase* phrase = factory.Phrase(text, left, bottom, size);
        factory.Release(phrase);
        page->phrases.AddTail(phrase);
    }
    // A column of prose, a phrase per word, one line every 12 points down from `top`, ragged on
    // the right; a line's first word tells its column and line ("Lc": third line on the left).
    void Column(char column, float left, float top, int lines)
    {
        for (int line = 0; line < lines; ++line) {
            const float bottom = top - 12 * static_cast<float>(line);
            std::u16string text{char16_t(column), char16_t(u'a' + line % 26), char16_t(u'a' + line / 26)};
            float x = left;
            for (int word = 0; x < left + 150 + static_cast<float>(line % 4) * 12; ++word) {
                Phrase(text, x, bottom);
                x += (static_cast<float>(text.size()) + 1) * 5;
                text = kWords[(line * 5 + word * 7) % 12];
            }
            Phrase(text, x, bottom);
        }
    }
    void Path(CEDOCPath* path)
    {
        factory.Release(path);
        page->paths.AddTail(path);
    }
};

// The phrases of every segment of the groups, in order.
std::vector<std::string> GroupWords(const std::list<CEDOCObGroupList*>& groups)
{
    std::vector<std::string> words;
    for (CEDOCObGroupList* band : groups)
        for (CEDOCObGroup* group : band->groups)
            for (ListPosition p = group->objects.GetHeadPosition(); p;) {
                CEDOCObList phrases(10);
                static_cast<const BSegment*>(group->objects.GetNextValue(p))
                    ->CollectObjectsByType(&phrases, nullptr, nullptr, nullptr);
                for (ListPosition q = phrases.GetHeadPosition(); q;)
                    words.push_back(Narrow(AsPhrase(phrases.GetNextValue(q))->text));
            }
    return words;
}

struct Result {
    std::list<CEDOCObGroupList*> groups;
    CEDOCObList textBoxes{10};
    CEDOCObList lineNumbers{10};
    ~Result()
    {
        for (CEDOCObGroupList* band : groups)
            delete band;
        while (!textBoxes.IsEmpty())
            delete textBoxes.RemoveHead();
        while (!lineNumbers.IsEmpty())
            delete lineNumbers.RemoveHead();
    }
};

// Paragraphs of prose set on a test page, a phrase per word, each word's first letter naming
// its piece. `caseless`: each word starts with a letter of a script without case instead,
// U+0628 for piece 'a' on (read back narrowed as '(' on).
class ProseParagraphs {
public:
    explicit ProseParagraphs(TestPage& test, bool caseless = false) : test_(test), caseless_(caseless) {}
    std::u16string Initial(char piece) const
    {
        return std::u16string(1, caseless_ ? char16_t(0x0628 + (piece - 'a')) : char16_t(piece));
    }
    // `lines` justified lines from `top` in a column `width` wide, the last one ragged and ending
    // in a stop when it ends the paragraph; the first word capitalised when it starts one.
    void Paragraph(char piece, float left, float top, float width, int lines, bool starts, bool ends)
    {
        static const char16_t* const stems[] = {u"arbour", u"eadows", u"antern", u"opper",  u"illage",
                                                u"anal",   u"edger",  u"urveyors", u"rchard", u"arcel",
                                                u"imbers", u"uay",    u"ilt",     u"ountains"};
        for (int line = 0; line < lines; ++line) {
            std::vector<std::u16string> words;
            float used = -2.5f;
            for (;;) {
                std::u16string word = Initial(piece) + stems[next_ % 14];
                if (used + 2.5f + 5 * static_cast<float>(word.size()) > width)
                    break;
                used += 2.5f + 5 * static_cast<float>(word.size());
                words.push_back(word);
                next_ += 3;
            }
            const bool last = ends && line + 1 == lines;
            if (last)
                words.resize(2);
            if (starts && line == 0 && !caseless_)
                words.front()[0] = char16_t(piece - 'a' + 'A');
            if (last)
                words.back() += u'.';
            const float gap = last ? 2.5f : 2.5f + (width - used) / static_cast<float>(words.size() - 1);
            float x = left;
            for (const std::u16string& word : words) {
                test_.Phrase(word, x, top - 12 * static_cast<float>(line));
                x += 5 * static_cast<float>(word.size()) + gap;
            }
        }
    }

private:
    TestPage& test_;
    bool caseless_;
    int next_ = 0;
};

// The pieces the page's words are read in, by their first letters, each run of one piece once;
// `tree` gets the cut tree.
std::string PiecesRead(TestPage& test, std::string& tree)
{
    BWSZones zones = BWSZones::ForCaller(BWSZones::Caller::RtfPage);
    zones.inspectTree = [&tree](const BSubpage& root) { tree = PrintSubpages(root); };
    Result result;
    zones.AnalyzePage(*test.page, result.groups, result.textBoxes, nullptr, 1, &result.lineNumbers);
    std::string pieces;
    for (const std::string& word : GroupWords(result.groups)) {
        const char piece = static_cast<char>(std::tolower(static_cast<unsigned char>(word[0])));
        if (pieces.empty() || pieces.back() != piece)
            pieces += piece;
    }
    return pieces;
}

void TwoColumns(TestPage& test)
{
    test.Phrase(u"Title", 260, 740, 20);
    test.Column('L', 60, 690, 40);
    test.Column('R', 330, 690, 40);
}

// The first words of the lines: every line of the left column, in order, then the right.
void ExpectColumnOrder(const std::vector<std::string>& words)
{
    std::vector<std::string> starts;
    for (const std::string& word : words)
        if (word.size() == 3 && (word[0] == 'L' || word[0] == 'R'))
            starts.push_back(word);
    ASSERT_EQ(starts.size(), 80u);
    for (size_t i = 0; i < starts.size(); ++i) {
        SCOPED_TRACE(starts[i]);
        const int line = static_cast<int>(i % 40);
        const std::string expected{i < 40 ? 'L' : 'R', char('a' + line % 26), char('a' + line / 26)};
        EXPECT_EQ(starts[i], expected);
    }
}

void LeafWords(const BSubpage& node, std::vector<std::string>& words)
{
    for (ListPosition p = node.children.GetHeadPosition(); p;)
        LeafWords(*static_cast<const BSubpage*>(node.children.GetNextValue(p)), words);
    for (ListPosition p = node.orderedSegments.GetHeadPosition(); p;) {
        CEDOCObList phrases(10);
        static_cast<const BSegment*>(node.orderedSegments.GetNextValue(p))
            ->CollectObjectsByType(&phrases, nullptr, nullptr, nullptr);
        for (ListPosition q = phrases.GetHeadPosition(); q;)
            words.push_back(Narrow(AsPhrase(phrases.GetNextValue(q))->text));
    }
}

// The page's words in the order CALLER reads them: the HTML's leaves or the RTF's groups (with
// the RTF's subpage tree in TREE, when given).
std::vector<std::string> WordsAsRead(TestPage& test, BWSZones::Caller caller, std::string* tree = nullptr)
{
    std::vector<std::string> words;
    BWSZones zones = BWSZones::ForCaller(caller);
    if (caller == BWSZones::Caller::Html) {
        BSubpage root;
        CEDOCObList boxes(10);
        zones.AnalyzePageForHtml(*test.page, root, boxes);
        LeafWords(root, words);
        root.ReleaseSegments();
        return words;
    }
    if (tree)
        zones.inspectTree = [tree](const BSubpage& root) { *tree = PrintSubpages(root); };
    Result result;
    zones.AnalyzePage(*test.page, result.groups, result.textBoxes, nullptr, 1, &result.lineNumbers);
    return GroupWords(result.groups);
}

TEST(PageAnalysisTest, TitleThenLeftColumnThenRightColumn)
{
    TestPage test;
    TwoColumns(test);
    BWSZones zones = BWSZones::ForCaller(BWSZones::Caller::RtfPage);
    std::string tree;
    zones.inspectTree = [&tree](const BSubpage& root) { tree = PrintSubpages(root); };
    Result result;
    zones.AnalyzePage(*test.page, result.groups, result.textBoxes, nullptr, 1, &result.lineNumbers);

    const std::vector<std::string> words = GroupWords(result.groups);
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words.front(), "Title");
    ExpectColumnOrder(words);
    // The tree the groups were made from: the title over the two columns, one leaf each.
    EXPECT_EQ(tree.rfind("(rows (leaf \"Title\") (cols (leaf \"Laa ", 0), 0u) << tree;
    EXPECT_NE(tree.find(") (leaf \"Raa "), std::string::npos) << tree;
    EXPECT_EQ(tree.back(), ')');
    EXPECT_TRUE(test.page->phrases.IsEmpty());
    EXPECT_EQ(zones.mode, BZoneDetect::kModeRtf);
}

TEST(PageAnalysisTest, HtmlLeavesKeepTheReadingOrder)
{
    TestPage test;
    TwoColumns(test);
    BWSZones zones = BWSZones::ForCaller(BWSZones::Caller::Html);
    BSubpage root;
    CEDOCObList boxes(10);
    zones.AnalyzePageForHtml(*test.page, root, boxes);
    EXPECT_EQ(zones.mode, BZoneDetect::kModeHtml);
    std::vector<std::string> words;
    LeafWords(root, words);
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words.front(), "Title");
    ExpectColumnOrder(words);
    EXPECT_TRUE(boxes.IsEmpty());
    root.ReleaseSegments();
}

void RuledTable(TestPage& test, float ruleWidth = 0.5f)
{
    // Four columns of 100 points, five rows of 20 points, ruled all over.
    const float left = 100, top = 600;
    for (int row = 0; row <= 5; ++row)
        test.Path(test.factory.Rule(left, top - 20 * row, left + 400, top - 20 * row, ruleWidth));
    for (int column = 0; column <= 4; ++column)
        test.Path(test.factory.Rule(left + 100 * column, top, left + 100 * column, top - 100, ruleWidth));
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 4; ++column) {
            const std::u16string text =
                row == 0 ? std::u16string(kWords[column]) : std::u16string(1, u'1' + row) + u"0" + char16_t(u'1' + column);
            test.Phrase(text, left + 100 * column + 5, top - 20 * row - 15);
        }
}

TEST(PageAnalysisTest, CsvFindsTheRuledTable)
{
    // The edges of a rule, however thick, bound no row or column of their own.
    for (float width : {0.5f, 1.5f, 2.5f}) {
        SCOPED_TRACE(width);
        TestPage test;
        RuledTable(test, width);
        BWSZones zones = BWSZones::ForCaller(BWSZones::Caller::Csv);
        CEDOCObList tables(10);
        zones.AnalyzePageForTables(*test.page, tables);
        EXPECT_EQ(zones.mode, BZoneDetect::kModeCsv);
        ASSERT_EQ(tables.GetCount(), 1);
        auto* segment = static_cast<BSegment*>(tables.GetHead());
        const auto* table = dynamic_cast<const BTable*>(segment->GetStructure());
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(layout_test::CsvOfTable(*table), "harbour,meadow,lantern,copper\n201,202,203,204\n301,302,303,304\n"
                                 "401,402,403,404\n501,502,503,504\n");
        delete tables.RemoveHead();
    }
}

std::string CsvOfOnlyTable(TestPage& test, bool joinWrappedCellLines = true)
{
    BWSZones zones = BWSZones::ForCaller(BWSZones::Caller::Csv);
    zones.csvJoinsWrappedCellLines = joinWrappedCellLines;
    CEDOCObList tables(10);
    zones.AnalyzePageForTables(*test.page, tables);
    std::string csv = tables.GetCount() == 1
                          ? layout_test::CsvOfTable(*dynamic_cast<const BTable*>(static_cast<BSegment*>(tables.GetHead())->GetStructure()))
                          : "tables: " + std::to_string(tables.GetCount());
    while (!tables.IsEmpty())
        delete tables.RemoveHead();
    return csv;
}

TEST(PageAnalysisTest, CsvOfARuledGridWithSpansAndCellsOfTwoLines)
{
    // Three columns of 100 points ruled all over, except that the rule between the second and
    // third body rows stops short of the first column: its label spans both rows. The right
    // cell of the third row holds two lines.
    TestPage test;
    const float left = 100;
    for (float y : {600.f, 580.f, 530.f, 510.f, 490.f, 470.f})
        test.Path(test.factory.Rule(left, y, left + 300, y, 0.5f));
    test.Path(test.factory.Rule(left + 100, 560, left + 300, 560, 0.5f));
    for (int column = 0; column <= 3; ++column)
        test.Path(test.factory.Rule(left + 100 * column, 600, left + 100 * column, 470, 0.5f));
    const auto row = [&](float bottom, const char16_t* a, const char16_t* b, const char16_t* c) {
        if (*a)
            test.Phrase(a, left + 5, bottom);
        test.Phrase(b, left + 105, bottom);
        test.Phrase(c, left + 205, bottom);
    };
    row(585, u"Route", u"Tonnage", u"Notes");
    row(565, u"", u"4219", u"summary");
    test.Phrase(u"Winter", left + 5, 548);
    test.Phrase(u"3223", left + 105, 540);
    test.Phrase(u"canal", left + 205, 546);
    test.Phrase(u"signal", left + 205, 535);
    row(515, u"Valley", u"1436", u"village");
    row(495, u"Northern", u"280", u"margin");
    row(475, u"Ferry", u"7646", u"harbour");
    EXPECT_EQ(CsvOfOnlyTable(test), "Route,Tonnage,Notes\nWinter,4219,summary\n,3223,\"canal\nsignal\"\n"
                                    "Valley,1436,village\nNorthern,280,margin\nFerry,7646,harbour\n");
}

TEST(PageAnalysisTest, CsvOfARuledGridKeepsRowsOfTheirOwn)
{
    // The rule under the header stops short of the empty corner cell, and one rule between two
    // body rows is missing: a label in the middle of its own row stays there, and rows with
    // text in every column stay rows of their own.
    TestPage test;
    const float left = 100;
    for (float y : {600.f, 560.f, 520.f, 500.f})
        test.Path(test.factory.Rule(left, y, left + 300, y, 0.5f));
    test.Path(test.factory.Rule(left + 100, 580, left + 300, 580, 0.5f));
    for (int column = 0; column <= 3; ++column)
        test.Path(test.factory.Rule(left + 100 * column, 600, left + 100 * column, 500, 0.5f));
    test.Phrase(u"2019", left + 105, 585);
    test.Phrase(u"2020", left + 205, 585);
    const char16_t* const rows[][3] = {
        {u"North", u"12", u"15"}, {u"South", u"18", u"21"}, {u"East", u"9", u"7"}, {u"West", u"4", u"5"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            test.Phrase(rows[r][c], left + 5 + 100 * static_cast<float>(c), 565 - 20 * static_cast<float>(r));
    EXPECT_EQ(CsvOfOnlyTable(test), ",2019,2020\nNorth,12,15\nSouth,18,21\nEast,9,7\nWest,4,5\n");
}

// A bar chart over a ruled grid, its bars filled shapes standing over the grid's columns: a filled
// shape lies or stands as its box does, and bars clear of the grid rule none of its columns.
TEST(PageAnalysisTest, CsvOfARuledGridUnderABarChart)
{
    TestPage test;
    const float left = 100;
    for (float y : {600.f, 580.f, 560.f, 540.f})
        test.Path(test.factory.Rule(left, y, left + 300, y, 0.5f));
    for (int column = 0; column <= 3; ++column)
        test.Path(test.factory.Rule(left + 100 * column, 600, left + 100 * column, 540, 0.5f));
    for (int bar = 0; bar < 9; ++bar) {
        const float x = left + 15 + 32 * static_cast<float>(bar);
        test.Path(test.factory.Box(CEDOCRect(x, 700 - 7 * static_cast<float>(bar % 4), x + 16, 640), true));
    }
    const char16_t* const rows[][3] = {{u"Condition", u"Median", u"Loss"}, {u"Fountain", u"251.9", u"788.1"},
                                       {u"Powder", u"313.1", u"882.7"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            test.Phrase(rows[r][c], left + 95 + 100 * static_cast<float>(c) - 5 * static_cast<float>(std::u16string(rows[r][c]).size()),
                        585 - 20 * static_cast<float>(r));
    EXPECT_EQ(CsvOfOnlyTable(test), "Condition,Median,Loss\nFountain,251.9,788.1\nPowder,313.1,882.7\n");
}

// Words of `text` from `left` on one baseline, a phrase each, 5 points a character and one
// character between words; `spread` widens the spaces (a justified line).
void Words(TestPage& test, const std::string& text, float left, float bottom, float spread = 5)
{
    std::string word;
    float x = left;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != ' ') {
            word += text[i];
            continue;
        }
        if (word.empty())
            continue;
        test.Phrase(std::u16string(word.begin(), word.end()), x, bottom);
        x += 5 * static_cast<float>(word.size()) + spread;
        word.clear();
    }
}

// A borderless table: a label, a description, an amount, with paragraphs above and below.
TEST(PageAnalysisTest, CsvOfABorderlessTable)
{
    struct Case {
        const char* name;
        bool wrapped;        // each description wraps onto a second line set tight under the first
        bool justifiedBelow; // the paragraph under the table opens with a widely spaced line
        std::string csv;
        bool joinWrapped = true;
    };
    const Case cases[] = {
        {"wrapped lines join their cells", true, false,
         "Lantern,\"Copper weather\ncargo\",94.3\nSurvey,\"Vessel folio\nbeacon\",27.0\n"
         "Ledger,\"Summary clerk\nharbour\",58.9\nCanal,\"Timber orchard\nferry\",40.3\n"
         "Vessel,\"Column season\nclerk\",63.2\n"},
        {"with the switch off wrapped lines stay rows of their own", true, false,
         "Lantern,Copper weather,94.3\n,cargo,\nSurvey,Vessel folio,27.0\n,beacon,\nLedger,Summary clerk,58.9\n"
         ",harbour,\nCanal,Timber orchard,40.3\n,ferry,\nVessel,Column season,63.2\n,clerk,\n",
         false},
        {"a justified paragraph under the table stays out of it", false, true,
         "Lantern,Copper weather cargo,94.3\nSurvey,Vessel folio beacon,27.0\nLedger,Summary clerk harbour,58.9\n"
         "Canal,Timber orchard ferry,40.3\nVessel,Column season clerk,63.2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPage test;
        Words(test, "The harbour clerks keep these figures for the board and report them every month of the year", 72,
              700);
        Words(test, "so that the season can be planned well before the ships come in to the quay", 72, 688);
        const char* const table[][4] = {{"Lantern", "Copper weather", "cargo", "94.3"},
                                        {"Survey", "Vessel folio", "beacon", "27.0"},
                                        {"Ledger", "Summary clerk", "harbour", "58.9"},
                                        {"Canal", "Timber orchard", "ferry", "40.3"},
                                        {"Vessel", "Column season", "clerk", "63.2"}};
        float bottom = 640;
        for (const auto& row : table) {
            Words(test, row[0], 72, bottom);
            if (c.wrapped) {
                Words(test, row[1], 172, bottom);
                Words(test, row[2], 172, bottom - 11);
            } else {
                const std::string cell = std::string(row[1]) + " " + row[2];
                test.Phrase(std::u16string(cell.begin(), cell.end()), 172, bottom);
            }
            Words(test, row[3], 352, bottom);
            bottom -= c.wrapped ? 36 : 18;
        }
        bottom -= 20;
        if (c.justifiedBelow)
            Words(test, "Archive environmental refrigeration manufacturing", 122, bottom, 17);
        else
            Words(test, "Archive environmental refrigeration manufacturing lantern", 72, bottom);
        for (int line = 1; line <= 4; ++line)
            Words(test, "lantern characteristic clerk copper correspondence harvest folio", 72 + (c.justifiedBelow ? 50 : 0),
                  bottom - 12 * static_cast<float>(line));
        EXPECT_EQ(CsvOfOnlyTable(test, c.joinWrapped), c.csv);
    }
}

// A borderless table set in from the margin, a paragraph under it at a little more than twice
// the rows' gap, its first line running from the margin across the table's gutters: the
// paragraph is no rows of the table.
TEST(PageAnalysisTest, CsvLeavesOutAParagraphALittleApartUnderTheTable)
{
    TestPage test;
    Words(test, "Granary archive harbour", 63, 760);
    const char* const rows[][5] = {{"Journal", "Copper", "Lantern", "Folio", "Valley"},
                                   {"Valley merchant", "N10", "Measure", "8,357", "37.4"},
                                   {"Winter measure", "W12", "Archive", "5,076", "52.6"},
                                   {"Channel summary", "N20", "Lantern", "5,668", "10.3"},
                                   {"Archive folio", "N13", "Quay", "6,749", "1.0"},
                                   {"Office cargo", "A11", "Measure", "4,865", "62.9"}};
    float bottom = 720;
    for (const auto& row : rows) {
        Words(test, row[0], 150, bottom);
        Words(test, row[1], 260, bottom);
        Words(test, row[2], 310, bottom);
        const auto right = [&](const char* text, float edge) {
            Words(test, text, edge - 5 * static_cast<float>(std::string(text).size()), bottom);
        };
        right(row[3], 440);
        right(row[4], 540);
        bottom -= 17;
    }
    bottom -= 9;
    Words(test, "Measure harbour parcel steady measure folio column channel inland", 63, bottom, 15);
    Words(test, "northern meadow river folio.", 63, bottom - 16.5f);
    EXPECT_EQ(CsvOfOnlyTable(test), "Journal,Copper,Lantern,Folio,Valley\nValley merchant,N10,Measure,\"8,357\",37.4\n"
                                    "Winter measure,W12,Archive,\"5,076\",52.6\nChannel summary,N20,Lantern,\"5,668\",10.3\n"
                                    "Archive folio,N13,Quay,\"6,749\",1.0\nOffice cargo,A11,Measure,\"4,865\",62.9\n");
}

// A borderless table whose descriptions wrap, their lines set closer than the rows; a later row's
// first line runs into the gutter further than every line above it, at about the rows' own gap:
// a row of the table.
TEST(PageAnalysisTest, CsvKeepsAWiderRowOfWrappedCells)
{
    TestPage test;
    Words(test, "The harbour clerks keep these figures for the board and report them every month of the year", 72, 720);
    const std::vector<std::vector<std::string>> rows = {
        {"Ref", "Description", "Owner"},
        {"R01", "Canopy furnace console", "refrigeration", "Una Okafor"},
        {"R02", "Budget ceramic turbine pilot oaks", "ivory coastal harvest", "Yusuf Abbott"},
        {"R03", "Vapour shale horizon chamber", "handle analysis", "Sofia Haddad"},
        {"R04", "Lever tablet fabric vapour", "lighthouses ballast orbit", "Kavya Iverson"},
    };
    float bottom = 690;
    for (const auto& row : rows) {
        Words(test, row.front(), 72, bottom);
        for (size_t line = 1; line + 1 < row.size(); ++line)
            Words(test, row[line], 112, bottom - 15 * static_cast<float>(line - 1));
        Words(test, row.back(), 292, bottom);
        bottom -= 15 * static_cast<float>(row.size() - 3) + (row.size() == 3 ? 21 : 21.5f);
    }
    EXPECT_EQ(CsvOfOnlyTable(test), "Ref,Description,Owner\nR01,\"Canopy furnace console\nrefrigeration\",Una Okafor\n"
                                    "R02,\"Budget ceramic turbine pilot oaks\nivory coastal harvest\",Yusuf Abbott\n"
                                    "R03,\"Vapour shale horizon chamber\nhandle analysis\",Sofia Haddad\n"
                                    "R04,\"Lever tablet fabric vapour\nlighthouses ballast orbit\",Kavya Iverson\n");
}

// A borderless table whose middle cells take one, two or three lines: a wrapped word could not
// have ended the line above once the word space counts, and three lines set at one distance
// are one cell.
TEST(PageAnalysisTest, CsvOfABorderlessTableWithCellsOfSeveralLines)
{
    TestPage test;
    Words(test, "The harbour clerks keep these figures for the board and report them every month of the year", 72, 700);
    Words(test, "so that the season can be planned well before the ships come in to the quay", 72, 688);
    const std::vector<std::vector<std::string>> rows = {
        {"Column", "Northern archive parcel", "87.2"},
        {"Ledger", "Northern archive", "timbers", "27.5"},
        {"Current", "Summary", "meadow", "office", "31.7"},
        {"Market", "Signal steady", "9.4"},
        {"Granary", "Office record", "lantern", "60.1"},
    };
    float bottom = 640;
    for (const auto& row : rows) {
        Words(test, row.front(), 72, bottom);
        for (size_t line = 1; line + 1 < row.size(); ++line)
            Words(test, row[line], 172, bottom - 11 * static_cast<float>(line - 1));
        Words(test, row.back(), 352, bottom);
        bottom -= 11 * static_cast<float>(row.size() - 3) + 26;
    }
    for (int line = 0; line < 4; ++line)
        Words(test, "lantern characteristic clerk copper correspondence harvest folio", 72, bottom - 20 - 12 * static_cast<float>(line));
    EXPECT_EQ(CsvOfOnlyTable(test), "Column,Northern archive parcel,87.2\nLedger,\"Northern archive\ntimbers\",27.5\n"
                                    "Current,\"Summary\nmeadow\noffice\",31.7\nMarket,Signal steady,9.4\n"
                                    "Granary,\"Office record\nlantern\",60.1\n");
}

// Two address blocks side by side over a borderless table, set off from its header by more
// than the table's row pitch: the blocks are text, not the table's first rows.
TEST(PageAnalysisTest, CsvLeavesOutBlocksSetOffAboveTheTable)
{
    TestPage test;
    const char* const blocks[][2] = {{"Bill to:", "Invoice no.: 14966"},
                                     {"Fairbairn Angle Works", "Date: 22 September 2024"},
                                     {"54 Kings Parade", "Due date: 22 October 2024"},
                                     {"Northam M22 4AP", "Order ref.: PO-6960"}};
    float bottom = 700;
    for (const auto& block : blocks) {
        Words(test, block[0], 72, bottom);
        Words(test, block[1], 400, bottom);
        bottom -= 11;
    }
    const char* const table[][4] = {{"Item", "Description", "Qty", "Amount"},
                                    {"CLA-606", "Vertex pigment", "13", "5,084.95"},
                                    {"SPR-927", "Needle Airflow", "7", "2,598.75"},
                                    {"CIT-764", "Fossil Ratio", "11", "2,810.72"},
                                    {"RAT-789", "Wagon glacier", "21", "11,080.02"}};
    bottom -= 23;
    for (const auto& row : table) {
        Words(test, row[0], 72, bottom);
        Words(test, row[1], 150, bottom);
        Words(test, row[2], 380, bottom);
        Words(test, row[3], 480, bottom);
        bottom -= 16;
    }
    EXPECT_EQ(CsvOfOnlyTable(test), "Item,Description,Qty,Amount\nCLA-606,Vertex pigment,13,\"5,084.95\"\n"
                                    "SPR-927,Needle Airflow,7,\"2,598.75\"\nCIT-764,Fossil Ratio,11,\"2,810.72\"\n"
                                    "RAT-789,Wagon glacier,21,\"11,080.02\"\n");
}

// A table ruled over and under its header and under its last row only, its cells wrapping over
// up to three lines set a little less than half as close as the rows: a line whose first word
// would have fitted after the first line of its cell but not after the line just above it is
// that cell's third line, and the lines of the last row, over the rule under the table, are
// one row.
TEST(PageAnalysisTest, CsvOfATableRuledAtItsEdgesJoinsCellsOfSeveralLines)
{
    TestPage test;
    Words(test, "The harbour clerks keep these figures for the board and report them every month of the year", 72, 720);
    Words(test, "so that the season can be planned well before the ships come in to the quay", 72, 708);
    // Each row: its label, the lines of its description, its owner, the lines of its notes.
    struct Row {
        const char* label;
        std::vector<const char*> description;
        const char* owner;
        std::vector<const char*> notes;
    };
    const std::vector<Row> rows = {
        {"R01", {"harbour meadow lantern copper", "village canal"}, "Ines", {"quay ledger harbour canal", "survey"}},
        {"R02", {"ledger survey harbour canal", "orchard parcel timber quay lantern", "quay"}, "Oskar",
         {"canal timber parcel meadow", "orchard"}},
        {"R03", {"copper village harbour canal", "orchard canal"}, "Zara", {"meadow orchard lantern quay", "ledger"}},
        {"R04", {"lantern survey timber quays", "harbour canal meadow orchard", "orchard"}, "Hiro", {"village"}},
    };
    const float left = 70, right = 560;
    float bottom = 670;
    test.Path(test.factory.Rule(left, bottom + 14, right, bottom + 14, 0.5f));
    Words(test, "Ref", 72, bottom);
    Words(test, "Description", 110, bottom);
    Words(test, "Owner", 320, bottom);
    Words(test, "Notes", 400, bottom);
    test.Path(test.factory.Rule(left, bottom - 4, right, bottom - 4, 0.5f));
    bottom -= 18;
    for (const Row& row : rows) {
        Words(test, row.label, 72, bottom);
        Words(test, row.owner, 320, bottom);
        size_t lines = std::max(row.description.size(), row.notes.size());
        for (size_t line = 0; line < lines; ++line) {
            const float at = bottom - 13 * static_cast<float>(line);
            if (line < row.description.size())
                Words(test, row.description[line], 110, at);
            if (line < row.notes.size())
                Words(test, row.notes[line], 400, at);
        }
        bottom -= 13 * static_cast<float>(lines - 1) + 16.5f;
    }
    test.Path(test.factory.Rule(left, bottom + 12, right, bottom + 12, 0.5f));
    Words(test, "lantern characteristic clerk copper correspondence harvest folio", 72, bottom - 14);
    EXPECT_EQ(CsvOfOnlyTable(test), "Ref,Description,Owner,Notes\n"
                                    "R01,\"harbour meadow lantern copper\nvillage canal\",Ines,\"quay ledger harbour canal\nsurvey\"\n"
                                    "R02,\"ledger survey harbour canal\norchard parcel timber quay lantern\nquay\",Oskar,"
                                    "\"canal timber parcel meadow\norchard\"\n"
                                    "R03,\"copper village harbour canal\norchard canal\",Zara,\"meadow orchard lantern quay\nledger\"\n"
                                    "R04,\"lantern survey timber quays\nharbour canal meadow orchard\norchard\",Hiro,village\n");
}

// Rows set at one pitch under a label of several rows are rows of their own, not lines of the
// label's neighbour cell, even where the table ends under them.
TEST(PageAnalysisTest, CsvOfABorderlessTableKeepsRowsSetAtOnePitch)
{
    TestPage test;
    Words(test, "The harbour clerks keep these figures for the board and report them every month of the year", 72, 700);
    const char* const rows[][4] = {{"Gears", "Ferry", "Barge", "Tug"}, {"0", "3", "12", "4"}, {"", "4", "", ""},
                                   {"", "5", "", ""}, {"1", "3", "7", "2"}, {"", "4", "", ""}, {"", "5", "", ""}};
    float bottom = 660;
    for (const auto& row : rows) {
        for (int c = 0; c < 4; ++c)
            if (*row[c])
                Words(test, row[c], 72 + 60 * static_cast<float>(c), bottom);
        bottom -= 11;
    }
    EXPECT_EQ(CsvOfOnlyTable(test), "Gears,Ferry,Barge,Tug\n0,3,12,4\n,4,,\n,5,,\n1,3,7,2\n,4,,\n,5,,\n");
}

TEST(PageAnalysisTest, CsvOfAStatementJoinsCurrencySignsToTheirAmounts)
{
    // A statement without a grid: the dollar signs stand apart at the left of their amount
    // columns, flush with the rules drawn over and under the totals.
    TestPage test;
    const float columnLeft[] = {200, 290, 380};
    const auto amounts = [&](float bottom, const std::vector<std::u16string>& texts, bool signs) {
        for (size_t i = 0; i < texts.size(); ++i) {
            const float right = columnLeft[i] + 70;
            if (signs)
                test.Phrase(u"$", columnLeft[i], bottom);
            test.Phrase(texts[i], right - 5 * static_cast<float>(texts[i].size()), bottom);
        }
    };
    amounts(700, {u"2014", u"2013", u"Change"}, false);
    test.Phrase(u"Income", 60, 685);
    float bottom = 670;
    const char16_t* const labels[] = {u"Channel", u"Northern", u"Office", u"Measure", u"Vessel", u"Record"};
    for (int i = 0; i < 6; ++i, bottom -= 15) {
        test.Phrase(labels[i], 72, bottom);
        amounts(bottom, {u"47,390", u"(421)", u"9,137"}, i == 0);
    }
    test.Phrase(u"Net", 60, bottom - 4);
    amounts(bottom - 4, {u"149,687", u"(64,029)", u"213,716"}, true);
    for (const float x : columnLeft) {
        test.Path(test.factory.Rule(x, bottom + 9, x + 70, bottom + 9, 0.5f));
        test.Path(test.factory.Rule(x, bottom - 7, x + 70, bottom - 7, 0.5f));
        test.Path(test.factory.Rule(x, bottom - 9, x + 70, bottom - 9, 0.5f));
    }
    std::string expected = ",2014,2013,Change\nIncome,,,\n";
    for (int i = 0; i < 6; ++i)
        expected += Narrow(CEDOCString(labels[i])) + (i == 0 ? ",\"$47,390\",$(421),\"$9,137\"\n" : ",\"47,390\",(421),\"9,137\"\n");
    expected += "Net,\"$149,687\",\"$(64,029)\",\"$213,716\"\n";
    EXPECT_EQ(CsvOfOnlyTable(test), expected);
}

// The word boxes of statements as a spreadsheet export sets them: amounts flush right, a dollar
// sign at the left of each amount column in the first and the total rows, headings flush right
// over their amounts (the last wider than them, and in the second close to the year before it),
// rules over and under the totals only.
TEST(PageAnalysisTest, CsvOfStatementsFromTheirWordBoxes)
{
    struct Word {
        const char16_t* text;
        float left, right;
    };
    struct Line {
        float bottom;
        std::vector<Word> words;
    };
    struct Case {
        const char* name;
        float size;
        std::vector<Line> lines;
        std::vector<float> signs;     // the left ends of the rules, at the dollar signs
        float width;                  // the rules' length
        float overTotals;             // the rule over the totals
        const char* csv;
    };
    const Case cases[] = {
        {"a heading wider than its amounts",
         9.5f,
         {
             {616.7f, {{u"2016", 323.8f, 354.4f}, {u"2015", 401.1f, 431.7f}, {u"Movement", 443.9f, 509.1f}}},
             {595.9f, {{u"Receipts", 120.2f, 173.6f}}},
             {575.1f, {{u"Weather", 131.5f, 178.5f}, {u"timber", 182.0f, 218.3f}, {u"$", 289.9f, 296.9f}, {u"30,490", 315.9f, 354.4f}, {u"$", 367.2f, 374.2f}, {u"83,588", 393.3f, 431.7f}, {u"$", 444.5f, 451.5f}, {u"(53,098)", 466.3f, 513.4f}}},
             {554.3f, {{u"Lantern", 131.5f, 173.9f}, {u"market", 177.4f, 216.9f}, {u"47,317", 315.9f, 354.4f}, {u"69,767", 393.3f, 431.7f}, {u"(22,450)", 466.3f, 513.4f}}},
             {533.5f, {{u"Meadow", 131.5f, 177.2f}, {u"parcel", 180.7f, 214.8f}, {u"30,191", 315.9f, 354.4f}, {u"53,410", 393.3f, 431.7f}, {u"(23,219)", 466.3f, 513.4f}}},
             {512.8f, {{u"Clerk", 131.5f, 159.9f}, {u"river", 163.4f, 188.8f}, {u"(783)", 329.1f, 358.7f}, {u"96,177", 393.3f, 431.7f}, {u"(96,960)", 466.3f, 513.4f}}},
             {492.0f, {{u"Quay", 131.5f, 160.4f}, {u"granary", 163.9f, 206.9f}, {u"37,820", 315.9f, 354.4f}, {u"30,895", 393.3f, 431.7f}, {u"6,925", 477.6f, 509.1f}}},
             {471.2f, {{u"Payments", 120.2f, 181.4f}}},
             {450.4f, {{u"Winter", 131.5f, 168.0f}, {u"ferry", 171.5f, 197.7f}, {u"(93,059)", 311.6f, 358.7f}, {u"(41,687)", 389.0f, 436.0f}, {u"(51,372)", 466.3f, 513.4f}}},
             {429.6f, {{u"Harvest", 131.5f, 174.4f}, {u"measure", 177.9f, 226.1f}, {u"(63,402)", 311.6f, 358.7f}, {u"(42,583)", 389.0f, 436.0f}, {u"(20,819)", 466.3f, 513.4f}}},
             {408.8f, {{u"Parcel", 131.5f, 165.3f}, {u"signal", 168.8f, 201.3f}, {u"(3,733)", 318.6f, 358.7f}, {u"(9,569)", 396.0f, 436.0f}, {u"5,836", 477.6f, 509.1f}}},
             {388.0f, {{u"Lantern", 131.5f, 173.9f}, {u"summary", 177.4f, 229.3f}, {u"(44,059)", 311.6f, 358.7f}, {u"(24,977)", 389.0f, 436.0f}, {u"(19,082)", 466.3f, 513.4f}}},
             {367.2f, {{u"Inland", 131.5f, 165.5f}, {u"steady", 169.0f, 206.0f}, {u"(44,408)", 311.6f, 358.7f}, {u"(29,503)", 389.0f, 436.0f}, {u"(14,905)", 466.3f, 513.4f}}},
             {342.3f, {{u"Total", 120.2f, 151.7f}, {u"$", 289.9f, 297.5f}, {u"(103,626)", 298.6f, 358.7f}, {u"$", 367.2f, 374.9f}, {u"185,518", 381.6f, 431.7f}, {u"$", 444.5f, 452.2f}, {u"(289,144)", 453.2f, 513.4f}}},
         },
         {289.9f, 367.2f, 444.5f}, 69.0f, 357.8f,
         ",2016,2015,Movement\nReceipts,,,\nWeather timber,\"$30,490\",\"$83,588\",\"$(53,098)\"\nLantern market,\"47,317\",\"69,767\",\"(22,450)\"\nMeadow parcel,\"30,191\",\"53,410\",\"(23,219)\"\nClerk river,(783),\"96,177\",\"(96,960)\"\nQuay granary,\"37,820\",\"30,895\",\"6,925\"\nPayments,,,\nWinter ferry,\"(93,059)\",\"(41,687)\",\"(51,372)\"\nHarvest measure,\"(63,402)\",\"(42,583)\",\"(20,819)\"\nParcel signal,\"(3,733)\",\"(9,569)\",\"5,836\"\nLantern summary,\"(44,059)\",\"(24,977)\",\"(19,082)\"\nInland steady,\"(44,408)\",\"(29,503)\",\"(14,905)\"\nTotal,\"$(103,626)\",\"$185,518\",\"$(289,144)\"\n"},
        {"a heading close to the year before it",
         9.5f,
         {
             {605.2f, {{u"2011", 302.4f, 329.1f}, {u"2010", 369.3f, 396.0f}, {u"Movement", 403.5f, 462.9f}}},
             {586.8f, {{u"Revenue", 126.7f, 176.7f}}},
             {568.5f, {{u"Merchant", 138.0f, 188.1f}, {u"village", 191.4f, 225.4f}, {u"$", 274.7f, 281.3f}, {u"55,752", 292.4f, 329.1f}, {u"$", 341.6f, 348.2f}, {u"40,287", 359.3f, 396.0f}, {u"$", 408.5f, 415.1f}, {u"15,465", 426.2f, 462.9f}}},
             {550.1f, {{u"Cargo", 138.0f, 170.7f}, {u"column", 174.1f, 212.7f}, {u"70,004", 292.4f, 329.1f}, {u"37,848", 359.3f, 396.0f}, {u"32,156", 426.2f, 462.9f}}},
             {531.7f, {{u"Northern", 138.0f, 184.7f}, {u"folio", 188.1f, 210.1f}, {u"90,016", 292.4f, 329.1f}, {u"10,467", 359.3f, 396.0f}, {u"79,549", 426.2f, 462.9f}}},
             {513.4f, {{u"Market", 138.0f, 174.7f}, {u"record", 178.1f, 212.1f}, {u"(736)", 305.1f, 333.1f}, {u"40,446", 359.3f, 396.0f}, {u"(41,182)", 422.2f, 466.9f}}},
             {495.0f, {{u"Vessel", 138.0f, 174.1f}, {u"office", 177.4f, 206.1f}, {u"81,632", 292.4f, 329.1f}, {u"74,039", 359.3f, 396.0f}, {u"7,593", 432.8f, 462.9f}}},
             {476.7f, {{u"Beacon", 138.0f, 178.7f}, {u"merchant", 182.1f, 232.1f}, {u"58,109", 292.4f, 329.1f}, {u"26,967", 359.3f, 396.0f}, {u"31,142", 426.2f, 462.9f}}},
             {458.3f, {{u"Expenses", 126.7f, 182.7f}}},
             {439.9f, {{u"Village", 138.0f, 174.1f}, {u"bridge", 177.4f, 210.7f}, {u"(57,412)", 288.4f, 333.1f}, {u"(21,980)", 355.3f, 400.0f}, {u"(35,432)", 422.2f, 466.9f}}},
             {421.6f, {{u"Merchant", 138.0f, 188.1f}, {u"cargo", 191.4f, 221.4f}, {u"(94,187)", 288.4f, 333.1f}, {u"(63,658)", 355.3f, 400.0f}, {u"(30,529)", 422.2f, 466.9f}}},
             {403.2f, {{u"Channel", 138.0f, 182.7f}, {u"inland", 186.1f, 218.1f}, {u"(34,897)", 288.4f, 333.1f}, {u"(29,801)", 355.3f, 400.0f}, {u"(5,096)", 428.9f, 466.9f}}},
             {384.9f, {{u"Ledger", 138.0f, 175.4f}, {u"folio", 178.7f, 200.7f}, {u"(72,911)", 288.4f, 333.1f}, {u"(2,905)", 362.0f, 400.0f}, {u"(70,006)", 422.2f, 466.9f}}},
             {366.5f, {{u"Journal", 138.0f, 177.4f}, {u"column", 180.7f, 219.4f}, {u"(3,097)", 295.1f, 333.1f}, {u"(63,234)", 355.3f, 400.0f}, {u"60,137", 426.2f, 462.9f}}},
             {348.1f, {{u"Lantern", 138.0f, 178.7f}, {u"season", 182.1f, 220.8f}, {u"(85,117)", 288.4f, 333.1f}, {u"(95,975)", 355.3f, 400.0f}, {u"10,858", 426.2f, 462.9f}}},
             {329.8f, {{u"Cargo", 138.0f, 170.7f}, {u"column", 174.1f, 212.7f}, {u"(45,978)", 288.4f, 333.1f}, {u"(72,707)", 355.3f, 400.0f}, {u"26,729", 426.2f, 462.9f}}},
             {307.7f, {{u"Total", 126.7f, 155.4f}, {u"$", 274.7f, 281.3f}, {u"(38,822)", 288.4f, 333.1f}, {u"$", 341.6f, 348.2f}, {u"(120,206)", 348.6f, 400.0f}, {u"$", 408.5f, 415.1f}, {u"81,384", 426.2f, 462.9f}}},
         },
         {274.7f, 341.6f, 408.5f}, 58.5f, 321.0f,
         ",2011,2010,Movement\nRevenue,,,\nMerchant village,\"$55,752\",\"$40,287\",\"$15,465\"\nCargo column,\"70,004\",\"37,848\",\"32,156\"\nNorthern folio,\"90,016\",\"10,467\",\"79,549\"\nMarket record,(736),\"40,446\",\"(41,182)\"\nVessel office,\"81,632\",\"74,039\",\"7,593\"\nBeacon merchant,\"58,109\",\"26,967\",\"31,142\"\nExpenses,,,\nVillage bridge,\"(57,412)\",\"(21,980)\",\"(35,432)\"\nMerchant cargo,\"(94,187)\",\"(63,658)\",\"(30,529)\"\nChannel inland,\"(34,897)\",\"(29,801)\",\"(5,096)\"\nLedger folio,\"(72,911)\",\"(2,905)\",\"(70,006)\"\nJournal column,\"(3,097)\",\"(63,234)\",\"60,137\"\nLantern season,\"(85,117)\",\"(95,975)\",\"10,858\"\nCargo column,\"(45,978)\",\"(72,707)\",\"26,729\"\nTotal,\"$(38,822)\",\"$(120,206)\",\"$81,384\"\n"},
        {"a heading set so close to the year that the year's amounts span two columns",
         9.5f,
         {
             {672.2f, {{u"2028", 308.3f, 334.8f}, {u"2027", 367.7f, 394.1f}, {u"Difference", 397.7f, 453.5f}}},
             {655.3f, {{u"Income", 100.9f, 139.7f}}},
             {638.4f, {{u"Folio", 112.3f, 134.6f}, {u"printer", 137.6f, 169.7f}, {u"$", 287.6f, 293.6f}, {u"56,766", 301.5f, 334.7f}, {u"$", 347.0f, 353.0f}, {u"87,597", 360.9f, 394.1f}, {u"$", 406.3f, 412.4f}, {u"(30,831)", 416.6f, 457.2f}}},
             {621.5f, {{u"Weather", 112.3f, 152.8f}, {u"ledger", 155.8f, 186.1f}, {u"95,369", 301.5f, 334.7f}, {u"19,059", 360.9f, 394.1f}, {u"76,310", 420.3f, 453.5f}}},
             {604.6f, {{u"Summary", 112.3f, 158.2f}, {u"journal", 161.2f, 194.1f}, {u"95,098", 301.5f, 334.7f}, {u"49,615", 360.9f, 394.1f}, {u"45,483", 420.3f, 453.5f}}},
             {587.7f, {{u"Ledger", 112.3f, 145.2f}, {u"granary", 148.2f, 185.4f}, {u"(417)", 312.9f, 338.4f}, {u"56,814", 360.9f, 394.1f}, {u"(57,231)", 416.6f, 457.2f}}},
             {570.7f, {{u"Timber", 112.3f, 145.7f}, {u"bridge", 148.8f, 179.2f}, {u"17,417", 301.5f, 334.7f}, {u"53,826", 360.9f, 394.1f}, {u"(36,409)", 416.6f, 457.2f}}},
             {553.8f, {{u"Morning", 112.3f, 150.9f}, {u"timber", 153.9f, 185.3f}, {u"61,202", 301.5f, 334.7f}, {u"56,075", 360.9f, 394.1f}, {u"5,127", 426.3f, 453.5f}}},
             {536.9f, {{u"Costs", 100.9f, 130.3f}}},
             {520.0f, {{u"Record", 112.3f, 145.7f}, {u"folio", 148.7f, 168.9f}, {u"(8,532)", 303.8f, 338.4f}, {u"(94,723)", 357.2f, 397.8f}, {u"86,191", 420.3f, 453.5f}}},
             {503.1f, {{u"Market", 112.3f, 145.2f}, {u"vessel", 148.3f, 178.1f}, {u"(81,958)", 297.8f, 338.4f}, {u"(95,410)", 357.2f, 397.8f}, {u"13,452", 420.3f, 453.5f}}},
             {486.2f, {{u"Journal", 112.3f, 145.3f}, {u"record", 148.3f, 179.0f}, {u"(97,337)", 297.8f, 338.4f}, {u"(56,413)", 357.2f, 397.8f}, {u"(40,924)", 416.6f, 457.2f}}},
             {469.3f, {{u"Inland", 112.3f, 141.6f}, {u"clerk", 144.6f, 167.7f}, {u"(77,960)", 297.8f, 338.4f}, {u"(24,449)", 357.2f, 397.8f}, {u"(53,511)", 416.6f, 457.2f}}},
             {452.4f, {{u"Ledger", 112.3f, 145.2f}, {u"valley", 148.2f, 176.4f}, {u"(84,440)", 297.8f, 338.4f}, {u"(56,568)", 357.2f, 397.8f}, {u"(27,872)", 416.6f, 457.2f}}},
             {435.5f, {{u"Column", 112.3f, 148.6f}, {u"meadow", 151.7f, 192.2f}, {u"(48,437)", 297.8f, 338.4f}, {u"(23,844)", 357.2f, 397.8f}, {u"(24,593)", 416.6f, 457.2f}}},
             {418.6f, {{u"Inland", 112.3f, 141.6f}, {u"archive", 144.6f, 179.7f}, {u"(77,007)", 297.8f, 338.4f}, {u"(72,850)", 357.2f, 397.8f}, {u"(4,157)", 422.6f, 457.2f}}},
             {401.6f, {{u"Survey", 112.3f, 145.3f}, {u"market", 148.3f, 182.4f}, {u"(58,692)", 297.8f, 338.4f}, {u"(97,842)", 357.2f, 397.8f}, {u"39,150", 420.3f, 453.5f}}},
             {381.4f, {{u"Net", 100.9f, 119.8f}, {u"result", 123.2f, 154.5f}, {u"(208,928)", 286.5f, 338.4f}, {u"$", 287.6f, 293.6f}, {u"(199,113)", 345.9f, 397.8f}, {u"$", 347.0f, 353.0f}, {u"$", 406.3f, 413.0f}, {u"(9,815)", 418.5f, 457.2f}}},
         },
         {287.6f, 347.0f, 406.3f}, 50.9f, 394.0f,
         // (the totals' signs are drawn over their wide amounts' opening parentheses)
         ",2028,2027,Difference\nIncome,,,\nFolio printer,\"$56,766\",\"$87,597\",\"$(30,831)\"\nWeather ledger,\"95,369\",\"19,059\",\"76,310\"\nSummary journal,\"95,098\",\"49,615\",\"45,483\"\nLedger granary,(417),\"56,814\",\"(57,231)\"\nTimber bridge,\"17,417\",\"53,826\",\"(36,409)\"\nMorning timber,\"61,202\",\"56,075\",\"5,127\"\nCosts,,,\nRecord folio,\"(8,532)\",\"(94,723)\",\"86,191\"\nMarket vessel,\"(81,958)\",\"(95,410)\",\"13,452\"\nJournal record,\"(97,337)\",\"(56,413)\",\"(40,924)\"\nInland clerk,\"(77,960)\",\"(24,449)\",\"(53,511)\"\nLedger valley,\"(84,440)\",\"(56,568)\",\"(27,872)\"\nColumn meadow,\"(48,437)\",\"(23,844)\",\"(24,593)\"\nInland archive,\"(77,007)\",\"(72,850)\",\"(4,157)\"\nSurvey market,\"(58,692)\",\"(97,842)\",\"39,150\"\nNet result,\"$(208,928)\",\"$(199,113)\",\"$(9,815)\"\n"},
        {"a heading drawn back over the year before it, over totals whose signs are drawn over them",
         12.0f,
         {
             {567.0f, {{u"2013", 316.7f, 350.1f}, {u"2012", 377.1f, 410.6f}, {u"Movement", 399.9f, 471.0f}}},
             {545.0f, {{u"Receipts", 157.6f, 215.8f}}},
             {523.1f, {{u"Record", 168.9f, 211.2f}, {u"printer", 215.0f, 255.5f}, {u"$", 302.9f, 310.5f}, {u"28,011", 308.1f, 350.1f}, {u"$", 363.3f, 370.9f}, {u"88,804", 368.6f, 410.5f}, {u"$", 423.7f, 431.4f}, {u"(60,793)", 424.3f, 475.6f}}},
             {501.1f, {{u"Ledger", 168.9f, 210.6f}, {u"meadow", 214.4f, 265.6f}, {u"51,275", 308.1f, 350.1f}, {u"14,732", 368.6f, 410.5f}, {u"36,543", 429.0f, 471.0f}}},
             {479.2f, {{u"Inland", 168.9f, 206.0f}, {u"cargo", 209.8f, 243.7f}, {u"12,546", 308.1f, 350.1f}, {u"49,739", 368.6f, 410.5f}, {u"(37,193)", 424.3f, 475.6f}}},
             {457.2f, {{u"Survey", 168.9f, 210.7f}, {u"quay", 214.5f, 244.2f}, {u"(107)", 322.5f, 354.8f}, {u"49,722", 368.6f, 410.5f}, {u"(49,829)", 424.3f, 475.6f}}},
             {435.2f, {{u"Margin", 168.9f, 210.2f}, {u"quay", 214.0f, 243.7f}, {u"97,301", 308.1f, 350.1f}, {u"3,159", 376.2f, 410.5f}, {u"94,142", 429.0f, 471.0f}}},
             {413.3f, {{u"Summary", 168.9f, 226.9f}, {u"margin", 230.8f, 273.3f}, {u"32,785", 308.1f, 350.1f}, {u"5,682", 376.2f, 410.5f}, {u"27,103", 429.0f, 471.0f}}},
             {391.3f, {{u"Costs", 157.6f, 194.7f}}},
             {369.4f, {{u"Parcel", 168.9f, 205.8f}, {u"northern", 209.6f, 261.7f}, {u"(57,675)", 303.4f, 354.8f}, {u"(31,674)", 363.9f, 415.2f}, {u"(26,001)", 424.3f, 475.6f}}},
             {347.4f, {{u"Northern", 168.9f, 222.4f}, {u"printer", 226.2f, 266.8f}, {u"(19,508)", 303.4f, 354.8f}, {u"(78,468)", 363.9f, 415.2f}, {u"58,960", 429.0f, 471.0f}}},
             {325.4f, {{u"Cargo", 168.9f, 204.6f}, {u"timber", 208.4f, 248.0f}, {u"(78,959)", 303.4f, 354.8f}, {u"(25,553)", 363.9f, 415.2f}, {u"(53,406)", 424.3f, 475.6f}}},
             {303.5f, {{u"Bridge", 168.9f, 208.1f}, {u"weather", 211.9f, 261.1f}, {u"(81,760)", 303.4f, 354.8f}, {u"(75,711)", 363.9f, 415.2f}, {u"(6,049)", 431.9f, 475.6f}}},
             {277.2f, {{u"Total", 157.6f, 192.0f}, {u"(42,332)", 297.5f, 354.8f}, {u"$", 302.9f, 311.2f}, {u"$", 363.3f, 371.7f}, {u"5,690", 372.6f, 410.6f}, {u"(48,022)", 418.4f, 475.7f}, {u"$", 423.7f, 432.1f}}},
         },
         {302.9f, 363.3f, 423.7f}, 51.9f, 293.7f,
         ",2013,2012,Movement\nReceipts,,,\nRecord printer,\"$28,011\",\"$88,804\",\"$(60,793)\"\nLedger meadow,\"51,275\",\"14,732\",\"36,543\"\nInland cargo,\"12,546\",\"49,739\",\"(37,193)\"\nSurvey quay,(107),\"49,722\",\"(49,829)\"\nMargin quay,\"97,301\",\"3,159\",\"94,142\"\nSummary margin,\"32,785\",\"5,682\",\"27,103\"\nCosts,,,\nParcel northern,\"(57,675)\",\"(31,674)\",\"(26,001)\"\nNorthern printer,\"(19,508)\",\"(78,468)\",\"58,960\"\nCargo timber,\"(78,959)\",\"(25,553)\",\"(53,406)\"\nBridge weather,\"(81,760)\",\"(75,711)\",\"(6,049)\"\nTotal,\"$(42,332)\",\"$5,690\",\"$(48,022)\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPage test;
        float lowest = 1e30f;
        for (const Line& line : c.lines) {
            lowest = std::min(lowest, line.bottom);
            for (const Word& word : line.words) {
                CEDOCPhrase* phrase =
                    test.factory.PhraseIn(word.text, CEDOCRect(word.left, line.bottom + c.size, word.right, line.bottom), c.size);
                test.factory.Release(phrase);
                test.page->phrases.AddTail(phrase);
            }
        }
        for (const float left : c.signs) {
            test.Path(test.factory.Rule(left, c.overTotals, left + c.width, c.overTotals, 0.5f));
            for (const float under : {0.35f, 0.55f})
                test.Path(test.factory.Rule(left, lowest - under * c.size, left + c.width, lowest - under * c.size, 0.5f));
        }
        EXPECT_EQ(CsvOfOnlyTable(test), c.csv);
    }
}

// Headings set flush with their columns' text, a little more than a word space apart: the second,
// flush right with the amounts of the column after, stands over that column's empty cell and
// over the gap before it, and is that column's heading.
TEST(PageAnalysisTest, CsvOfHeadingsAWordSpaceApartOverTheirColumns)
{
    struct Word {
        const char16_t* text;
        float left, right;
    };
    const std::vector<std::pair<float, std::vector<Word>>> lines = {
        {701.5f, {{u"Vessel", 54.1f, 98.1f}, {u"Lantern", 172.0f, 224.6f}, {u"Copper", 231.1f, 279.4f}, {u"Steady", 296.5f, 343.6f}}},
        {679.6f, {{u"Cargo", 54.1f, 89.8f}, {u"ledger", 93.6f, 131.9f}, {u"Bridge", 172.0f, 211.1f}, {u"266", 256.5f, 279.4f}, {u"266.23", 301.6f, 343.6f}}},
        {657.6f, {{u"Winter", 54.1f, 94.0f}, {u"steady", 97.8f, 138.2f}, {u"Inland", 172.0f, 209.1f}, {u"325", 256.5f, 279.4f}, {u"348.86", 301.6f, 343.6f}}},
        {635.6f, {{u"Cargo", 54.1f, 89.8f}, {u"quay", 93.6f, 123.3f}, {u"Valley", 172.0f, 208.7f}, {u"895", 256.5f, 279.4f}, {u"279.29", 301.6f, 343.6f}}},
        {613.7f, {{u"Timber", 54.1f, 96.4f}, {u"market", 100.2f, 143.3f}, {u"Folio", 172.0f, 200.3f}, {u"982", 256.5f, 279.4f}, {u"73.15", 309.2f, 343.6f}}},
        {591.7f, {{u"Winter", 54.1f, 94.0f}, {u"winter", 97.8f, 135.6f}, {u"Signal", 172.0f, 208.9f}, {u"289", 256.5f, 279.4f}, {u"158.26", 301.6f, 343.6f}}},
        {569.8f, {{u"Steady", 54.1f, 95.9f}, {u"winter", 99.7f, 137.5f}, {u"Cargo", 172.0f, 207.6f}, {u"18", 264.1f, 279.4f}, {u"400.68", 301.6f, 343.6f}}},
    };
    TestPage test;
    for (const auto& [bottom, words] : lines)
        for (const Word& word : words) {
            CEDOCPhrase* phrase = test.factory.PhraseIn(word.text, CEDOCRect(word.left, bottom + 12, word.right, bottom), 12);
            test.factory.Release(phrase);
            test.page->phrases.AddTail(phrase);
        }
    EXPECT_EQ(CsvOfOnlyTable(test), "Vessel,Lantern,Copper,Steady\nCargo ledger,Bridge,266,266.23\nWinter steady,Inland,325,348.86\n"
                                    "Cargo quay,Valley,895,279.29\nTimber market,Folio,982,73.15\nWinter winter,Signal,289,158.26\n"
                                    "Steady winter,Cargo,18,400.68\n");
}

TEST(PageAnalysisTest, RuledTableBecomesOneTableSegment)
{
    TestPage test;
    RuledTable(test);
    BWSZones zones = BWSZones::ForCaller(BWSZones::Caller::RtfPage);
    Result result;
    zones.AnalyzePage(*test.page, result.groups, result.textBoxes, nullptr, 1, nullptr);

    const BTable* table = nullptr;
    for (CEDOCObGroupList* band : result.groups)
        for (CEDOCObGroup* group : band->groups)
            for (ListPosition p = group->objects.GetHeadPosition(); p;) {
                const auto* segment = static_cast<const BSegment*>(group->objects.GetNextValue(p));
                if (const auto* found = dynamic_cast<const BTable*>(segment->GetStructure())) {
                    EXPECT_EQ(table, nullptr) << "one table only";
                    table = found;
                    EXPECT_EQ(segment->GetKind(), kSegmentTable);
                }
            }
    ASSERT_NE(table, nullptr);
    // The grid keeps a row and a column for every ruling edge; the text rows read in order.
    std::vector<std::string> rows;
    for (ListPosition p = table->rows.GetHeadPosition(); p;) {
        const auto* row = static_cast<const BRow*>(table->rows.GetNextValue(p));
        std::string line;
        ListPosition c;
        for (const BCell* cell = row->FirstCell(c); cell; cell = row->NextCell(c))
            if (const std::string text = Narrow(cell->GetPlainText(false)); !text.empty())
                line += (line.empty() ? "" : "|") + text;
        if (!line.empty())
            rows.push_back(line);
    }
    const std::vector<std::string> expected = {"harbour|meadow|lantern|copper", "201|202|203|204",
                                               "301|302|303|304", "401|402|403|404", "501|502|503|504"};
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(GroupWords(result.groups).size(), 20u);
}

TEST(PageAnalysisTest, TinyPathsHeldBackAndPhraseEdgesRounded)
{
    TestPage test;
    test.Column('L', 60.123f, 690, 3);
    test.Phrase(u"edge", 300.125f, 600);
    CEDOCPath* tiny = test.factory.Box(CEDOCRect(500, 101, 501, 100), true);
    CEDOCPath* wider = test.factory.Box(CEDOCRect(500, 201, 501.01f, 200), true);
    test.Path(tiny);
    test.Path(wider);
    BWSZones zones = BWSZones::ForCaller(BWSZones::Caller::RtfPage);
    CEDOCObList heldBack(10), pieces(10);
    CEDOCRect content;
    zones.CollectPageObjects(*test.page, heldBack, content, pieces, nullptr, nullptr);
    EXPECT_TRUE(heldBack.Find(tiny));
    EXPECT_FALSE(heldBack.Find(wider));
    bool sawLeft = false, sawEdge = false;
    for (ListPosition p = pieces.GetHeadPosition(); p;) {
        const CEDOCConstruct* piece = AsConstruct(pieces.GetNextValue(p));
        if (piece->left < 61) {
            EXPECT_FLOAT_EQ(piece->left, 60.12f);
            sawLeft = true;
        }
        if (piece->left > 299 && piece->left < 301) {
            EXPECT_FLOAT_EQ(piece->left, 300.13f);
            sawEdge = true;
        }
    }
    EXPECT_TRUE(sawLeft && sawEdge);
    EXPECT_LE(content.left, 60.2f);
    EXPECT_GE(content.top, 700.f);
    test.page->paths.AddTailList(heldBack);
    test.page->phrases.AddTailList(pieces);
}

// A caption floating over the left column, framed or not: the column's lines wrap left of it,
// its baselines match none of theirs, and the column mixes two sizes. The caption comes out
// as a text box of its own; the column's lines keep only their words.
TEST(PageAnalysisTest, CaptionOverAColumnIsATextBox)
{
    struct Case {
        const char* name;
        bool framed;
    };
    const Case cases[] = {{"plain caption", false}, {"framed caption", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPage test;
        test.Phrase(u"Heading", 60, 706, 14);
        for (int line = 0; line < 30; ++line) {
            const float bottom = 690 - 12 * static_cast<float>(line);
            const bool wrapped = line >= 8 && line < 14;
            float x = 60;
            for (int word = 0; x < (wrapped ? 120.f : 200.f); ++word) {
                const std::u16string text = kWords[(line * 5 + word * 7) % 12];
                test.Phrase(text, x, bottom, line == 2 && word == 1 ? 11 : 10);
                x += (static_cast<float>(text.size()) + 1) * 5;
            }
        }
        test.Column('R', 330, 690, 30);
        test.Phrase(u"Figure", 160, 690 - 12 * 10 - 5, 8);
        test.Phrase(u"caption", 190, 690 - 12 * 10 - 5, 8);
        test.Phrase(u"spans", 160, 690 - 12 * 11 - 5, 8);
        test.Phrase(u"lines", 190, 690 - 12 * 11 - 5, 8);
        if (c.framed)
            test.Path(test.factory.Box(CEDOCRect(155, 690 - 12 * 9, 225, 690 - 12 * 12)));
        BWSZones zones = BWSZones::ForCaller(BWSZones::Caller::RtfPage);
        Result result;
        zones.AnalyzePage(*test.page, result.groups, result.textBoxes, nullptr, 1, nullptr);
        std::vector<std::string> boxWords;
        for (ListPosition p = result.textBoxes.GetHeadPosition(); p;) {
            CEDOCObList phrases(10);
            static_cast<const BSegment*>(result.textBoxes.GetNextValue(p))
                ->CollectObjectsByType(&phrases, nullptr, nullptr, nullptr);
            for (ListPosition q = phrases.GetHeadPosition(); q;)
                boxWords.push_back(Narrow(AsPhrase(phrases.GetNextValue(q))->text));
        }
        EXPECT_EQ(boxWords, (std::vector<std::string>{"Figure", "caption", "spans", "lines"}));
        const std::vector<std::string> words = GroupWords(result.groups);
        for (const char* word : {"Figure", "caption", "spans", "lines"})
            EXPECT_EQ(std::count(words.begin(), words.end(), word), 0) << word;
        EXPECT_EQ(std::count(words.begin(), words.end(), "Heading"), 1);
        EXPECT_EQ(std::count(words.begin(), words.end(), "Raa"), 1);
    }
}

// Lines whose first phrase is a number at x = 40 and whose text starts at x = 80.
// Right-to-left prose as the analysis sees it, mirrored: two short columns of Arabic words on
// common baselines, every line flush with its column's right edge and ragged on the left.
TEST(PageAnalysisTest, ShortRightToLeftColumnsStayColumns)
{
    const char16_t* const arabic[] = {u"\u0645\u0637\u0631", u"\u0648\u0627\u062f\u064a", u"\u0628\u062d\u0631",
                                      u"\u0633\u0648\u0642", u"\u062c\u0633\u0631", u"\u0646\u0647\u0631\u002e"};
    TestPage test;
    for (const float right : {330.0f, 530.0f})
        for (int line = 0; line < 6; ++line) {
            const float bottom = 700 - 29 * static_cast<float>(line);
            float x = right;
            const int words = 4 + (line * 2 + static_cast<int>(right) / 10) % 3;
            for (int word = 0; word < words; ++word) {
                const std::u16string text = arabic[(line + word * 5) % 6];
                x -= static_cast<float>(text.size()) * 6;
                test.Phrase(text, x, bottom, 12);
                x -= 4;
            }
        }
    BWSZones zones = BWSZones::ForCaller(BWSZones::Caller::RtfPage);
    std::string tree;
    zones.inspectTree = [&tree](const BSubpage& root) { tree = PrintSubpages(root); };
    Result result;
    zones.AnalyzePage(*test.page, result.groups, result.textBoxes, nullptr, 1, &result.lineNumbers);
    // One leaf a column, not one leaf reading across the gutter.
    std::string shape;
    for (size_t i = 0; i < tree.size(); ++i)
        if (tree[i] == '"')
            i = tree.find('"', i + 1);
        else
            shape += tree[i];
    EXPECT_EQ(shape, "(cols (leaf ) (leaf ))") << tree;
}

// Four narrow columns of text on common baselines, a word or two a line, a line keeping one word
// when the next would not fit: justified (a line of several words runs from edge to edge), or
// set flush right and ragged on the left as right-to-left text comes to the analysis. Each word
// names its column by its first letter.
TEST(PageAnalysisTest, NarrowColumnsOfRunningTextAreReadColumnByColumn)
{
    const char16_t* const words[] = {u"harbour", u"meadows", u"lantern", u"copper", u"village", u"canal",
                                     u"ledger",  u"surveyors", u"orchard", u"parcel", u"timbers", u"quay"};
    constexpr float kWidth = 90, kSize = 10, kSpace = 2.5f, kCharWidth = 5;
    for (const bool flushRight : {false, true}) {
        SCOPED_TRACE(flushRight ? "flush right" : "justified");
        TestPage test;
        for (int column = 0; column < 4; ++column) {
            const float left = 60 + 110 * static_cast<float>(column);
            std::vector<std::u16string> paragraph;
            for (int word = 0; word < 34; ++word)
                paragraph.push_back(char16_t(u'a' + column) + std::u16string(words[(word * 7 + column * 5) % 12]));
            auto width = [&](size_t word) { return static_cast<float>(paragraph[word].size()) * kCharWidth; };
            float bottom = 700;
            for (size_t first = 0; first < paragraph.size(); bottom -= 12) {
                float used = width(first);
                size_t end = first + 1;
                while (end < paragraph.size() && used + kSpace + width(end) <= kWidth)
                    used += kSpace + width(end++);
                const bool justify = !flushRight && end - first > 1 && end < paragraph.size();
                const float gap = justify ? kSpace + (kWidth - used) / static_cast<float>(end - first - 1) : kSpace;
                float x = flushRight ? left + kWidth : left;
                for (size_t word = first; word < end; ++word) {
                    if (flushRight)
                        x -= width(word);
                    test.Phrase(paragraph[word], x, bottom, kSize);
                    x += flushRight ? -gap : width(word) + gap;
                }
                first = end;
            }
        }
        BWSZones zones = BWSZones::ForCaller(BWSZones::Caller::RtfPage);
        std::string tree;
        zones.inspectTree = [&tree](const BSubpage& root) { tree = PrintSubpages(root); };
        Result result;
        zones.AnalyzePage(*test.page, result.groups, result.textBoxes, nullptr, 1, &result.lineNumbers);
        const std::vector<std::string> read = GroupWords(result.groups);
        ASSERT_EQ(read.size(), 4u * 34u);
        std::string columns;
        for (const std::string& word : read)
            if (columns.empty() || columns.back() != word[0])
                columns += word[0];
        EXPECT_EQ(columns, "abcd") << tree;
    }
}

// The foot of a run of columns carried over to the top of a page: a few lines in each column,
// loosely set on common baselines, ragged on one side (the left, as right-to-left text comes to
// the analysis mirrored, or the right), a line keeping one word when the next would not fit; a
// column may hold a heading. A word's first letter names its column. A paragraph justified
// across the page whose word gaps line up over two lines is no pair of columns: there a word's
// first letter names its line.
TEST(PageAnalysisTest, ShortColumnsOfRunningTextAreReadColumnByColumn)
{
    const char16_t* const words[] = {u"harbour", u"meadows", u"lantern", u"copper", u"village", u"canal",
                                     u"ledger",  u"surveyors", u"orchard", u"parcel", u"timbers", u"quay"};
    constexpr float kWidth = 130, kSize = 12, kSpace = 3, kCharWidth = 6, kPitch = 27;
    struct Case {
        const char* name;
        bool flushRight;
        std::vector<int> lines;  // lines of each column
        int heading;             // the first column's heading comes before this line; -1 none
        const char* read;
        bool underText = false;  // under a paragraph across the page, at the page's foot
    };
    const Case cases[] = {
        {"three columns of three lines, ragged left", true, {3, 3, 3}, -1, "abc"},
        {"three columns of three lines, ragged right", false, {3, 3, 3}, -1, "abc"},
        {"two columns of two lines", true, {2, 2}, -1, "ab"},
        {"a heading inside the first of two", true, {3, 5}, 2, "ab"},
        {"three columns of three lines at the foot of a page, under a paragraph", true, {3, 3, 3}, -1, "pabc", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPage test;
        if (c.underText) {
            ProseParagraphs prose(test);
            prose.Paragraph('p', 70, 760, 450, 4, true, true);
        }
        for (std::size_t column = 0; column < c.lines.size(); ++column) {
            const float left = 70 + 160 * static_cast<float>(column);
            const auto prefix = char16_t(u'a' + column);
            float bottom = c.underText ? 180 : 740;
            int next = static_cast<int>(column) * 5;
            for (int line = 0; line < c.lines[column]; ++line, bottom -= kPitch) {
                if (column == 0 && line == c.heading) {
                    test.Phrase(std::u16string(1, prefix) + u"heading", c.flushRight ? left + kWidth - 96 : left,
                                bottom - 8, 16);
                    bottom -= 40;
                }
                std::vector<std::u16string> text;
                float used = -kSpace;
                for (;;) {
                    std::u16string word = prefix + std::u16string(words[next % 12]);
                    const float width = static_cast<float>(word.size()) * kCharWidth;
                    if (!text.empty() && used + kSpace + width > kWidth)
                        break;
                    used += kSpace + width;
                    text.push_back(word);
                    ++next;
                }
                float x = c.flushRight ? left + kWidth - used : left;
                for (const std::u16string& word : text) {
                    test.Phrase(word, x, bottom, kSize);
                    x += static_cast<float>(word.size()) * kCharWidth + kSpace;
                }
            }
        }
        std::string tree;
        EXPECT_EQ(PiecesRead(test, tree), c.read) << tree;
    }
    {
        SCOPED_TRACE("a justified paragraph whose word gaps line up");
        TestPage test;
        // Lines from 60 to 540 in three runs of words, the runs 7 points apart on the first two
        // lines; the third line ends the paragraph short.
        const float runs[][2] = {{60, 300}, {307, 400}, {407, 540}};
        int next = 0;
        for (int line = 0; line < 3; ++line) {
            const auto prefix = char16_t(u'a' + line);
            const float bottom = 600 - 14 * static_cast<float>(line);
            for (const auto& run : runs) {
                if (line == 2 && run[0] > 60)
                    break;
                std::vector<std::u16string> text;
                float used = -2.5f;
                for (;;) {
                    std::u16string word = prefix + std::u16string(words[next % 12]);
                    const float width = static_cast<float>(word.size()) * 5;
                    if (!text.empty() && used + 2.5f + width > run[1] - run[0])
                        break;
                    used += 2.5f + width;
                    text.push_back(word);
                    ++next;
                }
                const float gap = text.size() < 2 ? 0
                                                   : 2.5f + (run[1] - run[0] - used) / static_cast<float>(text.size() - 1);
                float x = run[0];
                for (std::size_t i = 0; i < text.size(); ++i) {
                    const float width = static_cast<float>(text[i].size()) * 5;
                    // The run's last word ends flush with it.
                    test.Phrase(text[i], i + 1 == text.size() && line < 2 ? run[1] - width : x, bottom);
                    x += width + gap;
                }
            }
        }
        std::string tree;
        EXPECT_EQ(PiecesRead(test, tree), "abc") << tree;
    }
}

// A short index under its heading, balanced over two columns: each column spaces its own lines,
// so most lines of one stand between two lines of the other, and the columns read one after the
// other. Tables of two columns as short stay tables read row by row: cells on one baseline a
// row; cells of two lines beside cells of one, set from the row's top; one-line cells centred
// beside cells of two lines, at a wide row pitch or a close one; cells of three lines centred
// beside cells of four. An entry's first letter names its column; the heading reads "i", the
// page number "7".
TEST(PageAnalysisTest, ShortIndexColumnsAreReadColumnByColumn)
{
    struct Line {
        char column;
        float indent, bottom;
    };
    struct Case {
        const char* name;
        std::vector<Line> lines;
        const char* read;
    };
    const Case cases[] = {
        {"an index balanced over two columns",
         {{'a', 0, 700}, {'a', 10, 688}, {'a', 20, 676}, {'a', 10, 664}, {'a', 0, 652},
          {'b', 0, 700}, {'b', 20, 684}, {'b', 20, 668}, {'b', 20, 652}},
         "iab7"},
        {"a table, its cells level a row",
         {{'a', 0, 700}, {'b', 0, 700}, {'a', 0, 688}, {'b', 0, 688}, {'a', 0, 676}, {'b', 0, 676},
          {'a', 0, 664}, {'b', 0, 664}, {'a', 0, 652}, {'b', 0, 652}},
         "iababababab7"},
        {"a table, cells of two lines set from the row's top",
         {{'a', 0, 700}, {'a', 0, 688}, {'b', 0, 700}, {'a', 0, 672}, {'b', 0, 672}, {'b', 0, 660},
          {'a', 0, 644}, {'a', 0, 632}, {'b', 0, 644}, {'a', 0, 616}, {'b', 0, 616}, {'b', 0, 604}},
         "iabababab7"},
        {"a table, one-line cells centred beside cells of two lines",
         {{'a', 0, 694}, {'b', 0, 700}, {'b', 0, 688}, {'a', 0, 664}, {'b', 0, 670}, {'b', 0, 658},
          {'a', 0, 634}, {'b', 0, 640}, {'b', 0, 628}, {'a', 0, 604}, {'b', 0, 610}, {'b', 0, 598}},
         "iabababab7"},
        {"a table, one-line cells centred on a wrapped cell's lines",
         {{'a', 0, 700}, {'b', 0, 700}, {'a', 0, 685.6f}, {'b', 0, 685.6f}, {'a', 0, 666.5f}, {'b', 0, 671.3f},
          {'b', 0, 661.7f}, {'a', 0, 647.4f}, {'b', 0, 647.4f}, {'a', 0, 628.3f}, {'b', 0, 633.1f}, {'b', 0, 623.5f},
          {'a', 0, 609.2f}, {'b', 0, 609.2f}},
         "iabababababab7"},
        {"a table, cells of three lines centred beside cells of four",
         {{'a', 0, 694}, {'a', 0, 682}, {'a', 0, 670}, {'b', 0, 700}, {'b', 0, 688}, {'b', 0, 676}, {'b', 0, 664},
          {'a', 0, 634}, {'a', 0, 622}, {'a', 0, 610}, {'b', 0, 640}, {'b', 0, 628}, {'b', 0, 616}, {'b', 0, 604},
          {'a', 0, 574}, {'a', 0, 562}, {'a', 0, 550}, {'b', 0, 580}, {'b', 0, 568}, {'b', 0, 556}, {'b', 0, 544}},
         "iababababababababab7"},
    };
    const char16_t* const words[] = {u"harbour", u"meadow", u"lantern", u"copper", u"village", u"canal"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPage test;
        test.Phrase(u"Index", 72, 730, 16);
        int next = 0;
        for (const Line& line : c.lines) {
            const float left = (line.column == 'a' ? 72 : 320) + line.indent;
            const std::u16string word = char16_t(line.column) + std::u16string(words[next++ % 6]) + u",";
            test.Phrase(word, left, line.bottom);
            test.Phrase(char16_t(line.column) + std::u16string(1, char16_t(u'0' + next % 10)),
                        left + 5 * static_cast<float>(word.size()) + 3, line.bottom);
        }
        test.Phrase(u"7", 300, 60);
        std::string tree;
        EXPECT_EQ(PiecesRead(test, tree), c.read) << tree;
    }
    // Rows level across the gutter, as on a full index page set to one baseline grid, or a few
    // entries under letter headings: the entries, sorted down the left column and on down the
    // right, read column by column. Sorted down each column but not past the gutter (a table's
    // column of names beside another), they stay a table. A name and its capitalised twin are
    // two entries, no word repeated down a table's column. Entries and their page numbers start
    // with a backslash in the left column and an at sign in the right, which their sorting
    // skips; the lone letters are headings.
    struct Row {
        const char16_t* left;
        const char16_t* right;
    };
    struct SortedCase {
        const char* name;
        std::vector<Row> rows;
        const char* read;
    };
    const SortedCase sorted[] = {
        {"a full index, rows level",
         {{u"\\bcopper", u"@Enamel"}, {u"\\4,", u"@6,"}, {u"\\cdial", u"@ferry"}, {u"\\Ddune", u"@5,"},
          {u"\\7,", u"@fgate"}, {u"\\dhull", u"@gharbour"}},
         "i\\@7"},
        {"a full index, entries named in both cases",
         {{u"\\bcopper", u"@Fgate"}, {u"\\4,", u"@fgate"}, {u"\\cdial", u"@Hull"}, {u"\\Ddune", u"@hull"},
          {u"\\7,", u"@5,"}, {u"\\dhull", u"@jharbour"}},
         "i\\@7"},
        {"letter headings over a few entries",
         {{u"V", u"W"}, {u"\\vbox", u"@write"}, {u"\\voidb@x", u"X"}, {nullptr, u"@x"}},
         "iv\\w@x@7"},
        {"a table, each column sorted on its own",
         {{u"\\anchor", u"@bridge"}, {u"\\beacon", u"@canal"}, {u"\\copper", u"@dock"}, {u"\\dune", u"@ferry"},
          {u"\\ember", u"@gate"}},
         "i\\@\\@\\@\\@\\@7"},
    };
    for (const SortedCase& c : sorted) {
        SCOPED_TRACE(c.name);
        TestPage test;
        test.Phrase(u"Index", 72, 730, 16);
        float bottom = 700;
        for (const Row& row : c.rows) {
            for (const char16_t* text : {row.left, row.right}) {
                if (!text)
                    continue;
                const std::u16string word = text;
                const float column = text == row.left ? 72 : 320;
                // Headings centred over their column, entries flush, page numbers indented.
                const bool heading = word.size() == 1, number = word.back() == u',';
                const float left = heading ? column + 60 : number ? column + 20 : column;
                test.Phrase(word, left, bottom);
                if (!heading && !number)
                    test.Phrase(word.substr(0, 1) + u"9", left + 5 * static_cast<float>(word.size()) + 3, bottom);
            }
            bottom -= 12;
        }
        test.Phrase(u"7", 300, 60);
        std::string tree;
        EXPECT_EQ(PiecesRead(test, tree), c.read) << tree;
    }
}

// Columns of names and labels of two words, as wide one line as the next and one line a row at
// one pitch, pass every test of running text but the first: each line starts with a capital.
// They stay one table read row by row.
TEST(PageAnalysisTest, ColumnsOfEntriesAtOnePitchStayATable)
{
    const char16_t* const rows[][4] = {
        {u"Name", u"Office", u"Room", u"Extension"},   {u"Ada Marsh", u"Ferry office", u"442", u"2094"},
        {u"Bo Lindqvist", u"Copper office", u"361", u"2481"}, {u"Chen Wei", u"Clerk office", u"133", u"2709"},
        {u"Dara Neill", u"Lantern office", u"117", u"2745"},  {u"Eero Salo", u"Office office", u"173", u"2518"},
        {u"Farah Aziz", u"Granary office", u"221", u"2996"},  {u"Gil Moreno", u"Survey office", u"325", u"2909"},
        {u"Hana Sato", u"Orchard office", u"125", u"2703"}};
    const float columns[] = {72, 180, 300, 360};
    TestPage test;
    std::string expected;
    float bottom = 600;
    for (const auto& row : rows) {
        for (int column = 0; column < 4; ++column) {
            const std::u16string cell = row[column];
            float x = columns[column];
            for (size_t start = 0; start <= cell.size();) {
                const size_t end = std::min(cell.find(u' ', start), cell.size());
                test.Phrase(cell.substr(start, end - start), x, bottom);
                x += static_cast<float>(end - start + 1) * 5;
                start = end + 1;
            }
            expected += column ? "," : "";
            for (char16_t unit : cell)
                expected += static_cast<char>(unit);
        }
        expected += "\n";
        bottom -= 18;
    }
    EXPECT_EQ(CsvOfOnlyTable(test), expected);
}

// Three columns with a pull quote across the second and third, part-way down. Where the second
// column's paragraph ends over the quote and a new one starts under it while the third's runs on
// under it in lower case, the text runs down each column past the quote, as it does where every
// paragraph ends whole and so fits either reading. Where the paragraphs run from the second
// column's top into the third's and on under the quote, the rows over and under the quote are
// read in turn. A word's first letter names its piece:
// the first column (a), the second over and under the quote (b, c), the quote (q), the third
// over and under it (d, e).
TEST(PageAnalysisTest, ColumnsRunOnPastAPullQuoteAcrossThem)
{
    struct Case {
        const char* name;
        bool bEnds, dStarts, dEnds, cStarts, eStarts;
        const char* read;
    };
    const Case cases[] = {
        {"the third column runs on under the quote", true, true, false, true, false, "abqcde"},
        {"the text runs across the rows", false, false, false, false, true, "abdqce"},
        {"every paragraph whole", true, true, true, true, true, "abqcde"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPage test;
        ProseParagraphs prose(test);
        const auto paragraph = [&](char piece, float left, float top, int lines, bool starts, bool ends) {
            prose.Paragraph(piece, left, top, 150, lines, starts, ends);
        };
        paragraph('a', 60, 700, 26, true, true);
        paragraph('b', 230, 700, 12, true, c.bEnds);
        paragraph('c', 230, 480, 7, c.cStarts, true);
        paragraph('d', 400, 700, 12, c.dStarts, c.dEnds);
        paragraph('e', 400, 480, 7, c.eStarts, true);
        for (int line = 0; line < 2; ++line)
            for (int word = 0; word < 5; ++word)
                test.Phrase(u"quote", 250 + 58 * static_cast<float>(word), 530 - 18 * static_cast<float>(line), 14);
        std::string tree;
        EXPECT_EQ(PiecesRead(test, tree), c.read) << tree;
    }
}

// Two rows of the same two columns with nothing between them, their gaps level across the page
// over bold headings. Where the paragraphs' ends and starts (in a script without case, the
// headings that open pieces) say the text runs down each column, or nothing tells between
// running paragraphs, the columns are read top to bottom, not row by row. A word's first letter
// names its piece: the title (t), the first column over and under the gap (a, b), the second
// (c, d); in the script without case they read back as '(', ')', '*', '+'.
TEST(PageAnalysisTest, RowsOfTheSameColumnsReadDownWhereTheirPiecesTell)
{
    struct Case {
        const char* name;
        bool caseless;
        bool aEnds, bEnds, cHeading, cStarts, cEnds;
        const char* read;
    };
    const Case cases[] = {
        {"headings open the lower pieces", true, true, false, false, false, true, "t()*+"},
        {"a heading opens every piece", true, true, true, true, true, true, "t()*+"},
        {"every paragraph whole", false, true, true, false, true, true, "tabcd"},
        {"headings open the lower pieces, the first column's lower text ends mid-paragraph", false, true, false,
         false, true, true, "tabcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPage test;
        CEDOCFont* bold = test.factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, CEDOCFont::kBold, "Bold");
        ProseParagraphs prose(test, c.caseless);
        for (int word = 0; word < 6; ++word)
            test.Phrase(u"Title", 60 + 70 * static_cast<float>(word), 730, 16);
        const auto piece = [&](char name, float left, float top, int lines, bool heading, bool starts, bool ends) {
            if (heading) {
                CEDOCPhrase* phrase = test.factory.Phrase(prose.Initial(name) + u"heading", left, top - 14, 14, bold);
                test.factory.Release(phrase);
                test.page->phrases.AddTail(phrase);
                top -= 32;
            }
            prose.Paragraph(name, left, top, 200, lines, starts, ends);
        };
        piece('a', 60, 700, 12, true, true, c.aEnds);
        piece('c', 280, 700, 12, c.cHeading, c.cStarts, c.cEnds);
        piece('b', 60, 510, 10, true, true, c.bEnds);
        piece('d', 280, 510, 10, true, true, true);
        std::string tree;
        EXPECT_EQ(PiecesRead(test, tree), c.read) << tree;
    }
}

// Bold headings level over the tops of two columns of running text, cut off from them by a gap
// across the page: each heading is read at the head of its column, not both before either. A
// word's first letter names its column (a, c), the title (t).
TEST(PageAnalysisTest, LevelHeadingsOverColumnsHeadTheirColumns)
{
    TestPage test;
    CEDOCFont* bold = test.factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, CEDOCFont::kBold, "Bold");
    ProseParagraphs prose(test);
    for (int word = 0; word < 6; ++word)
        test.Phrase(u"Title", 60 + 70 * static_cast<float>(word), 730, 16);
    for (const auto& [piece, left] : {std::pair<char, float>{'a', 60}, std::pair<char, float>{'c', 276}}) {
        CEDOCPhrase* heading = test.factory.Phrase(std::u16string(1, char16_t(piece)) + u"heading", left, 690, 14, bold);
        test.factory.Release(heading);
        test.page->phrases.AddTail(heading);
        prose.Paragraph(piece, left, 654, 200, 20, true, true);
    }
    std::string tree;
    EXPECT_EQ(PiecesRead(test, tree), "tac") << tree;
}

// Two loosely set columns, the right one ending high; at the foot of the left one a bold heading
// over the first three lines of its section, set at the text's own line spacing. Those lines are
// the column's text, read before the right column, not a page footer read after it; a line set
// well apart at the page's foot still is one. A word's first letter names its piece: the left
// column (a), the heading (h), the lines under it (f), the right column (c), the footer (n).
TEST(PageAnalysisTest, LinesUnderAHeadingAtAColumnsFootAreNoFooter)
{
    for (const bool footer : {false, true}) {
        SCOPED_TRACE(footer ? "a footer line well apart under them" : "no footer");
        TestPage test;
        CEDOCFont* bold = test.factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, CEDOCFont::kBold, "Bold");
        static const char16_t* const stems[] = {u"arbour", u"eadows", u"antern", u"opper", u"illage", u"edger"};
        const auto lines = [&](char piece, float left, float bottom, int count, bool ends) {
            for (int line = 0; line < count; ++line, bottom -= 24) {
                const bool last = ends && line + 1 == count;
                const int words = last ? 3 : 6;
                const float gap = last ? 6 : (200 - 6 * 7 * 6.0f) / 5;
                for (int word = 0; word < words; ++word) {
                    std::u16string text = std::u16string(1, char16_t(piece)) + stems[(line + word) % 6];
                    if (last && word + 1 == words)
                        text += u'.';
                    test.Phrase(text, left + static_cast<float>(word) * (7 * 6.0f + gap), bottom, 12);
                }
            }
        };
        for (int word = 0; word < 6; ++word)
            test.Phrase(u"Title", 60 + 70 * static_cast<float>(word), 730, 16);
        lines('a', 60, 700, 23, true);
        CEDOCPhrase* heading = test.factory.Phrase(u"hheading", 60, 150, 14, bold);
        test.factory.Release(heading);
        test.page->phrases.AddTail(heading);
        lines('f', 60, 128, 3, true);
        lines('c', 280, 700, 12, true);
        if (footer)
            test.Phrase(u"nfooter", 280, 30, 8);
        std::string tree;
        EXPECT_EQ(PiecesRead(test, tree), footer ? "tahfcn" : "tahfc") << tree;
    }
}

// Two columns whose right one ends early, the left one going on under a heading past the right
// one's foot. Where the left column's last paragraph runs on into the right column's top, the
// left column is read whole before the right one; where every paragraph ends whole, the text
// under the left column only stays after both. A box set beside the body, the body running on
// full width under it (no heading then): where the body's paragraph runs on under the box, the
// body is read whole before the box; where its paragraphs end at the box's foot, only a frame
// drawn round the box tells it from a column. A word's first letter names its piece: the title (t), the
// left column (a), the heading (h), the text under the left column or the body under the box
// (b), the right column or the box (c).
TEST(PageAnalysisTest, ColumnRunsOnPastAShortColumnBeside)
{
    struct Case {
        const char* name;
        bool wide, aEnds, bStarts, bEnds, cStarts;
        const char* read;
        bool framed = false;
        bool cEnds = true, bHeaded = false, caseless = false;
    };
    const Case cases[] = {
        {"the left column runs on into the right one", false, true, true, false, false, "tahbc"},
        {"every paragraph whole", false, true, true, true, true, "tachb"},
        {"every paragraph whole, the right column framed", false, true, true, true, true, "tachb", true},
        {"the body runs on under the box beside it", true, false, false, true, true, "tabc"},
        {"the body's paragraphs end at the box's foot", true, true, true, true, true, "tacb"},
        {"the body's paragraphs end at the foot of a framed box", true, true, true, true, true, "tabc", true},
        // A paragraph ending before a heading fits, but runs on into nothing.
        {"a heading under the box, the box running on into it, a script without case", true, true, true, true, true,
         "t(*/)", false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPage test;
        ProseParagraphs prose(test, c.caseless);
        const auto paragraph = [&](char piece, float left, float top, float width, int lines, bool starts, bool ends) {
            prose.Paragraph(piece, left, top, width, lines, starts, ends);
        };
        for (int word = 0; word < 6; ++word)
            test.Phrase(u"Title", 60 + 70 * static_cast<float>(word), 718, 16);
        paragraph('a', 60, 700, 200, c.wide ? 12 : 30, true, c.aEnds);
        if (c.wide) {
            if (c.bHeaded)
                test.Phrase(prose.Initial('h') + u"heading", 60, 548, 16);
            paragraph('b', 60, c.bHeaded ? 526 : 542, 415, 10, c.bStarts, c.bEnds);
        } else {
            test.Phrase(u"Hcrane", 60, 312, 12);
            test.Phrase(u"Hgallery", 110, 312, 12);
            paragraph('b', 60, 292, 200, 8, c.bStarts, c.bEnds);
        }
        paragraph('c', 275, 700, 200, 12, c.cStarts, c.cEnds);
        if (c.framed)
            test.Path(test.factory.Box(CEDOCRect(268, 712, 482, 560), false));
        std::string tree;
        EXPECT_EQ(PiecesRead(test, tree), c.read) << tree;
    }
}

// Three boxes drawn side by side a few points apart, each holding a heading and a paragraph, with
// a shaded border of short thick strokes along the inside of its edges (as poster classes draw
// them). The strokes of one box are no part of the text in the next one: each box is read whole,
// as a column of its own, and no table is made across them. A word's first letter names its
// piece: the headings (h, i, j) and the paragraphs (a, b, c).
TEST(PageAnalysisTest, FramedBoxesSideBySideAreColumns)
{
    TestPage test;
    ProseParagraphs prose(test);
    const float width = 170, gap = 6;
    const char* heads = "hij";
    const char* pieces = "abc";
    for (int box = 0; box < 3; ++box) {
        const float left = 40 + (width + gap) * static_cast<float>(box), right = left + width;
        test.Path(test.factory.Box(CEDOCRect(left, 720, right, 380), false));
        for (float y = 716; y > 384; y -= 8) {
            test.Path(test.factory.Box(CEDOCRect(left + 2, y, left + 7, y - 7), true));
            test.Path(test.factory.Box(CEDOCRect(right - 7, y, right - 2, y - 7), true));
        }
        test.Phrase(std::u16string(1, char16_t(heads[box])) + u"eading", left + 10, 700, 28);
        prose.Paragraph(pieces[box], left + 12, 680, width - 24, 20, true, true);
    }
    std::string tree;
    EXPECT_EQ(PiecesRead(test, tree), "haibjc") << tree;
}

// Two figures set crosswise beside two paragraphs: a chart with its caption beside a paragraph,
// then below them a paragraph beside the second figure, the sides swapped. Each figure goes with
// the paragraph beside it, so the page reads row by row, each row left to right; the narrow
// gutter running down between the pieces is no column gap. A word's first letter names its
// piece: the title (t), the captions (c, d), the paragraphs (a, b).
TEST(PageAnalysisTest, FiguresSetCrosswiseBesideParagraphsReadRowByRow)
{
    struct Case {
        const char* name;
        bool figureLeftFirst;
        const char* read;
    };
    const Case cases[] = {
        {"the first figure on the left", true, "tcabd"},
        {"the first figure on the right", false, "tacdb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPage test;
        ProseParagraphs prose(test);
        for (int word = 0; word < 3; ++word)
            test.Phrase(u"Title", 60 + 60 * static_cast<float>(word), 760, 16);
        // A bar chart from `left` to `right` under `top`, its caption of two words under it.
        const auto figure = [&](char piece, float left, float right, float top, float bottom) {
            test.Path(test.factory.Rule(left, bottom, right, bottom, 0.5f));
            test.Path(test.factory.Rule(left, bottom, left, top, 0.5f));
            const float pitch = (right - left) / 6;
            for (int bar = 0; bar < 6; ++bar) {
                const float x = left + 4 + pitch * static_cast<float>(bar);
                const float height = (top - bottom) * (0.4f + 0.1f * static_cast<float>((bar * 3) % 6));
                test.Path(test.factory.Box(CEDOCRect(x, bottom + height, x + pitch - 8, bottom), true));
            }
            test.Phrase(std::u16string(1, char16_t(piece - 'a' + 'A')) + u"igure", left, bottom - 14);
            test.Phrase(std::u16string(1, char16_t(piece)) + u"aption", left + 40, bottom - 14);
        };
        // The second case is the first one mirrored.
        const auto x = [&](float left, float width) { return c.figureLeftFirst ? left : 612 - left - width; };
        figure('c', x(60, 240), x(60, 240) + 240, 700, 560);
        prose.Paragraph('a', x(310, 220), 700, 220, 9, true, true);
        prose.Paragraph('b', x(60, 230), 510, 230, 9, true, true);
        figure('d', x(305, 235), x(305, 235) + 235, 490, 360);
        // The chart takes its caption among its labels: the pieces are read off the cut tree.
        std::string tree;
        PiecesRead(test, tree);
        std::string pieces;
        for (size_t at = tree.find('"'); at != std::string::npos; at = tree.find('"', at + 1)) {
            const size_t end = tree.find('"', at + 1);
            for (size_t word = at + 1; word < end; word = tree.find(' ', word) + 1) {
                const char piece = static_cast<char>(std::tolower(static_cast<unsigned char>(tree[word])));
                if (pieces.empty() || pieces.back() != piece)
                    pieces += piece;
                if (tree.find(' ', word) > end)
                    break;
            }
            at = end;
        }
        EXPECT_EQ(pieces, c.read) << tree;
    }
}

// A table of names beside samples set larger (a font's feature list): each sample's line sits
// a little below its name's, by the same amount in every row, and the name column runs on below
// the last sample. The rows read across, name then sample, in the HTML and the RTF alike.
TEST(PageAnalysisTest, SamplesSetLargerBesideTheirNamesReadRowByRow)
{
    for (const BWSZones::Caller caller : {BWSZones::Caller::Html, BWSZones::Caller::RtfPage}) {
        SCOPED_TRACE(caller == BWSZones::Caller::Html ? "html" : "rtf");
        TestPage test;
        test.Phrase(u"Feature", 52, 700);
        test.Phrase(u"name", 92, 700);
        test.Phrase(u"Set", 154, 700);
        test.Phrase(u"Default", 216, 700);
        test.Phrase(u"Variant", 364, 700);
        for (int row = 0; row < 16; ++row) {
            const float bottom = 676 - 18 * static_cast<float>(row);
            const std::u16string n{char16_t(u'a' + row)};
            test.Phrase(u"N" + n, 52, bottom);
            test.Phrase(u"alternate", 66, bottom);
            test.Phrase(std::u16string(u"formed").substr(0, 2 + row % 5), 116, bottom);
            test.Phrase(u"set", 154, bottom);
            const std::string number = std::to_string(row + 1);
            test.Phrase(std::u16string(number.begin(), number.end()), 172, bottom);
            if (row >= 12)
                continue;
            for (int sample = 0; sample <= row % 3; ++sample) {
                test.Phrase(u"S" + n, 220 + 24 * static_cast<float>(sample), bottom - 4, 16);
                test.Phrase(u"V" + n, 364 + 24 * static_cast<float>(sample), bottom - 4, 16);
            }
        }
        std::string tree;
        const std::vector<std::string> words = WordsAsRead(test, caller, &tree);
        // Each row's name comes before its samples, and its samples before the next row's name.
        std::string rows;
        for (const std::string& word : words)
            if (word.size() == 2 && (word[0] == 'N' || word[0] == 'S') && (rows.empty() || rows.back() != word[1]))
                rows += word[1];
        EXPECT_EQ(rows, "abcdefghijklmnop") << tree;
    }
}

TEST(PageAnalysisTest, LineNumberColumnNeedsTenRunningNumbers)
{
    struct Case {
        const char* name;
        int numbered;
        int plain;
        bool found;
        bool tableRows = false;
    };
    const Case cases[] = {
        {"ten", 10, 0, true},    {"nine", 9, 0, false},          {"twelve then 28 plain", 12, 28, false},
        {"25 then 5 plain", 25, 5, true},
        {"twelve rows of a table that numbers them", 12, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        BHybridLineList lines(true);
        for (int i = 0; i < c.numbered + c.plain; ++i) {
            auto* line = new BHybridLine;
            const float bottom = 750 - 14 * static_cast<float>(i);
            if (i < c.numbered) {
                std::u16string number;
                for (char ch : std::to_string(i + 1))
                    number += static_cast<char16_t>(ch);
                line->objects.AddTail(factory.Phrase(number, 40, bottom));
            }
            line->objects.AddTail(factory.Phrase(u"text", 80, bottom));
            if (c.tableRows) {
                line->objects.AddTail(factory.Phrase(u"Cabinet", 200, bottom));
                line->objects.AddTail(factory.Phrase(u"A2", 300, bottom));
            }
            lines.AddTail(line);
        }
        BWSZones zones;
        std::list<ListPosition> positions;
        EXPECT_EQ(zones.FindNumberedLines(lines, positions), c.found);
    }
}

// A numbered edition sets a small number in the margin every few lines, a clear gap before the
// text column: that is a line number. A list's marker (the text's size), a raised footnote mark,
// a number close to its text, numbers beside every line (code), a number beside no other line
// and one before a code line or a table's cells are not.
TEST(PageAnalysisTest, MarginNumberStandsApartInTheMargin)
{
    struct Case {
        const char* name;
        float size;
        float left;
        float raised;
        bool everyLine;
        int lineCount;
        bool found;
        std::u16string numberedText = u"";
    };
    const Case cases[] = {
        {"a small number in the margin", 7, 72, 0, false, 7, true},
        {"a marker of the text's size", 10, 72, 0, false, 7, false},
        {"a raised mark", 7, 72, 3.5f, false, 7, false},
        {"close to its text", 7, 84, 0, false, 7, false},
        {"a number beside every line", 7, 72, 0, true, 7, false},
        {"a line of its own", 7, 72, 0, false, 1, false},
        {"before a code line", 7, 72, 0, false, 7, false, u"\\begin{verse}"},
        {"before a table's codes", 7, 72, 0, false, 7, false, u"0121"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        BHybridLineList lines(true);
        const int numbered = c.lineCount / 2;
        for (int i = 0; i < c.lineCount; ++i) {
            auto* line = new BHybridLine;
            const float bottom = 700 - 12 * static_cast<float>(i);
            if (i == numbered || c.everyLine)
                line->objects.AddTail(factory.Phrase(i == numbered ? u"5" : u"4", c.left, bottom + c.raised, c.size));
            float x = 90;
            if (i == numbered && !c.numberedText.empty()) {
                line->objects.AddTail(factory.Phrase(c.numberedText, x, bottom));
                x += 5 * static_cast<float>(c.numberedText.size() + 1);
            }
            for (const std::u16string word : {u"grows", u"by", u"the", u"harbour", u"wall"}) {
                line->objects.AddTail(factory.Phrase(word, x, bottom));
                x += 5 * static_cast<float>(word.size() + 1);
            }
            lines.AddTail(line);
        }
        BWSZones zones;
        int found = 0;
        bool numberedFound = false;
        int index = 0;
        for (ListPosition p = lines.GetHeadPosition(); p; ++index) {
            const ListPosition at = p;
            lines.GetNextValue(p);
            if (zones.IsMarginNumber(lines, at)) {
                ++found;
                numberedFound |= index == numbered;
            }
        }
        EXPECT_EQ(found, c.found ? 1 : 0);
        EXPECT_EQ(numberedFound, c.found);
    }
}

// A small running header over a column of body text: asked for, it comes back on its own and
// the groups keep only the body; the line-number list is a separate output and stays empty.
TEST(PageAnalysisTest, RunningHeaderComesBackAsTheHeaderBand)
{
    for (const bool ask : {true, false}) {
        SCOPED_TRACE(ask ? "asked" : "not asked");
        TestPage test;
        test.Phrase(u"Harbour", 60, 760, 8);
        test.Phrase(u"Ledger", 95, 760, 8);
        test.Column('L', 60, 720, 40);
        BWSZones zones = BWSZones::ForCaller(BWSZones::Caller::RtfPage);
        Result result;
        CEDOCObList band(10);
        zones.AnalyzePage(*test.page, result.groups, result.textBoxes, nullptr, 1, &result.lineNumbers,
                          ask ? &band : nullptr);
        std::vector<std::string> bandWords;
        for (ListPosition p = band.GetHeadPosition(); p;) {
            CEDOCObList phrases(10);
            static_cast<const BSegment*>(band.GetNextValue(p))->CollectObjectsByType(&phrases, nullptr, nullptr, nullptr);
            for (ListPosition q = phrases.GetHeadPosition(); q;)
                bandWords.push_back(Narrow(AsPhrase(phrases.GetNextValue(q))->text));
        }
        const std::vector<std::string> words = GroupWords(result.groups);
        EXPECT_EQ(bandWords, ask ? (std::vector<std::string>{"Harbour", "Ledger"}) : std::vector<std::string>{});
        EXPECT_EQ(std::count(words.begin(), words.end(), "Harbour"), ask ? 0 : 1);
        EXPECT_EQ(std::count(words.begin(), words.end(), "Laa"), 1);
        EXPECT_TRUE(result.lineNumbers.IsEmpty());
        while (!band.IsEmpty())
            delete band.RemoveHead();
    }
}

} // namespace

// A table set two-up, its halves apart by one rule drawn down the page between them (a font's
// glyph list: a code and a name a row). The rows of the two halves pair across the rule as one
// table's would; the rule says the page reads the left half's rows, then the right half's, each
// half row by row also where its names of two lines meet no code's line level, and where a code
// and its name stand further apart than the halves. Where the rule stops short of the rows, or
// several rules run down the rows (a ruled table's column lines), the rows read across as before.
TEST(PageAnalysisTest, HalvesOfATableSetTwoUpReadOneAfterTheOther)
{
    struct Case {
        const char* name;
        std::vector<float> rules;  // where rules run down the rows
        bool shortRule;  // the rule reaches the middle row only
        bool halves;  // the left half's rows read first
        bool wrapped = false;  // every other name of the left half takes two lines
        float nameAt = 130, shift = 260;  // where the left half's names start; the right half's offset
    };
    const Case cases[] = {
        {"one rule between the halves", {300}, false, true},
        {"names of two lines in the left half", {300}, false, true, true},
        {"the halves closer than a code and its name", {240}, false, true, true, 150, 190},
        {"a rule over half the rows", {300}, true, false},
        {"a rule between every column", {115, 300, 365}, false, false},
    };
    for (const BWSZones::Caller caller : {BWSZones::Caller::Html, BWSZones::Caller::RtfPage})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(caller == BWSZones::Caller::Html ? "html: " : "rtf: ") + c.name);
            TestPage test;
            static const char16_t* const names[] = {u"oogonek",  u"scaron",    u"tcedilla", u"udotbelow",
                                                    u"uhorn",    u"ytilde",    u"zcaron",   u"racute",
                                                    u"lcaron",   u"ncommaaccent", u"wgrave", u"idotaccent"};
            const float pitch = c.wrapped ? 24 : 14;
            for (int row = 0; row < 12; ++row) {
                const float bottom = 700 - pitch * static_cast<float>(row);
                const std::u16string n{char16_t(u'a' + row)};
                test.Phrase(u"E04" + n, 60, bottom);
                // A name of two lines is set in the middle of its row, neither line level with
                // the code.
                const bool two = c.wrapped && row % 2 == 0;
                if (two)
                    test.Phrase(u"uni04" + n, c.nameAt, bottom + 5.5f);
                test.Phrase(std::u16string(names[row]) + u"." + n, c.nameAt, two ? bottom - 5.5f : bottom);
                test.Phrase(u"E05" + n, 60 + c.shift, bottom);
                test.Phrase(std::u16string(names[(row + 5) % 12]) + u"." + n, c.nameAt + c.shift, bottom);
            }
            for (const float x : c.rules)
                test.Path(test.factory.Rule(x, c.shortRule ? 620 : 712, x, 700 - 11 * pitch, 0.4f));
            const std::vector<std::string> words = WordsAsRead(test, caller);
            // The halves by their codes, each run of one half once.
            std::string read, all;
            for (const std::string& word : words) {
                if (word.size() == 4 && word[0] == 'E' && (read.empty() || read.back() != word[2]))
                    read += word[2];
                all += word + " ";
            }
            EXPECT_EQ(read == "45", c.halves) << all;
            if (!c.halves)
                continue;
            // Each half row by row: a code, then its name.
            std::string expected;
            for (const char half : {'4', '5'})
                for (int row = 0; row < 12; ++row) {
                    const char n = static_cast<char>('a' + row);
                    const char16_t* name = names[half == '4' ? row : (row + 5) % 12];
                    expected += std::string("E0") + half + n + " ";
                    if (half == '4' && c.wrapped && row % 2 == 0)
                        expected += std::string("uni04") + n + " ";
                    expected += std::string(name, name + std::char_traits<char16_t>::length(name)) + "." + n + " ";
                }
            EXPECT_EQ(all, expected);
        }
}
