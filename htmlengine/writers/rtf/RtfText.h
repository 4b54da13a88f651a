#pragma once
// The text machinery of the RTF writer: run formats and run text (with links found in the
// text), the fitting values that keep a line at its PDF width, the buffer insertions (tab
// stops, line breaks) and the flow-text writer. Everything writes into the writer's document
// and page state; nothing throws but allocation failure.
#include "platform/text/RtfUnits.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace glean {

class CRtfDxfWriter;
class CTextItem;

// One UTF-16 unit of text: "{", "}" and "\" escaped, printable units of the 1252 code page
// as their byte, any other unit as "\u<signed 16-bit value>?". Both RTF writers write text so.
void AppendRtfUnit(std::string& out, char16_t unit);

// Twips of a length in points, truncated toward zero and capped at 31680.
inline int32_t Twips(double points) { return platform::TwipsFromPoints(points); }
using platform::CapTwips;

// Writes the character format of `fontId` unless it is the current one; `position` 1
// superscript, -1 subscript, else normal.
void WriteRunFormat(CRtfDxfWriter& writer, int32_t fontId, int32_t position);
// Writes the item's glyphs: links found in the text become fields, a final "-" goes unless
// grouped or `keepHyphen`; `grouped` wraps the run in braces; `resetFont` writes the first
// glyph's format afresh.
void WriteRunText(CRtfDxfWriter& writer, CTextItem& item, bool grouped, bool keepHyphen, bool resetFont);
// Records on `item` the links its text holds ("www.", "http:", "https:"), up to two in all.
void FindTextLinks(CTextItem& item);

// "\charscalex" and "\expndtw" values of an item: `a` its size in half-points, `n` its glyph
// count, `s` its scale in percent.
int32_t CharScalePercent(int32_t a, int32_t n, double s, bool number);
int32_t CharExpandTwips(int32_t a, int32_t n, double s);

// A tab stop at x twips in the paragraph being written, and "\tab ".
void InsertTabStop(CRtfDxfWriter& writer, int32_t x, bool dotLeader);
// "\line" at a body position unless one stands there or just around it.
void InsertLineBreak(CRtfDxfWriter& writer, long position);
bool StartsWithLineControl(const std::string& body, long position);
// Whether the item's text begins like a list entry.
bool StartsWithListMarker(const CTextItem& item, const CRtfDxfWriter& writer);
// Whether the item's text looks like a number.
bool ItemLooksLikeNumber(const CTextItem& item);

// Appends a blank unless the body already ends with one.
void AppendBlank(CRtfDxfWriter& writer);
// The item's scale in percent: its width against its natural width (100 when either is 5
// points or less).
double ItemScale(CRtfDxfWriter& writer, CTextItem& item);
// The average of the item's glyph font sizes in points.
double AverageGlyphSize(const CRtfDxfWriter& writer, const CTextItem& item);
double LargestGlyphSize(const CRtfDxfWriter& writer, const CTextItem& item);
// The font size of glyph i in points.
double GlyphFontSize(const CRtfDxfWriter& writer, const CTextItem& item, int32_t i);

// Writes the block of flow text that starts at `first`; answers its last item, or null when
// the chain ended.
CTextItem* WriteFlowBlock(CRtfDxfWriter& writer, CTextItem* first, bool absolute);
// Writes the frame block that starts at `first`; answers its last item, or null when the
// chain ended.
CTextItem* WriteFrameBlock(CRtfDxfWriter& writer, CTextItem* first, bool absolute);

using platform::TruncToInt32;

} // namespace glean
