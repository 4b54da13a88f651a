#pragma once
// Run merging and stray spaces: the clean-up passes that join runs which continue each other
// on one baseline into one phrase, and drop the single spaces that composite fonts leave at
// the end of a line. Both work in place on the page's phrase list in list order and delete
// what they remove. Phrases without a font never merge or join. Throws only std::bad_alloc.
#include "engine/page/model/CEDOCRect.h"

class CEDOCPage;
class CEDOCPhrase;

// The box a run is compared by: for a turned run with letters, from its first letter's
// baseline start to its last letter's top right, turned by `angle`; else the phrase's box.
CEDOCRect GetRunBox(const CEDOCPhrase& phrase, float angle);

// Whether b continues a on the same baseline in the same style, closer than a quarter of an
// average glyph.
bool CanMergeRuns(const CEDOCPhrase* a, const CEDOCPhrase* b);

// Each phrase absorbs the phrases after it as long as they continue it.
void MergeRuns(CEDOCPage& page);

// Whether c (a text run, or a one-letter space) continues p on its line in the same style.
bool CanJoinRuns(const CEDOCPhrase* p, const CEDOCPhrase* c);

// Whether s, a one-letter space of a composite font after p, is left where the next run n
// does not continue on the same line.
bool IsStraySpace(const CEDOCPhrase* p, const CEDOCPhrase* s, const CEDOCPhrase* n);

void RemoveStraySpaces(CEDOCPage& page);

// MergeRuns, then RemoveStraySpaces, in one walk of the list.
void MergeRunsAndRemoveStraySpaces(CEDOCPage& page);

// Drops the one-letter spaces that stand for no more than the room a right-to-left letter
// which does not join the next, or a mark over a letter, leaves beside it: a space inside a
// line of right-to-left text whose right neighbour starts, at the gap, with such a letter or
// a mark and whose left neighbour ends with a letter or mark of the same script (or ends with
// a mark before a letter), and that is narrower than three fifths of the line's
// middle space; the two neighbours then become one run when their styles agree. The line is
// the spaces of the same baseline, font and size; it needs three. Bare room between two text
// runs of such a line, wide enough that the runs would not merge, is judged alike against the
// line's other such room, when it lies between two letters and is narrower than the font's
// average glyph: the two runs become one.
void RemoveNonJoiningGaps(CEDOCPage& page);
