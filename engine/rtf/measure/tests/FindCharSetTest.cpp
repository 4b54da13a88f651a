// The charset choice per page font, on pages extracted from small test documents.
#include "engine/page/extract/ExtractPage.h"
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/model/InstalledFontTable.h"
#include "engine/page/tests/FontTestDoc.h"
#include "engine/rtf/measure/FindCharSet.h"
#include "engine/rtf/measure/MeasureContext.h"
#include "platform/text/TextCodec.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using font_test::TestDoc;
using testsupport::PdfBuilder;

// The word the page loader extracts with by default.
constexpr int kLoaderOptions = 0xC01 | 0x100 | 0x200 | 0x2 | 0x4;

TestDoc TextPage(const std::string& baseFont, const std::u16string& text)
{
    return font_test::TextLinesPage(baseFont, {text});
}

std::unique_ptr<font_test::ExtractedPage> Load(const TestDoc& doc)
{
    return font_test::ExtractFirstPage(doc, kLoaderOptions);
}

// Runs the choice for every font of the page, fonts added on the way included.
void ChooseCharsets(CEDOCPage& page, const InstalledFontTable* installed)
{
    for (ListPosition p = page.fonts.GetHeadPosition(); p;) {
        auto* font = static_cast<CEDOCFont*>(page.fonts.GetNext(p));
        // A new context for each font keeps the entries, lines and pending text of one choice out
        // of the next.
        AdjustPhrase::MeasureContext context;
        context.Open(&page.fonts, nullptr);
        // page.fonts is passed in two roles: through the context as the font table to read, and as
        // the last argument as the list a split appends its copy to.
        FindCharSet(context, *font, page.phrases, installed, nullptr, page.fonts);
    }
}

// Joins the phrases in list order with nothing between them. Blanks are part of the phrases' own
// text, so comparing the result with the source shows that no character was lost, doubled or
// moved, even after a split has cut phrases apart.
std::u16string PageText(const CEDOCPage& page)
{
    std::u16string text;
    for (ListPosition p = page.phrases.GetHeadPosition(); p;) {
        const auto* phrase = static_cast<const CEDOCPhrase*>(page.phrases.GetNextValue(p));
        text.append(phrase->text.GetBuffer(), static_cast<size_t>(phrase->text.GetLength()));
    }
    return text;
}

// Each text fits one row's code page as a whole, so the choice must land on that row and leave the
// page with its single font. Rows 4 and 5, for instance, stand for charsets 238 and 204 with code
// pages 1250 and 1251.
TEST(FindCharSet, RowOfTheTextsScript)
{
    struct Case {
        const char* name;
        std::string baseFont;
        std::u16string text;
        int row;
    };
    const Case cases[] = {
        {"Russian", "Arial", u"\u041F\u0440\u0438\u0432\u0435\u0442 \u043C\u0438\u0440", 5},
        {"Russian in a spaced name", "TimesNewRoman,Bold", u"\u0414\u043E\u0431\u0440\u043E\u0435 \u0443\u0442\u0440\u043E",
         5},
        {"Czech", "Arial", u"P\u0159\u00EDli\u0161 \u017Elu\u0165ou\u010Dk\u00FD k\u016F\u0148", 4},
        {"Greek", "Arial", u"\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1", 6},
        {"Turkish", "Arial", u"\u0130stanbul \u015Fehir \u011F", 7},
        {"English", "Helvetica", u"Hello world", 1},
    };
    const InstalledFontTable installed;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDoc doc = TextPage(c.baseFont, c.text);
        auto loaded = Load(doc);
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->page->fonts.GetCount(), 1);
        // Checked before the choice runs, so that a wrong row further down points at FindCharSet
        // and not at the extraction.
        ASSERT_EQ(PageText(*loaded->page), c.text);
        ChooseCharsets(*loaded->page, &installed);
        EXPECT_EQ(loaded->page->fonts.GetCount(), 1);
        EXPECT_EQ(static_cast<CEDOCFont*>(loaded->page->fonts.GetHead())->charsetRow, c.row);
    }
}

TEST(FindCharSet, TextTheGlyphSetCoversOnlyInPartIsSplitOntoACopy)
{
    // No installed table: the rows are tried in table order, and the split is weighed at
    // row 13, before the East Asian rows.
    TestDoc doc = TextPage("Arial", u"Hello world\u4E2D\u6587 \u4E2Dend");
    auto loaded = Load(doc);
    ASSERT_NE(loaded, nullptr);
    CEDOCPage& page = *loaded->page;
    ASSERT_EQ(page.fonts.GetCount(), 1);
    auto* font = static_cast<CEDOCFont*>(page.fonts.GetHead());
    // Saved before the call because FindCharSet may rewrite the font's row, while the copy is
    // expected to carry the row the font had on entry.
    const int own = font->charsetRow;
    AdjustPhrase::MeasureContext context;
    context.Open(&page.fonts, nullptr);
    FindCharSet(context, *font, page.phrases, nullptr, nullptr, page.fonts);

    ASSERT_EQ(page.fonts.GetCount(), 2);
    // A split appends its copy, so the copy is found at the tail and the original font stays at
    // the head.
    auto* copy = static_cast<CEDOCFont*>(page.fonts.GetTail());
    EXPECT_EQ(copy->charsetRow, own);
    EXPECT_EQ(copy->faceName.Compare(font->faceName.GetBuffer()), 0);
    // Rows 1 to 20 are valid and kept; anything else becomes 1. An own row of 7 would stay 7,
    // while 0 would turn into 1.
    EXPECT_EQ(font->charsetRow, own >= 1 && own <= 20 ? own : 1);
    std::vector<std::string> kept, moved;
    for (ListPosition p = page.phrases.GetHeadPosition(); p;) {
        const auto* phrase = static_cast<const CEDOCPhrase*>(page.phrases.GetNextValue(p));
        const std::string text = platform::Utf16ToUtf8({phrase->text.GetBuffer(), static_cast<size_t>(phrase->text.GetLength())});
        (phrase->font == copy ? moved : kept).push_back(text);
        EXPECT_TRUE(phrase->font == copy || phrase->font == font);
        // Cutting a phrase has to divide its letters along with its text, one letter for each
        // UTF-16 unit, or the later pieces would be paired with the wrong letters.
        EXPECT_EQ(phrase->letters.GetCount(), phrase->text.GetLength());
    }
    // The pieces keep the order of the text.
    EXPECT_EQ(kept, (std::vector<std::string>{"Hello", " ", "world", " ", "end"}));
    // These bytes are the UTF-8 form of U+4E2D U+6587 and of U+4E2D alone. The blank between the
    // two runs is among the kept pieces, so only the ideographs change font.
    EXPECT_EQ(moved, (std::vector<std::string>{"\xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD"}));
    EXPECT_EQ(PageText(page), u"Hello world\u4E2D\u6587 \u4E2Dend");
}

// The glyph set shows the ideographs' neighbours but not the ideographs: the characters that
// make one sign with what they follow (a keycap's parts, an emoji's presentation and joiner, an
// accent) stay in the face of the sign's first character, since a reader shows a sign cut over
// two faces as two.
TEST(FindCharSet, ASplitKeepsEachSignInOneFace)
{
    struct Case {
        std::u16string text;
        std::vector<std::u16string> moved;
    };
    // In the first text the keycap, the emoji with its presentation selector and the joined pair
    // all stay with the original font, leaving two ideograph runs to move. In the second, U+0301
    // follows an ideograph and moves with it, so the run of three units is not cut at the accent.
    const Case cases[] = {
        {u"Hello world\u4E2D\u6587 \u4E2Dend 1\uFE0F\u20E3 \u263A\uFE0F \u263A\u200D\u263A", {u"\u4E2D\u6587", u"\u4E2D"}},
        {u"Hello world\u4E2D\u0301\u6587 \u4E2Dend", {u"\u4E2D\u0301\u6587", u"\u4E2D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
        TestDoc doc = TextPage("Arial", c.text);
        auto loaded = Load(doc);
        ASSERT_NE(loaded, nullptr);
        CEDOCPage& page = *loaded->page;
        ASSERT_EQ(page.fonts.GetCount(), 1);
        auto* font = static_cast<CEDOCFont*>(page.fonts.GetHead());
        AdjustPhrase::MeasureContext context;
        context.Open(&page.fonts, nullptr);
        FindCharSet(context, *font, page.phrases, nullptr, nullptr, page.fonts);

        ASSERT_EQ(page.fonts.GetCount(), 2);
        const auto* copy = static_cast<const CEDOCFont*>(page.fonts.GetTail());
        std::vector<std::u16string> moved;
        for (ListPosition p = page.phrases.GetHeadPosition(); p;) {
            const auto* phrase = static_cast<const CEDOCPhrase*>(page.phrases.GetNextValue(p));
            const std::u16string text(phrase->text.GetBuffer(), static_cast<size_t>(phrase->text.GetLength()));
            // Must hold before text[0] and text.back() are read below.
            ASSERT_FALSE(text.empty());
            // None of these characters can start a sign, so a phrase beginning with one would mean
            // that a cut fell inside a sign.
            for (char16_t continuing : {u'\uFE0F', u'\u20E3', u'\u200D', u'\u0301'})
                EXPECT_NE(text[0], continuing) << platform::Utf16ToUtf8(text);
            // A joiner at the end would leave the character it joins to in the next phrase,
            // possibly in another face.
            EXPECT_NE(text.back(), u'\u200D');
            if (phrase->font == copy)
                moved.push_back(text);
        }
        EXPECT_EQ(moved, c.moved);
        EXPECT_EQ(PageText(page), c.text);
    }
}

TEST(FindCharSet, WesternTextOfAFaceNotInstalledKeepsTheWesternRow)
{
    // The face standing in for a missing face under another charset may cover ligatures that
    // the Western stand-in lacks; the text is still Western.
    const InstalledFontTable installed;
    TestDoc doc = TextPage("LMRoman12-Regular", u"e\uFB00ective \uFB03ce \uFB01nd \u2019quoted\u2019 \u2022");
    auto loaded = Load(doc);
    ASSERT_NE(loaded, nullptr);
    auto* font = static_cast<CEDOCFont*>(loaded->page->fonts.GetHead());
    ChooseCharsets(*loaded->page, &installed);
    // The ligatures must not be split off onto a copy either: one font remains, and it has the
    // Western row.
    EXPECT_EQ(loaded->page->fonts.GetCount(), 1);
    EXPECT_EQ(font->charsetRow, 1);
}

TEST(FindCharSet, LatinTextTakesALatinRowWhateverCodePageHoldsMostOfIt)
{
    // Letters of several Latin code pages, none of which holds them all; best-fit conversion
    // maps most of them onto another script's code page too, which must not win.
    struct Case {
        const char* name;
        std::u16string text;
    };
    // The fourth text adds two Greek letters and a Baht sign, which the Greek and Thai code pages
    // hold. A few such characters must not pull mostly Latin text onto those scripts' rows.
    const Case cases[] = {
        {"European accents and quotes",
         u"\u0100\u0101 \u0112\u0113 \u0104\u0105 \u00C4\u00E9\u00F1 \u0131 \u0141\u00F3d\u017A \u2018q\u2019 \u201Cw\u201D \u2013"},
        {"Vietnamese and Latin-1", u"Vi\u1EC7t \u1EA0\u1EA1 \u00E0\u00E2\u00E7\u00E8\u00EB \u0152\u0153 \u201Eok\u201C \u2026"},
        {"Latin with ligatures", u"\u0141\u00F3d\u017A e\uFB00ect \uFB01nd \u0131 \u0237 \u02D8\u02DB \u2018q\u2019 \u00E9\u00E0"},
        {"Latin with a few Greek letters and the Baht sign",
         u"\u0141\u00F3d\u017A e\uFB00ect \uFB01nd \u03B1\u03B2 \u0131 \u0237 \u02D8\u02DB \u0E3F \u00E9\u00E0"},
        {"Latin with symbols", u"a\u00B1b \u00D7 \u2264 \u2265 \u0107\u0119 \u0161\u017E \u0219\u021B \u2122"},
    };
    const InstalledFontTable installed;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDoc doc = TextPage("TeXGyreHeros-Regular", c.text);
        auto loaded = Load(doc);
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(PageText(*loaded->page), c.text);
        ChooseCharsets(*loaded->page, &installed);
        // The loop covers fonts added by a split too, so a piece moved to a copy must also end on
        // a Latin row. Several rows are accepted because no single one holds the whole text.
        for (ListPosition p = loaded->page->fonts.GetHeadPosition(); p;) {
            const int row = static_cast<const CEDOCFont*>(loaded->page->fonts.GetNextValue(p))->charsetRow;
            EXPECT_TRUE(row == 1 || row == 4 || row == 7 || row == 10 || row == 11 || row == 12 || row == 20) << row;
        }
    }
}

// Style suffixes are dropped and run-together names get their spaces: TimesNewRoman,Bold becomes
// Times New Roman. Courier and ZapfDingbats are replaced by Courier New and Wingdings, whereas
// Helvetica keeps its own name.
TEST(FindCharSet, MeasuredFace)
{
    struct Case {
        std::string name;
        int kind;
        std::string face;
    };
    const Case cases[] = {
        {"Courier-Bold", CEDOCFont::kType1, "Courier New"},
        {"Courier", CEDOCFont::kType1, "Courier New"},
        {"CourierNewPS-BoldMT", CEDOCFont::kTrueType, "Courier New"},
        {"ZapfDingbats", CEDOCFont::kType1, "Wingdings"},
        {"TimesNewRoman,Bold", CEDOCFont::kTrueType, "Times New Roman"},
        {"Helvetica-Oblique", CEDOCFont::kType1, "Helvetica"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CEDOCFont font(1, c.name.c_str(), c.kind, 0, 0, 0, 0, 0, 1);
        EXPECT_EQ(CharSetFaceName(font, nullptr), c.face);
    }
}

} // namespace

TEST(FindCharSet, RowsTheFaceIsInstalledWithAreTriedFirst)
{
    // Plain Latin text is written whole in every single-byte row: the first row tried wins.
    struct Case {
        const char* name;
        int own;
        std::vector<int> listed;
        int row;
    };
    // The own row leads when it is listed or when nothing is listed; otherwise the listed rows
    // come first. Charsets 204, 161 and 238 belong to rows 5, 6 and 4. With own row 7 and only 204
    // listed, row 5 is tried before 7 and wins. The list {204, 161} gives 5 because table order
    // counts, not the order of the list.
    const Case cases[] = {
        {"no charsets listed: table order", 0, {}, 1},
        {"own row first", 7, {}, 7},
        {"listed row before the others", 0, {204}, 5},
        {"listed rows in table order", 0, {204, 161}, 5},
        {"own row first among the listed", 6, {204, 161}, 6},
        {"own row not listed comes after the listed", 7, {204}, 5},
        // The symbol rows are tried for symbol fonts only.
        {"symbol charset listed, font not symbolic", 0, {2, 238}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::InstalledFace face;
        face.faceName = "Arial";
        face.charsets = c.listed;
        // An empty charset list produces a table without any face, not an Arial entry without
        // charsets.
        const InstalledFontTable installed(c.listed.empty() ? std::vector<platform::InstalledFace>{}
                                                            : std::vector<platform::InstalledFace>{face});
        TestDoc doc = TextPage("Arial", u"Plain text");
        auto loaded = Load(doc);
        ASSERT_NE(loaded, nullptr);
        auto* font = static_cast<CEDOCFont*>(loaded->page->fonts.GetHead());
        // Overwrites what the extraction set, so that the case alone decides the own row and the
        // face name matches the installed entry exactly. Both must be in place before
        // ChooseCharsets runs.
        font->charsetRow = c.own;
        font->faceName = "Arial";
        ChooseCharsets(*loaded->page, &installed);
        EXPECT_EQ(font->charsetRow, c.row);
    }
}

TEST(FindCharSet, SymbolCodesKeepTheSymbolRowAndFace)
{
    // The Symbol font's own encoding: its codes reach the model with their Latin meaning.
    PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    builder.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                      "/Resources << /Font << /F1 5 0 R >> >> >>");
    // The doubled backslashes leave octal escapes in the PDF string: \345 is byte 0xE5 and \256 is
    // 0xAE, which the check below expects as U+00E5 and U+00AE.
    builder.Stream(4, "", "BT /F1 12 Tf 72 700 Td (abgd \\345 \\256) Tj ET");
    // There is no /Encoding entry, so the codes are read through the built-in encoding of the
    // standard Symbol font.
    builder.Object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>");
    TestDoc doc(builder);
    auto loaded = Load(doc);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(PageText(*loaded->page), u"abgd \u00E5 \u00AE");
    const InstalledFontTable installed;
    ChooseCharsets(*loaded->page, &installed);
    auto* font = static_cast<CEDOCFont*>(loaded->page->fonts.GetHead());
    // The row whose charset the face resolution turns into the Symbol face.
    EXPECT_EQ(font->charsetRow, 2);
}

// The text is ideographs only, so there is no covered part that could stay behind in a split. The
// expected row 14 is the Japanese one, with charset 128 and code page 932, which holds both
// characters; it comes before the Chinese row 15 in the table.
TEST(FindCharSet, TextNoRowCoversKeepsItsRow)
{
    TestDoc doc = TextPage("Arial", u"\u4E2D\u6587\u4E2D\u6587");
    auto loaded = Load(doc);
    ASSERT_NE(loaded, nullptr);
    auto* font = static_cast<CEDOCFont*>(loaded->page->fonts.GetHead());
    ChooseCharsets(*loaded->page, nullptr);
    EXPECT_EQ(font->charsetRow, 14);
}
