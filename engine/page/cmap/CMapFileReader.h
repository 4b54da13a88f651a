#pragma once
// Pieces shared by the readers of the line-oriented CMap files in the resource folder (the
// predefined CMaps and the UCS2 files). They read a std::istream and throw nothing but
// std::bad_alloc; the end of the stream shows in their results.
#include <cstdint>
#include <istream>
#include <string>

// Lines are read into buffers of this size: at most 127 characters, the rest of a longer line
// coming as the next line.
inline constexpr int kCMapLineSize = 128;

// One line; false when the stream had nothing left.
bool ReadCMapLine(std::istream& in, char (&line)[kCMapLineSize]);

// Skips to the next '<' and reads the hexadecimal number up to the next '>' (most significant
// digit first, stopping at the first other byte; more than eight digits keep the low 32 bits).
// `digits` counts the digits taken. False when the stream ends first.
bool ReadHexField(std::istream& in, uint32_t& value, int& digits);

// Consumes the stream up to and including the next LF or CR.
void SkipRestOfLine(std::istream& in);

// The integer at the start of text as atoi reads it (white space, sign, digits), saturating at
// the int range instead of overflowing.
int LeadingInteger(const char* text);

// `name` in the resource folder. A folder written with a trailing backslash (the Windows form of
// the data folder) is taken as ending in a separator.
std::string ResourcePath(const std::string& folder, const std::string& name);
