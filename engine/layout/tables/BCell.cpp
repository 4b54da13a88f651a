/*
 * Answers questions about a table cell's content, extent, text and merging, and keeps the links
 * that join cells into merged ones. A cell points to its neighbours left, right, above and below;
 * the horizontal links form a chain that most queries walk from left to right, so the merged cell
 * answers as one unless flags narrow the walk. The walks trust both directions of a link to agree,
 * which the link and unlink functions ensure by changing the two ends together. Measurements take
 * y as growing upwards and fall back on the row when there is no content. Plain text comes from
 * one template that compares neighbouring objects and writes through either of two small output
 * adapters.
 */
#include "engine/layout/tables/BCell.h"

#include "engine/layout/lines/BLineBase.h"
#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/lines/TextTests.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/text/SymbolCodesText.h"

#include <algorithm>
#include <optional>

namespace {

// Needs a non-null cell and a chain without a cycle. An unmerged cell is its own leftmost cell.
// The cast lets const queries and modifying methods share the walk.
BCell* Leftmost(const BCell* cell)
{
    auto* c = const_cast<BCell*>(cell);
    while (c->mergedLeft)
        c = c->mergedLeft;
    return c;
}

BCell* Rightmost(const BCell* cell)
{
    auto* c = const_cast<BCell*>(cell);
    while (c->mergedRight)
        c = c->mergedRight;
    return c;
}

// The cells of the horizontal chain that the flags take in, left to right.
template <class F>
void ForChain(const BCell* cell, bool left, bool right, F&& visit)
{
    // In a chain A-B-C, a call on B with only `left` visits A and B; with neither flag, first and
    // last are both B and only B is visited.
    const BCell* first = left ? Leftmost(cell) : cell;
    const BCell* last = right ? Rightmost(cell) : cell;
    for (const BCell* c = first; c; c = c->mergedRight) {
        visit(c);
        // Tested after the visit so that the last cell is included. The visitor cannot end the
        // walk early, so callers that want only the first hit keep a flag of their own.
        if (c == last)
            break;
    }
}

void AppendParts(const BCell* cell, CEDOCObList& list, bool affixes)
{
    cell->ForEachPart(affixes, [&](const CEDOCObList& part) { list.AddTailList(part); });
}

// Visits, in order, the objects of the whole chain that CollectObjects(list, true, true, affixes)
// would list, without making the list; stops once `visit` returns false. The tests of a cell's
// content ask it of every cell of a table, most for one answer.
template <class F>
void ForEachObject(const BCell* cell, bool affixes, F&& visit)
{
    bool going = true;
    auto walk = [&](const CEDOCObList& list) {
        // `going` outlives each list, so once the visitor has declined, the parts and cells still
        // to come are walked without calling it again.
        for (ListPosition p = list.GetHeadPosition(); p && going;)
            going = visit(list.GetNextValue(p));
    };
    ForChain(cell, true, true, [&](const BCell* c) { c->ForEachPart(affixes, walk); });
}

// `lastRight` is handed from list to list, so a gap is also seen between the last phrase of one
// cell and the first of the next. With `spaces`, a phrase ending at 100 and one starting at 101
// get a space between them; a start at 100.5 gives none.
void AppendText(CEDOCString& text, const CEDOCObList& list, bool spaces, float& lastRight)
{
    for (ListPosition p = list.GetHeadPosition(); p;) {
        const CEDOCObject* object = list.GetNextValue(p);
        const CEDOCPhrase* phrase = AsPhrase(object);
        if (!phrase) {
            // An object that is not a phrase leaves only a space behind and does not move
            // `lastRight`, so the next gap is still measured from the last phrase.
            if (spaces)
                text += u' ';
            continue;
        }
        // The first phrase is taken without a gap test, since `lastRight` has no meaning yet and
        // would put a space in front.
        if (text.IsEmpty()) {
            text = phrase->text;
        } else {
            if (spaces && lastRight + 0.6f <= phrase->left)
                text += u' ';
            text += phrase->text;
        }
        lastRight = phrase->right;
    }
}

// The set ends at its zero unit, which itself never matches. A null set matches nothing.
bool InSet(const char16_t* set, char16_t unit)
{
    if (!set)
        return false;
    for (; *set; ++set)
        if (*set == unit)
            return true;
    return false;
}

} // namespace

// Old partners are released before the new pointers are written, because those pointers are the
// only way to reach them. With chains A-B and C-D, linking A to D leaves B without a left partner,
// C without a right one, and A-D joined. Either argument may be null, which just ends the other
// cell's chain on that side.
void LinkHorizontal(BCell* left, BCell* right)
{
    if (left && left->mergedRight && left->mergedRight != right)
        left->mergedRight->mergedLeft = nullptr;
    if (right && right->mergedLeft && right->mergedLeft != left)
        right->mergedLeft->mergedRight = nullptr;
    if (left)
        left->mergedRight = right;
    if (right)
        right->mergedLeft = left;
}

// Follows the same steps as the horizontal link and leaves the horizontal pointers alone. GetRoot
// climbs only from the leftmost cell of a row, so that cell must carry the vertical link if the
// rows are to share a root.
void LinkVertical(BCell* upper, BCell* lower)
{
    if (upper && upper->mergedBelow && upper->mergedBelow != lower)
        upper->mergedBelow->mergedAbove = nullptr;
    if (lower && lower->mergedAbove && lower->mergedAbove != upper)
        lower->mergedAbove->mergedBelow = nullptr;
    if (upper)
        upper->mergedBelow = lower;
    if (lower)
        lower->mergedAbove = upper;
}

// Splits the chain in two behind this cell; each half keeps its other links. A null cell or one
// without a right partner is left as it is.
void UnlinkRight(BCell* cell)
{
    if (cell && cell->mergedRight) {
        cell->mergedRight->mergedLeft = nullptr;
        cell->mergedRight = nullptr;
    }
}

void UnlinkBelow(BCell* cell)
{
    if (cell && cell->mergedBelow) {
        cell->mergedBelow->mergedAbove = nullptr;
        cell->mergedBelow = nullptr;
    }
}

bool BCell::SetRow(BRow* value)
{
    row = value;
    return true;
}

bool BCell::SetColumn(BColumn* value)
{
    column = value;
    return true;
}

BCell* BCell::GetMergePartner(int side) const
{
    return side == 0 ? mergedLeft : side == 1 ? mergedRight : nullptr;
}

// Writes this cell's pointer only, unlike LinkHorizontal, so the caller must set the partner's
// opposite side as well. Side 0 is left and 1 is right; another value changes nothing and returns
// false.
bool BCell::SetMergePartner(BCell* partner, int side)
{
    if (side == 0)
        mergedLeft = partner;
    else if (side == 1)
        mergedRight = partner;
    else
        return false;
    return true;
}

bool BCell::AddObjects(const CEDOCObList& list)
{
    objects.AddTailList(list);
    return true;
}

// Relies on the list being ordered by left edge already. The object goes before the first one that
// starts further right, so equal edges keep their order of arrival: a new 20 put into 10, 20, 30
// lands after the old 20.
bool BCell::AddObjectSorted(CEDOCObject* object)
{
    const float left = AsConstruct(object)->left;
    for (ListPosition p = objects.GetHeadPosition(); p; objects.GetNext(p)) {
        if (AsConstruct(objects.GetAtValue(p))->left > left) {
            objects.InsertBefore(p, object);
            return true;
        }
    }
    objects.AddTail(object);
    return true;
}

// Moves the objects out and leaves the cells' affixes in place. The target is cleared first, so it
// must not be the object list of a cell in the chain.
void BCell::TakeObjects(CEDOCObList& list, bool partners)
{
    list.RemoveAll();
    ForChain(this, partners, partners, [&](const BCell* c) {
        auto* cell = const_cast<BCell*>(c);
        list.AddTailList(cell->objects);
        cell->objects.RemoveAll();
    });
}

void BCell::CollectObjects(CEDOCObList& list, bool left, bool right, bool affixes) const
{
    list.RemoveAll();
    ForChain(this, left, right, [&](const BCell* c) { AppendParts(c, list, affixes); });
}

// Gathers this cell's row first, then the rows above going up, then those below going down. From
// the middle of three rows the order is therefore 2, 1, 3, not reading order. Affixes are left
// out.
void BCell::CollectMergedObjects(CEDOCObList& list, bool left, bool right, bool below, bool above) const
{
    list.RemoveAll();
    auto row = [&](const BCell* cell) {
        ForChain(cell, left, right, [&](const BCell* c) { list.AddTailList(c->objects); });
    };
    row(this);
    if (above)
        for (const BCell* c = mergedAbove; c; c = c->mergedAbove)
            row(c);
    if (below)
        for (const BCell* c = mergedBelow; c; c = c->mergedBelow)
            row(c);
}

// First means first in chain and list order, not smallest left edge. Affixes do not count, and the
// result is null if the chosen cells hold no objects.
CEDOCConstruct* BCell::FindFirstObject(bool left, bool right) const
{
    CEDOCConstruct* found = nullptr;
    ForChain(this, left, right, [&](const BCell* c) {
        if (!found && !c->objects.IsEmpty())
            found = AsConstruct(c->objects.GetHead());
    });
    return found;
}

float BCell::GetFirstObjectLeft(bool left, bool right) const
{
    const CEDOCConstruct* first = FindFirstObject(left, right);
    return first ? first->left : -1.0f;
}

// The strict comparison keeps the earlier object when right edges are equal. The whole list is
// searched because it need not be ordered by right edge.
CEDOCConstruct* BCell::GetRightmostObject(bool left, bool right) const
{
    CEDOCConstruct* best = nullptr;
    ForChain(this, left, right, [&](const BCell* c) {
        for (ListPosition p = c->objects.GetHeadPosition(); p;) {
            CEDOCConstruct* object = AsConstruct(c->objects.GetNextValue(p));
            if (!best || object->right > best->right)
                best = object;
        }
    });
    return best;
}

// Looks at objects only, so a cell that holds nothing but an affix is empty here, yet not blank
// for IsBlank.
bool BCell::IsEmpty(bool left, bool right) const
{
    bool empty = true;
    ForChain(this, left, right, [&](const BCell* c) { empty = empty && c->objects.IsEmpty(); });
    return empty;
}

bool BCell::IsBlank() const
{
    // Asked of every cell of a row, many times over: no list of the parts is made.
    bool blank = true;
    ForChain(this, true, true, [&](const BCell* c) {
        blank = blank && c->leadingAffixes.IsEmpty() && c->secondLeadingAffixes.IsEmpty() && c->objects.IsEmpty() &&
                c->trailingAffixes.IsEmpty();
    });
    return blank;
}

int BCell::CountParts(bool left, bool right, bool affixes) const
{
    int count = 0;
    ForChain(this, left, right, [&](const BCell* c) {
        count += c->objects.GetCount();
        if (affixes)
            count += c->leadingAffixes.GetCount() + c->secondLeadingAffixes.GetCount() + c->trailingAffixes.GetCount();
    });
    return count;
}

void BCell::AppendPartsTo(std::vector<CEDOCConstruct*>& out) const
{
    // Grown once here rather than step by step below; a row's cells append one after another.
    size_t needed = out.size();
    ForEachPart(true, [&](const CEDOCObList& part) { needed += static_cast<size_t>(part.GetCount()); });
    // Reserving just what is needed could force a new allocation for every cell that follows. With
    // 8 slots full and one more part to add, this asks for 16 rather than 9.
    if (needed > out.capacity())
        out.reserve(std::max(needed, 2 * out.capacity()));
    ForEachPart(true, [&](const CEDOCObList& part) {
        for (ListPosition p = part.GetHeadPosition(); p;)
            out.push_back(AsConstruct(part.GetNextValue(p)));
    });
}

int BCell::GetObjectCount(bool merged) const
{
    int count = 0;
    ForChain(this, merged, merged, [&](const BCell* c) { count += c->objects.GetCount(); });
    return count;
}

// Affixes are ignored. With `upperExtent`, a phrase counts as reaching its font's `extentAbove`
// higher: tops of 700 and 712 with an extent of 2 give 714.
float BCell::GetContentTop(bool upperExtent) const
{
    float highest = 0;
    bool first = true;
    ForEachObject(this, false, [&](const CEDOCObject* object) {
        float top = AsConstruct(object)->top;
        const CEDOCPhrase* phrase = AsPhrase(object);
        if (upperExtent && phrase && phrase->font)
            top += phrase->font->extentAbove;
        // The first object sets the value whatever its sign; comparing with the initial 0 alone
        // would lose tops below zero.
        if (first || top > highest)
            highest = top;
        first = false;
        return true;
    });
    if (first)
        return row ? row->GetTop() : 0.0f;
    // A top below zero is not returned; the row's bottom stands in for it, or 0 without a row.
    if (highest < 0)
        return row ? row->GetBottom() : 0.0f;
    return highest;
}

// Both numbers belong to the one highest object, not to the content as a whole: spans 700 to 690
// and 712 to 702 give 712 and 702. An empty cell gives the row's top twice, a span of no height.
std::pair<float, float> BCell::GetTopObjectSpan() const
{
    float highest = 0, lowest = 0;
    bool first = true;
    ForEachObject(this, false, [&](const CEDOCObject* object) {
        const CEDOCConstruct* c = AsConstruct(object);
        if (first || c->top > highest) {
            highest = c->top;
            lowest = c->bottom;
        }
        first = false;
        return true;
    });
    const float none = row ? row->GetTop() : 0.0f;
    return first ? std::pair{none, none} : std::pair{highest, lowest};
}

// The search starts at the row's top, so with a row the result never lies above it. For a row top
// of 700, object bottoms of 690 and 680 and an `extentBelow` of 3, the answer is 677 with
// `lowerExtent` and 680 without.
float BCell::GetContentBottom(bool lowerExtent) const
{
    bool any = false;
    float lowest = row ? row->GetTop() : 0.0f;
    ForEachObject(this, false, [&](const CEDOCObject* object) {
        // Without a row the first object's own bottom is the start.
        if (!any && !row)
            lowest = AsConstruct(object)->bottom;
        any = true;
        float bottom = AsConstruct(object)->bottom;
        const CEDOCPhrase* phrase = AsPhrase(object);
        if (lowerExtent && phrase && phrase->font)
            bottom -= phrase->font->extentBelow;
        if (bottom < lowest)
            lowest = bottom;
        return true;
    });
    if (!any)
        return row ? row->GetBottom() : 0.0f;
    return lowest;
}

CEDOCString BCell::GetText(bool spaces, bool affixes) const
{
    CEDOCString text;
    float lastRight = 0;
    for (const BCell* c = Leftmost(this); c; c = c->mergedRight) {
        if (affixes) {
            AppendText(text, c->leadingAffixes, spaces, lastRight);
            AppendText(text, c->secondLeadingAffixes, spaces, lastRight);
        }
        AppendText(text, c->objects, spaces, lastRight);
        if (affixes)
            AppendText(text, c->trailingAffixes, spaces, lastRight);
    }
    return text;
}

namespace {

// The figure behind both font size queries is the font's average character width, with 0 for a
// missing phrase or font.
float FontWidthOf(const CEDOCPhrase* phrase)
{
    return phrase && phrase->font ? phrase->font->avgCharWidth : 0.0f;
}

} // namespace

float BCell::GetFirstFontSize() const
{
    const CEDOCPhrase* first = nullptr;
    ForEachObject(this, true, [&](const CEDOCObject* object) {
        first = AsPhrase(object);
        return !first;
    });
    return first ? FontWidthOf(first) : 0.0f;
}

// Unlike the search for the first phrase, this one must run to the end, since a later phrase may
// still replace the one found.
float BCell::GetLastFontSize() const
{
    const CEDOCPhrase* last = nullptr;
    ForEachObject(this, true, [&](const CEDOCObject* object) {
        if (const CEDOCPhrase* phrase = AsPhrase(object))
            last = phrase;
        return true;
    });
    return last ? FontWidthOf(last) : 0.0f;
}

// Reads this cell's own objects, not its partners'. Angles must match exactly; 0 can mean
// unrotated text, mixed angles or no phrase at all.
float BCell::GetTextAngle() const
{
    bool first = true;
    float angle = 0;
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(p));
        if (!phrase)
            continue;
        if (first)
            angle = phrase->angle;
        else if (phrase->angle != angle)
            return 0.0f;
        first = false;
    }
    return angle;
}

float BCell::GetMergedTextAngle() const
{
    CEDOCObList list;
    CollectMergedObjects(list, true, true, true, true);
    return CommonAngle(list);
}

// Goes left first and then up, so cells of a merged block reach the same root provided the rows
// are linked through their leftmost cells.
BCell* BCell::GetRoot() const
{
    BCell* c = Leftmost(this);
    while (c->mergedAbove)
        c = c->mergedAbove;
    return c;
}

int BCell::GetMergedShading() const
{
    return GetRoot()->shading;
}

// Writes the colour to the cells of every row below the root as well as its own, although
// GetMergedShading reads only the root. Cells that are later unlinked thus keep the shading.
void BCell::SetMergedShading(int colour)
{
    for (BCell* r = GetRoot(); r; r = r->mergedBelow)
        for (BCell* c = r; c; c = c->mergedRight)
            c->shading = colour;
}

// Climbs from this very cell without going left first, so in a wide merged block it can end at a
// different cell from GetRoot.
BCell* BCell::GetTopPartner() const
{
    auto* c = const_cast<BCell*>(this);
    while (c->mergedAbove)
        c = c->mergedAbove;
    return c;
}

BCell* BCell::GetLeftPartner() const
{
    auto* c = const_cast<BCell*>(this);
    while (c->mergedLeft)
        c = c->mergedLeft;
    return c;
}

BCell* BCell::GetBottomPartner() const
{
    auto* c = const_cast<BCell*>(this);
    while (c->mergedBelow)
        c = c->mergedBelow;
    return c;
}

// Counts both ways from this cell, so each cell of a vertical chain of three answers 3.
int BCell::GetRowSpan() const
{
    int span = 1;
    for (const BCell* c = mergedAbove; c; c = c->mergedAbove)
        ++span;
    for (const BCell* c = mergedBelow; c; c = c->mergedBelow)
        ++span;
    return span;
}

// Measures from the top of the uppermost row to the bottom of the lowest: 700 and 640 give 60. If
// either end has no row the height is 0.
float BCell::GetMergedHeight() const
{
    const BCell* bottomCell = this;
    while (bottomCell->mergedBelow)
        bottomCell = bottomCell->mergedBelow;
    const BCell* topCell = GetTopPartner();
    if (!topCell->row || !bottomCell->row)
        return 0.0f;
    return topCell->row->GetTop() - bottomCell->row->GetBottom();
}

float BCell::GetRowHeight() const
{
    return row ? row->GetHeight() : 0.0f;
}

void BCell::MoveObjectsToLeftPartner()
{
    // Without this return an unmerged cell would be its own target, and clearing the list below
    // would lose its objects.
    if (!mergedLeft)
        return;
    // The objects go to the far left end of the chain, not to the next cell. They are added behind
    // those already there without sorting, and affixes stay where they are.
    BCell* root = Leftmost(this);
    root->objects.AddTailList(objects);
    objects.RemoveAll();
}

bool BCell::HasLetters() const
{
    bool found = false;
    ForEachObject(this, true, [&](const CEDOCObject* object) {
        if (const CEDOCPhrase* phrase = AsPhrase(object))
            for (int i = 0; i < phrase->text.GetLength() && !found; ++i) {
                const char16_t u = phrase->text.GetAt(i);
                // Any unit above 251 counts as a letter, so a cell with just an em dash answers
                // true and GetAlignmentCode treats it as text.
                found = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u > 251;
            }
        return !found;
    });
    return found;
}

bool BCell::HasFormField() const
{
    bool found = false;
    ForEachObject(this, true, [&](const CEDOCObject* object) {
        found = ObjectType(object) == kTypeFormField;
        return !found;
    });
    return found;
}

int BCell::GetAlignmentCode(bool strict) const
{
    const int l = leftVotes, r = rightVotes, c = centreVotes;
    if (HasLetters()) {
        if (strict && c > l && c > r)
            return kAlignCentre;
        // Text goes right only if the right votes are at least one and a half times the left ones:
        // 3 against 2 passes, 4 against 3 does not. The test for zero keeps text without any votes
        // on the left.
        if (r != 0 && 2 * r >= 3 * l)
            return kAlignRight;
        return kAlignLeft;
    }
    // Cells without letters need at least three centre votes to be centred. Otherwise a tie,
    // including no votes at all, goes to the right.
    if (strict && c >= 3 && c > l && c > r)
        return kAlignCentre;
    return l > r ? kAlignLeft : kAlignRight;
}

// Only the outermost object of the whole chain, affixes included, is looked at. If it is not a
// phrase or has no text the answer is false; the search does not move on to the next one.
bool BCell::StartsOrEndsWith(bool leading, const char16_t* set1, const char16_t* set2) const
{
    CEDOCObList list;
    CollectObjects(list, true, true, true);
    if (list.IsEmpty())
        return false;
    const CEDOCPhrase* phrase = AsPhrase(leading ? list.GetHead() : list.GetTail());
    if (!phrase || phrase->text.IsEmpty())
        return false;
    const char16_t unit = leading ? phrase->text.GetAt(0) : phrase->text.GetAt(phrase->text.GetLength() - 1);
    return InSet(set1, unit) || (set2 && InSet(set2, unit));
}

bool BCell::IsAmount() const
{
    const CEDOCString text = GetText(false, true);
    if (IsAmountText(text) || IsNumericText(text))
        return true;
    CEDOCString rest = text;
    // An em dash alone, or after one currency sign, passes as an amount. The text was taken
    // without spaces, so a sign and a dash in separate phrases still read as one.
    if (!rest.IsEmpty() && IsCurrencySymbol(rest.GetAt(0)))
        rest = rest.Mid(1);
    return rest.GetLength() == 1 && rest.GetAt(0) == u'\u2014';
}

// Gives the right edge of a number that is followed by a short mark, or -1 if there is no such
// pair. For "12.5%" the value has four characters, three of them digits, the mark has one, and the
// result is the right edge of the 5.
float BCell::GetValueStart() const
{
    CEDOCObList list;
    CollectObjects(list, true, true, true);
    int valueLength = 0, markLength = 0, digits = 0, others = 0;
    float result = 0.0f;
    float previousRight = -1.0f;
    bool done = false;
    for (ListPosition p = list.GetHeadPosition(); p && !done;) {
        const CEDOCPhrase* phrase = AsPhrase(list.GetNextValue(p));
        if (!phrase)
            continue;
        bool inMark = false;
        for (ListPosition q = phrase->letters.GetHeadPosition(); q;) {
            const auto* letter = static_cast<const CEDOCLetter*>(phrase->letters.GetNextValue(q));
            const int unit = letter->charCode;
            // Once a mark has begun, the rest of the phrase belongs to it, and later phrases are
            // not read. "12(restated)" makes a mark of ten characters, over the limit of six, and
            // gives -1.
            if (inMark) {
                ++markLength;
                continue;
            }
            // A percent sign, parenthesis or asterisk opens a mark only after a digit. In "(12)"
            // the first parenthesis therefore belongs to the value, and the closing one starts the
            // mark.
            if ((unit == 0x25 || (unit >= 0x28 && unit <= 0x2A)) && previousRight >= 0 && digits > 0) {
                result = previousRight;
                inMark = true;
                done = true;
                ++markLength;
                continue;
            }
            ++valueLength;
            if (unit >= '0' && unit <= '9')
                ++digits;
            else if (unit != '$' && unit != '(' && unit != ',' && unit != '.')
                ++others;
            previousRight = letter->right;
        }
    }
    // Characters other than digits, "$", "(", "," and "." must be fewer than the digits, which
    // turns away words that merely contain a number.
    if (digits > 0 && others < digits && valueLength <= 16 && markLength >= 1 && markLength <= 6)
        return result;
    return -1.0f;
}

// Stops at the second object, as the count then already rules the cell out. Affixes count too, so
// a sign with a separate affix beside it does not pass.
bool BCell::IsSingleSymbol() const
{
    const CEDOCObject* only = nullptr;
    int count = 0;
    ForEachObject(this, true, [&](const CEDOCObject* object) {
        only = object;
        return ++count < 2;
    });
    if (count != 1)
        return false;
    const CEDOCPhrase* phrase = AsPhrase(only);
    return phrase && phrase->text.GetLength() == 1 && IsCurrencySymbol(phrase->text.GetAt(0));
}

// One phrase with an ASCII letter and no digit is enough. "Q3" alone fails, while "Total" beside
// "2020" passes because each phrase is judged by itself.
bool BCell::IsWordCell() const
{
    CEDOCObList list;
    CollectObjects(list, true, true, true);
    for (ListPosition p = list.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(list.GetNextValue(p));
        if (!phrase || phrase->text.IsEmpty())
            continue;
        bool letter = false, digit = false;
        for (int i = 0; i < phrase->text.GetLength(); ++i) {
            const char16_t u = phrase->text.GetAt(i);
            letter = letter || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
            digit = digit || (u >= u'0' && u <= u'9');
        }
        if (letter && !digit)
            return true;
    }
    return false;
}

bool BCell::HasCurrencyPhrase() const
{
    for (ListPosition p = objects.GetHeadPosition(); p;)
        if (IsCurrencyPhrase(objects.GetNextValue(p)))
            return true;
    return false;
}

float BCell::GetContentRight() const
{
    const CEDOCConstruct* object = GetRightmostObject(true, true);
    return object ? object->right : -1.0f;
}

// Covers this cell's own objects only, whereas GetText runs through the whole chain and can
// include affixes.
CEDOCString BCell::GetPlainText(bool currency) const
{
    return PlainTextOf(objects, currency);
}

namespace {

// The plain text built into a model string.
struct PlainTextIntoModel {
    CEDOCString& text;

    bool Empty() const { return text.IsEmpty(); }
    // Valid only when Empty() is false; the builder tests that first.
    char16_t Last() const { return text.GetAt(text.GetLength() - 1); }
    void Add(char16_t unit) { text += unit; }
    void Add(const CEDOCString& more) { text += more; }
    void Add(const char* ascii) { text += ascii; }
    void AddShown(const std::u16string& shown) { text += CEDOCString(shown.c_str(), static_cast<int>(shown.size())); }
};

// The plain text appended to UTF-16 units from `start` on, unit for unit as the model string
// would hold it.
struct PlainTextIntoUnits {
    std::u16string& text;
    size_t start;

    // Measured from `start`, so what the caller's buffer held before is not taken for the
    // beginning of this text.
    bool Empty() const { return text.size() == start; }
    char16_t Last() const { return text.back(); }
    void Add(char16_t unit) { text += unit; }
    void Add(const CEDOCString& more) { text.append(more.GetBuffer(), static_cast<size_t>(more.GetLength())); }
    void Add(const char* ascii)
    {
        // Going through unsigned char keeps a byte above 127 from being sign-extended into a
        // different unit.
        for (; *ascii; ++ascii)
            text += static_cast<char16_t>(static_cast<unsigned char>(*ascii));
    }
    // A model string made of the shown text ends at its first NUL.
    void AddShown(const std::u16string& shown) { text.append(shown.c_str()); }
};

// Compares each object with the one before to choose a line break, a space or nothing, then adds
// the object's text. The adapter is passed by value but holds a reference, so the output lands in
// the caller's string.
template <class Text>
void BuildPlainText(Text text, const CEDOCObList& objects, bool currency, bool symbolGlyphs)
{
    const CEDOCObject* previous = nullptr;
    std::optional<std::vector<FaceWordGap>> lineGaps; // taken when first asked
    CEDOCRect word;                                   // the box of the word the text ends in
    constexpr int kScripts = CEDOCPhrase::kRaisedScript | CEDOCPhrase::kLoweredScript;
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        const CEDOCObject* object = objects.GetNextValue(p);
        const CEDOCPhrase* phrase = AsPhrase(object);
        bool apart = true;
        if (previous) {
            const CEDOCPhrase* before = AsPhrase(previous);
            // The gap is judged by the character width of the phrase before, or of the current one
            // if the former is no phrase. At a width of 6 a gap above 1.5 gives a space; smaller
            // ones go on to the font and script tests. Between two objects that are not phrases
            // the width is 0, so any positive gap separates.
            const float reference = before ? CharWidth(*before) : phrase ? CharWidth(*phrase) : 0.0f;
            const CEDOCConstruct* a = AsConstruct(previous);
            const CEDOCConstruct* b = AsConstruct(object);
            // Both conditions are needed: a lower object that starts to the right of the last
            // one's end stays on the line and is judged by its gap.
            if (b->top <= a->bottom && b->left < a->right) {
                // A cell of several lines: the next line starts left of where the last one ended.
                text.Add(u'\n');
            } else if (const float gap = b->left - a->right;
                       gap > 0.25f * reference ||
                       (before && phrase && before->font != phrase->font &&
                        WordGapByFaceAfter(*before, *phrase, gap, lineGaps ? *lineGaps : *(lineGaps = LineWordGaps(objects)))) ||
                       (before && phrase && ((before->flags | phrase->flags) & kScripts) &&
                        DrawnOverRun(*before, word, *phrase, before->flags & kScripts, before->size))) {
                // An amount stays joined to the currency sign before it.
                const bool keepJoined = currency && !text.Empty() && IsCurrencySymbol(text.Last()) && phrase &&
                                        IsNumericText(phrase->text);
                // `apart` stays true even when no space is written, so the word box starts afresh
                // at the amount.
                if (!keepJoined)
                    text.Add(u' ');
            } else {
                apart = false;
            }
        }
        // A phrase that is set apart, or follows something other than a phrase, starts a new word
        // box. On the first pass `apart` is true, so the null `previous` is not examined.
        if (phrase && (apart || !AsPhrase(previous))) {
            word = *phrase;
        } else if (phrase) {
            // Only the sides grow; top and bottom stay those of the word's first phrase, so a
            // joined raised or lowered script does not stretch the box the script test uses.
            word.left = std::min(word.left, phrase->left);
            word.right = std::max(word.right, phrase->right);
        }
        switch (ObjectType(object)) {
        case kTypePhrase:
            if (symbolGlyphs && ShowsSymbolCodes(*phrase))
                text.AddShown(ShownText(*phrase));
            else
                text.Add(phrase->text);
            break;
        case kTypeImage:
        case kTypePath:
            text.Add("[INLINE IMAGE]");
            break;
        case kTypeFormField:
            text.Add("[FORM FIELD]");
            break;
        default:
            break;
        }
        // Objects that add no text are remembered too, so the next gap is measured from them.
        previous = object;
    }
}

} // namespace

CEDOCString PlainTextOf(const CEDOCObList& objects, bool currency, bool symbolGlyphs)
{
    CEDOCString text;
    BuildPlainText(PlainTextIntoModel{text}, objects, currency, symbolGlyphs);
    return text;
}

void AppendPlainText(std::u16string& text, const CEDOCObList& objects, bool currency, bool symbolGlyphs)
{
    // The size is taken before anything is added, which marks where this text begins; the earlier
    // content stays in front of it.
    BuildPlainText(PlainTextIntoUnits{text, text.size()}, objects, currency, symbolGlyphs);
}
