/*
 * Lays out a full grid of cells in the constructor, then fills it through chained calls that find
 * their cell by zero-based row and column. Text of every kind goes through AddWords, which turns
 * words into factory phrases and appends them to the cell. The factory must outlive the builder,
 * because the destructor reads its object list to tell which objects it has to delete itself. The
 * filling calls need a row and column that exist: Cell answers null outside the grid and they use
 * its result directly.
 */
#include "engine/layout/tests/kit/TableBuilder.h"

#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "platform/text/TextCodec.h"

#include <set>

namespace layout_test {

TableBuilder::TableBuilder(ModelFactory& factory, const std::vector<float>& columnEdges,
                           const std::vector<float>& rowHeights, float top)
    : factory_(factory)
{
    // Each neighbouring pair of edges makes a column, so n edges give n - 1. Adding to i rather
    // than subtracting from size() keeps an empty list from wrapping around.
    for (size_t i = 0; i + 1 < columnEdges.size(); ++i) {
        auto* column = new BColumn();
        column->SetEdges(columnEdges[i], columnEdges[i + 1]);
        table_.columns.AddTail(column);
    }
    // Columns must exist by now, since each row walks them to make its cells. Heights go down the
    // page: with top 700, heights 20 and 30 give rows 700 to 680 and 680 to 650.
    for (const float height : rowHeights) {
        auto* row = new BRow(top, top - height);
        top -= height;
        table_.rows.AddTail(row);
        for (ListPosition p = table_.columns.GetHeadPosition(); p;) {
            auto* column = static_cast<BColumn*>(table_.columns.GetNextValue(p));
            auto* cell = new BCell();
            cell->SetRow(row);
            cell->SetColumn(column);
            // The same cell joins both lists, so a cell's place in its row is its column index and
            // its place in its column is its row index.
            row->AddCell(cell);
            column->AddCell(cell);
        }
    }
}

TableBuilder::~TableBuilder()
{
    std::set<CEDOCObject*> known;
    for (ListPosition p = factory_.Objects().GetHeadPosition(); p;)
        known.insert(factory_.Objects().GetNextValue(p));
    // A set, so that an object met in more than one list is deleted once. An object passed to Add
    // that the factory does not know counts as a stray too.
    std::set<CEDOCObject*> strays;
    CEDOCObList objects;
    for (ListPosition p = table_.rows.GetHeadPosition(); p;) {
        const auto* row = static_cast<const BRow*>(table_.rows.GetNextValue(p));
        objects.RemoveAll();
        row->ListObjects(objects);
        objects.AddTailList(row->leaders);
        for (ListPosition q = objects.GetHeadPosition(); q;) {
            CEDOCObject* object = objects.GetNextValue(q);
            if (!known.count(object))
                strays.insert(object);
        }
    }
    // The table itself never deletes page objects before it is final.
    for (CEDOCObject* object : strays)
        delete object;
}

BRow* TableBuilder::Row(int row) const
{
    ListPosition p = RowPosition(row);
    return p ? static_cast<BRow*>(table_.rows.GetAtValue(p)) : nullptr;
}

ListPosition TableBuilder::RowPosition(int row) const
{
    return table_.rows.FindIndex(row);
}

BColumn* TableBuilder::Column(int column) const
{
    ListPosition p = table_.columns.FindIndex(column);
    return p ? static_cast<BColumn*>(table_.columns.GetAtValue(p)) : nullptr;
}

// Null when either the row or the column is out of range.
BCell* TableBuilder::Cell(int row, int column) const
{
    const BRow* r = Row(row);
    if (!r)
        return nullptr;
    ListPosition p = r->objects.FindIndex(column);
    return p ? static_cast<BCell*>(r->objects.GetAtValue(p)) : nullptr;
}

void TableBuilder::AddWords(int row, int column, const std::string& text, bool right)
{
    BCell* cell = Cell(row, column);
    std::vector<std::u16string> words;
    std::u16string all = platform::Utf8ToUtf16(text);
    // Only the space character separates words, and runs of spaces give no empty ones. A text
    // without words adds nothing to the cell.
    for (size_t i = 0; i < all.size();) {
        if (all[i] == u' ') {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < all.size() && all[i] != u' ')
            ++i;
        words.push_back(all.substr(start, i - start));
    }
    const float charWidth = size * factory_.DefaultFont()->avgCharWidth;
    float width = 0;
    // The total width is needed before the first word can be set flush right. With characters 5
    // wide, "ab cde" takes 10 + 5 + 15 = 30, so in a column ending at 160 it starts at 160 - 2 -
    // 30 = 128.
    for (const auto& word : words)
        width += static_cast<float>(word.size()) * charWidth + (width > 0 ? charWidth : 0);
    float x = right ? cell->GetColumn()->GetRight() - 2 - width : cell->GetColumn()->GetLeft() + 2;
    const float bottom = cell->GetRow()->GetBottom() + 2;
    for (const auto& word : words) {
        CEDOCPhrase* phrase = factory_.Phrase(word, x, bottom, size);
        cell->objects.AddTail(phrase);
        // The next word follows the real end of the phrase just made, not the width estimated
        // above.
        x = phrase->right + charWidth;
    }
}

TableBuilder& TableBuilder::Text(int row, int column, const std::string& text)
{
    AddWords(row, column, text, false);
    return *this;
}

TableBuilder& TableBuilder::TextRight(int row, int column, const std::string& text)
{
    AddWords(row, column, text, true);
    return *this;
}

TableBuilder& TableBuilder::Texts(const std::vector<std::vector<std::string>>& texts)
{
    for (size_t r = 0; r < texts.size(); ++r)
        for (size_t c = 0; c < texts[r].size(); ++c)
            AddWords(static_cast<int>(r), static_cast<int>(c), texts[r][c], false);
    return *this;
}

TableBuilder& TableBuilder::Add(int row, int column, CEDOCObject* object)
{
    Cell(row, column)->objects.AddTail(object);
    return *this;
}

// Links each cell to its right and lower neighbours inside the area: a 2 by 2 area gets two
// horizontal and two vertical links, a 1 by 1 area none. The whole area must lie within the table.
TableBuilder& TableBuilder::Merge(int row, int column, int rowSpan, int columnSpan)
{
    for (int r = row; r < row + rowSpan; ++r)
        for (int c = column; c < column + columnSpan; ++c) {
            if (c + 1 < column + columnSpan)
                LinkHorizontal(Cell(r, c), Cell(r, c + 1));
            if (r + 1 < row + rowSpan)
                LinkVertical(Cell(r, c), Cell(r + 1, c));
        }
    return *this;
}

TableBuilder& TableBuilder::Borders(int row, int column, int flags)
{
    // Flags add up over repeated calls, whereas Shade replaces the colour.
    Cell(row, column)->borders |= flags;
    return *this;
}

TableBuilder& TableBuilder::Shade(int row, int column, int colour)
{
    Cell(row, column)->shading = colour;
    return *this;
}

std::vector<float> ColumnEdges(size_t columns)
{
    std::vector<float> edges;
    // One edge more than columns: 3 gives 0, 80, 160 and 240.
    for (size_t i = 0; i <= columns; ++i)
        edges.push_back(80.0f * static_cast<float>(i));
    return edges;
}

} // namespace layout_test
