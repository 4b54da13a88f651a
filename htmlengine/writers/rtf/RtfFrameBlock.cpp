// Frame blocks: a run of full-row items written as one paragraph whose alignment and indents
// come from the edges of its lines; a PDF line end becomes "\line" only where the text does
// not run on.
#include "htmlengine/reader/objects/NumberTests.h"
#include "htmlengine/writers/rtf/RtfDxfWriter.h"
#include "htmlengine/writers/rtf/RtfText.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace glean {

namespace {

double Size(const CTextItem& item) { return item.avgFontSize; }
// Half-points, rounding up from a fraction of .6: 11.9 pt gives 24.2 and so 24, while 11.7 pt
// gives 23.8 and so 23.
int32_t HalfPoints(const CTextItem& item) { return TruncToInt32(2.0 * Size(item) + 0.4); }
int32_t Baseline(const CTextItem& item) { return TruncToInt32(item.bottom); }

// Finds \line followed by exactly one or two characters of whatever kind; a \line at the very end
// of the body does not count.
bool EndsInBreak(const std::string& body)
{
    for (size_t k : {6u, 7u})
        if (body.size() >= k && body.compare(body.size() - k, 5, "\\line") == 0) return true;
    return false;
}

// A small item set over the line after it (a dropped initial, a raised first word) joins the
// block though its band differs.
bool JoinsPredecessor(const CTextItem* p, const CTextItem& item)
{
    if (!p) return false;
    const double s = Size(item), ps = Size(*p);
    // For a 12 pt item the small one must be between 7.2 and 9.6 pt, hold at most three
    // characters, overlap the item in height and end more than 3.6 points higher.
    return item.rowNumber == p->rowNumber + 1 && item.left < p->textRight + s && ps > 0.6 * s && ps < 0.8 * s &&
           p->bottom > item.top + 0.3 * ps && item.bottom > p->bottom + 0.3 * s && p->count <= 3;
}

bool Candidate(const CTextItem* item)
{
    return item && item->live == 1 && !item->isPicture && item->fullRow && item->tableNumber == 0;
}

bool Belongs(const CTextItem* item, const CTextItem& first)
{
    return Candidate(item) && (item->bandNumber == first.bandNumber || JoinsPredecessor(item->prevLinked, *item));
}

bool HasLinkText(const CTextItem& item)
{
    if (item.linkCount > 0) return true;
    std::u16string lower = item.Text();
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return lower.find(u"www.") != std::u16string::npos || lower.find(u"http") != std::u16string::npos;
}

// What the scan of a block finds.
struct Scan {
    // Lines past this number are still counted in lines, but their ends are not recorded, so
    // readers of lineEnds must cap the index.
    static constexpr int32_t kLines = 199;
    std::vector<CTextItem*> items;
    int32_t lines = 0;
    double minLeft = 0;
    double maxRight = 0;
    int32_t maxBaseline = 0;
    double lastStartBottom = 0;
    double previousGap = 0;
    std::array<int32_t, kLines> lineEnds{};
    double minLineEnd = 0; // 0 = no line completed
    int32_t widthSum = 0;  // twips, current line
    int32_t largestGlyph = 0;
    double lineSlack = 0;
    double minSlack = 0;
    int32_t linkLine = INT32_MIN;
    bool underscore = false;
    bool leftFlush = true;
    bool rightFlush = true;
    bool gapped = false;
    int32_t sum = 0; // S
    int32_t count = 0; // n
    int32_t currentRow = INT32_MIN;
};

enum class ScanEnd { Done, Restart };

// One pass of the block scan; answers Restart when a rule asks to scan again.
ScanEnd ScanOnce(CRtfDxfWriter& writer, CTextItem* first, Scan& sc, double& breakEdge)
{
    const double margin = writer.MarginPoints();
    // Each pass measures from scratch. What survives a restart is breakEdge, which refuses a
    // second line, and the paragraphEnd marks on the items; both make the next pass stop earlier.
    sc = Scan();
    sc.minLeft = std::max(0.0, static_cast<double>(first->left));
    sc.maxRight = first->textRight;
    sc.lastStartBottom = writer.text.cursor / 20.0;
    CTextItem* prev = nullptr;
    for (CTextItem* item = first; Belongs(item, *first); prev = item, item = item->next) {
        const bool newLine = item->rowNumber > sc.currentRow;
        const auto markPrevious = [&] {
            if (prev) prev->paragraphEnd = 1;
        };
        if (item != first && newLine && StartsWithListMarker(*item, writer)) {
            markPrevious();
            return ScanEnd::Done;
        }
        if (newLine) {
            const int32_t lineIndex = sc.lines + 1; // the line this item starts, from 1
            if (lineIndex >= 2) {
                bool mark = false;
                // With a previous gap of 14 points, a drop of more than 16.1 ends the block. The
                // other limit uses the running sum of half-point sizes, so it widens with each
                // item: one 12 pt item allows 36 points.
                if (sc.lastStartBottom > 0 &&
                    ((sc.previousGap > 0 && item->bottom > sc.lastStartBottom + 1.15 * sc.previousGap) ||
                     item->bottom > sc.lastStartBottom + 1.5 * sc.sum))
                    mark = true;
                if (prev && item->left < prev->left - 7 * Size(*prev)) mark = true;
                if (breakEdge > 0) mark = true;
                if (item->count > 1 && item->text[0] == 0x2022) mark = true;
                if (lineIndex == 2 && sc.maxBaseline > first->bottom + 0.3 * Size(*first)) mark = true;
                // sum / count is the mean size in half-points: at 12 pt an indent over 48 twips,
                // 2.4 points, opens a new paragraph once three flush lines are in.
                if (lineIndex >= 4 && sc.leftFlush && sc.rightFlush && sc.count > 0 &&
                    TruncToInt32((item->left - sc.minLeft) * 20.0) > 2 * sc.sum / sc.count)
                    mark = true;
                if (lineIndex >= 7 && sc.leftFlush && sc.rightFlush && sc.count > 0 && prev) {
                    // The line before has not entered minLineEnd yet, so its end is compared here.
                    // At a mean of 24 half-points the widest edge may pass the shortest line by
                    // 16.8 points.
                    const double shortest = sc.minLineEnd > 0 ? std::min<double>(prev->textRight, sc.minLineEnd)
                                                              : prev->textRight;
                    if (std::max<double>(item->textRight, sc.maxRight) > shortest + 0.7 * sc.sum / sc.count) mark = true;
                }
                if (sc.gapped && item->left > sc.minLeft + sc.sum / 2) mark = true;
                if (mark) {
                    markPrevious();
                    return ScanEnd::Done;
                }
            }
            if (prev) sc.minLineEnd = sc.minLineEnd > 0 ? std::min<double>(sc.minLineEnd, prev->textRight) : prev->textRight;
            if (lineIndex >= 2 && item->left > 144.0 && item->left > first->left + 5.0) sc.leftFlush = false;
            if (lineIndex >= 3 && std::fabs(item->left - sc.minLeft) > 10.0) sc.leftFlush = false;
            sc.widthSum = 0;
            sc.lineSlack = 0;
            if (sc.lastStartBottom > 0) sc.previousGap = item->bottom - sc.lastStartBottom;
            sc.lastStartBottom = item->bottom;
            sc.lines = lineIndex;
            sc.currentRow = item->rowNumber;
        }
        const bool sameLinePrev = prev && prev->rowNumber == item->rowNumber;
        // A hole of over three font sizes inside a later line drops that whole line: the last item
        // of an earlier row gets the end mark, and the next pass stops there.
        if (sc.lines >= 2 && sameLinePrev && item->left - prev->textRight > 3 * std::max(Size(*item), Size(*prev))) {
            // The block ends with the previous line.
            for (auto it = sc.items.rbegin(); it != sc.items.rend(); ++it)
                if ((*it)->rowNumber < item->rowNumber) {
                    (*it)->paragraphEnd = 1;
                    break;
                }
            return ScanEnd::Restart;
        }
        if (sc.lines == 1 && sameLinePrev && TruncToInt32((item->left - prev->textRight) * 20.0) > 3 * Size(*item))
            sc.gapped = true;
        // An item that sticks out on the right cuts the block to its first line. Three items of 24
        // half-points allow 72 / 4 = 18 points beyond the widest edge so far. The test on
        // breakEdge keeps this to one restart.
        if (sc.lines >= 2 && breakEdge <= 0 && item->textRight > sc.maxRight + sc.sum / (sc.count + 1)) {
            breakEdge = item->textRight;
            return ScanEnd::Restart;
        }

        // The item joins the measures.
        sc.items.push_back(item);
        sc.sum += HalfPoints(*item);
        ++sc.count;
        sc.minLeft = std::max(0.0, std::min<double>(sc.minLeft, item->left));
        sc.maxRight = std::max<double>(sc.maxRight, item->textRight);
        sc.maxBaseline = std::max(sc.maxBaseline, Baseline(*item));
        if (sc.lines >= 1 && sc.lines <= Scan::kLines)
            sc.lineEnds[static_cast<size_t>(sc.lines - 1)] =
                std::max(sc.lineEnds[static_cast<size_t>(sc.lines - 1)], TruncToInt32(item->textRight));
        sc.widthSum += std::max(1, TruncToInt32((item->textRight - item->left) * 20.0));
        // An item's first glyph leaves the largest size alone: initials and bullets stand apart.
        for (int32_t g = 1; g < item->count; ++g)
            sc.largestGlyph = std::max(sc.largestGlyph, TruncToInt32(GlyphFontSize(writer, *item, g) * 2.0 + 0.4));
        const double width = item->textRight - item->left;
        if (width > 5.0) {
            // Negative slack stays in points, positive slack becomes percent of the width. An item
            // 100 points wide whose text needs 103 adds -3 to its line; a face that measures
            // nothing adds 100.
            double slack = width - writer.measure.MeasureItemWidth(*item, writer.fonts);
            if (slack > 0) slack = slack / width * 100.0;
            sc.lineSlack += slack;
            sc.minSlack = std::min(sc.minSlack, sc.lineSlack);
        }
        if (HasLinkText(*item)) sc.linkLine = sc.lines;
        for (int32_t g = 0; g < item->count; ++g)
            if (item->text[static_cast<size_t>(g)] == u'_') sc.underscore = true;
        // Each joined item overwrites this, so after the last pass it holds the baseline of the
        // block's final item, in twips below the margin.
        writer.text.lineBottom = std::max(1, TruncToInt32((Baseline(*item) - margin) * 20.0));
        if (sc.minLineEnd > 0 && sc.maxRight > sc.minLineEnd + 0.7 * sc.sum / sc.count) sc.rightFlush = false;
        if (item->paragraphEnd) return ScanEnd::Done;
    }
    return ScanEnd::Done;
}

const char* AlignmentWord(bool justified, bool right) { return justified ? "\\qj" : right ? "\\qr" : "\\ql"; }

} // namespace

// Scans the block, derives its measures, writes the paragraph header and then the items. Returns
// the last item written, or null when the list ends there. Moves cursor, carry and lineBottom in
// the writer's text state, which the next block builds on.
CTextItem* WriteFrameBlock(CRtfDxfWriter& writer, CTextItem* first, bool absolute)
{
    CRtfDocument& out = writer.document;
    RtfTextState& st = writer.text;
    const double margin = writer.MarginPoints();
    const double pageWidth = writer.pageWidth;
    const bool tableMode = writer.parameters.tableMode;

    // The scan, which may cut the block short.
    Scan sc;
    double breakEdge = 0;
    for (int pass = 0; pass < 4 && ScanOnce(writer, first, sc, breakEdge) == ScanEnd::Restart; ++pass) {
    }
    // When first does not qualify as a block item the scan leaves nothing; the item then forms a
    // one-line block, so that items[0] and the divisors below hold.
    if (sc.items.empty()) sc.items.push_back(first), sc.lines = 1, sc.count = 1, sc.sum = HalfPoints(*first);
    const std::vector<CTextItem*>& items = sc.items;

    // Block measures.
    const int32_t a = TruncToInt32(static_cast<double>(sc.sum) / std::max(sc.count, 1) + 0.5);
    const int32_t G = std::max(sc.largestGlyph, a);
    const int32_t L = std::max(sc.lines, 1);
    bool leftFlush = sc.leftFlush, rightFlush = sc.rightFlush;
    for (int32_t i = 0; i < std::min(L, Scan::kLines); ++i) {
        const bool lastLine = i == L - 1;
        // Checked again against the final maxRight: a line over 10 points short spoils the right
        // edge, except the last line of a left-flush block, as a justified paragraph may end
        // short.
        if (sc.lineEnds[static_cast<size_t>(i)] < sc.maxRight - 10.0 && (!lastLine || !leftFlush)) rightFlush = false;
    }
    if (L == 1 || (L == 2 && a >= 40 && leftFlush)) rightFlush = false;
    int32_t W = std::abs(TruncToInt32(20.0 * (sc.maxRight - sc.minLeft)));
    const double pageTw = pageWidth * 20.0;
    // Caps the widening m in points: 3 when the block's right edge is inside 90 percent of the
    // page width, 8 beyond it. With minSlack -4.5 that makes m 3 or 4.5.
    const int32_t K = std::max(0, TruncToInt32(20.0 * sc.minLeft) + W) < 0.9 * pageTw ? 3 : 8;
    const double m = std::clamp(-sc.minSlack, 0.0, static_cast<double>(K));
    const double lastLineEnd = sc.lineEnds[static_cast<size_t>(std::min(L, Scan::kLines) - 1)];
    if (sc.minSlack < -1 && lastLineEnd > sc.maxRight - 100.0)
        W = std::abs(TruncToInt32(20.0 * (m + sc.maxRight + 3 - sc.minLeft)));
    else
        W = TruncToInt32(W + 20.0 * m);
    int32_t A = std::abs(TruncToInt32(20.0 * (m + sc.maxRight - sc.minLeft)));
    // A short block in the left half of the page may run to the right margin: A, the width that
    // line ends are judged by, is stretched, and the right edge no longer counts as flush.
    if (std::max(0, TruncToInt32(20.0 * sc.minLeft) + W) < TruncToInt32(pageTw) / 2 && L < 5) {
        A = TruncToInt32(20.0 * (pageWidth - sc.minLeft - margin));
        rightFlush = false;
    }
    double blockTop = first->top;
    for (const CTextItem* item : items) blockTop = std::min<double>(blockTop, item->top);
    const int32_t topTw = std::max(1, TruncToInt32(20.0 * (blockTop - margin)));
    int32_t baseTw = std::max(1, TruncToInt32(20.0 * (Baseline(*first) - margin)));
    st.lineBottom = std::max(st.lineBottom, topTw);

    // A lone item near the page's foot, or any item once a frame is open, stands in a frame.
    const CTextItem* prev = first->prevLinked;
    const bool lone = items.size() == 1 && L == 1 && first->bottom > writer.pageHeight - 20.0 && prev &&
                      (prev->bottom + a < first->bottom || first->left > prev->textRight + a / 2 ||
                       prev->left > first->textRight + a / 2);
    // Only first is written, even if the scan found more; the rest is left for later calls. The
    // flag stays set here, and while it is set each call takes this branch.
    if (writer.absoluteFrameOpen || lone) {
        out.Printf("\\par\\pard\\qj\\pvpg\\phpg\\posx%d\\posy%d\\absw%d ", CapTwips(TruncToInt32(20.0 * sc.minLeft)),
                   CapTwips(topTw), W + 100);
        WriteRunText(writer, *first, false, true, false);
        st.carry = 0;
        writer.absoluteFrameOpen = true;
        return first->next ? first : nullptr;
    }

    // Paragraph header.
    const bool firstOnPage = first == writer.firstTextItem;
    if (absolute) {
        out.Append("\\par\\pard");
    } else {
        if (firstOnPage && topTw < st.cursor) {
            st.cursor = 0;
        } else {
            out.Append("\\par\\pard");
            if (firstOnPage) st.carry = 20.0;
        }
        if (prev && prev->tableNumber != 0 && prev->blockKind >= 3) out.Append("\\sect\\sectd\\sbknone ");
    }
    const bool justified = leftFlush && rightFlush;
    // Right alignment needs a mean size above 20 pt; smaller blocks flush only on the right are
    // set left.
    const bool rightAligned = !justified && rightFlush && a > 40;
    out.Append(justified ? "\\qj " : rightAligned ? "\\qr " : "\\ql ");
    writer.paragraphStart = -1;
    if (!tableMode) {
        int32_t h = 0;
        if (L > 1) {
            int32_t firstBaseline = Baseline(*first);
            if (items.size() > 1) {
                const int32_t second = Baseline(*items[1]);
                if (second - firstBaseline >= 1 && second - firstBaseline <= 6) firstBaseline = second;
            }
            // Baselines 100 and 142 over four lines give 20 * 42 / 3 = 280 twips, 14 points a
            // line.
            h = TruncToInt32(20.0 * (sc.maxBaseline - firstBaseline) / (L - 1));
        } else {
            // For one line at 12 pt G is 24 and h 276 twips, 1.15 times the size, or 288 with
            // underscores in the text. If the cursor is nearer than that, h shrinks with the room
            // left, but not under 5 * G.
            h = TruncToInt32((sc.underscore ? 12.0 : 11.5) * G);
            if (items.size() > 1) baseTw = std::max(baseTw, st.lineBottom);
            if (baseTw - st.cursor < h) h = TruncToInt32(std::max(baseTw - st.cursor + st.carry - 2.0 * G, 5.0 * G));
        }
        const int32_t least = items.size() == 1 && ItemLooksLikeNumber(*first) ? TruncToInt32(8.5 * G) : 9 * G;
        if (h < least) {
            if (L > 1 && !firstOnPage) st.cursor += least - h;
            h = least;
        }
        if (!absolute) {
            // Fills a large gap with empty paragraphs of height h. With baseTw 2000, h 230, cursor
            // and carry 0, the baseline part is 190 and 1810 remain; seven fillers leave 200,
            // which becomes the space before.
            while (baseTw - TruncToInt32(h * 19.0 / 23.0 + st.carry) - st.cursor > h) {
                out.Printf("\\li%d\\sb0\\sl-%d\\slmult0 ", CapTwips(TruncToInt32(20.0 * (sc.minLeft - margin))), h);
                out.Append("\\par\\pard");
                out.Append(AlignmentWord(justified, rightAligned));
                st.cursor += h;
            }
        }
        // The baseline is taken to lie 19/23 down the line height; carry is the 4/23 that the line
        // before left under its baseline.
        int32_t sb = baseTw - TruncToInt32(h * 19.0 / 23.0 + st.carry) - st.cursor;
        // No room above: a single line first gives up height down to least, and what is still
        // lacking pushes the baseline down, so that the cursor records where the text lands.
        if (sb < 0) {
            if (L == 1 && h > least) {
                h = std::max(least, std::min(h, TruncToInt32(23.0 / 19.0 * (baseTw - st.cursor - st.carry))));
                sb = baseTw - TruncToInt32(h * 19.0 / 23.0 + st.carry) - st.cursor;
            }
            if (sb < 0) {
                baseTw -= sb;
                st.lineBottom -= sb;
                sb = 0;
            }
        }
        st.carry = h * 4.0 / 23.0;
        if (absolute) {
            int32_t posy = CapTwips(topTw);
            // Line height beyond 1.15 times the size sits above the first line, so the frame moves
            // up by it: G 24 and h 300 raise it 24 twips.
            if (L > 1 && h > 1 + TruncToInt32(11.5 * G)) posy = std::max(0, topTw + TruncToInt32(11.5 * G) - h);
            out.Printf("\\pvpg\\phpg\\posx%d\\posy%d\\absw%d ", CapTwips(TruncToInt32(20.0 * sc.minLeft)), CapTwips(posy), W + 100);
        }
        const double leftEdge = rightAligned ? sc.minLeft - margin - 10.0 * a : sc.minLeft - margin;
        if (L == 1) {
            if (!absolute) {
                const double li = rightAligned ? leftEdge : first->left - margin;
                out.Printf("\\li%d\\sb%d\\sl-%d\\slmult0", CapTwips(TruncToInt32(20.0 * li)), sb, h);
            }
            st.cursor = baseTw;
        } else {
            if (!absolute) {
                const double room = pageWidth - margin - margin - sc.maxRight;
                int32_t ri = 0;
                if (rightAligned)
                    ri = std::max(0, TruncToInt32(20.0 * room));
                else
                    ri = std::max({TruncToInt32(10.0 * room),
                                   TruncToInt32(20.0 * (pageWidth - margin)) - TruncToInt32(20.0 * sc.minLeft) - 8 * a - A, 0});
                out.Printf("\\li%d\\ri%d\\sb%d\\sl-%d\\slmult0", CapTwips(TruncToInt32(20.0 * leftEdge)), ri, sb, h);
            }
            if (first->left > sc.minLeft) out.Printf("\\fi%d", TruncToInt32(20.0 * (first->left - sc.minLeft)));
            st.cursor = st.lineBottom;
        }
        if (absolute && L > 1) out.Printf("\\sl-%d\\slmult0", h);
        AppendBlank(writer);
        writer.paragraphStart = static_cast<long>(out.Position()) - 1;
    }

    // The items.
    bool breakFlag = false;
    bool firstLineTabbed = false;
    bool wroteItem = false;
    int32_t indentedRun = 0;
    int32_t line = 0; // the walk's line, from 1
    double savedScale = 0;
    const CTextItem* dehyphenate = nullptr;
    const int32_t alignment = std::max(first->paragraphAlignment, 0);
    const double lineSpan = TruncToInt32(sc.maxRight - sc.minLeft);
    CTextItem* written = nullptr;
    for (size_t k = 0; k < items.size(); ++k) {
        CTextItem* item = items[k];
        CTextItem* before = item->prevLinked;
        const CTextItem* next = k + 1 < items.size() ? items[k + 1] : nullptr;
        const bool firstOfLine = !before || before->rowNumber < item->rowNumber || k == 0;
        if (firstOfLine) ++line;
        const bool onFirstLine = line == 1;
        const bool joined = JoinsPredecessor(before, *item);
        const double x = absolute ? item->left - sc.minLeft : item->left;
        const std::string& body = out.Body();

        if (onFirstLine && before && before->rowNumber == item->rowNumber &&
            TruncToInt32((item->left - before->textRight) * 20.0) > 1.5 * a) {
            InsertTabStop(writer, TruncToInt32(20.0 * (x - margin)), false);
            firstLineTabbed = true;
        }
        if (!onFirstLine && firstOfLine && !joined) {
            if (!rightAligned) {
                // An indent of more than a / 2 points, 12 at 12 pt, is kept with a break and a
                // tab; breakFlag then stops a second break below and asks for one at this line's
                // end.
                if (item->left > sc.minLeft + a / 2) {
                    if (!EndsInBreak(body)) out.Append("\\line");
                    InsertTabStop(writer, TruncToInt32(20.0 * (x - margin)), false);
                    breakFlag = true;
                } else if (firstLineTabbed) {
                    if (!EndsInBreak(body)) out.Append("\\line");
                    breakFlag = true;
                }
            }
            firstLineTabbed = false;
            if (wroteItem && !breakFlag) {
                // Decides if the text may run on. With A 9000, L 3, widthSum 6000 (the last
                // line's) and P 440, the previous line lacks 464 where perLine allows 2000, covers
                // over 80 percent of A, and 3000 / 3 passes 250, so no break is written. A
                // widthSum of 8700 gives 300 / 3 = 100 and a break.
                const double P = (before ? before->textRight : item->left) - sc.minLeft;
                const int32_t perLine = sc.widthSum / L;
                const bool longLine = perLine >= A - 19.4 * P && 20.0 * P >= 0.8 * A &&
                                      std::min(A - sc.widthSum, sc.widthSum) / L >= 250;
                if (!longLine && !EndsInBreak(out.Body())) out.Append("\\line ");
            }
        }
        // Comes after the break decision: once a \line has been appended the body no longer ends
        // in the hyphen, and the hyphen stays.
        if (dehyphenate && before == dehyphenate && !out.Body().empty() && out.Body().back() == '-')
            out.MutableBody().pop_back();

        // Baseline shift.
        int32_t shift = TruncToInt32(2.0 * (Baseline(*item) - item->bottom));
        if (shift < -2 && std::abs(shift) > 0.2 * G) shift = TruncToInt32(-0.2 * G);
        // A joined item is shifted from the small item's baseline: 100 against a bottom of 106
        // gives -12 half-points, which the cap below turns into \dn10.
        if (joined && before) shift = TruncToInt32(2.0 * (Baseline(*before) - item->bottom));
        if (std::abs(shift) <= 1)
            out.Append("\\up0 ");
        else if (shift >= 2)
            out.Printf("\\up%d ", std::min(shift, 10));
        else
            out.Printf("\\dn%d ", std::min(-shift, 10));

        // Indented lines.
        if (firstOfLine) {
            if (indentedRun >= 2 && (alignment == 0 || alignment == 1 || alignment == 4)) out.Append(" ");
            if (item->left > sc.minLeft + 0.037 * lineSpan)
                ++indentedRun;
            else
                indentedRun = 0;
        }

        // Scale.
        const double width = item->textRight - item->left;
        const double natural = writer.measure.MeasureItemWidth(*item, writer.fonts);
        // A natural width of 5 points or less, which includes the 0 of a face that could not be
        // loaded, leaves the scale at 100.
        double s = natural <= 5.0 ? 100.0 : 100.0 * width / natural;
        if (s > 100.0 && writer.measure.LoadedFace().find("Times New Roman") != std::string::npos) s -= 2.0;
        bool savedTaken = false;
        if (line == L - 1) {
            savedScale = s;
        } else if (line == L && savedScale > 0) {
            bool take = savedScale <= s + 1.0;
            // The last line tries to keep the scale of the line before it. K of 3 leaves no
            // allowance here, K of 8 allows 5. An item at 72, 200 wide, with s 95 and 99 saved
            // would end at 280.4, which must clear the margin by 10 points or the next item by 5.
            if (!take && savedScale - s <= K - 3) {
                const double e = item->left + width * savedScale / s;
                const bool lastOfLine = !next || next->rowNumber != item->rowNumber;
                take = lastOfLine ? e <= pageWidth - margin - 10.0 : e <= next->left - 5.0;
            }
            if (take) {
                s = savedScale;
                savedTaken = true;
            }
        }
        int32_t scale = 0;
        if (savedTaken) {
            // For a mean under 14.5 pt, s 74 is raised to 80 and written as 78, and from 92.5 up
            // to 103.5 it is simply 100. Nothing goes under 50.
            const double u = s > 66.6 && s < 92.5 && a < 29 ? s * 40.0 / 37.0 : s;
            scale = s >= 92.5 && s < 103.5 && a < 29 ? 100 : std::max(50, TruncToInt32(u - 1.5));
        } else {
            scale = CharScalePercent(a, item->count, s, ItemLooksLikeNumber(*item));
        }
        out.Printf("\\expndtw%d\\charscalex%d", CharExpandTwips(a, item->count, s), scale);
        AppendBlank(writer);
        const bool skipNumber = tableMode && !next && item->isNumber && item->count > 0 &&
                                !(IsDecimalCommaNumber(item->text.data(), item->count) &&
                                  IsSpaceGroupedNumber(item->text.data(), item->count, true));
        if (!skipNumber) WriteRunText(writer, *item, false, true, false);
        const char16_t lastUnit = item->count > 0 ? item->text[static_cast<size_t>(item->count - 1)] : u' ';
        // The blank lets the next item run on as a separate word; after a hyphen it is left off so
        // that the hyphen can still be removed.
        if (lastUnit != u' ' && lastUnit != u'-') out.Append(" ");
        wroteItem = true;
        written = item;

        // Line end.
        const bool nextLater = next && next->rowNumber > item->rowNumber;
        if (a > 40) breakFlag = true;
        if (lastUnit == u'-' && nextLater) {
            const std::u16string text = item->Text();
            const size_t blank = text.find_last_of(u' ', text.size() - 1);
            const size_t from = blank == std::u16string::npos ? 0 : blank + 1;
            // The hyphen stays, with a break after it, when fewer than two characters stand before
            // it in its word or the word holds a digit, slash, backslash, hyphen or plus. So "the
            // exam-" can lose it while "2019-" keeps it.
            bool keep = std::min(A - sc.widthSum, sc.widthSum) / L < 100 || text.size() - 1 - from < 2;
            for (size_t i = from; i + 1 < text.size() && !keep; ++i) {
                const char16_t c = text[i];
                keep = (c >= u'0' && c <= u'9') || c == u'/' || c == u'\\' || c == u'-' || c == u'+';
            }
            if (keep)
                breakFlag = true;
            else if (!breakFlag)
                dehyphenate = item;
        }
        // A line that ends more than a points short of the right edge keeps its break. A breakFlag
        // set on an item inside a line waits until the line's last item.
        const bool breaks = breakFlag || line <= sc.linkLine || item->textRight + a < sc.maxRight;
        if (breaks && nextLater) {
            out.Append("\\line ");
            breakFlag = false;
        }
    }
    std::string& body = out.MutableBody();
    // The block must not close with a break, which would show as an empty line; the one or two
    // characters after it go too.
    if (body.size() >= 6 && body.compare(body.size() - 6, 5, "\\line") == 0) body.resize(body.size() - 6);
    if (body.size() >= 7 && body.compare(body.size() - 7, 5, "\\line") == 0) body.resize(body.size() - 7);
    if (!written) written = first;
    return written->next ? written : nullptr;
}

} // namespace glean
