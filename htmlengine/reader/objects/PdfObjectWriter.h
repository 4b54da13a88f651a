#pragma once
// Writes a node in PDF syntax: strings as literal strings when they are printable text, else
// in hex; names with #xx escapes; a stream as its dictionary and its raw bytes.
#include "htmlengine/reader/objects/PdfObject.h"

#include <string>

namespace glean {

void WritePdfObject(const CPdfObject& object, std::string& out);

} // namespace glean
