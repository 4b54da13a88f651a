#pragma once
// Invariants of a table, checked after every operation that changes one: one cell per
// column in every row, in column order, with each column listing its row's cells; merge
// partners linked both ways between neighbouring cells; no cell and no page object in two
// lists; content where merges put it. Answers "" when all hold, else one problem per line.
#include <string>

class BTable;

namespace layout_test {

enum class ContentRule {
    Anywhere,
    // Nothing in a cell merged from above (vertical merges move content up).
    AtTop,
    // Nothing in any cell but the root of its merged area.
    AtRoots,
};

std::string CheckTable(const BTable& table, ContentRule rule = ContentRule::AtTop);

} // namespace layout_test
