#pragma once
// Helpers over zero-terminated UTF-16 text (char16_t). Comparisons are ordinal by unsigned
// code units. Arguments must be valid zero-terminated texts; nothing throws.
#include <cstddef>

int TextLength(const char16_t* text);
// Copies including the terminator; `target` must have room.
char16_t* CopyText(char16_t* target, const char16_t* source);
int CompareText(const char16_t* a, const char16_t* b);
int CompareTextN(const char16_t* a, const char16_t* b, int n);
// The terminator is never found.
const char16_t* FindChar(const char16_t* text, char16_t unit);
const char16_t* FindLastChar(const char16_t* text, char16_t unit);
// An empty needle is found at the start.
const char16_t* FindText(const char16_t* text, const char16_t* needle);
