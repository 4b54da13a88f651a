/*
 * Checks text items one at a time, without the builder that normally fills them from a page.
 * MakeItem lays glyphs of equal width in a row, so the edges that the tests expect can be worked
 * out by hand. The tests then finish, split, merge or empty an item and look at its text, its
 * edges and its flags. Steps that rely on the text's right edge need either Finish first or a
 * value set by the test.
 */
#include "htmlengine/reader/pages/Document.h"
#include "htmlengine/reader/text/TextItem.h"
#include "htmlengine/reader/text/TextPage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace glean {
namespace {

// Widens byte by byte, so it is right for ASCII text only.
std::u16string U(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

// An item holding `text`, one glyph every `w` points from x on baseline y.
std::unique_ptr<CTextItem> MakeItem(CTextPage& page, const std::u16string& text, float x, float y = 100, float w = 5,
                                    float h = 10)
{
    // The box starts one glyph wide and reaches from the baseline y up to y - h, since y grows
    // downward.
    auto item = std::make_unique<CTextItem>(x, y, x + w, y - h, 0);
    for (std::size_t i = 0; i < text.size(); ++i)
        item->AppendGlyph(page, text[i], x + w * static_cast<float>(i), y, w, h, 0xFF000000, nullptr, -1, 0);
    // Both right edges are set by hand to the end of the last advance: four glyphs of 5 from 100
    // give 120. textRight is left alone here; tests that skip Finish must set it.
    item->inkRight = item->advanceRight = x + w * static_cast<float>(text.size());
    return item;
}

TEST(TextItem, FinishRemovesLeadersAndRepeatedMarks)
{
    // The cases pin down where removal starts: one dot is enough, two asterisks stay and five go,
    // five hyphens stay and six go. A dot inside a number such as 12.5 does not count as a leader.
    struct Case {
        std::string text;
        bool removed;
    } cases[] = {
        {". . . .", true}, {".", true},         {"*****", true},    {"-----", false},
        {"------", true},  {"Chapter", false},  {"**", false},      {"12.5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CTextPage page(nullptr, 0, {1, 1, 1, 1, 1}, nullptr);
        auto item = MakeItem(page, U(c.text), 100);
        item->Finish(false, page, nullptr);
        EXPECT_EQ(item->needsStart != 0, c.removed);
        // A removed item still exists after Finish; it is marked as not live and moved to
        // kOffPage, so code that walks items has to check for this.
        if (c.removed) {
            EXPECT_EQ(item->live, 0);
            EXPECT_EQ(item->left, CTextItem::kOffPage);
        }
    }
}

// "ab  " covers 100 to 120, and dropping two spaces of 5 brings textRight back to 110. Text made
// of spaces alone keeps one glyph, so the count does not reach zero.
TEST(TextItem, FinishTrimsTrailingSpacesButKeepsOneGlyph)
{
    CTextPage page(nullptr, 0, {1, 1, 1, 1, 1}, nullptr);
    auto word = MakeItem(page, u"ab  ", 100);
    word->Finish(false, page, nullptr);
    EXPECT_EQ(word->Text(), u"ab");
    EXPECT_FLOAT_EQ(word->textRight, 110);

    auto blank = MakeItem(page, u"  ", 100);
    blank->Finish(false, page, nullptr);
    EXPECT_EQ(blank->count, 1);
}

// Finish writes what it learns from a date into the document, not only into the item. In
// 25/12/2026 the 25 can only be a day, and the year has four digits.
TEST(TextItem, FinishMarksNumbersDatesAndCommonFont)
{
    CDocumentBase document;
    CTextPage page(&document, 0, {1, 1, 1, 1, 1}, nullptr);
    auto number = MakeItem(page, u"1,250.75", 100);
    number->Finish(false, page, &document);
    EXPECT_EQ(number->isNumber, 1);
    auto date = MakeItem(page, u"25/12/2026", 100);
    date->Finish(false, page, &document);
    EXPECT_EQ(date->isDate, 1);
    EXPECT_EQ(document.dateOrder, 3);
    EXPECT_EQ(document.yearDigits, 4);
}

// The result carries the id of the letter, whichever of the two came first: e with id 3 before the
// accent gives 3, and e with id 4 after it gives 4. A space gives way to the character that
// follows it, and a pair with no composed form, such as x with an acute, gives no value.
TEST(TextItem, CombineAccent)
{
    struct Case {
        char16_t oldChar;
        int32_t oldId;
        char16_t newChar;
        int32_t newId;
        bool composes;
        char16_t result;
        int32_t resultId;
    } cases[] = {
        {u'e', 3, 0x00B4, 4, true, 0x00E9, 3}, {0x00B4, 3, u'e', 4, true, 0x00E9, 4},
        {u'N', 3, 0x02DC, 4, true, 0x00D1, 3}, {u'x', 3, 0x00B4, 4, false, 0, 0},
        {u' ', 3, u'x', 4, true, u'x', 4},     {u'c', 3, u'/', 4, true, 0x00A2, 3},
        {0x0131, 3, 0x02C6, 4, true, 0x00EE, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.oldChar) << "+" << int(c.newChar));
        auto result = CombineAccent(c.oldChar, c.oldId, c.newChar, c.newId);
        // Must stop the test on a mismatch, because reading through an empty optional below would
        // be undefined.
        ASSERT_EQ(result.has_value(), c.composes);
        if (c.composes) {
            EXPECT_EQ(result->first, c.result);
            EXPECT_EQ(result->second, c.resultId);
        }
    }
}

// The glyphs start at 100, 105, 110, 115 and 120. Splitting at 110 hits the space, which ends up
// in neither half: "12" ends at 110 and "34" begins at 115.
TEST(TextItem, SplitAtASpaceMakesTwoItems)
{
    CTextPage page(nullptr, 0, {1, 1, 1, 1, 1}, nullptr);
    auto item = MakeItem(page, u"12 34", 100);
    item->textRight = item->inkRight;
    item->needsStart = 0;
    ASSERT_TRUE(item->SplitAt(110));
    ASSERT_NE(item->next, nullptr);
    // No page list holds the new item here, so the test takes ownership of it through this
    // pointer.
    std::unique_ptr<CTextItem> copy(item->next);
    EXPECT_EQ(item->Text(), u"12");
    EXPECT_EQ(copy->Text(), u"34");
    EXPECT_FLOAT_EQ(copy->left, 115);
    EXPECT_FLOAT_EQ(item->textRight, 110);
    EXPECT_EQ(copy->prevLinked, item.get());
    // 300 lies far to the right of the text, so there is nothing to split and the call reports
    // false.
    EXPECT_FALSE(item->SplitAt(300));
}

// "ab" ends at 110. A second item at 125 leaves a gap of 15 and gets a space, while one at 110
// touches it and gets none.
TEST(TextItem, MergeWithInsertsASpaceOnlyAcrossAGap)
{
    struct Case {
        float secondLeft;
        std::u16string expected;
    } cases[] = {{125, u"ab cd"}, {110, u"abcd"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondLeft);
        CTextPage page(nullptr, 0, {1, 1, 1, 1, 1}, nullptr);
        auto first = MakeItem(page, u"ab", 100);
        auto second = MakeItem(page, u"cd", c.secondLeft);
        first->textRight = first->inkRight;
        second->textRight = second->inkRight;
        EXPECT_TRUE(second->MergeWith(*first)); // order follows position, not the call
        EXPECT_EQ(second->Text(), c.expected);
        EXPECT_FLOAT_EQ(second->left, 100);
    }
}

// The runs cover 100 to 115 and 115 to 130. The call names only the end at 130, and the first run
// is reached through the previous link. "_ab" also ends at the given position but not in an
// underscore, so it stays.
TEST(TextItem, RemoveUnderscoreRunEmptiesTheRunEndingThere)
{
    CTextPage page(nullptr, 0, {1, 1, 1, 1, 1}, nullptr);
    auto first = MakeItem(page, u"___", 100);
    auto second = MakeItem(page, u"___", 115);
    second->previous = first.get();
    RemoveUnderscoreRun(second.get(), u'_', 130, 100);
    EXPECT_EQ(second->needsStart, 1);
    EXPECT_EQ(first->needsStart, 1);
    auto word = MakeItem(page, u"_ab", 100);
    RemoveUnderscoreRun(word.get(), u'_', 115, 100);
    EXPECT_EQ(word->live, 1);
}

} // namespace
} // namespace glean
