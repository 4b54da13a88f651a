/*
 * Builds a text page by hand from runs of text, so that layout and writer tests need no document.
 */
#pragma once
// Text pages for the writers' tests: a chain of finished items made from runs of text with
// their boxes, as the text page builder leaves them.
#include "htmlengine/reader/text/TextPage.h"

#include <memory>
#include <string>
#include <vector>

namespace glean::testing {

struct TextRun {
    std::u16string text;
    float left;
    float right;
    float bottom;
    double size = 10.0;
    bool numeric = false;
    int32_t font = 2;
    std::vector<int32_t> fonts = {}; // per glyph, when they differ
};

// Pointers are appended to `items` in run order, without clearing it; they are the same items that
// the page's chain links.
inline std::unique_ptr<CTextPage> MakeTextPage(const std::vector<TextRun>& runs, std::vector<CTextItem*>* items = nullptr)
{
    auto page = std::make_unique<CTextPage>(nullptr, 0, std::array<double, 5>{1.0, 1.0, 1.0, 1.0, 1.0}, nullptr);
    CTextItem* last = nullptr;
    for (const TextRun& run : runs) {
        // Vertical positions grow downwards, so the top is the bottom less the font size.
        auto* item = new CTextItem(run.left, run.bottom, run.right, run.bottom - static_cast<float>(run.size), 0);
        item->needsStart = 0;
        item->live = 1;
        item->count = static_cast<int32_t>(run.text.size());
        item->Grow(item->count);
        for (size_t i = 0; i < run.text.size(); ++i) {
            item->text[i] = run.text[i];
            item->fontIds[i] = i < run.fonts.size() ? run.fonts[i] : run.font;
            // Glyphs are spread evenly: four from 100 to 120 start at 100, 105, 110 and 115.
            item->xpos[i] = run.left + (run.right - run.left) * static_cast<float>(i) / static_cast<float>(run.text.size());
        }
        // The terminator sits one past the last glyph, so Grow has to leave room for it.
        item->text[run.text.size()] = 0;
        item->textRight = item->inkRight = item->advanceRight = run.right;
        // An empty run gets width 0 instead of a division by zero.
        item->avgWidth = item->count ? (run.right - run.left) / static_cast<float>(item->count) : 0;
        item->commonFontId = run.fonts.empty() ? run.font : 0;
        item->avgFontSize = run.size;
        item->isNumber = run.numeric ? 1 : 0;
        item->prevLinked = last;
        (last ? last->next : page->firstItem) = item;
        last = item;
        if (items) items->push_back(item);
    }
    return page;
}

} // namespace glean::testing
