/*
 * Turns the items of table cells into RTF paragraphs that flow down newspaper columns.
 * MarkCellParagraphs walks the chain first and sets paragraphEnd on items that close a paragraph.
 * WriteTableColumns then takes one paragraph per call: it scans the items for measures, writes a
 * header that brings the text to its PDF height, and writes the items with tabs and line breaks.
 * The cursor, carry and tallest column bottom in the writer's text state tie the calls together,
 * so a table's first cell must come before its other columns. Item coordinates are points; table
 * positions and the positions written are twips, twenty to the point.
 */
#include "htmlengine/writers/rtf/RtfTableColumns.h"

#include "htmlengine/writers/rtf/RtfDrawing.h"
#include "htmlengine/writers/rtf/RtfDxfWriter.h"
#include "htmlengine/writers/rtf/RtfShapes.h"
#include "htmlengine/writers/rtf/RtfText.h"

#include "htmlengine/reader/objects/NumberTests.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace glean {

namespace {

constexpr int32_t kMax = CRtfDocument::kMaxPaperTwips;

double Width(const CTextItem& item) { return item.textRight - item.left; }
bool StartsColumn(int32_t kind) { return kind == kTableFirst || kind == kTableColumn || kind == kTableLastColumn; }
// Relies on the order of the block kinds: kTableLast and every kind numbered after it end the
// table, so a new kind has to be placed with care.
bool EndsTable(int32_t kind) { return kind >= kTableLast; }

bool EndsWith(const std::string& body, char c) { return !body.empty() && body.back() == c; }

// The body ends in a break when its last six or last seven characters begin with "\line".
bool CellEndsInBreak(const std::string& body)
{
    for (size_t tail : {size_t{6}, size_t{7}})
        if (body.size() >= tail && body.compare(body.size() - tail, 5, "\\line") == 0) return true;
    return false;
}

// Cuts a closing "\line" together with the one or two characters after it, so that a cell does not
// end in an empty line. The second length is tried on the body as the first left it.
void DropFinalLine(std::string& body)
{
    for (size_t tail : {size_t{6}, size_t{7}})
        if (body.size() >= tail && body.compare(body.size() - tail, 5, "\\line") == 0) body.resize(body.size() - tail);
}

// An item without glyphs is no number. ItemLooksLikeNumber makes the same test with the last flag
// set to true, so one should not be swapped for the other unchecked.
bool LooksNumeric(const CTextItem& item)
{
    if (item.count <= 0) return false;
    std::u16string text = item.Text();
    return LooksLikeNumber(text.data(), 0, static_cast<int>(text.size()), false);
}

// The count is tested first, because text[0] is no glyph of an empty item.
bool NumberOrDollar(const CTextItem& item)
{
    return item.count > 0 && (item.text[0] == u'$' || LooksNumeric(item));
}

// Gives 0 for a missing table or a column out of range, so WriteTableColumns can ask for column
// -1, or for an item outside all tables, without testing first. Positions and widths are twips.
struct ColumnGeometry {
    const TableRecord* table = nullptr;
    int32_t index = 0;

    int32_t Position(int32_t c) const
    {
        return table && c >= 0 && c < table->columnCount ? table->positions[static_cast<size_t>(c)] : 0;
    }
    int32_t WidthOf(int32_t c) const
    {
        return table && c >= 0 && c < table->columnCount ? table->widths[static_cast<size_t>(c)] : 0;
    }
};

} // namespace

// The space grows in steps, not in proportion: a gap of 120 twips gives 50 and one of 201 or more
// gives 150. A negative gap, where the texts overlap, still gives 10.
int32_t ColumnSpace(int32_t gap)
{
    if (gap <= 50) return 10;
    if (gap <= 100) return 30;
    if (gap <= 150) return 50;
    if (gap <= 200) return 100;
    return 150;
}

// Each column runs from its own text position to the next column's, less the space between them.
// With positions 1000 and 4000, a first width of 2800 and a margin of 36 points, the gap is 200
// and the space 100, so column one gets \colw3180 (4000 - 100 - 720) and \colsr110.
void WriteColumnSection(CRtfDocument& doc, const TableRecord& table, double pageWidth, double leftMargin)
{
    const int32_t n = table.columnCount;
    const int32_t pageTw = TruncToInt32(20 * pageWidth);
    doc.Printf("\\sect\\sectd\\sbknone\\cols%d", n);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t pos = table.positions[static_cast<size_t>(i)];
        const int32_t width = table.widths[static_cast<size_t>(i)];
        const bool last = i == n - 1;
        const int32_t nextPos = last ? pageTw : table.positions[static_cast<size_t>(i + 1)];
        const int32_t space = ColumnSpace(nextPos - width - pos);
        int32_t colw = nextPos - pos - space;
        // The last column reaches to the page's right edge. The first, unless it is also the last,
        // is measured from the left margin instead of from its text, since RTF starts column one
        // at the margin.
        if (last)
            colw = pageTw - pos - space;
        else if (i == 0)
            colw = TruncToInt32(nextPos - space - 20 * leftMargin);
        doc.Printf("\\colno%d\\colw%d\\colsr%d", i + 1, colw, space + 10);
    }
}

// The position is forgotten before any test, so each remembered number is lowered at most once.
// The result is padded with zeros to the old length, "\sb100" becoming "\sb040", because other
// offsets kept into the same body would point to the wrong place if it shrank.
void LowerRememberedSpaceBefore(std::string& body, long& position)
{
    const long at = position;
    position = -1;
    // The body may have changed since the offset was taken, so nothing is replaced unless "\sb"
    // still stands there.
    if (at <= 0 || static_cast<size_t>(at) + 3 > body.size() || body.compare(static_cast<size_t>(at), 3, "\\sb") != 0)
        return;
    size_t digits = 0;
    const size_t start = static_cast<size_t>(at) + 3;
    while (digits < 10 && start + digits < body.size() && body[start + digits] >= '0' && body[start + digits] <= '9')
        ++digits;
    if (digits == 0) return;
    const long value = std::strtol(body.substr(start, digits).c_str(), nullptr, 10);
    std::string lowered = std::to_string(std::max(value - 60, 0L));
    if (lowered.size() < digits) lowered.insert(0, digits - lowered.size(), '0');
    if (lowered.size() == digits) body.replace(start, digits, lowered);
}

// Gathers the column's items into lines by row number and judges each new line against the one
// before. Marks are set but not cleared, so marks made earlier stay. An item whose row number is
// below the current row is passed over.
void MarkCellParagraphs(CTextItem* first, int32_t column, int32_t table, const TableRecord& record)
{
    const int32_t c = column - 1;
    if (c < 0 || c >= record.columnCount) return;
    const int32_t columnPos = record.positions[static_cast<size_t>(c)];
    // The width used here is the distance to the next column, gap included; the last column has no
    // neighbour and takes its own width.
    const int32_t columnWidth = c + 1 < record.columnCount
                                    ? record.positions[static_cast<size_t>(c + 1)] - columnPos
                                    : record.widths[static_cast<size_t>(c)];
    struct Line {
        CTextItem* last = nullptr;
        double width = 0;
        int32_t bottom = 0;
    };
    std::vector<Line> lines;
    int32_t row = 0;
    for (CTextItem* item = first; item; item = item->next) {
        if (item->tableNumber != table || item->columnInTable != column) continue;
        if (!lines.empty() && item->rowNumber < row) continue;
        if (!lines.empty() && item->rowNumber == row) {
            lines.back().last = item;
            lines.back().width += Width(*item);
            continue;
        }
        CTextItem* n = item;
        if (!lines.empty()) {
            const Line& prev = lines.back();
            CTextItem* p = prev.last;
            // The previous line ends a paragraph when its type is clearly larger or when it is
            // short: under three quarters of the new line's first item, or under 70 percent of the
            // column. In a column of 4000 twips that is a line narrower than 140 points.
            if (p->avgFontSize - n->avgFontSize > 1.5) p->paragraphEnd = 1;
            if (prev.width < 0.75 * Width(*n)) p->paragraphEnd = 1;
            if (20 * prev.width < 0.7 * columnWidth) p->paragraphEnd = 1;
            const size_t k = lines.size(); // n's line index
            // From the third line on, a change of font or a deep indent ends the paragraph as
            // well. The factor 40 is two type sizes in twips, so 10 point text must start more
            // than 20 points into the column.
            if (k >= 2) {
                if (p->commonFontId != 0 && n->commonFontId != 0 && p->commonFontId != n->commonFontId)
                    p->paragraphEnd = 1;
                if (20.0 * n->left - columnPos > 40 * n->avgFontSize) p->paragraphEnd = 1;
                const int32_t here = static_cast<int32_t>(n->bottom);
                // The gap g lies above the previous line and can be judged only now that the gap
                // below that line is known, so the mark goes two lines back. With bottoms 100, 120
                // and 132, g is 20 and g1 is 12; 20 exceeds 1.44 * 12 = 17.28, and the line at 100
                // ends a paragraph.
                const double g = lines[k - 1].bottom - lines[k - 2].bottom;
                const double g1 = here - lines[k - 1].bottom;
                const bool before = k >= 3;
                const double g2 = before ? lines[k - 2].bottom - lines[k - 3].bottom : 0;
                if (g > 1.44 * g1 || (before && g > 1.44 * g2)) lines[k - 2].last->paragraphEnd = 1;
            }
        }
        // The push may move the vector's storage, so the reference prev above must not be kept
        // past it.
        lines.push_back({item, Width(*item), static_cast<int32_t>(item->bottom)});
        row = item->rowNumber;
    }
}

void MarkCellParagraphs(CRtfDxfWriter& writer, int32_t table, int32_t column)
{
    // Tables count from 1, hence the lower bound here and the minus one in the index below.
    if (!writer.textPage || table < 1 || table > static_cast<int32_t>(writer.pageState.tables.size())) return;
    MarkCellParagraphs(writer.textPage->secondChain, column, table,
                       writer.pageState.tables[static_cast<size_t>(table - 1)]);
}

// Works in three passes: scan, paragraph header, items. With `absolute` the paragraph goes into a
// frame at page coordinates instead of the column flow, but the cursor moves in both cases, so
// that later paragraphs measure from the right height. The scan stops at paragraphEnd marks set
// earlier and adds its own when it finds an end.
CTextItem* WriteTableColumns(CRtfDxfWriter& w, CTextItem* first, bool absolute)
{
    if (!first) return nullptr;
    CRtfDocument& doc = w.document;
    std::string& body = doc.MutableBody();
    RtfTextState& st = w.text;
    const double margin = w.MarginPoints();
    const double H = w.pageHeight;

    ColumnGeometry geo;
    if (first->tableNumber >= 1 && first->tableNumber <= static_cast<int32_t>(w.pageState.tables.size()))
        geo.table = &w.pageState.tables[static_cast<size_t>(first->tableNumber - 1)];
    const int32_t c = first->columnInTable - 1;
    const int32_t colPos = geo.Position(c);
    const int32_t colWidth = geo.WidthOf(c);
    const int32_t columnCount = geo.table ? geo.table->columnCount : 0;
    // R is the cell's right limit in twips: the start of the next column, or the page's right
    // margin for a last column and for text outside a known table.
    const int32_t R = c + 1 < columnCount ? geo.Position(c + 1) : TruncToInt32(20 * (w.pageWidth - margin));
    if (first == w.firstTextItem) st.carry = 48.0;

    // The scan: which items make the paragraph, and its measures.
    std::vector<CTextItem*> items;
    int32_t lineCount = 0, S = 0, row = 0;
    double minLeft = 1e9, maxRight = -1e9, largestBottom = -1e9, lastStartBottom = 0, prevGap = 0;
    double smallestLineEnd = 0;
    int32_t lastWidthTw = 1;
    bool leftFlush = true, rightFlush = true;
    const double firstGlyph = 2 * LargestGlyphSize(w, *first);
    auto mark = [&]() {
        if (!items.empty()) items.back()->paragraphEnd = 1;
    };
    for (CTextItem* item = first; item; item = item->next) {
        const bool isFirst = item == first;
        if (item->live != 1 || item->isPicture) break;
        // Each pass either adds an item or leaves the loop, so items.back() is valid for all but
        // the first item.
        if (!isFirst && (StartsColumn(item->blockKind) || items.back()->paragraphEnd)) break;
        if (item->tableNumber <= 0 && item->bandNumber != first->bandNumber) break;
        const bool newLine = isFirst || item->rowNumber > row;
        if (!isFirst && newLine && StartsWithListMarker(*item, w)) {
            mark();
            break;
        }
        const int32_t n = static_cast<int32_t>(items.size());
        if (newLine) {
            if (!isFirst) {
                const CTextItem* pred = items.back();
                const double below = item->bottom - lastStartBottom;
                // A paragraph ends at a gap over one and a half times the gap before it, or over
                // two and a half type sizes. It also ends when n exceeds lineCount, which means
                // that a line held several items; so only the last line of a paragraph can hold
                // more than one.
                if ((prevGap > 0 && lastStartBottom > 0 && below > 1.5 * prevGap) ||
                    (lastStartBottom > 0 && below > 2.5 * std::max(item->avgFontSize, pred->avgFontSize)) ||
                    n > lineCount) {
                    mark();
                    break;
                }
                // In a justified paragraph a short or indented line is the last one. S adds up the
                // sizes in half points, so the slack grows with the lines: three lines of 10 point
                // type make S 60, and the line may end up to 300 twips before the column does. The
                // name w means the column width here and hides the writer.
                if (lineCount >= 3 && leftFlush && rightFlush) {
                    const int32_t p = geo.Position(item->columnInTable - 1);
                    const int32_t w = geo.WidthOf(item->columnInTable - 1);
                    if (20 * pred->left > p + 2 * S + 10 || 20 * pred->textRight < p + w - 5 * S) {
                        mark();
                        break;
                    }
                }
                // Takes in finished lines only, so that a short last line does not speak against a
                // flush right edge.
                smallestLineEnd = std::min(smallestLineEnd, static_cast<double>(pred->textRight));
                // lineCount does not yet include this line, so the second line goes unchecked:
                // after a first-line indent it rightly starts elsewhere.
                if (lineCount >= 2 && std::fabs(item->left - minLeft) > 10) leftFlush = false;
            }
            if (lastStartBottom > 0) prevGap = item->bottom - lastStartBottom;
            lastStartBottom = item->bottom;
            ++lineCount;
            row = item->rowNumber;
        }
        items.push_back(item);
        S += TruncToInt32(2 * item->avgFontSize + 0.4);
        minLeft = std::max(0.0, std::min(minLeft, static_cast<double>(item->left)));
        maxRight = std::max(maxRight, static_cast<double>(item->textRight));
        largestBottom = std::max(largestBottom, static_cast<double>(item->bottom));
        if (lineCount == 1) smallestLineEnd = maxRight;
        lastWidthTw = std::max(TruncToInt32(20 * Width(*item)), 1);
        st.lineBottom = std::max(TruncToInt32(20 * (item->bottom - margin)), 1);
        // S / (n + 1) is the mean size in half points. For 10 point type the line ends may
        // therefore lie up to 14 points apart.
        if (smallestLineEnd > 0 && maxRight - smallestLineEnd > 0.7 * S / (n + 1)) rightFlush = false;
        if (EndsTable(item->blockKind) && item->tableNumber > 0) break;
    }
    // No items means that `first` itself is not live or is a picture; it is then passed over with
    // nothing written.
    if (items.empty()) return first->next ? first : nullptr;
    const int32_t n = static_cast<int32_t>(items.size());
    // a is the rounded mean type size, g that of the first item's largest glyph but at least about
    // a - 1, both in half points. Ten times such a value is the size in twips, so 9 * a below is
    // nine tenths of the type size and 11.5 * g a line height of 1.15 sizes.
    const int32_t a = TruncToInt32(static_cast<double>(S) / n + 0.5);
    const int32_t g = TruncToInt32(std::max(firstGlyph, static_cast<double>(a - 1)) + 0.5);
    const int32_t L = std::max(lineCount, 1);
    if (L == 1) {
        rightFlush = false;
    } else {
        double spread = 0;
        // A second test of the right edge: each counted item adds its distance to the farther of
        // the two limits, and the sum per line may reach 0.4 * a, which is 8 points for 10 point
        // type.
        for (const CTextItem* item : items)
            if (item->textRight >= smallestLineEnd && item->textRight <= maxRight)
                spread += std::max(item->textRight - smallestLineEnd, maxRight - item->textRight);
        if (spread / L > 0.4 * a) rightFlush = false;
    }
    const int32_t wTw = std::abs(TruncToInt32(20 * (maxRight - minLeft)));
    const int32_t Wpts = TruncToInt32(w.pageState.band.right - minLeft);
    const int32_t topTw = std::max(TruncToInt32(20 * (first->top - margin)), 1);
    const int32_t botTw = std::max(TruncToInt32(20 * (first->bottom - margin)), 1);
    if (L == 1) st.lineBottom = std::max(botTw, topTw);
    const int32_t posx = std::min(TruncToInt32(20 * minLeft), kMax);
    const int32_t posy = std::min(topTw, kMax);
    const CTextItem* pred = first->prevLinked;

    // A lone line near the page's bottom becomes a frame of its own.
    if (first->blockKind == kTableColumn) w.absoluteFrameOpen = false;
    const bool nearBottom = first->bottom > H - (w.absoluteFrameOpen ? 50 : 20);
    if (nearBottom) {
        bool alone = true;
        // The line is alone when every item on the predecessor's row lies clearly above it or more
        // than `a` points to one side. Without a predecessor it counts as alone.
        for (const CTextItem* p = pred; p && pred && p->rowNumber == pred->rowNumber; p = p->prevLinked) {
            const bool above = p->bottom < first->bottom - 0.5 * a;
            const bool apart = p->left - first->textRight > a || first->left - p->textRight > a;
            if (!above && !apart) {
                alone = false;
                break;
            }
        }
        if (alone) {
            // 0.575 * g is the line height in points. If it would pass the page's end, the frame
            // gets an exact height, which RTF writes as a negative \absh, and stops at that end.
            if (first->top + 0.575 * g > H)
                doc.Printf("\\par\\pard\\qj\\pvpg\\phpg\\posx%d\\posy%d\\absw%d\\absh-%d ", posx, posy, wTw + 100,
                           TruncToInt32(20 * H) - topTw);
            else
                doc.Printf("\\par\\pard\\qj\\pvpg\\phpg\\posx%d\\posy%d\\absw%d ", posx, posy, wTw + 100);
            WriteRunText(w, *first, false, true, false);
            // Takes up to 3 points from the last remembered space before a paragraph, which makes
            // room above the frame.
            LowerRememberedSpaceBefore(body, w.lastSpaceBefore);
            st.carry = 0;
            w.absoluteFrameOpen = true;
            // Only `first` is in the frame, even when the scan took more items.
            return first;
        }
    }

    // Paragraph header.
    if (EndsWith(body, ' ')) body.pop_back();
    doc.Append("\\par\\pard");
    int32_t li;
    // Column one indents from the margin, later columns from their own start. With colPos 4000 and
    // text at 205 points (4100 twips), the indent is 20 + 100 - 10 = 110; it is at least 10.
    if (c <= 0)
        li = std::max(TruncToInt32(20 * (minLeft - margin)), std::min(TruncToInt32(colPos - 20 * margin), kMax));
    else
        li = std::max(std::min(20 - TruncToInt32(colPos - 20 * minLeft), colWidth) - 10, 10);
    const int32_t blockLeft = std::min(TruncToInt32(20 * (w.pageState.band.left - margin)), kMax);
    // All columns of a table start at the same height. The first cell saves cursor and carry here,
    // and they are restored below for each cell that starts a column.
    if (first->blockKind == kTableFirst) {
        st.savedCursor = st.cursor;
        st.savedCarry = st.carry;
        st.tallestColumnBottom = st.cursor;
        if (!absolute && geo.table) WriteColumnSection(doc, *geo.table, w.pageWidth, margin);
    } else if ((first->blockKind == kTableColumn || first->blockKind == kTableLastColumn) && !absolute) {
        doc.Append("\\column ");
    }
    const char* align = leftFlush && rightFlush ? "\\qj " : "\\ql ";

    // A large initial letter goes into a text box beside its paragraph.
    const CTextItem* next = first->next;
    const double size = first->avgFontSize;
    if (items.size() == 1 && first->count == 1 && size > 30 &&
        (!next || next->tableNumber != first->tableNumber || next->columnInTable != first->columnInTable ||
         next->top - first->bottom <= 5 + 9.0 * g / 115)) {
        if (!absolute) {
            bool start = true;
            // Empty lines of 108 twips bring the anchor close to the letter's top. With topTw 400
            // and the cursor at 100, the distance runs 350, 242, 134, 26, so three lines are
            // written. The first uses the paragraph that is already open.
            while (topTw - st.cursor + 50 > 108) {
                if (!start) doc.Append("\\par\\pard");
                start = false;
                doc.Printf("\\li%d\\sb0\\sl-%d\\slmult0", blockLeft, 108);
                doc.Append(align);
                st.cursor += 108;
            }
        }
        RtfTextBox box;
        box.left = std::min(TruncToInt32(20 * minLeft) - 100, kMax);
        box.top = std::min(topTw, kMax);
        box.right = box.left + wTw + 300;
        box.bottom = TruncToInt32(20 * size + box.top + 100);
        box.lineSpacing = TruncToInt32(7.4 * g);
        const double natural = w.measure.MeasureItemWidth(*first, w.fonts);
        const double scale = natural <= 5 ? 100 : 100 * Width(*first) / natural;
        const int32_t half = TruncToInt32(size * 2);
        WriteTextBox(doc, box, CharExpandTwips(half, first->count, scale),
                     CharScalePercent(half, first->count, scale, LooksNumeric(*first)),
                     [&]() { WriteRunText(w, *first, false, true, true); });
        // The box had its own formatting, so the next run outside it must write its font again.
        w.currentFontId = 0;
        st.carry = 0;
        st.cursor = std::max(st.cursor, botTw);
        return first;
    }

    doc.Append(align);
    int32_t h = TruncToInt32(11.5 * g);
    bool zeroSpace = false;
    if (L > 1) {
        // Several lines share their mean distance as line height: bottoms from 100 to 136 over
        // four lines give 20 * 36 / 3 = 240 twips.
        h = TruncToInt32(20 * (largestBottom - first->bottom) / (L - 1));
        if (items.size() > 1) {
            const double second = items[1]->bottom - first->bottom;
            if (second > 0 && second < 7) h = TruncToInt32(20 * second);
        }
    } else if (pred) {
        const double d = 20 * (first->bottom - pred->bottom);
        if (d > 0 && d < h) {
            h = TruncToInt32(d);
            if (g < 15) zeroSpace = true;
        }
    }
    // An exact line height far below the type size would cut off letters, so it is held at nine
    // tenths of the size or slightly more for type under 7.5 points.
    if (h < 9 * a) h = a < 15 ? TruncToInt32(9.5 * a) : 9 * a;
    if (StartsColumn(first->blockKind)) {
        st.cursor = st.savedCursor;
        st.carry = st.savedCarry;
    }
    // Of a line height, 19/23 lies above the baseline and 4/23 below; carry is the part the last
    // paragraph left below its own. With botTw 1000, h 230, carry 40 and the cursor at 500, the
    // result is 1000 - 230 - 500 = 270. That exceeds h, so one empty line follows and 40 is left
    // as space before.
    auto before = [&]() { return botTw - TruncToInt32(h * 19.0 / 23 + st.carry) - st.cursor; };
    // Empty lines move a paragraph far below the cursor down to its place.
    while (h > 0 && before() > h) {
        if (!absolute) {
            doc.Printf("\\li%d\\sb0\\sl-%d\\slmult0 ", blockLeft, h);
            doc.Append("\\par\\pard");
            doc.Append(align);
        }
        st.cursor += h;
    }
    int32_t sb = before();
    // A single line that does not fit gives up line height before it overlaps. With botTw 700,
    // cursor 500, carry 40 and h 230 at 10 points, h becomes 160 * 23 / 19 = 193 and the space
    // before 1.
    if (sb < 0 && L == 1 && h > 9 * g) {
        h = std::max(std::min(h, TruncToInt32(23.0 / 19 * (botTw - st.cursor - st.carry))), 9 * g);
        sb = before();
    }
    // An overlap that remains pushes the recorded bottom down, because the line will land lower
    // than planned.
    if (sb < 0) st.lineBottom -= sb;
    if (sb < 0 || zeroSpace) sb = 0;
    st.carry = h * 4.0 / 23;
    if (!absolute) {
        long sbAt;
        if (L == 1) {
            doc.Printf("\\li%d", li);
            // The offset must be that of the "\sb" itself, because LowerRememberedSpaceBefore
            // looks for it there; so the header is written in two steps.
            sbAt = static_cast<long>(doc.Position());
            doc.Printf("\\sb%d\\sl-%d\\slmult0", sb, h);
        } else {
            const int32_t ri = std::max(TruncToInt32(R - 20 * margin - TruncToInt32(20 * minLeft) - wTw - std::max(10 * a, 200)), 0);
            doc.Printf("\\li%d\\ri%d", li, ri);
            sbAt = static_cast<long>(doc.Position());
            doc.Printf("\\sb%d\\sl-%d\\slmult0", sb, h);
            if (first->left > minLeft) doc.Printf("\\fi%d", TruncToInt32(20 * (first->left - minLeft)));
        }
        if (sb > 10) w.lastSpaceBefore = sbAt;
    } else {
        int32_t y = posy;
        if (L > 1 && h > 1 + TruncToInt32(11.5 * g)) y = std::max(topTw + TruncToInt32(11.5 * g) - h, 0);
        doc.Printf("\\pvpg\\phpg\\posx%d\\posy%d\\absw%d ", posx, y, wTw + 100);
        if (L > 1) doc.Printf("\\sl-%d\\slmult0", h);
    }
    if (!EndsWith(body, ' ')) doc.Append(" ");
    // Points at the blank that closes the header, which the line above makes sure of.
    // InsertTabStop puts its stops there, and -1 turns it off in table mode.
    w.paragraphStart = w.parameters.tableMode ? -1 : static_cast<long>(doc.Position()) - 1;
    if (StartsColumn(first->blockKind))
        st.cursor = st.lineBottom;
    else
        st.cursor = std::max(st.cursor, st.lineBottom);
    if (first->tableNumber > 0) st.tallestColumnBottom = std::max(st.tallestColumnBottom, st.cursor);

    // The items.
    bool breakFlag = false;
    int32_t indentedRun = 0;
    CTextItem* written = nullptr;
    const int32_t firstRow = first->rowNumber;
    for (size_t k = 0; k < items.size(); ++k) {
        CTextItem* item = items[k];
        const CTextItem* prev = k > 0 ? items[k - 1] : nullptr;
        const bool firstOfLine = !prev || item->rowNumber > prev->rowNumber;
        int32_t x = TruncToInt32(20 * (item->left - margin));
        if (absolute)
            x = TruncToInt32(20 * (item->left - minLeft - margin));
        else if (item->columnInTable > 1)
            x = TruncToInt32(20 * (item->left - margin)) - geo.Position(item->columnInTable - 1) + 20;
        // Text within 3 * a twips of the limit, 3 points for 10 point type, could wrap. Its tab
        // stop is set 50 twips early or, without such a tab, the text is narrowed by 2 percent.
        bool nearRight = R - 20 * item->textRight < 3 * a;

        if (item->rowNumber == firstRow && prev && prev->rowNumber == firstRow) {
            const double gap = item->left - prev->textRight;
            // The gap is in points and a in half points, so a / 2 is one type size. A one-line
            // paragraph needs less: for 10 point type after a word 15 points wide, a gap above 5
            // points becomes a tab.
            if (gap > std::max(a / 2, 7) || (L == 1 && gap > std::max(static_cast<double>(a / 4), Width(*prev) / 3))) {
                if (nearRight) {
                    InsertTabStop(w, x - 50, item->followsDotLeader);
                    nearRight = false;
                } else {
                    // The blank gives way to the tab; where no tab stop can be written (table
                    // mode) it stays, or the two words would run together.
                    const char16_t last = prev->count > 0 ? prev->text[static_cast<size_t>(prev->count - 1)] : 0;
                    if (w.paragraphStart > 0 && last < 0x80 && last != u' ' && last != 0 && body.size() >= 2 && body.back() == ' ' &&
                        body[body.size() - 2] == static_cast<char>(last))
                        body.pop_back();
                    InsertTabStop(w, x - 5, item->followsDotLeader);
                }
            } else if (gap > std::max(a / 4, 4) && NumberOrDollar(*item) && NumberOrDollar(*prev)) {
                InsertTabStop(w, x - 5, item->followsDotLeader);
            }
        }
        const bool laterLineStart = prev && firstOfLine;
        if (laterLineStart) {
            if (20 * (item->left - minLeft) > 2 * a) {
                breakFlag = true;
                if (!CellEndsInBreak(body)) doc.Append("\\line");
                InsertTabStop(w, x, false);
            } else if (breakFlag && !CellEndsInBreak(body)) {
                doc.Append("\\line");
            }
        }
        if (firstOfLine) w.lineTextStart = static_cast<long>(doc.Position());
        // A wide gap inside a later line needs a tab, which lands in the right place only if that
        // line starts afresh. The break therefore goes in at lineTextStart, ahead of text already
        // written.
        if (item->rowNumber != firstRow && prev && !firstOfLine && item->left - prev->textRight > 0.5 * a) {
            InsertLineBreak(w, w.lineTextStart);
            InsertTabStop(w, x - a / 2, true);
        }
        if (laterLineStart && written && !breakFlag) {
            // Decides whether the reader may wrap here by itself. With wTw 6000, P 5900, a last
            // item of 3000 and three items, q is 1000 and all tests hold, so the text runs on. A
            // last item of 5900 leaves (6000 - 5900) / 3 = 33, under 100, and a break is written.
            // Again w hides the writer.
            const int32_t P = TruncToInt32(20 * (prev->textRight - minLeft));
            const int32_t w = lastWidthTw;
            const int32_t q = w / n;
            const bool longLine = q >= wTw - P + 30 && P >= 0.8 * wTw && q >= 250 && (wTw - w) / n >= 100;
            if (!longLine && !CellEndsInBreak(body)) doc.Append("\\line ");
        }
        doc.Append("\\up0 ");
        // In table mode a number that closes the chain is left out unless it passes both tests.
        // `written` still moves on, so the item counts as done.
        if (w.parameters.tableMode && !item->next && item->isNumber) {
            std::u16string text = item->Text();
            const int length = static_cast<int>(text.size());
            if (!IsDecimalCommaNumber(text.data(), length) || !IsSpaceGroupedNumber(text.data(), length, false)) {
                written = item;
                continue;
            }
        }
        if (!absolute) {
            // A line counts as indented beyond 3.7 percent of the band's width. The run counts
            // such line starts in a row and starts over at the first that is not indented.
            const bool indented = firstOfLine && item->left > minLeft + 0.037 * Wpts;
            if (firstOfLine && !indented && indentedRun >= 2 &&
                (first->paragraphAlignment == 0 || first->paragraphAlignment == 1 || first->paragraphAlignment == 4))
                doc.Append(" ");
            if (firstOfLine) indentedRun = indented ? indentedRun + 1 : 0;
        }
        const double natural = w.measure.MeasureItemWidth(*item, w.fonts);
        double s = natural <= 5 ? 100 : 100 * Width(*item) / natural;
        if (nearRight) s *= 0.98;
        doc.Printf("\\expndtw%d", CharExpandTwips(a, item->count, s));
        doc.Printf("\\charscalex%d", CharScalePercent(a, item->count, s, LooksNumeric(*item)));
        if (s > 125) breakFlag = true;
        if (!EndsWith(body, ' ')) doc.Append(" ");
        WriteRunText(w, *item, false, true, false);
        const char16_t last = item->count > 0 ? item->text[static_cast<size_t>(item->count - 1)] : u' ';
        if (last != u' ' && last != u'-') doc.Append(" ");
        written = item;
        const CTextItem* after = k + 1 < items.size() ? items[k + 1] : item->next;
        const bool nextLater = after && after->rowNumber > item->rowNumber;
        // A line that ends in a hyphen is broken by force, since flowing text could leave the
        // hyphen in mid-line. Type over 20 points keeps its line ends too.
        if (a > 40 || (last == u'-' && nextLater)) breakFlag = true;
        if (breakFlag && nextLater) {
            doc.Append("\\line ");
            breakFlag = false;
        }
        if (item->tableNumber > 0 && EndsTable(item->blockKind)) break;
    }
    // Text after the table has to start below its tallest column, which need not be the last one
    // written.
    if (written && written->tableNumber > 0 && EndsTable(written->blockKind))
        st.cursor = std::max(st.cursor, st.tallestColumnBottom);
    DropFinalLine(body);
    if (!written) return first->next ? first : nullptr;
    return written->next ? written : nullptr;
}

} // namespace glean
