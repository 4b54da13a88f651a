#pragma once
// The order in which a page's blocks are read: the block chain, as built, runs row by row
// across the whole page, so that the lines of side-by-side text columns alternate. This pass
// relinks the chain so that each column is read top to bottom before the next one, while
// spanning lines (titles, captions, pictures between column sections) keep their place between
// the sections. Tables (bands of column rows that are not prose) are never split: their blocks
// keep their row order. Only links change; no block moves. Throws nothing but allocation
// failure.
#include "htmlengine/reader/text/TextPage.h"

namespace glean {

// Relinks the text page's block chain: its visible pictures first, as they were, then its
// visible text blocks in reading order, then the blocks that are not visible. Answers the
// chain's first block (null for an empty chain).
CTextItem* OrderBlocksForReading(CTextPage& page);

} // namespace glean
