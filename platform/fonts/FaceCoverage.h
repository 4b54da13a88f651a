#pragma once
// Both writers write every character that the page gives, whatever their faces hold; this is
// where they decide in which face, so that RTF and HTML agree. Safe to call from several
// threads; throws nothing but std::bad_alloc.
#include "platform/fonts/LogicalFont.h"

#include <string>
#include <string_view>

namespace platform {

// Whether a writer writes the character at all: the noncharacters U+FFFE and U+FFFF, lone
// surrogate halves and the control characters (but tab) are no text and become blanks.
bool IsWrittenCharacter(char32_t c);

// The Latin ligatures U+FB00 to U+FB06, which a face that lacks them shows as their letters.
bool IsLatinLigature(char32_t c);

// How a writer writes a character of the page, `covered` when its face shows it: as itself
// (also when the face lacks it: the reader's fonts may have it), as its letters (a Latin
// ligature the face lacks), or as a blank (no text at all, or a private-use code the face does
// not hold, which no other face shows as the page did).
enum class CharacterWriting { kItself, kLetters, kBlank };
CharacterWriting HowToWrite(char32_t c, bool covered);

// The face to write a text in when its own face (the request's) lacks some of its characters:
// the installed face that fontconfig offers first for the lacking ones (serif, sans serif or
// monospaced as the request's pitch and family ask), when the own face lacks at least as many of
// the text's characters as it shows and that face shows more of them. Empty when the own face
// stays: its lacking characters are written all the same, for the reader's fonts to show. Blanks, characters no writer writes and the Latin
// ligatures are not counted; a symbol face always stays.
std::string CoveringFace(const LogicalFontRequest& own, std::u32string_view text);

} // namespace platform
