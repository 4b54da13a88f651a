#pragma once
// Spatial indexes over the page rectangle and the two rule passes built on them: cutting rules
// where small filled rectangles painted later cover them, and merging boxes and collinear rules
// that draw one visual line. Nothing here owns the paths it indexes.
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCRect.h"

#include <list>
#include <set>
#include <unordered_map>
#include <vector>

// The cell of v among 100 cells between low and high; values outside fall into 0 and 99.
int GridCellIndex(float v, float low, float high);

struct RuleEntry {
    CEDOCPath* rule;
    CEDOCObList::ListPosition position;
    CEDOCObList* owner;
};

// 100 bands of rules: horizontal rules by the band of y1, vertical ones by the band of x1.
class RuleBandIndex {
public:
    explicit RuleBandIndex(const CEDOCRect& page) : page_(page), bands_(100) {}
    void AddVertical(CEDOCPath* rule, CEDOCObList::ListPosition position, CEDOCObList* owner);
    void AddHorizontal(CEDOCPath* rule, CEDOCObList::ListPosition position, CEDOCObList* owner);
    std::list<RuleEntry>& Band(int index) { return bands_[index]; }

private:
    CEDOCRect page_;
    std::vector<std::list<RuleEntry>> bands_;
};

// Paths ordered by their id first, so the order of candidates does not depend on memory.
struct PathOrder {
    bool operator()(const CEDOCPath* a, const CEDOCPath* b) const
    {
        return a->id != b->id ? a->id < b->id : a < b;
    }
};
using PathSet = std::set<CEDOCPath*, PathOrder>;

// 100 x 100 cells over the page rectangle, cell (column c, row r) at r + c x 100. A path
// belongs to every cell of each block of cells it was inserted over, until it is removed.
// Small blocks are filed in their cells; a path over a large block is filed
// by the coarse cells it reaches and tested by its blocks, so a page of thousands of large fills costs neither a cell entry
// per covered cell nor a walk of every cell on removal.
class PathCellGrid {
public:
    PathCellGrid() = default;
    void Insert(CEDOCPath* path, const CEDOCRect& page);
    void CollectRange(PathSet& result, int firstColumn, int lastColumn, int topRow, int bottomRow) const;
    void CollectAt(PathSet& result, float x, float y, const CEDOCRect& page) const;
    void Remove(CEDOCPath* path);

    static constexpr int kSide = 100;

private:
    struct Block {
        int firstColumn, lastColumn, bottomRow, topRow;
        bool operator==(const Block&) const = default;
        bool Meets(int c0, int c1, int r0, int r1) const
        {
            return firstColumn <= c1 && c0 <= lastColumn && bottomRow <= r1 && r0 <= topRow;
        }
        bool IsLarge() const;
    };
    static constexpr int kCoarse = 10;
    static int Coarse(int cell) { return cell / (kSide / kCoarse); }
    std::unordered_map<int, std::vector<CEDOCPath*>> cells_;
    std::unordered_map<CEDOCPath*, std::vector<Block>> blocks_;
    // Paths over large blocks by the 10 x 10 coarse cells those blocks reach.
    std::vector<std::vector<CEDOCPath*>> large_ = std::vector<std::vector<CEDOCPath*>>(kCoarse * kCoarse);
};

// The rect of a straight segment from its end points; a stroked one (flags exactly 0x400) is
// widened across the segment by half its line width (or the owner's, when it has none).
void UpdateSegmentBounds(CEDOCPath* segment, int ownerFlags, float ownerWidth);

void CutRulesUnderBox(const CEDOCRect& box, RuleBandIndex& horizontal, RuleBandIndex& vertical,
                      const CEDOCRect& page);
void HideRulesUnderBoxes(CEDOCObList& paths, const CEDOCRect& page);

bool IsGapCovered(const PathCellGrid& grid, const CEDOCRect& gap, const CEDOCRect& page, uint32_t colour);
bool TryMergeRules(CEDOCPath* b, CEDOCPath* p, bool vertical, PathCellGrid& horizontal, PathCellGrid& verticalGrid,
                   PathCellGrid& filled, const CEDOCRect& page);
// True when at least one path was absorbed into another (and deleted).
bool MergeRulesOnGrid(CEDOCObList& paths, const CEDOCRect& page);
