/*
 * Table-driven checks of text classifiers, first on single strings and phrases, then on whole
 * lines. The phrase and line tests build their input with a fresh ModelFactory, the line tests
 * through a GridPage whose phrases are put into a BHybridLine. Each table pairs an input with its
 * expected answers and mostly sets near misses beside hits, so a changed limit shows up as one
 * failing row. SCOPED_TRACE names the row in a failure.
 */
#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/lines/TextTests.h"
#include "engine/layout/tests/kit/GridPage.h"
#include "engine/layout/tests/kit/ModelFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using layout_test::GridPage;
using layout_test::ModelFactory;

TEST(TextTests, AmountsAndNumbers)
{
    struct Case {
        std::u16string text;
        bool amount;
        bool numeric;
    };
    // The two answers are independent: "12a" is both an amount and a number, while "12ab" with one
    // more letter is only a number. The position of a sign matters too, as "12%" is an amount and
    // "%12" is not.
    const Case cases[] = {
        {u"$1,234.56", true, true},
        {u"12:30", false, true},          // a time of day: a number, not an amount
        {u"1,234,", false, true},         // ends in a comma
        {u"(1,234)", true, true},         // a negative in parentheses
        {u"+44 (20) 7946-0958", false, true},
        {u"Ward12", false, false},        // four others, two digits
        {u"", false, false},
        {u"12%", true, true},
        {u"%12", false, true},
        {u"$$12", false, true},
        {u"12 ", true, true},
        {u"1 2", false, true},
        {u"12a", true, true},
        {u"12ab", false, true},
        {u"(12", true, true},
        {u"()1", false, true},
        {u"1.2.3", false, true},
        {u"--", false, false},
        {u"12*", true, true},
        {u"1 2 3 4 5", false, false},     // more than three spaces
        {u"12\u00A0", false, true},
        {u"word", false, false},
    };
    for (const Case& c : cases) {
        // The trace narrows each UTF-16 unit to a char, which is enough to recognise the row but
        // garbles characters outside ASCII.
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        const CEDOCString text(c.text.c_str());
        EXPECT_EQ(IsAmountText(text), c.amount);
        EXPECT_EQ(IsNumericText(text), c.numeric);
    }
}

TEST(TextTests, CurrencySymbols)
{
    struct Case {
        char16_t unit;
        bool currency;
    };
    // The range from 0x20A0 is not accepted as a block: 0x20A5 and 0x20AD lie inside it and must
    // be refused.
    const Case cases[] = {{u'$', true},      {0xA3, true},   {0xA5, true},   {0x192, true}, {0xE3F, true},
                          {0x20A0, true},    {0x20AC, true}, {0x20A5, false}, {0x20AD, false}, {0x5143, true},
                          {0x5713, true},    {u'E', false},  {0xA2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.unit));
        EXPECT_EQ(IsCurrencySymbol(c.unit), c.currency);
    }
    ModelFactory f;
    EXPECT_TRUE(IsCurrencyPhrase(f.Phrase(u"\u20AC", 0, 0)));
    // A phrase counts only when it is the symbol alone, so "$5" fails although it begins with one.
    EXPECT_FALSE(IsCurrencyPhrase(f.Phrase(u"$5", 0, 0)));
    EXPECT_FALSE(IsCurrencyPhrase(f.Image(CEDOCRect(0, 1, 1, 0))));
}

TEST(TextTests, LetterLabels)
{
    struct Case {
        std::vector<std::u16string> texts;
        bool labels;
    };
    // Case matters ("b" fails beside "A"), a bracket after the letter does not, and one empty text
    // spoils the set.
    const Case cases[] = {{{u"A", u"B(", u"C)"}, true}, {{u"A", u"b"}, false}, {{u"AB"}, false}, {{}, false},
                          {{u"A", u""}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.texts.size()));
        ModelFactory f;
        CEDOCObList objects(10);
        // With no texts the list holds just this image, and the expected false shows that passing
        // over objects is not enough for a yes.
        objects.AddTail(f.Image(CEDOCRect(0, 1, 1, 0))); // passed over
        for (const auto& text : c.texts)
            objects.AddTail(f.Phrase(text, 0, 0));
        EXPECT_EQ(AreLetterLabels(objects), c.labels);
    }
}

TEST(TextTests, AddressLines)
{
    struct Case {
        const char* row;
        bool street, zip;
    };
    const Case cases[] = {
        {"221 Harbour St.", true, false},
        {"12 Canal Ave", true, false},
        {"12 Canal Way", false, false},
        {"Harbour St.", false, false},       // two objects
        {"Springfield IL 62704", false, true},
        {"Springfield Il 62704", false, false},
        {"Springfield IL 6270", false, false},
        {"a b c d e IL 62704", false, false}, // more than five objects
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        ModelFactory f;
        GridPage page(f, {c.row});
        BHybridLine line;
        line.objects.AddTailList(page.phrases);
        EXPECT_EQ(line.IsStreetLine(), c.street);
        EXPECT_EQ(line.IsZipLine(), c.zip);
        // An address line is one that passes either test, so no separate column is needed in the
        // table.
        EXPECT_EQ(line.IsAddressLine(), c.street || c.zip);
    }
}

TEST(TextTests, DotLeaderAndAsciiLetters)
{
    struct Case {
        const char* row;
        bool leader, noLetter;
    };
    // Three dots make a leader and two do not, even when they are attached to a word as in "3...".
    // An empty row has no letter, so the letter test is true for it.
    const Case cases[] = {{"Intro ...", true, false},   {"Intro ..", false, false}, {"Intro 3...", true, false},
                          {"12 34", false, true},       {"", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        ModelFactory f;
        GridPage page(f, {c.row});
        BHybridLine line;
        line.objects.AddTailList(page.phrases);
        EXPECT_EQ(line.HasDotLeader(), c.leader);
        EXPECT_EQ(line.HasNoAsciiLetter(), c.noLetter);
    }
}

} // namespace
