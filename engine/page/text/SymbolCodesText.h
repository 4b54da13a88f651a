#pragma once
// A phrase's text as a reader sees it. The model keeps a Symbol-font phrase's codes with their
// Latin meaning ("a" for alpha), for writers that show them in the Symbol face; outputs without
// fonts (plain text, CSV) take the Symbol glyphs' Unicode instead. Throws nothing but on
// allocation failure.
#include <string>

class CEDOCPhrase;

// Whether the phrase's font shows its codes through the Symbol font's own encoding.
bool ShowsSymbolCodes(const CEDOCPhrase& phrase);
// The phrase's text, its Symbol codes turned into the glyphs' Unicode characters.
std::u16string ShownText(const CEDOCPhrase& phrase);
