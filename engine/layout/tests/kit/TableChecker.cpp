/*
 * Checks a table in three passes and gathers every problem found instead of stopping at the first.
 * The pass over the rows copies their cells into a grid and checks each cell's back pointers and
 * objects; the next compares each column's cells with that grid. The last needs the whole grid,
 * since it looks up all four neighbours of a cell to test its merge links, and then applies the
 * content rule.
 */
#include "engine/layout/tests/kit/TableChecker.h"

#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"

#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace layout_test {

namespace {

// The cast is unchecked, so the caller must name the type the list really holds.
template <class T>
std::vector<T*> Elements(const CEDOCObList& list)
{
    std::vector<T*> out;
    for (ListPosition p = list.GetHeadPosition(); p;)
        out.push_back(static_cast<T*>(list.GetNextValue(p)));
    return out;
}

} // namespace

std::string CheckTable(const BTable& table, ContentRule rule)
{
    std::ostringstream out;
    const auto columns = Elements<BColumn>(table.columns);
    const auto rows = Elements<BRow>(table.rows);
    std::map<const BCell*, std::pair<size_t, size_t>> place;
    std::set<const CEDOCObject*> seenObjects;
    std::vector<std::vector<BCell*>> grid;

    // A set drops repeats, so a smaller size than the list's means that some column occurs twice.
    if (std::set<BColumn*>(columns.begin(), columns.end()).size() != columns.size())
        out << "a column is listed twice\n";
    if (std::set<BRow*>(rows.begin(), rows.end()).size() != rows.size())
        out << "a row is listed twice\n";

    // One set serves the row leaders and all four lists of every cell, so an object is reported
    // wherever it turns up again, even within the same list.
    auto noteObjects = [&](const CEDOCObList& list, const std::string& where) {
        for (ListPosition p = list.GetHeadPosition(); p;)
            if (!seenObjects.insert(list.GetNextValue(p)).second)
                out << where << ": an object already held elsewhere\n";
    };

    for (size_t r = 0; r < rows.size(); ++r) {
        const auto cells = Elements<BCell>(rows[r]->objects);
        grid.push_back(cells);
        if (cells.size() != columns.size())
            out << "row " << r << ": " << cells.size() << " cells for " << columns.size() << " columns\n";
        noteObjects(rows[r]->leaders, "row " + std::to_string(r) + " leaders");
        for (size_t c = 0; c < cells.size(); ++c) {
            const BCell* cell = cells[c];
            const std::string where = "cell " + std::to_string(r) + "," + std::to_string(c);
            if (!place.emplace(cell, std::make_pair(r, c)).second)
                out << where << ": the cell is listed twice\n";
            if (cell->GetRow() != rows[r])
                out << where << ": wrong row\n";
            // A row with too many cells has been reported already; the bound keeps the extra ones
            // from reading past the columns.
            if (c < columns.size() && cell->GetColumn() != columns[c])
                out << where << ": wrong column\n";
            noteObjects(cell->objects, where);
            noteObjects(cell->leadingAffixes, where);
            noteObjects(cell->secondLeadingAffixes, where);
            noteObjects(cell->trailingAffixes, where);
        }
    }
    for (size_t c = 0; c < columns.size(); ++c) {
        const auto cells = Elements<BCell>(columns[c]->cells);
        if (cells.size() != rows.size())
            out << "column " << c << ": " << cells.size() << " cells for " << rows.size() << " rows\n";
        // Surplus cells show up in the count above and are not compared. A row too short to reach
        // this column counts as a mismatch.
        for (size_t r = 0; r < cells.size() && r < grid.size(); ++r)
            if (c >= grid[r].size() || grid[r][c] != cells[r])
                out << "column " << c << ": cell " << r << " is not that row's cell\n";
    }
    for (size_t r = 0; r < grid.size(); ++r) {
        for (size_t c = 0; c < grid[r].size(); ++c) {
            const BCell* cell = grid[r][c];
            const std::string where = "cell " + std::to_string(r) + "," + std::to_string(c);
            const BCell* right = c + 1 < grid[r].size() ? grid[r][c + 1] : nullptr;
            const BCell* left = c > 0 ? grid[r][c - 1] : nullptr;
            // Rows may differ in length in a broken table, so the neighbouring row's own size is
            // tested as well.
            const BCell* below = r + 1 < grid.size() && c < grid[r + 1].size() ? grid[r + 1][c] : nullptr;
            const BCell* above = r > 0 && c < grid[r - 1].size() ? grid[r - 1][c] : nullptr;
            // A missing neighbour is null and so differs from the link, which ends the test before
            // the neighbour is read. A link set on one side only is reported once, at the cell
            // that has it, as the other cell's null link is skipped.
            if (cell->mergedRight && (cell->mergedRight != right || right->mergedLeft != cell))
                out << where << ": right partner not the next cell linked back\n";
            if (cell->mergedLeft && (cell->mergedLeft != left || left->mergedRight != cell))
                out << where << ": left partner not the previous cell linked back\n";
            if (cell->mergedBelow && (cell->mergedBelow != below || below->mergedAbove != cell))
                out << where << ": partner below not the cell below linked back\n";
            if (cell->mergedAbove && (cell->mergedAbove != above || above->mergedBelow != cell))
                out << where << ": partner above not the cell above linked back\n";
            // Affixes count as content just as the cell's objects do.
            const bool holds = !cell->objects.IsEmpty() || !cell->leadingAffixes.IsEmpty() ||
                               !cell->secondLeadingAffixes.IsEmpty() || !cell->trailingAffixes.IsEmpty();
            // In a 2 by 2 area, AtTop lets both upper cells hold content, while AtRoots allows
            // only the upper left one. Under AtRoots, content in the lower right cell gives two
            // lines, one from each test.
            if (holds && rule != ContentRule::Anywhere && cell->mergedAbove)
                out << where << ": content in a cell merged from above\n";
            if (holds && rule == ContentRule::AtRoots && cell->mergedLeft)
                out << where << ": content in a cell merged from the left\n";
        }
    }
    return out.str();
}

} // namespace layout_test
