#pragma once
// The passes that correct a page's rows and columns before its blocks become cells: currency
// signs printed apart from their amounts, rule and leader rows, row numbers that go backwards,
// rows that belong to the line above, and blocks dealt to the wrong one of two overlapping
// columns. They change the items' numbers, texts and the chain's order in place; items they
// free are unlinked first, and `chain` follows when its head changes. Only visible text
// items (not pictures) are looked at. Throw nothing but allocation failure.
#include "htmlengine/reader/text/TextItem.h"

#include <cstdint>

namespace glean {

// detach: "$" items are hidden and their amounts marked (the page's items, before the layout);
// attach: the "$" is put back in front of the marked amounts (the block chain). `any` also
// takes a "$" before a word. Answers the number of items changed.
int32_t DollarSignPass(CTextItem*& chain, bool detach, bool any);
bool IsSeparatorChar(char16_t ch);
// Takes `item` out of the linked chain, moving the chain's head when it was the first.
void Unlink(CTextItem*& chain, CTextItem* item);
void RemoveSeparatorRows(CTextItem* chain);
void MakeRowsMonotone(CTextItem* chain);
// `templateColumns`: the page's columns come from a column template.
void MergeCloseRows(CTextItem*& chain, bool templateColumns);
void RepairColumnBoundaries(CTextItem* chain);

} // namespace glean
