#pragma once
// Small scanners shared by the content tokenizer, the font and CMap readers and the inline-image
// reader. They own nothing. ReadHexBytes and FindKeyword read through a StringIterator and throw
// what it throws; the others throw nothing.
#include "engine/page/content/StringIterator.h"
#include "platform/lex/PdfChars.h"

#include <istream>
#include <string>

// '0'-'9', 'a'-'f', 'A'-'F' give 0-15; any other byte -1.
using tide::lex::HexDigitValue;

// Whether the four bytes at p (the caller guarantees them) end an inline image: a white-space
// byte, "EI" and a white-space byte; or "EI", a line end and 'Q' or 'q'.
bool IsInlineImageEnd(const char* p);

// The index of the first keyword completed in the data, the cursor left on the byte after it;
// -1 at the end of the data. `keywords` ends with an empty string. A keyword counts only once a
// byte follows it; no word boundary is needed.
int FindKeyword(StringIterator& it, const char* const* keywords);

// Copies bytes until `delimiter`, LF or CR (none stored), the end of the stream or n - 1 bytes,
// then terminates `buffer` with NUL. Answers how many bytes were taken from the stream, the
// line end included: 0 means the stream had nothing left.
int ReadLine(std::istream& in, char* buffer, int n, char delimiter);

// Cursor at '<': the hexadecimal digits up to '>' as bytes, high digit first; other bytes are
// ignored and a lone last digit is the high half of a byte. The cursor ends after '>'.
void ReadHexBytes(StringIterator& it, std::string& out);
