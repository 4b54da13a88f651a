// The tests of a horizontal cut of a subpage: above a page footer, below a page header, and
// the score of any other row gap.
#include "engine/layout/subpages/BSubpage.h"
#include "engine/layout/subpages/CutSupport.h"
#include "engine/layout/subpages/CutTests.h"

#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/segments/BTextSegment.h"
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
#include <vector>

using namespace cut_support;

namespace {

bool IsList(const CEDOCObject* segment)
{
    return Seg(segment)->GetKind() == kSegmentList;
}

// Whether every segment of `these` has its left or its right edge within 1.0 of one of `those`.
bool AllEdgesAligned(const CEDOCObList& these, const CEDOCObList& those)
{
    // An empty `these` passes at once, and the test runs one way only: segments of `those` may
    // stay unmatched. Edges pair left with left and right with right, so a left edge at 100.5
    // matches one at 100 but not a right edge at 100.
    for (ListPosition p = these.GetHeadPosition(); p;) {
        const BSegment* a = Seg(these.GetNextValue(p));
        bool found = false;
        for (ListPosition q = those.GetHeadPosition(); q && !found;) {
            const BSegment* b = Seg(those.GetNextValue(q));
            found = std::fabs(a->left - b->left) <= 1.0f || std::fabs(a->right - b->right) <= 1.0f;
        }
        if (!found)
            return false;
    }
    return true;
}

// True when no segment is a list and no text segment has any paragraph area. Segments that are not
// text, such as graphics, do not speak against it, and an empty list passes.
bool IsLabels(const CEDOCObList& segments)
{
    for (ListPosition p = segments.GetHeadPosition(); p;) {
        const CEDOCObject* s = segments.GetNextValue(p);
        if (IsList(s))
            return false;
        if (const BTextSegment* t = AsText(s); t && t->paragraphArea > 0)
            return false;
    }
    return true;
}

// True when each segment is either a list or a text segment with other than one line and no other
// area. One graphic or one single-line text makes it false; an empty list passes, so an empty side
// counts both as labels and as prose.
bool IsProse(const CEDOCObList& segments)
{
    for (ListPosition p = segments.GetHeadPosition(); p;) {
        const CEDOCObject* s = segments.GetNextValue(p);
        if (IsList(s))
            continue;
        const BTextSegment* t = AsText(s);
        if (!t || t->lineCount == 1 || t->otherArea != 0)
            return false;
    }
    return true;
}

bool HasKind(const CEDOCObList& segments, int kind)
{
    for (ListPosition p = segments.GetHeadPosition(); p;)
        if (Seg(segments.GetNextValue(p))->GetKind() == kind)
            return true;
    return false;
}

// Whether the pieces beside the gutter change places across the gap: above it a figure (with
// its caption) on one side and text level with it on the other, below it the other way round.
// Such pieces are no columns running down the page; each figure goes with the text beside it,
// row by row.
bool SetCrosswise(const CEDOCObList& segments, const CEDOCRect& strip, const CEDOCRect& gutter)
{
    // The band on each side of the strip reaches as far as the first gap as tall as the strip.
    auto bandOf = [&](bool upper, CEDOCObList& band) {
        std::vector<const BSegment*> side;
        for (ListPosition p = segments.GetHeadPosition(); p;) {
            const BSegment* s = Seg(segments.GetNextValue(p));
            if (upper ? s->bottom >= strip.top : s->top <= strip.bottom)
                side.push_back(s);
        }
        // Nearest to the strip first on either side, so that `reach` grows outwards and the first
        // gap met is the one next to the band. Y runs upwards here: the upper side goes by
        // ascending bottom, the lower by descending top.
        std::stable_sort(side.begin(), side.end(), [&](const BSegment* a, const BSegment* b) {
            return upper ? a->bottom < b->bottom : a->top > b->top;
        });
        const float gap = SpanY(strip);
        float reach = upper ? strip.top : strip.bottom;
        for (const BSegment* s : side) {
            // With a strip 20 tall and its top at 400, a segment from 400 to 500 is taken and
            // moves the reach to 500; one starting at 515 still joins, but one starting at 520
            // ends the band together with all beyond it.
            if (upper ? s->bottom - reach >= gap : reach - s->top >= gap)
                break;
            band.AddTail(const_cast<BSegment*>(s));
            // The reach never moves back: a short segment beside a tall one already taken must not
            // open a false gap.
            reach = upper ? std::max(reach, s->top) : std::min(reach, s->bottom);
        }
    };
    CEDOCObList above(10), below(10);
    bandOf(true, above);
    bandOf(false, below);

    struct Side {
        CEDOCRect extent;
        const BSegment* figure = nullptr;
        bool any = false;
    };
    // The side holding a figure on the left: 1, on the right: 2; 0 when the band is not so set.
    auto figureSide = [&](const CEDOCObList& band) {
        Side sides[2];
        for (ListPosition p = band.GetHeadPosition(); p;) {
            const BSegment* s = Seg(band.GetNextValue(p));
            // A segment that is not wholly on one side of the gutter spoils the arrangement, hence
            // the 0 for the whole band.
            const int at = s->right <= gutter.left ? 0 : s->left >= gutter.right ? 1 : -1;
            if (at < 0)
                return 0;
            Side& side = sides[at];
            if (!side.any)
                side.extent = *s;
            else
                ExtendRect(side.extent, s->left, s->right, s->top, s->bottom);
            side.any = true;
            // Of several graphics on a side the largest is the figure; the others then fail the
            // caption test below and the band is refused.
            if (s->GetKind() == kSegmentGraphic && (!side.figure || RectArea(*s) > RectArea(*side.figure)))
                side.figure = s;
        }
        // Both sides must be occupied and exactly one of them may hold a figure. Two figures side
        // by side, or text beside text, give 0.
        if (!sides[0].any || !sides[1].any || (sides[0].figure != nullptr) == (sides[1].figure != nullptr))
            return 0;
        const int at = sides[0].figure ? 0 : 1;
        const Side& figure = sides[at];
        // Beside the figure only text; on its own side only captions, set mostly under or over it.
        for (ListPosition p = band.GetHeadPosition(); p;) {
            const BSegment* s = Seg(band.GetNextValue(p));
            const bool onFigureSide = at == 0 ? s->right <= gutter.left : s->left >= gutter.right;
            // A caption must share at least half of its own width with the figure. One from 100 to
            // 200 under a figure from 150 to 400 shares 50 of 100 and passes; from 90 to 200 it
            // shares 50 of 110 and fails.
            if (onFigureSide ? s != figure.figure && (s->GetKind() == kSegmentGraphic || !AsText(s) ||
                                                      std::min(s->right, figure.figure->right) -
                                                              std::max(s->left, figure.figure->left) <
                                                          0.5f * SpanX(*s))
                             : !AsText(s))
                return 0;
        }
        const CEDOCRect& a = sides[0].extent;
        const CEDOCRect& b = sides[1].extent;
        // The height both sides have in common, negative when one lies wholly above the other. It
        // must reach a quarter of the shorter side: a figure from 400 to 600 and text from 350 to
        // 450 share 50, where 25 would do.
        const float level = std::min(a.top, b.top) - std::max(a.bottom, b.bottom);
        return level >= 0.25f * std::min(SpanY(a), SpanY(b)) ? at + 1 : 0;
    };
    const int upper = figureSide(above);
    // The lower band is examined only when the upper one qualifies. Crosswise means both qualify
    // with the figure on different sides, thus 1 over 2 or 2 over 1.
    const int lower = upper ? figureSide(below) : 0;
    return upper && lower && upper != lower;
}

// The segment's phrases and form fields, collected at the first note that needs them.
const BSubpage::SegmentNote& Collected(BSubpage::SegmentNote& note, const CEDOCObject* segment)
{
    // A note is filled once and not refreshed, so the content of a segment must not change while
    // the memo is in use.
    if (!note.collected) {
        Seg(segment)->CollectObjectsByType(&note.phrases, nullptr, nullptr, &note.fields);
        note.collected = true;
    }
    return note;
}

bool HasLineNumberColumn(const CEDOCObject* segment)
{
    const BStructSegment* s = AsStruct(segment);
    return s && s->lineNumberColumn;
}

// Without a memo each segment is asked directly. With one, a negative `lineNumbers` means not yet
// read, and 0 or 1 is the stored answer.
bool HasLineNumberColumn(const CEDOCObList& segments, BSubpage::SegmentMemo* memo)
{
    for (ListPosition p = segments.GetHeadPosition(); p;) {
        const CEDOCObject* segment = segments.GetNextValue(p);
        if (!memo) {
            if (HasLineNumberColumn(segment))
                return true;
            continue;
        }
        BSubpage::SegmentNote& note = (*memo)[segment];
        if (note.lineNumbers < 0)
            note.lineNumbers = HasLineNumberColumn(segment) ? 1 : 0;
        if (note.lineNumbers == 1)
            return true;
    }
    return false;
}

// Whether every phrase is bold (italic) and whether one is, as kAllBold.. bits.
int8_t StylesOf(const CEDOCObList& phrases)
{
    bool anyBold, anyItalic;
    const bool allBold = AllStyled(phrases, CEDOCFont::kBold, anyBold);
    const bool allItalic = AllStyled(phrases, CEDOCFont::kItalic, anyItalic);
    return static_cast<int8_t>((allBold ? BSubpage::kAllBold : 0) | (anyBold ? BSubpage::kAnyBold : 0) |
                               (allItalic ? BSubpage::kAllItalic : 0) | (anyItalic ? BSubpage::kAnyItalic : 0));
}

// Without a memo the phrases of all segments are judged together. With one, each segment's bits
// are worked out once and then combined, which lets the same segment serve many strips cheaply.
int8_t StylesOf(const CEDOCObList& segments, BSubpage::SegmentMemo* memo)
{
    if (!memo) {
        CEDOCObList phrases(10);
        CollectPhrases(segments, phrases);
        return StylesOf(phrases);
    }
    // All of the list when all of each segment, any when any of one.
    int all = BSubpage::kAllBold | BSubpage::kAllItalic, any = 0;
    for (ListPosition p = segments.GetHeadPosition(); p;) {
        const CEDOCObject* segment = segments.GetNextValue(p);
        BSubpage::SegmentNote& note = (*memo)[segment];
        // A negative value means unread, so the style bits must stay clear of the sign bit of the
        // int8_t.
        if (note.styles < 0)
            note.styles = StylesOf(Collected(note, segment).phrases);
        all &= note.styles;
        any |= note.styles;
    }
    return static_cast<int8_t>((all & (BSubpage::kAllBold | BSubpage::kAllItalic)) |
                               (any & (BSubpage::kAnyBold | BSubpage::kAnyItalic)));
}

// The box of an obstacle, a straight line widened by half its stroke across it.
CEDOCRect ObstacleBox(const CEDOCObject* object)
{
    CEDOCRect box = *AsConstruct(object);
    if (ObjectType(object) != kTypePath)
        return box;
    const auto* path = static_cast<const CEDOCPath*>(object);
    if (path->kind != CEDOCPath::kStraightLine)
        return box;
    const Ends e = EndsOf(*path);
    // A vertical line at x 300 with a stroke of 2 becomes a box from 299 to 301. Its length is not
    // extended, a negative width counts as zero, and a slanted line keeps the box it has.
    const float w = std::max(0.0f, path->lineWidth);
    if (path->IsVerticalLine())
        return CEDOCRect(e.x1 - w / 2, e.y1, e.x2 + w / 2, e.y2);
    if (path->IsHorizontalLine())
        return CEDOCRect(e.x1, e.y1 + w / 2, e.x2, e.y2 - w / 2);
    return box;
}

// The gaps of `segments` across `region`, kept when within [lo, hi].
void GapsWithin(BRectGenerator& search, const CEDOCObList& segments, const CEDOCRect& region, float lo, float hi,
                CEDOCObList& out)
{
    CEDOCObList strips(10);
    if (!segments.IsEmpty()) {
        // The search may be one shared between calls, so both switches are set before each use
        // rather than relied on.
        search.SetResultNeighbours(false);
        search.SetNeighbourLinks(false);
        search.GenerateStrips(&segments, &strips, &region, 0);
    }
    while (!strips.IsEmpty()) {
        CEDOCObject* strip = strips.RemoveHead();
        const CEDOCConstruct* g = AsConstruct(strip);
        if (g->left >= lo && g->right <= hi)
            out.AddTail(strip);
        else
            delete strip;
    }
}

// The flag tells a missing dominant phrase apart from one whose size is 0.
std::pair<bool, float> DominantSize(const CEDOCObList& phrases)
{
    const CEDOCPhrase* dom = FindDominantPhrase(phrases);
    return {dom != nullptr, dom ? dom->size : 0.0f};
}

std::pair<bool, float> DominantSize(const CEDOCObject* segment)
{
    CEDOCObList phrases(10);
    Seg(segment)->CollectObjectsByType(&phrases, nullptr, nullptr, nullptr);
    return DominantSize(phrases);
}

// Dominant phrase sizes of the segments: smallest and largest (0 without one).
void DominantSizes(const CEDOCObList& segments, float& lo, float& hi, BSubpage::SegmentMemo* memo)
{
    lo = hi = 0;
    bool any = false;
    for (ListPosition p = segments.GetHeadPosition(); p;) {
        const CEDOCObject* segment = segments.GetNextValue(p);
        std::pair<bool, float> dom;
        if (memo) {
            BSubpage::SegmentNote& note = (*memo)[segment];
            if (note.dominant < 0) {
                const std::pair<bool, float> read = DominantSize(Collected(note, segment).phrases);
                note.dominant = read.first ? 1 : 0;
                note.dominantSize = read.second;
            }
            dom = {note.dominant == 1, note.dominantSize};
        } else {
            dom = DominantSize(segment);
        }
        if (!dom.first)
            continue;
        lo = any ? std::min(lo, dom.second) : dom.second;
        hi = any ? std::max(hi, dom.second) : dom.second;
        any = true;
    }
}

bool HoldsField(const CEDOCObList& objects)
{
    for (ListPosition p = objects.GetHeadPosition(); p;)
        if (IsFormFieldOfKind2(objects.GetNextValue(p)))
            return true;
    return false;
}

// False when no segment of either list holds a form field of kind 2, so that the rows cannot
// be fields over their captions; true when they may be (always, without a memo).
bool MayHoldFields(const CEDOCObList& one, const CEDOCObList& other, BSubpage::SegmentMemo* memo)
{
    if (!memo)
        return true;
    for (const CEDOCObList* list : {&one, &other})
        for (ListPosition p = list->GetHeadPosition(); p;) {
            const CEDOCObject* segment = list->GetNextValue(p);
            BSubpage::SegmentNote& note = (*memo)[segment];
            // Both the phrases and the form fields collected for the segment are searched. The
            // answer is stored per segment, and the walk stops at the first field, leaving later
            // segments unread until a call needs them.
            if (note.field < 0) {
                const BSubpage::SegmentNote& read = Collected(note, segment);
                note.field = HoldsField(read.phrases) || HoldsField(read.fields) ? 1 : 0;
            }
            if (note.field == 1)
                return true;
        }
    return false;
}

// Only widens the range it is given. Callers start with `lo` at the right edge and `hi` at the
// left one, so an empty list leaves an inverted range into which no gap fits.
void Extent(const CEDOCObList& segments, float& lo, float& hi)
{
    for (ListPosition p = segments.GetHeadPosition(); p;) {
        const BSegment* s = Seg(segments.GetNextValue(p));
        lo = std::min(lo, s->left);
        hi = std::max(hi, s->right);
    }
}

} // namespace

// Accepts or refuses the strip `f` as the gap over a page footer. The cheap geometric checks come
// first; then each text segment below the strip must pass as a page number, as all-italic text, or
// as text in sizes that differ from the body text bordering the strip.
bool BSubpage::AcceptFooterCut(const CEDOCRect& f, const CEDOCObList& textSegs, const CEDOCObList& structSegs,
                               const CEDOCObList& verticalRulings) const
{
    if (RulingCrosses(verticalRulings, f, *this))
        return false;
    // A strip more than 2.5 times as tall as the band left below it is accepted without looking at
    // the text. With a strip of 30 that band must be under 12: 11 gives 27.5 and passes.
    if ((f.bottom - bottom) * 2.5f < f.top - f.bottom)
        return true;
    // A structured segment reaching below the strip cannot be part of a footer.
    for (ListPosition p = structSegs.GetHeadPosition(); p;)
        if (Seg(structSegs.GetNextValue(p))->top <= f.bottom)
            return false;

    CEDOCObList footer(10), touching(10);
    for (ListPosition p = textSegs.GetHeadPosition(); p;) {
        BSegment* s = Seg(textSegs.GetNextValue(p));
        if (s->top <= f.bottom)
            footer.AddTail(s);
        // The comparison is exact on purpose of meaning "borders the strip": only text segments
        // whose bottom is the strip's top edge lend their phrases to the size comparison at the
        // end.
        if (s->bottom == f.top)
            s->CollectObjectsByType(&touching, nullptr, nullptr, nullptr);
    }
    // Text set on under what lies above at no more than its own line spacing (a heading at a
    // column's foot over the first lines of its section) is no footer: a footer stands off from
    // the body by more than its lines stand apart.
    for (ListPosition p = footer.GetHeadPosition(); p;) {
        const BTextSegment* t = AsText(footer.GetNextValue(p));
        if (!t || t->lines.GetCount() < 2)
            continue;
        std::vector<const BHybridLine*> lines;
        for (ListPosition q = t->lines.GetHeadPosition(); q;)
            lines.push_back(static_cast<const BHybridLine*>(t->lines.GetNextValue(q)));
        std::sort(lines.begin(), lines.end(),
                  [](const BHybridLine* a, const BHybridLine* b) { return a->GetTop() > b->GetTop(); });
        // The smallest distance between neighbouring lines, top to bottom. If the lines lie 4
        // apart, a strip below 6 refuses the cut. Should any two lines touch or overlap, the
        // smallest is zero or less and this segment decides nothing.
        float gap = std::numeric_limits<float>::max();
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            gap = std::min(gap, lines[i]->GetBottom() - lines[i + 1]->GetTop());
        if (gap > 0 && f.top - f.bottom < 1.5f * gap)
            return false;
    }
    // Only a footer of four segments or more must read as one line. Building lines this way
    // leaves the objects as they are, so a smaller footer builds none.
    if (footer.GetCount() >= 4) {
        CEDOCObList objects(10);
        CollectTexts(footer, objects);
        BHybridLineList lines(true);
        if (BuildLines(objects, lines) != 1)
            return false;
    }

    bool pageNumberSeen = false;
    for (ListPosition p = footer.GetHeadPosition(); p;) {
        const BSegment* s = Seg(footer.GetNextValue(p));
        const BTextSegment* t = AsText(s);
        // A segment of another kind, or a text of four lines or more, is too much for a footer.
        if (s->GetKind() != kSegmentText || !t || t->lineCount >= 4)
            return false;
        CEDOCObList phrases(10);
        s->CollectObjectsByType(&phrases, nullptr, nullptr, nullptr);
        if (t->lineCount == 1 && !pageNumberSeen && (phrases.GetCount() == 1 || phrases.GetCount() == 2)) {
            int digits = 0, length = 0;
            for (ListPosition q = phrases.GetHeadPosition(); q;) {
                const CEDOCString& text = AsPhrase(phrases.GetNextValue(q))->text;
                length += text.GetLength();
                for (int i = 0; i < text.GetLength(); ++i)
                    digits += text[i] >= u'0' && text[i] <= u'9';
            }
            // Fewer than five digits, and they must make up more than half of the characters: "12"
            // and "p12" pass, "12345" has too many digits, and "- 7 -" has one digit in five
            // characters. Text without digits cannot pass, as its length is never below 0.
            if (digits < 5 && length < 2 * digits) {
                // Just one segment is excused as the page number; a second number has to pass the
                // style and size tests like other text.
                pageNumberSeen = true;
                continue;
            }
        }
        bool anyItalic = false;
        if (AllStyled(phrases, CEDOCFont::kItalic, anyItalic))
            continue;
        for (ListPosition q = phrases.GetHeadPosition(); q;) {
            const float size = AsPhrase(phrases.GetNextValue(q))->size;
            // Text set within 0.5 of the size of any bordering body phrase reads as more body
            // text. Below a 10 point body, 9.5 refuses the cut and 9 does not.
            for (ListPosition r = touching.GetHeadPosition(); r;)
                if (std::fabs(AsPhrase(touching.GetNextValue(r))->size - size) <= 0.5f)
                    return false;
        }
    }
    return true;
}

// Accepts or refuses the strip `t` as the gap below a page header. `isHeader` is a separate
// answer: it is cleared first and set only on two of the accepting paths, so a true result alone
// does not mean a running header was found.
bool BSubpage::AcceptHeaderCut(const CEDOCRect& t, const CEDOCObList& textSegs, const CEDOCObList& structSegs,
                               const CEDOCObList& verticalRulings, const CEDOCPage& page, bool& isHeader,
                               const CEDOCObList& horizontalRulings) const
{
    isHeader = false;
    if (RulingCrosses(verticalRulings, t, *this))
        return false;
    // Structured segments must all lie below the strip. This is what allows them to be put into
    // the body unconditionally further down.
    for (ListPosition p = structSegs.GetHeadPosition(); p;)
        if (Seg(structSegs.GetNextValue(p))->bottom >= t.top)
            return false;

    CEDOCObList header(10), body(10), objects(10);
    CEDOCRect headerBox, bodyBox;
    auto widen = [](CEDOCRect& box, const CEDOCRect& r, bool& first) {
        if (first)
            box = r;
        else
            box.UnionWith(r);
        first = false;
    };
    bool firstHeader = true, firstBody = true;
    for (ListPosition p = textSegs.GetHeadPosition(); p;) {
        BSegment* s = Seg(textSegs.GetNextValue(p));
        // A text segment counts as header as soon as it reaches above the strip's lower edge;
        // everything else is body.
        if (s->top > t.bottom) {
            header.AddTail(s);
            widen(headerBox, *s, firstHeader);
        } else {
            body.AddTail(s);
            widen(bodyBox, *s, firstBody);
        }
    }
    for (ListPosition p = structSegs.GetHeadPosition(); p;) {
        BSegment* s = Seg(structSegs.GetNextValue(p));
        body.AddTail(s);
        widen(bodyBox, *s, firstBody);
    }
    CollectTexts(header, objects);
    const CEDOCPhrase* dom = FindDominantPhrase(objects);
    BHybridLineList lines(true);
    const int lineCount = BuildLines(objects, lines);
    const float start = LeftmostLineStart(lines);
    const float end = RightmostLineEnd(lines);

    const float width = SpanX(*this);
    bool ruled = false;
    for (ListPosition p = horizontalRulings.GetHeadPosition(); p && !ruled;) {
        const Ends r = EndsOf(*static_cast<const CEDOCPath*>(horizontalRulings.GetNextValue(p)));
        // The ruling has to lie inside the strip and run nearly the full width. In a node 600 wide
        // it may start up to 18 after the left edge and end up to 18 before the right one.
        ruled = r.y1 <= t.top && r.y2 >= t.bottom && r.x1 <= left + 0.03f * width && r.x2 >= right - 0.03f * width;
    }
    // One or two lines above a full ruling, each running to within 1.0 of the node's right edge,
    // settle the matter at once. `isHeader` stays false here.
    if (ruled && lineCount < 3) {
        bool allReach = true;
        for (ListPosition p = lines.GetHeadPosition(); p;)
            if (LineOf(lines.GetNextValue(p))->GetLastObjectRight() < right - 1.0f)
                allReach = false;
        if (allReach)
            return true;
    }

    // A probe stands for a ruled header of one or two lines whose dominant phrase differs in size
    // or face from the body text close below. It replaces the placement test and, later, the tests
    // of line quality and size.
    bool probe = false;
    if (ruled && lineCount < 3 && dom) {
        probe = true;
        for (ListPosition p = body.GetHeadPosition(); p && probe;) {
            const BSegment* b = Seg(body.GetNextValue(p));
            // Only body segments that start less than five dominant phrase heights below the strip
            // are compared. With a phrase 10 high, one starting 50 or more below it is ignored.
            if (!(t.bottom - b->top < 5 * SpanY(*dom)))
                continue;
            CEDOCObList phrases(10);
            b->CollectObjectsByType(&phrases, nullptr, nullptr, nullptr);
            const CEDOCPhrase* other = FindDominantPhrase(phrases);
            if (other && other->size == dom->size && other->font && dom->font &&
                other->font->OwnFaceName().Compare(dom->font->OwnFaceName().GetBuffer()) == 0)
                probe = false;
        }
    }
    if (!probe) {
        // Without a probe the text must have at least as much room on its right as on its left, or
        // the strip must be at least twice as tall as the band above it. A band of 20 over a strip
        // of 40 meets the second condition wherever its text stands.
        const bool placed = start - left <= right - end || SpanY(t) >= 2 * (top - t.top);
        if (!placed || header.IsEmpty() || body.IsEmpty() || headerBox.IsEmpty() || bodyBox.IsEmpty())
            return false;
    }

    // For a single line, paths and images near the strip extend the two boxes sideways: those
    // above its middle go to the header, those below to the body, and one crossing the middle to
    // neither. If the header then sticks out on both sides, it is accepted.
    if (lineCount == 1) {
        const float mid = (t.top + t.bottom) / 2;
        auto consider = [&](const CEDOCObList& list) {
            for (ListPosition p = list.GetHeadPosition(); p;) {
                const CEDOCConstruct* g = AsConstruct(list.GetNextValue(p));
                if (g->top > mid && mid <= g->bottom && g->bottom < headerBox.top) {
                    // Only left and right are changed. The conditions read the top of the header
                    // box and the bottom of the body box, so the order in which objects are
                    // considered has no influence.
                    headerBox.left = std::min(headerBox.left, g->left);
                    headerBox.right = std::max(headerBox.right, g->right);
                } else if (g->top <= mid && g->top > bodyBox.bottom) {
                    bodyBox.left = std::min(bodyBox.left, g->left);
                    bodyBox.right = std::max(bodyBox.right, g->right);
                }
            }
        };
        consider(page.paths);
        consider(page.images);
        if (headerBox.left < bodyBox.left && bodyBox.right < headerBox.right) {
            isHeader = !header.IsEmpty();
            return true;
        }
    }

    bool weak = false;
    for (ListPosition p = lines.GetHeadPosition(); p;) {
        const BHybridLine* line = LineOf(lines.GetNextValue(p));
        // Uneven gaps or a turned baseline in any line mark the header as weak. That refuses a
        // header of several lines, while a single line may still pass.
        weak = weak || !line->HasEvenGaps() || line->angle != 0;
    }
    if (probe)
        return true;
    if ((weak && lineCount > 1) || objects.IsEmpty())
        return false;

    // The header's smallest phrase against the phrases of the body's first row.
    float headerSize = std::numeric_limits<float>::infinity();
    for (ListPosition p = objects.GetHeadPosition(); p;)
        if (const CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(p)))
            headerSize = std::min(headerSize, phrase->size);
    // The first row beside the highest body segment: segments that overlap neither it nor
    // one taken before them horizontally.
    CEDOCObList sorted(10), row(10), taken(10);
    SortBySide(body, sorted, 2);
    for (ListPosition p = sorted.GetTailPosition(); p;) {
        CEDOCObject* b = sorted.GetPrev(p);
        bool overlaps = false;
        for (ListPosition q = taken.GetHeadPosition(); q && !overlaps;)
            overlaps = ProjectionsOverlap(*Seg(b), *Seg(taken.GetNextValue(q)), false, -1.0f);
        if (overlaps)
            continue;
        // The highest segment is put into `taken` but not into `row`, so its phrases escape the
        // comparison. A header of size 8 above one column of size 10 therefore passes, while a
        // second column of size 10 beside the first refuses it.
        if (!taken.IsEmpty())
            row.AddTail(b);
        taken.AddTail(b);
    }
    CEDOCObList gathered(10);
    CollectPhrases(row, gathered);
    // Every phrase beside the highest segment must be smaller than the smallest of the header.
    for (ListPosition p = gathered.GetHeadPosition(); p;)
        if (AsPhrase(gathered.GetNextValue(p))->size >= headerSize)
            return false;
    // A short header set smaller than the body's text is a running header: it stays a leaf of
    // its own instead of being merged into the body below it.
    float headerLargest = 0;
    for (ListPosition p = objects.GetHeadPosition(); p;)
        if (const CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(p)))
            headerLargest = std::max(headerLargest, phrase->size);
    CEDOCObList bodyPhrases(10);
    CollectPhrases(body, bodyPhrases);
    const CEDOCPhrase* bodyDom = FindDominantPhrase(bodyPhrases);
    // With a largest header phrase of 8 and a dominant body phrase of 10, one or two lines
    // qualify, provided the record of the first header segment has fixSmallHeaders on. The option
    // affects only `isHeader`; the cut is accepted either way.
    isHeader = !header.IsEmpty() && lineCount < 3 && bodyDom && headerLargest < bodyDom->size &&
               Seg(header.GetHead())->Record().additions.fixSmallHeaders;
    return true;
}

// Decides whether the strip `s` may cut this node and rates it in `score`, which starts at 1, goes
// up to 2 for a strong cut, down to 0 for a doubtful one and to -1 where a ruling or an obstacle
// is in the way. The tests are ordered: each return settles the strip before the later, costlier
// ones, and those rely on what the earlier ones ruled out. `v` is a competing column gap and may
// be null.
bool BSubpage::EvaluateRowCut(const CEDOCRect& s, const CEDOCObList& textSegs, const CEDOCObList& structSegs,
                              const CEDOCObList& verticalRulings, float, const CEDOCObList& horizontalRulings,
                              int& score, const CEDOCObList& obstacles, const CEDOCRect* v,
                              SegmentMemo* memo) const
{
    const CEDOCRect& n = *this;
    const float gap = SpanY(s);
    score = 1;
    // Without a column gap, a strip more than twice as tall as all that lies below it is a strong
    // cut at once, before rulings and obstacles are looked at. A strip of 30 needs less than 15
    // below it.
    if (!v && gap > 2 * (s.bottom - n.bottom)) {
        score = 2;
        return true;
    }
    const bool blocked = RulingCrosses(verticalRulings, s, n);
    if (blocked)
        score = -1;
    bool crossed = false;
    for (ListPosition p = obstacles.GetHeadPosition(); p && !crossed;) {
        const CEDOCRect box = ObstacleBox(obstacles.GetNextValue(p));
        // An obstacle counts when it passes through both edges of the strip and has its left or
        // right edge inside the node. A box reaching beyond the node on both sides, like a
        // background, does not count.
        crossed = box.top > s.top && box.bottom < s.bottom &&
                  ((box.left > n.left && box.left < n.right) || (box.right > n.left && box.right < n.right));
    }
    if (crossed)
        score = -1;

    // With the node's orders at hand the sides are read off them: the sort is stable, so the
    // side's part of the sorted node is the side sorted.
    SegmentOrder* order = segmentOrder;
    CEDOCObList all(10), aboveIn(10), belowIn(10);
    Join(textSegs, structSegs, all);
    // Each range starts inverted, so the first segment on a side sets both ends and an empty side
    // overlaps nothing.
    float aboveL = n.right, aboveR = n.left, belowL = n.right, belowR = n.left;
    for (ListPosition p = all.GetHeadPosition(); p;) {
        CEDOCObject* object = all.GetNextValue(p);
        const BSegment* seg = Seg(object);
        // Touching the strip's edge still counts as outside it. A segment that fits neither side
        // reaches into the strip, so this is no gap and the cut is refused.
        if (seg->bottom >= s.top) {
            if (!order)
                aboveIn.AddTail(object);
            aboveL = std::min(aboveL, seg->left);
            aboveR = std::max(aboveR, seg->right);
        } else if (seg->top <= s.bottom) {
            if (!order)
                belowIn.AddTail(object);
            belowL = std::min(belowL, seg->left);
            belowR = std::max(belowR, seg->right);
        } else {
            return false;
        }
    }
    // Against a column gap the strip holds if it is at least twice as tall as the column gap is
    // wide, say 20 against 10, and nothing has lowered the score below 0. Otherwise the column gap
    // must overlap the extent of both sides.
    if (v && !((2 * SpanX(*v) <= gap && score >= 0) ||
               (v->left < aboveR && v->right > aboveL && v->left < belowR && v->right > belowL)))
        return false;

    CEDOCObList above(10), below(10);
    if (order) {
        // Sorted once for the node and then shared by its strips, even though this method is
        // const. The stored order is valid only as long as the node keeps the same segments.
        if (!order->sorted) {
            SortBySide(all, order->byBottom, 3);
            SortBySide(all, order->byTop, 2);
            order->sorted = true;
        }
        for (ListPosition p = order->byBottom.GetHeadPosition(); p;) {
            CEDOCObject* object = order->byBottom.GetNextValue(p);
            if (Seg(object)->bottom >= s.top)
                above.AddTail(object);
        }
        for (ListPosition p = order->byTop.GetHeadPosition(); p;) {
            CEDOCObject* object = order->byTop.GetNextValue(p);
            const BSegment* seg = Seg(object);
            // The same split as in the loop over all segments, written out again: what counts as
            // above must be excluded here, or a segment could land on both sides.
            if (!(seg->bottom >= s.top) && seg->top <= s.bottom)
                below.AddTail(object);
        }
    } else {
        SortBySide(aboveIn, above, 3);
        SortBySide(belowIn, below, 2);
    }

    // Above: only the band next to the strip.
    int index = 0;
    for (ListPosition p = above.GetHeadPosition(); p; ++index) {
        ListPosition at = p;
        const BSegment* l = Seg(above.GetNextValue(p));
        // The list runs from the lowest bottom upwards. The first segment, and those starting less
        // than one strip height above the strip, are kept without further question.
        if (index == 0 || l->bottom < s.top + gap)
            continue;
        int interleaved = 0, stacked = 0;
        for (ListPosition q = above.GetHeadPosition(); q != at;) {
            const BSegment* qs = Seg(above.GetNextValue(q));
            // Counts lower segments that reach up beside this one. With a strip of 20 at 400, text
            // from 400 to 450 does not reach a segment from 460 to 490 that lies over it, so the
            // band ends there; a neighbour from 400 to 480 does, and keeps it in.
            interleaved += qs->top > l->bottom && qs->top - SpanY(*l) / 3 + gap > l->bottom;
            stacked += ProjectionsOverlap(*qs, *l, false, -1.0f);
        }
        if (interleaved == 0 && stacked >= 1) {
            while (at) {
                // The position must move on before its entry is removed. Only the list entry goes;
                // the segment itself stays with the node.
                ListPosition next = at;
                above.GetNextValue(next);
                above.RemoveAt(at);
                at = next;
            }
            break;
        }
    }

    // Below: the first row of segments under the strip.
    CEDOCObList row(10);
    if (!below.IsEmpty()) {
        // The tail is the segment with the highest top, hence nearest to the strip. The walk goes
        // down from there and leaves in `below` the part of the side that later tests look at, and
        // in `row` only its first row.
        ListPosition nearestAt = below.GetTailPosition();
        row.AddTail(below.GetTail());
        ListPosition p = nearestAt;
        below.GetPrev(p);
        while (p) {
            ListPosition at = p;
            const BSegment* k = Seg(below.GetPrev(p));
            bool lower = false;
            for (ListPosition q = row.GetHeadPosition(); q && !lower;)
                lower = Seg(row.GetNextValue(q))->bottom < k->top;
            int r = 0, g = 0, w = 0;
            ListPosition q = at;
            below.GetNextValue(q);
            while (q) {
                const BSegment* l = Seg(below.GetNextValue(q));
                // Over the segments higher than `k`: `r` counts those reaching down beside it, `g`
                // those above it in the same horizontal range, and `w` those among the latter that
                // look like its heading.
                r += l->bottom < k->top;
                if (!ProjectionsOverlap(*l, *k, false, -1.0f))
                    continue;
                ++g;
                const BTextSegment* lt = AsText(l);
                if (lt && lt->lineCount > 0 && k->GetMaxFontSize() <= l->GetMinFontSize() && lt->lineCount < 4 &&
                    l->bottom - k->top < 5 * SpanY(*l) / lt->lineCount)
                    ++w;
            }
            // Such a segment remains in `below` but is not part of the first row: it follows under
            // a row member, either beside another one or directly below its heading.
            if ((g > 0 && lower) || (w == 1 && g == 1))
                continue;
            // Nothing higher reaches down beside it, so a clear horizontal break runs above it,
            // and it is dropped with everything lower.
            if (r == 0) {
                for (ListPosition d = at; d;) {
                    ListPosition prev = d;
                    below.GetPrev(prev);
                    below.RemoveAt(d);
                    d = prev;
                }
                break;
            }
            // With free space above it the segment belongs to the first row. Otherwise it lies
            // under another one and is removed, which is possible here because `p` has already
            // moved on.
            if (g == 0)
                row.AddTail(const_cast<BSegment*>(k));
            else
                below.RemoveAt(at);
        }
    }

    for (ListPosition p = above.GetHeadPosition(); p;) {
        const BTextSegment* a = AsText(above.GetNextValue(p));
        // Only text wider than twice its largest font size is compared by angle. Differently
        // turned text on the two sides allows the cut even across a vertical ruling, since
        // `blocked` is tested only afterwards.
        if (!a || !(SpanX(*a) > 2 * a->maxFontSize))
            continue;
        for (ListPosition q = below.GetHeadPosition(); q;) {
            const BTextSegment* b = AsText(below.GetNextValue(q));
            if (b && b->angle != a->angle && SpanX(*b) > 2 * b->maxFontSize)
                return true;
        }
    }
    // From here on no ruling blocks the strip, so a score of -1 can only come from a crossing
    // obstacle. The cheap look for fields comes first, because matching the rows means building
    // their lines.
    if (blocked || (MayHoldFields(above, row, memo) && AreFieldCaptionRows(above, row)))
        return false;

    CEDOCObList closeAbove(10), closeRow(10);
    for (ListPosition p = above.GetHeadPosition(); p;) {
        CEDOCObject* o = above.GetNextValue(p);
        // Sizes are compared only near the strip: with a strip of 20 from 380 to 400, segments
        // above starting below 420 and row segments ending above 360 take part.
        if (Seg(o)->bottom < s.top + gap)
            closeAbove.AddTail(o);
    }
    for (ListPosition p = row.GetHeadPosition(); p;) {
        CEDOCObject* o = row.GetNextValue(p);
        if (Seg(o)->top > s.bottom - gap)
            closeRow.AddTail(o);
    }
    float aMin, aMax, bMin, bMax;
    DominantSizes(closeAbove, aMin, aMax, memo);
    DominantSizes(closeRow, bMin, bMax, memo);
    // The near extents limit the gap search further down: a gap on one side is of interest only
    // where the other side has something close to the strip.
    float nearAboveL = n.right, nearAboveR = n.left, nearBelowL = n.right, nearBelowR = n.left;
    Extent(closeAbove, nearAboveL, nearAboveR);
    Extent(closeRow, nearBelowL, nearBelowR);
    float topLo = 0, topHi = 0;
    if (!row.IsEmpty()) {
        topLo = topHi = Seg(row.GetHead())->top;
        for (ListPosition p = row.GetHeadPosition(); p;) {
            const float t = Seg(row.GetNextValue(p))->top;
            topLo = std::min(topLo, t);
            topHi = std::max(topHi, t);
        }
    }
    const bool sameTop = topHi - topLo <= 1.5f;
    if (HasLineNumberColumn(above, memo) || HasLineNumberColumn(below, memo))
        return true;

    // True for a single segment that shares horizontal range with every segment of the node, also
    // those trimmed from the two bands. No column gap could pass beside it, so the cut stands.
    auto spansAll = [&](const CEDOCObList& one) {
        if (one.GetCount() != 1)
            return false;
        const BSegment* only = Seg(one.GetHead());
        for (ListPosition p = all.GetHeadPosition(); p;)
            if (!ProjectionsOverlap(*only, *Seg(all.GetNextValue(p)), false, -1.0f))
                return false;
        return true;
    };
    if (spansAll(above) || spansAll(row))
        return true;
    // A strip lower than a quarter of the smaller text size is too tight: with sizes 10 and 12 it
    // needs 2.5. A side without a dominant phrase gives a size of 0, and the test then refuses
    // nothing.
    if (gap < 0.25f * std::min(aMin, bMin))
        return false;
    // The two sides have no horizontal range in common.
    if (belowL >= aboveR || belowR <= aboveL)
        return true;

    const bool aboveLabels = IsLabels(above), aboveProse = IsProse(above);
    const bool belowLabels = IsLabels(below), belowProse = IsProse(below);
    // All close text below is more than 1.0 larger than that above, as when a heading of 14
    // follows text of 10. If just one segment stands on each side, a positive score falls to 0,
    // even the 2 set a moment before.
    if (bMin - 1.0f > aMax) {
        if (!crossed && !aboveLabels)
            score = 2;
        if (above.GetCount() == 1 && row.GetCount() == 1 && score > 0)
            score = 0;
        return true;
    }
    if (aboveProse && belowLabels && !AllEdgesAligned(row, above))
        return true;
    // Labels over prose make a strong cut, whereas prose over labels keeps the score. Either way,
    // segments that all share edges with the other side are left to the later tests.
    if (belowProse && aboveLabels && !AllEdgesAligned(above, below)) {
        if (!crossed)
            score = 2;
        return true;
    }
    if (v && SetCrosswise(all, s, *v)) {
        if (!crossed)
            score = 2;
        return true;
    }
    // Graphics on one side only allow the cut, but it is strong only when the smallest text size
    // above exceeds the largest below by more than 1.0.
    if (HasKind(above, kSegmentGraphic) != HasKind(below, kSegmentGraphic)) {
        score = bMax + 1.0f < aMin ? 2 : 0;
        return true;
    }

    CEDOCObList gapsA(10), gapsB(10), gapsAB(10), both(10);
    BRectGenerator ownSearch;
    BRectGenerator& search = stripSearch ? *stripSearch : ownSearch;
    // Three searches over the node's full area: gaps of the upper band under which something lies,
    // gaps of the lower band under something, and gaps running through both. A gap found on one
    // side only is a column edge that ends at the strip, which speaks for cutting there.
    GapsWithin(search, above, n, nearBelowL, nearBelowR, gapsA);
    GapsWithin(search, below, n, nearAboveL, nearAboveR, gapsB);
    Join(above, below, both);
    GapsWithin(search, both, n, nearAboveL, nearAboveR, gapsAB);
    float maxW = 0;
    bool wide = false;
    for (ListPosition p = gapsAB.GetHeadPosition(); p;) {
        const float w = SpanX(*AsConstruct(gapsAB.GetNextValue(p)));
        maxW = std::max(maxW, w);
        // A common gap wider than the strip is tall makes a column split the better candidate.
        wide = wide || w > gap;
    }
    // The counts are taken before the lists are thinned, since later tests compare the remainder
    // with the full number.
    const int nA = gapsA.GetCount(), nB = gapsB.GetCount(), nAB = gapsAB.GetCount();
    const float minSize = std::min(aMin, bMin);
    for (ListPosition p = gapsAB.GetHeadPosition(); p;) {
        const CEDOCConstruct* g = AsConstruct(gapsAB.GetNextValue(p));
        bool ruledGap = false;
        if (gap >= 1.5f * minSize)
            for (ListPosition q = horizontalRulings.GetHeadPosition(); q && !ruledGap;) {
                const Ends r = EndsOf(*static_cast<const CEDOCPath*>(horizontalRulings.GetNextValue(q)));
                // A ruling in the strip that closes off the common gap on both sides ends the
                // columns there, so the gaps above and below keep counting as separate ones. This
                // applies only if the strip is at least 1.5 times the smaller text size.
                ruledGap = r.y1 <= s.top && r.y2 >= s.bottom && r.x1 < g->left && r.x2 > g->right;
            }
        if (ruledGap)
            continue;
        for (CEDOCObList* list : {&gapsA, &gapsB})
            for (ListPosition q = list->GetHeadPosition(); q;) {
                ListPosition at = q;
                CEDOCObject* other = list->GetNextValue(q);
                // The column goes on through the strip and says nothing for a cut. Gaps at 290 to
                // 310 above and 295 to 320 below share 295 to 310, and both are taken out.
                if (g->OverlapsMoreThan(*AsConstruct(other), 0)) {
                    list->RemoveAt(at);
                    delete other;
                }
            }
    }
    for (CEDOCObList* list : {&gapsA, &gapsB})
        for (ListPosition q = list->GetHeadPosition(); q;) {
            ListPosition at = q;
            CEDOCObject* other = list->GetNextValue(q);
            // Gaps narrower than 7.5 are not taken as column edges.
            if (SpanX(*AsConstruct(other)) < 7.5f) {
                list->RemoveAt(at);
                delete other;
            }
        }
    // The number of gaps that end at the strip. The lists own their strips, so these are freed
    // before the remaining returns, which need only the counts, `maxW` and `wide`.
    const int bu = gapsA.GetCount() + gapsB.GetCount();
    DeleteAll(gapsA);
    DeleteAll(gapsB);
    DeleteAll(gapsAB);

    const float centre = (n.left + n.right) / 2;
    if (!above.IsEmpty()) {
        bool centred = true;
        for (ListPosition p = above.GetHeadPosition(); p && centred;) {
            const CEDOCObject* o = above.GetNextValue(p);
            const BSegment* a = Seg(o);
            // Each segment above must be text with its middle within one hundredth of the node's
            // width from the node's middle: 5 in a node 500 wide. Then only the sizes decide
            // between a score of 2 and 0.
            centred = AsText(o) && std::fabs((a->left + a->right) / 2 - centre) < 0.01f * SpanX(n);
        }
        if (centred) {
            score = bMax + 1.0f < aMin ? 2 : 0;
            return true;
        }
    }
    // A looser form for one or two segments: the whole upper side is centred within a tenth of the
    // width and narrower than three quarters of it. The size is read from the last line above, the
    // one next to the strip.
    if (std::fabs((aboveL + aboveR) / 2 - centre) < 0.1f * SpanX(n) && aboveR - aboveL < 0.75f * SpanX(n) &&
        above.GetCount() <= 2) {
        CEDOCObList objects(10);
        CollectTexts(above, objects);
        BHybridLineList lines(true);
        if (BuildLines(objects, lines) > 0) {
            const CEDOCPhrase* dom = FindDominantPhrase(LineOf(lines.GetTail())->objects);
            score = dom && dom->size > bMax + 1.0f ? 2 : 0;
            return true;
        }
    }

    // At least one column edge ends here and no common gap outweighs the strip. If other gaps were
    // dropped as continuing or narrow, the evidence is mixed and a positive score becomes 0.
    if (bu >= 1 && !wide) {
        if (bu < nA + nB && score > 0)
            score = 0;
        return true;
    }
    // An undivided band over one with four or more gaps is cut as well, although none of those
    // gaps was left in the count.
    if (nA == 0 && nB >= 4 && !wide)
        return true;
    // Read only here: most cuts are decided before the styles matter.
    const int8_t aboveStyles = StylesOf(above, memo), belowStyles = StylesOf(row, memo);
    const bool allAboveBold = aboveStyles & kAllBold, anyAboveBold = aboveStyles & kAnyBold;
    const bool allAboveItalic = aboveStyles & kAllItalic, anyAboveItalic = aboveStyles & kAnyItalic;
    const bool allBelowBold = belowStyles & kAllBold, anyBelowBold = belowStyles & kAnyBold;
    const bool allBelowItalic = belowStyles & kAllItalic, anyBelowItalic = belowStyles & kAnyItalic;
    // Styles are compatible when a side wholly in bold or italic meets at least some of that style
    // on the other. A bold line over a row without any bold is not compatible.
    const bool compatible = (!allAboveItalic || anyBelowItalic) && (!allBelowItalic || anyAboveItalic) &&
                            (!allAboveBold || anyBelowBold) && (!allBelowBold || anyAboveBold);
    if (((!sameTop || nB < 1 || (aboveLabels && belowLabels)) && bu < 1) || compatible) {
        if (bMax + 0.9f < aMin) {
            // Larger text above keeps its score only if the strip is at least as tall as the part
            // of the node above it. A strip of 20 under a heading 14 high keeps it; under 60 of
            // text it falls to 0.
            if (gap < n.top - s.top && score > 0)
                score = 0;
            return true;
        }
        if (score > 0)
            score = 0;
        // Alike in style and with at least half of the gaps not ending here, or with no gaps at
        // all, the sides look like one text. The cut then needs a visible divider across the node.
        if (compatible && nA + nB >= 2 * bu) {
            bool spanned = false;
            for (ListPosition p = horizontalRulings.GetHeadPosition(); p && !spanned;) {
                const Ends r = EndsOf(*static_cast<const CEDOCPath*>(horizontalRulings.GetNextValue(p)));
                spanned = r.y1 <= s.top && r.y2 >= s.bottom && r.x1 <= n.left + 1 && r.x2 >= n.right - 1;
            }
            for (ListPosition p = obstacles.GetHeadPosition(); p && !spanned;) {
                const CEDOCObject* o = obstacles.GetNextValue(p);
                if (ObjectType(o) != kTypePath)
                    continue;
                const auto* path = static_cast<const CEDOCPath*>(o);
                if (path->kind != CEDOCPath::kRectangle && path->kind != CEDOCPath::kFilledBox)
                    continue;
                // A rectangle serves as divider when its top or bottom edge lies in the strip and
                // it spans the node to within 1.0 on each side.
                const bool inside = (s.bottom <= path->top && path->top <= s.top) ||
                                    (s.bottom <= path->bottom && path->bottom <= s.top);
                spanned = inside && path->left <= n.left + 1 && path->right >= n.right - 1;
            }
            // Even with a divider the strip must be free of crossing obstacles and at least 1.5
            // times the smaller text size, thus 15 for text of 10.
            if (crossed || gap < 1.5f * minSize || !spanned)
                return false;
        }
        return true;
    }
    // Reached only by sides of unlike style. A common gap wider than the strip leaves the cut
    // possible but doubtful.
    if (nAB > 0 && gap < maxW)
        score = 0;
    return true;
}

// Compares only the two lines that face each other, the last one above and the first one below,
// and tries both directions, since captions may stand under their fields or over them.
bool AreFieldCaptionRows(const CEDOCObList& above, const CEDOCObList& below)
{
    CEDOCObList upper(10), lower(10);
    CollectTexts(above, upper);
    CollectTexts(below, lower);
    // Captions pair only with a run of fields: without one on either side the rows cannot
    // match, and building their lines (the costly part) is not needed to know it.
    auto hasField = [](const CEDOCObList& objects) {
        for (ListPosition p = objects.GetHeadPosition(); p;)
            if (IsFormFieldOfKind2(objects.GetNextValue(p)))
                return true;
        return false;
    };
    if (!hasField(upper) && !hasField(lower))
        return false;
    BHybridLineList upperLines(true), lowerLines(true);
    if (BuildLines(upper, upperLines) == 0 || BuildLines(lower, lowerLines) == 0)
        return false;
    const CEDOCObList& last = LineOf(upperLines.GetTail())->objects;
    const CEDOCObList& first = LineOf(lowerLines.GetHead())->objects;
    return MatchFieldCaptions(last, first) || MatchFieldCaptions(first, last);
}

// Runs of neighbouring fields in `first` claim phrases of `second`, one each. Two fields over
// "Name" and "Date" match; a third phrase left over makes the result false.
bool MatchFieldCaptions(const CEDOCObList& first, const CEDOCObList& second)
{
    CEDOCObList free(10);
    // A working copy of the list, so that claimed phrases can be removed while `second` stays as
    // it is.
    free.AddTailList(second);
    std::vector<const CEDOCObject*> run;
    auto closeRun = [&]() {
        bool ok = true;
        // A lone field claims nothing and does not fail, but the phrase at it stays free and so
        // prevents a match at the end.
        if (run.size() >= 2)
            for (const CEDOCObject* field : run) {
                bool found = false;
                for (ListPosition p = free.GetHeadPosition(); p && !found;) {
                    ListPosition at = p;
                    const CEDOCObject* o = free.GetNextValue(p);
                    // The first free phrase in list order that overlaps the field horizontally is
                    // taken, and its removal keeps a second field from using the same caption.
                    if (AsPhrase(o) && ProjectionsOverlap(*AsConstruct(field), *AsConstruct(o), false, 0.5f)) {
                        free.RemoveAt(at);
                        found = true;
                    }
                }
                ok = ok && found;
            }
        run.clear();
        return ok;
    };
    for (ListPosition p = first.GetHeadPosition(); p;) {
        const CEDOCObject* o = first.GetNextValue(p);
        if (IsFormFieldOfKind2(o)) {
            run.push_back(o);
            continue;
        }
        if (!closeRun())
            return false;
    }
    // The last run has no object after it to close it, so it is closed here.
    if (!closeRun())
        return false;
    return free.IsEmpty();
}
