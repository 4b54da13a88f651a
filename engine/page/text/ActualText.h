#pragma once
// The replacement text of a marked-content span (ActualText) as it overwrites the decoded text
// of shown strings: its bytes as UTF-16 units, then those units laid over the strings' units
// position by position. Pure functions; throw only std::bad_alloc.
#include "platform/text/SpanText.h"

#include <string>
#include <vector>

// `byteOrderMark`: the text was seen with a byte-order mark already, so its bytes are big-endian
// units (an odd last byte is dropped). Otherwise a leading FE FF marks big-endian units (an odd
// last byte is padded with 0), and without it each byte is one unit. A unit 0 becomes a space.
std::u16string ActualTextUnits(const std::string& bytes, bool byteOrderMark);

// Overwrites the units of `texts`, string after string, until `units` are used up; units below
// U+0020 become spaces. The strings keep their lengths, so glyph records stay aligned.
void ApplyActualText(const std::u16string& units, std::vector<std::u16string>& texts);


// Overwrites `texts` with the open span's text, going on from where its earlier strings left.
void ApplySpanText(platform::SpanText& span, std::vector<std::u16string>& texts);
