#include "engine/rtf/page/ListWriter.h"

#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/rtf/prologue/DocumentTables.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// An item line 10 points high whose text stands at x = 90 and marker at 72.
ListLine Item(const char16_t* marker, int depth, int format, float top)
{
    ListLine line;
    line.marker = true;
    line.markerText = marker;
    line.depth = depth;
    line.format = format;
    line.markerRun = "\\f1\\fs20 marker";
    line.body = "{\\f1\\fs20 text}";
    line.top = top;
    line.bottom = top - 10;
    line.left = 90 + 18.0f * depth;
    line.markerLeft = 72 + 18.0f * depth;
    return line;
}

class ListWriting : public ::testing::Test {
protected:
    ~ListWriting() override
    {
        while (!lists.IsEmpty())
            delete lists.RemoveHead();
    }
    std::string Write(const std::vector<ListLine>& lines, bool goesOn = false)
    {
        return WriteWith(numbering, lines, goesOn);
    }
    static std::string WriteWith(ListNumbering& with, const std::vector<ListLine>& lines, bool goesOn)
    {
        std::string out;
        ListArea area;
        area.goesOn = goesOn;
        area.left = 72;
        area.top = lines.empty() ? 0 : lines.front().top;
        area.pageHeight = 792;
        WriteListParagraphs(out, lines, with, area);
        return out;
    }
    std::vector<int> ListNumbers(const std::string& out)
    {
        std::vector<int> found;
        const std::regex ls(R"(\\ls(\d+)\\ilvl)");
        for (auto it = std::sregex_iterator(out.begin(), out.end(), ls); it != std::sregex_iterator(); ++it)
            found.push_back(std::stoi((*it)[1]));
        return found;
    }
    CEDOCObList lists{10};
    ListNumbering numbering{lists};
};

} // namespace

TEST_F(ListWriting, MarkerLineMeasuresAndListNumber)
{
    const std::string out = Write({Item(u"1.", 0, 2, 700)});
    EXPECT_NE(out.find("{\\listtext{\\pard\\plain {\\f1\\fs20 marker }\\tab}}\\pard\\plain \n"), std::string::npos) << out;
    EXPECT_NE(out.find("\\ql\\fi-360\\nowidctlpar\\jclisttab\\tx360\\faauto\\ls1\\ilvl0\\rin0\\nooverflow\\lin360\\itap0 "
                       "{\\f1\\fs20 text}\\par"),
              std::string::npos)
        << out;
    ListLine bullet = Item(u"\u2022", 1, 0, 700);
    const std::string symbol = Write({bullet});
    EXPECT_NE(symbol.find("{\\listtext{\\pard\\plain \\'95\\tab}}"), std::string::npos) << symbol;
    EXPECT_NE(symbol.find("\\ls2\\ilvl1"), std::string::npos) << symbol;
}

// The gap between two lines becomes blank exact-height paragraphs: 35 points as 10, 10 and 15.
TEST_F(ListWriting, GapBecomesBlankParagraphs)
{
    struct Case {
        float gap;
        int tens;
        const char* last;   // the last, shorter paragraph, or none
    };
    const Case cases[] = {
        {35, 2, "\\pard\\sl-300\\slmult0\\par\n"},
        {20, 0, "\\pard\\sl-400\\slmult0\\par\n"},
        {0.02f, 0, nullptr},
        {-5, 0, nullptr},
        // A hostile gap is bounded by the page's height.
        {1e9f, 78, "\\pard\\sl-240\\slmult0\\par\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        const std::string out = Write({Item(u"1.", 0, 2, 700), Item(u"2.", 0, 2, 690 - c.gap)});
        EXPECT_EQ(Count(out, "\\pard\\sl-200\\slmult0\\par\n"), static_cast<size_t>(c.tens));
        EXPECT_EQ(Count(out, "\\slmult0\\par\n"), static_cast<size_t>(c.tens + (c.last ? 1 : 0)));
        if (c.last) {
            EXPECT_NE(out.find(c.last), std::string::npos) << out;
        }
    }
}

TEST_F(ListWriting, SkippedNumberStartsANewListAtIt)
{
    const std::string out = Write({Item(u"1.", 0, 2, 700), Item(u"2.", 0, 2, 690), Item(u"4.", 0, 2, 680)});
    EXPECT_EQ(ListNumbers(out), (std::vector<int>{1, 1, 2}));
    ASSERT_EQ(lists.GetCount(), 2);
    EXPECT_EQ(static_cast<const ListDefinition*>(lists.GetTail())->levels.at(0).start, 4);
}

TEST_F(ListWriting, SecondSubListRunGoesOn)
{
    std::vector<ListLine> lines;
    float y = 700;
    for (const char16_t* top : {u"1.", u"2."}) {
        lines.push_back(Item(top, 0, 2, y -= 10));
        lines.push_back(Item(u"a)", 1, 3, y -= 10));
        lines.push_back(Item(u"b)", 1, 3, y -= 10));
    }
    lines.front().top = 710;
    const std::string out = Write(lines);
    EXPECT_EQ(ListNumbers(out), (std::vector<int>(6, 1)));
    EXPECT_EQ(lists.GetCount(), 1);
    EXPECT_EQ(Count(out, "\\ilvl1"), 4u);
}

// A list going on with the one before (over a page break) keeps its definition while its
// numbers follow, its first item's level not counting again; a deeper level joins the definition.
TEST_F(ListWriting, ListGoingOnKeepsTheDefinition)
{
    struct Case {
        const char* what;
        std::vector<ListLine> rest;
        std::vector<int> numbers;
        int definitions;
    };
    const Case cases[] = {
        {"next number", {Item(u"3.", 0, 2, 700), Item(u"4.", 0, 2, 690)}, {1, 1}, 1},
        {"sub-item under the last item", {Item(u"b)", 1, 3, 700), Item(u"3.", 0, 2, 690)}, {1, 1}, 1},
        {"a deeper level", {Item(u"3.", 0, 2, 700), Item(u"(i)", 2, 5, 690)}, {1, 1}, 1},
        {"a number that does not follow", {Item(u"7.", 0, 2, 700)}, {2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        while (!lists.IsEmpty())
            delete lists.RemoveHead();
        ListNumbering own{lists};
        WriteWith(own, {Item(u"1.", 0, 2, 700), Item(u"a)", 1, 3, 690), Item(u"2.", 0, 2, 680)}, false);
        const std::string out = WriteWith(own, c.rest, true);
        EXPECT_EQ(ListNumbers(out), c.numbers) << out;
        EXPECT_EQ(lists.GetCount(), c.definitions);
    }
    EXPECT_EQ(static_cast<const ListDefinition*>(lists.GetTail())->levels.at(0).start, 7);
}

// A marker that continues no level stays in the line's text, which is a plain paragraph of the list.
TEST_F(ListWriting, ContinuationLineKeepsItsTextAndNoListNumber)
{
    ListLine line;
    line.body = "{\\f1\\fs20 3. the marker as text}";
    line.top = 690;
    line.bottom = 680;
    line.left = 90;
    line.firstLineOffset = -9;
    ListLine empty;
    empty.empty = true;
    empty.top = 680;
    empty.bottom = 670;
    const std::string out = Write({Item(u"1.", 0, 2, 700), line, empty});
    EXPECT_NE(out.find("{\\listtext\\tab}\\pard\\ql\\fi-180\\nowidctlpar\\jclisttab\\faauto\\rin0\\nooverflow"
                       "\\lin360\\itap0 {\\f1\\fs20 3. the marker as text}\\par\n\\par\n}"),
              std::string::npos)
        << out;
    EXPECT_EQ(ListNumbers(out), (std::vector<int>{1}));
}

// A symbol bullet with no text beside it is no item: it would show a bullet the page does not
// have. Its line's height stays as blank paragraphs, so the next item keeps its place. A number
// alone on its line is text the page shows and stays an item.
TEST_F(ListWriting, ItemWithoutTextIsNoItemUnlessItsMarkerIsANumber)
{
    struct Case {
        const char* name;
        int format;
        const char16_t* marker;
        size_t items;
        size_t blanks;
    } cases[] = {
        {"symbol bullet", 0, u"\uF0B7", 1, 2},
        {"number", 2, u"1.", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListLine alone = Item(c.marker, 0, c.format, 700);
        alone.body.clear();
        alone.empty = true;
        CEDOCObList own{10};
        ListNumbering with(own);
        const std::string out = WriteWith(with, {alone, Item(c.marker, 0, c.format, 680)}, false);
        while (!own.IsEmpty())
            delete own.RemoveHead();
        EXPECT_EQ(Count(out, "{\\listtext"), c.items) << out;
        EXPECT_EQ(Count(out, "\\pard\\sl-200\\slmult0\\par"), c.blanks) << out;
        EXPECT_NE(out.find("{\\f1\\fs20 text}\\par"), std::string::npos) << out;
    }
}

// A line whose text wraps keeps its right edge as the right indent; one that does not stays
// at the area's right (area 72..540).
TEST_F(ListWriting, RightIndentWhereTheLineKeepsItsRightEdge)
{
    ListLine wrapped = Item(u"1.", 0, 2, 700);
    wrapped.right = 500;
    wrapped.rightIndent = true;
    ListLine more = wrapped;
    more.marker = false;
    more.top = 690;
    more.bottom = 680;
    ListLine single = Item(u"2.", 0, 2, 670);
    single.right = 300;
    std::string out;
    ListArea area;
    area.left = 72;
    area.right = 540;
    area.top = 700;
    area.pageHeight = 792;
    WriteListParagraphs(out, {wrapped, more, single}, numbering, area);
    EXPECT_EQ(Count(out, "\\rin800\\nooverflow"), 2u) << out;
    EXPECT_EQ(Count(out, "\\rin0\\nooverflow"), 1u) << out;
}

// Every list number written refers to a list the table defines, and list ids never repeat.
TEST_F(ListWriting, ListNumbersReferToTheListTable)
{
    std::string body;
    for (int run = 0; run < 3; ++run)
        body += Write({Item(u"1.", 0, 2, 700), Item(u"3.", 0, 2, 690), Item(u"\u2013", 1, 1, 680),
                       Item(u"*", 1, 1, 670)});
    std::string table;
    RtfIdSequence ids;
    WriteListTable(table, lists, ids);
    const int defined = static_cast<int>(Count(table, "\\listoverride\\listid"));
    EXPECT_EQ(defined, lists.GetCount());
    for (int n : ListNumbers(body)) {
        EXPECT_GE(n, 1);
        EXPECT_LE(n, defined);
    }
    std::set<std::string> seen;
    const std::regex id(R"(\}\\listid(\d+)\})");
    for (auto it = std::sregex_iterator(table.begin(), table.end(), id); it != std::sregex_iterator(); ++it)
        EXPECT_TRUE(seen.insert((*it)[1]).second) << (*it)[1];
    EXPECT_EQ(static_cast<int>(seen.size()), defined);
}

// Only a marker whose glyph no text face shows is written as the plain bullet.
TEST(SymbolBullet, MarkersWithoutATextGlyph)
{
    struct Case {
        const char* name;
        std::u16string text;
        const char* face;
        int row;
        bool bullet;
    };
    const Case cases[] = {
        {"C1 control of a Type 3 dot", u"\u0088", "F55", 1, true},
        {"C0 control", u"\u0007", "F55", 1, true},
        {"delete", u"\u007F", "F55", 1, true},
        {"private use", u"\uF0B7", "F55", 1, true},
        {"symbol row", u"\u00B7", "F55", 2, true},
        {"bullet of a text face", u"\u2022", "Times-Roman", 1, false},
        {"Latin-1 letter after the controls", u"\u00A0", "Times-Roman", 1, false},
        {"dash", u"-", "Helvetica", 1, false},
        {"two characters", u"\u0088\u0088", "F55", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEDOCFont font(1, c.face, CEDOCFont::kType3, 0, 0, 0, 0, 0, c.row);
        CEDOCPhrase marker;
        marker.font = &font;
        marker.text = CEDOCString(c.text.c_str(), static_cast<int>(c.text.size()));
        EXPECT_EQ(IsSymbolBullet(marker), c.bullet);
    }
}
