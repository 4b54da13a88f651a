#pragma once
// A list as one line per item: its depth, its marker and its text ("0 1. Alpha beta"); a
// line without marker prints "-" for the marker. Texts are UTF-8.
#include <string>

class BList;

namespace layout_test {

std::string PrintList(const BList& list);

} // namespace layout_test
