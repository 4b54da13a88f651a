// Text showing end to end: small pages written by the test builder run through the interpreter
// into an extraction context, and the phrases, letters and fonts of the page are read back.
#include "engine/page/content/ContentHandlers.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/extract/PageHandlers.h"
#include "engine/page/font/Type3GlyphBoxes.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/resources/OrelPage.h"
#include "engine/page/tests/FontTestDoc.h"
#include "engine/page/text/ShowText.h"
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosHandles.h"
#include "engine/reader/CosInterface.h"
#include "platform/text/TextCodec.h"
#include "testsupport/MemoryPdf.h"
#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

class TextHandlers : public ContentHandlers {
public:
    void ShowText(OrelText& text, ExtractionContext& context, OrelText* actualText) override
    {
        ::ShowText(text, context, actualText);
    }
};

// F1 Helvetica, F2 a Type 0 font over Identity-H with two ideographs of width 500 and a
// ToUnicode map, F3 a Type 3 font of one glyph (a bullet at code 149), F4 a font that states
// neither ascent nor box, F5 the Type 0 font's descendant written vertically (Identity-V), F6 and
// F7 Helvetica marked small caps and all caps, F8 the vertical font with the usual DW2 stated,
// F10 a Korean font on a predefined CMap, with widths for CIDs 32 and 58 and no ToUnicode map;
// F11, F12 and F13 Type 3 fonts whose glyphs sit at codes 0 and 1: F11 one glyph of a name
// nobody knows, F12 one glyph named A, F13 two glyphs of names nobody knows.
const char* const kResources = "<< /Font << /F1 5 0 R /F2 6 0 R /F3 8 0 R /F4 10 0 R /F5 11 0 R /F6 12 0 R /F7 13 0 R "
                               "/F8 14 0 R /F10 15 0 R /F11 16 0 R /F12 17 0 R /F13 18 0 R >> >>";

class TextPage {
public:
    explicit TextPage(const std::string& content)
    {
        testsupport::PdfBuilder b;
        b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        b.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        b.Object(3, std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources ") +
                        kResources + " >>");
        b.Stream(4, "", content);
        b.Object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
        const std::string descendant = "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Ming "
                                       "/CIDSystemInfo << /Registry (Adobe) /Ordering (CNS1) /Supplement 0 >> "
                                       "/FontDescriptor << /Type /FontDescriptor /FontName /Ming /Flags 4 "
                                       "/FontBBox [0 -120 1000 880] /Ascent 880 /Descent -120 /CapHeight 880 >> "
                                       "/DW 1000 /W [19968 [500 500]] >>]";
        b.Object(6, "<< /Type /Font /Subtype /Type0 /BaseFont /Ming /Encoding /Identity-H /ToUnicode 7 0 R " +
                        descendant + " >>");
        b.Object(11, "<< /Type /Font /Subtype /Type0 /BaseFont /Ming /Encoding /Identity-V /ToUnicode 7 0 R " +
                         descendant + " >>");
        std::string stated = descendant;
        stated.insert(stated.rfind(">>]"), "/DW2 [880 -1000] ");
        b.Object(14, "<< /Type /Font /Subtype /Type0 /BaseFont /Ming /Encoding /Identity-V /ToUnicode 7 0 R " +
                         stated + " >>");
        for (int flags : {0x20000, 0x10000}) {
            b.Object(flags == 0x20000 ? 12 : 13,
                     "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding "
                     "/FontDescriptor << /Type /FontDescriptor /FontName /Helvetica /Flags " +
                         std::to_string(flags | 32) + " /FontBBox [-166 -225 1000 931] /Ascent 718 >> >>");
        }
        b.Stream(7, "", "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                        "1 beginbfrange <4E00> <4E01> <4E00> endbfrange\n");
        b.Object(8, "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
                    "/FirstChar 149 /LastChar 149 /Widths [1000] /CharProcs << /bullet 9 0 R >> "
                    "/Encoding << /Type /Encoding /Differences [149 /bullet] >> /Resources << >> >>");
        b.Stream(9, "", "1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f");
        for (const auto& [number, last, names] :
             {std::tuple{16, 0, "/a0"}, std::tuple{17, 0, "/A"}, std::tuple{18, 1, "/a0 /a1"}}) {
            b.Object(number, std::string("<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] "
                                         "/FontMatrix [0.001 0 0 0.001 0 0] /FirstChar 0 /LastChar ") +
                                 std::to_string(last) + " /Widths [0 0] /CharProcs << /a0 9 0 R /a1 9 0 R /A 9 0 R >> "
                                 "/Encoding << /Type /Encoding /Differences [0 " + names + "] >> /Resources << >> >>");
        }
        b.Object(15, "<< /Type /Font /Subtype /Type0 /BaseFont /HYSMyeongJo-Medium /Encoding /UniKS-UCS2-H "
                     "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType0 /BaseFont /HYSMyeongJo-Medium "
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (Korea1) /Supplement 1 >> "
                     "/FontDescriptor << /Type /FontDescriptor /FontName /HYSMyeongJo-Medium /Flags 6 "
                     "/FontBBox [0 -148 1001 880] /Ascent 880 /Descent -120 /CapHeight 880 >> "
                     "/DW 1000 /W [32 [333] 58 [333]] >>] >>");
        b.Object(10, "<< /Type /Font /Subtype /TrueType /BaseFont /NoBox /FirstChar 97 /LastChar 98 "
                     "/Widths [500 500] /Encoding /WinAnsiEncoding /FontDescriptor << /Type /FontDescriptor "
                     "/FontName /NoBox /Flags 32 /FontBBox [0 0 0 0] >> >>");
        bytes_ = b.Build();
        doc_ = testsupport::OpenPdfBytes(bytes_);
        CosDocGetPage(page_, doc_, 0);
    }

    // Runs the page into `context`, which gets the page rectangle and a grid first.
    void Run(ExtractionContext& context)
    {
        TextHandlers handlers;
        Run(context, handlers);
    }

    void Run(ExtractionContext& context, ContentHandlers& handlers)
    {
        CEDOCPage& page = *context.Page();
        page.pageRect = CEDOCRect(0, 792, 612, 0);
        if (!context.grid)
            context.grid = std::make_unique<SpatialGrid>(page.pageRect, 15, 15);
        VisitedXObjectSet visited;
        OrelPage orelPage(page_, nullptr, &visited);
        orelPage.GetPageInterpreter().SetHandlers(&handlers);
        orelPage.RunContents(&context);
    }

private:
    std::string bytes_;
    CosDocRef doc_;
    CosObjRef page_;
};

std::vector<CEDOCPhrase*> Phrases(ExtractionContext& context)
{
    std::vector<CEDOCPhrase*> out;
    CEDOCObList& list = context.Page()->phrases;
    for (ListPosition pos = list.GetHeadPosition(); pos;)
        out.push_back(static_cast<CEDOCPhrase*>(list.GetNext(pos)));
    return out;
}

// One page showing `content` with font /F1, object 10, and the further objects given.
font_test::TestDoc OneFontPage(const std::string& font, const std::vector<std::pair<int, std::string>>& more,
                    const std::string& content)
{
    testsupport::PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    builder.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                      "/Resources << /Font << /F1 10 0 R >> >> >>");
    builder.Stream(4, "", content);
    builder.Object(10, font);
    for (const auto& [number, body] : more) {
        const auto split = body.find("\nstream\n");
        if (split == std::string::npos)
            builder.Object(number, body);
        else
            builder.Stream(number, body.substr(0, split), body.substr(split + 8));
    }
    return font_test::TestDoc(builder);
}

// A page showing `content` in a Type 0 font of marks over Identity-H, its CID widths `widths`
// and its ToUnicode `cmap`.
font_test::TestDoc MarksPage(const std::string& content, const std::string& widths, const std::string& cmap)
{
    return OneFontPage("<< /Type /Font /Subtype /Type0 /BaseFont /Marks /Encoding /Identity-H "
                       "/DescendantFonts [6 0 R] /ToUnicode 7 0 R >>",
                       {{6, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Marks /CIDSystemInfo "
                            "<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /DW 0 /W [" +
                                widths + "] >>"},
                        {7, "\nstream\n" + cmap}},
                       content);
}

std::string Narrow(const CEDOCPhrase& phrase)
{
    std::string out;
    for (int i = 0; i < phrase.text.GetLength(); ++i) {
        const char16_t u = phrase.text.GetAt(i);
        out += u < 0x80 ? std::string(1, static_cast<char>(u)) : "U+" + std::to_string(static_cast<int>(u));
    }
    return out;
}

std::vector<std::string> Texts(ExtractionContext& context)
{
    std::vector<std::string> out;
    for (CEDOCPhrase* p : Phrases(context))
        out.push_back(Narrow(*p));
    return out;
}

std::vector<int> LetterStates(const CEDOCPhrase& phrase)
{
    std::vector<int> out;
    for (ListPosition pos = phrase.letters.GetHeadPosition(); pos;)
        out.push_back(static_cast<const CEDOCLetter*>(phrase.letters.GetNext(pos))->state);
    return out;
}

constexpr int kOptions = kOptionPaintPaths;

TEST(TextShowing, HelloInHelveticaIsOnePhraseOnItsBaseline)
{
    TextPage doc("BT /F1 12 Tf 1 0 0 1 72 700 Tm (Hello) Tj (A) Tj ET");
    ExtractionContext context(kOptions, "", 50000);
    doc.Run(context);
    const auto phrases = Phrases(context);
    ASSERT_EQ(phrases.size(), 2u);
    const CEDOCPhrase& hello = *phrases[0];
    EXPECT_EQ(Narrow(hello), "Hello");
    EXPECT_EQ(hello.letters.GetCount(), 5);
    EXPECT_EQ(hello.kind, CEDOCPhrase::TYPE_TEXT);
    EXPECT_EQ(hello.angle, 0);
    EXPECT_FLOAT_EQ(hello.size, 12);
    EXPECT_FLOAT_EQ(hello.bottom, 700);
    EXPECT_FLOAT_EQ(hello.top, 700 + 0.718f * 12);
    EXPECT_FLOAT_EQ(hello.left, 72);
    // H e l l o: 722 556 222 222 556 thousandths of the em.
    const float width = 2.278f * 12;
    EXPECT_FLOAT_EQ(hello.right, 72 + width);
    // The text matrix moved on by the widths, so the next string starts where Hello ends.
    EXPECT_FLOAT_EQ(phrases[1]->left, 72 + width);
    ASSERT_NE(hello.font, nullptr);
    EXPECT_EQ(hello.font->faceName.Compare("Helvetica"), 0);
    EXPECT_EQ(hello.font->flags & CEDOCFont::kBold, 0);
    EXPECT_EQ(context.Page()->fonts.GetCount(), 1);
    const auto* first = static_cast<const CEDOCLetter*>(hello.letters.GetHead());
    EXPECT_EQ(first->charCode, u'H');
    EXPECT_FLOAT_EQ(first->corners[2].x, 72);
    EXPECT_FLOAT_EQ(first->corners[2].y, 700);
    EXPECT_FLOAT_EQ(first->corners[3].x, 72 + 0.722f * 12);
}

// A glyph mirrored left for right (as a logo's reversed E is drawn) stands upright on its
// line, its box reaching left of its origin; text turned half round stays turned.
TEST(TextShowing, AMirroredGlyphStandsOnItsLineByItsBox)
{
    // T (611) ends at 79.332; the mirrored E (667) has its origin at 87.336, where X begins.
    // The mirrored E T has its origin at 200 and runs leftwards from there.
    TextPage doc("BT /F1 12 Tf 1 0 0 1 72 700 Tm (T) Tj ET "
                 "q -1 0 0 1 174.672 0 cm BT /F1 12 Tf 1 0 0 1 87.336 700 Tm (E) Tj ET Q "
                 "BT /F1 12 Tf 1 0 0 1 87.336 700 Tm (X) Tj ET "
                 "q -1 0 0 1 400 0 cm BT /F1 12 Tf 1 0 0 1 200 600 Tm (ET) Tj ET Q "
                 "BT /F1 12 Tf -1 0 0 -1 300 500 Tm (turned) Tj ET");
    ExtractionContext context(kOptions, "", 50000);
    doc.Run(context);
    const auto phrases = Phrases(context);
    ASSERT_EQ(Texts(context), (std::vector<std::string>{"T", "E", "X", "TE", "turned"}));
    const CEDOCPhrase& t = *phrases[0];
    const CEDOCPhrase& e = *phrases[1];
    EXPECT_EQ(e.angle, 0);
    EXPECT_EQ(e.orientation, 1);
    EXPECT_FLOAT_EQ(e.bottom, t.bottom);
    EXPECT_FLOAT_EQ(e.top, t.top);
    EXPECT_NEAR(e.left, t.right, 1e-3);
    EXPECT_NEAR(e.right, phrases[2]->left, 1e-3);
    EXPECT_EQ(e.font, t.font);
    // The letters read from the left, their corners and baselines as the page has them.
    const CEDOCPhrase& te = *phrases[3];
    EXPECT_EQ(te.angle, 0);
    EXPECT_NEAR(te.left, 200 - 1.278f * 12, 1e-3);
    EXPECT_NEAR(te.right, 200, 1e-3);
    float x = te.left;
    for (ListPosition pos = te.letters.GetHeadPosition(); pos;) {
        const auto* letter = static_cast<const CEDOCLetter*>(te.letters.GetNext(pos));
        EXPECT_NEAR(letter->left, x, 1e-3);
        EXPECT_NEAR(letter->corners[0].x, letter->left, 1e-3);
        EXPECT_NEAR(letter->corners[3].x, letter->right, 1e-3);
        EXPECT_LT(letter->baselineStart.x, letter->baselineEnd.x);
        x = letter->right;
    }
    EXPECT_EQ(phrases[4]->angle, 180);
}

TEST(TextShowing, NumbersAfterTheLastStringOfAnArrayMoveTheText)
{
    // A: 667 thousandths of the em at 12 points.
    const float afterA = 72 + 0.667f * 12;
    struct Case {
        const char* name;
        std::string content;
        float bLeft;
    };
    const Case cases[] = {
        {"an array of numbers alone", "(A) Tj [-5000] TJ (B) Tj", afterA + 60},
        {"numbers after the string", "[(A) -5000] TJ (B) Tj", afterA + 60},
        {"numbers before the string", "[-5000 (A)] TJ (B) Tj", afterA + 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextPage doc("BT /F1 12 Tf 1 0 0 1 72 700 Tm " + c.content + " ET");
        ExtractionContext context(kOptions, "", 50000);
        doc.Run(context);
        const auto phrases = Phrases(context);
        ASSERT_FALSE(phrases.empty());
        EXPECT_EQ(Narrow(*phrases.back()), "B");
        EXPECT_NEAR(phrases.back()->left, c.bLeft, 0.01);
    }
}

TEST(TextShowing, ThePagePaintersShowText)
{
    TextPage doc("BT /F1 12 Tf 1 0 0 1 72 700 Tm (Hello) Tj ET");
    ExtractionContext context(kOptions, "", 50000);
    PageHandlers handlers;
    doc.Run(context, handlers);
    EXPECT_EQ(Texts(context), std::vector<std::string>{"Hello"});
}

TEST(TextShowing, RunsSplitByGapsAndClasses)
{
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> texts;
        std::vector<int> kinds;
    };
    const Case cases[] = {
        {"a TJ gap of a quarter em becomes a space phrase", "[(Hel) -250 (lo)] TJ", {"Hel", " ", "lo"}, {1, 2, 1}},
        {"kerning stays inside the run", "[(A) 80 (V)] TJ", {"AV"}, {1}},
        {"class changes split", "(1,5-2) Tj", {"1,5", "-", "2"}, {1, 4, 1}},
        {"a real space is its own phrase", "(a b) Tj", {"a", " ", "b"}, {1, 2, 1}},
        {"dots and underscores", "(x..y_) Tj", {"x", "..", "y", "_"}, {1, 3, 1, 5}},
        {"a space swallowed by negative word spacing", "-3.6 Tw (a b) Tj", {"ab"}, {1}},
        {"a font known to draw spaces adds no space phrase", "(a b) Tj [(c) -400 (d)] TJ",
         {"a", " ", "b", "c", "d"}, {1, 2, 1, 1, 1}},
        {"tabs count as spaces", "(a\\tb) Tj", {"a", " ", "b"}, {1, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextPage doc("BT /F1 12 Tf 1 0 0 1 72 700 Tm " + c.content + " ET");
        ExtractionContext context(kOptions, "", 50000);
        doc.Run(context);
        EXPECT_EQ(Texts(context), c.texts);
        std::vector<int> kinds;
        for (CEDOCPhrase* p : Phrases(context))
            kinds.push_back(p->kind);
        EXPECT_EQ(kinds, c.kinds);
    }
}

// Runs one after another, with more strings or fewer than the run before and in other fonts:
// each shows its own strings and no more.
TEST(TextShowing, EachRunShowsOnlyItsOwnStrings)
{
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"fewer strings after more", "[(Hello) -3000 (World) -3000 (Again)] TJ (X) Tj [(Y) -3000 (Z)] TJ",
         {"Hello", " ", "World", " ", "Again", "X", "Y", " ", "Z"}},
        {"an empty array between", "[(ab) -3000 (cd)] TJ [] TJ (e) Tj", {"ab", " ", "cd", "e"}},
        {"a composite font between", "[(ab) -3000 (cd)] TJ /F2 12 Tf <4E00> Tj /F1 12 Tf (e) Tj",
         {"ab", " ", "cd", "U+19968", "e"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextPage doc("BT /F1 12 Tf 1 0 0 1 72 700 Tm " + c.content + " ET");
        ExtractionContext context(kOptions, "", 50000);
        doc.Run(context);
        EXPECT_EQ(Texts(context), c.texts);
    }
}

TEST(TextShowing, IdeographsOfAType0FontAreOnePhraseEach)
{
    TextPage doc("BT /F2 10 Tf 1 0 0 1 100 500 Tm <4E004E01> Tj (\\116\\000) Tj ET");
    ExtractionContext context(kOptions, "", 50000);
    doc.Run(context);
    const auto phrases = Phrases(context);
    ASSERT_EQ(phrases.size(), 3u);
    for (std::size_t i = 0; i < phrases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(phrases[i]->kind, CEDOCPhrase::TYPE_TEXT);
        EXPECT_EQ(phrases[i]->flags & CEDOCPhrase::kEastAsian, CEDOCPhrase::kEastAsian);
        ASSERT_EQ(phrases[i]->text.GetLength(), 1);
        // Identity-H codes are CIDs even without the CMap file, so the W widths hold.
        EXPECT_FLOAT_EQ(phrases[i]->left, 100 + 5.0f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(phrases[i]->Width(), 5);
    }
    EXPECT_EQ(phrases[0]->text.GetAt(0), 0x4E00);
    EXPECT_EQ(phrases[1]->text.GetAt(0), 0x4E01);
    EXPECT_EQ(phrases[2]->text.GetAt(0), 0x4E00);
    EXPECT_EQ(phrases[0]->font->charsetRow, 14);
}

TEST(TextShowing, AVerticalFontMakesOnePhrasePerGlyphDownTheLine)
{
    // F5 takes the built-in vertical metrics, F8 states them as DW2 [880 -1000]: the same column.
    for (const char* font : {"/F5", "/F8"}) {
        SCOPED_TRACE(font);
        TextPage doc(std::string("BT ") + font + " 10 Tf 1 0 0 1 100 500 Tm <4E004E01> Tj (\\116\\000) Tj ET");
        ExtractionContext context(kOptions, "", 50000);
        doc.Run(context);
        const auto phrases = Phrases(context);
        ASSERT_EQ(phrases.size(), 3u);
        for (std::size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            const CEDOCPhrase& p = *phrases[i];
            EXPECT_EQ(p.flags & (CEDOCPhrase::kVerticalWriting | CEDOCPhrase::kEastAsian),
                      CEDOCPhrase::kVerticalWriting | CEDOCPhrase::kEastAsian);
            // The glyph hangs from the pen by its origin (half its width, the ascent) and the
            // pen moves one em down.
            EXPECT_FLOAT_EQ(p.left, 97.5f);
            EXPECT_FLOAT_EQ(p.right, 107.5f);
            EXPECT_FLOAT_EQ(p.top, 500 - 10.0f * static_cast<float>(i));
            EXPECT_FLOAT_EQ(p.bottom, 490 - 10.0f * static_cast<float>(i));
        }
        // The text matrix does not move, so the next string starts at the top again.
        EXPECT_FLOAT_EQ(phrases[2]->top, 500);
    }
}

TEST(TextShowing, ActualTextReplacesTheShownUnits)
{
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"unit by unit", "/Span <</ActualText (AB)>> BDC (xy) Tj EMC", {"AB"}},
        // The span reads as its text alone: glyphs beyond it read as nothing, the last glyph
        // of a string takes what is left, later strings of the span read as nothing, and text
        // after the span is its own again.
        {"a shorter text is the whole span's", "/Span <</ActualText (A)>> BDC (xyz) Tj EMC", {"A"}},
        {"a longer text ends on the last glyph", "/Span <</ActualText (fi)>> BDC (x) Tj EMC (le) Tj", {"fi", "le"}},
        {"later strings show nothing",
         "/Span <</ActualText (ABC)>> BDC (x) Tj 100 0 Td (yz) Tj (w) Tj EMC 100 0 Td (v) Tj", {"ABC", "v"}},
        {"big-endian units after a byte-order mark", "/Span <</ActualText <FEFF00410042>>> BDC (xy) Tj EMC",
         {"AB"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextPage doc("BT /F1 12 Tf 1 0 0 1 72 700 Tm " + c.content + " ET");
        ExtractionContext context(kOptions | kOptionMarkedContent, "", 50000);
        doc.Run(context);
        EXPECT_EQ(Texts(context), c.texts);
    }
}

// A code without text decodes to a noncharacter (U+FFFF for a .notdef glyph, or for a CID that
// only its width names when the CMap file is missing); no phrase holds one: the glyph moves the
// pen and leaves no letter. Other characters beyond U+FFFF stay.
TEST(TextShowing, NoncharactersLeaveNoLetter)
{
    struct Case {
        const char* name;
        std::string content;
        std::string text;
    };
    const Case cases[] = {
        // The .notdef glyph takes the font's average width: a gap.
        {".notdef of a simple font", "/F1 12 Tf (Hello\\001World) Tj", "Hello World"},
        {"actual text", "/F1 12 Tf /Span <</ActualText <FEFF0041FFFF0042FFFE0043FDD00044>>> BDC (abcdefg) Tj EMC",
         "A B C D"},
        {"a pair beyond the first plane", "/F1 12 Tf /Span <</ActualText <FEFF0041D83FDFFFD83DDE00>>> BDC (abcde) Tj EMC",
         "A U+55357U+56832"},
        {"a CID with a width only, its CMap missing", "/F10 12 Tf <AD6D003A0020AD6D> Tj", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextPage doc("BT 1 0 0 1 72 700 Tm " + c.content + " ET");
        ExtractionContext context(kOptions | kOptionMarkedContent, "", 50000);
        doc.Run(context);
        std::string text;
        for (const CEDOCPhrase* phrase : Phrases(context)) {
            for (int i = 0; i < phrase->text.GetLength(); ++i) {
                const char16_t u = phrase->text.GetAt(i);
                EXPECT_FALSE((u >= 0xFDD0 && u <= 0xFDEF) || u >= 0xFFFE) << "U+" << std::hex << int(u);
            }
            EXPECT_EQ(phrase->text.GetLength(), phrase->letters.GetCount());
            text += Narrow(*phrase);
        }
        // Blanks stand for gaps; a run of them is one.
        std::string squeezed;
        for (char ch : text) {
            if (ch != ' ' || (!squeezed.empty() && squeezed.back() != ' '))
                squeezed += ch;
        }
        while (!squeezed.empty() && squeezed.back() == ' ')
            squeezed.pop_back();
        EXPECT_EQ(squeezed, c.text);
    }
}

// A skin tone or a joined emoji stays in the phrase of the sign it belongs to, though
// its surrogates would count as another script: a reader shows a sign cut over two phrases
// (and so over two faces) as two.
TEST(TextShowing, TheCharactersOfOneSignStayInOnePhrase)
{
    struct Case {
        const char* name;
        std::string actualText;
        std::u16string sign;
    };
    const Case cases[] = {
        {"victory hand with a skin tone", "270CD83CDFFB", u"\u270C\U0001F3FB"},
        {"waving hand with a skin tone", "D83DDC4BD83CDFFD", u"\U0001F44B\U0001F3FD"},
        {"a joined sequence", "D83DDC41FE0F200DD83DDDE8FE0F", u"\U0001F441\uFE0F\u200D\U0001F5E8\uFE0F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextPage doc("BT 1 0 0 1 72 700 Tm /F2 12 Tf /Span <</ActualText <FEFF" + c.actualText +
                     ">>> BDC <4E004E01> Tj EMC ET");
        ExtractionContext context(kOptions | kOptionMarkedContent, "", 50000);
        doc.Run(context);
        int holding = 0;
        for (const CEDOCPhrase* phrase : Phrases(context)) {
            const std::u16string text(phrase->text.GetBuffer(), static_cast<size_t>(phrase->text.GetLength()));
            if (text.find(c.sign) != std::u16string::npos)
                ++holding;
        }
        EXPECT_EQ(holding, 1);
    }
}

TEST(TextShowing, SmallAndAllCaps)
{
    TextPage doc("BT /F6 10 Tf 1 0 0 1 72 700 Tm (ABcd) Tj /F7 10 Tf 1 0 0 1 72 600 Tm (ab) Tj ET");
    ExtractionContext context(kOptions, "", 50000);
    doc.Run(context);
    const auto phrases = Phrases(context);
    ASSERT_EQ(phrases.size(), 3u);
    EXPECT_EQ(Narrow(*phrases[0]), "AB");
    EXPECT_FLOAT_EQ(phrases[0]->size, 10);
    // Lowercase units are drawn as smaller capitals: the run and then the phrase shrink.
    EXPECT_EQ(Narrow(*phrases[1]), "CD");
    EXPECT_FLOAT_EQ(phrases[1]->size, 10 * 0.85f * 0.85f);
    EXPECT_NEAR(phrases[1]->Height(), 7.18 * 0.85, 1e-3);
    EXPECT_EQ(Narrow(*phrases[2]), "AB");
    EXPECT_FLOAT_EQ(phrases[2]->size, 10);
}

TEST(TextShowing, TextDrawnTwiceHidesTheFirstAndMakesTheSecondBold)
{
    TextPage doc("BT /F1 12 Tf 1 0 0 1 72 700 Tm (Hello) Tj 1 0 0 1 72 700 Tm (Hello) Tj "
                 "1 0 0 1 72 600 Tm (Other) Tj ET");
    ExtractionContext context(kOptions, "", 50000);
    doc.Run(context);
    const auto phrases = Phrases(context);
    ASSERT_EQ(phrases.size(), 3u);
    EXPECT_EQ(LetterStates(*phrases[0]), (std::vector<int>{1, 1, 1, 1, 1}));
    EXPECT_EQ(LetterStates(*phrases[1]), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(phrases[1]->font->flags & CEDOCFont::kBold, CEDOCFont::kBold);
    EXPECT_EQ(phrases[0]->font->flags & CEDOCFont::kBold, 0);
    EXPECT_EQ(phrases[2]->font->flags & CEDOCFont::kBold, 0);
    // A different colour hides the earlier letters but is no simulated bold.
    TextPage coloured("BT /F1 12 Tf 1 0 0 1 72 700 Tm (Hi) Tj 1 0 0 rg 1 0 0 1 72 700 Tm (Hi) Tj ET");
    ExtractionContext other(kOptions, "", 50000);
    coloured.Run(other);
    const auto two = Phrases(other);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(LetterStates(*two[0]), (std::vector<int>{1, 1}));
    EXPECT_EQ(two[1]->font->flags & CEDOCFont::kBold, 0);
}

TEST(TextShowing, TextOfItsBackgroundColour)
{
    struct Case {
        const char* name;
        int options;
        std::string colour;
        bool area;
        uint32_t areaColour;
        std::size_t phrases;
        uint32_t text;
        uint32_t background;
    };
    const Case cases[] = {
        {"white on the white page is dropped", kOptions, "1 1 1 rg", false, 0, 0, 0, 0},
        {"white on the white page kept on black", kOptions | kOptionKeepSameColorText, "1 1 1 rg", false, 0, 1,
         0xFFFFFF, 0},
        {"white over a painted area gets black", kOptions, "1 1 1 rg", true, kNoColor, 1, 0xFFFFFF, 0},
        {"black over a painted area stays on white", kOptions, "0 0 0 rg", true, kNoColor, 1, 0, 0xFFFFFF},
        {"white over a white area is dropped", kOptions, "1 1 1 rg", true, 0xFFFFFF, 0, 0, 0},
        {"white on blue", kOptions, "1 1 1 rg", true, 0xFF0000, 1, 0xFFFFFF, 0xFF0000},
        {"no colour set over a dark area turns white", kOptions, "", true, 0x101010, 1, 0xFFFFFF, 0x101010},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextPage doc("BT /F1 12 Tf " + c.colour + " 1 0 0 1 72 700 Tm (Hello) Tj ET");
        ExtractionContext context(c.options, "", 50000);
        if (c.area) {
            CEDOCPath area;
            area.Set(0, 792, 612, 0);
            context.regions.AddTail(new CDocRegion(area, c.areaColour));
        }
        doc.Run(context);
        const auto phrases = Phrases(context);
        ASSERT_EQ(phrases.size(), c.phrases);
        if (phrases.empty())
            continue;
        EXPECT_EQ(phrases[0]->textColor, c.text);
        EXPECT_EQ(phrases[0]->backgroundColor, c.background);
    }
}

TEST(TextShowing, SingleGlyphType3Font)
{
    struct Case {
        const char* name;
        std::string content;
        std::vector<int> states;
    };
    const Case cases[] = {
        {"one bullet is kept", "(\\225) Tj", {0}},
        {"two in a row: the first is hidden, nothing more of the font", "(\\225) Tj (\\225) Tj (\\225) Tj", {1}},
        {"two bytes at once show nothing", "(\\225\\225) Tj", {}},
        {"text of another font between keeps the guard clear", "(\\225) Tj /F1 12 Tf (a) Tj /F3 12 Tf (\\225) Tj",
         {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextPage doc("BT /F3 12 Tf 1 0 0 1 72 700 Tm " + c.content + " ET");
        ExtractionContext context(kOptions, "", 50000);
        doc.Run(context);
        std::vector<int> states;
        for (CEDOCPhrase* p : Phrases(context))
            states.push_back(p->state);
        EXPECT_EQ(states, c.states);
        if (!Phrases(context).empty()) {
            EXPECT_EQ(Phrases(context)[0]->text.GetAt(0), 0x2022);
        }
    }
}

// A list bullet drawn as the one glyph of a Type 3 font, at a code that names nothing, reads as
// a bullet; a glyph with a name keeps it, and a font of several glyphs is no bullet font.
TEST(TextShowing, SingleGlyphType3FontAtAControlCode)
{
    struct Case {
        const char* font;
        std::u16string text;
    };
    const Case cases[] = {{"/F11", u"\u2022"}, {"/F12", u"A"}, {"/F13", u""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        TextPage doc(std::string("BT ") + c.font + " 12 Tf 1 0 0 1 72 700 Tm (\\000) Tj ET");
        ExtractionContext context(kOptions, "", 50000);
        doc.Run(context);
        std::u16string text;
        for (CEDOCPhrase* p : Phrases(context))
            for (int i = 0; i < p->text.GetLength(); ++i)
                text += static_cast<char16_t>(p->text.GetAt(i));
        EXPECT_EQ(text, c.text);
    }
}

TEST(TextShowing, TheType3GuardBelongsToOnePage)
{
    // The first page ends with an isolated bullet; a second page starting with one keeps it.
    TextPage doc("BT /F3 12 Tf 1 0 0 1 72 700 Tm (\\225) Tj ET");
    ExtractionContext first(kOptions, "", 50000);
    doc.Run(first);
    EXPECT_TRUE(first.singleGlyphType3Guard);
    ExtractionContext second(kOptions, "", 50000);
    doc.Run(second);
    const auto phrases = Phrases(second);
    ASSERT_EQ(phrases.size(), 1u);
    EXPECT_EQ(phrases[0]->state, 0);
    EXPECT_EQ(Phrases(first)[0]->state, 0);
}

TEST(TextShowing, RenderModesAndSizes)
{
    struct Case {
        const char* name;
        std::string content;
        std::size_t phrases;
        int state;
    };
    const Case cases[] = {
        {"mode 3 is kept invisible", "3 Tr (a) Tj", 1, 2},
        {"mode 7 makes nothing", "7 Tr (a) Tj", 0, 0},
        {"below one point makes nothing", "/F1 0.5 Tf (a) Tj", 0, 0},
        {"mostly off the page makes nothing", "1 0 0 1 608 700 Tm (W) Tj", 0, 0},
        {"a font without ascent or box still shows", "/F4 12 Tf (ab) Tj", 1, 0},
        {"a text matrix far beyond int range", "1 0 0 1 900000000000000 -900000000000000 Tm (a) Tj", 0, 0},
        {"a huge scale", "99999999999 0 0 99999999999 0 0 Tm (ab) Tj", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextPage doc("BT /F1 12 Tf 1 0 0 1 72 700 Tm " + c.content + " ET");
        ExtractionContext context(kOptions, "", 50000);
        doc.Run(context);
        const auto phrases = Phrases(context);
        ASSERT_EQ(phrases.size(), c.phrases);
        if (!phrases.empty()) {
            EXPECT_EQ(phrases[0]->state, c.state);
        }
    }
}

TEST(TextShowing, NothingWithoutOptionsOrFont)
{
    TextPage doc("BT /F1 12 Tf 1 0 0 1 72 700 Tm (a) Tj ET");
    ExtractionContext none(0, "", 50000);
    doc.Run(none);
    EXPECT_TRUE(Phrases(none).empty());
    EXPECT_EQ(none.status, 0);

    TextPage noFont("BT /F9 12 Tf 1 0 0 1 72 700 Tm (a) Tj ET");
    ExtractionContext context(kOptions, "", 50000);
    noFont.Run(context);
    EXPECT_TRUE(Phrases(context).empty());
    EXPECT_EQ(context.status & kStatusOperandsLeftOrFontUnusable, kStatusOperandsLeftOrFontUnusable);
}

TEST(TextShowing, ATurnedPageTurnsEveryBoxOnce)
{
    TextPage doc("BT /F1 10 Tf 1 0 0 1 72 500 Tm (Hi) Tj ET");
    ExtractionContext context(kOptions, "", 50000);
    // A quarter turn of the 612 x 792 page.
    context.rotationMatrix = std::make_unique<OrelMatrix>(0, -1, 1, 0, 0, 612);
    CEDOCPage& page = *context.Page();
    page.pageRect = CEDOCRect(0, 612, 792, 0);
    context.grid = std::make_unique<SpatialGrid>(page.pageRect, 15, 15);
    VisitedXObjectSet visited;
    doc.Run(context);
    const auto phrases = Phrases(context);
    ASSERT_EQ(phrases.size(), 1u);
    const CEDOCPhrase& hi = *phrases[0];
    // (x, y) goes to (y, 612 - x): the baseline at y 500 becomes the left edge.
    EXPECT_FLOAT_EQ(hi.left, 500);
    EXPECT_FLOAT_EQ(hi.right, 500 + 7.18f);
    EXPECT_FLOAT_EQ(hi.top, 612 - 72);
    EXPECT_FLOAT_EQ(hi.bottom, 612 - 72 - (0.722f + 0.222f) * 10);
    const auto* h = static_cast<const CEDOCLetter*>(hi.letters.GetHead());
    EXPECT_FLOAT_EQ(h->left, 500);
    EXPECT_FLOAT_EQ(h->top, 612 - 72);
    EXPECT_FLOAT_EQ(h->corners[2].x, 500);
    EXPECT_FLOAT_EQ(h->corners[2].y, 612 - 72);
}

} // namespace

namespace {

// A spacing acute (WinAnsi 0xB4) set by itself over an e, before or after it, joins it.
TEST(TextShowing, AnAccentSetOverALetterJoinsIt)
{
    struct Case {
        const char* content;
        const char* joined;
    };
    const char* const cafe = "cafU+233";
    const Case cases[] = {
        {"BT /F1 10 Tf 72 700 Td (cafe) Tj ET BT /F1 10 Tf 86.45 703 Td <b4> Tj ET", cafe},
        {"BT /F1 10 Tf 86.45 703 Td <b4> Tj ET BT /F1 10 Tf 72 700 Td (cafe) Tj ET", cafe},
        {"BT /F1 10 Tf 72 700 Td (caf) Tj ET BT /F1 10 Tf 85.34 703 Td <b4> Tj ET BT /F1 10 Tf 85.34 700 Td (e) Tj ET",
         cafe},
        // Last of its operator after letters of its own, the letter under it shown next.
        {"BT /F1 10 Tf 72 700 Td (caf\\264) Tj 13.34 0 Td (e) Tj ET", cafe},
        // Beside the letter, not over it: kept as it is.
        {"BT /F1 10 Tf 72 700 Td (cafe) Tj ET BT /F1 10 Tf 91 700 Td <b4> Tj ET", "cafeU+180"},
        // On the line above, its box reaching down over the letter: kept as it is.
        {"BT /F1 10 Tf 86.45 706 Td <b4> Tj ET BT /F1 10 Tf 72 700 Td (cafe) Tj ET", "U+180cafe"},
    };
    for (const Case& c : cases) {
        TextPage doc(c.content);
        ExtractionContext context(kOptions, "", 50000);
        doc.Run(context);
        std::string got;
        for (const CEDOCPhrase* phrase : Phrases(context)) {
            if (phrase->state != 0)
                continue;
            got += Narrow(*phrase);
        }
        EXPECT_EQ(got, c.joined) << c.content;
    }
}

// A nonspacing mark shown on its own over or beside a letter just shown joins that letter's
// phrase where it reads after the letter and the marks it already has, with a letter of its
// own; one far from any letter keeps its own phrase. The font of TextPage maps no mark, so a Type 0 page
// with a ToUnicode CMap draws them: codes 1 (x) and 4 (beh) letters 600 wide, 2 a dot below and
// 3 a macron, both 0 wide.
TEST(TextShowing, ANonspacingMarkJoinsTheLetterUnderIt)
{
    struct Case {
        const char* content;
        const char* joined;
    };
    const Case cases[] = {
        {"BT /F1 10 Tf 72 700 Td <0001> Tj 2 0 Td <0002> Tj ET", "xU+803"},
        {"BT /F1 10 Tf 72 700 Td <0001> Tj 2 0 Td <0002> Tj 0 0 Td <0003> Tj ET", "xU+803U+772"},
        // The second of two letters shown takes it.
        {"BT /F1 10 Tf 72 700 Td <00010001> Tj 8 0 Td <0002> Tj ET", "xxU+803"},
        {"BT /F1 10 Tf 72 700 Td <0001> Tj 40 0 Td <0002> Tj ET", "x|U+803"},
        // Over a right-to-left letter, held as drawn: before it, to read after it.
        {"BT /F1 10 Tf 72 700 Td <0004> Tj 2 0 Td <0002> Tj 0 0 Td <0003> Tj ET", "U+772U+803U+1576"},
    };
    const std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                             "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                             "4 beginbfchar <0001> <0078> <0002> <0323> <0003> <0304> <0004> <0628> endbfchar\n"
                             "endcmap end end";
    for (const Case& c : cases) {
        const font_test::TestDoc doc = MarksPage(c.content, "1 [600] 4 [600]", cmap);
        const auto page = font_test::ExtractFirstPage(doc, kOptions);
        ASSERT_TRUE(page);
        std::string got;
        for (ListPosition p = page->page->phrases.GetHeadPosition(); p;) {
            const auto* phrase = static_cast<const CEDOCPhrase*>(page->page->phrases.GetNext(p));
            if (phrase->state != 0 || phrase->text.GetLength() == 0 || phrase->text.GetAt(0) == u' ')
                continue;
            EXPECT_EQ(phrase->letters.GetCount(), phrase->text.GetLength()) << c.content;
            got += (got.empty() ? "" : "|") + Narrow(*phrase);
        }
        EXPECT_EQ(got, c.joined) << c.content;
    }
}

// Marks that take no room, one over each letter of a word, are each kept however close the
// narrow letters set them; a mark drawn again at nearly its own place is simulated bold and
// reads once. Code 4 is a beh 200 wide, 3 a macron 0 wide; the font's other glyph (code 1, 900
// wide) makes its average width, the width a mark's box is guessed at, 550.
TEST(TextShowing, TheMarksOverTheLettersOfAWordAreAllKept)
{
    struct Case {
        const char* content;
        int marks;
    };
    const Case cases[] = {
        // Three letters, each with its mark, the marks 1.5 points apart (0.15 em).
        {"BT /F1 10 Tf 72 700 Td <0004> Tj 0.3 0 Td <0003> Tj 1.2 0 Td <0004> Tj 0.3 0 Td <0003> Tj "
         "1.2 0 Td <0004> Tj 0.3 0 Td <0003> Tj ET",
         3},
        // One letter and its mark, both drawn twice 0.2 points apart.
        {"BT /F1 10 Tf 72 700 Td <0004> Tj 0.3 0 Td <0003> Tj ET BT /F1 10 Tf 72.2 700 Td <0004> Tj 0.3 0 Td "
         "<0003> Tj ET",
         1},
    };
    const std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                             "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                             "3 beginbfchar <0001> <0078> <0003> <0304> <0004> <0628> endbfchar\n"
                             "endcmap end end";
    for (const Case& c : cases) {
        const font_test::TestDoc doc = MarksPage(c.content, "1 [900] 4 [200]", cmap);
        const auto page = font_test::ExtractFirstPage(doc, kOptions);
        ASSERT_TRUE(page);
        int marks = 0;
        for (ListPosition p = page->page->phrases.GetHeadPosition(); p;) {
            const auto* phrase = static_cast<const CEDOCPhrase*>(page->page->phrases.GetNext(p));
            if (phrase->state != 0)
                continue;
            for (ListPosition lp = phrase->letters.GetHeadPosition(); lp;) {
                const auto* letter = static_cast<const CEDOCLetter*>(phrase->letters.GetNext(lp));
                marks += letter->state == 0 && letter->charCode == 0x0304;
            }
        }
        EXPECT_EQ(marks, c.marks) << c.content;
    }
}

// A code that reads as several units (a conjunct, a ligature) is one glyph: the character
// spacing comes once after it, so its units stay one word and the next glyph stands where the
// PDF draws it. Code 1 reads "abc" and is 600 wide, code 2 reads "d"; at 10 points with 4
// points of character spacing the second glyph starts 6 + 4 points after the first.
TEST(TextShowing, CharacterSpacingFollowsACodeOfSeveralUnitsOnce)
{
    struct Case {
        const char* name;
        const char* font;
        const char* text;
    };
    const std::string cid = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Conjuncts /CIDSystemInfo "
                            "<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /DW 0 /W [1 [600 600]] >>";
    const Case cases[] = {
        {"a two-byte code of a Type 0 font",
         "<< /Type /Font /Subtype /Type0 /BaseFont /Conjuncts /Encoding /Identity-H /DescendantFonts [6 0 R] "
         "/ToUnicode 7 0 R >>",
         "<00010002>"},
        {"a byte of a simple font", "<< /Type /Font /Subtype /Type1 /BaseFont /Conjuncts /FirstChar 1 /LastChar 2 "
                                    "/Widths [600 600] /ToUnicode 8 0 R >>",
         "(\\001\\002)"},
    };
    const auto cmap = [](const char* range, const char* chars) {
        return std::string("/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n1 begincodespacerange ") +
               range + " endcodespacerange\n2 beginbfchar " + chars + " endbfchar\nendcmap end end";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const font_test::TestDoc doc =
            OneFontPage(c.font,
                        {{6, cid},
                         {7, "\nstream\n" + cmap("<0000> <FFFF>", "<0001> <006100620063> <0002> <0064>")},
                         {8, "\nstream\n" + cmap("<00> <FF>", "<01> <006100620063> <02> <0064>")}},
                        std::string("BT /F1 10 Tf 4 Tc 72 700 Td ") + c.text + " Tj ET");
        const auto page = font_test::ExtractFirstPage(doc, kOptions);
        ASSERT_TRUE(page);
        std::vector<std::pair<std::string, float>> words;
        for (ListPosition p = page->page->phrases.GetHeadPosition(); p;) {
            const auto* phrase = static_cast<const CEDOCPhrase*>(page->page->phrases.GetNext(p));
            if (phrase->state == 0 && phrase->text.GetLength() > 0 && phrase->text.GetAt(0) != u' ')
                words.emplace_back(Narrow(*phrase), phrase->left);
        }
        ASSERT_EQ(words.size(), 2u);
        EXPECT_EQ(words[0].first, "abc");
        EXPECT_NEAR(words[0].second, 72, 0.01);
        EXPECT_EQ(words[1].first, "d");
        EXPECT_NEAR(words[1].second, 82, 0.01);
    }
}

} // namespace

// Fonts that carry their text in little more than their own structure: a Type 3 font whose
// FontBBox says nothing about its glyphs (their own d1 boxes give the text its size), and a Type
// 0 font over an Identity CMap whose CID font is not embedded and has no ToUnicode (its codes
// are the Unicode values of the installed face it calls for).
namespace {

using namespace font_test;

struct PageText {
    std::string text;        // the phrases' text, blanks left out
    float largestSize = 0;   // of the phrases with text
};

PageText TextOf(const TestDoc& doc)
{
    PageText out;
    const auto page = ExtractFirstPage(doc, kOptionPaintPaths);
    if (!page) {
        ADD_FAILURE() << "the page does not extract";
        return out;
    }
    for (ListPosition p = page->page->phrases.GetHeadPosition(); p;) {
        const auto* phrase = static_cast<const CEDOCPhrase*>(page->page->phrases.GetNext(p));
        std::u16string units(phrase->text.GetData() ? phrase->text.GetData() : u"",
                             static_cast<size_t>(phrase->text.GetLength()));
        std::erase(units, u' ');
        if (units.empty())
            continue;
        out.text += platform::Utf16ToUtf8(units);
        out.largestSize = std::max(out.largestSize, phrase->size);
    }
    return out;
}

TEST(FontTextSources, Type3FontWithoutABoxTakesItsGlyphBoxes)
{
    // Glyph space of 50 units to the em, widths of another unit (six ems a glyph): at 10 points
    // a glyph box 40 units tall is 8 points, and the box is all that tells the size.
    const std::string font = "<< /Type /Font /Subtype /Type3 /FontMatrix [0.02 0 0 0.02 0 0] /FirstChar 65 "
                             "/LastChar 66 /Widths [300 300] /Encoding << /Differences [65 /A /B] >> "
                             "/CharProcs << /A 11 0 R /B 12 0 R >> /Resources << >>";
    const std::string glyphA = "<< >>\nstream\n300 0 0 -8 28 32 d1 0 0 28 32 re f";
    const std::string glyphB = "<< >>\nstream\n% drawn as a box\n300 0 2 0 26 30 d1 2 0 24 30 re f";
    const std::string shown = "BT /F1 10 Tf 72 700 Td (ABAB) Tj ET";
    struct Case {
        const char* name;
        std::string box;       // the FontBBox entry
        std::string glyphs[2];
        float size;            // of the text; 0 when the em box stands in
    };
    const Case cases[] = {
        {"a box of zeros: the glyphs' union", "/FontBBox [0 0 0 0]", {glyphA, glyphB}, 8},
        {"no box at all", "", {glyphA, glyphB}, 8},
        {"a box of no height", "/FontBBox [0 5 30 5]", {glyphA, glyphB}, 8},
        {"glyphs declaring no box: an em", "/FontBBox [0 0 0 0]",
         {"<< >>\nstream\n300 0 d0 0 0 28 32 re f", "<< >>\nstream\nq Q 300 0 0 0 28 32 d1"}, 0},
        {"a box of its own is kept", "/FontBBox [0 0 50 25]", {glyphA, glyphB}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PageText text =
            TextOf(OneFontPage(font + " " + c.box + " >>", {{11, c.glyphs[0]}, {12, c.glyphs[1]}}, shown));
        EXPECT_EQ(text.text, "ABAB");
        if (c.size > 0)
            EXPECT_NEAR(text.largestSize, c.size, 0.05);
        else
            EXPECT_GT(text.largestSize, 9);
    }
}

TEST(FontTextSources, Type3TextIsSetInTheEmItsWidthsMeasure)
{
    // A subset of one glyph, as TeX's bitmap fonts are written: 100 units to the em, an asterisk
    // half an em wide whose box (43 units tall) is the font's. Shown at 12 points it is 12-point
    // text, whatever the box; widths of no em (none at all, or hundreds of ems) leave the box.
    struct Case {
        const char* name;
        const char* matrix;
        const char* widths;
        float size;
    };
    const Case cases[] = {
        {"half an em wide", "[0.01 0 0 0.01 0 0]", "[50]", 12},
        {"the matrix flips the glyphs", "[0.01 0 0 -0.01 0 0]", "[50]", 12},
        {"glyphs of no width", "[0.01 0 0 0.01 0 0]", "[0]", 5.16f},
        {"widths of another unit", "[0.01 0 0 0.01 0 0]", "[3000]", 5.16f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string font = std::string("<< /Type /Font /Subtype /Type3 /FontMatrix ") + c.matrix +
                                 " /FontBBox [6 2 42 45] /FirstChar 42 /LastChar 42 /Widths " + c.widths +
                                 " /Encoding << /Differences [42 /asterisk] >> "
                                 "/CharProcs << /asterisk 11 0 R >> /Resources << >> >>";
        const PageText text = TextOf(OneFontPage(
            font, {{11, "<< >>\nstream\n50 0 6 2 42 45 d1 6 2 36 43 re f"}}, "BT /F1 12 Tf 72 700 Td (*) Tj ET"));
        EXPECT_EQ(text.text, "*");
        EXPECT_NEAR(text.largestSize, c.size, 0.05);
    }
}

TEST(FontTextSources, TextAtASlantIsTheSizeOfItsEm)
{
    // A watermark: 100-point text turned by 55 degrees, by the text matrix or by the CTM, is
    // 100-point text; turned by a quarter, or upright, it stays so.
    struct Case {
        const char* name;
        const char* shown;
    };
    const Case cases[] = {
        {"text matrix", "BT /F1 100 Tf 0.5736 0.8192 -0.8192 0.5736 150 150 Tm (draft) Tj ET"},
        {"CTM", "q 0.5736 -0.8192 0.8192 0.5736 100 600 cm BT /F1 100 Tf 0 0 Td (draft) Tj ET Q"},
        {"quarter turn", "BT /F1 100 Tf 0 1 -1 0 300 100 Tm (draft) Tj ET"},
        {"upright", "BT /F1 100 Tf 50 400 Td (draft) Tj ET"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PageText text =
            TextOf(OneFontPage("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", {}, c.shown));
        EXPECT_EQ(text.text, "draft");
        EXPECT_NEAR(text.largestSize, 100, 0.1);
    }
}

TEST(FontTextSources, Type3ProcedureBox)
{
    struct Case {
        const char* procedure;
        bool found;
        OrelRect box;
    };
    const Case cases[] = {
        {"1000 0 -10 -200 900 700 d1 0 0 m", true, OrelRect(-10, 700, 900, -200)},
        {"%c\n 5 0 900 700 -10 -200 d1", true, OrelRect(-10, 700, 900, -200)},
        {"1000 0 d0", false, {}},
        {"0 0 0 0 0 0 d1", false, {}},
        {"1 2 3 4 5 d1", false, {}},
        {"1 2 3 4 5 6 7 d1", false, {}},
        {"q 1 2 3 4 5 6 d1", false, {}},
        {"1 2 (3) 4 5 6 d1", false, {}},
        {"1 0 0 0 1e400 1 d1", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.procedure);
        const auto box = Type3ProcedureBox(c.procedure);
        ASSERT_EQ(box.has_value(), c.found);
        if (c.found) {
            EXPECT_EQ(box->left, c.box.left);
            EXPECT_EQ(box->top, c.box.top);
            EXPECT_EQ(box->right, c.box.right);
            EXPECT_EQ(box->bottom, c.box.bottom);
        }
    }
}

TEST(FontTextSources, IdentityCodesOfAFontNotEmbedded)
{
    const std::string shown = "BT /F1 12 Tf 72 700 Td <041F0440043800200021> Tj ET";
    auto cidFont = [](const std::string& entries) {
        return "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Foo " + entries + " >>";
    };
    const std::string identity = "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>";
    struct Case {
        const char* name;
        std::string encoding;
        std::string descendant;
        std::string toUnicode;  // object 12's body, when the Type 0 font names one
        std::string text;
    };
    const Case cases[] = {
        {"no descriptor", "/Identity-H", cidFont(identity + " /DW 500"), "", "При!"},
        {"a descriptor without a program, widths from W", "/Identity-H",
         cidFont(identity + " /W [1055 [600 600]] /FontDescriptor << /Type /FontDescriptor /FontName /Foo "
                            "/Flags 32 /FontBBox [0 -200 1000 800] >>"),
         "", "При!"},
        {"vertical", "/Identity-V", cidFont(identity), "", "При!"},
        {"no collection stated", "/Identity-H", cidFont(""), "", "При!"},
        // Codes of an embedded program are its glyph numbers, of another collection its CIDs.
        {"embedded", "/Identity-H",
         cidFont(identity + " /FontDescriptor << /Type /FontDescriptor /FontName /Foo /Flags 32 "
                            "/FontBBox [0 -200 1000 800] /FontFile2 13 0 R >>"),
         "", ""},
        {"another collection", "/Identity-H",
         cidFont("/CIDSystemInfo << /Registry (Adobe) /Ordering (Korea1) /Supplement 0 >>"), "", ""},
        // A map, even one without these codes, is the font's word on its text.
        {"a ToUnicode map", "/Identity-H", cidFont(identity),
         "<< >>\nstream\n1 begincodespacerange <0000> <FFFF> endcodespacerange "
         "1 beginbfchar <041F> <0058> endbfchar", "X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<int, std::string>> more = {{11, c.descendant},
                                                         {13, "<< >>\nstream\nnot a font program"}};
        if (!c.toUnicode.empty())
            more.emplace_back(12, c.toUnicode);
        const std::string font = "<< /Type /Font /Subtype /Type0 /BaseFont /Foo /Encoding " + c.encoding +
                                 " /DescendantFonts [11 0 R]" + (c.toUnicode.empty() ? "" : " /ToUnicode 12 0 R") +
                                 " >>";
        EXPECT_EQ(TextOf(OneFontPage(font, more, shown)).text, c.text);
    }
}

} // namespace
