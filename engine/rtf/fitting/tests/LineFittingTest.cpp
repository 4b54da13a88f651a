// Laying runs out into lines with the real font layer, and fitting them by shrinking.
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCFormField.h"
#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/rtf/fitting/LineFitting.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/measure/CEDOCTextLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace AdjustPhrase;

// The length comes from the string itself, so no terminating zero is looked for.
std::u16string TextOf(const CEDOCString& s)
{
    return std::u16string(s.GetBuffer(), static_cast<size_t>(s.GetLength()));
}

// A group of items on one page: owns its font, phrases and objects.
class Group {
public:
    // The context is opened on a list that already holds the group's one font, and without
    // conversion settings.
    Group() : font_(0, "Arial", CEDOCFont::kTrueType, 0, 0, 0, 0, 0, 1)
    {
        fonts_.AddTail(&font_);
        context.Open(&fonts_, nullptr);
    }
    // The context closes while the objects it laid out still exist. The items list holds the same
    // pointers as owned_, and the deleting is done through owned_ alone.
    ~Group()
    {
        context.Close();
        for (CEDOCObject* o : owned_)
            delete o;
    }

    // The size is in points, while \fs inside a fragment counts half points, so a fragment
    // starting with \fs24 goes with a size of 12.
    CEDOCPhrase* Phrase(const std::u16string& fragment, float size = 12)
    {
        auto* phrase = new CEDOCPhrase();
        phrase->font = &font_;
        phrase->size = size;
        phrase->kind = CEDOCPhrase::TYPE_TEXT;
        phrase->text = CEDOCString(fragment.c_str(), static_cast<int>(fragment.size()));
        Add(phrase);
        return phrase;
    }
    CEDOCFormField* Field(float width, float height)
    {
        auto* field = new CEDOCFormField(CEDOCFormField::kTextField);
        // The arguments are left, top, right and bottom, with y growing upwards, so the top is the
        // height and the bottom 0.
        field->Set(0, height, width, 0);
        Add(field);
        return field;
    }
    CEDOCImage* Picture(float width, float height)
    {
        auto* image = new CEDOCImage();
        image->Set(0, height, width, 0);
        Add(image);
        return image;
    }

    // The width one line of the items takes.
    float NaturalWidth()
    {
        // LayoutPhrases rewrites the box to what the text took, which is why the width can be read
        // back from it. The starting width of 10000 is far beyond any fragment measured here, so
        // no line has to break.
        CEDOCRect box(0, 700, 10000, 600);
        int scale = 0;
        LayoutPhrases(context, items, box, nullptr, 0, nullptr, nullptr, nullptr, 0, 0, nullptr, false, nullptr, &scale);
        return box.right - box.left;
    }

    MeasureContext context;
    CEDOCObList items{10};

private:
    void Add(CEDOCConstruct* item)
    {
        owned_.push_back(item);
        items.AddTail(item);
    }
    CEDOCFont font_;
    CEDOCObList fonts_{10};
    std::vector<CEDOCObject*> owned_;
};

// Plain words and single blanks, without control words or hyphens, so that a line can break at
// blanks and nowhere else.
const std::u16string kSentence = u"The quick brown fox jumps over the lazy dog again and again";

// A box of 1/2.5 of the natural width needs at least two and a half lines, hence three. The joined
// line texts must give the sentence back, which shows that breaking neither drops nor doubles a
// character.
TEST(LayoutPhrases, BreaksAtBlanksWithinTheBox)
{
    Group group;
    group.Phrase(kSentence);
    const float natural = group.NaturalWidth();
    ASSERT_GT(natural, 100);

    CEDOCRect box(0, 700, natural / 2.5f, 0);
    // The count goes in as the number of lines allowed and comes back as the number used: 10 in, 3
    // out.
    int count = 10;
    EXPECT_TRUE(LayoutPhrases(group.context, group.items, box, nullptr, 0, &count, nullptr, nullptr, 0, 0, nullptr,
                              false, nullptr, nullptr));
    EXPECT_EQ(count, 3);
    ASSERT_EQ(group.context.lines.GetCount(), 3);
    std::u16string joined;
    for (auto p = group.context.lines.GetHeadPosition(); p;) {
        const auto* line = static_cast<CEDOCTextLine*>(group.context.lines.GetNext(p));
        EXPECT_LE(line->width, natural / 2.5f);
        EXPECT_GT(line->firstWordWidth, 0);
        joined += TextOf(line->text);
    }
    EXPECT_EQ(joined, kSentence);  // every blank kept, on the line it ends
    EXPECT_LE(box.right, natural / 2.5f);
    EXPECT_LT(box.bottom, 700);

    // With one line allowed the same text does not fit: the result is false and the count stays at
    // 1.
    int one = 1;
    CEDOCRect narrow(0, 700, natural / 2.5f, 0);
    EXPECT_FALSE(LayoutPhrases(group.context, group.items, narrow, nullptr, 0, &one, nullptr, nullptr, 0, 0, nullptr,
                               false, nullptr, nullptr));
    EXPECT_EQ(one, 1);
}

TEST(LayoutPhrases, BreakOpportunities)
{
    // Each fragment is laid out at a width that ends its first line just inside the marked
    // place; the first line's text shows where the break fell.
    struct Case {
        std::u16string fragment;
        std::u16string firstLine;
    };
    const std::vector<Case> cases = {
        {u"aaaa bbbb|", u"aaaa "},
        {u"aaaa (bbbb|", u"aaaa "},         // no break after an opening bracket, the word moves whole
        {u"aaaa-bbbb|", u"aaaa-"},          // a break after a hyphen
        {u"{\\b aaaa} bbbb|", u"{\\b aaaa} "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fragment.begin(), c.fragment.end()));
        Group group;
        // The bar marks the end of the fragment for the reader of the table and is cut off before
        // layout.
        const std::u16string text = c.fragment.substr(0, c.fragment.size() - 1);
        group.Phrase(text);
        const float natural = group.NaturalWidth();
        // Three points less than the natural width is too little for the last word, so it has to
        // move to a second line, from the nearest place where a break is allowed.
        CEDOCRect box(0, 700, natural - 3, 0);
        int count = 5;
        LayoutPhrases(group.context, group.items, box, nullptr, 0, &count, nullptr, nullptr, 0, 0, nullptr, false,
                      nullptr, nullptr);
        ASSERT_EQ(group.context.lines.GetCount(), 2);
        // Control words and braces stay in the line's text although they take no width, as the
        // last case shows.
        EXPECT_EQ(TextOf(static_cast<CEDOCTextLine*>(group.context.lines.GetHead())->text), c.firstLine);
    }
}

// The same visible words must measure alike with and without markup. Bookmark names and field
// instructions are no text of the page, so counting even one of their letters would exceed the
// tolerances here.
TEST(LayoutPhrases, ControlWordsAreNotMeasured)
{
    Group plain;
    plain.Phrase(u"Hello world");
    // The blank that ends a control word is part of it, not a blank of the text.
    Group marked;
    marked.Phrase(u"{\\b0 Hello} {\\*\\bkmkstart a_b}world{\\*\\bkmkend a_b}");
    EXPECT_NEAR(marked.NaturalWidth(), plain.NaturalWidth(), 0.01f);

    Group field;
    field.Phrase(u"{\\field {\\*\\fldinst {\\cs15 HYPERLINK \"http://x\" }} {\\fldrslt Hello world}}");
    // The blank between the instruction and the result is the only difference.
    EXPECT_NEAR(field.NaturalWidth(), plain.NaturalWidth(), 4);
}

// The box is wide enough for both words side by side, so the second line can come from \par alone.
// The mark itself is left out of the first line's text.
TEST(LayoutPhrases, ParagraphMarksStartLines)
{
    Group group;
    group.Phrase(u"First\\par Second");
    CEDOCRect box(0, 700, 500, 0);
    int count = 2;
    EXPECT_TRUE(LayoutPhrases(group.context, group.items, box, nullptr, 0, &count, nullptr, nullptr, 0, 0, nullptr,
                              false, nullptr, nullptr));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(TextOf(static_cast<CEDOCTextLine*>(group.context.lines.GetHead())->text), u"First");
}

TEST(LayoutPhrases, FlowsAroundObstacles)
{
    Group group;
    group.Phrase(kSentence);
    const float natural = group.NaturalWidth();
    // Free, the sentence takes one line; an obstacle over the left half of the first band
    // pushes text to a second line.
    CEDOCConstruct obstacle(CEDOCRect(-10, 720, natural / 2, 680), 0);
    CEDOCObList obstacles(1);
    obstacles.AddTail(&obstacle);
    // One point more than the natural width, so that without the obstacle there would be no reason
    // to break.
    CEDOCRect box(0, 700, natural + 1, 0);
    int count = 5;
    LayoutPhrases(group.context, group.items, box, &obstacles, 0, &count, nullptr, nullptr, 0, 0, nullptr, false,
                  nullptr, nullptr);
    EXPECT_GE(group.context.lines.GetCount(), 2);
}

// The scale is the percentage of its width that the text must be squeezed to: 1 / 1.25 gives 80,
// and 1 / 1.5 gives 66.7, cut to 66. At 66 the squeeze is too strong and the call reports that the
// text does not fit, yet the scale is still handed back.
TEST(LayoutPhrases, CharacterScaleOfOneLine)
{
    struct Case {
        float over;
        int scale;
        bool fits;
    };
    const std::vector<Case> cases = {{1.0f, 100, true}, {1.25f, 80, true}, {1.5f, 66, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.over);
        Group group;
        group.Phrase(kSentence);
        const float natural = group.NaturalWidth();
        // The extra 0.01 keeps a rounding error in the division from turning 80 into 79 when the
        // percentage is cut to a whole number.
        CEDOCRect box(0, 700, natural / c.over + 0.01f, 680);
        int count = 1;
        int scale = 0;
        const bool fits = LayoutPhrases(group.context, group.items, box, nullptr, 0, &count, nullptr, nullptr, 0, 0,
                                        nullptr, false, nullptr, &scale);
        EXPECT_EQ(scale, c.scale);
        EXPECT_EQ(fits, c.fits);
        EXPECT_EQ(group.context.lines.GetCount(), 1);  // squeezed, never broken
    }
}

// The spacing is counted in 240ths of the natural line height. A box 1.25 times as high as the two
// lines gives 240 * 1.25 = 300, and one of 17/24 gives 170, which is too tight and reported as not
// fitting.
TEST(LayoutPhrases, LineSpacingFillsTheBox)
{
    Group group;
    group.Phrase(u"First\\par Second");
    CEDOCRect natural(0, 700, 500, 0);
    int two = 2;
    // This first layout passes no spacing, so the box shrinks to the natural height that the cases
    // below are multiplied from.
    LayoutPhrases(group.context, group.items, natural, nullptr, 0, &two, nullptr, nullptr, 0, 0, nullptr, false,
                  nullptr, nullptr);
    const float height = natural.top - natural.bottom;
    ASSERT_GT(height, 20);

    struct Case {
        float factor;
        int spacing;
        bool fits;
    };
    const std::vector<Case> cases = {{1.25f, 300, true}, {17.0f / 24, 170, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        CEDOCRect box(0, 700, 500, 700 - height * c.factor);
        int count = 2;
        int spacing = 0;
        const bool fits = LayoutPhrases(group.context, group.items, box, nullptr, 0, &count, nullptr, nullptr, 0, 0,
                                        &spacing, false, nullptr, nullptr);
        EXPECT_NEAR(spacing, c.spacing, 1);
        EXPECT_EQ(fits, c.fits);
        // When a spacing is asked for, the lines are spread or pressed to the box, so its height
        // stays as given instead of following the text.
        EXPECT_NEAR(box.top - box.bottom, height * c.factor, 0.2f);
    }
}

// The picture stands on the baseline, so its height of 40 exceeds the ascent of the 12-point text
// beside it and becomes that of the line. The picture itself must not be resized.
TEST(LayoutPhrases, PicturesRaiseTheirLine)
{
    Group group;
    group.Phrase(u"Text ");
    CEDOCImage* picture = group.Picture(20, 40);
    CEDOCRect box(0, 700, 500, 0);
    float ascent = 0;
    LayoutPhrases(group.context, group.items, box, nullptr, 0, nullptr, &ascent, nullptr, 0, 0, nullptr, false, nullptr,
                  nullptr);
    EXPECT_FLOAT_EQ(ascent, 40);
    EXPECT_FLOAT_EQ(picture->top - picture->bottom, 40);
}

TEST(LayoutPhrases, ShiftedTextKeepsItsWidthAndReachesFurther)
{
    // One line each: its width, ascent and descent.
    struct Laid {
        float width;
        float ascent;
        float descent;
    };
    // Each fragment gets a group of its own, so that no lines or sizes carry over from one
    // measurement to the next.
    auto lay = [](const std::u16string& fragment) {
        Group group;
        group.Phrase(fragment);
        CEDOCRect box(0, 700, 10000, 600);
        Laid laid{};
        LayoutPhrases(group.context, group.items, box, nullptr, 0, nullptr, &laid.ascent, &laid.descent, 0, 0, nullptr,
                      false, nullptr, nullptr);
        laid.width = box.right - box.left;
        return laid;
    };
    // The same digit without a shift is the reference: a raised or lowered one must take exactly
    // this width.
    const Laid plain = lay(u"x{\\fs16 2}");
    ASSERT_GT(plain.width, 0);
    struct Case {
        std::u16string fragment;
        float width;
        float ascent;
        float descent;
    };
    // The 8-point digit is set at that size; "\up" and "\dn" (half points, 6 without a
    // number) only move it, so that it stands out of the 12-point line by what is left.
    const Laid digit = lay(u"{\\fs16 2}");
    const Laid letter = lay(u"x");
    const Case cases[] = {
        {u"x{\\fs16 \\up16 2}", plain.width, digit.ascent + 8, plain.descent},
        {u"x{\\fs16 \\dn12 2}", plain.width, plain.ascent, digit.descent + 6},
        {u"x{\\up 2}", lay(u"x2").width, letter.ascent + 3, letter.descent},
        {u"x{\\fs16 \\up16 2}x", lay(u"x{\\fs16 2}x").width, digit.ascent + 8, plain.descent},
        {u"x{\\fs16 \\up16 2\\up0 2}", lay(u"x{\\fs16 22}").width, digit.ascent + 8, plain.descent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fragment.begin(), c.fragment.end()));
        const Laid laid = lay(c.fragment);
        EXPECT_NEAR(laid.width, c.width, 0.01f);
        // A shift can extend the line but not make it smaller than the unshifted one, so the
        // larger value is expected.
        EXPECT_NEAR(laid.ascent, std::max(c.ascent, plain.ascent), 0.01f);
        EXPECT_NEAR(laid.descent, std::max(c.descent, plain.descent), 0.01f);
    }
}

// One line is allowed at 0.8 of the natural width, so all sizes have to come down together: \fs24
// becomes \fs19 and \fs20 becomes \fs16. The phrase's own size follows its first run, 19 half
// points being 9.5.
TEST(FitPhrases, ShrinksUntilTheLineFits)
{
    Group group;
    // Of the two blanks after \fs20 the first ends the control word and the second is text. Both
    // must survive the rewriting, as the search for \fs16 below checks.
    CEDOCPhrase* run = group.Phrase(u"{\\fs24 Heading words}\\fs20  and smaller words after them", 12);
    const float natural = group.NaturalWidth();
    CEDOCRect box(0, 700, natural * 0.8f, 680);
    int count = 1;
    FitPhrases(group.context, group.items, box, true, nullptr, 0, nullptr, &count, nullptr, false, nullptr, nullptr,
               nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_LE(box.right, natural * 0.8f);
    const std::u16string text = TextOf(run->text);
    EXPECT_NE(text.find(u"{\\fs19 Heading"), std::u16string::npos) << std::string(text.begin(), text.end());
    EXPECT_NE(text.find(u"\\fs16  and"), std::u16string::npos);
    EXPECT_FLOAT_EQ(run->size, 9.5f);
}

// A shrunk script stays as far off its word, in its own size, as it stood before.
TEST(FitPhrases, ScriptsKeepTheirRaiseInProportion)
{
    Group group;
    CEDOCPhrase* run = group.Phrase(u"\\fs24 Heading e{\\fs16 \\up8 n} and smaller words after it", 12);
    CEDOCPhrase* script = group.Phrase(u"2", 8);
    script->flags |= CEDOCPhrase::kRaisedScript;
    script->scriptOffset = 4;
    const float natural = group.NaturalWidth();
    CEDOCRect box(0, 700, natural * 0.8f, 680);
    int count = 1;
    FitPhrases(group.context, group.items, box, true, nullptr, 0, nullptr, &count, nullptr, false, nullptr, nullptr,
               nullptr);
    const std::u16string text = TextOf(run->text);
    const std::string written(text.begin(), text.end());
    int size = 0, raise = 0;
    // Two numbers read means that the size and the raise were both written back, in this order.
    ASSERT_EQ(std::sscanf(written.c_str() + written.find("{\\fs"), "{\\fs%d \\up%d", &size, &raise), 2) << written;
    EXPECT_LT(size, 16);
    // The raise is rounded to a whole half point: a size of 13 asks for 6.5 and gets 7.
    EXPECT_EQ(raise, std::lround(8.0 * size / 16)) << written;
    EXPECT_LT(script->size, 8);
    // The offset is no control word and needs no rounding, so it stays exactly half the size.
    EXPECT_FLOAT_EQ(script->scriptOffset, script->size / 2);
}

// No size fits a box half a point wide, so the shrinking must end by its own limit. That is 70 %
// of the start: 24 half points give 16.8, and 17 is the smallest whole number not below it.
TEST(FitPhrases, NeverFittingStopsAtTheSmallestReadableSize)
{
    Group group;
    CEDOCPhrase* run = group.Phrase(u"\\fs24 Unbreakable", 12);
    CEDOCRect box(0, 700, 0.5f, 690);
    int count = 1;
    FitPhrases(group.context, group.items, box, true, nullptr, 0, nullptr, &count, nullptr, false, nullptr, nullptr,
               nullptr);
    EXPECT_EQ(TextOf(run->text), u"\\fs17 Unbreakable");
    EXPECT_FLOAT_EQ(run->size, 8.5f);
}

// Words that cannot stand in their box at 70 % of their size shrink no further: they wrap,
// or a line of its own that lacks less than an inch reaches past its box.
TEST(FitPhrases, TextTooLongForItsBoxWrapsOrGrowsAtItsSmallest)
{
    struct Case {
        int allowed;
        float share;  // of the natural width that the box gives
        bool wraps;
    };
    // At a share of 0.2 even two lines offer just 0.4 of the natural width, where the text at its
    // smallest takes about 0.7, so both of these cases wrap. At 0.6 a single line lacks about 0.1
    // and may reach past the box.
    for (const Case& c : {Case{2, 0.2f, true}, Case{1, 0.2f, true}, Case{1, 0.6f, false}}) {
        SCOPED_TRACE(std::to_string(c.allowed) + " " + std::to_string(c.share));
        Group group;
        CEDOCPhrase* run = group.Phrase(kSentence, 12);
        const float natural = group.NaturalWidth();
        // These two checks keep the third case meaningful: the smallest text must really be too
        // wide, but by less than an inch, which is 72 points.
        ASSERT_GT(natural * (0.7f - 0.6f), 1);
        ASSERT_LT(natural * (0.7f - 0.6f), 72);
        CEDOCRect box(0, 700, natural * c.share, 676);
        int count = c.allowed;
        FitPhrases(group.context, group.items, box, true, nullptr, 0, nullptr, &count, nullptr, false, nullptr, nullptr,
                   nullptr);
        // 8.4 is 70 % of the 12 points the run starts with.
        EXPECT_GE(run->size, 8.4f);
        if (c.wraps) {
            // The box began 24 high, so its bottom must sink for the added lines, while its width
            // holds.
            EXPECT_LT(box.bottom, 676 - 6);  // more than the two lines
            EXPECT_LE(box.right, natural * c.share + 0.01f);
            // The count is of the lines the text now takes, so that an exact spacing of the
            // box's height over them is one line's own height, not that height spread over the
            // fewer lines the page gave (a reader breaking the text again would set every one
            // of its lines that far apart).
            ASSERT_GT(count, c.allowed);
            EXPECT_EQ(count, group.context.lines.GetCount());
            const auto* line = static_cast<const CEDOCTextLine*>(group.context.lines.GetHead());
            EXPECT_NEAR((box.top - box.bottom) / static_cast<float>(count), line->ascent + line->descent, 0.5f);
        } else {
            // The box takes the height of the one shrunken line, which is less than the 24 it
            // started with.
            EXPECT_GT(box.bottom, 676);  // one line
            EXPECT_GT(box.right, natural * c.share);
        }
    }
}

// The field loses its pixel once for the whole fitting. Taking one off in every pass would leave
// it narrower than 39 pixels, which is why the test needs a box that takes several passes.
TEST(FitPhrases, FieldEndsOnePixelNarrower)
{
    Group group;
    CEDOCPhrase* run = group.Phrase(kSentence + u" ", 12);
    CEDOCFormField* field = group.Field(30, 15);  // 40 by 20 pixels
    const float natural = group.NaturalWidth();
    CEDOCRect box(0, 700, natural * 0.85f, 680);
    int count = 1;
    FitPhrases(group.context, group.items, box, true, nullptr, 0, nullptr, &count, nullptr, false, nullptr, nullptr,
               nullptr);
    EXPECT_LT(run->size, 11);  // several passes
    EXPECT_FLOAT_EQ(field->right - field->left, 39 * 0.75f);
    // The height of 20 pixels is left as it was; the pixel comes off the width.
    EXPECT_FLOAT_EQ(field->top - field->bottom, 15);
}

TEST(FitPhrases, DisabledOrSwitchedOffLaysOutOnce)
{
    ConversionSettings settings;
    // Despite its name this flag turns the fitting off, even when the caller enables it.
    settings.flags |= kConvLineFitSwitch;
    struct Case {
        bool enabled;
        const ConversionSettings* settings;
    };
    for (const Case& c : {Case{false, nullptr}, Case{true, &settings}}) {
        Group group;
        CEDOCPhrase* run = group.Phrase(u"\\fs24 Unbreakable", 12);
        CEDOCRect box(0, 700, 5, 690);
        int count = 1;
        FitPhrases(group.context, group.items, box, c.enabled, nullptr, 0, nullptr, &count, nullptr, false, nullptr,
                   nullptr, c.settings);
        EXPECT_EQ(TextOf(run->text), u"\\fs24 Unbreakable");
        EXPECT_FLOAT_EQ(run->size, 12);
        // Without shrinking the word stays wider than the box, and the box is widened to show what
        // the text really takes.
        EXPECT_GT(box.right, 5);
    }
}

// The lead is handed over apart from the items and stands to the left of the box, from -20 to -5.
// It must not move sideways, or it would run into the text it introduces.
TEST(FitPhrases, LeadPhraseLeadsTheFirstLine)
{
    Group group;
    group.Phrase(u"Item text");
    CEDOCPhrase lead;
    CEDOCFont font(0, "Arial", CEDOCFont::kTrueType, 0, 0, 0, 0, 0, 1);
    lead.font = &font;
    // At 20 points the lead is taller than the 12-point item, so a first line higher than 15 can
    // come from nothing else.
    lead.size = 20;
    lead.text = CEDOCString(u"1.");
    lead.Set(-20, 700, -5, 680);
    CEDOCRect box(0, 700, 400, 650);
    int count = 1;
    FitPhrases(group.context, group.items, box, true, nullptr, 0, &lead, &count, nullptr, false, nullptr, nullptr,
               nullptr);
    EXPECT_FLOAT_EQ(lead.right, -5);       // keeps its right edge
    EXPECT_FLOAT_EQ(lead.left, -20);
    EXPECT_LT(lead.bottom, 700);
    EXPECT_GT(700 - box.bottom, 15);       // the first line takes the lead's height
}

// Nothing is asserted: the test passes when every call returns. The fragments bring groups nested
// 5000 deep, sizes below zero and far too large, a backslash as the last character, groups left
// open, and text made of blanks alone.
TEST(FitPhrases, HostileFragmentsEnd)
{
    const std::vector<std::u16string> fragments = {
        std::u16string(5000, u'{') + u"x" + std::u16string(5000, u'}'),
        u"\\fs-5 a\\fs99999999 b\\fi-99999999 c\\",
        u"\\fldinst never closed",
        u"{\\*\\bkmkstart",
        std::u16string(3000, u' '),
    };
    for (const std::u16string& f : fragments) {
        Group group;
        group.Phrase(f);
        CEDOCRect box(0, 700, 50, 690);
        int count = 1;
        // Asking for the spacing as well takes these fragments through that calculation too.
        int spacing = 0;
        FitPhrases(group.context, group.items, box, true, nullptr, 0, nullptr, &count, &spacing, false, nullptr,
                   nullptr, nullptr);
    }
}

} // namespace
