#include "engine/html/HtmlLine.h"
#include "engine/html/HtmlMeasure.h"
#include "engine/html/HtmlStyleSheet.h"

#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/page/model/CEDOCHyperlink.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCPage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>
#include <vector>
#include <vector>

using namespace html;
using layout_test::ModelFactory;

namespace {

std::u16string Text(const CPXPhraseBase& object)
{
    const CEDOCString& text = static_cast<const CPXPhrase&>(object).source->text;
    return {text.GetBuffer(), static_cast<size_t>(text.GetLength())};
}

struct Built {
    Owned<CPXPhraseBase> phrases;
    CPXRect box;
};

Built Build(CEDOCPage& page, const HtmlStyleSheet& sheet, std::initializer_list<CEDOCObject*> objects)
{
    CEDOCObList sources(10);
    for (CEDOCObject* object : objects)
        sources.AddTail(object);
    LineRequest request;
    request.rect = {0, 1000, 1000, 0};
    Built built;
    BuildHtmlLine({&page, &sheet}, sources, built.phrases, request);
    built.box = request.rect;
    return built;
}

} // namespace

TEST(HtmlLine, RunsJoinOrTakeASpaceByTheirGap)
{
    struct Case {
        float gap;
        const char16_t* text;
    };
    // 12 pt text whose mean character is 6 pt wide.
    const Case cases[] = {{1, u"ab"}, {4, u"a b"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        ModelFactory factory;
        CEDOCFont* font = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "Liberation Serif");
        CEDOCPhrase* a = factory.Phrase(u"a", 100, 500, 12, font);
        CEDOCPhrase* b = factory.Phrase(u"b", a->right + c.gap, 500, 12, font);
        CEDOCPage page;
        HtmlStyleSheet sheet;
        const Built built = Build(page, sheet, {a, b});
        ASSERT_EQ(built.phrases.size(), 1u);
        EXPECT_EQ(Text(*built.phrases[0]), c.text);
        EXPECT_EQ(static_cast<const CPXPhrase&>(*built.phrases[0]).fontSize, 16);
        // The page's own runs keep their texts.
        EXPECT_EQ(a->text, u"a");
        EXPECT_EQ(b->text, u"b");
    }
}

TEST(HtmlLine, JoinedRunsSpanTheWholeGroup)
{
    // Three words of one font, each its own run: they join into one phrase, which starts where
    // the first word does (a list marker's distance is measured to it) and is one line high.
    ModelFactory factory;
    CEDOCFont* font = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "Liberation Serif");
    CEDOCPhrase* a = factory.Phrase(u"Archive", 100, 500, 12, font);
    CEDOCPhrase* b = factory.Phrase(u"village", a->right + 4, 500, 12, font);
    CEDOCPhrase* c = factory.Phrase(u"inland", b->right + 4, 500, 12, font);
    CEDOCPage page;
    HtmlStyleSheet sheet;
    const Built built = Build(page, sheet, {a, b, c});
    ASSERT_EQ(built.phrases.size(), 1u);
    EXPECT_EQ(Text(*built.phrases[0]), u"Archive village inland");
    const CPXPhraseBase& joined = *built.phrases[0];
    EXPECT_EQ(joined.left, ToPixels(100));
    EXPECT_EQ(joined.right, ToPixels(c->right));
    EXPECT_EQ(joined.top, ToPixels(a->top));
    EXPECT_EQ(joined.Height(), ToPixelRect(*a).Height());
}

TEST(HtmlLine, LineBreaksBecomeSpacesAndAFirstLineIndent)
{
    ModelFactory factory;
    CEDOCFont* font = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "Liberation Serif");
    CEDOCPhrase* first = factory.Phrase(u"first", 118, 500, 12, font);
    CEDOCPhrase* second = factory.Phrase(u"second", 100, 485, 12, font);
    CEDOCObList sources(10);
    sources.AddTail(first);
    sources.AddTail(nullptr);
    sources.AddTail(second);
    CEDOCPage page;
    HtmlStyleSheet sheet;
    Owned<CPXPhraseBase> phrases;
    int indent = -1;
    LineRequest request;
    request.rect = {0, 1000, 1000, 0};
    request.indentOut = &indent;
    BuildHtmlLine({&page, &sheet}, sources, phrases, request);
    ASSERT_EQ(phrases.size(), 1u);
    EXPECT_EQ(Text(*phrases[0]), u"first second");
    EXPECT_EQ(indent, 24); // 18 pt
    EXPECT_EQ(request.rect.left, ToPixels(100));
}

TEST(HtmlLine, WingdingsBulletsTakeThePageFace)
{
    ModelFactory factory;
    CEDOCFont* wingdings = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, CEDOCFont::kSymbolic, "Wingdings");
    CEDOCPhrase* bullets = factory.Phrase(u"lll", 100, 500, 12, wingdings);
    CEDOCPage page;
    HtmlStyleSheet sheet;
    sheet.defaultFace = "Liberation Serif";
    const Built built = Build(page, sheet, {bullets});
    ASSERT_EQ(built.phrases.size(), 1u);
    EXPECT_EQ(Text(*built.phrases[0]), u"\u2022\u2022\u2022");
    ASSERT_EQ(page.fonts.GetCount(), 1);
    EXPECT_EQ(bullets->font, page.fonts.GetHead());
    EXPECT_EQ(std::string(bullets->font->faceName.GetNarrow()), "Liberation Serif");
    EXPECT_EQ(bullets->font->flags & CEDOCFont::kSymbolic, 0);
    EXPECT_EQ(wingdings->flags & CEDOCFont::kSymbolic, CEDOCFont::kSymbolic);

    // A list marker in the face changes the same way, beside text in another face.
    CEDOCPhrase* marker = factory.Phrase(u"l", 80, 500, 12, wingdings);
    CEDOCObList sources(10);
    sources.AddTail(factory.Phrase(u"Item", 100, 500, 12, factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "Arial")));
    LineRequest request;
    request.rect = {0, 1000, 1000, 0};
    request.marker = marker;
    Owned<CPXPhraseBase> phrases;
    BuildHtmlLine({&page, &sheet}, sources, phrases, request);
    EXPECT_EQ(std::u16string(marker->text.GetBuffer(), static_cast<size_t>(marker->text.GetLength())), u"\u2022");
    EXPECT_EQ(page.fonts.GetCount(), 2);
    EXPECT_EQ(marker->font, page.fonts.GetTail());
    EXPECT_EQ(std::string(marker->font->faceName.GetNarrow()), "Liberation Serif");
    EXPECT_EQ(marker->font->flags & CEDOCFont::kSymbolic, 0);
}

TEST(HtmlLine, SymbolCodesBecomeTheCharactersTheyShow)
{
    ModelFactory factory;
    CEDOCFont* symbol = factory.Font(0.5f, 0, 0, CEDOCFont::kType1, CEDOCFont::kSymbolic, "Symbol");
    symbol->charsetRow = 2;
    CEDOCFont* wingdings = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, CEDOCFont::kSymbolic, "Wingdings");
    wingdings->charsetRow = 2;
    CEDOCPhrase* greek = factory.Phrase(u"abgd \u00A3", 100, 500, 12, symbol);
    CEDOCPhrase* signs = factory.Phrase(u"nn", 300, 500, 12, wingdings);
    CEDOCPage page;
    HtmlStyleSheet sheet;
    sheet.defaultFace = "Liberation Serif";
    Build(page, sheet, {greek, signs});
    const CEDOCString& text = greek->text;
    EXPECT_EQ(std::u16string(text.GetBuffer(), static_cast<size_t>(text.GetLength())), u"\u03B1\u03B2\u03B3\u03B4 \u2264");
    EXPECT_EQ(std::string(greek->font->faceName.GetNarrow()), "Liberation Serif");
    EXPECT_EQ(greek->font->flags & CEDOCFont::kSymbolic, 0);
    // Wingdings has no such table: its codes stay as they are.
    EXPECT_EQ(signs->font, wingdings);
    EXPECT_EQ(std::u16string(signs->text.GetBuffer(), static_cast<size_t>(signs->text.GetLength())), u"nn");
}

TEST(HtmlLine, FormFieldsTakeTheirWrittenSizes)
{
    struct Case {
        int kind;
        CEDOCRect box;
        int width, height;
    };
    const Case cases[] = {
        {CEDOCFormField::kPushButton, {100, 540, 400, 500}, 85, 14},
        {CEDOCFormField::kPushButton, {100, 503, 103, 500}, 85, 14},
        {CEDOCFormField::kCheckBox, {100, 504, 104, 500}, 13, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ModelFactory factory;
        CEDOCFormField* field = factory.FormField(c.kind, c.box);
        CEDOCPage page;
        HtmlStyleSheet sheet;
        const Built built = Build(page, sheet, {field});
        ASSERT_EQ(built.phrases.size(), 1u);
        EXPECT_EQ(built.phrases[0]->kind, CPXPhraseBase::kFormField);
        EXPECT_EQ(built.phrases[0]->Width(), c.width);
        EXPECT_EQ(built.phrases[0]->Height(), c.height);
        EXPECT_EQ(built.phrases[0]->top, ToPixels(c.box.top));
    }
}

TEST(HtmlLine, CharactersTheFaceLacksAreWritten)
{
    struct Case {
        const char* face;
        const char16_t* text;
        const char16_t* shown;
    };
    const Case cases[] = {
        // Typographic punctuation and the euro are characters of the face, not control codes.
        {"Liberation Serif", u"\u201cA\u2013B \u20ac5\u2026\u2122\u201d", u"\u201cA\u2013B \u20ac5\u2026\u2122\u201d"},
        {"Liberation Serif", u"\uffffA\uffff", u"A"},
        {"Liberation Serif", u"\ue000\ue001", u""},
        // What the face lacks is written for the browser's fonts: a script, a character past
        // U+FFFF; a ligature the face lacks as its letters.
        {"Liberation Serif", u"\u0915\u093F \u1200\u1208", u"\u0915\u093F \u1200\u1208"},
        {"Liberation Serif", u"x\U0001D44E\xD801", u"x\U0001D44E"},
        {"Liberation Sans", u"a\uFB03ne", u"affine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        ModelFactory factory;
        CEDOCFont* font = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, c.face);
        CEDOCPhrase* phrase = factory.Phrase(c.text, 100, 500, 12, font);
        ReplaceUnshowableCharacters(*phrase);
        EXPECT_EQ(phrase->text, c.shown);
    }
}

// With the page, a phrase that another installed face shows more of takes that face; the font
// copy belongs to the page.
TEST(HtmlLine, AScriptTheFaceLacksMayTakeAFaceThatHasIt)
{
    ModelFactory factory;
    CEDOCFont* font = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "Liberation Serif");
    CEDOCPhrase* phrase = factory.Phrase(u"\u1200\u1208\u1210", 100, 500, 12, font);
    CEDOCPage page;
    ShowingFont showing;
    ReplaceUnshowableCharacters(*phrase, &showing, &page);
    EXPECT_EQ(phrase->text, u"\u1200\u1208\u1210");
    if (phrase->font != font) {
        ASSERT_EQ(page.fonts.GetCount(), 1);
        EXPECT_EQ(page.fonts.GetHead(), phrase->font);
        platform::LogicalFontRequest request;
        request.face = phrase->font->faceName.GetNarrow();
        const auto chosen = platform::CreateLogicalFont(request);
        ASSERT_TRUE(chosen);
        EXPECT_TRUE(chosen->Covers(0x1200));
    } else {
        EXPECT_TRUE(page.fonts.IsEmpty());
    }
}

// A copy in another face is measured in that face, as the browser shows it, whatever the East
// Asian code page of the font it copies would pick.
TEST(HtmlLine, AFaceTakenForTheScriptIsMeasuredInThatFace)
{
    ModelFactory factory;
    CEDOCFont* font = factory.Font(0.5f, 0, 0, CEDOCFont::kType0, CEDOCFont::kNonSymbolic, "Liberation Serif");
    font->charsetRow = 14;  // code page 932
    ASSERT_EQ(font->GetCodePage(1252), 932);
    CEDOCPhrase* phrase = factory.Phrase(u"\u1200\u1208\u1210", 100, 500, 12, font);
    CEDOCPage page;
    ShowingFont showing;
    ReplaceUnshowableCharacters(*phrase, &showing, &page);
    if (phrase->font == font)
        GTEST_SKIP() << "no installed face shows Ethiopic";
    const std::string face = phrase->font->faceName.GetNarrow();
    const auto measured =
        platform::CreateLogicalFont(CAdjustPhrase::CEDOCLOGFONT::Make(*phrase, PhrasePixelSize(*phrase)).Request());
    ASSERT_TRUE(measured);
    EXPECT_EQ(measured->FaceName(), face);
    EXPECT_TRUE(measured->Covers(0x1200));
}

TEST(HtmlLine, APhraseLeftEmptyDisappears)
{
    ModelFactory factory;
    CEDOCFont* font = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "Liberation Serif");
    CEDOCPhrase* lost = factory.Phrase(u"\ue000", 100, 500, 12, font);
    CEDOCPhrase* kept = factory.Phrase(u"kept", 120, 500, 12, font);
    CEDOCPage page;
    HtmlStyleSheet sheet;
    const Built built = Build(page, sheet, {lost, kept});
    ASSERT_EQ(built.phrases.size(), 1u);
    EXPECT_EQ(Text(*built.phrases[0]), u"kept");
}

TEST(HtmlLine, DefaultFontIsTheSmallestUnshiftedPhrase)
{
    ModelFactory factory;
    CEDOCFont* font = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, CEDOCFont::kBold, "Liberation Serif");
    CEDOCPhrase* big = factory.Phrase(u"Big", 100, 500, 18, font);
    CEDOCPhrase* small = factory.Phrase(u"small", 160, 500, 9, font);
    CEDOCPage page;
    HtmlStyleSheet sheet;
    const Built built = Build(page, sheet, {big, small});
    ASSERT_EQ(built.phrases.size(), 2u);
    const CHTMLFontProps props = LineDefaultFont(built.phrases, "Arial");
    EXPECT_EQ(props.size, 12);
    EXPECT_EQ(props.flags, CHTMLFontProps::kBold);
    EXPECT_EQ(props.face, "Liberation Serif");
    EXPECT_EQ(props.lineHeight, built.phrases[1]->Height());

    // Only pictures: a size fitted to the tallest one, in the face given.
    Owned<CPXPhraseBase> pictures;
    pictures.push_back(std::make_unique<CPXInlineImage>());
    pictures.back()->SetRect({0, 10, 40, 0});
    const CHTMLFontProps fitted = LineDefaultFont(pictures, "Liberation Serif");
    EXPECT_EQ(fitted.face, "Liberation Serif");
    EXPECT_EQ(fitted.lineHeight, 39);
    EXPECT_EQ(fitted.size, FitFontSizeToHeight(38, "Liberation Serif"));
    EXPECT_EQ(fitted.size, 16);
}

TEST(HtmlLine, ALinkedRunStaysApartFromItsNeighbour)
{
    ModelFactory factory;
    CEDOCFont* font = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "Liberation Serif");
    CEDOCPhrase* plain = factory.Phrase(u"see", 100, 500, 12, font);
    CEDOCPhrase* linked = factory.Phrase(u"here", plain->right + 4, 500, 12, font);
    CEDOCPage page;
    page.hyperlinks.AddTail(new CEDOCHyperlink2(CEDOCHyperlink::HL_URL, u"https://example.org/", -1, *linked, 1));
    HtmlStyleSheet sheet;
    const Built built = Build(page, sheet, {plain, linked});
    ASSERT_EQ(built.phrases.size(), 2u);
    EXPECT_EQ(Text(*built.phrases[0]), u"see ");
    EXPECT_EQ(Text(*built.phrases[1]), u"here");
}

TEST(HtmlLine, AMarkerKeepsItsLinesOnlyWhereItsTextHasThem)
{
    constexpr int kUnder = CEDOCFont::kUnderline;
    constexpr int kStrike = CEDOCFont::kStrikeThrough;
    struct Case {
        int markerFlags;
        int textFlags;
        int expected; // the marker's lines after the fitting
    };
    const Case cases[] = {
        {kUnder, 0, 0},
        {kUnder, kUnder, kUnder},
        {kUnder | kStrike, kUnder, 0},
        {kUnder | kStrike, kUnder | kStrike, kUnder | kStrike},
        {0, kUnder, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.markerFlags << " " << c.textFlags);
        ModelFactory factory;
        CEDOCFont* markerFont = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, c.markerFlags, "Liberation Serif");
        CEDOCFont* textFont = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, c.textFlags, "Liberation Serif");
        CEDOCPhrase* marker = factory.Phrase(u"1.", 80, 500, 12, markerFont);
        CEDOCPhrase* text = factory.Phrase(u"item", 100, 500, 12, textFont);
        CEDOCPage page;
        HtmlStyleSheet sheet;
        CEDOCObList sources(10);
        sources.AddTail(text);
        LineRequest request;
        request.rect = {0, 1000, 1000, 0};
        request.marker = marker;
        request.fit = true;
        Owned<CPXPhraseBase> phrases;
        BuildHtmlLine({&page, &sheet}, sources, phrases, request);
        EXPECT_EQ(marker->font->flags & (kUnder | kStrike), c.expected);
        // The text's font and the marker's first font stay as they were; a copy joins the page.
        EXPECT_EQ(markerFont->flags & (kUnder | kStrike), c.markerFlags);
        EXPECT_EQ(page.fonts.GetCount(), marker->font == markerFont ? 0 : 1);
    }
}

TEST(HtmlLine, ArabicRunsOfARightToLeftPageReadInLogicalOrder)
{
    // Runs hold their letters as drawn, left to right: the word "شتاء" is drawn "ءاتش", and a
    // line of a right-to-left page reads from its right end, its Latin words and numbers
    // forwards.
    struct Case {
        std::vector<std::pair<const char16_t*, float>> runs; // text as drawn, left edge
        const char16_t* text;
    };
    const Case cases[] = {
        {{{u"\u0621\u0627\u062a\u0634", 100}, {u"Quay", 140}}, u"Quay \u0634\u062a\u0627\u0621"},
        {{{u"\u0621\u0627\u062a\u0634", 100}, {u"\u0631\u0647\u0646", 140}, {u"\u0631\u0637\u0645", 170}},
         u"\u0645\u0637\u0631 \u0646\u0647\u0631 \u0634\u062a\u0627\u0621"},
        // One run holding a word and a number is cut where the script changes.
        {{{u"12\u0631\u0647\u0646", 100}}, u"\u0646\u0647\u063112"},
    };
    for (const Case& c : cases) {
        ModelFactory factory;
        CEDOCFont* font = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "DejaVu Sans");
        std::vector<CEDOCPhrase*> runs;
        for (const auto& [text, left] : c.runs)
            runs.push_back(factory.Phrase(text, left, 500, 12, font));
        CEDOCPage page;
        HtmlStyleSheet sheet;
        std::unordered_set<const CEDOCPhrase*> done;
        // Built twice (as a cell may be): the same text each time, the page's runs as drawn.
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass);
            CEDOCObList sources(10);
            for (CEDOCPhrase* run : runs)
                sources.AddTail(run);
            LineRequest request;
            request.rect = {0, 1000, 1000, 0};
            Owned<CPXPhraseBase> phrases;
            BuildHtmlLine({&page, &sheet, &done}, sources, phrases, request);
            std::u16string text;
            for (const auto& phrase : phrases)
                text += Text(*phrase);
            EXPECT_EQ(text, c.text);
            for (size_t i = 0; i < runs.size(); ++i)
                EXPECT_EQ(runs[i]->text, c.runs[i].first);
        }
    }
    // A left-to-right page keeps its runs as they are.
    ModelFactory factory;
    CEDOCFont* font = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "DejaVu Sans");
    CEDOCPage page;
    HtmlStyleSheet sheet;
    CEDOCPhrase* kept = factory.Phrase(u"\u0621\u0627\u062a\u0634", 100, 400, 12, font);
    EXPECT_TRUE(Build(page, sheet, {kept}).phrases.size() == 1);
    EXPECT_EQ(kept->text, u"\u0621\u0627\u062a\u0634");
}

TEST(HtmlLine, TurnedWordsAreSpacedByTheirBaselines)
{
    // Words turned by 45 degrees, 3 points apart up the baseline: their upright boxes overlap.
    ModelFactory factory;
    CEDOCFont* font = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "Liberation Serif");
    const float c = std::sqrt(0.5f);
    auto word = [&](const std::u16string& text, float from) {
        const float length = 5.0f * static_cast<float>(text.size());
        const float x = 100 + from * c, y = 100 + from * c;
        CEDOCPhrase* made = factory.PhraseIn(text, CEDOCRect(x - 10 * c, y + (length + 10) * c, x + length * c, y), 10,
                                             font);
        made->angle = 315;
        for (ListPosition p = made->letters.GetHeadPosition(); p; from += 5) {
            auto* letter = static_cast<CEDOCLetter*>(made->letters.GetNextValue(p));
            letter->angle = 315;
            letter->baselineStart = {100 + from * c, 100 + from * c};
            letter->baselineEnd = {100 + (from + 5) * c, 100 + (from + 5) * c};
        }
        return made;
    };
    CEDOCPhrase* first = word(u"Text", 0);
    CEDOCPhrase* second = word(u"turned", 23);
    CEDOCPage page;
    HtmlStyleSheet sheet;
    const Built built = Build(page, sheet, {first, second});
    std::u16string text;
    for (const auto& phrase : built.phrases)
        text += Text(*phrase);
    EXPECT_EQ(text, u"Text turned");
}

// A word the list knows loses its hyphen; one it cannot judge (another language's) gets a soft
// hyphen, which the browser shows only where it breaks the line there; a compound of two listed
// words, a name and a word without the list keep theirs, unless the document has written the
// two listed words joined more often before (another text built earlier).
TEST(HtmlLine, AWordBrokenAtTheLineEndJoinsAsTheTextWriterJoinsIt)
{
    struct Case {
        bool wordList;
        const char16_t* half;
        std::vector<const char16_t*> rest; // the next line's phrases
        const char16_t* text;
        const char16_t* before = nullptr; // a text built before
    };
    // The hyphen is a run of its own, as drawn.
    const Case cases[] = {
        {true, u"estab", {u"lishment"}, u"establishment"},
        {false, u"estab", {u"lishment"}, u"estab-lishment"},
        {true, u"kala", {u"\uFB01o", u"ry Jagie\u0142\u0142y"}, u"kala\u00AD\uFB01ory Jagie\u0142\u0142y"},
        {true, u"spo", {u"s\u00F3b"}, u"spo\u00ADs\u00F3b"},
        {true, u"read", {u"only"}, u"read-only"},
        {true, u"read", {u"on", u"ly"}, u"read-only"},
        {true, u"Jean", {u"Pierre"}, u"Jean-Pierre"},
        {false, u"kala", {u"fiory"}, u"kala-fiory"},
        {true, u"read", {u"only"}, u"readonly", u"each readonly key"},
        {true, u"read", {u"on", u"ly"}, u"readonly", u"each readonly key"},
        {true, u"read", {u"only"}, u"read-only", u"a readonly read-only read-only key"},
        {true, u"read", {u"only"}, u"read-only", u"each readonlyness"},
        {true, u"Jean", {u"Pierre"}, u"Jean-Pierre", u"JeanPierre"},
        {false, u"read", {u"only"}, u"read-only", u"each readonly key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        ModelFactory factory;
        CEDOCFont* font = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "Liberation Serif");
        // The first line as wide as the text, so that the browser reflows it.
        const std::u16string first = std::u16string(u"The harbour cranes lift the ") + c.half;
        CEDOCPhrase* half = factory.Phrase(first.c_str(), 100, 500, 12, font);
        CEDOCPhrase* hyphen = factory.Phrase(u"-", half->right, 500, 12, font);
        CEDOCPage page;
        HtmlStyleSheet sheet;
        LineContext context{&page, &sheet};
        if (c.wordList)
            context.dehyphenation.callback = [](const void*, std::string_view word) {
                return word == "establishment" || word == "read" || word == "only" || word == "jean" ||
                               word == "and"
                           ? 1
                           : 0;
            };
        WrittenText written;
        context.written = &written;
        if (c.before) {
            CEDOCObList earlier(10);
            earlier.AddTail(factory.Phrase(c.before, 100, 600, 12, font));
            LineRequest request;
            request.rect = {0, 1000, 1000, 0};
            Owned<CPXPhraseBase> phrases;
            BuildHtmlLine(context, earlier, phrases, request);
        }
        CEDOCObList sources(10);
        sources.AddTail(half);
        sources.AddTail(hyphen);
        sources.AddTail(nullptr);
        float left = 100;
        for (const char16_t* piece : c.rest) {
            CEDOCPhrase* rest = factory.Phrase(piece, left, 485, 12, font);
            sources.AddTail(rest);
            left = rest->right;
        }
        LineRequest request;
        request.rect = {0, 1000, 1000, 0};
        Owned<CPXPhraseBase> phrases;
        BuildHtmlLine(context, sources, phrases, request);
        std::u16string text;
        for (const auto& phrase : phrases)
            text += Text(*phrase);
        EXPECT_EQ(text, u"The harbour cranes lift the " + std::u16string(c.text));
    }
}

// A line that the text above it pushes below where the page has it takes its marker along:
// the marker stays beside its text, rather than being cut away as lying outside the limits.
TEST(HtmlLine, ALinePushedDownTakesItsMarkerAlong)
{
    for (bool fit : {false, true}) {
        SCOPED_TRACE(fit);
        ModelFactory factory;
        CEDOCFont* font = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "Liberation Serif");
        CEDOCPhrase* marker = factory.Phrase(u"1.", 80, 500, 12, font);
        CEDOCPhrase* text = factory.Phrase(u"item", 100, 500, 12, font);
        CEDOCPage page;
        HtmlStyleSheet sheet;
        CEDOCObList sources(10);
        sources.AddTail(text);
        CPXPhrase model;
        model.source = marker;
        model.fontSize = PhrasePixelSize(*marker);
        model.SetRect(ToPixelRect(*marker));
        const int pushedTo = model.bottom - 20; // the limits start below the whole marker
        LineRequest request;
        request.rect = {0, 1000, pushedTo, 0};
        request.marker = marker;
        request.modelMarker = &model;
        request.fit = fit;
        Owned<CPXPhraseBase> phrases;
        BuildHtmlLine({&page, &sheet}, sources, phrases, request);
        EXPECT_LE(request.rect.top, pushedTo);
        EXPECT_FALSE(model.IsEmpty());
        EXPECT_LE(model.top, pushedTo);
        EXPECT_GE(model.bottom, request.rect.bottom - 2);
    }
}

// A line that ends where the next line's first word would still have fit (code, verse) keeps
// its break, and a hyphen before that break stays: only where the browser reflows the lines
// does a broken word join. A line filled to the text's width is reflowed as before.
TEST(HtmlLine, AShortLineKeepsItsBreakAndItsHyphen)
{
    struct Case {
        const char16_t* second; // the second line, before its hyphen
        const char16_t* text;
        bool kept;
    };
    const Case cases[] = {
        {u"options(sea", u"options(harbour = 1, ships = 2) options(sea- wall = 2)", true},
        {u"options(harbour = 3, ships, sea", u"options(harbour = 1, ships = 2) options(harbour = 3, ships, seawall = 2)",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        ModelFactory factory;
        CEDOCFont* font = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "Liberation Mono");
        CEDOCPhrase* first = factory.Phrase(u"options(harbour = 1, ships = 2)", 100, 515, 12, font);
        CEDOCPhrase* half = factory.Phrase(c.second, 100, 500, 12, font);
        CEDOCPhrase* hyphen = factory.Phrase(u"-", half->right, 500, 12, font);
        CEDOCPhrase* rest = factory.Phrase(u"wall = 2)", 100, 485, 12, font);
        CEDOCPage page;
        HtmlStyleSheet sheet;
        LineContext context{&page, &sheet};
        context.dehyphenation.callback = [](const void*, std::string_view word) {
            return word.size() >= 7 && word.substr(word.size() - 7) == "seawall" ? 1 : 0;
        };
        CEDOCObList sources(10);
        for (CEDOCObject* object : std::initializer_list<CEDOCObject*>{first, nullptr, half, hyphen, nullptr, rest})
            sources.AddTail(object);
        LineRequest request;
        request.rect = {0, 1000, 1000, 0};
        Owned<CPXPhraseBase> phrases;
        BuildHtmlLine(context, sources, phrases, request);
        std::u16string text;
        int breaks = 0;
        for (const auto& phrase : phrases) {
            text += Text(*phrase);
            if (phrase->tags & CPXPhraseBase::kLineBreakAfter) {
                ++breaks;
                EXPECT_EQ(text.substr(text.size() - 5), u"sea- ");
            }
        }
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(breaks, c.kept ? 1 : 0);
    }
}
