/*
 * Takes cell texts through the conversion steps in a fixed order: option rewrites, choice of
 * format, percent to fraction, numeric value. Each table row gives the expected result of the
 * steps, so a change in one shows up against a concrete text. A second test runs the percent step
 * alone.
 */
#include "htmlengine/writers/sheet/CellFormats.h"

#include <gtest/gtest.h>

namespace glean {
namespace {

// Makes UTF-16 text printable in test messages; each unit from 0x80 up becomes a question mark, so
// the euro case is traced as ?12.
std::string Narrow(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

TEST(CellFormatsTest, FormatsAndValues)
{
    // The text as the cell gets it after the option rewrites, its format and the value a
    // number cell holds (the cell text after PercentToFraction for percentages).
    struct Case {
        std::u16string text;
        CellNumberOptions options;
        std::u16string columnType;
        std::string format;
        std::u16string cellText;
        double value;
    };
    const CellNumberOptions plain;
    const CellNumberOptions european{true, false};
    const CellNumberOptions trailing{false, true};
    // Some rows mark borders between formats: 1.234 gets three decimals but 1.2345 no format, and
    // 007 stays text because of its leading zeros. Column type T keeps 1234 as text, while D lets
    // "1 234" count as a number.
    const Case cases[] = {
        {u"12.5%", plain, u"", "0.0%", u"0.125", 0.125},
        {u"50%", plain, u"", "0%", u"0.50", 0.5},
        {u"$1,234.50", plain, u"", "$#,##0.00", u"$1,234.50", 1234.5},
        {u"\u20AC12", plain, u"", "$#,##0", u"\u20AC12", 12},
        {u"(1,234)", plain, u"", "#,##0", u"(1,234)", -1234},
        {u"0.75", plain, u"", "", u"0.75", 0.75},
        {u"007", plain, u"", "@", u"007", 0},
        {u"1.2345", plain, u"", "", u"1.2345", 1.2345},
        {u"1.234", plain, u"", "0.000", u"1.234", 1.234},
        {u"1,234.5", plain, u"", "#,##0.0", u"1,234.5", 1234.5},
        {u"1234", plain, u"", "0", u"1234", 1234},
        {u"1.234,56", european, u"", "#,##0.00", u"1,234.56", 1234.56},
        {u"12.50-", trailing, u"", "0.00", u"-12.50", -12.5},
        {u"ABC-", trailing, u"", "@", u"ABC-", 0},
        {u"12.50-", plain, u"", "@", u"12.50-", 0},
        {u"1 234", plain, u"D", "0", u"1 234", 1234},
        {u"1234", plain, u"T", "@", u"1234", 0},
        {u"", plain, u"", "", u"", 0},
        {u"\u00AD5", plain, u"", "0", u"-5", -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        std::u16string text = c.text;
        // The rewrites come before the format is chosen, since the choice looks at the rewritten
        // text. With the option, "12.50-" becomes "-12.50" and gets 0.00; without it the same text
        // gets the text format.
        if (c.options.trailingMinus) MoveTrailingMinus(text, c.options);
        if (c.options.europeanNumbers) SwapEuropeanSeparators(text);
        const std::string format = ChooseNumberFormat(text, c.columnType, c.options);
        EXPECT_EQ(format, c.format);
        if (format.find('%') != std::string::npos) text = PercentToFraction(text, format);
        EXPECT_EQ(Narrow(text), Narrow(c.cellText));
        // Text and empty cells hold no number, so the 0 in their rows is not compared.
        if (format != "@" && !text.empty()) {
            EXPECT_DOUBLE_EQ(CellNumberValue(text), c.value);
        }
    }
}

TEST(CellFormatsTest, PercentDecimalsFollowTheFormat)
{
    struct Case {
        std::u16string text;
        std::string format;
        std::u16string fraction;
    };
    // The fraction has two decimals more than the format: 2.25% under 0.00% gives four, and its
    // parentheses turn into a minus. Text without a number gives zero.
    for (const Case& c : {Case{u"5%", "0%", u"0.05"}, {u"(2.25%)", "0.00%", u"-0.0225"}, {u"1.2345%", "0.0000%", u"0.012345"},
                          {u"x", "0%", u"0.00"}}) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(PercentToFraction(c.text, c.format), c.fraction);
    }
}

} // namespace
} // namespace glean
