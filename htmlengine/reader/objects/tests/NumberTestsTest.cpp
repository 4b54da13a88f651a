/*
 * Checks the functions that decide whether a run of UTF-16 text counts as a number, a grouped
 * number, a decimal fraction or a slash date. Most tests walk a table that pairs a text with its
 * expected answer, and a trace names the row that fails. The rows sit in pairs on either side of a
 * rule, so a changed limit shows up as one failing row. LooksLikeNumber can write into the text it
 * is given, so it gets a mutable copy.
 */
#include "htmlengine/reader/objects/NumberTests.h"

#include <gtest/gtest.h>

#include <string>

using namespace glean;

namespace {

int Length(const std::u16string& s) { return static_cast<int>(s.size()); }

TEST(NumberTests, HexDigitsAndCurrencySigns)
{
    EXPECT_EQ(HexDigitValue('g'), -1);
    EXPECT_EQ(HexDigitValue('F'), 15);
    EXPECT_EQ(HexDigitValue('7'), 7);
    // 0x20B5 is accepted and the next code, 0x20B6, is refused below, so the pair holds one edge
    // of the accepted signs in place.
    for (char16_t c : {u'$', char16_t(0x20AC), char16_t(0x20B5), char16_t(0x00A3)}) EXPECT_TRUE(IsCurrencySign(c)) << int(c);
    for (char16_t c : {char16_t(0x20B6), char16_t(0x00A6), u'a'}) EXPECT_FALSE(IsCurrencySign(c)) << int(c);
}

TEST(NumberTests, LooksLikeNumber)
{
    struct Case {
        std::u16string text;
        bool trailingSign;
        bool number;
    };
    // A leading zero passes only before the decimal point: "05" fails, "0.5" passes. Sixteen whole
    // digits fail, yet fifteen plus one decimal pass, so the limit is not on the total count. A
    // minus at the end counts only when trailingSign is set.
    const Case cases[] = {
        {u"-1,234.50", false, true}, {u"$ 12", false, true}, {u"(1 000)", false, true}, {u"12%", false, true},
        {u"($5)", false, true},      {u"12-", false, false}, {u"1%2", false, false},    {u"1.2.3", false, false},
        {u"05", false, false},       {u"012", false, false}, {u"0.5", false, true},     {u"abc", false, false},
        {u"1234567890123456", false, false}, {u"123456789012345.6", false, true},      {u"", false, false},
        {u"12-", true, true},        {u"12 -", true, true},
        // A page's en or figure dash before a number is its minus sign.
        {u"\u20135", false, true},  {u"\u20121.5", false, true}, {u"12\u2013", false, false},
    };
    for (const Case& c : cases) {
        std::u16string text = c.text;
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(LooksLikeNumber(text.data(), 0, Length(text), c.trailingSign), c.number);
    }
    std::u16string spaced = u"1\u00A0000";
    EXPECT_TRUE(LooksLikeNumber(spaced.data(), 0, Length(spaced), false));
    EXPECT_EQ(spaced, u"1 000"); // the no-break space became a space in the caller's text
}

TEST(NumberTests, GroupingFractionsAndDates)
{
    // Without a space there is no grouping to find, so the plain "1234567" is refused although it
    // is a number.
    EXPECT_TRUE(IsSpaceGroupedNumber(u"1 234 567", 9, false));
    EXPECT_FALSE(IsSpaceGroupedNumber(u"1234567", 7, false));
    EXPECT_FALSE(IsSpaceGroupedNumber(u"1 2.3.4", 7, false));

    struct Grouping {
        std::u16string text;
        bool grouped;
    };
    // Comma and point both serve as group separators. The group must have three digits: "1,23" has
    // two and "1,2345.6" has four, so both fail.
    for (const Grouping& g : {Grouping{u"1,234", true}, {u"1,23", false}, {u"1,234.5", true}, {u"12.345", true},
                              {u"1,2345.6", false}, {u"12a,345", false}}) {
        SCOPED_TRACE(std::string(g.text.begin(), g.text.end()));
        EXPECT_EQ(HasThousandsGrouping(g.text.data(), Length(g.text)), g.grouped);
    }

    struct Fraction {
        std::u16string text;
        bool trailingSign;
        bool fraction;
    };
    for (const Fraction& f : {Fraction{u"3.14", false, true}, {u"314", false, false}, {u"3.1.4", false, false},
                              {u"-3.14", false, true}, {u"3.14-", false, false}, {u"3.14-", true, true}}) {
        SCOPED_TRACE(std::string(f.text.begin(), f.text.end()));
        EXPECT_EQ(IsDecimalFraction(f.text.data(), 0, Length(f.text), f.trailingSign), f.fraction);
    }

    struct Date {
        std::u16string text;
        int answer;
        int yearDigits; // -1: left alone
    };
    // Answer 3 means the first number can only be a day, as in 25/12. Answer 2 means the second is
    // above 12, even if the first is too, as in 13/14. Answer 1 leaves the order open, and 0 is no
    // date, as with the one-digit year of 1/2/3.
    for (const Date& d : {Date{u"25/12/2008", 3, 4}, {u"12/25/08", 2, -1}, {u"01/02/2008", 1, -1},
                          {u"32/01/2008", 0, -1}, {u"1/2/2008", 1, -1}, {u"13/14/2008", 2, -1},
                          {u"13/01/08  ", 3, 2}, {u"1/2/3", 0, -1}, {u"ab/cd/2008", 0, -1}}) {
        SCOPED_TRACE(std::string(d.text.begin(), d.text.end()));
        // Starts at -1 on each turn, so a call that does not write the year length can be told
        // from one that does. Only answer 3 writes it, and trailing spaces are not counted:
        // "13/01/08  " gives 2.
        int yearDigits = -1;
        EXPECT_EQ(ClassifySlashDate(d.text.data(), Length(d.text), &yearDigits), d.answer);
        EXPECT_EQ(yearDigits, d.yearDigits);
    }

    // The two bounds may come in either order, and both belong to the range.
    EXPECT_TRUE(IsBetween(5, 10, 0));
    EXPECT_TRUE(IsBetween(10, 0, 10));
    EXPECT_FALSE(IsBetween(10.5, 0, 10));
}


TEST(NumberTests, EuropeanAndDecimalCommaNumbers)
{
    struct Case {
        std::u16string text;
        bool european;
        bool decimalComma;
    };
    // Three digits after a lone separator read as a group, so "1,234" is European but has no
    // decimal comma, while "1,5" is both. "1.23,4" fails because its group has two digits.
    for (const Case& c : {Case{u"1.234,56", true, false}, {u"1,5", true, true}, {u"1.5", false, false},
                          {u"1,2,3", false, false}, {u"1.234", true, false}, {u"12,5", true, true},
                          {u"1,234", true, false}, {u"1.23,4", false, false}, {u"12a,5", false, false},
                          {u",", false, false}}) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        const int n = static_cast<int>(c.text.size());
        EXPECT_EQ(IsEuropeanNumber(c.text.data(), n), c.european);
        EXPECT_EQ(IsDecimalCommaNumber(c.text.data(), n), c.decimalComma);
    }
}
} // namespace
