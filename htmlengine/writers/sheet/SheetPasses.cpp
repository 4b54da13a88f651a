/*
 * Repairs a page's linked chain of text items in place: dollar signs are hidden or joined to
 * amounts, separator rows are hidden, row numbers are made non-decreasing, a row just below
 * another is folded into it, and items are dealt again between two overlapping columns. The passes
 * share nothing but the chain, and one works on the links and numbers the previous one left.
 * MergeCloseRows takes a row to be a run of items with one number, which MakeRowsMonotone
 * prepares. Hiding leaves an item linked, while merging deletes one, so pointers held across a
 * pass can dangle.
 */
#include "htmlengine/writers/sheet/SheetPasses.h"

#include "htmlengine/reader/objects/NumberTests.h"

#include <algorithm>
#include <array>
#include <vector>

namespace glean {

namespace {

bool Visible(const CTextItem* item) { return item->live == 1 && item->isPicture == 0; }

bool HasDollar(const CTextItem& item)
{
    for (int32_t i = 0; i < item.count; ++i)
        if (item.text[static_cast<std::size_t>(i)] == u'$') return true;
    return false;
}

void InsertBefore(CTextItem*& chain, CTextItem* item, CTextItem* before)
{
    item->next = before;
    item->prevLinked = before->prevLinked;
    if (before->prevLinked)
        before->prevLinked->next = item;
    else
        chain = item;
    before->prevLinked = item;
}

void InsertAfter(CTextItem* item, CTextItem* after)
{
    item->prevLinked = after;
    item->next = after->next;
    if (after->next) after->next->prevLinked = item;
    after->next = item;
}

// Keeps the first glyph only, as `ch`.
void MakeSingle(CTextItem& item, char16_t ch)
{
    if (item.count < 1) return;
    item.text[0] = ch;
    item.count = 1;
    item.text[1] = u'\0';
}

} // namespace

// The amount of a trailing "$" can only be the direct neighbour in the chain, so a picture or
// hidden item between the two prevents the match. Joining deletes that neighbour, and the walk
// goes on with the item behind it.
int32_t DollarSignPass(CTextItem*& chain, bool detach, bool any)
{
    int32_t changed = 0;
    for (CTextItem* item = chain; item; item = item->next) {
        if (!Visible(item)) continue;
        CTextItem* n = item->next;
        const float middle = (item->bottom + item->top) / 2;
        const bool endsInDollar = item->count > 0 && item->text[static_cast<std::size_t>(item->count - 1)] == u'$';
        // The neighbour may start at most 1.0 before the sign ends: a "$" ending at 100 matches an
        // amount starting at 99 or later.
        const bool qualifies = endsInDollar && n && n->live == 1 && n->isPicture == 0 &&
                               IsBetween(middle, n->bottom, n->top) && n->left >= item->textRight - 1.0f;
        if (qualifies) {
            if (HasDollar(*n)) continue;
            if (!any) {
                std::u16string amount = n->Text();
                if (!LooksLikeNumber(amount.data(), 0, static_cast<int>(amount.size()), false) || item->count == 0)
                    continue;
            }
            bool leaders = true;
            for (int32_t i = 0; i + 1 < item->count; ++i) {
                const char16_t c = item->text[static_cast<std::size_t>(i)];
                if (c != u'.' && c != u' ') leaders = false;
            }
            if (leaders) {
                if (detach) {
                    item->live = 0;
                    n->dollarMark = 1;
                } else {
                    // The "$" keeps its own place and joins the amount.
                    item->text[0] = u'$';
                    // The last glyph's position and font move to slot 0 before MakeSingle cuts the
                    // item to one glyph; otherwise the "$" would sit where its leader dots began.
                    item->xpos[0] = item->xpos[static_cast<std::size_t>(item->count - 1)];
                    item->fontIds[0] = item->fontIds[static_cast<std::size_t>(item->count - 1)];
                    MakeSingle(*item, u'$');
                    item->MergeWith(*n);
                    Unlink(chain, n);
                    delete n;
                }
                ++changed;
            } else if (detach && n->dollarMark) {
                item->live = 0;
            }
        } else if (!detach && item->dollarMark && !HasDollar(*item) && item->count > 0) {
            // Turns the mark of a detach run back into a glyph: a one-character copy of the item
            // is placed to its left and merged in. With avgWidth 6 and left 100 the sign runs from
            // 94 to 99.
            CTextItem* sign = item->CopyFrom();
            sign->next = sign->prevLinked = nullptr;
            MakeSingle(*sign, u'$');
            const float width = item->avgWidth > 0 ? item->avgWidth : 0.5f * static_cast<float>(item->avgFontSize);
            sign->left = item->left - width;
            sign->textRight = sign->inkRight = sign->advanceRight = sign->columnRight = item->left - 1.0f;
            sign->xpos[0] = sign->left;
            item->MergeWith(*sign);
            delete sign;
            item->dollarMark = 0;
            ++changed;
        }
    }
    return changed;
}

bool IsSeparatorChar(char16_t ch) { return ch == u'_' || ch == u'-' || ch == u'.' || ch == u','; }

// Here r is the current row's new number and removed counts the rows dropped so far. A row's fate
// is known only when the next one starts, so removal works backwards from its last item. With rows
// 1, 2, 3 and a rule in row 2, the item of row 3 triggers the removal, r falls back to 1, and the
// item is then renumbered 3 - 1 = 2.
void RemoveSeparatorRows(CTextItem* chain)
{
    int32_t r = 0; // 0: no row yet
    int32_t removed = 0;
    CTextItem* last = nullptr;
    bool separator = false;
    auto allSeparators = [](const CTextItem& item) {
        for (int32_t i = 0; i < item.count; ++i)
            if (!IsSeparatorChar(item.text[static_cast<std::size_t>(i)])) return false;
        return true;
    };
    auto removeRow = [&]() {
        for (CTextItem* p = last; p && p->rowNumber == r; p = p->prevLinked) p->live = 0;
        ++removed;
        --r;
        separator = false;
        last = nullptr;
    };
    for (CTextItem* item = chain; item;) {
        if (!Visible(item) || item->rowNumber <= 0) {
            item = item->next;
            continue;
        }
        if (r > 0 && item->rowNumber - removed == r) {
            item->rowNumber -= removed;
            if (separator) separator = item->count == 0 || allSeparators(*item);
            last = item;
            item = item->next;
            continue;
        }
        if (separator) {
            removeRow();
            continue; // the same item again
        }
        r = item->rowNumber - removed;
        separator = item->count == 0 || IsSeparatorChar(item->text[0]);
        item->rowNumber = r;
        last = item;
        item = item->next;
    }
    // No item follows the last row to trigger its removal, so it is settled here.
    if (separator) removeRow();
}

// An item numbered below its predecessor moves to a new row behind it: 1, 5, 2 becomes 1, 5, 6.
// The comparison uses the corrected number, so the result never decreases along the chain.
void MakeRowsMonotone(CTextItem* chain)
{
    int32_t previous = 0;
    for (CTextItem* item = chain; item; item = item->next) {
        if (!Visible(item) || item->rowNumber <= 0) continue;
        if (previous > 0 && item->rowNumber != previous && item->rowNumber < previous) item->rowNumber = previous + 1;
        previous = item->rowNumber;
    }
}

// Compares the first item of a new row with the row last kept: f is that row's first item,
// previousRow its number and y its rowKey. A join leaves y unchanged, so a third row is measured
// from the same line: at font size 10, keys 100 and 105 can join, but 109 stays apart because 9 is
// not below 6.
void MergeCloseRows(CTextItem*& chain, bool templateColumns)
{
    CTextItem* f = nullptr;
    int32_t previousRow = 0;
    int32_t y = 0;
    auto rowItems = [](CTextItem* from, int32_t row) {
        std::vector<CTextItem*> items;
        for (CTextItem* p = from; p; p = p->next) {
            if (!Visible(p)) continue;
            if (p->rowNumber != row) break;
            items.push_back(p);
        }
        return items;
    };
    for (CTextItem* item = chain; item;) {
        if (!Visible(item) || (f && item->rowNumber <= previousRow)) {
            item = item->next;
            continue;
        }
        CTextItem* a = item;
        const int32_t rise = a->rowKey - y;
        bool join = f && y > 0 && f != chain && rise > 0 && rise < 0.6 * a->avgFontSize;
        if (join) {
            const auto newRow = rowItems(a, a->rowNumber);
            const auto oldRow = rowItems(f, previousRow);
            for (const CTextItem* b : newRow)
                for (const CTextItem* c : oldRow) {
                    // One pair of items closer than 0.3 of the larger font size stops the join; at
                    // size 10 a horizontal gap under 3 is too close.
                    const float t = 0.3f * static_cast<float>(std::max(b->avgFontSize, c->avgFontSize));
                    if ((c->left < b->textRight + t && b->left - t < c->textRight) ||
                        (b->left < c->textRight + t && c->left - t < b->textRight))
                        join = false;
                }
        }
        if (!join) {
            f = a;
            previousRow = a->rowNumber;
            y = a->rowKey;
            item = a->next;
            continue;
        }
        // Later rows move up along with this one, so the numbering stays closed. The row must then
        // carry previousRow, which requires that it was numbered previousRow + 1.
        for (CTextItem* p = a; p; p = p->next)
            if (Visible(p) && p->rowNumber > 0) --p->rowNumber;
        const auto moving = rowItems(a, previousRow);
        // Taken before the loop, because Unlink clears the links the walk needs to continue.
        CTextItem* after = moving.back()->next;
        for (CTextItem* x : moving) {
            Unlink(chain, x);
            x->rowKey = y;
            CTextItem* lastOfRow = nullptr;
            CTextItem* before = nullptr;
            for (CTextItem* p = f; p; p = p->next) {
                if (!Visible(p)) continue;
                if (p->rowNumber != previousRow) break;
                if (p->left > x->left) {
                    before = p;
                    break;
                }
                lastOfRow = p;
            }
            if (before) {
                InsertBefore(chain, x, before);
                if (before == f) f = x;
            } else if (lastOfRow) {
                InsertAfter(x, lastOfRow);
            }
            if (templateColumns) {
                // The joined text continues the cell of its column in the row above.
                for (CTextItem* p = f; p && p != x; p = p->next) {
                    if (!Visible(p) || p->rowNumber != previousRow || p->columnNumber != x->columnNumber) continue;
                    x->MergeWith(*p);
                    if (p == f) f = x;
                    Unlink(chain, p);
                    delete p;
                    break;
                }
            }
        }
        if (!templateColumns) {
            int32_t column = -1;
            bool first = true;
            for (CTextItem* p = f; p; p = p->next) {
                if (!Visible(p)) continue;
                if (p->rowNumber != previousRow) break;
                // Column numbers are pushed up until they strictly rise, so two items of the
                // joined row never share a cell: 1, 3, 2, 4 becomes 1, 3, 4, 5.
                if (!first && p->columnNumber <= column) p->columnNumber = column + 1;
                column = p->columnNumber;
                first = false;
            }
        }
        item = after;
    }
}

// Seeks one boundary for neighbouring columns whose extents overlap. Example: column 1 holds items
// at 10-40 and 100-140, column 2 one at 100-150. Then a is 40 and b is 100, nothing lies across,
// and the item at 100-140 goes to column 2 because it ends beyond b.
void RepairColumnBoundaries(CTextItem* chain)
{
    constexpr int32_t kColumns = 150;
    struct Extent {
        CTextItem* leftItem = nullptr;
        CTextItem* rightItem = nullptr;
    };
    std::array<Extent, kColumns> ext{};
    int32_t m = -1;
    auto counts = [](const CTextItem* p) { return Visible(p) && p->left > 0 && p->textRight - p->left > 1.0f; };
    for (CTextItem* p = chain; p; p = p->next) {
        if (!counts(p) || p->columnNumber < 0 || p->columnNumber >= kColumns) continue;
        Extent& e = ext[static_cast<std::size_t>(p->columnNumber)];
        if (!e.leftItem || p->left < e.leftItem->left) e.leftItem = p;
        if (!e.rightItem || p->textRight > e.rightItem->textRight) e.rightItem = p;
        m = std::max(m, p->columnNumber);
    }
    for (int32_t i = 1; i < m;) {
        const Extent& e = ext[static_cast<std::size_t>(i)];
        const Extent& n = ext[static_cast<std::size_t>(i + 1)];
        if (!e.leftItem || !n.leftItem || n.leftItem->left >= e.rightItem->textRight) {
            ++i;
            continue;
        }
        const float minLeft = e.leftItem->left;
        const float maxRight = e.rightItem->textRight;
        bool skip = false;
        for (int32_t j = i + 2; j < m && !skip; ++j) {
            const Extent& o = ext[static_cast<std::size_t>(j)];
            if (o.leftItem && o.leftItem->left > 0 && o.leftItem->left < maxRight) skip = true;
        }
        for (int32_t j = 0; j < i && !skip; ++j) {
            const Extent& o = ext[static_cast<std::size_t>(j)];
            if (o.rightItem && o.rightItem->textRight > minLeft) skip = true;
        }
        float a = e.leftItem->textRight;
        float b = n.rightItem->left;
        bool redealt = false;
        if (!skip && a <= b) {
            std::vector<CTextItem*> pair;
            for (CTextItem* p = chain; p; p = p->next)
                if (counts(p) && (p->columnNumber == i || p->columnNumber == i + 1)) pair.push_back(p);
            bool givenUp = false;
            for (CTextItem* p : pair) {
                // Here a is the right end of the text held left and b the start of the text held
                // right. An item stretches one of the two; once they cross, the items cannot be
                // parted, and none has been moved yet.
                if (p->left < a || p->textRight <= b)
                    a = std::max(a, p->textRight);
                else
                    b = std::min(b, p->left);
                if (b < a) {
                    givenUp = true;
                    break;
                }
            }
            if (!givenUp) {
                for (CTextItem* p : pair) {
                    const int32_t target = p->textRight > b ? i + 1 : i;
                    if (target == p->columnNumber) continue;
                    // A live item already in the target cell, even a picture, keeps p where it is,
                    // so the move never puts two items in one cell.
                    bool taken = false;
                    for (CTextItem* q = chain; q && !taken; q = q->next)
                        if (q != p && q->live == 1 && q->rowNumber == p->rowNumber && q->columnNumber == target) taken = true;
                    if (!taken) p->columnNumber = target;
                }
                redealt = true;
            }
        }
        // After a new deal ext still describes the old columns, so the pair of i + 1 and i + 2 is
        // skipped.
        i += redealt ? 2 : 1;
    }
}

void Unlink(CTextItem*& chain, CTextItem* item)
{
    if (item->prevLinked)
        item->prevLinked->next = item->next;
    else if (chain == item)
        chain = item->next;
    if (item->next) item->next->prevLinked = item->prevLinked;
    item->next = item->prevLinked = nullptr;
}

} // namespace glean
