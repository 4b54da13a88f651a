#include "htmlengine/reader/objects/PdfTrailer.h"

#include "htmlengine/reader/objects/PdfErrors.h"

#include <cstring>

namespace glean {

int32_t FindLastKeyword(CByteSource* source, const char* word)
{
    CByteCursor cursor(source);
    int32_t length = static_cast<int32_t>(std::strlen(word));
    uint8_t last = static_cast<uint8_t>(word[length - 1]);
    for (int32_t p = source->size - 1; p >= length - 1; --p) {
        uint8_t b;
        if (!cursor.At(p, &b)) continue;
        if (b == last && cursor.Matches(p - length + 1, word)) return p - length + 1;
    }
    return -1;
}

int32_t CPdfTrailer::FindLastTrailerKeyword() { return FindLastKeyword(lexer->Source(), "trailer"); }
int32_t CPdfTrailer::FindLastStartxrefKeyword() { return FindLastKeyword(lexer->Source(), "startxref"); }

CPdfTrailer::CPdfTrailer(CPdfLexer* lexer) : lexer(lexer), dictionary(std::make_unique<CPdfObject>())
{
    CPdfObject token;
    int32_t trailer = FindLastTrailerKeyword();
    if (trailer >= 0) {
        lexer->position = trailer - 1;
        lexer->ParseObject(&token, false, false);
        lexer->ParseObject(dictionary.get(), true, false);
        lexer->ParseObject(&token, false, false);
        lexer->ParseObject(&token, false, false);
        xrefPosition = PdfAtoi(token.Text());
    } else {
        int32_t startxref = FindLastStartxrefKeyword();
        if (startxref < 0) throw C_PDF_Exception(2);
        xrefPosition = startxref;
        lexer->position = startxref - 1;
        lexer->ParseObject(&token, false, false);
        lexer->ParseObject(&token, false, false);
        lexer->position = PdfAtoi(token.Text()) - 1;
        for (int i = 0; i < 3; ++i) lexer->ParseObject(&token, false, false);
        lexer->ParseObject(dictionary.get(), true, false);
    }
    Size = DictLookup(dictionary.get(), "Size");
    Prev = DictLookup(dictionary.get(), "Prev");
    Root = DictLookup(dictionary.get(), "Root");
    Encrypt = DictLookup(dictionary.get(), "Encrypt");
    Info = DictLookup(dictionary.get(), "Info");
    ID = DictLookup(dictionary.get(), "ID");
    encrypted = Encrypt != nullptr;
}

} // namespace glean
