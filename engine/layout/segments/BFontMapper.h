#pragma once
// Font areas: phrases of one face, bold flag and size joined through the page's neighbour
// links (0 above, 1 right, 3 below, 4 left), each with a word-gap and a line-gap threshold,
// plus page-wide thresholds. They decide whether a white gap only separates two words or
// two lines of one text. A phrase's `mark` carries its area number while the mapper lives
// (-1 unassigned, -2 queued); deleting an area resets its phrases' marks to 0. Nothing here
// throws except on allocation failure.
#include "engine/page/model/CEDOCConstruct.h"
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCString.h"

#include <deque>
#include <limits>
#include <span>
#include <vector>

class CEDOCFont;
class CEDOCPage;
class CEDOCPhrase;

class BFontArea : public CEDOCObject {
public:
    explicit BFontArea(int number) : number(number) {}
    ~BFontArea() override;

    // The phrases waiting to join an area; one queue serves each area of a page in turn.
    using Queue = std::deque<CEDOCPhrase*>;

    // `queue` is empty before and after.
    bool Build(CEDOCPhrase& seed, Queue& queue);
    bool Matches(const CEDOCObject* object) const;
    bool QueueEarlierNeighbour(CEDOCPhrase& phrase, Queue& queue) const;
    void QueueBelow(CEDOCPhrase& phrase, Queue& queue);
    void AddPhrase(CEDOCPhrase& phrase);
    // Recursion is bounded by one line's phrases.
    void GrowRight(CEDOCPhrase& phrase, Queue& queue);
    // `words` and `lines` are scratch buffers, for their capacity only.
    bool ComputeGapThresholds(float* pageWordGaps, int& pageWordCount, float* pageLineGaps, int& pageLineCount,
                              std::vector<float>& words, std::vector<float>& lines);

    int GetPhraseCount() const { return phrases.GetCount(); }
    float GetLineGap() const { return lineGap; }
    float GetWordGap() const { return wordGap; }
    float GetFontSize() const { return fontSize; }

    int bold = 0;
    float fontSize = 0;
    CEDOCString faceName;
    const CEDOCFont* seedFont = nullptr; // the seed phrase's font, which matches without a look at its name
    int number = 0;
    float lineGap = -1;
    float wordGap = 0;
    // The gaps between the area's own words that wordGap was taken from; fewer than
    // kFewWordGaps make it no measure beside another face.
    int wordGapCount = 0;
    static constexpr int kFewWordGaps = 11;
    float largestGlyphWidth = 0;
    // The smallest gap from one of its phrases down to the phrase's first neighbour below,
    // when that is a phrase, as the links stood when the area was built.
    float closestBelow = std::numeric_limits<float>::infinity();
    CEDOCObList phrases{10};
};

class BFontMapper {
public:
    explicit BFontMapper(const CEDOCObList& phrases);
    BFontMapper(const BFontMapper&) = delete;
    BFontMapper& operator=(const BFontMapper&) = delete;
    virtual ~BFontMapper();

    bool Build(const CEDOCObList& phrases);
    void CutCrossLinks(const CEDOCObList& phrases);
    bool IsCrossLink(CEDOCPhrase& upper, CEDOCPhrase& lower) const;
    bool HasCloserLinkAside(CEDOCPhrase& upper, CEDOCPhrase& lower, float distance, int sideList) const;
    bool ComputeGapThresholds(const CEDOCObList& phrases);
    bool IsWithinLineGap(const CEDOCConstruct* gap) const;
    bool IsWithinWordGap(const CEDOCConstruct* gap) const;
    // The same for a gap whose neighbours are kept apart from it: below and above, left and
    // right, each in the order its list would hold them.
    using Objects = std::span<CEDOCConstruct* const>;
    bool IsWithinLineGap(const CEDOCConstruct& gap, Objects below, Objects above) const;
    bool IsWithinWordGap(const CEDOCConstruct& gap, Objects lefts, Objects rights) const;
    void MergeTextRects(CEDOCObList& textRects, CEDOCPage& page);

    BFontArea* Area(int number) const;
    int GetAreaCount() const { return areas.GetCount(); }

    CEDOCObList areas{10};
    float pageLineGap = 0;
    float pageWordGap = 0;

private:
    std::vector<BFontArea*> byNumber_; // areas by number, for Area
};
