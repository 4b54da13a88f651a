#pragma once
// Classes of single UTF-16 code units that text showing uses to choose character sets, and the
// byte swap of a code unit. The Contains forms read a zero-terminated text (null: false) and
// are true when any unit is in the class. Throws nothing.
#include <cstdint>

void SwapBytes16(uint16_t& unit);

bool IsCJKCodeUnit(char16_t unit);
bool ContainsCJK(const char16_t* text);
bool IsCJKCompatibilityForm(char16_t unit);
bool ContainsCJKCompatibilityForm(const char16_t* text);
bool IsLetterlikeSymbol(char16_t unit);
bool IsCyrillicCodeUnit(char16_t unit);
