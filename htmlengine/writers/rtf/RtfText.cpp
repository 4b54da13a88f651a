/*
 * Writes the text of items as RTF runs and lays out the text outside tables. WriteFlowBlock goes
 * through the items of one band, places each line by spacing, indents and tab stops, and hands the
 * glyphs to WriteRunText, which adds font changes and hyperlink fields. The writer keeps offsets
 * into the document body, and code that inserts text in the middle of the body has to move them
 * along. It also keeps the current font id, which is set to 0 when the next run must write its
 * format again. Several helpers serve the table column writer too.
 */
#include "htmlengine/writers/rtf/RtfText.h"

#include "htmlengine/reader/fonts/FontList.h"
#include "htmlengine/reader/objects/NumberTests.h"
#include "htmlengine/writers/rtf/RtfDxfWriter.h"
#include "platform/text/MarkupText.h"
#include "platform/text/TextCodec.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

namespace glean {

namespace {

// Changes ASCII letters only and maps one unit to one unit, so an index into the lowered text is
// also valid in the original.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// ASCII letters and the Latin letters from 0xC0 to 0x24F, without the multiplication and division
// signs that sit among them.
bool IsLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c < 0x250 && c != 0xD7 && c != 0xF7);
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool EndsLink(char16_t c) { return c == u',' || c == u')' || c == u']' || c == u'>' || c == u' '; }

const CFontListEntry* Entry(const CRtfDxfWriter& writer, int32_t id)
{
    return writer.fonts ? writer.fonts->FindById(id) : nullptr;
}

// A glyph whose font entry is not found counts with the item's average size, so that the size
// measures work without a font list too.
double GlyphSize(const CRtfDxfWriter& writer, const CTextItem& item, int32_t i)
{
    const CFontListEntry* entry = Entry(writer, item.fontIds[static_cast<size_t>(i)]);
    return entry ? entry->size : item.avgFontSize;
}

// Ranges include both ends and count glyphs from 0, unlike link ranges, which count from 1. Where
// ranges overlap, the later one wins. WriteRunFormat takes 1 as superscript and -1 as subscript.
int32_t ScriptPosition(const CTextItem& item, int32_t glyph)
{
    int32_t position = 0;
    for (int32_t r = 0; r < std::min(item.scriptCount, CTextItem::kMaxScripts); ++r) {
        const CTextScriptRange& range = item.scripts[static_cast<size_t>(r)];
        if (glyph >= range.first && glyph <= range.last) position = range.kind;
    }
    return position;
}

// A link's end: before the first "," ")" "]" ">" or blank; a link written as "<...>" ends
// at its ">".
int32_t LinkEnd(const std::u16string& text, int32_t start)
{
    const bool angled = start > 0 && text[static_cast<size_t>(start - 1)] == u'<';
    int32_t end = start;
    while (end < static_cast<int32_t>(text.size())) {
        const char16_t c = text[static_cast<size_t>(end)];
        if (angled ? c == u'>' : EndsLink(c)) break;
        ++end;
    }
    return end;
}

// Row numbers decide what shares a line, not coordinates, so a raised or lowered item still counts
// as being on it.
bool SameLineNext(const CTextItem& item, const CTextItem* next)
{
    return next && next->live == 1 && !next->isPicture && next->rowNumber == item.rowNumber;
}

bool FirstOfLine(const CTextItem& item)
{
    return !item.prevLinked || item.prevLinked->rowNumber < item.rowNumber;
}

} // namespace

double GlyphFontSize(const CRtfDxfWriter& writer, const CTextItem& item, int32_t i) { return GlyphSize(writer, item, i); }

void AppendRtfUnit(std::string& out, char16_t unit)
{
    if (unit == u'{' || unit == u'}' || unit == u'\\') {
        out += '\\';
        out += static_cast<char>(unit);
    } else if ((unit >= 0x20 && unit < 0x80) || (unit >= 0xA0 && unit < 0xFF)) {
        out += static_cast<char>(unit);
    } else {
        // Controls, the units that the 1252 page gives other letters (0x80 to 0x9F) and all
        // it cannot hold.
        out += "\\u";
        out += std::to_string(static_cast<int16_t>(unit));
        out += '?';
    }
}

bool ItemLooksLikeNumber(const CTextItem& item)
{
    if (item.count <= 0) return false;
    std::u16string text = item.Text();
    return LooksLikeNumber(text.data(), 0, static_cast<int>(text.size()), true);
}

double AverageGlyphSize(const CRtfDxfWriter& writer, const CTextItem& item)
{
    if (item.count <= 0) return item.avgFontSize;
    double sum = 0;
    for (int32_t i = 0; i < item.count; ++i) sum += GlyphSize(writer, item, i);
    return sum / item.count;
}

// An item without glyphs gives its average font size instead of 0, so that line heights built on
// the result do not collapse.
double LargestGlyphSize(const CRtfDxfWriter& writer, const CTextItem& item)
{
    double largest = 0;
    for (int32_t i = 0; i < item.count; ++i) largest = std::max(largest, GlyphSize(writer, item, i));
    return item.count > 0 ? largest : item.avgFontSize;
}

// A control word needs a delimiter before text, but a second blank would show up as a space; hence
// the look at the last character.
void AppendBlank(CRtfDxfWriter& writer)
{
    const std::string& body = writer.document.Body();
    if (body.empty() || body.back() != ' ') writer.document.Append(" ");
}

// The percentage by which the item's natural width must be stretched to fill its place: 95 points
// for a natural 100 gives 95. Widths of 5 points or less are too small for a useful ratio and give
// 100.
double ItemScale(CRtfDxfWriter& writer, CTextItem& item)
{
    const double width = item.textRight - item.left;
    const double natural = writer.measure.MeasureItemWidth(item, writer.fonts);
    return width > 5.0 && natural > 5.0 ? width / natural * 100.0 : 100.0;
}

// Does nothing while the font id stays the same, so a caller that needs the format written again
// sets currentFontId to 0 first.
void WriteRunFormat(CRtfDxfWriter& writer, int32_t fontId, int32_t position)
{
    if (fontId == writer.currentFontId) return;
    writer.currentFontId = fontId;
    const CFontListEntry* entry = Entry(writer, fontId);
    // Fixed-font documents keep the one format their body opens with.
    if (!entry) return;
    // \fs counts half points. Raised and lowered text is written at one and a half times its size,
    // since readers draw it smaller: 8 points give \fs24 there and \fs16 in plain text. Table mode
    // lifts sizes under 9 points to 9.
    double s = entry->size;
    if (writer.parameters.tableMode) s = std::max(s, 9.0);
    if (position == 1)
        writer.document.Printf("\\ul0\\super\\cf%d\\f%d\\fs%d", fontId - 1, fontId, TruncToInt32(s * 3));
    else if (position == -1)
        writer.document.Printf("\\ul0\\sub\\cf%d\\f%d\\fs%d", fontId - 1, fontId, TruncToInt32(s * 3 + 0.49));
    else
        writer.document.Printf("\\ul0\\nosupersub\\cf%d\\f%d\\fs%d", fontId - 1, fontId, TruncToInt32(s * 2 + 0.49));
    // The font list keeps no underline: every run is written plain.
    writer.document.Append(" ");
}

// Finds addresses in the item's own text and adds them to its link ranges up to the limit. Links
// already present win over any that would overlap them, so a second call on the same item does not
// add a link twice.
void FindTextLinks(CTextItem& item)
{
    if (item.linkCount >= CTextItem::kMaxLinks || item.count <= 0) return;
    const std::u16string text = item.Text();
    std::u16string lower(text.size(), u' ');
    std::transform(text.begin(), text.end(), lower.begin(), Lower);
    std::vector<int32_t> starts;
    for (const std::u16string_view pattern : {u"www.", u"http:", u"https:"})
        for (size_t at = lower.find(pattern); at != std::u16string::npos; at = lower.find(pattern, at + 1))
            starts.push_back(static_cast<int32_t>(at));
    std::sort(starts.begin(), starts.end());
    for (const int32_t start : starts) {
        if (item.linkCount >= CTextItem::kMaxLinks) break;
        int32_t end = LinkEnd(text, start);
        std::u16string target = text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
        // Only a link in angle brackets can still end in ")" here, because LinkEnd stops before
        // one in all other cases.
        if (end > start && text[static_cast<size_t>(end - 1)] == u')' &&
            (target.ends_with(u"htm)") || target.ends_with(u"html)"))) {
            --end;
            target.pop_back();
        }
        if (end <= start) continue;
        // A link cut by the line end goes on in the next line's item of the same font.
        const CTextItem* next = item.next;
        // The target takes in the rest from the next line, but the range stays within this item,
        // so only the glyphs here become part of this link.
        if (end == item.count && next && next->live == 1 && !next->isPicture && next->count > 0 &&
            next->rowNumber == item.rowNumber + 1 && next->fontIds[0] == item.fontIds[static_cast<size_t>(end - 1)]) {
            const std::u16string more = next->Text();
            target += more.substr(0, static_cast<size_t>(LinkEnd(more, 0)));
        }
        bool overlaps = false;
        // Compares one-based ranges that include both ends, hence start + 1 against end.
        for (int32_t k = 0; k < item.linkCount; ++k) {
            const CTextLinkRange& range = item.links[static_cast<size_t>(k)];
            if (start + 1 <= range.lastGlyph && end >= range.firstGlyph) overlaps = true;
        }
        if (overlaps) continue;
        std::string utf8 = platform::Utf16ToUtf8(target);
        std::string head = utf8.substr(0, 4);
        std::transform(head.begin(), head.end(), head.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
        if (head != "http") utf8 = "http://" + utf8;
        CTextLinkRange& range = item.links[static_cast<size_t>(item.linkCount++)];
        range.firstGlyph = start + 1;
        range.lastGlyph = end;
        range.target = std::move(utf8);
    }
}

// Writes the glyphs one by one, opening a field where a link starts and a new format where the
// font changes. `grouped` puts braces around the run, `keepHyphen` false drops one final hyphen,
// and `resetFont` forces a format at the first glyph.
void WriteRunText(CRtfDxfWriter& writer, CTextItem& item, bool grouped, bool keepHyphen, bool resetFont)
{
    CRtfDocument& out = writer.document;
    int32_t n = std::max(item.count, 0);
    if (!keepHyphen && n > 0 && item.text[static_cast<size_t>(n - 1)] == u'-') --n;
    if (grouped) {
        out.Append("{");
        writer.currentFontId = 0;
    }
    if (item.linkCount < CTextItem::kMaxLinks) FindTextLinks(item);
    const int32_t links = std::min(item.linkCount, CTextItem::kMaxLinks);
    int32_t open = -1; // the link whose field is open
    for (int32_t i = 0; i < n; ++i) {
        bool opened = false;
        if (open < 0)
            for (int32_t k = 0; k < links; ++k)
                if (item.links[static_cast<size_t>(k)].firstGlyph == i + 1) {
                    out.Append("{\\field{\\*\\fldinst {HYPERLINK ");
                    out.Append(platform::LinkTarget(item.links[static_cast<size_t>(k)].target));
                    out.Append(" }}{\\fldrslt {");
                    writer.linkOpen = true;
                    open = k;
                    opened = true;
                    break;
                }
        bool fresh = opened || (i == 0 && resetFont);
        // linkOpen stays set after a field is closed, on into the next item if need be. The
        // closing braces end the format written inside the field, so the first glyph after it must
        // write its own.
        if (writer.linkOpen && open < 0) {
            writer.linkOpen = false;
            fresh = true;
        }
        const int32_t fontId = item.fontIds[static_cast<size_t>(i)];
        if (fresh) writer.currentFontId = 0;
        if (fresh || fontId != writer.currentFontId) WriteRunFormat(writer, fontId, ScriptPosition(item, i));
        AppendRtfUnit(out.MutableBody(), item.text[static_cast<size_t>(i)]);
        // The three braces close the inner group, the result group and the field, in step with
        // those opened above.
        if (open >= 0 && item.links[static_cast<size_t>(open)].lastGlyph == i + 1) {
            out.Append("}}}");
            open = -1;
        }
    }
    // A link can reach past the last glyph written, for example when its final hyphen was dropped.
    // Its field must still be closed, or the braces of the document would not balance.
    if (open >= 0) out.Append("}}}");
    if (grouped) out.Append("}");
}

// a is the size in half points, n the number of glyphs and s the wanted width in percent. Letter
// spacing covers small corrections of type under 14.5 points: a 20 and s 98 give (98 - 103.5) * 20
// / 24, cut to -4 twips. Below 92.5 percent, spacing does the share down to 92.5 and
// CharScalePercent the rest.
int32_t CharExpandTwips(int32_t a, int32_t n, double s)
{
    const double t = s > 66.6 && s < 92.5 && a < 29 ? 92.5 : s;
    if (t >= 92.5 && s < 103.5 && a < 29) return TruncToInt32((t - (n > 70 ? 102.5 : 103.5)) * a / 24.0);
    return 0;
}

// Answers 100 where CharExpandTwips does the whole correction. From 66.6 to 92.5 percent the
// factor 40/37 takes out the 92.5 percent that the spacing covers: for s 80 that is 86.5, less
// 2.5, cut to 83. A single glyph that is no number stays within 80 to 120, everything else at 50
// or more.
int32_t CharScalePercent(int32_t a, int32_t n, double s, bool number)
{
    if (s >= 92.5 && s < 103.5 && a < 29) return 100;
    const double u = s > 66.6 && s < 92.5 && a < 29 ? s * 40.0 / 37.0 : s;
    if (n > 70) return std::max(50, TruncToInt32(u - 1.5));
    if (n == 1 && !number) return std::clamp(TruncToInt32(u - 2.5), 80, 120);
    return std::max(50, TruncToInt32(u - 2.5));
}

// Puts the stop into the paragraph's header and the "\tab" at the end of the body. A
// paragraphStart of 0 or less means that there is no header to write to, and then neither is
// written.
void InsertTabStop(CRtfDxfWriter& writer, int32_t x, bool dotLeader)
{
    if (writer.paragraphStart <= 0) return;
    char stop[48];
    const int n = std::snprintf(stop, sizeof stop, dotLeader ? "\\tldot\\tx%d" : "\\tx%d", x);
    std::string& body = writer.document.MutableBody();
    const long at = std::min<long>(writer.paragraphStart, static_cast<long>(body.size()));
    body.insert(static_cast<size_t>(at), stop, static_cast<size_t>(n));
    // The start moves past the new stop, so that the next one lands behind it. The other offsets
    // move only if they lie after the insertion.
    writer.paragraphStart = at + n;
    if (writer.lineTextStart > at) writer.lineTextStart += n;
    if (writer.lastSpaceBefore > at) writer.lastSpaceBefore += n;
    writer.document.Append("\\tab ");
}

bool StartsWithLineControl(const std::string& body, long position)
{
    return position >= 1 && static_cast<size_t>(position) < body.size() && body.compare(static_cast<size_t>(position), 5, "\\line") == 0;
}

// Adds a break inside text already written and moves the stored offsets that lie behind it. An
// offset equal to `position` stays, and so points at the break itself.
void InsertLineBreak(CRtfDxfWriter& writer, long position)
{
    std::string& body = writer.document.MutableBody();
    if (position <= 0 || static_cast<size_t>(position) > body.size()) return;
    // Looks for a break that is already there, so that no empty line appears: right at the place,
    // one character to either side, or ending just before it, with none, one or two characters
    // after "\line".
    for (long d : {0L, 1L, -1L, -5L, -6L, -7L})
        if (StartsWithLineControl(body, position + d)) return;
    // A blank already at this place serves as the delimiter of "\line"; otherwise the break brings
    // its own.
    const bool blank = static_cast<size_t>(position) < body.size() && body[static_cast<size_t>(position)] == ' ';
    body.insert(static_cast<size_t>(position), blank ? "\\line" : "\\line ");
    const long n = blank ? 5 : 6;
    if (writer.paragraphStart > position) writer.paragraphStart += n;
    if (writer.lineTextStart > position) writer.lineTextStart += n;
    if (writer.lastSpaceBefore > position) writer.lastSpaceBefore += n;
}

// Tells whether an item opens a list entry, such as "a.", "1. x", "12.", "b) x", "(a)" or "(12)".
// A digit with a full stop needs a third glyph, while a letter with one is enough by itself.
// WriteTableColumns starts a new paragraph at such an item.
bool StartsWithListMarker(const CTextItem& item, const CRtfDxfWriter& writer)
{
    const int32_t n = item.count;
    if (n <= 0) return false;
    // Reads past the item's end as 0, so that the tests below can use four glyphs of shorter
    // items.
    const auto at = [&](int32_t i) { return i < n ? item.text[static_cast<size_t>(i)] : u'\0'; };
    const char16_t c0 = at(0), c1 = at(1), c2 = at(2), c3 = at(3);
    if (n >= 2 && IsLetter(c0) && c1 == u'.') return true;
    if (n > 5 && c0 == u'!' && c1 == u' ') return true;
    if (n > 2) {
        if (IsDigit(c0) && c1 == u'.') return true;
        if (IsDigit(c0) && IsDigit(c1) && c2 == u'.') return true;
        if ((IsLetter(c0) || IsDigit(c0)) && c1 == u')') return true;
        if (c0 == u'(' && c2 == u')') return true;
    }
    if (n > 3 && c0 == u'(' && IsDigit(c2) && c3 == u')') return true;
    const CFontListEntry* entry = Entry(writer, item.fontIds[0]);
    const std::string face = entry ? entry->faceName : std::string();
    // In these symbol fonts the letter n draws a square bullet.
    if (n > 2 && c0 == u'n' && (face == "Wingdings" || (face == "GLW/ZapfDingbats" && c1 == u' '))) return true;
    return c0 == 0x2794 && face.find("Arial") != std::string::npos;
}

// Writes items from `first` for as long as they belong to its band and lie outside tables. The
// cursor in the text state is the height reached so far in twips below the margin; each new line
// is placed from it and then moves it on. If `first` itself does not belong, it comes back with
// nothing written.
CTextItem* WriteFlowBlock(CRtfDxfWriter& writer, CTextItem* first, bool absolute)
{
    CRtfDocument& out = writer.document;
    RtfTextState& st = writer.text;
    const BandMeasures& band = writer.pageState.band;
    const double margin = writer.MarginPoints();
    const auto belongs = [&](const CTextItem* item) {
        return item && item->live == 1 && !item->isPicture && !item->fullRow && item->tableNumber == 0 &&
               item->bandNumber == first->bandNumber;
    };

    // The block's scale: its wide items against their natural widths.
    double widthSum = 0, naturalSum = 0;
    for (CTextItem* item = first; belongs(item); item = item->next) {
        const double width = item->textRight - item->left;
        if (width <= 5.0 || item->count <= 0) continue;
        widthSum += width;
        naturalSum += writer.measure.MeasureItemWidth(*item, writer.fonts);
    }
    // One scale for the whole block keeps the letters of its lines alike. Items 5 points wide or
    // less are left out, because their ratio says little.
    const double blockScale = naturalSum > 5.0 ? widthSum / naturalSum * 100.0 : 100.0;
    const int32_t blockLeft = TruncToInt32((band.left - margin) * 20.0);
    const int32_t blockRight = CapTwips(TruncToInt32((band.right - margin) * 20.0));

    bool lastLineSet = false;
    int32_t lastLineBottom = 0;
    CTextItem* item = first;
    CTextItem* last = nullptr;
    for (; belongs(item); last = item, item = item->next) {
        if (item->count < 0) continue;
        CTextItem* const prev = item->prevLinked;
        CTextItem* const next = item->next;
        const bool blockFirst = item == first;
        if (item == writer.firstTextItem) st.carry = 20.0;

        // Geometry.
        const int32_t left = TruncToInt32((item->left - margin) * 20.0);
        const int32_t top = std::max(1, TruncToInt32((item->top - margin) * 20.0));
        int32_t lineBottom = std::max(top, TruncToInt32((item->bottom - margin) * 20.0));
        const double average = AverageGlyphSize(writer, *item);
        // The size in half points: the largest glyph, or the rounded average less one if that is
        // greater.
        int32_t a = TruncToInt32(std::max(LargestGlyphSize(writer, *item) * 2.0, TruncToInt32(average * 2.0 + 0.49) - 1.0) + 0.49);
        const bool firstOfLine = FirstOfLine(*item);
        // A larger item next on the line sets the line height, so its size is taken over. The
        // bottom drops by half the difference: from 20 to 28 half points that is 4 points.
        if (firstOfLine && SameLineNext(*item, next)) {
            const int32_t nextSize = TruncToInt32(next->avgFontSize * 2.0);
            if (nextSize > a) {
                const double half = (nextSize - a) / 2.0;
                a = nextSize;
                lineBottom = std::max(top, TruncToInt32(20.0 * (item->bottom + half - margin)));
            }
        }
        int32_t h = TruncToInt32(a * 11.5);
        const int32_t baseline = TruncToInt32(item->bottom);
        int32_t shift = TruncToInt32((baseline - item->bottom) * 2.0);
        if (item->bottom > baseline + 1.0 && lineBottom - TruncToInt32(h * 19.0 / 23.0 + st.carry) - st.cursor > 4 &&
            SameLineNext(*item, next) && next->bottom <= baseline)
            lineBottom = std::max(top, TruncToInt32(20.0 * (baseline - margin)));

        // Scale.
        const double width = item->textRight - item->left;
        double s = ItemScale(writer, *item);
        // The block's scale is used if it does not widen the item, or if the widened text still
        // ends 5 points before the next item or 10 points inside the right margin. Otherwise the
        // item keeps its own scale.
        if (blockScale <= s) {
            s = blockScale;
        } else {
            const double e = item->left + width * blockScale / s;
            if (SameLineNext(*item, next)) {
                if (e <= next->left - 5.0) {
                    s = blockScale;
                } else {
                    const double gap = next->left - item->textRight;
                    // A gap under 5 points is won back by narrowing, at most 3 percent: 200 points
                    // of text with a gap of 3 gives 1 - 2 / 200 = 0.99.
                    if (gap < 5.0) s *= std::max(0.97, 1.0 - (5.0 - gap) / std::max(width, 1.0));
                }
            } else if (e <= writer.pageWidth - margin - 10.0) {
                s = blockScale;
            }
        }

        // New line or same line.
        if (blockFirst) {
            lastLineSet = true;
            lastLineBottom = st.cursor;
        }
        // A line is new when it lies nearly a full line height below the last one, or when its row
        // number has grown. With h 230 and the last bottom at 1000, it must lie below 1200.
        const bool newLine = blockFirst || !lastLineSet || lineBottom > lastLineBottom + h - 30 ||
                             (item->rowNumber > first->rowNumber && prev && item->rowNumber > prev->rowNumber);
        if (!newLine) {
            if (left > blockLeft) {
                if (!firstOfLine && prev && prev->rowNumber == item->rowNumber && item->left < prev->textRight + 1.0)
                    out.Append("\\t ");
                else
                    InsertTabStop(writer, left, item->followsDotLeader && !firstOfLine);
            }
        } else {
            int32_t spacing = lineBottom;
            if (shift < -3) spacing -= 10 * -shift;
            // The line height shrinks to the room below the cursor, but not under nine tenths of
            // the type size.
            if (!blockFirst) h = std::min(h, spacing - st.cursor);
            h = std::max(h, 9 * a);
            const int32_t halfPoints = TruncToInt32(average * 2.0 + 0.49);
            const bool apart = prev && (prev->bottom + halfPoints < item->bottom || item->left > prev->textRight + halfPoints ||
                                        prev->left > item->textRight + halfPoints);
            // Once a frame is open the lines after it become frames too, because the flow has no
            // room left for them. Near the page bottom an item must stand apart from its
            // predecessor to open one.
            if (absolute || writer.absoluteFrameOpen || (item->bottom > writer.pageHeight - 20.0 && apart)) {
                const int32_t posx = CapTwips(left), posy = CapTwips(top);
                out.Printf("\\par\\pard\\qj\\pvpg\\phpg\\posx%d\\posy%d\\absw%d ", posx, posy, blockRight - posx);
                writer.paragraphStart = static_cast<long>(out.Position()) - 1;
                writer.absoluteFrameOpen = true;
                st.carry = 0;
                lastLineBottom = lineBottom;
            } else {
                // The page's first text, if it starts near the top, goes without a "\par" into the
                // paragraph that is already open; a break here would push it down by a line.
                if (item == writer.firstTextItem && st.cursor < 300 && st.cursor < top)
                    st.cursor = 0;
                else
                    out.Append("\\par\\pard");
                // After a table the text needs a new section, because \sectd sets the columns back
                // to one. \sbknone keeps it on the same page.
                if (blockFirst && prev && prev->tableNumber != 0 && prev->blockKind > 2) out.Append("\\sect\\sectd\\sbknone ");
                const int32_t li = CapTwips(blockLeft);
                // Empty lines of height h bridge a large distance; what is left, less than about
                // one line, becomes the space before.
                while (spacing - TruncToInt32(h * 19.0 / 23.0 + st.carry) - lastLineBottom > h) {
                    out.Printf("\\li%d\\sb0\\sl-%d\\slmult0", li, h);
                    out.Append("\\par\\pard");
                    st.cursor += h;
                    lastLineBottom = st.cursor;
                }
                int32_t sb = spacing - TruncToInt32(h * 19.0 / 23.0 + st.carry) - lastLineBottom;
                // If the line does not fit, its height is cut first, so that 19/23 of it fills the
                // room above the baseline.
                if (sb < 0 && h > 9 * a) {
                    h = std::max(9 * a, TruncToInt32((spacing - lastLineBottom - st.carry) * 23.0 / 19.0));
                    sb = spacing - TruncToInt32(h * 19.0 / 23.0 + st.carry) - st.cursor;
                }
                // A small overlap moves the recorded bottom down to where the line will really
                // land, so that the following lines are measured from there.
                if (sb < 0 && sb > -300) lineBottom -= sb;
                sb = std::max(sb, 0);
                st.carry = h * 4.0 / 23.0;
                out.Printf("\\li%d\\sb%d\\sl-%d\\slmult0", li, sb, h);
                out.Printf("\\fi%d ", std::max(0, left - blockLeft));
                // The offset of the blank after \fi, where InsertTabStop adds the stops for later
                // items of this line.
                writer.paragraphStart = static_cast<long>(out.Position()) - 1;
                lastLineBottom = lineBottom;
            }
        }
        // The cursor only goes down, so an item that lies higher than the text before it cannot
        // pull later lines up.
        if (blockFirst || newLine) st.cursor = std::max(st.cursor, lineBottom);
        st.lineBottom = lineBottom;

        // Baseline shift.
        if (shift < -2 && -shift > a * 0.2) shift = TruncToInt32(a * -0.2);
        if (shift >= 2 && shift <= 9)
            out.Printf("\\up%d ", shift);
        else if (shift <= -2 && shift >= -9)
            out.Printf("\\dn%d ", -shift);
        else
            out.Append("\\up0 ");

        const int32_t size = TruncToInt32(average * 2.0 + 0.49);
        out.Printf("\\expndtw%d\\charscalex%d", CharExpandTwips(size, item->count, s),
                   CharScalePercent(size, item->count, s, ItemLooksLikeNumber(*item)));
        AppendBlank(writer);
        WriteRunText(writer, *item, false, true, false);
    }
    // No item left means that the chain has ended, which the caller learns from null. Otherwise
    // the last item passed is returned, and the next one does not belong to this block.
    if (!item) return nullptr;
    return last ? last : first;
}

} // namespace glean
