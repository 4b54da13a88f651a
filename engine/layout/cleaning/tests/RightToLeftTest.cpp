/*
 * Checks the handling of right-to-left text: deciding whether a page is dominated by it, mirroring
 * phrases and whole pages, cutting a phrase in two, and putting right-to-left stretches of a
 * left-to-right line into reading order. Mirroring maps x to the page width minus x, so most
 * expected numbers follow from a page 600 wide and letters 5 wide. One group of tests checks
 * single values on a page built for the purpose, and another prints the whole page as text to show
 * that a second mirroring undoes the first. Text and letters are checked together, since a phrase
 * keeps both and they must stay in the same order.
 */
#include "engine/layout/cleaning/RightToLeft.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/page/model/CEDOCFormField.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCPage.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using layout_test::ModelFactory;

// Units beyond ASCII become '?', so the result has one character per unit and can be printed, but
// two different Arabic letters look alike in it.
std::string NarrowText(const CEDOCString& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += text.GetAt(i) < 0x80 ? static_cast<char>(text.GetAt(i)) : '?';
    return out;
}

void Box(std::ostream& out, const CEDOCRect& r)
{
    out << '[' << r.left << ' ' << r.top << ' ' << r.right << ' ' << r.bottom << ']';
}

// Declared ahead because the two functions call each other: an image can hold a clip path, and a
// path can hold an image.
void PathState(std::ostream& out, const CEDOCPath& p);

void ImageState(std::ostream& out, const CEDOCImage& image)
{
    out << " image";
    Box(out, image);
    if (image.clipPath)
        PathState(out, *image.clipPath);
}

// Prints the path and then whatever hangs on it: parts, clip path, linked image. The recursion
// ends at a path that has none of these, so the objects must form a tree without loops.
void PathState(std::ostream& out, const CEDOCPath& p)
{
    out << " path";
    Box(out, p);
    out << p.x1 << ',' << p.y1 << ',' << p.x2 << ',' << p.y2 << " c" << p.curveControl[0] << ',' << p.curveControl[1]
        << ',' << p.curveControl[2] << ',' << p.curveControl[3];
    if (p.subPaths)
        for (ListPosition q = p.subPaths->GetHeadPosition(); q;)
            PathState(out, *static_cast<const CEDOCPath*>(p.subPaths->GetNextValue(q)));
    if (p.clipPath)
        PathState(out, *p.clipPath);
    if (p.linkedImage)
        ImageState(out, *p.linkedImage);
}

// Everything the mirror touches, as text.
std::string PageState(const CEDOCPage& page)
{
    // Numbers are printed with the stream's default of six significant digits, so smaller rounding
    // differences do not show in the comparison.
    std::ostringstream out;
    for (ListPosition p = page.phrases.GetHeadPosition(); p;) {
        const auto* phrase = static_cast<const CEDOCPhrase*>(page.phrases.GetNextValue(p));
        out << NarrowText(phrase->text);
        Box(out, *phrase);
        for (ListPosition q = phrase->letters.GetHeadPosition(); q;) {
            const auto* letter = static_cast<const CEDOCLetter*>(phrase->letters.GetNextValue(q));
            out << static_cast<char>(letter->charCode);
            Box(out, *letter);
            // Three horizontal positions besides the box, so a mirror that moved the box but not
            // the baseline or the corners would be noticed.
            out << letter->baselineStart.x << ',' << letter->baselineEnd.x << ',' << letter->corners[0].x;
        }
        out << '\n';
    }
    for (ListPosition p = page.images.GetHeadPosition(); p;)
        ImageState(out, *static_cast<const CEDOCImage*>(page.images.GetNextValue(p)));
    for (ListPosition p = page.paths.GetHeadPosition(); p;)
        PathState(out, *static_cast<const CEDOCPath*>(page.paths.GetNextValue(p)));
    for (ListPosition p = page.formFields.GetHeadPosition(); p;) {
        const auto* field = static_cast<const CEDOCFormField*>(page.formFields.GetNextValue(p));
        out << " field";
        Box(out, *field);
        // Borders 0 and 2 are the pair the mirror exchanges; they are given different widths on
        // the test page so that the exchange is visible.
        out << field->borders[0].width << ',' << field->borders[2].width;
    }
    return out.str();
}

// Also pins the three character classes the count is built on: 1 for right-to-left, 2 for neutral
// and 0 for other characters.
TEST(RightToLeft, DominanceCountsArabicAgainstOtherLetters)
{
    struct Case {
        const char* name;
        std::u16string text;
        bool expected;
    };
    const std::u16string arabic10(10, u'\u0628');
    // Right-to-left text dominates well below half of the letters: 10 against 40 is enough and so
    // is 3 against 13, but 10 against 50 is not. A text with no letters at all is not
    // right-to-left.
    const Case cases[] = {
        {"10 Arabic, 40 Latin", arabic10 + std::u16string(40, u'a'), true},
        {"10 Arabic, 50 Latin", arabic10 + std::u16string(50, u'a'), false},
        {"digits, spaces and punctuation count on neither side", u"\u0628 12 34, (56)! - 7.8:9;?", true},
        {"Arabic-Indic digits count as Arabic", u"\u0660\u0661\u0662 abcdefghijklm", true},
        {"Latin only", u"abc", false},
        {"no letters", u"123 ...", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        CEDOCObList phrases(10);
        phrases.AddTail(f.Phrase(c.text, 10, 10));
        EXPECT_EQ(IsRightToLeftDominant(phrases), c.expected);
    }
    EXPECT_EQ(RtlCharClass(u'\uFE80'), 1);
    EXPECT_EQ(RtlCharClass(u'?'), 2);
    EXPECT_EQ(RtlCharClass(u'a'), 0);
    EXPECT_TRUE(IsArabicNumberChar(u'\u0669'));
    // U+0669 is the last Arabic-Indic digit and U+066A, the percent sign, comes directly after it,
    // so this pair checks the upper end of the range.
    EXPECT_FALSE(IsArabicNumberChar(u'\u066A'));
}

// A right-to-left letter is found wherever it stands in a text of any length, whole groups of
// units and the ones left over alike, and in any phrase; other letters beyond ASCII are not one.
TEST(RightToLeft, DominanceFindsALetterAtEveryPlace)
{
    for (int length = 1; length <= 9; ++length)
        for (int at = 0; at < length; ++at) {
            SCOPED_TRACE(testing::Message() << "length " << length << ", at " << at);
            // The rest of the text is blanks, which count on neither side, so the single letter
            // decides the result alone.
            std::u16string rtl(static_cast<size_t>(length), u' '), latin = rtl;
            rtl[static_cast<size_t>(at)] = u'\u0628';
            // The same place holds a Latin letter beyond ASCII, so a search that takes any
            // non-ASCII unit for a right-to-left letter fails.
            latin[static_cast<size_t>(at)] = u'\u00E9';
            ModelFactory f;
            CEDOCObList phrases(10), others(10);
            // The first phrase has no letters, so the search has to go on to the second one.
            phrases.AddTail(f.Phrase(u"..", 10, 10));
            phrases.AddTail(f.Phrase(rtl, 10, 10));
            others.AddTail(f.Phrase(latin, 10, 10));
            EXPECT_TRUE(IsRightToLeftDominant(phrases));
            EXPECT_FALSE(IsRightToLeftDominant(others));
        }
}

TEST(RightToLeft, MirroredPhraseReadsBackwards)
{
    ModelFactory f;
    CEDOCPhrase* phrase = f.Phrase(u"abc", 100, 50);  // letters 100-105, 105-110, 110-115
    // Each x becomes 600 - x and left and right change places: the box 100-115 becomes 485-500 and
    // "c" at 110-115 becomes 485-490. Heights stay as they are. The letter list is reversed along
    // with the text, so it still runs from left to right.
    MirrorPhraseX(*phrase, 600);
    std::ostringstream out;
    out << NarrowText(phrase->text);
    Box(out, *phrase);
    for (ListPosition q = phrase->letters.GetHeadPosition(); q;) {
        const auto* letter = static_cast<const CEDOCLetter*>(phrase->letters.GetNextValue(q));
        out << ' ' << static_cast<char>(letter->charCode) << letter->left << '-' << letter->right;
    }
    EXPECT_EQ(out.str(), "cba[485 60 500 50] c485-490 b490-495 a495-500");
}

// Reversed, a mark set on a sign that is no right-to-left letter stays after it, and its letter
// box goes with it; a mark drawn before a right-to-left letter, or after a space, is reversed
// with the rest.
TEST(RightToLeft, MirroredPhraseKeepsMarksOnTheirBase)
{
    // In the second case the dotted circle and its two marks move as one unit: "a" and "b" change
    // places around them while the order inside the unit is kept. The last case has marks with no
    // base before them, so they are simply reversed.
    const struct {
        std::u16string drawn;
        std::u16string read;
    } cases[] = {
        {u"\u25CC\u06E1", u"\u25CC\u06E1"},
        {u"a\u25CC\u06E1\u06E2b", u"b\u25CC\u06E1\u06E2a"},
        {u"\u0651\u0644\u0643", u"\u0643\u0644\u0651"},
        {u"\u0644\u0651\u0643", u"\u0643\u0651\u0644"},
        {u" \u064E\u0628", u"\u0628\u064E "},
        {u"\u06E1\u06E2", u"\u06E2\u06E1"},
    };
    for (const auto& c : cases) {
        ModelFactory f;
        CEDOCPhrase* phrase = f.Phrase(c.drawn, 100, 50);
        std::u16string codes;
        for (ListPosition q = phrase->letters.GetHeadPosition(); q;)
            codes += static_cast<char16_t>(static_cast<const CEDOCLetter*>(phrase->letters.GetNextValue(q))->charCode);
        // Makes sure the factory built one letter for each unit, in drawn order; otherwise the
        // comparison after the mirroring would prove nothing about the letters.
        ASSERT_EQ(codes, c.drawn);
        MirrorPhraseX(*phrase, 600);
        EXPECT_EQ(std::u16string(phrase->text.GetBuffer(), static_cast<size_t>(phrase->text.GetLength())), c.read);
        // The same string is used for both readings, so it has to be emptied before the letters
        // are collected again.
        codes.clear();
        for (ListPosition q = phrase->letters.GetHeadPosition(); q;)
            codes += static_cast<char16_t>(static_cast<const CEDOCLetter*>(phrase->letters.GetNextValue(q))->charCode);
        // Text and letter codes are compared with the same expectation, so a mark kept in place in
        // one but not in the other is caught.
        EXPECT_EQ(codes, c.read);
    }
}

// A page holding one of everything the mirror reaches.
struct MirrorPage {
    // Declared before the page and therefore destroyed after it, so what the factory still holds
    // outlives the page's objects.
    ModelFactory f;
    CEDOCPage page;
    // These pointers look into the page's lists so that tests can reach single objects; they do
    // not own them.
    CEDOCPath* touching = nullptr;
    CEDOCPath* curve = nullptr;
    CEDOCPath* circle = nullptr;
    CEDOCPath* outline = nullptr;
    CEDOCFormField* field = nullptr;

    // Hands an object from the factory over to one of the page's lists. It must be released first,
    // or both the factory and the page would hold it as theirs.
    template <class T>
    T* Own(T* object, CEDOCObList& list)
    {
        f.Release(object);
        list.AddTail(object);
        return object;
    }

    MirrorPage()
    {
        // Width 600 with the left edge at 0, so every expected x is 600 minus the drawn one.
        page.pageRect = CEDOCRect(0, 800, 600, 0);
        Own(f.Phrase(u"left", 10, 700), page.phrases);
        Own(f.Phrase(u"right side", 400, 650), page.phrases);
        // A rule starting on the page's left edge.
        touching = Own(f.Rule(0, 500, 200, 500), page.paths);
        curve = Own(f.Rule(50, 400, 150, 420), page.paths);
        curve->kind = CEDOCPath::kGeneralPath;
        curve->segmentStyle = CEDOCPath::kCurve;
        curve->curveControl[0] = 70, curve->curveControl[1] = 450, curve->curveControl[2] = 130, curve->curveControl[3] = 460;
        circle = Own(f.Box(CEDOCRect(280, 320, 320, 280)), page.paths);
        circle->segmentStyle = CEDOCPath::kCircle;
        // For a circle the first two values are the centre and the last two the radius. The centre
        // lies in the middle of the page, so its x of 300 maps onto itself.
        circle->curveControl[0] = 300, circle->curveControl[1] = 300, circle->curveControl[2] = 20, circle->curveControl[3] = 20;
        // An outline without end points, whose parts are a rectangle and a wrapped picture.
        outline = Own(f.CompoundPath({CEDOCRect(20, 100, 60, 60), CEDOCRect(70, 100, 90, 80)}), page.paths);
        // Each holder gets a copy of its own, for the outline as well as for its image, so no clip
        // path hangs on two objects at once.
        outline->clipPath = new CEDOCPath(*static_cast<CEDOCPath*>(outline->subPaths->GetHead()));
        outline->linkedImage = new CEDOCImage();
        outline->linkedImage->Set(20, 100, 60, 60);
        outline->linkedImage->clipPath = new CEDOCPath(*outline->clipPath);
        CEDOCImage* image = Own(f.Image(CEDOCRect(400, 200, 550, 100)), page.images);
        image->clipPath = new CEDOCPath(*touching);
        // A field over "side" (letters 5 wide from 400), thicker on its left.
        field = Own(f.FormField(CEDOCFormField::kTextField, CEDOCRect(430, 662, 450, 648)), page.formFields);
        // Border 0 is the left one and border 2 the right one.
        field->borders[0].width = 3;
        field->borders[2].width = 1;
    }
};

TEST(RightToLeft, MirrorKeepsEveryPathWhole)
{
    MirrorPage m;
    MirrorPageX(m.page);
    // End points are mirrored even when one of them lies on x = 0, like the rule's rectangle.
    EXPECT_FLOAT_EQ(m.touching->x1, 600);
    EXPECT_FLOAT_EQ(m.touching->x2, 400);
    EXPECT_FLOAT_EQ(m.touching->left, 400);
    // Only a curve gets control points; a circle keeps its radius.
    EXPECT_FLOAT_EQ(m.touching->curveControl[0], 0);
    // 600 - 70 and 600 - 130. The control points keep their order, as the end points do.
    EXPECT_FLOAT_EQ(m.curve->curveControl[0], 530);
    EXPECT_FLOAT_EQ(m.curve->curveControl[2], 470);
    EXPECT_FLOAT_EQ(m.circle->curveControl[0], 300);
    // Treated like a curve's control point, the radius would have become 580.
    EXPECT_FLOAT_EQ(m.circle->curveControl[2], 20);
    // A path without end points keeps them unset.
    EXPECT_FLOAT_EQ(m.outline->x1, -1);
    // The outline spans 20 to 90, so its new left is 600 - 90. The picture inside it spans 20 to
    // 60 and must move along, to 600 - 60.
    EXPECT_FLOAT_EQ(m.outline->left, 510);
    EXPECT_FLOAT_EQ(m.outline->linkedImage->left, 540);
    const auto* phrase = static_cast<const CEDOCPhrase*>(m.page.phrases.GetHead());
    const auto* first = static_cast<const CEDOCLetter*>(phrase->letters.GetHead());
    EXPECT_EQ(NarrowText(phrase->text), "tfel");
    // The "t" was drawn from 25 to 30 and now fills 570 to 575. Its baseline start is the mirrored
    // 25, so it lies at the right edge of the letter: start and end are not exchanged.
    EXPECT_FLOAT_EQ(first->baselineStart.x, 575);
}

TEST(RightToLeft, MirroredFieldStaysOverItsWord)
{
    MirrorPage m;
    MirrorPageX(m.page);
    // The field's 430 to 450 becomes 150 to 170. The four letters of "side" filled exactly that
    // span before, so they must fill it afterwards too.
    EXPECT_FLOAT_EQ(m.field->left, 150);
    EXPECT_FLOAT_EQ(m.field->right, 170);
    EXPECT_FLOAT_EQ(m.field->top, 662);
    std::string covered;
    const auto* phrase = static_cast<const CEDOCPhrase*>(m.page.phrases.GetTail());
    for (ListPosition q = phrase->letters.GetHeadPosition(); q;) {
        const auto* letter = static_cast<const CEDOCLetter*>(phrase->letters.GetNextValue(q));
        // Counts letters that lie wholly inside the field, so a shift by a single letter would
        // change the result.
        if (letter->left >= m.field->left && letter->right <= m.field->right)
            covered += static_cast<char>(letter->charCode);
    }
    EXPECT_EQ(covered, "edis");
    // The thick border stays on the same side of the box as drawn, now its right.
    EXPECT_EQ(m.field->borders[0].width, 1);
    EXPECT_EQ(m.field->borders[2].width, 3);
}

TEST(RightToLeft, MirroringTwiceGivesBackThePage)
{
    MirrorPage m;
    const std::string before = PageState(m.page);
    MirrorPageX(m.page);
    // Shows that the first mirroring did change the page; a mirror that does nothing would also
    // pass the comparison after the second one.
    EXPECT_NE(PageState(m.page), before);
    MirrorPageX(m.page);
    EXPECT_EQ(PageState(m.page), before);
}

TEST(RightToLeft, SplitPhraseAtCutsLettersAndText)
{
    ModelFactory f;
    struct Case {
        int n;
        const char* head;
        const char* rest;
        float headRight;
        float restLeft;
    };
    // The first n letters go into a new phrase and the original keeps the rest: n = 2 gives "ab"
    // from 100 to 110 and leaves "cde" starting at 110. For 0 and for the full length one side
    // would be empty, so nothing is cut and null is returned.
    const Case cases[] = {
        {2, "ab", "cde", 110, 110},
        {4, "abcd", "e", 120, 120},
        {0, nullptr, "abcde", 0, 100},
        {5, nullptr, "abcde", 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        CEDOCPhrase* phrase = f.Phrase(u"abcde", 100, 50);  // letters 5 wide
        CEDOCPhrase* head = SplitPhraseAt(*phrase, c.n);
        EXPECT_EQ(NarrowText(phrase->text), c.rest);
        EXPECT_FLOAT_EQ(phrase->left, c.restLeft);
        // Holds in the uncut cases too: a phrase has one letter for each unit of its text.
        EXPECT_EQ(phrase->letters.GetCount(), phrase->text.GetLength());
        if (!c.head) {
            EXPECT_EQ(head, nullptr);
            continue;
        }
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(NarrowText(head->text), c.head);
        EXPECT_FLOAT_EQ(head->right, c.headRight);
        EXPECT_FLOAT_EQ(head->left, 100);
        EXPECT_EQ(head->letters.GetCount(), c.n);
        // The head is a new phrase that belongs to the caller; the original still belongs to the
        // factory.
        delete head;
    }
}

} // namespace

// Right-to-left words drawn on a left-to-right line come back in reading order: each stretch of
// them from its right end, its numbers forwards (a shaped word's marks, drawn before their
// letters, then follow them); Latin words and the neutrals beside them keep their places. The
// phrases stay where the stretch was, in order.
TEST(RightToLeft, StretchesOfALeftToRightLineReadFromTheRight)
{
    struct Case {
        const char* name;
        std::vector<std::u16string> drawn;
        std::vector<std::u16string> read;
    };
    // In the second case the stretch between "a" and "b" is read from its right end: the last
    // drawn word comes first with its letters reversed, then 45 with its digits as they were, then
    // the first drawn word reversed. A phrase that mixes both scripts is left untouched.
    const Case cases[] = {
        {"one word", {u"see", u"\u0645\u0627\u0644\u0633", u"now"}, {u"see", u"\u0633\u0644\u0627\u0645", u"now"}},
        {"two words and a number",
         {u"a", u"\u0645\u0643", u"45", u"\u0645\u0627", u"b"},
         {u"a", u"\u0627\u0645", u"45", u"\u0643\u0645", u"b"}},
        {"a mark drawn before its letter", {u"\u0645\u064E\u0628"}, {u"\u0628\u064E\u0645"}},
        {"a number inside a phrase", {u"\u0645 12.5 \u0661\u0662"}, {u"\u0661\u0662 12.5 \u0645"}},
        {"brackets inside", {u"(\u0628\u0627)"}, {u"(\u0627\u0628)"}},
        {"Hebrew", {u"\u05DD\u05D5\u05DC\u05E9"}, {u"\u05E9\u05DC\u05D5\u05DD"}},
        {"a Latin word between", {u"\u0628\u0627", u"x", u"\u0645\u0643"}, {u"\u0627\u0628", u"x", u"\u0643\u0645"}},
        {"brackets beside Latin", {u"(", u"\u0628\u0627", u")"}, {u"(", u"\u0627\u0628", u")"}},
        {"both scripts in one phrase", {u"x\u0628\u0627"}, {u"x\u0628\u0627"}},
        {"Latin alone", {u"ab", u"(1)"}, {u"ab", u"(1)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        std::vector<CEDOCPhrase*> line;
        float left = 100;
        for (const std::u16string& text : c.drawn) {
            line.push_back(f.Phrase(text, left, 50));
            // A fixed gap of 5 between phrases, checked again after the reordering.
            left = line.back()->right + 5;
        }
        // Taken before the call, because afterwards other phrases may stand at the front and the
        // back of the line.
        const float start = line.front()->left, end = line.back()->right;
        // The second argument tells the function how to get the phrase from a line's element; here
        // the elements are the phrases themselves.
        OrderRightToLeftStretches(line, [](CEDOCPhrase* phrase) { return phrase; });
        std::vector<std::u16string> read;
        for (const CEDOCPhrase* phrase : line)
            read.emplace_back(phrase->text.GetBuffer(), static_cast<size_t>(phrase->text.GetLength()));
        EXPECT_EQ(read, c.read);
        EXPECT_FLOAT_EQ(line.front()->left, start);
        EXPECT_FLOAT_EQ(line.back()->right, end);
        // Words of different widths may change places, so positions have to be worked out anew;
        // outer edges and gaps are what must stay the same.
        for (size_t i = 1; i < line.size(); ++i)
            EXPECT_FLOAT_EQ(line[i]->left - line[i - 1]->right, 5);
        // The letters follow the text (a bracket keeps its drawn glyph's code).
        for (const CEDOCPhrase* phrase : line) {
            int i = 0;
            for (ListPosition q = phrase->letters.GetHeadPosition(); q; ++i) {
                const auto* letter = static_cast<const CEDOCLetter*>(phrase->letters.GetNextValue(q));
                // In a reversed phrase "(" and ")" are exchanged in the text so that they still
                // enclose the word, while the letter keeps the code it was drawn with. Brackets
                // are therefore left out of the comparison.
                if (std::u16string_view(u"()").find(phrase->text.GetAt(i)) == std::u16string_view::npos) {
                    EXPECT_EQ(letter->charCode, phrase->text.GetAt(i));
                }
            }
        }
    }
}
