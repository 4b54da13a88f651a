#pragma once
// BSubpage: a node of the tree of rectangular regions whose depth-first walk is a page's
// reading order. An inner node's children form a row (left to right) or a stack (top to
// bottom); leaves hold text and structure segments. A node owns its children; segments
// belong to the analysis and are deleted only by ReleaseSegments; ordered segments and
// assigned objects are never deleted through the tree. Nothing here throws except on
// allocation failure.
#include "engine/page/model/CEDOCConstruct.h"
#include "engine/page/model/CEDOCObList.h"

#include <cstdint>
#include <unordered_map>

class BRectGenerator;
class CEDOCPage;
struct ColumnCutMemo;

class BSubpage : public CEDOCConstruct {
public:
    explicit BSubpage(BSubpage* parent = nullptr);
    BSubpage(const BSubpage&) = delete;
    BSubpage& operator=(const BSubpage&) = delete;
    ~BSubpage() override;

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
    // A line of text under one column only of a set of columns, close under the graphic
    // region at that column's foot, moves into that column: alone in the next row, or at the
    // head of a column of the next row and nearer the graphic than the text under it.
    void TuckCaptionsUnderGraphics();
    // Two rows of the same columns with a block across some of them between, other columns
    // running on beside it: when the paragraphs' ends and starts say the text runs down each
    // column past the block rather than across the rows, the columns are read top to bottom,
    // the block in the first column it crosses. `besideColumns`: the node is a column of a row.
    void ReadColumnsPastInsets(bool besideColumns = false);
    // Text under the first column only of a row of columns whose others end higher, above all
    // else under the row: when the paragraphs' ends and starts say the first column runs on into
    // it and it into the second column, it joins the first column. The first column and the text
    // under it are read before the others when the first's last paragraph runs on under the row,
    // or when the others are boxes drawn beside it.
    void ReadShortColumnsOn(const CEDOCPage& page);
    // One-line headings, each over the top of one column of running text of the next row and
    // under all else of the node above, move to the head of their columns.
    void SetHeadingsIntoColumns();

    // The X-Y cut: the node takes the bounding box of its segments and is cut at its widest
    // column gaps or tallest row gaps into children, each subdivided in turn; a node that no
    // gap cuts becomes a leaf holding the segments. The lists are only read.
    void Subdivide(const CEDOCObList& textSegs, const CEDOCObList& structSegs, CEDOCPage& page, float areaHeight,
                   bool headerAllowed, bool footerAllowed, CEDOCRect areaRect, bool topLevel, bool columnChild);
    // Cuts at every strip (vertical); false, without children, when the columns are refused.
    bool MakeColumns(CEDOCObList& strips, const CEDOCObList& textSegs, const CEDOCObList& structSegs,
                     CEDOCPage& page, float areaHeight, const CEDOCRect& areaRect, bool halves = false);
    void MakeRows(CEDOCObList& strips, const CEDOCObList& textSegs, const CEDOCObList& structSegs, CEDOCPage& page,
                  const CEDOCObList& horizontalRulings, float areaHeight, bool topLevel, bool headerAllowed,
                  bool footerAllowed, const CEDOCRect& areaRect);

    // Tests of one candidate cut of this node (read only). Rulings and obstacles are page
    // paths and images; `widest` is the first of the widest accepted column gaps, or null.
    bool AcceptFooterCut(const CEDOCRect& strip, const CEDOCObList& textSegs, const CEDOCObList& structSegs,
                         const CEDOCObList& verticalRulings) const;
    bool AcceptHeaderCut(const CEDOCRect& strip, const CEDOCObList& textSegs, const CEDOCObList& structSegs,
                         const CEDOCObList& verticalRulings, const CEDOCPage& page, bool& isHeader,
                         const CEDOCObList& horizontalRulings) const;
    // What the row cut tests have read of each segment: the segments do not change while a
    // node and its children are cut.
    struct SegmentNote {
        int8_t dominant = -1;  // has a dominant phrase: 1 yes, 0 no, -1 not read yet
        float dominantSize = 0;
        int8_t field = -1;  // holds a form field of kind 2: 1 yes, 0 no, -1 not read yet
        int8_t lineNumbers = -1;  // a structure with a line number column: 1 yes, 0 no, -1 not read yet
        int8_t styles = -1;  // kAllBold.. bits of its phrases, -1 not read yet
        // Its phrases and its form fields, collected once for all of the above.
        bool collected = false;
        CEDOCObList phrases{10};
        CEDOCObList fields{10};
    };
    enum : int8_t { kAllBold = 1, kAnyBold = 2, kAllItalic = 4, kAnyItalic = 8 };
    using SegmentMemo = std::unordered_map<const CEDOCObject*, SegmentNote>;
    // Score: 2 strong, 1 normal, 0 weak, -1 crossed by a ruling or an obstacle.
    bool EvaluateRowCut(const CEDOCRect& strip, const CEDOCObList& textSegs, const CEDOCObList& structSegs,
                        const CEDOCObList& verticalRulings, float areaHeight, const CEDOCObList& horizontalRulings,
                        int& score, const CEDOCObList& obstacles, const CEDOCRect* widest,
                        SegmentMemo* memo = nullptr) const;
    // May narrow the strip to the real gap between the segments on its two sides.
    bool AcceptColumnCut(CEDOCRect& strip, const CEDOCObList& textSegs, const CEDOCObList& structSegs,
                         const CEDOCObList& horizontalRulings, float areaHeight, bool relaxed,
                         const CEDOCObList& obstacles, const CEDOCPage& page, const CEDOCRect& areaRect,
                         ColumnCutMemo* memo = nullptr, bool* byRule = nullptr) const;

    BSubpage* parent = nullptr;
    CEDOCObList children{10};
    CEDOCObList textSegments{10};
    CEDOCObList structSegments{10};
    CEDOCObList orderedSegments{10};
    CEDOCObList assignedObjects{10};
    bool fixed = false;
    // A half of a table set two-up, cut off at the rule drawn between the halves, or a part of
    // one: its column gaps are the table's, not the page's.
    bool tableHalf = false;

private:
    bool SplitLeafAtGutter(CEDOCPage& page);

    // Set only while Subdivide runs: the memos of the outermost call, lent to its children, and
    // its strip search, whose parts are kept for the next search instead of being made anew.
    SegmentMemo* segmentMemo = nullptr;
    ColumnCutMemo* columnMemo = nullptr;
    BRectGenerator* stripSearch = nullptr;
    // Set only while Subdivide weighs its row gaps: the node's segments by bottom and by top,
    // sorted at the first gap that asks, for every gap splits them the same way.
    struct SegmentOrder {
        bool sorted = false;
        CEDOCObList byBottom{10};
        CEDOCObList byTop{10};
    };
    SegmentOrder* segmentOrder = nullptr;
};
