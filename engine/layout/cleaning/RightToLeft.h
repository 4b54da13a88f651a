#pragma once
// Right-to-left pages: whether a page's text is mostly Arabic script, and the horizontal
// mirror that turns such a page into a left-to-right one for the layout analysis (every
// phrase, image, path and link area reflected about the page's vertical centre line, texts
// and letter orders reversed). Mirroring twice gives back the page. Also the cut of a phrase
// at a letter index. Nothing here throws except on allocation failure.
#include "engine/page/model/CEDOCObList.h"

class CEDOCConstruct;
class CEDOCPage;
class CEDOCPhrase;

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
