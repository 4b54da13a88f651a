#pragma once
// The list-marker vocabulary: whether a phrase can open a list item and of which kind, whether
// one marker may follow another in the same level, what the next marker of a sequence reads
// and which number a marker stands for. A kind code is style x 800 + class (style 0 "1." or
// "1", 1 "1)", 2 bracketed, 3 "1:"; classes below); -1 is no marker. Stateless; nothing
// here throws except on allocation failure.
#include "engine/page/model/CEDOCString.h"

#include <cstddef>

class CEDOCObject;
class CEDOCPhrase;

enum ListMarkerClass {
    kMarkerAsterisks = 0,
    kMarkerBullet = 1,
    kMarkerDecimal = 2,
    kMarkerLowerLetter = 3,
    kMarkerUpperLetter = 4,
    kMarkerQuestionAnswer = 5,
    kMarkerLowerRoman = 6,
    kMarkerUpperRoman = 7,
    kMarkerLowerLetterOrRoman = 8,
    kMarkerUpperLetterOrRoman = 9,
};

// The class of a marker's first character; `follow` (of `followSize` units, at least 2)
// receives the characters that may come after it, zero-terminated.
int ListMarkerCharClass(char16_t unit, char16_t* follow, int followSize);
int MarkerKindBase(int kind);
// `second` only matters for one-character texts (a lone symbol-font character).
int ClassifyListMarker(const CEDOCPhrase& phrase, const CEDOCObject* second = nullptr);
// Whether a marker of `kind` may continue a level of `levelKind`; may settle the level's kind.
bool IsMarkerSuccessor(int& levelKind, int kind, const CEDOCPhrase* previous, const CEDOCPhrase* marker);
// The text the marker after `text` must read; empty when the kind has no sequence.
CEDOCString NextMarkerText(const CEDOCString& text, int baseKind);
// Number types: 2 decimal, 3 lower-case letters, 4 upper-case letters, 5 and 6 roman.
int ListMarkerToNumber(const CEDOCString* counter, int numberType);
int MarkerNumberOfText(const CEDOCString& text, int kind);
bool IsSingleLetterMarker(const CEDOCPhrase& phrase);
bool IsDigitsMarker(const CEDOCPhrase& phrase);
// Formatting into a caller's buffer of 64 code units, always terminated and never overrun.
// Conversions: %d (int), %c (one code unit, passed as int), %s (zero-terminated UTF-16
// text) and %%; digits never depend on the process locale. Returns the number of units
// written, or -1 when the result had to be cut.
int FormatWide64(char16_t* buffer, const char16_t* format, ...);
