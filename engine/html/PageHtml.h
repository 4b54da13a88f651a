#pragma once
// The HTML of one page model: its positioning rules go into the document's style block, its
// DIVs (page, pictures, text boxes, nested blocks and the zones of the leaves) into the body.
// Nothing here fails; what the sink cannot take is the sink's concern. Throws only on
// allocation failure.
#include "engine/html/HtmlLeaves.h"
#include "engine/html/HtmlPrint.h"
#include "engine/html/HtmlSettings.h"
#include "engine/html/HtmlStyleSheet.h"
#include "engine/html/PageModel.h"
#include "engine/html/ScriptTables.h"
#include "engine/html/StyleCollection.h"

namespace html {

// The page's rules; not called in plain mode.
void WritePageStyles(CPXPage& page, HTML4ConversionSettings& settings, HtmlStyleSheet& sheet, TextSink& sink);
// The page's DIVs; with `scriptTables` its tables are empty elements the script fills.
void WritePageDivs(CPXPage& page, HTML4ConversionSettings& settings, ScriptTables* scriptTables,
                   HtmlStyleSheet& sheet, TextSink& sink);

// The margins that put a box turned about its centre back into its place (all 0 unless the
// angle rounds to 90 or 270).
struct BoxMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool IsZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
};
BoxMargins RotatedMargins(int width, int height, float angle, int variant);

// An element's style and class attributes from a pair of styles (paragraph and font, row and
// cell): the inline styles and the margins (when not all 0) in one style attribute, and the
// classes of the styles that are not inline in one class attribute.
struct ElementStyle {
    const CHTMLProps* inlineStyle;
    const char* prefix;
    int classNumber;
};
void WriteElementStyle(TextSink& sink, const ElementStyle& first, const ElementStyle& second,
                       const BoxMargins& margins = {});

// The opening paragraph tag of a cell, with its rotated variants.
void WriteCellParagraphStart(const CPXCell& cell, HTML4ConversionSettings& settings, TextSink& sink);
// A zone's phrases: text, inline pictures and form fields, with their no-break and break tags.
void WritePhraseList(const Owned<CPXPhraseBase>& phrases, HTML4ConversionSettings& settings, TextSink& sink);

} // namespace html
