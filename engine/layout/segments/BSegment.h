#pragma once
// BSegment: one rectangular block of a page, running text (BTextSegment) or a block that may
// hold a table or list (BStructSegment). The segment's rectangle is its construct box; its id
// comes from the page's analysis record. Segment lists hold raw pointers: a pass that takes a
// segment out of a list deletes it or puts it into another. Nothing here throws except on
// allocation failure.
#include "engine/page/model/CEDOCConstruct.h"

#include <cstdint>

class BStructure;
class CEDOCPage;
class PageAnalysisRecord;

// Kinds as the writers read them.
enum SegmentKind {
    kSegmentNothing = 0,
    kSegmentText = 1,
    kSegmentList = 2,
    kSegmentTable = 3,
    kSegmentGraphic = 6,
    kSegmentStandalone = 7,
    kSegmentContents = 9,
};

class BSegment : public CEDOCConstruct {
public:
    explicit BSegment(PageAnalysisRecord& record);
    BSegment(const BSegment&) = delete;
    BSegment& operator=(const BSegment&) = delete;
    ~BSegment() override = default;

    virtual float GetMinFontSize() const = 0;
    virtual float GetMaxFontSize() const = 0;
    virtual bool HasNoPlainWords() const = 0;
    // Copies the segment's objects by type; a null list is passed over.
    virtual void CollectObjectsByType(CEDOCObList* phrases, CEDOCObList* paths, CEDOCObList* images,
                                      CEDOCObList* fields) const = 0;
    // Moves the objects out and deletes the lines (and a structure) that held them.
    virtual void TakeObjectsByType(CEDOCObList& phrases, CEDOCObList& paths, CEDOCObList& images,
                                   CEDOCObList& fields) = 0;
    // Moves the objects out: phrases and fields to `texts`, paths and images back to the page.
    void TakeObjectsBack(CEDOCObList& texts, CEDOCPage& page);
    virtual int GetKind() const = 0;
    virtual int GetObjectCount() const = 0;
    virtual BStructure* GetStructure() const = 0;
    virtual float GetObjectArea() const = 0;
    virtual void ClipTop(float y) = 0;

    // Whether the other segment touches this one: by rectangle (overlapMode), by objects
    // (objectMode, phrases extended by their font extents) or by backdrops.
    bool TouchesSegment(const BSegment& other, bool overlapMode, float grow, bool objectMode) const;
    // Pulls one side of `rect` back to every other overlapping segment of the list.
    void ClampToNeighbours(const CEDOCObList& segments, CEDOCRect& rect) const;

    CEDOCObList graphics{10};
    int alignFlags = 1;
    uint8_t reserved = 0;
    int kind = 0;
    int findBorder = 0;
    CEDOCObList predecessors{10};

    // The analysis record the segment took its id from; segments split from it take theirs
    // from the same record.
    PageAnalysisRecord& Record() const { return *record_; }

private:
    PageAnalysisRecord* record_;
};

// ClampToNeighbours for a bare rectangle; segments wholly inside `segmentRect` are passed over.
void ClampRectToNeighbours(const CEDOCRect& segmentRect, CEDOCRect& rect, const CEDOCObList& segments);
void CollectObjectsOfSegments(const CEDOCObList& segments, CEDOCObList* phrases, CEDOCObList* paths,
                              CEDOCObList* images, CEDOCObList* fields);
// False as soon as a phrase of two or more ASCII letters only is found.
bool HasNoPlainWords(const CEDOCObList& phrases);
// A phrase's box grown by its font's extents above and below.
CEDOCRect ExtendedObjectRect(const CEDOCObject* object);
