#pragma once
// BList: a bulleted or numbered list found in the lines of a block, with one BListStackEntry
// per nesting level in the order the levels were found, and what the writers need to write it:
// each line's marker taken out and kept beside it, items merged from their lines, levels
// sorted by indent with depths. The list owns its levels (each with its marker copy); the
// lines it owns once `ownContent` is set, their objects once `final` is set. Nothing here
// throws except on allocation failure.
#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/tables/BStructure.h"
#include "engine/page/model/CEDOCString.h"

#include <set>

class CEDOCPhrase;
class EDOCListLevel;

// One nesting level of a list.
class BListStackEntry : public CEDOCObject {
public:
    BListStackEntry() = default;
    BListStackEntry(const BListStackEntry&) = delete;
    BListStackEntry& operator=(const BListStackEntry&) = delete;
    ~BListStackEntry() override;

    float GetMarkerLeft() const { return markerLeft; }
    float GetMarkerRight() const { return markerRight; }
    int GetMarkerKind() const { return kind; }
    float GetSize() const { return size; }
    bool IsTextIndentCompatible(float x) const;
    bool AcceptsContinuation(const CEDOCObject* first, float pitch, float meanSize) const;
    void UpdateWithContinuation(const CEDOCObject* first, float pitch);
    void InvalidateAlignment(float l, float r);
    bool IsPlausibleSingleItem() const;
    // 0 when the left edges agree, 1 when the right edges do, -1 for no match. May resolve
    // the level's kind.
    int MatchLine(const CEDOCPhrase& marker, bool strict);

    CEDOCPhrase* markerPhrase = nullptr; // owned copy
    int count = 1;
    CEDOCString markerText;
    int depth = 0;
    float markerLeft = 0;
    float markerRight = 0;
    float size = 0;
    int kind = 0;
    float textLeft = 0;
    float textLeft2 = 0;
    bool continuationSeen = false;
    bool active = false;
    float secondTextLeft = -1;
    float typicalGap = 0;
    EDOCListLevel* listLevel = nullptr; // not owned
};

// A list definition of the writer's list table; its levels are not owned.
class EDOCListLevel : public CEDOCObject {
public:
    // Number format from a marker kind: 0 none, 1 bullet, 2 decimal, 3/4 lower/upper letter,
    // 5/6 lower/upper roman.
    static int FormatOfKind(int kind);

    int format = 0;
    int startNumber = -1;
    int nextNumber = 0;
    char16_t levelText[1024] = {};
    char levelNumbers[64] = {};
    int levelIndex = 1;
};

class EDOCList : public CEDOCObject {
public:
    CEDOCObList levels{10};
};

class BList : public BStructure {
public:
    // Takes the lines out of `candidates`: into the list, or, after the list's end, to the
    // head of `spill` when one is given.
    // `columnRight`: the right edge of the text column the list is set in, when the caller
    // knows it (-1: the list's widest line stands for it).
    BList(CEDOCObList& candidates, CEDOCObList* spill, int gapMode, int mode, bool retry, float columnRight = -1);
    ~BList() override;

    void RefreshLineProperties() override;
    int GetStatus() const override { return confirmed ? 3 : 2; }
    float GetLastRowCoordinate() const override;
    float GetFirstRowCoordinate() const override;
    int GetRowCount() const override { return lines.GetCount(); }

    void AssignLineMarkers();
    CEDOCPhrase* ExtractLineMarker(BHybridLine& line, float pitch);
    void PruneLevels();
    void GroupLinesIntoItems(int mode);
    void MergeItemLines(CEDOCObList& itemLines, int alignCode);
    void SortLevelsByIndent(const std::set<const BHybridLine*>& excluded);
    void RestoreLineMarkers();
    void CopyLinesTo(CEDOCObList& out) const;
    bool GetLines(CEDOCObList& out) const;
    bool IsSingleLevelList() const;
    float GetMinLineSpacing() const;

    CEDOCObList levels{10};
    BHybridLineList lines{false};
    bool confirmed = false;
    int mode = 0;
    // Phrases joined into a line's marker: the page still lists them, so they are kept
    // rather than deleted, and deleted with the line objects once the list is final.
    CEDOCObList markerPieces{10};
};

// How many lines from the head of `lines` form a list (0 for none); the levels are appended
// to `levels` (and deleted again when the walk rejects the list).
int DetectListLines(const CEDOCObList& lines, CEDOCObList& levels, bool strict, float cutPitch, bool runCheck,
                    float runRatio, int gapMode, int mode, float columnRight = -1);
// Decides one line of the walk; false when the list ends before it.
bool EvaluateListLine(const BHybridLine& line, CEDOCObList& levels, bool strict, bool& newItem, const BHybridLine& previous,
                      const BHybridLine* next, bool runCheck, float runRatio, float previousGap, float maxRight,
                      int gapMode, int mode, bool lastGapWide, bool fontBreak, float columnRight = -1);
// The writers' preparation of a found list: stray levels dropped, the markers taken out of the
// lines, the lines merged into items (`groupMode` as GroupLinesIntoItems takes it) and, when
// `sortLevels` is set, every item given its depth by indent.
void PrepareList(BList& list, int groupMode, bool sortLevels = true);
// Splits an object list at its null entries into new lines appended to `out`.
void GroupObjectsIntoLines(const CEDOCObList& objects, BHybridLineList& out);
