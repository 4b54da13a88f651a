#include "engine/page/extract/RunMerging.h"

#include "engine/page/geometry/NumberCuts.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "platform/text/Clusters.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

namespace {

constexpr float kMergeGap = 0.25f;
// The most a kern draws a glyph back over the one before, in ems.
constexpr float kKernOverlap = 0.25f;

int RoundedAngle(const CEDOCPhrase& phrase)
{
    return CutToInt(phrase.angle + 0.5);
}

bool Vertical(const CEDOCPhrase& phrase)
{
    return (phrase.flags & CEDOCPhrase::kVerticalWriting) != 0;
}

bool EastAsian(const CEDOCPhrase& phrase)
{
    return (phrase.flags & CEDOCPhrase::kEastAsian) != 0;
}

bool IsOneLetterSpace(const CEDOCPhrase& phrase)
{
    return phrase.kind == CEDOCPhrase::TYPE_SPACE && phrase.letters.GetCount() == 1;
}

bool IsType0(const CEDOCPhrase& phrase)
{
    return phrase.font && phrase.font->kind == CEDOCFont::kType0;
}

const CEDOCLetter* Letter(const CEDOCObject* object)
{
    return static_cast<const CEDOCLetter*>(object);
}

CEDOCRect Turned(const CEDOCRect& rect, float angle)
{
    CEDOCRect turned = rect;
    turned.Rotate(angle);
    return turned;
}

} // namespace

CEDOCRect GetRunBox(const CEDOCPhrase& phrase, float angle)
{
    const CEDOCLetter* first = phrase.letters.IsEmpty() ? nullptr : Letter(phrase.letters.GetHead());
    const CEDOCLetter* last = phrase.letters.IsEmpty() ? nullptr : Letter(phrase.letters.GetTail());
    if (!first || !last || angle == 0)
        return phrase;
    const CEDOCPoint start = first->corners[2];
    const CEDOCRect f = Turned(CEDOCRect(start.x, start.y, start.x, start.y), angle);
    const CEDOCPoint topRight = last->corners[1];
    const CEDOCRect l = Turned(CEDOCRect(topRight.x, topRight.y, topRight.x, last->corners[0].y), angle);
    return CEDOCRect(f.left, l.top, l.right, f.bottom);
}

bool CanMergeRuns(const CEDOCPhrase* a, const CEDOCPhrase* b)
{
    if (!a || !b || !a->font)
        return false;
    // The fields first: most neighbours differ in kind or font, and rounding takes longer.
    if (a->kind != b->kind || a->font != b->font || a->size != b->size || a->textColor != b->textColor ||
        a->backgroundColor != b->backgroundColor || a->flags != b->flags || a->scale != b->scale ||
        EastAsian(*a) || EastAsian(*b) || RoundedAngle(*a) != RoundedAngle(*b))
        return false;
    const CEDOCRect ra = GetRunBox(*a, a->angle);
    const CEDOCRect rb = GetRunBox(*b, a->angle);
    const float gap = kMergeGap * a->size * a->font->avgCharWidth;
    // A run drawn back over the end of the one before by more than a kern (a sign set over the
    // start of a wider amount, a heading wider than its column over its neighbour's last
    // figures) does not continue it.
    const float step = rb.left - ra.right;
    return rb.bottom == ra.bottom && ra.left < rb.left && step < gap && step > -kKernOverlap * a->size;
}

namespace {

// `a` absorbs the phrases from `p` on as long as they continue it; `p` is left at the first
// that does not.
[[gnu::always_inline]] inline void MergeFollowing(CEDOCObList& phrases, CEDOCPhrase* a, ListPosition& p)
{
    while (p) {
        auto* b = static_cast<CEDOCPhrase*>(phrases.GetAtValue(p));
        if (!CanMergeRuns(a, b))
            break;
        a->text += b->text;
        a->letters.AddTailList(b->letters);
        b->letters.RemoveAll();
        switch (RoundedAngle(*a) + (Vertical(*a) ? 270 : 0)) {
        case 0: a->right = b->right; break;
        case 90: a->bottom = b->bottom; break;
        case 180: a->left = b->left; break;
        case 270: a->top = b->top; break;
        default: a->UnionWith(*b); break;
        }
        ListPosition at = p;
        phrases.GetNextValue(p);
        phrases.RemoveAt(at);
        delete b;
    }
}

} // namespace

void MergeRuns(CEDOCPage& page)
{
    CEDOCObList& phrases = page.phrases;
    for (ListPosition p = phrases.GetHeadPosition(); p;)
        MergeFollowing(phrases, static_cast<CEDOCPhrase*>(phrases.GetNextValue(p)), p);
}

bool CanJoinRuns(const CEDOCPhrase* p, const CEDOCPhrase* c)
{
    if (!p || !c || !p->font)
        return false;
    if (RoundedAngle(*p) != RoundedAngle(*c) || p->font != c->font || p->size != c->size ||
        p->textColor != c->textColor || p->backgroundColor != c->backgroundColor || p->scale != c->scale ||
        (p->flags & ~CEDOCPhrase::kEastAsian) != (c->flags & ~CEDOCPhrase::kEastAsian))
        return false;
    if (p->kind != CEDOCPhrase::TYPE_TEXT)
        return false;
    if (c->kind == CEDOCPhrase::TYPE_TEXT) {
        if (EastAsian(*p) != EastAsian(*c))
            return false;
    } else if (!IsOneLetterSpace(*c)) {
        return false;
    }
    const CEDOCRect pr = Turned(*p, -p->angle);
    const CEDOCRect cr = Turned(*c, -p->angle);
    const float base = Vertical(*p) ? p->size : p->size * p->font->avgCharWidth;
    const float t = base * (p->font->kind == CEDOCFont::kType0 ? 0.5f : 0.25f);
    if (Vertical(*p))
        return pr.left == cr.left && pr.top > cr.top && pr.bottom - cr.top < t;
    return pr.bottom == cr.bottom && pr.left < cr.left && cr.left - pr.right < t;
}

namespace {

// Inline: asked of every phrase of a page, and mostly answered by the first test.
[[gnu::always_inline]] inline bool StraySpace(const CEDOCPhrase* p, const CEDOCPhrase* s, const CEDOCPhrase* n)
{
    if (!p || !s || !n)
        return false;
    // Most runs are no space of a Type0 font: that is asked before the angles are rounded.
    if (!IsOneLetterSpace(*s) || !IsType0(*s) || !IsType0(*p))
        return false;
    if (RoundedAngle(*p) != RoundedAngle(*s) || RoundedAngle(*s) != RoundedAngle(*n) || !CanJoinRuns(p, s))
        return false;
    const CEDOCRect sr = Turned(*s, -s->angle);
    const CEDOCRect nr = Turned(*n, -s->angle);
    const bool continues = Vertical(*s) ? sr.top > nr.top && sr.OverlapsHorizontally(&nr)
                                        : sr.left < nr.left && sr.OverlapsVertically(&nr);
    return !continues;
}

} // namespace

bool IsStraySpace(const CEDOCPhrase* p, const CEDOCPhrase* s, const CEDOCPhrase* n)
{
    return StraySpace(p, s, n);
}

void RemoveStraySpaces(CEDOCPage& page)
{
    CEDOCObList& phrases = page.phrases;
    const CEDOCPhrase* previous = nullptr;
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        ListPosition at = p;
        auto* space = static_cast<CEDOCPhrase*>(phrases.GetNextValue(p));
        const auto* next = p ? static_cast<const CEDOCPhrase*>(phrases.GetAtValue(p)) : nullptr;
        if (StraySpace(previous, space, next)) {
            phrases.RemoveAt(at);
            delete space;
            continue;
        }
        previous = space;
    }
}

void MergeRunsAndRemoveStraySpaces(CEDOCPage& page)
{
    CEDOCObList& phrases = page.phrases;
    // A phrase is judged once the one after it has absorbed what it will: the stray-space test
    // reads that one's box. The strays go at the end, so that the list's nodes and the phrases
    // are freed in the order the two passes one after the other free them.
    const CEDOCPhrase* previous = nullptr;
    CEDOCPhrase* judged = nullptr;
    ListPosition judgedAt = nullptr;
    std::vector<ListPosition> strays;
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        const ListPosition at = p;
        auto* a = static_cast<CEDOCPhrase*>(phrases.GetNextValue(p));
        MergeFollowing(phrases, a, p);
        if (StraySpace(previous, judged, a))
            strays.push_back(judgedAt);
        else if (judged)
            previous = judged;
        judged = a;
        judgedAt = at;
    }
    // The last phrase has none after it, and stays.
    for (ListPosition at : strays) {
        CEDOCObject* space = phrases.GetAtValue(at);
        phrases.RemoveAt(at);
        delete space;
    }
}

namespace {

bool ArabicLetter(char16_t u)
{
    return (u >= 0x0620 && u <= 0x064A) || (u >= 0x066E && u <= 0x06D3) || u == 0x06D5 || (u >= 0x06FA && u <= 0x06FC) ||
           (u >= 0xFB50 && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFC);
}

// A letter, or the final or isolated form of one, that joins only the letter before it.
bool JoinsOnlyBefore(char16_t u)
{
    switch (u) {
    case 0x0622: case 0x0623: case 0x0624: case 0x0625: case 0x0627: case 0x0629: case 0x062F: case 0x0630:
    case 0x0631: case 0x0632: case 0x0648: case 0x0671: case 0x0688: case 0x0691: case 0x0698: case 0x06C0:
    case 0x06C4: case 0x06C5: case 0x06C6: case 0x06C7: case 0x06C8: case 0x06C9: case 0x06CB: case 0x06D5:
    case 0xFB50: case 0xFB51: case 0xFB88: case 0xFB89: case 0xFB8A: case 0xFB8B: case 0xFB8C: case 0xFB8D:
    case 0xFBD9: case 0xFBDA: case 0xFBD7: case 0xFBD8: case 0xFBDB: case 0xFBDC: case 0xFBDE: case 0xFBDF:
    case 0xFBE2: case 0xFBE3: case 0xFBA4: case 0xFBA5:
        return true;
    default:
        // Alef with madda to teh marbuta, dal to zain, waw, and the lam-alef ligatures.
        return (u >= 0xFE81 && u <= 0xFE90) || (u >= 0xFE93 && u <= 0xFE94) || (u >= 0xFEA9 && u <= 0xFEB0) ||
               u == 0xFEED || u == 0xFEEE || (u >= 0xFEF5 && u <= 0xFEFC);
    }
}

// A mark set over a letter: it never stands for a space, nor does the room it leaves beside it.
bool ArabicMark(char16_t u)
{
    return u >= 0x0610 && u <= 0x06ED && platform::IsNonspacingMark(u);
}

// Whether a gap between `left`, the last glyph of the run before it, and `right`, the first of
// the run after it, lies inside a right-to-left word.
bool InsideWord(char16_t left, char16_t right)
{
    const bool letterOrMarkLeft = ArabicLetter(left) || ArabicMark(left);
    const bool letterOrMarkRight = ArabicLetter(right) || ArabicMark(right);
    return letterOrMarkLeft && letterOrMarkRight && (ArabicMark(left) || ArabicMark(right) || JoinsOnlyBefore(right));
}

using LineKey = std::tuple<float, const CEDOCFont*, float>;

LineKey LineOf(const CEDOCPhrase& phrase)
{
    return {phrase.bottom, phrase.font, phrase.size};
}

bool UprightSpace(const CEDOCPhrase& phrase)
{
    return IsOneLetterSpace(phrase) && phrase.font && RoundedAngle(phrase) == 0 && !Vertical(phrase);
}

// The room between two text runs side by side on one upright line, when the reader keeps them
// apart (it would write a word space there); otherwise a negative value.
float WordGap(const CEDOCPhrase& a, const CEDOCPhrase& b)
{
    if (a.kind != CEDOCPhrase::TYPE_TEXT || b.kind != CEDOCPhrase::TYPE_TEXT || !a.font || LineOf(a) != LineOf(b) ||
        a.text.GetLength() == 0 || b.text.GetLength() == 0 || RoundedAngle(a) != 0 || RoundedAngle(b) != 0 ||
        Vertical(a) || Vertical(b))
        return -1;
    const float gap = b.left - a.right;
    return gap >= kMergeGap * a.size * a.font->avgCharWidth ? gap : -1;
}

// The middle of each line's widths, for lines with three at least.
std::map<LineKey, float> Middles(std::map<LineKey, std::vector<float>>& widths)
{
    std::map<LineKey, float> middles;
    for (auto& [line, list] : widths) {
        if (list.size() < 3)
            continue;
        std::nth_element(list.begin(), list.begin() + list.size() / 2, list.end());
        middles[line] = list[list.size() / 2];
    }
    return middles;
}

bool Narrower(const std::map<LineKey, float>& middles, const CEDOCPhrase& phrase, float width)
{
    const auto middle = middles.find(LineOf(phrase));
    return middle != middles.end() && width < 0.6f * middle->second;
}

// `before` takes in `next`, which follows it on its line, when their styles agree.
bool JoinedInto(CEDOCPhrase& before, CEDOCPhrase& next)
{
    if (before.textColor != next.textColor || before.backgroundColor != next.backgroundColor ||
        before.flags != next.flags || before.scale != next.scale || EastAsian(before))
        return false;
    before.text += next.text;
    before.letters.AddTailList(next.letters);
    next.letters.RemoveAll();
    before.right = next.right;
    before.top = std::max(before.top, next.top);
    before.bottom = std::min(before.bottom, next.bottom);
    return true;
}

} // namespace

void RemoveNonJoiningGaps(CEDOCPage& page)
{
    CEDOCObList& phrases = page.phrases;
    std::map<LineKey, std::vector<float>> widths, gaps;
    bool arabic = false;
    const CEDOCPhrase* last = nullptr;
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        const auto* phrase = static_cast<const CEDOCPhrase*>(phrases.GetNextValue(p));
        if (UprightSpace(*phrase))
            widths[LineOf(*phrase)].push_back(phrase->right - phrase->left);
        else if (!arabic && phrase->kind == CEDOCPhrase::TYPE_TEXT && phrase->text.GetLength() > 0)
            arabic = ArabicLetter(phrase->text.GetAt(0));
        if (last) {
            const float gap = WordGap(*last, *phrase);
            if (gap >= 0)
                gaps[LineOf(*phrase)].push_back(gap);
        }
        last = phrase;
    }
    if (!arabic)
        return;
    const std::map<LineKey, float> middles = Middles(widths);
    // Fonts without space glyphs leave bare room between words: the same judgement holds for
    // room that the reader would make a space of.
    const std::map<LineKey, float> gapMiddles = Middles(gaps);
    CEDOCPhrase* previous = nullptr;
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        const ListPosition at = p;
        auto* space = static_cast<CEDOCPhrase*>(phrases.GetNextValue(p));
        auto* next = p ? static_cast<CEDOCPhrase*>(phrases.GetAtValue(p)) : nullptr;
        auto* before = previous;
        previous = space;
        if (!before)
            continue;
        const float gap = WordGap(*before, *space);
        if (gap >= 0) {
            // Only a kern's room between two letters: a mark's own box says little of the room
            // beside its letter, and room wider than a glyph is no kern.
            const char16_t left = before->text.GetAt(before->text.GetLength() - 1), right = space->text.GetAt(0);
            if (Narrower(gapMiddles, *space, gap) && gap < space->size * space->font->avgCharWidth &&
                !ArabicMark(left) && !ArabicMark(right) && InsideWord(left, right) && JoinedInto(*before, *space)) {
                phrases.RemoveAt(at);
                delete space;
                previous = before;
            }
            continue;
        }
        if (!next || !UprightSpace(*space) || before->kind != CEDOCPhrase::TYPE_TEXT ||
            next->kind != CEDOCPhrase::TYPE_TEXT || before->text.GetLength() == 0 || next->text.GetLength() == 0)
            continue;
        if (LineOf(*before) != LineOf(*space) || LineOf(*next) != LineOf(*space))
            continue;
        const float width = space->right - space->left;
        const float slack = 0.01f * space->size;
        if (!Narrower(middles, *space, width) || before->right > space->left + slack || next->left < space->right - slack)
            continue;
        if (!InsideWord(before->text.GetAt(before->text.GetLength() - 1), next->text.GetAt(0)))
            continue;
        phrases.RemoveAt(at);
        delete space;
        previous = before;
        // The two halves are one word: they become one run, however narrow the font's glyphs.
        if (!JoinedInto(*before, *next))
            continue;
        const ListPosition nextAt = p;
        phrases.GetNextValue(p);
        phrases.RemoveAt(nextAt);
        delete next;
    }
}
