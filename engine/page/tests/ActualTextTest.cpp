// Replacement text of a span: its bytes as units under the three byte-order rules, and the units
// laid over the shown strings until they are used up.
#include "engine/page/text/ActualText.h"

#include <gtest/gtest.h>

namespace {

TEST(ActualText, BytesBecomeUnits)
{
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string bytes;
        bool byteOrderMark;
        std::u16string units;
    };
    // The s suffix keeps the bytes after a zero byte, where a plain literal would end. In the
    // padded case 00 66 gives f and the lone 41 becomes the high byte of 4100; with the mark seen
    // before, the same 41 is dropped.
    const Case cases[] = {
        {"one unit per byte", "fi", false, u"fi"},
        {"byte-order mark in the bytes", "\xFE\xFF\x00\x66\x4E\x00"s, false, u"f\u4E00"},
        {"odd last byte padded", "\xFE\xFF\x00\x66\x41"s, false, u"f\u4100"},
        {"mark seen before: odd last byte dropped", "\x00\x66\x41"s, true, u"f"},
        {"mark alone", "\xFE\xFF", false, u""},
        {"one byte FE", "\xFE", false, u"\u00FE"},
        {"zero units become spaces", "a\0b"s, false, u"a b"},
        {"zero big-endian unit", "\xFE\xFF\x00\x00"s, false, u" "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ActualTextUnits(c.bytes, c.byteOrderMark), c.units);
    }
}

TEST(ActualText, OverwritesStringAfterString)
{
    struct Case {
        const char* name;
        std::u16string units;
        std::vector<std::u16string> texts;
        std::vector<std::u16string> expected;
    };
    // Units fill the strings in order and never change a string's length: abcde over xy and zzz
    // puts ab in the first and cde in the second, while ab over xyz and w leaves the z and the w
    // standing.
    const Case cases[] = {
        {"across strings", u"abcde", {u"xy", u"zzz"}, {u"ab", u"cde"}},
        {"shorter: the rest stays", u"ab", {u"xyz", u"w"}, {u"abz", u"w"}},
        {"longer: lengths stay", u"abcdef", {u"x", u"y"}, {u"a", u"b"}},
        {"control units become spaces", u"a\tb", {u"xyz"}, {u"a b"}},
        {"empty strings are passed", u"ab", {u"", u"xy"}, {u"", u"ab"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ApplyActualText writes into the strings it is given, so each case works on a copy.
        std::vector<std::u16string> texts = c.texts;
        ApplyActualText(c.units, texts);
        EXPECT_EQ(texts, c.expected);
    }
}

}  // namespace
