#pragma once
// Reading attribute values the way the settings files have always been read: integers as a
// C "%d" scan (leading blanks, a sign, digits; anything else gives the fallback), absent text
// as "". Throws nothing but allocation failure.
#include <cstdint>
#include <string>

namespace tinyxml2 {
class XMLElement;
}

namespace quillbox {

int ScanInt(const char* text, int fallback);
std::int64_t ScanInt64(const char* text, std::int64_t fallback);
int IntAttribute(const tinyxml2::XMLElement* element, const char* name, int fallback);
std::string TextAttribute(const tinyxml2::XMLElement* element, const char* name);

} // namespace quillbox
