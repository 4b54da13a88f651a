#pragma once
// A table as text for assertions: one line per row, cells separated by "|". A cell merged
// from the left prints "<", one merged from above "^", followed by whatever content it
// still holds; other cells print their own content (words spaced as in CSV text) with
// leading affixes in front as "{$}" and trailing ones after as "{)}".
#include <string>

class BTable;

namespace layout_test {

std::string PrintTable(const BTable& table);

// The table as its CSV writer writes it.
std::string CsvOfTable(const BTable& table);

} // namespace layout_test
