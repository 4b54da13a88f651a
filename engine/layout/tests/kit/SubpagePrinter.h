#pragma once
// A subpage tree as one line: a stacked node prints as (rows …), a row of side-by-side
// children as (cols …), a leaf as (leaf "its words in reading order"). Texts are UTF-8.
#include <string>

class BSubpage;

namespace layout_test {

std::string PrintSubpages(const BSubpage& node);

} // namespace layout_test
