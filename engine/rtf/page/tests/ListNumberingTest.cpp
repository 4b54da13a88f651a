/*
 * Checks how list markers become RTF level text and how items are assigned to list definitions.
 * The first test calls the text builders directly. The others start a list with BeginList, feed
 * markers through Item in page order, and compare the returned list number with the definitions
 * that ListNumbering has added to the shared table. Because numbering carries over from one Item
 * call to the next, the order of calls within a test matters.
 */
#include "engine/rtf/page/ListNumbering.h"

#include "engine/rtf/prologue/DocumentTables.h"

#include <gtest/gtest.h>

namespace {

// Cuts each UTF-16 unit to a char, which is lossless only for ASCII; the expected level texts are
// ASCII because other characters appear there as escapes.
std::string Narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

// `list` counts from 1, like the numbers Item returns: 1 reads the head, 2 skips one entry first.
// The list must exist; a depth outside the levels makes `at` throw.
const ListLevelDefinition& Level(const CEDOCObList& lists, int list, int depth)
{
    ListPosition p = lists.GetHeadPosition();
    for (int i = 1; i < list; ++i)
        lists.GetNextValue(p);
    return static_cast<const ListDefinition*>(lists.GetNextValue(p))->levels.at(static_cast<size_t>(depth));
}

class ListTable : public ::testing::Test {
protected:
    // The table holds plain pointers, so the definitions are deleted here, before the members
    // themselves go.
    ~ListTable() override
    {
        while (!lists.IsEmpty())
            delete lists.RemoveHead();
    }
    // Declared before `numbering`, which is constructed over it.
    CEDOCObList lists{10};
    ListNumbering numbering{lists};
};

} // namespace

// The length is one byte in hex, right before the characters: a length of ten or more must not
// read as "\'0" and a decimal, and no stray byte may sit between.
TEST(ListLevelText, LengthAndCharacters)
{
    struct Case {
        std::u16string marker;
        int levelIndex;
        int format;
        std::string text;
        std::string numbers;
        int number;
    };
    // In "Chapter 1:" the digits become one placeholder holding the zero-based level, giving 8 + 1
    // + 1 = 10 characters, hence 0a; `numbers` holds its one-based position, 9. An escaped dash or
    // brace still counts as one character, and twelve equals signs are cut to ten.
    const Case cases[] = {
        {u"\u2013", 1, 1, "\\'01\\u8211 ?", "", 1},
        {u"==========", 1, 1, "\\'0a==========", "", 1},
        {u"============", 1, 1, "\\'0a==========", "", 1},
        {u"{*}", 1, 1, "\\'03\\u123 ?*\\u125 ?", "", 1},
        {u"(a)", 2, 3, "\\'03(\\'01)", "\\'02", 1},
        {u"Chapter 1:", 1, 2, "\\'0aChapter \\'00:", "\\'09", 1},
        {u"12.", 1, 2, "\\'02\\'00.", "\\'01", 12},
        {u"iv.", 3, 5, "\\'02\\'02.", "\\'01", 4},
        {u"C)", 2, 4, "\\'02\\'01)", "\\'01", 3},
        {u"C)", 2, 3, "\\'02\\'01)", "\\'01", 0},
        {u"99999999.", 1, 2, "\\'02\\'00.", "\\'01", 32767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.marker));
        const LevelText text = c.format == 1 ? BulletLevelText(c.marker)
                                             : NumberedLevelText(c.marker, c.levelIndex, c.format);
        EXPECT_EQ(Narrow(text.text), c.text);
        EXPECT_EQ(text.numbers, c.numbers);
        if (c.format != 1) {
            EXPECT_EQ(text.number, c.number);
        }
    }
    EXPECT_EQ(Narrow(SymbolBulletLevelText().text), "\\'01\\'95");
}

TEST_F(ListTable, NumberThatSkipsStartsANewDefinitionAtIt)
{
    numbering.BeginList({{2, {}}});
    EXPECT_EQ(numbering.Item(0, 2, u"1."), 1);
    EXPECT_EQ(numbering.Item(0, 2, u"2."), 1);
    // After 2 the level expects 3, so 4 opens definition 2, with start 4 and next 5.
    EXPECT_EQ(numbering.Item(0, 2, u"4."), 2);
    ASSERT_EQ(lists.GetCount(), 2);
    EXPECT_EQ(Level(lists, 1, 0).start, 1);
    EXPECT_EQ(Level(lists, 2, 0).start, 4);
    EXPECT_EQ(Level(lists, 2, 0).next, 5);
}

TEST_F(ListTable, OtherTextOrKindStartsANewDefinition)
{
    numbering.BeginList({{2, {}}});
    EXPECT_EQ(numbering.Item(0, 2, u"1."), 1);
    EXPECT_EQ(numbering.Item(0, 2, u"2)"), 2);
    EXPECT_EQ(Level(lists, 2, 0).start, 2);
    EXPECT_EQ(numbering.Item(0, 3, u"c)"), 3);
    EXPECT_EQ(Level(lists, 3, 0).style, 3);
    EXPECT_EQ(Level(lists, 3, 0).start, 3);
}

// A second run of sub-items under the next item counts again from the level's start.
TEST_F(ListTable, SubListRunGoesOnUnderTheNextItem)
{
    numbering.BeginList({{2, {}}, {3, {}}});
    for (const char16_t* top : {u"1.", u"2."}) {
        EXPECT_EQ(numbering.Item(0, 2, top), 1);
        // Called before each sub-run, so the second "a)" is accepted although "b)" came last.
        numbering.EnterLevel(1);
        EXPECT_EQ(numbering.Item(1, 3, u"a)"), 1);
        EXPECT_EQ(numbering.Item(1, 3, u"b)"), 1);
    }
    EXPECT_EQ(lists.GetCount(), 1);
    EXPECT_EQ(Level(lists, 1, 1).start, 1);
}

TEST_F(ListTable, BulletTextDecidesTheDefinition)
{
    numbering.BeginList({{1, u"\u2013"}});
    EXPECT_EQ(numbering.Item(0, 1, u"\u2013"), 1);
    EXPECT_EQ(numbering.Item(0, 1, u"\u2013"), 1);
    EXPECT_EQ(lists.GetCount(), 1);
    EXPECT_EQ(numbering.Item(0, 1, u"*"), 2);
    EXPECT_EQ(Narrow(Level(lists, 2, 0).text), "\\'01*");
}

// A level used first while deeper levels already count belongs to a definition of its own.
TEST_F(ListTable, OuterLevelAfterDeeperOneStartsANewDefinition)
{
    numbering.BeginList({{2, {}}, {3, {}}});
    EXPECT_EQ(numbering.Item(1, 3, u"a)"), 1);
    EXPECT_EQ(numbering.Item(0, 2, u"1."), 2);
    EXPECT_EQ(numbering.Item(1, 3, u"a)"), 2);
    EXPECT_EQ(lists.GetCount(), 2);
}

TEST_F(ListTable, DepthsBeyondTheLastLevelAreKeptInRange)
{
    numbering.BeginList({});
    // Depth 40 lands on the last level and -3 below on level 0.
    const int deep = numbering.Item(40, 2, u"7.");
    EXPECT_EQ(deep, lists.GetCount());
    EXPECT_EQ(Level(lists, deep, ListNumbering::kMaxLevels - 1).start, 7);
    const int outer = numbering.Item(-3, 2, u"1.");
    EXPECT_EQ(outer, lists.GetCount());
    EXPECT_EQ(Level(lists, outer, 0).start, 1);
    const auto* list = static_cast<const ListDefinition*>(lists.GetTail());
    EXPECT_EQ(list->levels.size(), static_cast<size_t>(ListNumbering::kMaxLevels));
}
