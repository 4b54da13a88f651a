#pragma once
// Builders of text blocks for paragraph and list tests. Words are phrases of the factory
// (which keeps owning them); lines are BHybridLines held by the builder until handed over
// with TakeLines. A word of size s in the default font is 0.5 x s wide per character and
// words are one space (0.5 x s) apart unless a line is spread to a given right edge.
#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/tests/kit/ModelFactory.h"

#include <string>
#include <vector>

namespace layout_test {

class TextBlockBuilder {
public:
    explicit TextBlockBuilder(ModelFactory& factory, float size = 10, float leading = 12);
    TextBlockBuilder(const TextBlockBuilder&) = delete;
    TextBlockBuilder& operator=(const TextBlockBuilder&) = delete;

    // A line of the words of `text` starting at `left`; `right` > 0 spreads the words so the
    // last one ends there (a justified line). The line goes one leading below the last one
    // (`gapBefore` adds space above it). `font` overrides the font of the first word (a
    // font change at a sentence start).
    BHybridLine* Line(const std::u16string& text, float left, float right = -1, float gapBefore = 0,
                      CEDOCFont* font = nullptr);
    // A list line: the marker at `markerLeft`, the text at `textLeft`.
    BHybridLine* Item(const std::u16string& marker, float markerLeft, float textLeft, const std::u16string& text,
                      float gapBefore = 0);
    // A paragraph of `lines` lines between `left` and `right`, the last one ending at
    // `lastRight` (a short last line); line texts are made up of plain words.
    void Paragraph(int lines, float left, float right, float lastRight, float gapBefore = 0);

    // Hands the lines over (in order) to `out`; the builder forgets them.
    void TakeLines(CEDOCObList& out);
    const CEDOCObList& Lines() const { return lines_; }
    float NextBottom() const { return bottom_; }

private:
    ModelFactory& factory_;
    float size_;
    float leading_;
    float bottom_;
    int paragraphWord_ = 0;
    BHybridLineList lines_{true};
};

} // namespace layout_test
