#pragma once
// BSubpage: a node of the tree of rectangular regions whose depth-first walk is a page's
// reading order. An inner node's children form a row (left to right) or a stack (top to
// bottom); leaves hold text and structure segments. A node owns its children; segments
// belong to the analysis and are deleted only by ReleaseSegments; ordered segments and
// assigned objects are never deleted through the tree. Nothing here throws except on
// allocation failure.
#include "engine/page/model/CEDOCConstruct.h"
#include "engine/page/model/CEDOCObList.h"

class CEDOCPage;

class BSubpage : public CEDOCConstruct {
public:
    explicit BSubpage(BSubpage* parent = nullptr);
    BSubpage(const BSubpage&) = delete;
    BSubpage& operator=(const BSubpage&) = delete;
    ~BSubpage() override;

    int GetType() const override { return 0; }
    void Dump(std::ostream&) const override {}

    // 1: children follow each other top to bottom; 0: side by side (or no children).
    int GetCutDirection() const;
    void Normalize(bool recurse);
    void SetParents();
    int DistributeObjects(CEDOCObList& objects, const CEDOCRect& band);
    void CollectAssignedObjects(CEDOCObList& output);
    void CollectObjects(CEDOCObList& output) const;
    void CollectTextSegments(CEDOCObList& output) const;
    void CollectStructureSegments(CEDOCObList& output) const;
    void ReleaseSegments();
    BSubpage* TakeContent();
    void RecomputeBounds();
    BSubpage* SplitOffBelow(float y, CEDOCPage& page);
    void SplitAtY(float y, CEDOCPage& page);
    void SplitAtX(float x);
    void FlattenRows();
    void RefineByGutters(CEDOCPage& page);
    void SplitLeavesAtGutters(CEDOCPage& page);
    void AlignRowsAcrossColumns(CEDOCPage& page);

    BSubpage* parent = nullptr;
    CEDOCObList children{10};
    CEDOCObList textSegments{10};
    CEDOCObList structSegments{10};
    CEDOCObList orderedSegments{10};
    CEDOCObList assignedObjects{10};
    bool fixed = false;

private:
    bool SplitLeafAtGutter(CEDOCPage& page);
};
