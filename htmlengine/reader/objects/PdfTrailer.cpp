/*
 * Finds the trailer dictionary and picks the entries out of it. The constructor first follows the
 * last "startxref" to its section; if that fails, it takes the last "trailer" keyword, and after
 * that the object at the startxref offset. Each attempt sets the lexer's position itself, so it
 * does not matter where a failed one left it. The lookups come last, when the dictionary is final.
 */
#include "htmlengine/reader/objects/PdfTrailer.h"

#include "htmlengine/reader/objects/PdfErrors.h"

#include <cstring>

namespace glean {

// Walks back over the possible positions of the word's last byte and compares the rest only when
// that byte fits. "trailer" ending at 106 is reported as 106 - 7 + 1 = 100. `word` must not be
// empty. A byte that cannot be read is passed over.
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

// A negative `from` counts as 0. Unlike the backward search, this one gives up at the first byte
// it cannot read.
int32_t FindKeywordFrom(CByteSource* source, const char* word, int32_t from)
{
    CByteCursor cursor(source);
    int32_t length = static_cast<int32_t>(std::strlen(word));
    uint8_t first = static_cast<uint8_t>(word[0]);
    for (int32_t p = from < 0 ? 0 : from; p + length <= source->size; ++p) {
        uint8_t b;
        if (!cursor.At(p, &b)) return -1;
        if (b == first && cursor.Matches(p, word)) return p;
    }
    return -1;
}

int32_t CPdfTrailer::FindLastTrailerKeyword() { return FindLastKeyword(lexer->Source(), "trailer"); }
int32_t CPdfTrailer::FindLastStartxrefKeyword() { return FindLastKeyword(lexer->Source(), "startxref"); }

// Accepts a section only if all of it reads as expected. Until then no member is changed, so after
// false the constructor still has its empty dictionary to fill.
bool CPdfTrailer::ReadSectionAtStartxref(int32_t startxref)
{
    CPdfObject token;
    lexer->position = startxref - 1;
    lexer->ParseObject(&token, false, false);
    // The first read takes the keyword itself, the second the offset after it.
    lexer->ParseObject(&token, false, false);
    if (token.type != kPdfNumber) return false;
    int32_t section = PdfAtoi(token.Text());
    // The negative test also catches large offsets that wrapped in PdfAtoi().
    if (section < 0 || section >= lexer->Source()->size) return false;
    auto found = std::make_unique<CPdfObject>();
    try {
        lexer->position = section - 1;
        lexer->ParseObject(&token, false, false);
        // The type is tested first because a failed read empties the node but keeps the previous
        // token's text.
        if (token.type == kPdfKeyword && token.text == "xref") {
            // A classic table holds only numbers and "n"/"f" up to its trailer.
            int32_t trailer = FindKeywordFrom(lexer->Source(), "trailer", lexer->position + 1);
            if (trailer < 0) return false;
            // "trailer" has seven letters, so + 6 is its last byte and the next read starts right
            // behind it.
            lexer->position = trailer + 6;
            lexer->ParseObject(found.get(), true, false);
        } else if (token.type == kPdfNumber) {
            lexer->ParseObject(&token, false, false);
            if (token.type != kPdfNumber) return false;
            lexer->ParseObject(&token, false, false);
            if (token.type != kPdfKeyword || token.text != "obj") return false;
            lexer->ParseObject(found.get(), true, false);
            lexer->ParseObject(&token, false, false);
            // The word "stream" must follow, since an ordinary object with a dictionary is no
            // cross-reference section.
            if (token.type != kPdfKeyword || token.text != "stream") return false;
        } else {
            return false;
        }
    } catch (const C_PDF_Exception&) {
        return false; // a damaged dictionary: the fallback below finds another
    }
    if (found->type != kPdfDictionary) return false;
    dictionary = std::move(found);
    xrefPosition = section;
    sectionAtStartxref = true;
    return true;
}

CPdfTrailer::CPdfTrailer(CPdfLexer* lexer) : lexer(lexer), dictionary(std::make_unique<CPdfObject>())
{
    CPdfObject token;
    int32_t startxref = FindLastStartxrefKeyword();
    if (startxref >= 0 && ReadSectionAtStartxref(startxref)) {
        // The chain from the last startxref is the document's own account of its objects.
    } else if (int32_t trailer = FindLastTrailerKeyword(); trailer >= 0) {
        lexer->position = trailer - 1;
        lexer->ParseObject(&token, false, false);
        try {
            lexer->ParseObject(dictionary.get(), true, false);
        } catch (const C_PDF_Exception&) {
            // A damaged dictionary is reported as code 2 here, because no further place is tried.
            throw C_PDF_Exception(2);
        }
        // Reads on past the dictionary: first the keyword, expected to be "startxref", then its
        // offset.
        lexer->ParseObject(&token, false, false);
        lexer->ParseObject(&token, false, false);
        xrefPosition = PdfAtoi(token.Text());
    } else {
        if (startxref < 0) throw C_PDF_Exception(2);
        xrefPosition = startxref;
        lexer->position = startxref - 1;
        lexer->ParseObject(&token, false, false);
        lexer->ParseObject(&token, false, false);
        lexer->position = PdfAtoi(token.Text()) - 1;
        // Steps over the three tokens of "n g obj" to reach the dictionary.
        for (int i = 0; i < 3; ++i) lexer->ParseObject(&token, false, false);
        try {
            lexer->ParseObject(dictionary.get(), true, false);
        } catch (const C_PDF_Exception&) {
            throw C_PDF_Exception(2);
        }
    }
    // These point at nodes owned by `dictionary`, so replacing it would leave them dangling. An
    // absent key gives null, and a reference is left unresolved.
    Size = DictLookup(dictionary.get(), "Size");
    Prev = DictLookup(dictionary.get(), "Prev");
    Root = DictLookup(dictionary.get(), "Root");
    Encrypt = DictLookup(dictionary.get(), "Encrypt");
    Info = DictLookup(dictionary.get(), "Info");
    ID = DictLookup(dictionary.get(), "ID");
    // Only the presence of the key counts, not its value.
    encrypted = Encrypt != nullptr;
}

} // namespace glean
