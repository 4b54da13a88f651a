#pragma once
// Unicode's non-spacing marks (general category Mn): accents and vowel signs that a font draws
// over the letter before them, taking no room of their own.

namespace platform {

bool IsNonSpacingMark(char32_t c);

} // namespace platform
