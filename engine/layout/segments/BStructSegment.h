#pragma once
// BStructSegment: a block that may hold a table or a list: it keeps the lines the structure
// is built from, decides between table, list and running text, splits off what a table does
// not take, attaches its graphics and computes its kind for the writers. It owns its lines
// and its structure, and its graphics once finalised. Nothing here throws except on
// allocation failure.
#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/segments/BSegment.h"

class BTextSegment;
class KeywordConfig;
class CEDOCPage;

class BStructSegment : public BSegment {
public:
    BStructSegment(PageAnalysisRecord& record, int mode);
    // Takes the text segment's rectangle and lines and deletes it.
    BStructSegment(BTextSegment* textSegment, int mode);
    ~BStructSegment() override;

    float GetMinFontSize() const override;
    float GetMaxFontSize() const override;
    bool HasNoPlainWords() const override;
    void CollectObjectsByType(CEDOCObList* phrases, CEDOCObList* paths, CEDOCObList* images,
                              CEDOCObList* fields) const override;
    void TakeObjectsByType(CEDOCObList& phrases, CEDOCObList& paths, CEDOCObList& images,
                           CEDOCObList& fields) override;
    int GetKind() const override;
    int GetObjectCount() const override;
    BStructure* GetStructure() const override { return structure; }
    float GetObjectArea() const override;
    void ClipTop(float) override {}

    // A new text segment from the lines' objects; the caller deletes this segment.
    BTextSegment* ConvertToTextSegment(CEDOCPage& page, const CEDOCObList& segments, const CEDOCRect& clipRect);
    CEDOCObject* FirstObject();
    CEDOCObject* NextObject();
    void AddObjectToLines(CEDOCObject* object);
    void ReplaceLines(const CEDOCObList& newLines);
    void AbsorbTextSegment(BTextSegment* textSegment);
    // Moves MORE's lines (top down) among the lines at their heights.
    void InsertLinesByHeight(CEDOCObList& more);
    void ReleaseStructure();
    void ClearGraphics() { graphics.RemoveAll(); }
    // The number of leader characters extracted.
    int BuildLinesFromObjects(bool extractLeaders, bool tableTrim, bool noGraphics, CEDOCPage& page,
                              const CEDOCRect& clipRect);
    // 0 probable table, 1 the lines read as text, 2 rejected, 3 a confirmed list stays.
    int BuildTable(bool checkFlow, const CEDOCObList* rulePaths, CEDOCPage& page, bool flowOptions = false,
                   int flowMode = 0);
    void BuildList(int pageFlag, bool option, float columnRight = -1);
    void AdoptGraphics(const CEDOCObList& objects);
    void Finalise(CEDOCPage& page);
    // The subpage's text and structure segments receive what the table leaves over; `keywords`
    // is the conversion's keyword configuration (none: no financial headers).
    int ResolveStructure(CEDOCObList& textSegments, CEDOCObList& structSegments, const CEDOCRect& subpageRect,
                         const CEDOCObList* rulePaths, CEDOCPage& page, const KeywordConfig* keywords = nullptr);
    // The part below `y` as a new segment.
    BStructSegment* SplitAtY(float y, CEDOCPage& page);
    bool IsSparse() const;
    float GetGraphicsRatio() const;

    uint8_t finalised = 0;
    uint8_t readsAsText = 0;
    uint8_t lineNumberColumn = 0;
    uint8_t framedTable = 0;
    uint8_t graphicRegion = 0;
    BHybridLineList lines{false};
    uint8_t hasLeaders = 0;
    BStructure* structure = nullptr;
    int mode = 0;

private:
    void DeleteStructure();
    void DeleteLines();
    // The lines that hold the objects: the segment's own, else the list's.
    const CEDOCObList* ObjectLines() const;
    // Hands `visit` the objects CollectObjectsByType would list for the types in `types` (a
    // mask of 1 << type code), in the same order, without building the list.
    template <class Visit>
    void VisitObjects(unsigned types, Visit&& visit) const;

    ListPosition cursorLine_ = nullptr;
    ListPosition cursorObject_ = nullptr;
};
