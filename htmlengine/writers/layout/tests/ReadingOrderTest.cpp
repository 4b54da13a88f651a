#include "htmlengine/writers/layout/ReadingOrder.h"

#include "htmlengine/writers/layout/PageLayout.h"
#include "htmlengine/writers/layout/tests/TextPageFixture.h"
#include "platform/text/TextCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace glean;

namespace {

using glean::testing::TextRun;

struct Box {
    float left, top, right, bottom;
};

// The texts of the visible text blocks of `runs` (with `pictures` added to the chain) in the
// order the reading pass leaves them.
std::vector<std::string> ReadingOrder(const std::vector<TextRun>& runs, const std::vector<Box>& pictures = {})
{
    auto page = glean::testing::MakeTextPage(runs);
    CTextItem* last = page->firstItem;
    while (last && last->next) last = last->next;
    for (const Box& p : pictures) {
        auto* picture = new CTextItem(p.left, p.bottom, p.right, p.top, 0);
        picture->needsStart = 0;
        picture->isPicture = 1;
        picture->textRight = p.right;
        picture->prevLinked = last;
        (last ? last->next : page->firstItem) = picture;
        last = picture;
    }
    CPageLayout(*page, LayoutOptions{}).Run();
    std::vector<std::string> texts;
    int pictureCount = 0;
    bool textSeen = false;
    for (const CTextItem* b = OrderBlocksForReading(*page); b; b = b->next) {
        if (b->isPicture) {
            // Pictures stay in front of the text.
            EXPECT_FALSE(textSeen);
            ++pictureCount;
        } else if (b->live == 1) {
            textSeen = true;
            texts.push_back(platform::Utf16ToUtf8(b->Text()));
        }
    }
    EXPECT_EQ(pictureCount, static_cast<int>(pictures.size()));
    return texts;
}

// Lines of a prose column: "<name> line <k>" at 14-point steps from `top`.
void AddColumn(std::vector<TextRun>& runs, const std::u16string& name, float left, float right, float top, int lines)
{
    for (int k = 0; k < lines; ++k) {
        std::u16string text = name + u" line ";
        text += static_cast<char16_t>(u'a' + k);
        runs.push_back({text, left, right, top + 14.0f * static_cast<float>(k)});
    }
}

std::vector<std::string> ColumnTexts(const std::string& name, int lines)
{
    std::vector<std::string> texts;
    for (int k = 0; k < lines; ++k) texts.push_back(name + " line " + static_cast<char>('a' + k));
    return texts;
}

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Side-by-side prose columns are read one after the other, each top to bottom, even where a
// line of one column stands alone in its row (a row of its own kind that cuts the page's
// bands); a title across the columns comes first.
TEST(ReadingOrderTest, ColumnsOneAfterTheOther)
{
    std::vector<TextRun> runs;
    runs.push_back({u"the title over both columns", 150, 450, 70, 18});
    for (int k = 0; k < 12; ++k) {
        const float bottom = 100.0f + 14.0f * static_cast<float>(k);
        std::u16string left = u"left line ", right = u"right line ";
        left += static_cast<char16_t>(u'a' + k);
        right += static_cast<char16_t>(u'a' + k);
        // The left column has no line in its seventh row.
        if (k != 6) runs.push_back({left, 72, 290, bottom});
        runs.push_back({right, 320, 540, bottom});
    }
    std::vector<std::string> left = ColumnTexts("left", 12), right = ColumnTexts("right", 12);
    left.erase(left.begin() + 6);
    EXPECT_EQ(ReadingOrder(runs), Joined({{"the title over both columns"}, left, right}));
}

// A table of numbers keeps its rows; a list marker stays with its line; text beside a narrow
// column is no column of its own.
TEST(ReadingOrderTest, TablesAndListsKeepTheirRows)
{
    std::vector<TextRun> table;
    std::vector<std::string> rows;
    for (int r = 0; r < 6; ++r) {
        const float bottom = 100.0f + 14.0f * static_cast<float>(r);
        for (int c = 0; c < 3; ++c) {
            const std::string number = std::to_string(100 * (r + 1) + c);
            table.push_back({std::u16string(number.begin(), number.end()), 72.0f + 150.0f * static_cast<float>(c),
                             110.0f + 150.0f * static_cast<float>(c), bottom, 10, true});
            rows.push_back(number);
        }
    }
    EXPECT_EQ(ReadingOrder(table), rows);

    std::vector<TextRun> list;
    std::vector<std::string> read;
    for (int item = 0; item < 4; ++item) {
        const float bottom = 100.0f + 42.0f * static_cast<float>(item);
        const std::u16string marker = std::u16string(1, static_cast<char16_t>(u'1' + item)) + u".";
        list.push_back({marker, 72, 80, bottom});
        list.push_back({u"item text that runs on", 92, 400, bottom});
        list.push_back({u"and on to a second line", 92, 400, bottom + 14});
        list.push_back({u"and a third", 92, 200, bottom + 28});
        read.insert(read.end(), {std::to_string(item + 1) + ".", "item text that runs on", "and on to a second line",
                                 "and a third"});
    }
    EXPECT_EQ(ReadingOrder(list), read);
}

// A picture across the page between two sections of three columns: the columns above it are
// read before the caption under it, and those below after; a picture behind the text cuts
// nothing.
TEST(ReadingOrderTest, PictureBetweenColumnSections)
{
    std::vector<TextRun> runs;
    AddColumn(runs, u"upper first", 56, 206, 100, 6);
    AddColumn(runs, u"upper second", 223, 372, 104, 5);
    AddColumn(runs, u"upper third", 389, 538, 108, 6);
    runs.push_back({u"figure caption in the middle", 201, 393, 440});
    AddColumn(runs, u"lower first", 56, 206, 470, 5);
    AddColumn(runs, u"lower second", 223, 372, 474, 6);
    AddColumn(runs, u"lower third", 389, 538, 478, 4);
    const auto expected = Joined({ColumnTexts("upper first", 6), ColumnTexts("upper second", 5),
                                  ColumnTexts("upper third", 6), {"figure caption in the middle"},
                                  ColumnTexts("lower first", 5), ColumnTexts("lower second", 6),
                                  ColumnTexts("lower third", 4)});
    EXPECT_EQ(ReadingOrder(runs, {{56, 200, 538, 425}}), expected);
    EXPECT_EQ(ReadingOrder(runs, {{0, 0, 612, 792}, {56, 200, 538, 425}}), expected);
}

TEST(ReadingOrderTest, EmptyPage)
{
    auto page = glean::testing::MakeTextPage({});
    CPageLayout(*page, LayoutOptions{}).Run();
    EXPECT_EQ(OrderBlocksForReading(*page), nullptr);
}

} // namespace
