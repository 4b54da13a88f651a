// Whether each row of a column has a real column gap at a candidate x: a first judgement from
// the row's own gap, then a second look that asks the other rows for support, then rows whose
// content crosses over at x.
#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/lines/LineMeasures.h"
#include "engine/layout/lines/TextTests.h"
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/toolbox/LayoutGeometry.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/toolbox/LayoutText.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A fresh record that keeps the storage of the old one's lists.
void RenewKeepingStorage(SplitRowFacts& row)
{
    // The lists are moved out before the reset, since assigning a fresh record would drop their
    // buffers. They still hold the previous cell's entries until they are cleared below.
    std::vector<CEDOCConstruct*> objects = std::move(row.objects);
    std::vector<CEDOCConstruct*> lineObjects = std::move(row.ownLine.objects);
    std::vector<float> lefts = std::move(row.leftFromHere);
    std::vector<float> rights = std::move(row.rightUpToHere);
    std::vector<uint8_t> leaders = std::move(row.leadersFrom);
    std::vector<uint8_t> amounts = std::move(row.amounts);
    // Resets the remaining members too, so that the kept even-spacing answer, the cached sides and
    // the ordered flag of the previous cell cannot be read for the new one.
    row = SplitRowFacts();
    for (auto* list : {&objects, &lineObjects})
        list->clear();
    for (auto* list : {&lefts, &rights})
        list->clear();
    for (auto* list : {&leaders, &amounts})
        list->clear();
    row.objects = std::move(objects);
    row.ownLine.objects = std::move(lineObjects);
    row.leftFromHere = std::move(lefts);
    row.rightUpToHere = std::move(rights);
    row.leadersFrom = std::move(leaders);
    row.amounts = std::move(amounts);
}

bool IsFormField(const CEDOCObject* object)
{
    return ObjectType(object) == kTypeFormField;
}

bool IsAmountPhrase(const CEDOCObject* object)
{
    const CEDOCPhrase* phrase = AsPhrase(object);
    return phrase && IsAmountText(phrase->text);
}

bool Rotated(const CEDOCObject* object)
{
    // An object that is not a phrase counts as unrotated.
    const CEDOCPhrase* phrase = AsPhrase(object);
    return phrase && phrase->angle != 0;
}

// False unless both objects are phrases. The angles are compared exactly, so a tiny difference
// already counts as another rotation.
bool DifferentRotation(const CEDOCObject* a, const CEDOCObject* b)
{
    const CEDOCPhrase* pa = AsPhrase(a);
    const CEDOCPhrase* pb = AsPhrase(b);
    return pa && pb && pa->angle != pb->angle;
}

bool SameSizePhrases(const CEDOCObject* a, const CEDOCObject* b)
{
    const CEDOCPhrase* pa = AsPhrase(a);
    const CEDOCPhrase* pb = AsPhrase(b);
    return pa && pb && pa->size == pb->size;
}

// The row's objects in left-to-right order.
std::vector<CEDOCConstruct*> LineObjects(const BRow* row)
{
    // A null row gives an empty list.
    std::vector<CEDOCConstruct*> out;
    ListPosition p;
    for (const BCell* cell = row ? row->FirstCell(p) : nullptr; cell; cell = row->NextCell(p))
        cell->AppendPartsTo(out);
    return out;
}

// One phrase of three or more characters rules letter spacing out at once. Objects that are not
// phrases still count towards the size of the line. A line of 11 objects passes with 3 two-letter
// phrases (11 > 9) and fails with 4 (11 > 12 is false).
bool IsLetterSpaced(const std::vector<CEDOCConstruct*>& line)
{
    int phrases = 0, twoLetter = 0;
    for (const CEDOCConstruct* object : line) {
        const CEDOCPhrase* phrase = AsPhrase(object);
        if (!phrase)
            continue;
        ++phrases;
        if (phrase->text.GetLength() >= 3)
            return false;
        if (phrase->text.GetLength() == 2)
            ++twoLetter;
    }
    const int count = static_cast<int>(line.size());
    return phrases >= 3 && count > 3 * twoLetter && count >= 11;
}

bool IsAllNumeric(const std::vector<CEDOCConstruct*>& line)
{
    // A line of more than six objects may have one non-numeric object at each end: with 7 objects,
    // indexes 1 to 5 are tested. Objects that are not phrases are passed over, so an empty line
    // counts as numeric.
    const size_t skip = line.size() > 6 ? 1 : 0;
    for (size_t i = skip; i + skip < line.size(); ++i) {
        const CEDOCPhrase* phrase = AsPhrase(line[i]);
        if (phrase && !IsNumericText(phrase->text))
            return false;
    }
    return true;
}

// Total phrase width over total letters, not a mean of per-phrase means: phrases 30 wide with 5
// letters and 10 wide with 3 give 40 / 8 = 5. With a phrase as reference, phrases of another font
// or size are left out; otherwise each phrase counts. The result is 0 when no letters were
// counted.
float LetterWidth(const std::vector<CEDOCConstruct*>& line, const CEDOCConstruct* leftObject)
{
    const CEDOCPhrase* reference = AsPhrase(leftObject);
    float width = 0;
    int letters = 0;
    for (const CEDOCConstruct* object : line) {
        const CEDOCPhrase* phrase = AsPhrase(object);
        if (!phrase)
            continue;
        if (reference && (phrase->font != reference->font || phrase->size != reference->size))
            continue;
        width += phrase->right - phrase->left;
        letters += phrase->text.GetLength();
    }
    return letters > 0 ? width / static_cast<float>(letters) : 0.0f;
}

// The width of the first object of the next row's cell in the column of the cell's leftmost
// partner; 0 when there is none. `here` is the cell's place in `owner`'s cells, which spares
// the search when the cell is its own leftmost partner.
float NextRowFirstWidth(const BCell* cell, const BColumn* owner, ListPosition here)
{
    const BCell* leftmost = cell;
    while (leftmost->mergedLeft)
        leftmost = leftmost->mergedLeft;
    const BColumn* column = leftmost->GetColumn();
    if (!column)
        return 0;
    // `here` is a position in the owner's list, so it serves only when the cell was not merged
    // leftwards and its column is the owner. In other cases the leftmost partner is searched for
    // in its own column.
    ListPosition p = leftmost == cell && column == owner ? here : column->cells.Find(leftmost);
    if (!p)
        return 0;
    column->cells.GetNext(p);
    if (!p)
        return 0;
    const auto* next = static_cast<const BCell*>(column->cells.GetAtValue(p));
    const CEDOCConstruct* first = next->FindFirstObject(false, false);
    return first ? first->right - first->left : 0.0f;
}

// Whether the cell's words are evenly spaced, as far as the narrow-gap test asks: measured
// only for the rows that reach that test, once.
bool SpacesEvenly(const SplitRowFacts& row, const BColumn* owner, const ColumnLayoutContext& context)
{
    // A negative value means not measured yet; 0 and 1 are the kept answers. The row facts are
    // const here, so this member works as a cache that lasts until the facts are renewed.
    if (row.evenSpacing >= 0)
        return row.evenSpacing != 0;
    const BCell* cell = row.cell;
    CEDOCObList own;
    cell->CollectObjects(own, false, false, true);
    const int filled = cell->GetRow() ? cell->GetRow()->CountFilledCells(false, 0) : 0;
    // A cell in a row with fewer than two filled cells, whose phrases are not mostly non-words, is
    // judged by the first measurement alone. Others are measured again below with one flag turned
    // off. A cell without a row counts as having no filled cells.
    const bool wordy = filled < 2 && !HasMostlyNonWordPhrases(own);
    float sum, mean, minRatio, maxRatio;
    int count;
    MeasureGaps(own, sum, mean, minRatio, maxRatio, count, true, true, context.spacingHint, wordy ? 3.0f : 2.0f);
    // Kept aside because the second measurement writes over `sum`. The comparison with the next
    // row's first object uses this first sum in both cases, while the ratios come from whichever
    // measurement ran last.
    const float gapSum = sum;
    if (!wordy)
        MeasureGaps(own, sum, mean, minRatio, maxRatio, count, false, true, context.spacingHint,
                    filled < 2 ? 3.0f : 2.0f);
    // Even means that the largest ratio exceeds the mean by at most 0.25 and, unless the gaps add
    // up to nothing, that the first object of the next row is wider than the gaps together.
    const bool even =
        maxRatio - mean <= 0.25f && (NextRowFirstWidth(cell, owner, row.place) > gapSum || gapSum == 0);
    row.evenSpacing = even ? 1 : 0;
    return even;
}

// Fills the part of the facts that depends on the whole row and not on the column's cell. The
// letter widths are emptied with it, since they were averaged over the old objects.
void MeasureLine(SplitRowLine& line, const BRow* row)
{
    line.row = row;
    line.valid = true;
    line.objects = LineObjects(row);
    line.letterSpaced = IsLetterSpaced(line.objects);
    line.allNumeric = IsAllNumeric(line.objects);
    line.letterWidths.clear();
    // One entry per object, with -1 for "not asked yet"; GatherSplitFacts replaces it with 0 or 1
    // on first need.
    line.amounts.assign(line.objects.size(), -1);
}

constexpr size_t kNotInLine = static_cast<size_t>(-1);

// Where the cell's parts stand in the row's objects, as one run; kNotInLine when they do not.
size_t PlaceInLine(const SplitRowLine& line, const std::vector<CEDOCConstruct*>& parts)
{
    const std::vector<CEDOCConstruct*>& all = line.objects;
    if (parts.empty() || parts.size() > all.size())
        return kNotInLine;
    const auto first = std::find(all.begin(), all.end(), parts.front());
    // The length test must come first: std::equal reads as many elements from `first` as there are
    // parts and would otherwise run past the end of the line.
    if (static_cast<size_t>(all.end() - first) < parts.size() || !std::equal(parts.begin(), parts.end(), first))
        return kNotInLine;
    return static_cast<size_t>(first - all.begin());
}

// Looks up the average in the line's own small cache before computing it. The line may be shared
// by several columns, so an average found for one column serves the next.
float RowLetterWidth(const SplitRowFacts& row, const CEDOCConstruct* leftObject)
{
    const CEDOCPhrase* reference = AsPhrase(leftObject);
    const CEDOCFont* font = reference ? reference->font : nullptr;
    const float size = reference ? reference->size : 0.0f;
    const SplitRowLine& line = row.Line();
    for (const SplitRowLine::LetterWidthEntry& entry : line.letterWidths)
        if (entry.phrase == (reference != nullptr) && entry.font == font && entry.size == size)
            return entry.width;
    const float width = LetterWidth(line.objects, leftObject);
    line.letterWidths.push_back({reference != nullptr, font, size, width});
    return width;
}

bool BaselinesDiffer(const CEDOCConstruct* left, const CEDOCConstruct* right, float charWidth)
{
    // Bottoms less than one unit apart count as one baseline. Two further cases do as well: a kind
    // 2 form field with a phrase close to its right, and a pair in which one phrase is a script of
    // the other.
    if (std::fabs(left->bottom - right->bottom) < 1.0f)
        return false;
    if (IsFormFieldOfKind2(left) && AsPhrase(right) && right->left - left->right < charWidth &&
        ProjectionsOverlap(*left, *right, true, 0.75f))
        return false;
    const CEDOCPhrase* pl = AsPhrase(left);
    const CEDOCPhrase* pr = AsPhrase(right);
    if (pl && pr && (IsScriptOf(pr, left, 0, 2.0f) || IsScriptOf(pl, right, 1, 2.0f)))
        return false;
    return true;
}

// The free width between two objects. An object from the gap list that lies between them and
// covers their common vertical band takes its own width away. With the left one ending at 100, the
// right one starting at 140 and a gap object from 110 to 125, the result is 10 + 15 = 25. Several
// such objects are not added up; the smallest result counts.
float GapWidth(const CEDOCConstruct* left, const CEDOCConstruct* right, const CEDOCObList* gapObjects,
               float charWidth)
{
    float width = right->left - left->right;
    if (!gapObjects)
        return width;
    const float margin = 0.1f * charWidth;
    const float top = std::max(left->top, right->top);
    const float bottom = std::min(left->bottom, right->bottom);
    for (ListPosition p = gapObjects->GetHeadPosition(); p;) {
        const CEDOCConstruct* g = AsConstruct(gapObjects->GetNextValue(p));
        if (!g || g->left < left->right - margin || g->right > right->left + margin || g->top > top + margin ||
            g->bottom < bottom - margin)
            continue;
        width = std::min(width, (g->left - left->right) + (right->left - g->right));
    }
    return width;
}

bool StartsWith(const CEDOCObject* object, char16_t a, char16_t b)
{
    const char16_t first = FirstCharOf(object);
    return AsPhrase(object) && first >= a && first <= b;
}

// The two sides of x (before = x - 0.1, after = x + 0.1): the last object starting before
// it and the first ending after it, by index, -1 for none.
// The length of the prefix of `values` on which `holds` is true (it holds on a prefix only),
// walked to from the length found last.
template <class Holds>
[[gnu::always_inline]] inline int PrefixLength(const std::vector<float>& values, int& last, Holds holds)
{
    const int n = static_cast<int>(values.size());
    // The remembered length may come from a list of another size, so it is brought into range
    // before it is used as an index.
    int length = std::min(std::max(last, 0), n);
    // Walks up or down from the remembered length, so a nearby x costs few steps. For values 10,
    // 20, 30, 40, a last length of 1 and the test v < 35, it steps over 20 and 30, stops at 40 and
    // returns 3.
    if (length < n && holds(values[static_cast<size_t>(length)])) {
        do
            ++length;
        while (length < n && holds(values[static_cast<size_t>(length)]));
    } else {
        while (length > 0 && !holds(values[static_cast<size_t>(length - 1)]))
            --length;
    }
    last = length;
    return length;
}

// Asked for every row at every x tried, so always inlined.
[[gnu::always_inline]] inline void FindSides(const SplitRowFacts& row, float before, float after, int& leftIndex,
                                             int& rightIndex)
{
    // An object that spans x can be found for both sides. The gap computed from the pair is then
    // negative, which the callers take as an overlap.
    leftIndex = rightIndex = -1;
    // leftFromHere holds the smallest left edge from an index to the end, so the last index that
    // passes is the last object starting before x. Lefts 10, 60, 40 give 10, 40, 40; with `before`
    // at 50 all three pass and index 2 is right, although 60 alone would fail. rightUpToHere does
    // the same from the front with the largest right edge.
    if (row.ordered) {
        // Both series only grow, so each test holds on a prefix.
        leftIndex = PrefixLength(row.leftFromHere, row.leftsBefore, [&](float v) { return v < before; }) - 1;
        const int upTo = PrefixLength(row.rightUpToHere, row.rightsUpTo, [&](float v) { return !(v > after); });
        if (upTo < static_cast<int>(row.rightUpToHere.size()))
            rightIndex = upTo;
        return;
    }
    // A NaN edge breaks the prefix property that the walk depends on, so such a row is scanned
    // object by object.
    const std::vector<CEDOCConstruct*>& objects = row.objects;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]->left < before)
            leftIndex = static_cast<int>(i);
        if (rightIndex < 0 && objects[i]->right > after)
            rightIndex = static_cast<int>(i);
    }
}

// The record of a row alone with its sides at these indexes (-1: none), made again only when
// the indexes or the context differ from the last call's.
const SplitRowFacts::Sides& RowSides(const SplitRowFacts& row, int leftIndex, int rightIndex,
                                     const ColumnLayoutContext& context)
{
    // The cache sits in the row facts and is changed through a const reference. A later call for
    // the same row with other indexes overwrites it, so callers copy `own` before they alter it.
    // AnalyzeSplitRows also reads the flags of rows it has already visited from here, which holds
    // as long as x stays the same.
    SplitRowFacts::Sides& sides = row.sides;
    const float cw = context.charWidth;
    if (sides.leftIndex == leftIndex && sides.rightIndex == rightIndex && sides.charWidth == cw &&
        sides.gapObjects == context.gapObjects && sides.currency == context.currency &&
        sides.kindHint == context.kindHint)
        return sides;
    sides.leftIndex = leftIndex;
    sides.rightIndex = rightIndex;
    sides.charWidth = cw;
    sides.gapObjects = context.gapObjects;
    sides.currency = context.currency;
    sides.kindHint = context.kindHint;
    sides.currencyGap = false;
    SplitRowRecord& rec = sides.own;
    rec = SplitRowRecord();
    rec.objectCount = row.objectCount;
    rec.letterSpaced = row.Line().letterSpaced;
    rec.allNumeric = row.Line().allNumeric;

    const std::vector<CEDOCConstruct*>& objects = row.objects;
    if (leftIndex >= 0) {
        rec.leftObject = objects[static_cast<size_t>(leftIndex)];
        rec.leftGroupStart = rec.leftObject->left;
        // The group runs left from the left object as long as neighbours are at most one character
        // width apart. Its outer edge later shows whether rows that line up at x also begin at the
        // same place; the right group is built the same way below.
        for (int i = leftIndex;
             i > 0 && objects[static_cast<size_t>(i)]->left - objects[static_cast<size_t>(i - 1)]->right <= cw; --i)
            rec.leftGroupStart = objects[static_cast<size_t>(i - 1)]->left;
    }
    if (rightIndex >= 0) {
        rec.rightObject = objects[static_cast<size_t>(rightIndex)];
        rec.rightGroupEnd = rec.rightObject->right;
        for (size_t i = static_cast<size_t>(rightIndex);
             i + 1 < objects.size() && objects[i + 1]->left - objects[i]->right <= cw; ++i)
            rec.rightGroupEnd = objects[i + 1]->right;
    }
    sides.leftField = IsFormField(rec.leftObject);
    sides.rightField = IsFormField(rec.rightObject);
    sides.leftKind2 = IsFormFieldOfKind2(rec.leftObject);
    sides.rightKind2 = IsFormFieldOfKind2(rec.rightObject);
    sides.leftLast = rec.leftObject ? LastCharOf(rec.leftObject) : 0;
    const CEDOCPhrase* leftPhrase = AsPhrase(rec.leftObject);
    const CEDOCPhrase* rightPhrase = AsPhrase(rec.rightObject);
    if (leftPhrase && rightPhrase && rec.rightObject->left - rec.leftObject->right <= CharWidth(*leftPhrase) &&
        IsGroupedNumber(leftPhrase->text, false) && IsGroupedNumber(rightPhrase->text, true))
        rec.groupedNumbers = true;

    if (!rec.HasBothSides())
        return sides;
    // A negative gap means that one object spans x or that the two overlap. Such a row keeps its
    // sides and groups but gets no split, letter width or gap width here.
    const float gap = rec.rightObject->left - rec.leftObject->right;
    if (gap < 0)
        return sides;
    rec.letterWidth = RowLetterWidth(row, rec.leftObject);
    rec.baselinesDiffer = BaselinesDiffer(rec.leftObject, rec.rightObject, cw);
    const float lw = rec.letterWidth;
    bool splits;
    if (context.currency && IsCurrencyPhrase(rec.leftObject)) {
        // A currency phrase on the left splits at whatever gap for now. Whether the gap is wider
        // than a letter is noted separately, and the second pass of AnalyzeSplitRows keeps or
        // clears the split by that note.
        splits = true;
        if (lw < gap)
            sides.currencyGap = true;
    } else if (sides.leftField || sides.rightField ||
               (context.kindHint == 1 && (rec.baselinesDiffer || DifferentRotation(rec.leftObject, rec.rightObject)))) {
        // Form fields, and under kind hint 1 a differing baseline or rotation, split at any gap
        // that is not negative, without the letter-width tests below.
        splits = true;
    } else {
        const bool leaders = row.leadersFrom[static_cast<size_t>(rightIndex)] != 0;
        const char16_t first = FirstCharOf(rec.rightObject);
        // Limits below which the gap is taken as part of the text. With a letter width of 6, a gap
        // under 0.6 does not split; before ")" or "%" or a lower-case letter the limit is 4.5,
        // before a capital 3. A gap of 4 therefore splits before "T" but not before "t". When
        // nothing but dot leaders stands from the right object to the end of the cell, the limit
        // is three character widths.
        if ((leaders && gap < 3 * cw) || ((first == u')' || first == u'%') && gap < 0.75f * lw) || gap < 0.1f * lw)
            splits = false;
        else if ((gap < 0.75f * lw && StartsWith(rec.rightObject, u'a', u'z')) ||
                 (gap < 0.5f * lw && StartsWith(rec.rightObject, u'A', u'Z')))
            splits = false;
        else
            splits = true;
    }
    rec.splitsHere = splits;
    if (splits) {
        // This width can be smaller than the plain distance tested above, because objects in the
        // gap reduce it. The second pass works with this reduced value.
        rec.gapWidth = GapWidth(rec.leftObject, rec.rightObject, context.gapObjects, cw);
        rec.leftIsAmount = row.amounts[static_cast<size_t>(leftIndex)];
        rec.rightIsAmount = row.amounts[static_cast<size_t>(rightIndex)];
    }
    return sides;
}

// Asked for every pair of neighbouring rows at every x tried, so kept where it can be inlined.
inline bool RecordsCross(const SplitRowRecord& a, const SplitRowRecord& b, float x)
{
    // Tests one direction only: the left object of `a` against the right object of `b`. Callers
    // that want either direction ask twice with the rows exchanged.
    if (!a.leftObject || !b.rightObject)
        return false;
    // The right object of `b` must end before the right object of `a` begins, and likewise for the
    // left sides below. The two crossing objects then fit between the outer content of both rows
    // without reaching into it.
    if (a.rightObject && b.rightObject->right > a.rightObject->left)
        return false;
    if (b.leftObject && b.leftObject->right > a.leftObject->left)
        return false;
    return a.leftObject->right <= x && b.rightObject->left >= x &&
           ProjectionsOverlap(*a.leftObject, *b.rightObject, true, 0.1f);
}

// Whether some other row sets the same number-then-word run across x: a word after a number
// at the gap this row has, the number or the word crossing x. Then x only marks where shorter
// or longer numbers end ("1 Feb" beside "10 Feb"), and the row's gap is the column's own word
// space.
bool SameRunCrossesElsewhere(const SplitColumnFacts& facts, int row, float before, float after, float gap)
{
    for (size_t o = 0; o < facts.size(); ++o) {
        if (static_cast<int>(o) == row)
            continue;
        const std::vector<CEDOCConstruct*>& objects = facts[o].objects;
        for (size_t i = 1; i < objects.size(); ++i) {
            const CEDOCConstruct* word = objects[i];
            const CEDOCConstruct* number = objects[i - 1];
            // When the other row's own gap contains x, it supports the split and is no crossing.
            // With x = 50, a row whose number ends at 48 and whose word starts at 51 has a gap of
            // 3. A row with the number from 43 to 53 and the word from 56 has the same gap, yet
            // its number covers x, so the answer is true.
            const bool gapHoldsX = number->right <= after && word->left >= before;
            if (number->left < before && word->right > after && !gapHoldsX && AsPhrase(word) &&
                !IsAmountPhrase(word) && IsAmountPhrase(number) &&
                std::fabs((word->left - number->right) - gap) <= 0.5f)
                return true;
        }
    }
    return false;
}

} // namespace

bool SplitRecordsCross(const SplitRowRecord& a, const SplitRowRecord& b, float x)
{
    // Gives code elsewhere the same test, while the version above can still be inlined in this
    // file.
    return RecordsCross(a, b, x);
}

// A cheap look before AnalyzeSplitRows: it uses just the side objects and crossings and skips the
// letter widths and records. It returns at the first row that might split, or once too few rows
// are left to reach `needSplits`. The counts in the result then cover only the rows read so far.
SplitOutlook LookAtSplit(const SplitColumnFacts& facts, float x, int needSplits)
{
    SplitOutlook look;
    const int rowCount = static_cast<int>(facts.size());
    const float before = x - 0.1f, after = x + 0.1f;
    SplitRowRecord previous, current;
    bool previousOverlaps = false, previousCrosses = false;
    for (int r = 0; r < rowCount; ++r) {
        const SplitRowFacts& row = facts[static_cast<size_t>(r)];
        int leftIndex, rightIndex;
        FindSides(row, before, after, leftIndex, rightIndex);
        // Just the two side objects are filled in, because RecordsCross reads nothing else from a
        // record.
        current.leftObject = leftIndex >= 0 ? row.objects[static_cast<size_t>(leftIndex)] : nullptr;
        current.rightObject = rightIndex >= 0 ? row.objects[static_cast<size_t>(rightIndex)] : nullptr;
        const bool crosses =
            r > 0 && (RecordsCross(previous, current, x) || RecordsCross(current, previous, x));
        // A two-sided row whose content overlaps at x splits only when it crosses a neighbour.
        if (previousOverlaps && !previousCrosses && !crosses)
            ++look.cannotSplit;
        previousOverlaps = false;
        bool open = crosses;
        if (current.HasBothSides()) {
            ++look.twoSided;
            if (current.rightObject->left - current.leftObject->right < 0)
                previousOverlaps = true;
            else
                open = true;
        } else if (current.leftObject) {
            ++look.leftOnly;
            ++look.cannotSplit;
        } else if (current.rightObject) {
            ++look.rightOnly;
            ++look.cannotSplit;
        }
        // With 5 rows and 4 splits needed, the second row that cannot split ends the search, since
        // 5 - 2 = 3. With a need of 0 this cannot happen. The test precedes the one for an open
        // row, so `cannotWin` takes priority when both hold.
        if (rowCount - look.cannotSplit < needSplits) {
            look.cannotWin = true;
            return look;
        }
        if (open) {
            look.noneSplit = false;
            return look;
        }
        previousCrosses = crosses;
        previous = current;
    }
    // The last row has no row below that it could cross, so its overlap is settled here.
    if (previousOverlaps && !previousCrosses)
        ++look.cannotSplit;
    look.cannotWin = rowCount - look.cannotSplit < needSplits;
    return look;
}

// Counts how many left objects end where this row's does and how many right objects start where
// this row's does, within 0.1. The row matches itself, so a splitting row with two sides scores at
// least 2: three such rows with equal left ends but different right starts give 3 + 1 = 4.
// Two-sided rows that do not split neither count nor score. The larger of `best` and the total
// comes back, so a caller can carry it from row to row.
int BColumn::CountEdgeMatches(int index, const SplitRecords& records, int rowCount, int best) const
{
    const SplitRowRecord& record = records[static_cast<size_t>(index)];
    if (record.HasBothSides() && !record.splitsHere)
        return best;
    int total = 0;
    for (int i = 0; i < rowCount; ++i) {
        const SplitRowRecord& other = records[static_cast<size_t>(i)];
        if (other.HasBothSides() && !other.splitsHere)
            continue;
        if (other.leftObject && record.leftObject &&
            std::fabs(other.leftObject->right - record.leftObject->right) <= 0.1f)
            ++total;
        if (other.rightObject && record.rightObject &&
            std::fabs(other.rightObject->left - record.rightObject->left) <= 0.1f)
            ++total;
    }
    return std::max(best, total);
}

SplitColumnFacts BColumn::GatherSplitFacts(const ColumnLayoutContext& context) const
{
    SplitColumnFacts facts;
    GatherSplitFacts(context, facts);
    return facts;
}

void BColumn::GatherSplitFacts(const ColumnLayoutContext& context, SplitColumnFacts& facts) const
{
    const size_t count = static_cast<size_t>(cells.GetCount());
    // Surplus records are dropped and the others are renewed in place below, so their lists need
    // not be allocated again for the next column.
    if (facts.size() > count)
        facts.resize(count);
    facts.reserve(count);
    SplitRowLines* lines = context.lines;
    // The shared lines are matched to the cells by index, so a list of another size cannot be used
    // and each row measures its own line.
    if (lines && lines->size() != count)
        lines = nullptr;
    size_t index = 0;
    for (ListPosition p = cells.GetHeadPosition(); p; ++index) {
        if (index < facts.size())
            RenewKeepingStorage(facts[index]);
        else
            facts.emplace_back();
        SplitRowFacts& row = facts[index];
        const ListPosition here = p;
        const auto* cell = static_cast<const BCell*>(cells.GetNextValue(p));
        row.cell = cell;
        cell->AppendPartsTo(row.objects);
        row.objectCount = cell->CountParts(true, true, true);
        if (lines) {
            SplitRowLine& line = (*lines)[index];
            // A kept line is measured again only when it is marked invalid or belongs to another
            // row. Code that changes the objects of a row must therefore clear `valid`, or the old
            // object list stays in use.
            if (!line.valid || line.row != cell->GetRow())
                MeasureLine(line, cell->GetRow());
            // The facts keep a pointer into the context's lines, so that vector must neither be
            // resized nor destroyed while these facts are in use.
            row.sharedLine = &line;
        } else {
            MeasureLine(row.ownLine, cell->GetRow());
        }

        row.place = here;

        const size_t n = row.objects.size();
        // The row's objects keep what they are asked once for every column the row is split into.
        const SplitRowLine& line = row.Line();
        const size_t place = PlaceInLine(line, row.objects);
        row.leftFromHere.resize(n);
        row.rightUpToHere.resize(n);
        // The extra last entry stands for "nothing follows" and is true, which lets the backward
        // loop start without a special case. Objects "Total", "....", "..." give 0, 1, 1, 1.
        row.leadersFrom.assign(n + 1, 1);
        row.amounts.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const CEDOCConstruct* object = row.objects[i];
            if (std::isnan(object->left) || std::isnan(object->right))
                row.ordered = false;
            // Running maximum, so the series cannot fall even when objects overlap: right edges
            // 30, 80, 50 become 30, 80, 80. FindSides needs this for its prefix walk.
            row.rightUpToHere[i] = i > 0 ? std::max(row.rightUpToHere[i - 1], object->right) : object->right;
            if (place == kNotInLine) {
                row.amounts[i] = IsAmountPhrase(object);
            } else {
                // The answer is stored with the row's line, so with a shared line each object's
                // text is tested once, however many columns ask. Parts that are not one run of the
                // line are tested directly instead.
                int8_t& known = line.amounts[place + i];
                if (known < 0)
                    known = IsAmountPhrase(object) ? 1 : 0;
                row.amounts[i] = known != 0;
            }
            // Remembers the leftmost start of a phrase that is not an amount. AnalyzeSplitRows can
            // then tell with one comparison whether some text other than an amount starts before
            // x.
            if (AsPhrase(object) && !std::isnan(object->left) && !row.amounts[i] &&
                (!row.hasNonAmount || object->left < row.nonAmountLeft)) {
                row.nonAmountLeft = object->left;
                row.hasNonAmount = true;
            }
        }
        for (size_t i = n; i-- > 0;) {
            const CEDOCConstruct* object = row.objects[i];
            row.leftFromHere[i] = i + 1 < n ? std::min(row.leftFromHere[i + 1], object->left) : object->left;
            const CEDOCPhrase* phrase = AsPhrase(object);
            row.leadersFrom[i] = row.leadersFrom[i + 1] && phrase && IsRepeatedChar(*phrase, u'.');
        }
    }
}

// Judges the rows in three passes and leaves the result in `records`, one per cell in order. False
// means that `needSplits` is out of reach; the records are then filled only in part. True does not
// promise that many splits: the last two rows are not settled in the first pass, and later passes
// still change splits.
bool BColumn::AnalyzeSplitRows(SplitRecords& records, float x, const ColumnLayoutContext& context,
                               const SplitColumnFacts* facts, int needSplits) const
{
    SplitColumnFacts gathered;
    if (!facts) {
        gathered = GatherSplitFacts(context);
        facts = &gathered;
    }
    const int rowCount = static_cast<int>(facts->size());
    // The records only grow here, so entries past the row count may be left from an earlier call
    // and must not be read as rows.
    if (records.size() < facts->size() + 1)
        records.resize(facts->size() + 1);
    const float cw = context.charWidth;
    const float before = x - 0.1f, after = x + 0.1f;

    // Rows that cannot end up splitting: one-sided rows, and two-sided rows that do not split
    // alone and cross neither neighbour (the later passes only clear splits, bar crossings).
    // A row is settled once the row after it is read, since that row may clear its split.
    int cannotSplit = 0;
    auto settle = [&](int k) {
        const SplitRowRecord& rec = records[static_cast<size_t>(k)];
        if (rec.HasBothSides()) {
            if (rec.splitsHere || (k > 0 && records[static_cast<size_t>(k - 1)].crossesNext) ||
                (k + 1 < rowCount && rec.crossesNext))
                return;
        } else if (!rec.leftObject && !rec.rightObject) {
            // A row with no object on either side is not held against the split, just as in
            // LookAtSplit.
            return;
        }
        ++cannotSplit;
    };

    // First pass: each row on its own.
    for (int r = 0; r < rowCount; ++r) {
        // Settling runs two rows behind: row r - 2 may have lost its split or gained a crossing
        // while row r - 1 was read, and nothing in this pass touches it after that.
        if (needSplits > 0 && r >= 2) {
            settle(r - 2);
            if (rowCount - cannotSplit < needSplits)
                return false;
        }
        SplitRowRecord& rec = records[static_cast<size_t>(r)];
        const SplitRowFacts& row = (*facts)[static_cast<size_t>(r)];

        const std::vector<CEDOCConstruct*>& objects = row.objects;
        int leftIndex, rightIndex;
        FindSides(row, before, after, leftIndex, rightIndex);
        const SplitRowFacts::Sides& sides = RowSides(row, leftIndex, rightIndex, context);
        // A copy, because the passes below change `splitsHere` and `forced`, and the cached record
        // must stay as the row alone gave it.
        rec = sides.own;
        rec.allAmounts = !(row.hasNonAmount && row.nonAmountLeft < before);

        // A row of text under a row of two check boxes does not split where the boxes did.
        if (r > 0) {
            SplitRowRecord& prev = records[static_cast<size_t>(r - 1)];
            const SplitRowFacts::Sides& prevSides = (*facts)[static_cast<size_t>(r - 1)].sides;
            // A split implies both sides, so the objects of `prev` can be used here without a null
            // test. The first phrase of this row must run across x beneath the left box.
            if (prev.splitsHere && prevSides.leftKind2 && prevSides.rightKind2 && AsPhrase(rec.leftObject) &&
                rec.leftObject->right > x && ProjectionsOverlap(*rec.leftObject, *prev.leftObject, false, -1.0f) &&
                !objects.empty() && objects[0] == rec.leftObject && objects.size() > 1 && AsPhrase(objects[1])) {
                const CEDOCConstruct* second = objects[1];
                // The second phrase has to start between the two boxes and reach under the right
                // one. The text then has its own spacing there, and the gap between the boxes says
                // nothing about columns.
                if (second->left > rec.leftObject->right && second->left > prev.leftObject->right &&
                    second->left < prev.rightObject->left &&
                    ProjectionsOverlap(*second, *prev.rightObject, false, -1.0f))
                    prev.splitsHere = false;
            }
        }

        // Form fields lined up with those of the rows above.
        if (sides.leftField && (!rec.rightObject || rec.rightObject->left >= rec.leftObject->left)) {
            // Up to five rows above are compared by the inner edge of the field, within one unit.
            // A row with both sides counts only if it splits. Both rows become forced, which keeps
            // their split in the second pass without the count of matching rows.
            for (int o = r - 1; o >= 0 && o >= r - 5; --o) {
                SplitRowRecord& other = records[static_cast<size_t>(o)];
                if ((*facts)[static_cast<size_t>(o)].sides.leftField && (other.splitsHere || !other.rightObject) &&
                    std::fabs(other.leftObject->right - rec.leftObject->right) <= 1.0f)
                    other.forced = rec.forced = true;
            }
        }
        if (sides.rightField) {
            for (int o = r - 1; o >= 0 && o >= r - 5; --o) {
                SplitRowRecord& other = records[static_cast<size_t>(o)];
                if ((*facts)[static_cast<size_t>(o)].sides.rightField && (other.splitsHere || !other.leftObject) &&
                    std::fabs(other.rightObject->left - rec.rightObject->left) <= 1.0f)
                    other.forced = rec.forced = true;
            }
        }
        if (r > 0) {
            const SplitRowRecord& prev = records[static_cast<size_t>(r - 1)];
            // Stored on the upper row of the pair. The second pass changes splits but not the side
            // objects, so the value still holds in the last pass.
            records[static_cast<size_t>(r - 1)].crossesNext =
                RecordsCross(prev, rec, x) || RecordsCross(rec, prev, x);
        }
    }

    // Second pass: splits that need support from the other rows. Clearing one starts the
    // pass again, since the rows before it may have leant on it.
    int splitCount = 0;
    for (int r = 0; r < rowCount; ++r)
        if (records[static_cast<size_t>(r)].splitsHere)
            ++splitCount;
    auto splitsAt = [&](int r) { return r >= 0 && r < rowCount && records[static_cast<size_t>(r)].splitsHere; };
    const bool singleCell = rowCount == 1;
    for (int r = 0; r < rowCount; ++r) {
        SplitRowRecord& rec = records[static_cast<size_t>(r)];
        if (!rec.splitsHere)
            continue;
        const CEDOCConstruct* L = rec.leftObject;
        const CEDOCConstruct* R = rec.rightObject;
        const float gap = rec.gapWidth;
        const float lw = rec.letterWidth;
        const SplitRowRecord* prev = r > 0 ? &records[static_cast<size_t>(r - 1)] : nullptr;
        const SplitRowRecord* next = r + 1 < rowCount ? &records[static_cast<size_t>(r + 1)] : nullptr;
        const SplitRowFacts::Sides& sides = (*facts)[static_cast<size_t>(r)].sides;
        const SplitRowFacts::Sides* prevSides = r > 0 ? &(*facts)[static_cast<size_t>(r - 1)].sides : nullptr;
        const char16_t leftLast = sides.leftLast;
        const bool phrases = AsPhrase(L) && AsPhrase(R);
        const bool aboveSplits = splitsAt(r - 1);
        const bool belowSplits = splitsAt(r + 1);
        // The rules run in order and the first one that sets the verdict decides; as long as it is
        // 0, the next one is asked.
        int verdict = 0;  // 1 kept, -1 cleared
        if (DifferentRotation(L, R)) {
            verdict = 1;
        } else if (phrases && std::min(L->right - L->left, R->right - R->left) < gap && (Rotated(L) || Rotated(R))) {
            // One of the two phrases is rotated and the narrower one is slimmer than the gap.
            verdict = 1;
        } else if ((R->top > L->top && prev && prev->leftObject && R->top > prev->leftObject->bottom) ||
                   (R->top < L->top && prev && prev->rightObject && L->top > prev->rightObject->bottom) ||
                   (R->bottom < L->bottom && next && next->leftObject && R->bottom < next->leftObject->top) ||
                   (R->bottom > L->bottom && next && next->rightObject && L->bottom < next->rightObject->top)) {
            // The two sides are offset vertically. The one that starts lower begins below the
            // opposite side's object in the row above, or the one that ends higher stops above the
            // opposite side's object in the row below. The sides thus stand clear of each other's
            // neighbours.
            verdict = 1;
        } else if (sides.rightKind2) {
            verdict = 1;
        } else if (prev && prev->splitsHere && phrases && prevSides->leftKind2 && prevSides->rightKind2 &&
                   ProjectionsOverlap(*L, *prev->leftObject, false, -1.0f) &&
                   ProjectionsOverlap(*R, *prev->rightObject, false, -1.0f)) {
            // Text that stands under both kind 2 fields of a splitting row above follows that
            // row's split.
            verdict = 1;
        } else if (rec.leftIsAmount && (leftLast == u')' || (leftLast >= u'0' && leftLast <= u'9')) &&
                   FirstCharOf(R) == u'$') {
            // An amount ending in a digit or a closing bracket, followed by "$", marks the start
            // of another amount: "(300)" beside "$40" is kept at any gap.
            verdict = 1;
        } else if (context.currency && IsCurrencyPhrase(L)) {
            verdict = sides.currencyGap ? 1 : -1;
        }
        // Clears gaps of ordinary word-space size between texts. With a letter width of 6 a gap of
        // 5 is cleared; 7 passes on, except in a column of a single cell, where the limit is 9.
        // Splits both above and below excuse the row. `forced` protects from this rule but not
        // from the next two.
        if (verdict == 0 && !rec.leftIsAmount && leftLast != u':' && !rec.rightIsAmount && !rec.forced &&
            (gap < lw || (gap < 1.5f * lw && singleCell)) && (singleCell || !aboveSplits || !belowSplits))
            verdict = -1;
        if (verdict == 0 && (leftLast == u'.' || leftLast == u':') && !rec.leftIsAmount &&
            !rec.rightIsAmount && AsPhrase(R) && gap < 1.5f * lw && (!aboveSplits || !belowSplits))
            verdict = -1;
        if (verdict == 0 && rec.letterSpaced && gap < 1.1f * lw)
            verdict = -1;
        if (verdict == 0) {
            // Baselines more than 7 units apart, with neither side rotated, are enough to keep the
            // split, and the row stays forced if the pass starts again.
            if (rec.baselinesDiffer && std::fabs(L->bottom - R->bottom) > 7 && !Rotated(L) && !Rotated(R))
                rec.forced = true;
            if (rec.forced || (rec.allNumeric && gap >= lw))
                verdict = 1;
        }
        if (verdict == 0 && rec.leftIsAmount && !rec.rightIsAmount && AsPhrase(R) && gap < 0.75f * lw &&
            SameRunCrossesElsewhere(*facts, r, before, after, gap))
            verdict = -1;
        if (verdict == 0) {
            // A gap that is not narrow is kept without support. With a character width of 5 and a
            // letter width of 6, a gap of 6.5 is narrow on a common baseline. A gap of 14 is
            // narrow with five or more evenly spaced objects, or when it is the column's only
            // split in mode 0; 16 is narrow only in a letter-spaced line. SpacesEvenly stands last
            // in its chain because it has to measure the cell.
            const bool narrow =
                (!rec.baselinesDiffer && (gap < 1.1f * lw || (rec.letterSpaced && gap < 3 * lw) ||
                                          (gap < 3 * cw && rec.objectCount >= 5 && SpacesEvenly((*facts)[static_cast<size_t>(r)], this, context)))) ||
                (gap < 3 * cw && splitCount == 1 && context.mode == 0);
            if (!narrow) {
                verdict = 1;
            } else {
                int leftCandidates = 0, leftMatches = 0, rightCandidates = 0, rightMatches = 0;
                // An amount on the left counts as one contrast from the start. Further ones come
                // from matching rows when no text other than amounts starts before x in this row.
                int contrasts = rec.leftIsAmount ? 1 : 0;
                bool leftUneven = false, rightUneven = false, confirmed = false;
                // The next row with an object on either side.
                int nextRow = r + 1;
                // Rows without objects at x are stepped over, so the row compared for `confirmed`
                // need not be the direct neighbour. If none is found, `nextRow` equals the row
                // count and matches no row.
                while (nextRow < rowCount && !records[static_cast<size_t>(nextRow)].leftObject &&
                       !records[static_cast<size_t>(nextRow)].rightObject)
                    ++nextRow;
                for (int o = 0; o < rowCount; ++o) {
                    if (o == r)
                        continue;
                    const SplitRowRecord& other = records[static_cast<size_t>(o)];
                    // Two rows that both hold grouped numbers at x give each other no support.
                    if (other.groupedNumbers && rec.groupedNumbers)
                        continue;
                    if (other.leftObject && (!other.rightObject || other.splitsHere)) {
                        ++leftCandidates;
                        const float d = std::fabs(other.leftObject->right - L->right);
                        // The left edge must match exactly, or within 0.05 of a character width
                        // for phrases of one size. The right edge below is held to 0.01.
                        if (d == 0 || (SameSizePhrases(other.leftObject, L) && d <= 0.05f * cw)) {
                            ++leftMatches;
                            // Edges that meet at x while the groups behind them begin elsewhere
                            // point to real alignment; the same text repeated in each row would
                            // match at both ends.
                            if (std::fabs(other.leftGroupStart - rec.leftGroupStart) >= 0.1f * cw)
                                leftUneven = true;
                            if (rec.allAmounts && !other.groupedNumbers)
                                ++contrasts;
                        }
                    }
                    if (other.rightObject && (!other.leftObject || other.splitsHere)) {
                        ++rightCandidates;
                        const float d = std::fabs(other.rightObject->left - R->left);
                        if (d == 0 || (SameSizePhrases(other.rightObject, R) && d <= 0.01f * cw)) {
                            ++rightMatches;
                            if (std::fabs(other.rightGroupEnd - rec.rightGroupEnd) >= 0.1f * cw)
                                rightUneven = true;
                            // The right sides line up although the left texts above or below each
                            // other end at different places, as with a ragged column beside an
                            // aligned one. If the next filled row shows this at exactly the same
                            // edge and the gap is wider than a letter, that alone confirms the
                            // split.
                            if (other.leftObject && ProjectionsOverlap(*other.leftObject, *L, false, -1.0f) &&
                                std::fabs(other.leftObject->right - L->right) >= 0.1f * cw) {
                                leftUneven = true;
                                if (o == nextRow && other.rightObject->left == R->left && lw < gap)
                                    confirmed = true;
                            }
                        }
                    }
                }
                // The shares below are integer divisions. With 10 rows and 7 left candidates, 3
                // left matches are enough (7 / 2 = 3, 10 / 5 = 2, 10 / 3 = 3), provided there are
                // also 3 contrasts or both sides are uneven. With few rows a share can become 0,
                // which is why at least one match is asked for separately.
                const int n = rowCount;
                if (!leftUneven && !rightUneven && gap < 0.75f * lw) {
                    verdict = -1;
                } else if (confirmed ||
                           (leftMatches > 0 && leftMatches >= leftCandidates / 2 && leftMatches >= n / 5 &&
                            (leftMatches >= n / 3 || rec.leftIsAmount) &&
                            (contrasts >= leftCandidates / 2 || (leftUneven && rightUneven))) ||
                           (rightMatches > 0 && rightMatches >= rightCandidates / 2 && rightMatches >= n / 5 &&
                            (rightMatches >= n / 3 || rec.rightIsAmount) && leftUneven && rightUneven)) {
                    verdict = 1;
                    // Matches in more than a third of the rows make the row forced, so a restart
                    // does not count its support again after other rows have lost their splits.
                    if (rightMatches > n / 3 || leftMatches > n / 3)
                        rec.forced = true;
                } else {
                    verdict = -1;
                }
            }
        }
        if (verdict < 0) {
            rec.splitsHere = false;
            --splitCount;
            // The loop's increment brings this back to row 0. Nothing in this pass sets a split
            // and each restart has cleared one, so the restarts cannot outnumber the splits
            // counted at the beginning.
            r = -1;
        }
    }

    // Last: rows whose content crosses over at x split, whatever they said alone.
    for (int r = 0; r + 1 < rowCount; ++r) {
        SplitRowRecord& a = records[static_cast<size_t>(r)];
        SplitRowRecord& b = records[static_cast<size_t>(r + 1)];
        if (!a.crossesNext)
            continue;
        // Runs after the second pass, so these splits neither lend support to other rows nor get
        // cleared for lack of it. One-sided rows stay unsplit even when they cross a neighbour.
        if (a.HasBothSides())
            a.splitsHere = true;
        if (b.HasBothSides())
            b.splitsHere = true;
    }
    return true;
}
