#pragma once
// Printers for assertions: a line as "[Hello][world]" (a graphic as "[#image]", "[#path]",
// "[#field]"), a list of lines one per line. Texts are UTF-8.
#include <string>

class BLineBase;
class CEDOCObList;
class CEDOCObject;

namespace layout_test {

std::string PrintObject(const CEDOCObject* object);
std::string PrintLine(const BLineBase& line);
std::string PrintLines(const CEDOCObList& lines);
std::string PrintLeaders(const BLineBase& line);

} // namespace layout_test
