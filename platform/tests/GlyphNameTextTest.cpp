// Glyph names to text: the engine's list, then the names that carry their code points.
#include "platform/text/GlyphNameText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A small stand-in for an engine's glyph list.
int SmallList(const char* name)
{
    if (std::strcmp(name, "A") == 0)
        return 'A';
    if (std::strcmp(name, "summation") == 0)
        return 0x2211;
    if (std::strcmp(name, "afii10018") == 0)
        return 0x0411;
    // Begins with G like a numbered name, so StartsWithG accepts it too; the tests use it to see
    // which reading wins.
    if (std::strcmp(name, "Gdot") == 0)
        return 0x0120;
    // Plain "a" is not in this list, so the name is found only if it is looked up whole before its
    // suffix is cut.
    if (std::strcmp(name, "a.sc") == 0)
        return 0xF761;
    return -1;
}

TEST(GlyphNameTextTest, ListThenCodePointsAfterTheSuffix)
{
    struct Case {
        std::string name;
        std::u16string text;
    };
    // After "uni" come groups of exactly four hex digits: uni00410042 gives two characters, while
    // three or five digits give none. After "u" come four to six digits for one character, so u123
    // and u1234567 fail. Surrogates such as D800 and values above 10FFFF are refused.
    const Case cases[] = {
        {"A", u"A"},
        {"summation", u"\u2211"},
        {"summation.v1", u"\u2211"},
        {"a.sc", u"\uF761"},  // the list knows the whole name
        {"afii10018", u"\u0411"},
        {"uni0411", u"\u0411"},
        {"uni0301", u"\u0301"},
        {"uni00410042", u"AB"},
        {"uni00C9.alt", u"\u00C9"},
        {"uni00c9", u"\u00C9"},
        {"u1F600", u"\U0001F600"},
        {"u1D44E.st", u"\U0001D44E"},
        {"u0041", u"A"},
        {"u10FFFF", u"\U0010FFFF"},
        // not a name of either form
        {"uni041", u""},
        {"uni04111", u""},
        {"uniD800", u""},
        {"u110000", u""},
        {"u123", u""},
        {"u1234567", u""},
        {"uniGHIJ", u""},
        {"u12G4", u""},
        {"zzz", u""},
        {".notdef", u""},
        {"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::GlyphNameText(c.name, &SmallList), c.text);
    }
    // The list may be null: names that spell their code still read, and the others give no text.
    EXPECT_EQ(platform::GlyphNameText("uni0411", nullptr), u"\u0411");
    EXPECT_EQ(platform::GlyphNameText("A", nullptr), u"");
}

TEST(GlyphNameTextTest, CodePointsOfTheNameForms)
{
    EXPECT_EQ(platform::CodePointsOfGlyphName("uni0041D7FF"), (std::u32string{0x41, 0xD7FF}));
    EXPECT_EQ(platform::CodePointsOfGlyphName("u1D44E"), std::u32string{0x1D44E});
    // The suffix is not cut here; GlyphNameText does that, which is why the same name gives text
    // in the table above.
    EXPECT_EQ(platform::CodePointsOfGlyphName("u1D44E.st"), std::u32string{});
    EXPECT_EQ(platform::CodePointsOfGlyphName("uni"), std::u32string{});
}

bool StartsWithG(std::string_view name)
{
    // A lone "G" carries no number and is left out. What follows the G is not checked, so "Gdot"
    // passes as well.
    return name.size() >= 2 && name[0] == 'G';
}

TEST(GlyphNameTextTest, NumberedNamesReadOnlyWhereTheFontUsesThem)
{
    struct Case {
        const char* name;
        std::vector<std::string> names;
        bool byNumber;
    };
    // Numbered names are weighed against known ones, and a tie goes to the numbers as long as
    // there is one: G41 against A is 1 to 1 and reads by number. Gdot and Gdot.sc count as known,
    // so with G41 it is 2 to 1 against. An empty font is 0 to 0 and does not.
    const Case cases[] = {
        {"numbered throughout", {"G41", "G42", "G43"}, true},
        {"one numbered name among known ones", {"uni0411", "afii10018", "G41", "A"}, false},
        {"as many numbered as known", {"G41", "A"}, true},
        // Names that mean something count on their side, however they begin.
        {"known names that look numbered", {"Gdot", "Gdot.sc", "G41"}, false},
        {"more known names than numbered", {"G41", "G42", "A", "summation.v1", "uni0047"}, false},
        {"unknown names count on neither side", {"G41", "zork", "q1", "x2"}, true},
        {"no numbered name", {"zork", "A"}, false},
        {"nothing", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::ReadsGlyphNamesByNumber(c.names, &SmallList, &StartsWithG), c.byNumber);
    }
    // With no test for numbered names, none can count as numbered.
    EXPECT_FALSE(platform::ReadsGlyphNamesByNumber(std::vector<std::string>{"G41"}, &SmallList, nullptr));
}

} // namespace
