#pragma once
// Passes over a page's phrase list that the loader and the run writers share. Nothing here
// throws except on allocation failure.
class CEDOCObList;
class CEDOCPhrase;
class CEDOCFontExt;

// Short runs of dots or dashes, two underscores or two blanks are words, not leaders or
// gaps: they become text (kind 1); two underscores or two blanks take the carried-over flag
// 0x40 from the phrase before them.
void NormalizePhraseKinds(CEDOCObList& phrases);
// Every underscore run becomes text (kind 1), then NormalizePhraseKinds, in one walk of the
// list: the loader's order.
void UnderscoresToTextAndNormalizeKinds(CEDOCObList& phrases);
// What UnderscoresToTextAndNormalizeKinds does to one phrase that is no run of two blanks, for
// a walk made anyway; true for such a run, which needs the phrase before it and is left.
bool UnderscoresToTextAndNormalizeKindLeavingSpaces(CEDOCPhrase& phrase);

// Deletes and takes out of the list every phrase with a font whose text is empty or blanks
// (U+0020) only; other objects stay.
void RemoveBlankPhrases(CEDOCObList& objects);

// The index of the first font of `fonts` whose font part equals the format's (colours, size,
// flags and marker are not compared); otherwise a copy of the format is appended (the list
// owns it) and its index returned.
int FindOrAddFont(CEDOCObList& fonts, const CEDOCFontExt& format);
