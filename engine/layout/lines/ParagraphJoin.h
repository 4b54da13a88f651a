#pragma once
// Whether a line continues the paragraph above it, narrowing the paragraph's possible
// alignments (bits 1 left, 2 right, 4 centred, 8 justified) and its edge limits line by line,
// and the character and phrase tests the decision rests on. Nothing here throws except on
// allocation failure.
class CEDOCObList;
class CEDOCPhrase;
class BHybridLine;

enum ParagraphAlign {
    kAlignLeft = 1,
    kAlignRight = 2,
    kAlignCentred = 4,
    kAlignJustified = 8,
    kAlignAll = 15,
};

// The dominant phrase of the line a join test last weighed. A caller whose next test has that
// line at the paragraph's end, its phrases' texts, fonts and sizes untouched since, lends it so
// that the phrase is not looked for again.
struct JoinDominantMemo {
    const BHybridLine* line = nullptr;
    const CEDOCPhrase* dominant = nullptr;
};

// `paragraph` holds the paragraph's lines so far; `flags` and the limits are written back
// only when the line joins. `hardLeft`/`softLeft` are L1/L2, `hardRight`/`softRight` R1/R2.
bool CanLineJoinParagraph(const CEDOCObList& paragraph, const BHybridLine& line, int& flags, float& hardLeft,
                          float& hardRight, float& softLeft, float& softRight, int paragraphType,
                          float segmentLeft, float segmentRight, JoinDominantMemo* memo = nullptr);

bool IsSentenceEnd(char16_t unit);
bool CanBeginSentence(char16_t unit);
// Whether the line's text starts (or ends, `fromEnd`) with three equal non-alphanumeric
// characters, or with fewer when the objects run out first.
bool IsSymbolRun(const CEDOCObList& objects, bool fromEnd);
bool AllPhrasesBold(const CEDOCObList& objects);
bool IsBulletPhrase(const CEDOCPhrase& phrase);
