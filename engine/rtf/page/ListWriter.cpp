/*
 * Writes the lines of a recognised list as RTF list paragraphs inside one group. The levels are
 * gathered from the marker lines first and handed to the ListNumbering, which then supplies a list
 * number for each item, while lines without a marker become continuation paragraphs. Gaps between
 * lines turn into blank paragraphs of exact height. The numbering object carries its counters from
 * one call to the next, so a list that goes on needs the same object as the part before it.
 */
#include "engine/rtf/page/ListWriter.h"

#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPhrase.h"

#include "platform/text/Formatted.h"
#include "platform/text/RtfUnits.h"

#include <algorithm>
#include <cmath>

namespace {

// Twips rounded half away from zero.
int Signed(float points)
{
    const double t = std::trunc(std::fabs(static_cast<double>(points)) * 20.0 + 0.5);
    // The cap keeps the cast within int for huge coordinates. In the normal range -0.125 points
    // are 2.5 twips and give -3.
    const double clamped = std::min(t, 2.0e9);
    return static_cast<int>(points < 0 ? -clamped : clamped);
}

// Twips from the text's right edge to the area's right, for a line that stands in from it.
int RightIndent(const ListLine& line, const ListArea& area)
{
    if (line.empty || !line.rightIndent)
        return 0;
    return std::max(0, platform::TwipsRounded(area.right - line.right));
}

// A negative value is an exact height in twips; a positive one is a multiple in which 240 is
// single spacing, so 360 means one and a half lines. Single spacing writes nothing, as \pard has
// already set it.
void WriteSpacing(std::string& out, int spacing)
{
    if (spacing < 0)
        platform::AppendPrintf(out, "\\sl%d\\slmult0 ", spacing);
    else if (spacing != 240)
        platform::AppendPrintf(out, "\\sl%d\\slmult1 ", spacing);
}

// Blank exact-height paragraphs standing for the gap between two lines: 10 points each while
// more than 20 are left, then the rest.
void WriteGap(std::string& out, float gap, const ListArea& area)
{
    const char* direction = area.rightToLeft ? "\\rtlpar" : "";
    // The cap at the page's height bounds the number of paragraphs a stray coordinate can produce.
    gap = std::min(gap, std::max(area.pageHeight, 0.0f));
    // A gap of 35 points gives two paragraphs of 10 points and a last one for the remaining 15.
    while (gap > 20) {
        platform::AppendPrintf(out, "\\pard%s\\sl-%d\\slmult0\\par\n", direction, 200);
        gap -= 10;
    }
    if (platform::TwipsDown(gap) > 0)
        platform::AppendPrintf(out, "\\pard%s\\sl-%d\\slmult0\\par\n", direction, platform::TwipsDown(gap));
}

std::vector<ListLevelFormat> LevelsOf(const std::vector<ListLine>& lines)
{
    std::vector<ListLevelFormat> levels;
    for (const ListLine& line : lines) {
        if (!line.marker)
            continue;
        const auto depth = static_cast<size_t>(std::clamp(line.depth, 0, ListNumbering::kMaxLevels - 1));
        if (depth >= levels.size())
            levels.resize(depth + 1, {-1, {}});
        // The first marker seen at a depth decides its format; -1 stands for a depth not met yet.
        if (levels[depth].format < 0)
            levels[depth] = {line.format, line.markerText};
    }
    // Depths that were skipped become decimal levels: markers at depths 0 and 2 alone still give
    // three levels.
    for (ListLevelFormat& level : levels)
        if (level.format < 0)
            level = {2, {}};
    return levels;
}

void WriteMarkerLine(std::string& out, const ListLine& line, int list, const ListArea& area)
{
    // The listtext group repeats the marker as plain text, for readers that do not number lists
    // themselves.
    out += "{\\listtext{\\pard\\plain ";
    if (line.format == 0)
        out += "\\'95";
    else
        out += "{" + line.markerRun + " }";
    out += "\\tab}}\\pard";
    if (area.rightToLeft)
        out += "\\rtlpar";
    out += "\\plain \n";
    // The marker's formatting has to follow \plain, which would reset it.
    out += line.markerFormat;
    out += area.alignment;
    const bool some = !line.empty;
    // The left indent is where the text starts, and the first line hangs back to the marker. With
    // the area at 54, the marker at 72 and the text at 90 points, that is \lin720 and \fi-360.
    platform::AppendPrintf(out, "\\fi%d\\nowidctlpar\\jclisttab\\tx%d\\faauto\\ls%i\\ilvl%i\\rin%d\\nooverflow\\lin%d\\itap0 ",
                           some ? Signed(line.markerLeft - line.left) : 0,
                           some ? Signed(line.left + line.firstLineOffset - area.left) : 0, list,
                           std::clamp(line.depth, 0, ListNumbering::kMaxLevels - 1), RightIndent(line, area),
                           some ? Signed(line.left - area.left) : 0);
    WriteSpacing(out, line.lineSpacing);
    out += line.body;
    out += "\\par\n";
}

void WriteContinuationLine(std::string& out, const ListLine& line, const ListArea& area)
{
    // An empty line is only a \par, with no indents taken from its coordinates.
    if (!line.empty) {
        out += "{\\listtext\\tab}\\pard";
        if (area.rightToLeft)
            out += "\\rtlpar";
        out += area.alignment;
        if (Signed(line.firstLineOffset) != 0)
            platform::AppendPrintf(out, "\\fi%d", Signed(line.firstLineOffset));
        platform::AppendPrintf(out, "\\nowidctlpar\\jclisttab\\faauto\\rin%d\\nooverflow\\lin%d\\itap0 ", RightIndent(line, area),
                               std::max(0, Signed(line.left - area.left)));
        WriteSpacing(out, line.lineSpacing);
        out += line.body;
    }
    out += "\\par\n";
}

} // namespace

bool IsSymbolBullet(const CEDOCPhrase& marker)
{
    if (marker.text.GetLength() != 1)
        return false;
    const char16_t c = marker.text.GetAt(0);
    if (c >= 0xE000 && c <= 0xF8FF)
        return true;
    // A control character: the PDF's own glyph (a Type 3 dot, say) had no character.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return true;
    const CEDOCFont* font = marker.font;
    if (!font)
        return false;
    if (font->charsetRow == 2 || font->charsetRow == 3)
        return true;
    std::u16string_view face(font->faceName.GetData() ? font->faceName.GetData() : u"",
                              static_cast<size_t>(std::max(font->faceName.GetLength(), 0)));
    // A subset tag is six characters and a plus sign, so "ABCDEF+Wingdings" is compared as
    // "Wingdings".
    if (face.size() > 7 && face[6] == u'+')
        face.remove_prefix(7);  // a subset's tag
    // Only the beginning has to match, so "Wingdings-Regular" counts as well.
    for (std::u16string_view name : {u"Symbol", u"ZapfDingbats", u"Wingdings", u"Webdings", u"Dingbats"})
        if (face.substr(0, name.size()) == name)
            return true;
    return false;
}

void WriteListParagraphs(std::string& out, const std::vector<ListLine>& lines, ListNumbering& numbering,
                         const ListArea& area)
{
    // Starting at -1 makes the first item of a new list enter every level from 0 down to its own.
    int previousDepth = -1;
    if (area.goesOn) {
        numbering.GoOn(LevelsOf(lines));
        // For a list that goes on, the first item's depth counts as already entered; otherwise its
        // level would be set back to its start and the numbers would not continue.
        const auto first = std::find_if(lines.begin(), lines.end(), [](const ListLine& line) { return line.marker; });
        if (first != lines.end())
            previousDepth = std::clamp(first->depth, 0, ListNumbering::kMaxLevels - 1);
    } else {
        numbering.BeginList(LevelsOf(lines));
    }
    out += "{";
    float previousBottom = area.top;
    for (const ListLine& line : lines) {
        // Vertical positions grow upwards, so the gap is the last bottom minus this line's top.
        WriteGap(out, previousBottom - line.top, area);
        if (line.marker && line.empty && line.format == 0) {
            // A symbol bullet with no text beside it (a piece of a drawing or formula taken for
            // a marker) is no item: written as one, it shows a bullet the page does not have.
            WriteGap(out, line.top - line.bottom, area);
        } else if (line.marker) {
            const int depth = std::clamp(line.depth, 0, ListNumbering::kMaxLevels - 1);
            // A run of items deeper than the last item counts again from its level's start.
            for (int d = previousDepth + 1; d <= depth; ++d)
                numbering.EnterLevel(d);
            // With depths 0, 1, 1, 0, 1 the last item enters level 1 again, so its "a" fits the
            // same definition after an earlier "a" and "b". Without that reset Item() would start
            // a new definition.
            previousDepth = depth;
            WriteMarkerLine(out, line, numbering.Item(depth, line.format, line.markerText, line.markerFormat), area);
        } else {
            WriteContinuationLine(out, line, area);
        }
        // This is set for skipped symbol bullets too, as their height has already been written as
        // a gap.
        previousBottom = line.bottom;
    }
    out += "}";
}
