#pragma once
// Text showing: the strings of one Tj, TJ, ' or " operator become phrases of the page being
// extracted, with their letters and fonts. ShowText checks the size and the single-glyph Type 3
// guard, prepares the run (font summary, decoded strings, spaces-known flag), lays any pending
// ActualText over the decoded text, places the glyphs and writes the advanced text matrix back
// into the interpreter's text state. A missing or unusable font sets the context's status bit
// 0x01 and shows nothing; no font failure leaves ShowText. What the handle interface throws
// while a font dictionary is read passes through.
#include "engine/page/text/SimpleTextString.h"
#include "engine/page/text/Type0TextString.h"

#include <string>

class CMapCache;
class ExtractionContext;
class OrelText;
struct FontTextInfo;
struct TextRun;

void ShowText(OrelText& request, ExtractionContext& context, OrelText* actualText);

// Fills the run for the request, whose effective font size the caller has worked out; false
// (nothing to show) when the font is missing or has no summary, which sets status bit 0x01.
bool PrepareTextRun(OrelText& request, ExtractionContext& context, TextRun& run, double effectiveSize);

// One shown string in the run's font: its text, one code and one metric record per text unit.
DecodedString DecodeTextString(const std::string& bytes, bool fromHex, const FontTextInfo& info, const OrelFont& font,
                               const Type0Streams& streams, const CMapCache& cmaps);
// The same into `out`, whose earlier contents go.
void DecodeTextString(const std::string& bytes, bool fromHex, const FontTextInfo& info, const OrelFont& font,
                      const Type0Streams& streams, const CMapCache& cmaps, DecodedString& out);
