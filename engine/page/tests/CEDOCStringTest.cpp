/*
 * Checks CEDOCString, a string of 16-bit units closed by a NUL, along with free functions that
 * work on bare wide text. Content is compared through U, which takes the length from the string
 * itself, so a wrong length fails as surely as wrong text. Several cases run lengths across the
 * point where text moves out of the string into a separate buffer, or pass the string's own units
 * back to it. The last tests read the narrow, hex and code page forms of the text.
 */
#include "engine/page/model/CEDOCString.h"
#include "engine/page/model/WideText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Copies by GetLength(), not up to the first NUL, so units counted past a NUL would show in a
// comparison.
std::u16string U(const CEDOCString& s)
{
    return std::u16string(s.GetBuffer(), static_cast<size_t>(s.GetLength()));
}

TEST(CEDOCString, Constructors)
{
    EXPECT_EQ(U(CEDOCString()), u"");
    EXPECT_EQ(U(CEDOCString("A\xE9")), u"A\u00E9") << "bytes widen to the same value";
    EXPECT_EQ(U(CEDOCString(u'x', 3)), u"xxx");
    EXPECT_TRUE(CEDOCString(u'\0', 5).IsEmpty());
    EXPECT_TRUE(CEDOCString(u'x', -2).IsEmpty());
    EXPECT_EQ(U(CEDOCString(u"abcdef", 3)), u"abc");
    EXPECT_EQ(U(CEDOCString(u"ab", 10)), u"ab") << "count clamped to the text";
    EXPECT_EQ(U(CEDOCString(u"ab", -1)), u"");
    EXPECT_TRUE(CEDOCString(static_cast<const char16_t*>(nullptr)).IsEmpty());
    // Text of every length about the room the string holds in itself, stopped by its NUL.
    const std::u16string letters = u"abcdefghijkl";
    for (size_t n = 0; n <= letters.size(); ++n) {
        SCOPED_TRACE(n);
        // The tail behind the NUL exposes a copy that runs on: for n = 3 the source holds abc,
        // NUL, tail, and only abc may arrive.
        const std::u16string text = letters.substr(0, n) + u'\0' + u"tail";
        const CEDOCString made(text.c_str());
        EXPECT_EQ(U(made), letters.substr(0, n));
        EXPECT_EQ(made.GetBuffer()[n], u'\0');
    }
    CEDOCString a(u"deep");
    CEDOCString b(a);
    a.SetAt(0, u'k');
    EXPECT_EQ(U(b), u"deep");
}

TEST(CEDOCString, IndexingAndSlicing)
{
    CEDOCString abc("abc");
    EXPECT_EQ(abc.GetAt(3), 0);
    EXPECT_EQ(abc.GetAt(-1), 0);
    EXPECT_EQ(abc[1], u'b');

    struct Case {
        const char* name;
        CEDOCString result;
        const char16_t* expected;
    };
    // Out-of-range arguments are clamped: Mid(-3, 100) starts at 0 and stops at the end, while a
    // start past the end or a negative count gives an empty string.
    const Case cases[] = {
        {"Mid(-3,100)", abc.Mid(-3, 100), u"abc"},
        {"Mid(1)", abc.Mid(1), u"bc"},
        {"Mid(5)", abc.Mid(5), u""},
        {"Mid(1,-1)", abc.Mid(1, -1), u""},
        {"Right(10)", abc.Right(10), u"abc"},
        {"Right(1)", abc.Right(1), u"c"},
        {"Left(-1)", abc.Left(-1), u""},
        {"Left(2)", abc.Left(2), u"ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(U(c.result), c.expected);
    }
}

TEST(CEDOCString, SetAtZeroCutsAndOutOfRangeIsIgnored)
{
    CEDOCString s("abcd");
    s.SetAt(2, u'\0');
    EXPECT_EQ(U(s), u"ab");
    s.SetAt(5, u'x');
    s.SetAt(-1, u'x');
    EXPECT_EQ(U(s), u"ab");
    s.SetAt(1, 'Z');
    EXPECT_EQ(U(s), u"aZ");
}

TEST(CEDOCString, CompareIsOrdinalOverUnsignedUnits)
{
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int expected;
    };
    // Results are exactly -1, 0 or 1. U+FFFF must rank above a; read as a signed 16-bit value it
    // would be -1 and rank below.
    const Case cases[] = {
        {u"abc", u"abc", 0},  {u"ab", u"abc", -1},        {u"abc", u"ab", 1},
        {u"", u"", 0},        {u"\uFFFF", u"a", 1},       {u"a\u00E9", u"a\u0436", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(CEDOCString(c.a).GetNarrow()) + " vs " + CEDOCString(c.b).GetNarrow());
        EXPECT_EQ(CEDOCString(c.a).Compare(c.b), c.expected);
        EXPECT_EQ(CompareText(c.a, c.b), c.expected);
    }
    EXPECT_TRUE(CEDOCString("x\xE9") == "x\xE9");
    // The byte E9 must widen to 0x00E9; sign extension would give 0xFFE9 and the two texts would
    // differ.
    EXPECT_TRUE(CEDOCString(u"x\u00E9") == "x\xE9");
    EXPECT_TRUE(CEDOCString("abc") != u"abd");
    EXPECT_EQ(CEDOCString("ABC").CompareNoCase("abc"), 0);
    EXPECT_EQ(CEDOCString("ABD").CompareNoCase("abc"), 1);
}

TEST(CEDOCString, CaseChangesTouchAsciiOnly)
{
    CEDOCString s(u"abc\u00E9\u0436Z");
    s.MakeUpper();
    EXPECT_EQ(U(s), u"ABC\u00E9\u0436Z");
    s.MakeLower();
    EXPECT_EQ(U(s), u"abc\u00E9\u0436z");
    s.MakeReverse();
    EXPECT_EQ(U(s), u"z\u0436\u00E9cba");
}

TEST(CEDOCString, TrimRemovesSpacesOnly)
{
    // A tab ends the trimming: TrimLeft takes the two leading spaces, TrimRight the last two, and
    // the space before the second tab stays.
    CEDOCString s(u"  \tab \t  ");
    s.TrimLeft();
    EXPECT_EQ(U(s), u"\tab \t  ");
    s.TrimRight();
    EXPECT_EQ(U(s), u"\tab \t");
    CEDOCString blank("   ");
    blank.TrimRight();
    EXPECT_TRUE(blank.IsEmpty());
}

TEST(CEDOCString, Find)
{
    CEDOCString s("hello world");
    EXPECT_EQ(s.Find('o'), 4);
    EXPECT_EQ(s.Find('\0'), -1) << "the terminator is never found";
    EXPECT_EQ(s.Find("world"), 6);
    EXPECT_EQ(s.Find(u"xyz"), -1);
    EXPECT_EQ(s.Find(""), 0);
    EXPECT_EQ(CEDOCString().Find(""), 0);
    const char16_t* text = u"a.b.c";
    EXPECT_EQ(FindChar(text, u'.'), text + 1);
    EXPECT_EQ(FindLastChar(text, u'.'), text + 3);
    EXPECT_EQ(FindChar(text, u'\0'), nullptr);
    EXPECT_EQ(CompareTextN(u"abcX", u"abcY", 3), 0);
    EXPECT_EQ(CompareTextN(u"abcX", u"abcY", 4), -1);
    EXPECT_EQ(CompareTextN(u"a", u"b", 0), 0);
    EXPECT_EQ(CompareTextN(u"ab", u"ab", 10), 0);
}

TEST(CEDOCString, AppendingAndInserting)
{
    CEDOCString s;
    s += "ab";
    s += 'c';
    // Appending a NUL must leave the length alone, or the d that follows would land behind it.
    s += '\0';
    s += u'd';
    s += u'\0';
    s += u"ef";
    s += CEDOCString("g");
    EXPECT_EQ(U(s), u"abcdefg");
    s += s;
    EXPECT_EQ(U(s), u"abcdefgabcdefg") << "appending a string to itself";
    s += s;
    EXPECT_EQ(U(s), u"abcdefgabcdefgabcdefgabcdefg") << "appending a string to itself from the heap room it outgrows";
    // Into the room the string has, and into a larger buffer that replaces the one read from.
    for (int n : {1, 3, 4, 7, 8, 11, 12, 13, 15, 16, 23, 24, 31}) {
        std::u16string units;
        for (int i = 0; i < n; ++i)
            units += static_cast<char16_t>(u'a' + i % 26);
        CEDOCString grown;
        for (char16_t unit : units)
            grown += unit;
        grown += grown;
        EXPECT_EQ(U(grown), units + units) << n << " units appended to themselves";
        // The source starts n units in, at the second copy, and ends at the terminator. The append
        // therefore has to measure it before overwriting that terminator, and keep the old buffer
        // until the units are copied. For n = 3, abcabc gains abc and holds nine units.
        grown += grown.GetBuffer() + n;
        EXPECT_EQ(U(grown), units + units + units) << n << " units appended from the string's own buffer";
    }
    EXPECT_EQ(U(CEDOCString("x") + "y" + u"z"), u"xyz");

    CEDOCString t("abef");
    t.Insert(CEDOCString("cd"), 2);
    EXPECT_EQ(U(t), u"abcdef");
    t.Insert(CEDOCString("<"), -4);
    EXPECT_EQ(U(t), u"<abcdef");
    t.ShortenBy(2);
    EXPECT_EQ(U(t), u"<abcd");
    t.ShortenBy(100);
    EXPECT_TRUE(t.IsEmpty());

    CEDOCString big;
    for (int i = 0; i < 1000; ++i)
        big += u'x';
    EXPECT_EQ(big.GetLength(), 1000);
    EXPECT_EQ(big.GetBuffer()[1000], 0);
}

// Short text is kept inside the string and longer text apart: copies and assignments between
// lengths on either side stay deep, terminated and independent.
TEST(CEDOCString, CopiesAcrossTheShortAndLongForms)
{
    const std::u16string texts[] = {u"",          u"1234567",      u"12345678",     u"123456789",
                                    u"12345678901", u"123456789012", u"1234567890123", std::u16string(40, u'w')};
    for (const std::u16string& from : texts) {
        for (const std::u16string& to : texts) {
            SCOPED_TRACE(std::to_string(from.size()) + " onto " + std::to_string(to.size()));
            CEDOCString source(from.c_str());
            CEDOCString copy(source);
            CEDOCString target(to.c_str());
            target = source;
            EXPECT_EQ(U(copy), from);
            EXPECT_EQ(U(target), from);
            EXPECT_EQ(target.GetBuffer()[target.GetLength()], 0);
            if (!from.empty()) {
                copy.SetAt(0, u'#');
                target.SetAt(0, u'#');
                EXPECT_EQ(U(source), from) << "copies share no units";
            }
            target = to.c_str();
            // Source and target overlap here: 1234567 becomes 234567, so its units must not be
            // lost before they are moved. An empty text starts at 0, as one further would pass its
            // terminator.
            target = target.GetBuffer() + (to.empty() ? 0 : 1);
            EXPECT_EQ(U(target), to.empty() ? to : to.substr(1)) << "assigned from its own units";
        }
    }
}

TEST(CEDOCString, CachedFormsFollowChanges)
{
    CEDOCString s("A");
    EXPECT_STREQ(s.GetHex(), "\\0041");
    EXPECT_STREQ(CEDOCString().GetHex(), "");
    EXPECT_STREQ(CEDOCString(u"\u0436x").GetHex(), "\\0436\\0078");
    EXPECT_STREQ(s.GetNarrow(), "A");
    // Both forms have been asked for by now, so the append has to make the cached copies stale;
    // otherwise GetNarrow would still answer A.
    s += "b";
    EXPECT_STREQ(s.GetNarrow(), "Ab");
    EXPECT_STREQ(s.GetHex(), "\\0041\\0062");
    EXPECT_STREQ(CEDOCString(u"\u0141z").GetNarrow(), "Az") << "low byte of each unit";
}

TEST(CEDOCString, ToMultiByte)
{
    CEDOCString s("abcdef");
    char small[4];
    std::memset(small, 'X', sizeof small);
    // The result counts the bytes the text needs, 6, not the 4 that fit. The full buffer has no
    // room for a NUL, so the check below reads it by size.
    EXPECT_EQ(s.ToMultiByte(1252, small, 4, '?'), 6);
    EXPECT_EQ(std::string(small, 4), "abcd");

    char big[10];
    std::memset(big, 'X', sizeof big);
    EXPECT_EQ(s.ToMultiByte(1252, big, 10, '?'), 6);
    // Room is left over, so a NUL follows the text; the X filling would show if it were missing.
    EXPECT_STREQ(big, "abcdef");

    char out[16];
    EXPECT_EQ(CEDOCString(u"\u20AC\u0436\u00E9").ToMultiByte(1252, out, 16, '?'), 3);
    EXPECT_STREQ(out, "\x80?\xE9") << "euro sign, an unmappable unit, e acute";
    EXPECT_EQ(CEDOCString(u"\u0436").ToMultiByte(1251, out, 16, '?'), 1);
    // U+0436 is E6 in code page 1251. The cast matters because char may be signed, which would
    // make the byte negative.
    EXPECT_EQ(static_cast<unsigned char>(out[0]), 0xE6);
    EXPECT_EQ(CEDOCString(u"ab").ToMultiByte(99999, out, 16, 0), 2) << "unknown code page";
    EXPECT_STREQ(out, "  ");
}

} // namespace
