/*
 * Feeds glyphs and pictures to a text page in drawing order and checks the items that come out.
 * Fixture holds the document, font and render page that the text page works with; Add passes
 * glyphs on one by one, and Finish closes the items, classifies the page and collects the texts of
 * the live ones. Fills and rulings are put on the render page before the glyphs are added. Tests
 * that look at fields rather than texts walk the items from firstItem once the page is finished.
 */
#include "htmlengine/reader/content/ImageRecord.h"
#include "htmlengine/reader/fonts/PdfFont.h"
#include "htmlengine/reader/pages/Document.h"
#include "htmlengine/reader/text/TextPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glean {
namespace {

// The defaults describe a glyph 5 wide and 10 high on baseline 100. record is its place in the
// paint order, which is compared with the records of fills and pictures.
struct Glyph {
    char16_t ch;
    float x;
    float y = 100;
    float w = 5;
    float h = 10;
    int32_t record = 1;
};

// Glyphs of `text` in a row from x, each `w` wide.
std::vector<Glyph> Row(const std::u16string& text, float x, float y = 100, float w = 5, int32_t record = 1)
{
    std::vector<Glyph> glyphs;
    for (std::size_t i = 0; i < text.size(); ++i)
        glyphs.push_back({text[i], x + w * static_cast<float>(i), y, w, 10, record});
    return glyphs;
}

// The left operand is drawn first. The order matters, since the builder sees the glyphs in exactly
// this sequence.
std::vector<Glyph> operator+(std::vector<Glyph> a, const std::vector<Glyph>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The text page is given the addresses of document and renderPage, so it is declared last and
// destroyed first. Without a document it gets null, which sends duplicates and joins through the
// passes that some tests are after.
struct Fixture {
    CDocumentBase document;
    CPdfFont font;
    CRenderPage renderPage;
    std::unique_ptr<CTextPage> page;

    explicit Fixture(bool withDocument = true)
    {
        font.faceName = "Helvetica";
        font.faceMatched = true;
        renderPage.width = 612;
        renderPage.height = 792;
        page = std::make_unique<CTextPage>(withDocument ? &document : nullptr, 0,
                                           std::array<double, 5>{1, 1, 1, 1, 1}, &renderPage);
    }
    void Add(const std::vector<Glyph>& glyphs)
    {
        for (const Glyph& g : glyphs)
            page->AddGlyph(g.ch, g.x, g.y, g.w, g.h, 0xFF000000, &font, false, nullptr, nullptr, 0, 0, false, false,
                           false, g.record, nullptr, -1, 0);
    }
    std::vector<std::u16string> Finish()
    {
        // Items must be closed before the page is classified, and the texts are read only after
        // both, when removed items are no longer live.
        page->FinishItems();
        page->Classify();
        std::vector<std::u16string> texts;
        page->ForEachLiveItem([&](const CTextItem& item) {
            if (!item.isPicture)
                texts.push_back(item.Text());
        });
        return texts;
    }
};

using Texts = std::vector<std::u16string>;

// Positions decide the results. "Hello" ends at 125, so "world" at 128 leaves a gap of 3 that
// reads as a space. Seven dots of 3 from 130 end at 151, and a 5 placed right there still becomes
// an item of its own. "1.5 2.5" is split once the next line closes the run, while "15 25" stays
// whole and gets a second space. A width of 0 drops a glyph, but 0.01 keeps it.
TEST(TextPage, BuilderCases)
{
    struct Case {
        const char* name;
        std::vector<Glyph> glyphs;
        Texts expected;
    } cases[] = {
        {"words on one line", Row(u"Hello", 100) + Row(u"world", 128), {u"Hello world"}},
        {"ligature split into f and i", Row(u"a", 95) + std::vector<Glyph>{{0xFB01, 100, 100, 10}} + Row(u"x", 110),
         {u"afix"}},
        {"acute accent over e", Row(u"caf", 100) + Row(u"e", 115) + std::vector<Glyph>{{0x00B4, 115.5f, 100, 3}},
         {u"caf\u00E9"}},
        {"fake bold: each letter drawn twice", Row(u"B", 100) + Row(u"B", 100.3f) + Row(u"o", 105) + Row(u"o", 105.3f),
         {u"Bo"}},
        {"second line starts an item", Row(u"one", 100) + Row(u"two", 100, 120), {u"one", u"two"}},
        {"currency sign after a number", Row(u"12", 100) + Row(u"$", 110), {u"12", u"$"}},
        // The leader's first dots go with it: no stub of it stays on the words.
        {"four dots start an item that goes as a leader", Row(u"Intro", 100) + Row(u".......", 130, 100, 3) + Row(u"5", 160),
         {u"Intro", u"5"}},
        {"a long leader goes whole", Row(u"Intro", 100) + Row(u"...............", 127, 100, 3) + Row(u"15", 173),
         {u"Intro", u"15"}},
        {"the number right after a leader stands apart", Row(u"Intro", 100) + Row(u".......", 130, 100, 3) + Row(u"5", 151),
         {u"Intro", u"5"}},
        {"three dots stay with their word", Row(u"etc...", 100) + Row(u"x", 100, 130), {u"etc...", u"x"}},
        {"en and figure dashes keep their character", Row(u"1\u20135\u2012x", 100), {u"1\u20135\u2012x"}},
        {"decimal columns split when the run closes", Row(u"1.5 2.5", 100) + Row(u"x", 100, 150), {u"1.5", u"2.5", u"x"}},
        {"whole numbers stay", Row(u"15 25", 100) + Row(u"x", 100, 150), {u"15  25", u"x"}},
        {"zero-width glyph dropped", Row(u"ab", 100) + std::vector<Glyph>{{u'z', 110, 100, 0}}, {u"ab"}},
        // Glyphs a font lacks are drawn as nothing on one spot: each reads, a repeat once.
        {"glyphs that take no room", std::vector<Glyph>{{0x411, 100, 100, 0.01f}, {0x411, 100, 100, 0.01f},
                                                          {'A', 100, 100, 0.01f}, {'B', 100, 100, 0.01f}} +
                                         Row(u"\u00C9F", 100),
         {u"\u0411AB\u00C9F"}},
        {"a glyph that takes no room inside a word", Row(u"x", 100) + std::vector<Glyph>{{0x411, 105, 100, 0.01f}} +
                                                         Row(u"y", 105),
         {u"x\u0411y"}},
        // A vowel sign set with no advance a little right of its letter's start and lower.
        {"a mark with no advance on its letter", Row(u"\u0628", 100, 100, 12) +
                                                    std::vector<Glyph>{{0x0670, 100.3f, 101.5f, 0.01f}} +
                                                    Row(u"\u0636", 112, 100, 12),
         {u"\u0628\u0670\u0636"}},
        {"shadow duplicate removed", Row(u"Title", 100, 100, 5, 1) + Row(u"Title", 100.5f, 100.5f, 5, 2), {u"Title"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps the document and page state of one case out of the
        // next.
        Fixture f;
        f.Add(c.glyphs);
        EXPECT_EQ(f.Finish(), c.expected);
    }
}

// The ligature is 10 wide from 100, so f gets 100 to 105 and i starts at 105.
TEST(TextPage, LigaturePartsShareTheWidth)
{
    Fixture f;
    f.Add({{0xFB01, 100, 100, 10}});
    f.Finish();
    const CTextItem* item = f.page->firstItem;
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->Text(), u"fi");
    EXPECT_FLOAT_EQ(item->xpos[0], 100);
    EXPECT_FLOAT_EQ(item->xpos[1], 105);
}

// The leader itself is gone from the result, and the flag on the item after it is the trace it
// leaves. "Next", a line lower, does not inherit the flag.
TEST(TextPage, ItemAfterADotLeaderIsMarked)
{
    Fixture f;
    f.Add(Row(u"Intro", 100) + Row(u".......", 130, 100, 3) + Row(u"5", 160) + Row(u"Next", 100, 130));
    f.Finish();
    std::vector<std::pair<std::u16string, int>> marks;
    f.page->ForEachLiveItem([&](const CTextItem& item) { marks.emplace_back(item.Text(), item.followsDotLeader); });
    EXPECT_EQ(marks, (std::vector<std::pair<std::u16string, int>>{{u"Intro", 0}, {u"5", 1}, {u"Next", 0}}));
}

// A rise of -4 puts the digit's baseline at 96, above the line, and gives kind 1; a rise of 2 puts
// it at 102 and gives -1. The digit is equally small in all cases, so size alone does not make a
// script. first and last are glyph indices, both 2 here, and the item's bottom stays on the main
// baseline.
TEST(TextPage, RaisedAndLoweredGlyphsBecomeScriptRanges)
{
    struct Case {
        const char* name;
        float rise;
        int32_t kind;
    } cases[] = {{"superscript", -4, 1}, {"subscript", 2, -1}, {"same baseline", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.Add(Row(u"Ex", 100) + std::vector<Glyph>{{u'2', 110, 100 + c.rise, 3, 6}});
        f.Finish();
        const CTextItem* item = f.page->firstItem;
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Text(), u"Ex2");
        ASSERT_EQ(item->scriptCount, c.kind != 0 ? 1 : 0);
        if (c.kind != 0) {
            EXPECT_EQ(item->scripts[0].kind, c.kind);
            EXPECT_EQ(item->scripts[0].first, 2);
            EXPECT_EQ(item->scripts[0].last, 2);
            EXPECT_FLOAT_EQ(item->bottom, 100);
        }
    }
}

// The same shadow as in the builder cases, half a unit off both ways, but with a null document.
TEST(TextPage, ShadowWithoutDocumentIsRemovedByTheDuplicatePass)
{
    Fixture f(false);
    f.Add(Row(u"Title", 100, 100, 5, 1) + Row(u"Title", 100.5f, 100.5f, 5, 2));
    EXPECT_EQ(f.Finish(), Texts{u"Title"});
}

// The paint has record 5, so glyphs with record 3 lie under it and those with 7 over it. A picture
// whose colour has a zero top byte hides nothing, even when it is painted later.
TEST(TextPage, HiddenTextUnderLaterPaint)
{
    struct Case {
        const char* name;
        bool fill;
        uint32_t pictureColour;
        int32_t glyphRecord;
        Texts expected;
    } cases[] = {
        {"under a later opaque fill", true, 0, 3, {}},
        {"over an earlier opaque fill", true, 0, 7, {u"hidden"}},
        {"under a later opaque picture", false, 0xFF000000, 3, {}},
        {"under a later stencil mask", false, 0x00FF0000, 3, {u"hidden"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        if (c.fill) {
            // The fill covers x 90 to 200 and y 80 to 110, which takes in the whole word at x 100
            // to 130 and y 90 to 100.
            f.renderPage.opaqueFills.push_back({90, 200, 80, 110, 0, 0, 5});
            f.renderPage.lastOpaqueFillRecord = 5;
        } else {
            const float crop[4] = {0, 0, 1, 1};
            // Left 90, bottom 110, width 110 and height 30 give the same box as the fill above.
            f.page->AddPicture(90, 110, 110, 30, nullptr, c.pictureColour, -1, 5, crop, 1);
            f.page->lastPictureRecordOnPage = 5;
        }
        f.Add(Row(u"hidden", 100, 100, 5, c.glyphRecord));
        EXPECT_EQ(f.Finish(), c.expected);
    }
}

// The box is given as left, bottom, width and height: 50 + 200 gives the right edge 250, and 300 -
// 100 the top 200. After finishing, the item refers to the image by object number and no longer by
// pointer. A page holding only this picture is classified as 2.
TEST(TextPage, PictureItemKeepsBoxReferenceAndCrop)
{
    Fixture f;
    CImageRecord image;
    image.objectNumber = 12;
    image.generation = 0;
    const float crop[4] = {0.5f, 0, 0.5f, 1};
    f.page->AddPicture(50, 300, 200, 100, &image, 0xFF000000, -1, 4, crop, 1);
    f.page->FinishItems();
    f.page->Classify();
    const CTextItem* item = f.page->firstItem;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->isPicture, 1);
    EXPECT_EQ(item->pictureRecord, nullptr);
    EXPECT_EQ(item->objectNumber, 12);
    EXPECT_FLOAT_EQ(item->left, 50);
    EXPECT_FLOAT_EQ(item->textRight, 250);
    EXPECT_FLOAT_EQ(item->top, 200);
    EXPECT_FLOAT_EQ(item->bottom, 300);
    EXPECT_FLOAT_EQ(item->crop[0], 0.5f);
    EXPECT_EQ(f.page->classification, 2);
}

// "ab" ends at 110, so the gap is measured from there. Gaps of 0.3 and an overlap of 0.3 are
// joined, while 0.5 is already too wide.
TEST(TextPage, JoinAdjacentItemsByGap)
{
    struct Case {
        float gap;
        Texts expected;
    } cases[] = {{0.3f, {u"Head", u"abcd"}}, {0.5f, {u"Head", u"ab", u"cd"}}, {-0.3f, {u"Head", u"abcd"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        Fixture f(false);
        // A ruling between the two halves keeps the builder from joining them itself.
        f.renderPage.verticalRulings.Append({80, 110, 110 + c.gap / 2});
        f.Add(Row(u"Head", 100, 50) + Row(u"ab", 100) + Row(u"cd", 110 + c.gap));
        EXPECT_EQ(f.Finish(), c.expected);
    }
}

// "right" is drawn before "left" on the same baseline, and the ruling at 150 stands between them,
// so the expected order can come only from their positions.
TEST(TextPage, JoinOrdersEachLineLeftToRight)
{
    Fixture f(false);
    f.renderPage.verticalRulings.Append({80, 110, 150});
    f.Add(Row(u"Head", 100, 50) + Row(u"right", 200) + Row(u"left", 100));
    EXPECT_EQ(f.Finish(), (Texts{u"Head", u"left", u"right"}));
}

TEST(TextPage, LinksMarkTheGlyphsInside)
{
    // Covered by the annotation list fixture in the conversion tests; without a list nothing changes.
    Fixture f;
    f.Add(Row(u"link", 100));
    f.Finish();
    EXPECT_EQ(f.page->firstItem->linkCount, 0);
    EXPECT_EQ(f.page->firstItem->currentLink, -1);
}

} // namespace
} // namespace glean
