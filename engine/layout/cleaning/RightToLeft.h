#pragma once
// Right-to-left pages: whether a page's text is mostly Arabic script, and the horizontal
// mirror that turns such a page into a left-to-right one for the layout analysis (every
// phrase, image, path and link area reflected about the page's vertical centre line, texts
// and letter orders reversed). Mirroring twice gives back the page. Also the cut of a phrase
// at a letter index, and the reading order of right-to-left words on a left-to-right line.
// Nothing here throws except on allocation failure.
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/model/CEDOCRect.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

class CEDOCConstruct;
class CEDOCPage;

// 1 an Arabic-script letter, 2 a punctuation character, else 0.
int RtlCharClass(char16_t unit);
bool IsArabicNumberChar(char16_t unit);
bool IsRightToLeftDominant(const CEDOCObList& phrases);

// `axis` is left + right of the page rectangle: x becomes axis - x.
void MirrorPhraseX(CEDOCPhrase& phrase, float axis);
// Paths and images: the object, its sub-paths, its clip copy and the image it wraps.
void MirrorConstructX(CEDOCConstruct& object, float axis);
void MirrorObjectListX(const CEDOCObList& objects, float axis);
void MirrorPageX(CEDOCPage& page);

// A new phrase with the first n letters (and code units); `phrase` keeps the rest. Null when n
// is not between 1 and the letter count - 1. The caller owns the result.
CEDOCPhrase* SplitPhraseAt(CEDOCPhrase& phrase, int n);

// Right-to-left words on a left-to-right line. A page draws them from left to right, so in a
// line's phrases, taken in drawn order, they read backwards. A stretch is [first, last) of the
// line: right-to-left phrases at both ends, with nothing between them but more of them and
// phrases with no letters of either direction (blanks, digits, punctuation). Null
// entries stand for objects other than text and end a stretch.
std::vector<std::pair<size_t, size_t>> RightToLeftStretches(const std::vector<const CEDOCPhrase*>& line);
// A right-to-left phrase of a stretch mirrored about `axis`: its letters and text read from the
// right, a number forwards and brackets exchanged.
void ReadPhraseBackwards(CEDOCPhrase& phrase, float axis);

// The stretches of `line` (a sequence of items in drawn order; `phraseOf` gives an item's text
// phrase, to be changed, or null) put in reading order, as the bidirectional algorithm orders
// a left-to-right paragraph: each stretch's items reversed and mirrored about its extent, so
// that the gaps between them stay. Returns the extent of each stretch.
template <class Line, class PhraseOf>
std::vector<CEDOCRect> OrderRightToLeftStretches(Line& line, PhraseOf phraseOf)
{
    std::vector<const CEDOCPhrase*> phrases;
    phrases.reserve(line.size());
    for (auto& item : line)
        phrases.push_back(phraseOf(item));
    std::vector<CEDOCRect> extents;
    for (const auto& [first, last] : RightToLeftStretches(phrases)) {
        CEDOCRect extent = *phraseOf(line[first]);
        for (size_t i = first + 1; i < last; ++i) {
            const CEDOCPhrase& phrase = *phraseOf(line[i]);
            extent.left = std::min(extent.left, phrase.left);
            extent.right = std::max(extent.right, phrase.right);
            extent.top = std::max(extent.top, phrase.top);
            extent.bottom = std::min(extent.bottom, phrase.bottom);
        }
        const float axis = phraseOf(line[first])->left + phraseOf(line[last - 1])->right;
        for (size_t i = first; i < last; ++i)
            ReadPhraseBackwards(*phraseOf(line[i]), axis);
        std::reverse(line.begin() + static_cast<std::ptrdiff_t>(first), line.begin() + static_cast<std::ptrdiff_t>(last));
        extent.left = phraseOf(line[first])->left;
        extent.right = phraseOf(line[last - 1])->right;
        extents.push_back(extent);
    }
    return extents;
}
