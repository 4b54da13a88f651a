/*
 * Builds a column beside another, edits its cell list, cuts affixes off amounts and measures
 * content from top to bottom. A column only borrows its cells, so the constructor also enters new
 * ones in their rows. HasAffix and the two split methods choose cells alike: amounts at the outer
 * end of a horizontal merge, with row headers left out unless asked for. Splitting moves text from
 * the objects lists to the affix lists of one cell per merge and raises the column's flags, so
 * later readers must ask for affixes to see the whole text.
 */
#include "engine/layout/tables/BColumn.h"

#include "engine/layout/lines/TextTests.h"
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCPhrase.h"

namespace {

// Steps `position` on before returning, and gives null once the list has run out.
BCell* CellAt(const CEDOCObList& list, ListPosition& position)
{
    return position ? static_cast<BCell*>(list.GetNextValue(position)) : nullptr;
}

// Leaves the list unchanged and returns false when `existing` is not in it, so a cell is never
// added at a default place.
bool InsertNear(CEDOCObList& list, BCell* cell, BCell* existing, bool after)
{
    ListPosition p = list.Find(existing);
    if (!p)
        return false;
    if (after)
        list.InsertAfter(p, cell);
    else
        list.InsertBefore(p, cell);
    return true;
}

// The cells of a chain whose root is the first cell of its row hold the row's header.
bool StartsItsRow(const BCell* cell)
{
    const BCell* root = cell;
    while (root->mergedLeft)
        root = root->mergedLeft;
    const BRow* row = root->GetRow();
    return row && !row->objects.IsEmpty() && row->objects.GetHead() == root;
}

// With `rowHeader` set nothing is skipped; otherwise cells merged with the first cell of their row
// are left out along with it.
bool Skipped(const BCell* cell, bool rowHeader)
{
    return !rowHeader && StartsItsRow(cell);
}

// Counts units from the front until one is not in `set`: "($12" with the set "($" gives 2. A null
// or empty set gives 0, and a text made up entirely of set units gives its full length, which
// callers use to move the phrase whole.
int LeadingUnitsIn(const CEDOCString& text, const char16_t* set)
{
    int count = 0;
    while (count < text.GetLength()) {
        const char16_t unit = text.GetAt(count);
        bool found = false;
        for (const char16_t* s = set; s && *s; ++s)
            found = found || *s == unit;
        if (!found)
            break;
        ++count;
    }
    return count;
}

// The same count taken from the end of the text backwards: "12%)" with the set "%)" gives 2.
int TrailingUnitsIn(const CEDOCString& text, const char16_t* set)
{
    int count = 0;
    while (count < text.GetLength()) {
        const char16_t unit = text.GetAt(text.GetLength() - 1 - count);
        bool found = false;
        for (const char16_t* s = set; s && *s; ++s)
            found = found || *s == unit;
        if (!found)
            break;
        ++count;
    }
    return count;
}

void DeleteLettersFromHead(CEDOCPhrase& phrase, int count)
{
    for (int i = 0; i < count && !phrase.letters.IsEmpty(); ++i)
        delete phrase.letters.RemoveHead();
}

void KeepFirstLetters(CEDOCPhrase& phrase, int count)
{
    while (phrase.letters.GetCount() > count)
        delete phrase.letters.RemoveTail();
}

// Splits the first `count` code units off `phrase` into a new phrase, which is returned.
CEDOCPhrase* SplitHead(CEDOCPhrase& phrase, int count)
{
    // Both phrases go on to delete letters, so the copy must hold letters of its own. Text and
    // letters are cut by the same count, which takes one letter per code unit: "$12" cut at 1
    // leaves one letter in the affix and two in the phrase.
    auto* affix = new CEDOCPhrase(phrase);
    affix->text = phrase.text.Left(count);
    KeepFirstLetters(*affix, count);
    // The new edge is read from the last letter kept, so the trimming has to come first. Without
    // letters the affix keeps the phrase's full width.
    if (!affix->letters.IsEmpty())
        affix->right = AsConstruct(affix->letters.GetTail())->right;
    phrase.text = phrase.text.Mid(count);
    DeleteLettersFromHead(phrase, count);
    if (!phrase.letters.IsEmpty())
        phrase.left = AsConstruct(phrase.letters.GetHead())->left;
    return affix;
}

// Splits the last `count` code units off `phrase` into a new phrase, which is returned.
CEDOCPhrase* SplitTail(CEDOCPhrase& phrase, int count)
{
    // Taken before the text is shortened, since both halves are cut by it: "12%" with a count of 1
    // keeps 2 units, and the affix starts at index 2.
    const int keep = phrase.text.GetLength() - count;
    auto* affix = new CEDOCPhrase(phrase);
    affix->text = phrase.text.Mid(keep);
    DeleteLettersFromHead(*affix, keep);
    if (!affix->letters.IsEmpty())
        affix->left = AsConstruct(affix->letters.GetHead())->left;
    phrase.text = phrase.text.Left(keep);
    KeepFirstLetters(phrase, keep);
    if (!phrase.letters.IsEmpty())
        phrase.right = AsConstruct(phrase.letters.GetTail())->right;
    return affix;
}

} // namespace

BColumn::BColumn(BColumn& existing, int side, float width)
{
    if (side != 0 && side != 1)
        return; // cells without a row would belong to nobody
    // The existing column's list is walked from top to bottom and new cells are added at the tail,
    // so both columns list their rows in the same order.
    for (ListPosition p = existing.cells.GetHeadPosition(); p;) {
        auto* old = static_cast<BCell*>(existing.cells.GetNextValue(p));
        auto* cell = new BCell();
        cell->SetRow(old->GetRow());
        cell->SetColumn(this);
        cells.AddTail(cell);
        if (old->GetRow()) {
            if (side == 0)
                old->GetRow()->InsertCellBefore(cell, old);
            else
                old->GetRow()->InsertCellAfter(cell, old);
        }
        // Where a merge crosses this side, the new cell goes between the two partners and all four
        // pointers are set. The far partner is saved first because the old cell's link to it is
        // overwritten. Cells not merged across this side leave the new cell unlinked.
        if (side == 0 && old->mergedLeft) {
            BCell* q = old->mergedLeft;
            q->mergedRight = cell;
            cell->mergedLeft = q;
            cell->mergedRight = old;
            old->mergedLeft = cell;
        } else if (side == 1 && old->mergedRight) {
            BCell* q = old->mergedRight;
            old->mergedRight = cell;
            cell->mergedLeft = old;
            cell->mergedRight = q;
            q->mergedLeft = cell;
        }
    }
    // The new column touches the existing one, whose edges stay as they are: beside 100 to 200
    // with a width of 30, side 0 gives 70 to 100 and side 1 gives 200 to 230.
    if (side == 0)
        SetEdges(existing.left - width, existing.left);
    else
        SetEdges(existing.right, existing.right + width);
}

bool BColumn::SetEdges(float newLeft, float newRight)
{
    left = newLeft;
    right = newRight;
    return true;
}

bool BColumn::AddCell(BCell* cell)
{
    cells.AddTail(cell);
    return true;
}

bool BColumn::InsertCellAfter(BCell* cell, BCell* existing)
{
    return InsertNear(cells, cell, existing, true);
}

bool BColumn::InsertCellBefore(BCell* cell, BCell* existing)
{
    return InsertNear(cells, cell, existing, false);
}

// Takes the cell off the list without deleting it; a cell that is not listed is ignored.
void BColumn::RemoveCell(BCell* cell)
{
    if (ListPosition p = cells.Find(cell))
        cells.RemoveAt(p);
}

bool BColumn::GetCells(CEDOCObList& list) const
{
    list.RemoveAll();
    list.AddTailList(cells);
    return true;
}

bool BColumn::HasMergedCells(int side) const
{
    for (ListPosition p = cells.GetHeadPosition(); p;)
        if (static_cast<const BCell*>(cells.GetNextValue(p))->GetMergePartner(side))
            return true;
    return false;
}

bool BColumn::HasShading() const
{
    for (ListPosition p = cells.GetHeadPosition(); p;)
        if (static_cast<const BCell*>(cells.GetNextValue(p))->GetMergedShading() != BCell::kNoColour)
            return true;
    return false;
}

// Each phrase counts once, whatever its length: sizes 10, 10 and 16 give 12. Objects that are not
// phrases are passed over, and a column without phrases gives 0.
float BColumn::GetMeanFontSize() const
{
    float sum = 0;
    int count = 0;
    CEDOCObList list;
    for (ListPosition p = cells.GetHeadPosition(); p;) {
        static_cast<const BCell*>(cells.GetNextValue(p))->CollectObjects(list, false, false, true);
        for (ListPosition q = list.GetHeadPosition(); q;)
            if (const CEDOCPhrase* phrase = AsPhrase(list.GetNextValue(q))) {
                sum += phrase->size;
                ++count;
            }
    }
    return count ? sum / static_cast<float>(count) : 0.0f;
}

// One matching amount is enough. A merged area is tested only at its outer cell on the side in
// question, so it is not counted once per cell.
bool BColumn::HasAffix(bool leading, const char16_t* set1, const char16_t* set2, bool rowHeader) const
{
    int i = 0, j = 0;
    for (ListPosition p = cells.GetHeadPosition(); p;) {
        const auto* cell = static_cast<const BCell*>(cells.GetNextValue(p));
        if (leading ? cell->mergedLeft : cell->mergedRight)
            continue;
        if (Skipped(cell, rowHeader) || cell->IsEmpty(true, true) || !cell->IsAmount())
            continue;
        ++i;
        if (cell->StartsOrEndsWith(leading, set1, set2))
            ++j;
    }
    return i > 0 && j > 0;
}

// Works from the leftmost cell of each merge towards the right, taking units off the front until
// something is neither in `set1` nor in `set2`. With "(" and "$" as the sets, "($5" takes three
// passes: "(" goes to the first list, "$" to the second, and "5" ends the walk.
void BColumn::SplitLeadingAffixes(const char16_t* set1, const char16_t* set2, bool rowHeader)
{
    for (ListPosition p = cells.GetHeadPosition(); p;) {
        auto* c = static_cast<BCell*>(cells.GetNextValue(p));
        if (c->mergedLeft || Skipped(c, rowHeader) || !c->IsAmount())
            continue;
        // Stored before the cutting starts, because the test reads the content that is about to
        // change.
        c->isAmount = 1;
        bool stop = false;
        for (BCell* cell = c; cell && !stop; cell = cell->mergedRight) {
            while (!cell->objects.IsEmpty()) {
                CEDOCPhrase* phrase = AsPhrase(cell->objects.GetHead());
                if (!phrase) {
                    stop = true;
                    break;
                }
                int count = LeadingUnitsIn(phrase->text, set1);
                const bool second = count == 0;
                // The second set is tried only when the first matches nothing, so a unit found in
                // both sets goes to the first list.
                if (second)
                    count = LeadingUnitsIn(phrase->text, set2);
                CEDOCPhrase* affix = nullptr;
                // This test comes before the one for zero, so a phrase with empty text is moved
                // out too and does not end the walk. The phrase itself becomes the affix and must
                // leave the objects list, or two lists would hold it.
                if (count == phrase->text.GetLength()) {
                    affix = phrase;
                    cell->objects.RemoveHead();
                } else if (count == 0) {
                    stop = true;
                    break;
                } else {
                    affix = SplitHead(*phrase, count);
                }
                if (second) {
                    // Affixes are gathered on `c`, the leftmost cell, even when the phrase came
                    // from a cell further right.
                    c->secondLeadingAffixes.AddTail(affix);
                    hasSecondLeadingAffix = 1;
                } else {
                    c->leadingAffixes.AddTail(affix);
                    hasLeadingAffix = 1;
                }
            }
        }
    }
}

// Mirrors the leading split from the rightmost cell towards the left, with one set and one list.
// The flag is raised before the cells are looked at, not per affix found.
void BColumn::SplitTrailingAffixes(const char16_t* set, bool rowHeader)
{
    hasTrailingAffix = 1;
    for (ListPosition p = cells.GetHeadPosition(); p;) {
        auto* c = static_cast<BCell*>(cells.GetNextValue(p));
        if (c->mergedRight || Skipped(c, rowHeader) || !c->IsAmount())
            continue;
        c->isAmount = 1;
        bool stop = false;
        for (BCell* cell = c; cell && !stop; cell = cell->mergedLeft) {
            while (!cell->objects.IsEmpty()) {
                CEDOCPhrase* phrase = AsPhrase(cell->objects.GetTail());
                if (!phrase) {
                    stop = true;
                    break;
                }
                const int count = TrailingUnitsIn(phrase->text, set);
                if (count == phrase->text.GetLength()) {
                    cell->objects.RemoveTail();
                    // The walk runs backwards, so adding at the head keeps reading order: ")" is
                    // taken first, then "%" goes in front of it, giving "%)".
                    c->trailingAffixes.AddHead(phrase);
                    continue;
                }
                // One cut is enough here, since what remains ends in a unit outside the only set.
                if (count > 0)
                    c->trailingAffixes.AddHead(SplitTail(*phrase, count));
                stop = true;
                break;
            }
        }
    }
}

// Needs a strict majority of the cells that are not empty: three numeric against three others is
// false, and so is a column with no content. Affixes are included in the text, so splitting them
// off does not hide them from this test.
bool BColumn::IsNumeric() const
{
    int yes = 0, no = 0;
    for (ListPosition p = cells.GetHeadPosition(); p;) {
        const auto* cell = static_cast<const BCell*>(cells.GetNextValue(p));
        if (cell->IsEmpty(true, true))
            continue;
        if (IsNumericText(cell->GetText(false, true)))
            ++yes;
        else
            ++no;
    }
    return no < yes;
}

// The index advances in the loop header, so skipped cells still count as rows. Negative values
// mean no content and are ignored: -1, 52 and 48 give 48. Only the leftmost cell of a merge is
// asked, as it answers for the whole chain.
float BColumn::GetContentLeft(int first, int last) const
{
    float best = -1.0f;
    int index = 0;
    for (ListPosition p = cells.GetHeadPosition(); p; ++index) {
        const BCell* cell = CellAt(cells, p);
        if (index < first || (last >= 0 && index > last) || cell->mergedLeft)
            continue;
        const float value = cell->GetFirstObjectLeft(true, true);
        if (value >= 0 && (best < 0 || value < best))
            best = value;
    }
    return best;
}

// Here the rightmost cell of a merge speaks for it, and the largest edge wins.
float BColumn::GetContentRight(int first, int last) const
{
    float best = -1.0f;
    int index = 0;
    for (ListPosition p = cells.GetHeadPosition(); p; ++index) {
        const BCell* cell = CellAt(cells, p);
        if (index < first || (last >= 0 && index > last) || cell->mergedRight)
            continue;
        const float value = cell->GetContentRight();
        if (value >= 0 && value > best)
            best = value;
    }
    return best;
}
