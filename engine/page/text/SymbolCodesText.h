#pragma once
// A phrase's text as a reader sees it. The model keeps a Symbol-font phrase's codes with their
// Latin meaning ("a" for alpha), for writers that show them in the Symbol face; outputs without
// fonts (plain text, CSV) take the Symbol glyphs' Unicode instead. Throws nothing but on
// allocation failure.
#include <string>

class CEDOCFont;
class CEDOCPhrase;

// Whether the font (the phrase's font) shows its codes through the Symbol font's own encoding.
bool ShowsSymbolCodes(const CEDOCFont& font);
bool ShowsSymbolCodes(const CEDOCPhrase& phrase);
// The Unicode character of the Symbol glyph of a code; 0 when the code names none.
char16_t SymbolCodeCharacter(char16_t code);
// The phrase's text, its Symbol codes turned into the glyphs' Unicode characters.
std::u16string ShownText(const CEDOCPhrase& phrase);
