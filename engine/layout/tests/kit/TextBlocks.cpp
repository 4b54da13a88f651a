/*
 * Lays words out as phrases at computed positions and stacks the resulting lines down the page.
 * Item and Paragraph both go through Line, which moves bottom_ down and appends to lines_. That
 * position outlives TakeLines, so later lines go on from where the last block ended.
 */
#include "engine/layout/tests/kit/TextBlocks.h"

#include <sstream>

namespace layout_test {

namespace {

std::vector<std::u16string> Words(const std::u16string& text)
{
    std::vector<std::u16string> out;
    std::u16string word;
    for (char16_t unit : text) {
        if (unit == u' ') {
            if (!word.empty())
                out.push_back(word);
            word.clear();
        } else {
            word += unit;
        }
    }
    // The last word has no space after it to push it out.
    if (!word.empty())
        out.push_back(word);
    return out;
}

} // namespace

TextBlockBuilder::TextBlockBuilder(ModelFactory& factory, float size, float leading)
    : factory_(factory), size_(size), leading_(leading), bottom_(700)
{
}

BHybridLine* TextBlockBuilder::Line(const std::u16string& text, float left, float right, float gapBefore,
                                    CEDOCFont* font)
{
    // The first line in an empty list takes no leading, but gapBefore still lowers it.
    if (!lines_.IsEmpty())
        bottom_ -= leading_;
    bottom_ -= gapBefore;
    const auto words = Words(text);
    const float charWidth = 0.5f * size_;
    float textWidth = 0;
    for (const auto& w : words)
        textWidth += charWidth * static_cast<float>(w.size());
    float space = charWidth;
    // The room left over is shared among the gaps: words of 10, 15 and 10 between 0 and 65 leave
    // 30, so each of the two gaps is 15. A single word has no gap to widen and stays at the left.
    if (right > 0 && words.size() > 1)
        space = (right - left - textWidth) / static_cast<float>(words.size() - 1);
    auto* line = new BHybridLine();
    float x = left;
    for (size_t i = 0; i < words.size(); ++i) {
        CEDOCPhrase* phrase = factory_.Phrase(words[i], x, bottom_, size_, i == 0 ? font : nullptr);
        line->AddObject(phrase);
        x = phrase->right + space;
    }
    line->SetTop(bottom_ + size_);
    line->SetBottom(bottom_);
    lines_.AddTail(line);
    return line;
}

BHybridLine* TextBlockBuilder::Item(const std::u16string& marker, float markerLeft, float textLeft,
                                    const std::u16string& text, float gapBefore)
{
    BHybridLine* line = Line(text, textLeft, -1, gapBefore);
    // Line has just set bottom_, so the marker shares the text's bottom. It goes to the head of
    // the list to come before the words.
    CEDOCPhrase* phrase = factory_.Phrase(marker, markerLeft, bottom_, size_);
    line->objects.AddHead(phrase);
    return line;
}

void TextBlockBuilder::Paragraph(int count, float left, float right, float lastRight, float gapBefore)
{
    static const char16_t* vocabulary[] = {u"the",   u"quick", u"brown", u"fox",  u"jumps", u"over",
                                           u"lazy",  u"dogs",  u"and",   u"runs", u"far",   u"into",
                                           u"green", u"hills", u"where", u"it",   u"rests"};
    const float charWidth = 0.5f * size_;
    for (int i = 0; i < count; ++i) {
        const float end = i + 1 == count ? lastRight : right;
        std::u16string text;
        float width = 0;
        // Enough words to reach the edge with at least a space between each.
        while (true) {
            std::u16string word = vocabulary[paragraphWord_ % 17];
            const float add = charWidth * static_cast<float>(word.size() + (text.empty() ? 0 : 1));
            // A word that does not fit is not used up and starts the next line. The first word is
            // taken whatever its width, so every line has one. At size 10 from 0 to 100, "the
            // quick brown fox" takes 95 and "jumps" would need 125.
            if (!text.empty() && left + width + add > end)
                break;
            if (!text.empty())
                text += u' ';
            text += word;
            width += add;
            // Kept between calls, so the next paragraph goes on through the vocabulary instead of
            // repeating the same text.
            ++paragraphWord_;
        }
        // Added after the fit test, so on a spread line its width comes out of the gaps.
        if (i + 1 == count)
            text += u'.';
        Line(text, left, end, i == 0 ? gapBefore : 0);
    }
}

void TextBlockBuilder::TakeLines(CEDOCObList& out)
{
    out.AddTailList(lines_);
    // Naming the base class bypasses any RemoveAll of the list's own class: the lines are now in
    // out and must survive the emptying.
    lines_.CEDOCObList::RemoveAll();
}

} // namespace layout_test
