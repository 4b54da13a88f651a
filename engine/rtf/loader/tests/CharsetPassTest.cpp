// The charset choice over a whole page: the same choices and splits as choosing font by font,
// each font's characters counted over the page as it stands when the font is reached.
#include "engine/page/extract/ExtractPage.h"
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/tests/FontTestDoc.h"
#include "engine/rtf/loader/CharsetPass.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/loader/PhraseKinds.h"
#include "engine/rtf/measure/FindCharSet.h"
#include "engine/rtf/measure/MeasureContext.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using font_test::TestDoc;

constexpr int kLoaderOptions = 0xC01 | 0x100 | 0x200 | 0x2 | 0x4;

// Each line comes out with a font entry of its own, which lets a test give every font different
// text; the first test asserts the count.
TestDoc Page(const std::vector<std::u16string>& lines)
{
    return font_test::TextLinesPage("Arial", lines);
}

std::unique_ptr<font_test::ExtractedPage> Load(const TestDoc& doc)
{
    return font_test::ExtractFirstPage(doc, kLoaderOptions);
}

// What the page ends with: each font's row in list order, and each phrase's text with the
// place of its font in the list.
std::vector<std::string> Outcome(const CEDOCPage& page)
{
    std::vector<std::string> out;
    std::map<const CEDOCObject*, int> place;
    for (ListPosition p = page.fonts.GetHeadPosition(); p;) {
        const auto* font = static_cast<const CEDOCFont*>(page.fonts.GetNextValue(p));
        // Numbers the fonts 0, 1, 2 in list order, so two separately loaded pages can be compared
        // although their pointers differ.
        place.emplace(font, static_cast<int>(place.size()));
        out.push_back("font row " + std::to_string(font->charsetRow));
    }
    for (ListPosition p = page.phrases.GetHeadPosition(); p;) {
        const auto* phrase = static_cast<const CEDOCPhrase*>(page.phrases.GetNextValue(p));
        std::string text;
        // Code units are written as decimal numbers, so a failing comparison shows exactly which
        // characters differ whatever the console can display.
        for (int i = 0; i < phrase->text.GetLength(); ++i)
            text += std::to_string(static_cast<int>(phrase->text.GetBuffer()[i])) + ",";
        // A phrase whose font is missing from the list shows as -1. The count is asked first
        // because indexing the map would insert the font with place 0.
        out.push_back(text + " in font " + std::to_string(place.count(phrase->font) ? place[phrase->font] : -1));
    }
    return out;
}

TEST(ChooseFontCharsets, ChoosesAsFontByFontDoes)
{
    // With no installed table the CJK pieces of a Latin line are split onto a copy of its font,
    // which the pass then reaches with only those pieces.
    struct Case {
        const char* name;
        std::vector<std::u16string> lines;
        size_t fonts;
    };
    const Case cases[] = {
        {"split first, Russian after", {u"Hello world\u4E2D\u6587 \u4E2Dend", u"\u041F\u0440\u0438\u0432\u0435\u0442"}, 3},
        {"Russian first, split after", {u"\u041F\u0440\u0438\u0432\u0435\u0442", u"abc\u4E2D\u6587 def \u6587"}, 3},
        {"Greek and Czech", {u"\u039A\u03B1\u03BB\u03B7", u"P\u0159\u00EDli\u0161 \u017Elu\u0165ou\u010Dk\u00FD"}, 2},
    };
    // Both splitting cases load two fonts and must end with three, the third being the copy for
    // the CJK pieces. Greek and Czech need no split and stay at two.
    ConversionSettings settings;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TestDoc doc = Page(c.lines);
        // The choice changes the page in place, so each way gets its own load of the same
        // document.
        auto byPass = Load(doc);
        auto byFont = Load(doc);
        ASSERT_NE(byPass, nullptr);
        ASSERT_NE(byFont, nullptr);
        // One font per line before the pass, so a higher count afterwards can only come from a
        // split.
        ASSERT_EQ(byPass->page->fonts.GetCount(), static_cast<int>(c.lines.size()));

        ChooseFontCharsets(*byPass->page, nullptr, settings);
        for (ListPosition p = byFont->page->fonts.GetHeadPosition(); p;) {
            auto* font = static_cast<CEDOCFont*>(byFont->page->fonts.GetNext(p));
            // A fresh context is opened for each font, over the list as it stands after the fonts
            // before it, so nothing measured for one font is carried to the next.
            AdjustPhrase::MeasureContext context;
            context.Open(&byFont->page->fonts, &settings);
            FindCharSet(context, *font, byFont->page->phrases, nullptr, &settings, byFont->page->fonts);
        }
        EXPECT_EQ(byPass->page->fonts.GetCount(), static_cast<int>(c.fonts));
        EXPECT_EQ(Outcome(*byPass->page), Outcome(*byFont->page));
    }
}

TEST(ChooseFontCharsets, MarksAPageWithoutRightToLeftText)
{
    struct Case {
        const char* name;
        std::vector<std::u16string> lines;
        bool marked;
    };
    // One right-to-left character anywhere is enough to withhold the mark: the second case has it
    // only in the second font, the third uses U+FE8D, an Arabic presentation form that lies
    // outside the basic Arabic block.
    const Case cases[] = {
        {"Latin and Greek", {u"Hello", u"\u039A\u03B1\u03BB\u03B7"}, true},
        {"Arabic in the second font", {u"Hello", u"ab \u0627\u0644"}, false},
        {"a presentation form", {u"x\uFE8Dy"}, false},
    };
    ConversionSettings settings;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto loaded = Load(Page(c.lines));
        ASSERT_NE(loaded, nullptr);
        ChooseFontCharsets(*loaded->page, nullptr, settings);
        EXPECT_EQ(loaded->page->noRightToLeftText != 0, c.marked);
    }
}

TEST(ChooseFontCharsets, SetsKindsAsTheKindPassAfterIt)
{
    // The kinds are given to the phrases in turn. A split shortens the phrases it cuts, and a
    // pair of blanks takes its flag from the phrase before it: both leave work to the kind pass.
    constexpr int kDot = CEDOCPhrase::TYPE_DOT, kDash = CEDOCPhrase::TYPE_DASH;
    constexpr int kUnderscore = CEDOCPhrase::TYPE_UNDERSCORE, kSpace = CEDOCPhrase::TYPE_SPACE;
    struct Case {
        const char* name;
        std::vector<std::u16string> lines;
        std::vector<int> kinds;
        bool done;
    };
    // Kinds are judged by length, not by characters, so "ab" marked as space passes for a pair of
    // blanks. In the first case "...." and "---" keep their kind, while "...", "--" and the
    // underscores become text. In the split case a nine-character phrase marked as dots is cut,
    // and a piece such as the two CJK characters falls below four, so its kind can only be settled
    // after the cut.
    const Case cases[] = {
        {"dots, dashes, underscores", {u"....", u"...", u"--", u"---", u"___"}, {kDot, kDot, kDash, kDash, kUnderscore}, true},
        {"a pair of blanks", {u"...", u"ab", u"cd"}, {kDot, kSpace, kSpace}, false},
        {"a split", {u"Hello\u4E2D\u6587x\u4E2D", u"...."}, {kDot, kDot}, false},
    };
    ConversionSettings settings;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TestDoc doc = Page(c.lines);
        auto fused = Load(doc);
        auto apart = Load(doc);
        ASSERT_NE(fused, nullptr);
        ASSERT_NE(apart, nullptr);
        // Both pages get the same kinds before either way runs; the remainder repeats the kinds
        // should a page hold more phrases than the case lists.
        for (auto* page : {fused->page, apart->page}) {
            size_t i = 0;
            for (ListPosition p = page->phrases.GetHeadPosition(); p; ++i) {
                auto* phrase = static_cast<CEDOCPhrase*>(page->phrases.GetNextValue(p));
                phrase->kind = c.kinds[i % c.kinds.size()];
                // Only the first phrase carries the flag, so finding it on a later blank pair
                // shows that it was handed on: in the second case from "..." to "ab" and from
                // there to "cd".
                phrase->flags |= i == 0 ? CEDOCPhrase::kEastAsian : 0;
            }
        }
        const int before = fused->page->phrases.GetCount();
        const bool done = ChooseFontCharsets(*fused->page, nullptr, settings, true);
        EXPECT_EQ(done, c.done);
        // The same protocol as in PdfConverter::LoadPage: the separate walk runs only when the
        // charset pass reports the kinds as unfinished. Running it over phrases already treated
        // must not change the outcome.
        if (!done)
            UnderscoresToTextAndNormalizeKinds(fused->page->phrases);
        // The reference way: charsets first, then the kinds in a walk of their own.
        ChooseFontCharsets(*apart->page, nullptr, settings);
        UnderscoresToTextAndNormalizeKinds(apart->page->phrases);
        // Guards the cases themselves: only the one meant to split may gain phrases, otherwise the
        // comparison below would not test what its name says.
        EXPECT_EQ(fused->page->phrases.GetCount() > before, std::string(c.name) == "a split");
        // Kind and flags are added to the outcome, as texts and fonts alone would not show a lost
        // East Asian flag.
        const auto kinds = [](const CEDOCPage& page) {
            std::vector<std::string> out = Outcome(page);
            for (ListPosition p = page.phrases.GetHeadPosition(); p;) {
                const auto* phrase = static_cast<const CEDOCPhrase*>(page.phrases.GetNextValue(p));
                out.push_back(std::to_string(phrase->kind) + " " + std::to_string(phrase->flags));
            }
            return out;
        };
        EXPECT_EQ(kinds(*fused->page), kinds(*apart->page));
    }
}

} // namespace
