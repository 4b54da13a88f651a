#pragma once
// Ownership invariants after objects move between lists: no element in two owning lists,
// no line in two segments or structures, no page object in two lines, and no object both in
// a line and back in a page list. Answers "" when all hold, else one problem per line.
#include <initializer_list>
#include <string>

class CEDOCObList;
class CEDOCPage;

namespace layout_test {

// The elements of the given lists, each of which owns what it holds.
std::string CheckSingleOwner(std::initializer_list<const CEDOCObList*> lists);
// Segments (text or structured) with their lines, structures and graphics, and the page's
// path and image lists (page may be null).
std::string CheckSegments(const CEDOCObList& segments, const CEDOCPage* page);

} // namespace layout_test
