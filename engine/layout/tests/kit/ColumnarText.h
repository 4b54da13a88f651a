#pragma once
// ColumnarText: the text lines of a block laid out in columns, for table tests. Each column
// has an anchor x and an alignment: 'L' words start at the anchor, 'R' they end there, 'C'
// they are centred on it. A cell's words (split at single spaces, so "$ 1,200" gives the
// currency sign as a phrase of its own) are set half a character width apart, as word
// spaces are; rows go down the
// page one pitch apart, plus whatever extra gap a row asks for. Phrases come from the factory;
// the lines belong to the builder.
#include "engine/page/model/CEDOCObList.h"

#include <string>
#include <vector>

class BHybridLine;
class CEDOCFont;

namespace layout_test {

class ModelFactory;

struct ColumnAnchor {
    float x;
    char align;
};

class ColumnarText {
public:
    ColumnarText(ModelFactory& factory, std::vector<ColumnAnchor> columns, float top = 700, float pitch = 14,
                 float size = 10);
    ColumnarText(const ColumnarText&) = delete;
    ColumnarText& operator=(const ColumnarText&) = delete;
    ~ColumnarText();

    // One line; an empty cell text leaves that column empty. `gapAbove` adds to the pitch.
    ColumnarText& Row(const std::vector<std::string>& cells, float gapAbove = 0, float size = 0,
                      CEDOCFont* font = nullptr);
    // One line of free text whose first word starts at `left`.
    ColumnarText& Text(const std::string& text, float left, float gapAbove = 0, float size = 0,
                       CEDOCFont* font = nullptr);
    // Rows given as "|"-separated cells, each with the default gap and size.
    ColumnarText& Rows(const std::vector<std::string>& rows);

    const CEDOCObList& Lines() const { return lines_; }
    BHybridLine* Line(int index) const;
    // Every phrase made so far, in line order.
    const CEDOCObList& Phrases() const { return phrases_; }
    // Width of one character at the default size.
    float CharWidth() const;

private:
    BHybridLine* NewLine(float gapAbove, float size);
    float Words(BHybridLine& line, const std::string& text, float left, float size, CEDOCFont* font);
    float Width(const std::string& text, float size, CEDOCFont* font) const;

    ModelFactory& factory_;
    std::vector<ColumnAnchor> columns_;
    float baseline_;
    float pitch_;
    float size_;
    bool first_ = true;
    CEDOCObList lines_{10};
    CEDOCObList phrases_{10};
};

} // namespace layout_test
