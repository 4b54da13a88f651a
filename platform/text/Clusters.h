#pragma once
// Which characters belong with the one before them in one shown sign: a reader shapes such a
// sign (a letter and its accents, an emoji with its skin tone, a joined emoji sequence, a
// keycap, a flag) only when all of it stands in one face.
namespace platform {

// Whether `c` continues the sign that `previous` ends: combining marks, joiners, variation
// selectors, emoji modifiers and tags, the character after a zero-width joiner, and the second
// regional indicator of a flag (any regional indicator after another).
bool ContinuesCluster(char32_t previous, char32_t c);

// Whether `c` is a nonspacing mark (general category Mn, Basic Multilingual Plane).
bool IsNonspacingMark(char32_t c);

// A letter of the Hebrew, Arabic, Syriac, Thaana or N'Ko blocks (their presentation forms too),
// which a phrase holds in drawn order, the reverse of reading order.
bool IsRightToLeftLetter(char32_t c);

} // namespace platform
