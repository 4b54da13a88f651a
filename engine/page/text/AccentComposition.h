#pragma once
// Accents drawn as glyphs of their own over a letter (a spacing ´ set above an e) are one
// character to a reader: the letter takes the precomposed form and the accent is hidden,
// whichever of the two is shown first. Throws only std::bad_alloc.
#include <string>

class CEDOCPhrase;
class CEDOCRect;
class ExtractionContext;
struct PendingRun;

// The precomposed letter of `base` under the accent `mark` (spacing or combining); 0 when none.
char16_t ComposeAccent(char16_t base, char16_t mark);

// Composes a lone accent run with a letter already on the page under it; true when it did
// (the run is then not to be emitted).
bool ComposeAccentOverPage(const PendingRun& run, ExtractionContext& context);

// Composes letters of `text` (boxes in `run`) with accents already on the page over them,
// hiding those accents.
void ComposeLettersUnderAccents(const PendingRun& run, std::u16string& text, ExtractionContext& context);

// Remembers a lone accent that found no letter yet.
void NoteLooseAccent(CEDOCPhrase* phrase, ExtractionContext& context);

bool IsLoneAccent(const PendingRun& run);

// Writes a lone nonspacing mark run into the phrase of the letter already on the page under it,
// where it reads after that letter and its marks: after it, or before it in a right-to-left
// letter's drawn order; true when it did (the run is then not to be emitted).
bool AttachMarkOverPage(const PendingRun& run, ExtractionContext& context);
// Whether `u` is an accent ComposeAccent knows (spacing or combining).
bool IsAccentMark(char16_t u);
// False for a unit that is surely no accent mark: every one-unit run asks, mostly of a space, so
// it is kept where callers can inline it.
inline bool MayBeAccentMark(char16_t u)
{
    return u == 0x0060 || u >= 0x00A8;
}
