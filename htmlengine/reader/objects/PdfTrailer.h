#pragma once
// The document's trailer: the dictionary after the last "trailer" keyword of the file, or,
// when there is none, the dictionary of the cross-reference stream that the last "startxref"
// names. Throws C_PDF_Exception 2 when the file has neither keyword. The value pointers point
// into the dictionary or, for Root, Encrypt and ID, into section trailers the cross-reference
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
    int32_t xrefPosition = -1;
    CPdfObject* Size = nullptr;
    CPdfObject* Prev = nullptr;
    CPdfObject* Root = nullptr;
    CPdfObject* Encrypt = nullptr;
    CPdfObject* Info = nullptr;
    CPdfObject* ID = nullptr;
};

// Offset of the last occurrence of `word` in the source, -1 when there is none.
int32_t FindLastKeyword(CByteSource* source, const char* word);

} // namespace glean
