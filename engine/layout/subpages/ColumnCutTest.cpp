// The test of a vertical cut of a subpage: whether a white strip from the node's top to its
// bottom separates page columns, or is a gap inside a table, between list markers and their
// text, beside form fields, or a wide word space.
#include "engine/layout/subpages/BSubpage.h"
#include "engine/layout/subpages/CutSupport.h"
#include "engine/layout/subpages/CutTests.h"

#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/lines/LineGraphics.h"
#include "engine/layout/lines/LineMeasures.h"
#include "engine/layout/lines/TextTests.h"
#include "engine/layout/lists/BList.h"
#include "engine/layout/markers/ListMarkers.h"
#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/toolbox/BRectGenerator.h"
#include "engine/layout/toolbox/LayoutGeometry.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/toolbox/LayoutPhrases.h"
#include "engine/layout/toolbox/LayoutText.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

using namespace cut_support;

namespace {

ColumnCutMemo::Key KeyOf(const CEDOCObList& segments)
{
    ColumnCutMemo::Key key;
    key.reserve(static_cast<size_t>(segments.GetCount()));
    for (ListPosition p = segments.GetHeadPosition(); p;)
        key.push_back(segments.GetNextValue(p));
    return key;
}

// A column's lines as the comparison builds them (leaders taken out): in `own`, or kept in
// the memo for the next comparison of the same column.
const BHybridLineList& ColumnLines(const CEDOCObList& column, BHybridLineList& own, ColumnCutMemo* memo)
{
    ColumnCutMemo::Key key;
    if (memo) {
        key = KeyOf(column);
        if (const auto at = memo->lines.find(key); at != memo->lines.end())
            return *at->second;
    }
    CEDOCObList objects(10);
    CollectTexts(column, objects);
    if (!memo) {
        BuildLines(objects, own, true);
        return own;
    }
    auto lines = std::make_unique<BHybridLineList>(true);
    BuildLines(objects, *lines, true);
    return *memo->lines.emplace(std::move(key), std::move(lines)).first->second;
}

bool IsMarkerSegment(const CEDOCObject* segment)
{
    const BTextSegment* t = AsText(segment);
    if (!t)
        return false;
    CEDOCObList phrases(10);
    t->CollectObjectsByType(&phrases, nullptr, nullptr, nullptr);
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(phrases.GetNextValue(p));
        const CEDOCString& text = phrase->text;
        bool letters = true, digits = true;
        for (int i = 0; i < text.GetLength(); ++i) {
            letters = letters && IsAsciiLetter(text[i]);
            digits = digits && ((text[i] >= u'0' && text[i] <= u'9') || text[i] == u'.');
        }
        if (letters || digits || ClassifyListMarker(*phrase) < 0)
            return false;
    }
    return true;
}

bool AllMarkerSegments(const CEDOCObList& segments)
{
    for (ListPosition p = segments.GetHeadPosition(); p;)
        if (!IsMarkerSegment(segments.GetNextValue(p)))
            return false;
    return true;
}

// The segments of one side that lie next to the strip: those before the side's own widest
// inner gap.
void ColumnNextToStrip(const CEDOCObList& side, const CEDOCRect& region, const CEDOCRect& node, float minWidth,
                       float charWidth, bool rightSide, CEDOCObList& column)
{
    CEDOCObList inRegion(10), strips(10);
    for (ListPosition p = side.GetHeadPosition(); p;) {
        CEDOCObject* s = side.GetNextValue(p);
        if (region.OverlapsMoreThan(*Seg(s), 0))
            inRegion.AddTail(s);
    }
    if (!inRegion.IsEmpty()) {
        BRectGenerator generator;
        generator.SetResultNeighbours(false);
        generator.SetNeighbourLinks(false);
        generator.GenerateStrips(&inRegion, &strips, &node, 0);
    }
    const CEDOCConstruct* candidate = nullptr;
    for (ListPosition p = strips.GetHeadPosition(); p;) {
        const CEDOCConstruct* s = AsConstruct(strips.GetNextValue(p));
        if (SpanX(*s) < minWidth)
            continue;
        if (!candidate) {
            if (!rightSide || charWidth <= 0 || SpanX(*s) >= charWidth)
                candidate = s;
        } else if (rightSide ? s->left < candidate->left : s->right > candidate->right) {
            candidate = s;
        }
    }
    for (ListPosition p = side.GetHeadPosition(); p;) {
        CEDOCObject* s = side.GetNextValue(p);
        if (!candidate || (rightSide ? Seg(s)->left < candidate->left : Seg(s)->right > candidate->right))
            column.AddTail(s);
    }
    DeleteAll(strips);
}

void FontSizes(const CEDOCObList& column, float& mn, float& mx)
{
    mn = mx = 0;
    for (ListPosition p = column.GetHeadPosition(); p;) {
        const BSegment* s = Seg(column.GetNextValue(p));
        mx = std::max(mx, s->GetMaxFontSize());
        const float low = s->GetMinFontSize();
        if (low > 0 && (mn == 0 || low < mn))
            mn = low;
    }
}

bool IsOneLineText(const CEDOCObject* s)
{
    const BTextSegment* t = AsText(s);
    return t && t->lineCount == 1;
}

bool HasProse(const CEDOCObList& column)
{
    for (ListPosition p = column.GetHeadPosition(); p;) {
        const BTextSegment* t = AsText(column.GetNextValue(p));
        if (t && t->otherArea == 0 && t->lineCount > 2 && t->GetObjectCount() > 3 * t->lineCount)
            return true;
    }
    return false;
}

struct Areas {
    float paragraph = 0;
    float other = 0;
    bool graphic = false;
};

Areas ColumnAreas(const CEDOCObList& column)
{
    Areas a;
    for (ListPosition p = column.GetHeadPosition(); p;) {
        const CEDOCObject* o = column.GetNextValue(p);
        const BSegment* s = Seg(o);
        const int kind = s->GetKind();
        a.graphic = a.graphic || kind == kSegmentGraphic;
        if (const BTextSegment* t = AsText(o)) {
            a.paragraph += t->paragraphArea;
            a.other += t->otherArea;
        } else if (kind == kSegmentList) {
            a.paragraph += s->GetObjectArea();
        } else {
            a.other += s->GetObjectArea();
        }
    }
    return a;
}

// Segments with distinct tops, and how many of them have a segment of `others` level with it.
void MatchTops(const CEDOCObList& column, const CEDOCObList& others, int& distinct, int& matched)
{
    std::vector<float> tops;
    for (ListPosition p = column.GetHeadPosition(); p;) {
        const float t = Seg(column.GetNextValue(p))->top;
        if (std::none_of(tops.begin(), tops.end(), [t](float u) { return std::fabs(u - t) <= 0.1f; }))
            tops.push_back(t);
    }
    distinct = static_cast<int>(tops.size());
    matched = 0;
    for (float t : tops)
        for (ListPosition q = others.GetHeadPosition(); q;)
            if (std::fabs(Seg(others.GetNextValue(q))->top - t) <= 0.1f) {
                ++matched;
                break;
            }
}

// A paragraph band: a list, or a text segment with paragraph area, within [lo, hi].
// `anyTextWide`: any text segment may make the column wide, not only a paragraph.
bool HasBand(const CEDOCObList& column, float hi, float lo, float minExtent, bool anyTextWide, bool& wide)
{
    bool band = false;
    wide = false;
    for (ListPosition p = column.GetHeadPosition(); p;) {
        const CEDOCObject* o = column.GetNextValue(p);
        const BSegment* s = Seg(o);
        const BTextSegment* t = AsText(o);
        const bool list = s->GetKind() == kSegmentList && !t;
        if (!(list || (t && t->paragraphArea != 0))) {
            if (t && anyTextWide)
                wide = wide || 1.05f * SpanX(*s) >= minExtent;
            continue;
        }
        band = band || (s->bottom < hi && s->top > lo);
        wide = wide || 1.05f * SpanX(*s) >= minExtent;
    }
    return band;
}

// Paragraph and other areas of the segments that do not stand beside another segment of
// their column (`rightwards`: look for segments wholly right of each one, else left).
void StandaloneAreas(const CEDOCObList& column, bool rightwards, float& p, float& o, float& hp, float& ho)
{
    p = o = hp = ho = 0;
    for (ListPosition a = column.GetHeadPosition(); a;) {
        const CEDOCObject* ao = column.GetNextValue(a);
        const BSegment* s = Seg(ao);
        float overlap = 0;
        for (ListPosition b = column.GetHeadPosition(); b;) {
            const BSegment* other = Seg(column.GetNextValue(b));
            if (other == s || (rightwards ? !(other->left > s->right) : !(other->right < s->left)))
                continue;
            overlap += std::max(0.0f, std::min(s->top, other->top) - std::max(s->bottom, other->bottom));
        }
        if (!(overlap < SpanY(*s) / 2))
            continue;
        if (const BTextSegment* t = AsText(ao)) {
            p += t->paragraphArea;
            o += t->otherArea;
            const float sum = t->paragraphArea + t->otherArea;
            if (sum != 0) {
                hp += SpanY(*s) * t->paragraphArea / sum;
                ho += SpanY(*s) * t->otherArea / sum;
            }
        } else {
            o += RectArea(*s);
            ho += SpanY(*s);
        }
    }
}

float CharWidthOfPhrase(const CEDOCPhrase* phrase)
{
    return phrase ? CharWidth(*phrase) : 0;
}

// Narrow columns of justified text hold too few words a line to read as prose. A block counts
// as justified when three in four of its lines of several words run exactly from its left edge to its
// right edge, which no table column does line after line; every column block starts its lines
// at one left edge. A line of numbers alone is a row of table columns set flush, not prose, and
// a block of such rows is no column of text beside labels that happen to be of one width.
struct ColumnShape {
    int lines = 0;
    int flushLeft = 0;
    int full = 0;
    int words = 0;
};

// Whether most objects of a line are words: phrases with a letter and without a digit. A row
// of a table that holds amounts or codes also runs from edge to edge, but is no justified text.
// A line with a dot leader (three or more dots) is an entry of a contents list, not a table row;
// the decimal points of amounts are no leader.
bool IsMostlyWords(const CEDOCObList& objects)
{
    int words = 0, dots = 0;
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(p));
        if (!phrase)
            continue;
        bool letter = false, digit = false;
        int points = 0;
        for (int i = 0; i < phrase->text.GetLength(); ++i) {
            const char16_t unit = phrase->text.GetAt(i);
            digit = digit || (unit >= u'0' && unit <= u'9');
            letter = letter || IsAsciiLetter(unit) || unit >= 0x00C0;
            points += unit == u'.';
        }
        dots += digit ? 0 : points;
        words += letter && !digit;
    }
    return dots >= 3 || 2 * words > objects.GetCount();
}

ColumnShape MeasureColumnShape(const CEDOCObList& segments)
{
    constexpr float kEdgeTolerance = 1.0f;
    CEDOCObList objects(10);
    CollectTexts(segments, objects);
    BHybridLineList lines(true);
    ColumnShape shape;
    shape.lines = BuildLines(objects, lines, false);
    const float s = LeftmostLineStart(lines), e = RightmostLineEnd(lines);
    for (ListPosition p = lines.GetHeadPosition(); p;) {
        const BHybridLine* line = LineOf(lines.GetNextValue(p));
        if (line->objects.IsEmpty())
            continue;
        const bool left = AsConstruct(line->objects.GetHead())->left < s + kEdgeTolerance;
        const bool words = IsMostlyWords(line->objects);
        shape.flushLeft += left;
        shape.words += words;
        shape.full += left && line->objects.GetCount() >= 2 &&
                      AsConstruct(line->objects.GetTail())->right > e - kEdgeTolerance && words;
    }
    return shape;
}

bool AreJustifiedColumns(const CEDOCObList& leftColumn, const CEDOCObList& rightColumn)
{
    constexpr int kMinLines = 4;
    const ColumnShape l = MeasureColumnShape(leftColumn), r = MeasureColumnShape(rightColumn);
    auto block = [](const ColumnShape& c) {
        return c.lines >= kMinLines && 4 * c.flushLeft >= 3 * c.lines && 2 * c.words > c.lines;
    };
    // Three lines in four: a column of two-word labels has half its lines as wide as its widest.
    auto justified = [](const ColumnShape& c) { return c.full >= kMinLines && 4 * c.full >= 3 * c.lines; };
    return block(l) && block(r) && (justified(l) || justified(r));
}

// Running text set in a column, however narrow: its lines start at one edge (the right one for
// right-to-left text, which comes here unmirrored), follow each other at one pitch, hold words,
// and each ends where the next line's first word could not have followed it. A table's column
// ends its cells where the next cell's first word would have fitted, and a column of one line a
// row beside cells of several lines keeps no pitch.
struct RunningShape {
    int lines = 0;
    int flush = 0;    // lines starting at the column's starting edge
    int words = 0;    // lines mostly of words
    int severalWords = 0;
    int pairs = 0;    // lines with a line under them
    int regular = 0;  // of those, at the column's line pitch
    int wrapped = 0;  // of those, with no room left for the next line's first word
    float pitch = 0;  // the median distance from a line's top to the next one's
    int cased = 0;    // lines whose first word starts with a letter of a cased script
    int capitals = 0; // of those, with a capital
    float widestGap = 0; // the widest gap between two objects of a line
    int numbered = 0;    // lines led by a number (digits and no letter)
    float span = 0;      // from the leftmost line start to the rightmost line end
};

// The largest size of a line's phrases.
float LineSize(const BHybridLine& line)
{
    float size = 0;
    for (ListPosition p = line.objects.GetHeadPosition(); p;)
        if (const CEDOCPhrase* phrase = AsPhrase(line.objects.GetNextValue(p)))
            size = std::max(size, phrase->size);
    return size;
}

// `bodyOnly`: lines set larger than most of the column's (its headings) are left out, and the
// lines on either side of one are no pair.
RunningShape MeasureRunningShape(const CEDOCObList& segments, bool fromRight, bool bodyOnly = false)
{
    CEDOCObList objects(10);
    CollectTexts(segments, objects);
    BHybridLineList built(true);
    RunningShape shape;
    BuildLines(objects, built, false);
    std::vector<const BHybridLine*> lines;
    for (ListPosition p = built.GetHeadPosition(); p;) {
        const BHybridLine* line = LineOf(built.GetNextValue(p));
        if (!line->objects.IsEmpty())
            lines.push_back(line);
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const BHybridLine* a, const BHybridLine* b) { return a->GetTop() > b->GetTop(); });
    // parted[i]: a heading lies between lines[i] and lines[i + 1].
    std::vector<bool> parted(lines.size(), false);
    if (bodyOnly && !lines.empty()) {
        std::vector<float> sizes;
        for (const BHybridLine* line : lines)
            sizes.push_back(LineSize(*line));
        std::nth_element(sizes.begin(), sizes.begin() + sizes.size() / 2, sizes.end());
        const float body = sizes[sizes.size() / 2];
        std::vector<const BHybridLine*> kept;
        std::vector<bool> keptParted;
        for (const BHybridLine* line : lines) {
            if (LineSize(*line) > 1.1f * body) {
                if (!kept.empty())
                    keptParted.back() = true;
                continue;
            }
            kept.push_back(line);
            keptParted.push_back(false);
        }
        lines.swap(kept);
        parted.swap(keptParted);
    }
    shape.lines = static_cast<int>(lines.size());
    if (lines.empty())
        return shape;
    const float s = LeftmostLineStart(built), e = RightmostLineEnd(built);
    shape.span = e - s;
    auto sizeOf = [](const CEDOCObject* o) {
        const CEDOCPhrase* phrase = AsPhrase(o);
        return phrase ? phrase->size : 0.0f;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const BHybridLine* line = lines[i];
        const CEDOCObject* start = fromRight ? line->objects.GetTail() : line->objects.GetHead();
        // Glyphs of a shaped script end a little short of their edge: half a letter's height.
        const float tolerance = std::max(1.0f, 0.5f * sizeOf(start));
        shape.flush += fromRight ? AsConstruct(start)->right > e - tolerance : AsConstruct(start)->left < s + tolerance;
        shape.words += IsMostlyWords(line->objects);
        shape.severalWords += line->objects.GetCount() >= 2;
        const CEDOCObject* before = nullptr;
        for (ListPosition p = line->objects.GetHeadPosition(); p;) {
            const CEDOCObject* object = line->objects.GetNextValue(p);
            if (before)
                shape.widestGap = std::max(shape.widestGap, AsConstruct(object)->left - AsConstruct(before)->right);
            before = object;
        }
        if (const CEDOCPhrase* first = AsPhrase(start); first && first->text.GetLength() > 0) {
            bool letter = false;
            for (int k = 0; k < first->text.GetLength() && !letter; ++k)
                letter = IsWordLetter(first->text.GetAt(k));
            shape.numbered += !letter && ContainsDigit(first->text);
            const int letterCase = LetterCase(first->text.GetAt(0));
            shape.cased += letterCase != 0;
            shape.capitals += letterCase > 0;
        }
        if (i + 1 == lines.size() || parted[i])
            continue;
        const BHybridLine* next = lines[i + 1];
        ++shape.pairs;
        const CEDOCObject* nextWord = fromRight ? next->objects.GetTail() : next->objects.GetHead();
        const float room = fromRight ? line->GetFirstObjectLeft() - s : e - line->GetLastObjectRight();
        // A word space is a fifth of the letters' height or more.
        shape.wrapped += room < SpanX(*AsConstruct(nextWord)) + 0.2f * sizeOf(nextWord);
    }
    std::vector<float> pitches;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (!parted[i])
            pitches.push_back(lines[i]->GetTop() - lines[i + 1]->GetTop());
    if (pitches.empty())
        return shape;
    // The lower median: a paragraph's spacing only ever widens a pitch, which tells most among
    // the few pitches of a short column.
    std::vector<float> sorted = pitches;
    const std::size_t middle = (sorted.size() - 1) / 2;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(middle), sorted.end());
    shape.pitch = sorted[middle];
    for (float pitch : pitches)
        shape.regular += std::fabs(pitch - shape.pitch) <= 0.1f * shape.pitch;
    return shape;
}

// The fewest lines a column of running text shows its shape in.
constexpr int kRunningTextLines = 7;

bool IsRunningText(const RunningShape& c)
{
    constexpr int kMinLines = kRunningTextLines;
    // Running text wraps mid-sentence, so most of its lines start in lower case; a column whose
    // lines start with a capital line after line holds entries (names, labels, a table's cells).
    const bool entries = 2 * c.cased >= c.lines && 4 * c.capitals >= 3 * c.cased;
    return c.lines >= kMinLines && !entries && 4 * c.flush >= 3 * c.lines && 4 * c.words >= 3 * c.lines &&
           c.pitch > 0 && 4 * c.regular >= 3 * c.pairs && 4 * c.wrapped >= 3 * c.pairs;
}

// Two short columns of running text side by side (the foot of a run of columns carried over
// to the next page): too few lines each for the test above, they pass it together, their
// headings left out. Each holds two lines or more, with a line pitch, the same on both sides;
// the gutter is twice as wide as any gap between their words, as a few lines of a justified
// paragraph can line up their word gaps; the columns are about as wide as each other, as a
// page's columns are and a table's column of keys beside their descriptions is not.
bool AreShortRunningTextColumns(const RunningShape& l, const RunningShape& r, float gutter)
{
    constexpr int kMinLines = 2, kMinBoth = 4;
    if (l.lines < kMinLines || r.lines < kMinLines || l.lines + r.lines < kMinBoth || l.pitch <= 0 ||
        gutter < 2 * std::max(l.widestGap, r.widestGap) || 4 * std::min(l.span, r.span) < 3 * std::max(l.span, r.span) || r.pitch <= 0 ||
        std::fabs(l.pitch - r.pitch) > 0.1f * std::max(l.pitch, r.pitch))
        return false;
    RunningShape both;
    both.lines = l.lines + r.lines;
    both.flush = l.flush + r.flush;
    both.words = l.words + r.words;
    both.severalWords = l.severalWords + r.severalWords;
    both.pairs = l.pairs + r.pairs;
    both.regular = l.regular + r.regular;
    both.wrapped = l.wrapped + r.wrapped;
    both.cased = l.cased + r.cased;
    both.capitals = l.capitals + r.capitals;
    const bool entries = 2 * both.cased >= both.lines && 4 * both.capitals >= 3 * both.cased;
    // A column whose lines start with numbers line after line numbers rows or holds amounts.
    const bool numbers = 2 * l.numbered >= l.lines || 2 * r.numbered >= r.lines;
    return !entries && !numbers && 4 * both.flush >= 3 * both.lines && 4 * both.words >= 3 * both.lines &&
           2 * both.severalWords >= both.lines && 4 * both.regular >= 3 * both.pairs &&
           4 * both.wrapped >= 3 * both.pairs;
}

// Two columns of running text side by side, set from the same edge at one line pitch; one of
// them holds several words on half its lines or more, as a column of one word a line (a table's
// column of names) passes every other test.
// `wholeArea`: the node reaches over nearly the whole analysed height, or down to its foot, as a
// run of columns carried over to a page or ending one does. In a part cut from the middle of a
// page a few short lines side by side are a table's cells, a code listing's or an index's more
// often than columns: the short test is not tried there.
bool AreRunningTextColumns(const CEDOCObList& leftColumn, const CEDOCObList& rightColumn, float gutter,
                           bool wholeArea)
{
    for (bool fromRight : {false, true}) {
        const RunningShape l = MeasureRunningShape(leftColumn, fromRight);
        const RunningShape r = MeasureRunningShape(rightColumn, fromRight);
        if (IsRunningText(l) && IsRunningText(r) &&
            std::fabs(l.pitch - r.pitch) <= 0.1f * std::max(l.pitch, r.pitch) &&
            (2 * l.severalWords >= l.lines || 2 * r.severalWords >= r.lines))
            return true;
        if (wholeArea && std::max(l.lines, r.lines) < kRunningTextLines &&
            AreShortRunningTextColumns(MeasureRunningShape(leftColumn, fromRight, true),
                                       MeasureRunningShape(rightColumn, fromRight, true), gutter))
            return true;
    }
    return false;
}

// Two columns of entries set to one height (an index balanced over two columns): each column
// spaces its own lines, so lines on either side of the strip stand between two lines across it,
// less than a line pitch of their own apart, where a table's row sets its cells on one baseline.
// A cell's further lines stand where the cells beside it have none (two pitches or more between
// the lines across), and a cell centred on a taller one's lines stands halfway between two of
// them: neither counts. So lines stand between on both sides, three or more, and no fewer than
// stand level.
bool AreInterleavedColumns(const CEDOCObList& leftColumn, const CEDOCObList& rightColumn)
{
    struct Side {
        std::vector<std::pair<float, float>> lines; // bottom and size, from the top down
        float pitch = 0;
    };
    const auto measure = [](const CEDOCObList& segments) {
        Side side;
        CEDOCObList objects(10);
        CollectTexts(segments, objects);
        BHybridLineList built(true);
        BuildLines(objects, built, false);
        for (ListPosition p = built.GetHeadPosition(); p;) {
            const BHybridLine* line = LineOf(built.GetNextValue(p));
            const float size = LineSize(*line);
            if (!line->objects.IsEmpty() && size > 0 && std::isfinite(line->GetBottom()))
                side.lines.emplace_back(line->GetBottom(), size);
        }
        std::sort(side.lines.begin(), side.lines.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<float> pitches;
        for (std::size_t i = 0; i + 1 < side.lines.size(); ++i)
            pitches.push_back(side.lines[i].first - side.lines[i + 1].first);
        if (!pitches.empty()) {
            const std::size_t middle = (pitches.size() - 1) / 2;
            std::nth_element(pitches.begin(), pitches.begin() + static_cast<std::ptrdiff_t>(middle), pitches.end());
            side.pitch = pitches[middle];
        }
        return side;
    };
    const Side sides[2] = {measure(leftColumn), measure(rightColumn)};
    int between[2] = {0, 0}, level = 0;
    for (int k = 0; k < 2; ++k) {
        const Side& own = sides[k];
        const Side& other = sides[1 - k];
        if (own.lines.size() < 2 || other.lines.size() < 2 || !(own.pitch > 0))
            return false;
        for (const auto& [bottom, size] : own.lines) {
            float above = std::numeric_limits<float>::infinity(), below = -above;
            bool isLevel = false;
            for (const auto& [b, s] : other.lines) {
                if (std::fabs(b - bottom) <= 0.25f * std::max(size, s))
                    isLevel = true;
                else if (b > bottom)
                    above = std::min(above, b);
                else
                    below = std::max(below, b);
            }
            // A cell centred beside a taller one stands halfway between its lines.
            const bool centred = std::fabs(bottom - 0.5f * (above + below)) <= 0.1f * size;
            if (isLevel)
                ++level;
            else if (std::isfinite(above) && std::isfinite(below) && above - below < 1.5f * own.pitch && !centred)
                ++between[k];
        }
    }
    const int total = between[0] + between[1];
    return between[0] > 0 && between[1] > 0 && total >= 3 && total >= level;
}

// Two columns of an index: the entries set flush with their column's left edge run in
// alphabetical order down the left column and on down the right, where read across a row they
// do not (the right column's first entries stand level with the left's later ones). Sub-entries
// (indented) sort under their entry and continuation lines hold page numbers, so only flush lines
// starting with a letter and letter headings count: two or more each side, five or more in all,
// few of them repeated. A table's column of
// sorted names beside a column of any other words fails the order at the gutter.
bool AreAlphabeticalColumns(const CEDOCObList& leftColumn, const CEDOCObList& rightColumn)
{
    struct Entry {
        float bottom;
        std::u16string key, cased;
        bool heading;
    };
    const auto entries = [](const CEDOCObList& segments) {
        std::vector<Entry> found;
        CEDOCObList objects(10);
        CollectTexts(segments, objects);
        BHybridLineList built(true);
        BuildLines(objects, built, false);
        std::vector<const BHybridLine*> lines;
        float left = std::numeric_limits<float>::infinity();
        for (ListPosition p = built.GetHeadPosition(); p;) {
            const BHybridLine* line = LineOf(built.GetNextValue(p));
            if (line->objects.IsEmpty() || !std::isfinite(line->GetBottom()))
                continue;
            lines.push_back(line);
            left = std::min(left, line->GetFirstObjectLeft());
        }
        for (const BHybridLine* line : lines) {
            const CEDOCPhrase* first = AsPhrase(line->objects.GetHead());
            const float size = LineSize(*line);
            // A letter heading stands alone on its line, often centred over its column.
            const bool heading = line->objects.GetCount() == 1 && first && first->text.GetLength() == 1;
            if (!first || !(size > 0) || (!heading && line->GetFirstObjectLeft() > left + 0.5f * size))
                continue;
            // The first word's letters and digits, case folded: command names keep their
            // letters past the backslash and at signs they sort without. Codes and numbers
            // (a chart's column in code order) give none.
            std::u16string key, cased;
            for (int k = 0; k < first->text.GetLength() && first->text.GetAt(k) != u' '; ++k) {
                const char16_t unit = first->text.GetAt(k);
                if (IsWordLetter(unit)) {
                    key += unit >= u'A' && unit <= u'Z' ? char16_t(unit - u'A' + u'a') : unit;
                    cased += unit;
                } else if (unit >= u'0' && unit <= u'9' && key.empty()) {
                    break; // a number or a code, not a name
                } else if (unit >= u'0' && unit <= u'9') {
                    key += unit;
                    cased += unit;
                }
            }
            if (!key.empty())
                found.push_back({line->GetBottom(), key, cased, heading});
        }
        std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return a.bottom > b.bottom; });
        return found;
    };
    const std::vector<Entry> l = entries(leftColumn), r = entries(rightColumn);
    if (l.size() < 2 || r.size() < 2 || l.size() + r.size() < 5)
        return false;
    // Headings head a few entries each; a column of lone letters is a table's, of letters in
    // code order.
    for (const std::vector<Entry>* side : {&l, &r})
        if (2 * static_cast<std::size_t>(std::count_if(side->begin(), side->end(), [](const Entry& e) { return e.heading; })) >
            side->size())
            return false;
    std::vector<Entry> down = l;
    down.insert(down.end(), r.begin(), r.end());
    for (std::size_t i = 0; i + 1 < down.size(); ++i)
        if (down[i + 1].key < down[i].key)
            return false;
    // An index names each entry once; a table's column repeats one word down its rows, which
    // sorts as well. Names that differ only in case are two entries (a command and its
    // capitalised twin, a heading's letter and its one entry).
    std::size_t repeats[2] = {0, 0};
    for (std::size_t i = 0; i + 1 < down.size(); ++i)
        repeats[i + 1 < l.size() ? 0 : 1] += down[i + 1].cased == down[i].cased && i + 1 != l.size();
    if (4 * repeats[0] > l.size() || 4 * repeats[1] > r.size())
        return false;
    // Read across the rows the order breaks, else both readings agree and the table tests decide.
    std::vector<Entry> across = down;
    std::stable_sort(across.begin(), across.end(), [](const Entry& a, const Entry& b) { return a.bottom > b.bottom; });
    for (std::size_t i = 0; i + 1 < across.size(); ++i)
        if (across[i + 1].key < across[i].key)
            return true;
    return false;
}

// Whether no text of the page stands under `node` but on one line (a running footer's).
bool EndsPageText(const CEDOCPage& page, const CEDOCRect& node)
{
    const CEDOCPhrase* first = nullptr;
    for (ListPosition p = page.phrases.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(page.phrases.GetNextValue(p));
        if (!phrase || !(phrase->top < node.bottom))
            continue;
        if (!first)
            first = phrase;
        else if (!(std::fabs(phrase->bottom - first->bottom) <= 0.5f * std::max(phrase->size, first->size)))
            return false;
    }
    return true;
}

// Whether a straight line drawn flat or upright lies inside `area`: a ruled table's.
bool HasRuleInside(const CEDOCObList& paths, const CEDOCRect& area)
{
    for (ListPosition p = paths.GetHeadPosition(); p;) {
        const auto* path = static_cast<const CEDOCPath*>(paths.GetNextValue(p));
        if (path->kind != CEDOCPath::kStraightLine || !(path->IsHorizontalLine() || path->IsVerticalLine()))
            continue;
        const Ends r = EndsOf(*path);
        if (r.x2 > area.left && r.x1 < area.right && r.y1 > area.bottom && r.y2 < area.top)
            return true;
    }
    return false;
}

// Whether one line drawn upright runs down the whole band that the text of the node's two sides
// shares, and lies inside the strip: the page's own mark of a column gap, as between the halves
// of a table set two-up, whose rows pair across it as one table's would. `slack` is a line's
// height. Several such lines are a ruled table's column lines; a band of a line or three, or a
// flat line across the strip at the band's edges, is a boxed table's row.
bool OneRuleDownStrip(const CEDOCObList& paths, const CEDOCRect& node, const CEDOCRect& strip, float top,
                      float bottom, float slack)
{
    if (!(top - bottom > 4 * slack))
        return false;
    int down = 0, inside = 0;
    for (ListPosition p = paths.GetHeadPosition(); p;) {
        const auto* path = static_cast<const CEDOCPath*>(paths.GetNextValue(p));
        if (path->kind != CEDOCPath::kStraightLine)
            continue;
        const Ends r = EndsOf(*path);
        if (path->IsHorizontalLine()) {
            if (r.x1 < strip.left && r.x2 > strip.right && r.y2 < top + slack && r.y1 > bottom - slack)
                return false;
            continue;
        }
        if (!path->IsVerticalLine())
            continue;
        if (!(r.x1 > node.left && r.x2 < node.right && r.y1 >= top - slack && r.y2 <= bottom + slack))
            continue;
        ++down;
        inside += r.x1 >= strip.left && r.x2 <= strip.right;
    }
    return down == 1 && inside == 1;
}

// The rects of one column sorted by bottom, so that a rect of the other column is compared
// only with those whose bottom lies near its own instead of with every one. A query answers
// in list order, so sums over the matches add up exactly as a walk over the whole list does.
class BottomIndex {
public:
    // False when a coordinate is not finite: then a window can miss a match, and the caller
    // compares every pair.
    template <class Rect>
    bool Build(const std::vector<const Rect*>& rects)
    {
        byBottom_.clear();
        maxHeight_ = 0;
        maxMagnitude_ = 0;
        byBottom_.reserve(rects.size());
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const Rect& r = *rects[i];
            if (!std::isfinite(r.bottom) || !std::isfinite(r.top) || !std::isfinite(r.top - r.bottom))
                return false;
            maxHeight_ = std::max(maxHeight_, r.top - r.bottom);
            maxMagnitude_ = std::max({maxMagnitude_, std::fabs(r.bottom), std::fabs(r.top)});
            byBottom_.emplace_back(r.bottom, static_cast<int>(i));
        }
        std::sort(byBottom_.begin(), byBottom_.end());
        return true;
    }
    float MaxHeight() const { return maxHeight_; }
    // Room for rounding in the callers' tests, which compute heights and sums of coordinates.
    float Slack(float at) const { return 1.0f + 1e-4f * std::max(maxMagnitude_, std::fabs(at)); }
    // Every rect whose bottom lies within [lo, hi], in list order.
    void Query(float lo, float hi, std::vector<int>& out) const
    {
        out.clear();
        auto it = std::lower_bound(byBottom_.begin(), byBottom_.end(), std::make_pair(lo, -1));
        for (; it != byBottom_.end() && it->first <= hi; ++it)
            out.push_back(it->second);
        std::sort(out.begin(), out.end());
    }

private:
    std::vector<std::pair<float, int>> byBottom_;
    float maxHeight_ = 0;
    float maxMagnitude_ = 0;
};

// Whether a phrase of the segments' texts ends in a leader. A text segment's are read in place
// rather than copied out for every candidate strip.
bool AnyEndsInDotLeader(const CEDOCObList& segments)
{
    CEDOCObList objects(10);
    for (ListPosition s = segments.GetHeadPosition(); s;) {
        const CEDOCObject* segment = segments.GetNextValue(s);
        if (const BTextSegment* text = AsText(segment)) {
            if (!text->ForEachText([](const CEDOCObject* o) { return !BLineBase::EndsInDotLeader(o); }))
                return true;
            continue;
        }
        objects.RemoveAll();
        Seg(segment)->CollectObjectsByType(&objects, nullptr, nullptr, &objects);
        for (ListPosition p = objects.GetHeadPosition(); p;)
            if (BLineBase::EndsInDotLeader(objects.GetNextValue(p)))
                return true;
    }
    return false;
}

// Lines of one number each: a column of line numbers, which the line number rules weigh.
bool NumbersAlone(const BHybridLineList& lines)
{
    for (ListPosition p = lines.GetHeadPosition(); p;) {
        const BHybridLine* line = LineOf(lines.GetNextValue(p));
        const CEDOCPhrase* phrase = line->objects.GetCount() == 1 ? AsPhrase(line->objects.GetHead()) : nullptr;
        if (!phrase || !IsNumericToken(phrase->text))
            return false;
    }
    return true;
}

// Whether the lines hold more letters than other characters (spaces aside).
bool MostlyLetters(const BHybridLineList& lines)
{
    int letters = 0, others = 0;
    for (ListPosition p = lines.GetHeadPosition(); p;) {
        const BHybridLine* line = LineOf(lines.GetNextValue(p));
        for (ListPosition q = line->objects.GetHeadPosition(); q;) {
            const CEDOCPhrase* phrase = AsPhrase(line->objects.GetNextValue(q));
            for (int k = 0; phrase && k < phrase->text.GetLength(); ++k) {
                const char16_t unit = phrase->text.GetAt(k);
                if (unit == u' ')
                    continue;
                (IsAsciiLetter(unit) || unit >= 0x00C0 ? letters : others) += 1;
            }
        }
    }
    return letters > others;
}

// Rows of one table whose cells beside the strip are set larger sit a little below their
// neighbours' lines, by the same amount in every row: each line of the shorter side meets its
// own line of the other, of another height. Columns of text in two sizes drift apart; columns
// of one size set off by a heading meet lines of their own height.
bool RowsPairAcross(const CEDOCObList& leftColumn, const CEDOCObList& rightColumn, ColumnCutMemo* memo)
{
    BHybridLineList ownLeft(true), ownRight(true);
    const BHybridLineList& l = ColumnLines(leftColumn, ownLeft, memo);
    const BHybridLineList& r = ColumnLines(rightColumn, ownRight, memo);
    const BHybridLineList& fewer = l.GetCount() <= r.GetCount() ? l : r;
    const BHybridLineList& more = &fewer == &l ? r : l;
    // A few lines beside a paragraph's may pair by chance: a table shows several rows.
    if (fewer.GetCount() < 6 || MinLineOffsetSpread(l, r) > 1.5f || NumbersAlone(l) || NumbersAlone(r))
        return false;
    // A chart's scales and labels are no rows: both sides are mostly letters.
    if (!MostlyLetters(l) || !MostlyLetters(r))
        return false;
    std::vector<const BHybridLine*> others;
    for (ListPosition q = more.GetHeadPosition(); q;)
        others.push_back(LineOf(more.GetNextValue(q)));
    std::vector<bool> taken(others.size(), false);
    int paired = 0;
    for (ListPosition p = fewer.GetHeadPosition(); p;) {
        const BHybridLine* a = LineOf(fewer.GetNextValue(p));
        int best = -1;
        float most = 0;
        for (size_t i = 0; i < others.size(); ++i) {
            const BHybridLine* b = others[i];
            const float overlap = std::min(a->top, b->top) - std::max(a->bottom, b->bottom);
            const float low = std::min(a->GetHeight(), b->GetHeight());
            if (overlap > 0.5f * low && overlap > most && std::max(a->GetHeight(), b->GetHeight()) > 1.25f * low) {
                most = overlap;
                best = static_cast<int>(i);
            }
        }
        if (best >= 0 && !taken[static_cast<size_t>(best)]) {
            taken[static_cast<size_t>(best)] = true;
            ++paired;
        }
    }
    return 4 * paired >= 3 * fewer.GetCount();
}

// A strip narrower than an em between lines set on shared baselines, which most of the left
// lines stop more than an em short of, is a gap inside those lines (a name and its description,
// a term and its value), not a gutter: a page's columns keep an em or more apart, and a reader's
// eye carries across less along the baseline. Justified columns meet the strip line after line.
bool IsGapInsideLines(const CEDOCObList& leftColumn, const CEDOCObList& rightColumn, const CEDOCRect& strip,
                      ColumnCutMemo* memo)
{
    BHybridLineList ownLeft(true), ownRight(true);
    const BHybridLineList& l = ColumnLines(leftColumn, ownLeft, memo);
    const BHybridLineList& r = ColumnLines(rightColumn, ownRight, memo);
    const bool leftFewer = l.GetCount() <= r.GetCount();
    const BHybridLineList& fewer = leftFewer ? l : r;
    const BHybridLineList& more = leftFewer ? r : l;
    // A chart's scales beside another chart's are no lines of words.
    if (fewer.GetCount() < 3 || !MostlyLetters(l) || !MostlyLetters(r))
        return false;
    std::vector<const BHybridLine*> others;
    for (ListPosition q = more.GetHeadPosition(); q;)
        others.push_back(LineOf(more.GetNextValue(q)));
    std::vector<float> sizes;
    int shortOfStrip = 0;
    for (ListPosition p = fewer.GetHeadPosition(); p;) {
        const BHybridLine* a = LineOf(fewer.GetNextValue(p));
        for (const BHybridLine* b : others) {
            const float low = std::min(a->GetHeight(), b->GetHeight());
            if (low > 0 && std::fabs(a->bottom - b->bottom) <= 0.15f * low) {
                const float em = std::max(LineSize(*a), LineSize(*b));
                sizes.push_back(em);
                float end = -std::numeric_limits<float>::infinity();
                const BHybridLine* left = leftFewer ? a : b;
                for (ListPosition q = left->objects.GetHeadPosition(); q;)
                    end = std::max(end, AsConstruct(left->objects.GetNextValue(q))->right);
                shortOfStrip += strip.left - end > em;
                break;
            }
        }
    }
    const std::size_t paired = sizes.size();
    if (paired < 3 || 4 * paired < 3 * static_cast<std::size_t>(fewer.GetCount()) ||
        2 * static_cast<std::size_t>(shortOfStrip) < paired)
        return false;
    std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(paired / 2), sizes.end());
    return SpanX(strip) < sizes[paired / 2];
}

} // namespace

bool BSubpage::AcceptColumnCut(CEDOCRect& h, const CEDOCObList& textSegs, const CEDOCObList& structSegs,
                               const CEDOCObList& horizontalRulings, float areaHeight, bool relaxed,
                               const CEDOCObList& obstacles, const CEDOCPage& page, const CEDOCRect& area,
                               ColumnCutMemo* memo, bool* byRule) const
{
    const CEDOCRect& n = *this;
    if (!relaxed && SpanY(h) < 0.1f * areaHeight)
        return false;
    const float half = 0.5f * SpanX(h);
    bool ruled = false;
    for (ListPosition p = horizontalRulings.GetHeadPosition(); p && !ruled;) {
        const Ends r = EndsOf(*static_cast<const CEDOCPath*>(horizontalRulings.GetNextValue(p)));
        ruled = r.y1 < area.top && r.y2 > area.bottom && r.x1 < h.left - half && r.x2 > h.right + half;
    }
    int endsIn = 0, startsIn = 0;
    for (ListPosition p = page.paths.GetHeadPosition(); p;) {
        const auto* path = static_cast<const CEDOCPath*>(page.paths.GetNextValue(p));
        if (path->kind != CEDOCPath::kStraightLine || !path->IsHorizontalLine())
            continue;
        const Ends r = EndsOf(*path);
        if (!(r.y1 < area.top && r.y2 > area.bottom))
            continue;
        endsIn += r.x1 <= n.left + 5.0f && h.left - 1.0f <= r.x2 && r.x2 <= h.right;
        startsIn += h.left <= r.x1 && r.x1 <= h.right + 1.0f && r.x2 >= n.right - 5.0f;
    }
    bool boxCrossed = false;
    for (ListPosition p = obstacles.GetHeadPosition(); p && !boxCrossed;) {
        const CEDOCObject* o = obstacles.GetNextValue(p);
        if (ObjectType(o) != kTypePath)
            continue;
        const auto* path = static_cast<const CEDOCPath*>(o);
        if ((path->kind != CEDOCPath::kRectangle && path->kind != CEDOCPath::kGeneralPath &&
             path->kind != CEDOCPath::kFilledBox) ||
            path->paintFlags == CEDOCPath::kClipNonZero)
            continue;
        boxCrossed = path->left < h.left - half && path->right > h.right + half &&
                     ((n.bottom < path->top && path->top < n.top) || (n.bottom < path->bottom && path->bottom < n.top));
    }

    CEDOCObList all(10), leftSide(10), rightSide(10);
    Join(textSegs, structSegs, all);
    float leftTop = n.bottom, leftBottom = n.top, rightTop = n.bottom, rightBottom = n.top;
    for (ListPosition p = all.GetHeadPosition(); p;) {
        CEDOCObject* o = all.GetNextValue(p);
        const BSegment* s = Seg(o);
        if (s->left <= h.left) {
            if (s->right >= h.right)
                return false;
            if (s->right > h.left)
                h.left = s->right;
            leftSide.AddTail(o);
            leftTop = std::max(leftTop, s->top);
            leftBottom = std::min(leftBottom, s->bottom);
        } else {
            if (s->left < h.right)
                h.right = s->left;
            rightSide.AddTail(o);
            rightTop = std::max(rightTop, s->top);
            rightBottom = std::min(rightBottom, s->bottom);
        }
    }
    const CEDOCPhrase* dom = FindDominantPhraseOfSegments(all, memo);
    const float domWidth = CharWidthOfPhrase(dom);

    float bandTopR = n.top, bandBottomR = n.bottom;
    if (rightBottom < leftTop && rightBottom < rightTop) {
        bandTopR = std::min(leftTop, rightTop);
        bandBottomR = std::max(leftBottom, rightBottom);
    }
    CEDOCObList leftColumn(10), rightColumn(10);
    ColumnNextToStrip(rightSide, CEDOCRect(h.right, bandTopR, n.right, bandBottomR), n, 0.25f * SpanX(h), domWidth,
                      true, rightColumn);
    ColumnNextToStrip(leftSide, CEDOCRect(n.left, bandTopR, h.left, bandBottomR), n, 0.25f * SpanX(h), 0, false,
                      leftColumn);

    float leftMin, leftMax, rightMin, rightMax;
    FontSizes(leftColumn, leftMin, leftMax);
    FontSizes(rightColumn, rightMin, rightMax);
    const float overallMax = std::max(leftMax, rightMax);

    bool vOverlap = false, angleDiff = false, numbersLeft = false;
    for (ListPosition p = leftColumn.GetHeadPosition(); p;) {
        const CEDOCObject* lo = leftColumn.GetNextValue(p);
        const BSegment* l = Seg(lo);
        if (const BStructSegment* st = AsStruct(lo); st && st->lineNumberColumn)
            numbersLeft = true;
        for (ListPosition q = rightColumn.GetHeadPosition(); q;) {
            const CEDOCObject* ro = rightColumn.GetNextValue(q);
            const BSegment* r = Seg(ro);
            if (!ProjectionsOverlap(*l, *r, true, -1.0f))
                continue;
            vOverlap = true;
            const BTextSegment* lt = AsText(lo);
            const BTextSegment* rt = AsText(ro);
            if (lt && rt && lt->angle != rt->angle &&
                (relaxed || (SpanX(*lt) > 2 * lt->maxFontSize && SpanX(*rt) > 2 * rt->maxFontSize)))
                angleDiff = true;
        }
    }
    if (relaxed && angleDiff)
        return true;
    bool soft = false;
    if (n.right - h.right < 5 * rightMin) {
        if (!relaxed)
            return false;
        soft = true;
    }
    if (!numbersLeft && h.left - n.left < 5 * leftMin) {
        if (!relaxed)
            return false;
        soft = true;
    }
    if (angleDiff)
        return true;
    if (ruled || leftColumn.IsEmpty() || rightColumn.IsEmpty())
        return false;
    if (std::fabs((h.left - n.left) - (n.right - h.right)) < 0.1f * SpanX(n) &&
        OneRuleDownStrip(page.paths, n, h, std::min(leftTop, rightTop), std::max(leftBottom, rightBottom), overallMax)) {
        if (byRule)
            *byRule = true;
        return true;
    }
    if (numbersLeft)
        return true;
    // An index's columns keep their entries' order down the page whatever their gutter.
    if (IsGapInsideLines(leftColumn, rightColumn, h, memo) && !AreAlphabeticalColumns(leftColumn, rightColumn))
        return false;
    if (h.left - n.left < 0.1f * SpanX(n)) {
        if (!relaxed)
            return false;
        soft = true;
    }
    bool latinLeft = false, latinRight = false;
    if (SpanX(h) < overallMax) {
        CEDOCObList lp(10), rp(10);
        CollectPhrases(leftColumn, lp);
        CollectPhrases(rightColumn, rp);
        latinLeft = HasHighLatinChars(lp);
        latinRight = HasHighLatinChars(rp);
    }
    for (const CEDOCObList* column : {&leftColumn, &rightColumn}) {
        if (column->GetCount() != 1)
            continue;
        const CEDOCObject* only = column->GetHead();
        if (IsOneLineText(only) && (SpanX(*Seg(only)) < 2 * overallMax || Seg(only)->HasNoPlainWords()))
            return false;
    }
    if (leftColumn.GetCount() == 1 && rightColumn.GetCount() == 1) {
        const BSegment* l = Seg(leftColumn.GetHead());
        const BSegment* r = Seg(rightColumn.GetHead());
        if (ProjectionsOverlap(*l, *r, true, 0.9f) && std::fabs(SpanY(*l) - SpanY(*r)) < SpanY(*r) / 2 &&
            IsOneLineText(l) && IsOneLineText(r))
            return false;
    }

    // A line ends in a leader only where one of its phrases does: without such a phrase the
    // lines (built anew for every candidate strip) need not be built.
    int leaders = 0;
    int leftLineCount = 0;
    if (AnyEndsInDotLeader(leftSide)) {
        CEDOCObList leftObjects(10);
        CollectTexts(leftSide, leftObjects);
        BHybridLineList leftLines(true);
        leftLineCount = BuildLines(leftObjects, leftLines);
        for (ListPosition p = leftLines.GetHeadPosition(); p;)
            leaders += LineOf(leftLines.GetNextValue(p))->HasDotLeader();
    }
    const bool manyLeaders = leaders > leftLineCount / 3;
    const bool proseLeft = HasProse(leftColumn), proseRight = HasProse(rightColumn);
    const float balance = std::fabs((h.left - n.left) - (n.right - h.right)) / SpanX(n);

    // Narrow columns of running text hold a word or two a line, level with the lines beside
    // them, and their word gaps line up as a table's would: the table tests read them across.
    const bool wholeArea = SpanY(n) > 0.9f * areaHeight || n.bottom <= area.bottom + 1;
    if (vOverlap && !soft && !boxCrossed && !manyLeaders &&
        Seg(leftColumn.GetHead())->Record().additions.justifiedColumns &&
        AreRunningTextColumns(leftColumn, rightColumn, SpanX(h), wholeArea))
        return true;
    // Entries, not prose (columns of running text have the tests above and below). As for short
    // columns of running text, only where the node reaches the area's foot or its whole height, or
    // ends the page's text but for one footer line: in the middle of a page such lines side by side
    // are a table's more often. Lines that each meet one taller line across the strip, by the same
    // offset in every row, are a table's rows with larger cells on one side, not entries.
    if (vOverlap && !soft && !boxCrossed && !proseLeft && !proseRight &&
        Seg(leftColumn.GetHead())->Record().additions.justifiedColumns && (wholeArea || EndsPageText(page, n)) &&
        !HasRuleInside(page.paths, n) &&
        (AreInterleavedColumns(leftColumn, rightColumn) || AreAlphabeticalColumns(leftColumn, rightColumn)) &&
        !RowsPairAcross(leftColumn, rightColumn, memo))
        return true;

    float ratio = -1;
    bool tableTest = false;
    if (!manyLeaders && ((!proseLeft && endsIn < 3) || (!proseRight && startsIn < 3)) && endsIn + startsIn > 2 &&
        balance < 0.05f && IsAlignedTextBlock(rightSide) && IsAlignedTextBlock(leftSide))
        tableTest = true;

    const Areas areasL = ColumnAreas(leftColumn), areasR = ColumnAreas(rightColumn);
    if (!tableTest) {
        if (leftTop <= rightBottom || rightTop <= leftBottom)
            return false;
        if (relaxed && leftMax > 0 && rightMax > 0 && (rightMax + 3.0f <= leftMin || leftMax + 3.0f <= rightMin) &&
            vOverlap && (proseLeft || proseRight || !RowsPairAcross(leftColumn, rightColumn, memo)))
            return true;
        if (!areasL.graphic && !areasR.graphic && !(latinLeft && latinRight)) {
            bool compare = true;
            if (areasL.paragraph + areasR.paragraph <= 0 && SpanY(h) <= 0.5f * areaHeight)
                compare = IsFormFieldColumn(rightColumn, SpanX(h));
            if (compare) {
                const int r = CompareColumnLines(leftColumn, rightColumn, leaders > 0, memo);
                if (r > 0)
                    ratio = 0.5f;
                if (r == 2)
                    return true;
                tableTest = r == 1;
            }
        }
    }
    if (!tableTest) {
        if (soft || boxCrossed || manyLeaders || leftColumn.IsEmpty() || AllMarkerSegments(leftColumn))
            return false;
        const bool markersRight = AllMarkerSegments(rightColumn);
        if (relaxed && areasL.paragraph > 5 * areasL.other &&
            (areasR.paragraph > 5 * areasR.other || markersRight))
            tableTest = true;
    }
    if (!tableTest) {
        if (areasL.graphic && areasR.graphic)
            return true;
        if (areasL.graphic != areasR.graphic && IsAlignedTextBlock(areasL.graphic ? rightSide : leftSide) && dom &&
            (relaxed || domWidth < SpanX(h)))
            return true;
        if (relaxed && (rightMax + 2.0f <= leftMin || leftMax + 2.0f <= rightMin) && vOverlap)
            tableTest = true;
    }
    if (!tableTest && vOverlap && Seg(leftColumn.GetHead())->Record().additions.justifiedColumns &&
        AreJustifiedColumns(leftColumn, rightColumn))
        return true;
    if (!tableTest) {
        if (areaHeight > 2.5f * SpanY(n) && areasL.other > areasL.paragraph && areasR.other > areasR.paragraph)
            return false;
        int topsL, matchedL, topsR, matchedR;
        MatchTops(leftColumn, rightSide, topsL, matchedL);
        MatchTops(rightColumn, leftSide, topsR, matchedR);
        float paraL = 0, otherL = 0;
        for (ListPosition p = leftColumn.GetHeadPosition(); p;) {
            const CEDOCObject* o = leftColumn.GetNextValue(p);
            if (const BTextSegment* t = AsText(o)) {
                paraL += t->paragraphArea;
                otherL += t->otherArea;
            } else if (Seg(o)->GetKind() == kSegmentList) {
                paraL += RectArea(*Seg(o));
            } else {
                otherL += RectArea(*Seg(o));
            }
        }
        bool wideL, wideR;
        const bool bandL = HasBand(leftColumn, rightTop, rightBottom, h.left - n.left, true, wideL);
        const bool bandR = HasBand(rightColumn, leftTop, leftBottom, n.right - h.right, false, wideR);
        if (bandL && bandR) {
            if (balance < 0.05f && wideL && wideR)
                tableTest = true;
            else if (leftColumn.GetCount() == leftSide.GetCount() && rightColumn.GetCount() == rightSide.GetCount() &&
                     topsR > matchedL && topsL > matchedR && matchedL > 1 && matchedR > 1)
                tableTest = true;
        } else if (bandL) {
            if ((paraL <= 0 || paraL < 5 * otherL) && !proseLeft)
                return false;
        } else if (bandR) {
            float a = 0, b = 0;
            for (ListPosition p = rightColumn.GetHeadPosition(); p;) {
                const CEDOCObject* o = rightColumn.GetNextValue(p);
                if (const BTextSegment* t = AsText(o)) {
                    a += t->paragraphArea;
                    b += t->otherArea;
                } else if (Seg(o)->GetKind() == kSegmentList) {
                    a += RectArea(*Seg(o));
                } else {
                    b += RectArea(*Seg(o));
                }
            }
            if (!(a > 0 && 3.5f * b <= a) && !proseRight)
                return false;
        }
        if (!tableTest) {
            if (!(SpanY(n) > 0.9f * areaHeight))
                return false;
            float pL, oL, hpL, hoL, pR, oR, hpR, hoR;
            StandaloneAreas(leftColumn, true, pL, oL, hpL, hoL);
            StandaloneAreas(rightColumn, false, pR, oR, hpR, hoR);
            const bool leftWins = oL < pL && hoL < hpL && n.right - h.right < h.left - n.left;
            const bool rightWins = oR < pR && hoR < hpR && h.left - n.left < n.right - h.right && pL > 0;
            if (!leftWins && !rightWins)
                return false;
        }
    }

    // The table test.
    if (ratio > 0 && !proseLeft && !proseRight && RowsPairAcross(leftColumn, rightColumn, memo))
        return false;
    CEDOCRect beyond = n;
    beyond.left = h.right;
    int drawings = 0;
    for (ListPosition p = page.paths.GetHeadPosition(); p;) {
        const auto* path = static_cast<const CEDOCPath*>(page.paths.GetNextValue(p));
        if (path->kind == CEDOCPath::kGeneralPath && path->left >= h.left && beyond.OverlapsMoreThan(*path, 0.5f))
            ++drawings;
    }
    if (drawings >= 25)
        return true;
    const float bandTop = std::min(leftTop, rightTop), bandBottom = std::max(leftBottom, rightBottom);
    const float tall = std::max(leftTop - leftBottom, rightTop - rightBottom);
    if (bandTop - bandBottom <= 0.5f * tall && tall - (bandTop - bandBottom) >= leftMin + leftMax + rightMin + rightMax)
        return true;
    return !LooksLikeTableAcross(leftSide, rightSide, false, ratio, page) &&
           !LooksLikeTableAcross(rightSide, leftSide, true, ratio, page);
}

bool IsAlignedTextBlock(const CEDOCObList& segments)
{
    CEDOCObList objects(10);
    CollectTexts(segments, objects);
    BHybridLineList lines(true);
    const int n = BuildLines(objects, lines, true);
    const float s = LeftmostLineStart(lines), e = RightmostLineEnd(lines);
    const float m = (e - s) * 0.05f;
    int nearLeft = 0, nearRight = 0;
    for (ListPosition p = lines.GetHeadPosition(); p;) {
        const BHybridLine* line = LineOf(lines.GetNextValue(p));
        if (line->objects.IsEmpty())
            continue;
        nearLeft += AsConstruct(line->objects.GetHead())->left < s + m;
        nearRight += AsConstruct(line->objects.GetTail())->right > e - m;
    }
    return n != 1 && 3 * n / 4 < nearLeft + nearRight && 3 * n < 2 * objects.GetCount();
}

bool LooksLikeTableAcross(const CEDOCObList& one, const CEDOCObList& other, bool fromEnd, float ratio,
                          const CEDOCPage& page)
{
    CEDOCObList texts(10);
    for (ListPosition p = one.GetHeadPosition(); p;) {
        CEDOCObject* o = one.GetNextValue(p);
        if (AsText(o)) {
            texts.AddTail(o);
            continue;
        }
        const BStructSegment* s = AsStruct(o);
        const auto* list = s ? dynamic_cast<const BList*>(s->structure) : nullptr;
        if (!list || !list->IsSingleLevelList())
            return false;
    }
    CEDOCObList oneObjects(10), otherObjects(10);
    CollectTexts(texts, oneObjects);
    BHybridLineList oneLines(true);
    const int oneCount = BuildLines(oneObjects, oneLines, true);
    for (ListPosition p = oneLines.GetHeadPosition(); p;)
        if (!HasEvenGaps(LineOf(oneLines.GetNextValue(p))->objects))
            return false;
    CollectTexts(other, otherObjects);
    BHybridLineList otherLines(true);
    const int otherCount = BuildLines(otherObjects, otherLines);
    CEDOCObList paths(10), images(10);
    paths.AddTailList(page.paths);
    images.AddTailList(page.images);
    CEDOCRect limit = page.pageRect;
    limit.Normalize();
    InsertGraphicsIntoLines(otherLines, &paths, &images, limit);
    if (oneCount < otherCount / 5 || otherCount == 0)
        return false;

    BTable table(otherLines, false, &page.images, page.scanned != 0, 0, 0);
    const int rows = table.GetRowCount();
    const int k0 = std::min(5, rows - 1);
    int i = 0, o = 0, t = 0, w = 0, j = 0;
    for (ListPosition p = table.rows.GetHeadPosition(); p; ++j) {
        const BRow* row = static_cast<const BRow*>(table.rows.GetNextValue(p));
        const CEDOCObList& cells = row->objects;
        if (cells.IsEmpty()) {
            ++t;
            continue;
        }
        const BCell* edge = nullptr;
        if (!(fromEnd && otherCount > 5))
            edge = static_cast<const BCell*>(fromEnd ? cells.GetTail() : cells.GetHead());
        if (edge && !edge->IsBlank()) {
            const CEDOCString text = edge->GetText(true, false);
            bool number = false;
            if (IsNumericToken(text)) {
                CEDOCPhrase probe;
                probe.text = text;
                const int kind = ClassifyListMarker(probe);
                number = kind < 0 || (kind == kMarkerDecimal && text.Find('.') < 0);
            }
            if (number)
                ++i;
            else if (j >= k0)
                ++o;
        }
        int k = 0, l = 0;
        for (ListPosition q = cells.GetHeadPosition(); q;) {
            const BCell* cell = static_cast<const BCell*>(cells.GetNextValue(q));
            if (cell->GetMergePartner(0) || cell->IsEmpty(true, true))
                continue;
            CEDOCObList content(10);
            cell->CollectObjects(content, true, true, true);
            if (content.GetCount() == 1 || IsNumericToken(cell->GetText(true, false)))
                ++k;
            ++l;
        }
        if (k > 1 || k == l)
            ++t;
        else
            ++w;
    }
    const float score = table.GetScore();
    return !((2 * o >= i || rows / 3 >= i || i < 2) && ((ratio > 0 && ratio > score) || 3 * w >= t));
}

bool IsFormFieldColumn(const CEDOCObList& segments, float width)
{
    CEDOCObList objects(10);
    CollectTexts(segments, objects);
    BHybridLineList lines(true);
    BuildLines(objects, lines);
    bool reference = false;
    float refLeft = 0, lastGap = 0;
    int matches = 0;
    for (ListPosition p = lines.GetHeadPosition(); p;) {
        const BHybridLine* line = LineOf(lines.GetNextValue(p));
        if (line->objects.GetCount() < 2 || !IsFormFieldOfKind2(line->objects.GetHead()))
            continue;
        ListPosition q = line->objects.GetHeadPosition();
        const CEDOCConstruct* field = AsConstruct(line->objects.GetNextValue(q));
        const float gap = AsConstruct(line->objects.GetNextValue(q))->left - field->right;
        if (!reference) {
            reference = true;
            refLeft = field->left;
            lastGap = gap;
            matches = 1;
        } else if (field->left < refLeft - 0.1f) {
            refLeft = field->left;
            lastGap = gap;
        } else if (std::fabs(field->left - refLeft) <= 0.1f) {
            if (std::fabs(gap - lastGap) <= 0.1f)
                ++matches;
            refLeft = field->left;
            lastGap = gap;
        }
    }
    return reference && matches > 1 && width > lastGap;
}

int CompareColumnLines(const CEDOCObList& leftColumn, const CEDOCObList& rightColumn, bool hasLeaders,
                       ColumnCutMemo* memo)
{
    CEDOCObList leftObjects(10);
    CollectTexts(leftColumn, leftObjects);
    bool textLike = false;
    for (const CEDOCObList* column : {&leftColumn, &rightColumn})
        for (ListPosition p = column->GetHeadPosition(); p;) {
            const CEDOCObject* o = column->GetNextValue(p);
            const BTextSegment* t = AsText(o);
            textLike = textLike || (!t && Seg(o)->GetKind() == kSegmentList) ||
                       (t && t->lineCount > 1 && t->paragraphArea > 0);
        }
    if (IsBulletOnlyPhraseList(leftObjects))
        return 0;
    BHybridLineList ownLeft(true), ownRight(true);
    const BHybridLineList& l = ColumnLines(leftColumn, ownLeft, memo);
    // Without two left lines no count of right lines makes a pairing: they are not built.
    if (IsMarkerColumn(l) || l.GetCount() <= 1)
        return 0;
    const BHybridLineList& r = ColumnLines(rightColumn, ownRight, memo);
    int numR = 0, textR = 0, numL = 0, otherL = 0;
    for (ListPosition p = r.GetHeadPosition(); p;) {
        const BHybridLine* line = LineOf(r.GetNextValue(p));
        if (line->objects.IsEmpty())
            continue;
        ListPosition q = line->objects.GetHeadPosition();
        const CEDOCObject* first = line->objects.GetNextValue(q);
        const CEDOCPhrase* phrase = AsPhrase(first);
        if (phrase && IsNumericToken(phrase->text))
            ++numR;
        const CEDOCObject* next = q ? line->objects.GetNextValue(q) : nullptr;
        if (!phrase || phrase->text.GetLength() > 3 ||
            (next && AsConstruct(next)->left - phrase->right < 1.5f * CharWidth(*phrase)))
            ++textR;
    }
    for (ListPosition p = l.GetHeadPosition(); p;) {
        const BHybridLine* line = LineOf(l.GetNextValue(p));
        const CEDOCPhrase* last = line->objects.IsEmpty() ? nullptr : AsPhrase(line->objects.GetTail());
        if (last && IsNumericToken(last->text))
            ++numL;
        else
            ++otherL;
    }
    const int nl = l.GetCount(), nr = r.GetCount();
    if (!(nl > 1 && nr > 1 && nl + nr > 5 && (nl + nr > 10 || textLike)))
        return 0;
    if (MinLineOffsetSpread(l, r) > 1.5f)
        return 2;
    int m = 0, exact = 0;
    float sumBottom = 0, sumTop = 0, sumCentre = 0, sumHeight = 0;
    // Every left line meets every right line: their anchors are picked once.
    std::vector<const CEDOCConstruct*> rightAnchors;
    rightAnchors.reserve(static_cast<size_t>(nr));
    for (ListPosition q = r.GetHeadPosition(); q;)
        if (const CEDOCConstruct* b = AsConstruct(PickLineAnchor(LineOf(r.GetNextValue(q))->objects, true)))
            rightAnchors.push_back(b);
    BottomIndex index;
    const bool indexed = index.Build(rightAnchors);
    std::vector<int> near;
    std::vector<const CEDOCConstruct*> candidates;
    for (ListPosition p = l.GetHeadPosition(); p;) {
        const BHybridLine* ll = LineOf(l.GetNextValue(p));
        const CEDOCConstruct* a = AsConstruct(PickLineAnchor(ll->objects, false));
        if (!a)
            continue;
        // Level lines have bottoms within 0.85 of a height of each other.
        const std::vector<const CEDOCConstruct*>* compared = &rightAnchors;
        if (indexed && std::isfinite(a->bottom) && std::isfinite(SpanY(*a))) {
            const float slack = index.Slack(a->bottom);
            index.Query(a->bottom - index.MaxHeight() - slack, a->bottom + std::max(0.0f, SpanY(*a)) + slack, near);
            candidates.clear();
            for (int i : near)
                candidates.push_back(rightAnchors[static_cast<std::size_t>(i)]);
            compared = &candidates;
        }
        bool found = false;
        float db = 0, dt = 0, dc = 0, hh = 0;
        for (const CEDOCConstruct* b : *compared) {
            const bool level = (b->bottom <= a->bottom && a->bottom <= b->bottom + 0.85f * SpanY(*b)) ||
                               (a->bottom <= b->bottom && b->bottom <= a->bottom + 0.85f * SpanY(*a));
            if (!level)
                continue;
            const float bd = std::fabs(a->bottom - b->bottom);
            const float td = std::fabs(a->top - b->top);
            const float cd = std::fabs((a->top + a->bottom) / 2 - (b->top + b->bottom) / 2);
            const float lowHeight = std::min(SpanY(*a), SpanY(*b));
            db = found ? std::min(db, bd) : bd;
            dt = found ? std::min(dt, td) : td;
            dc = found ? std::min(dc, cd) : cd;
            hh = found ? std::min(hh, lowHeight) : lowHeight;
            found = true;
        }
        if (!found)
            continue;
        ++m;
        exact += db < 0.05f;
        sumBottom += db;
        sumTop += dt;
        sumCentre += dc;
        sumHeight += hh;
    }
    if (m == 0)
        return 0;
    const float g = std::min({sumBottom / m, sumTop / m, sumCentre / m});
    const float hh = sumHeight / m;
    if (2 * otherL < numL && numR < textR && hasLeaders)
        return g < 0.5f * hh ? 1 : 2;
    if (exact > 2 * m / 3 || g < hh * (textR < numR ? 0.25f : 0.05f))
        return 0;
    return g < 0.5f * hh ? 1 : 2;
}

float MinLineOffsetSpread(const CEDOCObList& leftLines, const CEDOCObList& rightLines)
{
    std::vector<float> bottoms, tops, centres;
    std::vector<const BHybridLine*> right;
    right.reserve(static_cast<std::size_t>(rightLines.GetCount()));
    bool ordered = true; // no line upside down: overlapping lines then have near bottoms
    for (ListPosition q = rightLines.GetHeadPosition(); q;) {
        right.push_back(LineOf(rightLines.GetNextValue(q)));
        ordered = ordered && right.back()->GetHeight() >= 0;
    }
    BottomIndex index;
    const bool indexed = ordered && index.Build(right);
    std::vector<int> near;
    std::vector<const BHybridLine*> candidates;
    for (ListPosition p = leftLines.GetHeadPosition(); p;) {
        const BHybridLine* a = LineOf(leftLines.GetNextValue(p));
        const std::vector<const BHybridLine*>* compared = &right;
        if (indexed && a->GetHeight() >= 0 && std::isfinite(a->top) && std::isfinite(a->bottom)) {
            const float slack = index.Slack(a->bottom);
            index.Query(a->bottom - index.MaxHeight() - slack, a->top + slack, near);
            candidates.clear();
            for (int i : near)
                candidates.push_back(right[static_cast<std::size_t>(i)]);
            compared = &candidates;
        }
        for (const BHybridLine* b : *compared) {
            const float overlap = std::min(a->top, b->top) - std::max(a->bottom, b->bottom);
            if (!(overlap > 0.25f * std::min(a->GetHeight(), b->GetHeight())))
                continue;
            bottoms.push_back(a->bottom - b->bottom);
            tops.push_back(a->top - b->top);
            centres.push_back((a->top + a->bottom) / 2 - (b->top + b->bottom) / 2);
        }
    }
    if (bottoms.empty())
        return 0;
    auto spread = [](const std::vector<float>& values) {
        float mean = 0;
        for (float v : values)
            mean += v;
        mean /= values.size();
        float deviation = 0;
        for (float v : values)
            deviation += std::fabs(v - mean);
        return deviation / values.size();
    };
    return std::min({spread(bottoms), spread(tops), spread(centres)});
}

const CEDOCObject* PickLineAnchor(const CEDOCObList& objects, bool fromStart)
{
    if (objects.IsEmpty())
        return nullptr;
    // The first three objects from the chosen end.
    const CEDOCObject* order[3] = {};
    int count = 0;
    for (ListPosition p = fromStart ? objects.GetHeadPosition() : objects.GetTailPosition(); p && count < 3;)
        order[count++] = fromStart ? objects.GetNext(p) : objects.GetPrev(p);
    const CEDOCObject* first = order[0];
    if (count < 2)
        return first;
    const CEDOCPhrase* a = AsPhrase(first);
    const CEDOCPhrase* b = AsPhrase(order[1]);
    if (!a || !b)
        return first;
    const bool scripts = IsScriptOf(a, b, 0, 1.0f) || IsScriptOf(a, b, 1, 1.0f) || IsScriptOf(b, a, 0, 1.0f) ||
                         IsScriptOf(b, a, 1, 1.0f);
    if (!scripts)
        return first;
    if (count > 2) {
        const float base = AsConstruct(order[2])->bottom;
        return std::fabs(a->bottom - base) <= std::fabs(b->bottom - base) ? a : b;
    }
    if (a->size != b->size)
        return a->size > b->size ? a : b;
    return SpanX(*a) >= SpanX(*b) ? a : b;
}

bool IsMarkerColumn(const CEDOCObList& lines)
{
    for (ListPosition p = lines.GetHeadPosition(); p;) {
        const BHybridLine* line = LineOf(lines.GetNextValue(p));
        if (line->objects.GetCount() != 1)
            return false;
        const CEDOCPhrase* phrase = AsPhrase(line->objects.GetHead());
        if (!phrase)
            return false;
        const int kind = ClassifyListMarker(*phrase);
        if (kind < 0 || (kind == kMarkerDecimal && phrase->text.Find('.') < 0))
            return false;
    }
    return true;
}

bool IsBulletOnlyPhraseList(const CEDOCObList& objects)
{
    static constexpr char16_t kBullets[] = {0x78,   0xB7,   0x2022, 0x25A0, 0x25CF,
                                            0xF076, 0xF0A7, 0xF0B7, 0xF0D8, 0xF0FC};
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(p));
        if (!phrase)
            continue;
        for (int i = 0; i < phrase->text.GetLength(); ++i)
            if (std::find(std::begin(kBullets), std::end(kBullets), phrase->text[i]) == std::end(kBullets))
                return false;
    }
    return true;
}

CEDOCPhrase* FindDominantPhraseOfSegments(const CEDOCObList& segments, ColumnCutMemo* memo)
{
    ColumnCutMemo::Key key;
    if (memo) {
        key = KeyOf(segments);
        if (const auto at = memo->dominants.find(key); at != memo->dominants.end())
            return at->second;
    }
    DominantPhraseTally tally;
    for (ListPosition p = segments.GetHeadPosition(); p;)
        TallyPhrases(*Seg(segments.GetNextValue(p)), tally);
    CEDOCPhrase* dominant = tally.Best();
    if (memo)
        memo->dominants.emplace(std::move(key), dominant);
    return dominant;
}

bool IsNumericToken(const CEDOCString& text)
{
    bool signal = false;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t u = text[i];
        const bool digit = u >= u'0' && u <= u'9';
        const bool currency = IsCurrencySymbol(u);
        const bool dash = u == u'-' || u == 0x97 || u == 0x2014;
        if (!(digit || currency || dash || u == u' ' || u == u'%' || u == u'(' || u == u')' || u == u',' ||
              u == u'.'))
            return false;
        signal = signal || digit || currency || dash;
    }
    return signal;
}
