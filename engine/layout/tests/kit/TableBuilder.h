#pragma once
// TableBuilder: a BTable made directly for tests: columns from their edges, rows from their
// heights (the first row's top at `top`), one empty cell per column in every row, then cell
// texts (each word a phrase laid from the column's left edge), merged areas, borders and
// shading. Phrases come from (and belong to) the given factory; the builder owns the table
// and, when it is destroyed, also deletes the objects that table operations made on their
// own (affixes split off phrases), which no factory knows.
#include "engine/layout/tables/BTable.h"

#include <string>
#include <vector>

class BCell;
class BColumn;
class BRow;
class CEDOCObject;

namespace layout_test {

class ModelFactory;

// Edges of `columns` columns 80 points wide, the first at 0.
std::vector<float> ColumnEdges(size_t columns);

class TableBuilder {
public:
    TableBuilder(ModelFactory& factory, const std::vector<float>& columnEdges, const std::vector<float>& rowHeights,
                 float top = 700);
    TableBuilder(const TableBuilder&) = delete;
    TableBuilder& operator=(const TableBuilder&) = delete;
    ~TableBuilder();

    // Words of `text` (split at spaces) become phrases of `size` points on the cell's row,
    // 2 points above its bottom, one character width apart.
    TableBuilder& Text(int row, int column, const std::string& text);
    // Row by row; an empty string leaves the cell empty.
    TableBuilder& Texts(const std::vector<std::vector<std::string>>& texts);
    // The same, with the words set flush against the column's right edge.
    TableBuilder& TextRight(int row, int column, const std::string& text);
    TableBuilder& Add(int row, int column, CEDOCObject* object);
    // Links the area's cells as one merged area (content stays where it was put).
    TableBuilder& Merge(int row, int column, int rowSpan, int columnSpan);
    TableBuilder& Borders(int row, int column, int flags);
    TableBuilder& Shade(int row, int column, int colour);

    BTable& Table() { return table_; }
    BRow* Row(int row) const;
    BColumn* Column(int column) const;
    BCell* Cell(int row, int column) const;
    ListPosition RowPosition(int row) const;

    float size = 10;

private:
    void AddWords(int row, int column, const std::string& text, bool right);

    ModelFactory& factory_;
    BTable table_;
};

} // namespace layout_test
