#pragma once
// A conversion template: a small XML file rooted in Template that tunes one conversion. Its
// Options set the conversion's options (each value only when it passes its range test), its
// ExcelParams the document's column template. Element names match in any letter case; numbers
// are read as decimal text up to the first other character, the same in every locale.
//
// ReadConversionTemplate answers false, changing nothing and giving the reason, when the file is
// missing, empty, unreadable, not well-formed or rooted in another element. A file that starts
// with a UTF-16 byte-order mark is read as UTF-16, any other as UTF-8.
#include "htmlengine/reader/objects/ConversionContext.h"
#include "htmlengine/reader/pages/Document.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace glean {

bool ReadConversionTemplate(const std::string& path, CConversionOptions& options, CDocumentBase& document,
                            std::string* reason = nullptr);
// The same over the file's bytes.
bool ReadConversionTemplateBytes(std::string_view bytes, CConversionOptions& options, CDocumentBase& document,
                                 std::string* reason = nullptr);

// Leading white space, an optional sign and digits; text without digits gives 0, values beyond
// the int range stop at its ends.
int32_t TemplateInteger(std::string_view text);
// As TemplateInteger with a decimal fraction and an exponent; out of range gives infinity.
double TemplateReal(std::string_view text);

// Space-separated values into values[0 .. count - 1]: a second space in a row, or a leading
// one, ends the list there; count becomes the number read.
bool ParseIntList(std::string text, int32_t& count, int32_t* values);
// The same for type texts, except that a run of spaces between two types separates like one.
bool ParseTypeList(std::string text, int32_t& count, std::string* types);

} // namespace glean
