#pragma once
// The measures behind the row and column cut tests of a subpage: form fields over their
// captions, text blocks aligned on both edges, a table read across a gap, a column of form
// fields, how the lines of two columns sit level with each other, and the token classes the
// tests ask about. Stateless but for a memo the caller may lend; the lists are only read.
// Nothing here throws except on allocation failure.
#include "engine/layout/lines/BHybridLine.h"
#include "engine/page/model/CEDOCObList.h"

#include <map>
#include <memory>
#include <vector>

class CEDOCObject;
class CEDOCPage;
class CEDOCPhrase;
class CEDOCString;

// Whether the last line above and the first line below are form fields over their captions
// (in either order).
bool AreFieldCaptionRows(const CEDOCObList& above, const CEDOCObList& below);
bool MatchFieldCaptions(const CEDOCObList& first, const CEDOCObList& second);

// Lines mostly flush with the block's left or right edge, with more than one object each on
// average.
bool IsAlignedTextBlock(const CEDOCObList& segments);
// Whether side `one` (evenly spaced lines) and side `other` read as one table across the gap.
bool LooksLikeTableAcross(const CEDOCObList& one, const CEDOCObList& other, bool fromEnd, float ratio,
                          const CEDOCPage& page);
bool IsFormFieldColumn(const CEDOCObList& segments, float width);
// What the column cut tests of a node and its children have worked out, by the segments
// asked about in their order: the segments do not change while the node is cut, so the
// answer for the same segments is the same.
struct ColumnCutMemo {
    using Key = std::vector<const CEDOCObject*>;
    std::map<Key, std::unique_ptr<BHybridLineList>> lines;  // a column's lines, as compared
    std::map<Key, CEDOCPhrase*> dominants;
};
// 0 no table-like pairing, 1 lines sit level (maybe a table), 2 lines sit apart (columns).
int CompareColumnLines(const CEDOCObList& leftColumn, const CEDOCObList& rightColumn, bool hasLeaders,
                       ColumnCutMemo* memo = nullptr);
float MinLineOffsetSpread(const CEDOCObList& leftLines, const CEDOCObList& rightLines);
const CEDOCObject* PickLineAnchor(const CEDOCObList& objects, bool fromStart);
bool IsMarkerColumn(const CEDOCObList& lines);
bool IsBulletOnlyPhraseList(const CEDOCObList& objects);
bool IsNumericToken(const CEDOCString& text);
// The dominant phrase over the phrases of all the segments; null without one.
CEDOCPhrase* FindDominantPhraseOfSegments(const CEDOCObList& segments, ColumnCutMemo* memo = nullptr);
