/*
 * Builds lines of phrases at computed positions for layout tests. Row and Text both open a line,
 * which moves a shared baseline down the page, and then set words on it from left to right. Row
 * first measures each cell so that it can turn the column's anchor into a left edge. Lines stay
 * valid only as long as the builder, which deletes them.
 */
#include "engine/layout/tests/kit/ColumnarText.h"

#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/tests/kit/ModelFactory.h"

#include <sstream>

namespace layout_test {

namespace {

// Any run of whitespace counts as one break, so blank text gives no words.
std::vector<std::string> SplitWords(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Each byte becomes one UTF-16 unit, so only ASCII text keeps its meaning.
std::u16string Widen(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

} // namespace

ColumnarText::ColumnarText(ModelFactory& factory, std::vector<ColumnAnchor> columns, float top, float pitch,
                           float size)
    : factory_(factory), columns_(std::move(columns)), baseline_(top - size), pitch_(pitch), size_(size)
{
}

ColumnarText::~ColumnarText()
{
    // Only the lines are deleted here; phrases_ merely refers to phrases obtained from the
    // factory.
    while (!lines_.IsEmpty())
        delete lines_.RemoveHead();
}

float ColumnarText::CharWidth() const
{
    return size_ * factory_.DefaultFont()->avgCharWidth;
}

// With a unit of 5, "$ 1,200" measures 5 + 2.5 + 25 = 32.5. This must match the spacing in Words,
// or 'R' and 'C' cells miss their anchors.
float ColumnarText::Width(const std::string& text, float size, CEDOCFont* font) const
{
    const std::vector<std::string> words = SplitWords(text);
    const float unit = size * (font ? font : factory_.DefaultFont())->avgCharWidth;
    float width = 0;
    for (size_t i = 0; i < words.size(); ++i)
        width += static_cast<float>(words[i].size()) * unit + (i > 0 ? 0.5f * unit : 0);
    return width;
}

BHybridLine* ColumnarText::NewLine(float gapAbove, float size)
{
    // The first line sits at the starting baseline and ignores gapAbove. With the defaults,
    // baselines run 690, 676, 662, as y falls down the page.
    if (!first_)
        baseline_ -= pitch_ + gapAbove;
    first_ = false;
    auto* line = new BHybridLine();
    line->SetTop(baseline_ + size);
    line->SetBottom(baseline_);
    lines_.AddTail(line);
    return line;
}

float ColumnarText::Words(BHybridLine& line, const std::string& text, float left, float size, CEDOCFont* font)
{
    const float unit = size * (font ? font : factory_.DefaultFont())->avgCharWidth;
    for (const std::string& word : SplitWords(text)) {
        CEDOCPhrase* phrase = factory_.Phrase(Widen(word), left, baseline_, size, font);
        line.AddObject(phrase);
        phrases_.AddTail(phrase);
        // Advances from the phrase's actual right edge, not from a computed width.
        left = phrase->right + 0.5f * unit;
    }
    return left;
}

ColumnarText& ColumnarText::Row(const std::vector<std::string>& cells, float gapAbove, float size, CEDOCFont* font)
{
    // Zero or less selects the builder's default size.
    if (size <= 0)
        size = size_;
    BHybridLine* line = NewLine(gapAbove, size);
    // Cells beyond the last column are dropped; a row with no text still takes up a line.
    for (size_t i = 0; i < cells.size() && i < columns_.size(); ++i) {
        if (cells[i].empty())
            continue;
        const ColumnAnchor& column = columns_[i];
        const float width = Width(cells[i], size, font);
        const float left = column.align == 'R' ? column.x - width : column.align == 'C' ? column.x - width / 2 : column.x;
        Words(*line, cells[i], left, size, font);
    }
    return *this;
}

ColumnarText& ColumnarText::Text(const std::string& text, float left, float gapAbove, float size, CEDOCFont* font)
{
    if (size <= 0)
        size = size_;
    BHybridLine* line = NewLine(gapAbove, size);
    Words(*line, text, left, size, font);
    return *this;
}

ColumnarText& ColumnarText::Rows(const std::vector<std::string>& rows)
{
    for (const std::string& row : rows) {
        std::vector<std::string> cells;
        std::string cell;
        for (char c : row) {
            if (c == '|') {
                cells.push_back(cell);
                cell.clear();
            } else {
                cell += c;
            }
        }
        // The last cell has no closing bar, so "a||b" gives "a", "" and "b", and an empty string
        // gives one empty cell.
        cells.push_back(cell);
        Row(cells);
    }
    return *this;
}

// Returns null when the list has no position for the index.
BHybridLine* ColumnarText::Line(int index) const
{
    ListPosition p = lines_.FindIndex(index);
    return p ? static_cast<BHybridLine*>(lines_.GetAtValue(p)) : nullptr;
}

} // namespace layout_test
