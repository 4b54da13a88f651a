/*
 * Turns the style objects into CSS text appended to the sink. WriteClassRule puts the declarations
 * from a style's WriteProperties inside a numbered selector; WriteProperties alone gives the same
 * text for an inline style. Several properties are left out at their neutral value, so the element
 * keeps what the browser or its parent gives it.
 */
#include "engine/html/HtmlStyles.h"

namespace html {

namespace {

// Red is the lowest byte: 0x00336699 gives red 0x99, green 0x66 and blue 0x33, written as #996633.
int Red(int32_t colour) { return colour & 0xFF; }
int Green(int32_t colour) { return (colour >> 8) & 0xFF; }
int Blue(int32_t colour) { return (colour >> 16) & 0xFF; }

} // namespace

void WriteColour(TextSink& sink, const char* format, uint32_t colour)
{
    // kNoColour has its three colour bytes at 0 and would come out as black, so callers test for
    // it first.
    const auto value = static_cast<int32_t>(colour);
    HtmlPrint(sink, format, Red(value), Green(value), Blue(value));
}

void CHTMLProps::WriteClassRule(TextSink& sink, int classNumber) const
{
    HtmlPrint(sink, ".%s%d{", ClassPrefix(), classNumber);
    WriteProperties(sink);
    HtmlPrint(sink, "}\n");
}

// AddStyle lets equal styles share one class, so a field that WriteProperties writes must be
// compared here too.
bool CHTMLFontProps::operator==(const CHTMLFontProps& other) const
{
    return flags == other.flags && size == other.size && face == other.face && colour == other.colour &&
           lineHeight == other.lineHeight && leftMargin == other.leftMargin && baselineShift == other.baselineShift;
}

void CHTMLFontProps::WriteProperties(TextSink& sink) const
{
    if ((flags & (kItalic | kBold)) || size > 0 || !face.empty()) {
        sink += "font:";
        if (flags & kItalic)
            sink += " italic";
        if (flags & kBold)
            sink += " bold";
        if (size > 0)
            HtmlPrint(sink, " %dpx", size);
        if (!face.empty())
            HtmlPrint(sink, " '%s'", face);
        sink += ";";
    }
    // Both lines go into one declaration, since a second text-decoration would replace the first.
    if (flags & (kUnderline | kLineThrough))
        HtmlPrint(sink, "text-decoration:%s%s;", (flags & kUnderline) ? " underline" : "",
                  (flags & kLineThrough) ? " line-through" : "");
    // Black is left out just as kNoColour is; such text takes the colour it inherits.
    if (colour != kNoColour && colour != 0)
        WriteColour(sink, "color: #%02x%02x%02x;", colour);
    if (leftMargin > 0)
        HtmlPrint(sink, "margin-left: %dpx;", leftMargin);
    // Must follow the font shorthand, which resets line-height.
    HtmlPrint(sink, "line-height: %dpx;", lineHeight);
    // A positive shift raises the text, a negative one lowers it, and the lines around it stay in
    // place.
    if (baselineShift != 0)
        HtmlPrint(sink, "position: relative; bottom: %dpx;", baselineShift);
}

const char* RotationTransform(int degrees)
{
    // Matches exact values only: -90 or 450 gives null. The filter's rotation counts quarter
    // turns, so 270 degrees is 3.
    switch (degrees) {
    case 90:
        return "-webkit-transform: rotate(90deg);-moz-transform: rotate(90deg);filter: "
               "progid:DXImageTransform.Microsoft.BasicImage(rotation=1);direction: ltr;block-progression: rl;";
    case 180:
        return "-webkit-transform: rotate(180deg);-moz-transform: rotate(180deg);filter: "
               "progid:DXImageTransform.Microsoft.BasicImage(rotation=2);direction: rtl;block-progression: bt;";
    case 270:
        return "-webkit-transform: rotate(270deg);-moz-transform: rotate(270deg);filter: "
               "progid:DXImageTransform.Microsoft.BasicImage(rotation=3);direction: rtl;block-progression: lr;";
    default: return nullptr;
    }
}

void CHTMLParaProps::WriteProperties(TextSink& sink) const
{
    // The values look like bits but are not combined: kLeft | kRight is 3 and writes no alignment.
    switch (alignment) {
    case kLeft: sink += "text-align: left;"; break;
    case kRight: sink += "text-align: right;"; break;
    case kCentre: sink += "text-align: center;"; break;
    case kJustify: sink += "text-align: justify;"; break;
    default: break;
    }
    if (paddingLeft > 0)
        HtmlPrint(sink, "padding-left: %dpx;", paddingLeft);
    if (paddingRight > 0)
        HtmlPrint(sink, "padding-right: %dpx;", paddingRight);
    if (paddingTop > 0)
        HtmlPrint(sink, "padding-top: %dpx;", paddingTop);
    if (paddingBottom > 0)
        HtmlPrint(sink, "padding-bottom: %dpx;", paddingBottom);
    // Written even when 0, because browsers give paragraphs margins of their own.
    HtmlPrint(sink, "margin-top: %dpx;margin-bottom: 0px;", marginTop);
    // Negative values count here, unlike the paddings: they start the first line left of the
    // others.
    if (textIndent != 0)
        HtmlPrint(sink, "text-indent: %dpx;", textIndent);
    // Without a transform the rotated size is not written either.
    if (const char* transform = RotationTransform(rotation)) {
        sink += transform;
        if (rotation == 180)
            HtmlPrint(sink, "height:%dpx;width:%dpx;", rotatedWidth, rotatedHeight);
        else
            HtmlPrint(sink, "width:%dpx;height:%dpx;", rotatedWidth, rotatedHeight);
    }
    if (noWrap)
        sink += "white-space: nowrap;";
    // A browser that does not know the value "anywhere" drops the second declaration and keeps the
    // first.
    if (breakWords)
        sink += "word-wrap: break-word;overflow-wrap: anywhere;";
}

void CHTMLTableProps::WriteProperties(TextSink& sink) const
{
    HtmlPrint(sink, "width: %dpx;", width);
    if (marginLeft > 0)
        HtmlPrint(sink, "margin-left: %dpx;", marginLeft);
    if (marginTop > 0)
        HtmlPrint(sink, "margin-top: %dpx;", marginTop);
    // Only slant, weight, size, face and colour of the table's font are written, yet the whole
    // font is compared, so tables differing just in line height get separate classes.
    sink += "font:";
    if (font.flags & CHTMLFontProps::kItalic)
        sink += " italic";
    if (font.flags & CHTMLFontProps::kBold)
        sink += " bold";
    HtmlPrint(sink, " %dpx '%s';", font.size, font.face);
    if (font.colour != kNoColour && font.colour != 0)
        WriteColour(sink, "color: #%02x%02x%02x;", font.colour);
}

void CHTMLRowProps::WriteProperties(TextSink& sink) const
{
    HtmlPrint(sink, "height: %dpx;", height);
}

void CHTMLCellProps::WriteProperties(TextSink& sink) const
{
    // A side's colour counts only when its bit is set: borders 5 draws left and top.
    if (borders & kLeft)
        WriteColour(sink, "border-left: #%02x%02x%02x 1px solid;", leftColour);
    if (borders & kRight)
        WriteColour(sink, "border-right: #%02x%02x%02x 1px solid;", rightColour);
    if (borders & kTop)
        WriteColour(sink, "border-top: #%02x%02x%02x 1px solid;", topColour);
    if (borders & kBottom)
        WriteColour(sink, "border-bottom: #%02x%02x%02x 1px solid;", bottomColour);
    HtmlPrint(sink, "padding: 0px;margin: 0px;width: %dpx;vertical-align: bottom;", width);
    // Unlike text colours, a black background (0) is written; only kNoColour leaves it out.
    if (background != kNoColour)
        WriteColour(sink, "background: #%02x%02x%02x;", background);
}

} // namespace html
