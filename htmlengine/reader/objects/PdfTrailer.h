#pragma once
// The document's trailer: the dictionary of the cross-reference section that the last
// "startxref" names, a classic table's trailer or a cross-reference stream's own dictionary.
// When that section cannot be read, the dictionary after the last "trailer" keyword of the
// file, or, when there is none, the dictionary of the object the last "startxref" names.
// Throws C_PDF_Exception 2 when the file has neither keyword. The value pointers point into
// the dictionary or, for Root, Encrypt and ID, into section trailers the cross-reference
// table keeps.
#include "htmlengine/reader/objects/PdfLexer.h"

#include <memory>

namespace glean {

class CPdfTrailer {
public:
    explicit CPdfTrailer(CPdfLexer* lexer);

    int32_t FindLastTrailerKeyword();
    int32_t FindLastStartxrefKeyword();

    bool encrypted = false;
    CPdfLexer* lexer;
    std::unique_ptr<CPdfObject> dictionary;
    // Where the cross-reference reader starts. With `sectionAtStartxref` it is the offset of
    // the section ("xref" or "n g obj") that startxref names; otherwise the fallback position.
    int32_t xrefPosition = -1;
    bool sectionAtStartxref = false;
    CPdfObject* Size = nullptr;
    CPdfObject* Prev = nullptr;
    CPdfObject* Root = nullptr;
    CPdfObject* Encrypt = nullptr;
    CPdfObject* Info = nullptr;
    CPdfObject* ID = nullptr;

private:
    bool ReadSectionAtStartxref(int32_t startxref);
};

// Offset of the last occurrence of `word` in the source, -1 when there is none.
int32_t FindLastKeyword(CByteSource* source, const char* word);
// Offset of the first occurrence of `word` at or after `from`, -1 when there is none.
int32_t FindKeywordFrom(CByteSource* source, const char* word, int32_t from);

} // namespace glean
