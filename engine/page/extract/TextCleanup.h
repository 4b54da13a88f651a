#pragma once
// The text clean-up passes that page extraction runs over a finished page, each in place on
// the context's page: invisible OCR text over pictures (scanned pages), hidden glyphs,
// shared form-field names, duplicated runs (fake bold, shadow text) and installed face
// names. Removed objects are deleted; the grid's cells may keep pointers to deleted phrases,
// so the grid must not be read after ResolveInvisibleText. Throws only std::bad_alloc.
class CEDOCPage;
class CEDOCPhrase;
class ExtractionContext;

// A phrase in the invisible-text state whose angle rounds to 0.
bool IsInvisibleText(const CEDOCPhrase& phrase);

// Invisible text over a page image (option 0x0004) or a painted area (without it) marks the
// page scanned; the pictures under it go (unless 0x0100). When the pictures stay (0x0004 and
// 0x0100), all text goes with them unless 0x0200 keeps it; otherwise the invisible text is made
// visible, so that a scanned page never comes out empty.
void ResolveInvisibleText(ExtractionContext& context);

// Hidden phrases go; hidden glyphs are cut out of their phrases, splitting them where needed.
// Phrases without letters go too. `lettersMayBeHidden` false: no letter of the page is hidden,
// and none is read.
void RemoveHiddenText(CEDOCPage& page, bool lettersMayBeHidden = true);

// Form fields that share a name get flag 0x400.
void MarkSharedFieldNames(CEDOCPage& page);

// A run drawn twice over itself (fake bold, shadow) is kept once, its box the union of both.
void RemoveDuplicateRuns(CEDOCPage& page);

// RemoveHiddenText, then RemoveDuplicateRuns.
void RemoveHiddenAndDuplicateRuns(CEDOCPage& page, bool lettersMayBeHidden);

// Every font of the page takes the installed face name its face name maps to.
void ApplyInstalledFaceNames(CEDOCPage& page);
