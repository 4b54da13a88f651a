// Reading RTF fragments, writing them in their fonts' code pages, blanking what a face cannot
// show, and measuring text.
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/rtf/measure/CEDOCLOGFONT.h"
#include "engine/rtf/measure/MeasureContext.h"
#include "engine/rtf/measure/RtfFragmentReader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using AdjustPhrase::MeasureContext;
using AdjustPhrase::RtfFragmentReader;
using AdjustPhrase::RtfToken;

// Document fonts: \f0 Arial (row 1), \f1 Arial in the Cyrillic row, \f2 the symbol face.
class Fonts {
public:
    // The order of these calls fixes the font numbers the test texts use, since At() and the \f
    // words both count from the head of the list. A new font goes at the end, or the expected
    // strings change.
    Fonts()
    {
        Add("Arial", 0, 1);
        Add("Arial", 0, 5);
        Add("Symbol", CEDOCFont::kSymbolic, 2);
    }
    ~Fonts()
    {
        // The list holds plain pointers made with new in Add, and they are freed here. Phrases
        // that point at these fonts must not be used after the fixture is gone.
        while (!list.IsEmpty())
            delete list.RemoveHead();
    }
    // The index must be one of the rows added above, and the cast relies on the list holding
    // nothing but fonts.
    CEDOCFont* At(int i) const { return static_cast<CEDOCFont*>(list.GetAt(list.FindIndex(i))); }

    CEDOCObList list{10};

private:
    void Add(const char* face, int flags, int row)
    {
        // The count is read before the font is added, so the ids run 0, 1, 2 and equal the list
        // positions.
        list.AddTail(new CEDOCFont(static_cast<int>(list.GetCount()), face, CEDOCFont::kTrueType, flags, 0, 0, 0, 0,
                                   row));
    }
};

// The phrase only points at the font, which stays the caller's and has to outlive it.
std::unique_ptr<CEDOCPhrase> Phrase(CEDOCFont* font, const std::u16string& text, float size = 12)
{
    auto phrase = std::make_unique<CEDOCPhrase>();
    phrase->font = font;
    phrase->size = size;
    phrase->text = CEDOCString(text.c_str(), static_cast<int>(text.size()));
    return phrase;
}

std::u16string TextOf(const CEDOCPhrase& phrase)
{
    return std::u16string(phrase.text.GetBuffer(), static_cast<size_t>(phrase.text.GetLength()));
}

TEST(RtfFragmentReader, Tokens)
{
    // The text packs the awkward cases together: a blank after a control word is a character token
    // of its own, \* is one token without a name, and \' without hex digits falls apart into a
    // lone backslash and an apostrophe. The emoji's two units make one token, and a backslash at
    // the very end is still returned.
    const std::u16string text = u"{\\f12 a}\\\\\\fs-24x\\*\\y\\'\U0001F600\\";
    struct Expected {
        RtfToken::Kind kind;
        std::u16string units;
        std::u16string name;
        bool hasNumber;
        long number;
    };
    const std::vector<Expected> expected = {
        {RtfToken::kOpenGroup, u"{", u"", false, 0},
        {RtfToken::kControlWord, u"\\f12", u"f", true, 12},
        {RtfToken::kCharacter, u" ", u"", false, 0},
        {RtfToken::kCharacter, u"a", u"", false, 0},
        {RtfToken::kCloseGroup, u"}", u"", false, 0},
        {RtfToken::kEscape, u"\\\\", u"", false, 0},
        {RtfToken::kControlWord, u"\\fs-24", u"fs", true, -24},
        {RtfToken::kCharacter, u"x", u"", false, 0},
        {RtfToken::kControlWord, u"\\*", u"", false, 0},
        {RtfToken::kControlWord, u"\\y", u"y", false, 0},
        {RtfToken::kControlWord, u"\\", u"", false, 0},
        {RtfToken::kCharacter, u"'", u"", false, 0},
        {RtfToken::kCharacter, u"\U0001F600", u"", false, 0},
        {RtfToken::kControlWord, u"\\", u"", false, 0},
    };
    RtfFragmentReader reader(text);
    RtfToken token;
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        // A failed read ends the test here, because the checks below would otherwise compare a
        // token left from the step before.
        ASSERT_TRUE(reader.Next(token));
        EXPECT_EQ(token.kind, expected[i].kind);
        // Start and length are checked through the text they cut out, so a token that is off by
        // one unit shows up as wrong characters.
        EXPECT_EQ(text.substr(token.start, token.length), expected[i].units);
        EXPECT_EQ(std::u16string(token.name), expected[i].name);
        EXPECT_EQ(token.hasNumber, expected[i].hasNumber);
        EXPECT_EQ(token.number, expected[i].number);
    }
    EXPECT_FALSE(reader.Next(token));
}

TEST(MeasureContext, ConvertTextToRtf)
{
    struct Case {
        const char* name;
        int font;
        std::u16string text;
        std::string expected;
    };
    const Case cases[] = {
        {"ideograph", 0, u"A\u4E2D", "A\\u20013 ?"},
        {"full-width mark is negative", 0, u"\uFF01", "\\u-255 ?"},
        {"Latin-1 letter", 0, u"caf\u00E9", "caf\\'e9"},
        {"Cyrillic in the Cyrillic row", 1, u"\u041F\u0440\u0438", "\\'cf\\'f0\\'e8"},
        {"Cyrillic in row 1", 0, u"\u041F", "\\u1055 ?"},
        {"control words and braces", 0, u"{\\b bold}\\par \\{x\\}\\\\\\*\\bkmk", "{\\b bold}\\par \\{x\\}\\\\\\*\\bkmk"},
        {"font switch and back", 0, u"\u0416{\\f1 \u0416}\u0416", "\\u1046 ?{\\f1 \\'c6}\\u1046 ?"},
        {"switch to a font that is not there", 0, u"\\f9 \u0416", "\\f9 \\u1046 ?"},
        {"stray closing brace keeps the font", 1, u"}\u0416", "}\\'c6"},
        {"symbol codes go first as their characters", 2, u"a=1 \u00AE\uF061",
         "\\u945 a\\u61 =\\u49 1 \\u8594 \\'ae\\u-3999 ?"},
        {"symbol codes in a switch to the symbol face", 0, u"a{\\f2 b}c", "a{\\f2 \\u946 b}c"},
        {"pair outside the basic plane", 0, u"\U0001F600", "\\u-10179 ?\\u-8704 ?"},
        {"existing unicode word", 0, u"\\u20013 ?", "\\u20013 ?"},
        {"huge font number", 1, u"\\f99999999999999 \u0416", "\\f99999999999999 \\'c6"},
        {"unbalanced braces", 1, u"}}{{\u0416}}}", "}}{{\\'c6}}}"},
    };
    Fonts fonts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a context of its own, so a font left over from one case cannot decide the
        // code page of the next.
        MeasureContext context;
        context.Open(&fonts.list, nullptr);
        // The old content shows that the result replaces the string and is not appended to it.
        std::string out = "old";
        ConvertTextToRtf(context, out, *Phrase(fonts.At(c.font), c.text));
        EXPECT_EQ(out, c.expected);
        // Whatever fonts the text pushed are gone afterwards, even when its braces do not balance.
        EXPECT_EQ(context.CurrentFont(), nullptr);
    }
}

TEST(MeasureContext, ConvertTextToRtfInDoubleByteRow)
{
    CEDOCFont font(1, "MS Mincho", CEDOCFont::kType0, CEDOCFont::kNonSymbolic, 0, 0, 0, 0, 14);
    MeasureContext context;
    // There is no font list here: the phrase's own font is enough as long as the text has no \f
    // switch.
    context.Open(nullptr, nullptr);
    std::string out;
    // Two bytes in code page 932 are written as a unicode word too.
    ConvertTextToRtf(context, out, *Phrase(&font, u"A\u3042\uFF71"));
    // U+3042 needs two bytes in this code page and goes out as its decimal code 12354, while the
    // half-width U+FF71 is the single byte B1.
    EXPECT_EQ(out, "A\\u12354 ?\\'b1");
    // The yen sign is byte 0x5C there: written escaped, not as a backslash.
    ConvertTextToRtf(context, out, *Phrase(&font, u"\u00A5\\\\"));
    EXPECT_EQ(out, "\\'5c\\\\");
}

TEST(MeasureContext, UncoveredCharactersAreWrittenButWhatIsNoText)
{
    struct Case {
        const char* name;
        int font;
        std::u16string text;
        std::u16string expected;
    };
    // Three outcomes are told apart: text the face lacks stays, codes that are no text (private
    // use, controls, U+FFFF, lone surrogates) become one blank each, and a missing ligature
    // becomes its letters, which makes the text longer. The face tested is the one in force at the
    // character, so U+F061 stays inside the \f2 group and is blanked behind it.
    const Case cases[] = {
        {"covered text stays", 0, u"Abc \u00E9\u0416", u"Abc \u00E9\u0416"},
        // The reader's fonts may show what the face lacks: it is written all the same.
        {"ideograph the face lacks stays", 0, u"A\u4E2DB", u"A\u4E2DB"},
        {"Ethiopic and Devanagari the face lacks stay", 0, u"\u1200\u1208 \u0915\u093F", u"\u1200\u1208 \u0915\u093F"},
        {"private-use code the face lacks", 0, u"a\uE000b", u"a b"},
        {"control character", 0, u"a\u0007b", u"a b"},
        {"U+FFFF", 0, u"a\uFFFFb", u"a b"},
        {"symbol face keeps its private-use characters", 2, u"\uF061\uF062\uF0E5", u"\uF061\uF062\uF0E5"},
        {"symbol face switched to within a group", 0, u"{\\f2 \uF061}\uF061", u"{\\f2 \uF061} "},
        {"control words are not tested", 0, u"{\\b\\u20013 ?}", u"{\\b\\u20013 ?}"},
        {"pair outside the basic plane stays", 0, u"a\U0001F600b\U00010410", u"a\U0001F600b\U00010410"},
        {"lone surrogates become blanks", 0, u"a\xD801" u"b\xDC10", u"a b "},
        // The ff and ffi ligatures are missing from the Arial stand-in; fi is in it.
        {"ligature the face lacks becomes its letters", 0, u"bu\uFB00er \uFB03x \uFB01t", u"buffer ffix \uFB01t"},
    };
    Fonts fonts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeasureContext context;
        context.Open(&fonts.list, nullptr);
        auto phrase = Phrase(fonts.At(c.font), c.text);
        // The phrase's text is rewritten in place, so each case builds a new phrase.
        context.BlankUncoveredCharacters(*phrase);
        EXPECT_EQ(TextOf(*phrase), c.expected);
        EXPECT_EQ(context.CurrentFont(), nullptr);
    }
}

// Measures text in Arial at a size given in half points. The phrase is empty and only supplies the
// font; its size of 12 is overwritten in the entry, and the text to measure is what stands in
// pendingText.
float WidthOf(const std::u16string& text, int halfPoints, bool reduced = false)
{
    Fonts fonts;
    MeasureContext context;
    context.Open(&fonts.list, nullptr);
    auto phrase = Phrase(fonts.At(0), u"");
    AdjustPhrase::CEDOCLOGFONT entry(*phrase);
    entry.halfPoints = halfPoints;
    entry.reduced = reduced;
    context.PushFont(entry);
    context.pendingText = text;
    // No valid width is negative, so a call that left the value alone would fail the checks. The
    // other three results are not wanted, and null pointers stand in for them.
    float width = -1;
    GetSize(context, &width, nullptr, nullptr, nullptr);
    return width;
}

TEST(MeasureContext, GetSizeWidths)
{
    // The sizes are half points: 16, 24 and 48 stand for 8, 12 and 24 points.
    const float small = WidthOf(u"Hello world", 16);
    const float medium = WidthOf(u"Hello world", 24);
    const float large = WidthOf(u"Hello world", 48);
    EXPECT_GT(small, 0);
    EXPECT_LT(small, medium);
    EXPECT_LT(medium, large);
    // Proportional faces scale linearly at the magnified size.
    EXPECT_NEAR(large, 2 * medium, medium * 0.02);
    // About half an em per letter: 11 characters at 12 points.
    EXPECT_GT(medium, 11 * 12 * 0.35);
    // With 11 * 12 = 132, the two bounds are 46.2 and 92.4 points, wide enough for different sans
    // faces but not for a mistake between points and half points.
    EXPECT_LT(medium, 11 * 12 * 0.7);
    // Reduced text is measured at two thirds of its size.
    EXPECT_FLOAT_EQ(WidthOf(u"Hello world", 24, true), medium * 2 / 3);
    // Nothing to measure gives a tiny positive width, not zero, and a size of zero is treated the
    // same way below.
    EXPECT_FLOAT_EQ(WidthOf(u"", 24), 0.0001f);
    EXPECT_FLOAT_EQ(WidthOf(u"Hello", 0), 0.0001f);
    // A size no face can be scaled to is measured at a smaller magnification.
    const float huge = WidthOf(u"Hello world", 1 << 30);
    // 1 << 30 half points are about 5.4e8 points, so 11 letters of half an em come to roughly 3e9.
    // The upper bound leaves ample room for that and still catches an overflow or an infinite
    // result.
    EXPECT_GT(huge, 0);
    EXPECT_LT(huge, 1e12f);
}

TEST(MeasureContext, GetSizeMetrics)
{
    Fonts fonts;
    MeasureContext context;
    context.Open(&fonts.list, nullptr);
    auto phrase = Phrase(fonts.At(0), u"", 12);
    // The entry takes its size from the phrase here, 12 points, unlike in WidthOf.
    context.PushFont(AdjustPhrase::CEDOCLOGFONT(*phrase));
    context.pendingText = u"Hx";
    // Leading may rightly be zero, so it starts at -1 to show that it was written.
    float width = 0, ascent = 0, descent = 0, leading = -1;
    GetSize(context, &width, &ascent, &descent, &leading);
    EXPECT_GT(width, 0);
    // A sans face's ascent and descent at 12 points add up to a little more than the size.
    EXPECT_GT(ascent, 8);
    EXPECT_LT(ascent, 13);
    EXPECT_GT(descent, 1);
    EXPECT_LT(descent, 5);
    EXPECT_GE(leading, 0);

    // A context without a font still has to fill in its results. Width and ascent hold the values
    // of the call above, so the checks fail if they are left as they were.
    MeasureContext empty;
    empty.Open(nullptr, nullptr);
    GetSize(empty, &width, &ascent, nullptr, nullptr);
    EXPECT_FLOAT_EQ(width, 0.0001f);
    EXPECT_FLOAT_EQ(ascent, 0);
}

TEST(MeasureContext, IsAsciiLetterAndDigit)
{
    // The letters tested are the ends of both ranges, and '@', '[', '`' and '{' are their direct
    // neighbours, so an off-by-one bound fails. U+00E9 and U+0660 are a letter and a digit outside
    // ASCII.
    for (char16_t u : {u'A', u'Z', u'a', u'z'})
        EXPECT_TRUE(AdjustPhrase::IsAsciiLetter(u));
    for (char16_t u : {u'@', u'[', u'`', u'{', u'0', u'\u00E9'})
        EXPECT_FALSE(AdjustPhrase::IsAsciiLetter(u));
    for (char16_t u : {u'0', u'9'})
        EXPECT_TRUE(AdjustPhrase::IsAsciiDigit(u));
    for (char16_t u : {u'/', u':', u'a', u'\u0660'})
        EXPECT_FALSE(AdjustPhrase::IsAsciiDigit(u));
}

} // namespace
