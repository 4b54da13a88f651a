/*
 * Pins the marker functions down with tables of short texts and the exact kinds, successors and
 * numbers they must give. Phrases come from a ModelFactory local to each test that needs them, and
 * the successor test feeds the classifier's result into IsMarkerSuccessor, so it depends on both.
 * Kinds are written as plain numbers: a change to the class values or to the style stride breaks
 * these tables.
 */
#include "engine/layout/markers/ListMarkers.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using layout_test::ModelFactory;

// Only for trace messages: units outside ASCII show as '?', so a failing bullet case is not
// spelled out.
std::string Narrow(const CEDOCString& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += text.GetAt(i) < 0x80 ? static_cast<char>(text.GetAt(i)) : '?';
    return out;
}

TEST(ClassifyListMarker, Examples)
{
    struct Case {
        std::u16string text;
        int kind;
    };
    // The hundreds show the style: "12)" is 800 + 2, "[iv]" is 1600 + 6 and "b:" is 2400 + 3.
    // Several rows sit on either side of a limit, such as "100" and "1000.", or "***" and
    // "******".
    const Case cases[] = {
        {u"1.", 2},      {u"12)", 802},  {u"(a)", 1603}, {u"[iv]", 1606}, {u"b:", 2403}, {u"ii.", 8},
        {u"IV.", 7},     {u"I.", 9},     {u"\u2022", 1}, {u"***", 0},     {u"a", 3},     {u"1.2.3", 2},
        {u"|", -1},      {u"$.", -1},    {u"2015", -1},  {u"(.)", 1599},  {u"($)", 1599}, {u"(_)", 1599},
        {u"(..)", -1},   {u"(a", -1},    {u"10.", 2},    {u"100", 2},     {u"1000.", -1}, {u"1.234", -1},
        {u"", -1},       {u"*", 1},      {u"******", -1}, {u"--", 1},     {u"-a", -1},   {u"Q.", 4},
        {u"xiv)", 806},  {u"iiv.", -1},  {u"xx", 8},     {u"ab.", -1},    {u"[3]", 1602}, {u"(iv]", 1606},
        {u"IIII.", 4},   {u"aa.", 3},    {u"{", -1},      {u"}", -1},      {u"{{", -1},
    };
    ModelFactory f;
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(CEDOCString(c.text.c_str())));
        EXPECT_EQ(ClassifyListMarker(*f.Phrase(c.text, 0, 0)), c.kind);
    }
}

// The same bar gives both answers: a bullet alone or beside an image or plain text, but no marker
// when the second object is a symbol-font phrase as well.
TEST(ClassifyListMarker, SymbolFontCharacter)
{
    ModelFactory f;
    f.Font(); // the default font of plain phrases
    CEDOCFont* symbol = f.Font(0.5f, 0, 0, CEDOCFont::kType1, CEDOCFont::kSymbolic, "Symbol");
    CEDOCPhrase* bullet = f.Phrase(u"\u00B7", 0, 0, 10, symbol);
    CEDOCPhrase* bar = f.Phrase(u"|", 0, 0, 10, symbol);
    EXPECT_EQ(ClassifyListMarker(*bullet), 1);
    EXPECT_EQ(ClassifyListMarker(*bar), 1); // a lone bar is a bullet in a symbol font
    // Passed as its own second object, it goes through the general rules.
    EXPECT_EQ(ClassifyListMarker(*bar, bar), -1);
    EXPECT_EQ(ClassifyListMarker(*bar, f.Phrase(u"x", 0, 0)), 1);
    EXPECT_EQ(ClassifyListMarker(*bar, f.Image(CEDOCRect(0, 1, 1, 0))), 1);
    // A brace is code even in a face flagged symbolic (typewriter faces often are).
    EXPECT_EQ(ClassifyListMarker(*f.Phrase(u"{", 0, 0, 10, symbol), f.Phrase(u"x", 0, 0)), -1);
}

// Checks the level after the call as well as the answer, since a successful call may narrow the
// level and a refused one must leave it as it was.
TEST(IsMarkerSuccessor, Levels)
{
    ModelFactory f;
    struct Case {
        int level;
        std::u16string previous, next;
        bool expected;
        int levelAfter;
    };
    // Level 8 goes to 3 on "j." and to 6 on "iv.", but stays 8 on "ii.", which still fits both
    // readings. Level 5 accepts "A." and becomes 4, while "B." has the same kind and is refused
    // for its text.
    const Case cases[] = {
        {8, u"i.", u"j.", true, 3},      // a letter level after "i."
        {8, u"i.", u"iv.", true, 6},     // a roman level
        {8, u"i.", u"ii.", true, 8},
        {3, u"h.", u"i.", true, 3},      // "i." continues letters
        {2, u"1.", u"2.", true, 2},
        {2, u"1.", u"1.1.", false, 2},   // another depth of numbering
        {1, u"-", u"\u2022", false, 1},  // bullets must be identical
        {1, u"-", u"-", true, 1},
        {-1, u"", u"a)", true, 803},
        {2, u"1.", u"a.", false, 2},
        {9, u"I.", u"J.", true, 4},
        {9, u"I.", u"II.", true, 9},
        {4, u"H.", u"I.", true, 4},
        {5, u"Q.", u"A.", true, 4},
        {5, u"Q.", u"B.", false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(CEDOCString(c.previous.c_str())) + " -> " + Narrow(CEDOCString(c.next.c_str())));
        CEDOCPhrase* previous = f.Phrase(c.previous, 0, 0);
        CEDOCPhrase* next = f.Phrase(c.next, 0, 0);
        // A copy, because the call takes the level by reference and the table is constant.
        int level = c.level;
        EXPECT_EQ(IsMarkerSuccessor(level, ClassifyListMarker(*next), previous, next), c.expected);
        EXPECT_EQ(level, c.levelAfter);
    }
    // Kind -1 is refused before either phrase is looked at, so null phrases are fine here.
    int level = 2;
    EXPECT_FALSE(IsMarkerSuccessor(level, -1, nullptr, nullptr));
}

TEST(NextMarkerText, Sequences)
{
    struct Case {
        std::u16string text;
        int kind;
        std::u16string next;
    };
    // Covers a carry into a second digit ("1.9." to "1.10."), upper-case roman restored after the
    // lower-case calculation, and the two ways to an empty result: a bullet, which has no
    // sequence, and "ab." read as roman.
    const Case cases[] = {
        {u"1.9.", 2, u"1.10."}, {u"(c)", 3, u"(d)"},  {u"iv.", 6, u"v."},   {u"IX)", 7, u"X)"},
        {u"z.", 3, u"{."},      {u"\u2022", 1, u""},  {u"ab.", 6, u""},     {u"B", 4, u"C"},
        {u"9", 2, u"10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(CEDOCString(c.text.c_str())));
        EXPECT_EQ(NextMarkerText(CEDOCString(c.text.c_str()), c.kind), c.next.c_str());
    }
}

// The first half passes number types (2 to 6) to ListMarkerToNumber, the second passes marker
// kinds to MarkerNumberOfText. The scales differ: lower-case roman is type 5 but class 6.
TEST(MarkerNumbers, Values)
{
    const CEDOCString b("B"), xiv("xiv"), empty(""), aa("aa"), digits("12"), upper("XIV");
    EXPECT_EQ(ListMarkerToNumber(&b, 4), 2);
    EXPECT_EQ(ListMarkerToNumber(&xiv, 5), 14);
    EXPECT_EQ(ListMarkerToNumber(&upper, 6), 14);
    EXPECT_EQ(ListMarkerToNumber(&empty, 2), 1);
    EXPECT_EQ(ListMarkerToNumber(nullptr, 2), 1);
    EXPECT_EQ(ListMarkerToNumber(&aa, 3), 27);
    EXPECT_EQ(ListMarkerToNumber(&digits, 2), 12);
    // Type 9 is not a number type, so the digits are ignored and the default of 1 comes back.
    EXPECT_EQ(ListMarkerToNumber(&digits, 9), 1);
    struct Case {
        const char* text;
        int kind;
        int number;
    };
    // "1.2." yields 2 because only the last group is read; "A." of class 5 is counted as an
    // upper-case letter.
    const Case cases[] = {{"1.2.", 2, 2}, {"(c)", 1603, 3}, {"iv.", 6, 4}, {"IX)", 807, 9}, {"ii", 8, 2},
                          {"-", 1, 1},   {"C.", 4, 3},     {"A.", 5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MarkerNumberOfText(CEDOCString(c.text), c.kind), c.number);
    }
}

// Both predicates want the bare counter: a trailing full stop is enough to fail either, and empty
// text is not digits.
TEST(MarkerTexts, SingleLettersAndDigits)
{
    ModelFactory f;
    EXPECT_TRUE(IsSingleLetterMarker(*f.Phrase(u"a", 0, 0)));
    EXPECT_FALSE(IsSingleLetterMarker(*f.Phrase(u"a.", 0, 0)));
    EXPECT_TRUE(IsDigitsMarker(*f.Phrase(u"2015", 0, 0)));
    EXPECT_FALSE(IsDigitsMarker(*f.Phrase(u"", 0, 0)));
    EXPECT_FALSE(IsDigitsMarker(*f.Phrase(u"1.", 0, 0)));
}

TEST(FormatWide64, BoundedAndLocaleFree)
{
    char16_t buffer[64];
    EXPECT_EQ(FormatWide64(buffer, u"%d.%c%s%%", 12, u'x', u"ab"), 7);
    EXPECT_EQ(std::u16string(buffer), u"12.xab%");
    // Longer than the buffer, so the result is -1 while the first 63 units remain, terminated.
    std::u16string longText(100, u'a');
    EXPECT_EQ(FormatWide64(buffer, u"%s", longText.c_str()), -1);
    EXPECT_EQ(std::u16string(buffer), std::u16string(63, u'a'));
    // The count includes the minus sign, and no grouping marks may appear among the digits.
    EXPECT_EQ(FormatWide64(buffer, u"%d", -1234567), 8);
    EXPECT_EQ(std::u16string(buffer), u"-1234567");
}

} // namespace
