/*
 * Pins down how keyword patterns match UTF-16 text. A table drives MatchKeyword through literals,
 * digit signs, ranges, wildcards, letter case and groups expanded from a KeywordStore. The later
 * tests call MatchNumberRange and MatchPatternAt directly to check end positions, then feed inputs
 * that would overwhelm a matcher that retries every split. The stores are local to their tests, so
 * no state passes between them.
 */
#include "engine/layout/configuration/KeywordMatch.h"

#include <gtest/gtest.h>

namespace {

// One row of the table. With fullMatch the pattern must cover the whole text; without it a match
// may start further in, so "net" is found in "the net" but fails on "net income" when fullMatch is
// set.
struct MatchCase {
    const char16_t* pattern;
    const char16_t* text;
    bool fullMatch;
    bool ignoreCase;
    bool expected;
};

TEST(MatchKeywordTest, PatternSyntaxAndSeparators)
{
    KeywordStore store;
    // Two spellings of one group name: the rows below reach "march" through {MONTH} and "january"
    // through {month}, so both values must land in the same group.
    store.Add(u"Month", u"january");
    store.Add(u"month", u"march");
    store.Add(u"unit", u"#{month}");
    const MatchCase cases[] = {
        // A match must end at the text's end or before a separator.
        {u"net", u"net income", false, false, true},
        {u"net", u"network", false, false, false},
        {u"net", u"nets", false, false, false},
        {u"net", u"the net", false, false, true},
        {u"net", u"(net)", false, false, true},
        {u"net", u"a/net\u2014b", false, false, true},
        {u"net", u"cabinet", false, false, false},
        {u"net", u"", false, false, false},
        {u"net", u"net income", true, false, false},
        // Digits, ranges and literals.
        {u"#.#", u"price 3.5 each", false, false, true},
        {u"#.#", u"price 35 each", false, false, false},
        {u"#", u"2024", true, false, true},
        {u"#", u"12a", true, false, false},
        {u"{R1-31}", u"12", true, false, true},
        {u"{R1-31}", u"42", true, false, false},
        {u"{R1-31}", u"0", true, false, false},
        {u"{R1-31}", u"x", true, false, false},
        {u"{a-c}x", u"bx", true, false, true},
        {u"{a-c}x", u"dx", true, false, false},
        {u"\\*", u"*", true, false, true},
        {u"\\*", u"abc", true, false, false},
        {u"a\\#", u"a#", true, false, true},
        {u"a{b", u"a{b", true, false, true},
        // Wildcards.
        {u"*", u"anything at all", true, false, true},
        {u"Total*", u"Total assets", true, false, true},
        {u"in*e", u"income", true, false, true},
        {u"in*e", u"incomes", true, false, false},
        {u"year * #", u"year ended 2020", false, false, true},
        // Case.
        {u"total", u"TOTAL", true, false, false},
        {u"total", u"TOTAL", true, true, true},
        {u"\u00c9t\u00c9", u"\u00e9t\u00e9", true, true, true},
        // Keyword groups: any value, names without regard to case, values as whole patterns.
        {u"{MONTH} #", u"march 5", true, false, true},
        {u"{month} #", u"MARCH 5", true, true, true},
        {u"{month} #", u"april 5", true, false, false},
        {u"{unit}", u"3january", true, false, true},
        {u"{nothing}", u"x", false, false, false},
    };
    for (const MatchCase& c : cases) {
        // The trace gives the zero-based row index, since the rows carry no names.
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(MatchKeyword(c.pattern, c.text, c.fullMatch, c.ignoreCase, &store), c.expected);
    }
}

TEST(MatchKeywordTest, NumberRangesSaturate)
{
    // Bounds and numbers beyond the integer range do not wrap round into the range.
    EXPECT_TRUE(MatchKeyword(u"{R1-99999999999999999999}", u"5", true, false));
    // 4294967308 is 2^32 + 12, so a 32-bit wrap would leave 12, which lies inside 1 to 31.
    EXPECT_FALSE(MatchKeyword(u"{R1-31}", u"4294967308", true, false));
    int end = 0;
    EXPECT_TRUE(MatchNumberRange(u"ab123c", 2, 100, 200, end));
    // The end is one past the last digit: the digits of 123 sit at 2, 3 and 4.
    EXPECT_EQ(end, 5);
    // Index 1 holds the letter b. The number must begin exactly at the given index; there is no
    // search ahead.
    EXPECT_FALSE(MatchNumberRange(u"ab123c", 1, 0, 1000, end));
}

TEST(MatchKeywordTest, MatchPatternAtGivesTheEndOfTheMatch)
{
    // The result is the index just past the match, or -1 for none.
    EXPECT_EQ(MatchPatternAt(u"net income", u"net", 0, 0, false), 3);
    EXPECT_EQ(MatchPatternAt(u"nets", u"net", 0, 0, false), -1);
    // First-match mode takes the shortest run, full mode the longest.
    EXPECT_EQ(MatchPatternAt(u"a b c", u"a*", 0, 0, false), 1);
    EXPECT_EQ(MatchPatternAt(u"a b c", u"a*", 0, 0, true), 5);
    EXPECT_EQ(MatchPatternAt(u"x 12 y", u"#", 2, 0, false), 4);
}

TEST(MatchKeywordTest, RunsOfWildcardsAndSelfNamingGroupsEnd)
{
    KeywordStore store;
    store.Add(u"loop", u"{loop}");
    store.Add(u"loop", u"a");
    // Sixty stars can share 4000 characters in far too many ways to try each one, and the missing
    // x makes every one of them fail.
    const std::u16string stars(60, u'*');
    EXPECT_FALSE(MatchKeyword(stars + u"x", std::u16string(4000, u'a'), true, false));
    EXPECT_FALSE(MatchKeyword(stars + u"x", std::u16string(4000, u'a'), false, false));
    EXPECT_TRUE(MatchKeyword(std::u16string(120, u'#'), std::u16string(120, u'7'), true, false));
    // A group that names itself matches nothing through itself, and ends.
    EXPECT_TRUE(MatchKeyword(u"{loop}", u"a", true, false, &store));
    // The text b equals no stored value, so only the self-reference is left to try, and it must
    // give up.
    EXPECT_FALSE(MatchKeyword(u"{loop}", u"b", true, false, &store));
    // Beyond the caps nothing matches.
    EXPECT_FALSE(MatchKeyword(u"*", std::u16string(kMaxMatchText + 1, u'a'), true, false));
    EXPECT_FALSE(MatchKeyword(std::u16string(kMaxMatchPattern + 1, u'*'), u"a", true, false));
}

} // namespace
