#pragma once
// BTextSegment: a block of running text: its lines, the backdrop rectangles that make it up,
// the line statistics and alignments the writers use. The segment owns its lines and
// backdrops; once `ownsObjects` is set (the segment is final) also its lines' objects and its
// graphics. Until then objects belong to the page lists; paths and images taken out of lines
// go back there. Nothing here throws except on allocation failure.
#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/segments/BSegment.h"
#include "engine/page/model/CEDOCFormField.h"

class CEDOCPage;

class BTextSegment : public BSegment {
public:
    explicit BTextSegment(PageAnalysisRecord& record);
    BTextSegment(PageAnalysisRecord& record, float left, float right, float top, float bottom);
    // Takes every construct of `constructs` that touches the growing segment as a backdrop.
    BTextSegment(PageAnalysisRecord& record, CEDOCObList& constructs, bool overlapMode);
    // A paragraph cut from `source`: the lines join it, the source's backdrops over it are
    // copied.
    BTextSegment(PageAnalysisRecord& record, CEDOCObList& lineList, const BTextSegment& source, CEDOCPage& page,
                 const CEDOCRect& clipRect);
    ~BTextSegment() override;

    float GetMinFontSize() const override { return minFontSize; }
    float GetMaxFontSize() const override { return maxFontSize; }
    bool HasNoPlainWords() const override;
    void CollectObjectsByType(CEDOCObList* phrases, CEDOCObList* paths, CEDOCObList* images,
                              CEDOCObList* fields) const override;
    void TakeObjectsByType(CEDOCObList& phrases, CEDOCObList& paths, CEDOCObList& images,
                           CEDOCObList& fields) override;
    int GetKind() const override { return kind; }
    int GetObjectCount() const override;
    BStructure* GetStructure() const override { return nullptr; }
    float GetObjectArea() const override;
    void ClipTop(float y) override;

    // Hands `visit` the segment's phrases, in the order CollectObjectsByType would list them,
    // read from its lines in place.
    template <class Visit>
    void ForEachPhrase(Visit&& visit) const
    {
        for (ListPosition l = lines.GetHeadPosition(); l;) {
            const CEDOCObList& objects = static_cast<const BHybridLine*>(lines.GetNextValue(l))->objects;
            for (ListPosition i = objects.GetHeadPosition(); i;) {
                const auto* object = static_cast<const CEDOCConstruct*>(objects.GetNextValue(i));
                if (object && object->GetType() == CEDOCPhrase::kType)
                    visit(static_cast<const CEDOCPhrase*>(object));
            }
        }
    }

    // In line: the page analysis hands every object out through it, one at a time.
    bool AddPhrase(CEDOCObject* object)
    {
        if (lines.IsEmpty())
            lines.AddTail(new BHybridLine(object));
        else
            LineOf(lines.GetTail())->AddObject(object);
        return true;
    }
    // Takes the other's objects and backdrops; the caller deletes the other.
    void MergeFrom(BTextSegment& other, CEDOCPage& page);
    void RecomputeBounds();
    void BuildLines(CEDOCPage& page, const CEDOCRect& clipRect);
    // Hands `visit` the objects TakeObjectsBack would hand over, in that order (the phrases,
    // then the form fields), without moving them. False when `visit` gave false for one, which
    // ends the walk.
    template <class Visit>
    bool ForEachText(Visit&& visit) const;
    // The end of BuildLines, for lines joined elsewhere: places the page's graphics among them
    // and widens the segment to them.
    void PlaceGraphicsAmongLines(CEDOCPage& page, const CEDOCRect& clipRect);
    // Side 0 left, 1 right, 2 top, 3 bottom of `value` goes to the new segment; null for
    // another side.
    BTextSegment* SplitAtEdge(int side, float value, CEDOCPage& page);
    CEDOCObject* FirstObject();
    CEDOCObject* NextObject();
    void CollectObjects(CEDOCObList& list) const;
    float GetTextAngle() const;
    bool Touches(const CEDOCRect& rect, bool overlapMode, float grow, bool objectMode) const;
    void ComputeStatistics();
    void ComputeAlignmentFlags();
    // 2 for running prose, 1 otherwise, 0 for no lines. `rightToLeftProse`: flush-right lines
    // of right-to-left words may be prose.
    static int ClassifyLineGroup(const CEDOCObList& lineList, int groupFlags, bool rightToLeftProse = true);
    int GetLongestPhraseLength() const;
    bool AllLinesTitleCase() const;
    bool IsMarkerColumn() const;
    bool IsStandaloneText(const CEDOCRect& areaRect) const;
    // Running text rather than labels: mostly words, more than two objects, not a single line of
    // short phrases (nor, with the flag, a single rotated line), and either more than three lines
    // or at least two objects a line.
    bool ReadsAsRunningText(bool rotatedLineIsLabel) const;

    int preset = 240;
    CEDOCObList backdrops{10};
    BHybridLineList lines{false};
    uint8_t ownsObjects = 0;
    float firstLineIndent = 0;
    // Set by paragraph splitting on a paragraph of more than one line.
    uint8_t multiLine = 0;
    float paragraphArea = 0;
    float otherArea = 0;
    float angle = 0;
    uint8_t reserved3[2] = {0, 0};
    float maxFontSize = 0;
    float minFontSize = 0;
    int lineCount = 0;

private:
    ListPosition cursorLine_ = nullptr;
    ListPosition cursorObject_ = nullptr;
};

template <class Visit>
bool BTextSegment::ForEachText(Visit&& visit) const
{
    const auto typeOf = [](const CEDOCObject* object) {
        return object ? static_cast<const CEDOCConstruct*>(object)->GetType() : -1;
    };
    bool fields = false;
    for (ListPosition l = lines.GetHeadPosition(); l;) {
        const CEDOCObList& objects = LineOf(lines.GetNextValue(l))->objects;
        for (ListPosition p = objects.GetHeadPosition(); p;) {
            const CEDOCObject* object = objects.GetNextValue(p);
            const int type = typeOf(object);
            if (type == CEDOCPhrase::kType) {
                if (!visit(object))
                    return false;
            } else {
                fields = fields || type == CEDOCFormField::kType;
            }
        }
    }
    if (!fields)
        return true;
    for (ListPosition l = lines.GetHeadPosition(); l;) {
        const CEDOCObList& objects = LineOf(lines.GetNextValue(l))->objects;
        for (ListPosition p = objects.GetHeadPosition(); p;) {
            const CEDOCObject* object = objects.GetNextValue(p);
            if (typeOf(object) == CEDOCFormField::kType && !visit(object))
                return false;
        }
    }
    return true;
}

// A list element known to be a text segment.
inline BTextSegment* TextOf(CEDOCObject* object)
{
    return static_cast<BTextSegment*>(object);
}

// Builds hybrid lines from the phrases of all the segments in one go.
void CollectPhrasesAndBuildLines(const CEDOCObList& segments, BHybridLineList& lines);
