#pragma once
// BCell: one cell of a table row. It borrows page objects (content and three affix lists)
// and never deletes them. Cells that belong together stay separate and are linked through
// merge partners: left/right for a horizontal merge, above/below for a vertical one; the
// root of a merged area is reached by going left, then up. Operations that merge or split
// cells keep both directions of a link in step. Nothing here throws except on allocation
// failure.
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCString.h"

#include <cstdint>
#include <utility>
#include <vector>

class BColumn;
class BRow;
class CEDOCConstruct;

class BCell : public CEDOCObject {
public:
    static constexpr int kNoColour = static_cast<int>(0x80000000u);
    // Border flags.
    static constexpr int kLeftBorder = 0x01;
    static constexpr int kRightBorder = 0x02;
    static constexpr int kTopBorder = 0x04;
    static constexpr int kBottomBorder = 0x08;
    static constexpr int kDoubleTopBorder = 0x10;
    static constexpr int kDoubleBottomBorder = 0x20;
    // Alignment codes.
    static constexpr int kAlignLeft = 0;
    static constexpr int kAlignRight = 1;
    static constexpr int kAlignCentre = 6;

    BCell() = default;
    BCell(const BCell&) = delete;
    BCell& operator=(const BCell&) = delete;
    ~BCell() override = default;

    BRow* GetRow() const { return row; }
    bool SetRow(BRow* value);
    BColumn* GetColumn() const { return column; }
    bool SetColumn(BColumn* value);
    // Side 0 left, 1 right; any other side gives null (false).
    BCell* GetMergePartner(int side) const;
    bool SetMergePartner(BCell* partner, int side);

    bool AddObjects(const CEDOCObList& list);
    // Before the first object whose left edge is greater; true.
    bool AddObjectSorted(CEDOCObject* object);
    // Empties `list` and moves content into it: the left chain (farthest first), this cell,
    // the right chain, when `partners` is set.
    void TakeObjects(CEDOCObList& list, bool partners);
    void CollectObjects(CEDOCObList& list, bool left, bool right, bool affixes) const;
    // How many objects CollectObjects would list, without listing them.
    int CountParts(bool left, bool right, bool affixes) const;
    // This cell's content with its affixes, in CollectObjects' order.
    void AppendPartsTo(std::vector<CEDOCConstruct*>& out) const;
    // Calls `visit` with the cell's own lists in reading order, its affixes around its objects
    // when asked for: for the measures that read them in place.
    template <class F>
    void ForEachPart(bool affixes, F&& visit) const
    {
        if (affixes) {
            visit(leadingAffixes);
            visit(secondLeadingAffixes);
        }
        visit(objects);
        if (affixes)
            visit(trailingAffixes);
    }
    void CollectMergedObjects(CEDOCObList& list, bool left, bool right, bool below, bool above) const;
    CEDOCConstruct* FindFirstObject(bool left, bool right) const;
    float GetFirstObjectLeft(bool left, bool right) const;
    CEDOCConstruct* GetRightmostObject(bool left, bool right) const;
    bool IsEmpty(bool left, bool right) const;
    bool IsBlank() const;
    int GetObjectCount(bool merged) const;
    float GetContentTop(bool upperExtent) const;
    // The top and bottom of the object that reaches highest (its box, without the fonts'
    // extents).
    std::pair<float, float> GetTopObjectSpan() const;
    float GetContentBottom(bool lowerExtent) const;
    CEDOCString GetText(bool spaces, bool affixes) const;
    float GetFirstFontSize() const;
    float GetLastFontSize() const;
    float GetTextAngle() const;
    float GetMergedTextAngle() const;
    int GetMergedShading() const;
    void SetMergedShading(int colour);
    BCell* GetTopPartner() const;
    // Ends of the horizontal and vertical chains this cell sits in.
    BCell* GetLeftPartner() const;
    BCell* GetBottomPartner() const;
    // Leftmost, then topmost cell of the merged area.
    BCell* GetRoot() const;
    int GetRowSpan() const;
    float GetMergedHeight() const;
    float GetRowHeight() const;
    // Hands the content to the root of the horizontal chain, so that nothing stays behind
    // in a middle cell of a chain of three or more.
    void MoveObjectsToLeftPartner();
    bool HasLetters() const;
    bool HasFormField() const;
    int GetAlignmentCode(bool strict) const;
    // Cuts the horizontal merge on one side (0 left, 1 right) along both vertical chains;
    // the area's content goes to the part its middle lies in.
    void SplitMerge(int side);
    // Cells of the column whose content edge (side 0 left, 1 right) lies within the column
    // and that voted for that side.
    int CountVotedColumnCells(int side) const;

    // Content tests and affixes.
    bool StartsOrEndsWith(bool leading, const char16_t* set1, const char16_t* set2) const;
    bool IsAmount() const;
    float GetValueStart() const;
    bool IsSingleSymbol() const;
    bool IsWordCell() const;
    bool HasCurrencyPhrase() const;
    // Right edge of the rightmost object of the cell and both chains; -1 when none.
    float GetContentRight() const;
    // The plain text of the cell's own content, as the CSV writer writes it.
    CEDOCString GetPlainText(bool currency) const;

    uint8_t isAmount = 0;
    int lineSpacing[4] = {240, 240, 240, 240};
    int borders = 0;
    int topBorderColour = 0;
    int bottomBorderColour = 0;
    int leftBorderColour = 0;
    int rightBorderColour = 0;
    // Read when a table is extended later, so they start cleared.
    uint8_t leftAligned = 0;
    uint8_t rightAligned = 0;
    uint8_t centred = 0;
    CEDOCObList objects{10};
    int leftVotes = 0;
    int rightVotes = 0;
    int centreVotes = 0;
    int shading = kNoColour;
    CEDOCObList leadingAffixes{10};
    CEDOCObList secondLeadingAffixes{10};
    CEDOCObList trailingAffixes{10};
    BRow* row = nullptr;
    BColumn* column = nullptr;
    BCell* mergedRight = nullptr;
    BCell* mergedLeft = nullptr;
    BCell* mergedAbove = nullptr;
    BCell* mergedBelow = nullptr;
    int charScale[4] = {100, 100, 100, 100};
};

// Two-way links; a null cell clears the other's side.
void LinkHorizontal(BCell* left, BCell* right);
void LinkVertical(BCell* upper, BCell* lower);
void UnlinkRight(BCell* cell);
void UnlinkBelow(BCell* cell);
// The plain text of objects in order, spaced by gap as the CSV writer wants it; with
// `symbolGlyphs`, Symbol-font codes become the glyphs' characters (outputs without fonts).
CEDOCString PlainTextOf(const CEDOCObList& objects, bool currency, bool symbolGlyphs = false);
// PlainTextOf's units appended to `text`, without a model string of their own.
void AppendPlainText(std::u16string& text, const CEDOCObList& objects, bool currency, bool symbolGlyphs = false);
