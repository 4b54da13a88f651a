#include "engine/layout/cleaning/PhraseJoining.h"

#include "engine/layout/cleaning/RightToLeft.h"
#include "engine/layout/graphics/VectorGraphics.h"
#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/lines/TextTests.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/toolbox/LayoutText.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr char16_t kSpace = 0x20;
constexpr char16_t kStop = 0x2E;
constexpr char16_t kReplacement = 0xFFFD;
constexpr char16_t kCloseParen = 0x29;
constexpr char16_t kStar = 0x2A;
constexpr char16_t kUnderscore = 0x5F;

bool IsUnderscoreRun(const CEDOCPhrase& phrase)
{
    return phrase.text.GetLength() > 0 && IsRepeatedChar(phrase, kUnderscore);
}

// The second character of C's context: its own second unit, or the first unit of the next
// phrase that neither is all spaces nor begins with a space.
char16_t SecondUnit(const CEDOCObList& input, ListPosition after, const CEDOCPhrase& phrase)
{
    if (phrase.text.GetLength() > 1)
        return phrase.text.GetAt(1);
    for (ListPosition p = after; p;) {
        const CEDOCPhrase* next = AsPhrase(input.GetNextValue(p));
        if (!next || IsAllSpaces(next->text) || next->text.GetAt(0) == kSpace)
            continue;
        return next->text.GetAt(0);
    }
    return kSpace;
}

bool StickTogether(char16_t pl, char16_t c1, char16_t mark)
{
    return pl == mark ? c1 == mark : c1 != mark;
}

bool Joins(const CEDOCPhrase& p, const CEDOCPhrase& c, char16_t ps, char16_t pl, char16_t c1, char16_t c2)
{
    // Touching, or drawn back over the one before by no more than a kern (a quarter em: "y."):
    // a phrase drawn further back (a heading wider than its column over its neighbour's last
    // figures) starts a text of its own.
    const float avg = c.font ? c.font->avgCharWidth : 0.0f;
    if (!(p.right + 0.15f * avg * c.size > c.left && c.left > p.left && c.left > p.right - 0.25f * c.size))
        return false;
    if ((c1 == kStop && c2 == kStop) || (pl == kStop && ps == kStop) || (c1 == kReplacement && c2 == kReplacement))
        return false;
    if (pl == kReplacement ? ps == kReplacement : pl == kCloseParen)
        return false;
    if (IsCurrencySymbol(pl) || IsCurrencySymbol(c1))
        return false;
    if (pl == kStar || c1 == kStar) {
        if (!StickTogether(pl, c1, kStar))
            return false;
    } else if (!StickTogether(pl, c1, kUnderscore)) {
        return false;
    }
    return std::fabs(p.bottom - c.bottom) < 0.5f && GetRuleCharKind(c) == 0 && GetRuleCharKind(p) == 0 &&
           p.font == c.font && p.textColor == c.textColor && p.size == c.size;
}

bool StronglyOverlaps(const CEDOCRect& a, const CEDOCRect& b)
{
    return a.OverlapsMoreThan(b, 0.75f) || b.OverlapsMoreThan(a, 0.75f);
}

// False only where the two rectangles have no common part, so that neither overlaps the other.
bool MayOverlap(const CEDOCRect& a, const CEDOCRect& b)
{
    return !(a.right < b.left || b.right < a.left || a.bottom > b.top || b.bottom > a.top);
}

// Per 16-bit lane of `x`: the top bit set where the unit is '$' or lies above U+00A2, the
// only units IsCurrencySymbol can accept.
template <typename Word>
Word CurrencyCandidates(Word x)
{
    constexpr Word kLanes = static_cast<Word>(~Word{0}) / 0xFFFF;
    constexpr Word kHigh = kLanes * 0x8000;
    constexpr Word kLow = kLanes * 0x7FFF;
    const Word above = (((x & kLow) + kLanes * (0x7FFF - 0xA2)) | x) & kHigh;
    const Word y = x ^ (kLanes * 0x24);
    const Word dollar = ~(((y & kLow) + kLow) | y) & kHigh;
    return above | dollar;
}

// False when no unit of the text can be a currency sign: most phrases are turned away
// without a branch per unit. Reads at most up to the terminating null, which is no candidate.
bool MayHoldCurrency(const char16_t* text, int length)
{
    std::uint64_t found = 0;
    int i = 0;
    for (; i + 4 <= length; i += 4) {
        std::uint64_t block;
        std::memcpy(&block, text + i, sizeof block);
        found |= CurrencyCandidates(block);
    }
    const int rest = length - i;
    if (rest == 3) {
        std::uint64_t block;
        std::memcpy(&block, text + i, sizeof block);
        found |= CurrencyCandidates(block);
    } else if (rest > 0) {
        std::uint32_t pair;
        std::memcpy(&pair, text + i, sizeof pair);
        found |= CurrencyCandidates(pair);
    }
    return found != 0;
}

} // namespace

void SplitPhrasesAtCurrency(CEDOCObList& phrases)
{
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        ListPosition at = p;
        CEDOCPhrase* phrase = AsPhrase(phrases.GetNext(p));
        if (!phrase || phrase->angle != 0)
            continue;
        while (phrase->text.GetLength() > 1) {
            // The first cut: before a currency symbol, or after one that starts the text.
            const char16_t* text = phrase->text.GetBuffer();
            const int length = phrase->text.GetLength();
            if (!MayHoldCurrency(text, length))
                break;
            int i = 1;
            for (bool before = IsCurrencySymbol(text[0]); i < length; ++i) {
                const bool here = IsCurrencySymbol(text[i]);
                if (before || here)
                    break;
                before = here;
            }
            if (i == length)
                break;
            // A phrase whose letters do not match its text cannot be cut there.
            CEDOCPhrase* head = SplitPhraseAt(*phrase, i);
            if (!head)
                break;
            phrases.InsertBefore(at, head);
        }
    }
}

void JoinTouchingPhrases(CEDOCObList& input, CEDOCObList& output, CEDOCObList* deltas, bool copy)
{
    SplitPhrasesAtCurrency(input);
    CEDOCPhrase* previous = nullptr;
    CEDOCPhrase* beforePrevious = nullptr;
    bool afterBlank = false;
    for (ListPosition p = input.GetHeadPosition(); p;) {
        ListPosition at = p;
        CEDOCPhrase* current = AsPhrase(input.GetNext(p));
        if (!current)
            continue;
        // A phrase that starts with no space is neither blank nor all spaces: most are let
        // through on their first unit.
        const char16_t first = current->text.GetAt(0);
        const bool spaceFirst = first == kSpace || first == 0xA0;
        if (spaceFirst && IsBlankPhrase(*current)) {
            afterBlank = true;
            continue;
        }
        if (deltas && current->text.GetLength() > 0 && IsDeltaText(*current)) {
            deltas->AddTail(current);
            afterBlank = false;
            continue;
        }
        if ((first == kSpace || current->text.GetLength() == 0) && IsAllSpaces(current->text)) {
            afterBlank = false;
            continue;
        }
        char16_t pl = kSpace, ps = kSpace;
        if (previous) {
            const int length = previous->text.GetLength();
            pl = previous->text.GetAt(length - 1);
            if (length > 1)
                ps = previous->text.GetAt(length - 2);
            else if (beforePrevious && beforePrevious->text.GetLength() > 0)
                ps = beforePrevious->text.GetAt(beforePrevious->text.GetLength() - 1);
        }
        const char16_t c1 = current->text.GetAt(0);
        const char16_t c2 = SecondUnit(input, p, *current);
        if (previous && !afterBlank && Joins(*previous, *current, ps, pl, c1, c2)) {
            previous->text += current->text;
            previous->UnionWith(*current);
            while (!current->letters.IsEmpty())
                previous->letters.AddTail(current->letters.RemoveHead());
            previous->kind = CEDOCPhrase::TYPE_TEXT;
            afterBlank = false;
            continue;
        }
        CEDOCPhrase* emitted = current;
        if (copy) {
            emitted = new CEDOCPhrase(*current);
        } else {
            input.RemoveAt(at);
        }
        output.AddTail(emitted);
        beforePrevious = previous;
        previous = emitted;
        afterBlank = false;
    }
}

void UnderscoresToRules(CEDOCObList& phrases, const CEDOCObList& formFields, CEDOCObList& paths)
{
    CEDOCObList rules(10);
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        ListPosition at = p;
        CEDOCPhrase* run = AsPhrase(phrases.GetNext(p));
        if (!run || !IsUnderscoreRun(*run))
            continue;
        bool qualifies = false;
        for (ListPosition q = phrases.GetHeadPosition(); q && !qualifies;) {
            const CEDOCPhrase* other = AsPhrase(phrases.GetNextValue(q));
            qualifies = other && MayOverlap(*run, *other) && !IsUnderscoreRun(*other) && StronglyOverlaps(*run, *other);
        }
        for (ListPosition q = formFields.GetHeadPosition(); q && !qualifies;) {
            const CEDOCObject* field = formFields.GetNextValue(q);
            qualifies = field && StronglyOverlaps(*run, *AsConstruct(field));
        }
        if (!qualifies)
            continue;
        phrases.RemoveAt(at);
        auto* rule = new CEDOCPath();
        const float y = run->bottom - (run->font ? run->font->extentBelow : 0.0f) + 0.5f;
        rule->x1 = run->left;
        rule->x2 = run->right;
        rule->y1 = rule->y2 = y;
        rule->Set(run->left, y + 0.5f, run->right, y - 0.5f);
        rule->kind = CEDOCPath::kStraightLine;
        rule->lineWidth = 1;
        rule->strokeColor = run->textColor;
        rule->paintFlags = CEDOCPath::kStroke;
        rule->segmentStyle = CEDOCPath::kLine;
        delete run;
        rules.AddTail(rule);
    }
    CutRulesUnderCovers(rules, formFields);
    paths.AddTailList(rules);
}
